#include "dbms/BRNTemplateFiller.h"

#include "dbms/SQLTextUtils.h"
#include "foundation/StringUtils.h"
#include "model/BRNDatabaseSettings.h"
#include "model/zDataDictionary.h"
#include "model/TableModelLinks.h"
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

namespace {

// Stands before the closing "%" of a placeholder that the template writes
// inside a '...' literal. A private-use character: it never occurs in SQL
// text, and DecodeTemplateText removes what is left of it.
const QChar tfill_QuotedMark(0xE000);

QString tfill_MarkedForm(const QString& placeholder)
{
    if (placeholder.size() < 2 || !placeholder.endsWith(u'%'))
        return QString();
    return placeholder.chopped(1) + tfill_QuotedMark + u'%';
}

bool tfill_IsNameChar(QChar ch)
{
    return (ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z') || (ch >= u'0' && ch <= u'9') || ch == u'_';
}

// Marks the placeholders that stand inside a '...' literal of the template.
QString tfill_MarkQuotedPlaceholders(const QString& templ)
{
    if (!templ.contains(u'\''))
        return templ;
    QString result;
    result.reserve(templ.size() + 8);
    bool inQuote = false;
    qsizetype i = 0;
    while (i < templ.size()) {
        const QChar ch = templ.at(i);
        if (ch == u'\'') {
            inQuote = !inQuote;
            result += ch;
            ++i;
            continue;
        }
        if (ch == u'%') {
            qsizetype j = i + 1;
            while (j < templ.size() && tfill_IsNameChar(templ.at(j)))
                ++j;
            if (j > i + 1 && j < templ.size() && templ.at(j) == u'%') {
                result += templ.mid(i, j - i);
                if (inQuote)
                    result += tfill_QuotedMark;
                result += u'%';
                i = j + 1;
                continue;
            }
        }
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
    const QString trimmed = value.trimmed();
    if (trimmed.isEmpty() || UpperAZ(value) == noWord)
        return noWord;
    return word + u' ' + value;
}

QString tfill_OraCache(const TBRNSequence* sequence)
{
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
    QString result = text;
    result.replace(u'{', QLatin1String("<#"));
    result.replace(u'}', QLatin1String("#>"));
    return result;
}

QString EscapeTemplateValue(const QString& text)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (ch == u'\r') {
            if (i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            result += u' ';
        } else if (ch == u'\n') {
            result += u' ';
        } else {
            result += ch;
        }
    }
    return EscapeTemplateBraces(result);
}

QString GetDeleteRuleText(int rule)
{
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
    const QString upper = UpperAZ(statement);
    const qsizetype p = upper.indexOf(QLatin1String("INTO "));
    if (p < 0)
        return QString();
    QString collected;
    for (qsizetype i = p + 5; i < statement.size(); ++i) {
        const QChar ch = statement.at(i);
        if (ch == u'(')
            break;
        collected += ch;
        // "INTO name SELECT ...": the name ends before the SELECT, whatever
        // blank, tab or line break stands before that word.
        if (collected.size() >= 7 && UpperAZ(collected.right(6)) == QLatin1String("SELECT")) {
            const QChar before = collected.at(collected.size() - 7);
            if (before == u' ' || before == u'\t' || before == u'\r' || before == u'\n') {
                collected.chop(7);
                break;
            }
        }
    }
    return collected.trimmed();
}

QString FormatFramedComment(const QString& text, const QString& beginMark, const QString& endMark)
{
    if (text.trimmed().isEmpty())
        return QString();
    static const QString crlf = QStringLiteral("\r\n");
    const QString rule = QString(70, u'-');
    QString result = crlf + beginMark + u' ' + rule + u' ' + endMark + crlf;
    for (const QString& line : TextToLines(text))
        result += beginMark + u' ' + PadRight(line, u' ', 70) + u' ' + endMark + crlf;
    result += beginMark + u' ' + rule + u' ' + endMark;
    return result;
}

QString FormatLineComment(const QString& text, const QString& beginMark, const QString& endMark)
{
    if (text.trimmed().isEmpty())
        return QString();
    return QStringLiteral("\r\n") + beginMark + u' ' + text + u' ' + endMark;
}

// ---------------------------------------------------------------------------
// TBRNTemplateFiller: steps of a fill

TBRNTemplateFiller::TBRNTemplateFiller() = default;
TBRNTemplateFiller::~TBRNTemplateFiller() = default;

QString TBRNTemplateFiller::PrepareTemplate(const QString& templ) const
{
    QString text = templ;
    if (text.startsWith(u'*')) {
        if (SkipDisabled)
            return QString();
        text.remove(0, 1);
    }
    return tfill_MarkQuotedPlaceholders(text);
}

QString TBRNTemplateFiller::DecodeTemplateText(const QString& text)
{
    QString result = text;
    result.remove(tfill_QuotedMark);
    result.replace(QLatin1String("#13#10"), QLatin1String("\r\n"));
    result.replace(QLatin1String("<#"), QLatin1String("{"));
    result.replace(QLatin1String("#>"), QLatin1String("}"));
    return result;
}

QString TBRNTemplateFiller::FillPlaceholder(const QString& text, const QString& placeholder, const QString& value)
{
    if (placeholder.isEmpty())
        return text;
    const QString upperText = UpperAZ(text);
    const QString upperPlain = UpperAZ(placeholder);
    const QString upperMarked = UpperAZ(tfill_MarkedForm(placeholder));
    QString quotedValue = value;
    quotedValue.replace(QLatin1String("'"), QLatin1String("''"));

    QString result;
    qsizetype firstValue = -1;
    qsizetype from = 0;
    for (;;) {
        const qsizetype plain = upperText.indexOf(upperPlain, from);
        const qsizetype marked = upperMarked.isEmpty() ? -1 : upperText.indexOf(upperMarked, from);
        if (plain < 0 && marked < 0)
            break;
        const bool isMarked = marked >= 0 && (plain < 0 || marked < plain);
        const qsizetype at = isMarked ? marked : plain;
        result += QStringView(text).mid(from, at - from);
        if (firstValue < 0)
            firstValue = result.size();
        result += isMarked ? quotedValue : value;
        from = at + (isMarked ? upperMarked.size() : upperPlain.size());
    }
    if (firstValue < 0)
        return text;
    result += QStringView(text).mid(from);

    // The optional group around the first occurrence: back to a "{" with no
    // "}" before it, on (over the value) to a "}" with no "{" before it.
    qsizetype groupStart = -1;
    for (qsizetype i = firstValue - 1; i >= 0; --i) {
        if (result.at(i) == u'}')
            break;
        if (result.at(i) == u'{') {
            groupStart = i;
            break;
        }
    }
    if (groupStart < 0)
        return result;
    qsizetype groupEnd = -1;
    for (qsizetype i = firstValue; i < result.size(); ++i) {
        if (result.at(i) == u'{')
            break;
        if (result.at(i) == u'}') {
            groupEnd = i;
            break;
        }
    }
    if (groupEnd < 0)
        return result;
    if (value.isEmpty()) {
        result.remove(groupStart, groupEnd - groupStart + 1);
    } else {
        result.remove(groupEnd, 1);
        result.remove(groupStart, 1);
    }
    return result;
}

bool TBRNTemplateFiller::HasPlaceholder(const QString& text, const QString& placeholder)
{
    if (placeholder.isEmpty())
        return false;
    return text.contains(placeholder, Qt::CaseSensitive)
        || text.contains(tfill_MarkedForm(placeholder), Qt::CaseSensitive);
}

QString TBRNTemplateFiller::FillNameForms(const QString& text, const QString& word, const TBRNDatabaseObject* object,
                                          const QString& prefix)
{
    // An object without a name (a constraint whose type the target does not
    // name) has empty forms, so that their groups vanish.
    if (object && object->GetName().isEmpty())
        object = nullptr;
    const QString quotedQualified = object ? object->GetQuotedQualifiedName() : QString();
    QString result = text;
    result = FillPlaceholder(result, u'%' + prefix + QLatin1String("quotedqualified") + word + QLatin1String("name%"),
                             quotedQualified);
    result = FillPlaceholder(result,
                             u'%' + prefix + QLatin1String("nonquotedqualified") + word + QLatin1String("name%"),
                             object ? object->GetUnquotedQualifiedName() : QString());
    result = FillPlaceholder(result, u'%' + prefix + QLatin1String("quotedsimple") + word + QLatin1String("name%"),
                             object ? object->GetQuotedName() : QString());
    result = FillPlaceholder(result,
                             u'%' + prefix + QLatin1String("nonquotedsimple") + word + QLatin1String("name%"),
                             object ? object->GetUnquotedName() : QString());
    result = FillPlaceholder(result, u'%' + prefix + word + QLatin1String("name%"), quotedQualified);
    return result;
}

QString TBRNTemplateFiller::FillTerminator(const QString& text) const
{
    return FillPlaceholder(text, QStringLiteral("%terminator%"),
                           DatabaseSettings ? DatabaseSettings->TERMINATOR : QString());
}

QString TBRNTemplateFiller::QuotedComment(const QString& comment) const
{
    const QString literal = DatabaseSettings ? DatabaseSettings->QuoteStringLiteral(comment, false) : comment;
    return EscapeTemplateValue(literal);
}

TBRNNamedObject* TBRNTemplateFiller::FindOldCounterpart(const TBRNNamedObject* object) const
{
    return OldDictionary && object ? OldDictionary->FindCounterpart(object) : nullptr;
}

// ---------------------------------------------------------------------------
// Data types

QString TBRNTemplateFiller::FillDataTypePlaceholders(const TBRNDataType* dataType, const QString& text) const
{
    if (!dataType)
        return text;
    QString result = text;
    result = FillPlaceholder(result, QStringLiteral("%physicaldatatype%"), dataType->GetPhysicalName());
    result = FillPlaceholder(result, QStringLiteral("%length%"), dataType->Length);
    result = FillPlaceholder(result, QStringLiteral("%precision%"), tfill_Number(dataType->Precision));
    result = FillPlaceholder(result, QStringLiteral("%items%"), dataType->Items);
    result = FillPlaceholder(result, QStringLiteral("%expression%"), dataType->Expression);
    result = FillPlaceholder(result, QStringLiteral("%characterset%"), dataType->CharacterSet);
    result = FillPlaceholder(result, QStringLiteral("%collation%"), dataType->Collation);
    result = FillPlaceholder(result, QStringLiteral("%subtype%"), dataType->SubType);
    result = FillPlaceholder(result, QStringLiteral("%segmentsize%"), dataType->SegmentSize);
    result = FillPlaceholder(result, QStringLiteral("%arrayoptions%"), dataType->ArrayOptions);
    result = FillPlaceholder(result, QStringLiteral("%unsigned%"),
                             dataType->Unsigned ? QStringLiteral("UNSIGNED") : QString());
    result = FillPlaceholder(result, QStringLiteral("%zerofill%"),
                             dataType->ZeroFill ? QStringLiteral("ZEROFILL") : QString());
    result = FillPlaceholder(result, QStringLiteral("%auto_increment%"),
                             dataType->AutoNumber ? QStringLiteral("AUTO_INCREMENT") : QString());
    result = FillPlaceholder(result, QStringLiteral("%autoincrement%"),
                             dataType->AutoNumber ? QStringLiteral("AUTOINCREMENT") : QString());
    return result;
}

// ---------------------------------------------------------------------------
// Views and procedures

QString TBRNTemplateFiller::FillViewTemplate(TBRNView* view, const QString& templ)
{
    QString text = PrepareTemplate(templ);
    if (text.isEmpty())
        return QString();
    if (!view)
        return DecodeTemplateText(FillTerminator(text));
    if (HasPlaceholder(text, QStringLiteral("%viewcomment%"))) {
        text = FillPlaceholder(text, QStringLiteral("%viewcomment%"), QuotedComment(view->Comment));
        view->CommentState = csCommentGenerated;
    }
    // Code is escaped so that braces in it (ODBC escapes, array literals)
    // are not read as groups; the decoding gives them back.
    text = FillPlaceholder(text, QStringLiteral("%viewcode%"), EscapeTemplateBraces(view->GetCode()));
    text = FillNameForms(text, QStringLiteral("view"), view);
    return DecodeTemplateText(FillTerminator(text));
}

QString TBRNTemplateFiller::FillProcedureTemplate(TBRNProcedure* procedure, const QString& templ)
{
    QString text = PrepareTemplate(templ);
    if (text.isEmpty())
        return QString();
    if (!procedure)
        return DecodeTemplateText(FillTerminator(text));
    if (HasPlaceholder(text, QStringLiteral("%proccomment%"))) {
        text = FillPlaceholder(text, QStringLiteral("%proccomment%"), QuotedComment(procedure->Comment));
        procedure->CommentState = csCommentGenerated;
    }
    const QString code = procedure->GetCode();
    const qsizetype open = code.indexOf(u'(');
    const qsizetype close = code.indexOf(u')');
    if (open >= 0 && close >= 0) {
        const QString params = close > open ? code.mid(open + 1, close - open - 1) : QString();
        text = FillPlaceholder(text, QStringLiteral("%procparams%"), EscapeTemplateBraces(params));
    }
    text = FillPlaceholder(text, QStringLiteral("%proccode%"), EscapeTemplateBraces(code));
    text = FillNameForms(text, QStringLiteral("proc"), procedure);
    text = FillTerminator(text);

    if (UpperAZ(text).startsWith(QLatin1String("DROP PROCEDURE"))) {
        const QString upperCode = UpperAZ(code);
        bool isFunction = upperCode.contains(QLatin1String("CREATE FUNCTION %"));
        if (!isFunction) {
            QStringList tokens;
            TokenizeSQL(code, tokens);
            int k = IndexOfToken(tokens, QStringLiteral("REPLACE"));
            if (k < 0)
                k = IndexOfToken(tokens, QStringLiteral("CREATE"));
            const QString token = k >= 0 ? GetNextToken(tokens, k)
                                         : (FirstTokenIndex(tokens) >= 0 ? tokens.at(FirstTokenIndex(tokens))
                                                                          : QString());
            isFunction = UpperAZ(token) == QLatin1String("FUNCTION");
        }
        if (isFunction)
            text.replace(QLatin1String("DROP PROCEDURE"), QLatin1String("DROP FUNCTION"), Qt::CaseInsensitive);
    }
    return DecodeTemplateText(text);
}

// ---------------------------------------------------------------------------
// Triggers

QString TBRNTemplateFiller::FillTriggerTemplate(TBRNTrigger* trigger, const QString& templ)
{
    QString text = PrepareTemplate(templ);
    if (text.isEmpty())
        return QString();
    if (!trigger)
        return DecodeTemplateText(FillTerminator(text));
    const TBRNObjectWithConnections* table = trigger->GetEntity();
    text = FillPlaceholder(text, QStringLiteral("%triggercode%"), EscapeTemplateBraces(trigger->GetCode()));
    text = FillPlaceholder(text, QStringLiteral("%quotedqualifiedtriggername%"), trigger->GetQuotedQualifiedName());
    text = FillPlaceholder(text, QStringLiteral("%nonquotedqualifiedtriggername%"),
                           trigger->GetUnquotedQualifiedName());
    text = FillPlaceholder(text, QStringLiteral("%quotedsimpletriggername%"), trigger->GetQuotedName());
    text = FillPlaceholder(text, QStringLiteral("%nonquotedsimpletriggername%"), trigger->GetUnquotedName());
    QString triggerName = trigger->GetQuotedName();
    const TBRNDatabaseSettings* settings = DatabaseSettings ? DatabaseSettings : trigger->GetDatabaseSettings();
    // PostgreSQL names a trigger within its table and refuses a schema before it.
    const bool tableScoped =
        settings && settings->drivername.compare(QLatin1String("postgresql"), Qt::CaseInsensitive) == 0;
    if (table && !table->SchemaName.isEmpty() && !tableScoped) {
        const QString qualified = table->SchemaName + u'.' + triggerName;
        triggerName = settings ? settings->QuoteDDLName(qualified) : qualified;
    }
    text = FillPlaceholder(text, QStringLiteral("%triggername%"), triggerName);
    text = FillPlaceholder(text, QStringLiteral("%tableschema%"), table ? table->SchemaName : QString());
    text = FillNameForms(text, QStringLiteral("table"), table);

    text = FillAutoNumberTrigger(trigger, text);
    return DecodeTemplateText(FillTerminator(text));
}

QString TBRNTemplateFiller::FillAutoNumberTrigger(TBRNTrigger* trigger, const QString& text)
{
    TBRNNamedObject* numbered = trigger->GetAutoNumberAttribute();
    if (!numbered)
        return text;
    QString result = text;
    if (auto* column = dynamic_cast<TBRNAttribute*>(numbered))
        result = DoFillColumn(column, result);
    if (auto* sequence = dynamic_cast<TBRNSequence*>(trigger->GetAutoNumberSequence()))
        result = DoFillSequence(sequence, result);
    return result;
}

// ---------------------------------------------------------------------------
// Sequences

QString TBRNTemplateFiller::DoFillSequence(TBRNSequence* sequence, const QString& templ)
{
    QString text = templ;
    if (HasPlaceholder(text, QStringLiteral("%seqcomment%"))) {
        text = FillPlaceholder(text, QStringLiteral("%seqcomment%"), QuotedComment(sequence->Comment));
        sequence->CommentState = csCommentGenerated;
    }
    text = FillNameForms(text, QStringLiteral("seq"), sequence);
    text = FillPlaceholder(text, QStringLiteral("%seqseed%"), tfill_Number(sequence->Seed));
    text = FillPlaceholder(text, QStringLiteral("%seqincrement%"), tfill_Number(sequence->Increment));
    text = FillPlaceholder(text, QStringLiteral("%seqmin%"), sequence->Min);
    text = FillPlaceholder(text, QStringLiteral("%seqmax%"), sequence->Max);
    text = FillPlaceholder(text, QStringLiteral("%seqintegertype%"), sequence->IntegerType);
    if (HasPlaceholder(text, QStringLiteral("%oraseqmax%")))
        text = FillPlaceholder(text, QStringLiteral("%oraseqmax%"),
                               tfill_OraBound(sequence->Max, QStringLiteral("NOMAXVALUE"), QStringLiteral("MAXVALUE")));
    if (HasPlaceholder(text, QStringLiteral("%oraseqmin%")))
        text = FillPlaceholder(text, QStringLiteral("%oraseqmin%"),
                               tfill_OraBound(sequence->Min, QStringLiteral("NOMINVALUE"), QStringLiteral("MINVALUE")));
    if (HasPlaceholder(text, QStringLiteral("%oraseqcache%")))
        text = FillPlaceholder(text, QStringLiteral("%oraseqcache%"), tfill_OraCache(sequence));
    if (HasPlaceholder(text, QStringLiteral("%mssqlserverseqcache%")))
        text = FillPlaceholder(text, QStringLiteral("%mssqlserverseqcache%"), tfill_OraCache(sequence));
    text = FillPlaceholder(text, QStringLiteral("%seqcycle%"), sequence->Cycle);
    text = FillPlaceholder(text, QStringLiteral("%seqcache%"), sequence->Cache);
    text = FillPlaceholder(text, QStringLiteral("%seqcachecode%"), sequence->CacheCode);
    text = FillPlaceholder(text, QStringLiteral("%seqorder%"), sequence->Order);
    return text;
}

QString TBRNTemplateFiller::FillSequenceTemplate(TBRNSequence* sequence, const QString& templ)
{
    QString text = PrepareTemplate(templ);
    if (text.isEmpty())
        return QString();
    if (sequence)
        text = DoFillSequence(sequence, text);
    return DecodeTemplateText(FillTerminator(text));
}

// ---------------------------------------------------------------------------
// Tables

namespace {

QString tfill_SchemaOr(const TBRNDatabaseObject* object, const QString& fallback)
{
    return object && !object->SchemaName.isEmpty() ? object->SchemaName : fallback;
}

// Any of the placeholders present (exact test).
bool tfill_AnyPresent(const QString& text, std::initializer_list<const char*> placeholders)
{
    for (const char* placeholder : placeholders)
        if (TBRNTemplateFiller::HasPlaceholder(text, QString::fromLatin1(placeholder)))
            return true;
    return false;
}

// A rule as the relationship shows it: its display name or its number.
int tfill_RuleNumber(const QString& text)
{
    static const char* const names[] = {"None", "Restrict", "Cascade", "Set Null", "Set Default"};
    const QString trimmed = text.trimmed();
    for (int i = 0; i < 5; ++i)
        if (trimmed.compare(QLatin1String(names[i]), Qt::CaseInsensitive) == 0)
            return i;
    bool ok = false;
    const int value = trimmed.toInt(&ok);
    return ok ? value : 0;
}

// Removes the last character (the separator after the last item).
QString tfill_DropLast(const QString& text)
{
    return text.isEmpty() ? text : text.chopped(1);
}

} // namespace

QString TBRNTemplateFiller::SubTemplate(QString TBRNDatabaseSettings::*member) const
{
    return DatabaseSettings ? DatabaseSettings->*member : QString();
}

QString TBRNTemplateFiller::FillTableNameTemplate(const TBRNEntity* table, const QString& text) const
{
    QString result = FillNameForms(text, QStringLiteral("table"), table);
    return FillPlaceholder(result, QStringLiteral("%tablename_nonfixed%"), table ? table->GetName() : QString());
}

QString TBRNTemplateFiller::DoFillTable(TBRNEntity* table, const QString& templ)
{
    QString text = templ;
    if (HasPlaceholder(text, QStringLiteral("%tablecomment%"))) {
        text = FillPlaceholder(text, QStringLiteral("%tablecomment%"), QuotedComment(table->Comment.trimmed()));
        table->CommentState = csCommentGenerated;
    }
    text = FillTableNameTemplate(table, text);
    if (OldDictionary
        && tfill_AnyPresent(text, {"%oldquotedqualifiedtablename%", "%oldnonquotedqualifiedtablename%",
                                   "%oldquotedsimpletablename%", "%oldnonquotedsimpletablename%", "%oldtablename%",
                                   "%oldtablename_nonfixed%"})) {
        const auto* old = dynamic_cast<const TBRNDatabaseObject*>(FindOldCounterpart(table));
        text = FillNameForms(text, QStringLiteral("table"), old, QStringLiteral("old"));
        text = FillPlaceholder(text, QStringLiteral("%oldtablename_nonfixed%"), old ? old->GetName() : QString());
    }
    text = FillPlaceholder(text, QStringLiteral("%tableschema%"), tfill_SchemaOr(table, QString()));
    text = FillPlaceholder(text, QStringLiteral("%mssqltableschema%"), tfill_SchemaOr(table, QStringLiteral("dbo")));
    // The sub-statements come decoded: their braces are escaped again so
    // that they are not read as groups of this template.
    if (HasPlaceholder(text, QStringLiteral("%tablecolumns%")))
        text = FillPlaceholder(text, QStringLiteral("%tablecolumns%"),
                               EscapeTemplateBraces(BuildTableColumns(table->Attributes)));
    if (HasPlaceholder(text, QStringLiteral("%temptablecolumns%")))
        text = FillPlaceholder(text, QStringLiteral("%temptablecolumns%"),
                               EscapeTemplateBraces(BuildTempTableColumns(table)));
    TBRNConstraint* primaryKey = table->PrimaryKey.get();
    if (primaryKey && table->GetAllConstraints().Contains(primaryKey)) {
        if (HasPlaceholder(text, QStringLiteral("%pkconstraint%")))
            text = FillPlaceholder(
                text, QStringLiteral("%pkconstraint%"),
                EscapeTemplateBraces(
                    FillConstraintTemplateOnce(primaryKey, SubTemplate(&TBRNDatabaseSettings::SQLCreatePKConstraint))));
    } else {
        text = FillPlaceholder(text, QStringLiteral("%pkconstraint%"), QString());
    }
    if (HasPlaceholder(text, QStringLiteral("%tableconstraints%")))
        text = FillPlaceholder(text, QStringLiteral("%tableconstraints%"),
                               EscapeTemplateBraces(BuildTableConstraints(table)));
    text = FillPlaceholder(text, QStringLiteral("%tableabbreviation%"), table->Abbreviation);
    text = FillPlaceholder(text, QStringLiteral("%tableoptions%"),
                           EscapeTemplateBraces(FillTableNameTemplate(table, table->TableOptions)));
    text = FillPlaceholder(text, QStringLiteral("%begintablescript%"),
                           EscapeTemplateBraces(FillTableNameTemplate(table, table->BeginTableScript)));
    text = FillPlaceholder(text, QStringLiteral("%endtablescript%"),
                           EscapeTemplateBraces(FillTableNameTemplate(table, table->EndTableScript)));
    return text;
}

QString TBRNTemplateFiller::FillTableTemplate(TBRNEntity* table, const QString& templ)
{
    QString text = PrepareTemplate(templ);
    if (text.isEmpty())
        return QString();
    if (table)
        text = DoFillTable(table, text);
    return DecodeTemplateText(FillTerminator(text));
}

QString TBRNTemplateFiller::BuildTableColumns(const TBRNNamedObjectsList& columns)
{
    const QString templ = SubTemplate(&TBRNDatabaseSettings::SQLCreateColumn);
    QStringList parts;
    for (TBRNNamedObject* object : columns) {
        auto* column = dynamic_cast<TBRNAttribute*>(object);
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
            if (constraint && constraint->Selected)
                add(constraint, foreignTemplate);
        }
    }
    return tfill_DropLast(result);
}

// ---------------------------------------------------------------------------
// Columns

QString TBRNTemplateFiller::DoFillColumn(TBRNAttribute* column, const QString& templ)
{
    QString text = templ;
    TBRNEntity* table = column->GetEntity();
    if (HasPlaceholder(text, QStringLiteral("%columncomment%"))) {
        text = FillPlaceholder(text, QStringLiteral("%columncomment%"), QuotedComment(column->Comment));
        column->CommentState = csCommentGenerated;
    }
    text = FillPlaceholder(text, QStringLiteral("%columnname%"), column->GetQuotedQualifiedName());
    text = FillPlaceholder(text, QStringLiteral("%columnname_nonfixed%"), column->GetName());
    if (OldDictionary && tfill_AnyPresent(text, {"%oldcolumnname%", "%oldcolumnname_nonfixed%"})) {
        const auto* old = dynamic_cast<const TBRNDatabaseObject*>(FindOldCounterpart(column));
        text = FillPlaceholder(text, QStringLiteral("%oldcolumnname%"), old ? old->GetQuotedQualifiedName() : QString());
        text = FillPlaceholder(text, QStringLiteral("%oldcolumnname_nonfixed%"), old ? old->GetName() : QString());
    }
    text = FillPlaceholder(text, QStringLiteral("%mssqltableschema%"), tfill_SchemaOr(table, QStringLiteral("dbo")));
    text = FillPlaceholder(text, QStringLiteral("%tableschema%"), tfill_SchemaOr(table, QString()));
    text = FillTableNameTemplate(table, text);
    const int position = table ? table->Attributes.IndexOf(column) : 0;
    text = FillPlaceholder(text, QStringLiteral("%position%"), tfill_Number(position));
    text = FillPlaceholder(text, QStringLiteral("%attributeoptions%"), EscapeTemplateBraces(column->Options));
    text = FillPlaceholder(text, QStringLiteral("%collate%"), column->Collation);
    if (HasPlaceholder(text, QStringLiteral("%prevcolumnname%"))) {
        QString previous = QStringLiteral("FIRST");
        if (table && position > 0)
            previous = QStringLiteral("AFTER ") + table->GetAttribute(position - 1)->GetQuotedQualifiedName();
        text = FillPlaceholder(text, QStringLiteral("%prevcolumnname%"), previous);
    }
    text = FillDataTypePlaceholders(column->GetDataType(), text);
    text = FillPlaceholder(text, QStringLiteral("%datatype%"), column->GetDataTypeText());
    text = FillNameForms(text, QStringLiteral("domain"), column->GetDomain());
    if (HasPlaceholder(text, QStringLiteral("%defaultvalue%"))) {
        text = FillPlaceholder(text, QStringLiteral("%defaultvalue%"), column->DefaultCon->GetTargetExpression());
        column->DefaultCon->GenerationState = gsGenerated;
    }
    if (HasPlaceholder(text, QStringLiteral("%check%"))) {
        text = FillPlaceholder(text, QStringLiteral("%check%"),
                               EscapeTemplateBraces(column->CheckCon->GetTargetExpression()));
        column->CheckCon->GenerationState = gsGenerated;
    }
    if (HasPlaceholder(text, QStringLiteral("%notnull%")))
        column->NotNullCon->GenerationState = gsGenerated;
    text = FillPlaceholder(text, QStringLiteral("%notnull%"),
                           column->IsNotNull() ? QStringLiteral("NOT NULL") : column->NullText);
    if (HasPlaceholder(text, QStringLiteral("%sqliteautoincpk%"))) {
        QString value;
        if (table && column->IsAutoNumber() && column->IsPrimaryKey()
            && table->PrimaryKey->AttributeIDs.size() == 1) {
            value = QStringLiteral("PRIMARY KEY AUTOINCREMENT");
            table->PrimaryKey->GenerationState = gsGenerated;
        }
        text = FillPlaceholder(text, QStringLiteral("%sqliteautoincpk%"), value);
    }
    text = FillPlaceholder(text, QStringLiteral("%db2autoinc%"),
                           column->IsAutoNumber()
                               ? QStringLiteral("generated always as identity (start with 0, increment by 1, no cache)")
                               : QString());

    const struct {
        const char* placeholder;
        TBRNConstraint* constraint;
        QString TBRNDatabaseSettings::*templ;
    } inlineConstraints[] = {
        {"%defaultconstraint%", column->DefaultCon.get(), &TBRNDatabaseSettings::SQLCreateDefaultConstraint},
        {"%notnullconstraint%", column->NotNullCon.get(), &TBRNDatabaseSettings::SQLCreateNotNullConstraint},
        {"%checkconstraint%", column->CheckCon.get(), &TBRNDatabaseSettings::SQLCreateCheckConstraint},
    };
    // Column constraints are never foreign keys: the table's other constraints
    // are enough, and gathering them needs no walk over the relationships.
    TBRNConstraintsList tableConstraints(false);
    if (table)
        table->GetConstraintsWithoutForeignKeys(tableConstraints);
    for (const auto& c : inlineConstraints) {
        const QString placeholder = QString::fromLatin1(c.placeholder);
        const bool inUse = table && tableConstraints.Contains(c.constraint);
        if (!inUse)
            text = FillPlaceholder(text, placeholder, QString());
        else if (HasPlaceholder(text, placeholder))
            text = FillPlaceholder(text, placeholder,
                                   EscapeTemplateBraces(FillConstraintTemplateOnce(c.constraint, SubTemplate(c.templ))));
    }
    return text;
}

QString TBRNTemplateFiller::FillColumnTemplate(TBRNAttribute* column, const QString& templ)
{
    QString text = PrepareTemplate(templ);
    if (text.isEmpty())
        return QString();
    if (column)
        text = DoFillColumn(column, text);
    return DecodeTemplateText(FillTerminator(text));
}

// ---------------------------------------------------------------------------
// Constraints

QString TBRNTemplateFiller::DoFillConstraint(TBRNConstraint* constraint, const QString& templ)
{
    QString text = FillNameForms(templ, QStringLiteral("constraint"), constraint);
    if (OldDictionary && HasPlaceholder(text, QStringLiteral("%oldconstraintname%"))) {
        const auto* old = dynamic_cast<const TBRNDatabaseObject*>(FindOldCounterpart(constraint));
        text = FillPlaceholder(text, QStringLiteral("%oldconstraintname%"),
                               old && !old->GetName().isEmpty() ? old->GetQuotedQualifiedName() : QString());
    }
    const TBRNEntity* table = constraint->GetEntity();
    text = FillNameForms(text, QStringLiteral("table"), table);
    text = FillNameForms(text, QStringLiteral("table"), table, QStringLiteral("old"));
    text = FillPlaceholder(text, QStringLiteral("%constraint%"),
                           constraint->ConstraintType == ctCheck
                               ? EscapeTemplateBraces(constraint->GetTargetExpression())
                               : constraint->Value);

    TBRNNamedObject* relationship = constraint->GetOwnerRelationship();
    const auto* relationshipLink = dynamic_cast<const IBRNDictionaryRelationship*>(relationship);
    const auto* parent = relationshipLink ? dynamic_cast<const TBRNEntity*>(relationshipLink->GetParentEntity()) : nullptr;
    text = FillNameForms(text, QStringLiteral("table"), parent, QStringLiteral("parent"));
    QStringList parentColumns;
    if (const auto* keys = dynamic_cast<const IBRNRelationshipKeys*>(relationship); keys && parent) {
        for (int i = 0; i < keys->GetKeyPairCount(); ++i)
            if (const TBRNAttribute* column = parent->FindAttributeByID(keys->GetPairKeyID(i)))
                parentColumns.append(column->GetQuotedQualifiedName());
    }
    text = FillPlaceholder(text, QStringLiteral("%parentcolumns%"), parentColumns.join(u','));
    int deleteRule = 0;
    int updateRule = 0;
    if (const auto* rel = dynamic_cast<const TBRNRelationship*>(relationship)) {
        deleteRule = rel->DeleteRule;
        updateRule = rel->UpdateRule;
    } else if (relationship) {
        // Another relationship class shows its rules by name.
        deleteRule = tfill_RuleNumber(relationship->GetPropertyValue(QStringLiteral("deleterule")));
        updateRule = tfill_RuleNumber(relationship->GetPropertyValue(QStringLiteral("updaterule")));
    }
    text = FillPlaceholder(text, QStringLiteral("%deleterule%"), relationship ? GetDeleteRuleText(deleteRule) : QString());
    text = FillPlaceholder(text, QStringLiteral("%updaterule%"), relationship ? GetUpdateRuleText(updateRule) : QString());

    const QString columns = constraint->GetQuotedColumnList();
    text = FillPlaceholder(text, QStringLiteral("%constraintcolumn%"), columns);
    text = FillPlaceholder(text, QStringLiteral("%constraintcolumns%"), columns);
    text = FillPlaceholder(text, QStringLiteral("%constraintoptions%"), constraint->ConstraintOptions);
    text = FillPlaceholder(text, QStringLiteral("%defaultvalue%"), constraint->GetTargetExpression());
    text = FillPlaceholder(text, QStringLiteral("%pkclustering%"), constraint->PKClustering);
    text = FillPlaceholder(text, QStringLiteral("%notnull%"), QStringLiteral("NOT NULL"));
    if (HasPlaceholder(text, QStringLiteral("%columndatatype%"))) {
        const auto* column = dynamic_cast<const TBRNAttribute*>(constraint->Owner);
        text = FillPlaceholder(text, QStringLiteral("%columndatatype%"),
                               column && column->GetDataType() ? column->GetDataType()->GetPhysicalText() : QString());
    }
    text = FillPlaceholder(text, QStringLiteral("%childcolumns%"), columns);
    text = FillNameForms(text, QStringLiteral("table"), table, QStringLiteral("child"));
    return text;
}

QString TBRNTemplateFiller::FillConstraintTemplate(TBRNConstraint* constraint, const QString& templ)
{
    QString text = PrepareTemplate(templ);
    if (text.isEmpty())
        return QString();
    if (constraint)
        text = DoFillConstraint(constraint, text);
    return DecodeTemplateText(FillTerminator(text));
}

QString TBRNTemplateFiller::FillConstraintTemplateOnce(TBRNConstraint* constraint, const QString& templ)
{
    if (!constraint || constraint->GenerationState == gsGenerated)
        return QString();
    const QString result = FillConstraintTemplate(constraint, templ);
    if (!templ.isEmpty())
        constraint->GenerationState = gsGenerated;
    return result;
}

// ---------------------------------------------------------------------------
// Indexes

QString TBRNTemplateFiller::DoFillIndex(TBRNIndex* index, const QString& templ)
{
    QString text = templ;
    if (HasPlaceholder(text, QStringLiteral("%indexcomment%"))) {
        text = FillPlaceholder(text, QStringLiteral("%indexcomment%"), QuotedComment(index->Comment));
        index->CommentState = csCommentGenerated;
    }
    text = FillNameForms(text, QStringLiteral("index"), index);
    text = FillPlaceholder(text, QStringLiteral("%oldindexname%"), index->GetQuotedQualifiedName());
    const TBRNEntity* table = index->GetEntity();
    text = FillNameForms(text, QStringLiteral("table"), table);
    text = FillPlaceholder(text, QStringLiteral("%indexsortoption%"), index->SortOption);
    text = FillPlaceholder(text, QStringLiteral("%indextype%"), index->IndexType);
    text = FillPlaceholder(text, QStringLiteral("%indexcompression%"), index->Compression);
    text = FillPlaceholder(text, QStringLiteral("%indexclustering%"), index->Clustering);
    text = FillPlaceholder(text, QStringLiteral("%indexcase%"), index->CaseOption);
    text = FillPlaceholder(text, QStringLiteral("%ibfbidxprefix%"),
                           index->HasExpressionColumn() ? QStringLiteral("COMPUTED BY") : QString());
    text = FillPlaceholder(text, QStringLiteral("%indexcolumns%"), EscapeTemplateBraces(BuildIndexColumns(index)));
    text = FillPlaceholder(text, QStringLiteral("%indexoptions%"), EscapeTemplateBraces(index->IndexOptions));
    // Options may bring "%indexcolumns%" in again: they get the plain list.
    const QString begin = SubTemplate(&TBRNDatabaseSettings::DELIMITERDDLBEGIN);
    const QString end = SubTemplate(&TBRNDatabaseSettings::DELIMITERDDLEND);
    text = FillPlaceholder(text, QStringLiteral("%indexcolumns%"), EscapeTemplateBraces(index->GetColumnList(begin, end)));
    text = FillPlaceholder(text, QStringLiteral("%tableschema%"),
                           table && !table->SchemaName.isEmpty() ? begin + table->SchemaName + end : QString());
    return text;
}

QString TBRNTemplateFiller::FillIndexTemplate(TBRNIndex* index, const QString& templ)
{
    QString text = PrepareTemplate(templ);
    if (text.isEmpty())
        return QString();
    if (index)
        text = DoFillIndex(index, text);
    return DecodeTemplateText(FillTerminator(text));
}

QString TBRNTemplateFiller::FillIndexTemplateAndMark(TBRNIndex* index, const QString& templ)
{
    const QString result = FillIndexTemplate(index, templ);
    if (index && !templ.isEmpty())
        index->GenerationState = gsGenerated;
    return result;
}

QString TBRNTemplateFiller::FillIndexColumnTemplate(TBRNIndex* index, TBRNIndexColumn* column, const QString& templ)
{
    QString text = PrepareTemplate(templ);
    if (text.isEmpty())
        return QString();
    text = FillNameForms(text, QStringLiteral("index"), index);
    if (column) {
        const QString quoted = EscapeTemplateBraces(column->GetQuotedQualifiedName());
        text = FillPlaceholder(text, QStringLiteral("%indexcolumnname%"), quoted);
        text = FillPlaceholder(text, QStringLiteral("%indexcolumn%"), quoted);
        text = FillPlaceholder(text, QStringLiteral("%indexcolumn_nonfixed%"), EscapeTemplateBraces(column->GetName()));
        text = FillPlaceholder(text, QStringLiteral("%indexcolumnsortoption%"), column->SortOption);
    }
    text = FillPlaceholder(text, QStringLiteral("%indexsortoption%"), index ? index->SortOption : QString());
    return DecodeTemplateText(FillTerminator(text));
}

QString TBRNTemplateFiller::BuildIndexColumns(TBRNIndex* index)
{
    const QString templ = SubTemplate(&TBRNDatabaseSettings::SQLIndexColumn);
    QString result;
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
    result.replace(QLatin1String("'"), QLatin1String("''"));
    return result;
}

} // namespace

