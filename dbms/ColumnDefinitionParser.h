// The reader of column and domain type texts that a catalogue writes whole
// ("numeric(10,2)", "timestamp(3) with time zone"). The import library
// registers its SQL parser at start-up; without one the connection reads the
// text with its own simple reader.
#pragma once

#include <QString>

#include <functional>

class TBRNNamedObject;

// Reads the type text into the attribute or domain.
using TColumnDefinitionParser = std::function<void(TBRNNamedObject* object, const QString& definitionText)>;

// Registers the reader (an empty function removes it).
void SetColumnDefinitionParser(TColumnDefinitionParser parser);
// The registered reader; an empty function without one.
const TColumnDefinitionParser& ColumnDefinitionParser();
