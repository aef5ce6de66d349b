/*
 * Imported models are run through the clean-up steps that follow reverse engineering, and the
 * results are compared with literal expected values. One table-driven test calls the name
 * replacement directly on code text. The others share a fixture that builds a small dictionary
 * with one table, changes it through columns, views, indexes or options, and then calls a pass
 * over the whole dictionary. Those passes edit the model in place, so the tests read results back
 * through the pointers they kept. Where a test calls a pass more than once, the later calls work
 * on what the earlier ones left behind.
 */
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

// Only the name in the CREATE header counts, and it must match the object's own name regardless of
// case. In the last case the name "V" matches the header's v, while the column v and the second
// "CREATE VIEW v" further on stay as they are.
TEST(RevEngPostProcessingTest, OwnNameInCodeBecomesThePlaceholder)
{
    // The kind selects the placeholder, and okProcedure covers functions too. A schema qualifier
    // disappears together with the name, quoted or not: both dbo.GetOrders and "s"."f" become a
    // bare %procname%. A header that names another object, or already holds the placeholder, comes
    // back unchanged.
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

// Each test gets a new fixture object, so the dictionary starts with just the table "t" and the
// options start with nothing set.
class RevEngPostProcessingDictionaryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The application folder is set through a free function and outlives the fixture object,
        // which is why TearDown sets it back to an empty string.
        SetAppFolder(testsupport::appDir());
        dictionary.SetDBID(QStringLiteral("postgresql15"));
        table = static_cast<TBRNEntity*>(dictionary.AddNew(ClassOf<TBRNEntity>()));
        table->SetName(QStringLiteral("t"));
    }
    void TearDown() override { SetAppFolder(QString()); }
    // Adds one more column to the shared table on each call; names are not checked here, so
    // repeated calls with "t" are fine. Length is passed as text but precision as a number, and
    // "0" or 0 stands for none. The default is stored exactly as given, quotes included, because
    // the passes under test work on that raw form.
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
    // Blanks and line breaks around the code go, as do the two blanks after AS, but the CR LF
    // inside stays. The final semicolon is removed after that trimming, so the blank before it
    // survives: "SELECT 1 ;" ends as "SELECT 1 " with one trailing blank.
    view->Code = QStringLiteral("\r\n  CREATE VIEW v AS  \r\nSELECT 1 ;  \r\n");
    TBRNTrigger* trigger = table->AddTrigger(false);
    trigger->SetName(QStringLiteral("trg"));
    trigger->Code = QStringLiteral("CREATE TRIGGER trg BEFORE INSERT;");
    PostProcessImportedCode(&dictionary, options);
    EXPECT_EQ(view->Code, QStringLiteral("CREATE VIEW %viewname% AS\r\nSELECT 1 "));
    EXPECT_EQ(trigger->Code, QStringLiteral("CREATE TRIGGER %triggername% BEFORE INSERT"));

    // The first pass already put the placeholder into the view, so the code has to be set afresh
    // to show that the option keeps the name.
    options.SetValue(QStringLiteral("DoNotReplaceNamesByParams"), QStringLiteral("1"));
    view->Code = QStringLiteral("CREATE VIEW v AS SELECT 1");
    PostProcessImportedCode(&dictionary, options);
    EXPECT_EQ(view->Code, QStringLiteral("CREATE VIEW v AS SELECT 1"));
}

