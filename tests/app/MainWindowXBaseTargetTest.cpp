// The xBase targets in the main window: listed by the target selection of a
// new project, their tables and index tags written as files by "Generate
// database", and those files read back by the target's driver.
#include "WindowTestFixtures.h"

#include "app/TFormMain.h"
#include "app/core/AppOptions.h"
#include "dbms/ConnectionFactory.h"
#include "dbms/DBConnection.h"
#include "drivers/xbase/XBaseIndex.h"
#include "model/TargetDatabases.h"
#include "model/zAttribute.h"
#include "model/zDataType.h"
#include "model/zEntity.h"
#include "model/zIndex.h"

class MainWindowXBaseTarget : public TNewTargetFixture {};

TEST_F(MainWindowXBaseTarget, NewFoxProProjectGeneratesTableFilesThatImportBack)
{
    const QStringList keys = RegisteredDBConnectionKeys();
    for (const char* key : {"dbase", "foxpro", "clipper"})
        EXPECT_TRUE(keys.contains(QLatin1String(key))) << key;

    TFormMain w(QuietStartSettings());
    const QStringList listed = NewProjectOfTarget(w, QStringLiteral("FoxPro"), QStringLiteral("select-target-foxpro"));
    for (const char* name : {"dBase IV", "FoxPro", "Clipper"})
        EXPECT_TRUE(listed.contains(QLatin1String(name))) << name;
    TBRNProject* project = GetActiveProject();
    ASSERT_NE(project, nullptr);
    TBRNDataDictionary* dictionary = GetActiveDataDictionary();
    ASSERT_EQ(dictionary->GetDBID(), QStringLiteral("foxpro"));

    // The model is built in memory: one table with a number, a text and a date column, so that
    // each of the three column types makes the trip to the file and back.
    auto* table = static_cast<TBRNEntity*>(dictionary->AddNewNamed(ClassOf<TBRNEntity>(), QStringLiteral("Supplier")));
    TBRNAttribute* id = table->AddAttribute(false);
    // This name has 14 characters, more than an xBase field name holds. It is kept whole in the
    // model and comes back cut to its first ten, as SUPPLIERNU.
    id->SetName(QStringLiteral("SupplierNumber"));
    id->DataType->SetDataType(QStringLiteral("NUMBER"));
    id->DataType->SetLength(QStringLiteral("8"));
    TBRNAttribute* name = table->AddAttribute(false);
    name->SetName(QStringLiteral("Name"));
    name->DataType->SetDataType(QStringLiteral("CHARACTER"));
    name->DataType->SetLength(QStringLiteral("60"));
    TBRNAttribute* since = table->AddAttribute(false);
    since->SetName(QStringLiteral("Since"));
    since->DataType->SetDataType(QStringLiteral("DATE"));
    TBRNIndex* byName = table->AddIndex();
    byName->SetName(QStringLiteral("ByName"));
    // The order of these two calls fixes the order of the key parts in the tag expression checked
    // further down.
    byName->AddColumn(name);
    byName->AddColumn(since);

    const QString folder = dir.file(QStringLiteral("tables"));
    // The folder has to exist before it is handed to the project settings as the place for the
    // generated files.
    ASSERT_TRUE(QDir().mkpath(folder));
    project->ProjectSettings->GenDB_DBParams.SetValue(QStringLiteral("DATABASEDIRECTORY"), folder);
    // The callback does nothing to the dialog, so generation runs with the settings made above.
    GenerateDatabase(w, [](QDialog&) {});
    // The log files are gathered just to be printed if the table file is missing; nothing in them
    // is checked.
    QString logs;
    const QDir logFolder(AppOptions().LogFilesDirectory);
    for (const QString& log : logFolder.entryList(QDir::Files))
        logs += QString::fromUtf8(testsupport::readBytes(logFolder.filePath(log)));
    // The target keeps its names in upper case; files are found ignoring case.
    const QString tableName = table->GetName();
    ASSERT_FALSE(XBaseFindFile(folder, tableName + QStringLiteral(".dbf")).isEmpty()) << logs.toStdString();
    // The tags are read straight from the index file, without the driver, so a wrong expression
    // shows up here and not as a failed import.
    const QList<TXBaseIndexTag> tags = XBaseIndexes::ReadTags(XBaseFindFile(folder, tableName + QStringLiteral(".cdx")));
    ASSERT_EQ(tags.size(), 1);
    // A tag name is held to ten characters in upper case, so the expected name is cut the same
    // way. ByName is shorter and becomes BYNAME.
    EXPECT_EQ(tags[0].Name, byName->GetName().left(10).toUpper());
    // The index joins a text and a date column into one character key. DTOS turns the date into
    // year, month and day digits, which sort in date order.
    EXPECT_EQ(tags[0].Expression, "NAME+DTOS(SINCE)");

    // The connection the target's driver makes reads the folder back.
    const TTargetDatabaseInfo info = TargetDatabases().GetInfoById(QStringLiteral("foxpro"));
    std::unique_ptr<TDBConnection> connection = CreateDBConnection(info.DriverName);
    ASSERT_NE(connection, nullptr);
    connection->SetDBID(QStringLiteral("foxpro"));
    connection->ConnectionParameters.SetValue(QStringLiteral("DatabaseDirectory"), folder);
    EXPECT_TRUE(connection->IsConnected());
    // The table names go into the connection's own TablesToLoad, which must be filled before the
    // import below.
    connection->GetTableNames(connection->TablesToLoad, false);
    // A second, empty dictionary receives the import, so what is found in it can come only from
    // the files.
    TBRNDataDictionary back;
    back.SetDBID(QStringLiteral("foxpro"));
    EXPECT_TRUE(connection->ReverseEngineer(&back, QString()));
    // FindEntity gives a named object or null; the cast also yields null for another kind, and the
    // assertion then stops before it is used.
    auto* read = dynamic_cast<TBRNEntity*>(back.FindEntity(tableName));
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->AttributeCount(), 3);
    EXPECT_EQ(read->GetAttribute(0)->Name, "SUPPLIERNU");
    EXPECT_EQ(read->GetAttribute(0)->DataType->ListName, "NUMBER");
    EXPECT_EQ(read->GetAttribute(1)->DataType->Length, "60");
    EXPECT_EQ(read->GetAttribute(2)->DataType->ListName, "DATE");
    ASSERT_EQ(read->Indexes.Count(), 1);
    // Two columns show that the key expression was taken apart again into NAME and SINCE.
    EXPECT_EQ(read->GetIndex(0)->ColumnCount(), 2);
}
