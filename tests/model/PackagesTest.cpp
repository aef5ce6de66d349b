/*
 * Exercises packages, which are named sets of column templates kept as files in a folder per
 * target, from saving and reading to their links with table columns. A linked column holds the
 * package's name and the zero-based index of its item; an unlinked one holds an empty name and -1.
 * Synchronizing compares these pairs with the packages in the store, then renames, adds, unlinks
 * or deletes columns. Reports are gathered in a shared message list, so tests clear it before the
 * call they measure.
 */
#include "TableTestFixture.h"

#include "foundation/BRNException.h"
#include "model/zPackages.h"

#include <QDir>
#include <QFile>

class PackagesTest : public TableModelTest {
protected:
    testsupport::TempDir folder;
    std::unique_ptr<TBRNPackages> store;

    void SetUp() override
    {
        TableModelTest::SetUp();
        // The directory is redirected before the store exists, because setting the target id reads
        // the package files found there.
        SetPackagesDirectory(folder.path());
        store = std::make_unique<TBRNPackages>(&dd);
        store->OnMessage = collect;
        store->SetDBID("dbindependent");
        // Tests write files straight into this folder, so they cannot go on without it.
        ASSERT_TRUE(store->ForceFolder());
    }
    void TearDown() override
    {
        // Undoes the setup in reverse: the store goes while the directory setting and the base
        // fixture's state still stand.
        store.reset();
        SetPackagesDirectory(QString());
        TableModelTest::TearDown();
    }

    // Builds a package in memory and hands it to the store's list; nothing reaches the disk until
    // SaveToFile is called. The name is assigned directly, without validation, which lets a test
    // pass in a bad one.
    TBRNPackage* addPackage(const QString& name, const QStringList& items)
    {
        auto* package = new TBRNPackage(store.get());
        package->Name = name;
        package->OnMessage = collect;
        for (const QString& itemName : items) {
            TBRNPackageItem* item = package->AddItem();
            item->Name = itemName;
            item->SetPropertyValue("DataType", "VARCHAR");
            item->DataType->SetLength("40");
            item->DefaultValue = "'x'";
        }
        store->Packages.Add(package);
        return package;
    }
    // Writes each column as name:package:index, so a column linked to the first item of Audit
    // reads "A:Audit:0" and an unlinked one "Id::-1".
    static QStringList attributeNames(const TBRNEntity* entity)
    {
        QStringList result;
        for (int i = 0; i < entity->AttributeCount(); ++i)
            result << entity->GetAttribute(i)->GetName() + ":" + entity->GetAttribute(i)->PackageName + ":"
                          + QString::number(entity->GetAttribute(i)->PackageItem);
        return result;
    }
};

TEST_F(PackagesTest, SaveLoadRenameAndOtherTargets)
{
    TBRNPackage* audit = addPackage("Audit", {"CreatedBy", "CreatedAt"});
    // The ampersand has to survive being written to the markup and read back.
    audit->SetDescription("Audit columns & more");
    audit->GetItem(1)->NotNull = true;
    audit->GetItem(1)->SetDescription("When");
    audit->SaveToFile();
    const QString path = store->GetFolder() + "Audit.apk";
    ASSERT_TRUE(QFile::exists(path));
    // The file holds neither the outer PACKAGE element nor the name, so the name must come from
    // the file name. GetXML, checked further down, does include the outer element.
    const QByteArray bytes = testsupport::readBytes(path);
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    EXPECT_FALSE(bytes.contains("<PACKAGE>"));
    EXPECT_FALSE(bytes.contains("<NAME>Audit</NAME>"));

    // A package of another target in the same folder is not listed.
    testsupport::writeBytes(store->GetFolder() + "Other.apk", "\r\n<DBID>sqlite</DBID>\r\n");
    // An item without DEFVAL reads the default "-1".
    testsupport::writeBytes(store->GetFolder() + "Bare.apk",
                            "\r\n<DBID>dbindependent</DBID>\r\n<PACKAGEITEMS>\r\n<PACKAGEITEM>\r\n<NAME>A</NAME>"
                            "\r\n<DESC>first</DESC>\r\n</PACKAGEITEM>\r\n</PACKAGEITEMS>\r\n");

    // Setting the same id again rereads the folder. From here on packages are fetched by name, not
    // through the earlier pointer.
    store->SetDBID("dbindependent");
    QStringList names;
    store->Packages.GetNames(names);
    // Sorted so that the check does not depend on the order in which files are found.
    names.sort();
    EXPECT_EQ(names, QStringList({"Audit", "Bare"}));
    TBRNPackage* read = store->FindPackage("Audit");
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetDescription(), "Audit columns & more");
    ASSERT_EQ(read->Items.Count(), 2);
    EXPECT_EQ(read->GetItem(1)->GetName(), "CreatedAt");
    EXPECT_TRUE(read->GetItem(1)->NotNull);
    EXPECT_EQ(read->GetItem(1)->GetDescription(), "When");
    EXPECT_EQ(read->GetItem(1)->DataType->ListName, "VARCHAR");
    EXPECT_EQ(read->GetItem(1)->DataType->Length, "40");
    EXPECT_EQ(read->GetItem(0)->DefaultValue, "'x'");
    EXPECT_EQ(store->FindPackage("Bare")->GetItem(0)->DefaultValue, "-1");
    EXPECT_EQ(store->FindPackage("Bare")->GetItem(0)->GetDescription(), "first");
    EXPECT_TRUE(read->GetXML().startsWith("\r\n<PACKAGE>"));

    // Saving under a new name also removes the file of the old name, so a rename leaves one file
    // behind, not two.
    read->Name = "Audit2";
    read->SaveToFile();
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(QFile::exists(store->GetFolder() + "Audit2.apk"));
    // Removes both the file and the entry in the store; the pointer is not used again.
    store->DeletePackage(read);
    EXPECT_FALSE(QFile::exists(store->GetFolder() + "Audit2.apk"));
    EXPECT_EQ(store->FindPackage("Audit2"), nullptr);
}

