/*
 * Keeps one process-wide parser function, empty until one is registered, which registering
 * replaces and the getter returns by reference.
 */
#include "dbms/ColumnDefinitionParser.h"

namespace {

TColumnDefinitionParser& columndef_Parser()
{
    static TColumnDefinitionParser parser;
    return parser;
}

} // namespace

void SetColumnDefinitionParser(TColumnDefinitionParser parser)
{
    columndef_Parser() = std::move(parser);
}

const TColumnDefinitionParser& ColumnDefinitionParser()
{
    return columndef_Parser();
}
