// The menu commands through the real main window, offscreen: new diagrams
// and their undo, "&Delete" by the focused control, selecting by a filter
// through its dialog, the messages pane's popup (clearing, saving, printing),
// and switching the target.
#include "app/TFormMain.h"
#include "app/BrowserSupport.h"
#include "app/core/AppDialogs.h"
#include "app/core/AppOptions.h"
#include "app/core/AppStartup.h"
#include "app/core/MenuCommands.h"
#include "app/core/UpdateCheck.h"
#include "app/frmNewMessagesList.h"
#include "app/frmNewObjectBrowser.h"
#include "compare/frmDefineIncludeAndExcludeFilter.h"
#include "diagram/DGPanelView.h"
#include "diagram/core/zDiagram.h"
#include "editors/frmSelectTarget.h"
#include "foundation/FileUtils.h"
#include "foundation/ObjectIds.h"
#include "foundation/RegistryStore.h"
#include "foundation/Services.h"
#include "model/TargetDatabases.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "project/BRNProject.h"
#include "project/BRNUndo.h"
#include "support/TestSupport.h"
#include "ui/BRNMessagesPanel.h"
#include "ui/DialogRunner.h"
#include "ui/UIServices.h"
#include "ui/brennholtctrls.h"
#include "ui/frmDialog.h"
#include "ui/frmPickList.h"
#include "ui/zTreeOfObjects.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>

#include "MainWindowFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Drives actions of the real main window by name and checks what they leave behind: the model
// text, the undo list, the selection, log lines and written files. Each test opens the sample
// first, then triggers an action; a dialog raised on the way is handed to the inherited answer
// callback, so that callback has to be set before the trigger. Undo is checked by comparing the
// model text with a copy taken before the action. Pictures are saved only when TARVIK_UI_SHOTS
// names a folder that exists or can be made.
void menuwin_Shot(QWidget& widget, const char* name)
{
    const QString dir = qEnvironmentVariable("TARVIK_UI_SHOTS");
    if (!dir.isEmpty() && QDir().mkpath(dir))
        widget.grab().save(dir + QStringLiteral("/") + QLatin1String(name) + QStringLiteral(".png"));
}

// The fixture's dialog registration and its opening of the sample are both switched off, so each
// test calls openSample itself, and the test that needs the diagram properties dialog assigns its
// own function for it.
class MenuWindowTest : public TMainWindowFixture {
protected:
    bool RegistersDialogs() const override { return false; }
    bool OpensSampleOnSetUp() const override { return false; }

    TFormMain& openSample() { return OpenSample(); }
    // A failed assertion in here leaves only this helper, not the calling test, which runs on and
    // checks its results without the action having happened.
    void trigger(const char* name)
    {
        QAction* a = window->Action(QString::fromLatin1(name));
        ASSERT_NE(a, nullptr) << name;
        // Triggering a disabled action does nothing in Qt, so without this check a disabled
        // command would show up only as a puzzling failure later on.
        ASSERT_TRUE(a->isEnabled()) << name;
        a->trigger();
        // Work that the command posted to the event loop is carried out before the test looks at
        // the result.
        QCoreApplication::processEvents();
    }
    QString text() const { return ModelText(); }
    // Two tables of the main diagram selected.
    TBRNDiagram* selectTwoTables()
    {
        TBRNProject* p = GetActiveProject();
        TBRNDiagram* d = p->Diagrams->GetMainDiagram();
        // The main diagram is made active and shown before anything is selected, so that commands
        // working on the active diagram meet this selection.
        p->Diagrams->SetActiveDiagram(d);
        window->ShowActiveDiagram();
        d->Selection.Clear();
        // Controls that stand for something other than a table are skipped. The loop ends at two
        // tables or at the last control, so a diagram with fewer tables gives a smaller selection.
        for (int i = 0; i < d->ControlCount() && d->Selection.Count() < 2; ++i)
            if (dynamic_cast<TBRNEntity*>(d->GetControl(i)->ModelObject()))
                d->Selection.Add(d->GetControl(i));
        return d;
    }
    QString newestCaption() const
    {
        TBRNUndoList* u = window->UndoList();
        // The newest action has index 0. An empty list gives an empty string instead of asking for
        // an action that is not there.
        return u->Count() ? u->GetAction(0)->Caption : QString();
    }

};

