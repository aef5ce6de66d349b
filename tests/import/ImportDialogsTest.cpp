// The import dialog, its SQL-file and version frames and the object
// selection, offscreen: what each shows for a target, what OK hands back,
// what reaches the registry and when (never a password), and what the
// selection deletes. Pictures go to $TARVIK_UI_SHOTS.
#include "import/framCompareVersions.h"
#include "import/framLoadSQLFile.h"
#include "import/frmImportDatabase.h"
#include "import/frmSelectObjectsToAddToProject.h"
#include "import/core/ImportEntryPoints.h"
#include "import/core/ImportOptions.h"

#include "foundation/BRNException.h"
#include "foundation/FileUtils.h"
#include "model/DictionaryObjectClasses.h"
#include "model/TargetDatabases.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zSequence.h"
#include "model/zView.h"
#include "project/zVersions.h"
#include "ui/DialogRunner.h"
#include "ui/brennholtctrls.h"
#include "ui/framLoadDatabase.h"
#include "ui/zFilteredListBox.h"
#include "ui/zSettingsListInspector.h"
#include "ui/UiTestSupport.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

// Runs the real dialogs without a user. SetUp points the application folder at the source tree and
// loads the target definitions; Answer opens a dialog and has a step function fill it in and press
// a button; env gives the settings store in which the tests look for what was written. GoogleTest
// builds a new fixture for each test, so env is created before SetUp and outlives TearDown.
class ImportDialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetAppFolder(testsupport::sourceDir());
        RegisterDictionaryObjectClasses();
        TargetDatabases().LoadDefinitions();
    }
    // The application folder is set through a free function and outlives the fixture, so it is
    // cleared here for the tests that follow.
    void TearDown() override { SetAppFolder(QString()); }
    // Shows the dialog through the runner, which gets it to answer.
    static int Answer(const std::function<void(QDialog&)>& step, const std::function<bool()>& open)
    {
        int shown = 0;
        // The runner is in force only until this function returns, so a dialog opened outside
        // Answer does not get the step. The step has to press a button that closes the dialog,
        // because result() then carries what that click has set.
        TScopedDialogRunner runner([&](QDialog& d) {
            ++shown;
            step(d);
            return d.result();
        });
        // The value returned by open is dropped here; callers that need it assign it to a variable
        // inside their lambda.
        open();
        return shown;
    }
    uitest::FormsEnvironment env;
};

TEST_F(ImportDialogsTest, ScriptImportHandsBackTheFileAndTheOptions)
{
    TBRNSettingsList parameters;
    TBRNSettingsList options;
    QString file = QStringLiteral("untouched");
    bool ok = false;
    Answer(
        [&](QDialog& d) {
            // Casting to a reference throws std::bad_cast if some other dialog is shown, so no
            // null check is needed in these steps.
            auto& form = dynamic_cast<TFormImportDatabase&>(d);
            EXPECT_EQ(form.windowTitle(), QStringLiteral("Import a PostgreSQL 15 SQL file"));
            // isVisible() is true only when the parents are visible as well, so these checks need
            // the dialog on screen, which is why they stand inside the step. For a script import
            // the file frame replaces the connection frame, and the target box is hidden because
            // the target is already given.
            EXPECT_TRUE(form.framLoadSQLFile->isVisible());
            EXPECT_FALSE(form.framLoadDatabase->isVisible());
            EXPECT_FALSE(form.framLoadSQLFile->pDatabaseType->isVisible());
            EXPECT_EQ(form.lInfo->text(), QStringLiteral("Select the SQL file you want to import."));
            // Both kinds of quote and blanks are in the name, so quoting or escaping on the way
            // out would change it and fail the comparison below.
            form.framLoadSQLFile->SetSQLFile(QStringLiteral("/tmp/it's a \"file\".sql"));
            uitest::Shot(form, QStringLiteral("import_sqlfile_general"));
            form.PageControl->setCurrentWidget(form.tsOptions);
            uitest::Shot(form, QStringLiteral("import_sqlfile_options"));
            form.bOK->click();
        },
        [&] { return ok = ShowImportDatabaseDialog(QStringLiteral("postgresql15"), 1, parameters, options, file); });
    EXPECT_TRUE(ok);
    // The name typed into the frame replaces the "untouched" that was passed in.
    EXPECT_EQ(file, QStringLiteral("/tmp/it's a \"file\".sql"));
    // Every key, the index rows checked by default: those indexes are left out.
    EXPECT_EQ(options.GetValue(QStringLiteral("RevEngViews")), QStringLiteral("1"));
    // The row is worded the other way round from its key: checked means leave out, so a checked
    // box is handed back as 0 where the other options give 1.
    EXPECT_EQ(options.GetValue(QStringLiteral("RevEngIndexesOnPK")), QStringLiteral("0"));
    EXPECT_EQ(options.GetValue(QStringLiteral("RevEngRelationships")), QStringLiteral("1"));
    EXPECT_EQ(options.GetCount(), 8);
    // A script import keeps no parameters.
    EXPECT_FALSE(env.store().keyExists(StoredImportParametersKey(QStringLiteral("postgresql15"))));

    // OK with an empty file box closes with an empty name (the run refuses it).
    Answer([](QDialog& d) { dynamic_cast<TFormImportDatabase&>(d).bOK->click(); },
           [&] { return ok = ShowImportDatabaseDialog(QStringLiteral("postgresql15"), 1, parameters, options, file); });
    EXPECT_TRUE(ok);
    // The variable still held the first run's name when this dialog opened, so an empty result
    // also shows that the box does not start with the name passed in.
    EXPECT_EQ(file, QString());
    // Cancel hands back nothing.
    file = QStringLiteral("kept");
    Answer([](QDialog& d) { dynamic_cast<TFormImportDatabase&>(d).bCancel->click(); },
           [&] { return ok = ShowImportDatabaseDialog(QStringLiteral("postgresql15"), 1, parameters, options, file); });
    // Cancel has to return false and leave the caller's name alone, unlike OK, which overwrites it
    // even with an empty one.
    EXPECT_FALSE(ok);
    EXPECT_EQ(file, QStringLiteral("kept"));
}

