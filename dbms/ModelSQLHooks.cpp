#include "dbms/ModelSQLHooks.h"

#include "dbms/SQLTextUtils.h"
#include "model/zView.h"

void RegisterModelSQLHooks()
{
    SetSQLCommentRemover(&RemoveSQLComments);
}