TEST_F(PackagesTest, NamesThatLeaveTheFolderAreRefused)
{
    // Separators, a double dot even inside a name, and blank names are refused, both on saving and
    // on editing the property.
    for (const char* name : {"../evil", "a/b", "a\\b", "..", "", " ", "x..y"}) {
        TBRNPackage* package = addPackage(name, {"A"});
        EXPECT_THROW(package->SaveToFile(), EBRNException) << name;
        EXPECT_THROW(package->ValidatePropertyValue("ObjectName", name), EBRNException) << name;
    }
    // From the target's folder, "../evil" would land one level up, which is here.
    EXPECT_FALSE(QFile::exists(folder.path() + "/evil.apk"));
    EXPECT_NO_THROW(addPackage("ok", {})->ValidatePropertyValue("ObjectName", "Fine name"));

    // A target id is a folder name too.
    TBRNPackages other(nullptr);
    // The id is assigned directly, bypassing SetDBID. GetFolder throws for it, whereas the two
    // calls that return bool answer false.
    other.DBID = "../x";
    EXPECT_THROW(other.GetFolder(), EBRNException);
    EXPECT_FALSE(other.ForceFolder());
    EXPECT_FALSE(other.FolderExists());
}

TEST_F(PackagesTest, InheritCopyAndSynchronizeEntity)
{
    TBRNPackage* audit = addPackage("Audit", {"A", "B", "C"});
    TBRNEntity* table = addTable("T");
    addColumns(table, {"Id"});
    QList<TBRNAttribute*> result;
    // The new columns go after the existing one in item order, each linked by index, and are also
    // returned in the result list.
    audit->AddInheritedAttributes(table, result);
    ASSERT_EQ(result.size(), 3);
    EXPECT_EQ(attributeNames(table), QStringList({"Id::-1", "A:Audit:0", "B:Audit:1", "C:Audit:2"}));
    EXPECT_EQ(result[0]->GetDataType()->ListName, "VARCHAR");
    EXPECT_EQ(result[0]->GetDefaultValue(), "'x'");
    EXPECT_EQ(result[0]->GetPackageItemName(), "A");
    EXPECT_TRUE(audit->IsUsedBy(table));

    TBRNEntity* copyTable = addTable("U");
    result.clear();
    // A copy takes the same columns without the link, so the package does not count as used by
    // this table.
    audit->AddCopiedAttributes(copyTable, result);
    EXPECT_EQ(attributeNames(copyTable), QStringList({"A::-1", "B::-1", "C::-1"}));
    EXPECT_FALSE(audit->IsUsedBy(copyTable));

    // The last item goes: its column is unlinked, reported and offered.
    audit->Items.Delete(audit->GetItem(2));
    // Columns are matched to items by index, not by name. Index 0 still exists, so column A
    // becomes A2; index 2 is gone, so column C loses its link.
    audit->GetItem(0)->Name = "A2";
    audit->GetItem(0)->NotNull = true;
    // Synchronizing puts the orphaned column in this list but leaves it in the table; removing it
    // is up to the caller.
    QList<TBRNAttribute*> toDelete;
    messages.clear();
    audit->SynchronizeEntity(table, toDelete);
    EXPECT_EQ(attributeNames(table), QStringList({"Id::-1", "A2:Audit:0", "B:Audit:1", "C::-1"}));
    ASSERT_EQ(toDelete.size(), 1);
    EXPECT_EQ(toDelete[0]->GetName(), "C");
    EXPECT_TRUE(table->GetAttribute(1)->IsNotNull());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("4 Attribute \"T.C\" detached from package \"Audit\".")) << messages[0].toStdString();

    // A new item makes a new column.
    audit->AddItem()->Name = "D";
    messages.clear();
    audit->SynchronizeEntity(table, toDelete);
    // D takes index 2, which C once had. C was unlinked with -1, so it is not picked up again and
    // a new column is made.
    EXPECT_EQ(attributeNames(table).last(), "D:Audit:2");
    EXPECT_EQ(messages, QStringList({"4 New attribute \"D\" created in entity \"T\" for package \"Audit\"."}));
    // No column here is linked to the package, so nothing is added to the table.
    audit->SynchronizeEntity(copyTable, toDelete);
    EXPECT_EQ(copyTable->AttributeCount(), 3);
}

