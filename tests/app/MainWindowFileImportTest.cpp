// "Import database" of the real main window, offscreen, for the targets whose
// databases are files on this machine: Access files (copies of shared
// fixtures) and a folder of Paradox tables made through the driver. The
// connection is tested from the dialog, one table is left out in the
// selection, and the others and their relationships land on the main
// diagram. The Firebird and InterBase dialogs choose between a server and a
// local file. The targets that cannot be reached here (no client or no
// server) end in a clear message and leave the project empty.
#include "ImportTestFixtures.h"
#include "MainWindowFixture.h"

#include "app/core/ImportRun.h"
#include "dbms/DBRestructure.h"
#include "drivers/paradox/ParadoxConnection.h"
#include "import/core/ImportEntryPoints.h"
#include "import/frmImportDatabase.h"
#include "import/frmSelectObjectsToAddToProject.h"
#include "live/LiveFixtureModel.h"
#include "model/zDataDictionary.h"
#include "project/BRNUndo.h"
#include "ui/UiTestSupport.h"
#include "ui/framLoadDatabase.h"
#include "ui/zFilteredListBox.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

#include <functional>
#include <utility>

namespace {

// Enters a value the way a user would, by the type of control behind the key. setCurrentIndex does
// not emit activated, so the signal is sent by hand for code that reacts to a user's choice. A
// combo text that is not in the list gives index -1 and clears the selection. A key without a
// control passes through all the casts as null and ends in the failure at the bottom.
void mwfileimport_Set(TFrameLoadDatabase& frame, const QString& key, const QString& value)
{
    QWidget* control = frame.ParameterControl(key);
    if (auto* spin = qobject_cast<QSpinBox*>(control))
        spin->setValue(value.toInt());
    else if (auto* combo = qobject_cast<QComboBox*>(control)) {
        combo->setCurrentIndex(combo->findText(value));
        Q_EMIT combo->activated(combo->currentIndex());
    }
    else if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->setText(value);
    else
        ADD_FAILURE() << "no control for " << key.toStdString();
}

// The shared Access files sit beside the project folder (or beside the folder of work trees).
QString mwfileimport_AccessFixture(const QString& name)
{
    // The first folder that holds the file wins. If neither does, the result is empty, and the
    // caller has to test for that before copying.
    const QString source = testsupport::sourceDir();
    for (const QString& folder : {QString(source + QStringLiteral("/../shared/fixtures/access")),
                                  QString(source + QStringLiteral("/../../shared/fixtures/access"))})
        if (QFile::exists(folder + QLatin1Char('/') + name))
            return folder + QLatin1Char('/') + name;
    return QString();
}

} // namespace

