// "Import database" of the real main window, offscreen, against the live
// servers (scripts/live-servers.sh) and an SQLite file: a small database with
// a hostile table name is made on the server, the import dialog is filled in
// and one table is left out in the selection. The project then holds the
// other tables and their relationships, laid out, archived once, with an
// empty undo history; the typed parameters come back the next time without
// the password; a refused password leaves the project empty with a message.
#include "ImportLiveFixture.h"

#include "app/RegisterDialogs.h"
#include "app/TFormMain.h"
#include "app/core/AppDialogs.h"
#include "app/core/AppOptions.h"
#include "app/core/AppStartup.h"
#include "app/core/ImportRun.h"
#include "dbms/ConnectionFactory.h"
#include "dbms/DBConnection.h"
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
#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <memory>

// Drives the import of a database through the main window, once per row of the parameter table at
// each instantiation. A test creates its own database over a direct connection and at once sets up
// a local object whose destructor drops it. It then triggers the menu item while a scoped runner
// stands by to answer the dialogs from a callback, so the runner has to exist before the trigger.
// The results are read back from the active project, the message log and the registry store, which
// the steps of a test share.
struct importlive_Server {
    const char* Name;
    const char* DBID;
    const char* Driver;
    const char* Prefix;  // of the environment variables; "" for the SQLite file
};

namespace importlive {

// The prefix and the name are joined into one variable name: "TARVIK_PG_" and "HOST" read
// TARVIK_PG_HOST. An unset variable gives an empty string, which the tests take as the sign to
// skip.
QString Env(const importlive_Server& s, const char* name)
{
    return qEnvironmentVariable(QByteArray(QByteArray(s.Prefix) + name).constData());
}

// The control is looked up by its key and filled according to its widget type. An unknown key or
// an unhandled type is reported as a non-fatal failure, so the test goes on. A combo box takes the
// text only if it is editable.
void SetParameter(TFrameLoadDatabase& frame, const char* key, const QString& value)
{
    QWidget* control = frame.ParameterControl(QString::fromLatin1(key));
    // The cast of a null pointer gives null again, so a missing control falls through to the
    // failure at the end. Text that is no number becomes 0, which the spin box limits to its own
    // range.
    if (auto* spin = qobject_cast<QSpinBox*>(control))
        spin->setValue(value.toInt());
    else if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->setText(value);
    else if (auto* combo = qobject_cast<QComboBox*>(control))
        combo->setEditText(value);
    else
        ADD_FAILURE() << "no control for " << key;
}

// The counterpart of SetParameter, with the same order of casts. A missing control gives a null
// string here and no failure; a null QString compares equal to an empty one.
QString ParameterText(TFrameLoadDatabase& frame, const char* key)
{
    QWidget* control = frame.ParameterControl(QString::fromLatin1(key));
    if (auto* spin = qobject_cast<QSpinBox*>(control))
        return QString::number(spin->value());
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        return edit->text();
    if (auto* combo = qobject_cast<QComboBox*>(control))
        return combo->currentText();
    return QString();
}

} // namespace importlive

