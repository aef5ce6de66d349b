#include "dbms/BRNMetaDataQueries.h"
#include "foundation/BRNException.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

struct mdqtest_Params {
    TBRNSettingsList parameters;
    TBRNSettingsList defaults;
    mdqtest_Params(const QString& schema, const QString& database = QString())
    {
        parameters.SetValue(QStringLiteral("schema_name"), schema);
        parameters.SetValue(QStringLiteral("database_name"), database);
    }
};

} // namespace

TEST(MetaDataQueriesTest, ExpandQueryDecidesOptionalPartsAndFillsParameters)
{
    const struct {
        const char* query;
        const char* schema;
        const char* expected;
    } cases[] = {
        {"SELECT * FROM t <^ WHERE owner = '%schema_name%' ^>", "SALES", "SELECT * FROM t  WHERE owner = 'SALES' "},
        {"SELECT * FROM t <^ WHERE owner = '%schema_name%' ^>", "", "SELECT * FROM t "},
        // The inner part goes; the outer part then names no parameter and goes too.
        {"A<^ x <^ '%schema_name%' ^> y ^>B", "", "AB"},
        // A kept inner part leaves plain text behind: the outer part names no parameter.
        {"A<^ x <^'%schema_name%'^> ^>B", "S", "AB"},
        {"A<^ '%schema_name%' <^'%schema_name%'^> ^>B", "S", "A 'S' 'S' B"},
        // Capitals count in the main text, not as the reference of an optional part.
        {"x = '%SCHEMA_NAME%'", "S", "x = 'S'"},
        {"A<^ x = '%SCHEMA_NAME%' ^>B", "S", "AB"},
        // A LIKE pattern loses the text between its percent signs; an odd one the rest.
        {"name LIKE '%abc%' AND s = '%schema_name%'", "S", "name LIKE '' AND s = 'S'"},
        {"a %b", "S", "a "},
        // Values are literals: quotes doubled, percent signs and brackets kept as they are.
        {"s = '%schema_name%'", "O'Neil", "s = 'O''Neil'"},
        {"s = '%schema_name%' AND t LIKE 'x'", "a%b%c", "s = 'a%b%c' AND t LIKE 'x'"},
        {"<^s = '%schema_name%'^>", "<^x^>[y]", "s = '<^x^>[y]'"},
    };
    for (const auto& c : cases) {
        mdqtest_Params p(QString::fromUtf8(c.schema));
        EXPECT_EQ(ExpandQuery(QString::fromUtf8(c.query), p.parameters, p.defaults), QString::fromUtf8(c.expected))
            << c.query << " / " << c.schema;
    }
}

TEST(MetaDataQueriesTest, DefaultsStandInForEmptyParametersOnly)
{
    mdqtest_Params p{QString()};
    p.defaults.SetValue(QStringLiteral("schema_name"), QStringLiteral("public"));
    p.defaults.SetValue(QStringLiteral("other"), QStringLiteral("zzz"));
    EXPECT_EQ(ExpandQuery(QStringLiteral("<^s='%schema_name%'^> o='%other%'"), p.parameters, p.defaults),
              QStringLiteral("s='public' o=''"));
}

TEST(MetaDataQueriesTest, FileSectionsCommentsAndQueries)
{
    testsupport::TempDir dir;
    const QString file = dir.file(QStringLiteral("t.mdq"));
    testsupport::writeBytes(file, "{ header {nested} still comment }\n"
                     "[[schemas]]\n"
                     "SELECT 1 AS schema_name\n"
                     "[[tables]]\n"
                     "SELECT a FROM t1 [WHERE s = '%schema_name%']\n"
                     "   \n"
                     "SELECT b FROM t2 }\n"
                     "\n"
                     "   \n"
                     "\n"
                     "SELECT c {comment\n spanning} FROM t3\n"
                     "  [[padded]]  \n"
                     "SELECT lost\n"
                     "[[tables]]\n"
                     "SELECT second\n");
    TBRNMetaDataQueries queries;
    queries.LoadQueryFile(file);
    QStringList list;
    ASSERT_TRUE(queries.GetQueries(QStringLiteral("TABLES"), list, nullptr, nullptr));
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list.at(0), QStringLiteral("SELECT a FROM t1 <^WHERE s = '%schema_name%'^>\r\n   \r\nSELECT b FROM t2 }"));
    // A header with blanks before it does not end the section above it, and
    // names a section without a body.
    EXPECT_EQ(list.at(1), QStringLiteral("SELECT c  FROM t3\r\n  <^<^padded^>^>  \r\nSELECT lost"));
    EXPECT_FALSE(queries.GetQueries(QStringLiteral("padded"), list, nullptr, nullptr));
    EXPECT_TRUE(list.isEmpty());
    EXPECT_FALSE(queries.GetQueries(QStringLiteral("views"), list, nullptr, nullptr));

    mdqtest_Params p(QStringLiteral("S"));
    ASSERT_TRUE(queries.GetQueries(QStringLiteral("tables"), list, &p.parameters, &p.defaults));
    EXPECT_TRUE(list.at(0).startsWith(QStringLiteral("SELECT a FROM t1 WHERE s = 'S'")));
}

TEST(MetaDataQueriesTest, MissingFileIsAnErrorNamingTheFile)
{
    testsupport::TempDir dir;
    const QString file = dir.file(QStringLiteral("absent.mdq"));
    TBRNMetaDataQueries queries;
    try {
        queries.LoadQueryFile(file);
        FAIL() << "no error";
    } catch (const EBRNException& e) {
        EXPECT_TRUE(e.Message().contains(file));
    }
}
