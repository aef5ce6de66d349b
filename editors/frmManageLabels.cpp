#include "editors/frmManageLabels.h"

#include "project/BRNProject.h"
#include "ui/DialogRunner.h"
#include "ui/UIServices.h"
#include "ui/zGrid.h"

#include <QApplication>
#include <QPushButton>
#include <QResizeEvent>

TFormManageLabels::TFormManageLabels(TBRNNamedObjectsList& labels, QWidget* owner)
    : TFormSTD(owner), m_labels(labels), m_work(labels)
{
    setObjectName(QStringLiteral("frmManageLabels"));
    setWindowTitle(QStringLiteral("Manage labels"));
    bHelp->hide();
    Grid = new TBRNSortGrid(Panel1);
    Grid->setObjectName(QStringLiteral("grdLabels"));
    Grid->AddColumn(QStringLiteral("Label name"), QStringLiteral("ObjectName"), QString(), QString(), gckText, 140);
    Grid->AddColumn(QStringLiteral("Color"), QStringLiteral("labelcolor"), QString(), QString(), gckColor, 140);
    Grid->SetVisibleButtons(4 | 16);
    Grid->SetAddButtonHint(QStringLiteral("Add label (CTRL-Insert)"));
    Grid->SetDeleteButtonHint(QStringLiteral("Delete label (CTRL-Del)"));
    Grid->LoadColumnWidths(QStringLiteral("grids\\managelabels"));
    // Names are checked before they are stored: an empty name or the name
    // of another label (ignoring case) is refused and the cell stays open.
    // Not while Cancel is the active control: Cancel throws the copy away
    // and is never blocked by a half-typed name.
    Grid->OnCellValueChanging = [this](TBRNGrid*, TBRNNamedObject* object, const QString& value,
                                       const QString& property) {
        if (object && !m_cancelling && isVisible() && QApplication::focusWidget() != bCancel)
            object->ValidatePropertyValue(property, value);
    };
    connect(bCancel, &QPushButton::pressed, this, [this] { m_cancelling = true; });
    Grid->OnButtonClick = [this](QObject* button) {
        if (button == Grid->AddButton)
            AddLabel();
        else if (button == Grid->DeleteButton)
            DeleteLabel();
    };
    Grid->ObjectList = &m_rows;
    rebuildRows(m_work.Count() > 0 ? m_work.Label(0) : nullptr);
    resize(380, 340);
}

TFormManageLabels::~TFormManageLabels()
{
    Grid->SaveColumnWidths(QStringLiteral("grids\\managelabels"));
    // The grid goes after this dialog's members: nothing may call back.
    Grid->CancelEditNode();
    Grid->OnCellValueChanging = nullptr;
    Grid->OnButtonClick = nullptr;
}

void TFormManageLabels::rebuildRows(const TBRNNamedObject* focus)
{
    m_rows = m_work.Labels().Items();
    Grid->RefreshRows();
    if (focus)
        Grid->FocusObject(focus);
}

void TFormManageLabels::AddLabel()
{
    if (Grid->IsEditing() && !Grid->EndEditNode())
        return;
    TBRNLabel* label = m_work.Add();
    rebuildRows(label);
}

void TFormManageLabels::DeleteLabel()
{
    auto* label = dynamic_cast<TBRNLabel*>(Grid->GetFocusedObject());
    if (!label)
        return;
    const int at = m_work.Labels().IndexOf(label);
    Grid->CancelEditNode();   // the row goes: what was typed in it goes too
    m_work.Delete(label);
    const int count = m_work.Count();
    rebuildRows(count == 0 ? nullptr : m_work.Label(qMin(at, count - 1)));
}

void TFormManageLabels::done(int result)
{
    if (result != QDialog::Accepted) {
        m_cancelling = true;
        TFormSTD::done(result);
        return;
    }
    // An open cell is written first: the write that leaving the cell posted
    // runs now, else the cell is ended here; a refused value keeps the
    // dialog open (its message was shown once).
    if (Grid->IsEditing()) {
        Grid->LastErrorMessage.clear();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        if (!Grid->LastErrorMessage.isEmpty())
            return;
        if (Grid->IsEditing() && !Grid->EndEditNode())
            return;
    }
    TFormSTD::done(result);
}

void TFormManageLabels::ApplyOK()
{
    m_work.Apply(GetActiveProject(), m_labels);
}

void TFormManageLabels::resizeEvent(QResizeEvent* event)
{
    TFormSTD::resizeEvent(event);
    Grid->SetBounds(QRect(8, 8, Panel1->width() - 16, Panel1->height() - 16));
}

void ShowManageLabels(TBRNNamedObjectsList& labels)
{
    TFormManageLabels form(labels, AppMainForm());
    RunModal(form, QDialog::Rejected);
}
