// The entity editor's child pages driven offscreen: the row commands of the
// columns grid change the table's column list as the user asked (and nothing
// else), a package's columns go together only after Yes, refused names keep
// the editor open unless Cancel is active, index columns are picked from the
// columns not yet in the index, and a unique constraint's columns are chosen
// with the attributes selector.
#include "editors/frmEntityPages.h"
#include "editors/frmSelectFromStringList.h"
#include "editors/zAttributesSelector.h"
#include "foundation/Services.h"
#include "model/zConstraint.h"
#include "model/zIndex.h"
#include "model/zTrigger.h"
#include "model/zUserDefinedProperty.h"
#include "ui/zUserDefinedPropertiesEditor.h"
#include "editors/zCodePanel.h"
#include "editors/zEditor.h"
#include "project/ProjectFixture.h"
#include "ui/DialogRunner.h"
#include "ui/zGrid.h"
#include "ui/zGridEditors.h"
#include "ui/zPropertiesEditor.h"

#include <QApplication>
#include <QFocusEvent>
#include <QPlainTextEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace {

// Collects error messages in a list instead of showing them, so a test can prove that nothing was
// said by comparing the list with an empty one.
class pages_Services : public TUserServices {
public:
    QStringList errors;
    int ShowErrorMessage(const QString& text) override
    {
        errors << text;
        return 1;
    }
};

// Gives each test the ORDERS table of a small project with its own columns replaced by A to E, so
// that row numbers and names in the tests are known: row 0 is A, row 4 is E.
class EntityPages : public ProjectTest {
protected:
    void SetUp() override
    {
        ProjectTest::SetUp();
        // Registered by address before the project is built, so an error shown during the build
        // would be collected as well.
        SetUserServices(&services);
        BuildSmallProject(p);
        table = static_cast<TBRNEntity*>(Entity(p, "ORDERS"));
        // Deletes the first column until none is left; walking the list while deleting from it
        // would disturb the iteration.
        while (table->Attributes.Count() > 0)
            table->Attributes.Delete(table->Attributes.GetObject(0));
        for (const char* n : {"A", "B", "C", "D", "E"})
            table->AddAttribute()->SetName(QLatin1String(n));
    }
    void TearDown() override
    {
        // The registration is withdrawn before the fixture's services member is destroyed, so no
        // pointer to it is left behind.
        SetUserServices(nullptr);
        ProjectTest::TearDown();
    }
    QStringList names() const
    {
        QStringList result;
        for (TBRNNamedObject* o : table->Attributes)
            result << o->GetName();
        return result;
    }
    // IDs stay with a column when it is moved, so they tell a real move from a deletion followed
    // by a new column of the same name.
    QStringList ids() const
    {
        QStringList result;
        for (TBRNNamedObject* o : table->Attributes)
            result << o->ID;
        return result;
    }
    // Works for any page type with SetEntity. The page is shown before it gets its table, and
    // pending events are handled so that later visibility and layout checks see the settled state.
    template <class Page>
    void show(Page& page)
    {
        page.resize(760, 520);
        page.show();
        page.SetEntity(table, &p);
        QApplication::processEvents();
    }
    static void shot(QWidget& w, const char* name)
    {
        // Pictures are written only when this variable names a folder; an ordinary run leaves the
        // disk alone.
        const QString folder = qEnvironmentVariable("TARVIK_UI_SHOTS");
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        w.grab().save(folder + QLatin1Char('/') + QLatin1String(name));
    }

    pages_Services services;
    TBRNProject p;
    // Points into p and is not owned; it is set again in each SetUp.
    TBRNEntity* table = nullptr;
};

