// The CSV export of a data dictionary: built-in column definitions per object
// kind, pruned by the target-capability rule, and one file per kind written by
// TBRNCSV. Questions and progress go through the user services.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class TBRNCSV;
class TBRNDatabaseSettings;
class TBRNDataDictionary;
class TBRNNamedObject;
class TBRNSettingsList;

// Loads the definition rows of a kind ("ObjectType", "ColumnName", "Property",
// "Width", "ColumnType") into `definitions`; a kind without columns gives the
// header alone.
void BuildCSVColumnDefinitions(int kind, TBRNCSV& definitions);
// BuildCSVColumnDefinitions without the rows whose property the target `dbid`
// cannot have (an empty id keeps every row). A missing target definition
// raises the loader's error.
void GetCSVColumnDefinitions(int kind, const QString& dbid, TBRNCSV& definitions);
// Writes one file: a column per definition row, a row per object. With the
// option "ReplaceNewLines" ("1" or "yes") every CR LF of a value becomes the
// option "ReplaceNewLinesWith".
void ExportObjectsToCSV(const QString& fileName, const QList<TBRNNamedObject*>& objects, TBRNCSV& definitions,
                        const TBRNSettingsList& options, const QString& separator, bool includeHeaders);

// What the export dialog collects.
struct TCSVExportSettings {
    QString Folder;
    bool IncludeHeaders = true;
    QString Separator = QStringLiteral(",");
    bool ReplaceNewLines = false;
};

// The text shown in place of a line break when newlines are removed: backslash r backslash n.
inline const QString CSVNewLineReplacement = QStringLiteral("\\r\\n");
// The kinds exported, in order, less those the target's switches leave out.
QList<int> CSVExportKinds(const TBRNDatabaseSettings& settings);
// The file name of a kind's export: its plural display name in lower case + ".csv".
QString CSVExportFileName(int kind);
// The first folder "Export to CSV" + 1, 2, ... not yet present in the documents folder.
QString ProposeCSVExportFolder();
// The separator chosen by a delimiter text: a tab for "Tab", else its first character.
QString CSVSeparatorFromDelimiterText(const QString& text);

// Exports every kind of the data dictionary into settings.Folder. A missing
// folder is created after the user agrees; false when they decline (nothing
// written). The full path of every written file is appended to `files`, also
// when a later file fails; a failure raises its error after the progress
// window is hidden.
bool ExportDataDictionaryObjectsToCSV(const TBRNDataDictionary& dictionary, const TCSVExportSettings& settings,
                                      QStringList& files);
