// The headless half of the import dialog and of the object selection: the
// option rows with their captions and defaults, which of them a target shows,
// the options handed to the import, and the deletion of the objects the user
// left out.
#pragma once

#include <QList>
#include <functional>
#include <QString>
#include <QStringList>

class TBRNDatabaseSettings;
class TBRNDataDictionary;
class TBRNSettingsList;

struct TImportOptionRow {
    QString Category;  // set on the first row of a category
    QString Caption;
    QString Key;
    QString Default;   // the row's check state: "1" checked
};

// The rows in order: sequences (captioned with the target's label for
// sequences), procedures, views, triggers, and the three "Ignore indexes on
// ..." rows.
QList<TImportOptionRow> ImportOptionRows(const TBRNDatabaseSettings& settings);
// Whether the target enables what a row loads (the index rows always show).
bool IsImportOptionShown(const TBRNDatabaseSettings& settings, const QString& key);
// The options the import receives from the rows' check states (RowValue
// answers "1" or "0" per key). The object switches store their state as it
// is; an "Ignore indexes on ..." row that is checked switches the loading of
// those indexes off ("0"). RevEngRelationships follows the target.
void CollectImportOptions(const TBRNDatabaseSettings& settings, const std::function<QString(const QString&)>& rowValue,
                          TBRNSettingsList& options);

// Deletes the objects of the IDs from the dictionary, the last first, with
// their relationships and the other objects attached to them; the foreign-key
// columns of the tables that stay are kept.
void DeleteObjectsLeftOut(TBRNDataDictionary& dictionary, const QStringList& ids);

// The registry value names of the selection dialog's filter histories, under
// "<program key>\SelectObjectsToAddToProject".
QString SelectObjectsRegistryKey();