// Follows the connection parameters through two runs of the dialog. The first is cancelled and
// must still leave host and user name in the store; the second has to offer both again, with the
// password box empty, and hand all of them to the caller on OK. The password may reach the
// caller's list but not the store, which is checked after each run.
TEST_F(ImportDialogsTest, TypedParametersComeBackWithoutThePasswordAlsoAfterCancel)
{
    const QString key = StoredImportParametersKey(QStringLiteral("postgresql15"));
    TBRNSettingsList parameters;
    TBRNSettingsList options;
    QString file;
    // The pointer cast gives null when there is no such control or it is not a line edit; the
    // first run asserts that all three exist before using them.
    const auto edit = [](TFormImportDatabase& form, const char* name) {
        return dynamic_cast<QLineEdit*>(form.framLoadDatabase->ParameterControl(QString::fromLatin1(name)));
    };
    // First import: typed in, then Cancel.
    Answer(
        [&](QDialog& d) {
            auto& form = dynamic_cast<TFormImportDatabase&>(d);
            EXPECT_EQ(form.windowTitle(), QStringLiteral("Import a PostgreSQL 15 database"));
            EXPECT_FALSE(form.framLoadSQLFile->isVisible());
            EXPECT_TRUE(form.lInfo->text().contains(QLatin1Char('\n')));  // "#13#10" of the info text
            // ASSERT leaves only the step, not the whole test. It compiles here because the step
            // returns nothing.
            ASSERT_TRUE(edit(form, "HOST") && edit(form, "USERNAME") && edit(form, "PASSWORD"));
            edit(form, "HOST")->setText(QStringLiteral("db.example"));
            // The apostrophe has to survive being stored and read back, as the second run checks.
            edit(form, "USERNAME")->setText(QStringLiteral("o'brien"));
            edit(form, "PASSWORD")->setText(QStringLiteral("s3cret"));
            uitest::Shot(form, QStringLiteral("import_database_general"));
            form.bCancel->click();
        },
        [&] { return ShowImportDatabaseDialog(QStringLiteral("postgresql15"), 0, parameters, options, file); });
    // Written although the dialog was cancelled, so what the user typed is not lost.
    EXPECT_EQ(env.store().readString(key, QStringLiteral("HOST")), QStringLiteral("db.example"));
    EXPECT_EQ(env.store().readString(key, QStringLiteral("USERNAME")), QStringLiteral("o'brien"));
    EXPECT_FALSE(env.store().valueExists(key, QStringLiteral("PASSWORD")));
    // Next time: both again and an empty password; OK hands them over.
    Answer(
        [&](QDialog& d) {
            auto& form = dynamic_cast<TFormImportDatabase&>(d);
            EXPECT_EQ(edit(form, "HOST")->text(), QStringLiteral("db.example"));
            EXPECT_EQ(edit(form, "USERNAME")->text(), QStringLiteral("o'brien"));
            // Empty because the password was not stored, so it has to be typed again for each
            // import.
            EXPECT_EQ(edit(form, "PASSWORD")->text(), QString());
            edit(form, "PASSWORD")->setText(QStringLiteral("again"));
            form.bOK->click();
        },
        [&] { return ShowImportDatabaseDialog(QStringLiteral("postgresql15"), 0, parameters, options, file); });
    EXPECT_EQ(parameters.GetValue(QStringLiteral("HOST")), QStringLiteral("db.example"));
    // The list handed back holds the password, since the import itself needs it; the store stays
    // without it.
    EXPECT_EQ(parameters.GetValue(QStringLiteral("PASSWORD")), QStringLiteral("again"));
    EXPECT_FALSE(env.store().valueExists(key, QStringLiteral("PASSWORD")));
    // Searches the raw bytes of the store's file, so a password written under another key or name
    // would be found too, which the check for one value name cannot show.
    const QString registry = QString::fromUtf8(testsupport::readBytes(env.store().fileName()));
    EXPECT_FALSE(registry.contains(QLatin1String("s3cret")));
    EXPECT_FALSE(registry.contains(QLatin1String("again")));
}

