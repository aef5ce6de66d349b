// The menu commands of the main window that select, highlight, pick, add
// diagrams, open the dialogs of the opener table, and the messages pane's
// popup. Their logic without widgets is TMenuCommands (app/core).
#include "app/BrowserCommands.h"
#include "app/BrowserSupport.h"
#include "app/TFormMain.h"
#include "app/core/AppDialogs.h"
#include "app/core/ArchivedVersions.h"
#include "app/core/MenuCommands.h"
#include "app/core/ObjectCommands.h"
#include "app/frmNewLabelBrowser.h"
#include "app/frmNewMessagesList.h"
#include "app/frmNewObjectBrowser.h"
#include "compare/frmDefineIncludeAndExcludeFilter.h"
#include "diagram/DGPanelView.h"
#include "diagram/core/zDiagram.h"
#include "foundation/BRNException.h"
#include "foundation/FileUtils.h"
#include "foundation/ObjectIds.h"
#include "model/ObjectKinds.h"
#include "model/zDataDictionary.h"
#include "project/BRNProject.h"
#include "project/BRNUndo.h"
#include "ui/BRNMessagesPanel.h"
#include "ui/DialogRunner.h"
#include "ui/frmDialog.h"
#include "ui/frmPickList.h"
#include "ui/UIServices.h"
#include "ui/zTreeOfObjects.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

// Built on the first call and kept in m_menuCommands, so the hooks below are set once, before the
// first command runs through them. Both m_objectHost and m_commands are dereferenced here and have
// to exist by then.
TMenuCommands& TFormMain::MenuCommands()
{
    if (!m_menuCommands) {
        m_menuCommands = std::make_unique<TMenuCommands>(*m_objectHost, *m_commands);
        // An empty string is the answer for a cancelled list, so a caller needs no separate flag.
        // A preselected text goes into the edit before TypeAhead, which takes no argument and has
        // to work from what the form already holds.
        m_menuCommands->PickFromList = [](const QStringList& items, const QString& caption, const QString& helpTopic,
                                          const QString& preselected) {
            TFormPickList form(AppMainForm(), helpTopic, items);
            form.setWindowTitle(caption);
            if (!preselected.isEmpty()) {
                form.eText->setText(preselected);
                form.TypeAhead();
            }
            return RunModal(form, QDialog::Rejected) == QDialog::Accepted ? form.Choice() : QString();
        };
        m_menuCommands->DefineFilter = [](QStringList& include, QStringList& exclude) {
            return ShowDefineFilter(include, exclude);
        };
        m_menuCommands->SelectInBrowser = [this](TBRNNamedObject* object) { selectInObjectBrowser(object); };
    }
    return *m_menuCommands;
}

// Leaves the tree's current node as it is when there is no browser, no object, or no node for the
// object.
void TFormMain::selectInObjectBrowser(TBRNNamedObject* object)
{
    TBRNTreeOfObjects* tree = ObjectBrowser ? ObjectBrowser->Tree() : nullptr;
    if (!tree || !object)
        return;
    if (TBRNTreeOfObjects::TNode* node = tree->FindObjectNode(object))
        tree->setCurrentIndex(tree->TreeModel()->IndexOf(node));
}

// Diagrams sit in the tree behind a wrapper item, so a node's object can't be compared with the
// diagram directly. DiagramOf turns each node's object back into its diagram and gives nullptr for
// other objects; as diagram is not null past the check, those nodes can't match by accident.
void TFormMain::selectDiagramInObjectBrowser(TBRNDiagram* diagram)
{
    TBRNTreeOfObjects* tree = ObjectBrowser ? ObjectBrowser->Tree() : nullptr;
    TBRNProject* project = GetActiveProject();
    if (!tree || !diagram || !project)
        return;
    for (TBRNTreeOfObjects::TNode* node : tree->AllNodes())
        if (!node->IsFolder() && TBRNDiagramItems::DiagramOf(node->Object, project->Diagrams.get()) == diagram) {
            tree->setCurrentIndex(tree->TreeModel()->IndexOf(node));
            return;
        }
}

