/*
 * Holds the editable rules of one source while carrying the file's other lines along untouched.
 * Load splits the lines into parsed rules and kept text, editing changes the rules alone, and Save
 * joins both again. Indexes refer to the current order of the rules, so SortRules, and Validate
 * which calls it, can make an index obtained earlier point to another rule. Saving does no
 * checking, so Validate has to be called beforehand.
 */
#include "editors/core/ConversionRulesCore.h"

#include "editors/core/DataTypesCore.h"
#include "foundation/BRNException.h"
#include "foundation/FileUtils.h"
#include "foundation/StringUtils.h"

#include <QFileInfo>

#include <algorithm>
#include <climits>

// Gives "10" as 10, "max" as INT_MAX - 1 and blank as INT_MAX, so numbers come first, then words,
// then open ranges. A number too large for int fails to parse and ranks as a word.
int ConversionRangeValue(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return INT_MAX;
    bool ok = false;
    const int value = t.toInt(&ok);
    return ok ? value : INT_MAX - 1;
}

void TConversionRulesEdit::Load(const QString& fileName, const QString& sourceDBID, const QString& destinationDBID)
{
    SourceDBID = sourceDBID;
    DestinationDBID = destinationDBID;
    Rules.clear();
    KeptLines.clear();
    if (!QFileInfo::exists(fileName))
        return;
    for (const QString& line : TextToLines(LoadTextFile(fileName))) {
        // The heading line is dropped here because Save writes a fresh one; keeping it would
        // double it.
        if (line.trimmed().isEmpty() || line.left(6) == QLatin1String("Source"))
            continue;
        auto rule = std::make_unique<TDCRLine>();
        rule->SetFromLine(line);
        if (rule->SourceDBID == sourceDBID) {
            // The destination asked for replaces the one read from the line, so saving writes the
            // rule under that ID.
            rule->DestinationDBID = destinationDBID;
            Rules.push_back(std::move(rule));
        } else {
            // Kept as raw text rather than parsed, so these rules return to the file without being
            // reformatted.
            KeptLines << line;
        }
    }
    SortRules();
}

int TConversionRulesEdit::AddRule(const QString& firstSourceType)
{
    // Appended at the end without sorting, which keeps the returned index valid until the next
    // sort or deletion.
    auto rule = std::make_unique<TDCRLine>();
    rule->SourceDBID = SourceDBID;
    rule->SourceDataType = firstSourceType;
    rule->DestinationDBID = DestinationDBID;
    Rules.push_back(std::move(rule));
    return int(Rules.size()) - 1;
}

void TConversionRulesEdit::DeleteRule(int index)
{
    // An index out of range, such as -1 for no selection, is ignored. The sign is tested before
    // the cast, which would turn -1 into a huge value.
    if (index >= 0 && size_t(index) < Rules.size())
        Rules.erase(Rules.begin() + index);
}

void TConversionRulesEdit::SortRules()
{
    std::stable_sort(Rules.begin(), Rules.end(), [](const auto& a, const auto& b) {
        // Case-sensitive, so types differing only in case form separate groups.
        const int byType = a->SourceDataType.compare(b->SourceDataType, Qt::CaseSensitive);
        if (byType != 0)
            return byType < 0;
        const int fa = ConversionRangeValue(a->SourceLengthRangeFrom);
        const int fb = ConversionRangeValue(b->SourceLengthRangeFrom);
        if (fa != fb)
            return fa < fb;
        return ConversionRangeValue(a->SourceLengthRangeTo) < ConversionRangeValue(b->SourceLengthRangeTo);
    });
}

void TConversionRulesEdit::Validate()
{
    SortRules();
    FailedIndex = -1;
    // Sets the index before throwing, so the caller can find the rule in the sorted order. After a
    // pass it stays -1.
    auto fail = [this](size_t i, const QString& message) {
        FailedIndex = int(i);
        throw EBRNException(message);
    };
    for (size_t i = 0; i < Rules.size(); ++i) {
        const TDCRLine& r = *Rules[i];
        // Compares with the next rule only, relying on the sort above; the earlier of the two is
        // reported.
        if (i + 1 < Rules.size()) {
            const TDCRLine& n = *Rules[i + 1];
            if (r.SourceDataType == n.SourceDataType && r.SourceLengthRangeFrom == n.SourceLengthRangeFrom
                && r.SourceLengthRangeTo == n.SourceLengthRangeTo)
                fail(i, QStringLiteral("Duplicate source data type part found."));
        }
        if (r.SourceDataType.isEmpty())
            fail(i, QStringLiteral("\"Source data type\" must be specified."));
        if (r.DestinationDataType.isEmpty())
            fail(i, QStringLiteral("\"Destination data type\" must be specified."));
        bool fromOk = false;
        bool toOk = false;
        const int from = r.SourceLengthRangeFrom.trimmed().toInt(&fromOk);
        const int to = r.SourceLengthRangeTo.trimmed().toInt(&toOk);
        // Applies only when both ends are numbers: 20 to 10 is refused, 10 to 10 passes.
        if (fromOk && toOk && to < from)
            fail(i, QStringLiteral("\"Length range from\" may not be larger than \"Length range to\"."));
        // "max" with an end of 10 is refused, while a blank start with an end of 10 passes.
        if (!fromOk && !r.SourceLengthRangeFrom.trimmed().isEmpty() && !r.SourceLengthRangeTo.trimmed().isEmpty())
            fail(i, QStringLiteral("\"Length range from\" filled with non-numeric, then \"Length range to\" must be "
                                   "blank."));
        const std::pair<const char*, const QString*> fields[] = {
            {"\"Source data type\"", &r.SourceDataType},
            {"\"Length range from\"", &r.SourceLengthRangeFrom},
            {"\"Length range to\"", &r.SourceLengthRangeTo},
            {"\"Destination data type\"", &r.DestinationDataType},
            {"\"Length conversion\"", &r.DestinationLengthConversion},
            {"\"Precision conversion\"", &r.DestinationPrecisionConversion}};
        for (const auto& [caption, value] : fields) {
            try {
                CheckLineField(QLatin1String(caption), *value);
            } catch (const EBRNException& e) {
                // Raised again through fail, because CheckLineField knows nothing of the rule's
                // index.
                fail(i, e.Message());
            }
        }
    }
}

void TConversionRulesEdit::Save(const QString& fileName)
{
    QStringList lines{TSLDataTypeConversionRules::FileHeader};
    for (const auto& rule : Rules)
        lines << rule->ToLine();
    // Without these lines, saving one source's rules would erase those of the others.
    lines << KeptLines;
    WriteTextFile(lines.join(QStringLiteral("\r\n")), fileName);
}
