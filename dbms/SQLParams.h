// Parameters of the form ":name" in a statement text, found with the SQL
// tokenizer so that a colon inside quoted text or a comment is left alone.
#pragma once

#include <QString>
#include <QStringList>

// A statement text with its parameters replaced by positional markers.
struct TSQLParamText {
    // The text with every parameter replaced by the marker.
    QString Text;
    // The parameter names in order of use; a name used twice appears twice.
    QStringList Names;
};

// Finds the parameters of a statement. A parameter is a colon followed
// directly by a name (letters, digits, "_", "$", "#") or by an identifier in
// double quotes, which stays quoted in the name. Not parameters: "::" (a type
// cast), ":=" (an assignment), a colon before a number, and any colon inside
// quoted text, a comment ("--", "/* */") or a dollar-quoted body ("$$ ... $$",
// "$tag$ ... $tag$").
TSQLParamText ParseSQLParams(const QString& sql, const QString& marker = QStringLiteral("?"));

// The distinct parameter names of a statement, in order of first use,
// compared without regard to case.
QStringList SQLParamNames(const QString& sql);
