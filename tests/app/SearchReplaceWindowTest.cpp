// "&Search..." and "Search && replace..." of the real main window, offscreen,
// with the program's dialogs registered: hits in the messages pane, the
// unticked scope kept for the next run, the results window, one undo action
// for the whole replace, and "Nothing found.". The dialogs are pictured into
// $TARVIK_UI_SHOTS.
#include "WindowTestFixtures.h"

#include "app/TFormMain.h"
#include "app/core/AppOptions.h"
#include "app/frmNewMessagesList.h"
#include "editors/frmDCREdit.h"
#include "editors/frmDataTypes.h"
#include "model/TargetDatabases.h"
#include "editors/frmReplaceDatatype.h"
#include "editors/core/DataTypesCore.h"
#include "editors/frmSearchAndReplace.h"
#include "model/zAttribute.h"
#include "model/zDataType.h"
#include <QComboBox>
#include "foundation/Services.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "project/BRNUndo.h"
#include "ui/BRNMessagesPanel.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTreeWidget>

namespace {

// Stands in for the program's message boxes: each text goes into the log with "error: " or "info:
// " before it, so tests can check what the user would have been told without a box blocking them.
class searchwin_Services : public TUserServices {
public:
    QStringList log;
    int ShowErrorMessage(const QString& t) override
    {
        log << QStringLiteral("error: ") + t;
        return 1;
    }
    int ShowInfoMessage(const QString& t) override
    {
        log << QStringLiteral("info: ") + t;
        return 1;
    }
    void ShowProgress(const QString&, int) override {}
    void HideProgress() override {}
};

// Opens the real main window on a project and keeps the program-wide state apart from the tests:
// the user services and the options are replaced or saved before the window exists and put back
// after it is gone.
class SearchReplaceWindowTest : public TShopWindowFixture {
protected:
    bool RegistersDialogs() const override { return true; }
    void SetUp() override
    {
        // Set before the base class opens the window, so messages from that phase are logged as
        // well.
        SetUserServices(&services);
        // A full copy, taken before the scope list is cleared. The empty list makes every test
        // start with all search scopes ticked, whatever an earlier test left unticked.
        savedOptions = AppOptions();
        AppOptions().UnselectedScopeList.clear();
        TShopWindowFixture::SetUp();
        // A fatal failure in SetUp makes the framework skip the test body, so no test runs with a
        // null project or entity.
        ASSERT_NE(project, nullptr);
        QList<TBRNNamedObject*> entities;
        project->DataDictionary->GetEntities(entities);
        ASSERT_FALSE(entities.isEmpty());
        entity = static_cast<TBRNEntity*>(entities.front());
    }
    void TearDown() override
    {
        // The window goes first, while the services are still there to take its messages.
        // Restoring the options afterwards also overwrites anything that closing the window stored
        // in them.
        TShopWindowFixture::TearDown();
        AppOptions() = savedOptions;
        SetUserServices(nullptr);
    }
    // Runs a menu action by its name, as a click in the menu would. The dialogs open and close
    // inside this call, so a test has to install its runner before it. A failed ASSERT leaves only
    // this helper, and the test itself goes on.
    void trigger(const char* name)
    {
        QAction* a = window->Action(QString::fromLatin1(name));
        ASSERT_NE(a, nullptr) << name;
        ASSERT_TRUE(a->isEnabled()) << name;
        a->trigger();
        QCoreApplication::processEvents();
    }
    // Counts the entries of kind 0 in the messages pane, the found lines: kinds 0, 2, 0 would give
    // 2.
    int foundMessages() const
    {
        int n = 0;
        for (const TBRNMessage& m : window->MessagesList->MessagesPanel()->Messages())
            n += m.Kind == 0;
        return n;
    }