TEST_F(MenuWindowTest, NewSubdiagramIsKeptOnOKAndGoneOnCancel)
{
    TFormMain& w = openSample();
    TBRNProject* p = GetActiveProject();
    const QString before = text();
    const int count = p->Diagrams->Count();
    // Captured by reference, so setting it to false further down turns the same function from OK
    // into Cancel.
    bool ok = true;
    AppDialogs().EditDiagramProperties = [&](TBRNDiagram* d, int page) {
        EXPECT_EQ(page, 0);
        // The name is set on Cancel as well, so the last text comparison also shows that an edit
        // made before cancelling leaves no trace.
        d->SetDiagramName(QStringLiteral("Shipping"));
        return ok;
    };
    trigger("mnuNewDiagramClick");
    ASSERT_EQ(p->Diagrams->Count(), count + 1);
    TBRNDiagram* made = p->GetActiveDiagram();
    EXPECT_EQ(made->Name(), QStringLiteral("Shipping"));
    EXPECT_EQ(newestCaption(), QStringLiteral("add diagram"));
    // The browser shows it.
    TBRNTreeOfObjects* tree = w.ObjectBrowser->Tree();
    const TBRNTreeOfObjects::TNode* current = tree->TreeModel()->Node(tree->currentIndex());
    ASSERT_NE(current, nullptr);
    // The tree's current node has to lead to the very diagram just made, not merely to one with
    // the same name.
    EXPECT_EQ(TBRNDiagramItems::DiagramOf(current->Object, p->Diagrams.get()), made);
    trigger("mnuUndoClick");
    EXPECT_EQ(p->Diagrams->Count(), count);
    EXPECT_EQ(text(), before);

    // Cancel: neither the diagram nor its action.
    ok = false;
    // Counted after the undo, so the cancelled command is measured against the list as the undo
    // left it.
    const int actions = w.UndoList()->Count();
    trigger("mnuNewDiagramClick");
    EXPECT_EQ(p->Diagrams->Count(), count);
    EXPECT_EQ(w.UndoList()->Count(), actions);
    EXPECT_EQ(text(), before);
}

TEST_F(MenuWindowTest, NewDiagramFromSelectionIsOneActionUndoneByteForByte)
{
    TFormMain& w = openSample();
    TBRNProject* p = GetActiveProject();
    selectTwoTables();
    // Taken after the two tables are selected, so whatever that step changes belongs to the
    // baseline and only the command itself has to be undone.
    const QString before = text();
    trigger("mnuNewDiagramFromSelectionClick");
    TBRNDiagram* made = p->GetActiveDiagram();
    ASSERT_FALSE(made->IsMainDiagram);
    EXPECT_EQ(made->ControlCount(), 2);
    // Wherever the two tables stand on the main diagram, the objects of the new one begin 10 from
    // its left and 10 from its top.
    EXPECT_EQ(made->GetObjectsLeft(false), 10);
    EXPECT_EQ(made->GetObjectsTop(false), 10);
    EXPECT_EQ(newestCaption(), QStringLiteral("add diagram from selection"));
    EXPECT_EQ(w.ActiveView()->Panel(), made);
    menuwin_Shot(w, "new-diagram-from-selection");
    trigger("mnuUndoClick");
    EXPECT_EQ(text(), before);
}

TEST_F(MenuWindowTest, DeleteActsOnTheFocusedControl)
{
    TFormMain& w = openSample();
    // Qt reports a focus widget only within the active window, and offscreen no user activates
    // one, so the focus checks below depend on this call.
    QApplication::setActiveWindow(&w);
    TBRNProject* p = GetActiveProject();
    TBRNDiagram* d = selectTwoTables();
    const QString before = text();
    // The browser's filter box: a character of the filter.
    QLineEdit* filter = w.ObjectBrowser->FilterEdit();
    filter->setFocus();
    filter->setText(QStringLiteral("ord"));
    // Setting the text leaves the cursor at its end, where Delete has nothing to remove. At
    // position 0 it takes the "o", and "ord" becomes "rd".
    filter->setCursorPosition(0);
    ASSERT_EQ(QApplication::focusWidget(), filter);
    trigger("mnuDeleteClick");
    EXPECT_EQ(filter->text(), QStringLiteral("rd"));
    EXPECT_EQ(text(), before);
    // The two tables were selected all along, so an unchanged selection and model show that the
    // command went to the text box alone.
    EXPECT_EQ(d->Selection.Count(), 2);
    // Otherwise the filter "rd" would still be in force when the tree is searched for a table's
    // node below.
    w.ObjectBrowser->ResetFilter();

    // The diagram: its selection, as one action.
    const int controls = d->ControlCount();
    w.ActiveView()->setFocus();
    services.yes = true;
    // With confirmation off and the services answering yes, the deletion does not hinge on a
    // question.
    AppOptions().ConfirmDeletions = false;
    trigger("mnuDeleteClick");
    EXPECT_EQ(newestCaption(), QStringLiteral("delete object(s)"));
    // Only fewer controls are asked for, not exactly two fewer, so relationship lines that go
    // along with their tables do not upset the check.
    EXPECT_LT(d->ControlCount(), controls);
    trigger("mnuUndoClick");
    EXPECT_EQ(d->ControlCount(), controls);

    // The object browser's tree: the object of its current node.
    QList<TBRNNamedObject*> entities;
    p->DataDictionary->GetEntities(entities);
    TBRNNamedObject* table = entities.front();
    TBRNTreeOfObjects* tree = w.ObjectBrowser->Tree();
    TBRNTreeOfObjects::TNode* node = tree->FindObjectNode(table);
    ASSERT_NE(node, nullptr);
    tree->setFocus();
    tree->setCurrentIndex(tree->TreeModel()->IndexOf(node));
    // The ID is copied first because the table object can't be relied on once it has been deleted.
    const QString id = table->ID;
    trigger("mnuDeleteClick");
    EXPECT_EQ(p->DataDictionary->FindByID(id), nullptr);
}

