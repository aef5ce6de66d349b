/*
 * Runs the modal editor for one table at a time: EditEntity sets the start values, PrepareShow
 * does the one-time setup, and loadEntity and applyEntity then carry values between the widgets
 * and the entity held in m_session. Moving to another table or making a new one applies the
 * current table first, and a failed check throws, so the user stays on it. Closing with any result
 * but Accepted cancels the session. The one-shot members AddKind, PageIndex and ObjectToShow steer
 * the page a load opens on, and m_loading silences the tab signal meanwhile. Exceptions from user
 * commands end in runGuarded, which shows them as messages.
 */
#include "editors/frmEntity.h"

#include "editors/frmEntityPages.h"
#include "editors/zCodePanel.h"
#include "editors/zEditor.h"
#include "editors/zLabelPanel.h"
#include "diagram/core/zDiagram.h"
#include "foundation/BRNException.h"
#include "model/BRNDatabaseSettings.h"
#include "model/SLDatatypes.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zLabel.h"
#include "project/BRNDiagrams.h"
#include "project/BRNProject.h"
#include "project/BRNUndo.h"
#include "ui/DialogRunner.h"
#include "ui/UIServices.h"
#include "ui/zGrid.h"
#include "ui/zUserDefinedPropertiesEditor.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Indexed by TPage, so the order must follow the page enum. A page added there without a caption
// here would compile and leave a null entry.
const char* const entityform_Captions[TFormEntity::pgCount] = {
    "General", "Attributes", "Indexes", "Triggers", "Table constraints", "Table scripts", "Description", "Note",
    "Preview SQL", "To do", "User defined properties"};

QPlainTextEdit* entityform_Memo(QWidget* parent, const char* name)
{
    auto* memo = new QPlainTextEdit(parent);
    memo->setObjectName(QLatin1String(name));
    return memo;
}

// The page has no parent until Pages->addTab takes it. Adding the content to the layout makes the
// page its parent, which is why the memos passed in can be created with a null parent.
QWidget* entityform_Wrap(QWidget* content, const char* name)
{
    auto* page = new QWidget;
    page->setObjectName(QLatin1String(name));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(content);
    return page;
}

// Null without a project or a dictionary. Callers test the pointer before each option, so an
// option then counts as switched off.
const TBRNDatabaseSettings* entityform_Settings(const TBRNProject* project)
{
    return project && project->DataDictionary ? project->DataDictionary->DatabaseSettings.get() : nullptr;
}

} // namespace