// The active diagram is repainted and the panels follow a change of selection.
void TFormMain::afterDiagramCommand()
{
    // update() only queues a paint event, so the diagram is drawn after control is back in the
    // event loop. There is no view to repaint while m_activeView is null.
    if (m_activeView)
        m_activeView->update();
    UpdateCommandState();
}

// --- Edit: select and highlight ----------------------------------------------------------

void TFormMain::mnuSelectAllClick()
{
    MenuCommands().SelectAll();
    afterDiagramCommand();
}

// The number picks the relation: 0 parents, 1 children, 2 both, 3 transitive, 10 the highlighted
// objects. The highlight commands below share 0 to 3 and use 5 for the selected objects. A new
// handler has to end in afterDiagramCommand too, or the view keeps showing the old selection.
void TFormMain::mnuSelectHighlightedClick() { MenuCommands().SelectRelated(10); afterDiagramCommand(); }
void TFormMain::mnuSelectTransitiveClick() { MenuCommands().SelectRelated(3); afterDiagramCommand(); }
void TFormMain::mnuSelectParentsClick() { MenuCommands().SelectRelated(0); afterDiagramCommand(); }
void TFormMain::mnuSelectChildrenClick() { MenuCommands().SelectRelated(1); afterDiagramCommand(); }
void TFormMain::mnuSelectParentsAndChildrenClick() { MenuCommands().SelectRelated(2); afterDiagramCommand(); }
void TFormMain::mnuSelectUsingFilterClick() { MenuCommands().SelectUsingFilter(); afterDiagramCommand(); }
void TFormMain::mnuSelectByLabelsClick() { MenuCommands().SelectByLabels(); afterDiagramCommand(); }
void TFormMain::mnuHighlightTransitiveClick() { MenuCommands().HighlightRelated(3); afterDiagramCommand(); }
void TFormMain::mnuHighlightParentsClick() { MenuCommands().HighlightRelated(0); afterDiagramCommand(); }
void TFormMain::mnuHighlightChildrenClick() { MenuCommands().HighlightRelated(1); afterDiagramCommand(); }
void TFormMain::mnuHighlightParentsAndChildrenClick() { MenuCommands().HighlightRelated(2); afterDiagramCommand(); }
void TFormMain::mnuHighlightSelectedClick() { MenuCommands().HighlightRelated(5); afterDiagramCommand(); }
void TFormMain::mnuHighlightUsingFilterClick() { MenuCommands().HighlightUsingFilter(); afterDiagramCommand(); }

// --- Edit: delete by focus ---------------------------------------------------------------

void TFormMain::mnuDeleteClick()
{
    // One Delete command serves three places, tried in this order: the filter box, the two browser
    // trees, the diagram. Focus is read once at the top because the commands below may open
    // dialogs that move it.
    QWidget* focus = QApplication::focusWidget();
    QLineEdit* filterBox = ObjectBrowser ? ObjectBrowser->FilterEdit() : nullptr;
    TBRNTreeOfObjects* objectTree = ObjectBrowser ? ObjectBrowser->Tree() : nullptr;
    TBRNTreeOfObjects* labelTree = LabelBrowser ? LabelBrowser->Tree() : nullptr;
    if (focus && focus == filterBox) {
        // A character of the filter, not an object.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        // sendEvent delivers the key before it returns, so the box already holds the shortened
        // text when ReapplyFilter runs. It does not take ownership, which is why the event can
        // live on the stack.
        QCoreApplication::sendEvent(filterBox, &press);
        ObjectBrowser->ReapplyFilter();
        return;
    }
    // isAncestorOf also catches focus in a child of the tree, such as an editor opened in a node.
    // Either tree may be null when its browser does not exist.
    for (TBRNTreeOfObjects* tree : {objectTree, labelTree})
        if (tree && focus && (focus == tree || tree->isAncestorOf(focus))) {
            // putvDeleteClick takes no argument and learns the tree from LastTree, so this has to
            // be set first. The return below holds even if nothing was deleted, so the key press
            // can't go on to delete the diagram's selection.
            BrowserCommands->LastTree = tree;
            BrowserCommands->putvDeleteClick();
            BindPanels();
            UpdateCommandState();
            return;
        }
    // The diagram (also when the command came while no widget of the window
    // held the focus, as from the tool bar).
    const bool onDiagram = !focus || focus == m_activeView || (pDiagramWindow && pDiagramWindow->isAncestorOf(focus)) ||
                           !isAncestorOf(focus);
    // Focus inside this window but outside the diagram ends here. With the cursor in another
    // docked panel, for example, onDiagram is false and the diagram's selection stays.
    if (!onDiagram || !GetActiveDiagram())
        return;
    m_commands->DeleteSelectionCommand(nullptr);
    afterDiagramCommand();
}

