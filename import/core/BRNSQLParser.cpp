/*
 * Reads CREATE TABLE statements and single column definitions into dictionary objects.
 * PrepareTokens swaps quoted texts for numbered placeholders kept in Literals and drops comments;
 * ParseCreateTable then cuts the token list at its top-level commas, and ParseTableElement offers
 * each piece to the column reader and, failing that, to the constraint and index readers. Column
 * types go through two steps, ReadTypeParts and ApplyTypeParts, so that a cache can replay the
 * result. Tokens are readable only with the Literals of their own statement, which is why a
 * foreign key whose parent is not known yet is stored with both until ResolvePendingRelationships.
 * Positions are token indexes, with -1 for "not found".
 */
#include "import/core/BRNSQLParser.h"

#include "dbms/ColumnDefinitionParser.h"
#include "dbms/SQLTextUtils.h"
#include "foundation/BRNLogger.h"
#include "foundation/StringUtils.h"
#include "model/BRNDatabaseSettings.h"
#include "model/DataDictionaryHelpers.h"
#include "model/NameTemplates.h"
#include "model/ObjectKinds.h"
#include "model/SLDatatypes.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zDomain.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"

#include <cstring>
#include <exception>

namespace {

// Out of range gives a shared empty text, so the result can be used for an index of -1 too. The
// reference holds as long as the list is unchanged.
const QString& sqlp_Token(const QStringList& tokens, int index)
{
    static const QString none;
    return index >= 0 && index < tokens.size() ? tokens.at(index) : none;
}

// A token of one character.
inline bool sqlp_IsChar(const QString& token, char16_t c)
{
    return token.size() == 1 && token.at(0).unicode() == c;
}

// The token equals the word (upper-case ASCII), a-z compared without regard
// to case; no text is made for the word.
bool sqlp_Same(const QString& token, const char* word)
{
    // Both lengths are checked on the way: "NOTE" against NOT fails at its fourth character, where
    // the word has ended, and "NO" fails in the last line, where the word still has a T.
    const qsizetype n = token.size();
    for (qsizetype i = 0; i < n; ++i) {
        char16_t c = token.at(i).unicode();
        if (c >= u'a' && c <= u'z')
            c = char16_t(c - 32);
        // The end of the word is tested first, so that nothing behind its terminating zero is
        // read.
        if (word[i] == 0 || c != char16_t(uchar(word[i])))
            return false;
    }
    return word[n] == 0;
}

// An index of -1 gives false, which lets callers pass the result of a failed search straight in.
bool sqlp_Is(const QStringList& tokens, int index, const char* word)
{
    return index >= 0 && index < tokens.size() && sqlp_Same(tokens.at(index), word);
}

// The first token equal to the word from start on; -1 when none.
int sqlp_Index(const QStringList& tokens, const char* word, int start = 0)
{
    const qsizetype length = qsizetype(std::strlen(word));
    // The length test spares the character comparison for tokens of another length.
    for (qsizetype i = qMax(start, 0); i < tokens.size(); ++i)
        if (tokens.at(i).size() == length && sqlp_Same(tokens.at(i), word))
            return int(i);
    return -1;
}

// The first non-blank token after the first one equal to the word.
int sqlp_After(const QStringList& tokens, const char* word, int start = 0)
{
    // Gives -1 when the word is absent, and callers test the result for that alone.
    const int k = sqlp_Index(tokens, word, start);
    return k >= 0 ? NextTokenIndex(tokens, k) : -1;
}

// The first of two words that follow each other (across blanks).
int sqlp_Pair(const QStringList& tokens, const char* first, const char* second, int start = 0)
{
    // A first word with another follower is passed over: in "ON DELETE CASCADE ON UPDATE CASCADE"
    // the pair ON, UPDATE is found at the second ON.
    for (int k = sqlp_Index(tokens, first, start); k >= 0; k = sqlp_Index(tokens, first, k + 1))
        if (sqlp_Is(tokens, NextTokenIndex(tokens, k), second))
            return k;
    return -1;
}

bool sqlp_Present(const QStringList& tokens, const char* word, int start = 0)
{
    return sqlp_Index(tokens, word, start) >= 0;
}

// The ")" that closes the "(" at open; -1 when the list is not closed.
int sqlp_MatchingClose(const QStringList& tokens, int open)
{
    // The token at open has to be the "(". For "( a ( b ) )" the depth runs 1, 2, 1, 0 and the
    // last ")" is returned. Parentheses in quoted texts do not count, as those are placeholders by
    // now.
    int depth = 0;
    for (int i = qMax(open, 0); i < tokens.size(); ++i) {
        const QString& t = tokens.at(i);
        if (sqlp_IsChar(t, u'('))
            ++depth;
        else if (sqlp_IsChar(t, u')') && --depth == 0)
            return i;
    }
    return -1;
}

// The first token equal to the word outside parentheses, from start on; the
// search ends at a ")" that closes a list opened before start.
int sqlp_TopLevel(const QStringList& tokens, const char* word, int start)
{
    // For "DEFAULT (a) CHECK (b)" and the word CHECK the depth is back at 0 when CHECK comes up,
    // whereas a CHECK within a list is passed over.
    int depth = 0;
    for (int i = qMax(start, 0); i < tokens.size(); ++i) {
        const QString& t = tokens.at(i);
        if (sqlp_IsChar(t, u'('))
            ++depth;
        else if (sqlp_IsChar(t, u')')) {
            // More lists closed than opened since start: the search has left the list it began in.
            if (--depth < 0)
                return -1;
        } else if (depth == 0 && sqlp_Same(t, word))
            return i;
    }
    return -1;
}

// NOT followed by NULL across any blanks, outside parentheses; the index of NOT.
int sqlp_NotNull(const QStringList& tokens, int start)
{
    // A NOT with another follower is skipped. Going on at k + 1 with depth 0 is right because k
    // itself was found outside parentheses.
    for (int k = sqlp_TopLevel(tokens, "NOT", start); k >= 0; k = sqlp_TopLevel(tokens, "NOT", k + 1))
        if (sqlp_Is(tokens, NextTokenIndex(tokens, k), "NULL"))
            return k;
    return -1;
}

// Such a token cannot be a name or a length. A dot is not among them, since a qualified name like
// dbo.t is one token that NameParts cuts.
bool sqlp_IsSeparator(const QString& token)
{
    if (token.size() != 1)
        return false;
    switch (token.at(0).unicode()) {
    case u'(': case u')': case u',': case u';': case u'<': case u'>': case u'=':
        return true;
    default:
        return false;
    }
}

// A token that may be a word of a type name: not a separator, not quoted.
bool sqlp_IsTypeWord(const QString& token)
{
    if (IsBlankToken(token) || sqlp_IsSeparator(token))
        return false;
    // A placeholder begins with "%" and a number with a digit, so neither counts as a word of a
    // type.
    const QChar c = token.at(0);
    return c.isLetter() || c == u'_';
}

// The name of a constraint: the word between CONSTRAINT and the keyword at index.
int sqlp_ConstraintNameBefore(const QStringList& tokens, int keyword)
{
    // In "CONSTRAINT pk PRIMARY KEY" with PRIMARY as keyword the result is pk. In "id int PRIMARY
    // KEY" the word before int is not CONSTRAINT, so the type is not mistaken for a name.
    const int name = PreviousTokenIndex(tokens, keyword);
    if (name < 0 || !sqlp_Is(tokens, PreviousTokenIndex(tokens, name), "CONSTRAINT"))
        return -1;
    return name;
}

// Tokens [first, last] without one pair of parentheses that encloses them all.
void sqlp_DropEnclosingParens(const QStringList& tokens, int& first, int& last)
{
    // Changes both bounds in place. "(a)" shrinks to "a", but "(a) + (b)" stays, since its first
    // "(" closes before the end. For "()" first ends up behind last, which sqlp_Join turns into an
    // empty text.
    first = NextNonBlankToken(tokens, first);
    if (first < 0 || first > last)
        return;
    while (last > first && IsBlankToken(tokens.at(last)))
        --last;
    if (sqlp_IsChar(tokens.at(first), u'(') && sqlp_MatchingClose(tokens, first) == last) {
        ++first;
        --last;
    }
}

QString sqlp_Join(const QStringList& tokens, int first, int last)
{
    // Bounds that are crossed or not found stand for an empty range.
    if (first < 0 || last < first)
        return QString();
    return JoinTokens(tokens.mid(first, last - first + 1));
}

// Anything not recognized, NO ACTION included, leaves the rule the caller came with.
int sqlp_ReferentialAction(const QStringList& tokens, int index, int current)
{
    if (sqlp_Is(tokens, index, "RESTRICT"))
        return raRestrict;
    if (sqlp_Is(tokens, index, "CASCADE"))
        return raCascade;
    if (sqlp_Is(tokens, index, "SET")) {
        const int next = NextTokenIndex(tokens, index);
        if (sqlp_Is(tokens, next, "NULL"))
            return raSetNull;
        if (sqlp_Is(tokens, next, "DEFAULT"))
            return raSetDefault;
    }
    return current;
}

// Whether the text needs the quote and comment pass at all.
bool sqlp_NeedsProtection(const QString& text)
{
    // These characters can start a quoted text, a comment or a placeholder. Without any of them
    // PrepareTokens tokenizes the text directly and Literals stays empty.
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'\'': case u'"': case u'`': case u'[': case u'-': case u'/': case u'%': case u'$': case u'#':
        case u'{':
            return true;
        default:
            break;
        }
    }
    return false;
}

} // namespace