TFormEntity::TFormEntity(QWidget* owner, TBRNProject* project, TBRNUndoList* undo)
    : TFormSTD(owner), m_project(project), m_session(undo)
{
    // The controls are looked up when the session calls this, not now, so the undo list receives
    // an add record for each diagram control the entity has at that moment.
    m_session.RecordCreation = [this](TBRNUndoList* list, TBRNEntity* entity) {
        if (!m_project)
            return;
        std::vector<TDGObject*> controls;
        m_project->Diagrams->GetControlsOfObject(entity->ID, controls);
        for (TDGObject* control : controls)
            list->RecordAdd(control);
    };
    setObjectName(QStringLiteral("FormEntity"));
    setWindowTitle(QStringLiteral("Edit entity"));
    HelpTopic = QStringLiteral("Settingentityproperties");
    resize(1080, 660);

    auto* layout = new QVBoxLayout(Panel1);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* header = new QWidget(Panel1);
    header->setObjectName(QStringLiteral("pHeader"));
    // The header has to be built before the actions are connected further down, because bPrevious,
    // bNext and bNewEntity are created in it.
    buildHeader(header);
    layout->addWidget(header);

    Pages = new QTabWidget(Panel1);
    Pages->setObjectName(QStringLiteral("pcEntity"));
    layout->addWidget(Pages, 1);

    // Fills m_pages[pgGeneral], which the loop that adds the tabs reads.
    buildGeneralPage();
    AttributesPage = new TAttributesPage;
    IndexesPage = new TIndexesPage;
    TriggersPage = new TTriggersPage;
    ConstraintsPage = new TTableConstraintsPage;
    m_pages[pgAttributes] = AttributesPage;
    m_pages[pgIndexes] = IndexesPage;
    m_pages[pgTriggers] = TriggersPage;
    m_pages[pgTableConstraints] = ConstraintsPage;
    // Evaluated at the moment a page asks, so a page can tell that the focus has just gone to the
    // Cancel button.
    for (TEntityChildPage* page :
         {static_cast<TEntityChildPage*>(AttributesPage), static_cast<TEntityChildPage*>(IndexesPage),
          static_cast<TEntityChildPage*>(TriggersPage), static_cast<TEntityChildPage*>(ConstraintsPage)})
        page->CancelActive = [this] { return bCancel->hasFocus(); };

    auto* scripts = new QWidget;
    scripts->setObjectName(QStringLiteral("tsTableScripts"));
    auto* scriptsLayout = new QVBoxLayout(scripts);
    scriptsLayout->setContentsMargins(4, 4, 4, 4);
    tsScripts = new QTabBar(scripts);
    tsScripts->setObjectName(QStringLiteral("tsScripts"));
    tsScripts->addTab(QStringLiteral("Begin"));
    tsScripts->addTab(QStringLiteral("End"));
    m_scriptStack = new QStackedWidget(scripts);
    BeginScript = new TCodePanel(m_scriptStack);
    BeginScript->setObjectName(QStringLiteral("BeginScript"));
    BeginScript->Caption = QStringLiteral("Begin table script");
    EndScript = new TCodePanel(m_scriptStack);
    EndScript->setObjectName(QStringLiteral("EndScript"));
    EndScript->Caption = QStringLiteral("End table script");
    m_scriptStack->addWidget(BeginScript);
    m_scriptStack->addWidget(EndScript);
    scriptsLayout->addWidget(tsScripts);
    scriptsLayout->addWidget(m_scriptStack, 1);
    // Connected after both tabs exist, so adding them does not move the focus. QTabBar reports -1
    // when it has no current tab; the stack then stays on index 0, the begin script.
    connect(tsScripts, &QTabBar::currentChanged, this, [this](int index) {
        m_scriptStack->setCurrentIndex(std::max(0, index));
        (index == 1 ? EndScript : BeginScript)->SetFocus();
    });
    m_pages[pgScripts] = scripts;

    memDescription = entityform_Memo(nullptr, "memDescription");
    m_pages[pgDescription] = entityform_Wrap(memDescription, "tsDescription");
    memNote = entityform_Memo(nullptr, "memNote");
    m_pages[pgNote] = entityform_Wrap(memNote, "tsNote");
    Preview = new TCodePanel;
    Preview->setObjectName(QStringLiteral("Preview"));
    Preview->Caption = QStringLiteral("Preview SQL");
    // The SQL is generated from the entity and overwritten at each visit to the page, so typing in
    // it would have no effect on the table.
    if (Preview->Editor && Preview->Editor->Memo)
        Preview->Editor->Memo->setReadOnly(true);
    m_pages[pgPreview] = entityform_Wrap(Preview, "tsPreview");
    memToDo = entityform_Memo(nullptr, "memToDo");
    m_pages[pgToDo] = entityform_Wrap(memToDo, "tsToDo");
    UserProperties = new TBRNUserDefinedPropertiesEditor;
    UserProperties->setObjectName(QStringLiteral("UserProperties"));
    m_pages[pgUserProperties] = entityform_Wrap(UserProperties, "tsUserProperties");

    // Adds the pages in TPage order, hidden ones included; setPageCaptions later decides which are
    // visible and numbers them.
    for (int i = 0; i < pgCount; ++i)
        Pages->addTab(m_pages[i], QLatin1String(entityform_Captions[i]));
    // Connected after the loop because adding the first tab already changes the current index, and
    // pageChanged would then run with no table loaded.
    connect(Pages, &QTabWidget::currentChanged, this, [this] {
        if (!m_loading)
            pageChanged();
    });

    // The keyboard commands.
    auto makeAction = [this](QAction*& action, const char* name, const QKeySequence& key, std::function<void()> run) {
        // The reference to the member is used only inside this lambda. The connection captures
        // this and a copy of run, so nothing refers to the parameters after makeAction returns.
        action = new QAction(this);
        action->setObjectName(QLatin1String(name));
        action->setShortcut(key);
        action->setShortcutContext(Qt::WindowShortcut);
        // A shortcut works only while its action belongs to a widget; added to the dialog, it
        // responds wherever the focus is in the window.
        QWidget::addAction(action);
        // Commands such as NextEntity apply the current table and can throw. The guard turns that
        // into a message before it reaches Qt's event loop.
        connect(action, &QAction::triggered, this, [this, run] { runGuarded(run); });
    };
    makeAction(acAddRow, "acAddRow", QKeySequence(Qt::CTRL | Qt::Key_Insert), [this] {
        if (TEntityChildPage* page = currentChildPage())
            page->AddRow();
    });
    makeAction(acDeleteRow, "acDeleteRow", QKeySequence(Qt::CTRL | Qt::Key_Delete), [this] {
        if (TEntityChildPage* page = currentChildPage())
            page->DeleteRow();
    });
    makeAction(acNewEntity, "acNewEntity", QKeySequence(Qt::CTRL | Qt::Key_E), [this] { NewEntity(); });
    makeAction(acNextEntity, "acNextEntity", QKeySequence(Qt::ALT | Qt::Key_Right), [this] { NextEntity(); });
    makeAction(acPreviousEntity, "acPreviousEntity", QKeySequence(Qt::ALT | Qt::Key_Left),
              [this] { PreviousEntity(); });
    // The buttons trigger the actions instead of calling the methods, so clicks and shortcuts take
    // the same guarded path.
    connect(bPrevious, &QToolButton::clicked, acPreviousEntity, &QAction::trigger);
    connect(bNext, &QToolButton::clicked, acNextEntity, &QAction::trigger);
    connect(bNewEntity, &QToolButton::clicked, acNewEntity, &QAction::trigger);

    // Enter must not close the dialog while the combo or a grid has the focus.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        bool keep = false;
        // Climbs from the focused widget to the dialog, since the focus is usually on a child: the
        // combo's line edit, or a cell editor inside a grid, counts as the combo or grid itself.
        for (QWidget* w = now; w && w != this; w = w->parentWidget())
            if (w == cbEntities || dynamic_cast<TBRNBaseGrid*>(w)) {
                keep = true;
                break;
            }
        // Focus leaving for another window, or for nothing, leaves the button as it was. Both
        // flags change together because an auto-default button can become the dialog's default
        // again by itself.
        if (now && isAncestorOf(now)) {
            bOK->setDefault(!keep);
            bOK->setAutoDefault(!keep);
        }
    });
}

