/*
 * Turns the SQL templates of a database definition into statements by putting the values of model
 * objects in place of %name% placeholders. A template goes through PrepareTemplate into a
 * TBRNTemplateText, a DoFill method gives that text its values, and Finish adds the terminator and
 * renders it. Table fills build their column and constraint lists by running the sub-templates of
 * DatabaseSettings through the same path. Fills also write to the model: CommentState and
 * GenerationState record what a statement already contains, so a constraint written inside a
 * column is left out of the table's list. The order of steps therefore matters, with columns
 * before constraints and spliced code before the names it may mention.
 */
#include "dbms/BRNTemplateFiller.h"

#include "dbms/BRNTemplateText.h"
#include "dbms/SQLTextUtils.h"
#include "foundation/StringUtils.h"
#include "model/BRNDatabaseSettings.h"
#include "model/zDataDictionary.h"
#include "model/TableModelLinks.h"
#include "model/ViewCodeFormat.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataType.h"
#include "model/zDatabaseObject.h"
#include "model/zDomain.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zProcedure.h"
#include "model/zRelationship.h"
#include "model/zSequence.h"
#include "model/zTrigger.h"
#include "model/zView.h"

#include <QVarLengthArray>

#include <optional>

namespace {

// ASCII letters, digits and underscore alone form a placeholder name. Any other character between
// two percent signs makes them plain text, as in LIKE 'a% b%'.
bool tfill_IsNameChar(QChar ch)
{
    return (ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z') || (ch >= u'0' && ch <= u'9') || ch == u'_';
}

// Marks the placeholders that stand inside a '...' literal or a "..." or
// `...` quoted name of the template.
QString tfill_MarkQuotedPlaceholders(const QString& templ)
{
    // Without a quote character there is nothing to mark, and the template comes back without a
    // copy being built.
    if (!templ.contains(u'\'') && !templ.contains(u'"') && !templ.contains(u'`'))
        return templ;
    QString result;
    // Each marked placeholder adds one character; the 8 is spare room for a few of them, not a
    // limit.
    result.reserve(templ.size() + 8);
    QChar inQuote;
    qsizetype i = 0;
    while (i < templ.size()) {
        const QChar ch = templ.at(i);
        // A quote opens when none is open, and only the same character closes it, so an apostrophe
        // inside a "..." name is plain text. A doubled quote closes and reopens at once, which
        // leaves the state as it was.
        if (!TBRNTemplateText::MarkOf(ch).isNull() && (inQuote.isNull() || inQuote == ch)) {
            inQuote = inQuote.isNull() ? ch : QChar();
            result += ch;
            ++i;
            continue;
        }
        if (ch == u'%') {
            qsizetype j = i + 1;
            while (j < templ.size() && tfill_IsNameChar(templ.at(j)))
                ++j;
            // At least one name character is needed, so "%%" is no placeholder. A name that runs
            // into the end of the template or into another character is none either.
            if (j > i + 1 && j < templ.size() && templ.at(j) == u'%') {
                result += templ.mid(i, j - i);
                // The mark goes between the name and its closing percent sign: '%tablename%'
                // becomes '%tablename', the mark, then %'. DecodeTemplateText takes such marks out
                // again.
                if (!inQuote.isNull())
                    result += TBRNTemplateText::MarkOf(inQuote);
                result += u'%';
                i = j + 1;
                continue;
            }
        }
        // A percent sign that starts no placeholder is copied alone and the scan goes on right
        // behind it. In "100% %tablename%" the first sign stays as text and the placeholder after
        // it is still found.
        result += ch;
        ++i;
    }
    return result;
}

QString tfill_Number(int value)
{
    return QString::number(value);
}

// The Oracle-style MAXVALUE / MINVALUE clause of a sequence bound.
QString tfill_OraBound(const QString& value, const QString& noWord, const QString& word)
{
    // An empty or blank bound means no bound: "" gives "NOMAXVALUE", while "1000" gives "MAXVALUE
    // 1000". A value that already is the no-word is not prefixed a second time.
    const QString trimmed = value.trimmed();
    if (trimmed.isEmpty() || UpperAZ(value) == noWord)
        return noWord;
    return word + u' ' + value;
}

QString tfill_OraCache(const TBRNSequence* sequence)
{
    // NOCACHE takes no number and stands alone; another code is followed by the cache size, so
    // "CACHE" with "20" gives "CACHE 20". Without a code the result is empty, even if a size is
    // set.
    if (sequence->CacheCode.isEmpty())
        return QString();
    if (UpperAZ(sequence->CacheCode) == QLatin1String("NOCACHE"))
        return sequence->CacheCode;
    return sequence->CacheCode + u' ' + sequence->Cache;
}

} // namespace

// ---------------------------------------------------------------------------
// Free routines

QString EscapeTemplateBraces(const QString& text)
{
    // Braces delimit the groups of a template, so a brace that belongs to a value has to travel as
    // "<#" or "#>". DecodeTemplateText turns both back into braces.
    QString result = text;
    result.replace(u'{', QLatin1String("<#"));
    result.replace(u'}', QLatin1String("#>"));
    return result;
}

namespace {

// Every line break (CR LF, CR or LF) to one blank.
QString tfill_OneLine(const QString& text)
{
    if (!text.contains(u'\r') && !text.contains(u'\n'))
        return text;
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (ch == u'\r') {
            // The LF of a CR LF pair is skipped here, so the pair counts as one break and "a\r\nb"
            // gives "a b" with a single blank.
            if (i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            result += u' ';
        } else if (ch == u'\n') {
            result += u' ';
        } else {
            result += ch;
        }
    }
    return result;
}

} // namespace

QString EscapeTemplateValue(const QString& text)
{
    return EscapeTemplateBraces(tfill_OneLine(text));
}

QString GetDeleteRuleText(int rule)
{
    // The numbers are those tfill_RuleNumber returns for the display names. 0 and numbers outside
    // 1 to 4 give an empty text, which means no ON DELETE clause at all.
    switch (rule) {
    case 1: return QStringLiteral("ON DELETE RESTRICT");
    case 2: return QStringLiteral("ON DELETE CASCADE");
    case 3: return QStringLiteral("ON DELETE SET NULL");
    case 4: return QStringLiteral("ON DELETE SET DEFAULT");
    default: return QString();
    }
}

QString GetUpdateRuleText(int rule)
{
    // Same numbering as in GetDeleteRuleText; the two lists have to stay in step, since one helper
    // reads both rules of a relationship.
    switch (rule) {
    case 1: return QStringLiteral("ON UPDATE RESTRICT");
    case 2: return QStringLiteral("ON UPDATE CASCADE");
    case 3: return QStringLiteral("ON UPDATE SET NULL");
    case 4: return QStringLiteral("ON UPDATE SET DEFAULT");
    default: return QString();
    }
}

QString GetInsertTargetTable(const QString& statement)
{
    // The search runs on the upper-case copy but the characters are taken from the statement
    // itself, so the name keeps its case. This relies on UpperAZ leaving every position where it
    // was.
    const QString upper = UpperAZ(statement);
    const qsizetype p = upper.indexOf(QLatin1String("INTO "));
    if (p < 0)
        return QString();
    QString collected;
    // The 5 skips "INTO " with its blank. "INSERT INTO t1 (a) VALUES (1)" collects "t1 " up to the
    // bracket and returns "t1"; with neither a bracket nor a SELECT the whole rest is returned.
    for (qsizetype i = p + 5; i < statement.size(); ++i) {
        const QChar ch = statement.at(i);
        if (ch == u'(')
            break;
        collected += ch;
        // "INTO name SELECT ...": the name ends before the SELECT, whatever
        // blank, tab or line break stands before that word.
        if (collected.size() >= 7 && UpperAZ(collected.right(6)) == QLatin1String("SELECT")) {
            // The character before the word decides whether SELECT is a word of its own. For "t1
            // SELECT" it is the blank, and chopping 7 characters leaves "t1"; in a name such as
            // "my_select" it is the underscore, so the name is kept whole.
            const QChar before = collected.at(collected.size() - 7);
            if (before == u' ' || before == u'\t' || before == u'\r' || before == u'\n') {
                collected.chop(7);
                break;
            }
        }
    }
    return collected.trimmed();
}

QString CommentSafeText(const QString& text, const QString& beginMark, const QString& endMark)
{
    QString result = text;
    if (endMark.isEmpty()) {
        // A line comment ends at the line break.
        for (QChar& ch : result)
            if (ch == u'\r' || ch == u'\n')
                ch = u' ';
        return result;
    }
    // A blank inside every begin and end mark: the text can neither end the
    // comment nor open a nested one.
    for (const QString& mark : {endMark, beginMark}) {
        // A mark of one character has no inside to put a blank into and is left as it is.
        if (mark.size() < 2 || !result.contains(mark))
            continue;
        const QString broken = mark.left(1) + u' ' + mark.mid(1);
        for (qsizetype at = result.indexOf(mark); at >= 0; at = result.indexOf(mark, at + broken.size()))
            result.replace(at, mark.size(), broken);
    }
    return result;
}

QString FormatFramedComment(const QString& text, const QString& beginMark, const QString& endMark)
{
    // A blank comment gives no frame, so a caller can append the result without testing it first.
    if (text.trimmed().isEmpty())
        return QString();
    static const QString crlf = QStringLiteral("\r\n");
    const QString rule = QString(70, u'-');
    // The block brings its own leading line break, but its last line has none, so whatever is
    // appended next has to start with one.
    QString result = crlf + beginMark + u' ' + rule + u' ' + endMark + crlf;
    // The marks are broken up before the padding, so the blanks this adds count towards the 70
    // columns and the closing marks still line up. Each line is treated alone, which keeps the
    // marks of one line from pairing with those of another.
    for (const QString& line : TextToLines(text))
        result += beginMark + u' ' + PadRight(CommentSafeText(line, beginMark, endMark), u' ', 70) + u' ' + endMark
                  + crlf;
    result += beginMark + u' ' + rule + u' ' + endMark;
    return result;
}

QString FormatLineComment(const QString& text, const QString& beginMark, const QString& endMark)
{
    if (text.trimmed().isEmpty())
        return QString();
    // With an empty end mark CommentSafeText turns line breaks into blanks, so the text cannot run
    // out of the line comment. With an end mark the breaks stay and the comment may span lines.
    return QStringLiteral("\r\n") + beginMark + u' ' + CommentSafeText(text, beginMark, endMark) + u' ' + endMark;
}

// ---------------------------------------------------------------------------
// TBRNTemplateFiller: steps of a fill

TBRNTemplateFiller::TBRNTemplateFiller() = default;
TBRNTemplateFiller::~TBRNTemplateFiller() = default;

QString TBRNTemplateFiller::PrepareTemplate(const QString& templ) const
{
    QString text = templ;
    // A leading star marks a disabled template. With SkipDisabled it yields "", on which the fill
    // methods stop; otherwise just the star is dropped and the template is filled like another.
    if (text.startsWith(u'*')) {
        if (SkipDisabled)
            return QString();
        text.remove(0, 1);
    }
    // The marking happens while the text is still the bare template. Once values are in it, an
    // apostrophe inside a name or comment would upset the tracking of open quotes.
    return tfill_MarkQuotedPlaceholders(text);
}

TBRNCodeQuoting TBRNTemplateFiller::CodeQuoting() const
{
    const TBRNDatabaseSettings* s = DatabaseSettings;
    // Without settings the default quoting applies, so code can be spliced even when no target is
    // chosen.
    return s ? CodeQuotingOf(s->drivername, s->DELIMITERDDLBEGIN, s->DELIMITERDDLEND, s->BACKSLASHESCAPES)
             : TBRNCodeQuoting();
}

QString TBRNTemplateFiller::DecodeTemplateText(const QString& text)
{
    // Undoes what marking and EscapeTemplateBraces put in. The steps replace plain text wherever
    // it stands, so this belongs on template text and not on values that may hold "<#" of their
    // own.
    QString result = text;
    for (const QChar quote : {u'\'', u'"', u'`'})
        result.remove(TBRNTemplateText::MarkOf(quote));
    // The pair alone is decoded: "#13#10/" becomes a line break followed by a slash, while a
    // single "#13" stays as written.
    result.replace(QLatin1String("#13#10"), QLatin1String("\r\n"));
    result.replace(QLatin1String("<#"), QLatin1String("{"));
    result.replace(QLatin1String("#>"), QLatin1String("}"));
    return result;
}

QString TBRNTemplateFiller::FillPlaceholder(const QString& text, const QString& placeholder, const QString& value)
{
    // An empty or absent placeholder returns the text exactly as it came, without passing it
    // through a render.
    if (placeholder.isEmpty())
        return text;
    TBRNTemplateText t(text);
    if (!t.HasAnyCase(placeholder))
        return text;
    t.Fill(placeholder, value);
    return t.RenderRaw();
}

bool TBRNTemplateFiller::HasPlaceholder(const QString& text, const QString& placeholder)
{
    // Has compares the placeholder exactly, whereas FillPlaceholder tests with HasAnyCase, so a
    // "%TableName%" can be filled there and still not be reported here.
    return !placeholder.isEmpty() && TBRNTemplateText(text).Has(placeholder);
}

QString TBRNTemplateFiller::FillNameForms(const QString& text, const QString& word, const TBRNDatabaseObject* object,
                                          const QString& prefix)
{
    TBRNTemplateText t(text);
    FillNameForms(t, word, object, prefix);
    return t.RenderRaw();
}

void TBRNTemplateFiller::FillNameForms(TBRNTemplateText& t, const QString& word, const TBRNDatabaseObject* object,
                                       const QString& prefix)
{
    // An object without a name (a constraint whose type the target does not
    // name) has empty forms, so that their groups vanish.
    if (object && object->GetName().isEmpty())
        object = nullptr;
    // The placeholder names are put together on the stack and each form is
    // made only when the template holds it.
    QVarLengthArray<char16_t, 96> name(1 + prefix.size() + 18 + word.size() + 5);
    // The buffer is sized for the longest form: 18 is the length of "nonquotedqualified" and 5
    // that of "name%". For prefix "old" and word "table" that makes 1 + 3 + 18 + 5 + 5 = 32
    // characters. A longer form added below needs a larger number, or the copies run past the end.
    std::copy(prefix.utf16(), prefix.utf16() + prefix.size(), name.data() + 1);
    name[0] = u'%';
    // The percent sign and the prefix stay in place for all forms; each call of the lambda
    // overwrites the buffer from here on.
    char16_t* const formAt = name.data() + 1 + prefix.size();
    auto placeholder = [&](QLatin1StringView form) {
        char16_t* out = std::copy(form.begin(), form.end(), formAt);
        out = std::copy(word.utf16(), word.utf16() + word.size(), out);
        for (char ch : QLatin1StringView("name%"))
            *out++ = char16_t(ch);
        // The view points into the shared buffer and holds its name only until the next call of
        // placeholder, so each one is used up in its own FillWith call.
        return QStringView(name.data(), out);
    };
    // Two placeholders take this text, the "quotedqualified" form and the plain one. It is kept
    // after the first use so that a template with both asks the object once.
    std::optional<QString> quotedQualified;
    auto makeQuotedQualified = [&]() -> QString {
        if (!quotedQualified)
            quotedQualified = object ? object->GetQuotedQualifiedName() : QString();
        return *quotedQualified;
    };
    t.FillWith(placeholder(QLatin1StringView("quotedqualified")), makeQuotedQualified);
    t.FillWith(placeholder(QLatin1StringView("nonquotedqualified")),
               [&] { return object ? object->GetUnquotedQualifiedName() : QString(); });
    t.FillWith(placeholder(QLatin1StringView("quotedsimple")),
               [&] { return object ? object->GetQuotedName() : QString(); });
    t.FillWith(placeholder(QLatin1StringView("nonquotedsimple")),
               [&] { return object ? object->GetUnquotedName() : QString(); });
    // The empty form gives the short name, such as "%tablename%", which means the same as
    // "%quotedqualifiedtablename%".
    t.FillWith(placeholder(QLatin1StringView()), makeQuotedQualified);
}

void TBRNTemplateFiller::FillTerminator(TBRNTemplateText& t) const
{
    // The terminator is template text of the definition ("#13#10/"),
    // decoded once for the definition's text.
    t.FillWith(u"%terminator%", [this] {
        // Without settings the placeholder is filled with an empty text rather than left standing
        // in the statement.
        if (!DatabaseSettings)
            return QString();
        const QString& terminator = DatabaseSettings->TERMINATOR;
        // The decoded text is reused until the setting differs from the one it was made from, so
        // switching to other settings needs no reset. A null source stands for nothing decoded
        // yet.
        if (m_terminatorSource.isNull() || m_terminatorSource != terminator) {
            m_terminatorSource = terminator;
            m_terminator = DecodeTemplateText(terminator);
        }
        return m_terminator;
    });
}

QString TBRNTemplateFiller::Finish(TBRNTemplateText& t) const
{
    // The terminator comes last, after the object's values and spliced texts, so that a
    // "%terminator%" they brought in is reached as well.
    FillTerminator(t);
    return t.Render();
}

QString TBRNTemplateFiller::QuotedComment(const QString& comment) const
{
    // Braces and placeholders in it are plain text. Its line breaks stay
    // inside the literal, so the comment comes back as it was written; only
    // a comment that is not a literal is put on one line.
    if (!DatabaseSettings)
        return tfill_OneLine(comment);
    // The literal brings its own quotes, so a template names the comment placeholder without
    // quotes around it.
    QString literal = DatabaseSettings->QuoteStringLiteral(comment, false);
    // Where backslashes escape, the breaks are written as escapes: the
    // literal stays on one line and a client that reads a script line by
    // line keeps them exactly.
    if (DatabaseSettings->BACKSLASHESCAPES) {
        // This has to follow the quoting: a backslash written beforehand would be taken for one of
        // the comment's own. A break between a and b ends up as the two characters \n inside the
        // literal.
        literal.replace(u'\r', QLatin1String("\\r"));
        literal.replace(u'\n', QLatin1String("\\n"));
    }
    return literal;
}

TBRNNamedObject* TBRNTemplateFiller::FindOldCounterpart(const TBRNNamedObject* object) const
{
    // Null means either that there is no old dictionary or that the object has no counterpart in
    // it. Callers treat both alike and fill empty names.
    return OldDictionary && object ? OldDictionary->FindCounterpart(object) : nullptr;
}

// ---------------------------------------------------------------------------
// Data types

QString TBRNTemplateFiller::FillDataTypePlaceholders(const TBRNDataType* dataType, const QString& text) const
{
    // A missing type returns the text with its placeholders still in it, not with empty values.
    if (!dataType)
        return text;
    TBRNTemplateText t(text);
    DoFillDataType(t, dataType);
    return t.RenderRaw();
}

void TBRNTemplateFiller::DoFillDataType(TBRNTemplateText& t, const TBRNDataType* dataType) const
{
    if (!dataType)
        return;
    // Each text is made only when the template holds its placeholder.
    t.FillWith(u"%physicaldatatype%", [&] { return dataType->GetPhysicalName(); });
    t.Fill(QStringLiteral("%length%"), dataType->Length);
    t.FillWith(u"%precision%", [&] { return tfill_Number(dataType->Precision); });
    t.FillWith(u"%items%", [&] { return dataType->Items(); });
    t.FillWith(u"%expression%", [&] { return dataType->Expression(); });
    t.FillWith(u"%characterset%", [&] { return dataType->CharacterSet(); });
    t.FillWith(u"%collation%", [&] { return dataType->Collation(); });
    t.FillWith(u"%subtype%", [&] { return dataType->SubType(); });
    t.FillWith(u"%segmentsize%", [&] { return dataType->SegmentSize(); });
    t.FillWith(u"%arrayoptions%", [&] { return dataType->ArrayOptions(); });
    // A flag gives its keyword or an empty text, and an empty value lets the group around the
    // placeholder vanish.
    t.Fill(QStringLiteral("%unsigned%"),
           dataType->Unsigned ? QStringLiteral("UNSIGNED") : QString());
    t.Fill(QStringLiteral("%zerofill%"),
           dataType->ZeroFill ? QStringLiteral("ZEROFILL") : QString());
    // The same flag feeds two spellings, AUTO_INCREMENT as MySQL writes it and AUTOINCREMENT as
    // SQLite does; the template picks one by its placeholder.
    t.Fill(QStringLiteral("%auto_increment%"),
           dataType->AutoNumber ? QStringLiteral("AUTO_INCREMENT") : QString());
    t.Fill(QStringLiteral("%autoincrement%"),
           dataType->AutoNumber ? QStringLiteral("AUTOINCREMENT") : QString());
}

// ---------------------------------------------------------------------------
// Views and procedures

QString TBRNTemplateFiller::FillViewTemplate(TBRNView* view, const QString& templ)
{
    QString prepared = PrepareTemplate(templ);
    if (prepared.isEmpty())
        return QString();
    // The code is read once and used both for the test of its head and for the splice further
    // down.
    const QString code = view ? view->GetCode() : QString();
    // The code is the whole statement; a code that holds only its query gets
    // the statement's head, put before the code's place in the template so
    // that a long code is not copied for it.
    if (view && !ViewCodeIsBlank(code) && !ViewCodeHasHead(code))
        prepared.replace(QStringLiteral("%viewcode%"), QString::fromLatin1(ViewCodeHead) + QStringLiteral("%viewcode%"),
                         Qt::CaseInsensitive);
    TBRNTemplateText t(prepared);
    // Without a view only the terminator is filled; the view's placeholders are not touched.
    if (!view)
        return Finish(t);
    // The comment counts as written only if this template takes it. Setting the state without the
    // test would make a comment look done that no statement holds.
    if (t.Has(QStringLiteral("%viewcomment%"))) {
        t.Fill(QStringLiteral("%viewcomment%"), QuotedComment(view->Comment));
        view->CommentState = csCommentGenerated;
    }
    // The code may name its view through a placeholder; braces in it (ODBC
    // escapes, array literals) are plain text.
    t.SpliceCode(QStringLiteral("%viewcode%"), code, CodeQuoting());
    // The names follow the splice because the code may contain "%viewname%" itself; filled
    // earlier, a placeholder arriving with the code would be missed.
    FillNameForms(t, QStringLiteral("view"), view);
    return Finish(t);
}

QString TBRNTemplateFiller::FillProcedureTemplate(TBRNProcedure* procedure, const QString& templ)
{
    const QString prepared = PrepareTemplate(templ);
    if (prepared.isEmpty())
        return QString();
    TBRNTemplateText t(prepared);
    if (!procedure)
        return Finish(t);
    if (t.Has(QStringLiteral("%proccomment%"))) {
        t.Fill(QStringLiteral("%proccomment%"), QuotedComment(procedure->Comment));
        procedure->CommentState = csCommentGenerated;
    }
    const QString code = procedure->GetCode();
    const qsizetype open = code.indexOf(u'(');
    const qsizetype close = code.indexOf(u')');
    // "P(a INT) AS" gives "a INT" as the parameters. A code without both brackets leaves
    // "%procparams%" unfilled, while one whose ")" comes before its "(" fills it with an empty
    // text.
    if (open >= 0 && close >= 0) {
        const QString params = close > open ? code.mid(open + 1, close - open - 1) : QString();
        t.Fill(QStringLiteral("%procparams%"), params);
    }
    // Spliced before the names, as in FillViewTemplate, so that a "%procname%" within the code is
    // filled by the next call.
    t.SpliceCode(QStringLiteral("%proccode%"), code, CodeQuoting());
    FillNameForms(t, QStringLiteral("proc"), procedure);
    // Finish is not used here, because the statement must be looked at and perhaps changed between
    // the terminator and the final render.
    FillTerminator(t);

    if (UpperAZ(t.Render()).startsWith(QLatin1String("DROP PROCEDURE"))) {
        const QString upperCode = UpperAZ(code);
        // A quick test for code that names itself through a placeholder right after CREATE
        // FUNCTION; the tokens are only needed when it fails.
        bool isFunction = upperCode.contains(QLatin1String("CREATE FUNCTION %"));
        if (!isFunction) {
            QStringList tokens;
            TokenizeSQL(code, tokens);
            // REPLACE is looked up first because in "CREATE OR REPLACE FUNCTION f" the word after
            // CREATE is OR, and only the word after REPLACE tells the kind. A plain "CREATE
            // FUNCTION f" falls back to CREATE, and code with neither is judged by its first
            // token.
            int k = IndexOfToken(tokens, QStringLiteral("REPLACE"));
            if (k < 0)
                k = IndexOfToken(tokens, QStringLiteral("CREATE"));
            const QString token = k >= 0 ? GetNextToken(tokens, k)
                                         : (FirstTokenIndex(tokens) >= 0 ? tokens.at(FirstTokenIndex(tokens))
                                                                          : QString());
            isFunction = UpperAZ(token) == QLatin1String("FUNCTION");
        }
        // Procedures and functions share one drop template that says DROP PROCEDURE, so for a
        // function the wording is changed once its code has shown what it is.
        if (isFunction)
            t.ReplaceInLiterals(QStringLiteral("DROP PROCEDURE"), QStringLiteral("DROP FUNCTION"));
    }
    return t.Render();
}

// ---------------------------------------------------------------------------
// Triggers

QString TBRNTemplateFiller::FillTriggerTemplate(TBRNTrigger* trigger, const QString& templ)
{
    const QString prepared = PrepareTemplate(templ);
    if (prepared.isEmpty())
        return QString();
    TBRNTemplateText t(prepared);
    if (!trigger)
        return Finish(t);
    // The table may be null; schema and table names are then filled with empty texts.
    const TBRNObjectWithConnections* table = trigger->GetEntity();
    // The code names its trigger and table through placeholders.
    t.SpliceCode(QStringLiteral("%triggercode%"), trigger->GetCode(), CodeQuoting());
    t.Fill(QStringLiteral("%quotedqualifiedtriggername%"), trigger->GetQuotedQualifiedName());
    t.Fill(QStringLiteral("%nonquotedqualifiedtriggername%"), trigger->GetUnquotedQualifiedName());
    t.Fill(QStringLiteral("%quotedsimpletriggername%"), trigger->GetQuotedName());
    t.Fill(QStringLiteral("%nonquotedsimpletriggername%"), trigger->GetUnquotedName());
    QString triggerName = trigger->GetQuotedName();
    // The filler's own settings come first, and those of the trigger serve when the filler has
    // none. Without either, the schema below is put in undelimited.
    const TBRNDatabaseSettings* settings = DatabaseSettings ? DatabaseSettings : trigger->GetDatabaseSettings();
    // PostgreSQL names a trigger within its table and refuses a schema before it.
    const bool tableScoped =
        settings && settings->drivername.compare(QLatin1String("postgresql"), Qt::CaseInsensitive) == 0;
    if (table && !table->SchemaName.isEmpty() && !tableScoped) {
        // The schema is that of the table, not one of the trigger. A table in schema sales and a
        // trigger trg1 give the delimited forms of sales.trg1, or just trg1 where the trigger is
        // scoped to its table.
        triggerName = (settings ? settings->QuoteDDLIdentifier(table->SchemaName) : table->SchemaName) + u'.'
                      + triggerName;
    }
    t.Fill(QStringLiteral("%triggername%"), triggerName);
    t.Fill(QStringLiteral("%tableschema%"), table ? table->SchemaName : QString());
    FillNameForms(t, QStringLiteral("table"), table);

    // Comes after the trigger's own values because the column fill uses some of the same
    // placeholders, such as "%tableschema%". Those already filled keep what the trigger's table
    // gave them.
    FillAutoNumberTrigger(trigger, t);
    return Finish(t);
}

void TBRNTemplateFiller::FillAutoNumberTrigger(TBRNTrigger* trigger, TBRNTemplateText& t)
{
    // A trigger that numbers no column leaves the column and sequence placeholders alone.
    TBRNNamedObject* numbered = trigger->GetAutoNumberAttribute();
    if (!numbered)
        return;
    // DoFillColumn brings its side effects along: a trigger template with a comment or constraint
    // placeholder of the column marks that comment or constraint as written.
    if (auto* column = dynamic_cast<TBRNAttribute*>(numbered))
        DoFillColumn(column, t);
    if (auto* sequence = dynamic_cast<TBRNSequence*>(trigger->GetAutoNumberSequence()))
        DoFillSequence(sequence, t);
}

// ---------------------------------------------------------------------------
// Sequences

void TBRNTemplateFiller::DoFillSequence(TBRNSequence* sequence, TBRNTemplateText& t)
{
    if (t.Has(QStringLiteral("%seqcomment%"))) {
        t.Fill(QStringLiteral("%seqcomment%"), QuotedComment(sequence->Comment));
        sequence->CommentState = csCommentGenerated;
    }
    FillNameForms(t, QStringLiteral("seq"), sequence);
    // Seed and increment are numbers and so always give a text, whereas the bounds below are texts
    // and may be empty, which lets their groups vanish.
    t.Fill(QStringLiteral("%seqseed%"), tfill_Number(sequence->Seed));
    t.Fill(QStringLiteral("%seqincrement%"), tfill_Number(sequence->Increment));
    t.Fill(QStringLiteral("%seqmin%"), sequence->Min);
    t.Fill(QStringLiteral("%seqmax%"), sequence->Max);
    t.Fill(QStringLiteral("%seqintegertype%"), sequence->IntegerType);
    // A template chooses between the bare bound in "%seqmax%" and the whole clause here. The
    // clause is never empty: a sequence without a maximum gives NOMAXVALUE.
    if (t.Has(QStringLiteral("%oraseqmax%")))
        t.Fill(QStringLiteral("%oraseqmax%"),
           tfill_OraBound(sequence->Max, QStringLiteral("NOMAXVALUE"), QStringLiteral("MAXVALUE")));
    if (t.Has(QStringLiteral("%oraseqmin%")))
        t.Fill(QStringLiteral("%oraseqmin%"),
           tfill_OraBound(sequence->Min, QStringLiteral("NOMINVALUE"), QStringLiteral("MINVALUE")));
    if (t.Has(QStringLiteral("%oraseqcache%")))
        t.Fill(QStringLiteral("%oraseqcache%"), tfill_OraCache(sequence));
    // Takes the same text as the Oracle placeholder, so a change to tfill_OraCache shows in both.
    if (t.Has(QStringLiteral("%mssqlserverseqcache%")))
        t.Fill(QStringLiteral("%mssqlserverseqcache%"), tfill_OraCache(sequence));
    t.Fill(QStringLiteral("%seqcycle%"), sequence->Cycle);
    t.Fill(QStringLiteral("%seqcache%"), sequence->Cache);
    t.Fill(QStringLiteral("%seqcachecode%"), sequence->CacheCode);
    t.Fill(QStringLiteral("%seqorder%"), sequence->Order);
}

QString TBRNTemplateFiller::FillSequenceTemplate(TBRNSequence* sequence, const QString& templ)
{
    const QString prepared = PrepareTemplate(templ);
    if (prepared.isEmpty())
        return QString();
    TBRNTemplateText t(prepared);
    if (sequence)
        DoFillSequence(sequence, t);
    return Finish(t);
}

// ---------------------------------------------------------------------------
// Tables

namespace {

QString tfill_SchemaOr(const TBRNDatabaseObject* object, const QString& fallback)
{
    // A null object counts as one without a schema and gives the fallback too.
    return object && !object->SchemaName.isEmpty() ? object->SchemaName : fallback;
}

// Any of the placeholders present (exact test).
bool tfill_AnyPresent(const TBRNTemplateText& t, std::initializer_list<const char*> placeholders)
{
    for (const char* placeholder : placeholders)
        if (t.Has(QString::fromLatin1(placeholder)))
            return true;
    return false;
}

// A rule as the relationship shows it: its display name or its number.
int tfill_RuleNumber(const QString& text)
{
    // The position in the list is the rule number, so the order must not change: "Cascade" stands
    // at 2, which GetDeleteRuleText turns into ON DELETE CASCADE.
    static const char* const names[] = {"None", "Restrict", "Cascade", "Set Null", "Set Default"};
    const QString trimmed = text.trimmed();
    for (int i = 0; i < 5; ++i)
        if (trimmed.compare(QLatin1String(names[i]), Qt::CaseInsensitive) == 0)
            return i;
    bool ok = false;
    const int value = trimmed.toInt(&ok);
    // Text that is neither a name nor a number counts as 0, no rule. A number is passed on
    // unchecked, and the rule texts give "" for one they do not know.
    return ok ? value : 0;
}

// Removes the last character (the separator after the last item).
QString tfill_DropLast(const QString& text)
{
    // Removes one character whatever it is, so it fits only lists built with a one-character
    // separator after each item: "a,b," becomes "a,b".
    return text.isEmpty() ? text : text.chopped(1);
}

} // namespace

QString TBRNTemplateFiller::SubTemplate(QString TBRNDatabaseSettings::*member) const
{
    // The member pointer names which template of the settings is wanted. Without settings the
    // result is "", which the fill methods turn into an empty statement.
    return DatabaseSettings ? DatabaseSettings->*member : QString();
}

QString TBRNTemplateFiller::FillTableNameTemplate(const TBRNEntity* table, const QString& text) const
{
    TBRNTemplateText t(text);
    FillTableNames(t, table);
    return t.RenderRaw();
}

void TBRNTemplateFiller::FillTableNames(TBRNTemplateText& t, const TBRNEntity* table)
{
    FillNameForms(t, QStringLiteral("table"), table);
    // This form is the bare name, with neither delimiters nor schema.
    t.Fill(QStringLiteral("%tablename_nonfixed%"), table ? table->GetName() : QString());
}

void TBRNTemplateFiller::SpliceTableText(TBRNTemplateText& t, const QString& placeholder, const TBRNEntity* table,
                                         const QString& text)
{
    // A table's options and scripts are templates of the user: their own
    // groups are resolved, they name their table through placeholders.
    if (!t.HasAnyCase(placeholder))
        return;
    // The user's text gets a TBRNTemplateText of its own and does not pass through
    // PrepareTemplate, so a leading star in it is ordinary text. Its names are filled before the
    // splice, in the content alone.
    TBRNTemplateText content(text);
    FillTableNames(content, table);
    t.Splice(placeholder, content);
}

void TBRNTemplateFiller::DoFillTable(TBRNEntity* table, TBRNTemplateText& t)
{
    if (t.Has(QStringLiteral("%tablecomment%"))) {
        // The table's comment is trimmed before quoting; the other objects' comments are quoted as
        // they stand.
        t.Fill(QStringLiteral("%tablecomment%"), QuotedComment(table->Comment.trimmed()));
        table->CommentState = csCommentGenerated;
    }
    FillTableNames(t, table);
    // Looks the old table up only if one of its names is asked for. Without an old dictionary
    // these placeholders stay unfilled.
    if (OldDictionary
        && tfill_AnyPresent(t, {"%oldquotedqualifiedtablename%", "%oldnonquotedqualifiedtablename%",
                                   "%oldquotedsimpletablename%", "%oldnonquotedsimpletablename%", "%oldtablename%",
                                   "%oldtablename_nonfixed%"})) {
        const auto* old = dynamic_cast<const TBRNDatabaseObject*>(FindOldCounterpart(table));
        // A table without an old counterpart passes null here, which fills the old names with
        // empty texts instead of leaving them in the statement.
        FillNameForms(t, QStringLiteral("table"), old, QStringLiteral("old"));
        t.Fill(QStringLiteral("%oldtablename_nonfixed%"), old ? old->GetName() : QString());
    }
    t.Fill(QStringLiteral("%tableschema%"), tfill_SchemaOr(table, QString()));
    // SQL Server puts objects without a schema into dbo, so this form always names one, while
    // "%tableschema%" above may be empty.
    t.Fill(QStringLiteral("%mssqltableschema%"), tfill_SchemaOr(table, QStringLiteral("dbo")));
    // The sub-statements come finished; they are values, never read again.
    if (t.Has(QStringLiteral("%tablecolumns%")))
        t.Fill(QStringLiteral("%tablecolumns%"), BuildTableColumns(table->Attributes));
    if (t.Has(QStringLiteral("%temptablecolumns%")))
        t.Fill(QStringLiteral("%temptablecolumns%"), BuildTempTableColumns(table));
    TBRNConstraint* primaryKey = table->PrimaryKey.get();
    // Runs after the columns on purpose. If a column already wrote PRIMARY KEY AUTOINCREMENT, it
    // marked the key as generated and FillConstraintTemplateOnce gives "" here, so the key is not
    // declared twice. A key that is not among the table's constraints also ends up as an empty
    // text.
    if (primaryKey && table->GetAllConstraints().Contains(primaryKey)) {
        if (t.Has(QStringLiteral("%pkconstraint%")))
            t.Fill(QStringLiteral("%pkconstraint%"),
                   FillConstraintTemplateOnce(primaryKey, SubTemplate(&TBRNDatabaseSettings::SQLCreatePKConstraint)));
    } else {
        t.Fill(QStringLiteral("%pkconstraint%"), QString());
    }
    // Built after the columns for the same reason: a constraint marked as generated by then adds
    // nothing to the list.
    if (t.Has(QStringLiteral("%tableconstraints%")))
        t.Fill(QStringLiteral("%tableconstraints%"), BuildTableConstraints(table));
    t.Fill(QStringLiteral("%tableabbreviation%"), table->Abbreviation);
    SpliceTableText(t, QStringLiteral("%tableoptions%"), table, table->TableOptions);
    SpliceTableText(t, QStringLiteral("%begintablescript%"), table, table->BeginTableScript);
    SpliceTableText(t, QStringLiteral("%endtablescript%"), table, table->EndTableScript);
}

QString TBRNTemplateFiller::FillTableTemplate(TBRNEntity* table, const QString& templ)
{
    return FillTableTemplate(table, templ, {});
}

QString TBRNTemplateFiller::FillTableTemplate(TBRNEntity* table, const QString& templ,
                                              const QList<std::pair<QString, QString>>& plainValues)
{
    const QString prepared = PrepareTemplate(templ);
    if (prepared.isEmpty())
        return QString();
    TBRNTemplateText t(prepared);
    // The caller's values go in first, ahead of the table's own, so they take a placeholder that
    // DoFillTable would fill as well.
    for (const auto& [placeholder, value] : plainValues)
        t.FillPlain(placeholder, value);
    if (table)
        DoFillTable(table, t);
    return Finish(t);
}

QString TBRNTemplateFiller::BuildTableColumns(const TBRNNamedObjectsList& columns)
{
    const QString templ = SubTemplate(&TBRNDatabaseSettings::SQLCreateColumn);
    QStringList parts;
    parts.reserve(columns.Count());
    for (TBRNNamedObject* object : columns) {
        auto* column = dynamic_cast<TBRNAttribute*>(object);
        // Record members are passed over before anything is appended, and the join puts commas
        // between kept columns only, so a skipped last column leaves no trailing comma.
        if (!column || column->IsRecordMember())
            continue;
        parts.append(FillColumnTemplate(column, templ));
    }
    return parts.join(u',');
}

QString TBRNTemplateFiller::BuildTempTableColumns(TBRNEntity* table)
{
    const QString templ = SubTemplate(&TBRNDatabaseSettings::SQLCreateTempTableColumn);
    QString result;
    // Unlike BuildTableColumns this takes every attribute, record members included. Each item
    // brings its comma and the last one is dropped at the end; a table without columns gives "".
    for (int i = 0; i < table->AttributeCount(); ++i)
        result += FillColumnTemplate(table->GetAttribute(i), templ) + u',';
    return tfill_DropLast(result);
}

QString TBRNTemplateFiller::BuildTableConstraints(TBRNEntity* table)
{
    const QString checkTemplate = SubTemplate(&TBRNDatabaseSettings::SQLCreateCheckConstraint);
    const QString uniqueTemplate = SubTemplate(&TBRNDatabaseSettings::SQLCreateUniqueConstraint);
    const QString foreignTemplate = SubTemplate(&TBRNDatabaseSettings::SQLCreateFKConstraint);
    QString result;
    // A constraint that is already written (its fill gives "") adds no
    // separator, so no empty item ends up in the list.
    auto add = [&](TBRNConstraint* constraint, const QString& templ) {
        const QString filled = FillConstraintTemplateOnce(constraint, templ);
        if (!filled.isEmpty())
            result += filled + u',';
    };
    for (int i = 0; i < table->TableConstraints.Count(); ++i) {
        TBRNConstraint* constraint = table->GetTableConstraint(i);
        if (!constraint || !constraint->Selected)
            continue;
        // An empty template means the target has no such clause here. The constraint is then not
        // filled at all and keeps its state, so that another statement can still write it. Types
        // other than check and unique are not handled in this loop.
        if (constraint->ConstraintType == ctCheck && !checkTemplate.isEmpty())
            add(constraint, checkTemplate);
        else if (constraint->ConstraintType == ctUnique && !uniqueTemplate.isEmpty())
            add(constraint, uniqueTemplate);
    }
    if (!foreignTemplate.isEmpty()) {
        // A copy: filling may rebuild the table's gathered lists.
        const QList<TBRNNamedObject*> foreignKeys = table->GetForeignKeyConstraints().Items();
        for (TBRNNamedObject* object : foreignKeys) {
            auto* constraint = dynamic_cast<TBRNConstraint*>(object);
            // Foreign keys come after the table's own constraints and, like them, only when
            // selected.
            if (constraint && constraint->Selected)
                add(constraint, foreignTemplate);
        }
    }
    return tfill_DropLast(result);
}

// ---------------------------------------------------------------------------
// Columns

void TBRNTemplateFiller::DoFillColumn(TBRNAttribute* column, TBRNTemplateText& t)
{
    // The table can be null, for a column that belongs to none; the steps below test for it or
    // pass it to helpers that accept null.
    TBRNEntity* table = column->GetEntity();
    if (t.Has(QStringLiteral("%columncomment%"))) {
        t.Fill(QStringLiteral("%columncomment%"), QuotedComment(column->Comment));
        column->CommentState = csCommentGenerated;
    }
    t.Fill(QStringLiteral("%columnname%"), column->GetQuotedQualifiedName());
    t.Fill(QStringLiteral("%columnname_nonfixed%"), column->GetName());
    // The old names need both an old dictionary and a template that asks for them; a column
    // without a counterpart gets empty texts.
    if (OldDictionary && tfill_AnyPresent(t, {"%oldcolumnname%", "%oldcolumnname_nonfixed%"})) {
        const auto* old = dynamic_cast<const TBRNDatabaseObject*>(FindOldCounterpart(column));
        t.Fill(QStringLiteral("%oldcolumnname%"), old ? old->GetQuotedQualifiedName() : QString());
        t.Fill(QStringLiteral("%oldcolumnname_nonfixed%"), old ? old->GetName() : QString());
    }
    t.Fill(QStringLiteral("%mssqltableschema%"), tfill_SchemaOr(table, QStringLiteral("dbo")));
    t.Fill(QStringLiteral("%tableschema%"), tfill_SchemaOr(table, QString()));
    FillTableNames(t, table);
    // The position only where the template asks for it: looking it up for
    // every column of a wide table costs its width each time.
    const bool needsPosition =
        t.HasAnyCase(QStringLiteral("%position%")) || t.Has(QStringLiteral("%prevcolumnname%"));
    // Counted from 0, in the order of the table's attributes. It is also 0 when it was not looked
    // up, which does no harm because nothing then reads it.
    const int position = table && needsPosition ? table->Attributes.IndexOf(column) : 0;
    t.FillWith(u"%position%", [&] { return tfill_Number(position); });
    t.Fill(QStringLiteral("%attributeoptions%"), column->Options);
    t.Fill(QStringLiteral("%collate%"), column->Collation);
    if (t.Has(QStringLiteral("%prevcolumnname%"))) {
        QString previous = QStringLiteral("FIRST");
        // The column at position 2 gives AFTER and the quoted name of the column at position 1.
        // The first column, or one without a table, gives FIRST.
        if (table && position > 0)
            previous = QStringLiteral("AFTER ") + table->GetAttribute(position - 1)->GetQuotedQualifiedName();
        t.Fill(QStringLiteral("%prevcolumnname%"), previous);
    }
    // Fills the parts of the type, such as "%length%"; the complete type text comes from the
    // column in the next step. A column without a type leaves the parts unfilled.
    DoFillDataType(t, column->GetDataType());
    t.Fill(QStringLiteral("%datatype%"), column->GetScriptDataTypeText());
    FillNameForms(t, QStringLiteral("domain"), column->GetDomain());
    // A column constraint not made holds no value and is not in use: it
    // fills nothing and needs no generation state.
    TBRNConstraint* defaultCon = column->DefaultConIfMade();
    TBRNConstraint* checkCon = column->CheckConIfMade();
    TBRNConstraint* notNullCon = column->NotNullConIfMade();
    if (t.Has(QStringLiteral("%defaultvalue%"))) {
        t.Fill(QStringLiteral("%defaultvalue%"), defaultCon ? defaultCon->GetTargetExpression() : QString());
        // Having written the default here, the column marks it as generated. A
        // "%defaultconstraint%" in the same template then comes out empty, so the default appears
        // once.
        if (defaultCon)
            defaultCon->GenerationState = gsGenerated;
    }
    if (t.Has(QStringLiteral("%check%"))) {
        t.Fill(QStringLiteral("%check%"), checkCon ? checkCon->GetTargetExpression() : QString());
        // The same guard as for the default: an expression written through "%check%" is not
        // repeated through "%checkconstraint%".
        if (checkCon)
            checkCon->GenerationState = gsGenerated;
    }
    // The constraint is marked only when its placeholder is present, and the test has to come
    // before the fill below, which uses the placeholder up.
    if (t.Has(QStringLiteral("%notnull%")) && notNullCon)
        notNullCon->GenerationState = gsGenerated;
    // The column itself decides, not the constraint object, so NOT NULL is written even where no
    // such object was made. A nullable column gives its own NullText.
    t.Fill(QStringLiteral("%notnull%"),
           column->IsNotNull() ? QStringLiteral("NOT NULL") : column->NullText);
    if (t.Has(QStringLiteral("%sqliteautoincpk%"))) {
        QString value;
        // The clause stands within one column's definition and can declare only that column, so a
        // key of two or more columns is left to the table's constraints.
        if (table && column->IsAutoNumber() && column->IsPrimaryKey()
            && table->PrimaryKey->AttributeIDs.size() == 1) {
            value = QStringLiteral("PRIMARY KEY AUTOINCREMENT");
            // Tells the later fill of "%pkconstraint%" that the key is already declared.
            table->PrimaryKey->GenerationState = gsGenerated;
        }
        t.Fill(QStringLiteral("%sqliteautoincpk%"), value);
    }
    t.Fill(QStringLiteral("%db2autoinc%"),
           column->IsAutoNumber()
                               ? QStringLiteral("generated always as identity (start with 0, increment by 1, no cache)")
                               : QString());

    // Ties each inline placeholder to its constraint and to the settings field with its template.
    // A further kind of inline constraint needs just one more row.
    const struct {
        const char* placeholder;
        TBRNConstraint* constraint;
        QString TBRNDatabaseSettings::*templ;
    } inlineConstraints[] = {
        {"%defaultconstraint%", defaultCon, &TBRNDatabaseSettings::SQLCreateDefaultConstraint},
        {"%notnullconstraint%", notNullCon, &TBRNDatabaseSettings::SQLCreateNotNullConstraint},
        {"%checkconstraint%", checkCon, &TBRNDatabaseSettings::SQLCreateCheckConstraint},
    };
    // A column's own constraint is among its table's constraints in use when
    // it is in use itself; it names its column as the table's gathering does.
    // (Gathering the whole table for every column made a wide table's create
    // statement quadratic.)
    for (const auto& c : inlineConstraints) {
        const QLatin1StringView placeholder(c.placeholder);
        const bool inUse = table && c.constraint && c.constraint->IsInUse();
        if (inUse) {
            // The list is replaced rather than extended, so filling the same column again does not
            // name it twice. It must be right before the fill, since the constraint's column list
            // is made from it.
            c.constraint->AttributeIDs.clear();
            c.constraint->AttributeIDs.append(column->ID);
        }
        // A constraint not in use empties its placeholder. One in use but already written gives ""
        // through FillConstraintTemplateOnce, so both ways the group vanishes.
        if (!inUse)
            t.Fill(placeholder, QString());
        else if (t.Has(placeholder))
            t.Fill(placeholder, FillConstraintTemplateOnce(c.constraint, SubTemplate(c.templ)));
    }
}

QString TBRNTemplateFiller::FillColumnTemplate(TBRNAttribute* column, const QString& templ)
{
    const QString prepared = PrepareTemplate(templ);
    if (prepared.isEmpty())
        return QString();
    TBRNTemplateText t(prepared);
    if (column)
        DoFillColumn(column, t);
    return Finish(t);
}

// ---------------------------------------------------------------------------
// Constraints

void TBRNTemplateFiller::DoFillConstraint(TBRNConstraint* constraint, TBRNTemplateText& t)
{
    FillNameForms(t, QStringLiteral("constraint"), constraint);
    if (OldDictionary && t.Has(QStringLiteral("%oldconstraintname%"))) {
        const auto* old = dynamic_cast<const TBRNDatabaseObject*>(FindOldCounterpart(constraint));
        // An unnamed old constraint counts as having no old name.
        t.Fill(QStringLiteral("%oldconstraintname%"),
           old && !old->GetName().isEmpty() ? old->GetQuotedQualifiedName() : QString());
    }
    const TBRNEntity* table = constraint->GetEntity();
    FillNameForms(t, QStringLiteral("table"), table);
    // In a constraint statement the "old" table forms take the present table, unlike in
    // DoFillTable, where they come from the old dictionary.
    FillNameForms(t, QStringLiteral("table"), table, QStringLiteral("old"));
    t.FillWith(u"%constraint%", [&] {
        // A check is written as the expression for the target database; the other types give their
        // stored value.
        return constraint->ConstraintType == ctCheck ? constraint->GetTargetExpression() : constraint->Value;
    });

    TBRNNamedObject* relationship = constraint->GetOwnerRelationship();
    const auto* relationshipLink = dynamic_cast<const IBRNDictionaryRelationship*>(relationship);
    // Only a constraint owned by a relationship has a parent table. For the others the parent
    // stays null, and the parent names and columns below become empty.
    const auto* parent = relationshipLink ? dynamic_cast<const TBRNEntity*>(relationshipLink->GetParentEntity()) : nullptr;
    FillNameForms(t, QStringLiteral("table"), parent, QStringLiteral("parent"));
    t.FillWith(u"%parentcolumns%", [&] {
        QStringList parentColumns;
        if (const auto* keys = dynamic_cast<const IBRNRelationshipKeys*>(relationship); keys && parent) {
            // The parent's columns follow the order of the key pairs. A pair whose key the parent
            // does not hold is left out of the list.
            for (int i = 0; i < keys->GetKeyPairCount(); ++i)
                if (const TBRNAttribute* column = parent->FindAttributeByID(keys->GetPairKeyID(i)))
                    parentColumns.append(column->GetQuotedQualifiedName());
        }
        return parentColumns.join(u',');
    });
    int deleteRule = 0;
    int updateRule = 0;
    if (const auto* rel = dynamic_cast<const TBRNRelationship*>(relationship)) {
        // A TBRNRelationship holds its rules as numbers, so no text has to be read back.
        deleteRule = rel->DeleteRule;
        updateRule = rel->UpdateRule;
    } else if (relationship) {
        // Another relationship class shows its rules by name.
        deleteRule = tfill_RuleNumber(relationship->GetPropertyValue(QStringLiteral("deleterule")));
        updateRule = tfill_RuleNumber(relationship->GetPropertyValue(QStringLiteral("updaterule")));
    }
    // Without a relationship the rules are empty, and the same text results from rule 0.
    t.Fill(QStringLiteral("%deleterule%"), relationship ? GetDeleteRuleText(deleteRule) : QString());
    t.Fill(QStringLiteral("%updaterule%"), relationship ? GetUpdateRuleText(updateRule) : QString());

    // Three placeholders take this list, "%constraintcolumn%", "%constraintcolumns%" and
    // "%childcolumns%"; it is made at the first use and kept for the others.
    std::optional<QString> columnList;
    auto columns = [&]() -> QString {
        if (!columnList)
            columnList = constraint->GetQuotedColumnList();
        return *columnList;
    };
    t.FillWith(u"%constraintcolumn%", columns);
    t.FillWith(u"%constraintcolumns%", columns);
    t.Fill(QStringLiteral("%constraintoptions%"), constraint->ConstraintOptions);
    t.FillWith(u"%defaultvalue%", [&] { return constraint->GetTargetExpression(); });
    t.Fill(QStringLiteral("%pkclustering%"), constraint->PKClustering);
    t.Fill(QStringLiteral("%notnull%"), QStringLiteral("NOT NULL"));
    if (t.Has(QStringLiteral("%columndatatype%"))) {
        // Only a constraint whose owner is a column has a column type to name; for the rest the
        // text is empty.
        const auto* column = dynamic_cast<const TBRNAttribute*>(constraint->Owner);
        t.Fill(QStringLiteral("%columndatatype%"),
           column && column->GetDataType() ? column->GetDataType()->GetPhysicalText() : QString());
    }
    t.FillWith(u"%childcolumns%", columns);
    // The constraint's own table is the child side of the relationship, so both sets of names come
    // from one object.
    FillNameForms(t, QStringLiteral("table"), table, QStringLiteral("child"));
}

QString TBRNTemplateFiller::FillConstraintTemplate(TBRNConstraint* constraint, const QString& templ)
{
    const QString prepared = PrepareTemplate(templ);
    if (prepared.isEmpty())
        return QString();
    TBRNTemplateText t(prepared);
    if (constraint)
        DoFillConstraint(constraint, t);
    return Finish(t);
}

QString TBRNTemplateFiller::FillConstraintTemplateOnce(TBRNConstraint* constraint, const QString& templ)
{
    // A constraint already written gives "", which BuildTableConstraints reads as no item and the
    // other callers as an empty placeholder.
    if (!constraint || constraint->GenerationState == gsGenerated)
        return QString();
    const QString result = FillConstraintTemplate(constraint, templ);
    // With an empty template nothing was written, so the constraint stays open for another
    // statement. The test looks at the template and not at the result: a starred template that
    // SkipDisabled suppresses also counts as done.
    if (!templ.isEmpty())
        constraint->GenerationState = gsGenerated;
    return result;
}

// ---------------------------------------------------------------------------
// Indexes

void TBRNTemplateFiller::DoFillIndex(TBRNIndex* index, TBRNTemplateText& t)
{
    if (t.Has(QStringLiteral("%indexcomment%"))) {
        t.Fill(QStringLiteral("%indexcomment%"), QuotedComment(index->Comment));
        index->CommentState = csCommentGenerated;
    }
    FillNameForms(t, QStringLiteral("index"), index);
    // The old name is that of the index passed in, with no lookup in the old dictionary, so a
    // caller that wants the former name passes the former index.
    t.Fill(QStringLiteral("%oldindexname%"), index->GetQuotedQualifiedName());
    const TBRNEntity* table = index->GetEntity();
    FillNameForms(t, QStringLiteral("table"), table);
    t.Fill(QStringLiteral("%indexsortoption%"), index->SortOption);
    t.Fill(QStringLiteral("%indextype%"), index->IndexType);
    t.Fill(QStringLiteral("%indexcompression%"), index->Compression);
    t.Fill(QStringLiteral("%indexclustering%"), index->Clustering);
    t.Fill(QStringLiteral("%indexcase%"), index->CaseOption);
    // COMPUTED BY is the wording of InterBase and Firebird for an index on an expression; an index
    // on plain columns gives an empty text.
    t.Fill(QStringLiteral("%ibfbidxprefix%"),
           index->HasExpressionColumn() ? QStringLiteral("COMPUTED BY") : QString());
    // This first fill puts the list built from the column template into the statement. It has to
    // come before the options are spliced, because a "%indexcolumns%" that arrives with them is
    // meant for the plain list further down.
    t.Fill(QStringLiteral("%indexcolumns%"), BuildIndexColumns(index));
    if (t.HasAnyCase(u"%indexoptions%"))
        t.SpliceCode(QStringLiteral("%indexoptions%"), index->IndexOptions, CodeQuoting());
    // Options may bring "%indexcolumns%" in again: they get the plain list.
    const QString begin = SubTemplate(&TBRNDatabaseSettings::DELIMITERDDLBEGIN);
    const QString end = SubTemplate(&TBRNDatabaseSettings::DELIMITERDDLEND);
    t.FillWith(u"%indexcolumns%", [&] { return index->GetColumnList(begin, end); });
    // Here the schema is delimited, while table and column templates get it bare under the same
    // placeholder.
    t.Fill(QStringLiteral("%tableschema%"),
           table && !table->SchemaName.isEmpty() ? QuoteIdentifier(table->SchemaName, begin, end) : QString());
}

QString TBRNTemplateFiller::FillIndexTemplate(TBRNIndex* index, const QString& templ)
{
    const QString prepared = PrepareTemplate(templ);
    if (prepared.isEmpty())
        return QString();
    TBRNTemplateText t(prepared);
    if (index)
        DoFillIndex(index, t);
    return Finish(t);
}

QString TBRNTemplateFiller::FillIndexTemplateAndMark(TBRNIndex* index, const QString& templ)
{
    const QString result = FillIndexTemplate(index, templ);
    // Only marks; nothing here asks whether the index was written before, so a second call gives
    // the statement again. This differs from FillConstraintTemplateOnce.
    if (index && !templ.isEmpty())
        index->GenerationState = gsGenerated;
    return result;
}

QString TBRNTemplateFiller::FillIndexColumnTemplate(TBRNIndex* index, TBRNIndexColumn* column, const QString& templ)
{
    const QString prepared = PrepareTemplate(templ);
    if (prepared.isEmpty())
        return QString();
    TBRNTemplateText t(prepared);
    FillNameForms(t, QStringLiteral("index"), index);
    // Without a column its placeholders stay unfilled, though the names of the index and its sort
    // option are still put in.
    if (column) {
        const QString quoted = column->GetQuotedQualifiedName();
        t.Fill(QStringLiteral("%indexcolumnname%"), quoted);
        t.Fill(QStringLiteral("%indexcolumn%"), quoted);
        t.Fill(QStringLiteral("%indexcolumn_nonfixed%"), column->GetName());
        // The sort option of the single column; "%indexsortoption%" below is the one of the whole
        // index.
        t.Fill(QStringLiteral("%indexcolumnsortoption%"), column->SortOption);
    }
    t.Fill(QStringLiteral("%indexsortoption%"), index ? index->SortOption : QString());
    return Finish(t);
}

QString TBRNTemplateFiller::BuildIndexColumns(TBRNIndex* index)
{
    const QString templ = SubTemplate(&TBRNDatabaseSettings::SQLIndexColumn);
    QString result;
    // One item and one comma per column, in index order, with the last comma dropped; an index
    // without columns gives "".
    for (int i = 0; i < index->ColumnCount(); ++i)
        result += FillIndexColumnTemplate(index, index->GetColumn(i), templ) + u',';
    return tfill_DropLast(result);
}

// ---------------------------------------------------------------------------
// Domains

namespace {

// A text placed inside a '...' literal by the filler itself.
QString tfill_InLiteral(const QString& text)
{
    QString result = text;
    // Doubling keeps the quote inside the literal: O'x is written as O''x. It is applied to the
    // parts, before the surrounding quotes are added, which must stay single.
    result.replace(QLatin1String("'"), QLatin1String("''"));
    return result;
}

} // namespace

void TBRNTemplateFiller::DoFillDomain(TBRNDomain* domain, TBRNTemplateText& t)
{
    if (t.Has(QStringLiteral("%domaincomment%"))) {
        t.Fill(QStringLiteral("%domaincomment%"), QuotedComment(domain->Comment));
        domain->CommentState = csCommentGenerated;
    }
    FillNameForms(t, QStringLiteral("domain"), domain);
    t.Fill(QStringLiteral("%domainname_nonfixed%"), domain->GetName());
    // As for tables, the old domain is looked up only when one of its names is asked for, and a
    // missing counterpart gives empty names.
    if (OldDictionary
        && tfill_AnyPresent(t, {"%oldquotedqualifieddomainname%", "%oldnonquotedqualifieddomainname%",
                                   "%oldquotedsimpledomainname%", "%oldnonquotedsimpledomainname%",
                                   "%olddomainname%"})) {
        const auto* old = dynamic_cast<const TBRNDatabaseObject*>(FindOldCounterpart(domain));
        FillNameForms(t, QStringLiteral("domain"), old, QStringLiteral("old"));
    }

    // The bare name is the stem for the names of the rule and the default made below, to which
    // "_RULE" and "_DFT" are added.
    const QString name = domain->GetName();
    const QString qualified = domain->GetUnquotedQualifiedName();
    // An empty check is settled first, so the constraint is asked for its expression only when
    // there is one. The empty text then switches off the rule statements below.
    const QString check = domain->GetCheck().isEmpty() ? QString() : domain->CheckConstraint->GetTargetExpression();
    const QString defaultValue =
        domain->GetDefault().isEmpty() ? QString() : domain->DefaultConstraint->GetTargetExpression();
    const QString physical = domain->DataType ? domain->DataType->GetPhysicalText() : QString();

    // The SQL Server statements. Texts the filler puts inside '...' have
    // their quotes doubled.
    if (t.Has(QStringLiteral("%mssqlrule%"))) {
        QString rule = check;
        // A rule of SQL Server tests a variable, so "VALUE > 0" for a domain qty gives "CREATE
        // RULE qty_RULE AS @value > 0".
        rule.replace(QLatin1String("value"), QLatin1String("@value"), Qt::CaseInsensitive);
        t.Fill(QStringLiteral("%mssqlrule%"),
           check.isEmpty() ? QString()
                                               : QStringLiteral("CREATE RULE ") + name + QStringLiteral("_RULE AS ")
                                                     + rule);
    }
    // Drop and bind must build the very name that CREATE RULE used, so the suffix has to be
    // changed in all of them together. The same holds for "_DFT" and the defaults.
    if (t.Has(QStringLiteral("%mssqldroprule%")))
        t.Fill(QStringLiteral("%mssqldroprule%"),
           check.isEmpty() ? QString() : QStringLiteral("DROP RULE ") + name + QStringLiteral("_RULE"));
    if (t.Has(QStringLiteral("%mssqldefault%")))
        t.Fill(QStringLiteral("%mssqldefault%"),
           defaultValue.isEmpty() ? QString()
                                                      : QStringLiteral("CREATE DEFAULT ") + name
                                                            + QStringLiteral("_DFT AS ") + defaultValue);
    if (t.Has(QStringLiteral("%mssqldropdefault%")))
        t.Fill(QStringLiteral("%mssqldropdefault%"),
           defaultValue.isEmpty() ? QString()
                                                      : QStringLiteral("DROP DEFAULT ") + name + QStringLiteral("_DFT"));
    if (t.Has(QStringLiteral("%mssqladdtype%"))) {
        // A type with brackets must be passed as a string: varchar(20) gives "EXEC sp_addtype qty,
        // 'varchar(20)','NULL'", whereas int goes in without quotes.
        const QString addType = physical.contains(u'(')
                                    ? QStringLiteral("EXEC sp_addtype ") + name + QStringLiteral(", '")
                                          + tfill_InLiteral(physical) + QStringLiteral("','NULL'")
                                    : QStringLiteral("EXEC sp_addtype ") + name + QStringLiteral(", ") + physical
                                          + QStringLiteral(",'NULL'");
        t.Fill(QStringLiteral("%mssqladdtype%"), addType);
    }
    if (t.Has(QStringLiteral("%mssqldroptype%")))
        t.Fill(QStringLiteral("%mssqldroptype%"), QStringLiteral("EXEC sp_droptype ") + name);
    if (t.Has(QStringLiteral("%mssqlbindrule%")))
        t.Fill(QStringLiteral("%mssqlbindrule%"),
           check.isEmpty() ? QString()
                                               : QStringLiteral("EXEC sp_bindrule '") + tfill_InLiteral(name)
                                                     + QStringLiteral("_RULE', '") + tfill_InLiteral(qualified)
                                                     + u'\'');
    if (t.Has(QStringLiteral("%mssqlunbindrule%")))
        t.Fill(QStringLiteral("%mssqlunbindrule%"),
           check.isEmpty() ? QString() : QStringLiteral("EXEC sp_unbindrule ") + qualified);
    if (t.Has(QStringLiteral("%mssqlbindefault%")))
        t.Fill(QStringLiteral("%mssqlbindefault%"),
           defaultValue.isEmpty() ? QString()
                                                      : QStringLiteral("EXEC sp_bindefault '") + tfill_InLiteral(name)
                                                            + QStringLiteral("_DFT', '") + tfill_InLiteral(qualified)
                                                            + u'\'');
    if (t.Has(QStringLiteral("%mssqlunbindefault%")))
        t.Fill(QStringLiteral("%mssqlunbindefault%"),
           defaultValue.isEmpty() ? QString() : QStringLiteral("EXEC sp_unbindefault ") + qualified);

    DoFillDataType(t, domain->DataType.get());
    t.Fill(QStringLiteral("%datatype%"), physical);
    t.Fill(QStringLiteral("%defaultvalue%"), defaultValue);
    // In a domain template this placeholder is the bare check expression, not a filled constraint
    // template as it is for a column.
    t.Fill(QStringLiteral("%checkconstraint%"), check);
    // The check as the database holds it, to drop it: its own name, else the
    // name the server gave it (the domain's name and "_check"), delimited.
    if (t.Has(QStringLiteral("%dropcheckconstraintname%"))) {
        const auto* old = dynamic_cast<const TBRNDomain*>(FindOldCounterpart(domain));
        // The statement runs against the database as it stands, so the old domain's check is the
        // one to drop; the present domain serves when there is no counterpart.
        const TBRNDomain* held = old ? old : domain;
        // Read without a test for null, so a domain is expected to hold a constraint object even
        // when it has no check.
        const QString own = held->CheckConstraint->GetName();
        t.Fill(QStringLiteral("%dropcheckconstraintname%"),
               !own.isEmpty() ? held->CheckConstraint->GetQuotedName()
               : DatabaseSettings
                   ? DatabaseSettings->QuoteDDLIdentifier(held->GetUnquotedName() + QStringLiteral("_check"))
                   : held->GetUnquotedName() + QStringLiteral("_check"));
    }
    // The check's own name, delimited; "" without a check or a name.
    if (t.Has(QStringLiteral("%checkconstraintname%"))) {
        // No name is made up here, unlike for the drop: an unnamed check lets the group with its
        // name vanish.
        const QString checkName = check.isEmpty() ? QString() : domain->CheckConstraint->GetName();
        t.Fill(QStringLiteral("%checkconstraintname%"),
               checkName.isEmpty() ? QString() : domain->CheckConstraint->GetQuotedName());
    }
    t.Fill(QStringLiteral("%collate%"), domain->Collate);
}

QString TBRNTemplateFiller::FillDomainTemplate(TBRNDomain* domain, const QString& templ)
{
    const QString prepared = PrepareTemplate(templ);
    if (prepared.isEmpty())
        return QString();
    TBRNTemplateText t(prepared);
    // Without a domain the template still gets its terminator, as in the other fill methods.
    if (domain)
        DoFillDomain(domain, t);
    return Finish(t);
}