QString StripAllQuotes(const QString& text)
{
    QString s = text;
    // Peels one layer per kind in this order, so "'a'" inside double quotes loses both. Quotes of
    // the same kind inside go too: "a""b" becomes ab, whereas Stripped keeps one of a doubled
    // pair.
    for (const QChar quote : {QChar(u'"'), QChar(u'\''), QChar(u'`')}) {
        // At least two characters, so that a lone quote is not taken for an opening and a closing
        // one at once.
        if (s.size() >= 2 && s.front() == quote && s.back() == quote) {
            s = s.mid(1, s.size() - 2);
            s.remove(quote);
        }
    }
    if (s.size() >= 2 && s.front() == u'[' && s.back() == u']') {
        s = s.mid(1, s.size() - 2);
        s.remove(QLatin1Char('['));
        s.remove(QLatin1Char(']'));
    }
    return s;
}

TBRNSQLParser::TBRNSQLParser() = default;
TBRNSQLParser::~TBRNSQLParser() = default;

// --- Preparation --------------------------------------------------------------

void TBRNSQLParser::PrepareTokens(const QString& text, QStringList& tokens)
{
    // The placeholders are numbered per text, so tokens of an earlier call can no longer be
    // restored unless their Literals were saved.
    Literals.clear();
    tokens.clear();
    tokens.reserve(text.size() / 2 + 4);
    if (!sqlp_NeedsProtection(text)) {
        TokenizeSQL(text, tokens);
        return;
    }
    TSQLSkipRules rules = SQLSkipRulesForDialect(m_dialect);
    // Brackets and backquotes count as quotes whatever the dialect. Array dimensions are therefore
    // hidden as well: "int[3]" becomes "int%s0%", and ReadTypeParts has to restore a token before
    // it looks for brackets.
    rules.Brackets = true;
    rules.Backquotes = true;
    QString prepared;
    prepared.reserve(text.size());
    const qsizetype n = text.size();
    // Start of the stretch not yet copied to prepared. It has to be moved on after each replaced
    // piece, or that piece would be copied too.
    qsizetype plain = 0;
    auto flush = [&](qsizetype end) {
        if (end > plain)
            prepared += QStringView(text).mid(plain, end - plain);
    };
    // From "x 'a,b'" comes "x %s0%", with 'a,b' as entry 0 of Literals. The comma in the quoted
    // text can then no longer cut the column list.
    auto placeholder = [&](qsizetype from, qsizetype end) {
        Literals.append(text.mid(from, end - from));
        prepared += QStringLiteral("%s") + QString::number(Literals.size() - 1) + QLatin1Char('%');
    };
    for (qsizetype i = 0; i < n;) {
        const QChar c = text.at(i);
        // A "%s" of the text itself is protected too, so that only the
        // parser's own placeholders are restored.
        if (c == u'%' && i + 1 < n && (text.at(i + 1) == u's' || text.at(i + 1) == u'S')) {
            flush(i);
            placeholder(i, i + 2);
            i += 2;
            plain = i;
            continue;
        }
        // Only these characters can open a quoted text or a comment.
        switch (c.unicode()) {
        case u'\'': case u'"': case u'`': case u'[': case u'-': case u'/': case u'{': case u'#': case u'R':
        case u'$':
            break;
        default:
            ++i;
            continue;
        }
        const TSQLSpan span = SQLSpanAt(text, i, rules);
        // The character opens nothing here, as with a single minus or slash, and stays in the
        // plain stretch.
        if (span.Kind == TSQLSpanKind::None) {
            ++i;
            continue;
        }
        flush(i);
        // Moves on by at least one character, so that an empty span cannot keep the loop in place.
        const qsizetype end = span.End > i ? span.End : i + 1;
        if (span.Kind == TSQLSpanKind::BlockComment)
            prepared += QLatin1Char(' ');
        else if (span.Kind != TSQLSpanKind::LineComment)
            placeholder(i, end);
        i = end;
        plain = i;
    }
    // The stretch after the last replaced piece is still to be copied.
    flush(n);
    TokenizeSQL(prepared, tokens);
}

QString TBRNSQLParser::Restored(const QString& token) const
{
    // A placeholder holds a "%", so a token without one is complete already.
    if (Literals.isEmpty() || !token.contains(QLatin1Char('%')))
        return token;
    return RestoreLiterals(token, Literals);
}

QString TBRNSQLParser::CleanText(const QString& text) const
{
    // For MySQL a doubled quote is written with a backslash: 'it''s' becomes 'it\'s'. Texts of up
    // to two characters are left alone, so the empty literal '' keeps its form.
    if (text.size() <= 2 || !IsMySQL() || !text.contains(QLatin1String("''")))
        return text;
    QString result = text;
    return result.replace(QLatin1String("''"), QLatin1String("\\'"));
}

// A quoted name loses its quotes; a doubled quote inside it stands for one.
QString TBRNSQLParser::Stripped(const QString& token) const
{
    const QString s = Cleaned(token);
    if (s.size() < 2)
        return s;
    // A bracket closes with a different character, the other quotes with themselves. "a""b" gives
    // a"b and [a]]b] gives a]b; a text whose ends do not match is returned with its quotes.
    const QChar open = s.front();
    const QChar close = open == u'[' ? QChar(u']') : open;
    if ((open != u'"' && open != u'\'' && open != u'`' && open != u'[') || s.back() != close)
        return s;
    QString inner = s.mid(1, s.size() - 2);
    if (inner.contains(close))
        inner.replace(QString(2, close), QString(close));
    return inner;
}

// "dbo.Orders" gives dbo and Orders. A split yields at least one part, even for an empty token, so
// callers can take last() without a test.
QStringList TBRNSQLParser::NameParts(const QString& token) const
{
    // The dots inside quoted parts are placeholders already, so they do not cut.
    QStringList parts = token.split(QLatin1Char('.'));
    for (QString& p : parts)
        p = Stripped(p.trimmed());
    return parts;
}

bool TBRNSQLParser::SwitchedOff(const char* name) const
{
    // An option counts as off only with the value "0"; a missing option or any other value leaves
    // the reading on.
    return Options.GetCount() > 0 && Options.GetValue(QLatin1String(name)) == QLatin1String("0");
}

bool TBRNSQLParser::IsMySQL() const
{
    return m_dialect == QLatin1String("mysql");
}

const TSLDatatypes* TBRNSQLParser::DataTypesOf(TBRNNamedObject* object) const
{
    TBRNDataType* dataType = nullptr;
    if (auto* attribute = dynamic_cast<TBRNAttribute*>(object))
        dataType = attribute->DataType.get();
    else if (auto* domain = dynamic_cast<TBRNDomain*>(object))
        dataType = domain->DataType.get();
    // The object's own type list goes before that of the dictionary. Null is possible when neither
    // is there, so callers test the result.
    if (dataType)
        if (const TSLDatatypes* types = dataType->GetDataTypes())
            return types;
    return DataDictionary ? DataDictionary->DataTypes.get() : nullptr;
}

