// Splits the text of an SQL script into its statements.
//
// Works on the tokens of TBRNTokenizer, so a terminator inside a quoted text
// or a block, "//" or "--" comment never ends a statement. A script may be fed in
// pieces: the text after the last terminator is kept in PendingText and put in
// front of the next text parsed.
#pragma once

#include "dbms/BRNTokenizer.h"

#include <QString>
#include <QStringList>

#include <memory>

class TBRNSQLScriptParser {
public:
    // Ways in which a script ends its statements.
    enum TerminatorStyles : quint8 {
        tsSemicolon = 0,   // ";"
        tsGo = 1,          // the word "GO"
        tsTerminator = 2,  // Terminator, changed by "SET TERM " and "DELIMITER " directives
        tsBlankLine = 3,   // an empty line
    };

    // Without a tokenizer (Parse then raises until one is set).
    TBRNSQLScriptParser() = default;
    explicit TBRNSQLScriptParser(std::shared_ptr<TBRNTokenizer> tokenizer);
    // With a tokenizer of its own.
    static TBRNSQLScriptParser CreateWithTokenizer();

    // Clears the statements and the pending text and sets the terminator back
    // to ";" (style and compact mode stay).
    void Reset();
    // Replaces Statements by the statements of PendingText followed by the text.
    // Raises std::runtime_error "Tokenizer is not defined" without a tokenizer.
    void Parse(const QString& text);

    int GetStatementCount() const { return int(Statements.size()); }
    // Raises std::out_of_range for an index outside the list.
    QString GetStatement(int index) const;

    static bool StartsWith(const QString& text, const QString& prefix);
    static bool EndsWith(const QString& text, const QString& suffix);
    static int CountChar(const QString& text, QChar c);

    QString Terminator = QStringLiteral(";");
    quint8 TerminatorStyle = tsSemicolon;
    // Compact: comments dropped, whitespace collapsed to single blanks,
    // statements trimmed. Otherwise comments, line breaks and indentation stay.
    bool Compact = true;
    std::shared_ptr<TBRNTokenizer> Tokenizer;
    QString PendingText;
    QStringList Statements;

private:
    void finishStatement(QString& current);
    void appendToken(QString& current, const TBRNTokenDynArray& tokens, qsizetype i) const;
};
