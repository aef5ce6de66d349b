/*
 * Sorts the raw lines of an import log into errors, warnings and a single closing summary.
 * PresentImportLog tests each line against fixed patterns in an order that matters, asks
 * importmsg_FindLeftOut whether a statement head names an object the model cannot hold, and uses
 * ImportStatementKind to group the statements that brought nothing.
 */
#include "app/core/ImportMessages.h"

#include "foundation/BRNLogger.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace {

// A kind the model cannot hold, named in a statement head: its caption and
// the object's name; empty when the head is of another kind.
struct importmsg_LeftOut {
    // An empty Kind is the sign for "no such object"; callers test it and not Name.
    QString Kind;
    QString Name;
};

// The semicolon goes before the quotes, and quotes inside the name go too: "sales"."mv"; becomes
// sales.mv.
QString importmsg_Unquote(QString name)
{
    name = name.trimmed();
    if (name.endsWith(QLatin1Char(';')))
        name.chop(1);
    name.remove(QLatin1Char('"'));
    return name;
}

// Understands two forms of head: the comment a dump writes above an object, and the statement
// itself. The first kind in the table that fits is returned, an empty result if none does.
importmsg_LeftOut importmsg_FindLeftOut(const QString& head)
{
    static const struct {
        const char* dumpType;   // the "Type:" of a dump's comment
        const char* statement;  // the statement's own words
        const char* kind;
    } kinds[] = {
        {"EXTENSION", "CREATE EXTENSION", "Extension"},
        {"POLICY", "CREATE POLICY", "Policy"},
        {"MATERIALIZED VIEW", "CREATE MATERIALIZED VIEW", "Materialized view"},
    };
    // "-- Name: pgcrypto; Type: EXTENSION; Schema: -; Owner: -"
    static const QRegularExpression dump(QStringLiteral("Name: ([^;]+); Type: ([^;]+);"));
    const QRegularExpressionMatch m = dump.match(head);
    for (const auto& k : kinds) {
        // A head with a dump comment is judged by its Type alone; the statement patterns are not
        // tried on it.
        if (m.hasMatch()) {
            if (m.captured(2).trimmed() == QLatin1String(k.dumpType))
                return {QLatin1String(k.kind), importmsg_Unquote(m.captured(1))};
            continue;
        }
        // Blanks in the statement words match any run of white space, so words split by tabs or
        // line breaks are still found. For create extension if not exists "uuid-ossp"; the
        // optional part is skipped and the captured name, once unquoted, is uuid-ossp.
        const QRegularExpression own(QStringLiteral("^\\s*%1\\s+(?:IF\\s+NOT\\s+EXISTS\\s+)?"
                                                        "((?:\"[^\"]*\"|[^\\s\".(;]+)(?:\\.(?:\"[^\"]*\"|[^\\s\".(;]+))*)")
                                         .arg(QString::fromLatin1(k.statement).replace(QLatin1Char(' '),
                                                                                        QStringLiteral("\\s+"))),
                                     QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch s = own.match(head);
        if (s.hasMatch())
            return {QLatin1String(k.kind), importmsg_Unquote(s.captured(1))};
    }
    return {};
}

} // namespace

// The order of the tests decides the answer: a dump comment also starts with two dashes, so its
// Type is read before the plain comment test.
QString ImportStatementKind(const QString& head)
{
    static const QRegularExpression dumpType(QStringLiteral("Type: ([^;]+);"));
    const QRegularExpressionMatch m = dumpType.match(head);
    if (m.hasMatch())
        return m.captured(1).trimmed();
    const QString text = head.trimmed();
    if (text.startsWith(QLatin1String("--")) || text.startsWith(QLatin1String("/*")))
        return QStringLiteral("comments");
    // Tested before the words are split, or ALTER TABLE t OWNER TO x would be counted as ALTER
    // TABLE.
    if (text.contains(QLatin1String(" OWNER TO "), Qt::CaseInsensitive))
        return QStringLiteral("OWNER TO");
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return QStringLiteral("empty");
    QString first = words.first().toUpper();
    // Strips what is glued to the word, so "COMMIT;" is counted together with "COMMIT".
    while (first.endsWith(QLatin1Char(';')) || first.endsWith(QLatin1Char('(')))
        first.chop(1);
    // Statements that name what they make or change are known by two words.
    if ((first == QLatin1String("CREATE") || first == QLatin1String("ALTER") || first == QLatin1String("DROP")
         || first == QLatin1String("COMMENT"))
        && words.size() > 1)
        return first + QLatin1Char(' ') + words.at(1).toUpper();
    return first;
}

