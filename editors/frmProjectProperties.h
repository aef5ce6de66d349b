// "Project options": the descriptive settings of the active project, its
// default name templates, default schema and default table and index
// options; changed name templates are applied to the objects that used the
// previous ones.
#pragma once

#include "editors/core/ProjectOptionsCore.h"
#include "ui/frmSimple.h"

class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QWidget;
class TBRNProject;
class TBRNUndoList;

class TFormProjectProperties : public TFormSTD {
public:
    TFormProjectProperties(QWidget* owner, TBRNProject* project, TBRNUndoList* undo);

    QTabWidget* pcPages = nullptr;
    QLineEdit* eProjectName = nullptr;
    QLineEdit* eAuthor = nullptr;
    QLineEdit* eCopyRight = nullptr;
    QLineEdit* eTargetDatabase = nullptr;
    QPlainTextEdit* memDescription = nullptr;
    // In ProjectOptionTemplateKeys order.
    QList<QLineEdit*> TemplateEdits;
    QGroupBox* gbConstraints = nullptr;
    QGroupBox* gbSchema = nullptr;
    QLineEdit* eDefaultSchemaName = nullptr;
    QPlainTextEdit* memTableOptions = nullptr;
    QPlainTextEdit* memIndexOptions = nullptr;
    QPushButton* bApplyTableOptions = nullptr;
    QPushButton* bApplyIndexOptions = nullptr;

    TProjectOptionsValues Values() const;
    void ApplyOK() override;
    void ApplyTableOptionsClick();
    void ApplyIndexOptionsClick();

private:
    TBRNProject* m_project;
    TBRNUndoList* m_undo;
};

// Shows the dialog; after OK applies changed templates. True on OK.
bool ShowProjectProperties(TBRNProject* project, TBRNUndoList* undo);
