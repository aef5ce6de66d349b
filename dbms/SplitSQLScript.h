// Cuts a script text into its statements by the rules of an SQL dialect, for
// importing script files. Our own splitter does the work; no server is asked.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Appends to statements one line list per statement of the script, in script
// order; statements that are blank are left out, and a last statement
// without terminator counts too.
// - dialect "postgresql" (any case; also "postgres"): statements end at ";"
//   outside quoted text, comments and dollar-quoted bodies ("$$ ... $$",
//   "$tag$ ... $tag$"), so function bodies stay whole.
// - any other dialect, or none: statements end at the terminator with its
//   "#13" and "#10" codes removed (";" when nothing is left); a word
//   terminator such as GO counts only as a whole word; "SET TERM x" and
//   "DELIMITER x" directives change the terminator on the way.
// Never raises on malformed text: an unterminated quote or comment runs to
// the end of the script.
void SplitSQLScript(const QString& text, const QString& dialect, const QString& terminator,
                    QList<QStringList>& statements);

// The PostgreSQL dollar-quote tag that starts at position i of the text ("$$"
// or "$name$"), or "" when none starts there.
QString SQLDollarQuoteTag(const QString& text, qsizetype i);
