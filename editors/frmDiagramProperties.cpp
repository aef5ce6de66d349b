/*
 * Shows and applies the properties of one diagram: its name, description and labels and, unless it
 * is the main diagram, which entities and subcategories are on it. The constructor only builds the
 * controls; PrepareShow fills them and ApplyOK writes them back, refusing bad input by throwing.
 * The ticks are kept in m_ticked by object ID, because filtering changes the rows of the list:
 * noteTicks carries them from the rows to the set, restoreTicks from the set to the rows. The two
 * entry points at the end run the same dialog, one within an undo action, the other without undo.
 */
#include "editors/frmDiagramProperties.h"

#include "diagram/core/DGObject.h"
#include "diagram/core/zDiagram.h"
#include "editors/zLabelPanel.h"
#include "foundation/BRNException.h"
#include "model/zDataDictionary.h"
#include "model/zLabel.h"
#include "project/BRNDiagrams.h"
#include "project/BRNProject.h"
#include "project/BRNUndo.h"
#include "ui/DialogRunner.h"
#include "ui/UIServices.h"
#include "ui/brennholtctrls.h"
#include "ui/zFilteredListBox.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QTabWidget>

#include <algorithm>

namespace {

const QString kDiagramFilterGroup = QStringLiteral("STOREDFILTERS");
// PrepareShow reads the filter history under this key and ApplyOK writes it there; with another
// key the histories already stored in projects would no longer be found.
const QString kDiagramFilterKey = QStringLiteral("ADDREMOVEOBJECTSFILTER");

QString frmdiagramprops_ItemName(TBRNNamedObject* object)
{
    // The cast gives null for an object that is no database object; it is then listed under its
    // plain name.
    auto* db = dynamic_cast<TBRNDatabaseObject*>(object);
    const QString name = db ? db->GetUnquotedQualifiedName() : object->GetName();
    return name + QStringLiteral(" [") +
           (object->Kind == okEntity ? QStringLiteral("Entity") : QStringLiteral("SubCategory")) + QLatin1Char(']');
}

} // namespace