QStringList TBRNSQLParser::ColumnNames(const QStringList& tokens, int open) const
{
    // The first word of each part of the list, so that "a DESC" or
    // "a COLLATE NOCASE" names the column a.
    QStringList names;
    if (!sqlp_Is(tokens, open, "("))
        return names;
    // A list that is not closed is read to the end of the tokens.
    int close = sqlp_MatchingClose(tokens, open);
    if (close < 0)
        close = int(tokens.size());
    // True once the current part has given its name; what follows up to the next top-level comma
    // is then ignored. "(a(10), b DESC)" gives a and b: the 10 is at depth 1, DESC comes after the
    // name.
    bool partStarted = false;
    int depth = 0;
    for (int i = open + 1; i < close; ++i) {
        const QString& t = tokens.at(i);
        if (sqlp_IsChar(t, u'('))
            ++depth;
        else if (sqlp_IsChar(t, u')'))
            --depth;
        else if (depth == 0 && sqlp_IsChar(t, u','))
            partStarted = false;
        else if (depth == 0 && !partStarted && !IsBlankToken(t)) {
            names.append(Stripped(t));
            partStarted = true;
        }
    }
    return names;
}

// Four lookups from narrow to wide: the full name, then the bare name, first in this parser's
// tables and then in the dictionary. A reference to dbo.Orders thus also finds an Orders that was
// read without a schema.
TBRNEntity* TBRNSQLParser::FindTable(const QString& token) const
{
    if (!DataDictionary)
        return nullptr;
    const QStringList parts = NameParts(token);
    // The tables of this parser first, without a search through the whole
    // dictionary.
    if (TBRNEntity* own = m_tables.value(UpperAZ(parts.join(QLatin1Char('.')))))
        return own;
    if (TBRNEntity* own = m_tables.value(UpperAZ(parts.last())))
        return own;
    if (TBRNNamedObject* found = DataDictionary->FindEntity(parts.join(QLatin1Char('.'))))
        return dynamic_cast<TBRNEntity*>(found);
    return dynamic_cast<TBRNEntity*>(DataDictionary->FindByName(parts.last()));
}

TBRNRelationship* TBRNSQLParser::AddRelationship(const QString& name)
{
    // A given name is used as it is. It goes into m_names only once that set has been filled,
    // because the first filling reads the whole dictionary anyway.
    if (!name.isEmpty()) {
        if (m_namesRead)
            m_names.insert(UpperAZ(name));
        return static_cast<TBRNRelationship*>(DataDictionary->AddNewNamed(ClassOf<TBRNRelationship>(), name));
    }
    // The dictionary's own numbering searches the whole list for every
    // number it tries; the names are read once here instead.
    if (!m_namesRead) {
        for (const TBRNNamedObject* object : DataDictionary->Items())
            m_names.insert(UpperAZ(object->GetName()));
        m_namesRead = true;
    }
    // The number runs on from one call to the next, so numbers already tried are not tried again.
    // With base1 taken and base2 free, base2 is drawn and the next call starts at 3.
    const QString base = ObjectKindDisplayName(okRelationship);
    QString drawn;
    do
        drawn = base + QString::number(++m_relationshipNumber);
    while (m_names.contains(UpperAZ(drawn)));
    // Entered at once, so that the set stays in step with the dictionary without another read.
    m_names.insert(UpperAZ(drawn));
    auto* relationship =
        static_cast<TBRNRelationship*>(DataDictionary->AddNewNamed(ClassOf<TBRNRelationship>(), drawn));
    return relationship;
}

// --- Messages -----------------------------------------------------------------

void TBRNSQLParser::Log(int level, const QString& text, TBRNNamedObject* object)
{
    // The listener gets the bare text with level and object; the prefixes below are for Messages
    // alone.
    if (OnLog)
        OnLog(this, level, text, object);
    QString line;
    if (level == TBRNLogger::Error)
        line = TBRNLogger::LevelName(level) + QStringLiteral(" : ");
    if (auto* databaseObject = dynamic_cast<TBRNDatabaseObject*>(object)) {
        const QString name = databaseObject->GetUnquotedQualifiedName();
        if (!name.isEmpty())
            line += name + QStringLiteral(" : ");
    }
    line += text;
    // One entry at least is added per call. ParseColumnDefinitionText relies on this when it
    // compares the size of Messages to see whether something was logged.
    Messages.append(line);
    // A message of several lines is set off from the next one by an empty entry.
    if (line.contains(QLatin1Char('\n')) || line.contains(QLatin1Char('\r')))
        Messages.append(QString());
}

void TBRNSQLParser::DoObjectAdded(TBRNNamedObject* object)
{
    if (OnObjectAdded)
        OnObjectAdded(object);
}

// --- Entry points -------------------------------------------------------------

namespace {

QString sqlp_Dialect(const TBRNDataDictionary* dictionary)
{
    // An empty dialect stands for all other targets and for a missing dictionary; the parser then
    // reads with general rules and without the MySQL special cases.
    if (!dictionary)
        return QString();
    const QString id = dictionary->GetDBID();
    if (id.contains(QLatin1String("mysql"), Qt::CaseInsensitive))
        return QStringLiteral("mysql");
    if (id.contains(QLatin1String("postgre"), Qt::CaseInsensitive))
        return QStringLiteral("postgresql");
    return QString();
}

} // namespace

TBRNEntity* TBRNSQLParser::ParseCreateTableText(const QString& text)
{
    // Worked out anew on each call, since DataDictionary may have been set or changed in between.
    // PrepareTokens needs it for its skip rules.
    m_dialect = sqlp_Dialect(DataDictionary);
    QStringList tokens;
    PrepareTokens(text, tokens);
    // CREATE [TEMPORARY ...] TABLE, the TABLE before any list.
    const int first = FirstTokenIndex(tokens);
    const int table = sqlp_Index(tokens, "TABLE");
    const int open = sqlp_Index(tokens, "(");
    // TABLE has to come before the first "(", so that a word TABLE inside a list does not make the
    // text a table statement.
    if (!sqlp_Is(tokens, first, "CREATE") || table < 0 || (open >= 0 && open < table)) {
        Log(TBRNLogger::Error, QStringLiteral("The text is no CREATE TABLE statement."));
        return nullptr;
    }
    try {
        return ParseCreateTable(tokens);
    } catch (const std::exception& e) {
        // The exception ends here as a log entry. A table that was added before it was thrown
        // stays in the dictionary, though null is returned.
        Log(TBRNLogger::Error, QString::fromUtf8(e.what()));
    }
    return nullptr;
}

void TBRNSQLParser::ParseColumnDefinitionText(TBRNNamedObject* object, const QString& text, TBRNSQLTypeCache* cache)
{
    auto* attribute = dynamic_cast<TBRNAttribute*>(object);
    auto* domain = attribute ? nullptr : dynamic_cast<TBRNDomain*>(object);
    if (!attribute && !domain)
        return;
    // Without a dictionary the parser takes the object's own and keeps it for later calls.
    if (!DataDictionary)
        DataDictionary = attribute ? attribute->GetDataDictionary()
                                   : dynamic_cast<TBRNDataDictionary*>(GetOwningDataDictionary(object));
    m_dialect = sqlp_Dialect(DataDictionary);
    try {
        if (cache) {
            const TSLDatatypes* types =
                DataDictionary && DataDictionary->DataTypes ? DataDictionary->DataTypes.get() : DataTypesOf(object);
            // The cached parts hold for one type list and one dialect. The cache keeps a copy that
            // shares its storage with the list, and a change to the list detaches it, so
            // isSharedWith tells a changed list without comparing lines. More than 4096 texts
            // empty the cache as a whole.
            if (!types || cache->Dialect != m_dialect || !cache->Lines.isSharedWith(*types)
                || cache->Lines.size() != types->size() || cache->Parts.size() > 4096) {
                cache->Parts.clear();
                cache->Lines = types ? QStringList(*types) : QStringList();
                cache->Dialect = m_dialect;
            }
            // A known text skips tokenizing and reading; the parts depend on text, type list and
            // dialect, all of which match here.
            if (const auto known = cache->Parts.constFind(text); known != cache->Parts.constEnd()) {
                ApplyTypeParts(*known, attribute, domain);
                return;
            }
        }
        QStringList tokens;
        PrepareTokens(text, tokens);
        TBRNSQLTypeParts parts;
        const qsizetype logged = Messages.size();
        // Nothing has been written to the object at this point, so an empty or unreadable text
        // leaves it as it was.
        if (!ReadTypeParts(FirstTokenIndex(tokens), object, tokens, parts))
            return;
        // A text that logged something is read again each time, so that
        // each read logs it.
        if (cache && Messages.size() == logged)
            cache->Parts.insert(text, parts);
        ApplyTypeParts(parts, attribute, domain);
    } catch (const std::exception& e) {
        Log(TBRNLogger::Error, QString::fromUtf8(e.what()), object);
    }
}