TEST_F(ImportDialogsTest, OptionRowsFollowTheTarget)
{
    // SQLite has no procedures and no sequences: their rows are not shown,
    // and every key is still handed back.
    TBRNSettingsList parameters;
    TBRNSettingsList options;
    QString file;
    Answer(
        [&](QDialog& d) {
            auto& form = dynamic_cast<TFormImportDatabase&>(d);
            // The expected visibility comes from the target's own definition and
            // IsImportOptionShown, so the dialog is held to the same rule and not to a list
            // written out here. The ID is set first, as LoadDefinition takes no argument and
            // nothing else here names the target.
            TBRNDatabaseSettings sqlite;
            sqlite.ID = QStringLiteral("sqlite");
            sqlite.LoadDefinition();
            for (const char* key : {"RevEngSequences", "RevEngProcedures", "RevEngViews", "RevEngTriggers"}) {
                const QString k = QString::fromLatin1(key);
                EXPECT_EQ(form.IsOptionShown(k), IsImportOptionShown(sqlite, k)) << key;
            }
            // This option is expected to be shown for a target that lacks sequences and
            // procedures.
            EXPECT_TRUE(form.IsOptionShown(QStringLiteral("RevEngIndexesOnFK")));
            form.PageControl->setCurrentWidget(form.tsOptions);
            uitest::Shot(form, QStringLiteral("import_database_options_sqlite"));
            form.bOK->click();
        },
        [&] { return ShowImportDatabaseDialog(QStringLiteral("sqlite"), 1, parameters, options, file); });
    // The same number of keys as for PostgreSQL: hiding a row does not remove its option.
    EXPECT_EQ(options.GetCount(), 8);
    // The row for sequences is hidden, so nobody can change it, and its key still comes back with
    // the value 1.
    EXPECT_EQ(options.GetValue(QStringLiteral("RevEngSequences")), QStringLiteral("1"));
}

TEST_F(ImportDialogsTest, SQLFileFrameFindsTargetsByNameAndId)
{
    TFrameLoadSQLFile frame;
    frame.resize(400, 120);
    QStringList names;
    TargetDatabases().GetNames(names, true);
    frame.SetDatabaseTypes(names);
    // Before anything is chosen the frame reports an empty ID and does not raise; setting an empty
    // ID brings it back to that state.
    EXPECT_EQ(frame.GetDatabaseId(), QString());
    frame.SetDatabaseId(QStringLiteral("mysql8"));
    EXPECT_EQ(frame.GetDatabaseId(), QStringLiteral("mysql8"));
    frame.SetDatabaseId(QString());
    EXPECT_EQ(frame.GetDatabaseId(), QString());
    // An unknown ID raises instead of leaving the earlier choice in place unnoticed.
    EXPECT_THROW(frame.SetDatabaseId(QStringLiteral("nosuchdbms")), EBRNException);
    // Made editable so the test can enter a name that is not in the list. Reading the ID then has
    // to raise, because the name belongs to no target.
    frame.cbDatabaseType->setEditable(true);
    frame.cbDatabaseType->setEditText(QStringLiteral("No such DBMS"));
    EXPECT_THROW(frame.GetDatabaseId(), EBRNException);
    frame.SetSQLFile(QStringLiteral("a.sql"));
    EXPECT_EQ(frame.GetSQLFile(), QStringLiteral("a.sql"));
    // The picker leaves room for its button.
    frame.show();
    // Resized once more after show(), because Qt delivers the resize event of a hidden widget only
    // when it is shown. The edit's right end may then reach 500 - 24 = 476 at most.
    frame.resize(500, 120);
    EXPECT_LE(frame.eSQLFile->x() + frame.eSQLFile->width(), 500 - 24);
}

