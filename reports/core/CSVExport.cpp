/*
 * Writes the objects of a data dictionary to CSV, one file per object kind. A built-in table of
 * columns becomes definition rows held in a TBRNCSV, rows whose property the target cannot have
 * are deleted, and the remaining rows decide both the heading and the property read for each cell.
 * The driver at the end of the file settles the folder first, then repeats these steps for each
 * kind while a progress window is up. Two sources shape the result: the dictionary's own settings
 * choose the kinds, while the definition loaded by its target id prunes the columns.
 */
#include "reports/core/CSVExport.h"

#include "foundation/BRNException.h"
#include "foundation/FileUtils.h"
#include "foundation/Services.h"
#include "foundation/zSettingsList.h"
#include "model/BRNDatabaseSettings.h"
#include "model/ObjectKinds.h"
#include "model/zDataDictionary.h"
#include "model/zNamedObject.h"
#include "reports/core/BRNCSV.h"
#include "reports/core/BRNReportLists.h"

#include <QDir>
#include <QFileInfo>

namespace {

// One output column: Header becomes the heading in the file, and Property is the name handed to
// GetPropertyValue and to the capability rule.
struct TCSVColumnDef {
    const char* Header;
    const char* Property;
};
// The list refers to an array that lives as long as the static table below, so an entry must not
// be filled from a list that dies earlier.
struct TCSVKindColumns {
    int Kind;
    std::initializer_list<TCSVColumnDef> Columns;
};

// The order within an entry is the column order of the file. BuildCSVColumnDefinitions joins these
// texts with plain commas and no quoting, so neither a header nor a property may contain a comma.
const TCSVKindColumns csvexport_Columns[] = {
    {okEntity,
     {{"Entity name", "objectname"},
      {"Number of columns", "numattributes"},
      {"Primary key constraint name", "pkconstraintname"},
      {"Primary key attributes", "pkattributes"},
      {"Schema name", "schemaname"},
      {"Comment", "comment"},
      {"Note", "note"},
      {"To do", "todo"},
      {"Table options", "tableoptions"},
      {"Labels", "labels"}}},
    {okAttribute,
     {{"Attribute name", "objectname"},
      {"Entity", "ownername"},
      {"Position", "position"},
      {"Comment", "comment"},
      {"Note", "note"},
      {"To do", "todo"},
      {"Primary key", "primarykey"},
      {"Not NULL", "notnull"},
      {"Base data type", "datatype"},
      {"Data type", "physname"},
      {"Length", "length"},
      {"Precision", "precision"},
      {"Default value", "defaultvalue"},
      {"Key", "key"},
      {"Collate", "collate"},
      {"Check constraint", "checkconstraint"},
      {"Check constraint name", "checkconstraintname"},
      {"Not Null constraint name", "notnullconstraintname"},
      {"Default constraint name", "defaultconstraintname"},
      {"Seed", "Seed"},
      {"Increment", "increment"},
      {"Expression", "expression"},
      {"Items", "items"},
      {"Autonumber", "autonumber"},
      {"Zerofill", "zerofill"},
      {"Unsigned", "unsigned"},
      {"Character set", "characterset"},
      {"Collation", "Collation"},
      {"SubType", "SubType"},
      {"SegmentSize", "SegmentSize"},
      {"DTOptions", "DTOptions"},
      {"ArrayOptions", "ArrayOptions"},
      {"Refers to", "refersto"},
      {"Labels", "labels"}}},
    {okIndex,
     {{"Index name", "indexname"},
      {"Entity", "ownername"},
      {"Index name template", "nametemplate"},
      {"Comment", "comment"},
      {"Note", "note"},
      {"To do", "todo"},
      {"Index type", "indextype"},
      {"Sort option", "indexsortoption"},
      {"Case Prop", "caseprop"},
      {"Compression", "compression"},
      {"Clustering", "clustering"},
      {"Index options", "indexoptions"},
      {"Index columns", "indexcolumns"},
      {"Labels", "labels"}}},
    {okTrigger,
     {{"Trigger name", "objectname"},
      {"Entity", "ownername"},
      {"Comment", "comment"},
      {"Code", "code"},
      {"Labels", "labels"}}},
    {okView,
     {{"View name", "objectname"},
      {"Schema name", "schemaname"},
      {"Comment", "comment"},
      {"Note", "note"},
      {"To do", "todo"},
      {"Code", "code"},
      {"Labels", "labels"}}},
    {okProcedure,
     {{"Procedure name", "objectname"},
      {"Schema name", "schemaname"},
      {"Comment", "comment"},
      {"Note", "note"},
      {"To do", "todo"},
      {"Code", "code"},
      {"Labels", "labels"}}},
    {okSequence,
     {{"Sequence name", "objectname"},
      {"Schema name", "schemaname"},
      {"Comment", "comment"},
      {"Note", "note"},
      {"To do", "todo"},
      {"Increment", "increment"},
      {"Seed", "seed"},
      {"Max", "max"},
      {"Min", "min"},
      {"Cycle", "cycle"},
      {"Cache", "cache"},
      {"Cache code", "cachecode"},
      {"Order", "order"},
      {"Labels", "labels"}}},
    {okRelationship,
     {{"Relationship name", "objectname"},
      {"Schema name", "schemaname"},
      {"Comment", "comment"},
      {"Note", "note"},
      {"To do", "todo"},
      {"Foreign key constraint name", "fkconstraintname"},
      {"Parent", "parent"},
      {"Child", "child"},
      {"Parent columns", "parentcolumns"},
      {"Child columns", "childcolumns"},
      {"Cardinality", "cardinality"},
      {"Relationship type", "relationshiptype"},
      {"Parent with columns", "parentwithcolumns"},
      {"Child with columns", "childwithcolumns"},
      {"Update rule", "updaterule"},
      {"Delete rule", "deleterule"},
      {"Labels", "labels"}}},
    {okDomain,
     {{"Domain name", "objectname"},
      {"Schema name", "schemaname"},
      {"Comment", "comment"},
      {"Note", "note"},
      {"To do", "todo"},
      {"Check constraint", "checkconstraint"},
      {"Default value", "defaultvalue"},
      {"Length", "length"},
      {"Not NULL", "notnull"},
      {"Precision", "precision"},
      {"Data type", "physname"},
      {"Base data type", "datatype"},
      {"Collate", "collate"},
      {"Seed", "seed"},
      {"Increment", "increment"},
      {"Expression", "expression"},
      {"Items", "items"},
      {"Auto number", "autonumber"},
      {"Zero fill", "zerofill"},
      {"Unsigned", "unsigned"},
      {"Character set", "characterset"},
      {"Collation", "Collation"},
      {"SubType", "SubType"},
      {"SegmentSize", "SegmentSize"},
      {"DTOptions", "DTOptions"},
      {"ArrayOptions", "ArrayOptions"},
      {"Labels", "labels"}}},
    // Table constraints (17) take the same columns.
    {okConstraint,
     {{"Constraint name", "objectname"},
      {"Entity", "entity"},
      {"Constraint", "constraintdesc"},
      {"Comment", "comment"},
      {"Note", "note"},
      {"To do", "todo"},
      {"Type", "type"},
      {"Level", "level"},
      {"Labels", "labels"}}},
    {okSubCategory,
     {{"SubCatgory name", "objectname"}, {"Parent entity", "parententity"}, {"Child entities", "childentity"}}},
    {okSubCategoryConnection,
     {{"SubCatgory connection name", "objectname"},
      {"Parent object", "parentobject"},
      {"Child object", "childobject"}}},
};

// The order here is the order in which files are written. okUserDefinedProperty has no entry in
// the column table, so its definitions are the heading line alone.
const int csvexport_Kinds[] = {okEntity,  okSubCategory, okRelationship, okDomain,    okTrigger,
                               okSequence, okIndex,      okAttribute,    okSubCategoryConnection,
                               okProcedure, okView,      okConstraint,   okTableConstraint,
                               okUserDefinedProperty};

} // namespace