    searchwin_Services services;
    // Holds the options as they were before the test, by value.
    TAppOptions savedOptions;
    // The first entity of the opened project, owned by its data dictionary. The tests that undo a
    // change fetch the entity again instead of using this pointer.
    TBRNEntity* entity = nullptr;
};

// Searches three times with one runner: with everything ticked, with the attribute scope unticked
// during the run, and once more to see what the dialog remembers.
TEST_F(SearchReplaceWindowTest, SearchWritesFoundLinesAndTheUntickedScopeSurvivesAReopen)
{
    const QString name = entity->GetName();
    // Captured by reference, so the test can change what the runner does between two searches.
    bool untick = false;
    QStringList seen;
    TScopedDialogRunner runner([&](QDialog& dialog) {
        auto* form = dynamic_cast<TFormSearchAndReplace*>(&dialog);
        EXPECT_NE(form, nullptr);
        // Each return is converted to int, because a lambda without a declared result type needs
        // the same type in all its returns.
        if (!form)
            return int(QDialog::Rejected);
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Search"));
        EXPECT_EQ(form->bOK->text(), QStringLiteral("Search"));
        // isVisibleTo tells whether the field would show once the form is shown, so the check does
        // not depend on the form being on screen.
        EXPECT_FALSE(form->eReplace->isVisibleTo(form));
        // Recorded before anything is changed, so it tells how the dialog opened and not how it
        // was left.
        seen << (form->ScopeNode(QStringLiteral("Attribute_ObjectName"))->checkState(0) == Qt::Checked
                     ? QStringLiteral("attribute names ticked")
                     : QStringLiteral("attribute names unticked"));
        // An empty text is refused and the dialog stays.
        form->eSearch->clear();
        QTest::mouseClick(form->bOK, Qt::LeftButton);
        EXPECT_EQ(form->LastErrorMessage, QStringLiteral("Please enter a text to find."));
        form->eSearch->setText(name);
        // Only the top node "Attribute" is unticked. Its children must follow, since the option
        // checked later is that of the child Attribute_ObjectName.
        if (untick)
            for (int i = 0; i < form->tvScope->topLevelItemCount(); ++i)
                if (form->tvScope->topLevelItem(i)->text(0) == QStringLiteral("Attribute"))
                    form->tvScope->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
        uitest::Shot(*form, QStringLiteral("search-dialog"));
        form->pcPages->setCurrentIndex(1);
        uitest::Shot(*form, QStringLiteral("search-dialog-scope"));
        QTest::mouseClick(form->bOK, Qt::LeftButton);
        // The accepted click must also have cleared the message left by the refused one.
        EXPECT_EQ(form->LastErrorMessage, QString());
        return form->result();
    });
    trigger("mnuSearchClick");
    // At least one hit is certain, as the text searched for is the name of an existing entity.
    EXPECT_GE(foundMessages(), 1);
    EXPECT_EQ(AppOptions().SearchText, name);
    untick = true;
    trigger("mnuSearchClick");
    EXPECT_TRUE(AppOptions().UnselectedScopeList.contains(QStringLiteral("Attribute_ObjectName")));
    trigger("mnuSearchClick");
    // The second run still opens ticked because it unticks the scope only after recording it; the
    // third is the first to open with the stored choice.
    EXPECT_EQ(seen, (QStringList{"attribute names ticked", "attribute names ticked", "attribute names unticked"}));
    // A postgresql target has triggers; the kinds the target lacks are not listed.
    EXPECT_FALSE(window->MessagesList->MessagesPanel()->Messages().isEmpty());
}

TEST_F(SearchReplaceWindowTest, ReplaceListsTheHitsAndRecordsOneUndoAction)
{
    const QString name = entity->GetName();
    // Contains the old name, for example Customer becomes Customer_X, so the search text is still
    // found inside the result.
    const QString replaced = name + QStringLiteral("_X");
    int rows = 0;
    TScopedDialogRunner runner([&](QDialog& dialog) {
        // One runner serves two dialogs in turn: the search form, whose OK starts the search, and
        // then the list of hits, which must be accepted before anything is replaced.
        if (auto* form = dynamic_cast<TFormSearchAndReplace*>(&dialog)) {
            EXPECT_EQ(form->windowTitle(), QStringLiteral("Search & replace"));
            form->eSearch->setText(name);
            form->eReplace->setText(replaced);
            form->chCaseSensitive->setChecked(true);
            form->chWholeWords->setChecked(true);
            uitest::Shot(*form, QStringLiteral("search-replace-dialog"));
            QTest::mouseClick(form->bOK, Qt::LeftButton);
            return form->result();
        }
        auto* results = dynamic_cast<TFormSearchResults*>(&dialog);
        EXPECT_NE(results, nullptr);
        if (!results)
            return int(QDialog::Rejected);
        EXPECT_EQ(results->windowTitle(), QStringLiteral("Search results"));
        EXPECT_EQ(results->bOK->text(), QStringLiteral("&Replace"));
        // Read here because the window is gone when the menu action returns.
        rows = results->grid->topLevelItemCount();
        results->resize(900, 400);
        uitest::Shot(*results, QStringLiteral("search-results"));
        return int(QDialog::Accepted);
    });
    // Only the difference counts, so actions already in the list do not matter.
    const int undoBefore = window->UndoList()->Count();
    trigger("mnuSearchAndReplaceClick");
    EXPECT_GE(rows, 1);
    EXPECT_EQ(entity->GetName(), replaced);
    ASSERT_FALSE(services.log.isEmpty());
    EXPECT_TRUE(services.log.last().startsWith(QStringLiteral("info: Finished. "))) << services.log.last().toStdString();
    EXPECT_TRUE(services.log.last().endsWith(QStringLiteral(" properties affected.")));
    // Asserted because the action is read next. Index 0 is the action recorded last.
    ASSERT_EQ(window->UndoList()->Count(), undoBefore + 1);
    EXPECT_EQ(window->UndoList()->GetAction(0)->Caption, QStringLiteral("search and replace"));
    trigger("mnuUndoClick");
    // The entity is looked up again in the active dictionary, so the check does not depend on
    // objects from before the undo.
    QList<TBRNNamedObject*> entities;
    GetActiveDataDictionary()->GetEntities(entities);
    EXPECT_EQ(entities.front()->GetName(), name);
}

TEST_F(SearchReplaceWindowTest, AReplaceThatFindsNothingSaysSo)
{
    TScopedDialogRunner runner([&](QDialog& dialog) {
        // If a results window opened after all, it would be rejected here, and the missing
        // "Nothing found." in the log would fail the test.
        auto* form = dynamic_cast<TFormSearchAndReplace*>(&dialog);
        if (!form)
            return int(QDialog::Rejected);
        form->eSearch->setText(QStringLiteral("no such text anywhere 9z"));
        QTest::mouseClick(form->bOK, Qt::LeftButton);
        return form->result();
    });
    const int undoBefore = window->UndoList()->Count();
    trigger("mnuSearchAndReplaceClick");
    // Compares whole log entries, so the message has to match exactly, including its "error: "
    // prefix.
    EXPECT_TRUE(services.log.contains(QStringLiteral("error: Nothing found."))) << services.log.join('|').toStdString();
    EXPECT_EQ(window->UndoList()->Count(), undoBefore);
}

// Replaces the data type of the entity's first attribute everywhere it is used, then undoes it.
TEST_F(SearchReplaceWindowTest, DataTypesAreReplacedForTheTickedHitsInOneUndoAction)
{
    auto* attribute = static_cast<TBRNAttribute*>(entity->Attributes.GetObject(0));
    const QString oldType = attribute->DataType->ListName;
    // Has to differ from the present type, or the replace would change nothing: TEXT becomes
    // BIGINT, every other type becomes TEXT.
    const QString newType = oldType == QStringLiteral("TEXT") ? QStringLiteral("BIGINT") : QStringLiteral("TEXT");
    int rows = 0;
    TScopedDialogRunner runner([&](QDialog& dialog) {
        if (auto* form = dynamic_cast<TFormReplaceDataType*>(&dialog)) {
            EXPECT_EQ(form->windowTitle(), QStringLiteral("Search & replace data types"));
            form->cbSearchDataType->setCurrentText(oldType);
            form->cbReplaceDataType->setCurrentText(newType);
            // A combo box that is not editable ignores a text it does not list, so this makes sure
            // that the new type can really be chosen.
            EXPECT_EQ(form->cbReplaceDataType->currentText(), newType);
            uitest::Shot(*form, QStringLiteral("replace-datatypes-dialog"));
            return int(QDialog::Accepted);
        }
        auto* results = dynamic_cast<TFormSearchResults*>(&dialog);
        EXPECT_NE(results, nullptr);
        if (!results)
            return int(QDialog::Rejected);
        rows = results->grid->topLevelItemCount();
        EXPECT_EQ(results->grid->headerItem()->text(1), QStringLiteral("Type"));
        uitest::Shot(*results, QStringLiteral("replace-datatypes-results"));
        return int(QDialog::Accepted);
    });
    const int undoBefore = window->UndoList()->Count();
    trigger("mnuSearchReplaceDataTypesClick");
    EXPECT_GE(rows, 1);
    EXPECT_EQ(attribute->DataType->ListName, newType);
    ASSERT_EQ(window->UndoList()->Count(), undoBefore + 1);
    EXPECT_EQ(window->UndoList()->GetAction(0)->Caption, QStringLiteral("replace data types"));
    trigger("mnuUndoClick");
    QList<TBRNNamedObject*> entities;
    GetActiveDataDictionary()->GetEntities(entities);
    // Goes from the active dictionary down to the attribute again, for the same reason as after
    // the undo of a name.
    auto* restored = static_cast<TBRNAttribute*>(static_cast<TBRNEntity*>(entities.front())->Attributes.GetObject(0));
    EXPECT_EQ(restored->DataType->ListName, oldType);
}

// Works through the data types menu in four stages: the target of the open project, another target
// saved without an edit, the same target with its default deleted, and the first target again once
// the project is closed.
TEST_F(SearchReplaceWindowTest, ManageDataTypesFromTheMenuRefusesTheOpenTargetAndSavesUneditedBytes)
{
    // The open project's own target: only a notice.
    int shown = 0;
    // Counts dialogs that should not appear; the notice goes to the logged services and not
    // through this runner.
    TScopedDialogRunner none([&](QDialog&) {
        ++shown;
        return int(QDialog::Rejected);
    });
    trigger("DataTypesMenuClick_postgresql15");
    EXPECT_EQ(shown, 0);
    EXPECT_TRUE(services.log.contains(QStringLiteral(
        "info: You can only manage data types when your project is closed. Please close project first.")));

    // Another target: the list dialog; a rename onto another type is refused,
    // deleting the default leaves none, and Save without an edit keeps the bytes.
    const QString file = DataTypesFilePath(QStringLiteral("mysql8"));
    const QByteArray before = testsupport::readBytes(file);
    // A file that cannot be read gives empty bytes, and two failed reads would compare as equal
    // below.
    ASSERT_FALSE(before.isEmpty());
    QStringList seen;
    // Takes over from the runner above, which is still in scope: the one installed last gets the
    // dialogs.
    TScopedDialogRunner runner([&](QDialog& dialog) {
        seen << dialog.objectName();
        // Reached while the list dialog is still open, because EditClick below opens the editor
        // and so enters this lambda a second time. That is why the list comes before the editor in
        // seen.
        if (auto* editor = dynamic_cast<TFormDataType*>(&dialog)) {
            uitest::Shot(*editor, QStringLiteral("datatype-editor"));
            const QString own = editor->eListName->text();
            // Another type already has this name. The row opened for editing must therefore not be
            // INT itself.
            editor->eListName->setText(QStringLiteral("INT"));
            QTest::mouseClick(editor->bOK, Qt::LeftButton);
            EXPECT_EQ(editor->LastErrorMessage, QStringLiteral("List name: is not unique."));
            editor->eListName->setText(own);
            editor->chEnableAutonumbering->setChecked(false);
            // Without autonumbering, the properties that belong to it must be emptied too.
            editor->UpdateAutoNumbering();
            EXPECT_TRUE(editor->eAutoNumberProps->text().isEmpty());
            // Cancels the editor, so the list has no edit when it is saved.
            return int(QDialog::Rejected);
        }
        auto* list = dynamic_cast<TFormDataTypes*>(&dialog);
        EXPECT_NE(list, nullptr);
        if (!list)
            return int(QDialog::Rejected);
        EXPECT_TRUE(list->windowTitle().startsWith(QStringLiteral("Edit data types : ")));
        // Makes sure that the row with index 1, opened below, exists.
        EXPECT_GT(list->grid->topLevelItemCount(), 3);
        uitest::Shot(*list, QStringLiteral("datatypes-list"));
        list->grid->setCurrentItem(list->grid->topLevelItem(1));
        list->EditClick();
        QTest::mouseClick(list->bOK, Qt::LeftButton); // Save, nothing edited
        EXPECT_EQ(list->LastErrorMessage, QString());
        return list->result();
    });
    trigger("DataTypesMenuClick_mysql8");
    EXPECT_EQ(seen, (QStringList{"FormDataTypes", "FormDataType"}));
    // Saving did run, so this shows that an unedited list is written back byte for byte or not
    // written at all.
    EXPECT_EQ(testsupport::readBytes(file), before);

    // Deleting the default: "No default data type available." and Cancel.
    TScopedDialogRunner deleting([&](QDialog& dialog) {
        auto* list = dynamic_cast<TFormDataTypes*>(&dialog);
        if (!list)
            return int(QDialog::Rejected);
        const QString current = list->cbDefaultDataType->currentText();
        EXPECT_FALSE(current.isEmpty());
        // Finds the default type by its exact name in the first column, which must give a single
        // row.
        const auto rows = list->grid->findItems(current, Qt::MatchExactly, 0);
        EXPECT_EQ(rows.size(), 1);
        if (rows.isEmpty())
            return int(QDialog::Rejected);
        list->grid->setCurrentItem(rows.front());
        list->DeleteClick();
        // An index of -1 means that no entry is selected: the deleted default is not replaced by a
        // neighbour.
        EXPECT_EQ(list->cbDefaultDataType->currentIndex(), -1);
        QTest::mouseClick(list->bOK, Qt::LeftButton);
        EXPECT_EQ(list->LastErrorMessage, QStringLiteral("No default data type available."));
        // Save was refused, so cancelling drops the deletion, and the file is compared once more
        // after this run.
        return int(QDialog::Rejected);
    });
    trigger("DataTypesMenuClick_mysql8");
    EXPECT_EQ(testsupport::readBytes(file), before);

    // With the project closed, the menu opens the data types of its target.
    trigger("mnuCloseProjectClick");
    // Needed for the next step: with a project still open on this target, the menu would give the
    // notice again and no dialog.
    ASSERT_EQ(GetActiveProject(), nullptr);
    QStringList captions;
    TScopedDialogRunner closed([&](QDialog& dialog) {
        captions << dialog.windowTitle();
        return int(QDialog::Rejected);
    });
    trigger("DataTypesMenuClick_postgresql15");
    EXPECT_EQ(captions.size(), 1);
    // value(0) gives an empty text for an empty list, so a missing dialog fails the check instead
    // of reading out of range.
    EXPECT_TRUE(captions.value(0).startsWith(QStringLiteral("Edit data types : "))) << captions.value(0).toStdString();
}

// Chooses a source and a destination database, looks at the rules for that pair, cancels, and then
// checks that the pair is offered again.
TEST_F(SearchReplaceWindowTest, ConversionRulesOpenForTheChosenPairAndCancelKeepsTheFile)
{
    // The program's own definition file for the destination, not a copy, so the test must leave it
    // unchanged.
    const QString file = testsupport::sourceDir() + QStringLiteral("/definitions/postgresql15.dcr");
    const QByteArray before = testsupport::readBytes(file);
    ASSERT_FALSE(before.isEmpty());
    QStringList seen;
    TScopedDialogRunner runner([&](QDialog& dialog) {
        seen << dialog.objectName();
        if (auto* select = dynamic_cast<TFormDCRSelectTypes*>(&dialog)) {
            // The boxes list display names, so the ids are turned into names first.
            select->cbSource->setCurrentText(TargetDatabases().GetNameById(QStringLiteral("oracle12")));
            select->cbDestination->setCurrentText(TargetDatabases().GetNameById(QStringLiteral("postgresql15")));
            uitest::Shot(*select, QStringLiteral("conversion-rules-select"));
            QTest::mouseClick(select->bOK, Qt::LeftButton);
            return select->result();
        }
        auto* edit = dynamic_cast<TFormDCREdit*>(&dialog);
        EXPECT_NE(edit, nullptr);
        if (!edit)
            return int(QDialog::Rejected);
        // The pair has 16 rules and the grid one row for each; both numbers change together when a
        // rule is added to or taken from this pair.
        EXPECT_EQ(edit->Edit.Rules.size(), 16u);
        EXPECT_EQ(edit->grid->topLevelItemCount(), 16);
        EXPECT_TRUE(edit->pProperties->isVisibleTo(edit));
        uitest::Shot(*edit, QStringLiteral("conversion-rules-edit"));
        // A copy of the focused rule is a duplicate: refused, the dialog stays.
        const QString line = edit->Edit.Rules[0]->ToLine();
        // The new rule is appended at the end and filled from the text of the first one, so the
        // two have the same source type part and OK has to refuse them.
        edit->AddRule();
        edit->Edit.Rules.back()->SetFromLine(line);
        QTest::mouseClick(edit->bOK, Qt::LeftButton);
        EXPECT_EQ(edit->LastErrorMessage, QStringLiteral("Duplicate source data type part found."));
        // Gives up the added rule, so the comparison after the run must find the file as it was.
        return int(QDialog::Rejected);
    });
    trigger("mnuEditConversionRulesClick");
    EXPECT_EQ(seen, (QStringList{"FormDCRSelectTypes", "FormDCREdit"}));
    EXPECT_EQ(testsupport::readBytes(file), before);
    // The pair chosen last comes back.
    TScopedDialogRunner again([&](QDialog& dialog) {
        // The pair was confirmed in the first run although the rules themselves were cancelled, so
        // it is remembered without a save. Rejecting here ends the action before the rules open.
        if (auto* select = dynamic_cast<TFormDCRSelectTypes*>(&dialog)) {
            EXPECT_EQ(select->cbSource->currentText(), TargetDatabases().GetNameById(QStringLiteral("oracle12")));
            EXPECT_EQ(select->cbDestination->currentText(),
                      TargetDatabases().GetNameById(QStringLiteral("postgresql15")));
        }
        return int(QDialog::Rejected);
    });
    trigger("mnuEditConversionRulesClick");
}

} // namespace