class MainWindowFileImportTest : public TMainWindowFixture {
protected:
    // The tests here begin on an empty window that they make themselves, so the fixture is told
    // not to open its sample.
    bool OpensSampleOnSetUp() const override { return false; }
    void StartEmpty()
    {
        // The old window is destroyed before the new one is built. A plain assignment would build
        // the new one first, and two main windows would exist for a moment.
        window.reset();
        window = importfix::EmptyWindow(&noUpdates);
    }
    // Database | Import database | ... | "Import a <dbms> database..." on an
    // empty window: the parameters typed into the import dialog, OK, and in
    // the selection every table but `leftOut` taken.
    void Import(const QString& dbmsId, const QList<QPair<QString, QString>>& parameters, const QString& leftOut,
                const QString& shot = QString(), bool testFirst = false)
    {
        StartEmpty();
        // Both records are emptied so that the checks after this call see only the dialogs and
        // messages of this import.
        dialogs.clear();
        services.log.clear();
        QAction* item = importfix::FindItem(window->Menu(QStringLiteral("mnuImportDatabase")),
                                          QStringLiteral("ImportFromDatabaseClick_") + dbmsId);
        // An ASSERT in a helper leaves only the helper. The calling test goes on, and its own
        // checks on dialogs and log then fail as well.
        ASSERT_TRUE(item) << dbmsId.toStdString();
        ASSERT_TRUE(item->isEnabled());
        // Called for each dialog that the import opens, and tells them apart by type. It captures
        // the arguments of this function by reference, so it must not outlive the call and is
        // cleared at the end.
        answer = [&](QDialog& d) {
            if (auto* form = dynamic_cast<TFormImportDatabase*>(&d)) {
                for (const auto& [key, value] : parameters)
                    mwfileimport_Set(*form->framLoadDatabase, key, value);
                // The connection test runs before OK, so its message becomes the first entry of
                // the log, where the caller looks for it.
                if (testFirst)
                    form->framLoadDatabase->bTestConnection->click();
                if (!shot.isEmpty()) {
                    uitest::Shot(*form, shot);
                    // The options page is shown only for its picture; the general page is put back
                    // before OK is pressed.
                    form->PageControl->setCurrentWidget(form->tsOptions);
                    uitest::Shot(*form, shot + QStringLiteral("_options"));
                    form->PageControl->setCurrentWidget(form->tsGeneral);
                }
                form->bOK->click();
            } else if (auto* select = dynamic_cast<TFormSelectObjectsToAddToProject*>(&d)) {
                // The predicate names the table to leave out. With an empty name no table matches
                // and all of them are taken.
                importfix::TakeTablesBut(*select, [&](const QString& table) { return table == leftOut; });
            }
            // The buttons pressed above have already set the result, so it is only passed on. A
            // dialog that refused its OK keeps the result it had.
            return d.result();
        };
        item->trigger();
        // Lets work queued by the import finish while the handler is still in place, in case
        // another dialog appears.
        QCoreApplication::processEvents();
        answer = nullptr;
    }
};