// Moves both sides of the version frame through current, bound, independent and deleted versions.
// The target box is open for choice only while neither side is bound to a real target; a bound
// side fixes the target and locks the box. The steps build on one another, since the frame keeps
// its state between them.
TEST_F(ImportDialogsTest, VersionFrameFollowsTheTargetsOfBothSides)
{
    TBRNDataDictionary dd;
    // The model itself is independent, so it does not lock the box, and it is also the target
    // reported whenever a side has no version of its own.
    dd.SetDBID(QStringLiteral("dbindependent"));
    TBRNOldVersions versions;
    TBRNVersionInfo* oracle = versions.NewVersion();
    oracle->VersionLabel = QStringLiteral("for oracle");
    oracle->VersionID = QStringLiteral("V1");
    oracle->DBID = QStringLiteral("oracle12");
    TBRNVersionInfo* independent = versions.NewVersion();
    independent->VersionLabel = QStringLiteral("independent");
    independent->VersionID = QStringLiteral("V2");
    independent->DBID = QStringLiteral("dbindependent");
    TBRNVersionInfo* gone = versions.NewVersion();
    gone->VersionLabel = QStringLiteral("gone");
    gone->VersionID = QStringLiteral("V3");
    gone->DBID = QStringLiteral("mysql8");
    // Its target, mysql8, appears nowhere else here, so it would stand out if the frame used a
    // version marked for deletion.
    gone->FlaggedForDeletion = true;

    TFrameCompareVersions frame;
    frame.SetDataDictionary(&dd);
    frame.SetOldVersions(&versions);
    QStringList names;
    TargetDatabases().GetNames(names, false);
    frame.SetDatabaseTypes(names);
    // The deleted version's label is offered as well, so that it can be selected further down.
    const QStringList labels{QLatin1String(CurrentVersionLabel), QStringLiteral("for oracle"),
                             QStringLiteral("independent"), QStringLiteral("gone")};
    frame.SetFromVersions(labels);
    frame.SetToVersions(labels);
    frame.resize(420, 160);
    frame.show();

    frame.SetFromVersionLabel(QLatin1String(CurrentVersionLabel));
    frame.SetToVersionLabel(QLatin1String(CurrentVersionLabel));
    EXPECT_TRUE(frame.cbDatabaseType->isEnabled());
    // The current version is the model and not a stored version: it has an empty ID and no version
    // object, and its target comes from the dictionary.
    EXPECT_EQ(frame.GetToVersionID(), QString());
    EXPECT_EQ(frame.GetToVersion(), nullptr);
    EXPECT_EQ(frame.GetToDBID(), QStringLiteral("dbindependent"));
    uitest::Shot(frame, QStringLiteral("import_version_frame"));

    frame.SetToVersionLabel(QStringLiteral("for oracle"));
    EXPECT_FALSE(frame.cbDatabaseType->isEnabled());
    // The target is taken from the chosen version, not from what the box showed before.
    EXPECT_EQ(frame.GetDatabaseId(), QStringLiteral("oracle12"));
    EXPECT_EQ(frame.GetToVersionID(), QStringLiteral("V1"));
    // The frame hands out the very object held in versions, not a copy.
    EXPECT_EQ(frame.GetToVersion(), oracle);

    // Both independent again: the box opens and keeps its choice.
    frame.SetToVersionLabel(QStringLiteral("independent"));
    EXPECT_TRUE(frame.cbDatabaseType->isEnabled());
    // Opening the box does not reset it: oracle12 stays selected from the previous step although
    // neither side asks for it now.
    EXPECT_EQ(frame.GetDatabaseId(), QStringLiteral("oracle12"));
    // A version flagged for deletion counts as none: the model's own target.
    frame.SetFromVersionLabel(QStringLiteral("gone"));
    EXPECT_EQ(frame.GetFromVersion(), nullptr);
    EXPECT_EQ(frame.GetFromVersionID(), QString());
    // Not mysql8, the target stored in the deleted version.
    EXPECT_EQ(frame.GetFromDBID(), QStringLiteral("dbindependent"));
    // A label no item has selects none.
    frame.SetFromVersionLabel(QStringLiteral("nothing like it"));
    EXPECT_EQ(frame.GetFromVersionLabel(), QString());
}

