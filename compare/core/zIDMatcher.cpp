/*
 * Compares two data dictionaries object by object, gives the objects of one the IDs of their
 * counterparts in the other, and merges selected differences into a target. Comparison and merge
 * pair objects by ID, so dictionaries without common IDs need the matching first. The comparison
 * turns each object into text, numbers the lines and lets TDiff align the numbers, which fills a
 * list of differences. The merger works through that list: a left-only entry is deleted from the
 * target, a right-only one is added, and a changed one is overwritten from the source with chosen
 * target values put back.
 */
#include "compare/core/zIDMatcher.h"

#include "compare/core/Diff.h"

#include "dbms/BRNTemplateFiller.h"
#include "dbms/ModelSQLTextBuilder.h"
#include "foundation/BRNException.h"
#include "foundation/BRNStringMappingList.h"
#include "foundation/ConditionalBlocks.h"
#include "foundation/Services.h"
#include "foundation/StringUtils.h"
#include "foundation/TaggedText.h"
#include "foundation/zSettingsList.h"
#include "model/BRNDatabaseSettings.h"
#include "model/DataDictionaryHelpers.h"
#include "model/ModelConversion.h"
#include "model/ProgramOptions.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zDomain.h"
#include "model/zEntity.h"
#include "model/zGroupbox.h"
#include "model/zIndex.h"
#include "model/zProcedure.h"
#include "model/zRelationship.h"
#include "model/zSequence.h"
#include "model/zTextArea.h"
#include "model/zTrigger.h"
#include "model/zView.h"

#include <QHash>
#include <QSet>
#include <QRegularExpression>

#include <algorithm>
#include <functional>

namespace {

bool idm_SameText(const QString& a, const char* b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// Letters a to z upper-cased, everything else kept.
QString idm_UpperAscii(const QString& text)
{
    // Subtracting 32 turns a (97) into A (65). One character replaces one, so the text keeps its
    // length and its line breaks, and both sides of a comparison are changed alike.
    QString result = text;
    for (QChar& c : result)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 32);
    return result;
}

// Line breaks inside a value do not survive storing: a stored rule is one line.
QString idm_RemoveAllLineBreaks(const QString& text)
{
    QString result = text;
    result.remove(QLatin1Char('\r'));
    result.remove(QLatin1Char('\n'));
    return result;
}

const QString& idm_CRLF()
{
    static const QString crlf = QStringLiteral("\r\n");
    return crlf;
}

// Numbers each distinct text of a comparison: equal numbers mean equal texts.
class TextNumbering {
public:
    // A text seen before keeps its number; a new one gets the count of texts held so far, so the
    // numbers run from 0 without gaps. The texts a, b, a give 0, 1, 0. The size is read before the
    // insertion, or the first text would get 1.
    qint32 Number(const QString& text)
    {
        auto it = m_numbers.constFind(text);
        if (it != m_numbers.constEnd())
            return it.value();
        const qint32 number = qint32(m_numbers.size());
        m_numbers.insert(text, number);
        return number;
    }
    // Replaces the content of out. Both sides of a comparison must go through the same instance,
    // because a number has a meaning only within the instance that gave it.
    void Numbers(const QStringList& texts, std::vector<qint32>& out)
    {
        out.clear();
        out.reserve(size_t(texts.size()));
        for (const QString& text : texts)
            out.push_back(Number(text));
    }

private:
    QHash<QString, qint32> m_numbers;
};

// The quoted-label line of an optional value: "" when the value is empty.
void idm_AddOptional(QStringList& lines, const char* label, const QString& value)
{
    if (!value.isEmpty())
        lines.append(QLatin1String(label) + value);
}

// Adds up to three lines, one for each value that is set, so an object without notes leaves no
// empty labels in its description.
void idm_AddNotes(QStringList& lines, const TBRNDatabaseObject* object)
{
    idm_AddOptional(lines, "Note: ", object->Note);
    idm_AddOptional(lines, "Comment: ", object->Comment);
    idm_AddOptional(lines, "To do: ", object->ToDo);
}

// " COMMENT \"...\"", " NOTE \"...\"", " TODO \"...\"" for the values set.
QString idm_InlineNotes(const TBRNDatabaseObject* object)
{
    QString result;
    if (!object->Comment.isEmpty())
        result += QStringLiteral(" COMMENT \"") + object->Comment + QLatin1Char('"');
    if (!object->Note.isEmpty())
        result += QStringLiteral(" NOTE \"") + object->Note + QLatin1Char('"');
    if (!object->ToDo.isEmpty())
        result += QStringLiteral(" TODO \"") + object->ToDo + QLatin1Char('"');
    return result;
}

QString idm_ConstraintLine(const TBRNConstraint* constraint)
{
    return QStringLiteral("CONSTRAINT ") + constraint->GetName() + QLatin1Char(' ') + constraint->GetDefinitionText()
           + idm_InlineNotes(constraint);
}

// The schema is part of the name only for a TBRNDatabaseObject; other objects fall back on their
// plain name.
QString idm_QualifiedName(const TBRNNamedObject* object)
{
    if (const auto* databaseObject = dynamic_cast<const TBRNDatabaseObject*>(object))
        return databaseObject->GetUnquotedQualifiedName();
    return object->GetName();
}

// Compare skips these kinds as objects of their own. A relationship still shows in a comparison by
// descriptive text, since DescribeEntity writes it among the foreign keys of its table.
bool idm_IsConnection(const TBRNNamedObject* object)
{
    return object->Kind == okRelationship || object->Kind == okSubCategoryConnection;
}

// Shows the progress of a comparison and hides it when the comparison ends.
class ComparisonProgress {
public:
    explicit ComparisonProgress(bool on) : m_on(on) {}
    // Runs also when the comparison ends by an exception. It hides the progress only if this
    // object has shown some, so a comparison of two empty dictionaries leaves alone whatever
    // another caller has on display.
    ~ComparisonProgress()
    {
        if (m_on && m_shown)
            UserServices().HideProgress();
    }
    void Show(const QString& caption, int percent)
    {
        if (!m_on)
            return;
        m_shown = true;
        UserServices().ShowProgress(caption, percent);
    }

private:
    bool m_on = false;
    bool m_shown = false;
};

} // namespace

// ---------------------------------------------------------------------------
// TBRNComparisonRule

TBRNComparisonRule::TBRNComparisonRule(TBRNPersistent* owner) : TBRNNamedObject(owner) {}

// The base takes its share from the source first; the rule's own fields follow only when the
// source is a rule too, and otherwise keep their values.
void TBRNComparisonRule::Assign(const TBRNPersistent* source)
{
    TBRNNamedObject::Assign(source);
    if (const auto* rule = dynamic_cast<const TBRNComparisonRule*>(source)) {
        TextToFind = rule->TextToFind;
        ReplaceText = rule->ReplaceText;
        WholeWordsOnly = rule->WholeWordsOnly;
        CaseSensitive = rule->CaseSensitive;
        IsRegularExpression = rule->IsRegularExpression;
    }
}

// The base is asked first, and its answer is replaced when the name is one of the rule's own,
// matched without regard to case. Flags come out in the text form that SetPropertyValue reads back
// with IsYes.
QString TBRNComparisonRule::GetPropertyValue(const QString& propertyName) const
{
    QString result = TBRNNamedObject::GetPropertyValue(propertyName);
    if (idm_SameText(propertyName, "TextToFind"))
        result = TextToFind;
    else if (idm_SameText(propertyName, "ReplaceText"))
        result = ReplaceText;
    else if (idm_SameText(propertyName, "WholeWordsOnly"))
        result = BoolToYesNo(WholeWordsOnly);
    else if (idm_SameText(propertyName, "CaseSensitive"))
        result = BoolToYesNo(CaseSensitive);
    else if (idm_SameText(propertyName, "IsRegularExpression"))
        result = BoolToYesNo(IsRegularExpression);
    return result;
}

// A name that is none of the rule's own goes to the base. The names must stay in step with
// GetPropertyValue, or a property could be read but not set.
void TBRNComparisonRule::SetPropertyValue(const QString& propertyName, const QString& value)
{
    if (idm_SameText(propertyName, "TextToFind"))
        TextToFind = value;
    else if (idm_SameText(propertyName, "ReplaceText"))
        ReplaceText = value;
    else if (idm_SameText(propertyName, "WholeWordsOnly"))
        WholeWordsOnly = IsYes(value);
    else if (idm_SameText(propertyName, "CaseSensitive"))
        CaseSensitive = IsYes(value);
    else if (idm_SameText(propertyName, "IsRegularExpression"))
        IsRegularExpression = IsYes(value);
    else
        TBRNNamedObject::SetPropertyValue(propertyName, value);
}

// One rule becomes one line of tagged values. The line breaks go out after the tags are joined, so
// they vanish from names, search texts and replacements alike; a break left inside would make
// ParseComparisonRules see two rules. A search text of two lines, a and b, is therefore stored as
// ab.
QString TBRNComparisonRule::WriteProperties() const
{
    return idm_RemoveAllLineBreaks(WriteXMLTag(QStringLiteral("CRNAME"), GetName())
                                   + WriteXMLTag(QStringLiteral("CRTTF"), TextToFind)
                                   + WriteXMLTag(QStringLiteral("CRRT"), ReplaceText)
                                   + WriteXMLTag(QStringLiteral("CRWW"), BoolToYesNo(WholeWordsOnly))
                                   + WriteXMLTag(QStringLiteral("CRCS"), BoolToYesNo(CaseSensitive))
                                   + WriteXMLTag(QStringLiteral("CRREGEX"), BoolToYesNo(IsRegularExpression)));
}

// The tags are read in the order WriteProperties writes them, with one position passed along from
// read to read, so a new property belongs at the same place in both methods. The three flags fall
// back on No when their tag is absent. The result is true for any line.
bool TBRNComparisonRule::ReadProperties(const QString& line)
{
    int position = 1;
    const QString name = ReadXMLTag(QStringLiteral("CRNAME"), position, line);
    TextToFind = ReadXMLTag(QStringLiteral("CRTTF"), position, line);
    ReplaceText = ReadXMLTag(QStringLiteral("CRRT"), position, line);
    WholeWordsOnly = IsYes(ReadXMLTag(QStringLiteral("CRWW"), position, line, QStringLiteral("No")));
    CaseSensitive = IsYes(ReadXMLTag(QStringLiteral("CRCS"), position, line, QStringLiteral("No")));
    IsRegularExpression = IsYes(ReadXMLTag(QStringLiteral("CRREGEX"), position, line, QStringLiteral("No")));
    SetName(name);
    return true;
}

// Appends to the list without clearing it, so a caller that reuses a list must empty it first, as
// Compare does with m_rules. Blank lines make no rule; each other line makes one, and the order of
// the lines is the order in which the rules are applied.
void ParseComparisonRules(const QString& rulesText, TBRNComparisonRules& list)
{
    for (const QString& line : TextToLines(rulesText)) {
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty())
            continue;
        auto rule = std::make_unique<TBRNComparisonRule>();
        rule->ReadProperties(trimmed);
        list.push_back(std::move(rule));
    }
}

// Each rule ends with a line break, the last one too. An empty list gives an empty text, which the
// comparison treats as no rules.
QString ComparisonRulesToText(const TBRNComparisonRules& list)
{
    QString result;
    for (const auto& rule : list)
        result += rule->WriteProperties() + idm_CRLF();
    return result;
}

// Throws on the first regular expression that does not compile and names the rule and the place in
// the pattern. Plain-text rules and rules with an empty search text are passed over. Callers run
// it before they change any result, so a bad rule is found before work is done.
void CheckComparisonRules(const TBRNComparisonRules& rules)
{
    for (const auto& rule : rules) {
        if (!rule->IsRegularExpression || rule->TextToFind.isEmpty())
            continue;
        const QRegularExpression re(rule->TextToFind, QRegularExpression::MultilineOption);
        if (!re.isValid())
            throw EBRNException(QStringLiteral("The comparison rule \"%1\" has an invalid regular expression "
                                               "\"%2\" (at offset %3: %4).")
                                    .arg(rule->GetName(), rule->TextToFind)
                                    .arg(re.patternErrorOffset())
                                    .arg(re.errorString()));
    }
}

