/*
 * Edits which attributes of one entity control are shown, with a tick meaning shown. PrepareShow
 * loads the attributes and splits the hidden ones into those hidden by a project rule
 * (m_ruleHidden, by name) and those hidden on this control (m_unticked, by ID). While the form is
 * open, noteTicks copies the rows' ticks into m_unticked and restoreTicks writes them back to the
 * rows. ApplyOK rebuilds the control's HiddenAttributes from m_unticked, so nothing in the control
 * changes before OK.
 */
#include "editors/frmShowHideEntityAttributes.h"

#include "diagram/core/DGEntityControl.h"
#include "diagram/core/zDiagram.h"
#include "model/zAttribute.h"
#include "model/zEntity.h"
#include "project/BRNProject.h"
#include "ui/DialogRunner.h"
#include "ui/UIServices.h"
#include "ui/brennholtctrls.h"
#include "ui/zFilteredListBox.h"

#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>

TFormShowHideEntityAttributes::TFormShowHideEntityAttributes(TBRNProject* project, TDGEntityControl* control,
                                                             QWidget* owner)
    : TFormSTD(owner), m_project(project), m_control(control)
{
    setObjectName(QStringLiteral("FormShowHideEntityAttributes"));
    TBRNEntity* entity = m_control ? m_control->Entity() : nullptr;
    setWindowTitle(QStringLiteral("Show/hide attributes") +
                   (entity ? QStringLiteral(" : ") + entity->GetName() : QString()));
    HelpTopic = QStringLiteral("Hidingattributes");
    cbFilter = new TBRNLabeledFilterComboBox(Panel1);
    cbFilter->setObjectName(QStringLiteral("cbFilter"));
    lbAttributes = new TBRNFilteredListBox(Panel1);
    lbAttributes->setObjectName(QStringLiteral("lbAttributes"));
    cbFilter->FilteredListBox = lbAttributes;
    lSelected = new QLabel(Panel1);
    lSelected->setObjectName(QStringLiteral("lSelected"));
    lFilter = new QLabel(Panel1);
    lFilter->setObjectName(QStringLiteral("lFilter"));
    lbAttributes->SelectedLabel = lSelected;
    lbAttributes->ExcludedLabel = lFilter;
    auto makeButton = [this](const QString& caption, const char* name) {
        auto* b = new QPushButton(caption, Panel1);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        return b;
    };
    bSelectAll = makeButton(QStringLiteral("Select all"), "bSelectAll");
    bDeselectAll = makeButton(QStringLiteral("Deselect all"), "bDeselectAll");
    bFilter = makeButton(QStringLiteral("Filter"), "bFilter");
    connect(bSelectAll, &QPushButton::clicked, this, [this] {
        // The order matters: CheckAll changes the rows, noteTicks records them, and restoreTicks
        // then unticks the rows hidden by a rule again. Calling restoreTicks first would bring
        // back the old ticks.
        lbAttributes->CheckAll();
        noteTicks();
        restoreTicks();
    });
    connect(bDeselectAll, &QPushButton::clicked, this, [this] {
        lbAttributes->UncheckAll();
        noteTicks();
        restoreTicks();
    });
    connect(bFilter, &QPushButton::clicked, this, [this] {
        // Filtering can change which rows are listed, so their ticks are set again from
        // m_unticked.
        cbFilter->Click();
        restoreTicks();
    });
    connect(cbFilter, &QComboBox::activated, this, [this](int) { restoreTicks(); });
    connect(lbAttributes, &QListWidget::itemChanged, this, [this](QListWidgetItem*) { noteTicks(); });
    resize(360, 420);
}

void TFormShowHideEntityAttributes::resizeEvent(QResizeEvent* event)
{
    TFormSTD::resizeEvent(event);
    const int w = Panel1->width();
    const int h = Panel1->height();
    const int row = cbFilter->sizeHint().height();
    // The filter box takes what the button leaves. With w = 360 it is 222 wide and ends at 272,
    // and the button starts at 280, a gap of 8. The minimum of 80 keeps the width positive in a
    // narrow panel.
    cbFilter->setGeometry(50, 8, std::max(80, w - 58 - 80), row);
    bFilter->setGeometry(w - 8 - 72, 8, 72, row);
    const int buttons = bSelectAll->sizeHint().height();
    const int labels = lSelected->sizeHint().height();
    const int top = 8 + row + 6;
    // Worked out upwards from the panel's lower edge: margin, buttons, gap, labels, gap. The list
    // fills the space between top and bottom, but is at least 40 high.
    const int bottom = h - 8 - buttons - 6 - labels - 4;
    lbAttributes->setGeometry(8, top, w - 16, std::max(40, bottom - top));
    lSelected->setGeometry(8, bottom + 2, (w - 16) / 2, labels);
    lFilter->setGeometry(8 + (w - 16) / 2, bottom + 2, (w - 16) / 2, labels);
    const int bw = std::max(bSelectAll->sizeHint().width(), bDeselectAll->sizeHint().width()) + 8;
    bSelectAll->setGeometry(8, h - 8 - buttons, bw, buttons);
    bDeselectAll->setGeometry(8 + bw + 6, h - 8 - buttons, bw, buttons);
}

