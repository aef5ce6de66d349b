#include "dbms/DBScript.h"

#include "dbms/BRNSQLScriptParser.h"
#include "dbms/DBQuery.h"
#include "dbms/SQLTextUtils.h"
#include "foundation/StringUtils.h"
#include "model/BRNDatabaseSettings.h"

namespace {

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
    TBRNSQLScriptParser parser = TBRNSQLScriptParser::CreateWithTokenizer();
    parser.Reset();
    const QString terminator = ScriptTerminator();
    parser.Terminator = terminator;
    parser.TerminatorStyle = TBRNSQLScriptParser::tsTerminator;
    parser.Compact = false;
    parser.Parse(Script.join(QStringLiteral("\r\n")));

    QStringList pieces = parser.Statements;
    // The text after the last terminator is a statement too, unless it is
    // blank or a lone terminator directive.
    if (!parser.PendingText.trimmed().isEmpty() && !dbscr_IsDirective(parser.PendingText))
        pieces.append(parser.PendingText.trimmed());

    bool first = true;
    for (const QString& raw : pieces) {
        const QString piece = TrimLeftControl(raw);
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
    const TBRNDatabaseSettings* settings = GetDatabaseSettings();
    const QString quote = settings && !settings->QUOTE.isEmpty() ? settings->QUOTE : QStringLiteral("'");
    StripScriptComments(Script, quote, quote, QStringLiteral("'"));
}
