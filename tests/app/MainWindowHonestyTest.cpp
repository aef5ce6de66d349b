// The main window with the sample open, offscreen: every enabled command
// does something a user notices (asks, opens a window or changes state), the
// browsers follow every change the project reports, the messages pane gets
// the findings of a model check, and "Generate database" and "Check model"
// take their roads to the end.
#include "MainWindowFixture.h"

#include "app/BrowserCommands.h"
#include "app/TFormMain.h"
#include "app/core/AppOptions.h"
#include "app/core/AppStartup.h"
#include "app/core/ProjectRoad.h"
#include "app/core/UnbuiltCommands.h"
#include "app/core/UpdateCheck.h"
#include "app/frmNewLabelBrowser.h"
#include "app/frmNewMessagesList.h"
#include "app/frmNewObjectBrowser.h"
#include "app/frmNewPackageBrowser.h"
#include "diagram/DGPanelView.h"
#include "diagram/core/DGConnector.h"
#include "diagram/core/zDiagram.h"
#include "editors/frmCheckBoxList.h"
#include "editors/frmSelectTarget.h"
#include "foundation/FileUtils.h"
#include "foundation/ObjectIds.h"
#include "foundation/RegistryStore.h"
#include "foundation/Services.h"
#include "model/TargetDatabases.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zLabel.h"
#include "model/zSequence.h"
#include "project/BRNProject.h"
#include "project/BRNUndo.h"
#include "support/TestSupport.h"
#include "ui/BRNMessagesPanel.h"
#include "ui/DialogRunner.h"
#include "ui/UIServices.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDialog>
#include <QDockWidget>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QListWidget>
#include <QRadioButton>
#include <QMenu>
#include <QMenuBar>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Sweeps over the window's commands, and over the road a user takes through generating, checking,
// editing and closing, to show that nothing enabled is silent and no view goes stale. The sweeps
// hand each command to noticeable(), which compares two snapshots of the window and counts new
// entries in services.log and dialogs. The runner of the base class fills dialogs and takes its
// results from answer, which is empty, and so cancels, until a test sets it. A test has to call
// openSample() before it touches window, since set-up opens nothing.
class HonestyTest : public TMainWindowFixture {
protected:
    // No dialogs of the program: every dialog is seen and cancelled, unless
    // a test answers it; each test opens the sample itself.
    bool RegistersDialogs() const override { return false; }
    bool OpensSampleOnSetUp() const override { return false; }

    void SetUp() override
    {
        TMainWindowFixture::SetUp();
        // Logs a link instead of opening it, so a command whose whole effect is a link still
        // counts as noticeable.
        SetLinkOpener([this](const QString& target) {
            services.log << QStringLiteral("link: ") + target;
            return true;
        });
    }
    void TearDown() override
    {
        // The base goes first because it destroys the window; the opener, which holds this
        // fixture, stays in place until then and is cleared before the fixture itself ends.
        TMainWindowFixture::TearDown();
        SetLinkOpener({});
    }

    // A fresh window with the sample open, shown offscreen.
    TFormMain& openSample() { return OpenSample(); }

