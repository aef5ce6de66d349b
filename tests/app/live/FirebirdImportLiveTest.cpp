// "Import database" of the real main window, offscreen, from a database file
// opened with Firebird's embedded engine (scripts/live-servers.sh sets
// TARVIK_FB_DIR): the connection type is switched from Server to the local
// file after a server name was typed, one table is left out in the
// selection, and the others land on the main diagram with their
// relationships. The InterBase target reads the same file through the same
// engine. The connection type and file come back the next time, never the
// password.
#include "ImportLiveFixture.h"

#include "app/RegisterDialogs.h"
#include "app/TFormMain.h"
#include "app/core/AppDialogs.h"
#include "app/core/AppOptions.h"
#include "app/core/AppStartup.h"
#include "app/core/ImportRun.h"
#include "foundation/FileUtils.h"
#include "foundation/RegistryStore.h"
#include "foundation/Services.h"
#include "import/core/ImportEntryPoints.h"
#include "import/frmImportDatabase.h"
#include "import/frmSelectObjectsToAddToProject.h"
#include "model/zDataDictionary.h"
#include "project/BRNProject.h"
#include "project/BRNUndo.h"
#include "support/TestSupport.h"
#include "ui/DialogRunner.h"
#include "ui/UIServices.h"
#include "ui/framLoadDatabase.h"
#include "ui/frmSimple.h"
#include "ui/zFilteredListBox.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace fbimportlive {

// Builds a small database file with Firebird's command line tool and imports it twice, once per
// target, through the window's menu and dialogs. A runner answers each dialog as it opens: it
// fills the import form through this helper, which finds a control by its parameter key, and then
// picks the tables. The checks read the resulting project, the messages recorded by the fixture's
// services and the parameters kept in its registry store. Each pass ends by opening the import
// dialog once more to see what it remembers.
void Set(TFrameLoadDatabase& frame, const char* key, const QString& value)
{
    QWidget* control = frame.ParameterControl(QString::fromLatin1(key));
    if (auto* combo = qobject_cast<QComboBox*>(control)) {
        // The text must match an entry exactly; otherwise findText gives -1 and the box is left
        // with no selection.
        combo->setCurrentIndex(combo->findText(value));
        // Qt emits activated only for a user's choice, not for setCurrentIndex, so it is emitted
        // by hand for whatever listens to it.
        Q_EMIT combo->activated(combo->currentIndex());
    } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        edit->setText(value);
    } else {
        // Also reached when the key has no control at all, as a cast of null gives null. The
        // failure is not fatal, so the remaining fields are still filled.
        ADD_FAILURE() << "no control for " << key;
    }
}

} // namespace fbimportlive

class FirebirdImportLiveTest : public TImportLiveFixture<> {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariable("TARVIK_FB_DIR").isEmpty())
            TARVIK_LIVE_SKIP() << "TARVIK_FB_DIR is not set";
        TImportLiveFixture::SetUp();
        // The process id keeps parallel test processes from sharing a file.
        database = qEnvironmentVariable("TARVIK_FB_DIR") +
                   QStringLiteral("/imp_%1.fdb").arg(QCoreApplication::applicationPid());
        // CREATE DATABASE refuses an existing file, so one left by an earlier process with the
        // same id has to go first.
        QFile::remove(database);
        // Made with the engine's own tool, as a user's database would be.
        testsupport::writeBytes(
            dir.file(QStringLiteral("create.sql")),
            QStringLiteral("CREATE DATABASE '%1' USER '%2' PASSWORD '%3';\n"
                           "CREATE TABLE customers (id INTEGER NOT NULL PRIMARY KEY, name VARCHAR(40));\n"
                           "CREATE TABLE orders (id INTEGER NOT NULL PRIMARY KEY, customer_id INTEGER,\n"
                           "  CONSTRAINT fk_orders_customer FOREIGN KEY (customer_id) REFERENCES customers (id));\n"
                           "CREATE TABLE \"it's \"\"odd\"\"\" (id INTEGER NOT NULL PRIMARY KEY, order_id INTEGER,\n"
                           "  CONSTRAINT fk_odd_order FOREIGN KEY (order_id) REFERENCES orders (id));\n"
                           "CREATE TABLE leftout (id INTEGER NOT NULL PRIMARY KEY);\n"
                           "COMMIT;\n")
                .arg(database, user(), password())
                .toUtf8());
        // Fails as well when the tool is not installed, since execute then gives -2. A fatal
        // failure in SetUp keeps the test body from running.
        ASSERT_EQ(QProcess::execute(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-i"),
                                                                  dir.file(QStringLiteral("create.sql"))}),
                  0);
    }
    void TearDown() override
    {
        // The window is closed before the file is removed, so that nothing it owns still uses the
        // database.
        window.reset();
        // The path is still empty when SetUp was skipped.
        if (!database.isEmpty())
            QFile::remove(database);
        TImportLiveFixture::TearDown();
    }
    // The script that creates the database and the import form both take their login from here, so
    // they agree.
    static QString user() { return qEnvironmentVariable("TARVIK_FB_USER"); }
    static QString password() { return qEnvironmentVariable("TARVIK_FB_PASSWORD"); }

    QString database;
};