TFormEntity::~TFormEntity()
{
    // A dialog thrown away without being closed leaves its table as loaded.
    m_session.Cancel();
}

void TFormEntity::buildHeader(QWidget* header)
{
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    LabelsStrip = new TBRNLabelsGraphicControl(header);
    bLabels = new TBRNLabelsButton(header);
    bLabels->setObjectName(QStringLiteral("bLabels"));
    bLabels->SetStrip(LabelsStrip);
    if (m_project && m_project->Labels)
        LabelsStrip->SetLabelList(m_project->Labels.get());
    bPrevious = new QToolButton(header);
    bPrevious->setObjectName(QStringLiteral("bPrevious"));
    bPrevious->setArrowType(Qt::LeftArrow);
    bPrevious->setToolTip(QStringLiteral("Previous entity (Alt-Left)"));
    bNext = new QToolButton(header);
    bNext->setObjectName(QStringLiteral("bNext"));
    bNext->setArrowType(Qt::RightArrow);
    bNext->setToolTip(QStringLiteral("Next entity (Alt-Right)"));
    cbEntities = new QComboBox(header);
    cbEntities->setObjectName(QStringLiteral("cbEntities"));
    cbEntities->setEditable(true);
    cbEntities->setInsertPolicy(QComboBox::NoInsert);
    // The built-in completer is switched off because eventFilter completes the names itself, and
    // two completers would both change the typed text.
    cbEntities->setCompleter(nullptr);
    cbEntities->setMinimumWidth(260);
    // The filter sits on the line edit, not the combo, because that is the widget that receives
    // the key presses.
    cbEntities->lineEdit()->installEventFilter(this);
    // activated reports choices made by the user, so setting the index from code does not start
    // another switch.
    connect(cbEntities, &QComboBox::activated, this,
            [this](int index) { runGuarded([this, index] { SwitchToName(cbEntities->itemText(index)); }); });
    bNewEntity = new QToolButton(header);
    bNewEntity->setObjectName(QStringLiteral("bNewEntity"));
    bNewEntity->setText(QStringLiteral("New"));
    bNewEntity->setToolTip(QStringLiteral("New entity (CTRL-E)"));
    row->addWidget(bLabels);
    row->addWidget(LabelsStrip);
    row->addStretch(1);
    row->addWidget(bPrevious);
    row->addWidget(bNext);
    row->addWidget(cbEntities);
    row->addWidget(bNewEntity);
}

