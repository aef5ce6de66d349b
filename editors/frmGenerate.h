// "Generate database": the target DBMS and its generation parameters, the
// generation options, the directive for conditional generation and the
// objects to generate. OK ("Generate") stores the choices in the active
// project's generation settings and in the objects' Selected flags; the main
// window then runs the generation.
#pragma once

#include "ui/frmSimple.h"

#include <QStringList>

class QCheckBox;
class QPushButton;
class QTabWidget;
class TBRNDatabaseSettings;
class TBRNDataDictionary;
class TBRNLabeledComboBox;
class TBRNProject;
class TBRNSettingsListInspector;
class TFrameLoadDatabase;
class TFrameObjectsCheckListBox;

class TFormGenerate : public TFormSTD {
public:
    // The dialog for the project's data dictionary.
    TFormGenerate(QWidget* owner, TBRNProject* project);
    ~TFormGenerate() override;

    QTabWidget* pcPages = nullptr;
    QWidget* tsGeneral = nullptr;
    QWidget* tsOptions = nullptr;
    QWidget* tsSelection = nullptr;
    TFrameLoadDatabase* framLoadDatabase = nullptr;
    TBRNLabeledComboBox* cbDirective = nullptr;
    QCheckBox* chArchiveModel = nullptr;
    TBRNSettingsListInspector* Options = nullptr;
    TFrameObjectsCheckListBox* framObjects = nullptr;
    QPushButton* sbCheckAll = nullptr;
    QPushButton* sbUncheckAll = nullptr;
    QPushButton* sbCheckAllInActiveDiagram = nullptr;

    // Whether an option row applies to the target chosen on the General page.
    bool IsOptionApplicable(const QString& key) const;
    // The definition of the chosen target (the model's own for its own id).
    const TBRNDatabaseSettings& GetTargetSettings() const;
    // Checks exactly the objects of the active diagram (and the parts of its tables).
    void SelectActiveDiagramObjects();

    void ApplyOK() override;

private:
    void Prepare();
    void PageChanged(int index);
    TBRNProject* m_project;
    TBRNDataDictionary* m_dictionary;
    QStringList m_previousDirectives;
};

// Shows the dialog for the active project's data dictionary; true when it
// was closed with "Generate" and its choices are stored.
bool ShowGenerateDialog(TBRNDataDictionary* dictionary);
