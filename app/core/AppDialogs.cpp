/*
 * Holds the shared table of dialog openers and a fixed list that ties menu actions to the table
 * entries they depend on. UnbuiltDialogCommands runs each row's test against a given table and
 * collects the names that fail it. The list stores only names and tests, not results, so the
 * answer follows the table as it is at the time of the call. A result taken before the table is
 * filled therefore goes stale and has to be asked for again.
 */
#include "app/core/AppDialogs.h"

#include "model/ObjectKinds.h"

// Built on the first call and handed out by reference, so an opener assigned through one call is
// seen by all later callers. Until something assigns them, the entries are empty std::function
// objects, and calling an empty one raises std::bad_function_call; test an entry before using it.
TAppDialogs& AppDialogs()
{
    static TAppDialogs dialogs;
    return dialogs;
}

// Several actions may depend on one entry: while ShowObjectListEditor is empty, six names from
// mnuDomainsClick to mnuManageLabelsClick are reported together. When a command starts to need
// another dialog, its row has to change too, or it counts as built too early.
const std::vector<TDialogCommand>& DialogCommands()
{
    // The lambdas capture nothing, which lets them convert to the plain function pointer in
    // TDialogCommand. The bool(...) is needed as well: without it a lambda would return a
    // std::function and no longer fit that pointer. The import rows get a bool from && and require
    // both entries, so with only ShowImportDatabaseDialog set all six import names still count as
    // unbuilt.
    static const std::vector<TDialogCommand> commands{
        {"mnuDiagramClick", [](const TAppDialogs& d) { return bool(d.EditDiagramProperties); }},
        {"mnuAddRemoveobjectsClick", [](const TAppDialogs& d) { return bool(d.EditDiagramProperties); }},
        {"mnuDomainsClick", [](const TAppDialogs& d) { return bool(d.ShowObjectListEditor); }},
        {"mnuViewSequencesClick", [](const TAppDialogs& d) { return bool(d.ShowObjectListEditor); }},
        {"mnuViewProceduresClick", [](const TAppDialogs& d) { return bool(d.ShowObjectListEditor); }},
        {"mnuViewViewsClick", [](const TAppDialogs& d) { return bool(d.ShowObjectListEditor); }},
        {"mnuViewUserDefinedPropertiesClick", [](const TAppDialogs& d) { return bool(d.ShowObjectListEditor); }},
        {"mnuManageLabelsClick", [](const TAppDialogs& d) { return bool(d.ShowObjectListEditor); }},
        {"puCopyAttributesClick", [](const TAppDialogs& d) { return bool(d.ShowCopyAttributesDialog); }},
        {"puAttributeDisplaySettingsClick", [](const TAppDialogs& d) { return bool(d.ShowAttributeColorsDialog); }},
        {"puShowhideattributesClick", [](const TAppDialogs& d) { return bool(d.ShowHideAttributesDialog); }},
        {"puManageDiagramOccurrencesClick", [](const TAppDialogs& d) { return bool(d.ManageDiagramOccurrences); }},
        {"mnuSelectByLabelsClick", [](const TAppDialogs& d) { return bool(d.ShowSelectLabels); }},
        {"mnuUpdateIndexesClick", [](const TAppDialogs& d) { return bool(d.ShowUpdateKeyIndexes); }},
        {"mnuNewRelationshipClick", [](const TAppDialogs& d) { return bool(d.ShowNewRelationship); }},
        {"mnuVersionsClick", [](const TAppDialogs& d) { return bool(d.ShowVersionsDialog); }},
        {"mnuArchiveCurrentVersionClick", [](const TAppDialogs& d) { return bool(d.ShowArchiveVersionDialog); }},
        {"mnuReportsClick", [](const TAppDialogs& d) { return bool(d.ShowReportDialog); }},
        {"mnuExportCSVClick", [](const TAppDialogs& d) { return bool(d.ExportToCSV); }},
        {"mnuSearchClick", [](const TAppDialogs& d) { return bool(d.ShowSearchAndReplace); }},
        {"mnuSearchAndReplaceClick", [](const TAppDialogs& d) { return bool(d.ShowSearchAndReplace); }},
        {"mnuSearchReplaceDataTypesClick", [](const TAppDialogs& d) { return bool(d.ShowSearchReplaceDataTypes); }},
        {"mnuDisplayPreferencesClick", [](const TAppDialogs& d) { return bool(d.ShowDisplayPreferences); }},
        {"mnuShowHideRelationshipsClick", [](const TAppDialogs& d) { return bool(d.ShowHiddenRelationships); }},
        {"mnuGloballyHiddenAttributesClick", [](const TAppDialogs& d) { return bool(d.ShowGloballyHiddenAttributes); }},
        {"mnuAttributePackagesClick", [](const TAppDialogs& d) { return bool(d.ShowAttributePackages); }},
        {"mnuManageSchemasownersClick", [](const TAppDialogs& d) { return bool(d.ShowSchemasDialog); }},
        {"mnuSortAttributesClick", [](const TAppDialogs& d) { return bool(d.ShowSortAttributes); }},
        {"mnuToDoListClick", [](const TAppDialogs& d) { return bool(d.ShowToDoList); }},
        {"mnuApplyNameTemplates", [](const TAppDialogs& d) { return bool(d.ShowApplyNameTemplates); }},
        {"mnuApplyNameTemplateClick_*", [](const TAppDialogs& d) { return bool(d.ShowApplyNameTemplates); }},
        {"mnuSearchreplacenamesClick", [](const TAppDialogs& d) { return bool(d.ShowChangeCaseOfNames); }},
        {"mnuSmartrelationshipfinderClick", [](const TAppDialogs& d) { return bool(d.CreateSmartRelationshipFinder); }},
        {"mnuProjectOptionsClick", [](const TAppDialogs& d) { return bool(d.ShowProjectOptions); }},
        {"mnuOptionsClick", [](const TAppDialogs& d) { return bool(d.ShowOptionsDialog); }},
        {"mnuManageDataTypes", [](const TAppDialogs& d) { return bool(d.ManageDataTypes); }},
        {"DataTypesMenuClick_*", [](const TAppDialogs& d) { return bool(d.ManageDataTypes); }},
        {"mnuEditConversionRulesClick", [](const TAppDialogs& d) { return bool(d.ShowConversionRules); }},
        {"mnuQueryBuilderClick", [](const TAppDialogs& d) { return bool(d.ShowQueryBuilder); }},
        // The import run needs its dialog and the object selection.
        {"mnuImportDatabase", [](const TAppDialogs& d) { return d.ShowImportDatabaseDialog && d.ShowSelectObjectsToAddToProject; }},
        {"PopupImport", [](const TAppDialogs& d) { return d.ShowImportDatabaseDialog && d.ShowSelectObjectsToAddToProject; }},
        {"bImportProject", [](const TAppDialogs& d) { return d.ShowImportDatabaseDialog && d.ShowSelectObjectsToAddToProject; }},
        {"ImportFromDatabaseClick_*", [](const TAppDialogs& d) { return d.ShowImportDatabaseDialog && d.ShowSelectObjectsToAddToProject; }},
        {"ImportFromSQLFileClick_*", [](const TAppDialogs& d) { return d.ShowImportDatabaseDialog && d.ShowSelectObjectsToAddToProject; }},
        {"PopupImportFrom*", [](const TAppDialogs& d) { return d.ShowImportDatabaseDialog && d.ShowSelectObjectsToAddToProject; }},
    };
    return commands;
}

// Gives the names in table order, and an empty list once every test passes. Names with a "*" are
// returned as written, not expanded into single actions. For example, if only ManageDataTypes is
// empty, the result is "mnuManageDataTypes" and "DataTypesMenuClick_*".
QStringList UnbuiltDialogCommands(const TAppDialogs& dialogs)
{
    QStringList names;
    for (const TDialogCommand& command : DialogCommands())
        if (!command.Built(dialogs))
            names << QString::fromLatin1(command.ActionName);
    return names;
}

QString DialogNotBuiltMessage(const QString& what)
{
    // The text supplies the article, so what is passed without one: "report dialog" gives "The
    // report dialog is not available in this version."
    return QStringLiteral("The %1 is not available in this version.").arg(what);
}
