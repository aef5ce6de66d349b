/*
 * Turns the lines of Script into single statements for a connection's target. ParseStatements
 * joins the lines, has the dialect's splitter cut them at the target's terminator, then filters
 * and rejoins the pieces into Statements, which it only appends to. Comment removal edits Script
 * itself, so it affects only a parse that runs after it.
 */
#include "dbms/DBScript.h"

#include "dbms/DBQuery.h"
#include "dbms/SQLTextUtils.h"
#include "dbms/SplitSQLScript.h"
#include "foundation/StringUtils.h"
#include "model/BRNDatabaseSettings.h"

namespace {

// The trailing space is part of the match, so text that starts with "SET TERMINATOR" is not taken
// for a directive.
bool dbscr_IsDirective(const QString& text)
{
    const QString t = text.trimmed();
    return t.startsWith(QLatin1String("SET TERM "), Qt::CaseInsensitive)
           || t.startsWith(QLatin1String("DELIMITER "), Qt::CaseInsensitive);
}

} // namespace

TDBScript::TDBScript(TDBConnection* connection) : Connection(connection) {}

TDBScript::~TDBScript()
{
    ClearStatements();
    Script.clear();
}

void TDBScript::ClearStatements()
{
    Statements.clear();
}

TBRNDatabaseSettings* TDBScript::GetDatabaseSettings() const
{
    return DBConnectionDatabaseSettings(Connection);
}

QString TDBScript::ScriptTerminator() const
{
    const TBRNDatabaseSettings* settings = GetDatabaseSettings();
    QString terminator = settings ? settings->TERMINATOR : QStringLiteral(";");
    // The codes are the literal texts "#10" and "#13", so a terminator of ";#13#10" becomes ";".
    terminator.remove(QLatin1String("#10"), Qt::CaseInsensitive);
    terminator.remove(QLatin1String("#13"), Qt::CaseInsensitive);
    // A terminator of nothing would split nowhere or everywhere.
    if (terminator.trimmed().isEmpty())
        terminator = QStringLiteral(";");
    return terminator;
}

bool TDBScript::IsContinuation(const QString& text) const
{
    if (!JoinContinuations)
        return false;
    const QString t = text.trimmed().toUpper();
    return !t.startsWith(QLatin1String("CREATE ")) && !t.startsWith(QLatin1String("ALTER "))
           && !t.startsWith(QLatin1String("DROP "));
}

void TDBScript::ParseStatements()
{
    // The dialect's own splitter: a terminator inside a quoted text, a
    // delimited name or a comment ends nothing; "SET TERM", "DELIMITER" and
    // DB2's "--#SET TERMINATOR" lines change the terminator on the way.
    const TBRNDatabaseSettings* settings = GetDatabaseSettings();
    const QString terminator = ScriptTerminator();
    QList<QStringList> split;
    SplitSQLScript(Script.join(QStringLiteral("\r\n")), settings ? settings->sqldialect : QString(), terminator, split);

    bool first = true;
    for (const QStringList& lines : std::as_const(split)) {
        const QString piece = TrimLeftControl(lines.join(QStringLiteral("\r\n")));
        if (piece.trimmed().isEmpty() || dbscr_IsDirective(piece))
            continue;
        // `first` keeps the opening piece of this call apart from statements an earlier call left
        // in the list. Joining puts the terminator back between the pieces: with ";", "CREATE
        // TRIGGER t ... SET a = 1" followed by "END" becomes one statement again.
        if (!first && !Statements.empty() && IsContinuation(piece)) {
            Statements.back()->SQL += terminator + QStringLiteral("\r\n") + piece;
        } else {
            auto statement = std::make_unique<TBRNStatement>();
            statement->SQL = piece;
            Statements.push_back(std::move(statement));
        }
        first = false;
    }
}

void TDBScript::RemoveComments()
{
    // Quoted texts and delimited names stay whole, whatever they hold.
    const TBRNDatabaseSettings* settings = GetDatabaseSettings();
    StripSQLComments(Script, SQLSkipRulesForDialect(settings ? settings->sqldialect : QString()));
}
