/*
 * Turns the program options into text rows for an editing list, and the edited text back into
 * typed values. EnvironmentOptionRows writes each value as text under a row name, and
 * ApplyOptionsInput later asks for the text by those names. Small helpers convert Yes/No, integers
 * and colours in between, and raise a message for the user when a number or colour does not
 * convert. Nothing is stored here: the result is a new value object, so the old values survive a
 * failed check.
 */
#include "editors/core/OptionsCore.h"

#include "foundation/BRNException.h"
#include "foundation/StringUtils.h"
#include "foundation/gfx/Colors.h"

namespace {

QString optionscore_YesNo(bool value)
{
    return value ? QStringLiteral("Yes") : QStringLiteral("No");
}

// Trimmed and case-insensitive, so " YES " counts as set. Other text, an empty one included,
// counts as No and raises nothing.
bool optionscore_IsYes(const QString& text)
{
    return text.trimmed().compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0;
}

int optionscore_Integer(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    // Besides stray letters, toInt refuses an empty text and a number beyond the int range, so "",
    // "12a" and "99999999999" all end here.
    if (!ok)
        throw EBRNException(QStringLiteral("'%1' is not a valid integer value.").arg(text));
    return value;
}

int optionscore_Color(const QString& text)
{
    // Whichever standard exception the colour parser raises is replaced by one message that quotes
    // the text as entered.
    try {
        return int(StringToColor(text.trimmed()));
    } catch (const std::exception&) {
        throw EBRNException(QStringLiteral("'%1' is not a valid color value.").arg(text));
    }
}

} // namespace

std::vector<TOptionRow> EnvironmentOptionRows(const TProgramOptionValues& v)
{
    // The third field of each row is the key ApplyOptionsInput looks up, so a name changed here
    // must change there too.
    const QString diagram = QStringLiteral("Diagram window");
    const QString hints = QStringLiteral("Description,Note+Description");
    return {
        {diagram, QStringLiteral("Display grid"), QStringLiteral("displaygrid"), ockCheckBox, {}, optionscore_YesNo(v.DisplayGrid)},
        {diagram, QStringLiteral("Grid size"), QStringLiteral("gridsize"), ockInteger, {}, QString::number(v.GridSize)},
        {diagram, QStringLiteral("Snap to grid"), QStringLiteral("snaptogrid"), ockCheckBox, {}, optionscore_YesNo(v.SnapToGrid)},
        {diagram, QStringLiteral("Display page dividers"), QStringLiteral("displaypagedividers"), ockCheckBox, {},
         optionscore_YesNo(v.DisplayPageDividers)},
        {diagram, QStringLiteral("Page divider/grid point color"), QStringLiteral("gridpointcolor"), ockColor, {},
         ColorToString(TColor(v.GridPointColor))},
        {diagram, QStringLiteral("Link color"), QStringLiteral("linkcolor"), ockColor, {}, ColorToString(TColor(v.LinkColor))},
        {diagram, QStringLiteral("Entity tooltip"), QStringLiteral("entityhint"), ockList, hints, v.EntityHint},
        {diagram, QStringLiteral("Relationship tooltip"), QStringLiteral("relationshiphint"), ockList, hints,
         v.RelationshipHint},
        {QStringLiteral("Objects"), QStringLiteral("Autosize entities"), QStringLiteral("autosizeentities"), ockCheckBox, {},
         optionscore_YesNo(v.AutoSizeEntities)},
        {QStringLiteral("Objects"), QStringLiteral("Display shadows"), QStringLiteral("displayshadows"), ockCheckBox, {},
         optionscore_YesNo(v.DisplayShadows)},
        {QStringLiteral("Miscellaneous"), QStringLiteral("Confirm deletions"), QStringLiteral("confirmdeletions"),
         ockCheckBox, {}, optionscore_YesNo(v.ConfirmDeletions)},
        {QStringLiteral("Miscellaneous"), QStringLiteral("Auto-reload last project"), QStringLiteral("autoopen"),
         ockCheckBox, {}, optionscore_YesNo(v.AutoOpen)},
        {QStringLiteral("Object browser"), QStringLiteral("Display schema names in object browser"),
         QStringLiteral("DisplaySchemaNamesInObjectBrowser"), ockCheckBox, {},
         optionscore_YesNo(v.DisplaySchemaNamesInObjectBrowser)},
        {QStringLiteral("Application font"), QStringLiteral("Use default font (system font)"),
         QStringLiteral("usedefaultfont"), ockCheckBox, {}, optionscore_YesNo(!v.UseAppFont)},
        {QStringLiteral("Application font"), QStringLiteral("Custom font"), QStringLiteral("customfont"), ockFont, {},
         v.AppFont},
    };
}