TEST_F(PackagesTest, SynchronizeAttributesRenamesAndDeletes)
{
    TBRNPackage* audit = addPackage("A", {"X", "Y"});
    TBRNEntity* table = addTable("T");
    QList<TBRNAttribute*> result;
    audit->AddInheritedAttributes(table, result);
    audit->Name = "B";

    // Renamed with the name lists: the columns follow.
    const QStringList newNames{"B"};
    // Old and new names are paired by position. The lower-case "a" still finds the columns that
    // say "A".
    const QStringList oldNames{"a"};
    messages.clear();
    store->SynchronizeAttributes(&newNames, &oldNames);
    EXPECT_EQ(attributeNames(table), QStringList({"X:B:0", "Y:B:1"}));
    EXPECT_TRUE(messages.isEmpty());

    // Renamed without the lists: the columns use a package that does not exist.
    audit->Name = "C";
    int asked = 0;
    bool answer = false;
    // The answer arrives preset to false, so a handler that does nothing keeps the columns. It is
    // asked once for the whole run, not once per column.
    store->OnConfirmDelete = [&](TBRNPackages*, bool& confirm) {
        ++asked;
        EXPECT_FALSE(confirm);
        confirm = answer;
    };
    store->SynchronizeAttributes();
    EXPECT_EQ(asked, 1);
    // After a refusal the columns stay but lose their links.
    EXPECT_EQ(attributeNames(table), QStringList({"X::-1", "Y::-1"}));
    EXPECT_EQ(messages.count("2 Unknown package \"B\" used by attribute \"T.X\""), 1);

    // The pointers are still valid because the refusal kept the columns. The next run deletes
    // them, so the list must not be used after it.
    for (TBRNAttribute* attribute : result)
        attribute->PackageName = "Gone";
    answer = true;
    messages.clear();
    store->SynchronizeAttributes();
    EXPECT_EQ(table->AttributeCount(), 0);
    EXPECT_TRUE(messages.contains("1 2 attribute(s) linked to non existing packages or non existing package items deleted."));
}

TEST_F(PackagesTest, ItemPropertiesAndMessages)
{
    TBRNPackage* package = addPackage("P", {"A", "B"});
    TBRNPackageItem* item = package->GetItem(0);
    EXPECT_EQ(item->GetDataTypes(), store->DataTypes.get());
    EXPECT_EQ(item->GetDatabaseSettings(), store->DatabaseSettings.get());
    EXPECT_EQ(item->GetPropertyValue("DataType"), "VARCHAR");
    // The text is normalized: "yes" goes in and "Yes" comes back.
    item->SetPropertyValue("NotNull", "yes");
    EXPECT_EQ(item->GetPropertyValue("NotNull"), "Yes");
    item->SetPropertyValue("CheckConstraint", "A > 0");
    EXPECT_EQ(item->CheckConstraint, "A > 0");
    // Names within a package must differ by more than letter case, so "b" clashes with item B
    // while "C" is free.
    EXPECT_THROW(item->ValidatePropertyValue("ObjectName", "b"), EBRNException);
    EXPECT_NO_THROW(item->ValidatePropertyValue("ObjectName", "C"));
    EXPECT_EQ(package->AddItem()->GetName(), "Attribute_1");

    QString seen;
    // With a handler, the message goes to it with the owning item and a prefix. Without one, an
    // error is thrown, as the last check shows.
    item->DataType->ReportMessage(mlWarning, "hint", [&](TBRNPersistent*, int, TBRNNamedObject* object, const QString& m) {
        seen = m;
        EXPECT_EQ(object, item);
    });
    EXPECT_EQ(seen, "Attribute package: hint");
    EXPECT_THROW(item->DataType->ReportMessage(mlError, "bad"), EBRNException);
}

TEST_F(PackagesTest, ADamagedPackageIsReportedAndLeftAlone)
{
    addPackage("Audit", {"CreatedBy", "CreatedAt"})->SaveToFile();
    addPackage("Keys", {"ID"})->SaveToFile();
    const QString path = store->GetFolder() + "Audit.apk";
    const QByteArray whole = testsupport::readBytes(path);
    // Cutting before the first closing item tag leaves an item open. The second, whole package
    // shows that one damaged file does not stop the others from loading.
    const QByteArray cut = whole.left(whole.indexOf("</PACKAGEITEM>"));
    testsupport::writeBytes(path, cut);
    messages.clear();
    store->SetDBID("dbindependent");
    QStringList names;
    store->Packages.GetNames(names);
    EXPECT_EQ(names, QStringList({"Keys"}));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().contains("Audit.apk\" is damaged")) << messages.first().toStdString();
    // Never listed, never saved over: the file keeps what it held.
    EXPECT_EQ(testsupport::readBytes(path), cut);
}