// --- Search and other tools of the opener table ---------------------------------------------

namespace {
// Runs an opener of the table when it is set (the command state disables
// the command while it is not).
template <class F, class... A>
bool mwmenu_Open(const F& opener, A&&... args)
{
    // An opener that is not set gives the same false as a dialog that reports no change, so the
    // callers run their refresh only after a true result.
    return opener ? opener(std::forward<A>(args)...) : false;
}
} // namespace

// The dialog hands back the chosen version through switchID. A true result with an empty switchID
// means there is nothing to load, and only the panels are bound again at the end.
void TFormMain::mnuVersionsClick()
{
    TBRNProject* project = GetActiveProject();
    QString switchID;
    if (!project || !mwmenu_Open(AppDialogs().ShowVersionsDialog, project, switchID))
        return;
    if (!switchID.isEmpty()) {
        // The views and trees show objects that the reload frees.
        ClearBrowsers();
        // This has to come before the switch, while the objects the views point to still exist.
        releaseViews();
        // The destructor hides the progress display on both ways out of this block. It is declared
        // outside the try, so after a failure the handler runs first and the progress goes away
        // when the exception leaves the block.
        struct HideProgress {
            ~HideProgress() { UserServices().HideProgress(); }
        } hide;
        try {
            SwitchToArchivedVersion(*project, switchID);
        } catch (...) {
            // The browsers and views were already released, so a failed switch has to build them
            // again before the exception goes on. The undo list is emptied as well, because its
            // steps were recorded before the reload began.
            m_undo->Clear();
            ShowActiveDiagram();
            BindPanels();
            throw;
        }
        m_undo->Clear();
        ShowActiveDiagram();
    }
    // Reached after a switch and also when the dialog returned true without one.
    BindPanels();
}
// Openers whose result is dropped, as here, get no refresh afterwards. The handlers below that
// test the result either bind the panels again or show the diagram again, depending on what the
// dialog can change.
void TFormMain::mnuArchiveCurrentVersionClick() { mwmenu_Open(AppDialogs().ShowArchiveVersionDialog, GetActiveProject()); }
void TFormMain::mnuReportsClick() { mwmenu_Open(AppDialogs().ShowReportDialog, GetActiveProject()); }
void TFormMain::mnuExportCSVClick() { mwmenu_Open(AppDialogs().ExportToCSV, GetActiveProject()); }
void TFormMain::mnuSearchClick() { mwmenu_Open(AppDialogs().ShowSearchAndReplace, GetActiveProject(), false); }
// The same dialog as the plain search, with true as the last argument. Replacing can change names
// shown in the panels, hence the rebinding that the search does without.
void TFormMain::mnuSearchAndReplaceClick()
{
    if (mwmenu_Open(AppDialogs().ShowSearchAndReplace, GetActiveProject(), true))
        BindPanels();
}
void TFormMain::mnuSearchReplaceDataTypesClick()
{
    if (mwmenu_Open(AppDialogs().ShowSearchReplaceDataTypes, GetActiveProject()))
        BindPanels();
}
void TFormMain::mnuDisplayPreferencesClick()
{
    if (mwmenu_Open(AppDialogs().ShowDisplayPreferences, GetActiveProject()))
        ShowActiveDiagram();
}
void TFormMain::mnuShowHideRelationshipsClick()
{
    if (mwmenu_Open(AppDialogs().ShowHiddenRelationships, GetActiveDiagram()))
        afterDiagramCommand();
}
void TFormMain::mnuGloballyHiddenAttributesClick()
{
    if (mwmenu_Open(AppDialogs().ShowGloballyHiddenAttributes, GetActiveProject()))
        ShowActiveDiagram();
}
void TFormMain::mnuAttributePackagesClick()
{
    if (mwmenu_Open(AppDialogs().ShowAttributePackages, GetActiveProject()))
        BindPanels();
}
void TFormMain::mnuManageSchemasownersClick()
{
    if (mwmenu_Open(AppDialogs().ShowSchemasDialog, GetActiveProject()))
        BindPanels();
}
void TFormMain::mnuSortAttributesClick()
{
    if (mwmenu_Open(AppDialogs().ShowSortAttributes, GetActiveProject()))
        BindPanels();
}
void TFormMain::mnuToDoListClick() { mwmenu_Open(AppDialogs().ShowToDoList, GetActiveProject()); }
// The position of the menu entry picks the key, so the order of the table has to match the order
// of the entries. Position 2, for example, opens the dialog with NOTNULLCONNAMETEMPLATE.
void TFormMain::mnuApplyNameTemplateClick(int position)
{
    static const char* const keys[] = {"PKCONNAMETEMPLATE",      "FKCONNAMETEMPLATE", "NOTNULLCONNAMETEMPLATE",
                                       "DEFAULTCONNAMETEMPLATE", "TUCONNAMETEMPLATE", "TCCONNAMETEMPLATE",
                                       "CCONNAMETEMPLATE",       "RELNAMETEMPLATE"};
    // The 8 is the length of keys written by hand and has to grow with the table. Positions -1 and
    // 8 both end here instead of reading outside it.
    if (position < 0 || position >= 8)
        return;
    if (mwmenu_Open(AppDialogs().ShowApplyNameTemplates, GetActiveProject(), QString::fromLatin1(keys[position])))
        BindPanels();
}
void TFormMain::mnuSearchreplacenamesClick()
{
    if (mwmenu_Open(AppDialogs().ShowChangeCaseOfNames, GetActiveProject()))
        BindPanels();
}
void TFormMain::mnuSmartrelationshipfinderClick()
{
    MenuCommands().SmartRelationshipFinder();
    BindPanels();
    ShowActiveDiagram();
}
void TFormMain::mnuProjectOptionsClick() { mwmenu_Open(AppDialogs().ShowProjectOptions, GetActiveProject()); }
// The new options are applied before the diagrams are refreshed, so that the refresh already works
// with them. Without an open project only ApplyOptions runs.
void TFormMain::mnuOptionsClick()
{
    if (!mwmenu_Open(AppDialogs().ShowOptionsDialog))
        return;
    ApplyOptions();
    if (TBRNProject* project = GetActiveProject()) {
        project->RefreshAllDiagrams();
        BindPanels();
    }
}
void TFormMain::mnuEditConversionRulesClick() { mwmenu_Open(AppDialogs().ShowConversionRules, GetActiveProject()); }
void TFormMain::mnuQueryBuilderClick() { mwmenu_Open(AppDialogs().ShowQueryBuilder, GetActiveProject()); }