// Project, diagram and undo list are kept as plain pointers and not deleted here, so they must
// outlive the form. Project and undo may be null, which the methods below check.
TFormDiagramProperties::TFormDiagramProperties(TBRNProject* project, TBRNDiagram* diagram, TBRNUndoList* undo,
                                               bool ticksFromActive, QWidget* owner)
    : TFormSTD(owner), m_project(project), m_diagram(diagram), m_undo(undo), m_ticksFromActive(ticksFromActive)
{
    setObjectName(QStringLiteral("FormDiagramProperties"));
    setWindowTitle(QStringLiteral("Diagram : ") + (m_diagram ? m_diagram->Name() : QString()));
    HelpTopic = QStringLiteral("Managingsubdiagrams");
    PageControl = new QTabWidget(Panel1);
    PageControl->setObjectName(QStringLiteral("PageControl"));

    auto* general = new QWidget;
    general->setObjectName(QStringLiteral("tsGeneral"));
    auto* lName = new QLabel(QStringLiteral("Diagram name:"), general);
    lName->setObjectName(QStringLiteral("lName"));
    lName->move(8, 10);
    eName = new QLineEdit(general);
    eName->setObjectName(QStringLiteral("eName"));
    eName->move(8, 28);
    lName->setBuddy(eName);
    auto* lDescription = new QLabel(QStringLiteral("Description:"), general);
    lDescription->move(8, 60);
    memDescription = new QPlainTextEdit(general);
    memDescription->setObjectName(QStringLiteral("memDescription"));
    memDescription->move(8, 78);
    lDescription->setBuddy(memDescription);
    bLabels = new TBRNLabelsButton(general);
    bLabels->setObjectName(QStringLiteral("bLabels"));
    LabelStrip = new TBRNLabelsGraphicControl(general);
    LabelStrip->setObjectName(QStringLiteral("LabelStrip"));
    bLabels->SetStrip(LabelStrip);
    if (m_project)
        LabelStrip->SetLabelList(m_project->Labels.get());
    PageControl->addTab(general, QStringLiteral("General"));

    tsObjects = new QWidget;
    tsObjects->setObjectName(QStringLiteral("tsObjects"));
    cbFilter = new TBRNLabeledFilterComboBox(tsObjects);
    cbFilter->setObjectName(QStringLiteral("cbFilter"));
    lbObjects = new TBRNFilteredListBox(tsObjects);
    lbObjects->setObjectName(QStringLiteral("lbObjects"));
    cbFilter->FilteredListBox = lbObjects;
    lSelected = new QLabel(tsObjects);
    lSelected->setObjectName(QStringLiteral("lSelected"));
    lFilter = new QLabel(tsObjects);
    lFilter->setObjectName(QStringLiteral("lFilter"));
    lbObjects->SelectedLabel = lSelected;
    lbObjects->ExcludedLabel = lFilter;
    auto makeButton = [this](const QString& caption, const char* name) {
        auto* b = new QPushButton(caption, tsObjects);
        b->setObjectName(QLatin1String(name));
        // In a dialog, Enter would press a focused button that is auto-default; with this off it
        // goes to the dialog's own default button.
        b->setAutoDefault(false);
        return b;
    };
    bSelectAll = makeButton(QStringLiteral("Select all"), "bSelectAll");
    bDeselectAll = makeButton(QStringLiteral("Deselect all"), "bDeselectAll");
    bSelectActive = makeButton(QStringLiteral("Select all objects of your active diagram"), "bSelectActive");
    bFilter = makeButton(QStringLiteral("Filter"), "bFilter");
    connect(bSelectAll, &QPushButton::clicked, this, [this] { SelectAllClick(); });
    connect(bDeselectAll, &QPushButton::clicked, this, [this] { DeselectAllClick(); });
    connect(bSelectActive, &QPushButton::clicked, this, [this] { SelectActiveClick(); });
    connect(bFilter, &QPushButton::clicked, this, [this] { FilterClick(); });
    // The combo refilters the list by itself: the ticks are put back afterwards.
    connect(cbFilter, &QComboBox::activated, this, [this](int) { restoreTicks(); });
    // A tick set by the user reaches m_ticked this way. Each signal makes noteTicks walk the whole
    // list, so code that sets many ticks blocks the signals first.
    connect(lbObjects, &QListWidget::itemChanged, this, [this](QListWidgetItem*) { noteTicks(); });
    PageControl->addTab(tsObjects, QStringLiteral("Add/remove objects"));

    auto* outer = new QVBoxLayout(Panel1);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(PageControl);
    auto* g = new QVBoxLayout(general);
    g->setContentsMargins(8, 8, 8, 8);
    g->addWidget(lName);
    g->addWidget(eName);
    g->addSpacing(6);
    g->addWidget(lDescription);
    g->addWidget(memDescription, 1);
    auto* labelsRow = new QHBoxLayout;
    labelsRow->addWidget(bLabels);
    labelsRow->addWidget(LabelStrip);
    labelsRow->addStretch(1);
    g->addLayout(labelsRow);
    auto* o = new QVBoxLayout(tsObjects);
    o->setContentsMargins(8, 8, 8, 8);
    auto* filterRow = new QHBoxLayout;
    // Room for the combo's own "Filter:" caption at its left.
    filterRow->addSpacing(40);
    filterRow->addWidget(cbFilter, 1);
    filterRow->addWidget(bFilter);
    o->addLayout(filterRow);
    o->addWidget(lbObjects, 1);
    auto* countRow = new QHBoxLayout;
    countRow->addWidget(lSelected, 1);
    countRow->addWidget(lFilter, 1);
    o->addLayout(countRow);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(bSelectAll);
    buttonRow->addWidget(bDeselectAll);
    buttonRow->addWidget(bSelectActive);
    buttonRow->addStretch(1);
    o->addLayout(buttonRow);
    // Connected after both pages were added, since adding the first page already emits
    // currentChanged.
    connect(PageControl, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 0)
            eName->setFocus();
    });
    resize(520, 440);
}