void TFormEntity::buildGeneralPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsGeneral"));
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->setColumnMinimumWidth(0, 120);
    grid->setColumnStretch(1, 1);
    // Read once while the page is built, so the rows shown here stay fixed for the life of the
    // dialog.
    const TBRNDatabaseSettings* s = entityform_Settings(m_project);
    int row = 0;
    // Puts the label in the current row without advancing; the call that adds the control does
    // row++, so caption must come first. A hidden row keeps its controls and its row number, which
    // lets loadEntity and Values use them without checking the settings.
    auto caption = [&](const char* text, QWidget* control, bool shown, Qt::Alignment align = Qt::AlignVCenter) {
        auto* label = new QLabel(QLatin1String(text), page);
        label->setBuddy(control);
        grid->addWidget(label, row, 0, align | Qt::AlignLeft);
        label->setVisible(shown);
        control->setVisible(shown);
    };
    eName = new QLineEdit(page);
    eName->setObjectName(QStringLiteral("eName"));
    caption("Entity name:", eName, true);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(eName, 1);
    cbSchema = new QComboBox(page);
    cbSchema->setObjectName(QStringLiteral("cbSchema"));
    cbSchema->setEditable(true);
    cbSchema->setInsertPolicy(QComboBox::NoInsert);
    cbSchema->setMinimumWidth(180);
    const bool schemas = s && s->enableschemas;
    auto* schemaLabel = new QLabel(QStringLiteral("Schema name:"), page);
    schemaLabel->setBuddy(cbSchema);
    schemaLabel->setVisible(schemas);
    cbSchema->setVisible(schemas);
    nameRow->addSpacing(20);
    nameRow->addWidget(schemaLabel);
    nameRow->addWidget(cbSchema);
    grid->addLayout(nameRow, row++, 1);
    eAbbreviation = new QLineEdit(page);
    eAbbreviation->setObjectName(QStringLiteral("eAbbreviation"));
    caption("Abbreviation:", eAbbreviation, true);
    grid->addWidget(eAbbreviation, row++, 1);
    cbPKConstraintName = new QComboBox(page);
    cbPKConstraintName->setObjectName(QStringLiteral("cbPKConstraintName"));
    cbPKConstraintName->setEditable(true);
    cbPKConstraintName->setInsertPolicy(QComboBox::NoInsert);
    // Offers the project's name template as a ready choice; the combo is editable, so another name
    // can be typed.
    if (m_project)
        cbPKConstraintName->addItem(m_project->GetNameTemplates().GetValue(QStringLiteral("PKCONNAMETEMPLATE")));
    caption("PK constraint name:", cbPKConstraintName, s && s->enablepkconstraintnames);
    grid->addWidget(cbPKConstraintName, row++, 1);
    cbPKClustering = new QComboBox(page);
    cbPKClustering->setObjectName(QStringLiteral("cbPKClustering"));
    if (s)
        cbPKClustering->addItems(s->pkclustering);
    caption("PK clustering:", cbPKClustering, s && !s->pkclustering.isEmpty());
    grid->addWidget(cbPKClustering, row++, 1);
    memPKOptions = entityform_Memo(page, "memPKOptions");
    memPKOptions->setMaximumHeight(80);
    caption("PK constraint options:", memPKOptions, s && s->enablepkconstraintoptions, Qt::AlignTop);
    grid->addWidget(memPKOptions, row++, 1);
    memTableOptions = entityform_Memo(page, "memTableOptions");
    memTableOptions->setMaximumHeight(80);
    caption("Table options:", memTableOptions, s && s->enabletableoptions, Qt::AlignTop);
    grid->addWidget(memTableOptions, row++, 1);
    // Six rows used 0 to 5, so row is now 6: an empty row that takes the spare height and keeps
    // the fields at the top.
    grid->setRowStretch(row, 1);
    m_pages[pgGeneral] = page;
}

TFormEntity::TPage TFormEntity::CurrentPage() const
{
    // Compares widgets and not tab positions, so the answer does not depend on the tab order. A
    // widget found in no slot counts as the general page.
    QWidget* current = Pages->currentWidget();
    for (int i = 0; i < pgCount; ++i)
        if (m_pages[i] == current)
            return TPage(i);
    return pgGeneral;
}

void TFormEntity::ShowPage(TPage page)
{
    // A request for a page hidden by the settings is ignored and the current page stays.
    const int index = Pages->indexOf(m_pages[page]);
    if (index < 0 || !Pages->isTabVisible(index))
        return;
    // setCurrentIndex sends no signal when the index is unchanged, so the page is refreshed by
    // hand here. In the other branch the signal does it, provided m_loading is off.
    if (Pages->currentIndex() == index)
        pageChanged();
    else
        Pages->setCurrentIndex(index);
}

// Null on pages without an object grid, so the add and delete row commands do nothing there.
TEntityChildPage* TFormEntity::currentChildPage() const
{
    switch (CurrentPage()) {
    case pgAttributes: return AttributesPage;
    case pgIndexes: return IndexesPage;
    case pgTriggers: return TriggersPage;
    case pgTableConstraints: return ConstraintsPage;
    default: return nullptr;
    }
}

void TFormEntity::setPageCaptions()
{
    const TBRNDatabaseSettings* s = entityform_Settings(m_project);
    QList<TBRNNamedObject*> definitions;
    if (m_project)
        m_project->DataDictionary->GetUserDefinedPropertiesForKind(1, definitions);
    // One flag per page in TPage order, as with the captions. User defined properties get a tab
    // when the dictionary has definitions for kind 1, the same kind loadEntity passes to
    // LoadProperties.
    const bool shown[pgCount] = {true,
                                 true,
                                 true,
                                 s && s->enabletriggers,
                                 s && s->enabletableconstraints,
                                 s && s->enablebeginendtablescripts,
                                 s && s->enabletablecomments,
                                 true,
                                 true,
                                 true,
                                 !definitions.isEmpty()};
    // Counts visible tabs only, so the numbers have no gaps. With triggers and table constraints
    // off, Indexes is 3 and Table scripts becomes "&4. Table scripts", reached with Alt-4.
    int number = 0;
    for (int i = 0; i < pgCount; ++i) {
        const int index = Pages->indexOf(m_pages[i]);
        Pages->setTabVisible(index, shown[i]);
        if (shown[i])
            Pages->setTabText(index, QStringLiteral("&%1. ").arg(++number) + QLatin1String(entityform_Captions[i]));
    }
}

