/*
 * Edits all objects of one kind in a grid with detail pages below it, working on the copies held
 * by a TObjectListSession. Rebuild refills the rows from the session, and focusChanged loads the
 * focused copy into the pages. Texts typed in the pages are written back by commitTexts, which
 * must run before m_focused moves to another copy, since it writes into that one. Nothing reaches
 * the dictionary until ApplyOK hands the session the undo list; closing in another way drops the
 * copies.
 */
#include "editors/frmObjectList.h"

#include "editors/frmEntityPages.h"
#include "editors/zCodePanel.h"
#include "editors/zEditor.h"
#include "foundation/BRNException.h"
#include "foundation/Services.h"
#include "model/BRNDatabaseSettings.h"
#include "model/ObjectKinds.h"
#include "model/zDataDictionary.h"
#include "model/zDatabaseObject.h"
#include "model/zLabel.h"
#include "project/BRNProject.h"
#include "ui/DialogRunner.h"
#include "ui/UIServices.h"
#include "ui/brennholtutils.h"
#include "ui/zGrid.h"
#include "ui/zPropertiesEditor.h"
#include "ui/zUserDefinedPropertiesEditor.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// The memo starts without a parent; buildPages puts it into a stacked widget, which then owns it.
QPlainTextEdit* objectlistform_memo(const char* name)
{
    auto* memo = new QPlainTextEdit;
    memo->setObjectName(QString::fromLatin1(name));
    return memo;
}

// The order must match the contents array in buildPages: both are indexed by the same page number.
const char* const objectlistform_pageCaptions[] = {"General", "Description", "Note", "Domain usage",
                                                   "Preview SQL", "To do", "User defined properties"};
} // namespace

// The session and m_info come first because buildGrid and buildPages read both. The grid takes all
// spare height, while the detail area keeps the fixed height that buildPages works out.
TFormGrid::TFormGrid(QWidget* owner, TBRNDataDictionary& dictionary, int kind, TBRNProject* project,
                     TBRNUndoList* undo)
    : TFormSTD(owner), m_undo(undo), m_project(project), m_kind(kind)
{
    m_session = std::make_unique<TObjectListSession>(dictionary, kind, project);
    m_info = ObjectListKindInfo(kind, dictionary.DatabaseSettings.get());
    setObjectName(m_info.FormName);
    setWindowTitle(m_info.Caption);
    HelpTopic = m_info.HelpTopic;
    if (HelpTopic.isEmpty())
        bHelp->hide();
    resize(800, 620);
    buildGrid();
    buildPages();
    auto* layout = new QVBoxLayout(Panel1);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(GridHost, 1);
    layout->addWidget(Details);

    // Ctrl+Insert and Ctrl+Delete work the row buttons.
    auto* add = new QAction(this);
    add->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Insert));
    add->setShortcutContext(Qt::WindowShortcut);
    connect(add, &QAction::triggered, this, [this] { AddRow(); });
    addAction(add);
    auto* del = new QAction(this);
    del->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    del->setShortcutContext(Qt::WindowShortcut);
    connect(del, &QAction::triggered, this, [this] { DeleteRow(); });
    addAction(del);
    // While the grid has the focus, Enter does not close the dialog.
    Grid->installEventFilter(this);
}

// The session and m_rows are members and die right after this body, but the child widgets live
// until the base class destructor. So every callback is cut and every editor lets go of its copy
// here. The connections go first, else ending the cell edit could still run focusChanged. Column
// widths are saved after Cancel as well.
TFormGrid::~TFormGrid()
{
    QObject::disconnect(m_focusConnection);
    // The pages go after this body: they must not call back into the form.
    if (Details)
        Details->disconnect(this);
    if (Grid) {
        Grid->CancelEditNode();
        Grid->OnButtonClick = nullptr;
        Grid->OnCellValueChanging = nullptr;
        Grid->OnCellValueChanged = nullptr;
        Grid->OnGetLabelColor = nullptr;
        Grid->SaveColumnWidths(m_info.WidthsKey);
    }
    if (Properties)
        Properties->SetObject(nullptr);
    if (UserProperties)
        UserProperties->SetObject(nullptr);
}

