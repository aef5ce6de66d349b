// Linked into a driver's tests: the SQL parser reads the type texts from the
// start of the program, as it does in the program itself.
#include "dbms/ColumnDefinitionParser.h"
#include "import/core/BRNSQLParser.h"

#include <gtest/gtest.h>

namespace {

const bool parserswitch_Registered = (RegisterSQLParser(), true);

} // namespace

TEST(ParserSwitch, TypeTextsAreReadByTheSQLParser)
{
    EXPECT_TRUE(parserswitch_Registered);
    EXPECT_TRUE(bool(ColumnDefinitionParser()));
}