void TFormEntity::fillEntityCombo()
{
    const QSignalBlocker block(cbEntities);
    // Saved first because clear also empties the edit field. MatchFixedString ignores case; a text
    // no longer in the list gives -1, which is no selection.
    const QString text = cbEntities->currentText();
    cbEntities->clear();
    cbEntities->addItems(SortedEntityNames(m_project ? m_project->DataDictionary.get() : nullptr));
    cbEntities->setCurrentIndex(cbEntities->findText(text, Qt::MatchFixedString));
}

// Does its work once. Without a StartEntity it returns before setting m_started, so a later call
// can still do the setup.
void TFormEntity::PrepareShow()
{
    if (m_started || !StartEntity)
        return;
    m_started = true;
    // Comes before SwitchTo because loadEntity chooses the page by asking which tabs are visible.
    setPageCaptions();
    if (m_project) {
        const TBRNDatabaseSettings* s = entityform_Settings(m_project);
        QStringList types;
        if (TSLDatatypes* dataTypes = m_project->GetDataTypes())
            dataTypes->GetListNames(types);
        for (TCodePanel* panel : {BeginScript, EndScript, Preview, TriggersPage->Code})
            if (panel && panel->Editor) {
                if (s)
                    panel->Editor->SetKeywords(s->Keywords);
                panel->Editor->SetDataTypeKeywords(types);
            }
        QStringList schemas;
        m_project->DataDictionary->GetSchemaNames(schemas);
        schemas.removeAll(QString());
        schemas.sort(Qt::CaseInsensitive);
        // The first item added to an empty combo becomes its current text, so this has to happen
        // before SwitchTo loads the table's own schema over it.
        cbSchema->addItems(schemas);
    }
    // Filled before SwitchTo, which looks up the table's name in the list to select it.
    fillEntityCombo();
    SwitchTo(StartEntity);
}

void TFormEntity::SwitchTo(TBRNEntity* next)
{
    TBRNEntity* previous = m_session.Entity();
    // Choosing the table already open does nothing, so unsaved edits are neither applied nor
    // reloaded.
    if (!next || previous == next)
        return;
    if (previous) {
        try {
            applyEntity();
        } catch (...) {
            // The combo already shows the name the user picked, so it is put back to the table
            // that stays open. The exception goes on to the caller, and next is never loaded.
            const QSignalBlocker block(cbEntities);
            cbEntities->setCurrentIndex(cbEntities->findText(previous->Name, Qt::MatchFixedString));
            throw;
        }
    }
    {
        const QSignalBlocker block(cbEntities);
        cbEntities->setCurrentIndex(cbEntities->findText(next->Name, Qt::MatchFixedString));
    }
    loadEntity(next);
}

// The combo holds plain names, so the entity is found again in the dictionary, ignoring case. The
// first match wins and an unknown name changes nothing.
void TFormEntity::SwitchToName(const QString& name)
{
    if (!m_project)
        return;
    QList<TBRNNamedObject*> entities;
    m_project->DataDictionary->GetEntities(entities);
    for (TBRNNamedObject* e : entities)
        if (e->Name.compare(name, Qt::CaseInsensitive) == 0) {
            SwitchTo(static_cast<TBRNEntity*>(e));
            return;
        }
}

// The sorted list is built afresh, so renamed and new tables take their place in the order. An
// empty answer leaves the current table open.
void TFormEntity::NextEntity()
{
    const QString name = NeighbourEntityName(SortedEntityNames(m_project->DataDictionary.get()),
                                             m_session.Entity() ? m_session.Entity()->Name : QString(), 1);
    if (!name.isEmpty())
        SwitchToName(name);
}

void TFormEntity::PreviousEntity()
{
    const QString name = NeighbourEntityName(SortedEntityNames(m_project->DataDictionary.get()),
                                             m_session.Entity() ? m_session.Entity()->Name : QString(), -1);
    if (!name.isEmpty())
        SwitchToName(name);
}