void TFormGrid::buildGrid()
{
    Grid = new TBRNSortGrid;
    Grid->setObjectName(QStringLiteral("Grid"));
    GridHost = new TEntityGridHost(Grid, Panel1);
    const TBRNDatabaseSettings* settings = m_session->Dictionary().DatabaseSettings.get();
    for (const TObjectListColumn& c : ObjectListColumns(m_kind, settings)) {
        // Choices travel as one comma-separated text. Columns other than these three get an empty
        // one.
        QString items;
        if (c.Property == QLatin1String("Schemaname"))
            items = m_session->SchemaItems();
        else if (c.Property == QLatin1String("labels"))
            items = m_session->LabelItems();
        else if (c.Property == QLatin1String("DataType"))
            items = m_session->DataTypeItems();
        Grid->AddColumn(c.Caption, c.Property, QString(), items, c.CellKind, c.Width);
    }
    // The widths can only be loaded once the columns exist; the destructor saves them under the
    // same key.
    Grid->LoadColumnWidths(m_info.WidthsKey);
    Grid->SetItemClass(m_session->ItemClass());
    // The grid keeps a pointer to m_rows, so a change of that list has to be followed by
    // RefreshRows, as in Rebuild.
    Grid->ObjectList = &m_rows;
    Grid->SetVisibleButtons(m_info.UpDown ? 1 | 2 | 4 | 16 : 4 | 16);
    Grid->SetAddButtonHint(m_info.AddHint());
    Grid->SetDeleteButtonHint(m_info.DeleteHint());
    Grid->SetUpButtonHint(m_info.UpHint());
    Grid->SetDownButtonHint(m_info.DownHint());
    // The callback captures the project and not the form. Without a project or its labels the
    // colour passed in stays unchanged.
    TBRNProject* project = m_project;
    Grid->OnGetLabelColor = [project](TBRNBaseGrid*, const QString& label, TColor& color) {
        if (project && project->Labels)
            color = GetLabelColor(*project->Labels, label);
    };
    // Up and Down reach this handler with the row already moved in m_rows; only the session's list
    // has to follow.
    Grid->OnButtonClick = [this](QObject* button) {
        if (button == Grid->UpButton || button == Grid->DownButton)
            syncOrderFromRows();
        else if (button == Grid->AddButton)
            AddRow();
        else if (button == Grid->DeleteButton)
            DeleteRow();
    };
    // A new value is checked by the copy first, unless the user is leaving
    // through Cancel.
    Grid->OnCellValueChanging = [this](TBRNGrid*, TBRNNamedObject* object, const QString& value,
                                       const QString& property) {
        if (object && !(bCancel && bCancel->hasFocus()))
            object->ValidatePropertyValue(property, value);
    };
    Grid->OnCellValueChanged = [this](TBRNBaseGrid*, int, const QString& newValue, const QString&, int column) {
        // A column out of range gives an empty name here, which matches none of the cases.
        const QString property = Grid->PropertyNames.value(column);
        if (property == QLatin1String("Schemaname")) {
            // A new schema name joins the column's choices.
            const QString name = newValue.trimmed();
            // Splitting an empty text would give one empty entry, hence the test. With the choices
            // "dbo,sales", typing " audit " is trimmed and sorted in, giving "audit,dbo,sales".
            QStringList items = Grid->ColumnItems[column].isEmpty() ? QStringList()
                                                                    : Grid->ColumnItems[column].split(QLatin1Char(','));
            if (!name.isEmpty() && !items.contains(name)) {
                items << name;
                std::sort(items.begin(), items.end(),
                          [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
                Grid->ColumnItems[column] = items.join(QLatin1Char(','));
            }
        } else if (property == QLatin1String("Pos")) {
            // The copy moved in the list: the rows follow once the editor is closed.
            QTimer::singleShot(0, this, [this] { Rebuild(m_focused); });
        } else if (property == QLatin1String("ObjectName") && m_kind == okLabel) {
            // A renamed label also changes the choices for the parent label, which focusChanged
            // fills again.
            focusChanged();
        }
    };
    // The connection is kept so that the destructor can cut it before the rows go.
    m_focusConnection = connect(Grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
                                [this] { focusChanged(); });
}

// Fills the panel with the fields of the kind. Two calls with the same column and row share a
// line, such as Length and Precision at 1, 1. A kind without a case gets an empty panel.
void TFormGrid::buildProperties()
{
    Properties = new TPropertiesEditor;
    Properties->setObjectName(QStringLiteral("Properties"));
    const TBRNDatabaseSettings* s = m_session->Dictionary().DatabaseSettings.get();
    auto add = [this](int column, int row, const char* caption, const char* property, int editor,
                      const QString& items = QString()) {
        Properties->AddProperty(column, row, 0, QString::fromLatin1(caption), QString::fromLatin1(property), editor,
                                items);
    };
    const QString yesNo = QStringLiteral("Yes,No");
    switch (m_kind) {
    case okDomain:
        add(1, 1, "Length", "Length", 1);
        add(1, 1, "Precision", "Precision", 1);
        add(1, 2, "Items", "Items", 1);
        add(1, 3, "Expression", "Expression", 1);
        add(1, 4, "Characterset", "Characterset", 1);
        add(1, 5, "Subtype", "Subtype", 1);
        add(1, 6, "Segment size", "SegmentSize", 1);
        add(1, 7, "Zerofill", "Zerofill", 3, yesNo);
        add(1, 8, "Unsigned", "Unsigned", 3, yesNo);
        add(1, 9, "Autoincrement", "Autonumber", 3, yesNo);
        add(1, 10, "Seed", "Seed", 1);
        add(1, 10, "Increment", "Increment", 1);
        add(1, 11, "Extra options", "DTOptions", 1);
        add(1, 12, "Array options", "ArrayOptions", 1);
        add(2, 1, "Collate", "Collate", 1);
        add(2, 2, "Check constraint", "CheckConstraint", 1);
        add(2, 3, "Default value", "DefaultValue", 1);
        break;
    case okSequence: {
        // Without database settings the lists are null, and the field gets no choices.
        auto codes = [](const QStringList* list) { return list ? list->join(QLatin1Char(',')) : QString(); };
        add(1, 1, "Seed", "Seed", 1);
        add(1, 2, "Increment", "Increment", 1);
        add(1, 3, "Max value", "Max", 1);
        add(1, 4, "Min value", "Min", 1);
        add(2, 1, "Cycle", "Cycle", 3, codes(s ? &s->seqcyclecodes : nullptr));
        add(2, 2, "Cache", "CacheCode", 3, codes(s ? &s->seqcachecodes : nullptr));
        // This field has no caption of its own because it shares row 2 with the "Cache" choice
        // before it.
        add(2, 2, "", "Cache", 1);
        add(2, 3, "Order", "Order", 3, codes(s ? &s->seqordercodes : nullptr));
        add(2, 4, "Integer type", "IntegerType", 3, codes(s ? &s->seqintegertypes : nullptr));
        break;
    }
    case okUserDefinedProperty: {
        QStringList kinds;
        // Offers the display names of kinds 1 to 21 except those ruled out below. A kind numbered
        // above 21 is not offered unless this bound is raised.
        for (int k = 1; k <= 21; ++k)
            if (k != okTextArea && k != okGroupbox && k != okStamp && k != okDiagram && k != okUserDefinedProperty)
                kinds << ObjectKindDisplayName(k);
        add(1, 1, "Property type", "propertytype", 3, QStringLiteral("Text,Yes/No,Value from list,Number"));
        add(1, 2, "List values", "listvalues", 5);
        add(1, 3, "Default value", "defaultvalue", 1);
        add(2, 1, "Object types", "objecttypes", 17, kinds.join(QLatin1Char(',')));
        break;
    }
    case okLabel:
        add(1, 1, "Show in labeled objects browser", "istreelabel", 3, yesNo);
        // These choices are only the first filling; focusChanged renews them, since labels can be
        // added, renamed or deleted meanwhile.
        add(1, 2, "Parent label", "parentlabel", 3, m_session->ParentLabelItems());
        break;
    default: break;
    }
}

// Creates the pages for every kind and then hides the tabs that do not apply, so the memos and
// lists exist whatever the kind is.
void TFormGrid::buildPages()
{
    Details = new QTabWidget(Panel1);
    Details->setObjectName(QStringLiteral("Details"));
    QWidget* general = nullptr;
    // Views and procedures get a code panel as the first page, the other kinds a properties panel.
    // Just one of Code and Properties is created, so other methods must test them for null.
    if (m_kind == okView || m_kind == okProcedure) {
        Code = new TCodePanel;
        Code->setObjectName(QStringLiteral("cpCode"));
        if (m_kind == okView && Code->bCodeEditor2) {
            // The query builder is not part of this program yet.
            bQueryBuilder = Code->bCodeEditor2;
            bQueryBuilder->setObjectName(QStringLiteral("bQueryBuilder"));
            bQueryBuilder->setText(QStringLiteral("Query builder..."));
            bQueryBuilder->setFixedWidth(140);
            bQueryBuilder->move(Code->bCodeEditor->geometry().right() + 6, Code->bCodeEditor->y());
            bQueryBuilder->setEnabled(false);
            bQueryBuilder->show();
        }
        // Kept for the event filter, which has to recognise the code memo when it loses the focus.
        m_codeMemo = Code->Editor ? Code->Editor->Memo : nullptr;
        general = Code;
    } else {
        buildProperties();
        general = Properties;
    }
    memDescription = objectlistform_memo("memDescription");
    memNote = objectlistform_memo("memNote");
    lbDomainUsage = new QListWidget;
    lbDomainUsage->setObjectName(QStringLiteral("lbDomainUsage"));
    Preview = new TCodePanel;
    Preview->setObjectName(QStringLiteral("cpPreview"));
    memToDo = objectlistform_memo("memToDo");
    UserProperties = new TBRNUserDefinedPropertiesEditor;
    UserProperties->setObjectName(QStringLiteral("UserProperties"));
    UserProperties->DataDictionary = &m_session->Dictionary();
    QWidget* contents[pgCount] = {general, memDescription, memNote, lbDomainUsage, Preview, memToDo, UserProperties};
    for (int p = 0; p < pgCount; ++p) {
        // Each page shows its content, or "No object selected." without a row.
        auto* stack = new QStackedWidget;
        stack->setObjectName(QStringLiteral("page") + QString::number(p));
        // The content is added first and the label second, so index 0 shows the content and index
        // 1 the empty notice. PageEmpty and setPagesEmpty rely on these numbers.
        stack->addWidget(contents[p]);
        auto* none = new QLabel(QStringLiteral("No object selected."));
        none->setObjectName(QStringLiteral("lNoObject"));
        none->setAlignment(Qt::AlignCenter);
        stack->addWidget(none);
        m_stacks[p] = stack;
        m_pages[p] = contents[p];
        Details->addTab(stack, QString::fromLatin1(objectlistform_pageCaptions[p]));
    }
    // Losing the focus is what makes these editors write their text; see eventFilter.
    for (QWidget* w : {m_codeMemo, static_cast<QWidget*>(memDescription), static_cast<QWidget*>(memNote),
                       static_cast<QWidget*>(memToDo)})
        if (w)
            w->installEventFilter(this);

    // Which pages the kind has.
    const TBRNDatabaseSettings* s = m_session->Dictionary().DatabaseSettings.get();
    // The starting values stand in page order, with only the domain usage off. The lines below
    // adjust them for the kind.
    bool visible[pgCount] = {true, true, true, false, true, true, true};
    visible[pgDomainUsage] = m_kind == okDomain;
    if (m_kind == okDomain)
        visible[pgPreview] = s && s->enabledomains;
    if (m_kind == okUserDefinedProperty)
        visible[pgPreview] = visible[pgUserProperties] = false;
    if (m_kind == okLabel)
        visible[pgPreview] = visible[pgUserProperties] = visible[pgToDo] = visible[pgNote] = false;
    // The other two kinds had this page switched off above. For the rest it shows only when the
    // session has user properties, and they are loaded only then.
    if (m_kind != okUserDefinedProperty && m_kind != okLabel) {
        visible[pgUserProperties] = m_session->HasUserProperties();
        if (visible[pgUserProperties])
            UserProperties->LoadProperties(m_kind);
    }
    // Only visible pages are numbered, so the Alt shortcuts have no gaps. "Preview SQL" is 5 for a
    // domain, after "Domain usage", but 4 for a sequence.
    int number = 0;
    for (int p = 0; p < pgCount; ++p) {
        Details->setTabVisible(p, visible[p]);
        if (visible[p])
            Details->setTabText(p, QStringLiteral("&%1. %2").arg(++number).arg(QString::fromLatin1(objectlistform_pageCaptions[p])));
    }
    // The detail area is as high as the properties panel needs.
    int height = 220;
    if (Properties) {
        // The panel gets a realistic width before it is asked for its height. A required height of
        // 200 with a tab bar of 24 gives 200 + 24 + 46 = 270; anything below 220 is raised to 220.
        Properties->resize(680, 100);
        height = std::max(height, Properties->GetRequiredHeight() + Details->tabBar()->sizeHint().height() + 46);
    }
    Details->setFixedHeight(height);
    // Connected last, because adding the first tab already changes the current page, and
    // pageChanged should not run while the form is being built.
    connect(Details, &QTabWidget::currentChanged, this, [this] { pageChanged(); });
}

bool TFormGrid::PageVisible(TPage page) const { return Details->isTabVisible(page); }

bool TFormGrid::PageEmpty(TPage page) const { return m_stacks[page]->currentIndex() == 1; }

void TFormGrid::ShowPage(TPage page) { Details->setCurrentIndex(page); }

void TFormGrid::setPagesEmpty(bool empty)
{
    for (QStackedWidget* stack : m_stacks)
        stack->setCurrentIndex(empty ? 1 : 0);
}

void TFormGrid::PrepareShow()
{
    // An ID that is empty or finds no copy falls back to the first copy. With no copies at all the
    // focus is null and the pages show their empty notice.
    TBRNNamedObject* focus = PreselectID.isEmpty() ? nullptr : m_session->FindCopy(PreselectID);
    if (!focus) {
        const QList<TBRNNamedObject*> copies = m_session->Copies();
        focus = copies.isEmpty() ? nullptr : copies.first();
    }
    Rebuild(focus);
    ShowPage(pgGeneral);
    m_shown = true;
}

// Must follow each change to the set or order of copies, since m_rows holds plain pointers to
// them. The user's sorting is read before the refresh and applied again after it; a negative
// column means the rows are not sorted.
void TFormGrid::Rebuild(const TBRNNamedObject* focus)
{
    const int sortColumn = Grid->SortColumn();
    const Qt::SortOrder sortOrder = Grid->SortDirection();
    m_rows = m_session->Copies();
    Grid->RefreshRows();
    if (sortColumn >= 0)
        Grid->SortRows(sortColumn, sortOrder);
    FocusCopy(focus);
}

void TFormGrid::FocusCopy(const TBRNNamedObject* copy)
{
    if (copy)
        Grid->FocusObject(copy);
    else
        Grid->selectionModel()->clearCurrentIndex();
    // Called directly because the grid sends no signal when the current index stays the same,
    // while the object behind it may be another. If the signal did run it too, the second pass
    // finds no changed text to write.
    focusChanged();
}

void TFormGrid::focusChanged()
{
    TBRNNamedObject* object = Grid->GetFocusedObject();
    // The memos still hold the texts of the previous copy, so they are written while m_focused
    // points to it. Swapping this with the next line would put them into the newly focused copy.
    commitTexts();
    m_focused = object;
    setPagesEmpty(!object);
    if (Properties) {
        if (m_kind == okLabel) {
            // The parent choices are the label copies of this moment.
            Properties->SetObject(nullptr);
            if (auto* combo = qobject_cast<QComboBox*>(Properties->FindEditor(QStringLiteral("parentlabel")))) {
                // Signals are blocked so that refilling the list is not taken for a choice by the
                // user.
                const QSignalBlocker block(combo);
                combo->clear();
                combo->addItems(m_session->ParentLabelItems().split(QLatin1Char(',')));
            }
        }
        Properties->SetObject(object);
    }
    UserProperties->SetObject(object);
    // The old texts may stay in the memos: the empty notice covers them, and commitText does
    // nothing without a focused copy.
    if (!object)
        return;
    memToDo->setPlainText(object->ToDo);
    memDescription->setPlainText(object->GetDescription());
    memNote->setPlainText(object->GetPropertyValue(QStringLiteral("Note")));
    if (auto* code = dynamic_cast<TBRNCodeObject*>(object); code && Code)
        Code->SetText(code->Code);
    // The editors give line breaks back their own way: only a text the user
    // changed is written back.
    m_loadedTexts = loadedTexts();
    // Domain usage and SQL are worked out only while their page is open; otherwise pageChanged
    // does it when the user gets there.
    if (Details->currentIndex() == pgDomainUsage)
        lbDomainUsage->clear(), lbDomainUsage->addItems(m_session->DomainUsage(object));
    if (Details->currentIndex() == pgPreview)
        UpdatePreviewSQL();
}

// The positions 0 to 3 are the numbers that commitText and eventFilter use, so a new text has to
// be added in all of these places and in the loop of commitTexts.
QStringList TFormGrid::loadedTexts() const
{
    return {memToDo->toPlainText(), memDescription->toPlainText(), memNote->toPlainText(),
            Code ? Code->GetText() : QString()};
}

// Writes one text into the focused copy if it differs from what the editor gave back after
// loading. The size test covers calls before any text was loaded. A stored "a\r\nb" reads back
// from a memo as "a\nb"; as that is also the remembered text, it is not taken for a change.
void TFormGrid::commitText(int which)
{
    if (!m_focused || which >= m_loadedTexts.size())
        return;
    const QString text = loadedTexts()[which];
    if (text == m_loadedTexts[which])
        return;
    // The new text becomes the one to compare with, so a commit on focus loss followed by
    // commitTexts writes it once.
    m_loadedTexts[which] = text;
    switch (which) {
    case 0: m_focused->ToDo = text; break;
    case 1: m_focused->SetDescription(text); break;
    case 2:
        // For a copy that is not a database object, a typed note is dropped here.
        if (dynamic_cast<TBRNDatabaseObject*>(m_focused))
            m_focused->SetPropertyValue(QStringLiteral("Note"), text);
        break;
    case 3:
        if (auto* code = dynamic_cast<TBRNCodeObject*>(m_focused))
            code->Code = text;
        break;
    default: break;
    }
}

void TFormGrid::commitTexts()
{
    for (int which = 0; which < 4; ++which)
        commitText(which);
}

bool TFormGrid::eventFilter(QObject* watched, QEvent* event)
{
    // The texts are written into the copy when they lose the focus.
    if (event->type() == QEvent::FocusOut && m_focused) {
        if (watched == memToDo)
            commitText(0);
        else if (watched == memDescription)
            commitText(1);
        else if (watched == memNote)
            commitText(2);
        else if (watched == m_codeMemo)
            commitText(3);
    }
    if (watched == Grid && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        // Gaining the focus gives false and losing it true, so OK is the default button only while
        // the grid itself is not focused.
        bOK->setDefault(event->type() == QEvent::FocusOut);
        bOK->setAutoDefault(event->type() == QEvent::FocusOut);
    }
    // The event is only watched, not consumed, so the editors still handle their own focus change.
    return TFormSTD::eventFilter(watched, event);
}

void TFormGrid::pageChanged()
{
    switch (Details->currentIndex()) {
    case pgGeneral:
        if (Code)
            Code->SetFocus();
        break;
    case pgToDo: memToDo->setFocus(); break;
    case pgNote: memNote->setFocus(); break;
    case pgDescription: memDescription->setFocus(); break;
    case pgDomainUsage:
        // The list is emptied even without a focused copy, so no usage of an earlier domain
        // remains.
        lbDomainUsage->clear();
        if (m_focused)
            lbDomainUsage->addItems(m_session->DomainUsage(m_focused));
        break;
    case pgPreview: UpdatePreviewSQL(); break;
    default: break;
    }
}

void TFormGrid::UpdatePreviewSQL()
{
    if (!m_focused)
        return;
    // The SQL is made from the copy, so texts still waiting in the memos must be in it first.
    commitTexts();
    Preview->SetText(QStringLiteral("Generating SQL. Please wait..."));
    try {
        Preview->SetText(m_session->PreviewSQL(m_focused));
    } catch (...) {
        // A failure is shown in the preview itself, and browsing the rows goes on without a
        // message box.
        Preview->SetText(CurrentExceptionMessage());
    }
    Preview->SetFocus();
}

// Brings the session's list into the order of the rows, front to back, so positions before i are
// already settled. For rows B, A, C and a list A, B, C, the first step moves B from 1 to 0 and the
// others find nothing to do. A row that is not in the list is skipped.
void TFormGrid::syncOrderFromRows()
{
    TBRNNamedObjectsList& list = m_session->Edited();
    for (int i = 0; i < m_rows.size(); ++i) {
        const int at = list.IndexOf(m_rows[i]);
        if (at >= 0 && at != i)
            list.Move(at, i);
    }
}

TBRNNamedObject* TFormGrid::AddRow()
{
    // A refused cell value stops the adding; the cell stays open and null is returned.
    if (!Grid->EndEditNode())
        return nullptr;
    commitTexts();
    const QString schema =
        m_project ? m_project->GetCommonSettings().GetValue(QStringLiteral("DefaultSchemaName")) : QString();
    TBRNNamedObject* copy = m_session->Add(schema);
    Rebuild(copy);
    // The name cell is opened for typing only when the form is on screen.
    if (copy && isVisible()) {
        Grid->setFocus();
        Grid->EditCell(Grid->FocusedRow());
    }
    return copy;
}

void TFormGrid::DeleteRow()
{
    TBRNNamedObject* copy = Grid->GetFocusedObject();
    if (!copy)
        return;
    const QString description = QStringLiteral("object \"") + copy->GetName() + QStringLiteral("\"");
    // The caller's question is used when one was given, else the standard one. Nothing has been
    // touched yet, so a "no" leaves any open cell edit as it is.
    const bool confirmed = ConfirmDelete ? ConfirmDelete(description)
                                         : ::AskYesNo(QStringLiteral("Are you sure that you want to delete %1?")
                                                          .arg(description));
    if (!confirmed)
        return;
    // The next focus is chosen while the row numbers still hold: the row below, else the one
    // above. Deleting the last of three rows finds nothing at 3 and takes row 1; deleting the only
    // row leaves null.
    const int row = Grid->FindObjectNode(copy);
    TBRNNamedObject* next = Grid->RowObject(row + 1);
    if (!next)
        next = Grid->RowObject(row - 1);
    Grid->CancelEditNode();
    // The texts are saved although the copy is to go, because a failed Delete keeps it and its
    // typed texts must not be lost.
    commitTexts();
    // Cleared before the selection, since clearing that runs focusChanged, which must not write to
    // this copy again. The two property editors then let go of it as well before it is deleted.
    m_focused = nullptr;
    Grid->selectionModel()->clearCurrentIndex();
    if (Properties)
        Properties->SetObject(nullptr);
    UserProperties->SetObject(nullptr);
    try {
        m_session->Delete(copy);
    } catch (...) {
        LastErrorMessage = CurrentExceptionMessage();
        ::ShowErrorMessage(LastErrorMessage);
        // The copy still exists after a failed deletion, so it gets its row and the focus back.
        Rebuild(copy);
        return;
    }
    Rebuild(next);
}

void TFormGrid::ApplyOK()
{
    // Open editors write their values first; a refused value keeps the dialog.
    if (!Grid->EndEditNode())
        throw EBRNException(Grid->LastErrorMessage);
    // The focus moves to OK first, so that an open editor of the properties
    // panel writes its value.
    bOK->setFocus();
    // The order matters: editors write into the copies, and only then does Apply carry the copies
    // over to the dictionary as the last step.
    commitTexts();
    m_session->Apply(m_undo);
}

// Runs the editor for one kind and returns true only after OK. A missing dictionary or a kind that
// has no list gives false without showing anything. An empty confirmDelete selects the built-in
// question in DeleteRow.
bool ShowObjectListEditor(TBRNDataDictionary* dictionary, int kind, const QString& objectID, bool addNew,
                          TBRNProject* project, TBRNUndoList* undo,
                          const std::function<bool(const QString&)>& confirmDelete)
{
    if (!dictionary || !IsObjectListKind(kind))
        return false;
    TFormGrid form(AppMainForm(), *dictionary, kind, project, undo);
    form.ConfirmDelete = confirmDelete;
    form.PreselectID = objectID;
    // The new copy joins the session before the form is shown, and its ID replaces objectID so
    // that PrepareShow focuses it. If nothing could be added, the requested object stays
    // preselected.
    if (addNew) {
        const QString schema =
            project ? project->GetCommonSettings().GetValue(QStringLiteral("DefaultSchemaName")) : QString();
        if (TBRNNamedObject* copy = form.Session().Add(schema))
            form.PreselectID = copy->ID;
    }
    const bool ok = RunModal(form, QDialog::Rejected) == QDialog::Accepted;
    // Events still waiting after OK are handled here, while the form exists and before the caller
    // goes on.
    if (ok)
        QApplication::processEvents();
    return ok;
}
