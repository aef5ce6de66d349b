// "Import database" of the real main window, offscreen, with the program's
// dialogs answered through the runner: Chinook's PostgreSQL script through
// Database | Import database | PostgreSQL on an empty window, two tables left
// out in the selection; the start page's popup carries the same items; and
// an import into a model that holds objects is refused.
#include "ImportTestFixtures.h"
#include "MainWindowFixture.h"

#include "app/core/ImportRun.h"
#include "app/core/UnbuiltCommands.h"
#include "app/frmNewMessagesList.h"
#include "diagram/DGPanelView.h"
#include "import/core/ImportEntryPoints.h"
#include "import/core/ImportOptions.h"
#include "import/framLoadSQLFile.h"
#include "import/frmImportDatabase.h"
#include "import/frmSelectObjectsToAddToProject.h"
#include "model/zDataDictionary.h"
#include "project/BRNUndo.h"
#include "ui/BRNMessagesPanel.h"
#include "ui/UiTestSupport.h"
#include "ui/zFilteredListBox.h"

#include <QMenu>
#include <QPushButton>

namespace {

QString mwimport_Chinook() { return testsupport::chinookCorpus() + QStringLiteral("Chinook_PostgreSql.sql"); }

// The captions of a menu's items, sub-menus in brackets.
QStringList mwimport_Tree(QMenu* menu)
{
    QStringList lines;
    // A sub-menu becomes one entry with its own items inside, so "PostgreSQL" holding A and B
    // gives "PostgreSQL [A|B]". Comparing two such lists therefore compares captions, order and
    // nesting at once.
    for (QAction* a : menu->actions()) {
        if (QMenu* sub = a->menu())
            lines << a->text() + QStringLiteral(" [") + mwimport_Tree(sub).join(QLatin1Char('|')) + QLatin1Char(']');
        else
            lines << a->text();
    }
    return lines;
}

} // namespace

// Each test calls StartEmpty first and then sets answer, the callback that plays the user in every
// dialog the run opens. The fixture's dialogs list and services.log show afterwards which dialogs
// came up and what was reported.
class MainWindowImportTest : public TMainWindowFixture {
protected:
    bool OpensSampleOnSetUp() const override { return false; }
    // The window on its start page, no project open.
    void StartEmpty()
    {
        // The old window is destroyed before the new one is built. A plain assignment would build
        // the second main window while the first still exists.
        window.reset();
        window = importfix::EmptyWindow(&noUpdates);
    }
};