// The base takes the parameterised gtest class as its template argument, so GetParam is available
// beside the inherited window, services, store and temporary directory.
class ImportLiveTest : public TImportLiveFixture<::testing::TestWithParam<importlive_Server>> {
protected:
    // The connection parameters of the test database.
    void Fill(TFrameLoadDatabase& frame, const importlive_Server& s, const QString& database, const QString& password)
    {
        // An empty prefix marks the file database: it needs just its path, and the password
        // argument is ignored.
        if (!*s.Prefix) {
            importlive::SetParameter(frame, "DATABASEFILE", database);
            return;
        }
        importlive::SetParameter(frame, "HOST", importlive::Env(s, "HOST"));
        importlive::SetParameter(frame, "PORT", importlive::Env(s, "PORT"));
        importlive::SetParameter(frame, "USERNAME", importlive::Env(s, "USER"));
        // The password comes from the caller and not from the environment, so that a test can type
        // a wrong one while the other fields stay right.
        importlive::SetParameter(frame, "PASSWORD", password);
        importlive::SetParameter(frame, "DATABASENAME", database);
    }
    // Opens a connection past the window, for preparing and removing the test database. The caller
    // owns the result, already connected. Used as a temporary, as in
    // Connect(...)->ExecuteSQL(...), it is destroyed at the end of that statement.
    std::unique_ptr<TDBConnection> Connect(const importlive_Server& s, const QString& database)
    {
        std::unique_ptr<TDBConnection> c = CreateDBConnection(QString::fromLatin1(s.Driver));
        c->SetDBID(QString::fromLatin1(s.DBID));
        if (*s.Prefix) {
            c->ConnectionParameters.SetValue(QStringLiteral("Host"), importlive::Env(s, "HOST"));
            c->ConnectionParameters.SetValue(QStringLiteral("Port"), importlive::Env(s, "PORT"));
            c->ConnectionParameters.SetValue(QStringLiteral("UserName"), importlive::Env(s, "USER"));
            c->ConnectionParameters.SetValue(QStringLiteral("Password"), importlive::Env(s, "PASSWORD"));
            c->ConnectionParameters.SetValue(QStringLiteral("DatabaseName"), database);
        } else {
            c->ConnectionParameters.SetValue(QStringLiteral("DatabaseFile"), database);
        }
        c->Connect();
        return c;
    }
};