    // What a user could notice of the window's state.
    QString snapshot()
    {
        // The parts are only ever compared with those of another snapshot, so they need to differ
        // when the state differs and need not be readable.
        TFormMain& w = *window;
        QStringList parts;
        parts << QString::number(w.isVisible()) << QString::number(w.Pages->currentIndex()) << w.windowTitle();
        TBRNProject* p = GetActiveProject();
        // The address stands for the project's identity; 0 means that none is open.
        parts << QString::number(quintptr(p));
        if (p) {
            const QString text = BuildVersionText(QString(), p->ProjectSettings.get(), p->DataDictionary.get(),
                                                  p->Diagrams.get(), p->Labels.get());
            // A hash of 40 hex digits stands for the whole model text, so any change to the model
            // shows while the snapshot stays short.
            parts << QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex());
            parts << QString::number(p->OldVersions->Count()) << QString::number(p->HasUnsavedChanges());
            if (TBRNDiagram* d = p->GetActiveDiagram())
            {
                parts << QString::number(quintptr(d)) << QString::number(d->Zoom())
                      << QString::number(d->Selection.Count());
                // Which objects are selected.
                QStringList selected;
                // The IDs are needed besides the count: moving the selection from one table to
                // another leaves the count at 1.
                for (TDGObject* o : d->Selection.Items())
                    selected << o->GetObjectID();
                // Sorted so that selecting the same objects in another order does not pass for a
                // change.
                selected.sort();
                parts << selected.join(QLatin1Char(','));
                // What is highlighted (the others are dimmed).
                int dimmed = 0;
                for (int i = 0; i < d->ControlCount(); ++i)
                    dimmed += d->GetControl(i)->Dimmed ? 1 : 0;
                parts << QString::number(dimmed);
            }
        }
        // Each dock adds its name and two digits, visible then floating: a shown, docked one ends
        // in 10, and in 11 once it floats.
        for (QDockWidget* dock : w.pProject->findChildren<QDockWidget*>())
            parts << dock->objectName() + QString::number(dock->isVisible()) + QString::number(dock->isFloating());
        // Choices and switches: the drawing tool, display choices, indicators.
        for (QAction* a : w.findChildren<QAction*>())
            if (a->isCheckable() && !a->objectName().isEmpty())
                parts << a->objectName() + QString::number(a->isChecked());
        parts << QString::number(w.MessagesList->MessagesPanel()->Messages().size());
        parts << QString::number(w.UndoList()->Count());
        // What the clipboard holds.
        parts << QString::fromLatin1(
            QCryptographicHash::hash(QGuiApplication::clipboard()->text().toUtf8(), QCryptographicHash::Sha1).toHex());
        // Copying a picture leaves the clipboard's text empty, so the image is hashed on its own;
        // without an image the hash is that of no bytes and stays the same.
        const QImage image = QGuiApplication::clipboard()->image();
        parts << QString::fromLatin1(
            QCryptographicHash::hash(QByteArrayView(image.constBits(), image.sizeInBytes()), QCryptographicHash::Sha1)
                .toHex());
        // Windows that open without the dialog runner show up here, and so does the closing of
        // one.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top != &w)
                parts << QStringLiteral("window:") + top->objectName();
        return parts.join(QLatin1Char('|'));
    }

    // Whether the command did something a user notices.
    bool noticeable(const std::function<void()>& run)
    {
        // Everything is measured before the run; the log and the dialog list only grow during it,
        // so comparing their sizes is enough.
        const QString before = snapshot();
        const qsizetype asked = services.log.size();
        const qsizetype shown = dialogs.size();
        run();
        // Lets posted events take effect, so that a change the command has merely queued is in the
        // second snapshot.
        QCoreApplication::processEvents();
        // The second snapshot is taken only when neither a question nor a dialog has already
        // answered the matter.
        return services.log.size() != asked || dialogs.size() != shown || snapshot() != before;
    }

    // Whether a menu can be opened: it sits in the menu bar, or in an enabled
    // item of a menu that can be opened, or is a popup of its own.
    static bool menuReachable(QMenu* menu, int depth = 0)
    {
        // A menu hangs in its parents through this action, so the places of the action are the
        // places of the menu.
        QAction* own = menu->menuAction();
        bool placed = false;
        for (QObject* o : own->associatedObjects()) {
            // A menu of the menu bar ends the search at once; menus further down are traced
            // upwards to one like it.
            if (qobject_cast<QMenuBar*>(o))
                return true;
            if (auto* parent = qobject_cast<QMenu*>(o)) {
                placed = true;
                // The item that opens this menu must itself be usable, and its parent is then
                // judged the same way; the limit of 10 levels ends the recursion should menus
                // contain each other.
                if (own->isEnabled() && own->isVisible() && depth < 10 && menuReachable(parent, depth + 1))
                    return true;
            }
        }
        // A menu found in no other menu is a popup of its own and counts as reachable; one placed
        // only under a disabled item was marked as placed and gives false.
        return !placed;
    }
    // Whether the action can be reached: enabled, visible, on a tool bar or
    // in a menu that can be opened.
    static bool reachable(QAction* action)
    {
        if (!action->isEnabled() || !action->isVisible())
            return false;
        bool inMenu = false;
        for (QObject* o : action->associatedObjects()) {
            // Menus are tested first because a QMenu is a QWidget too and would otherwise pass as
            // a tool bar.
            if (auto* menu = qobject_cast<QMenu*>(o)) {
                inMenu = true;
                if (menuReachable(menu))
                    return true;
            } else if (qobject_cast<QWidget*>(o)) {
                return true;
            }
        }
        // An action that sits nowhere is accepted, while one found solely in menus that cannot be
        // opened is not.
        return !inMenu;
    }

};

// Puts the window in the state in which the command has something to do.
void prepareFor(TFormMain& w, const QString& name)
{
    TBRNMessagesPanel* pane = w.MessagesList->MessagesPanel();
    if (name == QLatin1String("mnuRestoreDockableWindowsClick")) {
        // With one dock hidden, restoring the docks has something to bring back.
        w.dockObjectBrowser->hide();
    } else if (name.startsWith(QLatin1String("popupClear"))) {
        // One line of each kind from 0 to 3, so whichever kind the command clears, a line goes.
        for (int kind = 0; kind <= 3; ++kind)
            pane->AddMessage(kind, QString(), QString(), QStringLiteral("line of kind %1").arg(kind));
    } else if (name == QLatin1String("mnuZoomTo100Click")) {
        // Any zoom other than 100 would do; at 100 the command would change nothing.
        if (TBRNDiagram* d = GetActiveProject()->GetActiveDiagram())
            d->SetZoom(150);
    } else if (name == QLatin1String("popupViewObjectClick")) {
        // A line about a table, focused.
        QList<TBRNNamedObject*> entities;
        GetActiveProject()->DataDictionary->GetEntities(entities);
        // The row AddMessage returns is used as the row in the list's model, so the line selected
        // is the one just added.
        const int row = pane->AddMessage(1, entities.front(), QStringLiteral("a hint about a table"));
        const QModelIndex index = pane->Box()->model()->index(row, 0);
        pane->Box()->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
    } else if (name == QLatin1String("mnuSaveProjectClick")) {
        // Changes a setting so that the save has something to write.
        GetActiveProject()->GetCommonSettings().SetValue(QStringLiteral("Author"), QStringLiteral("a tester"));
    }
}