// Renders the column table as CSV text and lets TBRNCSV parse it. The first entity column, for
// instance, becomes the kind's display name followed by "Entity name,objectname,140,1".
void BuildCSVColumnDefinitions(int kind, TBRNCSV& definitions)
{
    // Later code finds cells by these heading names, so "ColumnName" and "Property" must stay in
    // step with the GetValueByName calls below.
    QStringList lines{QStringLiteral("ObjectType,ColumnName,Property,Width,ColumnType")};
    // Only the column lookup is redirected; the ObjectType text still comes from the kind that was
    // passed in.
    const int columnsKind = kind == okTableConstraint ? okConstraint : kind;
    for (const TCSVKindColumns& entry : csvexport_Columns) {
        if (entry.Kind != columnsKind)
            continue;
        const QString typeName = ObjectKindDisplayName(kind);
        for (const TCSVColumnDef& column : entry.Columns) {
            const QString header = QLatin1String(column.Header);
            // The width is only carried in the definition row; ExportObjectsToCSV reads just
            // "ColumnName" and "Property".
            const QString width = header == QLatin1String("Position") ? QStringLiteral("40") : QStringLiteral("140");
            lines.append(QStringList{typeName, header, QLatin1String(column.Property), width, QStringLiteral("1")}
                             .join(QLatin1Char(',')));
        }
    }
    // Both settings describe the text built above, so they are set before it is parsed. The export
    // loop passes the same object for each kind and relies on the load replacing the earlier rows.
    definitions.Separator = QStringLiteral(",");
    definitions.IncludeHeaders = true;
    definitions.LoadFromStrings(lines);
}

