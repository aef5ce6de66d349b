#include "dbms/RevEngPostProcessing.h"
#include "foundation/FileUtils.h"
#include "foundation/zSettingsList.h"
#include "model/ObjectKinds.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zDomain.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zProcedure.h"
#include "model/zTrigger.h"
#include "model/zView.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

TEST(RevEngPostProcessingTest, OwnNameInCodeBecomesThePlaceholder)
{
    const struct {
        const char* code;
        const char* name;
        int kind;
        const char* expected;
    } cases[] = {
        {"create trigger SALES.TRG_AUDIT before insert", "TRG_AUDIT", okTrigger,
         "create trigger %triggername% before insert"},
        {"CREATE PROCEDURE dbo.GetOrders(Id int) AS", "GetOrders", okProcedure, "CREATE PROCEDURE %procname%(Id int) AS"},
        {"CREATE OR REPLACE FUNCTION \"s\".\"f\" () RETURNS", "f", okProcedure,
         "CREATE OR REPLACE FUNCTION %procname% () RETURNS"},
        {"CREATE VIEW other_view AS SELECT 1", "my_view", okView, "CREATE VIEW other_view AS SELECT 1"},
        {"CREATE OR REPLACE VIEW %viewname%\r\nAS SELECT 1", "v", okView, "CREATE OR REPLACE VIEW %viewname%\r\nAS SELECT 1"},
        {"CREATE VIEW v AS SELECT v FROM CREATE VIEW v", "V", okView, "CREATE VIEW %viewname% AS SELECT v FROM CREATE VIEW v"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReplaceOwnNameInCode(QString::fromLatin1(c.code), QString::fromLatin1(c.name), c.kind),
                  QString::fromLatin1(c.expected))
            << c.code;
}

class RevEngPostProcessingDictionaryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetAppFolder(testsupport::appDir());
        dictionary.SetDBID(QStringLiteral("postgresql15"));
        table = static_cast<TBRNEntity*>(dictionary.AddNew(ClassOf<TBRNEntity>()));
        table->SetName(QStringLiteral("t"));
    }
    void TearDown() override { SetAppFolder(QString()); }
    TBRNAttribute* column(const char* name, const char* type, const char* length, int precision, const char* def)
    {
        TBRNAttribute* attribute = table->AddAttribute();
        attribute->SetName(QString::fromLatin1(name));
        attribute->DataType->SetDataType(QString::fromLatin1(type));
        attribute->DataType->SetLength(QString::fromLatin1(length));
        attribute->DataType->SetPrecision(precision);
        attribute->SetDefaultValue(QString::fromLatin1(def));
        return attribute;
    }
    TBRNDataDictionary dictionary;
    TBRNEntity* table = nullptr;
    TBRNSettingsList options;
};

TEST_F(RevEngPostProcessingDictionaryTest, CodeTrimmedTerminatorOffNamesReplaced)
{
    auto* view = static_cast<TBRNView*>(dictionary.AddNew(ClassOf<TBRNView>()));
    view->SetName(QStringLiteral("v"));
    view->Code = QStringLiteral("\r\n  CREATE VIEW v AS  \r\nSELECT 1 ;  \r\n");
    TBRNTrigger* trigger = table->AddTrigger(false);
    trigger->SetName(QStringLiteral("trg"));
    trigger->Code = QStringLiteral("CREATE TRIGGER trg BEFORE INSERT;");
    PostProcessImportedCode(&dictionary, options);
    EXPECT_EQ(view->Code, QStringLiteral("CREATE VIEW %viewname% AS\r\nSELECT 1 "));
    EXPECT_EQ(trigger->Code, QStringLiteral("CREATE TRIGGER %triggername% BEFORE INSERT"));

    options.SetValue(QStringLiteral("DoNotReplaceNamesByParams"), QStringLiteral("1"));
    view->Code = QStringLiteral("CREATE VIEW v AS SELECT 1");
    PostProcessImportedCode(&dictionary, options);
    EXPECT_EQ(view->Code, QStringLiteral("CREATE VIEW v AS SELECT 1"));
}