// What is selected on the main diagram while the commands are tried.
enum class TSelected { Nothing, TableAndRelationship };

void selectFor(TFormMain& w, TSelected selected, const QString& name)
{
    TBRNProject* p = GetActiveProject();
    // Without a project or a main diagram there is nothing to select on, and the function leaves
    // quietly.
    TBRNDiagram* d = p ? p->Diagrams->GetMainDiagram() : nullptr;
    if (!d)
        return;
    // An earlier command may have left another diagram active; the window is told as well, so that
    // view and project agree.
    if (p->GetActiveDiagram() != d) {
        p->Diagrams->SetActiveDiagram(d);
        w.ShowActiveDiagram();
    }
    // Clears what the command before left, so each one starts from the same state.
    d->ClearHighlight();
    d->Selection.Clear();
    if (selected == TSelected::Nothing)
        return;
    // A child table and the relationship to its parent; for "Select
    // highlighted objects" the relatives are highlighted first.
    for (int i = 0; i < d->ConnectorCount(); ++i) {
        TDGConnector* k = d->GetConnector(i);
        // A relationship of a table with itself has no second table, so the search goes on to one
        // with two ends.
        if (k->FromControl() == k->ToControl())
            continue;
        // The child is selected while the highlighting is made and deselected afterwards.
        if (name == QLatin1String("mnuSelectHighlightedClick")) {
            d->Selection.Add(k->ToControl());
            d->HighlightObjects(3, QString(), 0, QString(), {}, true, false);
            d->Selection.Clear();
        }
        d->Selection.Add(k->ToControl());
        d->Selection.Add(k);
        // The first suitable relationship is enough.
        break;
    }
}

// Gathers the commands by name, tries each in two selection states and lists the silent ones, so
// that one failure names them all. The second half covers what has no name to be found by: unnamed
// tool bar actions, plain tool buttons and the diagram bar's combo boxes.
TEST_F(HonestyTest, EveryEnabledCommandOfTheWindowDoesSomething)
{
    openSample();
    ASSERT_NE(GetActiveProject(), nullptr);
    QStringList names;
    // Separators and items that merely open a submenu do nothing themselves; unnamed actions could
    // not be found again by name.
    for (QAction* a : window->findChildren<QAction*>())
        if (!a->objectName().isEmpty() && !a->isSeparator() && !a->menu())
            names << a->objectName();
    // Names are kept instead of pointers, because a command can close the window and take its
    // actions with it.
    names.removeDuplicates();
    names.sort();

    QStringList silent;
    QStringList tried;
    // Once with nothing selected, once with a table and a relationship.
    for (const TSelected selected : {TSelected::Nothing, TSelected::TableAndRelationship})
    for (const QString& name : std::as_const(names)) {
        // The command before may have closed the window or the project, so a fresh sample is
        // opened for the next one.
        if (!window || !window->isVisible() || !GetActiveProject())
            openSample();
        // Looked up in each round, as the window may be a new one.
        QAction* action = window->findChild<QAction*>(name);
        ASSERT_NE(action, nullptr) << name.toStdString();
        // The selection has to be made before UpdateCommandState, so that the enabled state tested
        // below belongs to it.
        selectFor(*window, selected, name);
        window->UpdateCommandState();
        // The popups of the messages pane and of the trees open by the mouse.
        const bool popupItem = name.startsWith(QLatin1String("popup"));
        // Items of the popups skip the search for a place in a menu and are judged below by their
        // enabled state alone.
        if (!popupItem && !reachable(action))
            continue;
        if (popupItem && !action->isEnabled())
            continue;
        // Choosing the choice already made of an exclusive group changes nothing.
        if (action->isCheckable() && action->isChecked() && action->actionGroup() && action->actionGroup()->isExclusive())
            continue;
        if (name.startsWith(QLatin1String("putv")) || (name.startsWith(QLatin1String("pu")) && !popupItem))
            continue;  // the tree popups have a test of their own, with a node chosen
        // Comes after the tests for skipping, so only commands that are really tried alter the
        // state, and before noticeable(), so the preparation is not taken for an effect.
        prepareFor(*window, name);
        tried << name;
        // The entry says which selection was in force, as a command may be silent in just one of
        // the two.
        if (!noticeable([action] { action->trigger(); }))
            silent << name + (selected == TSelected::Nothing ? QStringLiteral(" (nothing selected)")
                                                             : QStringLiteral(" (table and relationship)"));
    }
    EXPECT_TRUE(silent.isEmpty()) << "enabled but doing nothing: " << silent.join(QStringLiteral(", ")).toStdString();
    // The road of a user is among them.
    for (const char* name : {"mnuOpenProjectClick", "mnuSaveProjectClick", "mnuCloseProjectClick",
                             "mnuGenerateDatabaseClick", "mnuCheckModelClick", "mnuObjectBrowserClick",
                             "popupClearErrorsClick", "mnuAboutClick"})
        EXPECT_TRUE(tried.contains(QString::fromLatin1(name))) << name;

    // Tool buttons of their own, the panels' buttons and the diagram bar's combos.
    openSample();
    silent.clear();
    QList<QToolButton*> buttons;
    // Buttons with a default action stand for an action and are left to the action loops; the
    // excluded name is that of Qt's own button for a tool bar too narrow for its items.
    for (QToolButton* b : window->findChildren<QToolButton*>())
        if (b->isEnabled() && b->isVisibleTo(window.get()) && !b->defaultAction() && b->objectName() != QLatin1String("qt_toolbar_ext_button"))
            buttons << b;
    // Picks up the actions the first sweep passed over because they have no name.
    for (QToolBar* bar : window->findChildren<QToolBar*>())
        for (QAction* a : bar->actions())
            if (a->objectName().isEmpty() && !a->isSeparator() && a->isEnabled() && a->isVisible())
                if (!noticeable([this, a] {
                        // The zoom buttons have something to do at any zoom but 100.
                        if (TBRNDiagram* d = GetActiveProject()->GetActiveDiagram())
                            d->SetZoom(150);
                        a->trigger();
                    }))
                    silent << bar->objectName() + QStringLiteral("/") + a->text();
    // These were collected before the tool bar actions ran.
    for (QToolButton* b : buttons)
        if (!noticeable([b] { b->click(); }))
            silent << b->objectName();
    for (QComboBox* combo : window->pDiagramName->findChildren<QComboBox*>())
        if (combo->isEnabled() && combo->count() > 1)
            if (!noticeable([combo] {
                    // Moves to the next entry and wraps round: with three entries, index 2 gives
                    // (2 + 1) % 3 = 0. At least two entries are required, so the index always
                    // changes.
                    combo->setCurrentIndex((combo->currentIndex() + 1) % combo->count());
                    // Qt sends activated only for a choice made by the user and not for
                    // setCurrentIndex, so it is sent by hand.
                    Q_EMIT combo->activated(combo->currentIndex());
                }))
                silent << combo->objectName();
    EXPECT_TRUE(silent.isEmpty()) << "enabled but doing nothing: " << silent.join(QStringLiteral(", ")).toStdString();
}

