// "Select labels": check the labels that apply to something; "New label..."
// manages the labels on the fly and keeps the checks of the labels that
// still exist.
#pragma once

#include "ui/frmSimple.h"

#include <QStringList>

class QLabel;
class QListWidget;
class QPushButton;
class TBRNNamedObjectsList;

class TFormSelectLabels : public TFormSTD {
public:
    TFormSelectLabels(TBRNNamedObjectsList& labels, QWidget* owner = nullptr);

    QLabel* lInfo = nullptr;
    QListWidget* lbLabels = nullptr;
    QPushButton* bNewLabel = nullptr;

    // The info text above the list; hidden when empty.
    void SetInfo(const QString& info);
    // Every label of the list, in list order; the given names checked.
    void LoadNames(const QStringList& checked);
    QStringList CheckedNames() const;
    // "New label...": Manage labels on the same list, then the names again.
    void NewLabelClick();

private:
    TBRNNamedObjectsList& m_labels;
};

// Shows "Select labels"; on OK, names receives the checked names in list
// order and true is returned; Cancel leaves names alone.
bool ShowSelectLabels(TBRNNamedObjectsList& labels, QStringList& names, const QString& info);