// An index out of range or of a hidden page is ignored. As this is called before PrepareShow, page
// 1 is still accepted for the main diagram; hiding that page later makes Qt move to another one.
void TFormDiagramProperties::SetPage(int index)
{
    if (index >= 0 && index < PageControl->count() && PageControl->isTabVisible(index))
        PageControl->setCurrentIndex(index);
}

// Updates the set from the listed rows only; the IDs of objects that the filter hides stay as they
// are. With A and B in the set and only B listed, unticking B leaves A.
void TFormDiagramProperties::noteTicks()
{
    for (int i = 0; i < lbObjects->count(); ++i) {
        TBRNNamedObject* o = lbObjects->GetItemObject(i);
        if (!o)
            continue;
        if (lbObjects->item(i)->checkState() == Qt::Checked)
            m_ticked.insert(o->ID);
        else
            m_ticked.remove(o->ID);
    }
}

// The reverse of noteTicks: sets each listed row from the set and leaves the set itself alone.
void TFormDiagramProperties::restoreTicks()
{
    {
        // Without the block the first changed row would run noteTicks over a half-restored list,
        // and the IDs of rows not yet ticked would be dropped from the set.
        const QSignalBlocker block(lbObjects);
        for (int i = 0; i < lbObjects->count(); ++i) {
            TBRNNamedObject* o = lbObjects->GetItemObject(i);
            lbObjects->item(i)->setCheckState(o && m_ticked.contains(o->ID) ? Qt::Checked : Qt::Unchecked);
        }
    }
    lbObjects->UpdateCheckedCount();
}

// Loads the controls from the diagram. Without a diagram the form stays empty.
void TFormDiagramProperties::PrepareShow()
{
    if (!m_diagram)
        return;
    eName->setText(m_diagram->Name());
    memDescription->setPlainText(m_diagram->Description);
    if (m_project)
        cbFilter->SetFilterHistory(m_project->ProjectSettings->StoredFilters.GetValue(kDiagramFilterKey));
    LabelStrip->SetNames(m_diagram->Labels);
    // The objects of the main diagram can't be chosen here, so the object page is hidden and its
    // list isn't filled. ApplyOK leaves early for the same case.
    if (m_diagram->IsMainDiagram) {
        PageControl->setTabVisible(1, false);
        return;
    }
    // Emptied first, so that preparing the form a second time doesn't list the objects twice.
    lbObjects->AllItems.clear();
    if (m_project) {
        QList<TBRNNamedObject*> objects;
        m_project->DataDictionary->GetEntities(objects);
        QList<TBRNNamedObject*> subs;
        m_project->DataDictionary->GetSubCategories(subs);
        objects += subs;
        for (TBRNNamedObject* o : objects)
            lbObjects->AllItems.append({frmdiagramprops_ItemName(o), o});
    }
    // The rows must be there before restoreTicks runs at the end, as that sets the ticks row by
    // row.
    lbObjects->ApplyFilter();
    // The ticks: a new diagram takes the active diagram's objects, an existing
    // one starts from what it shows itself.
    TBRNDiagram* from = m_diagram;
    if (m_ticksFromActive && m_project) {
        // The new diagram may already be the active one: then the one active before it.
        TBRNDiagram* active = m_project->GetActiveDiagram();
        if (active == m_diagram)
            active = m_project->Diagrams->PreviousActiveDiagram;
        // The last choice is the main diagram. If there is none either, the diagram's own objects
        // are taken.
        if (!active)
            active = m_project->Diagrams->GetMainDiagram();
        if (active)
            from = active;
    }
    m_ticked.clear();
    // Goes through AllItems and not through the rows, so that objects hidden by the filter get
    // their ticks remembered too.
    for (const TBRNFilteredListBox::TItem& item : lbObjects->AllItems)
        if (item.Object && from->FindObjectByID(item.Object->ID))
            m_ticked.insert(item.Object->ID);
    restoreTicks();
}