TEST_F(EntityPages, InsertLandsAtTheFocusedRowAndMovesKeepIDs)
{
    TAttributesPage page;
    show(page);
    EXPECT_EQ(page.Grid->RowCount(), 5);
    EXPECT_TRUE(page.Grid->InsertButton->isHidden());
    const QStringList before = ids();

    page.Grid->SetFocusedCell(2, 1);   // the third of five
    page.Grid->InsertItem->trigger();
    QApplication::processEvents();
    // The new column takes index 2 and C, D and E move to 3, 4 and 5. The assertion stops the test
    // before names()[2] is read from a list that is too short.
    ASSERT_EQ(table->Attributes.Count(), 6);
    EXPECT_EQ(names().mid(0, 2), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_TRUE(names()[2].startsWith(QStringLiteral("Attribute_")));
    EXPECT_EQ(names().mid(3), (QStringList{QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("E")}));
    EXPECT_EQ(page.Grid->FocusedRow(), 2);
    shot(page, "entity-attributes-page.png");
    // Ends a cell edit that may still be open after the insertion, before the focus is moved and a
    // button is pressed.
    page.Grid->CancelEditNode();

    // The new column away again; then E up one: the model follows the rows.
    page.Grid->SetFocusedCell(2, 1);
    QTest::mouseClick(page.Grid->DeleteButton, Qt::LeftButton);
    // Comparing IDs proves that the inserted column went and not one of the original five.
    EXPECT_EQ(ids(), before);
    page.Grid->SetFocusedCell(4, 1);
    QTest::mouseClick(page.Grid->UpButton, Qt::LeftButton);
    EXPECT_EQ(names(), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                                    QStringLiteral("E"), QStringLiteral("D")}));
    // After the move the order differs, so both lists are sorted first; equal sets mean that the
    // same five columns are still there and none was created anew.
    QStringList sorted = ids();
    sorted.sort();
    QStringList original = before;
    original.sort();
    EXPECT_EQ(sorted, original);

    // Duplicate: a copy with a new ID and a numbered name after the others.
    page.Grid->SetFocusedCell(0, 1);
    QTest::mouseClick(page.Grid->DuplicateButton, Qt::LeftButton);
    ASSERT_EQ(table->Attributes.Count(), 6);
    EXPECT_NE(table->Attributes.GetObject(5)->ID, table->Attributes.GetObject(0)->ID);
    // The copy of row 0 goes to the end, not beside its source, and the focus follows it to row 5.
    EXPECT_EQ(page.Grid->GetFocusedObject(), table->Attributes.GetObject(5));
    EXPECT_EQ(services.errors, QStringList());
}

TEST_F(EntityPages, DeletingAPackageColumnAsksAndNoDeletesNone)
{
    // B, D and E form the package; A and C stay outside it, so a deletion that takes too much or
    // too little shows up.
    for (int i : {1, 3, 4})
        static_cast<TBRNAttribute*>(table->Attributes.GetObject(i))->PackageName = QStringLiteral("audit");
    TAttributesPage page;
    QStringList asked;
    bool answer = false;
    // The lambda captures by reference, so changing answer later changes the reply without
    // installing it again.
    page.AskYesNo = [&](const QString& text) {
        asked << text;
        return answer;
    };
    show(page);
    page.Grid->SetFocusedCell(3, 1);
    QTest::mouseClick(page.Grid->DeleteButton, Qt::LeftButton);
    ASSERT_EQ(asked.size(), 1);
    // The focus is on D, yet the question names the whole package in table order.
    EXPECT_TRUE(asked[0].contains(QStringLiteral("B, D, E")));
    EXPECT_EQ(names().size(), 5);

    answer = true;
    page.Grid->SetFocusedCell(1, 1);
    // Starts from B this time: whichever member has the focus, the package goes as a whole.
    page.DeleteRow();
    EXPECT_EQ(asked.size(), 2);
    EXPECT_EQ(names(), (QStringList{QStringLiteral("A"), QStringLiteral("C")}));
    // The column now at the deleted one's place is focused.
    EXPECT_EQ(page.Grid->GetFocusedObject(), table->Attributes.GetObject(1));

    // A column alone in the table asks nothing.
    static_cast<TBRNAttribute*>(table->Attributes.GetObject(0))->PackageName = QStringLiteral("single");
    page.Grid->SetFocusedCell(0, 1);
    page.DeleteRow();
    // The count is still 2 because a package with one column is deleted without a question.
    EXPECT_EQ(asked.size(), 2);
    EXPECT_EQ(names(), QStringList{QStringLiteral("C")});
}

