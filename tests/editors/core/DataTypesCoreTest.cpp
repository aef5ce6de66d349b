// The data types dialogs' checks and the type file: refusals in the editor's
// order, fields that would break a line, an unedited save that leaves the
// bytes alone, and a folder that cannot be written.
#include "editors/core/DataTypesCore.h"
#include "foundation/BRNException.h"
#include "support/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// Returns the refusal as text, or an empty string when the definition passes. The original name
// tells the check which entry of the list is being edited.
QString datatypescore_Message(const TDefRec& def, const QString& original, const TSLDatatypes& list)
{
    try {
        ValidateDataTypeDefinition(def, original, list);
    } catch (const EBRNException& e) {
        return e.Message();
    }
    return QString();
}


TEST(DataTypesCore, RefusalsRenamesAndFields)
{
    testsupport::TempDir dir;
    const QString file = dir.file(QStringLiteral("x.typ"));
    testsupport::writeBytes(file, "L\r\nINTEGER;INTEGER;;;Exact Numeric;0;0;1;0;0;;0;INT;1;0;0\r\n"
                                  "VARCHAR;VARCHAR(%L);;;String;50;0;0;0;0;;4000;;2;0;0\r\n");
    TSLDatatypes list;
    list.LoadFromFile(file);
    TDefRec def;
    // Index 1 is the VARCHAR line: the first line of the file is a header and is not counted.
    list.GetDefinitionAt(1, def);
    // An entry that keeps its own name does not clash with itself.
    EXPECT_EQ(datatypescore_Message(def, def.ListName, list), QString());
    struct Case {
        std::function<void(TDefRec&)> Change;
        const char* Message;
    };
    // Each change spoils one field of a valid definition, so a row can raise only its own message.
    const Case cases[] = {
        {[](TDefRec& d) { d.ListName = QStringLiteral("INTEGER"); }, "List name: is not unique."},
        {[](TDefRec& d) { d.TypeGroup.clear(); }, "Type group: is required."},
        {[](TDefRec& d) { d.ListName = QStringLiteral(" "); }, "List name: is required."},
        {[](TDefRec& d) { d.PhysName.clear(); }, "Base template: is required."},
        {[](TDefRec& d) { d.MaxLength = -1; }, "Max. length: may not be less than zero."},
        {[](TDefRec& d) { d.Synonyms = QStringLiteral("A;B"); },
         "Synonyms (separate synonyms with , ): may not contain \";\" or line breaks."},
        {[](TDefRec& d) { d.PhysExtra = QStringLiteral("X\nY"); },
         "Additional properties template: may not contain \";\" or line breaks."},
    };
    for (const Case& c : cases) {
        // Starts from a fresh copy each time, or the faults of earlier rows would pile up and hide
        // the later ones.
        TDefRec changed = def;
        c.Change(changed);
        EXPECT_EQ(datatypescore_Message(changed, def.ListName, list), QLatin1String(c.Message));
    }
    // A preview fills the templates with the sample values.
    EXPECT_EQ(DataTypePreview(def), QStringLiteral("VARCHAR(6)"));
    TDefRec small;
    small.PhysName = QStringLiteral("SMALLINT");
    // Each bracketed part carries its own leading blank. The preview fills in both, which gives
    // "SMALLINT UNSIGNED ZEROFILL" before the auto number text is appended.
    small.PhysExtra = QStringLiteral("[ %UNSIGNED][ %ZEROFILL]");
    small.PhysAutoNumber = QStringLiteral(" AUTO_INCREMENT");
    EXPECT_EQ(DataTypePreview(small), QStringLiteral("SMALLINT UNSIGNED ZEROFILL AUTO_INCREMENT"));
}

TEST(DataTypesCore, UneditedSaveKeepsBytesAndAnUnwritableFolderKeepsTheOldFile)
{
    testsupport::TempDir dir;
    const QString file = dir.file(QStringLiteral("x.typ"));
    const QByteArray original = "L\r\nINTEGER;INTEGER;;;Exact Numeric;0;0;1;0;0;;0;INT;1;0;0\r\n";
    testsupport::writeBytes(file, original);
    TSLDatatypes list;
    list.LoadFromFile(file);
    // A copy of the lines as they were loaded. Saving takes it beside the list, and later edits to
    // the list do not reach it.
    const QStringList loaded = list;
    SaveDataTypes(list, loaded, file);
    EXPECT_EQ(testsupport::readBytes(file), original);

    // From here on the list differs from the loaded lines in two ways, a new default and a second
    // type, so a save has something to write.
    list.SetDefaultDataType(QStringLiteral("INTEGER"));
    list << QStringLiteral("TEXT;TEXT;;;String;0;0;0;0;0;;0;;3;0;0");
    // Takes the write permission from the folder and not from the file, so the save has to fail
    // even though the file itself stays writable.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const bool folderWritable = QFileInfo(dir.path()).isWritable(); // root ignores the mode
    if (!folderWritable) {
        // The refused save must leave the old file whole, not cut short or half written.
        EXPECT_THROW(SaveDataTypes(list, loaded, file), EBRNException);
        EXPECT_EQ(testsupport::readBytes(file), original);
    }
    // Gives the permission back, for the save below and so that the temporary folder can be
    // removed afterwards.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The loaded lines still match the file, as nothing was written in between, so the same call
    // now goes through.
    SaveDataTypes(list, loaded, file);
    TSLDatatypes back;
    back.LoadFromFile(file);
    // One loaded type plus the one appended.
    EXPECT_EQ(back.size(), 2);
    TDefRec first;
    back.GetDefinitionAt(0, first);
    EXPECT_TRUE(first.IsDefault);
}

} // namespace
