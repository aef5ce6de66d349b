/*
 * Shows the attributes, indexes, triggers and table constraints of one table, each as a grid of
 * rows with a tabbed detail area below it. SetEntity fits columns, choices and tabs to the table
 * and its target, then Rebuild copies the bound model list into m_rows, which the grid displays. A
 * change of the current cell leads to FocusChanged, which remembers the object in m_current and
 * loads it into the detail panels. Edits go straight into the model: memos are written by the
 * event filters when they lose the focus, and row buttons change the list and rebuild. Code that
 * deletes an object must first take it out of m_current and the panels, because they hold plain
 * pointers.
 */
#include "editors/frmEntityPages.h"

#include "editors/core/EntityPagesCore.h"
#include "editors/core/LabelEdits.h"
#include "editors/frmSelectFromStringList.h"
#include "editors/zAttributesSelector.h"
#include "editors/zCodePanel.h"
#include "editors/zEditor.h"
#include "foundation/Services.h"
#include "model/BRNDatabaseSettings.h"
#include "model/SLDatatypes.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zLabel.h"
#include "model/zTrigger.h"
#include "project/BRNProject.h"
#include "ui/zGrid.h"
#include "ui/zPropertiesEditor.h"
#include "ui/zUserDefinedPropertiesEditor.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Returns null without a table, and also when the root owner is not a data dictionary. Callers
// treat null as a target with no optional features, so the tabs and columns that depend on a
// setting are hidden rather than guessed at.
const TBRNDatabaseSettings* entitypages_settings(const TBRNEntity* entity)
{
    auto* dd = entity ? dynamic_cast<TBRNDataDictionary*>(entity->GetRootOwner()) : nullptr;
    return dd ? dd->DatabaseSettings.get() : nullptr;
}

// Gives the label names as one comma-separated string, the form in which the grids take the
// choices of a column. The result is empty without a project or without labels.
QString entitypages_labelItems(const TBRNProject* project)
{
    return project && project->Labels ? LabelNames(*project->Labels).join(QLatin1Char(',')) : QString();
}

QPlainTextEdit* entitypages_memo(QWidget* parent, const char* name)
{
    auto* memo = new QPlainTextEdit(parent);
    memo->setObjectName(QString::fromLatin1(name));
    return memo;
}

// The labels column of every grid: chips in the colours of the project's labels.
void entitypages_labelsColumn(TBRNGrid* grid, const TBRNProject* project)
{
    // The handler keeps the project pointer it was given, so every SetEntity installs it again for
    // the current project. Without a project or labels it leaves the colour argument as the grid
    // passed it.
    grid->OnGetLabelColor = [project](TBRNBaseGrid*, const QString& label, TColor& color) {
        if (project && project->Labels)
            color = GetLabelColor(*project->Labels, label);
    };
}
} // namespace

// --- TEntityGridHost, TEntityChildPage ------------------------------------------------

TEntityGridHost::TEntityGridHost(TBRNGrid* grid, QWidget* parent) : QWidget(parent), m_grid(grid)
{
    // The grid is not put into a layout; as a child of the host it is placed by resizeEvent alone.
    grid->setParent(this);
}

void TEntityGridHost::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Gives the grid the whole area of the host after each resize. Without this call the grid
    // would keep its old size, as no layout manages it.
    m_grid->SetBounds(rect());
}

// Adds the text that takes the place of the detail area when no row is focused. It starts hidden,
// and ShowDetails shows either it or Details. The cast relies on the constructor having installed
// a QVBoxLayout, so derived constructors can call this only after the base constructor has run.
QLabel* TEntityChildPage::MakeEmptyLabel(const QString& text, const QString& name)
{
    auto* label = new QLabel(text, this);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setContentsMargins(8, 8, 8, 8);
    label->hide();
    static_cast<QVBoxLayout*>(layout())->addWidget(label);
    return label;
}

// Swaps the detail area and the placeholder. The placeholder takes over the height of Details
// first, so the grid above does not jump when the last row goes. maximumHeight can be used for
// this because setFixedHeight sets the minimum and the maximum to the same value, which also holds
// before the first layout pass.
void TEntityChildPage::ShowDetails(bool focused, QLabel* empty)
{
    if (!focused)
        empty->setFixedHeight(Details->maximumHeight());
    Details->setVisible(focused);
    empty->setVisible(!focused);
}