TEST_F(EntityPages, ADuplicateNameKeepsTheCellOpenUnlessCancelIsActive)
{
    TAttributesPage page;
    bool cancelActive = false;
    // Tells the page whether the user is on the way to the Cancel button, where a refused name
    // must not hold the dialog back.
    page.CancelActive = [&] { return cancelActive; };
    show(page);
    // The text of the whole project serves as the snapshot, so a side effect anywhere in the model
    // would be noticed, not just a changed name.
    const QString before = ProjectModelText(p);
    // The refused case runs first because it leaves the model untouched; the second one lets the
    // edit through.
    for (const bool cancel : {false, true}) {
        cancelActive = cancel;
        services.errors.clear();
        page.Grid->SetFocusedCell(1, 1);
        page.Grid->EditCell(1);
        ASSERT_NE(page.Grid->EditLink(), nullptr);
        auto* edit = qobject_cast<QLineEdit*>(page.Grid->EditLink()->Control);
        ASSERT_NE(edit, nullptr);
        edit->selectAll();
        // Typing "a" over B clashes with column A, so names are compared without regard to case.
        QTest::keyClicks(edit, QStringLiteral("a"));
        const bool written = page.Grid->EndEditNode();
        if (!cancel) {
            EXPECT_FALSE(written);
            // A refusal keeps the cell open with the typed text, for the user to correct it, and
            // puts the reason in LastErrorMessage.
            EXPECT_TRUE(page.Grid->IsEditing());
            EXPECT_EQ(edit->text(), QStringLiteral("a"));
            EXPECT_FALSE(page.Grid->LastErrorMessage.isEmpty());
            EXPECT_EQ(ProjectModelText(p), before);
            // Closes the refused edit so that the second round can open the cell afresh.
            page.Grid->CancelEditNode();
        } else {
            // The dialog's Cancel throws the table's changes away afterwards;
            // nothing is said on the way.
            EXPECT_TRUE(written);
            EXPECT_EQ(services.errors, QStringList());
        }
    }
}

TEST_F(EntityPages, WithoutColumnsTheDetailSaysSo)
{
    while (table->Attributes.Count() > 0)
        table->Attributes.Delete(table->Attributes.GetObject(0));
    TAttributesPage page;
    show(page);
    EXPECT_TRUE(page.lNoAttribute->isVisible());
    EXPECT_EQ(page.lNoAttribute->text(), QStringLiteral("No attribute selected."));
    EXPECT_FALSE(page.Details->isVisible());
    // The new row gets the focus, which brings the details back and hides the message.
    page.AddRow();
    EXPECT_EQ(table->Attributes.Count(), 1);
    EXPECT_FALSE(page.lNoAttribute->isVisible());
    // A property defined for columns brings its sub-page, numbered last.
    EXPECT_FALSE(page.Details->isTabVisible(page.Details->indexOf(page.UserProperties)));
    auto* udp = static_cast<TBRNUserDefinedProperty*>(
        p.DataDictionary->AddNew(ClassOf<TBRNUserDefinedProperty>(), true));
    udp->ObjectTypes = QStringLiteral("Attribute");
    // The counts do not follow by themselves in this test: they are updated after the property is
    // added or deleted, and SetEntity then makes the page look at them again.
    p.DataDictionary->UpdateUserDefinedPropertyCounts();
    page.SetEntity(table, &p);
    const int udpTab = page.Details->indexOf(page.UserProperties);
    EXPECT_TRUE(page.Details->isTabVisible(udpTab));
    // Just the end of the caption is compared, as the number in front depends on how many
    // sub-pages are visible before it.
    EXPECT_TRUE(page.Details->tabText(udpTab).endsWith(QStringLiteral(". User defined properties")));
    EXPECT_EQ(page.UserProperties->GetObject(), table->Attributes.GetObject(0));
    // Removed again so that the loop below can expect this sub-page to be hidden for each target.
    p.DataDictionary->Delete(udp);
    p.DataDictionary->UpdateUserDefinedPropertyCounts();

    // The visible sub-pages are numbered in order, whatever the target hides.
    for (const char* target : {"dbindependent", "postgresql15", "sqlite"}) {
        p.DataDictionary->SetDBID(QLatin1String(target));
        page.SetEntity(table, &p);
        // Counts visible sub-pages only. If the third of five is hidden, the fourth must read "&3.
        // ", without a gap; the ampersand makes the digit the tab's shortcut key.
        int number = 0;
        QStringList visible;
        for (int i = 0; i < page.Details->count(); ++i)
            if (page.Details->isTabVisible(i)) {
                visible << page.Details->tabText(i);
                EXPECT_TRUE(page.Details->tabText(i).startsWith(QStringLiteral("&%1. ").arg(++number))) << target;
            }
        EXPECT_EQ(visible.first(), QStringLiteral("&1. General")) << target;
        EXPECT_TRUE(visible.last().endsWith(QStringLiteral(". To do"))) << target;
        EXPECT_FALSE(page.Details->isTabVisible(page.Details->indexOf(page.UserProperties)));
    }
}