// Goes through both trees, takes one node of each kind and triggers every item the popup offers
// for it. The popup is built anew for each item by choosing the node again, as the command before
// may have rebuilt the tree.
TEST_F(HonestyTest, EveryEnabledTreePopupItemDoesSomething)
{
    openSample();
    TBRNProject* project = GetActiveProject();
    ASSERT_NE(project, nullptr);
    // Adds a label, so that there is one for the label browser to list.
    TBRNLabel* label = static_cast<TBRNLabel*>(project->Labels->AddNew(ClassOf<TBRNLabel>()));
    label->SetName(QStringLiteral("Reviewed"));
    window->BindPanels();
    TBRNBrowserCommands* commands = window->BrowserCommands;
    QStringList silent;
    int tried = 0;
    for (TBRNTreeOfObjects* tree : {static_cast<TBRNTreeOfObjects*>(window->ObjectBrowser->Tree()),
                                    static_cast<TBRNTreeOfObjects*>(window->LabelBrowser->Tree())}) {
        // Opened out fully, so that the nodes chosen later are not inside closed folders.
        tree->expandAll();
        // One node of each kind, folders and objects (the nodes are found
        // again each time: a command may rebuild the tree).
        QList<QPair<TBRNPersistent*, QString>> targets;
        QSet<QString> seen;
        for (TBRNTreeOfObjects::TNode* node : tree->AllNodes()) {
            // The key is the kind followed by 1 for a folder or 0 for an object, so a folder and
            // an object of kind 3 give 31 and 30 and are both tried.
            const QString key = QString::number(TBRNTreeOfObjects::GetNodeKind(node)) + QString::number(node->IsFolder());
            if (!seen.contains(key)) {
                seen.insert(key);
                // Remembers the object and the caption, by which focus() can find the node in a
                // rebuilt tree.
                targets.append({node->Object, TBRNTreeOfObjects::GetNodeCaption(node)});
            }
        }
        for (const auto& target : targets) {
            TBRNPersistent* object = target.first;
            const QString caption = target.second;
            // Does what a right click does: makes the node current, then has the commands prepare
            // their popup for it. Object and caption must both match.
            const auto focus = [&] {
                for (TBRNTreeOfObjects::TNode* n : tree->AllNodes())
                    if (n->Object == object && TBRNTreeOfObjects::GetNodeCaption(n) == caption) {
                        tree->setCurrentIndex(tree->TreeModel()->IndexOf(n));
                        break;
                    }
                commands->TreeMouseDown(tree);
            };
            // The items the popup offers for the node; the label items are
            // made again with every popup.
            const auto offered = [&] {
                QList<QAction*> items;
                for (QAction* a : commands->PopupTreeview->actions()) {
                    if (a->isSeparator() || !a->isVisible() || !a->isEnabled())
                        continue;
                    // A submenu is replaced by its own usable items, one level deep, as opening it
                    // is no command.
                    if (QMenu* sub = a->menu()) {
                        for (QAction* s : sub->actions())
                            if (s->isEnabled() && s->isVisible())
                                items << s;
                    } else {
                        items << a;
                    }
                }
                return items;
            };
            focus();
            // The number of items is fixed before any of them runs; it bounds the loop, while the
            // items themselves are fetched anew in each round.
            const qsizetype count = offered().size();
            for (qsizetype i = 0; i < count; ++i) {
                focus();
                const QList<QAction*> items = offered();
                // A command can leave the popup with fewer items than were counted.
                if (i >= items.size())
                    break;
                QAction* a = items[i];
                ++tried;
                const QString text = a->text();
                // "Related objects" and "In diagrams" select an object on a
                // diagram: start from no selection, as the object may be
                // selected already.
                const bool selects = a->parent() == commands->Item(QStringLiteral("putvRelatedObjects"))->menu() ||
                                     a->parent() == commands->Item(QStringLiteral("putvInDiagrams"))->menu();
                if (TBRNDiagram* d = GetActiveProject()->GetActiveDiagram(); d && selects)
                    d->Selection.Clear();
                if (!noticeable([a] { a->trigger(); }))
                    silent << a->objectName() + QStringLiteral(" (") + text + QStringLiteral(")");
                if (!GetActiveProject())
                    return;
            }
        }
    }
    // The package popup is prepared once, without choosing a node, and its items are tried in
    // turn.
    commands->PackageTreeMouseDown();
    for (QAction* a : commands->PopupPackages->actions())
        if (a->isVisible() && a->isEnabled() && !noticeable([a] { a->trigger(); }))
            silent << a->objectName();
    // Guards against a pass in which no item was offered and so none could be silent.
    EXPECT_GT(tried, 0);
    EXPECT_TRUE(silent.isEmpty()) << "enabled but doing nothing: " << silent.join(QStringLiteral(", ")).toStdString();
}

