// The generation commands of the main window, offscreen: the menu runs the
// generation with the questions and the file list of an interactive run, and
// "Check model..." shows the check window and the messages panel.
#include "WindowTestFixtures.h"

#include "app/TFormMain.h"
#include "app/frmGeneratedFiles.h"
#include "app/frmModelCheck.h"
#include "app/frmNewMessagesList.h"
#include "foundation/Services.h"
#include "model/ModelConversion.h"
#include "model/zDataDictionary.h"
#include "ui/BRNMessagesPanel.h"

#include <QDockWidget>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

// Triggers the generation and check commands and judges them by what they leave behind: script
// files, archived versions, the message pane and the project's unsaved state. Every test sets up a
// dialog runner before the trigger, because the dialogs come up inside it, and copies what it
// needs from a dialog while that dialog is still there. Tests that generate first store the script
// paths in the project, so the run has its file names without asking.
class MainWindowGenerationTest : public TShopWindowFixture {};

namespace {

// Copies the rows from top to bottom as plain strings, which can still be compared when the dialog
// is gone.
QStringList gentest_Lines(const QListWidget& list)
{
    QStringList lines;
    for (int i = 0; i < list.count(); ++i)
        lines << list.item(i)->text();
    return lines;
}

} // namespace

TEST_F(MainWindowGenerationTest, GenerateDatabaseListsTheFilesAndViewLastShowsThemAgain)
{
    ASSERT_NE(project, nullptr);
    const QString createFile = dir.file(QStringLiteral("shop_create.sql"));
    const QString dropFile = dir.file(QStringLiteral("shop_drop.sql"));
    shopfix::shopfix_SetScriptFiles(*project, createFile, dropFile);
    // One entry for each file list shown: index 0 comes from the generation, index 1 from the
    // later "view last" command.
    QList<QStringList> shown;
    TScopedDialogRunner runner([&](QDialog& dialog) {
        auto* files = dynamic_cast<TFormGeneratedFiles*>(&dialog);
        EXPECT_NE(files, nullptr) << dialog.objectName().toStdString();
        if (files)
            shown << gentest_Lines(*files->lbFiles);
        return int(QDialog::Accepted);
    });
    window->Action(QStringLiteral("mnuGenerateDatabaseClick"))->trigger();
    // The sizes are asserted before the indexing below, which would otherwise run past the end of
    // the lists.
    ASSERT_EQ(shown.size(), 1);
    ASSERT_EQ(shown[0].size(), 3);
    EXPECT_EQ(shown[0].mid(0, 2), (QStringList{createFile, dropFile}));
    // The third row is the log; just the start of its path is compared, as the rest of the name is
    // not fixed here.
    EXPECT_TRUE(shown[0][2].startsWith(dir.file(QStringLiteral("logs/CreateDBLog_"))));
    EXPECT_TRUE(testsupport::readBytes(createFile).contains("CREATE TABLE \"customer\""));
    EXPECT_TRUE(testsupport::readBytes(dropFile).contains("DROP TABLE \"customer\""));

    window->Action(QStringLiteral("mnuViewLastGeneratedClick"))->trigger();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[1], shown[0]);
}