// Builds the frame shared by the pages: the grid takes all spare height and the details keep a
// fixed one. Derived constructors add their own tabs to Details, and the columns follow in
// SetEntity, when the table and its target are known.
TEntityChildPage::TEntityChildPage(QWidget* parent) : QWidget(parent)
{
    Grid = new TBRNGrid(this);
    GridHost = new TEntityGridHost(Grid, this);
    Details = new QTabWidget(this);
    Details->setObjectName(QStringLiteral("Details"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(GridHost, 1);
    layout->addWidget(Details);
    Details->setFixedHeight(200);
    // The grid reads its rows through this pointer, so each change to m_rows has to be followed by
    // RefreshRows.
    Grid->ObjectList = &m_rows;
    Grid->OnButtonClick = [this](QObject* button) {
        // The grid swapped the rows of a move itself: the model follows.
        if (button == Grid->UpButton || button == Grid->DownButton)
            SyncOrderFromRows();
        else
            ButtonClicked(button);
    };
    // A typed value is checked before it is taken, unless Cancel is on its way.
    Grid->OnCellValueChanging = [this](TBRNGrid*, TBRNNamedObject* object, const QString& value,
                                       const QString& property) {
        if (object && Checking())
            object->ValidatePropertyValue(property, value);
    };
    // Qt reports a new current cell also when only the column changes, so FocusChanged can run
    // again for the object already shown and must tolerate that. The connection is kept because
    // the destructor has to cut it by hand.
    m_focusConnection = connect(Grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
                                [this] { FocusChanged(Grid->GetFocusedObject()); });
}

// Appends the two memos at the current end of the tabs. The moment of the call therefore fixes
// their tab index, which has to agree with the caption list passed to NumberDetailTabs.
void TEntityChildPage::AddNoteAndToDoTabs()
{
    memNote = entitypages_memo(Details, "memNote");
    Details->addTab(memNote, QStringLiteral("Note"));
    memToDo = entitypages_memo(Details, "memToDo");
    Details->addTab(memToDo, QStringLiteral("To do"));
}

TEntityChildPage::~TEntityChildPage()
{
    // Qt deletes the child widgets after this body, when the derived page is already gone. A
    // current-cell change during that teardown would call the virtual FocusChanged on a
    // half-destroyed page, so the connection is cut here and the grid callbacks, which capture the
    // page, are cleared next.
    QObject::disconnect(m_focusConnection);
    DetachChildGrid(Grid);
}

// Cancels an open cell editor before clearing the callbacks, so that no half-typed value is left
// to be committed while the page goes away. A null grid is accepted. A page with a second grid has
// to call this for that grid itself, since the base destructor handles only Grid.
void TEntityChildPage::DetachChildGrid(TBRNGrid* grid)
{
    if (!grid)
        return;
    grid->CancelEditNode();
    grid->OnButtonClick = nullptr;
    grid->OnCellValueChanging = nullptr;
    grid->OnCellValueChanged = nullptr;
    grid->OnGetLabelColor = nullptr;
}

// The plain version for pages that have already set up their columns. Derived pages do that first,
// as the rows are shown with whatever columns and choices exist at this point. A null table gives
// a null list and so an empty grid.
void TEntityChildPage::SetEntity(TBRNEntity* entity, TBRNProject* project)
{
    m_entity = entity;
    m_project = project;
    Rebuild(nullptr, true);
}

// Reloads the rows from the model and then decides the focus: a given object wins, otherwise the
// first row is taken if focusFirst is set, otherwise the grid keeps what it has. m_rows is a copy
// of the pointers, so adding or deleting in the model shows up only after this call.
void TEntityChildPage::Rebuild(const TBRNNamedObject* focus, bool focusFirst)
{
    TBRNNamedObjectsList* list = BoundList();
    m_rows = list ? list->Items() : QList<TBRNNamedObject*>();
    Grid->RefreshRows();
    if (!focus && focusFirst && !m_rows.isEmpty())
        focus = m_rows.first();
    if (focus)
        Grid->FocusObject(focus);
    // Called directly as well, because the selection model sends no signal when the current cell
    // stays the same. After a delete, for example, row 0 can remain current while another object
    // has moved into it.
    FocusChanged(Grid->GetFocusedObject());
}

// The keyboard command goes through the grid's own button click, so it takes the same path as a
// mouse click. Nothing happens when the grid has no such button.
void TEntityChildPage::AddRow()
{
    if (Grid->AddButton)
        Grid->RowButtonClick(Grid->AddButton);
}

void TEntityChildPage::DeleteRow()
{
    if (Grid->DeleteButton)
        Grid->RowButtonClick(Grid->DeleteButton);
}

void TEntityChildPage::SaveGridWidths()
{
    // The key is empty until the first SetEntity has created the columns, so a page that was not
    // loaded does not overwrite the stored widths.
    if (!m_gridKey.isEmpty())
        Grid->SaveColumnWidths(m_gridKey);
}

// Remembers the kind for LoadUserProperties, which looks up the definitions with it for each
// table. The derived constructors call this after all their other tabs, so this tab comes last, as
// in their caption lists.
void TEntityChildPage::AddUserPropertiesTab(int kind)
{
    m_userKind = kind;
    UserProperties = new TBRNUserDefinedPropertiesEditor(Details);
    UserProperties->setObjectName(QStringLiteral("UserProperties"));
    Details->addTab(UserProperties, QStringLiteral("User defined properties"));
}

// Refills the property editor with the definitions of the current table's dictionary and hides the
// tab when there are none. It reads m_entity, so that must be set before the call, and
// NumberDetailTabs must come after it because hiding a tab changes the numbers.
void TEntityChildPage::LoadUserProperties()
{
    if (!UserProperties)
        return;
    auto* dd = m_entity ? dynamic_cast<TBRNDataDictionary*>(m_entity->GetRootOwner()) : nullptr;
    QList<TBRNNamedObject*> definitions;
    if (dd)
        dd->GetUserDefinedPropertiesForKind(m_userKind, definitions);
    // The editor lets go of its object before the dictionary changes, so it does not combine an
    // object of the previous table with the new definitions. FocusChanged hands it the next
    // object.
    UserProperties->SetObject(nullptr);
    UserProperties->DataDictionary = dd;
    if (dd)
        UserProperties->LoadProperties(m_userKind);
    Details->setTabVisible(Details->indexOf(UserProperties), !definitions.isEmpty());
}

bool TEntityChildPage::Asked(const QString& text) const
{
    // A handler set on the page answers in place of the message box. The leading colons are needed
    // because the member of the same name hides the global function inside this class.
    return AskYesNo ? AskYesNo(text) : ::AskYesNo(text);
}

// Numbers only the visible tabs, so the numbers have no gaps, while the captions are matched by
// tab index, hidden ones included. With General, a hidden Index options and Note the result is
// "&1. General" and "&2. Note". The ampersand makes the digit the tab's shortcut key, so this must
// run after the last visibility change.
void TEntityChildPage::NumberDetailTabs(const QStringList& captions)
{
    int number = 0;
    for (int i = 0; i < Details->count() && i < captions.size(); ++i)
        if (Details->isTabVisible(i))
            Details->setTabText(i, QStringLiteral("&%1. %2").arg(++number).arg(captions[i]));
}

// Brings the model list into the order of the grid rows. After step i the objects of rows 0 to i
// stand in their places, so later moves only take from further back. For rows B, A, C over a list
// A, B, C, step 0 finds B at 1 and moves it to 0, and the other steps find nothing to do. Rows
// that are not in the list are skipped.
void TEntityChildPage::SyncOrderFromRows()
{
    TBRNNamedObjectsList* list = BoundList();
    if (!list)
        return;
    for (int i = 0; i < m_rows.size(); ++i) {
        const int at = list->IndexOf(m_rows[i]);
        if (at >= 0 && at != i)
            list->Move(at, i);
    }
}

// --- TAttributesPage --------------------------------------------------------------------

TAttributesPage::TAttributesPage(QWidget* parent) : TEntityChildPage(parent)
{
    setObjectName(QStringLiteral("AttributesPage"));
    Grid->setObjectName(QStringLiteral("grdAttributes"));
    Grid->SetVisibleButtons(63);
    Grid->SetAddButtonHint(QStringLiteral("Add attribute (CTRL-Insert)"));
    Grid->SetInsertButtonHint(QStringLiteral("Insert attribute"));
    Grid->SetDeleteButtonHint(QStringLiteral("Delete attribute (CTRL-Del)"));
    Grid->SetDuplicateButtonHint(QStringLiteral("Duplicate attribute"));
    Grid->SetUpButtonHint(QStringLiteral("Move attribute upwards"));
    Grid->SetDownButtonHint(QStringLiteral("Move attribute downwards"));
    // Insert stays in the context menu only.
    Grid->InsertButton->hide();
    // The column number is looked up in PropertyNames instead of being compared with a fixed
    // index; value() gives an empty string for a column out of range. Setting the same object
    // again makes the panel look at it afresh.
    Grid->OnCellValueChanged = [this](TBRNBaseGrid*, int, const QString&, const QString&, int column) {
        // The data type decides which properties apply.
        if (Grid->PropertyNames.value(column) == QLatin1String("DataType"))
            General->SetObject(m_current);
    };

    auto* general = new QWidget(Details);
    auto* generalLayout = new QVBoxLayout(general);
    generalLayout->setContentsMargins(4, 4, 4, 4);
    lPackage = new QLabel(general);
    lPackage->setObjectName(QStringLiteral("lPackage"));
    lPackage->setStyleSheet(QStringLiteral("background: #FFF2A8; padding: 2px;"));
    lPackage->hide();
    generalLayout->addWidget(lPackage);
    // This panel serves until the first SetEntity, which deletes it and builds another for the
    // target. It still has to exist from the start, since the destructor uses General without a
    // check.
    General = new TPropertiesEditor(general);
    General->setObjectName(QStringLiteral("peGeneral"));
    General->EmptyText = QStringLiteral("No attribute selected.");
    General->OnPropertyChanging = [this](TPropertiesEditor*, TBRNNamedObject* object, const QString& name,
                                         const QString& value) {
        // The panel applies the same check as the grid cells, so a value cannot get round
        // validation by being typed here instead of in the row.
        if (object && Checking())
            object->ValidatePropertyValue(name, value);
    };
    generalLayout->addWidget(General, 1);
    Details->addTab(general, QStringLiteral("General"));
    memOptions = entitypages_memo(Details, "memAttributeOptions");
    Details->addTab(memOptions, QStringLiteral("Attribute options"));
    ConstraintOptions = new TPropertiesEditor(Details);
    ConstraintOptions->setObjectName(QStringLiteral("peConstraintOptions"));
    ConstraintOptions->EmptyText = QStringLiteral("No attribute selected.");
    ConstraintOptions->AddProperty(1, 1, 0, QStringLiteral("Not null constraint option(s)"),
                                   QStringLiteral("notnullconstraintoptions"), 1);
    ConstraintOptions->AddProperty(1, 2, 0, QStringLiteral("Check constraint option(s)"),
                                   QStringLiteral("checkconstraintoptions"), 1);
    ConstraintOptions->AddProperty(1, 3, 0, QStringLiteral("Default constraint option(s)"),
                                   QStringLiteral("defaultconstraintoptions"), 1);
    Details->addTab(ConstraintOptions, QStringLiteral("Constraint options"));
    Advanced = new TPropertiesEditor(Details);
    Advanced->setObjectName(QStringLiteral("peAdvanced"));
    Advanced->EmptyText = QStringLiteral("No attribute selected.");
    Details->addTab(Advanced, QStringLiteral("Advanced"));
    AddNoteAndToDoTabs();
    for (QPlainTextEdit* memo : {memOptions, memNote, memToDo})
        memo->installEventFilter(this);
    AddUserPropertiesTab(10);
    lNoAttribute = MakeEmptyLabel(QStringLiteral("No attribute selected."), QStringLiteral("lNoAttribute"));
}

TAttributesPage::~TAttributesPage()
{
    // The panel outlives this body as a child widget, so its callback into the page is removed
    // before the page is gone. The event filters go last, after the tab change, so a memo that
    // loses the focus through that change is still handled.
    General->OnPropertyChanging = nullptr;
    Details->setCurrentIndex(0);
    for (QPlainTextEdit* memo : {memOptions, memNote, memToDo})
        memo->removeEventFilter(this);
}

// The base page takes its rows from this list and writes the order back to it. Null stands for no
// table, and the base then shows an empty grid.
TBRNNamedObjectsList* TAttributesPage::BoundList() const { return m_entity ? &m_entity->Attributes : nullptr; }

TBRNAttribute* TAttributesPage::FocusedAttribute() const
{
    return dynamic_cast<TBRNAttribute*>(Grid->GetFocusedObject());
}

// Refreshes everything that describes the nine columns. The lists run in parallel, entry i of each
// belonging to column i, so they are cleared together and must be complete again on both paths
// below. The columns themselves are created only once, which keeps the widths the user has set
// while moving between tables.
void TAttributesPage::buildColumns()
{
    // The columns depend on the target and the project: rebuilt per table.
    Grid->CellKinds.clear();
    Grid->ColumnItems.clear();
    Grid->PropertyNames.clear();
    Grid->ColumnEditable.clear();
    Grid->ColumnColors.clear();
    auto* model = Grid->model();
    (void)model;
    const TBRNDatabaseSettings* s = entitypages_settings(m_entity);
    QStringList types;
    // Types without a list name and those meant for domains only are left out, so they cannot be
    // chosen directly for an attribute.
    if (TSLDatatypes* list = m_project ? m_project->GetDataTypes() : nullptr) {
        for (int i = 0; i < list->size(); ++i) {
            TDefRec def;
            list->GetDefinitionAt(i, def);
            if (!def.ViewInDomainOnly && !def.ListName.isEmpty())
                types << def.ListName;
        }
    }
    // Case is ignored, so blob, CHAR, date stay in that order; a plain comparison would put CHAR
    // first because capitals sort before small letters.
    std::sort(types.begin(), types.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    QStringList domains;
    if (auto* dd = m_entity ? dynamic_cast<TBRNDataDictionary*>(m_entity->GetRootOwner()) : nullptr) {
        QList<TBRNNamedObject*> list;
        dd->GetDomains(list);
        // The @ sets a domain apart from a data type of the same name in the shared list. The
        // domains are sorted on their own and go after the types: INT and VARCHAR with a domain
        // Money become "INT,VARCHAR,@Money".
        for (TBRNNamedObject* d : list)
            domains << QStringLiteral("@") + d->GetName();
        std::sort(domains.begin(), domains.end(), [](const QString& a, const QString& b) {
            return a.compare(b, Qt::CaseInsensitive) < 0;
        });
    }
    if (Grid->ColumnCount() == 0) {
        Grid->AddColumn(QStringLiteral("Key"), QStringLiteral("Key"), QString(), QString(), gckText, 40);
        Grid->AddColumn(QStringLiteral("Attribute name"), QStringLiteral("ObjectName"), QString(), QString(), gckText,
                        140);
        Grid->AddColumn(QStringLiteral("Data type"), QStringLiteral("DataType"), QString(), QString(), gckList, 140);
        Grid->AddColumn(QStringLiteral("Length"), QStringLiteral("Length"), QString(), QString(), gckText, 40);
        Grid->AddColumn(QStringLiteral("Precision"), QStringLiteral("Precision"), QString(), QString(), gckInteger,
                        40);
        Grid->AddColumn(QStringLiteral("PK"), QStringLiteral("PrimaryKey"), QString(), QString(), gckCheckBox, 50);
        Grid->AddColumn(QStringLiteral("Not null"), QStringLiteral("NotNull"), QString(), QString(), gckCheckBox, 50);
        Grid->AddColumn(QStringLiteral("Description"), QStringLiteral("Comment"), QString(), QString(),
                        gckButtonEdit, 100);
        Grid->AddColumn(QStringLiteral("Labels"), QStringLiteral("labels"), QString(), QString(), gckLabels, 160);
        // The key is set together with the columns, since from here on SaveGridWidths has
        // something to save. The stored widths are loaded only this once.
        m_gridKey = QStringLiteral("grids\\attributes");
        Grid->LoadColumnWidths(m_gridKey);
    } else {
        // Same columns, new choices.
        Grid->CellKinds = {gckText, gckText, gckList, gckText, gckInteger, gckCheckBox, gckCheckBox, gckButtonEdit,
                           gckLabels};
        // The order has to match the AddColumn calls above. A new column must be added in both
        // places, and the three counts of 9 and the fixed indexes below must be adjusted with it.
        Grid->PropertyNames = {QStringLiteral("Key"), QStringLiteral("ObjectName"), QStringLiteral("DataType"),
                               QStringLiteral("Length"), QStringLiteral("Precision"), QStringLiteral("PrimaryKey"),
                               QStringLiteral("NotNull"), QStringLiteral("Comment"), QStringLiteral("labels")};
        Grid->ColumnEditable = QList<int>(9, 1);
        Grid->ColumnColors = QStringList(9, QString());
    }
    Grid->ColumnEditable[0] = 0;   // the key marks are shown, never typed
    Grid->ColumnItems = QStringList(9, QString());
    Grid->ColumnItems[2] = (types + domains).join(QLatin1Char(','));
    Grid->ColumnItems[8] = entitypages_labelItems(m_project);
    // Column 7 holds the attribute's comment. It is hidden rather than left out when the target
    // has no column comments, so the indexes of the other columns stay the same for every target.
    Grid->setColumnHidden(7, !(s && s->enablecolumncomments));
    entitypages_labelsColumn(Grid, m_project);
}

void TAttributesPage::buildGeneralPanel()
{
    // Rebuilt per table: the second column is used only when the target's
    // data types have options of their own.
    delete General;
    // The new panel goes into the first tab's own widget, below the package line, so the tab
    // survives the exchange. It has no object until FocusChanged runs, and the validation handler
    // has to be attached again because the old one went with the old panel.
    General = new TPropertiesEditor(Details->widget(0));
    General->setObjectName(QStringLiteral("peGeneral"));
    General->EmptyText = QStringLiteral("No attribute selected.");
    General->OnPropertyChanging = [this](TPropertiesEditor*, TBRNNamedObject* object, const QString& name,
                                         const QString& value) {
        if (object && Checking())
            object->ValidatePropertyValue(name, value);
    };
    Details->widget(0)->layout()->addWidget(General);
    TSLDatatypes* types = m_project ? m_project->GetDataTypes() : nullptr;
    // When Capabilities is 0 all properties are put in column 1. Otherwise those from Collation
    // onwards go to column 2, where the row numbers start again at 1.
    const int c = types && types->Capabilities != 0 ? 2 : 1;
    // Supplies the project's name template as the choice of a constraint name property, or an
    // empty string when there is no project.
    auto tmpl = [this](const char* name) {
        return m_project ? m_project->GetNameTemplates().GetValue(QString::fromLatin1(name)) : QString();
    };
    General->AddProperty(1, 1, 0, QStringLiteral("Items"), QStringLiteral("Items"), 1);
    General->AddProperty(1, 2, 0, QStringLiteral("Expression"), QStringLiteral("Expression"), 1);
    General->AddProperty(1, 3, 0, QStringLiteral("Characterset"), QStringLiteral("Characterset"), 1);
    General->AddProperty(1, 4, 0, QStringLiteral("Subtype"), QStringLiteral("Subtype"), 1);
    General->AddProperty(1, 5, 0, QStringLiteral("Segment size"), QStringLiteral("SegmentSize"), 1);
    General->AddProperty(1, 6, 0, QStringLiteral("Zerofill"), QStringLiteral("Zerofill"), 3, QStringLiteral("Yes,No"));
    General->AddProperty(1, 7, 0, QStringLiteral("Unsigned"), QStringLiteral("Unsigned"), 3, QStringLiteral("Yes,No"));
    General->AddProperty(1, 8, 0, QStringLiteral("Autoincrement"), QStringLiteral("Autonumber"), 3,
                         QStringLiteral("Yes,No"));
    General->AddProperty(1, 9, 0, QStringLiteral("Seed"), QStringLiteral("Seed"), 1);
    // Seed and Increment are both given row 9, as Collation and Collate below are both given row
    // 1, so a column and row pair does not identify one property.
    General->AddProperty(1, 9, 0, QStringLiteral("Increment"), QStringLiteral("Increment"), 1);
    General->AddProperty(1, 10, 0, QStringLiteral("Extra options"), QStringLiteral("DTOptions"), 1);
    General->AddProperty(c, 1, 0, QStringLiteral("Collation"), QStringLiteral("Collation"), 1);
    General->AddProperty(c, 1, 0, QStringLiteral("Collate"), QStringLiteral("Collate"), 1);
    General->AddProperty(c, 2, 0, QStringLiteral("Not null con. name"), QStringLiteral("NotNullConstraintNameTemplate"),
                         2, tmpl("NOTNULLCONNAMETEMPLATE"));
    General->AddProperty(c, 3, 0, QStringLiteral("Check constraint"), QStringLiteral("CheckOrDomainCheck"), 16);
    General->AddProperty(c, 4, 0, QStringLiteral("Check con. name"), QStringLiteral("CheckConstraintNameTemplate"), 2,
                         tmpl("CCONNAMETEMPLATE"));
    General->AddProperty(c, 5, 0, QStringLiteral("Default value"), QStringLiteral("DefaultValueOrDomainDefault"), 1);
    General->AddProperty(c, 6, 0, QStringLiteral("Default con. name"),
                         QStringLiteral("DefaultConstraintNameTemplate"), 2, tmpl("DEFAULTCONNAMETEMPLATE"));
    General->AddProperty(c, 7, 0, QStringLiteral("Array options"), QStringLiteral("ArrayOptions"), 1);
}

// Does the work of the base version itself, because the panels have to be exchanged between
// setting the table and showing the rows. m_current is cleared first, so a memo that loses the
// focus during the rebuild writes nothing into an attribute of the previous table. The tabs are
// numbered only after all of them have been shown or hidden, and Rebuild comes last since it fills
// the new panels.
void TAttributesPage::SetEntity(TBRNEntity* entity, TBRNProject* project)
{
    m_entity = entity;
    m_project = project;
    m_current = nullptr;
    buildColumns();
    buildGeneralPanel();
    const TBRNDatabaseSettings* s = entitypages_settings(entity);
    // The tabs are addressed by fixed positions, with attribute options at 1, constraint options
    // at 2 and Advanced at 3. Hiding a tab does not shift the others.
    Details->setTabVisible(1, s && s->enableattributeoptions);
    Details->setTabVisible(2, s && (s->enablenotnullconstraintoptions || s->enablecheckcolumnconstraintoptions ||
                                    s->enabledefaultconstraintoptions));
    // Advanced: the sequence that numbers the column and the numbering
    // trigger, where the target simulates autonumbering.
    delete Advanced;
    // Deleting the old panel also took its tab out of Details. The new one is therefore inserted
    // at index 3 again, before Note; appended at the end it would upset both the fixed positions
    // and the captions.
    Advanced = new TPropertiesEditor(Details);
    Advanced->setObjectName(QStringLiteral("peAdvanced"));
    Advanced->EmptyText = QStringLiteral("No attribute selected.");
    Details->insertTab(3, Advanced, QStringLiteral("Advanced"));
    QStringList sequences;
    if (auto* dd = dynamic_cast<TBRNDataDictionary*>(entity ? entity->GetRootOwner() : nullptr)) {
        QList<TBRNNamedObject*> list;
        dd->GetSequences(list);
        for (TBRNNamedObject* q : list)
            sequences << q->GetName();
    }
    // The empty first entry lets the user choose no sequence: S1 and S2 become ",S1,S2". Without
    // any sequences the list stays empty altogether.
    Advanced->AddProperty(1, 1, 0, QStringLiteral("Apply sequence on attribute"), QStringLiteral("AttributeSequence"),
                          3, sequences.isEmpty() ? QString() : (QStringList{QString()} + sequences).join(QLatin1Char(',')));
    Advanced->AddProperty(1, 2, 0, QStringLiteral("AutoNumberTrigger"), QStringLiteral("AutoNumberTrigger"), 3,
                          QStringLiteral("Yes,No"));
    Details->setTabVisible(3, s && s->simulateautonumber != 0);
    m_entity = entity;
    LoadUserProperties();
    NumberDetailTabs({QStringLiteral("General"), QStringLiteral("Attribute options"),
                      QStringLiteral("Constraint options"), QStringLiteral("Advanced"), QStringLiteral("Note"),
                      QStringLiteral("To do"), QStringLiteral("User defined properties")});
    Rebuild(nullptr, true);
}

// Loads the focused attribute into all the panels, or clears them for null. m_current changes
// before the memos are filled, so from here on a memo losing the focus writes into the new
// attribute.
void TAttributesPage::FocusChanged(TBRNNamedObject* object)
{
    auto* attribute = dynamic_cast<TBRNAttribute*>(object);
    m_current = attribute;
    General->SetObject(attribute);
    ConstraintOptions->SetObject(attribute);
    Advanced->SetObject(attribute);
    UserProperties->SetObject(attribute);
    // The detail area follows the properties panel.
    Details->setFixedHeight(qMax(General->GetRequiredHeight(), 60) + Details->tabBar()->sizeHint().height() + 46);
    ShowDetails(attribute != nullptr, lNoAttribute);
    if (attribute) {
        // Without an attribute the memos keep their old text. It is hidden by then, and the event
        // filter writes nothing while m_current is null.
        memOptions->setPlainText(attribute->Options);
        memNote->setPlainText(attribute->GetPropertyValue(QStringLiteral("Note")));
        memToDo->setPlainText(attribute->ToDo);
        lPackage->setVisible(!attribute->PackageName.isEmpty());
        if (!attribute->PackageName.isEmpty())
            lPackage->setText(QStringLiteral("Inherits from package \"%1.%2\"")
                                  .arg(attribute->PackageName, attribute->GetPackageItemName()));
    }
}

// Until the focus leaves a memo the attribute still holds the old text, so code that reads the
// model earlier does not see what was typed. The event is passed on to the base, so the memo also
// handles the focus change in its usual way.
bool TAttributesPage::eventFilter(QObject* watched, QEvent* event)
{
    // A memo writes into the focused column when it loses the focus.
    if (event->type() == QEvent::FocusOut && m_current) {
        if (watched == memOptions)
            m_current->Options = memOptions->toPlainText();
        else if (watched == memNote)
            m_current->SetPropertyValue(QStringLiteral("Note"), memNote->toPlainText());
        else if (watched == memToDo)
            m_current->ToDo = memToDo->toPlainText();
    }
    return QWidget::eventFilter(watched, event);
}

// Adds an attribute without naming a position (-1) and opens its name for typing. The focus is
// taken off the old row before the rows are reloaded. The row number is looked up after Rebuild,
// because the new attribute has no row before that; column 1 is the attribute name.
void TAttributesPage::AddAttribute()
{
    if (!m_entity)
        return;
    TBRNAttribute* added = InsertAttributeAt(m_entity, -1);
    Grid->SetFocusedCell(-1, 1);
    Rebuild(added);
    Grid->SetFocusedCell(Grid->FindObjectNode(added), 1);
    Grid->EditCell(Grid->FindObjectNode(added));
}

void TAttributesPage::InsertAttribute()
{
    if (!m_entity)
        return;
    const TBRNNamedObject* focused = Grid->GetFocusedObject();
    // The focused attribute's index is where the new one is to go; with no focused row, -1 is
    // passed as in AddAttribute.
    const int at = focused ? m_entity->Attributes.IndexOf(focused) : -1;
    TBRNAttribute* added = InsertAttributeAt(m_entity, at);
    Rebuild(added);
    Grid->SetFocusedCell(Grid->FindObjectNode(added), 1);
    Grid->EditCell(Grid->FindObjectNode(added));
}

void TAttributesPage::DuplicateAttribute()
{
    TBRNAttribute* source = FocusedAttribute();
    if (!m_entity || !source)
        return;
    // The copy is made by the table itself and becomes the focused row, but unlike a new attribute
    // it does not open for editing.
    TBRNAttribute* copy = m_entity->AddAttributeCopy(source);
    Rebuild(copy);
    Grid->SetFocusedCell(Grid->FindObjectNode(copy), 1);
}

// Deletes the focused attribute, or the whole set that PackageColumnsToDelete returns for it after
// the user has agreed. The position is noted before anything is removed, because afterwards the
// attribute can no longer be looked up.
void TAttributesPage::DeleteAttribute()
{
    TBRNAttribute* attribute = FocusedAttribute();
    if (!m_entity || !attribute)
        return;
    const int at = m_entity->Attributes.IndexOf(attribute);
    Grid->CancelEditNode();
    Grid->SetFocusedCell(-1, Grid->FocusedColumn());
    QList<TBRNAttribute*> columns = PackageColumnsToDelete(m_entity, attribute);
    if (!columns.isEmpty()) {
        if (!Asked(PackageDeleteQuestion(columns))) {
            // The focus was already taken off the row for the deletion, so a refusal has to put it
            // back.
            Rebuild(attribute);
            return;
        }
    } else {
        columns = {attribute};
    }
    // All the pointers to the attribute are dropped before it is deleted. Otherwise a panel or a
    // memo losing the focus could still reach the deleted object.
    m_current = nullptr;
    for (TPropertiesEditor* panel : {General, ConstraintOptions, Advanced})
        panel->SetObject(nullptr);
    UserProperties->SetObject(nullptr);
    DeleteAttributes(m_entity, columns);
    const int count = m_entity->Attributes.Count();
    // Focuses the row that moved into the gap, or the last one if the end was deleted. Deleting
    // index 4 together with two others out of 6 leaves 3 rows, so min(4, 2) picks index 2. An
    // emptied list gets no focus.
    Rebuild(count > 0 ? m_entity->Attributes.GetObject(qMin(at, count - 1)) : nullptr);
}

// Handles the buttons that change the set of rows. Moves up and down do not arrive here, since the
// base page deals with them first.
void TAttributesPage::ButtonClicked(QObject* button)
{
    if (button == Grid->AddButton)
        AddAttribute();
    else if (button == Grid->InsertButton)
        InsertAttribute();
    else if (button == Grid->DuplicateButton)
        DuplicateAttribute();
    else if (button == Grid->DeleteButton)
        DeleteAttribute();
}

// --- TIndexesPage ---------------------------------------------------------------------------

TIndexesPage::TIndexesPage(QWidget* parent) : TEntityChildPage(parent)
{
    setObjectName(QStringLiteral("IndexesPage"));
    Grid->setObjectName(QStringLiteral("grdIndexes"));
    Grid->SetVisibleButtons(23);
    Grid->SetAddButtonHint(QStringLiteral("Add index (CTRL-Insert)"));
    Grid->SetDeleteButtonHint(QStringLiteral("Delete index (CTRL-Del)"));
    Grid->SetUpButtonHint(QStringLiteral("Move index upwards"));
    Grid->SetDownButtonHint(QStringLiteral("Move index downwards"));

    auto* general = new QWidget(Details);
    auto* row = new QHBoxLayout(general);
    row->setContentsMargins(4, 4, 4, 4);
    // A second grid inside the General tab lists the columns of the focused index. It has its own
    // row list and button handler, and the base page knows nothing of it.
    ColumnGrid = new TBRNGrid(general);
    ColumnGrid->setObjectName(QStringLiteral("grdIndexColumns"));
    ColumnGridHost = new TEntityGridHost(ColumnGrid, general);
    row->addWidget(ColumnGridHost, 1);
    IndexProperties = new TPropertiesEditor(general);
    IndexProperties->setObjectName(QStringLiteral("peIndex"));
    row->addWidget(IndexProperties, 1);
    Details->addTab(general, QStringLiteral("General"));
    // The options memo has no member of its own. The page finds it again as Details->widget(1), so
    // this tab has to stay at index 1.
    auto* options = entitypages_memo(Details, "memIndexOptions");
    Details->addTab(options, QStringLiteral("Index options"));
    AddNoteAndToDoTabs();
    for (QPlainTextEdit* memo : {options, memNote, memToDo})
        memo->installEventFilter(this);
    AddUserPropertiesTab(9);
    lNoIndex = MakeEmptyLabel(QStringLiteral("No index selected."), QStringLiteral("lNoIndex"));
    ColumnGrid->ObjectList = &m_columnRows;
    // The insert button adds an expression here, not a row at a position, which is why SetEntity
    // gives it another hint and badge.
    ColumnGrid->OnButtonClick = [this](QObject* button) {
        if (button == ColumnGrid->AddButton)
            AddIndexColumns();
        else if (button == ColumnGrid->InsertButton)
            AddExpressionColumn();
        else if (button == ColumnGrid->DeleteButton)
            DeleteIndexColumn();
    };
}

// The base destructor detaches only the main grid. The handler of this one captures the page, so
// it is removed while the page is still whole.
TIndexesPage::~TIndexesPage() { DetachChildGrid(ColumnGrid); }

TBRNNamedObjectsList* TIndexesPage::BoundList() const { return m_entity ? &m_entity->Indexes : nullptr; }

TBRNIndex* TIndexesPage::FocusedIndex() const { return dynamic_cast<TBRNIndex*>(Grid->GetFocusedObject()); }

// Sets up both grids and the index properties for the target, then shows the rows. The columns are
// created on the first call only, while their choices are replaced each time, since templates,
// index types and labels come from the project and its settings.
void TIndexesPage::SetEntity(TBRNEntity* entity, TBRNProject* project)
{
    m_entity = entity;
    m_project = project;
    m_current = nullptr;
    const TBRNDatabaseSettings* s = entitypages_settings(entity);
    if (Grid->ColumnCount() == 0) {
        Grid->AddColumn(QStringLiteral("Name/template"), QStringLiteral("NameTemplate"), QString(), QString(),
                        gckCombo, 220);
        Grid->AddColumn(QStringLiteral("Index name"), QStringLiteral("IndexName"), QString(), QString(), gckText, 240);
        Grid->AddColumn(QStringLiteral("Type"), QStringLiteral("IndexType"), QString(), QString(), gckList, 120);
        Grid->AddColumn(QStringLiteral("Labels"), QStringLiteral("labels"), QString(), QString(), gckLabels, 160);
        // The index name is shown but cannot be typed; the user edits the name or template in
        // column 0.
        Grid->ColumnEditable[1] = 0;
        m_gridKey = QStringLiteral("grids\\indexes");
        Grid->LoadColumnWidths(m_gridKey);
    }
    Grid->ColumnItems[0] = project ? project->GetNameTemplates().GetValue(QStringLiteral("INDEXNAMETEMPLATE")) : QString();
    Grid->ColumnItems[2] = s ? s->idxtypecodes.join(QLatin1Char(',')) : QString();
    Grid->ColumnItems[3] = entitypages_labelItems(project);
    entitypages_labelsColumn(Grid, project);

    // The index column grid and the index properties for this target.
    if (ColumnGrid->ColumnCount() == 0) {
        ColumnGrid->AddColumn(QStringLiteral("Index column"), QStringLiteral("indexcolumn"), QString(), QString(),
                              gckText, 120);
        ColumnGrid->AddColumn(QStringLiteral("Sort order"), QStringLiteral("indexcolumnsortoption"), QString(),
                              QString(), gckList, 120);
    }
    // A target without sort order codes has nothing to choose from, so the column is hidden and
    // its list emptied.
    const bool sortOrders = s && !s->idxcolumnordercodes.isEmpty();
    ColumnGrid->setColumnHidden(1, !sortOrders);
    ColumnGrid->ColumnItems[1] = sortOrders ? s->idxcolumnordercodes.join(QLatin1Char(',')) : QString();
    const bool expressions = s && s->enableindexexpressions;
    ColumnGrid->SetVisibleButtons(expressions ? 28 : 20);
    ColumnGrid->SetAddButtonHint(QStringLiteral("Add column"));
    ColumnGrid->SetInsertButtonHint(QStringLiteral("Add expression"));
    ColumnGrid->SetAddButtonBadges(QStringLiteral("C"), QStringLiteral("f"));
    ColumnGrid->SetDeleteButtonHint(QStringLiteral("Delete index column"));

    delete IndexProperties;
    // The panel is built anew because its properties depend on the target's code lists. It joins
    // the same row as the column grid, and the cast relies on the constructor having given that
    // widget a QHBoxLayout.
    IndexProperties = new TPropertiesEditor(ColumnGridHost->parentWidget());
    IndexProperties->setObjectName(QStringLiteral("peIndex"));
    static_cast<QHBoxLayout*>(ColumnGridHost->parentWidget()->layout())->addWidget(IndexProperties, 1);
    int rowNo = 0;
    auto add = [&](const char* property, const char* caption, const QStringList& items) {
        // The row is counted even when the property is left out, so each property keeps its place
        // on every target. With no case codes, for instance, Compression is still on row 3 and row
        // 2 stays unused.
        ++rowNo;
        if (!items.isEmpty())
            IndexProperties->AddProperty(1, rowNo, 0, QString::fromLatin1(caption), QString::fromLatin1(property), 3,
                                         items.join(QLatin1Char(',')));
    };
    add("IndexSortOption", "Sort order", s ? s->idxordercodes : QStringList());
    add("CaseProp", "Case", s ? s->idxcasecodes : QStringList());
    add("Compression", "Compression", s ? s->idxcompressioncodes : QStringList());
    add("Clustering", "Clustering", s ? s->idxclustering : QStringList());
    // Without any of the four lists the column grid fills the sub-page.
    IndexProperties->setVisible(IndexProperties->ItemCount() > 0);

    Details->setTabVisible(1, s && s->enableindexoptions);
    LoadUserProperties();
    NumberDetailTabs({QStringLiteral("General"), QStringLiteral("Index options"), QStringLiteral("Note"),
                      QStringLiteral("To do"), QStringLiteral("User defined properties")});
    Rebuild(nullptr, true);
}

// Reloads the column grid from the focused index, or empties it when there is none. It has to
// follow each change to the index's columns, because m_columnRows is a copy of their pointers.
void TIndexesPage::rebuildColumns(const TBRNNamedObject* focus)
{
    m_columnRows = m_current ? m_current->Columns.Items() : QList<TBRNNamedObject*>();
    ColumnGrid->RefreshRows();
    if (focus)
        ColumnGrid->FocusObject(focus);
}

void TIndexesPage::FocusChanged(TBRNNamedObject* object)
{
    m_current = dynamic_cast<TBRNIndex*>(object);
    ShowDetails(m_current != nullptr, lNoIndex);
    if (!m_current) {
        // The column rows belong to the index that was focused before, so they are removed and the
        // grid does not keep showing them.
        m_columnRows.clear();
        ColumnGrid->RefreshRows();
        return;
    }
    IndexProperties->SetObject(m_current);
    UserProperties->SetObject(m_current);
    memNote->setPlainText(m_current->GetPropertyValue(QStringLiteral("Note")));
    memToDo->setPlainText(m_current->ToDo);
    // findChild looks only below the widget it is called on. The options memo is itself the tab's
    // widget, so it is the cast in the second branch that reaches it.
    if (auto* options = Details->widget(1)->findChild<QPlainTextEdit*>())
        options->setPlainText(m_current->GetPropertyValue(QStringLiteral("IndexOptions")));
    else if (auto* memo = qobject_cast<QPlainTextEdit*>(Details->widget(1)))
        memo->setPlainText(m_current->GetPropertyValue(QStringLiteral("IndexOptions")));
    rebuildColumns(nullptr);
}

// Writes a memo into the focused index when it loses the focus. The options memo is recognised by
// its tab position, which also makes the cast to QPlainTextEdit valid.
bool TIndexesPage::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut && m_current) {
        if (watched == memNote)
            m_current->SetPropertyValue(QStringLiteral("Note"), memNote->toPlainText());
        else if (watched == memToDo)
            m_current->ToDo = memToDo->toPlainText();
        else if (watched == Details->widget(1))
            m_current->SetPropertyValue(QStringLiteral("IndexOptions"),
                                        static_cast<QPlainTextEdit*>(watched)->toPlainText());
    }
    return QWidget::eventFilter(watched, event);
}

void TIndexesPage::AddIndexColumns()
{
    if (!m_entity || !m_current)
        return;
    QStringList chosen;
    // When the selection is cancelled the index stays as it is and the grid is not reloaded.
    if (!SelectFromStringList(QStringLiteral("Select index column"), QString(),
                              IndexColumnChoices(m_entity, m_current), chosen))
        return;
    // The leading colons select the free function, as this method has the same name and would
    // otherwise be found first. It returns null when it has no column to report, and then the grid
    // is left alone.
    if (TBRNIndexColumn* last = ::AddIndexColumns(m_entity, m_current, chosen))
        rebuildColumns(last);
}

void TIndexesPage::AddExpressionColumn()
{
    if (!m_current)
        return;
    // A null attribute with an empty text makes a column that stands for no table column. It is
    // focused at once, ready for its expression.
    rebuildColumns(m_current->AddColumn(nullptr, QString()));
}

void TIndexesPage::DeleteIndexColumn()
{
    auto* column = dynamic_cast<TBRNIndexColumn*>(ColumnGrid->GetFocusedObject());
    if (!m_current || !column)
        return;
    // The open cell editor is closed first, since it may be working on the very column that is
    // about to be deleted.
    ColumnGrid->CancelEditNode();
    m_current->DeleteColumn(column);
    rebuildColumns(nullptr);
}

void TIndexesPage::ButtonClicked(QObject* button)
{
    if (!m_entity)
        return;
    if (button == Grid->AddButton) {
        Rebuild(m_entity->AddChild(ClassOf<TBRNIndex>(), true));
    } else if (button == Grid->DeleteButton) {
        TBRNIndex* index = FocusedIndex();
        if (!index)
            return;
        const int at = m_entity->Indexes.IndexOf(index);
        // Both grids may have an open editor on the index or one of its columns, so both are
        // cancelled. The panels and the column rows are emptied next, and only then is the index
        // deleted, so nothing on the page points to it any more.
        Grid->CancelEditNode();
        ColumnGrid->CancelEditNode();
        m_current = nullptr;
        IndexProperties->SetObject(nullptr);
        UserProperties->SetObject(nullptr);
        m_columnRows.clear();
        ColumnGrid->RefreshRows();
        m_entity->Indexes.Delete(index);
        const int count = m_entity->Indexes.Count();
        // The next index takes the focus, or the new last one: deleting index 2 of 3 leaves 2, and
        // min(2, 1) gives 1.
        Rebuild(count > 0 ? m_entity->Indexes.GetObject(qMin(at, count - 1)) : nullptr);
    }
}

// --- TTriggersPage ---------------------------------------------------------------------------

TTriggersPage::TTriggersPage(QWidget* parent) : TEntityChildPage(parent)
{
    setObjectName(QStringLiteral("TriggersPage"));
    Grid->setObjectName(QStringLiteral("grdTriggers"));
    Grid->SetVisibleButtons(23);
    Grid->SetAddButtonHint(QStringLiteral("Add trigger (CTRL-Insert)"));
    Grid->SetDeleteButtonHint(QStringLiteral("Delete trigger (CTRL-Del)"));
    Grid->SetUpButtonHint(QStringLiteral("Move trigger upwards"));
    Grid->SetDownButtonHint(QStringLiteral("Move trigger downwards"));
    Code = new TCodePanel(Details);
    Code->setObjectName(QStringLiteral("cpTrigger"));
    Details->addTab(Code, QStringLiteral("General"));
    AddNoteAndToDoTabs();
    // The code's text widget inside the code panel.
    m_codeWidget = Code->Editor ? Code->Editor->Memo : nullptr;
    // The filter sits on the inner text widget because that is where the focus events arrive, not
    // on the code panel around it. The widget can be null, hence the check. The casts give the
    // list a single element type.
    for (QWidget* w : {m_codeWidget, static_cast<QWidget*>(memNote), static_cast<QWidget*>(memToDo)})
        if (w)
            w->installEventFilter(this);
    AddUserPropertiesTab(7);
    lNoTrigger = MakeEmptyLabel(QStringLiteral("No trigger selected."), QStringLiteral("lNoTrigger"));
}

TBRNNamedObjectsList* TTriggersPage::BoundList() const { return m_entity ? &m_entity->Triggers : nullptr; }

void TTriggersPage::SetEntity(TBRNEntity* entity, TBRNProject* project)
{
    if (Grid->ColumnCount() == 0) {
        Grid->AddColumn(QStringLiteral("Trigger name"), QStringLiteral("ObjectName"), QString(), QString(), gckText,
                        240);
        Grid->AddColumn(QStringLiteral("Labels"), QStringLiteral("labels"), QString(), QString(), gckLabels, 160);
        m_gridKey = QStringLiteral("grids\\triggers");
        Grid->LoadColumnWidths(m_gridKey);
    }
    Grid->ColumnItems[1] = entitypages_labelItems(project);
    entitypages_labelsColumn(Grid, project);
    // The table is set here although the base version sets it again, because LoadUserProperties
    // reads it to find the dictionary.
    m_entity = entity;
    LoadUserProperties();
    NumberDetailTabs({QStringLiteral("General"), QStringLiteral("Note"), QStringLiteral("To do"),
                      QStringLiteral("User defined properties")});
    m_current = nullptr;
    // The base call comes last: it shows the rows and focuses the first trigger, which needs the
    // columns and the user property definitions in place.
    TEntityChildPage::SetEntity(entity, project);
}

// Shows the focused trigger's code and texts. Without a trigger the editors keep their old
// contents behind the placeholder, and the null m_current stops them from being written back.
void TTriggersPage::FocusChanged(TBRNNamedObject* object)
{
    m_current = dynamic_cast<TBRNTrigger*>(object);
    ShowDetails(m_current != nullptr, lNoTrigger);
    if (!m_current)
        return;
    // m_current is assigned only from the cast to TBRNTrigger above or set to null, so the static
    // cast is valid here and in eventFilter. Another kind of object in m_current would break both.
    Code->SetText(static_cast<TBRNTrigger*>(m_current)->Code);
    UserProperties->SetObject(m_current);
    memNote->setPlainText(m_current->GetPropertyValue(QStringLiteral("Note")));
    memToDo->setPlainText(m_current->ToDo);
}

bool TTriggersPage::eventFilter(QObject* watched, QEvent* event)
{
    // The code, the note and the to-do text are written when they lose the focus.
    if (event->type() == QEvent::FocusOut && m_current) {
        if (watched == m_codeWidget)
            static_cast<TBRNTrigger*>(m_current)->Code = Code->GetText();
        else if (watched == memNote)
            m_current->SetPropertyValue(QStringLiteral("Note"), memNote->toPlainText());
        else if (watched == memToDo)
            m_current->ToDo = memToDo->toPlainText();
    }
    return QWidget::eventFilter(watched, event);
}

void TTriggersPage::ButtonClicked(QObject* button)
{
    if (!m_entity)
        return;
    if (button == Grid->AddButton) {
        Rebuild(m_entity->AddChild(ClassOf<TBRNTrigger>(), true));
    } else if (button == Grid->DeleteButton) {
        TBRNNamedObject* trigger = Grid->GetFocusedObject();
        if (!trigger)
            return;
        // Works in the same order as the other pages: note the position, close the editor, let go
        // of the trigger, delete it, then focus its neighbour. Clearing m_current matters most
        // here, as the code editor may lose the focus during the rebuild and would write into the
        // deleted trigger.
        const int at = m_entity->Triggers.IndexOf(trigger);
        Grid->CancelEditNode();
        m_current = nullptr;
        UserProperties->SetObject(nullptr);
        m_entity->Triggers.Delete(trigger);
        const int count = m_entity->Triggers.Count();
        Rebuild(count > 0 ? m_entity->Triggers.GetObject(qMin(at, count - 1)) : nullptr);
    }
}

// --- TTableConstraintsPage ------------------------------------------------------------------

TTableConstraintsPage::TTableConstraintsPage(QWidget* parent) : TEntityChildPage(parent)
{
    setObjectName(QStringLiteral("TableConstraintsPage"));
    Grid->setObjectName(QStringLiteral("grdTableConstraints"));
    Grid->SetVisibleButtons(31);
    Grid->SetAddButtonHint(QStringLiteral("Add unique constraint"));
    // There are two ways to add a row on this page, so the insert button is used for check
    // constraints and the add button for unique ones. The badges U and C tell them apart.
    Grid->SetInsertButtonHint(QStringLiteral("Add check constraint"));
    Grid->SetAddButtonBadges(QStringLiteral("U"), QStringLiteral("C"));
    Grid->SetDeleteButtonHint(QStringLiteral("Delete constraint"));
    Grid->SetUpButtonHint(QStringLiteral("Move constraint upwards"));
    Grid->SetDownButtonHint(QStringLiteral("Move constraint downwards"));
    auto* general = new QWidget(Details);
    auto* layout = new QVBoxLayout(general);
    layout->setContentsMargins(4, 4, 4, 4);
    Selector = new TBRNAttributesSelector(general);
    Selector->setObjectName(QStringLiteral("AttributesSelector"));
    Selector->SetCaption1(QStringLiteral("Available attributes:"));
    Selector->SetCaption2(QStringLiteral("Attributes in constraint:"));
    // FocusChanged gives the selector a pointer to the constraint's own attribute list, and
    // nothing on this page copies a selection back afterwards.
    Selector->WriteThrough = true;
    Selector->setMinimumHeight(140);
    layout->addWidget(Selector, 1);
    // The selector and the check panel share one tab. FocusChanged shows the one that fits the
    // type of the constraint.
    CheckPanel = new TPropertiesEditor(general);
    CheckPanel->setObjectName(QStringLiteral("peCheck"));
    CheckPanel->AddProperty(1, 1, 0, QStringLiteral("Check constraint"), QStringLiteral("checkconstraint"), 16);
    layout->addWidget(CheckPanel, 1);
    Details->addTab(general, QStringLiteral("General"));
    memOptions = entitypages_memo(Details, "memConstraintOptions");
    Details->addTab(memOptions, QStringLiteral("Constraint options"));
    AddNoteAndToDoTabs();
    for (QPlainTextEdit* memo : {memOptions, memNote, memToDo})
        memo->installEventFilter(this);
    AddUserPropertiesTab(17);
    lNoConstraint = MakeEmptyLabel(QStringLiteral("No table constraint selected."), QStringLiteral("lNoConstraint"));
}

TBRNNamedObjectsList* TTableConstraintsPage::BoundList() const
{
    return m_entity ? &m_entity->TableConstraints : nullptr;
}

void TTableConstraintsPage::SetEntity(TBRNEntity* entity, TBRNProject* project)
{
    if (Grid->ColumnCount() == 0) {
        Grid->AddColumn(QStringLiteral("Name/template"), QStringLiteral("NameTemplate"), QString(), QString(),
                        gckCombo, 220);
        Grid->AddColumn(QStringLiteral("Constraint name"), QStringLiteral("ObjectName"), QString(), QString(),
                        gckText, 220);
        Grid->AddColumn(QStringLiteral("Type"), QStringLiteral("Type"), QString(), QString(), gckText, 120);
        Grid->AddColumn(QStringLiteral("Labels"), QStringLiteral("labels"), QString(), QString(), gckLabels, 160);
        // The type is fixed by the button that created the constraint, so its column is for
        // display only.
        Grid->ColumnEditable[2] = 0;
        m_gridKey = QStringLiteral("grids\\tableconstraints");
        Grid->LoadColumnWidths(m_gridKey);
    }
    // The grid column offers both templates, unique first and check second, because one list
    // serves rows of either type. Without a project the choices stay as they were.
    if (project)
        Grid->ColumnItems[0] = QStringList{project->GetNameTemplates().GetValue(QStringLiteral("TUCONNAMETEMPLATE")),
                                           project->GetNameTemplates().GetValue(QStringLiteral("TCCONNAMETEMPLATE"))}
                                   .join(QLatin1Char(','));
    Grid->ColumnItems[3] = entitypages_labelItems(project);
    entitypages_labelsColumn(Grid, project);
    const TBRNDatabaseSettings* s = entitypages_settings(entity);
    // One tab serves both types of constraint, so it appears as soon as the target has options for
    // either of them.
    Details->setTabVisible(1, s && (s->enablechecktableconstraintoptions || s->enableuniqueconstraintoptions));
    m_entity = entity;
    LoadUserProperties();
    NumberDetailTabs({QStringLiteral("General"), QStringLiteral("Constraint options"), QStringLiteral("Note"),
                      QStringLiteral("To do"), QStringLiteral("User defined properties")});
    m_current = nullptr;
    TEntityChildPage::SetEntity(entity, project);
}

bool TTableConstraintsPage::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut && m_current) {
        if (watched == memOptions)
            m_current->ConstraintOptions = memOptions->toPlainText();
        else if (watched == memNote)
            m_current->SetPropertyValue(QStringLiteral("Note"), memNote->toPlainText());
        else if (watched == memToDo)
            m_current->ToDo = memToDo->toPlainText();
    }
    return QWidget::eventFilter(watched, event);
}

