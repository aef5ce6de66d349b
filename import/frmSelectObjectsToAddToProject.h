// "Select objects to add to your project": one tab per kind (tables, views,
// procedures, sequences) with a filtered check list; OK deletes every object
// that is not shown checked from the imported dictionary, so that only the
// chosen ones are copied into the project.
#pragma once

#include "ui/frmSimple.h"

#include <QList>
#include <QString>

class QLabel;
class QTabWidget;
class QToolButton;
class RegistryStore;
class TBRNDataDictionary;
class TBRNFilteredListBox;
class TBRNLabeledFilterComboBox;

class TFormSelectObjectsToAddToProject : public TFormSTDDialog {
public:
    TFormSelectObjectsToAddToProject(QWidget* owner, TBRNDataDictionary* dictionary);

    struct TKindPage {
        QWidget* Tab = nullptr;
        TBRNFilteredListBox* List = nullptr;
        QLabel* SelectedLabel = nullptr;
        QLabel* FilterLabel = nullptr;
        TBRNLabeledFilterComboBox* Filter = nullptr;
        QToolButton* FilterButton = nullptr;
        QToolButton* SelectAll = nullptr;
        QToolButton* DeselectAll = nullptr;
        QString RegistryValue;
    };

    QLabel* lInfo = nullptr;
    QTabWidget* PageControl = nullptr;
    // Tables, views, procedures, sequences.
    QList<TKindPage> Pages;
    // Where the filter histories are kept (the user's registry unless set).
    RegistryStore* Store = nullptr;

    void PrepareShow() override;
    void ApplyOK() override;

private:
    RegistryStore& store() const;
    TBRNDataDictionary* m_dictionary = nullptr;
};

// Shows the dialog over the main window; true when it was closed with OK.
bool ShowSelectObjectsToAddToProject(TBRNDataDictionary* dictionary);
