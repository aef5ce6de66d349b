/*
 * Starts the model layer first, then hands it this layer's hooks, comment stripper and text
 * builder, and registers "sql" with a factory that builds a new TSQLConnection on each call.
 */
#include "dbms/DbmsStartup.h"

#include "dbms/ConnectionFactory.h"
#include "dbms/ModelSQLHooks.h"
#include "dbms/ModelSQLTextBuilder.h"
#include "dbms/SQLConnection.h"
#include "dbms/SQLTextUtils.h"
#include "model/ModelConversion.h"
#include "model/ModelSQLText.h"
#include "model/ModelStartup.h"

#include <memory>

void InitializeDbms()
{
    InitializeModel();
    RegisterModelSQLHooks();
    SetCodeCommentStripper(&StripComments);
    SetModelSQLText(std::make_shared<TBRNModelSQLTextBuilder>());
    RegisterDBConnectionClass(QStringLiteral("sql"),
                              [] { return std::unique_ptr<TDBConnection>(std::make_unique<TSQLConnection>()); });
}
