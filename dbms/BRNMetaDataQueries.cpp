/*
 * Turns a metadata query file into SQL text in two stages. Loading strips the comments, finds the
 * section headings and stores each section's body as one setting with its optional parts marked.
 * GetQueries later splits such a body and, given both parameter lists, passes each query to
 * ExpandQuery, which decides the optional parts from the inside out and puts placeholder
 * characters where values belong, swapping in the values last. The field readers at the end stand
 * apart and turn result fields into plain text.
 */
#include "dbms/BRNMetaDataQueries.h"

#include "dbms/DBQuery.h"
#include "foundation/BRNException.h"
#include "foundation/FileUtils.h"
#include "foundation/StringUtils.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <vector>

namespace {

// Values stand in the text being expanded as one private-use character each,
// so that nothing inside a value is taken for a parameter, a percent sign or
// an optional part; they are put in once the whole text is decided.
constexpr char16_t mdq_FirstSlot = 0xE000;
constexpr char16_t mdq_LastSlot = 0xF8FF;

bool mdq_IsSlot(QChar c)
{
    return c.unicode() >= mdq_FirstSlot && c.unicode() <= mdq_LastSlot;
}

QString mdq_Value(const QString& name, const TBRNSettingsList& parameters, const TBRNSettingsList& defaults)
{
    // An empty parameter counts as not given, so it cannot blank out a default.
    const QString value = parameters.GetValue(name);
    return value.isEmpty() ? defaults.GetValue(name) : value;
}

QString mdq_Literal(QString value)
{
    return value.replace(QLatin1Char('\''), QStringLiteral("''"));
}

// A kept text: every "%name%" of a parameter (any case) becomes the slot of
// its value, then every remaining "%" goes with the text up to the next "%".
QString mdq_Keep(const QString& text, const TBRNSettingsList& parameters, const TBRNSettingsList& defaults,
                 std::vector<QString>& values)
{
    QString filled;
    filled.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        if (text.at(i) == u'%') {
            bool matched = false;
            for (const QString& name : parameters.Names()) {
                if (name.isEmpty())
                    continue;
                // The closing percent sign must stand exactly one name length further on, so a
                // parameter "schema" does not match inside "%schema_name%".
                const qsizetype end = i + 1 + name.size();
                if (end < text.size() && text.at(end) == u'%'
                    && QStringView(text).mid(i + 1, name.size()).compare(name, Qt::CaseInsensitive) == 0) {
                    // The last index is 0xF8FF - 0xE000 = 6399, so one expansion has room for 6400
                    // values. Each occurrence takes a new slot, even for a repeated name, and
                    // slots of parts dropped later are not reused.
                    if (values.size() > size_t(mdq_LastSlot - mdq_FirstSlot))
                        throw EBRNException(QStringLiteral("The query has too many parameters."));
                    filled.append(QChar(char16_t(mdq_FirstSlot + values.size())));
                    values.push_back(mdq_Literal(mdq_Value(name, parameters, defaults)));
                    i = end + 1;
                    matched = true;
                    break;
                }
            }
            if (matched)
                continue;
        }
        filled.append(text.at(i));
        ++i;
    }
    QString result;
    result.reserve(filled.size());
    // With no parameter b, "a %b% c" keeps "a " and " c". An unpaired percent sign drops
    // everything after it, slots included.
    bool dropping = false;
    for (const QChar c : filled) {
        if (c == u'%')
            dropping = !dropping;
        else if (!dropping)
            result.append(c);
    }
    return result;
}

// Whether an optional part stays: it names a parameter (exact case) that has a value.
bool mdq_KeepPart(const QString& part, const TBRNSettingsList& parameters, const TBRNSettingsList& defaults)
{
    for (const QString& name : parameters.Names()) {
        if (name.isEmpty())
            continue;
        if (part.contains(QLatin1Char('%') + name + QLatin1Char('%'), Qt::CaseSensitive)
            && !mdq_Value(name, parameters, defaults).isEmpty())
            return true;
    }
    return false;
}

} // namespace

QString RemoveBracedComments(const QString& text)
{
    QString result;
    result.reserve(text.size());
    int depth = 0;
    // Depth counts the open braces, so "a{b{c}d}e}" gives "ae}": the last brace finds depth 0 and
    // is copied.
    for (const QChar c : text) {
        if (c == u'{') {
            ++depth;
        } else if (c == u'}' && depth > 0) {
            --depth;
        } else if (depth == 0) {
            result.append(c);
        }
    }
    return result;
}

QString ConvertOptionalBrackets(const QString& text)
{
    QString result;
    result.reserve(text.size() + 16);
    for (const QChar c : text) {
        if (c == u'[')
            result += QStringLiteral("<^");
        else if (c == u']')
            result += QStringLiteral("^>");
        else
            result.append(c);
    }
    return result;
}