TEST_P(ImportLiveTest, DatabaseImportThroughTheWindowKeepsTheChosenTables)
{
    const importlive_Server& s = GetParam();
    const bool server = *s.Prefix != 0;
    // The skip comes before anything is created, so there is nothing to remove yet.
    if (server && importlive::Env(s, "HOST").isEmpty())
        TARVIK_LIVE_SKIP() << s.Prefix << "HOST is not set";
    const bool postgres = QByteArray(s.Driver) == "postgresql";
    // The process id keeps test programs running at the same time on one server apart: process
    // 4711 uses imp_t4711. The SQLite file needs no such name, as it lies in the test's own
    // directory.
    const QString database = server ? QStringLiteral("imp_t%1").arg(QCoreApplication::applicationPid())
                                    : dir.file(QStringLiteral("shop.db"));
    // A PostgreSQL session must be in some existing database, so "postgres" serves for creating
    // and dropping the test's own. MySQL accepts a session without a database, hence the empty
    // name.
    const QString admin = postgres ? QStringLiteral("postgres") : QString();
    const QString q = postgres || !server ? QStringLiteral("\"") : QStringLiteral("`");
    // The table is called it's "odd" on each target. Between double quotes the inner ones must be
    // doubled, giving "it's ""odd""", while between backticks they stand as they are.
    const QString odd = q + QStringLiteral("it's ") + (postgres || !server ? QStringLiteral("\"\"odd\"\"") : QStringLiteral("\"odd\"")) + q;
    if (server)
        Connect(s, admin)->ExecuteSQL(QStringLiteral("CREATE DATABASE ") + database);
    else
        testsupport::writeBytes(database, QByteArray());  // an empty file is an empty SQLite database
    {
        std::unique_ptr<TDBConnection> c = Connect(s, database);
        // The order matters: a foreign key can refer only to a table that exists, so customers
        // comes before orders and orders before the oddly named table. The last table has no keys
        // and is the one to be left out.
        for (const QString& sql :
             {QStringLiteral("CREATE TABLE customers (id INTEGER NOT NULL PRIMARY KEY, name VARCHAR(40))"),
              QStringLiteral("CREATE TABLE orders (id INTEGER NOT NULL PRIMARY KEY, customer_id INTEGER, "
                             "CONSTRAINT fk_orders_customer FOREIGN KEY (customer_id) REFERENCES customers (id))"),
              QStringLiteral("CREATE TABLE %1 (id INTEGER NOT NULL PRIMARY KEY, order_id INTEGER, "
                             "CONSTRAINT fk_odd_order FOREIGN KEY (order_id) REFERENCES orders (id))")
                  .arg(odd),
              QStringLiteral("CREATE TABLE leftout (id INTEGER NOT NULL PRIMARY KEY)")})
            c->ExecuteSQL(sql);
        // No session of the preparation may stay open, because PostgreSQL refuses to drop a
        // database that others are connected to.
        c->Disconnect();
    }
    // The destructor also runs when an ASSERT leaves the test early, so the database is dropped on
    // that path too. Being declared before the runners, it is destroyed after them.
    struct TDrop {
        std::function<void()> Run;
        ~TDrop() { Run(); }
    } drop{[&] {
        // Exceptions are swallowed because one that escapes a destructor ends the whole test
        // program. For SQLite there is nothing to drop on a server.
        if (server)
            try {
                Connect(s, admin)->ExecuteSQL(QStringLiteral("DROP DATABASE ") + database);
            } catch (...) {
            }
    }};

    StartEmpty();
    QAction* item = importfix::FindItem(window->Menu(QStringLiteral("mnuImportDatabase")),
                                     QStringLiteral("ImportFromDatabaseClick_") + QLatin1String(s.DBID));
    ASSERT_TRUE(item);
    // A refused password: the message, the progress window hidden, the project empty.
    if (server) {
        // This runner lives only in this block, so it is gone before the next one answers the same
        // dialog with the right password. The callback passes on the result that the click gave
        // the dialog.
        TScopedDialogRunner runner([&](QDialog& d) {
            if (auto* form = dynamic_cast<TFormImportDatabase*>(&d)) {
                Fill(*form->framLoadDatabase, s, database, QStringLiteral("not the password"));
                form->bOK->click();
            }
            return d.result();
        });
        item->trigger();
        EXPECT_TRUE(services.log.last().startsWith(QLatin1String("error: "))) << services.log.last().toStdString();
        EXPECT_FALSE(services.progressVisible);
        ASSERT_TRUE(GetActiveProject());
        // A refused connection must leave no trace: neither tables nor an archived version of the
        // project.
        EXPECT_EQ(GetActiveProject()->DataDictionary->Count(), 0);
        EXPECT_EQ(GetActiveProject()->OldVersions->Count(), 0);
    }
    // The import itself.
    QStringList shown;
    {
        // The names are collected in the order of appearance, so the comparison below also fails
        // on an additional dialog or a repeated one.
        TScopedDialogRunner runner([&](QDialog& d) {
            shown << d.objectName();
            if (auto* form = dynamic_cast<TFormImportDatabase*>(&d)) {
                Fill(*form->framLoadDatabase, s, database, importlive::Env(s, "PASSWORD"));
                form->bOK->click();
            } else if (auto* select = dynamic_cast<TFormSelectObjectsToAddToProject*>(&d)) {
                // The predicate picks the table to leave out. Matching the end of the name also
                // covers a listing with a schema in front, such as public.leftout.
                importfix::TakeTablesBut(*select,
                                         [](const QString& table) { return table.endsWith(QLatin1String("leftout")); });
            }
            return d.result();
        });
        item->trigger();
    }
    EXPECT_EQ(shown, (QStringList{QStringLiteral("FormImportDatabase"), QStringLiteral("FormSelectObjectsToAddToProject")}))
        << services.log.join(QLatin1Char('\n')).toStdString();
    TBRNProject* p = GetActiveProject();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->DataDictionary->GetDBID(), QString::fromLatin1(s.DBID));
    QList<TBRNNamedObject*> tables, relationships;
    p->DataDictionary->GetEntities(tables);
    p->DataDictionary->GetRelationships(relationships);
    // Three of the four created tables are expected, in alphabetical order: the oddly named one
    // comes before orders although it was created after it.
    EXPECT_EQ(importfix::Names(tables), (QStringList{QStringLiteral("customers"), QStringLiteral("it's \"odd\""), QStringLiteral("orders")}));
    // One relationship leads from orders to customers, the other from the oddly named table to
    // orders.
    EXPECT_EQ(relationships.size(), 2);
    ASSERT_TRUE(importfix::ExpectLaidOutOnMainDiagram(*p, *window, 3, 2));
    // The argument is 0 because everything lands on the main diagram; the test with two schemas
    // expects 2 here.
    EXPECT_EQ(services.log.last(), QStringLiteral("info: ") + TImportRun::SuccessText(0));
    // The compare tools start from this connection, without its password.
    if (server) {
        EXPECT_EQ(p->ProjectSettings->UpdModel_DBParams.GetValue(QStringLiteral("DATABASENAME")), database);
        EXPECT_EQ(p->ProjectSettings->UpdModel_DBParams.GetValue(QStringLiteral("PASSWORD")), QString());
    }
    // Saved and opened again: the same; the hostile name is in the file.
    const QString file = dir.file(QStringLiteral("imported.tvk"));
    // The reopened project is a separate object owned by this pointer, so the check below reads
    // what came from the file and not what is still in memory.
    std::unique_ptr<TBRNProject> reopened = importfix::SaveAndReopen(*p, file);
    QList<TBRNNamedObject*> reopenedTables;
    reopened->DataDictionary->GetEntities(reopenedTables);
    // Exactly one match is asked for, so both a name damaged by its quotes and a doubled table
    // would fail.
    EXPECT_EQ(std::count_if(reopenedTables.begin(), reopenedTables.end(),
                            [](TBRNNamedObject* t) { return t->GetName() == QLatin1String("it's \"odd\""); }),
              1);

    // The parameters come back the next time, the password empty.
    const QString key = StoredImportParametersKey(QString::fromLatin1(s.DBID));
    // The value must be absent altogether; a stored empty password would fail here.
    EXPECT_FALSE(store.valueExists(key, QStringLiteral("PASSWORD")));
    // The whole registry file is searched, so the refused password may not turn up under another
    // key either. The SQLite run typed no password.
    if (server)
        EXPECT_FALSE(QString::fromUtf8(testsupport::readBytes(store.fileName()))
                         .contains(QLatin1String("not the password")));
    TBRNSettingsList parameters, options;
    QString sqlFile;
    TScopedDialogRunner again([&](QDialog& d) {
        // A cast to a reference throws std::bad_cast if another kind of dialog appears, so the
        // checks cannot be passed over silently.
        auto& form = dynamic_cast<TFormImportDatabase&>(d);
        if (server) {
            EXPECT_EQ(importlive::ParameterText(*form.framLoadDatabase, "HOST"), importlive::Env(s, "HOST"));
            EXPECT_EQ(importlive::ParameterText(*form.framLoadDatabase, "DATABASENAME"), database);
            EXPECT_EQ(importlive::ParameterText(*form.framLoadDatabase, "USERNAME"), importlive::Env(s, "USER"));
            EXPECT_EQ(importlive::ParameterText(*form.framLoadDatabase, "PASSWORD"), QString());
        } else {
            EXPECT_EQ(importlive::ParameterText(*form.framLoadDatabase, "DATABASEFILE"), database);
        }
        form.bCancel->click();
        return d.result();
    });
    // The dialog is opened directly and cancelled, so no second import follows and the output
    // arguments are not looked at.
    ShowImportDatabaseDialog(QString::fromLatin1(s.DBID), 0, parameters, options, sqlFile);
}

