// The DDL statement parser of script imports: recognises what one statement
// creates or changes and appends rows to the object tables of an import model
// (tables, columns, keys, constraints, indexes, views, procedures, triggers,
// sequences). It never touches a data dictionary; the loader turns the rows
// into model objects.
//
// A statement is prepared in one left-to-right pass: every quoted text
// becomes a placeholder "%s" n "%" (n its index in Literals), and comments are
// removed, except inside views, procedures, functions and triggers, whose
// code is stored as written (only the comments before their first word go).
// The prepared text is cut into tokens (TokenizeSQL) and handed to the
// handlers, which look for their keywords anywhere in the token list.
#pragma once

#include "foundation/BRNLogger.h"
#include "foundation/zSettingsList.h"

#include <QList>
#include <QString>
#include <QStringList>

class TBRNImportModel;

// What ParseStatement did with one statement.
struct TBRNDDLParseResult {
    int Rows = 0;        // rows appended to the import model
    bool Skipped = false;  // the work on the statement stopped early
    QString Reason;      // why it stopped (empty when it did not)
    // What the model cannot hold of the statement's objects, one text per
    // thing left out or changed ("index ix: operator class x not kept").
    QStringList Notes;
};

class TBRNDDLParser : public TBRNLogger {
public:
    TBRNDDLParser();

    // Parses one statement and appends its rows to the model. The dialect
    // picks the quote rules (MySQL: backslash escapes); the terminator is the
    // target's ("#13#10" codes allowed), and one trailing terminator is cut
    // off. Never raises: a failure ends the work on the statement, keeping
    // the rows written before it, and is reported in the result.
    TBRNDDLParseResult ParseStatement(TBRNImportModel* model, const QString& statement, const QString& dialect,
                                      const QString& terminator, const TBRNSettingsList* options = nullptr);

    // The text with the parser's own placeholders replaced by their literals.
    QString RestoreLiterals(const QString& text) const;
    // The value of a NAME = value option, taken out of the tokens with the
    // separator before it; "" when there is none.
    QString ReadOption(const QString& name, const QString& op, QStringList& tokens, const QString& separator);
    // Reads the data type that starts at the token index into the values.
    bool ReadDataType(int index, TBRNSettingsList& values, const QStringList& tokens);

    // Data type names of more than one word (upper case, single blanks) that
    // are read as one type, beside the built-in ones ("CHARACTER VARYING",
    // "TIMESTAMP WITH TIME ZONE", ...); the caller may add the target's.
    QStringList KnownTypes;

    TBRNSettingsList Options;
    TBRNSettingsList Rules;
    TBRNSettingsList Defaults;
    QStringList Literals;

private:
    struct Target {
        QString Database;
        QString Schema;
        QString Table;
    };

    void Prepare(const QString& text, bool& codeObject, QString& prepared);
    void DispatchStatement(QStringList& tokens, int kind);
    void AddRow(const QString& table, const TBRNSettingsList& values);
    bool SwitchOff(const char* name) const;
    void Status(const char* format, const QString& name);
    // Records what the model cannot hold (TBRNDDLParseResult::Notes).
    void Note(const QString& text);
    QString Restored(const QString& token) const;
    QString Stripped(const QString& token) const;
    QString Dequoted(const QString& token) const;
    QStringList NameParts(const QString& token) const;
    QString UniqueName();

    void ParseComment(QStringList& tokens);
    void ParseExtendedProperty(const QStringList& tokens);
    void ParseCreateRule(const QStringList& tokens, bool defaults);
    void ParseBindRule(const QStringList& tokens, bool defaults);
    void ParseDomain(const QStringList& tokens);
    void ParseAddType(const QStringList& tokens);
    QString ProcedureArgument(const QStringList& tokens, int& index) const;
    void ParseCreateTable(QStringList& tokens);
    void ParseTableElement(const Target& target, const QStringList& element, const QString& prefix);
    bool ParseColumn(const Target& target, const QStringList& element, const QString& prefix);
    void ParseDefault(int index, const Target& target, const QString& column, const QString& domain,
                      const QStringList& tokens);
    void ParseDefaultFor(const Target& target, const QStringList& tokens);
    void ParsePrimaryKey(const Target& target, const QString& column, const QStringList& tokens);
    void ParseUnique(const Target& target, const QString& column, const QStringList& tokens);
    void ParseCheck(const Target& target, const QString& domain, const QString& column, const QStringList& tokens);
    void ParseForeignKey(const Target& target, const QString& column, const QStringList& tokens);
    void ParseAlterTable(QStringList& tokens);
    void ParseIndex(const QString& database, const QString& schema, const QStringList& tokens,
                    const QString& table);
    void ParseProcedure(QStringList& tokens);
    void ParseView(QStringList& tokens);
    void ParseTrigger(QStringList& tokens);
    void ParseSequence(QStringList& tokens);
    QString CodeFrom(int start, const QStringList& tokens) const;
    QString ReadComment(QStringList& tokens);

    TBRNImportModel* m_model = nullptr;
    QString m_dialect;
    int m_rows = 0;
    QStringList m_notes;
};

// Removes the enclosing quotes ("...", '...', `...`, [...]). Dequote mode
// makes a doubled delimiter inside single; strip mode removes every quote
// character of that kind.
QString StripQuotes(const QString& text, bool dequote);

// The import kind of a statement's tokens: 1 table, 7 trigger, 8 sequence,
// 9 index, 14 procedure or function, 15 view, 0 anything else.
int ClassifyStatement(const QStringList& tokens);