// Builds the full set first and prunes it afterwards, so when loading the target raises an error,
// `definitions` already holds the unpruned rows.
void GetCSVColumnDefinitions(int kind, const QString& dbid, TBRNCSV& definitions)
{
    BuildCSVColumnDefinitions(kind, definitions);
    if (dbid.isEmpty())
        return;
    // Loaded once ahead of the loop, because constructing it reads the target's definition; each
    // row then only queries it.
    const TBRNTargetCapabilities target(dbid);
    // Runs from the last row down, so a deletion shifts only rows already tested. After row 3 is
    // deleted, the old row 4 sits at 3 and the loop goes on with 2; counting upwards would skip
    // it.
    for (int row = definitions.GetRowCount() - 1; row >= 0; --row)
        if (target.IsUnsupported(definitions.GetValueByName(QStringLiteral("Property"), row), kind))
            definitions.DeleteRow(row);
}

void ExportObjectsToCSV(const QString& fileName, const QList<TBRNNamedObject*>& objects, TBRNCSV& definitions,
                        const TBRNSettingsList& options, const QString& separator, bool includeHeaders)
{
    // Kept apart from `definitions`, which has its own separator: the definitions are comma
    // separated whatever the user picked for the output.
    TBRNCSV table;
    table.Separator = separator;
    table.IncludeHeaders = includeHeaders;
    QStringList properties;
    // Columns and `properties` grow together, so the value at position n of every row below
    // belongs to column n.
    for (int row = 0; row < definitions.GetRowCount(); ++row) {
        table.AddColumn(definitions.GetValueByName(QStringLiteral("ColumnName"), row));
        properties.append(definitions.GetValueByName(QStringLiteral("Property"), row));
    }
    // Trimmed and lowered before comparing, so " Yes " counts as yes; a text other than "1" or
    // "yes" leaves the values as they are.
    const QString replace = options.GetValue(QStringLiteral("ReplaceNewLines")).trimmed().toLower();
    const bool replaceNewLines = replace == QLatin1String("1") || replace == QLatin1String("yes");
    const QString replacement = options.GetValue(QStringLiteral("ReplaceNewLinesWith"));
    QStringList values;
    for (const TBRNNamedObject* object : objects) {
        values.clear();
        for (const QString& property : properties) {
            QString value = object->GetPropertyValue(property);
            // Only the CR LF pair is replaced. In a value with one CR LF and one lone LF, the pair
            // becomes the replacement and the lone LF stays.
            if (replaceNewLines)
                value.replace(QLatin1String("\r\n"), replacement);
            values.append(value);
        }
        table.AddRow(values);
    }
    // The file name is first used here, after all rows are collected, so an error while reading
    // properties comes before anything is written.
    table.SaveToFile(fileName);
}

