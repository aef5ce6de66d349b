/*
 * Locates a target's data type file, checks an edited definition, renders a preview of its
 * templates and saves the list. The checks raise at the first problem, so a caller gets one
 * message at a time and the order decides which. CheckLineField also serves the conversion rules,
 * whose lines have the same restriction.
 */
#include "editors/core/DataTypesCore.h"

#include "foundation/BRNException.h"
#include "model/DefinitionFiles.h"

#include <QDir>
#include <QFileInfo>

// Falls back to a path in the definitions folder when the search finds nothing, so the returned
// file need not exist yet.
QString DataTypesFilePath(const QString& dbmsId)
{
    const QString found = FindTargetFile(dbmsId, QStringLiteral(".typ"));
    return found.isEmpty() ? QDir(GetDefinitionsFolder()).filePath(dbmsId + QStringLiteral(".typ")) : found;
}

void CheckLineField(const QString& caption, const QString& value)
{
    // A semicolon would split the field in two when the line is read back, and a line break would
    // split the line.
    if (value.contains(QLatin1Char(';')) || value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r')))
        throw EBRNException(QStringLiteral("%1 may not contain \";\" or line breaks.").arg(caption));
}

void ValidateDataTypeDefinition(const TDefRec& def, const QString& original, const TSLDatatypes& list)
{
    // An unchanged name skips the lookup, since the definition would find itself in the list. A
    // new definition left unnamed equals the empty original, so it passes here and is refused by
    // the required check below.
    if (def.ListName != original && list.IndexOfListName(def.ListName) >= 0)
        throw EBRNException(QStringLiteral("%1 is not unique.").arg(QStringLiteral("List name:")));
    if (def.TypeGroup.isEmpty())
        throw EBRNException(QStringLiteral("%1 is required.").arg(QStringLiteral("Type group:")));
    if (def.ListName.trimmed().isEmpty())
        throw EBRNException(QStringLiteral("%1 is required.").arg(QStringLiteral("List name:")));
    if (def.PhysName.trimmed().isEmpty())
        throw EBRNException(QStringLiteral("%1 is required.").arg(QStringLiteral("Base template:")));
    const std::pair<const char*, int> numbers[] = {{"Default length:", def.DefLength},
                                                   {"Default precision:", def.DefPrecision},
                                                   {"Max. length:", def.MaxLength}};
    // Zero is accepted; only negative numbers are refused.
    for (const auto& [caption, value] : numbers)
        if (value < 0)
            throw EBRNException(QStringLiteral("%1 may not be less than zero.").arg(QLatin1String(caption)));
    const std::pair<const char*, const QString*> texts[] = {
        {"List name:", &def.ListName},       {"Data type for FK column:", &def.FKPhysName},
        {"Base template:", &def.PhysName},   {"Additional properties template:", &def.PhysExtra},
        {"Autonumber properties template:", &def.PhysAutoNumber},
        {"Synonyms (separate synonyms with , ):", &def.Synonyms}};
    for (const auto& [caption, value] : texts)
        CheckLineField(QLatin1String(caption), *value);
}

QString DataTypePreview(const TDefRec& def)
{
    // Sample values are set for many placeholders at once, with the flags on, so optional template
    // parts can show. A length of 6 and a precision of 2 stand in for real column settings.
    TDataTypeValues v;
    v.Length = QStringLiteral("6");
    v.Precision = 2;
    v.Unsigned = v.ZeroFill = v.AllowZeroLength = true;
    v.Items = QStringLiteral("Item1,Item2");
    v.Collation = QStringLiteral("MyCollation");
    v.CharacterSet = QStringLiteral("MyCharacterSet");
    v.Expression = QStringLiteral("MyExpression");
    v.SegmentSize = QStringLiteral("MySegmentSize");
    v.SubType = QStringLiteral("MySubSet");
    v.DataTypeOptions = QStringLiteral("MyDataTypeOptions");
    v.ArrayOptions = QStringLiteral("MyArrayOptions");
    v.RecordElements = QStringLiteral("MyRecordElements");
    v.Seed = 1;
    v.Increment = 1;
    QString text = TSLDatatypes::FillDataTypeTemplate(def.PhysName, v, false);
    // Blank optional templates are skipped. The parts are joined with no separator, so any space
    // between them has to come from the templates.
    if (!def.PhysExtra.trimmed().isEmpty())
        text += TSLDatatypes::FillDataTypeTemplate(def.PhysExtra, v, false);
    if (!def.PhysAutoNumber.trimmed().isEmpty())
        text += TSLDatatypes::FillDataTypeTemplate(def.PhysAutoNumber, v, false);
    return text;
}

void SaveDataTypes(const TSLDatatypes& list, const QStringList& loaded, const QString& fileName)
{
    // The cast compares the lines alone, including their order, so moving a type counts as an
    // edit. A missing file is written even when nothing was edited.
    if (static_cast<const QStringList&>(list) == loaded && QFileInfo::exists(fileName))
        return;
    list.SaveToFile(fileName);
}