// Updates m_unticked from the listed rows only. Attributes without a row keep their recorded
// state, so a choice survives while a filter leaves them out.
void TFormShowHideEntityAttributes::noteTicks()
{
    for (int i = 0; i < lbAttributes->count(); ++i) {
        TBRNNamedObject* a = lbAttributes->GetItemObject(i);
        // A rule's row is unticked because of the rule, not by the user's choice, so it is not
        // recorded.
        if (!a || m_ruleHidden.contains(lbAttributes->item(i)->text(), Qt::CaseInsensitive))
            continue;
        if (lbAttributes->item(i)->checkState() == Qt::Checked)
            m_unticked.remove(a->ID);
        else
            m_unticked.insert(a->ID);
    }
}

void TFormShowHideEntityAttributes::restoreTicks()
{
    {
        // setCheckState emits itemChanged, which runs noteTicks. If A and B are both in m_unticked
        // but both rows are still ticked, unticking A would make noteTicks see B ticked and drop
        // its ID. The inner block ends the blocking before the count is updated.
        const QSignalBlocker block(lbAttributes);
        for (int i = 0; i < lbAttributes->count(); ++i) {
            TBRNNamedObject* a = lbAttributes->GetItemObject(i);
            const bool byRule = m_ruleHidden.contains(lbAttributes->item(i)->text(), Qt::CaseInsensitive);
            const bool shown = a && !byRule && !m_unticked.contains(a->ID);
            lbAttributes->item(i)->setCheckState(shown ? Qt::Checked : Qt::Unchecked);
        }
    }
    lbAttributes->UpdateCheckedCount();
}

void TFormShowHideEntityAttributes::PrepareShow()
{
    TBRNEntity* entity = m_control ? m_control->Entity() : nullptr;
    if (!entity)
        return;
    auto* diagram = dynamic_cast<TBRNDiagram*>(m_control->Diagram);
    cbFilter->SetFilterHistory(QString());
    lbAttributes->AllItems.clear();
    m_ruleHidden.clear();
    m_unticked.clear();
    for (int i = 0; i < entity->AttributeCount(); ++i) {
        TBRNAttribute* a = entity->GetAttribute(i);
        if (!a)
            continue;
        lbAttributes->AllItems.append({a->GetName(), a});
        // A rule takes precedence: an attribute that is also in HiddenAttributes goes into
        // m_ruleHidden only, and OK then leaves its ID out of the control's list.
        if (m_project && m_project->IndexOfHidingRule(diagram, a->GetName()) >= 0)
            m_ruleHidden << a->GetName();
        else if (m_control->HiddenAttributes.contains(a->ID))
            m_unticked.insert(a->ID);
    }
    // A rule's attribute stays unticked and cannot be ticked here.
    lbAttributes->FixedItems = m_ruleHidden;
    lbAttributes->FixedCheckedItems.clear();
    // The items and fixed names must be set before this call, and restoreTicks must follow it
    // because it works on the rows then listed.
    lbAttributes->ApplyFilter();
    restoreTicks();
}

void TFormShowHideEntityAttributes::ApplyOK()
{
    TBRNEntity* entity = m_control ? m_control->Entity() : nullptr;
    if (!entity)
        return;
    noteTicks();
    // Only attributes that no rule hides go into the control's own list.
    QStringList hidden;
    // Walks the entity's attributes instead of m_unticked, so the IDs are stored in attribute
    // order and those of attributes the entity no longer has drop out.
    for (int i = 0; i < entity->AttributeCount(); ++i) {
        TBRNAttribute* a = entity->GetAttribute(i);
        if (a && m_unticked.contains(a->ID) && !m_ruleHidden.contains(a->GetName(), Qt::CaseInsensitive))
            hidden << a->ID;
    }
    m_control->HiddenAttributes = hidden;
    m_control->Changed();
    if (m_control->Diagram)
        m_control->Diagram->Repaint();
}

bool ShowHideEntityAttributes(TDGObject* entityControl)
{
    auto* control = dynamic_cast<TDGEntityControl*>(entityControl);
    // A null pointer or an object that is not an entity control ends here, without a dialog and
    // with the same result as Cancel.
    if (!control)
        return false;
    TFormShowHideEntityAttributes form(GetActiveProject(), control, AppMainForm());
    return RunModal(form, QDialog::Rejected) == QDialog::Accepted;
}
