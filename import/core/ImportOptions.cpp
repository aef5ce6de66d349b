/*
 * Supplies the import dialog's option rows, turns their check states into import options, and
 * deletes the objects the user did not want. The keys link the parts: a row carries its key, the
 * visibility test takes it, and the collector asks the caller for the state under it. The index
 * rows are worded as "ignore" while the options mean "load", so the collector inverts them.
 */
#include "import/core/ImportOptions.h"

#include "foundation/zSettingsList.h"
#include "foundation/zTarvikGlobals.h"
#include "model/BRNDatabaseSettings.h"
#include "model/ProgramOptions.h"
#include "model/zDataDictionary.h"

QList<TImportOptionRow> ImportOptionRows(const TBRNDatabaseSettings& settings)
{
    // The label is lower-cased inside the caption: "Generators" gives "Load generators", an empty
    // label "Load sequences".
    const QString sequences = settings.seqslabel.isEmpty() ? QStringLiteral("Sequences") : settings.seqslabel;
    const QString on = QStringLiteral("1");
    return {
        {QStringLiteral("Object types"), QStringLiteral("Load ") + sequences.toLower(),
         QStringLiteral("RevEngSequences"), on},
        {QString(), QStringLiteral("Load procedures"), QStringLiteral("RevEngProcedures"), on},
        {QString(), QStringLiteral("Load views"), QStringLiteral("RevEngViews"), on},
        {QString(), QStringLiteral("Load triggers"), QStringLiteral("RevEngTriggers"), on},
        {QStringLiteral("Indexes on keys"), QStringLiteral("Ignore indexes on primary keys"),
         QStringLiteral("RevEngIndexesOnPK"), on},
        {QString(), QStringLiteral("Ignore indexes on alternate keys"), QStringLiteral("RevEngIndexesOnAK"), on},
        {QString(), QStringLiteral("Ignore indexes on foreign keys"), QStringLiteral("RevEngIndexesOnFK"), on},
    };
}

bool IsImportOptionShown(const TBRNDatabaseSettings& settings, const QString& key)
{
    if (key == QLatin1String("RevEngSequences"))
        return settings.enablesequences;
    if (key == QLatin1String("RevEngProcedures"))
        return settings.enableprocedures;
    if (key == QLatin1String("RevEngViews"))
        return settings.enableviews;
    if (key == QLatin1String("RevEngTriggers"))
        return settings.enabletriggers;
    return true;
}

void CollectImportOptions(const TBRNDatabaseSettings& settings, const std::function<QString(const QString&)>& rowValue,
                          TBRNSettingsList& options)
{
    // Drops everything the list held, so a caller must add further options after this call.
    options.Clear();
    // Only the exact text "1" counts as checked; an empty answer for an unknown key is unchecked.
    const auto checked = [&rowValue](const char* key) {
        return rowValue(QString::fromLatin1(key)) == QLatin1String("1");
    };
    // Rows the target hides are asked for as well, so rowValue must answer for them too.
    for (const char* key : {"RevEngSequences", "RevEngViews", "RevEngTriggers", "RevEngProcedures"})
        options.SetValue(QString::fromLatin1(key), checked(key) ? QStringLiteral("1") : QStringLiteral("0"));
    // A checked "Ignore indexes on ..." row leaves those indexes out.
    for (const char* key : {"RevEngIndexesOnPK", "RevEngIndexesOnFK", "RevEngIndexesOnAK"})
        options.SetValue(QString::fromLatin1(key), checked(key) ? QStringLiteral("0") : QStringLiteral("1"));
    // Has no row, so rowValue is not asked for this key.
    options.SetValue(QStringLiteral("RevEngRelationships"),
                     settings.enablerelationships ? QStringLiteral("1") : QStringLiteral("0"));
}

void DeleteObjectsLeftOut(TBRNDataDictionary& dictionary, const QStringList& ids)
{
    // A named local, so that the override lasts through the loop; an unnamed temporary would end
    // before the first deletion.
    const TBRNOptionOverride<bool> keepColumns(KeyMigrationOptions().fkpropagateondelete, false);
    // The index is signed, so an empty list starts at -1 and deletes nothing.
    for (qsizetype i = ids.size() - 1; i >= 0; --i)
        dictionary.DeleteByID(ids.at(i));
}

QString SelectObjectsRegistryKey()
{
    return AppRegistryKey + QStringLiteral("\\SelectObjectsToAddToProject");
}