// Runs the command three times: with no file stored, with the file of the first run, and with the
// file cleared and the dialog cancelled.
TEST_F(HonestyTest, GenerateDatabaseAsksForTheScriptFileAndKeepsIt)
{
    openSample();
    TBRNProject* project = GetActiveProject();
    ASSERT_NE(project, nullptr);
    // The sample is online-shop.tvk in the same folder, so this is the name the dialog has to
    // propose.
    const QString script = dir.file(QStringLiteral("online-shop.sql"));
    // The dialog proposes a script beside the project, named after it.
    answer = [&](QDialog& d) {
        if (auto* files = qobject_cast<QFileDialog*>(&d)) {
            EXPECT_EQ(files->selectedFiles().value(0), script);
            // Accepts without touching the selection, so the path stored afterwards is the
            // proposed one.
            return int(QDialog::Accepted);
        }
        return int(QDialog::Rejected);
    };
    window->Action(QStringLiteral("mnuGenerateDatabaseClick"))->trigger();
    // value(0) gives an empty string for an empty list, so a dialog that never came is a failed
    // comparison and not a crash.
    EXPECT_EQ(dialogs.value(0), QStringLiteral("SaveScriptDialog"));
    // The file is kept under the key the generation reads, and written.
    EXPECT_EQ(project->ProjectSettings->GenDB_DBParams.GetValue(QStringLiteral("SQLCREATEFILE")), script);
    // A missing file has size 0 as well, so this covers both a file not written and an empty one.
    EXPECT_TRUE(QFileInfo(script).size() > 0);
    EXPECT_TRUE(LoadTextFile(script).contains(QStringLiteral("CREATE TABLE"), Qt::CaseInsensitive));
    // What the run keeps in the project is no change the user made.
    EXPECT_FALSE(project->HasUnsavedChanges());
    EXPECT_TRUE(window->Action(QStringLiteral("mnuViewLastGeneratedClick"))->isEnabled());

    // The second run asks no more for the file (only whether to overwrite it).
    dialogs.clear();
    services.log.clear();
    // Yes to the overwrite question, since the script of the first run is still there.
    services.yes = true;
    window->Action(QStringLiteral("mnuGenerateDatabaseClick"))->trigger();
    EXPECT_FALSE(dialogs.contains(QStringLiteral("SaveScriptDialog")));
    EXPECT_TRUE(services.log.join(QLatin1Char('\n')).contains(QStringLiteral("already exists. Overwrite?")));

    // Cancel in the file dialog of a project without a file: nothing is written.
    project->ProjectSettings->GenDB_DBParams.SetValue(QStringLiteral("SQLCREATEFILE"), QString());
    // With an empty function the runner returns Rejected for every dialog.
    answer = {};
    dialogs.clear();
    window->Action(QStringLiteral("mnuGenerateDatabaseClick"))->trigger();
    // The whole list is compared: after the cancelled file dialog no other may follow.
    EXPECT_EQ(dialogs, QStringList{QStringLiteral("SaveScriptDialog")});
    EXPECT_TRUE(project->ProjectSettings->GenDB_DBParams.GetValue(QStringLiteral("SQLCREATEFILE")).isEmpty());
}