// ---------------------------------------------------------------------------
// TBRNDDComparer

TBRNDDComparer::TBRNDDComparer() : m_sqlText(std::make_unique<TBRNModelSQLTextBuilder>()) {}

TBRNDDComparer::~TBRNDDComparer() = default;

// Parses the rules on each call, which suits a single text; Compare uses the overload with a
// parsed list instead. A rules text of blanks returns the text as it is.
QString TBRNDDComparer::ApplyComparisonRules(const QString& text, const QString& rulesText)
{
    if (rulesText.trimmed().isEmpty())
        return text;
    TBRNComparisonRules rules;
    ParseComparisonRules(rulesText, rules);
    return ApplyComparisonRules(text, rules);
}

// Each rule works on the result of the rules before it, so their order matters. With int to
// integer first and integer to number second, the text int ends as number; in the opposite order
// it ends as integer. A rule without a hit leaves the text as it was, and a failing regular
// expression is reported under the name of its rule.
QString TBRNDDComparer::ApplyComparisonRules(const QString& text, const TBRNComparisonRules& rules)
{
    QString result = text;
    for (const auto& rule : rules) {
        QString changed;
        try {
            if (SearchAndReplaceText(result, rule->TextToFind, rule->ReplaceText, rule->CaseSensitive,
                                     rule->WholeWordsOnly, true, rule->IsRegularExpression, changed)
                > 0)
                result = changed;
        } catch (const ERegExError& e) {
            throw EBRNException(QStringLiteral("The comparison rule \"%1\": %2")
                                    .arg(rule->GetName(), QString::fromStdString(e.what())));
        }
    }
    return result;
}

// Left and Right must be set beforehand. The checks come before FreeAll, so a call with a missing
// dictionary or an invalid rule leaves the differences of an earlier run in place. The first loop
// covers the left objects with their partners of the same ID, the second the right objects without
// a partner, so an object held by both sides is compared once.
void TBRNDDComparer::Compare(TBRNDifferences* differences, bool ignoreCase, bool descriptiveText,
                             const QString& comparisonRules, bool highlightChangedWords, bool withProgress)
{
    Differences = differences;
    IgnoreCase = ignoreCase;
    DescriptiveText = descriptiveText;
    HighlightChangedWords = highlightChangedWords;
    WithProgress = withProgress;
    if (!Left || !Right || !Differences)
        throw EBRNException(QStringLiteral("Missing source and/or reference data dictionary."));

    // The rules are read once for the whole comparison.
    m_rules.clear();
    if (!comparisonRules.trimmed().isEmpty())
        ParseComparisonRules(comparisonRules, m_rules);
    CheckComparisonRules(m_rules);

    Differences->FreeAll();
    ComparisonProgress progress(WithProgress);
    // Connections count in the total and in the steps although they are skipped. With 30 left and
    // 50 right objects the first right one is step 31 and shows 31 * 100 / 80 = 38 percent.
    const int total = std::max(1, Left->Count() + Right->Count());
    int done = 0;
    for (TBRNNamedObject* left : *Left) {
        ++done;
        if (idm_IsConnection(left))
            continue;
        progress.Show(QStringLiteral("Comparing object: ") + left->GetName(), done * 100 / total);
        TBRNNamedObject* right = Right->FindByID(left->ID);
        // A pair takes part only when both of its objects are selected; an unselected right
        // partner drops the left object too. The second loop does not bring the pair back, since
        // it passes over right objects whose ID exists on the left.
        if (!left->Selected || (right && !right->Selected))
            continue;
        auto* difference = new TBRNDifference(Differences);
        Differences->Add(difference);
        CompareObject(difference, left, right);
    }
    for (TBRNNamedObject* right : *Right) {
        ++done;
        if (idm_IsConnection(right) || Left->FindByID(right->ID))
            continue;
        progress.Show(QStringLiteral("Comparing object: ") + right->GetName(), done * 100 / total);
        if (!right->Selected)
            continue;
        auto* difference = new TBRNDifference(Differences);
        Differences->Add(difference);
        CompareObject(difference, nullptr, right);
    }
    m_rules.clear();
}

// The rules run before the upper-casing, so a case-sensitive rule sees the text as the model has
// it. With IgnoreCase the upper-cased text is also what the difference stores, not just what is
// compared.
QString TBRNDDComparer::ObjectText(TBRNNamedObject* object)
{
    QString text = DescriptiveText ? GetObjectDescription(object) : GetObjectDDL(object);
    if (!m_rules.empty())
        text = ApplyComparisonRules(text, m_rules);
    return IgnoreCase ? idm_UpperAscii(text) : text;
}

// Gives the text of one object outside a comparison run. It takes the rules as text because
// m_rules is emptied when Compare ends, whereas DescriptiveText and IgnoreCase keep the values
// last set. If they are changed after a comparison, the text no longer fits the lines stored in
// its differences.
QString TBRNDDComparer::GetObjectText(TBRNNamedObject* object, const QString& comparisonRules)
{
    QString text = DescriptiveText ? GetObjectDescription(object) : GetObjectDDL(object);
    text = ApplyComparisonRules(text, comparisonRules);
    return IgnoreCase ? idm_UpperAscii(text) : text;
}

// Records an object that exists on one side only. The other side gets as many empty lines, so both
// line lists have the same length: a table of 12 lines that is new on the right makes 12 empty
// left lines and 12 details. A status other than dsRightOnly is treated as the left side.
void TBRNDDComparer::FillOneSide(TBRNDifference* difference, TBRNNamedObject* object, quint8 status)
{
    difference->Status = status;
    difference->ObjectID = object->ID;
    difference->ObjectKind = object->Kind;
    difference->ObjectClassName = object->ClassName();
    difference->Name = object->GetName();
    const QStringList lines = TextToLines(ObjectText(object));
    const QStringList empty(lines.size(), QString());
    if (status == dsRightOnly) {
        difference->RightName = idm_QualifiedName(object);
        difference->RightLines = lines;
        difference->LeftLines = empty;
    } else {
        difference->LeftName = idm_QualifiedName(object);
        difference->LeftLines = lines;
        difference->RightLines = empty;
    }
    difference->Details.reserve(size_t(lines.size()));
    for (const QString& line : lines) {
        TBRNDiffDetailsItem* item = difference->AddDetail(status);
        (status == dsRightOnly ? item->RightString : item->LeftString) = line;
    }
}

// One of the two objects may be null, but not both. With both present, equal texts give one
// unchanged detail for each line without running the diff. Otherwise each step of the diff becomes
// one detail, and the status of the whole difference turns to dsChanged with the first step that
// is no match.
void TBRNDDComparer::CompareObject(TBRNDifference* difference, TBRNNamedObject* left, TBRNNamedObject* right)
{
    difference->Status = dsUnchanged;
    if (!left) {
        FillOneSide(difference, right, dsRightOnly);
        return;
    }
    if (!right) {
        FillOneSide(difference, left, dsLeftOnly);
        return;
    }
    const QString leftText = ObjectText(left);
    const QString rightText = ObjectText(right);
    difference->ObjectID = right->ID;
    difference->ObjectKind = right->Kind;
    difference->ObjectClassName = right->ClassName();
    difference->Name = right->GetName();
    difference->LeftName = idm_QualifiedName(left);
    difference->RightName = idm_QualifiedName(right);
    const bool same = leftText == rightText;
    difference->LeftLines = TextToLines(leftText);
    // Equal texts share their lines.
    difference->RightLines = same ? difference->LeftLines : TextToLines(rightText);
    const QStringList& leftLines = difference->LeftLines;
    const QStringList& rightLines = difference->RightLines;

    if (same) {
        difference->Details.reserve(size_t(leftLines.size()));
        for (const QString& line : leftLines) {
            TBRNDiffDetailsItem* item = difference->AddDetail(dsUnchanged);
            item->LeftString = line;
            item->RightString = line;
        }
        return;
    }

    // Lines are numbered by their exact text, so no two different lines count as equal.
    TextNumbering numbering;
    std::vector<qint32> leftNumbers;
    std::vector<qint32> rightNumbers;
    // For the left lines A, B, C and the right lines A, X, C the numbers are 0, 1, 2 and 0, 3, 2.
    // The diff gives a match, a replacement at index 1 and a match, hence three details with B and
    // X side by side in the middle one.
    numbering.Numbers(leftLines, leftNumbers);
    numbering.Numbers(rightLines, rightNumbers);
    TDiff diff;
    diff.CompareSequences(leftNumbers, rightNumbers);
    difference->Details.reserve(diff.Steps().size());
    for (const TDiffStep& step : diff.Steps()) {
        quint8 status = dsUnchanged;
        switch (step.Kind) {
        case ckNone: status = dsUnchanged; break;
        case ckAdd: status = dsRightOnly; break;
        case ckDelete: status = dsLeftOnly; break;
        case ckModify: status = dsChanged; break;
        }
        if (status != dsUnchanged)
            difference->Status = dsChanged;
        TBRNDiffDetailsItem* item = difference->AddDetail(status);
        // An added step carries the left index consumed last before it, which is -1 at the start,
        // and a removed step does the same for the right. So a line may be read only on a side the
        // step consumes; the other string of the detail stays as it was created.
        if (step.Kind != ckAdd)
            item->LeftString = leftLines.at(step.Index1);
        if (step.Kind != ckDelete)
            item->RightString = rightLines.at(step.Index2);
        // Lines that differ by case alone are still marked as changed, but none of their words are
        // highlighted.
        if (item->LeftString.compare(item->RightString, Qt::CaseInsensitive) != 0)
            HighlightWords(item);
    }
}

// Marks the words that differ within a pair of changed lines by a second diff, over words in place
// of lines. ID int against ID bigint is numbered 0, 1 and 0, 2, so just int and bigint are
// wrapped. The markup goes into the strings of the detail; LeftLines and RightLines of the
// difference keep the plain text.
void TBRNDDComparer::HighlightWords(TBRNDiffDetailsItem* item)
{
    if (!HighlightChangedWords || item->Status != dsChanged)
        return;
    // Empty parts are kept so that joining with a blank gives back runs of blanks, such as an
    // indent, exactly. An empty text must give no words at all: split would return one empty word,
    // which would be paired with a word of the other side and be wrapped itself.
    const auto split = [](const QString& text) {
        return text.isEmpty() ? QStringList() : text.split(QLatin1Char(' '), Qt::KeepEmptyParts);
    };
    QStringList leftWords = split(item->LeftString);
    QStringList rightWords = split(item->RightString);
    TextNumbering numbering;
    std::vector<qint32> leftNumbers;
    std::vector<qint32> rightNumbers;
    numbering.Numbers(leftWords, leftNumbers);
    numbering.Numbers(rightWords, rightNumbers);
    TDiff diff;
    diff.CompareSequences(leftNumbers, rightNumbers);
    const auto bold = [](QString& word) { word = QStringLiteral("<BOLD>") + word + QStringLiteral("</BOLD>"); };
    // Wrapping changes a word in place and leaves the number of words alone, so the indexes of the
    // later steps stay right.
    for (const TDiffStep& step : diff.Steps()) {
        if (step.Kind == ckAdd || step.Kind == ckModify)
            bold(rightWords[step.Index2]);
        if (step.Kind == ckDelete || step.Kind == ckModify)
            bold(leftWords[step.Index1]);
    }
    item->LeftString = leftWords.join(QLatin1Char(' '));
    item->RightString = rightWords.join(QLatin1Char(' '));
}