// Firebird, BigQuery and Snowflake targets generate their scripts through
// their own drivers.
TEST_F(MainWindowGenerationTest, GenerateDatabaseWritesTheScriptsOfTheDriversTargets)
{
    ASSERT_NE(project, nullptr);
    // Expected fragments for each target; BigQuery quotes names with backquotes where the other
    // two use double quotes.
    const struct {
        const char* target;
        const char* dbmsName;
        const char* createTable;
        const char* dropTable;
    } cases[] = {
        {"firebird3", "Firebird 3", "CREATE TABLE \"customer\"", "DROP TABLE \"customer\""},
        {"googlebigquery", "Google BigQuery", "CREATE TABLE `customer`", "DROP TABLE `customer`"},
        {"snowflake", "Snowflake", "CREATE TABLE \"customer\"", "DROP TABLE \"customer\""},
    };
    // One project goes through all the rounds, so each round converts from the target the round
    // before left; the second one starts from firebird3.
    for (const auto& c : cases) {
        // Adds the target's name to any failure reported in this round.
        SCOPED_TRACE(c.target);
        TBRNDataDictionary& dd = *project->DataDictionary;
        // Read before SetDBID overwrites it, because the conversion needs to know the former
        // target.
        const QString source = dd.GetDBID();
        dd.SetDBID(QLatin1String(c.target));
        ConvertFromDBMS(dd, source);
        // The target in the name, as in firebird3_create.sql, gives each round files of its own,
        // so no round reads a script left by another.
        const QString createFile = dir.file(QLatin1String(c.target) + QStringLiteral("_create.sql"));
        const QString dropFile = dir.file(QLatin1String(c.target) + QStringLiteral("_drop.sql"));
        shopfix::shopfix_SetScriptFiles(*project, createFile, dropFile);
        // Counts anew in each round; exactly one dialog, the file list, is expected.
        int shown = 0;
        TScopedDialogRunner runner([&](QDialog& dialog) {
            EXPECT_NE(dynamic_cast<TFormGeneratedFiles*>(&dialog), nullptr) << dialog.objectName().toStdString();
            ++shown;
            return int(QDialog::Accepted);
        });
        window->Action(QStringLiteral("mnuGenerateDatabaseClick"))->trigger();
        EXPECT_EQ(shown, 1);
        const QByteArray script = testsupport::readBytes(createFile);
        EXPECT_TRUE(script.contains(c.createTable)) << script.left(2000).toStdString();
        EXPECT_TRUE(script.contains(c.dbmsName));
        EXPECT_TRUE(testsupport::readBytes(dropFile).contains(c.dropTable));
    }
}

TEST_F(MainWindowGenerationTest, TheGeneratedModelIsArchivedAndTheResultsWindowRenamesItsVersion)
{
    ASSERT_NE(project, nullptr);
    shopfix::shopfix_SetScriptFiles(*project, dir.file(QStringLiteral("shop_create.sql")),
                                    dir.file(QStringLiteral("shop_drop.sql")));
    project->ProjectSettings->GenDB_Options.SetValue(QStringLiteral("ARCHIVEMODEL"), QStringLiteral("1"));
    // The count is taken first so that the check below holds whatever versions the sample already
    // carries.
    const int before = project->OldVersions->Count();
    QString shownLabel, versionID;
    {
        TScopedDialogRunner runner([&](QDialog& dialog) {
            auto* files = dynamic_cast<TFormGeneratedFiles*>(&dialog);
            EXPECT_NE(files, nullptr);
            if (files) {
                // Read before the renaming, since the automatic label is checked later and
                // RenameVersion replaces it.
                shownLabel = files->eVersion->text();
                versionID = files->VersionID();
                // Takes the place of the question for a label: the new text goes back through the
                // reference, and true confirms it.
                files->AskLabel = [](QString& label) {
                    label = QStringLiteral("release 1");
                    return true;
                };
                files->RenameVersion();
            }
            return int(QDialog::Accepted);
        });
        window->Action(QStringLiteral("mnuGenerateDatabaseClick"))->trigger();
    }
    ASSERT_EQ(project->OldVersions->Count(), before + 1);
    // Looking the version up by the ID the window gave shows that the window refers to the version
    // just archived.
    TBRNVersionInfo* version = project->OldVersions->FindVersion(versionID);
    ASSERT_NE(version, nullptr);
    EXPECT_TRUE(shownLabel.startsWith(QStringLiteral("Archived generated model "))) << shownLabel.toStdString();
    EXPECT_EQ(version->VersionLabel, QStringLiteral("release 1"));
    EXPECT_EQ(version->VersionType, 0);
    EXPECT_EQ(version->Comments,
              QStringLiteral("This version has been archived automatically after generating the database."));
    // The whole model, diagrams included.
    const QString text = project->OldVersions->GetVersionText(versionID);
    EXPECT_TRUE(text.contains(QStringLiteral("<DIAGRAM>"))) << text.left(300).toStdString();

    // Saved with the project; a deleted version is left out of the next save.
    const QString file = project->FileName();
    project->Save();
    {
        // A second project reads the file afresh, so the label found comes from disk and not from
        // memory; the block ends it before the next save.
        TBRNProject reread;
        reread.OpenFile(file);
        ASSERT_NE(reread.OldVersions->FindVersion(versionID), nullptr);
        EXPECT_EQ(reread.OldVersions->GetVersionLabel(versionID), QStringLiteral("release 1"));
    }
    const TArchivedVersionAccess access = ProjectVersionAccess(project);
    EXPECT_EQ(access.GetLabel(versionID), QStringLiteral("release 1"));
    access.Delete(versionID);
    // A deleted version answers with an empty label.
    EXPECT_EQ(access.GetLabel(versionID), QString());
    // The deletion so far concerns the open project; this save carries it into the file that is
    // read again below.
    project->Save();
    TBRNProject reread;
    reread.OpenFile(file);
    EXPECT_EQ(reread.OldVersions->FindVersion(versionID), nullptr);
}