void TFormEntity::NewEntity()
{
    if (!m_project)
        return;
    TBRNDiagram* diagram = m_project->GetActiveDiagram();
    if (!diagram)
        return;
    // Before anything is created: if the current table fails its check, the exception leaves no
    // new table behind.
    if (m_session.Entity())
        applyEntity();
    // The centre of the visible part of the diagram, unzoomed.
    const TPoint centre = diagram->GetViewCenter();
    // Zoom is a percentage, and the lower limit of 1 prevents a division by zero. At zoom 50 a
    // view centre of 300, 200 becomes diagram position 600, 400. PressPoint takes the zoomed
    // centre as it is.
    const int zoom = std::max(1, diagram->Zoom());
    diagram->PressPoint = centre;
    auto* entity = static_cast<TBRNEntity*>(
        m_project->AddNewObject(ClassOf<TBRNEntity>(), diagram, centre.X * 100 / zoom, centre.Y * 100 / zoom));
    if (!entity)
        return;
    entity->SchemaName = m_project->GetCommonSettings().GetValue(QStringLiteral("DefaultSchemaName"));
    // Membership in NewEntities tells loadEntity to open the session for a created table, and done
    // to report the table even after a cancel.
    NewEntities.append(entity);
    fillEntityCombo();
    {
        const QSignalBlocker block(cbEntities);
        cbEntities->setCurrentIndex(cbEntities->findText(entity->Name, Qt::MatchFixedString));
    }
    // Called directly because SwitchTo would apply the previous table a second time.
    loadEntity(entity);
    // loadEntity would otherwise keep the page that was open; a new table starts at its name.
    ShowPage(pgGeneral);
}

void TFormEntity::loadEntity(TBRNEntity* entity)
{
    // Tab signals are ignored until the widgets and the session all belong to the new entity.
    m_loading = true;
    AttributesPage->SetEntity(entity, m_project);
    IndexesPage->SetEntity(entity, m_project);
    TriggersPage->SetEntity(entity, m_project);
    ConstraintsPage->SetEntity(entity, m_project);

    const TEntityGeneralValues v = ReadEntityGeneral(entity);
    eName->setText(v.Name);
    cbSchema->setCurrentText(v.Schema);
    eAbbreviation->setText(v.Abbreviation);
    cbPKConstraintName->setCurrentText(v.PKConstraintName);
    cbPKClustering->setCurrentIndex(cbPKClustering->findText(v.PKClustering));
    memPKOptions->setPlainText(v.PKConstraintOptions);
    memTableOptions->setPlainText(v.TableOptions);
    BeginScript->SetText(v.BeginScript);
    EndScript->SetText(v.EndScript);
    memDescription->setPlainText(v.Description);
    memNote->setPlainText(v.Note);
    memToDo->setPlainText(v.ToDo);
    LabelsStrip->SetNames(v.Labels);
    UserProperties->DataDictionary = m_project ? m_project->DataDictionary.get() : nullptr;
    UserProperties->LoadProperties(1);
    UserProperties->SetObject(entity);

    setWindowTitle(QStringLiteral("Edit entity : ") + entity->GetUnquotedQualifiedName());
    // Loaded before the AddKind part is created, so the session already holds the table as it was
    // and a later Cancel covers that part too.
    m_session.Load(entity, NewEntities.contains(entity));

    TBRNNamedObject* added = nullptr;
    // Works for one load: AddKind is cleared at once, so switching to another table does not add a
    // part there as well. The new part replaces whatever ObjectToShow held.
    if (AddKind != 0) {
        TBRNNamedObject* child = entity->AddChild(GetObjectKindClass(AddKind), true);
        AddKind = 0;
        if (child)
            ObjectToShow = added = child;
    }
    TPage page = pgGeneral;
    bool chosen = false;
    // The page comes from the part to show, else from PageIndex, else from the tab now open. The
    // entity itself is not a part, and kinds other than attribute, index and trigger go to the
    // table constraints page.
    if (ObjectToShow && ObjectToShow != entity) {
        switch (ObjectToShow->Kind) {
        case okAttribute: page = pgAttributes; break;
        case okIndex: page = pgIndexes; break;
        case okTrigger: page = pgTriggers; break;
        default: page = pgTableConstraints; break;
        }
        chosen = true;
    } else if (PageIndex >= 0) {
        if (PageIndex < pgCount) {
            page = TPage(PageIndex);
            chosen = true;
        }
        // Cleared after one look, even when out of range: a PageIndex of 20 is not below the 11
        // pages, so it is ignored and forgotten.
        PageIndex = -1;
    }
    // Has to be off before ShowPage, or the tab signal would be dropped and the page not
    // refreshed.
    m_loading = false;
    const int index = Pages->indexOf(m_pages[page]);
    // If the wanted page is hidden or none was chosen, the open tab stays, or the general page if
    // that tab is hidden too.
    if (!chosen || index < 0 || !Pages->isTabVisible(index))
        page = Pages->isTabVisible(Pages->currentIndex()) ? CurrentPage() : pgGeneral;
    ShowPage(page);
    // Lets events still waiting from the page change run before a row is selected and its editor
    // opened.
    QApplication::processEvents();
    if (ObjectToShow && ObjectToShow != entity)
        if (TEntityChildPage* child = currentChildPage()) {
            child->Rebuild(ObjectToShow);
            // A part added on opening: its name is typed at once.
            const int row = added ? child->Grid->FindObjectNode(added) : -1;
            const QStringList& properties = child->Grid->PropertyNames;
            // The grids name this column differently. If neither property is present the result
            // stays -1 and no cell is opened.
            int nameColumn = int(properties.indexOf(QStringLiteral("ObjectName")));
            if (nameColumn < 0)
                nameColumn = int(properties.indexOf(QStringLiteral("IndexName")));
            if (row >= 0 && nameColumn >= 0) {
                child->Grid->setFocus();
                child->Grid->SetFocusedCell(row, nameColumn);
                child->Grid->EditCell(row);
            }
        }
    // The part belongs to this table, so the next load must not look for it.
    ObjectToShow = nullptr;
}