// Builds the creation script by the type of the object, from the templates in the object's own
// database settings. An object without such settings, or of a type that has no branch here, gives
// an empty text; two such objects with one ID then compare as unchanged.
QString TBRNDDComparer::GetObjectDDL(TBRNNamedObject* object)
{
    auto* databaseObject = dynamic_cast<TBRNDatabaseObject*>(object);
    TBRNDatabaseSettings* settings = databaseObject ? databaseObject->GetDatabaseSettings() : nullptr;
    if (!settings)
        return QString();
    TBRNTemplateFiller filler;
    filler.SkipDisabled = false;
    filler.DatabaseSettings = settings;
    QString text;
    if (auto* table = dynamic_cast<TBRNEntity*>(object))
        text = m_sqlText->CreateTableScript(table, false, nullptr);
    else if (auto* domain = dynamic_cast<TBRNDomain*>(object))
        text = filler.FillDomainTemplate(domain, domain->IsCreateAsType() ? settings->SQLCreateType
                                                                          : settings->SQLCreateDomain);
    else if (auto* view = dynamic_cast<TBRNView*>(object))
        text = filler.FillViewTemplate(view, settings->SQLCreateView);
    else if (auto* procedure = dynamic_cast<TBRNProcedure*>(object))
        text = filler.FillProcedureTemplate(procedure, settings->SQLCreateProcedure);
    else if (auto* sequence = dynamic_cast<TBRNSequence*>(object))
        text = filler.FillSequenceTemplate(sequence, settings->SQLCreateSequence);
    return TrimLinesRight(text);
}

// The first cast that fits decides the lines. Optional values add a line only when they are set. A
// value of several lines, such as the code of a view, is appended as one entry and falls apart
// into its own lines when the comparison splits the text. An object of an unlisted type gives an
// empty text.
QString TBRNDDComparer::GetObjectDescription(TBRNNamedObject* object)
{
    QStringList lines;
    if (auto* table = dynamic_cast<TBRNEntity*>(object))
        return DescribeEntity(table);
    if (auto* code = dynamic_cast<TBRNCodeObject*>(object); code && (object->Kind == okView || object->Kind == okProcedure)) {
        lines.append(QStringLiteral("Name: ") + code->GetUnquotedQualifiedName());
        idm_AddNotes(lines, code);
        lines.append(QStringLiteral("Code: ") + code->Code);
    } else if (auto* domain = dynamic_cast<TBRNDomain*>(object)) {
        lines.append(QStringLiteral("Name: ") + domain->GetUnquotedQualifiedName());
        lines.append(QStringLiteral("Data type: ") + domain->DataType->GetPhysicalText());
        // The name of the constraint is written only along with an expression, so a name left on a
        // domain without a check makes no difference. The default below follows the same rule.
        if (!domain->GetCheck().isEmpty()) {
            idm_AddOptional(lines, "Check constraint name: ", domain->CheckConstraint->GetName());
            lines.append(QStringLiteral("Check constraint: ") + domain->GetCheck());
        }
        if (!domain->GetDefault().isEmpty()) {
            idm_AddOptional(lines, "Default constraint name: ", domain->DefaultConstraint->GetName());
            lines.append(QStringLiteral("Default: ") + domain->GetDefault());
        }
        idm_AddNotes(lines, domain);
    } else if (auto* sequence = dynamic_cast<TBRNSequence*>(object)) {
        lines.append(QStringLiteral("Name: ") + sequence->GetUnquotedQualifiedName());
        lines.append(QStringLiteral("Increment: ") + QString::number(sequence->Increment));
        lines.append(QStringLiteral("Seed: ") + QString::number(sequence->Seed));
        idm_AddOptional(lines, "Min: ", sequence->Min);
        idm_AddOptional(lines, "Max: ", sequence->Max);
        idm_AddOptional(lines, "Cycle: ", sequence->Cycle);
        idm_AddOptional(lines, "Cache: ", sequence->Cache);
        idm_AddOptional(lines, "CacheCode: ", sequence->CacheCode);
        idm_AddOptional(lines, "Order: ", sequence->Order);
        idm_AddNotes(lines, sequence);
    } else if (auto* textArea = dynamic_cast<TBRNTextArea*>(object)) {
        lines.append(QStringLiteral("Name: ") + textArea->GetName());
        lines.append(QStringLiteral("Text: ") + textArea->Text);
    } else if (auto* groupbox = dynamic_cast<TBRNGroupbox*>(object)) {
        lines.append(QStringLiteral("Name: ") + groupbox->GetName());
    } else if (auto* stamp = dynamic_cast<TBRNStamp*>(object)) {
        lines.append(QStringLiteral("ProjectName: ") + stamp->ProjectName);
        lines.append(QStringLiteral("Created: ") + stamp->Created);
        lines.append(QStringLiteral("Modified: ") + stamp->Modified);
        lines.append(QStringLiteral("Author: ") + stamp->Author);
        lines.append(QStringLiteral("CopyRight: ") + stamp->Copyright);
        lines.append(QStringLiteral("DBMSName: ") + stamp->DBMSName);
        lines.append(QStringLiteral("Properties: ") + stamp->Properties.join(idm_CRLF()));
    }
    return lines.isEmpty() ? QString() : TrimLinesRight(lines.join(idm_CRLF()));
}

// Writes one entry for each part of a table under fixed headings, so a change to the type, default
// or comment of a column stays within the entry of that column. The primary key section is written
// in any case, the later sections only when they have content. Apart from the foreign keys, parts
// come in the order of their lists, so a moved column shows as a difference.
QString TBRNDDComparer::DescribeEntity(TBRNEntity* table)
{
    QStringList lines;
    lines.append(QStringLiteral("Name: ") + table->GetUnquotedQualifiedName());
    idm_AddOptional(lines, "Abbreviation: ", table->Abbreviation);
    idm_AddNotes(lines, table);

    lines.append(QString());
    lines.append(QStringLiteral("Attributes:"));
    for (int i = 0; i < table->AttributeCount(); ++i) {
        TBRNAttribute* column = table->GetAttribute(i);
        // A column with both type and constraints set reads PRICE decimal(10,2) DEFAULT CONSTRAINT
        // DF_PRICE 0 CONSTRAINT NN_PRICE NOT NULL CONSTRAINT CK_PRICE CHECK (PRICE > 0). Each
        // constraint name is left out when it is empty; a null from one of the IfMade calls counts
        // as no name.
        QString line = column->GetName() + QLatin1Char(' ') + column->GetDataTypeText();
        const QString defaultValue = column->GetDefaultValue();
        if (!defaultValue.isEmpty()) {
            line += QStringLiteral(" DEFAULT");
            const QString name = column->DefaultConIfMade() ? column->DefaultConIfMade()->GetName() : QString();
            if (!name.isEmpty())
                line += QStringLiteral(" CONSTRAINT ") + name;
            line += QLatin1Char(' ') + defaultValue;
        }
        if (column->IsNotNull()) {
            const QString name = column->NotNullConIfMade() ? column->NotNullConIfMade()->GetName() : QString();
            if (!name.isEmpty())
                line += QStringLiteral(" CONSTRAINT ") + name;
            line += QStringLiteral(" NOT NULL");
        }
        const QString check = column->GetCheckExpression();
        if (!check.isEmpty()) {
            const QString name = column->CheckConIfMade() ? column->CheckConIfMade()->GetName() : QString();
            if (!name.isEmpty())
                line += QStringLiteral(" CONSTRAINT ") + name;
            line += QStringLiteral(" CHECK (") + check + QLatin1Char(')');
        }
        if (!column->Comment.isEmpty())
            line += QStringLiteral(" COMMENT \"") + column->Comment + QLatin1Char('"');
        if (!column->Note.isEmpty())
            line += QStringLiteral(" NOTE \"") + column->Note + QLatin1Char('"');
        lines.append(line);
    }

    lines.append(QString());
    lines.append(QStringLiteral("Primary key constraint:"));
    lines.append(idm_ConstraintLine(table->PrimaryKey.get()));

    if (table->TableConstraints.Count() > 0) {
        lines.append(QString());
        lines.append(QStringLiteral("Table constraints:"));
        for (int i = 0; i < table->TableConstraints.Count(); ++i)
            lines.append(idm_ConstraintLine(table->GetTableConstraint(i)));
    }

    // A copy is sorted, so the table's own list keeps its order. Sorting by ID makes the text
    // independent of the order in which each dictionary lists its relationships, and it works
    // across the two sides because matched relationships share their ID.
    QList<TBRNNamedObject*> foreignKeys(table->GetForeignKeyConstraints().Items());
    if (!foreignKeys.isEmpty()) {
        SortByID(foreignKeys);
        lines.append(QString());
        lines.append(QStringLiteral("Foreign key constraints (relationships):"));
        for (TBRNNamedObject* object : foreignKeys) {
            auto* constraint = static_cast<TBRNConstraint*>(object);
            lines.append(QStringLiteral("CONSTRAINT ") + constraint->GetName() + QLatin1Char(' ')
                         + constraint->GetDefinitionText());
            QString line = QStringLiteral("  ");
            // Each foreign key takes two entries: the constraint and an indented one with the
            // properties of the relationship. A constraint whose owner is no relationship gets the
            // second entry too, with nothing but blanks.
            if (auto* relationship = dynamic_cast<TBRNRelationship*>(constraint->GetOwnerRelationship())) {
                line += QStringLiteral(" RELATIONSHIPNAME ") + relationship->GetName() + QStringLiteral(" TYPE ")
                        + RelationshipTypeName(relationship->RelType) + QStringLiteral(" CARDINALITY ")
                        + CardinalityName(relationship->Cardinality) + QStringLiteral(" UPDATERULE ")
                        + ReferentialActionName(relationship->UpdateRule) + QStringLiteral(" DELETERULE ")
                        + ReferentialActionName(relationship->DeleteRule);
                if (!relationship->ParentPhrase.isEmpty())
                    line += QStringLiteral(" PARENTPHRASE ") + relationship->ParentPhrase;
                if (!relationship->ChildPhrase.isEmpty())
                    line += QStringLiteral(" CHILDPHRASE ") + relationship->ChildPhrase;
                line += idm_InlineNotes(relationship);
            }
            lines.append(line);
        }
    }

    if (table->Indexes.Count() > 0) {
        lines.append(QString());
        lines.append(QStringLiteral("Indexes:"));
        for (int i = 0; i < table->Indexes.Count(); ++i) {
            TBRNIndex* index = table->GetIndex(i);
            QString line;
            if (!index->IndexType.isEmpty())
                line += index->IndexType + QLatin1Char(' ');
            line += QStringLiteral("INDEX ") + index->GetName() + QStringLiteral(" (")
                    + index->GetColumnList(QString(), QString()) + QLatin1Char(')');
            if (!index->SortOption.isEmpty())
                line += QStringLiteral(" ORDER ") + index->SortOption;
            if (!index->CaseOption.isEmpty())
                line += QStringLiteral(" CASE ") + index->CaseOption;
            if (!index->Compression.isEmpty())
                line += QStringLiteral(" COMPRESSION ") + index->Compression;
            if (!index->Clustering.isEmpty())
                line += QStringLiteral(" CLUSTERING ") + index->Clustering;
            if (!index->IndexOptions.isEmpty())
                line += QStringLiteral(" OPTIONS ") + index->IndexOptions;
            lines.append(line + idm_InlineNotes(index));
        }
    }

    if (table->Triggers.Count() > 0) {
        lines.append(QString());
        lines.append(QStringLiteral("Triggers:"));
        for (int i = 0; i < table->Triggers.Count(); ++i) {
            TBRNTrigger* trigger = table->GetTrigger(i);
            lines.append(QStringLiteral("NAME ") + trigger->GetName() + QStringLiteral(" CODE ") + trigger->Code
                         + idm_InlineNotes(trigger));
        }
    }

    if (!table->TableOptions.isEmpty() || !table->BeginTableScript.isEmpty() || !table->EndTableScript.isEmpty()) {
        lines.append(QString());
        lines.append(QStringLiteral("Misc. table properties:"));
        idm_AddOptional(lines, "Table options: ", table->TableOptions);
        idm_AddOptional(lines, "Begin table script: ", table->BeginTableScript);
        idm_AddOptional(lines, "End table script: ", table->EndTableScript);
    }
    return TrimLinesRight(lines.join(idm_CRLF()));
}