// Prepares the sources first, then runs each through the same path: import, check of the model and
// the diagram, save and reopen, and check of the remembered path. A new target of this kind needs
// only a row in the table.
TEST_F(MainWindowFileImportTest, FileDatabasesLandOnTheMainDiagramWithoutTheTableLeftOut)
{
    // A folder of Paradox tables written by the driver.
    const QString paradox = dir.file(QStringLiteral("paradox"));
    QDir().mkpath(paradox);
    {
        // The block ends the driver's connection before the import opens the same folder. With
        // ScriptMode off the create statements are carried out on the folder and not just written
        // down, so errors are counted and must be zero before going on.
        TBRNDataDictionary model;
        model.SetDBID(QStringLiteral("paradox7"));
        livefix::livefix_Build(model);
        TParadoxConnection connection;
        connection.SetDBID(QStringLiteral("paradox7"));
        connection.ConnectionParameters.SetValue(QStringLiteral("DatabaseDirectory"), paradox);
        connection.Restructure->ScriptMode = false;
        connection.Restructure->GenerateCreateScript(&model, false);
        ASSERT_EQ(connection.Restructure->ErrorCount, 0)
            << connection.Restructure->Messages.join(QLatin1Char('\n')).toStdString();
    }
    // Access files of two formats (Jet 4 and ACE); the second holds only the
    // relationships of the program's own system tables.
    const QString access = dir.file(QStringLiteral("index test.mdb"));
    const QString ace = dir.file(QStringLiteral("linkee.accdb"));
    const QString fixture = mwfileimport_AccessFixture(QStringLiteral("indexTestV2000.mdb"));
    const QString aceFixture = mwfileimport_AccessFixture(QStringLiteral("linkeeTest.accdb"));
    // The imports work on copies, which leaves the shared fixtures untouched. A copy takes over
    // the permissions of its source, so write access for the owner is set explicitly. A fixture
    // that was not found is passed over here and reported in the loop below.
    for (const auto& [from, to] : {std::pair{fixture, access}, std::pair{aceFixture, ace}})
        if (!from.isEmpty()) {
            ASSERT_TRUE(QFile::copy(from, to));
            QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
        }

    // Tables lists what must remain once LeftOut is dropped, and Relationships counts only those
    // that survive the selection. In the paradox7 row, "product" is left out and three tables with
    // one relationship are expected.
    const struct {
        const char* DBID;
        const char* Key;
        QString Value;
        const char* LeftOut;
        QStringList Tables;
        int Relationships;
    } cases[] = {
        {"paradox7", "DATABASEDIRECTORY", paradox, "product", {"customer", "order", "order_line"}, 1},
        {"msaccess2000", "DATABASEFILE", access, "Table3", {"Table1", "Table2"}, 1},
        {"msaccess2007", "DATABASEFILE", ace, "Table2", {"Table1"}, 0},
    };
    for (const auto& c : cases) {
        const QString dbid = QLatin1String(c.DBID);
        SCOPED_TRACE(dbid.toStdString());
        // Missing fixtures count as a failure and not as a skip, but only for the Access rows, so
        // the Paradox row is tested in any case.
        if (dbid.startsWith(QLatin1String("msaccess")) && (fixture.isEmpty() || aceFixture.isEmpty())) {
            ADD_FAILURE() << "the shared Access fixtures are not at hand";
            continue;
        }
        Import(dbid, {{QLatin1String(c.Key), c.Value}}, QLatin1String(c.LeftOut),
               QStringLiteral("import_database_") + dbid, true);
        // "Test connection" first.
        EXPECT_EQ(services.log.value(0), QStringLiteral("info: Connected successfully."));
        // Exactly these two dialogs, in this order: a further question or a skipped selection
        // would change the list. On failure the log is printed, as it usually holds the reason.
        EXPECT_EQ(dialogs, (QStringList{QStringLiteral("FormImportDatabase"),
                                        QStringLiteral("FormSelectObjectsToAddToProject")}))
            << services.log.join(QLatin1Char('\n')).toStdString();
        TBRNProject* p = GetActiveProject();
        ASSERT_TRUE(p);
        EXPECT_EQ(p->DataDictionary->GetDBID(), dbid);
        QList<TBRNNamedObject*> tables, relationships;
        p->DataDictionary->GetEntities(tables);
        p->DataDictionary->GetRelationships(relationships);
        EXPECT_EQ(importfix::Names(tables), c.Tables);
        EXPECT_EQ(int(relationships.size()), c.Relationships) << importfix::Names(relationships).join(u',').toStdString();
        // The helper checks the layout against the expected numbers of tables and relationships
        // and returns the main diagram, which must also be the active one.
        TBRNDiagram* main = importfix::ExpectLaidOutOnMainDiagram(*p, *window, int(c.Tables.size()), c.Relationships);
        ASSERT_TRUE(main);
        EXPECT_EQ(p->GetActiveDiagram(), main);
        // No schemas: no subdiagrams.
        EXPECT_EQ(p->Diagrams->Count(), 1);
        // last() must not be called on an empty list, hence the ASSERT before it.
        ASSERT_FALSE(services.log.isEmpty());
        EXPECT_EQ(services.log.last(), QStringLiteral("info: ") + TImportRun::SuccessText(0));
        uitest::Shot(*window, QStringLiteral("import_main_window_") + dbid);

        // Saved and opened again: the same.
        const QString file = dir.file(dbid + QStringLiteral(".tvk"));
        // The project pointer is not used after this call, since reopening may put another project
        // in its place.
        importfix::SaveAndReopen(*p, file);
        // The file or folder comes back the next time.
        const QString stored = store.readString(StoredImportParametersKey(dbid), QLatin1String(c.Key));
        // A folder may be stored with a slash added at its end, so both spellings are accepted.
        EXPECT_TRUE(stored == c.Value || stored == c.Value + QLatin1Char('/')) << stored.toStdString();
    }
}