TEST_F(RevEngPostProcessingDictionaryTest, LengthsPrecisionsAndDefaultsTakeTheTargetsForm)
{
    TBRNAttribute* number = column("n", "INTEGER", "10", 2, "'5'");
    TBRNAttribute* blank = column("b", "VARCHAR", "20", 0, "   ");
    TBRNAttribute* empty = column("e", "VARCHAR", "20", 0, "''");
    TBRNAttribute* quoted = column("q", "NUMERIC", "10", 2, "\"x\"");
    auto* domain = static_cast<TBRNDomain*>(dictionary.AddNew(ClassOf<TBRNDomain>()));
    domain->DataType->SetDataType(QStringLiteral("DATE"));
    domain->DataType->SetLength(QStringLiteral("8"));
    domain->SetDefault(QStringLiteral("'2020-01-01'"));
    PostProcessImportedCode(&dictionary, options);
    EXPECT_EQ(domain->DataType->Length, QStringLiteral("0"));
    EXPECT_EQ(domain->GetDefault(), QStringLiteral("2020-01-01"));
    EXPECT_EQ(number->DataType->Length, QStringLiteral("0"));
    EXPECT_EQ(number->DataType->Precision, 0);
    EXPECT_EQ(number->GetDefaultValue(), QStringLiteral("5"));
    EXPECT_EQ(blank->DataType->Length, QStringLiteral("20"));
    EXPECT_EQ(blank->GetDefaultValue(), QStringLiteral("'   '"));
    EXPECT_EQ(empty->GetDefaultValue(), QStringLiteral("''"));
    EXPECT_EQ(quoted->DataType->Length, QStringLiteral("10"));
    EXPECT_EQ(quoted->DataType->Precision, 2);
    EXPECT_EQ(quoted->GetDefaultValue(), QStringLiteral("x"));
}

TEST_F(RevEngPostProcessingDictionaryTest, KeyIndexesGoOnlyWhenAskedAndKeysFollowColumnOrder)
{
    TBRNAttribute* a = column("a", "INTEGER", "0", 0, "");
    TBRNAttribute* b = column("b", "INTEGER", "0", 0, "");
    table->PrimaryKey->GetAttributeIDs().AddAttribute(b);
    table->PrimaryKey->GetAttributeIDs().AddAttribute(a);
    TBRNIndex* pkIndex = table->AddIndex();
    pkIndex->AddColumn(a);
    pkIndex->AddColumn(b);
    TBRNConstraint* unique = table->AddTableConstraint(ctUnique, clTable);
    unique->GetAttributeIDs().AddAttribute(b);
    table->AddIndex()->AddColumn(b);
    table->AddIndex()->AddColumn(a);

    RefreshImportedEntities(&dictionary);
    QList<TBRNNamedObject*> key;
    table->GetPrimaryKeyAttributes(key);
    ASSERT_EQ(key.size(), 2);
    EXPECT_EQ(key.at(0), a);

    RemoveImportedKeyIndexes(&dictionary, options);
    EXPECT_EQ(table->Indexes.Count(), 3);
    options.SetValue(QStringLiteral("RevEngIndexesOnPK"), QStringLiteral("0"));
    RemoveImportedKeyIndexes(&dictionary, options);
    EXPECT_EQ(table->Indexes.Count(), 2);
    options.SetValue(QStringLiteral("RevEngIndexesOnAK"), QStringLiteral("0"));
    RemoveImportedKeyIndexes(&dictionary, options);
    ASSERT_EQ(table->Indexes.Count(), 1);
    EXPECT_EQ(table->GetIndex(0)->GetColumn(0)->AttributeID, a->ID);
}

TEST_F(RevEngPostProcessingDictionaryTest, ConditionalBlocksOnlyWithDefines)
{
    table->TableOptions = QStringLiteral("{$IFDEF PROD}WITH (fillfactor=70){$ENDIF PROD}");
    ApplyConditionalBlocksToModel(&dictionary, QStringLiteral("  "));
    EXPECT_EQ(table->TableOptions, QStringLiteral("{$IFDEF PROD}WITH (fillfactor=70){$ENDIF PROD}"));
    ApplyConditionalBlocksToModel(&dictionary, QStringLiteral("TEST;PROD"));
    EXPECT_EQ(table->TableOptions, QStringLiteral("WITH (fillfactor=70)"));
}
