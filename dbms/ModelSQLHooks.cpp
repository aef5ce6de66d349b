/*
 * Hands the SQL layer's comment remover down to the model.
 */
#include "dbms/ModelSQLHooks.h"

#include "dbms/SQLTextUtils.h"
#include "model/ViewCodeFormat.h"

void RegisterModelSQLHooks()
{
    SetSQLCommentRemover(&RemoveSQLComments);
}