QList<TImportMessage> PresentImportLog(const QStringList& log)
{
    // Statement 12 "CREATE EXTENSION x;": nothing to import.
    static const QRegularExpression statement(QStringLiteral("^Statement (\\d+) \"(.*)\": (.*)\\.$"));
    static const QRegularExpression statementCount(
        QStringLiteral("^\\d+ of \\d+ statements imported nothing or not all\\.$"));
    static const QRegularExpression readOnly(QStringLiteral(
        "^(?:[^:]* : )?(?:Adding .*\\.|Index \".*\" successfully imported\\.|Reverse engineer/import .* database\\.|"
        "Date/time: .*)$"));
    QList<TImportMessage> errors;
    QList<TImportMessage> warnings;
    int nothing = 0;
    QHash<QString, int> kindCounts;
    QStringList kindOrder;
    for (const QString& line : log) {
        // Has to come first: the read-only pattern accepts any prefix before " : ", so a line such
        // as "Error : Adding x." would otherwise be dropped as harmless.
        if (line.startsWith(QLatin1String("Error : "))) {
            errors.append({TBRNLogger::Error, line});
            continue;
        }
        if (readOnly.match(line).hasMatch() || statementCount.match(line).hasMatch())
            continue;
        const QRegularExpressionMatch m = statement.match(line);
        // A line of unknown form is kept as a warning, so new log texts show up instead of
        // vanishing.
        if (!m.hasMatch()) {
            warnings.append({TBRNLogger::Warning, line});
            continue;
        }
        const QString head = m.captured(2);
        // Looked at before the reason, so an extension is reported by name even when its line says
        // there was nothing to import.
        const importmsg_LeftOut leftOut = importmsg_FindLeftOut(head);
        if (!leftOut.Kind.isEmpty()) {
            // All three values are passed in one arg call, so a percent sign followed by a digit
            // in an object's name is not taken for a place to fill.
            warnings.append({TBRNLogger::Warning,
                             QStringLiteral("%1 \"%2\" left out: the model cannot hold it (statement %3).")
                                 .arg(leftOut.Kind, leftOut.Name, m.captured(1))});
            continue;
        }
        if (m.captured(3) != QLatin1String("nothing to import")) {
            warnings.append({TBRNLogger::Warning, line});
            continue;
        }
        ++nothing;
        const QString kind = ImportStatementKind(head);
        // Remembers the kinds in order of first appearance, which the hash does not keep and the
        // stable sort below relies on for ties.
        if (!kindCounts.contains(kind))
            kindOrder.append(kind);
        ++kindCounts[kind];
    }
    QList<TImportMessage> result = errors + warnings;
    if (nothing > 0) {
        // The most frequent kinds first, in the order they came when as frequent.
        std::stable_sort(kindOrder.begin(), kindOrder.end(),
                         [&](const QString& a, const QString& b) { return kindCounts.value(a) > kindCounts.value(b); });
        // Up to six kinds are named and a longer list ends in dots. Heads of kind SET, comments
        // and SET give "3 statements held nothing to import: SET, comments."
        constexpr int shown = 6;
        QString kinds = QStringList(kindOrder.mid(0, shown)).join(QStringLiteral(", "));
        kinds += kindOrder.size() > shown ? QStringLiteral(" ...") : QStringLiteral(".");
        const QString count = nothing == 1 ? QStringLiteral("1 statement") : QStringLiteral("%1 statements").arg(nothing);
        result.append({TBRNLogger::Info, count + QStringLiteral(" held nothing to import: ") + kinds});
    }
    return result;
}
