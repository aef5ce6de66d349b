#include "app/core/UnbuiltCommands.h"

const QStringList& UnbuiltCommands()
{
    static const QStringList names{
        // File: archived versions, reports.
        QStringLiteral("mnuVersionsClick"), QStringLiteral("mnuArchiveCurrentVersionClick"),
        QStringLiteral("mnuReportsClick"), QStringLiteral("mnuExportCSVClick"),
        // Edit: clipboard, deleting, selecting, highlighting, aligning, searching.
        QStringLiteral("mnuSelectAllClick"), QStringLiteral("mnuSelect"),
        QStringLiteral("mnuSelect*"), QStringLiteral("mnuHighlight"), QStringLiteral("mnuHighlightTransitiveClick"),
        QStringLiteral("mnuHighlightParentsClick"), QStringLiteral("mnuHighlightChildrenClick"),
        QStringLiteral("mnuHighlightParentsAndChildrenClick"), QStringLiteral("mnuHighlightSelectedClick"),
        QStringLiteral("mnuHighlightUsingFilterClick"), QStringLiteral("mnuAlignToGridClick"),
        QStringLiteral("mnuSearchClick"), QStringLiteral("mnuSearchAndReplaceClick"),
        QStringLiteral("mnuSearchReplaceDataTypesClick"),
        // View: the display preferences dialog.
        QStringLiteral("mnuDisplayPreferencesClick"),
        // Diagram: subdiagrams, layout, hidden relationships, schema diagrams.
        QStringLiteral("mnuNewDiagramClick"), QStringLiteral("mnuNewDiagramFromSelectionClick"),
        QStringLiteral("mnuDiagramsClick"), QStringLiteral("mnuDeleteDiagramClick"),
        QStringLiteral("bAddDiagram"),
        // Model: the object editors and the modelling tools ("Check model..." is built).
        QStringLiteral("mnuNewEntityClick"), QStringLiteral("mnuEntitiesClick"), QStringLiteral("mnuDeleteentityClick"),
        QStringLiteral("mnuNewRelationshipClick"), QStringLiteral("mnuRelationshipsClick"),
        QStringLiteral("mnuDeleterelationshipClick"), QStringLiteral("mnuDomainsClick"),
        QStringLiteral("mnuViewSequencesClick"), QStringLiteral("mnuViewProceduresClick"),
        QStringLiteral("mnuViewViewsClick"), QStringLiteral("mnuViewUserDefinedPropertiesClick"),
        QStringLiteral("mnuAttributePackagesClick"), QStringLiteral("mnuManageSchemasownersClick"),
        QStringLiteral("mnuUpdateIndexesClick"), QStringLiteral("mnuSortAttributesClick"),
        QStringLiteral("mnuManageLabelsClick"),
        QStringLiteral("mnuToDoListClick"), QStringLiteral("mnuApplyNameTemplates"),
        QStringLiteral("mnuApplyNameTemplateClick_*"), QStringLiteral("mnuSearchreplacenamesClick"),
        QStringLiteral("mnuSmartrelationshipfinderClick"), QStringLiteral("mnuModelValidationClick"),
        QStringLiteral("mnuProjectOptionsClick"),
        // Database: import, compare and update, data types and conversion rules.
        QStringLiteral("mnuImportDatabase"), QStringLiteral("PopupImport"), QStringLiteral("bImportProject"),
        QStringLiteral("mnuUpdateModel"), QStringLiteral("mnuUpdateModelFromSQLFileClick"),
        QStringLiteral("mnuUpdateModelFromDatabaseClick"), QStringLiteral("mnuUpdateDatabase"),
        QStringLiteral("mnuUpdateDatabaseFromSQLFileClick"), QStringLiteral("mnuUpdateDatabaseFromDatabaseClick"),
        QStringLiteral("mnuCompareArchivedModelsClick"), QStringLiteral("mnuCompareAndMergeProjectsClick"),
        QStringLiteral("mnuManageDataTypes"), QStringLiteral("DataTypesMenuClick_*"),
        QStringLiteral("mnuEditConversionRulesClick"),
        // Tools.
        QStringLiteral("mnuQueryBuilderClick"), QStringLiteral("mnuResources"), QStringLiteral("mnuOptionsClick"),
        // Repository.
        QStringLiteral("mnuRepositorySetupClick"), QStringLiteral("mnuRepositoryOpenProjectClick"),
        QStringLiteral("mnuRepositoryProjectsClick"), QStringLiteral("mnuRepositoryChangePasswordClick"),
        QStringLiteral("mnuRepositoryAddProjectClick"), QStringLiteral("mnuRepositoryCommitClick"),
        QStringLiteral("mnuRepositoryHistoryClick"), QStringLiteral("mnuRepositoryGetLatestClick"),
        // The messages pane's popup: the object on the diagram, printing, saving.
        QStringLiteral("popupViewObjectClick"), QStringLiteral("popupMesPrint1Click"),
        QStringLiteral("popupMesSaveToFileClick"),
    };
    return names;
}

bool IsUnbuiltCommand(const QString& name)
{
    return MatchesCommandList(UnbuiltCommands(), name);
}

bool MatchesCommandList(const QStringList& list, const QString& name)
{
    if (name.isEmpty())
        return false;
    for (const QString& entry : list) {
        if (entry.endsWith(QLatin1Char('*'))) {
            if (name.startsWith(QStringView(entry).left(entry.size() - 1)))
                return true;
        } else if (entry == name) {
            return true;
        }
    }
    return false;
}