TEST_F(RevEngPostProcessingDictionaryTest, LengthsPrecisionsAndDefaultsTakeTheTargetsForm)
{
    // INTEGER takes neither length nor precision on this target, so 10 and 2 both become 0, and
    // the default '5' loses its quotes. The NUMERIC column below keeps 10 and 2.
    TBRNAttribute* number = column("n", "INTEGER", "10", 2, "'5'");
    // A default of blanks only is not taken as missing: it gains quotes and becomes a literal of
    // three blanks. The empty literal on the next column keeps its quotes, since without them no
    // default would be left.
    TBRNAttribute* blank = column("b", "VARCHAR", "20", 0, "   ");
    TBRNAttribute* empty = column("e", "VARCHAR", "20", 0, "''");
    // Double quotes around a default are removed as well, leaving x.
    TBRNAttribute* quoted = column("q", "NUMERIC", "10", 2, "\"x\"");
    auto* domain = static_cast<TBRNDomain*>(dictionary.AddNew(ClassOf<TBRNDomain>()));
    // Domains go through the same rules as columns: DATE drops the length 8, and the default loses
    // its quotes.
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

    // A single-quoted default is one literal or none: doubled quotes inside
    // it are one quote of the value, and a text made of more than one
    // literal, or a value that starts with a quote, stays as written.
    const struct {
        // In 'x'' the last two quotes read as one doubled quote, so the literal is never closed
        // and the text is left alone. '''q''' would decode to a value starting with a quote, so it
        // stays too.
        const char* stored;
        const char* expected;
    } literals[] = {{"'it''s'", "it's"}, {"'a' || 'b'", "'a' || 'b'"}, {"'''q'''", "'''q'''"}, {"'x''", "'x''"}};
    for (const auto& l : literals) {
        // The pass covers the whole dictionary, so the columns checked above are processed again
        // here. The temporary column is deleted after its check, which leaves one column named "t"
        // at a time.
        TBRNAttribute* text = column("t", "TEXT", "0", 0, l.stored);
        PostProcessImportedCode(&dictionary, options);
        EXPECT_EQ(text->GetDefaultValue().toStdString(), l.expected) << l.stored;
        table->Attributes.Delete(text);
    }
    // A literal that is no number or word stays quoted where the script would
    // write the bare value (JSON text on a type whose defaults go unquoted).
    TBRNAttribute* json = column("j", "INTEGER", "0", 0, "'{\"k\": 1}'");
    PostProcessImportedCode(&dictionary, options);
    EXPECT_EQ(json->GetDefaultValue(), QStringLiteral("'{\"k\": 1}'"));
}

// Where backslashes escape in literals (MySQL), a text default loses its
// quotes with its escapes decoded; one the script would not write back the
// same stays as read.
TEST_F(RevEngPostProcessingDictionaryTest, BackslashEscapedDefaultsAreDecoded)
{
    // Replaces the target chosen in SetUp; the escape rules follow the dictionary's current DBID
    // when the pass runs.
    dictionary.SetDBID(QStringLiteral("mysql8"));
    // The raw strings hold the backslashes just as stored. In 'back\\slash\\' each pair becomes
    // one backslash. In 'x\' the closing quote is itself escaped, so there is no complete literal,
    // and 'a' 'b' is two literals; both stay as read.
    const struct {
        const char* stored;
        const char* expected;
    } literals[] = {
        {R"('back\\slash\\')", R"(back\slash\)"},
        {R"('tab\tx')", R"('tab\tx')"},
        {R"('plain text')", "plain text"},
        {R"('a''b;c')", "a'b;c"},
        {R"('50\%')", R"('50\%')"},
        {R"('x\')", R"('x\')"},
        {R"('a' 'b')", R"('a' 'b')"},
    };
    for (const auto& l : literals) {
        TBRNAttribute* text = column("t", "VARCHAR", "40", 0, l.stored);
        PostProcessImportedCode(&dictionary, options);
        EXPECT_EQ(text->GetDefaultValue().toStdString(), l.expected) << l.stored;
        table->Attributes.Delete(text);
    }
    // Elsewhere a backslash is an ordinary character.
    dictionary.SetDBID(QStringLiteral("postgresql15"));
    // Only the outer quotes go, so both backslashes remain where the MySQL target would leave one.
    TBRNAttribute* text = column("t", "VARCHAR", "40", 0, R"('back\\slash')");
    PostProcessImportedCode(&dictionary, options);
    EXPECT_EQ(text->GetDefaultValue().toStdString(), R"(back\\slash)");
}