// The target has to be chosen before the script file, it is stored for the generation alone, and
// cancelling the choice ends the command.
TEST_F(HonestyTest, GeneratingADatabaseIndependentModelAsksForItsTarget)
{
    openSample();
    TBRNProject* project = GetActiveProject();
    ASSERT_NE(project, nullptr);
    project->DataDictionary->SetDBID(TargetDatabases().GetDatabaseIndependentId());
    // The list shows names and not IDs, so the name is looked up to find the row.
    const QString sqlite = TargetDatabases().GetNameById(QStringLiteral("sqlite"));
    answer = [&](QDialog& d) {
        if (auto* select = dynamic_cast<TFormSelectTarget*>(&d)) {
            // Only real targets are offered.
            EXPECT_TRUE(select->TargetOnly());
            const QList<QListWidgetItem*> found = select->lbTargets->findItems(sqlite, Qt::MatchExactly);
            // If the name is not listed, the current row stays as it is and the check of the
            // stored DBID fails instead of the lambda crashing.
            if (!found.isEmpty())
                select->lbTargets->setCurrentItem(found.first());
            return int(QDialog::Accepted);
        }
        // Accepts the file dialog with its proposal and cancels any other dialog.
        return int(qobject_cast<QFileDialog*>(&d) ? QDialog::Accepted : QDialog::Rejected);
    };
    window->Action(QStringLiteral("mnuGenerateDatabaseClick"))->trigger();
    EXPECT_EQ(dialogs.value(0), QStringLiteral("FormSelectTarget"));
    EXPECT_EQ(dialogs.value(1), QStringLiteral("SaveScriptDialog"));
    // A reference to the live settings, read here after the run has stored its choices in them.
    const TBRNSettingsList& params = project->ProjectSettings->GenDB_DBParams;
    EXPECT_EQ(params.GetValue(QStringLiteral("DBID")), QStringLiteral("sqlite"));
    const QString script = params.GetValue(QStringLiteral("SQLCREATEFILE"));
    EXPECT_TRUE(LoadTextFile(script).contains(QStringLiteral("CREATE TABLE"), Qt::CaseInsensitive));
    // The model keeps its own target.
    EXPECT_EQ(project->DataDictionary->GetDBID(), TargetDatabases().GetDatabaseIndependentId());

    // Cancel in the target choice: nothing asked further, nothing written.
    project->ProjectSettings->GenDB_DBParams.SetValue(QStringLiteral("DBID"), QString());
    answer = {};
    dialogs.clear();
    window->Action(QStringLiteral("mnuGenerateDatabaseClick"))->trigger();
    // A single entry shows that the file dialog was not reached.
    EXPECT_EQ(dialogs, QStringList{QStringLiteral("FormSelectTarget")});
}

// The check first offers a list of targets to tick and then asks to continue for a ticked one; the
// text of that question shows which target was taken.
TEST_F(HonestyTest, CheckingADatabaseIndependentModelChecksTheTickedTargets)
{
    openSample();
    TBRNProject* project = GetActiveProject();
    ASSERT_NE(project, nullptr);
    // The sample as a database-independent model.
    project->DataDictionary->SetDBID(TargetDatabases().GetDatabaseIndependentId());
    // The target was changed behind the window's back, so the commands are brought up to date
    // before one is triggered.
    window->UpdateCommandState();
    // The question whether to continue needs a Yes for the check to go on.
    services.yes = true;
    QStringList offered;
    answer = [&](QDialog& d) {
        if (auto* list = dynamic_cast<TFormCheckBoxList*>(&d)) {
            EXPECT_EQ(list->windowTitle(), QStringLiteral("Select target DBMS's"));
            for (int i = 0; i < list->lbItems->count(); ++i) {
                // Every row is noted before the ticking, so the checks below see the full offer
                // and not just the ticked target.
                offered << list->lbItems->item(i)->text();
                if (list->lbItems->item(i)->text() == TargetDatabases().GetNameById(QStringLiteral("sqlite")))
                    list->lbItems->item(i)->setCheckState(Qt::Checked);
            }
            testsupport::saveShot(list->grab().toImage(), QStringLiteral("check-box-list.png"));
            return int(QDialog::Accepted);
        }
        return int(QDialog::Accepted);
    };
    window->Action(QStringLiteral("mnuCheckModelClick"))->trigger();
    EXPECT_TRUE(dialogs.contains(QStringLiteral("FormCheckBoxList")));
    EXPECT_FALSE(offered.isEmpty());
    // Neither the database-independent entry nor the evaluation repository may be offered as a
    // target to check against.
    EXPECT_FALSE(offered.contains(TargetDatabases().GetNameById(TargetDatabases().GetDatabaseIndependentId())));
    EXPECT_FALSE(offered.contains(TargetDatabases().GetNameById(TTargetDatabases::EvalRepositoryId)));
    const QString asked = services.log.join(QLatin1Char('\n'));
    // The expected text is built from the same name lookup as the ticked row, so the two cannot
    // differ in spelling.
    EXPECT_TRUE(asked.contains(QStringLiteral("will now be validated for target DBMS \"%1\". Continue?")
                                   .arg(TargetDatabases().GetNameById(QStringLiteral("sqlite")))))
        << asked.toStdString();
}