TEST_F(FirebirdImportLiveTest, EmbeddedFileThroughTheWindowKeepsTheChosenTables)
{
    // The choice for a local file has a different caption for each target, and the combo box is
    // set by caption.
    const struct {
        const char* DBID;
        const char* Local;
    } targets[] = {{"firebird3", "Embedded"}, {"interbase", "Local"}};
    for (const auto& target : targets) {
        const QString dbid = QLatin1String(target.DBID);
        SCOPED_TRACE(target.DBID);
        // Each pass gets a new window without a project, so nothing from the previous target can
        // satisfy the checks.
        StartEmpty();
        // Cleared so that the first and last messages checked below belong to this pass.
        services.log.clear();
        QAction* item = importfix::FindItem(window->Menu(QStringLiteral("mnuImportDatabase")),
                                           QStringLiteral("ImportFromDatabaseClick_") + dbid);
        ASSERT_TRUE(item);
        QStringList shown;
        {
            TScopedDialogRunner runner([&](QDialog& d) {
                // Recorded before the dialog is recognised, so an unexpected one also appears in
                // the list and fails the comparison of names.
                shown << d.objectName();
                if (auto* form = dynamic_cast<TFormImportDatabase*>(&d)) {
                    TFrameLoadDatabase& frame = *form->framLoadDatabase;
                    // A server name typed before the local file was chosen is not used.
                    fbimportlive::Set(frame, "SERVERNAME", QStringLiteral("db.invalid"));
                    fbimportlive::Set(frame, "CONNECTIONTYPE", QLatin1String(target.Local));
                    fbimportlive::Set(frame, "DATABASEFILE", database);
                    fbimportlive::Set(frame, "USERNAME", user());
                    fbimportlive::Set(frame, "PASSWORD", password());
                    // Produces the message about the connection that is later expected first in
                    // the log.
                    frame.bTestConnection->click();
                    form->bOK->click();
                } else if (auto* select = dynamic_cast<TFormSelectObjectsToAddToProject*>(&d)) {
                    // Firebird stores unquoted names in upper case, so leftout from the script has
                    // to be compared as LEFTOUT.
                    importfix::TakeTablesBut(*select,
                                             [](const QString& table) { return table == QLatin1String("LEFTOUT"); });
                }
                return d.result();
            });
            item->trigger();
        }
        EXPECT_EQ(shown, (QStringList{QStringLiteral("FormImportDatabase"),
                                      QStringLiteral("FormSelectObjectsToAddToProject")}))
            << services.log.join(QLatin1Char('\n')).toStdString();
        TBRNProject* p = GetActiveProject();
        ASSERT_TRUE(p);
        EXPECT_EQ(p->DataDictionary->GetDBID(), dbid);
        QList<TBRNNamedObject*> tables, relationships;
        p->DataDictionary->GetEntities(tables);
        p->DataDictionary->GetRelationships(relationships);
        // The unquoted names come back in upper case. The quoted one keeps its case, and each
        // doubled quote in the script stands for a single one.
        EXPECT_EQ(importfix::Names(tables), (QStringList{QStringLiteral("CUSTOMERS"), QStringLiteral("ORDERS"), QStringLiteral("it's \"odd\"")}));
        // One from orders to customers and one from the oddly named table to orders; the table
        // left out had none.
        EXPECT_EQ(relationships.size(), 2);
        ASSERT_TRUE(importfix::ExpectLaidOutOnMainDiagram(*p, *window, 3, 2));
        // No schemas: the main diagram only.
        EXPECT_EQ(p->Diagrams->Count(), 1);
        // first and last need a list that is not empty, so this check is fatal.
        ASSERT_FALSE(services.log.isEmpty());
        // Being last also means that no error was reported after the success message.
        EXPECT_EQ(services.log.last(), QStringLiteral("info: ") + TImportRun::SuccessText(0));
        EXPECT_EQ(services.log.first(), QStringLiteral("info: Connected successfully."));
        // The compare tools start from the same file, without the password.
        EXPECT_EQ(p->ProjectSettings->UpdModel_DBParams.GetValue(QStringLiteral("CONNECTIONTYPE")),
                  QLatin1String(target.Local));
        EXPECT_EQ(p->ProjectSettings->UpdModel_DBParams.GetValue(QStringLiteral("DATABASEFILE")), database);
        EXPECT_EQ(p->ProjectSettings->UpdModel_DBParams.GetValue(QStringLiteral("PASSWORD")), QString());

        // Saved and opened again: the same, the hostile name in the file.
        const QString file = dir.file(dbid + QStringLiteral(".tvk"));
        // The rest of the pass looks only at the store and the dialog; p is not used after this
        // call.
        importfix::SaveAndReopen(*p, file);

        // The next time the dialog opens on the local file, the password empty.
        const QString key = StoredImportParametersKey(dbid);
        // Stricter than comparing with an empty text: the value must not be stored at all.
        EXPECT_FALSE(store.valueExists(key, QStringLiteral("PASSWORD")));
        QStringList again;
        TScopedDialogRunner runner([&](QDialog& d) {
            // A cast to a reference throws if another dialog opens, unlike the pointer casts of
            // the first runner.
            auto& form = dynamic_cast<TFormImportDatabase&>(d);
            TFrameLoadDatabase& frame = *form.framLoadDatabase;
            for (const char* k : {"CONNECTIONTYPE", "DATABASEFILE", "USERNAME", "PASSWORD"}) {
                QWidget* c = frame.ParameterControl(QLatin1String(k));
                auto* combo = qobject_cast<QComboBox*>(c);
                auto* edit = qobject_cast<QLineEdit*>(c);
                // A question mark stands for a control that is neither a combo box nor a line
                // edit, and makes the final comparison fail.
                again << (combo ? combo->currentText() : edit ? edit->text() : QStringLiteral("?"));
            }
            // isHidden tells whether the control itself was hidden, whatever the state of its
            // parents.
            again << (frame.ParameterControl(QStringLiteral("SERVERNAME"))->isHidden() ? QStringLiteral("hidden")
                                                                                        : QStringLiteral("shown"));
            form.bCancel->click();
            return d.result();
        });
        TBRNSettingsList parameters, options;
        QString sqlFile;
        // The lists passed in are empty, so the values shown cannot come from the caller.
        ShowImportDatabaseDialog(dbid, 0, parameters, options, sqlFile);
        // For firebird3 this reads Embedded, the file's path, the user, an empty password and a
        // hidden server name.
        EXPECT_EQ(again, (QStringList{QLatin1String(target.Local), database, user(), QString(), QStringLiteral("hidden")}));
    }
}