TEST_F(MainWindowImportTest, ChinookScriptThroughTheMenuGivesTheChosenTablesLaidOut)
{
    // The script lies outside the test's own data, so its absence skips the test instead of
    // failing it.
    if (!QFile::exists(mwimport_Chinook()))
        GTEST_SKIP() << "the Chinook corpus is not on this machine";
    StartEmpty();
    // No project may exist yet: the import has to create the one that is checked further down.
    ASSERT_EQ(GetActiveProject(), nullptr);
    QMenu* importMenu = window->Menu(QStringLiteral("mnuImportDatabase"));
    ASSERT_TRUE(importMenu);
    EXPECT_TRUE(importMenu->menuAction()->isEnabled());
    QAction* item = importfix::FindItem(importMenu, QStringLiteral("ImportFromSQLFileClick_postgresql15"));
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->isEnabled());
    EXPECT_EQ(item->text(), QStringLiteral("Import a PostgreSQL 15 SQL file..."));
    // Under the family "PostgreSQL".
    auto* family = qobject_cast<QMenu*>(item->parent());
    ASSERT_TRUE(family);
    EXPECT_EQ(family->menuAction()->text(), QStringLiteral("PostgreSQL"));

    // Dialogs are told apart by their type. The returned d.result() is what the clicked button
    // left behind; a dialog of some other type keeps its initial result, which in Qt is Rejected.
    answer = [](QDialog& d) {
        if (auto* form = dynamic_cast<TFormImportDatabase*>(&d)) {
            form->framLoadSQLFile->SetSQLFile(mwimport_Chinook());
            form->bOK->click();
        } else if (auto* select = dynamic_cast<TFormSelectObjectsToAddToProject*>(&d)) {
            // The predicate names the tables to leave out, not those to take.
            importfix::TakeTablesBut(*select, [](const QString& table) {
                return table == QLatin1String("playlist") || table == QLatin1String("genre");
            });
        }
        return d.result();
    };
    item->trigger();
    QCoreApplication::processEvents();
    // The order matters as well as the names: the script is chosen first, then its objects.
    EXPECT_EQ(dialogs, (QStringList{QStringLiteral("FormImportDatabase"),
                                    QStringLiteral("FormSelectObjectsToAddToProject")}));
    TBRNProject* p = GetActiveProject();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->DataDictionary->GetDBID(), QStringLiteral("postgresql15"));
    QList<TBRNNamedObject*> tables, relationships;
    p->DataDictionary->GetEntities(tables);
    p->DataDictionary->GetRelationships(relationships);
    // Chinook has 11 tables and 11 foreign keys. Without playlist and genre 9 tables remain, and
    // the keys from playlist_track to playlist and from track to genre lose their parent, which
    // leaves 9 relationships.
    EXPECT_EQ(tables.size(), 9);
    EXPECT_EQ(relationships.size(), 9);
    TBRNDiagram* main = importfix::ExpectLaidOutOnMainDiagram(*p, *window, 9, 9);
    ASSERT_TRUE(main);
    EXPECT_EQ(p->GetActiveDiagram(), main);
    ASSERT_TRUE(window->ActiveView());
    EXPECT_EQ(window->ActiveView()->Panel(), main);
    // Compared by address: the window's undo list must work on the dictionary of the project the
    // import created, not on an earlier one.
    EXPECT_EQ(window->UndoList()->DataDictionary, p->DataDictionary.get());
    // The argument is 0 because everything lies on the main diagram; the script with two schemas
    // further down expects 2.
    EXPECT_EQ(services.log.last(), QStringLiteral("info: ") + TImportRun::SuccessText(0));
    uitest::Shot(*window, QStringLiteral("import_main_window_after"));
    // The filter histories were written by the selection's OK; a script
    // import keeps no connection parameters.
    EXPECT_TRUE(store.keyExists(SelectObjectsRegistryKey()));
    EXPECT_FALSE(store.keyExists(StoredImportParametersKey(QStringLiteral("postgresql15"))));

    // Saved and opened again: the same project.
    const QString file = dir.file(QStringLiteral("chinook.tvk"));
    importfix::SaveAndReopen(*p, file);

    // Now the model holds objects: the next import is refused.
    dialogs.clear();
    // The item is looked up afresh, so the test does not rely on the earlier QAction having
    // outlived the import.
    item = importfix::FindItem(importMenu, QStringLiteral("ImportFromSQLFileClick_postgresql15"));
    ASSERT_TRUE(item);
    item->trigger();
    // The list was cleared just before the trigger, so an empty list shows that the refusal comes
    // before the import dialog opens.
    EXPECT_TRUE(dialogs.isEmpty());
    EXPECT_EQ(services.log.last(), QStringLiteral("info: ") + ImportRefusalText());
    // The refusal never sends the user to a command that is not there.
    if (IsUnbuiltCommand(QStringLiteral("mnuUpdateModel")))
        EXPECT_FALSE(services.log.last().contains(QStringLiteral("Compare to database")));
}

TEST_F(MainWindowImportTest, StartPagePopupHasTheMenusItemsAndEndsInTheRun)
{
    StartEmpty();
    QMenu* importMenu = window->Menu(QStringLiteral("mnuImportDatabase"));
    auto* popup = window->findChild<QMenu*>(QStringLiteral("PopupImport"));
    ASSERT_TRUE(importMenu && popup);
    // Two empty menus would also compare equal, so the comparison below needs this check first.
    EXPECT_FALSE(popup->isEmpty());
    EXPECT_EQ(mwimport_Tree(popup), mwimport_Tree(importMenu));
    EXPECT_TRUE(window->bImportProject->isEnabled());
    // The popup's item opens the import dialog; Cancel leaves the project the
    // run created empty.
    QAction* item = importfix::FindItem(popup, QStringLiteral("PopupImportFromDatabaseClick_sqlite"));
    ASSERT_TRUE(item);
    answer = [](QDialog& d) {
        if (auto* form = dynamic_cast<TFormImportDatabase*>(&d)) {
            uitest::Shot(*form, QStringLiteral("import_database_sqlite"));
            form->bCancel->click();
        }
        return d.result();
    };
    item->trigger();
    // After Cancel the selection dialog must not follow, hence exactly one name.
    EXPECT_EQ(dialogs, QStringList{QStringLiteral("FormImportDatabase")});
    TBRNProject* p = GetActiveProject();
    ASSERT_TRUE(p);
    // The target database is already set although no object came in, and the cancelled run leaves
    // no entry among the old versions.
    EXPECT_EQ(p->DataDictionary->Count(), 0);
    EXPECT_EQ(p->DataDictionary->GetDBID(), QStringLiteral("sqlite"));
    EXPECT_EQ(p->OldVersions->Count(), 0);
    // Without the import dialog the commands are disabled.
    AppDialogs().ShowImportDatabaseDialog = nullptr;
    // The state has to be computed again after the hook is cleared, or the menu would keep the
    // state it had.
    window->UpdateCommandState();
    EXPECT_FALSE(importMenu->menuAction()->isEnabled());
}