// Every node of both trees stands for an object that is alive, and shows its
// current name.
void expectTreesCurrent(TFormMain& w, const char* step)
{
    TBRNProject* p = GetActiveProject();
    // In a helper ASSERT leaves only the helper; the calling test goes on to its next step.
    ASSERT_NE(p, nullptr) << step;
    // Holds the addresses of all objects that exist now, gathered from the project and never from
    // the trees, so a stale node cannot vouch for itself.
    QSet<const TBRNPersistent*> alive;
    TBRNDataDictionary& dd = *p->DataDictionary;
    for (int i = 0; i < dd.Count(); ++i) {
        TBRNNamedObject* o = dd.GetObject(i);
        alive.insert(o);
        // Columns, indexes and triggers belong to their table and are not met by the outer loop;
        // the casts bring the three lists to one base type for the loop.
        if (auto* e = dynamic_cast<TBRNEntity*>(o))
            for (const TBRNNamedObjectsList* parts : {static_cast<const TBRNNamedObjectsList*>(&e->Attributes),
                                                      static_cast<const TBRNNamedObjectsList*>(&e->Indexes),
                                                      static_cast<const TBRNNamedObjectsList*>(&e->Triggers)})
                for (int j = 0; j < parts->Count(); ++j)
                    alive.insert(parts->GetObject(j));
    }
    for (int i = 0; i < p->Labels->Count(); ++i)
        alive.insert(p->Labels->GetObject(i));
    for (TBRNDiagram* d : p->Diagrams->Items()) {
        // Each tree has its own object to stand for a diagram, so both are entered for every
        // diagram.
        alive.insert(w.ObjectBrowser->Tree()->DiagramObject(d));
        alive.insert(w.LabelBrowser->Tree()->DiagramObject(d));
    }
    int checked = 0;
    for (TBRNTreeOfObjects* tree : {static_cast<TBRNTreeOfObjects*>(w.ObjectBrowser->Tree()),
                                    static_cast<TBRNTreeOfObjects*>(w.LabelBrowser->Tree())}) {
        for (TBRNTreeOfObjects::TNode* node : tree->AllNodes()) {
            // Folders, and nodes without an object, have nothing that could be gone.
            if (node->IsFolder() || !node->Object)
                continue;
            // Has to come before the cast below: a deleted object may be compared by address but
            // must not be read, and ASSERT leaves before that happens.
            ASSERT_TRUE(alive.contains(node->Object)) << step << ": a node of an object that is gone";
            if (auto* named = dynamic_cast<TBRNNamedObject*>(node->Object))
                EXPECT_TRUE(tree->ShownText(node).contains(named->GetName())) << step;
            ++checked;
        }
    }
    // An empty tree would pass the loop without a single comparison.
    EXPECT_GT(checked, 0) << step;
}

// Makes one change after another and checks both trees after each, with the step's name in any
// failure. Changes come through the window's commands as well as straight from the project's
// objects, so the browsers must follow the project and not just the menu.
TEST_F(HonestyTest, BrowsersFollowEveryProjectEvent)
{
    TFormMain& w = openSample();
    TBRNProject* project = GetActiveProject();
    ASSERT_NE(project, nullptr);
    TBRNDataDictionary& dd = *project->DataDictionary;
    // A sequence, which a target without sequences does not keep.
    dd.AddNew(ClassOf<TBRNSequence>())->SetName(QStringLiteral("seq_orders"));
    expectTreesCurrent(w, "sequence added");

    // Switch to a target without sequences, then check the model.
    const QString mysql = TargetDatabases().GetNameById(QStringLiteral("mysql8"));
    answer = [&](QDialog& d) {
        if (auto* select = dynamic_cast<TFormSelectTarget*>(&d)) {
            const QList<QListWidgetItem*> found = select->lbTargets->findItems(mysql, Qt::MatchExactly);
            if (!found.isEmpty())
                select->lbTargets->setCurrentItem(found.first());
            return int(QDialog::Accepted);
        }
        return int(QDialog::Accepted);
    };
    w.Action(QStringLiteral("mnuSwitchTargetDatabaseClick"))->trigger();
    // Stops here if the switch failed, as the later steps are meant for a model that has been
    // converted.
    ASSERT_EQ(dd.GetDBID(), QStringLiteral("mysql8"));
    expectTreesCurrent(w, "target switched");
    w.Action(QStringLiteral("mnuCheckModelClick"))->trigger();
    expectTreesCurrent(w, "model checked");

    // Deletes, renames and additions through the project's own API.
    TBRNEntity* first = nullptr;
    TBRNEntity* second = nullptr;
    // Stores the first table in first and the next one in second, and stops once second is set;
    // other objects are passed over.
    for (int i = 0; i < dd.Count() && !second; ++i)
        if (auto* e = dynamic_cast<TBRNEntity*>(dd.GetObject(i)))
            (first ? second : first) = e;
    ASSERT_NE(second, nullptr);
    // Copied before the deletion, because first must not be read after it.
    const QString goneID = first->ID;
    // A line about the table to be deleted; the loop below expects it to leave the pane together
    // with the table.
    w.MessagesList->MessagesPanel()->AddMessage(2, first, QStringLiteral("about the entity that goes"));
    dd.Delete(first);
    expectTreesCurrent(w, "entity deleted");
    for (const TBRNMessage& m : w.MessagesList->MessagesPanel()->Messages())
        EXPECT_NE(m.ObjectID, goneID);
    second->SetName(QStringLiteral("renamed_table"));
    expectTreesCurrent(w, "entity renamed");
    // Needs at least one column; with exactly one, the renamed column is also the one deleted.
    if (second->Attributes.Count() > 0) {
        second->Attributes.GetObject(0)->SetName(QStringLiteral("renamed_column"));
        second->Attributes.Delete(second->Attributes.GetObject(second->Attributes.Count() - 1));
        expectTreesCurrent(w, "column renamed and deleted");
    }
    // Adds the table to the model and to the active diagram at 50, 50, the way a user draws one.
    auto* added = project->AddNewObject(ClassOf<TBRNEntity>(), project->GetActiveDiagram(), 50, 50);
    ASSERT_NE(added, nullptr);
    added->SetName(QStringLiteral("added_table"));
    expectTreesCurrent(w, "entity added");
    EXPECT_NE(w.ObjectBrowser->Tree()->FindObjectNode(added), nullptr);
    TBRNDiagram* extra = project->Diagrams->AddDiagram();
    extra->SetDiagramName(QStringLiteral("Extra"));
    expectTreesCurrent(w, "diagram renamed");
    expectTreesCurrent(w, "diagram added");
    project->Diagrams->SetActiveDiagram(extra);
    expectTreesCurrent(w, "diagram made active");
    // The diagram released is the active one, the harder case: the window has to move to another.
    // extra must not be used after this.
    extra->Release();
    expectTreesCurrent(w, "diagram deleted");
    ASSERT_NE(w.ActiveView(), nullptr);
    // Both sides are compared as the same base type, and the view must show whichever diagram the
    // project has now made active.
    EXPECT_EQ(w.ActiveView()->Panel(), static_cast<TDGPanel*>(project->GetActiveDiagram()));
    testsupport::saveShot(w.grab().toImage(), QStringLiteral("main-window-after-events.png"));
}

