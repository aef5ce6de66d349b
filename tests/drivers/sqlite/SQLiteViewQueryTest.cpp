/*
 * Checks that ViewQuery returns what follows the first AS outside quotes, brackets and comments,
 * with the white space after it removed, and that a text without such an AS comes back whole.
 */
#include "drivers/sqlite/SQLiteConnection.h"

#include <gtest/gtest.h>

TEST(SQLiteViewQuery, QueryBeginsAfterTheFirstAsOutsideQuotesAndComments)
{
    const struct { const char* stored; const char* query; } cases[] = {
        {"CREATE VIEW v AS SELECT 1", "SELECT 1"},
        {"CREATE VIEW \"a AS b\" (x) AS SELECT 2", "SELECT 2"},
        {"CREATE VIEW [it's AS] AS SELECT 3", "SELECT 3"},
        {"CREATE VIEW v /* it's AS */ AS SELECT 4", "SELECT 4"},
        {"CREATE VIEW v -- no AS here\n AS SELECT 5", "SELECT 5"},
        {"CREATE VIEW v", "CREATE VIEW v"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TSQLiteConnection::ViewQuery(QString::fromUtf8(c.stored)), QString::fromUtf8(c.query)) << c.stored;
}