// --- CREATE TABLE -------------------------------------------------------------

TBRNEntity* TBRNSQLParser::ParseCreateTable(const QStringList& tokens)
{
    if (!DataDictionary) {
        Log(TBRNLogger::Error, QStringLiteral("No data dictionary to read the table into."));
        return nullptr;
    }
    // In "CREATE TABLE IF NOT EXISTS t" the token after TABLE is IF, and the name is looked for
    // again behind EXISTS.
    int nameIndex = sqlp_After(tokens, "TABLE");
    if (sqlp_Is(tokens, nameIndex, "IF"))
        nameIndex = sqlp_After(tokens, "EXISTS", nameIndex);
    if (nameIndex < 0 || sqlp_IsSeparator(tokens.at(nameIndex))) {
        Log(TBRNLogger::Error, QStringLiteral("Table name not found in CREATE TABLE statement."));
        return nullptr;
    }
    // The last part is the table and the one before it the schema. Of "srv.dbo.Orders" the part
    // srv is not used.
    const QStringList parts = NameParts(tokens.at(nameIndex));
    const QString name = parts.last();
    auto* entity = static_cast<TBRNEntity*>(name.isEmpty() ? DataDictionary->AddNew(ClassOf<TBRNEntity>())
                                                           : DataDictionary->AddNewNamed(ClassOf<TBRNEntity>(), name));
    entity->SchemaName = parts.size() >= 2 ? parts.at(parts.size() - 2) : QString();
    // Entered under the bare and the qualified name, the two forms FindTable asks for. It must
    // happen before the elements are read, so that a foreign key of the table to itself finds its
    // parent at once.
    m_tables.insert(UpperAZ(entity->Name), entity);
    if (!entity->SchemaName.isEmpty())
        m_tables.insert(UpperAZ(entity->SchemaName + QLatin1Char('.') + entity->Name), entity);
    // Keeps the set used for numbering relationships complete once it has been read.
    if (m_namesRead)
        m_names.insert(UpperAZ(entity->Name));
    Log(TBRNLogger::Info, QStringLiteral("Adding table \"%1\".").arg(entity->Name), entity);
    DoObjectAdded(entity);

    // A statement without any list leaves a table without columns or options.
    const int open = sqlp_Index(tokens, "(", nameIndex);
    if (open < 0)
        return entity;
    // The error is logged and the reading goes on to the end of the text, so that the columns
    // present are kept.
    int close = sqlp_MatchingClose(tokens, open);
    if (close < 0) {
        Log(TBRNLogger::Error, QStringLiteral("The column list of table \"%1\" is not closed.").arg(entity->Name),
            entity);
        close = int(tokens.size());
    }
    // The parts of the list at its top-level commas, one at a time.
    QStringList element;
    int depth = 0;
    // The bound is included so that the last element, which has no comma behind it, is handed over
    // at close. "a int, b dec(5,2)" gives two elements, as the second comma is at depth 1.
    for (int i = open + 1; i <= close; ++i) {
        // The test for close comes first: for an unclosed list close is the token count, and
        // tokens.at(i) would be out of range.
        if (i == close || (depth == 0 && sqlp_IsChar(tokens.at(i), u','))) {
            ParseTableElement(entity, element);
            element.clear();
            continue;
        }
        const QString& t = tokens.at(i);
        element.append(t);
        if (sqlp_IsChar(t, u'('))
            ++depth;
        else if (sqlp_IsChar(t, u')'))
            --depth;
    }

    // The comment and the options after the list.
    const int comment = sqlp_Index(tokens, "COMMENT", close + 1);
    // Handles COMMENT as a token of its own, with or without "=" before the text.
    if (comment >= 0) {
        int value = NextTokenIndex(tokens, comment);
        if (sqlp_Is(tokens, value, "="))
            value = NextTokenIndex(tokens, value);
        if (value >= 0)
            entity->Comment = Stripped(tokens.at(value));
    }
    QString options;
    // Options are collected from the list up to the COMMENT token, or to the end when there is
    // none.
    const int optionsEnd = comment >= 0 ? comment : int(tokens.size());
    for (int i = close + 1; i < optionsEnd; ++i) {
        const QString& t = tokens.at(i);
        // An empty token is written as a line break, so the options keep their lines.
        if (t.isEmpty()) {
            options += QStringLiteral("\r\n");
        } else if (UpperAZ(t).contains(QLatin1String("COMMENT"))) {
            // COMMENT and its text in one token. from is set to the last character before the
            // text: in "COMMENT=x" that is the "=" at 7, in "COMMENTx" the final T at 0 + 6; the
            // text starts at from + 1 in both.
            qsizetype from = t.indexOf(QLatin1Char('='));
            if (from < 0)
                from = UpperAZ(t).indexOf(QLatin1String("COMMENT")) + 6;
            entity->Comment = Stripped(t.mid(from + 1).trimmed());
        } else {
            options += Cleaned(t);
        }
    }
    options = TrimControl(options);
    // The semicolon ends the statement and is no option; blanks before it go with the second trim.
    if (options.endsWith(QLatin1Char(';')))
        options = TrimControl(options.chopped(1));
    entity->TableOptions = options;
    return entity;
}

// An element that is no column goes to all five readers, and each returns when its keyword is
// missing. They divide the overlaps among themselves: ParseUnique leaves UNIQUE KEY and UNIQUE
// INDEX to ParseIndex, which in turn leaves elements with PRIMARY or FOREIGN.
void TBRNSQLParser::ParseTableElement(TBRNEntity* entity, const QStringList& element)
{
    if (ParseColumn(entity, element))
        return;
    ParsePrimaryKey(entity, nullptr, element);
    ParseUnique(entity, nullptr, element);
    ParseCheck(entity, nullptr, element, nullptr);
    ParseForeignKey(entity, nullptr, true, element);
    ParseIndex(entity, element);
}

bool TBRNSQLParser::ParseColumn(TBRNEntity* entity, const QStringList& element)
{
    const int first = FirstTokenIndex(element);
    if (first < 0)
        return false;
    // These words open a constraint or an index. A column whose quoted name is such a word still
    // gets through, because its token is a placeholder here.
    for (const char* word : {"CONSTRAINT", "CHECK", "UNIQUE", "PRIMARY", "FOREIGN", "KEY", "FULLTEXT", "INDEX"})
        if (sqlp_Is(element, first, word))
            return false;
    try {
        // A copy, as ReadTypeParts blanks the token with the array dimensions.
        QStringList tokens = element;
        // A column may have no type (SQLite): its definition starts with a
        // constraint.
        const int typeStart = NextTokenIndex(tokens, first);
        // In "id PRIMARY KEY" the word after the name is a constraint, so no type is read and the
        // attribute keeps the type it was created with.
        bool typed = typeStart >= 0;
        for (const char* word : {"CONSTRAINT", "PRIMARY", "NOT", "NULL", "UNIQUE", "CHECK", "DEFAULT", "REFERENCES",
                                 "COLLATE", "GENERATED"})
            if (sqlp_Is(tokens, typeStart, word))
                typed = false;
        TBRNSQLTypeParts parts;
        // Read before the attribute exists, because the result decides how the attribute is
        // created below.
        typed = typed && ReadTypeParts(typeStart, entity, tokens, parts);
        TBRNAttribute* attribute = nullptr;
        if (typed) {
            // The type read sets every value its definition's defaults would.
            const TBRNDataTypeReadScope bare;
            attribute = entity->AddAttribute(false);
        } else {
            attribute = entity->AddAttribute(false);
        }
        attribute->SetName(Stripped(element.at(first)));
        if (typed)
            ApplyTypeParts(parts, attribute, nullptr);

        // Looks outside parentheses only, so CHECK (a IS NOT NULL) does not make the column
        // mandatory. Starting behind the name keeps the name itself out of the search.
        const int notNull = sqlp_NotNull(tokens, first + 1);
        attribute->SetNotNull(notNull >= 0);
        if (notNull >= 0) {
            // "CONSTRAINT nn NOT NULL" names the constraint nn.
            const int name = sqlp_ConstraintNameBefore(tokens, notNull);
            if (name >= 0)
                attribute->NotNullCon()->SetNameTemplate(EscapeNameTemplate(Stripped(tokens.at(name))));
        }
        // This and the next two searches stay at top level as well, so words inside a check or a
        // computed expression are not taken for clauses of the column.
        const int collate = sqlp_TopLevel(tokens, "COLLATE", first + 1);
        attribute->Collation = collate >= 0 ? Cleaned(GetNextToken(tokens, collate)) : QString();
        const int comment = sqlp_TopLevel(tokens, "COMMENT", first + 1);
        attribute->Comment = comment >= 0 ? Stripped(GetNextToken(tokens, comment)) : QString();
        const int defaultIndex = sqlp_TopLevel(tokens, "DEFAULT", first + 1);
        if (defaultIndex >= 0)
            ParseDefault(defaultIndex, attribute, tokens, nullptr);
        const int onUpdate = sqlp_Pair(tokens, "ON", "UPDATE", first + 1);
        // ON UPDATE can also belong to a foreign key, as in ON UPDATE CASCADE; the word behind it
        // decides.
        if (onUpdate >= 0 && sqlp_Is(tokens, NextTokenIndex(tokens, NextTokenIndex(tokens, onUpdate)), "CURRENT_TIMESTAMP"))
            attribute->Options = QStringLiteral("ON UPDATE CURRENT_TIMESTAMP");
        // With an attribute given, the readers apply the clause to this column and need no column
        // list.
        ParsePrimaryKey(entity, attribute, tokens);
        ParseUnique(entity, attribute, tokens);
        ParseCheck(entity, attribute, tokens, nullptr);
        ParseForeignKey(entity, attribute, true, tokens);
    } catch (const std::exception&) {
        // False sends the element on to the constraint readers in ParseTableElement.
        return false;
    }
    return true;
}