TEST_F(MainWindowImportTest, BadScriptsAreReportedAndTwoSchemasGiveTwoSubdiagrams)
{
    StartEmpty();
    // The content starts as valid SQL, then has a zero byte and 200 control characters. A reader
    // that trusted the first statement would import table a. The zero byte is appended separately
    // because a C string literal would end there.
    QByteArray binary("CREATE TABLE a (id INTEGER);");
    binary.append('\0');
    binary.append(QByteArray(200, '\x03'));
    const QString binaryFile = dir.file(QStringLiteral("binary.sql"));
    testsupport::writeBytes(binaryFile, binary);
    // A statement that creates nothing, so the script yields no objects.
    const QString noObjects = dir.file(QStringLiteral("none.sql"));
    testsupport::writeBytes(noObjects, "GRANT SELECT ON a TO b;\n");
    const QString schemas = dir.file(QStringLiteral("schemas.sql"));
    // Two tables go to sales and one to hr. Inside quotes a doubled quote stands for one, so the
    // second name reads it's "odd". The name staff;-- holds a statement end and a comment mark,
    // which would cut the script if quotes were ignored.
    testsupport::writeBytes(schemas,
                            "CREATE TABLE sales.orders (id INTEGER PRIMARY KEY);\n"
                            "CREATE TABLE sales.\"it's \"\"odd\"\"\" (id INTEGER PRIMARY KEY, order_id INTEGER "
                            "REFERENCES sales.orders (id));\n"
                            "CREATE TABLE hr.\"staff;--\" (id INTEGER PRIMARY KEY);\n"
                            "GRANT SELECT ON hr.\"staff;--\" TO clerk;\n");
    QString file;
    // The path is captured by reference, so this one answer serves every round below: changing
    // file changes what the dialog loads.
    answer = [&file](QDialog& d) {
        if (auto* form = dynamic_cast<TFormImportDatabase*>(&d)) {
            form->framLoadSQLFile->SetSQLFile(file);
            form->bOK->click();
        } else if (auto* select = dynamic_cast<TFormSelectObjectsToAddToProject*>(&d)) {
            select->bOK->click();
        }
        return d.result();
    };
    QAction* item = importfix::FindItem(window->Menu(QStringLiteral("mnuImportDatabase")),
                                  QStringLiteral("ImportFromSQLFileClick_postgresql15"));
    ASSERT_TRUE(item);
    // A binary file and a script without objects: a message each, nothing imported.
    for (const QString& bad : {binaryFile, noObjects, QString()}) {
        SCOPED_TRACE(bad.toStdString());
        file = bad;
        services.log.clear();
        item->trigger();
        ASSERT_FALSE(services.log.isEmpty());
        ASSERT_TRUE(GetActiveProject());
        // The model must stay empty after each failure. Objects left behind would also make the
        // next import be refused.
        EXPECT_EQ(GetActiveProject()->DataDictionary->Count(), 0);
        EXPECT_EQ(GetActiveProject()->OldVersions->Count(), 0);
    }
    EXPECT_TRUE(services.log.last().startsWith(QLatin1String("error: No SQL file was chosen")));

    file = schemas;
    services.log.clear();
    item->trigger();
    TBRNProject* p = GetActiveProject();
    ASSERT_TRUE(p);
    EXPECT_EQ(services.log.last(), QStringLiteral("info: ") + TImportRun::SuccessText(2));
    // The main diagram plus one each for sales and hr makes three.
    EXPECT_EQ(p->Diagrams->Count(), 3);
    EXPECT_EQ(p->GetActiveDiagram(), p->Diagrams->GetMainDiagram());
    EXPECT_TRUE(p->Diagrams->FindByName(QStringLiteral("sales")));
    EXPECT_TRUE(p->Diagrams->FindByName(QStringLiteral("hr")));
    // The statement that made nothing is counted in the messages pane.
    bool listed = false;
    // Both parts must stand in the same message, so an unrelated message that mentions GRANT does
    // not count.
    for (const TBRNMessage& m : window->MessagesList->MessagesPanel()->Messages())
        listed = listed || (m.Text.contains(QLatin1String("held nothing to import: ")) && m.Text.contains(QLatin1String("GRANT")));
    EXPECT_TRUE(listed);
    // The hostile names reach the diagram and the saved file.
    const QString saved = dir.file(QStringLiteral("schemas.tvk"));
    // The name must be set before Save, which takes no path.
    p->SetFileName(saved);
    p->Save();
    TBRNProject reopened;
    reopened.OpenFile(saved);
    QList<TBRNNamedObject*> tables;
    reopened.DataDictionary->GetEntities(tables);
    // The expected order is alphabetical, not that of the script, where orders comes first.
    EXPECT_EQ(importfix::Names(tables), (QStringList{QStringLiteral("it's \"odd\""), QStringLiteral("orders"), QStringLiteral("staff;--")}));
    std::vector<TDGControl*> controls;
    reopened.Diagrams->GetMainDiagram()->GetControls(controls);
    // The main diagram still holds all three tables although each also belongs to a schema with
    // its own subdiagram.
    EXPECT_EQ(int(controls.size()), 3);
}