void TFormDiagramProperties::AfterShow()
{
    if (PageControl->currentIndex() == 0)
        eName->setFocus();
    else
        lbObjects->setFocus();
}

void TFormDiagramProperties::SelectAllClick()
{
    lbObjects->CheckAll();
    noteTicks();
}

// Only the IDs of the listed rows leave the set; a tick on an object that the filter hides
// survives and comes back with its row.
void TFormDiagramProperties::DeselectAllClick()
{
    lbObjects->UncheckAll();
    noteTicks();
}

// Makes the listed rows match the active diagram, which also removes ticks. Without a project or
// an active diagram, all listed rows end up unticked.
void TFormDiagramProperties::SelectActiveClick()
{
    TBRNDiagram* active = m_project ? m_project->GetActiveDiagram() : nullptr;
    {
        // One noteTicks after the loop replaces a pass over the list for each changed row; 500
        // rows could otherwise cost 250,000 steps.
        const QSignalBlocker block(lbObjects);
        for (int i = 0; i < lbObjects->count(); ++i) {
            TBRNNamedObject* o = lbObjects->GetItemObject(i);
            const bool shown = o && active && active->FindObjectByID(o->ID);
            lbObjects->item(i)->setCheckState(shown ? Qt::Checked : Qt::Unchecked);
        }
    }
    lbObjects->UpdateCheckedCount();
    noteTicks();
}

// The filter runs first, because the ticks have to be set on the rows that result from it.
void TFormDiagramProperties::FilterClick()
{
    cbFilter->Click();
    restoreTicks();
}

// All checks of the name come before the first write, so a refused name leaves the diagram as it
// was. Without a diagram or project only the check for an empty name runs and nothing is written.
void TFormDiagramProperties::ApplyOK()
{
    const QString name = eName->text().trimmed();
    // Brings the name field into view before throwing, as the user may be on the object page. It
    // never returns, so the code after a call can rely on the check. An empty name gives "Diagram
    // name: may not be empty."
    auto refuse = [this](const QString& pattern) {
        PageControl->setCurrentIndex(0);
        eName->setFocus();
        throw EBRNException(pattern.arg(QStringLiteral("Diagram name:")));
    };
    if (name.isEmpty())
        refuse(QStringLiteral("%1 may not be empty."));
    if (!m_diagram || !m_project)
        return;
    // The diagram itself is skipped, so keeping its name or changing only the case passes, while
    // "sales" is refused if another diagram is called "Sales".
    for (TBRNDiagram* d : m_project->Diagrams->Items())
        if (d != m_diagram && d->Name().compare(name, Qt::CaseInsensitive) == 0)
            refuse(QStringLiteral("%1 is not unique."));

    // Must be worked out before the assignments below, after which both sides would be equal.
    Changed = m_diagram->Name() != name || m_diagram->Description != memDescription->toPlainText() ||
              m_diagram->Labels != LabelStrip->Names();
    if (m_diagram->Name() != name)
        m_diagram->SetDiagramName(name);
    m_diagram->Description = memDescription->toPlainText();
    m_diagram->Labels = LabelStrip->Names();
    TBRNSettingsList& filters = m_project->ProjectSettings->StoredFilters;
    // A new filter history is stored with the project but doesn't set Changed, so by itself it
    // keeps no undo step.
    const QString history = cbFilter->GetFilterHistory();
    if (filters.GetValue(kDiagramFilterKey) != history)
        filters.SetValue(kDiagramFilterKey, history);
    if (m_diagram->IsMainDiagram)
        return;

    // Kept: the objects whose items are shown and ticked. Everything else,
    // also what the filter hides, leaves the diagram.
    QSet<QString> kept;
    QList<TBRNNamedObject*> checked;
    lbObjects->GetCheckedObjects(checked);
    for (TBRNNamedObject* o : checked)
        if (o)
            kept.insert(o->ID);
    const TBRNFilteredListBox::TItems& items = lbObjects->AllItems;
    // Goes through the offered objects, not through the contents of the diagram: controls on it
    // that belong to no listed object stay untouched.
    for (qsizetype i = items.size() - 1; i >= 0; --i) {
        TBRNNamedObject* o = items[i].Object;
        if (!o || kept.contains(o->ID))
            continue;
        if (TDGObject* control = m_diagram->FindObjectByID(o->ID)) {
            // Recorded while the control is still on the diagram; after Delete it can't be relied
            // on.
            if (m_undo)
                m_undo->RecordDelete(control);
            control->Delete();
            Changed = true;
        }
    }
    // Only objects that have no control yet are added, so the others keep theirs. With A and B on
    // the diagram and B and C ticked, A was deleted above, C is added and B is not touched.
    std::vector<TBRNNamedObject*> added;
    for (const TBRNFilteredListBox::TItem& item : items)
        if (item.Object && kept.contains(item.Object->ID) && !m_diagram->FindObjectByID(item.Object->ID))
            added.push_back(item.Object);
    if (!added.empty()) {
        Changed = true;
        CopyObjectsToDiagram(*m_project->Diagrams, added, m_project->Diagrams->GetMainDiagram(), m_diagram);
        m_project->Diagrams->SynchronizeWithMainDiagram(*m_project->DataDictionary);
        // The controls exist only after the copy, so they are looked up by ID and recorded here
        // and not earlier.
        if (m_undo)
            for (TBRNNamedObject* o : added)
                if (TDGObject* control = m_diagram->FindObjectByID(o->ID))
                    m_undo->RecordAdd(control);
    }
    m_diagram->Repaint();
}