// Loads the focused constraint and switches the General tab between the attribute selector for a
// unique constraint and the expression panel for any other type.
void TTableConstraintsPage::FocusChanged(TBRNNamedObject* object)
{
    auto* constraint = dynamic_cast<TBRNConstraint*>(object);
    m_current = constraint;
    ShowDetails(constraint != nullptr, lNoConstraint);
    if (!constraint)
        return;
    memOptions->setPlainText(constraint->ConstraintOptions);
    UserProperties->SetObject(constraint);
    memNote->setPlainText(constraint->GetPropertyValue(QStringLiteral("Note")));
    memToDo->setPlainText(constraint->ToDo);
    const bool unique = constraint->ConstraintType == ctUnique;
    Selector->setVisible(unique);
    CheckPanel->setVisible(!unique);
    if (unique) {
        Selector->Entity = m_entity;
        // This points into the constraint itself, so it must be reset before the constraint is
        // deleted. Reload follows once both the table and the list are set, because it has to show
        // the new pair.
        Selector->AttributeIDs = &constraint->AttributeIDs;
        Selector->Reload();
    } else {
        CheckPanel->SetObject(constraint);
    }
}

// Creates the constraint and gives it the project's name template for its type, so unique and
// check constraints start with different templates. When no constraint comes back or there is no
// project, the template step is skipped and the rows are still reloaded.
void TTableConstraintsPage::AddConstraint(int type)
{
    if (!m_entity)
        return;
    TBRNConstraint* added = m_entity->AddTableConstraint(type, clTable);
    if (added && m_project)
        added->SetNameTemplate(m_project->GetNameTemplates().GetValue(
            type == ctUnique ? QStringLiteral("TUCONNAMETEMPLATE") : QStringLiteral("TCCONNAMETEMPLATE")));
    Rebuild(added);
}

void TTableConstraintsPage::ButtonClicked(QObject* button)
{
    if (!m_entity)
        return;
    if (button == Grid->AddButton) {
        AddConstraint(ctUnique);
    } else if (button == Grid->InsertButton) {
        AddConstraint(ctCheck);
    } else if (button == Grid->DeleteButton) {
        auto* constraint = dynamic_cast<TBRNConstraint*>(Grid->GetFocusedObject());
        if (!constraint)
            return;
        const int at = m_entity->TableConstraints.IndexOf(constraint);
        Grid->CancelEditNode();
        // The selector holds a pointer into the constraint being deleted, so it is cleared
        // together with m_current and the two panels before the delete. The first FocusChanged for
        // another unique constraint sets it again.
        Selector->AttributeIDs = nullptr;
        m_current = nullptr;
        CheckPanel->SetObject(nullptr);
        UserProperties->SetObject(nullptr);
        m_entity->TableConstraints.Delete(constraint);
        const int count = m_entity->TableConstraints.Count();
        Rebuild(count > 0 ? m_entity->TableConstraints.GetObject(qMin(at, count - 1)) : nullptr);
    }
}