// ---------------------------------------------------------------------------
// Comparing two data dictionaries

void ApplySchemaMappings(TBRNDataDictionary* first, TBRNDataDictionary* second,
                         const TBRNStringMappingList* schemaMappings)
{
    // Both schema names of a mapping are replaced by one joint name. With dbo mapped to sales, the
    // schema of dbo.T on the left and that of sales.T on the right both become dbo<>sales, so the
    // texts of the two tables agree. The dictionaries passed in are changed, code included, which
    // is why the comparison hands in copies. A null argument or an empty list changes nothing.
    if (!schemaMappings || schemaMappings->GetCount() == 0 || !first || !second)
        return;
    for (int i = 0; i < schemaMappings->GetCount(); ++i) {
        const QString from = schemaMappings->FromTexts().value(i);
        const QString to = schemaMappings->ToTexts().value(i);
        const QString joint = from + QStringLiteral("<>") + to;
        RenameSchema(*first, from, joint);
        RenameSchema(*second, to, joint);
        ReplaceSchemaInCode(*first, from, joint);
        ReplaceSchemaInCode(*second, to, joint);
    }
}

// The two given dictionaries stay as they are, because the preparation and the schema renaming
// work on copies. The differences may outlive those copies: the comparer fills them with IDs,
// names and lines, not with pointers to the compared objects.
void CompareDataDictionaries(const TBRNDataDictionary* left, const TBRNDataDictionary* right,
                             TBRNDifferences* differences, const TBRNSettingsList& options,
                             const TBRNStringMappingList* schemaMappings, const QString& comparisonRules,
                             bool ignoreCase, bool descriptiveText, bool highlightChangedWords,
                             bool withProgress)
{
    if (!left || !right || !differences)
        throw EBRNException(QStringLiteral("Missing source and/or reference data dictionary."));
    // A rules text that cannot be applied stops the comparison before any copy is made.
    {
        TBRNComparisonRules rules;
        ParseComparisonRules(comparisonRules, rules);
        CheckComparisonRules(rules);
    }
    TBRNSettingsList prepareOptions;
    prepareOptions.Assign(&options);
    if (withProgress)
        UserServices().ShowProgress(QStringLiteral("Preparing comparison."), 0);

    // The copies are freed however the comparison ends.
    auto leftCopy = std::make_unique<TBRNDataDictionary>();
    auto rightCopy = std::make_unique<TBRNDataDictionary>();
    leftCopy->CopyFrom(*left);
    rightCopy->CopyFrom(*right);
    // Both copies are prepared with the same options, so the preparation acts on the two sides
    // alike. The schemas are renamed afterwards, on the prepared copies.
    Prepare(*leftCopy, &prepareOptions);
    Prepare(*rightCopy, &prepareOptions);
    ApplySchemaMappings(leftCopy.get(), rightCopy.get(), schemaMappings);

    {
        TBRNDDComparer comparer;
        comparer.Left = leftCopy.get();
        comparer.Right = rightCopy.get();
        comparer.Compare(differences, ignoreCase, descriptiveText, comparisonRules, highlightChangedWords,
                         withProgress);
    }
    differences->CountByStatus();
}

// ---------------------------------------------------------------------------
// Matching

namespace {

// IDs and names are looked up in the hashes by this key and compared elsewhere with idm_Same, so
// both must disregard the same differences of case.
QString idm_Key(const QString& id)
{
    return DbObjUpperAscii(id);
}

bool idm_Same(const QString& a, const QString& b)
{
    return DbObjSameTextAscii(a, b);
}

// Replaces in place, so the order of the columns in a key stays as it was.
void idm_ReplaceID(QStringList& ids, const QString& oldID, const QString& newID)
{
    for (QString& id : ids)
        if (idm_Same(id, oldID))
            id = newID;
}

// The columns' names and shown types, position by position: tables with equal
// signatures have identical column lists.
QString idm_ColumnSignature(TBRNEntity* table)
{
    // The two control characters close the name and the type. Without them a column AB of type C
    // and a column A of type BC would give the same signature. Signatures are compared exactly, so
    // a difference in case alone keeps two tables apart.
    QString signature;
    for (TBRNNamedObject* object : table->Attributes) {
        auto* column = static_cast<TBRNAttribute*>(object);
        signature += column->GetName();
        signature += QChar(0x1f);
        signature += column->GetDataTypeText();
        signature += QChar(0x1e);
    }
    return signature;
}

// The 0-based place of the named column in the index, or -1 when the index does not hold it.
// Entries without an attribute ID, or with one the table does not know, are passed over but still
// count as places.
int idm_PositionByName(const TBRNIndex* index, const QString& columnName, const TBRNEntity* table)
{
    for (int i = 0; i < index->Columns.Count(); ++i) {
        const auto* column = static_cast<const TBRNIndexColumn*>(index->Columns.Items().at(i));
        if (column->AttributeID.isEmpty())
            continue;
        const TBRNNamedObject* attribute = table->FindAttributeByID(column->AttributeID);
        if (attribute && DbObjSameTextAscii(attribute->GetName(), columnName))
            return i;
    }
    return -1;
}

} // namespace

// Lookup tables for one run of MatchAll. They have to follow each change of a top-level right ID,
// so such IDs must be changed through SetObjectID; one set directly would leave rightIDs and the
// lists of references under the old key.
struct TBRNDataDictionaryIDMatcher::Indexes {
    // Upper-cased ID -> the right dictionary's top-level object holding it.
    QHash<QString, TBRNNamedObject*> rightIDs;
    // Upper-cased unquoted qualified name -> the first left object with it.
    QHash<QString, TBRNNamedObject*> leftByQualifiedName;
    // Upper-cased name -> the first left object with it.
    QHash<QString, TBRNNamedObject*> leftByName;
    // Left objects whose ID has been given to a right object, so that no second right object gets
    // it.
    QSet<const TBRNNamedObject*> taken;
    // The right objects matched so far, the same ones as in Matched, held as a set for quick
    // tests.
    QSet<const TBRNNamedObject*> matched;
    // Upper-cased ID -> the right connections with that end, and the right
    // objects attached to it.
    QHash<QString, QList<TBRNNamedObject*>> connectionsByEnd;
    QHash<QString, QList<TBRNNamedObject*>> attachedByID;
    // The right columns that refer to a domain and, below, to a sequence, keyed by the upper-cased
    // ID they refer to. SetObjectID rewrites these references when that ID changes.
    QHash<QString, QList<TBRNAttribute*>> columnsByDomain;
    QHash<QString, QList<TBRNAttribute*>> columnsBySequence;
};

TBRNDataDictionaryIDMatcher::TBRNDataDictionaryIDMatcher(TBRNDataDictionary* left, TBRNDataDictionary* right)
    : Left(left), Right(right), SchemaMappings(std::make_unique<TBRNStringMappingList>()),
      m_ix(std::make_unique<Indexes>())
{
}

TBRNDataDictionaryIDMatcher::~TBRNDataDictionaryIDMatcher() = default;

void TBRNDataDictionaryIDMatcher::Progress(const QString& text)
{
    if (WithProgress)
        UserServices().ShowProgress(text, -1);
}

// Starts from empty tables, so a second run carries nothing over. Where several objects share a
// key, walking the list backwards lets the first in list order win: of two objects with one name
// the second goes in first and is then replaced. The references of the right side are gathered
// under the IDs they hold before the matching starts.
void TBRNDataDictionaryIDMatcher::BuildIndexes()
{
    *m_ix = Indexes();
    for (TBRNNamedObject* object : *Left) {
        m_ix->leftByQualifiedName.insert(TBRNDatabaseObjectsList::GetSortKey(object), object);
        m_ix->leftByName.insert(idm_Key(object->GetName()), object);
    }
    // insert() keeps the last; the first in list order is wanted.
    for (auto it = Left->Items().crbegin(); it != Left->Items().crend(); ++it) {
        m_ix->leftByQualifiedName.insert(TBRNDatabaseObjectsList::GetSortKey(*it), *it);
        m_ix->leftByName.insert(idm_Key((*it)->GetName()), *it);
    }
    for (auto it = Right->Items().crbegin(); it != Right->Items().crend(); ++it) {
        TBRNNamedObject* object = *it;
        m_ix->rightIDs.insert(idm_Key(object->ID), object);
    }
    for (TBRNNamedObject* object : *Right) {
        QString parentID, childID;
        if (object->GetConnectionEnds(parentID, childID)) {
            if (!parentID.isEmpty())
                m_ix->connectionsByEnd[idm_Key(parentID)].append(object);
            // A connection of a table with itself is listed once under that ID, not twice.
            if (!childID.isEmpty() && !idm_Same(parentID, childID))
                m_ix->connectionsByEnd[idm_Key(childID)].append(object);
        }
        if (!object->AOID.isEmpty())
            m_ix->attachedByID[idm_Key(object->AOID)].append(object);
        if (auto* table = dynamic_cast<TBRNEntity*>(object)) {
            for (TBRNNamedObject* child : table->Attributes) {
                auto* column = static_cast<TBRNAttribute*>(child);
                if (!column->DomainID.isEmpty())
                    m_ix->columnsByDomain[idm_Key(column->DomainID)].append(column);
                if (!column->SequenceID.isEmpty())
                    m_ix->columnsBySequence[idm_Key(column->SequenceID)].append(column);
            }
        }
    }
}

// Looks at top-level objects only; the IDs of columns, indexes and triggers are not in rightIDs.
bool TBRNDataDictionaryIDMatcher::IsFreeInRight(const QString& id) const
{
    return !m_ix->rightIDs.contains(idm_Key(id));
}

bool TBRNDataDictionaryIDMatcher::IsTaken(const TBRNNamedObject* left) const
{
    return m_ix->taken.contains(left);
}

// Gives a right object a new ID and rewrites the references that BuildIndexes gathered: connection
// ends, attached objects, and the domain or sequence of columns. Two objects must not end up with
// one ID, so a present holder of the new ID is moved first. If A has ID 1 and B has ID 2, giving A
// the 2 first sends B to a fresh ID, say 3.
void TBRNDataDictionaryIDMatcher::SetObjectID(TBRNNamedObject* object, const QString& id)
{
    const QString oldID = object->ID;
    if (oldID == id)
        return;
    const QString newKey = idm_Key(id);
    const QString oldKey = idm_Key(oldID);
    if (newKey != oldKey) {
        // Another right object holding the ID first moves out of the way.
        TBRNNamedObject* holder = m_ix->rightIDs.value(newKey);
        // The holder moves together with its references before this object takes the ID. In the
        // opposite order the references of both would sit under one key and could not be told
        // apart. No listed object holds the fresh ID, so the call goes just one level deep.
        if (holder && holder != object) {
            QString fresh;
            do
                fresh = Right->NewID();
            while (m_ix->rightIDs.contains(idm_Key(fresh)));
            SetObjectID(holder, fresh);
        }
    }
    object->SetID(id);
    // If the dictionary had duplicate IDs, the entry may belong to another object, which must stay
    // listed.
    if (m_ix->rightIDs.value(oldKey) == object)
        m_ix->rightIDs.remove(oldKey);
    m_ix->rightIDs.insert(newKey, object);
    // An ID that differs by case alone needs no rewriting, as references are looked up and
    // compared without regard to case.
    if (newKey == oldKey)
        return;

    if (object->Kind == okEntity || object->Kind == okSubCategory || dynamic_cast<TBRNEntity*>(object)) {
        // The old list is taken out of the hash first, then moved refers to the list under the new
        // key. Nothing may be inserted into the hash while that reference is in use.
        const QList<TBRNNamedObject*> connections = m_ix->connectionsByEnd.take(oldKey);
        QList<TBRNNamedObject*>& moved = m_ix->connectionsByEnd[newKey];
        for (TBRNNamedObject* connection : connections) {
            QString parentID, childID;
            connection->GetConnectionEnds(parentID, childID);
            if (idm_Same(parentID, oldID))
                parentID = id;
            if (idm_Same(childID, oldID))
                childID = id;
            if (auto* ends = dynamic_cast<IBRNDictionaryConnection*>(connection))
                ends->SetConnectionEnds(parentID, childID);
            // A connection whose other end already has the new ID is in this list and must not
            // appear twice.
            if (!moved.contains(connection))
                moved.append(connection);
        }
        const QList<TBRNNamedObject*> attached = m_ix->attachedByID.take(oldKey);
        for (TBRNNamedObject* other : attached)
            other->AOID = id;
        m_ix->attachedByID[newKey] += attached;
    }
    if (object->Kind == okDomain) {
        const QList<TBRNAttribute*> columns = m_ix->columnsByDomain.take(oldKey);
        for (TBRNAttribute* column : columns)
            column->DomainID = id;
        m_ix->columnsByDomain[newKey] += columns;
    }
    if (object->Kind == okSequence) {
        const QList<TBRNAttribute*> columns = m_ix->columnsBySequence.take(oldKey);
        for (TBRNAttribute* column : columns)
            column->SequenceID = id;
        m_ix->columnsBySequence[newKey] += columns;
    }
}