// Covers sources that exist but hold nothing usable, a file that is not there, and databases that
// cannot be reached. The wording of the errors differs between drivers, so only the kind of the
// last message is checked, together with the state of the project.
TEST_F(MainWindowFileImportTest, SourcesThatCannotBeReadEndInAMessageAndAnEmptyProject)
{
    const QString emptyFolder = dir.file(QStringLiteral("no tables"));
    QDir().mkpath(emptyFolder);
    const QString notAccess = dir.file(QStringLiteral("not access.mdb"));
    // The file exists and has a plausible size, so the import has to look at its content to turn
    // it down; a missing file is a case of its own below.
    testsupport::writeBytes(notAccess, QByteArray(4096, 'x'));
    const struct {
        const char* DBID;
        QList<QPair<QString, QString>> Parameters;
    } cases[] = {
        // Files and folders that hold no database.
        {"paradox7", {{"DATABASEDIRECTORY", emptyFolder}}},
        {"msaccess2007", {{"DATABASEFILE", notAccess}}},
        {"msaccess2003", {{"DATABASEFILE", dir.file(QStringLiteral("missing.mdb"))}}},
        // No client library or no server on this machine.
        {"oracle12", {{"HOST", "127.0.0.1"}, {"DATABASENAME", "orcl"}, {"USERNAME", "scott"}}},
        {"oracle11", {{"HOST", "127.0.0.1"}, {"DATABASENAME", "orcl"}, {"USERNAME", "scott"}}},
        {"db2v11", {{"DATABASENAME", "sample"}, {"USERNAME", "db2inst1"}}},
        {"mssqlserver2022", {{"SERVERNAME", "127.0.0.1"}, {"DATABASENAME", "shop"}, {"USERNAME", "sa"}}},
        {"googlebigquery",
         {{"GOOGLESERVICEACCOUNTEMAIL", "a@b.example"}, {"KEYFILEPATH", notAccess}, {"PROJECTID", "p"}}},
        {"snowflake", {{"SNOWFLAKEACCOUNTID", "acc"}, {"DATABASENAME", "db"}, {"USERNAME", "u"}}},
    };
    for (const auto& c : cases) {
        const QString dbid = QLatin1String(c.DBID);
        SCOPED_TRACE(dbid.toStdString());
        Import(dbid, c.Parameters, QString());
        // The import must stop before the selection: a second dialog here would mean that a list
        // of tables had been read.
        EXPECT_EQ(dialogs, QStringList{QStringLiteral("FormImportDatabase")});
        ASSERT_FALSE(services.log.isEmpty());
        const QString last = services.log.last();
        EXPECT_TRUE(last.startsWith(QLatin1String("error: ")) || last.startsWith(QLatin1String("info: No database")))
            << last.toStdString();
        // The success message is an info as well, so it is ruled out by its full text.
        EXPECT_NE(last, QStringLiteral("info: ") + TImportRun::SuccessText(0));
        TBRNProject* p = GetActiveProject();
        ASSERT_TRUE(p);
        // A failed import leaves nothing half done: no objects in the model, no stored older
        // version and just the one diagram.
        EXPECT_EQ(p->DataDictionary->Count(), 0);
        EXPECT_EQ(p->OldVersions->Count(), 0);
        EXPECT_EQ(p->Diagrams->Count(), 1);
    }
}

