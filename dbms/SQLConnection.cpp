/*
 * The restructure object is released while its connection still exists.
 */
#include "dbms/SQLConnection.h"

#include "dbms/DBRestructure.h"

TSQLConnection::TSQLConnection()
{
    Restructure = std::make_unique<TDBRestructure>(this);
}

TSQLConnection::~TSQLConnection()
{
    Restructure.reset();
}