namespace {

// Returns 0 when cancelled, 1 for an OK without changes and 2 for an OK that changed the diagram.
int frmdiagramprops_Run(TBRNDiagram* diagram, int page, TBRNUndoList* undo, bool ticksFromActive)
{
    TBRNProject* project = GetActiveProject();
    if (project) {
        // A diagram that isn't in the active project is shown without a project: no objects are
        // offered and ApplyOK writes nothing.
        const std::vector<TBRNDiagram*>& all = project->Diagrams->Items();
        if (std::find(all.begin(), all.end(), diagram) == all.end())
            project = nullptr;
    }
    TFormDiagramProperties form(project, diagram, undo, ticksFromActive, AppMainForm());
    form.SetPage(page);
    if (RunModal(form, QDialog::Rejected) != QDialog::Accepted)
        return 0;
    return form.Changed ? 2 : 1;
}

} // namespace

// True means OK was pressed, even if nothing changed; false means cancelled or no diagram.
bool EditDiagramProperties(TBRNDiagram* diagram, int page, TBRNUndoList* undo)
{
    if (!diagram)
        return false;
    // While the list is already recording, the dialog adds its changes to the open action, and
    // ending that is left to whoever began it.
    if (!undo || undo->Recording)
        return frmdiagramprops_Run(diagram, page, undo, false) > 0;
    undo->BeginAction();
    // Must come before the dialog runs, since ApplyOK overwrites the old name, description and
    // labels.
    undo->RecordChange(diagram);
    int result = 0;
    try {
        result = frmdiagramprops_Run(diagram, page, undo, false);
    } catch (...) {
        // Ends the action before passing the exception on; otherwise the list would go on
        // recording.
        undo->EndAction(QStringLiteral("edit diagram"), false);
        throw;
    }
    // An OK that changed nothing leaves no undo step behind.
    undo->EndAction(QStringLiteral("edit diagram"), result == 2);
    return result > 0;
}

bool ShowDiagramProperties(TBRNDiagram* diagram, int page)
{
    if (!diagram)
        return false;
    return frmdiagramprops_Run(diagram, page, nullptr, true) > 0;
}
