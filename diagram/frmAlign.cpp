/*
 * Builds a small modal dialog with two radio groups and applies the choice to the selected
 * controls of a diagram. The id of the checked button in each group is its position in the list,
 * and those two numbers go straight to the selection's Align call. AlignSelection drives the whole
 * sequence, and Cancel leaves both the diagram and the undo list untouched.
 */
#include "diagram/frmAlign.h"

#include "diagram/core/dgbase.h"
#include "project/BRNUndo.h"
#include "ui/DialogRunner.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Hands the new button group back through buttons; the box is its parent and deletes it. The items
// list must not be empty, because button 0 is checked at the end, which makes "No Change" the
// initial choice.
QGroupBox* alignRadioGroup(const QString& caption, const QStringList& items, QButtonGroup*& buttons,
                           QWidget* parent, int left)
{
    auto* box = new QGroupBox(caption, parent);
    box->setGeometry(left, 8, 125, 129);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->setSpacing(2);
    buttons = new QButtonGroup(box);
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], box);
        buttons->addButton(b, i);
        layout->addWidget(b);
    }
    buttons->button(0)->setChecked(true);
    return box;
}

} // namespace

TFormAlign::TFormAlign(QWidget* owner) : TFormSimple(owner)
{
    setObjectName(QStringLiteral("FormAlign"));
    setWindowTitle(QStringLiteral("Align"));
    SetSizeable(false);
    auto* layout = new QVBoxLayout(Panel1);
    layout->setContentsMargins(0, 0, 0, 0);
    pBody = new QWidget(Panel1);
    pBody->setObjectName(QStringLiteral("pBody"));
    layout->addWidget(pBody);
    rgHorizontal = alignRadioGroup(QStringLiteral("Horizontal: "),
                                   {QStringLiteral("No Change"), QStringLiteral("Left Sides"),
                                    QStringLiteral("Right Sides"), QStringLiteral("Center")},
                                   HorizontalButtons, pBody, 8);
    rgHorizontal->setObjectName(QStringLiteral("rgHorizontal"));
    rgVertical = alignRadioGroup(QStringLiteral("Vertical: "),
                                 {QStringLiteral("No Change"), QStringLiteral("Top Sides"),
                                  QStringLiteral("Bottom Sides"), QStringLiteral("Center")},
                                 VerticalButtons, pBody, 144);
    rgVertical->setObjectName(QStringLiteral("rgVertical"));
    setFixedSize(285, 210);
    if (bHelp)
        bHelp->hide();
}

// checkedId gives -1 when nothing is checked, and that is read as 0, "No Change".
int TFormAlign::Horizontal() const { return std::max(0, HorizontalButtons->checkedId()); }

int TFormAlign::Vertical() const { return std::max(0, VerticalButtons->checkedId()); }

bool AlignSelection(TDGPanel* diagram, TBRNUndoList* undo)
{
    if (!diagram)
        return false;
    TFormAlign form;
    if (RunModal(form, QDialog::Rejected) != QDialog::Accepted)
        return false;
    if (undo) {
        undo->BeginAction();
        undo->RecordMove(diagram->Selection);
    }
    try {
        diagram->Selection.Align(form.Horizontal(), form.Vertical());
    } catch (...) {
        // The action opened by BeginAction is closed on this path as well, so a failing Align does
        // not leave it open, and the caller still gets the exception.
        if (undo)
            undo->EndAction(QStringLiteral("aligning"), true);
        throw;
    }
    if (undo)
        undo->EndAction(QStringLiteral("aligning"), true);
    return true;
}