namespace {
// Adds one view and one sequence besides the tables, so a dictionary filled here holds the number
// of tables plus two.
void importdialogs_Fill(TBRNDataDictionary& dd, const QStringList& tables)
{
    for (const QString& name : tables)
        dd.AddNewNamed(ClassOf<TBRNEntity>(), name);
    dd.AddNewNamed(ClassOf<TBRNView>(), QStringLiteral("v_all"));
    dd.AddNewNamed(ClassOf<TBRNSequence>(), QStringLiteral("s_id"));
}
QStringList importdialogs_Names(const TBRNDataDictionary& dd)
{
    // The three calls add to the same list without emptying it, which makes the result run from
    // tables to views to sequences; the comparisons below rely on that order.
    QList<TBRNNamedObject*> list;
    dd.GetEntities(list);
    dd.GetViews(list);
    dd.GetSequences(list);
    QStringList names;
    for (TBRNNamedObject* o : list)
        names << o->GetName();
    return names;
}
} // namespace

// Runs the selection four times on one dictionary, each run starting from what the one before
// left: six objects, six again, then three, and finally one. OK deletes objects that are unchecked
// and also those the filter hides, checked or not.
TEST_F(ImportDialogsTest, SelectionDeletesWhatIsNotShownCheckedAndKeepsItsFilters)
{
    const QString key = SelectObjectsRegistryKey();
    TBRNDataDictionary dd;
    dd.SetDBID(QStringLiteral("postgresql15"));
    importdialogs_Fill(dd, {QStringLiteral("orders"), QStringLiteral("order_lines"), QStringLiteral("customers"),
                            QStringLiteral("it's \"odd\"")});
    // Cancel: nothing deleted, nothing written.
    Answer([](QDialog& d) { dynamic_cast<TFormSelectObjectsToAddToProject&>(d).bCancel->click(); },
           [&] { return ShowSelectObjectsToAddToProject(&dd); });
    // Four tables, one view and one sequence.
    EXPECT_EQ(importdialogs_Names(dd).size(), 6);
    EXPECT_FALSE(env.store().keyExists(key));
    // OK with everything checked and no filter deletes nothing.
    bool ok = false;
    Answer([](QDialog& d) { dynamic_cast<TFormSelectObjectsToAddToProject&>(d).bOK->click(); },
           [&] { return ok = ShowSelectObjectsToAddToProject(&dd); });
    EXPECT_TRUE(ok);
    EXPECT_EQ(importdialogs_Names(dd).size(), 6);

    // A filter hides two tables, one shown table is unchecked.
    Answer(
        [&](QDialog& d) {
            auto& form = dynamic_cast<TFormSelectObjectsToAddToProject&>(d);
            EXPECT_EQ(form.windowTitle(), QStringLiteral("Select objects to add to your project"));
            EXPECT_EQ(form.PageControl->currentIndex(), 0);
            EXPECT_TRUE(form.PageControl->isTabVisible(1));   // views
            EXPECT_TRUE(form.PageControl->isTabVisible(3));   // sequences
            // The pages are indexed like the tabs: 0 for tables, 1 for views, 3 for sequences.
            const auto& tables = form.Pages[0];
            EXPECT_EQ(tables.List->count(), 4);
            EXPECT_EQ(tables.SelectedLabel->text(), QStringLiteral("4 of 4 items selected."));
            tables.Filter->setEditText(QStringLiteral("*order*"));
            // The click applies the typed pattern. It matches "order_lines" and "orders", while
            // the other two tables leave the list and are counted as excluded.
            tables.FilterButton->click();
            EXPECT_EQ(tables.List->ShownItems(), (QStringList{QStringLiteral("order_lines"), QStringLiteral("orders")}));
            EXPECT_EQ(tables.FilterLabel->text(), QStringLiteral("2 of 4 items excluded by filter."));
            // After filtering, item 0 is "order_lines", the first in sorted order.
            tables.List->item(0)->setCheckState(Qt::Unchecked);
            uitest::Shot(form, QStringLiteral("import_select_objects"));
            form.bOK->click();
        },
        [&] { return ShowSelectObjectsToAddToProject(&dd); });
    // Of the tables only "orders" was both shown and checked. "customers" and the oddly named one
    // went because the filter hid them, "order_lines" because it was unchecked. The filter belongs
    // to the tables page, so view and sequence stay.
    EXPECT_EQ(importdialogs_Names(dd),
              (QStringList{QStringLiteral("orders"), QStringLiteral("v_all"), QStringLiteral("s_id")}));
    EXPECT_EQ(env.store().readString(key, QStringLiteral("tablesfilter")), QStringLiteral("*order*"));
    // The history is offered the next time; "Deselect all" leaves out every shown table.
    Answer(
        [&](QDialog& d) {
            auto& form = dynamic_cast<TFormSelectObjectsToAddToProject&>(d);
            const auto& tables = form.Pages[0];
            // The stored pattern is at index 1, so another entry comes before it in the box.
            EXPECT_EQ(tables.Filter->findText(QStringLiteral("*order*")), 1);
            tables.DeselectAll->click();
            // One table is left from the run before, so the count is now out of one.
            EXPECT_EQ(tables.SelectedLabel->text(), QStringLiteral("0 of 1 items selected."));
            // The sequences page is cleared as well and the views page is not touched, so only the
            // view is left at the end.
            form.Pages[3].DeselectAll->click();
            form.bOK->click();
        },
        [&] { return ShowSelectObjectsToAddToProject(&dd); });
    EXPECT_EQ(importdialogs_Names(dd), QStringList{QStringLiteral("v_all")});
}