// The mark in taken keeps later passes from giving the same left object away again. Callers enter
// the right object in Matched and in the matched set themselves.
void TBRNDataDictionaryIDMatcher::AdoptObjectID(TBRNNamedObject* rightObject, TBRNNamedObject* leftObject)
{
    m_ix->taken.insert(leftObject);
    SetObjectID(rightObject, leftObject->ID);
}

// Does for a column what SetObjectID does for a top-level object: another column of the table that
// holds the ID is moved to a new one first, then the references to the old ID follow. The caller
// supplies the relationships in which the table is parent or child, since their key pairs name its
// columns.
void TBRNDataDictionaryIDMatcher::SetColumnID(TBRNEntity* table, TBRNNamedObject* column, const QString& id,
                                              const QList<TBRNNamedObject*>& whereParent,
                                              const QList<TBRNNamedObject*>& whereChild)
{
    const QString oldID = column->ID;
    if (oldID == id)
        return;
    if (!idm_Same(oldID, id)) {
        for (TBRNNamedObject* other : table->Attributes) {
            if (other != column && idm_Same(other->ID, id)) {
                SetColumnID(table, other, Right->NewID(), whereParent, whereChild);
                break;
            }
        }
    }
    column->SetID(id);
    // On the child side the column is the foreign key of a pair and also stands in the foreign key
    // constraint of the relationship; on the parent side it is the key. A table related to itself
    // has the relationship in both lists, so both sides are rewritten.
    for (TBRNNamedObject* object : whereChild) {
        auto* relationship = static_cast<TBRNRelationship*>(object);
        for (TBRNNamedObject* p : relationship->Pairs) {
            auto* pair = static_cast<TBRNPair*>(p);
            if (idm_Same(pair->ForeignKeyID, oldID))
                pair->ForeignKeyID = id;
        }
        if (relationship->ForeignKeyConstraint)
            idm_ReplaceID(relationship->ForeignKeyConstraint->AttributeIDs, oldID, id);
    }
    for (TBRNNamedObject* object : whereParent) {
        auto* relationship = static_cast<TBRNRelationship*>(object);
        for (TBRNNamedObject* p : relationship->Pairs) {
            auto* pair = static_cast<TBRNPair*>(p);
            if (idm_Same(pair->KeyID, oldID))
                pair->KeyID = id;
        }
    }
    // Within the table, index columns, the primary key and the table constraints refer to columns
    // by ID as well. A reference left behind would point at nothing or, after another column took
    // over the old ID, at the wrong column.
    for (TBRNNamedObject* object : table->Indexes) {
        for (TBRNNamedObject* c : static_cast<TBRNIndex*>(object)->Columns) {
            auto* indexColumn = static_cast<TBRNIndexColumn*>(c);
            if (idm_Same(indexColumn->AttributeID, oldID))
                indexColumn->AttributeID = id;
        }
    }
    if (table->PrimaryKey)
        idm_ReplaceID(table->PrimaryKey->AttributeIDs, oldID, id);
    for (TBRNNamedObject* object : table->TableConstraints)
        idm_ReplaceID(static_cast<TBRNConstraint*>(object)->AttributeIDs, oldID, id);
}

// Does nothing when the right object is no column or belongs to no table.
void TBRNDataDictionaryIDMatcher::AdoptAttributeID(TBRNNamedObject* rightColumn, TBRNNamedObject* leftColumn,
                                                   const QList<TBRNNamedObject*>& relationshipsWhereParent,
                                                   const QList<TBRNNamedObject*>& relationshipsWhereChild)
{
    auto* column = dynamic_cast<TBRNAttribute*>(rightColumn);
    TBRNEntity* table = column ? column->GetEntity() : nullptr;
    if (!table)
        return;
    SetColumnID(table, rightColumn, leftColumn->ID, relationshipsWhereParent, relationshipsWhereChild);
}

// Objects that are no TBRNDatabaseObject agree, and so does a left schema without a mapping,
// whatever the right one is. Where the left schema occurs in several mappings, the last one
// counts. With dbo mapped to sales, dbo.T on the left agrees with sales.T on the right but not
// with hr.T.
bool TBRNDataDictionaryIDMatcher::SchemasAgree(const TBRNNamedObject* left, const TBRNNamedObject* right) const
{
    const auto* leftObject = dynamic_cast<const TBRNDatabaseObject*>(left);
    const auto* rightObject = dynamic_cast<const TBRNDatabaseObject*>(right);
    if (!leftObject || !rightObject)
        return true;
    const QStringList& from = SchemaMappings->FromTexts();
    const QStringList& to = SchemaMappings->ToTexts();
    int mapping = -1;
    for (int i = 0; i < from.size(); ++i)
        if (from.at(i).compare(leftObject->SchemaName, Qt::CaseInsensitive) == 0)
            mapping = i;
    if (mapping < 0)
        return true;
    return to.value(mapping).toUpper() == rightObject->SchemaName.toUpper();
}

// The strictest pass, hence the first: the full name must agree and the class too, so a table
// cannot take the ID of a view with the same name. The name is tried as it is and then without
// quote characters. Of two right objects that fit one left object, the first in the list gets it.
// Relationships wait for MatchRelationships, which goes by the IDs of tables and columns.
void TBRNDataDictionaryIDMatcher::MatchByQualifiedName()
{
    for (TBRNNamedObject* object : Right->Items()) {
        if (object->Kind == okRelationship)
            continue;
        auto* db = dynamic_cast<TBRNDatabaseObject*>(object);
        const QString name = db ? db->GetUnquotedQualifiedName() : object->GetName();
        const QString exact = DbObjUpperAscii(name);
        TBRNNamedObject* left = m_ix->leftByQualifiedName.value(exact);
        if (!left) {
            const QString stripped = DbObjUpperAscii(RemoveQuoteChars(name));
            if (stripped != exact)
                left = m_ix->leftByQualifiedName.value(stripped);
        }
        if (!left || left->ClassName() != object->ClassName() || IsTaken(left))
            continue;
        Matched.append(object);
        m_ix->matched.insert(object);
        AdoptObjectID(object, left);
    }
}

// Takes what the stricter pass left over, by the name without the schema, provided the mappings
// let the schemas agree. leftByName holds just the first left object of each name; if that one is
// taken, the right object stays open for the later passes.
void TBRNDataDictionaryIDMatcher::MatchByNameAndSchema()
{
    for (TBRNNamedObject* object : Right->Items()) {
        if (object->Kind == okRelationship || m_ix->matched.contains(object))
            continue;
        TBRNNamedObject* left = m_ix->leftByName.value(idm_Key(object->GetName()));
        if (!left || left->ClassName() != object->ClassName() || IsTaken(left) || !SchemasAgree(left, object))
            continue;
        Matched.append(object);
        m_ix->matched.insert(object);
        AdoptObjectID(object, left);
    }
}

// Finds renamed tables through a relationship that has the same qualified name on both sides and
// whose other end kept its name. If FK_ORDER joins CUSTOMER to ORDERS on the left and CLIENT to
// ORDERS on the right, the child names agree, so CLIENT takes the ID of the left parent, CUSTOMER.
void TBRNDataDictionaryIDMatcher::MatchRenamedTablesByRelationships()
{
    const QList<TBRNNamedObject*> rightItems = Right->Items();
    for (TBRNNamedObject* object : rightItems) {
        if (object->Kind != okEntity || m_ix->matched.contains(object))
            continue;
        // A copy of the list, because adopting an ID below moves the entry to another key of
        // connectionsByEnd while the loop is still running.
        const QList<TBRNNamedObject*> connections = m_ix->connectionsByEnd.value(idm_Key(object->ID));
        for (TBRNNamedObject* connection : connections) {
            auto* rightRel = dynamic_cast<TBRNRelationship*>(connection);
            if (!rightRel)
                continue;
            if (rightRel->GetName().isEmpty())
                continue;
            TBRNNamedObject* leftObject =
                m_ix->leftByQualifiedName.value(DbObjUpperAscii(rightRel->GetUnquotedQualifiedName()));
            auto* leftRel = dynamic_cast<TBRNRelationship*>(leftObject);
            if (!leftRel)
                continue;
            TBRNNamedObject* leftChild = leftRel->GetChildEntity();
            TBRNNamedObject* leftParent = leftRel->GetParentEntity();
            TBRNNamedObject* rightChild = RightEnd(rightRel, false);
            TBRNNamedObject* rightParent = RightEnd(rightRel, true);
            TBRNNamedObject* candidate = nullptr;
            if (leftChild && rightChild && DbObjSameTextAscii(leftChild->GetName(), rightChild->GetName()))
                candidate = leftParent;
            else if (leftParent && rightParent && DbObjSameTextAscii(leftParent->GetName(), rightParent->GetName()))
                candidate = leftChild;
            // A left table whose ID some right object holds is no candidate. This also passes over
            // a second relationship that leads to the same left table, because the object itself
            // holds that ID by then.
            if (!candidate || !IsFreeInRight(candidate->ID) || IsTaken(candidate))
                continue;
            if (!m_ix->matched.contains(object)) {
                Matched.append(object);
                m_ix->matched.insert(object);
            } else {
                // A later relationship gives another ID: the earlier left table is free again.
                for (auto it = m_ix->taken.begin(); it != m_ix->taken.end(); ++it) {
                    if (idm_Same((*it)->ID, object->ID)) {
                        m_ix->taken.erase(it);
                        break;
                    }
                }
            }
            AdoptObjectID(object, candidate);
        }
    }
}