// --- Data types ---------------------------------------------------------------

void TBRNSQLParser::ParseColumnDefinition(int start, TBRNAttribute* attribute, QStringList& tokens,
                                          TBRNDomain* domain)
{
    // tokens may come back changed, since the token with array dimensions is blanked during the
    // read.
    TBRNSQLTypeParts parts;
    if (ReadTypeParts(start, attribute ? static_cast<TBRNNamedObject*>(attribute) : domain, tokens, parts))
        ApplyTypeParts(parts, attribute, domain);
}

// Collects what the text says into parts and leaves the object alone, which serves for the type
// list and for messages. This is what allows the same parts to be applied to other objects later.
bool TBRNSQLParser::ReadTypeParts(int start, TBRNNamedObject* object, QStringList& tokens, TBRNSQLTypeParts& parts)
{
    if (start < 0 || start >= tokens.size() || IsBlankToken(tokens.at(start)))
        return false;
    const TSLDatatypes* types =
        DataDictionary && DataDictionary->DataTypes ? DataDictionary->DataTypes.get() : DataTypesOf(object);

    // 1. The type word and the array dimensions.
    QString& array = parts.Array;
    QString firstWord = Cleaned(tokens.at(start));
    const int next = NextTokenIndex(tokens, start);
    auto holdsBrackets = [&](int index) {
        // Brackets are hidden in placeholders, so the token is restored first.
        const QString t = Restored(sqlp_Token(tokens, index));
        return t.contains(QLatin1Char('[')) && t.contains(QLatin1Char(']'));
    };
    auto takeArray = [&](int index) {
        array = Cleaned(tokens.at(index)).toUpper();
        // Blanked instead of removed: token indexes found before stay valid, and the later
        // searches pass over it.
        tokens[index] = QStringLiteral(" ");
    };
    // The search starts at 1, so that a type name in brackets, [int], is not taken for dimensions.
    // "int[3]" is split into int and [3].
    if (const qsizetype bracket = firstWord.indexOf(QLatin1Char('['), 1);
        bracket >= 1 && firstWord.indexOf(QLatin1Char(']'), 2) > bracket) {
        array = firstWord.mid(bracket).toUpper();
        firstWord = firstWord.left(bracket);
    } else if (next >= 0 && holdsBrackets(next)) {
        takeArray(next);
    }
    parts.TypeName = Stripped(firstWord);
    QString typeWord = parts.TypeName.toUpper();
    int typeEnd = start;

    // Up to four words the target knows are one type, also with the length
    // after the first word: "timestamp(3) with time zone".
    int firstOpen = -1;
    int p = NextTokenIndex(tokens, start);
    // For "timestamp(3) with time zone" firstOpen remembers the "(" and p moves behind the ")", so
    // that the words after the length are still gathered.
    if (sqlp_Is(tokens, p, "(")) {
        const int close = sqlp_MatchingClose(tokens, p);
        firstOpen = p;
        p = close >= 0 ? NextTokenIndex(tokens, close) : -1;
    }
    QList<int> words;
    // A column clause ends the words of a type.
    auto clause = [&](int index) {
        for (const char* word : {"NOT", "NULL", "PRIMARY", "DEFAULT", "CONSTRAINT", "UNIQUE", "CHECK", "REFERENCES",
                                 "COLLATE", "GENERATED", "AUTOINCREMENT", "AUTO_INCREMENT", "IDENTITY", "COMMENT"})
            if (sqlp_Is(tokens, index, word))
                return true;
        return false;
    };
    // Three further words at most. "int NOT NULL" gathers none, because NOT starts a clause.
    while (words.size() < 3 && p >= 0 && sqlp_IsTypeWord(tokens.at(p)) && !clause(p)) {
        words.append(p);
        p = NextTokenIndex(tokens, p);
    }
    bool multiWord = false;
    if (types && !words.isEmpty()) {
        // Longest candidate first, or a shorter type would hide the longer one. "double precision
        // unsigned" is tried with all three words and then, if that is unknown, as DOUBLE
        // PRECISION; words left over stay for the searches below.
        for (qsizetype count = words.size(); count >= 1 && !multiWord; --count) {
            QString candidate = typeWord;
            for (qsizetype w = 0; w < count; ++w)
                candidate += QLatin1Char(' ') + Stripped(tokens.at(words.at(w))).toUpper();
            if (types->IndexOfNameOrSynonym(candidate) >= 0) {
                typeWord = candidate;
                typeEnd = words.at(count - 1);
                multiWord = true;
            }
        }
    }
    // Decides in ApplyTypeParts whether the name may stand for a domain.
    parts.Known = multiWord || (types && types->IndexOfNameOrSynonym(typeWord) >= 0);
    // The length follows the first word in "varchar(10)" and in "timestamp(3) with time zone", but
    // the last word in "character varying(20)". The place behind the last word is looked at first.
    int lengthOpen = -1;
    if (!multiWord)
        lengthOpen = firstOpen;
    else if (const int after = NextTokenIndex(tokens, typeEnd); sqlp_Is(tokens, after, "("))
        lengthOpen = after;
    else
        lengthOpen = firstOpen;
    // Dimensions can also follow the length, as in "varchar(10)[]". When the length sits inside a
    // type of several words, the place behind the last word is looked at instead.
    if (array.isEmpty()) {
        int after = lengthOpen > typeEnd ? sqlp_MatchingClose(tokens, lengthOpen) : typeEnd;
        after = after >= 0 ? NextTokenIndex(tokens, after) : -1;
        if (after >= 0 && holdsBrackets(after))
            takeArray(after);
    }
    parts.TypeWord = typeWord;

    // 2. Length, precision, items and expression.
    parts.Computed = typeWord == QLatin1String("AS");
    if (lengthOpen >= 0) {
        int close = sqlp_MatchingClose(tokens, lengthOpen);
        // An unclosed list runs to the end of the tokens; the ranges below are built so that they
        // stay inside.
        if (close < 0)
            close = int(tokens.size());
        // The values are joined by bare commas, so blanks between them in the text make no
        // difference.
        if (typeWord == QLatin1String("ENUM") || typeWord == QLatin1String("SET")) {
            QStringList list;
            for (int i = lengthOpen + 1; i < close && !sqlp_IsChar(tokens.at(i), u')'); ++i)
                if (!IsBlankToken(tokens.at(i)) && !sqlp_IsChar(tokens.at(i), u','))
                    list.append(Cleaned(tokens.at(i)));
            parts.Items = list.join(QLatin1Char(','));
        } else if (typeWord == QLatin1String("XML")) {
            // XML keeps what is between the parentheses, while the computed expression below keeps
            // the parentheses too.
            parts.Expression = Cleaned(sqlp_Join(tokens, lengthOpen + 1, close - 1)).trimmed();
        } else if (parts.Computed) {
            parts.Expression = Cleaned(sqlp_Join(tokens, lengthOpen, qMin(close, int(tokens.size()) - 1))).trimmed();
        } else {
            // "decimal(10, 2)" gives the length 10 and the precision 2. The length stays a text,
            // so a word such as max is accepted; the precision must be a whole number, and
            // otherwise an error is logged and the type is read without it.
            const int lengthIndex = NextTokenIndex(tokens, lengthOpen);
            if (lengthIndex >= 0 && lengthIndex < close && !sqlp_IsSeparator(tokens.at(lengthIndex))) {
                parts.Length = Restored(tokens.at(lengthIndex));
                const int comma = NextTokenIndex(tokens, lengthIndex);
                if (sqlp_Is(tokens, comma, ",")) {
                    bool ok = false;
                    const int value = Restored(GetNextToken(tokens, comma)).toInt(&ok);
                    if (ok)
                        parts.Precision = value;
                    else
                        Log(TBRNLogger::Error,
                            QStringLiteral("Precision expected but no valid value found for data type \"%1\".")
                                .arg(typeWord),
                            object);
                }
            }
        }
    }

    // 3. Autonumber.
    if (sqlp_Present(tokens, "AUTO_INCREMENT", start) || sqlp_Present(tokens, "AUTOINCREMENT", start)) {
        parts.AutoNumber = true;
    } else if (const int identity = sqlp_Index(tokens, "IDENTITY", start); identity >= 0) {
        parts.AutoNumber = true;
        const int open = NextTokenIndex(tokens, identity);
        // IDENTITY(1,5) gives seed 1 and increment 5. Without the list, or for a value that is no
        // number, parts keeps its initial value.
        if (sqlp_Is(tokens, open, "(")) {
            const int seedIndex = NextTokenIndex(tokens, open);
            bool ok = false;
            if (const int value = Restored(sqlp_Token(tokens, seedIndex)).toInt(&ok); ok)
                parts.Seed = value;
            const int comma = NextTokenIndex(tokens, seedIndex);
            if (sqlp_Is(tokens, comma, ","))
                if (const int value = Restored(GetNextToken(tokens, comma)).toInt(&ok); ok)
                    parts.Increment = value;
        }
    }

    // 4. Character set, zero-fill, unsigned.
    if (const int character = sqlp_Pair(tokens, "CHARACTER", "SET");
        character >= 0)
        parts.CharacterSet = Cleaned(GetNextToken(tokens, NextTokenIndex(tokens, character)));
    // The flag may stand anywhere behind the start, since other clauses can come between it and
    // the type.
    parts.ZeroFill = sqlp_Present(tokens, "ZEROFILL", start);
    parts.Unsigned = sqlp_Present(tokens, "UNSIGNED", start);
    return true;
}

