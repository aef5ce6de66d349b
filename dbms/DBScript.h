// A script text of a connection, split into statements for running one by
// one. The base class splits with the SQL script splitter at the target's
// terminator; drivers derive their own script classes with their own
// splitting and comment rules.
#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TDBConnection;
class TBRNDatabaseSettings;

// One statement, without its terminator.
struct TBRNStatement {
    QString SQL;
};

class TDBScript {
public:
    explicit TDBScript(TDBConnection* connection);
    virtual ~TDBScript();
    TDBScript(const TDBScript&) = delete;
    TDBScript& operator=(const TDBScript&) = delete;

    // Source of the target definition (not owned).
    TDBConnection* Connection = nullptr;
    // The script text as the caller filled it, one line per entry.
    QStringList Script;
    // The statements ParseStatements found, in script order.
    std::vector<std::unique_ptr<TBRNStatement>> Statements;
    // Text that does not start a new CREATE, ALTER or DROP continues the
    // statement before it (bodies of procedures and triggers that hold the
    // terminator).
    bool JoinContinuations = true;

    void ClearStatements();
    // Appends the statements of Script to Statements: the script is split at
    // the target's terminator (";" without a target); a last statement
    // without terminator counts too.
    virtual void ParseStatements();
    // Removes the comments from the lines of Script, leaving quoted text alone
    // (the target's QUOTE as quote, the single quote as escape character).
    virtual void RemoveComments();
    // True when JoinContinuations is on and the text, trimmed and in upper
    // case, starts with none of "CREATE ", "ALTER " and "DROP ".
    bool IsContinuation(const QString& text) const;
    // The connection's target definition; nullptr without a connection.
    // Virtual so that a script can be given a definition of its own.
    virtual TBRNDatabaseSettings* GetDatabaseSettings() const;

protected:
    // The target's TERMINATOR without its "#10"/"#13" codes; ";" when that
    // leaves nothing.
    QString ScriptTerminator() const;
};