// The counterpart of the field block in loadEntity. A field added to one must be added to the
// other, or applying would pass on an empty value. Texts are returned untrimmed.
TEntityGeneralValues TFormEntity::Values() const
{
    TEntityGeneralValues v;
    v.Name = eName->text();
    v.Schema = cbSchema->currentText();
    v.Abbreviation = eAbbreviation->text();
    v.PKConstraintName = cbPKConstraintName->currentText();
    v.PKClustering = cbPKClustering->currentText();
    v.PKConstraintOptions = memPKOptions->toPlainText();
    v.TableOptions = memTableOptions->toPlainText();
    v.Description = memDescription->toPlainText();
    v.Note = memNote->toPlainText();
    v.ToDo = memToDo->toPlainText();
    v.BeginScript = BeginScript->GetText();
    v.EndScript = EndScript->GetText();
    v.Labels = LabelsStrip->Names();
    return v;
}

void TFormEntity::applyEntity()
{
    TBRNEntity* entity = m_session.Entity();
    if (!entity)
        return;
    // An open cell editor or memo commits its value when it loses the focus.
    if (isVisible())
        bOK->setFocus();
    // Closes cell editors by direct call as well, since the focus change is skipped while the
    // dialog is not visible. Both steps must come before the session applies the values.
    for (TEntityChildPage* page :
         {static_cast<TEntityChildPage*>(AttributesPage), static_cast<TEntityChildPage*>(IndexesPage),
          static_cast<TEntityChildPage*>(TriggersPage), static_cast<TEntityChildPage*>(ConstraintsPage)})
        if (page->Grid)
            page->Grid->EndEditNode();
    const TEntityGeneralValues v = Values();
    // Checked before the session applies the general values. On failure the general page is shown
    // with the name focused, and the exception stops the switch, new table or OK that asked for
    // it.
    try {
        ValidateEntityName(entity, v.Name.trimmed(), v.Schema);
    } catch (...) {
        ShowPage(pgGeneral);
        eName->setFocus();
        throw;
    }
    // On false there is no change notice and the table is not put in ChangedEntities.
    if (!m_session.Apply(v, entityform_Settings(m_project)))
        return;
    entity->DoChange();
    // A table can be applied several times in one dialog, on switching and again on OK, but is
    // listed once.
    if (ChangedEntities && !ChangedEntities->contains(entity))
        ChangedEntities->append(entity);
    const QString schema = v.Schema.trimmed();
    // A schema typed by hand becomes a choice for the next tables. The comparison ignores case, so
    // "sales" is not added beside "SALES".
    if (!schema.isEmpty() && cbSchema->findText(schema, Qt::MatchFixedString) < 0)
        cbSchema->addItem(schema);
}

void TFormEntity::ApplyOK() { applyEntity(); }

void TFormEntity::done(int result)
{
    // The base class goes first, and the session state afterwards decides: while it is still
    // active the grid widths are not saved.
    if (result == QDialog::Accepted) {
        TFormSTD::done(result);
        if (!m_session.Active())
            saveGridWidths();
        return;
    }
    // The entity and its created flag are read before Cancel because they are needed after it.
    // Tables applied by earlier switches stay in ChangedEntities.
    if (TBRNEntity* entity = m_session.Entity()) {
        const bool created = NewEntities.contains(entity);
        m_session.Cancel();
        // A table made here stays in the model: the caller must show it.
        if (created && ChangedEntities && !ChangedEntities->contains(entity))
            ChangedEntities->append(entity);
    }
    saveGridWidths();
    TFormSTD::done(result);
}

void TFormEntity::saveGridWidths()
{
    for (TEntityChildPage* page :
         {static_cast<TEntityChildPage*>(AttributesPage), static_cast<TEntityChildPage*>(IndexesPage),
          static_cast<TEntityChildPage*>(TriggersPage), static_cast<TEntityChildPage*>(ConstraintsPage)})
        page->SaveGridWidths();
}