TEST_F(EntityPages, IndexColumnsComeFromThePickerWithoutThoseAlreadyThere)
{
    // The index starts with B, so B is what the picker has to leave out.
    TBRNIndex* index = table->AddIndex();
    index->AddColumn(table->FindAttributeByName(QStringLiteral("B")));
    {
        // A target with index sort orders and clustering shows them beside
        // the column grid.
        TIndexesPage page;
        show(page);
        EXPECT_TRUE(page.IndexProperties->isVisible());
        // The two items are the sort order and the clustering of this target.
        EXPECT_EQ(page.IndexProperties->ItemCount(), 2);
    }
    // This one offers no sort, case, compression or clustering lists: the
    // column grid has the sub-page to itself.
    p.DataDictionary->SetDBID(QStringLiteral("postgresql15"));
    // Created after the target has changed, as the page is expected to take its lists from the
    // target in force.
    TIndexesPage page;
    show(page);
    EXPECT_FALSE(page.IndexProperties->isVisible());
    ASSERT_EQ(page.FocusedIndex(), index);
    EXPECT_EQ(page.ColumnGrid->RowCount(), 1);

    QStringList offered;
    TScopedDialogRunner runner([&](QDialog& d) -> int {
        auto& form = dynamic_cast<TFormSelectFromStringList&>(d);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Select index column"));
        for (int i = 0; i < form.lbItems->count(); ++i)
            offered << form.lbItems->item(i)->text();
        // The list takes several lines at once, so selecting E leaves the preselected A in the
        // choice.
        form.lbItems->item(3)->setSelected(true);   // E, besides A preselected
        shot(form, "select-index-column.png");
        QTest::mouseClick(form.bOK, Qt::LeftButton);
        return form.result();
    });
    // The picker runs inside this click; offered and the index's columns are filled when it
    // returns.
    QTest::mouseClick(page.ColumnGrid->AddButton, Qt::LeftButton);
    EXPECT_EQ(offered, (QStringList{QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("D"),
                                    QStringLiteral("E")}));
    QStringList columns;
    for (int i = 0; i < index->ColumnCount(); ++i)
        columns << index->GetColumn(i)->GetName();
    // The picked columns are added behind B in the order of the list, and the last one added gets
    // the focus.
    EXPECT_EQ(columns, (QStringList{QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("E")}));
    EXPECT_EQ(page.ColumnGrid->GetFocusedObject(), index->GetColumn(2));
    shot(page, "entity-indexes-page.png");
}