QString OptionsFolder(const QString& folder)
{
    // An empty folder has to come back as it is, since adding the separator would turn it into
    // "/", the root folder.
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        return folder;
    return folder + QLatin1Char('/');
}

TProgramOptionValues ApplyOptionsInput(const TProgramOptionValues& old, const TOptionsInput& input)
{
    // Environment must hold a callable before this runs, because an empty std::function throws
    // when called.
    const auto env = [&input](const char* name) { return input.Environment(QLatin1String(name)); };
    // Checks run in a fixed order and the first failure ends the call, so the user sees one
    // message at a time: grid size, key name template, then the two colours. Both limits are
    // allowed values: 10 and 200 pass, 9 and 201 raise.
    const int gridSize = optionscore_Integer(env("gridsize"));
    if (gridSize < 10)
        throw EBRNException(QStringLiteral("Minimum grid size is 10."));
    if (gridSize > 200)
        throw EBRNException(QStringLiteral("Maximum grid size is 200."));
    if (input.FKColumnNameTemplate.trimmed().isEmpty())
        throw EBRNException(QStringLiteral("%s may not be empty.")
                                .replace(QLatin1String("%s"), QLatin1String("Foreign key column name template:")));
    TProgramOptionValues v = old;
    v.GridPointColor = optionscore_Color(env("gridpointcolor"));
    v.LinkColor = optionscore_Color(env("linkcolor"));
    v.GridSize = gridSize;
    v.DisplayGrid = optionscore_IsYes(env("displaygrid"));
    v.DisplayPageDividers = optionscore_IsYes(env("displaypagedividers"));
    v.SnapToGrid = optionscore_IsYes(env("snaptogrid"));
    v.AutoSizeEntities = optionscore_IsYes(env("autosizeentities"));
    v.DisplayShadows = optionscore_IsYes(env("displayshadows"));
    v.DisplaySchemaNamesInObjectBrowser = optionscore_IsYes(env("DisplaySchemaNamesInObjectBrowser"));
    v.EntityHint = env("entityhint");
    v.RelationshipHint = env("relationshiphint");
    v.ConfirmDeletions = optionscore_IsYes(env("confirmdeletions"));
    v.AutoOpen = optionscore_IsYes(env("autoopen"));
    v.AppFont = env("customfont");
    // The row asks about the default font while the field tells whether the custom one is used, so
    // the value is negated both ways: UseAppFont false shows as "Yes", and "Yes" reads back as
    // false.
    v.UseAppFont = !optionscore_IsYes(env("usedefaultfont"));
    v.DataDirectory = OptionsFolder(input.DataDirectory.trimmed());
    v.PackagesDirectory = OptionsFolder(input.PackagesDirectory.trimmed());
    v.LogFilesDirectory = OptionsFolder(input.LogFilesDirectory.trimmed());
    v.FKColumnNameTemplate = input.FKColumnNameTemplate;
    v.NameConflictResolution = input.NameConflictResolution;
    v.FKPropagateOnDelete = input.FKPropagateOnDelete;
    v.AutoCreateFK = input.AutoCreateFK;
    return v;
}