// Matches tables still open by identical column lists: the same names and types in the same order.
// Tables with fewer than 10 columns are left out, as a short list such as ID and NAME can occur in
// unrelated tables.
void TBRNDataDictionaryIDMatcher::MatchTablesByColumnLists()
{
    constexpr int MinimumColumns = 10;
    QHash<QString, QList<TBRNEntity*>> leftBySignature;
    bool any = false;
    for (TBRNNamedObject* object : Left->Items()) {
        auto* table = dynamic_cast<TBRNEntity*>(object);
        if (!table || object->Kind != okEntity || !IsFreeInRight(object->ID) || IsTaken(object))
            continue;
        // Set for each left table that is still open, whatever its number of columns. When there
        // is none, the signatures of the right tables need not be built.
        any = true;
        if (table->AttributeCount() >= MinimumColumns)
            leftBySignature[idm_ColumnSignature(table)].append(table);
    }
    if (!any)
        return;
    const QList<TBRNNamedObject*> rightItems = Right->Items();
    for (TBRNNamedObject* object : rightItems) {
        auto* table = dynamic_cast<TBRNEntity*>(object);
        if (!table || object->Kind != okEntity || m_ix->matched.contains(object)
            || table->AttributeCount() < MinimumColumns)
            continue;
        const auto found = leftBySignature.constFind(idm_ColumnSignature(table));
        if (found == leftBySignature.constEnd())
            continue;
        // The last qualifying left table whose ID is still free.
        TBRNEntity* chosen = nullptr;
        // Tested again here, because an earlier round of the outer loop may have used up a table
        // that was free when the signatures were gathered.
        for (TBRNEntity* left : *found)
            if (IsFreeInRight(left->ID) && !IsTaken(left))
                chosen = left;
        if (!chosen)
            continue;
        Matched.append(object);
        m_ix->matched.insert(object);
        AdoptObjectID(object, chosen);
    }
}

// Pairs the columns of two matched tables, by name first and then by weaker signs for the left
// columns that remain. The IDs themselves hold the state: usedInRight reads the current ones, so
// each adoption counts at once in the next test. The relationships of the right table are
// collected up front, because each change of a column ID has to be carried into their key pairs.
void TBRNDataDictionaryIDMatcher::MatchColumns(TBRNEntity* right, TBRNEntity* left)
{
    QList<TBRNNamedObject*> whereChild, whereParent;
    for (TBRNNamedObject* connection : m_ix->connectionsByEnd.value(idm_Key(right->ID))) {
        auto* relationship = dynamic_cast<TBRNRelationship*>(connection);
        if (!relationship)
            continue;
        if (idm_Same(relationship->ChildObjectID, right->ID))
            whereChild.append(relationship);
        if (idm_Same(relationship->ParentObjectID, right->ID))
            whereParent.append(relationship);
    }
    auto usedInRight = [right](const QString& id) {
        for (TBRNNamedObject* column : right->Attributes)
            if (idm_Same(column->ID, id))
                return true;
        return false;
    };
    QHash<QString, TBRNNamedObject*> leftByName;
    for (auto it = left->Attributes.Items().crbegin(); it != left->Attributes.Items().crend(); ++it)
        leftByName.insert(idm_Key((*it)->GetName()), *it);

    // 1. By name.
    int count = 0;
    const QList<TBRNNamedObject*> rightColumns = right->Attributes.Items();
    for (TBRNNamedObject* column : rightColumns) {
        TBRNNamedObject* leftColumn = leftByName.value(idm_Key(column->GetName()));
        // A left column whose ID another right column holds is not matched by name. A right column
        // that already holds the ID itself passes and is counted, so that a table with all its
        // columns in place leaves the method early.
        if (!leftColumn || (usedInRight(leftColumn->ID) && !idm_Same(column->ID, leftColumn->ID)))
            continue;
        AdoptAttributeID(column, leftColumn, whereParent, whereChild);
        ++count;
    }
    if (count == left->AttributeCount())
        return;

    // 2. The left columns whose IDs no right column holds, by characteristics.
    QList<TBRNAttribute*> free;
    for (TBRNNamedObject* column : left->Attributes)
        if (!usedInRight(column->ID))
            free.append(static_cast<TBRNAttribute*>(column));

    auto sameConstraint = [](const TBRNConstraint* a, const TBRNConstraint* b) {
        return a && b && a->GetName().compare(b->GetName(), Qt::CaseInsensitive) == 0
               && a->Value.compare(b->Value, Qt::CaseInsensitive) == 0;
    };
    // A constraint without a name or a value is no sign of identity: two such constraints could
    // compare as equal in unrelated columns.
    auto named = [](const TBRNConstraint* c) { return c && !c->GetName().isEmpty() && !c->Value.isEmpty(); };
    // Each step goes through the still-free left columns from the last to the first.
    auto step = [&](const std::function<bool(TBRNAttribute*)>& tryColumn) {
        // Going backwards keeps the indexes still to visit valid while entries are removed.
        for (int i = free.size() - 1; i >= 0; --i)
            if (tryColumn(free.at(i)))
                free.removeAt(i);
    };
    // a. Check constraint.
    step([&](TBRNAttribute* leftColumn) {
        const TBRNConstraint* leftCheck = leftColumn->CheckConIfMade();
        if (!named(leftCheck))
            return false;
        for (TBRNNamedObject* object : right->Attributes) {
            if (sameConstraint(leftCheck, static_cast<TBRNAttribute*>(object)->CheckConIfMade())) {
                AdoptAttributeID(object, leftColumn, whereParent, whereChild);
                return true;
            }
        }
        return false;
    });
    // b. Not-null constraint and type.
    step([&](TBRNAttribute* leftColumn) {
        const TBRNConstraint* leftNotNull = leftColumn->NotNullConIfMade();
        if (!named(leftNotNull))
            return false;
        for (TBRNNamedObject* object : right->Attributes) {
            auto* column = static_cast<TBRNAttribute*>(object);
            if (sameConstraint(leftNotNull, column->NotNullConIfMade())
                && leftColumn->GetDataTypeText().compare(column->GetDataTypeText(), Qt::CaseInsensitive) == 0) {
                AdoptAttributeID(object, leftColumn, whereParent, whereChild);
                return true;
            }
        }
        return false;
    });
    // c. Positions in indexes of the same names.
    step([&](TBRNAttribute* leftColumn) {
        // Two columns fit when they are in equally many indexes and each index of the left column
        // has a namesake on the right that holds the right column at the same position. A column
        // that is second in IX_A on the left must be second in IX_A on the right too. A left
        // column in no index cannot be matched this way.
        QList<TBRNIndex*> leftIndexes;
        left->GetIndexesWithAttribute(leftColumn, leftIndexes);
        if (leftIndexes.isEmpty())
            return false;
        for (TBRNNamedObject* object : right->Attributes) {
            QList<TBRNIndex*> rightIndexes;
            right->GetIndexesWithAttribute(object, rightIndexes);
            if (rightIndexes.size() != leftIndexes.size())
                continue;
            bool qualifies = true;
            for (TBRNIndex* leftIndex : leftIndexes) {
                auto* rightIndex = static_cast<TBRNIndex*>(right->Indexes.FindByName(leftIndex->GetName()));
                if (!rightIndex
                    || idm_PositionByName(rightIndex, object->GetName(), right)
                           != idm_PositionByName(leftIndex, leftColumn->GetName(), left)) {
                    qualifies = false;
                    break;
                }
            }
            if (qualifies) {
                AdoptAttributeID(object, leftColumn, whereParent, whereChild);
                return true;
            }
        }
        return false;
    });
    // d. Same position and physical type, in no index.
    step([&](TBRNAttribute* leftColumn) {
        // The position is 0-based, and a left column beyond the end of a shorter right table has
        // no counterpart. With 12 left and 10 right columns, positions 10 and 11 are passed over.
        const int position = left->Attributes.IndexOf(leftColumn);
        if (position < 0 || position >= right->Attributes.Count())
            return false;
        auto* column = static_cast<TBRNAttribute*>(right->Attributes.Items().at(position));
        if (usedInRight(leftColumn->ID) || !column->GetDataType() || !leftColumn->GetDataType())
            return false;
        if (column->GetDataType()->GetPhysicalText().compare(leftColumn->GetDataType()->GetPhysicalText(),
                                                             Qt::CaseInsensitive)
            != 0)
            return false;
        QList<TBRNIndex*> indexes;
        left->GetIndexesWithAttribute(leftColumn, indexes);
        right->GetIndexesWithAttribute(column, indexes);
        if (!indexes.isEmpty())
            return false;
        // Not yet matched: its ID is none of the left table's.
        if (left->FindAttributeByID(column->ID))
            return false;
        AdoptAttributeID(column, leftColumn, whereParent, whereChild);
        return true;
    });
}

// Serves indexes, triggers and table constraints, which are matched by name alone. Just the ID of
// the object itself changes; no references are rewritten, unlike with columns. An ID that another
// object of the right list holds is not taken from it, and the object then keeps its own.
void TBRNDataDictionaryIDMatcher::MatchSubObjectsByName(TBRNNamedObjectsList& right, const TBRNNamedObjectsList& left)
{
    QHash<QString, TBRNNamedObject*> leftByName;
    for (auto it = left.Items().crbegin(); it != left.Items().crend(); ++it)
        leftByName.insert(idm_Key((*it)->GetName()), *it);
    const QList<TBRNNamedObject*> items = right.Items();
    for (TBRNNamedObject* object : items) {
        TBRNNamedObject* leftObject = leftByName.value(idm_Key(object->GetName()));
        if (!leftObject || idm_Same(object->ID, leftObject->ID))
            continue;
        TBRNNamedObject* holder = right.FindByID(leftObject->ID);
        if (holder)
            continue;
        object->SetID(leftObject->ID);
    }
}

// Works on the tables the earlier passes put into Matched; the ID a right table adopted is what
// leads to its left counterpart. The done set keeps a table from being handled twice.
void TBRNDataDictionaryIDMatcher::MatchTableParts()
{
    QSet<const TBRNNamedObject*> done;
    for (TBRNNamedObject* object : Matched) {
        auto* right = dynamic_cast<TBRNEntity*>(object);
        if (!right || done.contains(object))
            continue;
        done.insert(object);
        auto* left = dynamic_cast<TBRNEntity*>(Left->FindByID(right->ID));
        if (!left)
            continue;
        MatchColumns(right, left);
        MatchSubObjectsByName(right->Indexes, left->Indexes);
        MatchSubObjectsByName(right->Triggers, left->Triggers);
        MatchSubObjectsByName(right->TableConstraints, left->TableConstraints);
        // Brings the matched table constraints into the order of the left table, because
        // DescribeEntity writes them in list order and a mere reordering would show as a change.
        // For the left order C1, C2 and the right order X, C2, C1, the first round exchanges C1
        // with X, giving C1, C2, X, and the second finds C2 in place.
        int position = 0;
        for (TBRNNamedObject* constraint : left->TableConstraints) {
            const int found = right->TableConstraints.IndexOf(right->TableConstraints.FindByID(constraint->ID));
            if (found < 0)
                continue;
            if (found != position)
                right->TableConstraints.Exchange(found, position);
            ++position;
        }
    }
}

// Looks the end up in rightIDs, which follows the ID changes of the run, before it asks the
// relationship. The result can be null, so callers test it.
TBRNNamedObject* TBRNDataDictionaryIDMatcher::RightEnd(TBRNRelationship* relationship, bool parent) const
{
    QString parentID, childID;
    relationship->GetConnectionEnds(parentID, childID);
    TBRNNamedObject* end = m_ix->rightIDs.value(idm_Key(parent ? parentID : childID));
    if (dynamic_cast<TBRNEntity*>(end))
        return end;
    // An end attached to a table: the relationship resolves it itself.
    return parent ? relationship->GetParentEntity() : relationship->GetChildEntity();
}