TEST_F(MenuWindowTest, SelectUsingAFilterThroughItsDialog)
{
    TFormMain& w = openSample();
    TBRNDiagram* d = selectTwoTables();
    QList<TBRNNamedObject*> entities;
    GetActiveProject()->DataDictionary->GetEntities(entities);
    const QString name = entities.back()->GetName();
    // One callback serves both dialogs of the command: the filter form gets the full name of a
    // table, the question box gives its own default, and any other dialog is rejected.
    answer = [&](QDialog& dialog) {
        if (auto* form = dynamic_cast<TFormDefineIncludeAndExcludeFilter*>(&dialog)) {
            form->cbIncludeFilter->setEditText(name);
            form->done(QDialog::Accepted);
            return form->result();
        }
        if (auto* box = dynamic_cast<TFormDialog*>(&dialog))
            return box->DefaultResult();
        return int(QDialog::Rejected);
    };
    // The keep-or-clear question is answered with its default: clear.
    trigger("mnuSelectUsingFilterClick");
    EXPECT_TRUE(dialogs.contains(QStringLiteral("FormDefineIncludeAndExcludeFilter")));
    // Two tables were selected before. Had they been kept, at least two would be selected now, so
    // a count of one proves both the clearing and the filter.
    ASSERT_EQ(d->Selection.Count(), 1);
    EXPECT_EQ(d->Selection.Items().front()->ModelObject()->GetName(), name);
    // The filter text is also remembered in the project's settings, under the key of the include
    // filter.
    EXPECT_EQ(GetActiveProject()->ProjectSettings->StoredFilters.GetValue(
                  QString::fromLatin1(SelectIncludeFilterKey)),
              name);
    // The pick list of "Entities..." with its caption.
    QString caption;
    // Used for the next three commands: each shows its pick list, leaves its title in caption and
    // is cancelled, so the model stays as it is.
    answer = [&](QDialog& dialog) {
        caption = dialog.windowTitle();
        return int(QDialog::Rejected);
    };
    trigger("mnuEntitiesClick");
    EXPECT_EQ(caption, QStringLiteral("Available Entities"));
    trigger("mnuDeleteentityClick");
    EXPECT_EQ(caption, QStringLiteral("Select Entity to delete"));
    trigger("mnuDiagramsClick");
    EXPECT_EQ(caption, QStringLiteral("Select a diagram"));
    // "Delete subdiagram..." starts at the active diagram; the main one is refused.
    QString preselected;
    answer = [&](QDialog& dialog) {
        caption = dialog.windowTitle();
        if (auto* pick = dynamic_cast<TFormPickList*>(&dialog))
            preselected = pick->Choice();
        return int(QDialog::Accepted);
    };
    // Emptied so that the whole log can be compared with the single expected error.
    services.log.clear();
    trigger("mnuDeleteDiagramClick");
    EXPECT_EQ(caption, QStringLiteral("Select Diagram to delete"));
    EXPECT_EQ(preselected, GetActiveDiagram()->Name());
    EXPECT_EQ(services.log, QStringList{QStringLiteral("error: You can not delete the main diagram.")});
    (void)w;
}

