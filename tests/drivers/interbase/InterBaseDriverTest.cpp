// The InterBase family's catalogue helpers, registration and restructure
// decision; the catalogue itself is read on the real engine (live/).
#include "dbms/ConnectionFactory.h"
#include "dbms/DBConnection.h"
#include "dbms/DBRestructure.h"
#include "drivers/interbase/InterBaseConnection.h"
#include "drivers/interbase/InterBaseRestructure.h"
#include "foundation/BRNException.h"
#include "foundation/FileUtils.h"
#include "model/DictionaryObjectClasses.h"
#include "model/TableModelLinks.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zEntity.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

// Checks the parts of the InterBase and Firebird drivers that need no server. The first two tests
// feed fixed catalogue values to static helpers of TInterBaseFamilyConnection and compare the
// texts and codes they return. The other two make connection objects that are never connected, and
// check the factory's keys, the refusal of an unknown target and the decision whether a table must
// be made anew. There is no fixture, so a test that sets the application folder empties it again
// at its end.
TEST(InterBaseDriverTest, TypeNamesFollowFieldTypeAndSubType)
{
    // The sub type makes a difference for 7, 8 and 16, and not in the same way: 2 gives NUMERIC
    // for 7 but DECIMAL for 8 and 16. For 37 and 40 the result is VARCHAR.
    const struct {
        int type;
        int subType;
        const char* name;
    } cases[] = {
        {7, 0, "SMALLINT"}, {7, 2, "NUMERIC"},    {8, 0, "INTEGER"},   {8, 1, "NUMERIC"},
        {8, 2, "DECIMAL"},  {16, 0, "BIGINT"},    {16, 2, "DECIMAL"},  {16, 1, "NUMERIC"},
        {9, 0, "QUAD"},     {10, 0, "FLOAT"},     {11, 0, "FLOAT"},    {12, 0, "DATE"},
        {13, 0, "TIME"},    {14, 0, "CHAR"},      {15, 0, "CHAR"},     {17, 0, "BOOLEAN"},
        {27, 0, "DOUBLE PRECISION"}, {35, 0, "TIMESTAMP"}, {45, 0, "BLOB"}, {261, 1, "BLOB"},
        {37, 0, "VARCHAR"}, {40, 0, "VARCHAR"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TInterBaseFamilyConnection::InterBaseTypeName(c.type, c.subType), QLatin1String(c.name))
            << c.type << "/" << c.subType;
}

TEST(InterBaseDriverTest, SystemNamesRulesEventsAndKeywords)
{
    EXPECT_TRUE(TInterBaseFamilyConnection::IsInterBaseSystemName(QStringLiteral("RDB$PRIMARY1")));
    EXPECT_TRUE(TInterBaseFamilyConnection::IsInterBaseSystemName(QStringLiteral("MON$X")));
    // The prefix alone is not enough: something has to follow the dollar sign.
    EXPECT_FALSE(TInterBaseFamilyConnection::IsInterBaseSystemName(QStringLiteral("RDB$")));
    EXPECT_FALSE(TInterBaseFamilyConnection::IsInterBaseSystemName(QStringLiteral("PK_ORDERS")));

    // Blanks around the text and its letter case do not matter. RESTRICT and NO ACTION share the
    // result 0.
    EXPECT_EQ(TInterBaseFamilyConnection::InterBaseRuleFromText(QStringLiteral(" cascade ")), 2);
    EXPECT_EQ(TInterBaseFamilyConnection::InterBaseRuleFromText(QStringLiteral("SET NULL")), 3);
    EXPECT_EQ(TInterBaseFamilyConnection::InterBaseRuleFromText(QStringLiteral("SET DEFAULT")), 4);
    EXPECT_EQ(TInterBaseFamilyConnection::InterBaseRuleFromText(QStringLiteral("RESTRICT")), 0);
    EXPECT_EQ(TInterBaseFamilyConnection::InterBaseRuleFromText(QStringLiteral("NO ACTION")), 0);

    EXPECT_EQ(TInterBaseFamilyConnection::TriggerEventText(1), QStringLiteral("BEFORE INSERT"));
    // One number can hold several events. Add 1 and read the bits: 17 becomes 18, whose lowest bit
    // is clear for BEFORE and whose next two pairs hold 1 for insert and 2 for update.
    EXPECT_EQ(TInterBaseFamilyConnection::TriggerEventText(17), QStringLiteral("BEFORE INSERT OR UPDATE"));
    // Here 114 becomes 115: the lowest bit is set for AFTER, and the three pairs above it hold 1,
    // 2 and 3 for insert, update and delete.
    EXPECT_EQ(TInterBaseFamilyConnection::TriggerEventText(114), QStringLiteral("AFTER INSERT OR UPDATE OR DELETE"));
    // A number outside that scheme gives BEFORE INSERT and no empty text.
    EXPECT_EQ(TInterBaseFamilyConnection::TriggerEventText(8192), QStringLiteral("BEFORE INSERT"));

    EXPECT_EQ(TInterBaseFamilyConnection::StripDefaultKeyword(QStringLiteral("  default 'A' ")), QStringLiteral("'A'"));
    // The parentheses around the condition go together with the keyword.
    EXPECT_EQ(TInterBaseFamilyConnection::StripCheckKeyword(QStringLiteral("CHECK (VALUE > 0)")), QStringLiteral("VALUE > 0"));
    EXPECT_EQ(TInterBaseFamilyConnection::Literal(QStringLiteral("it's")), QStringLiteral("'it''s'"));
}

TEST(InterBaseDriverTest, KeysMakeTheirDriversAndADomainReadNeedsAKnownTarget)
{
    // Must come before the first CreateDBConnection, which finds the drivers by these keys.
    RegisterInterBaseDrivers();
    // The connection lives only until the end of this statement, so the cast result may be
    // compared with null but not kept.
    EXPECT_NE(dynamic_cast<TInterBaseConnection*>(CreateDBConnection(QStringLiteral("interbase")).get()), nullptr);
    std::unique_ptr<TDBConnection> firebird = CreateDBConnection(QStringLiteral("firebird"));
    ASSERT_NE(dynamic_cast<TFirebirdConnection*>(firebird.get()), nullptr);
    EXPECT_NE(dynamic_cast<TFirebirdRestructure*>(firebird->Restructure.get()), nullptr);
    EXPECT_FALSE(firebird->IsConnected());
    // Commit and roll back without a transaction do nothing.
    EXPECT_NO_THROW(firebird->Commit());
    EXPECT_NO_THROW(firebird->Rollback());

    // A target of neither family is refused before anything is read.
    SetAppFolder(testsupport::appDir());
    auto* family = static_cast<TInterBaseFamilyConnection*>(firebird.get());
    family->SetDBID(QStringLiteral("sqlite"));
    TBRNDataDictionary dd;
    try {
        // This connection was never opened, yet the expected message is about the dbid, so the
        // target has to be checked before the first query.
        family->LoadDomains(&dd);
        ADD_FAILURE() << "no error";
    } catch (const EBRNException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("unsupported database dbid: \"sqlite\" found"));
    }
    SetAppFolder(QString());
}