// Uses one table without columns as the marker: its ID must turn up in the pane after a check, and
// again after the steps that follow a load.
TEST_F(HonestyTest, FindingsOfAModelCheckAndLoadMessagesReachTheMessagesPane)
{
    TFormMain& w = openSample();
    TBRNProject* project = GetActiveProject();
    ASSERT_NE(project, nullptr);
    // A table without columns is a finding of the check.
    auto* empty = project->AddNewObject(ClassOf<TBRNEntity>(), project->GetActiveDiagram(), 10, 10);
    ASSERT_NE(empty, nullptr);
    empty->SetName(QStringLiteral("no_columns"));
    w.dockMessages->hide();
    // A line from before the check, which tells an emptied pane from one that was merely added to.
    w.MessagesList->MessagesPanel()->AddMessage(3, QString(), QString(), QStringLiteral("an old line"));
    w.Action(QStringLiteral("mnuCheckModelClick"))->trigger();
    // A reference to the pane's own list, taken after the check has filled it.
    const QVector<TBRNMessage>& lines = w.MessagesList->MessagesPanel()->Messages();
    ASSERT_FALSE(lines.isEmpty());
    // The pane was emptied first, and the findings name their objects.
    for (const TBRNMessage& m : lines)
        EXPECT_NE(m.Text, QStringLiteral("an old line"));
    bool aboutTheTable = false;
    // Looks for the table by ID, so the wording of the finding is free to change.
    for (const TBRNMessage& m : lines)
        aboutTheTable = aboutTheTable || m.ObjectID == empty->ID;
    EXPECT_TRUE(aboutTheTable);
    EXPECT_TRUE(w.dockMessages->isVisible());
    QMenu* edit = w.Menu(QStringLiteral("mnuModel"));
    edit->popup(w.mapToGlobal(QPoint(300, 30)));
    // Lets the menu appear and paint itself before both pictures are taken.
    QCoreApplication::processEvents();
    testsupport::saveShot(w.grab().toImage(), QStringLiteral("main-window-model-check.png"));
    testsupport::saveShot(edit->grab().toImage(), QStringLiteral("main-window-model-menu.png"));
    edit->hide();

    // The messages of the model while it adapts after an open reach it too.
    w.MessagesList->MessagesPanel()->Clear();
    // Called directly on the open project, with no file read; the pane was cleared just before, so
    // a line found now comes from this call.
    w.Road()->AfterLoad(project);
    bool reported = false;
    for (const TBRNMessage& m : w.MessagesList->MessagesPanel()->Messages())
        reported = reported || m.ObjectID == empty->ID;
    EXPECT_TRUE(reported);
}

// Closes once untouched and once after a rename; the log is emptied before each close, so it holds
// nothing but what that close asked.
TEST_F(HonestyTest, TheSaveQuestionComesOnlyAfterAChange)
{
    TFormMain& w = openSample();
    EXPECT_FALSE(GetActiveProject()->HasUnsavedChanges());
    services.log.clear();
    w.Action(QStringLiteral("mnuCloseProjectClick"))->trigger();
    EXPECT_EQ(GetActiveProject(), nullptr);
    // Printing the log in a failure shows which question came uncalled for.
    EXPECT_TRUE(services.log.isEmpty()) << services.log.join(QLatin1Char('\n')).toStdString();

    openSample();
    // One renamed object, changed directly and not by a command, is enough to make the project
    // unsaved.
    GetActiveProject()->DataDictionary->GetObject(0)->SetName(QStringLiteral("changed_name"));
    services.log.clear();
    window->Action(QStringLiteral("mnuCloseProjectClick"))->trigger();
    // Cancel keeps it open.
    EXPECT_NE(GetActiveProject(), nullptr);
    // services.yes is still false, so AskYesNoCancel answered 2; the question names the project by
    // its full path.
    EXPECT_EQ(services.log, QStringList{QStringLiteral("ask3: Save changes to project \"") + sample +
                                        QStringLiteral("\" ?")});
}

} // namespace