TEST_F(RevEngPostProcessingDictionaryTest, KeyIndexesGoOnlyWhenAskedAndKeysFollowColumnOrder)
{
    TBRNAttribute* a = column("a", "INTEGER", "0", 0, "");
    TBRNAttribute* b = column("b", "INTEGER", "0", 0, "");
    TBRNAttribute* c = column("c", "INTEGER", "0", 0, "");
    // The key is filled as b, a on purpose, against the column order a, b, so that the refresh
    // below has something to reorder.
    table->PrimaryKey->GetAttributeIDs().AddAttribute(b);
    table->PrimaryKey->GetAttributeIDs().AddAttribute(a);
    // An empty IndexType makes a plain index. That difference decides later which indexes go,
    // since pk_index and plain_on_key cover the same columns.
    const auto index = [this](const char* name, bool unique, const QList<TBRNAttribute*>& columns) {
        TBRNIndex* added = table->AddIndex();
        added->SetName(QString::fromLatin1(name));
        added->IndexType = unique ? QStringLiteral("UNIQUE") : QString();
        for (TBRNAttribute* column : columns)
            added->AddColumn(column);
        return added;
    };
    // The key's own index, an alternate key's, and three that back no key:
    // a plain index on the key's columns, one on a part of the key and a
    // plain one on the alternate key's column.
    index("pk_index", true, {a, b});
    index("ak_index", true, {c});
    index("plain_on_key", false, {a, b});
    index("plain_on_a", false, {a});
    index("plain_on_c", false, {c});
    // This unique constraint on c is the alternate key that ak_index backs.
    TBRNConstraint* unique = table->AddTableConstraint(ctUnique, clTable);
    unique->GetAttributeIDs().AddAttribute(c);
    // Reads the table's indexes at the time of the call, in their stored order, so one string
    // comparison covers both what is left and its order.
    const auto names = [this] {
        QStringList list;
        for (int i = 0; i < table->Indexes.Count(); ++i)
            list << table->GetIndex(i)->Name;
        return list.join(QLatin1Char(' ')).toStdString();
    };

    RefreshImportedEntities(&dictionary);
    QList<TBRNNamedObject*> key;
    table->GetPrimaryKeyAttributes(key);
    ASSERT_EQ(key.size(), 2);
    EXPECT_EQ(key.at(0), a);

    // With neither option set, nothing is removed. The options then add up: the first "0" takes
    // away the unique index on the primary key, the second also the one on the alternate key. The
    // plain indexes survive every call, even on identical columns.
    RemoveImportedKeyIndexes(&dictionary, options);
    EXPECT_EQ(names(), "pk_index ak_index plain_on_key plain_on_a plain_on_c");
    options.SetValue(QStringLiteral("RevEngIndexesOnPK"), QStringLiteral("0"));
    RemoveImportedKeyIndexes(&dictionary, options);
    EXPECT_EQ(names(), "ak_index plain_on_key plain_on_a plain_on_c");
    options.SetValue(QStringLiteral("RevEngIndexesOnAK"), QStringLiteral("0"));
    RemoveImportedKeyIndexes(&dictionary, options);
    EXPECT_EQ(names(), "plain_on_key plain_on_a plain_on_c");
}

TEST_F(RevEngPostProcessingDictionaryTest, ConditionalBlocksOnlyWithDefines)
{
    // The first call gets only blanks as defines, which counts as none, so the markers must stay
    // in the text. The second takes a list separated by semicolons; PROD is in it, so the markers
    // go and the enclosed option text stays.
    table->TableOptions = QStringLiteral("{$IFDEF PROD}WITH (fillfactor=70){$ENDIF PROD}");
    ApplyConditionalBlocksToModel(&dictionary, QStringLiteral("  "));
    EXPECT_EQ(table->TableOptions, QStringLiteral("{$IFDEF PROD}WITH (fillfactor=70){$ENDIF PROD}"));
    ApplyConditionalBlocksToModel(&dictionary, QStringLiteral("TEST;PROD"));
    EXPECT_EQ(table->TableOptions, QStringLiteral("WITH (fillfactor=70)"));
}
