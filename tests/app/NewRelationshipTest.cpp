// "New relationship..." in the real main window: the dialog lists the tables
// of the active diagram, refuses a missing end, and the relationship it names
// is kept only when its editor is confirmed.
#include "MainWindowFixture.h"

#include "app/BrowserCommands.h"
#include "app/frmNewObjectBrowser.h"
#include "editors/frmNewRelationship.h"
#include "model/ObjectKinds.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zRelationship.h"
#include "project/BRNUndo.h"
#include "ui/zTreeOfObjects.h"

#include <QComboBox>
#include <QDir>

namespace {

class NewRelationshipTest : public TMainWindowFixture {
protected:
    // Counts in the data dictionary, so a relationship left in the model is noticed even if the
    // diagram does not show it.
    int relationships() const
    {
        QList<TBRNNamedObject*> list;
        project->DataDictionary->GetRelationships(list);
        return int(list.size());
    }
    // A failed assertion in here leaves just this method, not the calling test. The dialogs are
    // answered while trigger() runs; processing events afterwards lets queued updates finish
    // before the caller compares.
    void trigger()
    {
        QAction* a = window->Action(QStringLiteral("mnuNewRelationshipClick"));
        ASSERT_NE(a, nullptr);
        ASSERT_TRUE(a->isEnabled());
        a->trigger();
        QCoreApplication::processEvents();
    }
    // Filled by the dialog answer and read after trigger() returns. It grows with each run, so a
    // test that triggers twice has to clear it in between.
    QStringList refusals;
    QStringList shownItems;
};

TEST_F(NewRelationshipTest, TheDialogRefusesAMissingEndAndTheEditorDecidesWhetherTheRelationshipStays)
{
    ASSERT_TRUE(project && diagram);
    const QString before = ModelText();
    const int count = relationships();
    // The answer below holds this by reference, so changing it later changes how the next editor
    // is answered without a new handler.
    bool editorAnswer = false;
    answer = [&](QDialog& d) {
        auto* form = dynamic_cast<TFormNewRelationship*>(&d);
        // The naming dialog is followed by the relationship's editor, and both come through this
        // handler. Whatever is not the naming dialog is taken as the editor.
        if (!form)
            return editorAnswer ? int(QDialog::Accepted) : int(QDialog::Rejected);
        // A picture is saved just when the variable names a folder that can be made; otherwise the
        // test runs without one.
        const QString shots = qEnvironmentVariable("TARVIK_UI_SHOTS");
        if (!shots.isEmpty() && QDir().mkpath(shots))
            form->grab().save(shots + QStringLiteral("/new-relationship.png"));
        EXPECT_EQ(form->cbParent->currentIndex(), -1);
        EXPECT_EQ(form->cbChild->currentIndex(), -1);
        // The handler runs once for each trigger, and without this the second run would append the
        // names again.
        shownItems.clear();
        for (int i = 0; i < form->cbParent->count(); ++i)
            shownItems << form->cbParent->itemText(i);
        // Nothing chosen, then only a parent: refused, the dialog stays.
        form->accept();
        refusals << form->LastErrorMessage;
        form->cbParent->setCurrentIndex(0);
        form->accept();
        refusals << form->LastErrorMessage;
        // Two refusals must not have left an accepted result behind, or the value returned below
        // would prove nothing.
        EXPECT_NE(form->result(), int(QDialog::Accepted));
        // With the parent at entry 0 and the child at entry 1 both ends are chosen, so this accept
        // goes through and the editor follows.
        form->cbChild->setCurrentIndex(1);
        form->accept();
        return form->result();
    };

    // The editor cancelled: nothing stays, nothing is recorded.
    trigger();
    EXPECT_EQ(refusals, (QStringList{QStringLiteral("Parent entity is required."),
                                     QStringLiteral("Child entity is required.")}));
    // The expected order is made from the shown names themselves, ignoring case, so the test does
    // not depend on the sample's table names.
    QStringList sorted = shownItems;
    std::sort(sorted.begin(), sorted.end(),
              [](const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive) < 0; });
    EXPECT_EQ(shownItems, sorted);
    // The right order could still hide a missing table, so the number is compared with the
    // diagram's entities too.
    EXPECT_EQ(shownItems.size(), EntitiesOnDiagram(diagram).size());
    EXPECT_EQ(relationships(), count);
    // Equal counts would miss a change to another object, so the text of the whole model is
    // compared as well.
    EXPECT_EQ(ModelText(), before);

    // The editor confirmed: one relationship, one action that undo takes back.
    editorAnswer = true;
    refusals.clear();
    trigger();
    EXPECT_EQ(relationships(), count + 1);
    // This has to stop the test on an empty list, as the next line reads the first action.
    ASSERT_GT(window->UndoList()->Count(), 0);
    EXPECT_EQ(window->UndoList()->GetAction(0)->Caption, QStringLiteral("add relationship"));
    window->Action(QStringLiteral("mnuUndoClick"))->trigger();
    EXPECT_EQ(relationships(), count);
}

// "New..." on the object browser's relationships folder opens the same dialog.
TEST_F(NewRelationshipTest, NewOnTheBrowsersRelationshipsFolderOpensTheDialog)
{
    ASSERT_TRUE(project && diagram);
    // The browser must be bound to the open project before its tree has nodes to search.
    window->BindPanels();
    auto* tree = static_cast<TBRNTreeOfObjects*>(window->ObjectBrowser->Tree());
    tree->expandAll();
    TBRNTreeOfObjects::TNode* folder = nullptr;
    for (TBRNTreeOfObjects::TNode* n : tree->AllNodes())
        if (n->IsFolder() && TBRNTreeOfObjects::GetNodeKind(n) == okRelationship) {
            folder = n;
            break;
        }
    ASSERT_NE(folder, nullptr);
    tree->setCurrentIndex(tree->TreeModel()->IndexOf(folder));
    TBRNBrowserCommands* commands = window->BrowserCommands;
    // The commands take their context from the tree's current node. It is therefore selected
    // first, then reported by the mouse call, and only then is the menu item's state read.
    commands->TreeMouseDown(tree);
    QAction* item = commands->Item(QStringLiteral("putvNew"));
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled());
    bool shown = false;
    answer = [&](QDialog& d) {
        if (dynamic_cast<TFormNewRelationship*>(&d))
            shown = true;
        // Rejecting ends the command at the naming dialog, so the model text must stay as it was.
        return int(QDialog::Rejected);
    };
    const QString before = ModelText();
    item->trigger();
    QCoreApplication::processEvents();
    EXPECT_TRUE(shown);
    EXPECT_EQ(ModelText(), before);
}

} // namespace
