/*
 * SQL text is scanned for :name parameters, each of which is replaced by "?" while its name goes
 * into a list. The parameterised cases compare both results of ParseSQLParams, and SQLParamNames
 * is checked for reducing that list to distinct names. A loop over generated text then looks for
 * input that breaks the scanner.
 */
#include "dbms/SQLParams.h"

#include <gtest/gtest.h>

#include "support/TestSupport.h"

namespace {

struct SQLParamCase {
    const char* sql;
    const char* text;   // with "?" markers
    // One entry per marker in order of appearance, so a repeated parameter is listed again:
    // :x,:y,:x gives x, y, x. A quoted name keeps its quotes.
    QStringList names;
};

class SQLParamsTest : public ::testing::TestWithParam<SQLParamCase> {};

TEST_P(SQLParamsTest, FindsParametersOutsideQuotesAndComments)
{
    const SQLParamCase& c = GetParam();
    const TSQLParamText r = ParseSQLParams(QString::fromUtf8(c.sql));
    EXPECT_EQ(r.Text, QString::fromUtf8(c.text));
    EXPECT_EQ(r.Names, c.names);
}

// A colon in ::, := or [1:2] starts no parameter, and neither does one inside quotes, comments or
// dollar-quoted bodies. An unterminated literal comes back with a closing quote added.
INSTANTIATE_TEST_SUITE_P(Cases, SQLParamsTest, ::testing::Values(
    SQLParamCase{"SELECT * FROM t WHERE a = :a AND b=:B_2", "SELECT * FROM t WHERE a = ? AND b=?", {"a", "B_2"}},
    SQLParamCase{"INSERT INTO t VALUES (:x,:y,:x)", "INSERT INTO t VALUES (?,?,?)", {"x", "y", "x"}},
    SQLParamCase{"SELECT ':a', \":b\" FROM t", "SELECT ':a', \":b\" FROM t", {}},
    SQLParamCase{"SELECT x::int, y FROM t", "SELECT x::int, y FROM t", {}},
    SQLParamCase{"BEGIN v := 1; END", "BEGIN v := 1; END", {}},
    SQLParamCase{"SELECT a[1:2] FROM t", "SELECT a[1:2] FROM t", {}},
    SQLParamCase{"SELECT 1 -- time 10:30 :c\nFROM t WHERE a=:d", "SELECT 1 -- time 10:30 :c\nFROM t WHERE a=?", {"d"}},
    SQLParamCase{"SELECT 1 /* :c */ FROM t WHERE a=:d", "SELECT 1 /* :c */ FROM t WHERE a=?", {"d"}},
    SQLParamCase{"SELECT a--:c\n, :d", "SELECT a--:c\n, ?", {"d"}},
    SQLParamCase{"CREATE FUNCTION f() AS $$ BEGIN x := :y; END $$; SELECT :z",
                 "CREATE FUNCTION f() AS $$ BEGIN x := :y; END $$; SELECT ?", {"z"}},
    SQLParamCase{"DO $body$ :y $body$ :z", "DO $body$ :y $body$ ?", {"z"}},
    SQLParamCase{"UPDATE t SET \"Order Date\" = :\"Order Date\"", "UPDATE t SET \"Order Date\" = ?", {"\"Order Date\""}},
    SQLParamCase{"WHERE a = :id-1", "WHERE a = ?-1", {"id"}},
    SQLParamCase{"SELECT 'it''s :no' || :yes", "SELECT 'it''s :no' || ?", {"yes"}},
    SQLParamCase{"SELECT 'unterminated :x", "SELECT 'unterminated :x'", {}},
    SQLParamCase{"a :", "a :", {}},
    SQLParamCase{"VALUES (:PRICE$, :ORDER#NO, :a$1)", "VALUES (?, ?, ?)", {"PRICE$", "ORDER#NO", "a$1"}},
    SQLParamCase{"WHERE a=:b $c", "WHERE a=? $c", {"b"}},
    SQLParamCase{"", "", {}}));

TEST(SQLParamNamesTest, DistinctNamesIgnoringCase)
{
    // The first spelling wins, so :A and :a give just "A".
    EXPECT_EQ(SQLParamNames(QStringLiteral("SELECT :A, :b, :a, :B")), (QStringList{"A", "b"}));
}

TEST(SQLParamNamesTest, RandomInputNeverCrashesAndKeepsNonParameterText)
{
    // A fixed seed makes each run produce the same inputs.
    quint32 seed = 12345;
    const QString alphabet = QStringLiteral(":'\"-/*$ab1\n =;x");
    for (int n = 0; n < 3000; ++n) {
        QString s;
        // Lengths run from 0 to 39; the first is 12345 >> 8 = 48, and 48 % 40 = 8.
        const int len = int((seed >> 8) % 40);
        for (int i = 0; i < len; ++i) {
            seed = seed * 1103515245u + 12345u;
            s += alphabet.at(int((seed >> 16) % quint32(alphabet.size())));
        }
        // Without this extra step a length of 0 would leave the seed unchanged, and every later
        // round would be empty too.
        seed = seed * 1103515245u + 12345u;
        const TSQLParamText r = ParseSQLParams(s);
        // Text with quotes is left out because closing an unterminated literal changes it.
        if (r.Names.isEmpty() && !s.contains(QLatin1Char('\'')) && !s.contains(QLatin1Char('"'))) {
            EXPECT_EQ(r.Text, s);
        }
    }
}

} // namespace