QStringList SplitSectionQueries(const QString& body)
{
    QStringList queries;
    // Only two CR LF pairs in direct succession separate queries; a line holding blanks does not.
    // Trimming removes the extra break that three pairs leave before the next query.
    for (const QString& piece : body.split(QStringLiteral("\r\n\r\n"))) {
        const QString query = piece.trimmed();
        if (!query.isEmpty())
            queries.append(query);
    }
    return queries;
}

QString ExpandQuery(const QString& query, const TBRNSettingsList& parameters, const TBRNSettingsList& defaults)
{
    // Such a character would be taken for a slot in the last loop and fetch a wrong value or an
    // index out of range.
    for (const QChar c : query)
        if (mdq_IsSlot(c))
            throw EBRNException(QStringLiteral("The query holds characters of the private use area."));
    std::vector<QString> values;
    QString text = query;
    for (;;) {
        // The last opening marker has no other one after it, so the next closing marker ends an
        // innermost part. A kept inner part already holds slots instead of names when its outer
        // part is decided: in "<^ %x% <^ %y% ^>^>" with only y set, the inner part stays at first,
        // then goes with the outer one.
        const qsizetype open = text.lastIndexOf(QStringLiteral("<^"));
        if (open < 0)
            break;
        const qsizetype close = text.indexOf(QStringLiteral("^>"), open + 2);
        if (close < 0)
            break;
        const QString part = text.mid(open + 2, close - open - 2);
        const QString replacement =
            mdq_KeepPart(part, parameters, defaults) ? mdq_Keep(part, parameters, defaults, values) : QString();
        text = text.left(open) + replacement + text.mid(close + 2);
    }
    text = mdq_Keep(text, parameters, defaults, values);
    QString result;
    result.reserve(text.size());
    // A single pass over the finished text, so a value that itself holds private-use characters is
    // copied unchanged.
    for (const QChar c : text) {
        if (mdq_IsSlot(c))
            result += values.at(size_t(c.unicode() - mdq_FirstSlot));
        else
            result.append(c);
    }
    return result;
}

void LoadMetadataQueryFile(const QString& fileName, TBRNMetaDataQueries& queries)
{
    if (!QFileInfo::exists(fileName))
        return;
    // Comments go before the text is cut into lines, so a comment may span lines and a heading
    // inside one opens no section.
    const QString text = RemoveBracedComments(LoadTextFile(fileName));
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    QStringList names;
    for (const QString& line : lines) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QLatin1String("[[")) && trimmed.endsWith(QLatin1String("]]"))) {
            QString name = trimmed;
            name.remove(QStringLiteral("[["));
            name.remove(QStringLiteral("]]"));
            if (!names.contains(name, Qt::CaseInsensitive))
                names.append(name);
        }
    }
    // Brackets are converted only after a section's lines are taken out, because converting first
    // would turn the "[[" and "]]" of the headings into markers too.
    for (const QString& name : names)
        queries.SetValue(name, ConvertOptionalBrackets(GetSectionLines(lines, name)));
}

void TBRNMetaDataQueries::LoadQueryFile(const QString& fileName)
{
    // Clearing comes before the existence check, so a missing file leaves the list empty rather
    // than holding the previous target's queries.
    Clear();
    if (!QFileInfo::exists(fileName))
        throw EBRNException(QStringLiteral("Metadata query file \"%1\" not found.").arg(fileName));
    LoadMetadataQueryFile(fileName, *this);
}

bool TBRNMetaDataQueries::GetQueries(const QString& name, QStringList& queries, const TBRNSettingsList* parameters,
                                     const TBRNSettingsList* defaults) const
{
    queries.clear();
    if (IndexOf(name) < 0)
        return false;
    // Splitting comes before expansion, so an empty line inside a value cannot cut a query in two.
    // With only one of the two lists given, the text comes back unexpanded, markers included.
    for (const QString& query : SplitSectionQueries(GetValue(name)))
        queries.append(parameters && defaults ? ExpandQuery(query, *parameters, *defaults) : query);
    return !queries.isEmpty();
}

QString TBRNMetaDataQueries::ReadQueryField(const QString& fieldName, TDBQuery* query)
{
    if (!query)
        return QString();
    return FieldToText(query->FieldByName(fieldName));
}

QString TBRNMetaDataQueries::FieldToText(const TDBField* field)
{
    if (!field || field->IsNull())
        return QString();
    const QString text = field->AsString();
    // Callers cannot tell a database NULL, an empty text and a stored word such as "Null" apart:
    // all three read as empty.
    if (text.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0)
        return QString();
    return text;
}