// Filters the fixed list without changing its order. Of its 14 kinds, a target with sequences and
// triggers switched off keeps 12. okConstraint has no switch here, unlike okTableConstraint.
QList<int> CSVExportKinds(const TBRNDatabaseSettings& settings)
{
    QList<int> kinds;
    for (int kind : csvexport_Kinds) {
        if ((kind == okSequence && !settings.enablesequences) || (kind == okTrigger && !settings.enabletriggers)
            || (kind == okProcedure && !settings.enableprocedures) || (kind == okView && !settings.enableviews)
            || (kind == okTableConstraint && !settings.enabletableconstraints))
            continue;
        kinds.append(kind);
    }
    return kinds;
}

// The name depends on the kind alone, so two exported kinds with the same plural name would share
// one file.
QString CSVExportFileName(int kind)
{
    return ObjectKindPluralName(kind).toLower() + QStringLiteral(".csv");
}

QString ProposeCSVExportFolder()
{
    return MakeNumberedFolderName(GetMyDocumentsFolder(), QStringLiteral("Export to CSV"));
}

// ", (default CSV)" gives a comma through its first character, ";" gives itself, and "TAB" in any
// case gives a tab character.
QString CSVSeparatorFromDelimiterText(const QString& text)
{
    if (text.compare(QLatin1String("Tab"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("\t");
    return text.isEmpty() ? QStringLiteral(",") : text.left(1);
}

bool ExportDataDictionaryObjectsToCSV(const TBRNDataDictionary& dictionary, const TCSVExportSettings& settings,
                                      QStringList& files)
{
    QString folder = settings.Folder.trimmed();
    // File names are appended directly to the folder, so it must end in a slash: "out" becomes
    // "out/". The folder must not be empty, since that would turn into "/".
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    // Settled before the progress window opens, so declining can return without anything to hide.
    if (!QFileInfo(folder).isDir()) {
        // For messages only: cleanPath drops the slash added above, and the separators become
        // those of the platform.
        const QString shown = QDir::toNativeSeparators(QDir::cleanPath(folder));
        if (!AskYesNo(QStringLiteral("Directory \"%1\" does not exist. Create this directory now?").arg(shown)))
            return false;
        // mkpath also creates missing parent folders.
        if (!QDir().mkpath(folder))
            throw EFileError(QStringLiteral("Cannot create directory \"%1\".").arg(shown));
    }
    // ExportObjectsToCSV takes its options as named texts, so the flag is passed as "1" or "0".
    // The replacement is set in both cases and has no effect with "0".
    TBRNSettingsList options;
    options.SetValue(QStringLiteral("ReplaceNewLinesWith"), CSVNewLineReplacement);
    options.SetValue(QStringLiteral("ReplaceNewLines"), settings.ReplaceNewLines ? QStringLiteral("1") : QStringLiteral("0"));
    const QString dbid = dictionary.GetDBID();
    UserServices().ShowProgress(QStringLiteral("Preparing export to CSV..."), 0);
    // From here every way out must pass a HideProgress call, including errors from loading a
    // target or saving a file.
    try {
        const QList<int> kinds = CSVExportKinds(*dictionary.DatabaseSettings);
        TBRNCSV definitions;
        QList<TBRNNamedObject*> objects;
        for (int i = 0; i < kinds.size(); ++i) {
            const int kind = kinds[i];
            // The percentage counts finished kinds: with 14 kinds the first shows 0, the eighth 50
            // and the last 92, by integer division.
            UserServices().ShowProgress(QStringLiteral("Exporting ") + ObjectKindPluralName(kind).toLower()
                                            + QStringLiteral("."),
                                        i * 100 / kinds.size());
            GetCSVColumnDefinitions(kind, dbid, definitions);
            // The list is shared by all rounds and emptied here, so objects of the previous kind
            // cannot end up in this file.
            objects.clear();
            dictionary.GetObjectsOfKind(kind, objects);
            const QString fileName = folder + CSVExportFileName(kind);
            ExportObjectsToCSV(fileName, objects, definitions, options, settings.Separator, settings.IncludeHeaders);
            // Recorded only after the save has returned, so a file whose export failed is not
            // listed.
            files.append(fileName);
        }
    } catch (...) {
        UserServices().HideProgress();
        throw;
    }
    UserServices().HideProgress();
    return true;
}
