// Cuts a script text into its statements by the rules of an SQL dialect, for
// importing script files. Our own splitter does the work; no server is asked.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Appends to statements one line list per statement of the script, in script
// order; statements that are blank are left out, and a last statement
// without terminator counts too. Statements end at the terminator outside
// quoted texts and comments, found in one left-to-right pass with the
// dialect's rules (SQLSkipRulesForDialect: MySQL backslash escapes and "# "
// comments, PostgreSQL E'' escapes, dollar-quoted bodies "$$ ... $$" and
// "$tag$ ... $tag$" and nested block comments).
// - dialect "postgresql" (any case; also "postgres"): the terminator is ";".
// - any other dialect, or none: the terminator with its "#13" and "#10" codes
//   removed (";" when nothing is left); a word terminator such as GO counts
//   only as the first word of its own line; "SET TERM x", "DELIMITER x" and
//   "--#SET TERMINATOR x" lines between statements change the terminator on
//   the way.
// - "oracle": a line holding only "/" ends a statement, and a PL/SQL block
//   (CREATE PROCEDURE, FUNCTION, PACKAGE, TRIGGER or TYPE; DECLARE; BEGIN)
//   ends only there.
// - a CREATE TRIGGER body between BEGIN and END keeps its terminators.
// Never raises on malformed text: an unterminated quote or comment runs to
// the end of the script.
void SplitSQLScript(const QString& text, const QString& dialect, const QString& terminator,
                    QList<QStringList>& statements);
// The same; unclosed gets a warning naming the line where the first quoted
// text, quoted name, body or block comment opens that the script never
// closes, or "" when everything closes.
void SplitSQLScript(const QString& text, const QString& dialect, const QString& terminator,
                    QList<QStringList>& statements, QString* unclosed);

// The PostgreSQL dollar-quote tag that starts at position i of the text ("$$"
// or "$name$"), or "" when none starts there.
QString SQLDollarQuoteTag(const QString& text, qsizetype i);