// Relationships come last because they are compared by IDs: equal ends and equal key pairs can be
// recognised only after tables and columns have taken the IDs of the left side.
void TBRNDataDictionaryIDMatcher::MatchRelationships()
{
    // Left relationships by the IDs of their end tables.
    QHash<QString, QList<TBRNRelationship*>> leftByEnds;
    for (TBRNNamedObject* object : Left->Items()) {
        auto* relationship = dynamic_cast<TBRNRelationship*>(object);
        if (!relationship)
            continue;
        TBRNNamedObject* parent = relationship->GetParentEntity();
        TBRNNamedObject* child = relationship->GetChildEntity();
        if (parent && child)
            leftByEnds[idm_Key(parent->ID) + QChar(0x1f) + idm_Key(child->ID)].append(relationship);
    }
    const QList<TBRNNamedObject*> rightItems = Right->Items();
    for (TBRNNamedObject* object : rightItems) {
        auto* relationship = dynamic_cast<TBRNRelationship*>(object);
        if (!relationship || m_ix->matched.contains(object))
            continue;
        TBRNNamedObject* parent = RightEnd(relationship, true);
        TBRNNamedObject* child = RightEnd(relationship, false);
        if (!parent || !child)
            continue;
        const QList<TBRNRelationship*> candidates =
            leftByEnds.value(idm_Key(parent->ID) + QChar(0x1f) + idm_Key(child->ID));
        // Several relationships may join the same two tables, so a candidate must also agree in
        // its keys. The first free one that does is taken.
        for (TBRNRelationship* candidate : candidates) {
            if (IsTaken(candidate))
                continue;
            // An ID held by another right object rules the candidate out. Without this test
            // SetObjectID would move that holder to a fresh ID.
            TBRNNamedObject* holder = m_ix->rightIDs.value(idm_Key(candidate->ID));
            if (holder && holder != relationship)
                continue;
            // Each left pair needs a right pair with the same two column IDs; a candidate without
            // pairs agrees by its ends alone. When the pairs differ, foreign key constraints with
            // equal, non-empty names, case ignored, still settle the match.
            bool keysAgree = true;
            for (TBRNNamedObject* lp : candidate->Pairs) {
                const auto* leftPair = static_cast<const TBRNPair*>(lp);
                bool found = false;
                for (TBRNNamedObject* rp : relationship->Pairs) {
                    const auto* rightPair = static_cast<const TBRNPair*>(rp);
                    if (idm_Same(rightPair->KeyID, leftPair->KeyID)
                        && idm_Same(rightPair->ForeignKeyID, leftPair->ForeignKeyID)) {
                        found = true;
                        break;
                    }
                }
                if (!found) {
                    keysAgree = false;
                    break;
                }
            }
            if (!keysAgree && candidate->ForeignKeyConstraint && relationship->ForeignKeyConstraint) {
                const QString leftName = candidate->ForeignKeyConstraint->GetName();
                const QString rightName = relationship->ForeignKeyConstraint->GetName();
                keysAgree = !leftName.isEmpty() && !rightName.isEmpty()
                            && leftName.compare(rightName, Qt::CaseInsensitive) == 0;
            }
            if (!keysAgree)
                continue;
            Matched.append(object);
            m_ix->matched.insert(object);
            AdoptObjectID(object, candidate);
            break;
        }
    }
}

// The order of the passes matters. Strict criteria run first, so that a weaker one cannot take an
// object that has an exact counterpart. The parts of tables need matched tables, and relationships
// need matched tables and columns.
void TBRNDataDictionaryIDMatcher::MatchAll()
{
    Matched.clear();
    if (!Left || !Right)
        return;
    BuildIndexes();
    Progress(QStringLiteral("Mapping database objects."));
    Progress(QStringLiteral("Mapping database objects by comparing object names."));
    MatchByQualifiedName();
    Progress(QStringLiteral("Mapping database objects by comparing object names."));
    MatchByNameAndSchema();
    Progress(QStringLiteral("Mapping database objects by comparing on object characteristics."));
    MatchRenamedTablesByRelationships();
    MatchTablesByColumnLists();
    Progress(QStringLiteral("Mapping table columns, indexes and triggers."));
    MatchTableParts();
    Progress(QStringLiteral("Mapping relationships."));
    MatchRelationships();
    // The passes changed the IDs of objects in the dictionary, so its own index has to be built
    // anew before others search it by ID.
    Right->RebuildIDIndex();
}

void MatchDataDictionaryIDs(TBRNDataDictionary* left, TBRNDataDictionary* right,
                            const TBRNStringMappingList* schemaMappings, bool withProgress)
{
    // Only the right dictionary is changed; the left one lends its IDs. Without mappings
    // SchemasAgree accepts any two schemas, so the second pass then goes by name and class alone.
    TBRNDataDictionaryIDMatcher matcher(left, right);
    if (schemaMappings)
        matcher.SchemaMappings->Assign(*schemaMappings);
    matcher.WithProgress = withProgress;
    ComparisonProgress progress(withProgress);
    matcher.MatchAll();
}

// ---------------------------------------------------------------------------
// Merging

struct TBRNDDMerger::SavedProperties {
    // The model properties of one object, held while Assign overwrites it. Note and Comment stay
    // empty for an object that is no TBRNDatabaseObject, and restoring passes them over for such
    // an object.
    QString ToDo;
    TBRNSettingsList ExtraProperties;
    TBRNSettingsList UserDefinedProperties;
    QString Note;
    QStringList Labels;
    QString Comment;
};

TBRNDDMerger::TBRNDDMerger()
    : Before(std::make_unique<TBRNDataDictionary>()), SchemaMappings(std::make_unique<TBRNStringMappingList>())
{
}

TBRNDDMerger::~TBRNDDMerger()
{
    if (Before)
        Before->FreeAll();
}

// Orders the changes so that what others refer to comes first: domains (1 and 2) before the tables
// (5 and 6) whose columns use them, and views after both. Deletions follow the additions and
// updates in the reverse order, a view with 20, a table with 23 and a domain with 25. A kind
// without a row gets 100 and comes at the end.
int TBRNDDMerger::MergePriority(const TBRNDifference* difference)
{
    // add, update, delete per kind.
    struct Row {
        int kind;
        int add, update, remove;
    };
    static const Row rows[] = {{okDomain, 1, 2, 25},      {okSequence, 3, 4, 24}, {okEntity, 5, 6, 23},
                               {okRelationship, 7, 8, 22}, {okProcedure, 9, 10, 21}, {okView, 11, 12, 20}};
    for (const Row& row : rows) {
        if (row.kind != difference->ObjectKind)
            continue;
        switch (difference->Status) {
        case dsRightOnly:
            return row.add;
        case dsChanged:
            return row.update;
        case dsLeftOnly:
            return row.remove;
        default:
            return 100;
        }
    }
    return 100;
}

// Collects the selected differences that hold a change. Relationships are left to
// MergeConnections, which goes by the difference of the child and not by one of their own. The
// stable sort keeps the order of the list among equal priorities.
void TBRNDDMerger::BuildChangeList()
{
    ChangeList.clear();
    if (!Differences)
        return;
    for (TBRNNamedObject* object : *Differences) {
        auto* difference = static_cast<TBRNDifference*>(object);
        if (difference->Selected && difference->Status != dsUnchanged && difference->Status != dsNone
            && difference->ObjectKind != okRelationship)
            ChangeList.append(difference);
    }
    std::stable_sort(ChangeList.begin(), ChangeList.end(), [](const TBRNDifference* a, const TBRNDifference* b) {
        return MergePriority(a) < MergePriority(b);
    });
}

void TBRNDDMerger::SaveModelProperties(const TBRNNamedObject* object, SavedProperties& saved) const
{
    saved.ToDo = object->ToDo;
    saved.ExtraProperties.Assign(&object->ExtraProperties);
    saved.UserDefinedProperties.Assign(&object->UserDefinedProperties);
    saved.Labels = object->Labels;
    if (const auto* db = dynamic_cast<const TBRNDatabaseObject*>(object)) {
        saved.Note = db->Note;
        saved.Comment = db->Comment;
    }
}

// KeepComments decides about the comment alone: when it is off, the comment just assigned from the
// source stays. The other saved values come back in either case.
void TBRNDDMerger::RestoreModelProperties(TBRNNamedObject* object, const SavedProperties& saved) const
{
    object->ToDo = saved.ToDo;
    object->ExtraProperties.Assign(&saved.ExtraProperties);
    object->UserDefinedProperties.Assign(&saved.UserDefinedProperties);
    object->Labels = saved.Labels;
    if (auto* db = dynamic_cast<TBRNDatabaseObject*>(object)) {
        db->Note = saved.Note;
        if (KeepComments)
            db->Comment = saved.Comment;
    }
}

// Goes through SavedProperties so that the same rules, KeepComments among them, hold for columns
// and other sub-objects as for whole objects.
void TBRNDDMerger::CopyModelProperties(const TBRNNamedObject* from, TBRNNamedObject* to) const
{
    SavedProperties saved;
    SaveModelProperties(from, saved);
    RestoreModelProperties(to, saved);
}

// A label that is empty or made of blanks turns the labelling off.
void TBRNDDMerger::AddMergeLabel(TBRNNamedObject* object, bool isNew) const
{
    const QString label = isNew ? LabelForNewObjects : LabelForChangedObjects;
    if (object && !label.trimmed().isEmpty())
        object->AddLabel(label);
}

// The properties have to be read before Assign, which overwrites them, and put back after it. The
// ID goes into m_taken, which tells RenameTakenSchemas that the object now comes from the source.
void TBRNDDMerger::PlainUpdate(TBRNNamedObject* target, TBRNNamedObject* source)
{
    SavedProperties saved;
    if (KeepModelProperties)
        SaveModelProperties(target, saved);
    target->Assign(source);
    if (KeepModelProperties)
        RestoreModelProperties(target, saved);
    m_taken.insert(idm_Key(target->ID));
}

// The ID of the copy goes into m_taken like that of an updated object. A null from AddCopy is
// passed on to the caller, with nothing recorded or labelled.
TBRNNamedObject* TBRNDDMerger::AddFromSource(TBRNNamedObject* source, bool label)
{
    TBRNNamedObject* copy = Target->AddCopy(source);
    if (copy) {
        m_taken.insert(idm_Key(copy->ID));
        if (label)
            AddMergeLabel(copy, true);
    }
    return copy;
}

// Replaces the table as a whole by the source's version, then brings back from the Before copy
// what the options ask to keep. The old sub-objects are freed at the start, so their former values
// have to be read from Before. Parts are paired by ID, and those that exist only in the source
// stay as they came.
void TBRNDDMerger::MergeEntity(TBRNEntity* target, TBRNEntity* source)
{
    // 1. The domains the target's columns had, by column ID.
    QHash<QString, QString> oldDomains;
    for (TBRNNamedObject* column : target->Attributes)
        oldDomains.insert(idm_Key(column->ID), static_cast<TBRNAttribute*>(column)->DomainID);
    // 2. The source's version with its sub-objects.
    target->TableConstraints.FreeAll();
    target->Triggers.FreeAll();
    target->Indexes.FreeAll();
    target->Attributes.FreeAll();
    target->Assign(source);
    m_taken.insert(idm_Key(target->ID));
    auto* before = dynamic_cast<TBRNEntity*>(Before->FindByID(target->ID));
    if (!before)
        return;
    // 3. Columns.
    for (TBRNNamedObject* object : before->Attributes) {
        auto* old = static_cast<TBRNAttribute*>(object);
        TBRNAttribute* column = target->FindAttributeByID(old->ID);
        if (!column)
            continue;
        if (KeepPreserveBlocks) {
            column->SetCheckExpression(AppendPreserveBlock(old->GetCheckExpression(), column->GetCheckExpression()));
            column->SetDefaultValue(AppendPreserveBlock(old->GetDefaultValue(), column->GetDefaultValue()));
            column->Collation = AppendPreserveBlock(old->Collation, column->Collation);
            column->Options = AppendPreserveBlock(old->Options, column->Options);
            // The pointers are null where a column has no such constraint. The options are carried
            // over only where both the old and the new column have one.
            const std::pair<TBRNConstraint*, TBRNConstraint*> constraints[] = {
                {old->NotNullConIfMade(), column->NotNullConIfMade()},
                {old->DefaultConIfMade(), column->DefaultConIfMade()},
                {old->CheckConIfMade(), column->CheckConIfMade()}};
            for (const auto& [was, now] : constraints)
                if (was && now)
                    now->ConstraintOptions = AppendPreserveBlock(was->ConstraintOptions, now->ConstraintOptions);
        }
        if (KeepModelProperties)
            CopyModelProperties(old, column);
        // A domain comes back only if the source's column has none, the old domain still exists in
        // the target and its physical type equals the new type of the column. A domain of
        // varchar(20) is not put back on a column that is now varchar(50).
        if (KeepDomains && column->DomainID.isEmpty()) {
            const QString domainID = oldDomains.value(idm_Key(old->ID));
            auto* domain = domainID.isEmpty() ? nullptr : dynamic_cast<TBRNDomain*>(Target->FindByID(domainID));
            if (domain && domain->DataType
                && domain->DataType->GetPhysicalText().compare(column->GetDataTypeText(), Qt::CaseInsensitive) == 0)
                column->SetDomainID(domainID);
        }
    }
    // 4. Triggers.
    for (TBRNNamedObject* old : before->Triggers) {
        auto* trigger = dynamic_cast<TBRNCodeObject*>(target->Triggers.FindByID(old->ID));
        if (!trigger)
            continue;
        if (KeepPreserveBlocks)
            trigger->Code = AppendPreserveBlockLines(static_cast<TBRNCodeObject*>(old)->Code, trigger->Code);
        if (KeepModelProperties)
            CopyModelProperties(old, trigger);
    }
    // 5. Table constraints.
    for (TBRNNamedObject* old : before->TableConstraints) {
        auto* constraint = static_cast<TBRNConstraint*>(target->TableConstraints.FindByID(old->ID));
        if (!constraint)
            continue;
        if (KeepPreserveBlocks)
            constraint->ConstraintOptions =
                AppendPreserveBlock(static_cast<TBRNConstraint*>(old)->ConstraintOptions, constraint->ConstraintOptions);
        if (KeepModelProperties)
            CopyModelProperties(old, constraint);
    }
    // 6. Indexes.
    for (TBRNNamedObject* old : before->Indexes) {
        auto* index = static_cast<TBRNIndex*>(target->Indexes.FindByID(old->ID));
        if (!index)
            continue;
        if (KeepPreserveBlocks)
            index->IndexOptions = AppendPreserveBlock(static_cast<TBRNIndex*>(old)->IndexOptions, index->IndexOptions);
        if (KeepModelProperties)
            CopyModelProperties(old, index);
    }
}