void TBRNSQLParser::ApplyTypeParts(const TBRNSQLTypeParts& parts, TBRNAttribute* attribute, TBRNDomain* domain)
{
    // 5. and 6. Into the attribute or the domain. A type the target knows is
    // never a domain; any other name is looked up among the domains first.
    TBRNDataType* dataType = nullptr;
    if (attribute) {
        if (!parts.Known && DataDictionary) {
            // The domain is searched by the last part of a qualified name; without a dot
            // lastIndexOf gives -1 and the whole name is used. A domain found brings its own type,
            // so length, flags and the other parts are not applied.
            const qsizetype dot = parts.TypeName.lastIndexOf(QLatin1Char('.'));
            if (TBRNNamedObject* found = DataDictionary->FindDomainByName(parts.TypeName.mid(dot + 1))) {
                attribute->SetDomainID(found->ID);
                return;
            }
        }
        dataType = attribute->DataType.get();
        if (!parts.Array.isEmpty())
            dataType->SetArrayOptions(parts.Array);
    } else if (domain) {
        dataType = domain->DataType.get();
    }
    if (!dataType)
        return;
    // The values go before the type, so that the type's physical name is
    // filled once.
    dataType->SetLength(parts.Length);
    dataType->SetPrecision(parts.Precision);
    // Flags are switched on but not off: a word missing in the text leaves the value the object
    // had.
    if (parts.AutoNumber)
        dataType->SetAutoNumber(true);
    if (parts.ZeroFill)
        dataType->SetZeroFill(true);
    if (parts.Unsigned)
        dataType->SetUnsigned(true);
    if (!parts.CharacterSet.isEmpty())
        dataType->SetCharacterSet(parts.CharacterSet);
    if (!parts.Items.isEmpty())
        dataType->SetItems(parts.Items);
    // Expressions are for attributes; a domain does not take them over.
    if (attribute && !parts.Expression.isEmpty())
        dataType->SetExpression(parts.Expression);
    if (parts.AutoNumber) {
        dataType->SetSeed(parts.Seed);
        dataType->SetIncrement(parts.Increment);
    }
    // AS is no type name, so a computed column gets COMPUTEDFIELD in its place.
    dataType->SetDataType(attribute && parts.Computed ? QStringLiteral("COMPUTEDFIELD") : parts.TypeWord);
}

// --- Column constraints -------------------------------------------------------

void TBRNSQLParser::ParseDefault(int index, TBRNAttribute* attribute, const QStringList& tokens, TBRNDomain* domain)
{
    const int keyword = sqlp_Index(tokens, "DEFAULT", index);
    if (keyword < 0)
        return;
    // Present in "CONSTRAINT df DEFAULT 0"; without a name the template of the default constraint
    // stays untouched.
    const int nameIndex = sqlp_ConstraintNameBefore(tokens, keyword);
    const QString name = nameIndex >= 0 ? Stripped(tokens.at(nameIndex)) : QString();
    const int first = NextTokenIndex(tokens, keyword);
    // A sequence default needs an attribute and at least two tokens behind NEXTVAL; otherwise no
    // default is set.
    if (const int nextval = sqlp_Index(tokens, "NEXTVAL", keyword); nextval >= 0) {
        const int one = NextTokenIndex(tokens, nextval);
        if (one < 0 || NextTokenIndex(tokens, one) < 0 || !attribute)
            return;
    }
    // The default ends before the first of these outside parentheses.
    int last = int(tokens.size()) - 1;
    if (first >= 0) {
        int depth = 0;
        for (int i = first; i < tokens.size(); ++i) {
            const QString& t = tokens.at(i);
            if (sqlp_IsChar(t, u'(')) {
                ++depth;
                continue;
            }
            if (sqlp_IsChar(t, u')')) {
                // This ")" closes a list opened before the default, so the default ends in front
                // of it.
                if (--depth < 0) {
                    last = i - 1;
                    break;
                }
                continue;
            }
            // The first token belongs to the default in any case, which is how DEFAULT NULL keeps
            // its NULL although that word ends other defaults.
            if (depth > 0 || i == first || IsBlankToken(t))
                continue;
            bool stop = false;
            for (const char* word : {"CONSTRAINT", "COLLATE", "CHARACTER", "COMMENT", "NULL", "PRIMARY", "UNIQUE",
                                     "CHECK", "REFERENCES", "GENERATED", "AUTO_INCREMENT", "IDENTITY"})
                stop = stop || sqlp_Same(t, word);
            // NOT and ON end the default only together with NULL and UPDATE; on their own they may
            // be part of an expression.
            if (sqlp_Same(t, "NOT") && sqlp_Is(tokens, NextTokenIndex(tokens, i), "NULL"))
                stop = true;
            if (sqlp_Same(t, "ON") && sqlp_Is(tokens, NextTokenIndex(tokens, i), "UPDATE"))
                stop = true;
            if (stop) {
                last = i - 1;
                break;
            }
        }
    }
    QString text;
    if (first >= 0) {
        int from = first;
        // Two rounds, as each removes one pair: "((0))" becomes 0. "(getdate())" becomes getdate()
        // in the first round and stays so in the second, because it no longer starts with "(".
        for (int pass = 0; pass < 2; ++pass)
            sqlp_DropEnclosingParens(tokens, from, last);
        text = CleanText(TrimControl(Restored(sqlp_Join(tokens, from, last))));
    }
    if (attribute) {
        attribute->SetDefaultValue(text);
        if (!name.isEmpty())
            attribute->DefaultCon()->SetNameTemplate(EscapeNameTemplate(name));
        // A DEFAULT keyword without a usable value is kept as the empty literal, so that the
        // column still counts as having a default.
        if (attribute->GetDefaultValue().isEmpty())
            attribute->SetDefaultValue(QStringLiteral("''"));
    } else if (domain) {
        domain->SetDefault(text.isEmpty() ? QStringLiteral("''") : text);
    }
}