TEST_F(EntityPages, ColumnsMovedTogetherIntoAUniqueConstraintArriveReversed)
{
    TTableConstraintsPage page;
    show(page);
    QTest::mouseClick(page.Grid->AddButton, Qt::LeftButton);
    ASSERT_EQ(table->TableConstraints.Count(), 1);
    auto* constraint = static_cast<TBRNConstraint*>(table->TableConstraints.GetObject(0));
    EXPECT_EQ(constraint->ConstraintType, ctUnique);
    const QStringList before = ids();
    ASSERT_TRUE(page.Selector->isVisible());
    EXPECT_EQ(page.Selector->LeftItems(), names());
    // Rows 0, 2 and 3 are A, C and D; B and E stay on the left.
    for (int i : {0, 2, 3})
        page.Selector->ListLeft->item(i)->setSelected(true);
    QTest::mouseClick(page.Selector->bRight, Qt::LeftButton);
    QStringList chosen;
    // The constraint stores column IDs, so it is given the table before the names are asked for.
    constraint->AttributeIDs.Entity = table;
    constraint->AttributeIDs.GetAttributeNames(chosen);
    // A, C and D arrive as D, C, A. The selector's right side and the constraint must agree on
    // this order, while the table's own column order stays as it was.
    EXPECT_EQ(chosen, (QStringList{QStringLiteral("D"), QStringLiteral("C"), QStringLiteral("A")}));
    EXPECT_EQ(page.Selector->RightItems(), chosen);
    EXPECT_EQ(ids(), before);
    shot(page, "entity-constraints-page.png");

    // "<<" gives every column back; a check constraint shows its panel.
    QTest::mouseClick(page.Selector->bAllLeft, Qt::LeftButton);
    // The list still holds the three names from above, so an empty result also shows that
    // GetAttributeNames clears it first.
    constraint->AttributeIDs.GetAttributeNames(chosen);
    EXPECT_TRUE(chosen.isEmpty());
    page.AddConstraint(ctCheck);
    EXPECT_FALSE(page.Selector->isVisible());
    EXPECT_TRUE(page.CheckPanel->isVisible());
}

TEST_F(EntityPages, TriggersAreAddedMovedAndTheirCodeWrittenOnLeaving)
{
    TTriggersPage page;
    show(page);
    EXPECT_TRUE(page.lNoTrigger->isVisible());
    page.AddRow();
    page.AddRow();
    ASSERT_EQ(table->Triggers.Count(), 2);
    TBRNNamedObject* second = table->Triggers.GetObject(1);
    EXPECT_EQ(page.Grid->GetFocusedObject(), second);
    EXPECT_TRUE(page.Details->tabText(0).startsWith(QStringLiteral("&1. ")));
    // The second trigger has the focus after being added, so it is the one that moves up to index
    // 0.
    QTest::mouseClick(page.Grid->UpButton, Qt::LeftButton);
    EXPECT_EQ(table->Triggers.GetObject(0), second);

    page.Details->setCurrentIndex(0);
    page.Code->SetText(QStringLiteral("CREATE TRIGGER t BEFORE INSERT"));
    page.Code->Editor->Memo->setFocus();
    page.Grid->setFocus();
    page.activateWindow();
    QApplication::processEvents();
    // Leaving the code panel writes it (sent as the focus event itself, as
    // an offscreen window may not be active).
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(page.Code->Editor->Memo, &out);
    // Read through the pointer taken before the move: the code must reach the trigger that has the
    // focus, not the one that now stands at its former index.
    EXPECT_EQ(static_cast<TBRNTrigger*>(second)->Code, QStringLiteral("CREATE TRIGGER t BEFORE INSERT"));

    page.DeleteRow();
    EXPECT_EQ(table->Triggers.Count(), 1);
}

TEST(SelectFromStringList, PreselectsTheMatchingOrFirstLineAndGivesTheSelection)
{
    // The cases are a matching line, a text that matches nothing and so falls back to the first
    // line, and an empty list, where OK still succeeds but gives nothing.
    const struct {
        QStringList source;
        QString preselect;
        QStringList result;
    } cases[] = {
        {{QStringLiteral("a"), QStringLiteral("b")}, QStringLiteral("b"), {QStringLiteral("b")}},
        {{QStringLiteral("a"), QStringLiteral("b")}, QStringLiteral("zz"), {QStringLiteral("a")}},
        {{}, QStringLiteral("x"), {}},
    };
    for (const auto& c : cases) {
        TScopedDialogRunner runner([](QDialog& d) -> int {
            auto& form = dynamic_cast<TFormSelectFromStringList&>(d);
            // OK is pressed without touching the list, so the result is exactly the preselection.
            QTest::mouseClick(form.bOK, Qt::LeftButton);
            return form.result();
        });
        // Old content must be replaced, even when there is nothing to choose from.
        QStringList result{QStringLiteral("stale")};
        EXPECT_TRUE(SelectFromStringList(QStringLiteral("Pick"), c.preselect, c.source, result));
        EXPECT_EQ(result, c.result);
    }
}

} // namespace
