/*
 * Checks that FormatViewCode drops block and line comments once the SQL hooks are registered, then
 * clears the comment remover again.
 */
#include "support/TestSupport.h"

#include "dbms/ModelSQLHooks.h"
#include "model/ViewCodeFormat.h"

#include <gtest/gtest.h>

TEST(ModelSQLHooks, ViewCodeLosesItsComments)
{
    RegisterModelSQLHooks();
    EXPECT_EQ(FormatViewCode(QStringLiteral("select a, /* the key */ b -- both\r\nfrom t")),
              QStringLiteral("select a\r\n,b\r\nFROM t "));
    SetSQLCommentRemover({});
}