QString TBRNTemplateFiller::DoFillDomain(TBRNDomain* domain, const QString& templ)
{
    QString text = templ;
    if (HasPlaceholder(text, QStringLiteral("%domaincomment%"))) {
        text = FillPlaceholder(text, QStringLiteral("%domaincomment%"), QuotedComment(domain->Comment));
        domain->CommentState = csCommentGenerated;
    }
    text = FillNameForms(text, QStringLiteral("domain"), domain);
    text = FillPlaceholder(text, QStringLiteral("%domainname_nonfixed%"), domain->GetName());
    if (OldDictionary
        && tfill_AnyPresent(text, {"%oldquotedqualifieddomainname%", "%oldnonquotedqualifieddomainname%",
                                   "%oldquotedsimpledomainname%", "%oldnonquotedsimpledomainname%",
                                   "%olddomainname%"})) {
        const auto* old = dynamic_cast<const TBRNDatabaseObject*>(FindOldCounterpart(domain));
        text = FillNameForms(text, QStringLiteral("domain"), old, QStringLiteral("old"));
    }

    const QString name = domain->GetName();
    const QString qualified = domain->GetUnquotedQualifiedName();
    const QString check = domain->GetCheck().isEmpty() ? QString() : domain->CheckConstraint->GetTargetExpression();
    const QString defaultValue =
        domain->GetDefault().isEmpty() ? QString() : domain->DefaultConstraint->GetTargetExpression();
    const QString physical = domain->DataType ? domain->DataType->GetPhysicalText() : QString();

    // The SQL Server statements. Texts the filler puts inside '...' have
    // their quotes doubled.
    if (HasPlaceholder(text, QStringLiteral("%mssqlrule%"))) {
        QString rule = check;
        rule.replace(QLatin1String("value"), QLatin1String("@value"), Qt::CaseInsensitive);
        text = FillPlaceholder(text, QStringLiteral("%mssqlrule%"),
                               check.isEmpty() ? QString()
                                               : QStringLiteral("CREATE RULE ") + name + QStringLiteral("_RULE AS ")
                                                     + EscapeTemplateBraces(rule));
    }
    if (HasPlaceholder(text, QStringLiteral("%mssqldroprule%")))
        text = FillPlaceholder(text, QStringLiteral("%mssqldroprule%"),
                               check.isEmpty() ? QString() : QStringLiteral("DROP RULE ") + name + QStringLiteral("_RULE"));
    if (HasPlaceholder(text, QStringLiteral("%mssqldefault%")))
        text = FillPlaceholder(text, QStringLiteral("%mssqldefault%"),
                               defaultValue.isEmpty() ? QString()
                                                      : QStringLiteral("CREATE DEFAULT ") + name
                                                            + QStringLiteral("_DFT AS ") + defaultValue);
    if (HasPlaceholder(text, QStringLiteral("%mssqldropdefault%")))
        text = FillPlaceholder(text, QStringLiteral("%mssqldropdefault%"),
                               defaultValue.isEmpty() ? QString()
                                                      : QStringLiteral("DROP DEFAULT ") + name + QStringLiteral("_DFT"));
    if (HasPlaceholder(text, QStringLiteral("%mssqladdtype%"))) {
        const QString addType = physical.contains(u'(')
                                    ? QStringLiteral("EXEC sp_addtype ") + name + QStringLiteral(", '")
                                          + tfill_InLiteral(physical) + QStringLiteral("','NULL'")
                                    : QStringLiteral("EXEC sp_addtype ") + name + QStringLiteral(", ") + physical
                                          + QStringLiteral(",'NULL'");
        text = FillPlaceholder(text, QStringLiteral("%mssqladdtype%"), addType);
    }
    if (HasPlaceholder(text, QStringLiteral("%mssqldroptype%")))
        text = FillPlaceholder(text, QStringLiteral("%mssqldroptype%"), QStringLiteral("EXEC sp_droptype ") + name);
    if (HasPlaceholder(text, QStringLiteral("%mssqlbindrule%")))
        text = FillPlaceholder(text, QStringLiteral("%mssqlbindrule%"),
                               check.isEmpty() ? QString()
                                               : QStringLiteral("EXEC sp_bindrule '") + tfill_InLiteral(name)
                                                     + QStringLiteral("_RULE', '") + tfill_InLiteral(qualified)
                                                     + u'\'');
    if (HasPlaceholder(text, QStringLiteral("%mssqlunbindrule%")))
        text = FillPlaceholder(text, QStringLiteral("%mssqlunbindrule%"),
                               check.isEmpty() ? QString() : QStringLiteral("EXEC sp_unbindrule ") + qualified);
    if (HasPlaceholder(text, QStringLiteral("%mssqlbindefault%")))
        text = FillPlaceholder(text, QStringLiteral("%mssqlbindefault%"),
                               defaultValue.isEmpty() ? QString()
                                                      : QStringLiteral("EXEC sp_bindefault '") + tfill_InLiteral(name)
                                                            + QStringLiteral("_DFT', '") + tfill_InLiteral(qualified)
                                                            + u'\'');
    if (HasPlaceholder(text, QStringLiteral("%mssqlunbindefault%")))
        text = FillPlaceholder(text, QStringLiteral("%mssqlunbindefault%"),
                               defaultValue.isEmpty() ? QString() : QStringLiteral("EXEC sp_unbindefault ") + qualified);

    text = FillDataTypePlaceholders(domain->DataType.get(), text);
    text = FillPlaceholder(text, QStringLiteral("%datatype%"), physical);
    text = FillPlaceholder(text, QStringLiteral("%defaultvalue%"), defaultValue);
    text = FillPlaceholder(text, QStringLiteral("%checkconstraint%"), EscapeTemplateBraces(check));
    text = FillPlaceholder(text, QStringLiteral("%collate%"), domain->Collate);
    return text;
}

QString TBRNTemplateFiller::FillDomainTemplate(TBRNDomain* domain, const QString& templ)
{
    QString text = PrepareTemplate(templ);
    if (text.isEmpty())
        return QString();
    if (domain)
        text = DoFillDomain(domain, text);
    return DecodeTemplateText(FillTerminator(text));
}