// --- Model ----------------------------------------------------------------------------------

void TFormMain::mnuNewEntityClick()
{
    TBRNDiagram* d = GetActiveDiagram();
    if (!d)
        return;
    // The insertion point is the centre of the diagram's visible area.
    m_commands->LastPress = TPoint{d->ScrollX + d->ClientWidth() / 2, d->ScrollY + d->ClientHeight() / 2};
    m_commands->AddObjectOfKind(okEntity);
    BindPanels();
    afterDiagramCommand();
}

void TFormMain::mnuEntitiesClick() { MenuCommands().PickAndEditObject(okEntity); afterDiagramCommand(); }
void TFormMain::mnuRelationshipsClick() { MenuCommands().PickAndEditObject(okRelationship); afterDiagramCommand(); }

// The panels are bound again only after a real deletion, while the diagram and the command state
// are brought up to date in both cases. The empty second argument means that no name is
// preselected.
void TFormMain::mnuDeleteentityClick()
{
    if (MenuCommands().PickAndDeleteObject(okEntity, QString(), QStringLiteral("Deletinganentity"),
                                           QStringLiteral("delete entity")))
        BindPanels();
    afterDiagramCommand();
}

void TFormMain::mnuDeleterelationshipClick()
{
    if (MenuCommands().PickAndDeleteObject(okRelationship, QString(), QStringLiteral("Deletingarelationship"),
                                           QStringLiteral("delete relationship")))
        BindPanels();
    afterDiagramCommand();
}

