// The subcategory dialog: name, note and to-do text of a subcategory, with a
// button per parent and child object that opens that object's editor.
#pragma once

#include "ui/frmSimple.h"

#include <functional>

class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class TBRNNamedObject;
class TBRNSubCategory;

class TFormSubCategory : public TFormSTD {
public:
    // Raises when the subcategory has no parent connection or more than one.
    explicit TFormSubCategory(TBRNSubCategory* subCategory, QWidget* owner = nullptr);

    QTabWidget* PageControl = nullptr;
    QLineEdit* eName = nullptr;
    QPlainTextEdit* memNote = nullptr;
    QPlainTextEdit* memToDo = nullptr;
    QGroupBox* gbParent = nullptr;
    QGroupBox* gbChildren = nullptr;
    QPushButton* ParentButton = nullptr;
    QList<QPushButton*> ChildButtons;

    // Opens the editor of an object on a page (the main window's edit-object routine).
    std::function<void(TBRNNamedObject* object, int page)> OnEditObject;

    void PrepareShow() override;
    void AfterShow() override;
    void ApplyOK() override;

private:
    QPushButton* addButton(QGroupBox* group, TBRNNamedObject* object, int top, const QStringList& sharedNames);
    void focusPage();
    TBRNSubCategory* m_sub;
};

// true when closed with OK; a corrupt subcategory is reported and not opened.
bool EditSubCategory(TBRNNamedObject* subCategory,
                     const std::function<void(TBRNNamedObject* object, int page)>& editObject = {});