// Plays one dialog through three presses of OK: refused for the missing server name, refused for
// the missing file, and accepted with a file that does not exist. Both targets use the same
// window, which works because the first import leaves the project empty.
TEST_F(MainWindowFileImportTest, FirebirdDialogChoosesBetweenServerAndEmbeddedFile)
{
    StartEmpty();
    const QString missing = dir.file(QStringLiteral("missing.fdb"));
    for (const char* id : {"firebird3", "interbase"}) {
        const QString dbid = QLatin1String(id);
        SCOPED_TRACE(id);
        QAction* item = importfix::FindItem(window->Menu(QStringLiteral("mnuImportDatabase")),
                                          QStringLiteral("ImportFromDatabaseClick_") + dbid);
        ASSERT_TRUE(item);
        QStringList choices, refusals, shown;
        // The handler fills the three lists declared above, which belong to this round of the
        // loop. It is therefore cleared right after the command, before they go out of scope.
        answer = [&](QDialog& d) {
            auto* form = dynamic_cast<TFormImportDatabase*>(&d);
            if (!form)
                return d.result();
            TFrameLoadDatabase& frame = *form->framLoadDatabase;
            auto* type = qobject_cast<QComboBox*>(frame.ParameterControl(QStringLiteral("CONNECTIONTYPE")));
            // ASSERT cannot be used in a function that returns a value, so a missing control is
            // recorded here and the handler then leaves by hand.
            EXPECT_TRUE(type);
            if (!type)
                return d.result();
            for (int i = 0; i < type->count(); ++i)
                choices << type->itemText(i);
            // isHidden tells whether the frame itself has hidden a control. isVisible would also
            // be false for a control on a page or window that is not shown, and would give a wrong
            // list.
            auto visibleKeys = [&frame] {
                QStringList keys;
                for (const QString& key : frame.ParameterKeys())
                    if (!frame.ParameterControl(key)->isHidden())
                        keys << key;
                return keys.join(QLatin1Char(','));
            };
            // On a server the server name is required.
            shown << visibleKeys();
            mwfileimport_Set(frame, QStringLiteral("DATABASENAME"), missing);
            // The database name is filled in but the server name is not, so this refusal must be
            // about the server. The dialog stays usable afterwards and the same form is filled in
            // further.
            form->bOK->click();
            refusals << form->LastErrorMessage;
            // A file on this computer needs none; the server's fields give way to the file's.
            mwfileimport_Set(frame, QStringLiteral("SERVERNAME"), QStringLiteral("db.invalid"));
            // The second entry is the local file. The setter also emits activated, and the visible
            // fields change as they would after a user's choice.
            mwfileimport_Set(frame, QStringLiteral("CONNECTIONTYPE"), type->itemText(1));
            shown << visibleKeys();
            // The server name typed before does not help here: with a local file chosen, the file
            // is what is missing.
            form->bOK->click();
            refusals << form->LastErrorMessage;
            mwfileimport_Set(frame, QStringLiteral("DATABASEFILE"), missing);
            uitest::Shot(*form, QStringLiteral("import_database_") + dbid);
            form->bOK->click();
            return d.result();
        };
        services.log.clear();
        item->trigger();
        answer = nullptr;
        EXPECT_EQ(choices, (QStringList{QStringLiteral("Server"),
                                        dbid == QLatin1String("firebird3") ? QStringLiteral("Embedded")
                                                                           : QStringLiteral("Local")}));
        // Compares the keys before and after the switch: server and database name give way to the
        // file, while user and password stay in both.
        EXPECT_EQ(shown, (QStringList{QStringLiteral("CONNECTIONTYPE,SERVERNAME,DATABASENAME,USERNAME,PASSWORD"),
                                      QStringLiteral("CONNECTIONTYPE,DATABASEFILE,USERNAME,PASSWORD")}));
        EXPECT_EQ(refusals,
                  (QStringList{QStringLiteral("Server name is required."), QStringLiteral("Database file is required.")}));
        // The missing file is reported by the engine: nothing imported.
        ASSERT_FALSE(services.log.isEmpty());
        EXPECT_TRUE(services.log.last().startsWith(QLatin1String("error: "))) << services.log.last().toStdString();
        // The server name typed earlier is still in its hidden field. If it turned up in the
        // error, the local connection would have used a value that belongs to the other type.
        EXPECT_FALSE(services.log.last().contains(QLatin1String("db.invalid"))) << services.log.last().toStdString();
        ASSERT_TRUE(GetActiveProject());
        EXPECT_EQ(GetActiveProject()->DataDictionary->Count(), 0);
        // The connection type comes back the next time.
        EXPECT_EQ(store.readString(StoredImportParametersKey(dbid), QStringLiteral("CONNECTIONTYPE")),
                  choices.value(1));
    }
}