void TBRNSQLParser::ParsePrimaryKey(TBRNEntity* entity, TBRNAttribute* attribute, const QStringList& element)
{
    const int primary = sqlp_Index(element, "PRIMARY");
    const int key = NextTokenIndex(element, primary);
    // The word PRIMARY alone is not enough; KEY has to follow.
    if (primary < 0 || !sqlp_Is(element, key, "KEY"))
        return;
    const int nameIndex = sqlp_ConstraintNameBefore(element, primary);
    const QString name = nameIndex >= 0 ? Stripped(element.at(nameIndex)) : QString();
    QString clustering;
    const int afterKey = NextTokenIndex(element, key);
    // The optional word stands between KEY and the column list.
    if (sqlp_Is(element, afterKey, "CLUSTERED") || sqlp_Is(element, afterKey, "NONCLUSTERED"))
        clustering = element.at(afterKey);
    // Column form: the key consists of this column, whatever else the element holds, so no list is
    // read.
    if (attribute) {
        entity->PrimaryKey->SetNameTemplate(EscapeNameTemplate(name));
        attribute->SetPrimaryKey(true);
        return;
    }
    // The list is searched from KEY on. The columns must have been added before, as the attributes
    // are looked up by name below.
    const QStringList columns = ColumnNames(element, sqlp_Index(element, "(", key));
    if (columns.isEmpty()) {
        Log(TBRNLogger::Error,
            QStringLiteral("Primary Key columns not found for Primary Key constraint \"%1\".").arg(name), entity);
        return;
    }
    // Names that match no attribute are passed over without a message.
    for (const QString& column : columns)
        if (TBRNAttribute* found = entity->FindAttributeByName(column))
            found->SetPrimaryKey(true);
    entity->PrimaryKey->SetNameTemplate(EscapeNameTemplate(name));
    entity->PrimaryKey->PKClustering = clustering;
}

void TBRNSQLParser::ParseUnique(TBRNEntity* entity, TBRNAttribute* attribute, const QStringList& element)
{
    if (SwitchedOff("RevEngUniqueConstraints"))
        return;
    const int unique = sqlp_Index(element, "UNIQUE");
    // UNIQUE INDEX and UNIQUE KEY describe an index and are read by ParseIndex.
    if (unique < 0 || sqlp_Present(element, "INDEX", unique) || sqlp_Present(element, "KEY", unique))
        return;
    const int nameIndex = sqlp_ConstraintNameBefore(element, unique);
    const QString name = nameIndex >= 0 ? Stripped(element.at(nameIndex)) : QString();
    if (attribute) {
        // A UNIQUE at a column becomes a table constraint over that one column, the same form as a
        // listed one.
        TBRNConstraint* constraint = entity->AddTableConstraint(ctUnique, clTable);
        constraint->SetNameTemplate(EscapeNameTemplate(name));
        constraint->GetAttributeIDs().AddAttribute(attribute);
        return;
    }
    const int open = sqlp_Index(element, "(", unique);
    if (NextTokenIndex(element, unique) < 0 || open < 0) {
        Log(TBRNLogger::Error,
            QStringLiteral("Invalid UNIQUE table constraint (\"%1\"). Constraint contains no columns.").arg(name),
            entity);
        return;
    }
    const QStringList columns = ColumnNames(element, open);
    if (columns.isEmpty())
        return;
    TBRNConstraint* constraint = entity->AddTableConstraint(ctUnique, clTable);
    constraint->SetNameTemplate(EscapeNameTemplate(name));
    // Columns not found are skipped, and the constraint keeps those that were.
    for (const QString& column : columns)
        if (TBRNAttribute* found = entity->FindAttributeByName(column))
            constraint->GetAttributeIDs().AddAttribute(found);
}

void TBRNSQLParser::ParseCheck(TBRNEntity* entity, TBRNAttribute* attribute, const QStringList& element,
                               TBRNDomain* domain)
{
    if (SwitchedOff("RevEngCheckConstraints"))
        return;
    int check = sqlp_Index(element, "CHECK");
    const int with = sqlp_Index(element, "WITH");
    // In "ALTER TABLE t WITH CHECK ADD CONSTRAINT ck CHECK (a > 0)" the first CHECK belongs to
    // WITH, so the next one is taken. A WITH that is itself the first token is not treated this
    // way.
    if (check >= 0 && with > FirstTokenIndex(element) && with < check)
        check = sqlp_Index(element, "CHECK", check + 1);
    const int open = NextTokenIndex(element, check);
    if (check < 0 || open < 0)
        return;
    const int nameIndex = sqlp_ConstraintNameBefore(element, check);
    const QString name = nameIndex >= 0 ? Stripped(element.at(nameIndex)) : QString();
    if (!sqlp_IsChar(element.at(open), u'('))
        return;
    // An unclosed condition is logged and dropped, as its end cannot be told.
    int last = sqlp_MatchingClose(element, open);
    if (last < 0) {
        Log(TBRNLogger::Error, QStringLiteral("The check constraint \"%1\" is not closed.").arg(name), entity);
        return;
    }
    int first = open + 1;
    // The range now lies inside the outer parentheses; one more enclosing pair goes in the next
    // step, so "((a > 0))" gives a > 0.
    --last;
    sqlp_DropEnclosingParens(element, first, last);
    const QString expression = CleanText(TrimControl(Restored(sqlp_Join(element, first, last))));
    // The target decides the place: a column or a domain holds its condition itself, while a table
    // gets a constraint object, and that only for a condition that is not empty.
    if (attribute) {
        if (!name.isEmpty())
            attribute->CheckCon()->SetNameTemplate(EscapeNameTemplate(name));
        attribute->SetCheckExpression(expression);
    } else if (domain) {
        domain->SetCheck(expression);
    } else if (!expression.isEmpty() && entity) {
        TBRNConstraint* constraint = entity->AddTableConstraint(ctCheck, clTable);
        constraint->SetNameTemplate(EscapeNameTemplate(name));
        constraint->Value = expression;
    }
}