void TFormEntity::pageChanged()
{
    switch (CurrentPage()) {
    case pgGeneral: eName->setFocus(); break;
    case pgNote: memNote->setFocus(); break;
    case pgToDo: memToDo->setFocus(); break;
    case pgDescription: memDescription->setFocus(); break;
    // Generated anew at each visit. It is guarded here because this can run from the tab signal,
    // which has no guard of its own.
    case pgPreview: runGuarded([this] { UpdatePreviewSQL(); }); break;
    case pgScripts:
        if (tsScripts->currentIndex() < 0)
            tsScripts->setCurrentIndex(0);
        break;
    case pgAttributes:
    case pgIndexes:
    case pgTriggers:
    case pgTableConstraints:
        if (TEntityChildPage* page = currentChildPage()) {
            // The grid is rebuilt each time its page is opened, and the details go back to their
            // first tab.
            page->Rebuild(nullptr, true);
            if (page->Details)
                page->Details->setCurrentIndex(0);
        }
        break;
    default: break;
    }
}

void TFormEntity::UpdatePreviewSQL()
{
    TBRNEntity* entity = m_session.Entity();
    if (!entity || !m_project)
        return;
    Preview->SetText(QStringLiteral("Generating SQL. Please wait..."));
    // Generation blocks the event loop, so the waiting text would not be painted without this.
    QApplication::processEvents();
    // Taken from the widgets and not from the entity, so the SQL includes general values not
    // applied yet.
    TEntityGeneralValues v = Values();
    v.Name = v.Name.trimmed();
    Preview->SetText(EntityPreviewSQL(*m_project->DataDictionary, entity, v));
    Preview->SetFocus();
}

// An EBRNException supplies its own message; for others what() is read as UTF-8. The text stays in
// LastErrorMessage after the box closes. Anything not derived from std::exception passes through.
void TFormEntity::runGuarded(const std::function<void()>& step)
{
    try {
        step();
    } catch (const std::exception& e) {
        LastErrorMessage = QString::fromUtf8(e.what());
        if (auto* brn = dynamic_cast<const EBRNException*>(&e))
            LastErrorMessage = brn->Message();
        ::ShowErrorMessage(LastErrorMessage);
    }
}

void TFormEntity::onComboReturn()
{
    const QString text = cbEntities->currentText();
    const int index = cbEntities->findText(text, Qt::MatchFixedString);
    if (index < 0) {
        ::ShowInfoMessage(QStringLiteral("No entity found with name \"") + text + QStringLiteral("\". Please try again."));
        return;
    }
    // Shows the stored spelling: typing "customer" selects "Customer". Setting the index does not
    // send activated, so the switch is called explicitly below.
    cbEntities->setCurrentIndex(index);
    runGuarded([this, text] { SwitchToName(text); });
}

bool TFormEntity::eventFilter(QObject* watched, QEvent* event)
{
    if (cbEntities && watched == cbEntities->lineEdit() && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        QLineEdit* edit = cbEntities->lineEdit();
        // Enter is consumed here, so it opens the named table and does not go on to the dialog's
        // default button.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            onComboReturn();
            return true;
        }
        const QString typed = key->text();
        // Codes up to 31, such as Backspace (8) and Escape (27), and Ctrl or Alt combinations skip
        // completion and get normal handling.
        if (!typed.isEmpty() && typed.at(0).unicode() > 31 && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            // The edit handles the key first, so text and caret below include the new character. A
            // direct call to event does not pass through event filters, so this one is not entered
            // again.
            static_cast<QObject*>(edit)->event(event);
            const int caret = edit->cursorPosition();
            // Completion starts with the second character.
            if (caret > 1) {
                QStringList items;
                for (int i = 0; i < cbEntities->count(); ++i)
                    items << cbEntities->itemText(i);
                const QString prefix = edit->text().left(caret);
                const int found = CompleteEntityName(items, prefix);
                if (found >= 0) {
                    const QString item = items[found];
                    edit->setText(item);
                    // Selects backwards so the caret stays where the user typed. With "Cu"
                    // completed to "Customer" the call is setSelection(8, -6): "stomer" is
                    // selected, the caret is at 2, and the next key replaces the proposal.
                    edit->setSelection(item.size(), caret - int(item.size()));
                }
            }
            // The key has already been delivered above; passing it on would insert it twice.
            return true;
        }
    }
    return TFormSTD::eventFilter(watched, event);
}

bool EditEntity(TBRNEntity* entity, TBRNNamedObject* shown, QList<TBRNEntity*>& changed, int addKind, int page,
                TBRNUndoList* undo)
{
    if (!entity)
        return false;
    TBRNProject* project = GetActiveProject();
    // The entity must belong to the active project, since the form works with that project's
    // dictionary and diagrams. Otherwise no dialog opens.
    if (!project || !project->DataDictionary->Contains(entity))
        return false;
    TFormEntity form(AppMainForm(), project, undo);
    form.StartEntity = entity;
    form.ObjectToShow = shown;
    // The form writes into the caller's list and is gone before this function returns, so the
    // pointer stays valid.
    form.ChangedEntities = &changed;
    form.AddKind = addKind;
    form.PageIndex = page;
    RunModal(form, QDialog::Rejected);
    // Tells whether the list holds any table, not how the dialog was closed: after an applied
    // change, a switch to another table and then Cancel, the result is still true.
    return !changed.isEmpty();
}
