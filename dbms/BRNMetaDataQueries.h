// The metadata-query file of a target (".mdq" in the folder "definitions")
// held as a settings list: one setting per section, named like the section
// (a table of the import model, or "schemas" and "queries"), whose value is
// the section's text with its optional parts marked "<^" ... "^>".
//
// File format:
//   { comments in braces, nested, anywhere }
//   [[section]]
//   query one
//
//   query two [ WHERE owner = '%schema_name%' ]
//
// Queries of a section are separated by an empty line. "%name%" stands for a
// query parameter; a part in square brackets is kept only when it names a
// parameter that has a value.
#pragma once

#include "foundation/zSettingsList.h"

#include <QString>
#include <QStringList>

class TDBQuery;
class TDBField;

class TBRNMetaDataQueries : public TBRNSettingsList {
public:
    // Clears the list and reads the file. Raises when the file does not exist
    // (the message names the file).
    void LoadQueryFile(const QString& fileName);
    // The queries of the section Name; each expanded with ExpandQuery when
    // both parameters and defaults are given. False, with queries empty, for
    // an unknown or empty section.
    bool GetQueries(const QString& name, QStringList& queries, const TBRNSettingsList* parameters,
                    const TBRNSettingsList* defaults) const;
    // FieldToText of the named field of the query's current row; "" when the
    // query has no such field.
    static QString ReadQueryField(const QString& fieldName, TDBQuery* query);
    // "" for NULL and for the text "NULL" in any case; else the field's text.
    static QString FieldToText(const TDBField* field);
};

// Reads an ".mdq" file into queries (not cleared first). Nothing when the
// file does not exist.
void LoadMetadataQueryFile(const QString& fileName, TBRNMetaDataQueries& queries);
// Removes every "{...}" comment, nested ones as a whole; a "}" without a "{"
// before it stays; an unclosed "{" removes the rest of the text.
QString RemoveBracedComments(const QString& text);
// "[" becomes "<^" and "]" "^>".
QString ConvertOptionalBrackets(const QString& text);
// The queries of a section body: pieces between empty lines, trimmed, empty
// pieces dropped.
QStringList SplitSectionQueries(const QString& body);
// Fills the parameters of a query and decides its optional parts, innermost
// first. A parameter's value is taken from parameters, or from defaults when
// empty there; only names that parameters holds count as parameters. Values
// are written as the inside of an SQL string literal (single quotes doubled)
// and are never read again as query text: a "%" or a bracket in a value stays
// as it is.
QString ExpandQuery(const QString& query, const TBRNSettingsList& parameters, const TBRNSettingsList& defaults);