void TFormMain::mnuNewRelationshipClick()
{
    MenuCommands().AddRelationshipByDialog();
    BindPanels();
    afterDiagramCommand();
}

namespace {
// The panels are bound again only when the editor is set and returns true; the && keeps an unset
// opener from being called.
void mwmenu_ListEditor(TFormMain& w, int kind)
{
    if (AppDialogs().ShowObjectListEditor && AppDialogs().ShowObjectListEditor(kind, QString(), false))
        w.BindPanels();
}
} // namespace

void TFormMain::mnuDomainsClick() { mwmenu_ListEditor(*this, okDomain); }
void TFormMain::mnuViewSequencesClick() { mwmenu_ListEditor(*this, okSequence); }
void TFormMain::mnuViewProceduresClick() { mwmenu_ListEditor(*this, okProcedure); }
void TFormMain::mnuViewViewsClick() { mwmenu_ListEditor(*this, okView); }
void TFormMain::mnuViewUserDefinedPropertiesClick() { mwmenu_ListEditor(*this, okUserDefinedProperty); }
void TFormMain::mnuManageLabelsClick() { mwmenu_ListEditor(*this, okLabel); }

void TFormMain::mnuUpdateIndexesClick()
{
    MenuCommands().UpdateKeyIndexes();
    BindPanels();
    afterDiagramCommand();
}

// --- Diagram ------------------------------------------------------------------------------

void TFormMain::mnuNewDiagramClick()
{
    // AddDiagram gives no result here, so the active diagram before and after is compared. If both
    // are the same, no diagram was kept and the browser's current node stays. A first diagram
    // counts as added too, since before is then null.
    TBRNDiagram* before = GetActiveDiagram();
    AddDiagram();
    // A diagram that was kept is the active one now: the browser shows it.
    if (TBRNDiagram* added = GetActiveDiagram(); added && added != before)
        selectDiagramInObjectBrowser(added);
    UpdateCommandState();
}

void TFormMain::mnuNewDiagramFromSelectionClick()
{
    if (TBRNDiagram* d = MenuCommands().NewDiagramFromSelection())
        selectDiagramInObjectBrowser(d);
    afterDiagramCommand();
}

void TFormMain::mnuDiagramsClick()
{
    MenuCommands().SelectDiagramFromList();
    UpdateCommandState();
}

void TFormMain::mnuDeleteDiagramClick()
{
    // The active diagram's name is offered as the preselected entry, or an empty one when no
    // diagram is active.
    TBRNDiagram* active = GetActiveDiagram();
    if (MenuCommands().PickAndDeleteObject(okDiagram, active ? active->Name() : QString(), QString(),
                                           QStringLiteral("delete diagram"))) {
        // The deleted diagram may be the one on screen, so the view is set to the active diagram
        // before the panels are bound.
        ShowActiveDiagram();
        BindPanels();
    }
    UpdateCommandState();
}

// --- Messages pane --------------------------------------------------------------------------

void TFormMain::wireMessagesPane()
{
    // MessagesList has to exist before this is called, since the box and the pane's callbacks are
    // reached through it.
    TBRNMessagesPanel* pane = MessagesList->MessagesPanel();
    TBRNMessagesBox* box = pane->Box();
    box->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(box, &QWidget::customContextMenuRequested, this, [this, box](const QPoint& pos) {
        // The command state is brought up to date before the popup opens, so that its entries show
        // what is possible now. A scroll area reports the position relative to its viewport, so
        // the viewport does the mapping to the screen.
        if (QMenu* popup = Menu(QStringLiteral("PopupMessagesList"))) {
            UpdateCommandState();
            popup->popup(box->viewport()->mapToGlobal(pos));
        }
    });
    // A single click selects the object, a double click also opens its editor. Guarded wraps both
    // handlers, and the command state is updated after the editor returns.
    pane->OnMessageClick = [this](TBRNMessagesBox*) { Guarded([this] { showMessageObject(false); }); };
    pane->OnMessageDblClick = [this](TBRNMessagesBox*) {
        Guarded([this] {
            showMessageObject(true);
            UpdateCommandState();
        });
    };
}