TEST_F(MainWindowGenerationTest, CheckModelShowsTheWindowAndTheMessagesPanel)
{
    ASSERT_NE(project, nullptr);
    // Hidden first, so that a pane showing at the end was brought up by the check.
    window->dockMessages->hide();
    QString errors;
    TScopedDialogRunner runner([&](QDialog& dialog) {
        auto* check = dynamic_cast<TFormModelCheck*>(&dialog);
        EXPECT_NE(check, nullptr) << dialog.objectName().toStdString();
        if (check)
            errors = check->pE->text();
        return int(QDialog::Accepted);
    });
    // The shop model names a table "order", a reserved word: an error of the check.
    EXPECT_TRUE(window->Guarded([&] { window->Action(QStringLiteral("mnuCheckModelClick"))->trigger(); }));
    // The text is the count of errors, so the reserved word has to be the only one.
    EXPECT_EQ(errors, QStringLiteral("1"));
    EXPECT_FALSE(window->dockMessages->isHidden());
}

namespace {

// Records the questions and answers them as told.
class gentest_AskingServices : public testsupport::RecordingServices {
public:
    QStringList questions;
    // Starts as No, which makes the first run stop at its question.
    bool answer = false;
    bool AskYesNo(const QString& question) override
    {
        questions << question;
        return answer;
    }
};

} // namespace

// A model whose check finds errors (the shop names a table "order", a
// reserved word) is generated only when the user says so; the options the
// run keeps do not make a saved project unsaved.
TEST_F(MainWindowGenerationTest, AModelWithErrorsAsksFirstAndASavedProjectStaysSaved)
{
    ASSERT_NE(project, nullptr);
    const QString createFile = dir.file(QStringLiteral("shop_create.sql"));
    shopfix::shopfix_SetScriptFiles(*project, createFile, QString());
    // The check option is off, and the question about errors is still expected.
    project->ProjectSettings->GenDB_Options.SetValue(QStringLiteral("CHECKMODEL"), QStringLiteral("0"));
    // Saving comes after the settings above are made, so the project starts without unsaved
    // changes and a later one would be due to the run.
    window->Action(QStringLiteral("mnuSaveProjectClick"))->trigger();
    ASSERT_FALSE(project->HasUnsavedChanges());
    gentest_AskingServices services;
    SetUserServices(&services);
    TScopedDialogRunner runner([](QDialog&) { return int(QDialog::Accepted); });
    // Declared after services and so destroyed before it: the global pointer is cleared while the
    // object it points to still exists.
    struct TBack {
        ~TBack() { SetUserServices(nullptr); }
    } back;

    window->Action(QStringLiteral("mnuGenerateDatabaseClick"))->trigger();
    ASSERT_EQ(services.questions.size(), 1);
    // Only the beginning and the end are compared, leaving open how the findings are counted in
    // between.
    EXPECT_TRUE(services.questions[0].startsWith(QLatin1String("The model has ")));
    EXPECT_TRUE(services.questions[0].endsWith(QLatin1String(" Generate anyway?")));
    EXPECT_FALSE(QFileInfo::exists(createFile));
    // The errors are in the messages pane.
    bool listed = false;
    for (const TBRNMessage& m : window->MessagesList->MessagesPanel()->Messages())
        listed = listed || m.Text.contains(QLatin1String("\"order\" contains a reserved word"));
    EXPECT_TRUE(listed);

    services.answer = true;
    window->Action(QStringLiteral("mnuGenerateDatabaseClick"))->trigger();
    // The list keeps the question of the first run, so two means that the second run asked once
    // more.
    EXPECT_EQ(services.questions.size(), 2);
    EXPECT_TRUE(QFileInfo::exists(createFile));
    EXPECT_FALSE(project->HasUnsavedChanges());
}