void TBRNSQLParser::ParseForeignKey(TBRNEntity* entity, TBRNAttribute* attribute, bool pending,
                                    const QStringList& element)
{
    if (SwitchedOff("RevEngRelationships") || !DataDictionary)
        return;
    const int references = sqlp_Index(element, "REFERENCES");
    const int parentIndex = NextTokenIndex(element, references);
    if (references < 0 || parentIndex < 0)
        return;
    // Tells the table form, FOREIGN KEY (a) REFERENCES p (id), from the column form, a int
    // REFERENCES p. The constraint name stands before FOREIGN in the one and before REFERENCES in
    // the other.
    const int foreign = sqlp_Pair(element, "FOREIGN", "KEY");
    int nameIndex = sqlp_ConstraintNameBefore(element, foreign >= 0 ? foreign : references);
    const QString name = nameIndex >= 0 ? Stripped(element.at(nameIndex)) : QString();
    const QString parentText = Stripped(element.at(parentIndex));
    TBRNEntity* parent = FindTable(element.at(parentIndex));
    if (!parent) {
        // On the first read the parent may simply come later in the script, so the element waits.
        // On the second read, from ResolvePendingRelationships, a missing parent is an error.
        if (pending)
            // Kept with the quoted texts of its statement, for a later read.
            PendingRelationships.append({entity->GetUnquotedQualifiedName(), entity, attribute, element, Literals});
        else
            Log(TBRNLogger::Error,
                QStringLiteral("Invalid relationship \"%1\". Parent entity (\"%2\") not found.").arg(name, parentText),
                entity);
        return;
    }
    QStringList parentColumns;
    if (const int open = NextTokenIndex(element, parentIndex); sqlp_Is(element, open, "("))
        parentColumns = ColumnNames(element, open);
    // REFERENCES p without a list means the primary key of p, taken in the order of its
    // attributes. The parent's key must therefore have been read by now.
    if (parentColumns.isEmpty())
        for (int i = 0; i < parent->AttributeCount(); ++i)
            if (parent->GetAttribute(i)->IsPrimaryKey())
                parentColumns.append(parent->GetAttribute(i)->Name);
    QStringList childColumns;
    if (attribute)
        childColumns.append(attribute->Name);
    else if (foreign >= 0)
        childColumns = ColumnNames(element, sqlp_Index(element, "(", foreign));
    // Pairs are made by position, so the lists must be equally long. A single column that refers
    // to a parent with a two-column key and no list ends here, before anything is added.
    if (parentColumns.size() != childColumns.size()) {
        Log(TBRNLogger::Error,
            QStringLiteral("Invalid relationship \"%1\" between \"%2\" and \"%3\". Number of parent columns and child "
                           "columns differ.")
                .arg(name, parentText, entity->Name),
            entity);
        return;
    }
    // The rule that applies when the text names none. Searching from REFERENCES on keeps words
    // before it out of the way.
    int updateRule = IsMySQL() ? raRestrict : raNone;
    int deleteRule = updateRule;
    if (const int update = sqlp_After(element, "UPDATE", references); update >= 0)
        updateRule = sqlp_ReferentialAction(element, update, updateRule);
    if (const int del = sqlp_After(element, "DELETE", references); del >= 0)
        deleteRule = sqlp_ReferentialAction(element, del, deleteRule);
    TBRNRelationship* relationship = AddRelationship(name);
    relationship->SetConnectionEnds(parent->ID, entity->ID);
    relationship->UpdateRule = quint8(updateRule);
    relationship->DeleteRule = quint8(deleteRule);
    // An unnamed relationship keeps the numbered name AddRelationship gave it, while its foreign
    // key constraint gets an empty template.
    if (!name.isEmpty())
        relationship->SetNameTemplate(EscapeNameTemplate(name));
    relationship->ForeignKeyConstraint->SetNameTemplate(EscapeNameTemplate(name));
    // Listeners see the relationship with both ends set but still without column pairs.
    DoObjectAdded(relationship);
    for (qsizetype i = 0; i < childColumns.size(); ++i) {
        TBRNAttribute* child = entity->FindAttributeByName(childColumns.at(i));
        TBRNAttribute* key = parent->FindAttributeByName(parentColumns.at(i));
        // A pair with a name that matches no attribute is left out; the relationship itself
        // remains.
        if (child && key)
            relationship->AddPair(key->ID, child->ID);
    }
}

// To be called after all tables are read. The waiting elements hold plain pointers to their table
// and column, so these must still exist.
int TBRNSQLParser::ResolvePendingRelationships()
{
    if (!DataDictionary)
        return 0;
    QList<TPendingRelationship> pending;
    // Emptied before the loop, so an element is tried once more and not kept when its parent is
    // still missing.
    pending.swap(PendingRelationships);
    const QStringList saved = Literals;
    QList<TBRNNamedObject*> before;
    DataDictionary->GetRelationships(before);
    for (const TPendingRelationship& p : std::as_const(pending)) {
        // The placeholders in the stored tokens count from 0 in each statement, so they need the
        // Literals saved with them; the current ones are put back after the loop.
        Literals = p.Literals;
        ParseForeignKey(p.Entity, p.Attribute, false, p.Tokens);
    }
    Literals = saved;
    QList<TBRNNamedObject*> after;
    DataDictionary->GetRelationships(after);
    // Counted from the dictionary, so elements that were only logged do not add to the result.
    return int(after.size() - before.size());
}

// --- Indexes ------------------------------------------------------------------

void TBRNSQLParser::ParseIndex(TBRNEntity* entity, const QStringList& element)
{
    // The KEY in PRIMARY KEY and FOREIGN KEY would otherwise be taken for the start of an index
    // below.
    if (SwitchedOff("RevEngIndexes") || sqlp_Present(element, "PRIMARY") || sqlp_Present(element, "FOREIGN"))
        return;
    // The word behind INDEX, KEY or FULLTEXT is the name, in this order: in "FULLTEXT INDEX ft
    // (a)" INDEX leads to ft, and in "FULLTEXT ft (a)" the last search does.
    int nameIndex = sqlp_After(element, "INDEX");
    if (nameIndex < 0)
        nameIndex = sqlp_After(element, "KEY");
    if (nameIndex < 0)
        nameIndex = sqlp_After(element, "FULLTEXT");
    if (nameIndex < 0)
        return;
    if (sqlp_Is(element, nameIndex, "IF"))
        nameIndex = sqlp_After(element, "EXISTS", nameIndex);
    if (nameIndex < 0)
        return;
    // "KEY (a)" has no name: the token is the "(" of the list, and the index is added with an
    // empty name template.
    const QString name = sqlp_IsChar(element.at(nameIndex), u'(') ? QString() : Stripped(element.at(nameIndex));
    if (!entity) {
        // Without a table given, the text names it behind ON, as in "CREATE INDEX ix ON t (a)".
        const int on = sqlp_After(element, "ON");
        if (on < 0) {
            Log(TBRNLogger::Error, QStringLiteral("Table in index \"%1\" not defined.").arg(name));
            return;
        }
        entity = FindTable(element.at(on));
        if (!entity) {
            Log(TBRNLogger::Error, QStringLiteral("Invalid index \"%1\". Table \"%2\" not found in list of tables.")
                                       .arg(name, Stripped(element.at(on))));
            return;
        }
    }
    const bool unique = sqlp_Present(element, "UNIQUE");
    QString clustering;
    // The clustering word is taken over only when the settings of the target database have an
    // entry for index clustering.
    if (DataDictionary && DataDictionary->DatabaseSettings && !DataDictionary->DatabaseSettings->idxclustering.isEmpty()) {
        if (sqlp_Present(element, "NONCLUSTERED"))
            clustering = QStringLiteral("NONCLUSTERED");
        else if (sqlp_Present(element, "CLUSTERED"))
            clustering = QStringLiteral("CLUSTERED");
    }
    QString sortOption;
    if (sqlp_Present(element, "DESC"))
        sortOption = QStringLiteral("DESC");
    if (sqlp_Present(element, "ASC"))
        sortOption = QStringLiteral("ASC");
    // The search includes nameIndex itself, which for an index without a name is the "(" already.
    const int open = sqlp_Index(element, "(", nameIndex);
    const QStringList columns = ColumnNames(element, open);
    if (columns.isEmpty()) {
        Log(TBRNLogger::Error, QStringLiteral("Index columns for index \"%1\" not found.").arg(name), entity);
        return;
    }
    QString options;
    const int close = sqlp_MatchingClose(element, open);
    // Everything behind the column list is kept as options; when the list is not closed, the loop
    // does not run and there are none.
    for (int i = close >= 0 ? close + 1 : int(element.size()); i < element.size(); ++i)
        options += element.at(i).isEmpty() ? QStringLiteral("\r\n") : Cleaned(element.at(i));
    TBRNIndex* index = entity->AddIndex();
    // An index name with a schema, dbo.ix, is cut to ix; without a dot lastIndexOf gives -1 and
    // the whole name stays.
    index->SetNameTemplate(EscapeNameTemplate(name.mid(name.lastIndexOf(QLatin1Char('.')) + 1)));
    DoObjectAdded(index);
    if (unique)
        index->IndexType = QStringLiteral("UNIQUE");
    // Set after UNIQUE, so FULLTEXT replaces it when both words are there.
    if (sqlp_Present(element, "FULLTEXT"))
        index->IndexType = QStringLiteral("FULLTEXT");
    if (!clustering.isEmpty())
        index->Clustering = clustering;
    index->SortOption = sortOption;
    // Columns that the table does not have are skipped.
    for (const QString& column : columns)
        if (TBRNAttribute* found = entity->FindAttributeByName(column))
            index->AddColumn(found);
    index->IndexOptions = TrimControl(options);
    Log(TBRNLogger::Info, QStringLiteral("Index \"%1\" successfully imported.").arg(name));
}

// --- Registration -------------------------------------------------------------

void RegisterSQLParser()
{
    SetColumnDefinitionParser([](TBRNNamedObject* object, const QString& text) {
        // Each thread has a cache of its own, so no lock is needed, and it outlives the parser,
        // which is made anew for each text. Without it repeated definitions such as int would be
        // tokenized each time.
        thread_local TBRNSQLTypeCache cache;
        TBRNSQLParser parser;
        parser.ParseColumnDefinitionText(object, text, &cache);
    });
}