// The object of the focused message: selected in the object browser and on
// the active diagram, and with Edit its editor opens.
void TFormMain::showMessageObject(bool edit)
{
    TBRNProject* project = GetActiveProject();
    TBRNMessagesPanel* pane = MessagesList->MessagesPanel();
    // The selected index is checked at both ends, as there may be no selected message.
    const int index = pane->GetSelectedIndex();
    if (!project || index < 0 || index >= pane->Messages().size())
        return;
    const QString id = pane->Messages().at(index).ObjectID;
    // Messages keep the object's ID and not a pointer, so a message can outlive its object. An
    // empty ID, or one the dictionary no longer finds, ends the method quietly.
    TBRNNamedObject* object = id.isEmpty() ? nullptr : project->DataDictionary->FindByID(id);
    if (!object)
        return;
    selectInObjectBrowser(object);
    if (TBRNDiagram* d = project->GetActiveDiagram()) {
        // Cleared first, so that the message's object replaces the old selection and does not join
        // it.
        d->Selection.Clear();
        d->SelectObjectByID(object->ID);
        if (m_activeView)
            m_activeView->update();
    }
    // Last, so the object is already selected in the browser and the diagram when its editor
    // opens.
    if (edit)
        m_commands->EditObject(object, 0);
}

QStringList TFormMain::messageLines() const
{
    QStringList lines;
    for (const TBRNMessage& m : MessagesList->MessagesPanel()->Messages())
        lines << m.Line;
    return lines;
}

void TFormMain::popupViewObjectClick() { showMessageObject(true); }

void TFormMain::popupMesPrint1Click()
{
    // The print dialog writes the user's choices into this printer, which then goes on to
    // PrintMessageLines. Cancel returns before anything is printed.
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    if (RunModal(dialog, QDialog::Rejected) != QDialog::Accepted)
        return;
    PrintMessageLines(printer, messageLines());
}

// With a text height of 20 and a page height of 1000, the lines start at 100, 120 and so on up to
// 980, which makes 45 lines. The next would end at 1020, so it starts a new page at 100.
void PrintMessageLines(QPrinter& printer, const QStringList& lines)
{
    // One document: each line at x = 100, one text height below the one
    // before, starting at y = 100; a line past the page goes on a new one.
    QPainter painter;
    // begin fails when the printer can't be opened. Throwing here keeps the font and page sizes
    // from being read off an inactive painter.
    if (!painter.begin(&printer))
        throw EBRNException(QStringLiteral("The printer could not be started."));
    const int height = painter.fontMetrics().height();
    const int pageHeight = painter.viewport().height();
    int y = 100;
    for (const QString& line : lines) {
        // The test y > 100 lets the first line of a page through even if the page is too short for
        // it. Without it such a page would be thrown out blank before each line.
        if (y + height > pageHeight && y > 100) {
            printer.newPage();
            y = 100;
        }
        // drawText takes the baseline and not the top of the text, so the ascent is added. With an
        // ascent of 16 the first line's baseline lies at 116.
        painter.drawText(100, y + painter.fontMetrics().ascent(), line);
        y += height;
    }
    painter.end();
}

// An empty file name means the dialog was cancelled. The lines are joined with CR LF, and no line
// break follows the last one.
void TFormMain::popupMesSaveToFileClick()
{
    const QString fileName = SelectSaveFileName(QString(), GetLastFolder(),
                                                QStringLiteral("Text file (*.txt)|*.txt|All files (*.*)|*.*"),
                                                QStringLiteral("txt"));
    if (fileName.isEmpty())
        return;
    // Written whole or not at all.
    WritePlainTextFile(messageLines().join(QStringLiteral("\r\n")), fileName);
}