// The last argument names the runs by their server, as in
// Sources/ImportLiveTest.TwoSchemasGiveOneSubdiagramEach/PostgreSQL. gtest accepts only letters,
// digits and underscores there.
INSTANTIATE_TEST_SUITE_P(Sources, ImportLiveTest,
                         ::testing::Values(importlive_Server{"PostgreSQL", "postgresql15", "postgresql", "TARVIK_PG_"},
                                           importlive_Server{"MariaDB", "mysql8", "mysql", "TARVIK_MYSQL_"},
                                           importlive_Server{"SQLite", "sqlite", "sqlite", ""}),
                         [](const auto& info) { return std::string(info.param.Name); });

// A database with tables in two schemas, imported with an empty schema name:
// one subdiagram per schema beside the main diagram.
TEST_P(ImportLiveTest, TwoSchemasGiveOneSubdiagramEach)
{
    const importlive_Server& s = GetParam();
    if (QByteArray(s.Driver) != "postgresql")
        GTEST_SKIP() << "the target has no schemas";
    if (importlive::Env(s, "HOST").isEmpty())
        TARVIK_LIVE_SKIP() << s.Prefix << "HOST is not set";
    // The letter differs from that of the first test, so both can run in one process without
    // meeting: imp_t4711 there, imp_s4711 here.
    const QString database = QStringLiteral("imp_s%1").arg(QCoreApplication::applicationPid());
    Connect(s, QStringLiteral("postgres"))->ExecuteSQL(QStringLiteral("CREATE DATABASE ") + database);
    struct TDrop {
        std::function<void()> Run;
        ~TDrop() { Run(); }
    } drop{[&] {
        try {
            Connect(s, QStringLiteral("postgres"))->ExecuteSQL(QStringLiteral("DROP DATABASE ") + database);
        } catch (...) {
        }
    }};
    {
        std::unique_ptr<TDBConnection> c = Connect(s, database);
        // Schemas come before their tables, and sales.orders before sales.lines, which refers to
        // it.
        for (const char* sql : {"CREATE SCHEMA sales", "CREATE SCHEMA hr",
                                "CREATE TABLE sales.orders (id INTEGER NOT NULL PRIMARY KEY)",
                                "CREATE TABLE sales.lines (id INTEGER NOT NULL PRIMARY KEY, order_id INTEGER "
                                "REFERENCES sales.orders (id))",
                                "CREATE TABLE hr.staff (id INTEGER NOT NULL PRIMARY KEY)"})
            c->ExecuteSQL(QLatin1String(sql));
        c->Disconnect();
    }
    StartEmpty();
    QAction* item = importfix::FindItem(window->Menu(QStringLiteral("mnuImportDatabase")),
                                     QStringLiteral("ImportFromDatabaseClick_") + QLatin1String(s.DBID));
    ASSERT_TRUE(item);
    {
        TScopedDialogRunner runner([&](QDialog& d) {
            if (auto* form = dynamic_cast<TFormImportDatabase*>(&d)) {
                Fill(*form->framLoadDatabase, s, database, importlive::Env(s, "PASSWORD"));
                // Fill does not touch the schema field, so it is emptied here; whatever the dialog
                // had put there would otherwise limit the import.
                importlive::SetParameter(*form->framLoadDatabase, "SCHEMANAME", QString());
                form->bOK->click();
            } else if (auto* select = dynamic_cast<TFormSelectObjectsToAddToProject*>(&d)) {
                // The selection is accepted as the dialog offers it, and the count of 3 tables
                // below relies on that offer being complete.
                select->bOK->click();
            }
            return d.result();
        });
        item->trigger();
    }
    TBRNProject* p = GetActiveProject();
    ASSERT_TRUE(p);
    EXPECT_EQ(services.log.last(), QStringLiteral("info: ") + TImportRun::SuccessText(2))
        << services.log.join(QLatin1Char('\n')).toStdString();
    QList<TBRNNamedObject*> all;
    p->DataDictionary->GetEntities(all);
    EXPECT_EQ(all.size(), 3);
    // The main diagram, sales and hr make 3, and the main diagram must stay the active one.
    EXPECT_EQ(p->Diagrams->Count(), 3);
    EXPECT_EQ(p->GetActiveDiagram(), p->Diagrams->GetMainDiagram());
    for (const auto& [schema, tables] : {std::pair{"sales", 2}, std::pair{"hr", 1}}) {
        TBRNDiagram* sub = p->Diagrams->FindByName(QLatin1String(schema));
        ASSERT_TRUE(sub) << schema;
        std::vector<TDGControl*> controls;
        sub->GetControls(controls);
        // sales holds orders and lines, hr holds staff. The relationship between the two sales
        // tables does not count as a control, otherwise sales would give 3.
        EXPECT_EQ(int(controls.size()), tables) << schema;
    }
    EXPECT_EQ(p->OldVersions->Count(), 1);
    // The import is archived as one old version but leaves no step that could be undone.
    EXPECT_EQ(window->UndoList()->Count(), 0);
}