// The target is the left side of the comparison and the source the right one: left-only means
// delete, right-only add and changed overwrite. Both objects are looked up afresh by ID. Where the
// one needed is gone, or one to be added is there already, nothing happens.
void TBRNDDMerger::ApplyChange(TBRNDifference* difference)
{
    TBRNNamedObject* target = Target->FindByID(difference->ObjectID);
    TBRNNamedObject* source = Source->FindByID(difference->ObjectID);
    const quint8 status = difference->Status;
    const int kind = difference->ObjectKind;
    const bool labelled = kind == okEntity || kind == okDomain || kind == okProcedure || kind == okView
                          || kind == okSubCategory || kind == okSequence;
    const bool known = labelled || kind == okTextArea || kind == okGroupbox || kind == okStamp;
    if (!known)
        return;
    if (status == dsLeftOnly) {
        if (!target)
            return;
        // The columns are released from the domain before it is deleted, or their DomainID would
        // name an object that no longer exists. With KeepDomains the domain stays in the target.
        if (kind == okDomain) {
            if (KeepDomains)
                return;
            QList<TBRNNamedObject*> columns;
            Target->GetAllAttributes(columns);
            for (TBRNNamedObject* column : columns)
                if (idm_Same(static_cast<TBRNAttribute*>(column)->DomainID, target->ID))
                    static_cast<TBRNAttribute*>(column)->SetDomainID(QString());
            Target->Delete(target);
            return;
        }
        Target->DeleteByID(difference->ObjectID);
        return;
    }
    if (status == dsRightOnly) {
        if (source && !target)
            AddFromSource(source, labelled);
        return;
    }
    if (status != dsChanged || !target || !source)
        return;
    if (kind == okEntity) {
        auto* table = dynamic_cast<TBRNEntity*>(target);
        auto* sourceTable = dynamic_cast<TBRNEntity*>(source);
        if (!table || !sourceTable)
            return;
        SavedProperties saved;
        // These three values are not part of SavedProperties and have to be read before
        // MergeEntity overwrites the table.
        const QString abbreviation = table->Abbreviation;
        const QString beginScript = table->BeginTableScript;
        const QString endScript = table->EndTableScript;
        if (KeepModelProperties)
            SaveModelProperties(table, saved);
        MergeEntity(table, sourceTable);
        if (KeepModelProperties) {
            table->SetAbbreviation(abbreviation);
            table->BeginTableScript = beginScript;
            table->EndTableScript = endScript;
            RestoreModelProperties(table, saved);
        }
    } else if (kind == okProcedure || kind == okView) {
        auto* code = dynamic_cast<TBRNCodeObject*>(target);
        auto* sourceCode = dynamic_cast<TBRNCodeObject*>(source);
        // The combined code is worked out first, because PlainUpdate overwrites the old code of
        // the target, and is written back after it.
        QString newCode;
        if (KeepPreserveBlocks && code && sourceCode)
            newCode = AppendPreserveBlockLines(code->Code, sourceCode->Code);
        PlainUpdate(target, source);
        if (KeepPreserveBlocks && code && sourceCode)
            code->Code = newCode;
    } else {
        PlainUpdate(target, source);
    }
    AddMergeLabel(target, false);
}

// Connections follow their child object: one is touched only if the difference of its child is
// selected. An addition also needs both ends in the target, so a relationship whose parent table
// was not merged and is not there already is left out.
void TBRNDDMerger::MergeConnections()
{
    auto followsSelected = [this](const TBRNNamedObject* connection) {
        QString parentID, childID;
        connection->GetConnectionEnds(parentID, childID);
        const TBRNDifference* difference = Differences->FindByObjectID(childID);
        return difference && difference->Selected;
    };
    // 1. Deletions.
    QList<TBRNNamedObject*> connections;
    Target->GetConnections(connections);
    // The IDs are collected and each connection is looked up again in the loop, because deleting
    // one connection may take others with it and a pointer gathered before would then be stale.
    QStringList ids;
    for (TBRNNamedObject* connection : connections)
        ids << connection->ID;
    for (const QString& id : std::as_const(ids)) {
        TBRNNamedObject* connection = Target->FindByID(id);
        if (connection && !Source->FindByID(id) && followsSelected(connection))
            Target->Delete(connection);
    }
    // 2. Updates.
    connections.clear();
    ids.clear();
    Target->GetConnections(connections);
    for (TBRNNamedObject* connection : connections)
        ids << connection->ID;
    for (const QString& id : std::as_const(ids)) {
        TBRNNamedObject* connection = Target->FindByID(id);
        TBRNNamedObject* source = Source->FindByID(id);
        if (!connection || !source || !followsSelected(source))
            continue;
        // The old key pairs are freed so that Assign starts from none, as MergeEntity does with
        // the sub-objects of a table.
        if (auto* relationship = dynamic_cast<TBRNRelationship*>(connection))
            relationship->Pairs.FreeAll();
        PlainUpdate(connection, source);
    }
    // 3. Additions.
    QList<TBRNNamedObject*> sourceConnections;
    Source->GetConnections(sourceConnections);
    for (TBRNNamedObject* connection : sourceConnections) {
        if (Target->FindByID(connection->ID) || !followsSelected(connection))
            continue;
        QString parentID, childID;
        connection->GetConnectionEnds(parentID, childID);
        if (Target->FindByID(childID) && Target->FindByID(parentID))
            AddFromSource(connection, false);
    }
}

// Objects taken from the source carry its schema names, which are turned back here into those of
// the target. With dbo mapped to sales, a taken table sales.T becomes dbo.T. An object the merge
// did not take keeps its schema, even if that is sales.
void TBRNDDMerger::RenameTakenSchemas()
{
    const QStringList& from = SchemaMappings->FromTexts();
    const QStringList& to = SchemaMappings->ToTexts();
    for (int i = 0; i < from.size(); ++i) {
        // The target's own code keeps its text: it is put back after the rewrite.
        QSet<const TBRNNamedObject*> takenCode;
        for (TBRNNamedObject* object : *Target) {
            if (!m_taken.contains(idm_Key(object->ID)))
                continue;
            takenCode.insert(object);
            // The merge does not enter triggers in m_taken by themselves; they count as taken
            // along with their table.
            if (auto* table = dynamic_cast<TBRNEntity*>(object))
                for (TBRNNamedObject* trigger : table->Triggers)
                    takenCode.insert(trigger);
        }
        QList<TBRNNamedObject*> code;
        Target->GetAllCodeObjects(code);
        QHash<TBRNCodeObject*, QString> ownCode;
        for (TBRNNamedObject* object : std::as_const(code))
            if (auto* codeObject = dynamic_cast<TBRNCodeObject*>(object); codeObject && !takenCode.contains(object))
                ownCode.insert(codeObject, codeObject->Code);
        for (TBRNNamedObject* object : *Target) {
            auto* db = dynamic_cast<TBRNDatabaseObject*>(object);
            if (db && db->SchemaName == to.at(i) && m_taken.contains(idm_Key(db->ID)))
                db->SchemaName = from.at(i);
        }
        ReplaceSchemaInCode(*Target, to.at(i), from.at(i));
        for (auto it = ownCode.cbegin(); it != ownCode.cend(); ++it)
            it.key()->Code = it.value();
    }
}

// Drops the key pairs whose key or foreign key column is missing, which can happen after tables
// were replaced or deleted. Walking backwards keeps the indexes valid during the deletions, and
// prepending restores the original order for the report. When both columns are missing, the ID of
// the key column is the one reported.
void TBRNDDMerger::RemoveBrokenKeyPairs()
{
    QList<TBRNNamedObject*> relationships;
    Target->GetRelationships(relationships);
    for (TBRNNamedObject* object : relationships) {
        auto* relationship = static_cast<TBRNRelationship*>(object);
        auto* parent = dynamic_cast<TBRNEntity*>(relationship->GetParentEntity());
        auto* child = dynamic_cast<TBRNEntity*>(relationship->GetChildEntity());
        QStringList gone;
        for (int i = relationship->Pairs.Count() - 1; i >= 0; --i) {
            auto* pair = static_cast<TBRNPair*>(relationship->Pairs.Items().at(i));
            const bool keyGone = !parent || !parent->FindAttributeByID(pair->KeyID);
            const bool childGone = !child || !child->FindAttributeByID(pair->ForeignKeyID);
            if (!keyGone && !childGone)
                continue;
            gone.prepend(keyGone ? pair->KeyID : pair->ForeignKeyID);
            relationship->Pairs.Delete(pair);
        }
        if (!gone.isEmpty())
            Reports << QStringLiteral("Relationship \"%1\": key pairs removed because their columns no longer exist (%2).")
                           .arg(relationship->GetName(), gone.join(QStringLiteral(", ")));
    }
}

// Target and Source must be set beforehand, and Target is changed in place. Before is copied ahead
// of the first change, since it has to show the old state. Broken key pairs are removed once
// tables and connections have been merged, and the schemas are renamed at the very end, when
// m_taken is complete.
void TBRNDDMerger::Merge(TBRNDifferences* differences)
{
    if (!Target || !Source || !differences)
        throw EBRNException(QStringLiteral("Missing source and/or target data dictionary."));
    Differences = differences;
    Reports.clear();
    m_taken.clear();
    BuildChangeList();
    Before->CopyFrom(*Target);
    {
        // Deleting a relationship here never deletes its foreign key columns.
        TBRNOptionOverride<bool> keepColumns(KeyMigrationOptions().fkpropagateondelete, false);
        for (TBRNDifference* difference : std::as_const(ChangeList))
            ApplyChange(difference);
        if (!KeepRelationships)
            MergeConnections();
    }
    RemoveBrokenKeyPairs();
    RenameTakenSchemas();
}