TEST(InterBaseDriverTest, OnlyARenameOrTheTargetsRulesRecreateATable)
{
    SetAppFolder(testsupport::appDir());
    RegisterTableModelClasses();
    RegisterDictionaryObjectClasses();
    TFirebirdConnection connection;
    connection.SetDBID(QStringLiteral("firebird3"));
    TBRNDataDictionary dd;
    dd.SetDBID(QStringLiteral("firebird3"));
    auto* oldTable = static_cast<TBRNEntity*>(dd.AddNew(ClassOf<TBRNEntity>()));
    oldTable->SetName(QStringLiteral("Orders"));
    TBRNAttribute* a = oldTable->AddAttribute(true);
    a->SetName(QStringLiteral("a"));
    a->DataType->SetDataType(QStringLiteral("VARCHAR"));
    a->DataType->SetLength(QStringLiteral("10"));
    TBRNDataDictionary changed;
    // Copied before the changes, so oldTable keeps the original state while newTable takes on the
    // differences.
    changed.CopyFrom(dd);
    auto* newTable = static_cast<TBRNEntity*>(changed.FindEntity(QStringLiteral("Orders")));
    ASSERT_NE(newTable, nullptr);
    TDBRestructure* rs = connection.Restructure.get();
    // The unchanged copy is the baseline; if it already asked for a new table, the checks below
    // would prove nothing.
    EXPECT_FALSE(rs->RecreateTableNeeded(newTable, oldTable));
    // A longer VARCHAR and a new column are done in place.
    newTable->GetAttribute(0)->DataType->SetLength(QStringLiteral("40"));
    newTable->AddAttribute(true)->DataType->SetDataType(QStringLiteral("INTEGER"));
    EXPECT_FALSE(rs->RecreateTableNeeded(newTable, oldTable));
    // A change of letter case alone is a new name.
    newTable->SetName(QStringLiteral("ORDERS"));
    // The longer column and the added one are still in place and gave false just before, so the
    // name alone turns the answer to true.
    EXPECT_TRUE(rs->RecreateTableNeeded(newTable, oldTable));
    SetAppFolder(QString());
}