TEST_F(ImportDialogsTest, SelectionShowsOnlyTheKindsOfTheTarget)
{
    TBRNDataDictionary dd;
    dd.SetDBID(QStringLiteral("sqlite"));
    importdialogs_Fill(dd, {QStringLiteral("a")});
    Answer(
        [&](QDialog& d) {
            auto& form = dynamic_cast<TFormSelectObjectsToAddToProject&>(d);
            // The expectation is read from the flags of the dictionary's own target, so the test
            // holds for whatever the SQLite definition enables.
            EXPECT_EQ(form.PageControl->isTabVisible(1), dd.DatabaseSettings->enableviews);
            EXPECT_EQ(form.PageControl->isTabVisible(2), dd.DatabaseSettings->enableprocedures);
            EXPECT_EQ(form.PageControl->isTabVisible(3), dd.DatabaseSettings->enablesequences);
            form.bCancel->click();
        },
        [&] { return ShowSelectObjectsToAddToProject(&dd); });
}

// Comparing names without regard to case would treat both tables as one and keep or delete them
// together. The passes uncheck none, then the first, then the second item, so either table can be
// the one left out.
TEST_F(ImportDialogsTest, TablesWhoseNamesDifferOnlyInCaseAreKeptOrLeftOutOneByOne)
{
    for (int uncheck : {-1, 0, 1}) {
        // Adds the current value to failure messages, as the three passes share the same checks.
        SCOPED_TRACE(uncheck);
        // A new dictionary for each pass, because OK deletes from it.
        TBRNDataDictionary dd;
        dd.SetDBID(QStringLiteral("postgresql15"));
        dd.AddNewNamed(ClassOf<TBRNEntity>(), QStringLiteral("Orders"));
        dd.AddNewNamed(ClassOf<TBRNEntity>(), QStringLiteral("orders"));
        QString uncheckedName;
        Answer(
            [&](QDialog& d) {
                auto& form = dynamic_cast<TFormSelectObjectsToAddToProject&>(d);
                TBRNFilteredListBox* list = form.Pages[0].List;
                ASSERT_EQ(list->count(), 2);
                if (uncheck >= 0) {
                    // The name is read from the list and remembered, so the test does not depend
                    // on which of the two spellings is sorted first.
                    uncheckedName = list->item(uncheck)->text();
                    list->item(uncheck)->setCheckState(Qt::Unchecked);
                }
                form.bOK->click();
            },
            [&] { return ShowSelectObjectsToAddToProject(&dd); });
        QStringList kept;
        QList<TBRNNamedObject*> tables;
        dd.GetEntities(tables);
        for (TBRNNamedObject* t : tables)
            kept << t->GetName();
        if (uncheck < 0) {
            EXPECT_EQ(kept.size(), 2);
        } else {
            ASSERT_EQ(kept.size(), 1);
            // The count alone would also pass if the wrong table had been deleted; the names
            // differ in case, and this comparison of QStrings is case-sensitive.
            EXPECT_NE(kept.first(), uncheckedName);
        }
    }
}