TEST_F(MenuWindowTest, MessagesPaneClearsSavesAndPrints)
{
    TFormMain& w = openSample();
    TBRNMessagesPanel* pane = w.MessagesList->MessagesPanel();
    pane->Clear();
    // One line of each kind from 0 to 3. Clearing the search results removes kind 0, so three of
    // the four remain.
    for (int kind = 0; kind <= 3; ++kind)
        pane->AddMessage(kind, QString(), QString(), QStringLiteral("line of kind %1").arg(kind));
    trigger("popupClearSearchResultsClick");
    ASSERT_EQ(pane->Messages().size(), 3);
    for (const TBRNMessage& m : pane->Messages())
        EXPECT_NE(m.Kind, 0);

    // Save to file: the lines, written whole.
    const QString saved = dir.file(QStringLiteral("messages.txt"));
    answer = [&](QDialog& d) {
        if (auto* files = dynamic_cast<QFileDialog*>(&d)) {
            // Typed into the dialog's name box, as a user does.
            if (auto* edit = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                edit->setText(saved);
            return int(QDialog::Accepted);
        }
        return int(QDialog::Rejected);
    };
    trigger("popupMesSaveToFileClick");
    EXPECT_EQ(dialogs.last(), QStringLiteral("SaveDialog")) << services.log.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(QFileInfo::exists(saved)) << QDir(dir.path()).entryList().join(QLatin1Char(' ')).toStdString()
                                          << services.log.join(QLatin1Char('\n')).toStdString();
    QStringList lines;
    for (const TBRNMessage& m : pane->Messages())
        lines << m.Line;
    // Each line ends with CR LF, the last one included, so three messages give three line ends.
    EXPECT_EQ(LoadPlainTextFile(saved), lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    EXPECT_FALSE(QFileInfo::exists(saved + QStringLiteral(".tmp")));

    // Print: one PDF document.
    const QString pdf = dir.file(QStringLiteral("messages.pdf"));
    answer = [&](QDialog& d) {
        if (auto* print = dynamic_cast<QPrintDialog*>(&d)) {
            // The printer is redirected to a PDF file before the dialog is accepted, so no real
            // printer is needed.
            print->printer()->setOutputFormat(QPrinter::PdfFormat);
            print->printer()->setOutputFileName(pdf);
            return int(QDialog::Accepted);
        }
        return int(QDialog::Rejected);
    };
    trigger("popupMesPrint1Click");
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    // The character after "/Page" is part of each pattern, which keeps the page tree's "/Type
    // /Pages" entry out of the count.
    EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page "), 1);

    // "View object" on a line about a table selects it on the diagram.
    QList<TBRNNamedObject*> entities;
    GetActiveProject()->DataDictionary->GetEntities(entities);
    const int row = pane->AddMessage(1, entities.front(), QStringLiteral("a hint"));
    pane->Box()->selectionModel()->select(pane->Box()->model()->index(row, 0), QItemSelectionModel::ClearAndSelect);
    GetActiveProject()->Diagrams->SetActiveDiagram(GetActiveProject()->Diagrams->GetMainDiagram());
    w.ShowActiveDiagram();
    trigger("popupViewObjectClick");
    TBRNDiagram* d = GetActiveDiagram();
    ASSERT_EQ(d->Selection.Count(), 1);
    EXPECT_EQ(d->Selection.Items().front()->ModelObject(), entities.front());
    // A click on a line does the same without the editor.
    d->Selection.Clear();
    // Checked before the handler is called directly with the list box, as no real click takes
    // place here.
    ASSERT_TRUE(pane->OnMessageClick);
    pane->OnMessageClick(pane->Box());
    EXPECT_EQ(d->Selection.Count(), 1);

    // The popup opens on the pane.
    Q_EMIT pane->Box()->customContextMenuRequested(QPoint(20, 10));
    QCoreApplication::processEvents();
    QMenu* popup = w.Menu(QStringLiteral("PopupMessagesList"));
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_TRUE(w.Action(QStringLiteral("popupMesSaveToFileClick"))->isEnabled());
    menuwin_Shot(*popup, "messages-popup");
    popup->hide();
}

TEST_F(MenuWindowTest, SwitchingTheTargetEmptiesTheUndoHistory)
{
    TFormMain& w = openSample();
    selectTwoTables();
    trigger("mnuNewDiagramFromSelectionClick");
    // The history must hold something first, or finding it empty at the end would prove nothing.
    ASSERT_GT(w.UndoList()->Count(), 0);
    const QString mysql = TargetDatabases().GetNameById(QStringLiteral("mysql8"));
    // Cancelled: the history stays.
    trigger("mnuSwitchTargetDatabaseClick");
    EXPECT_GT(w.UndoList()->Count(), 0);
    answer = [&](QDialog& d) {
        if (auto* select = dynamic_cast<TFormSelectTarget*>(&d)) {
            // The list shows names, not IDs, so the name looked up for "mysql8" is searched for.
            // If it is not listed, the current item stays and the check of the database ID after
            // the switch fails.
            const QList<QListWidgetItem*> found = select->lbTargets->findItems(mysql, Qt::MatchExactly);
            if (!found.isEmpty())
                select->lbTargets->setCurrentItem(found.first());
        }
        return int(QDialog::Accepted);
    };
    trigger("mnuSwitchTargetDatabaseClick");
    ASSERT_EQ(GetActiveProject()->DataDictionary->GetDBID(), QStringLiteral("mysql8"));
    EXPECT_EQ(w.UndoList()->Count(), 0);
    // An empty history also has to reach the menu, where the undo command becomes disabled.
    EXPECT_FALSE(w.Action(QStringLiteral("mnuUndoClick"))->isEnabled());
}

} // namespace
