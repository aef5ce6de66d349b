/*
 * Keeps a fixed table of command names and tests a name against it, or against another list, with
 * the same pattern rule. IsUnbuiltCommand hands the table to MatchesCommandList, which does the
 * comparing.
 */
#include "app/core/UnbuiltCommands.h"

const QStringList& UnbuiltCommands()
{
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // returned reference.
    static const QStringList names{
        // Edit: aligning to the grid.
        QStringLiteral("mnuAlignToGridClick"),
        // Model: model validation ("Check model..." is built).
        QStringLiteral("mnuModelValidationClick"),
        // Database: compare and update.
        QStringLiteral("mnuUpdateModel"), QStringLiteral("mnuUpdateModelFromSQLFileClick"),
        QStringLiteral("mnuUpdateModelFromDatabaseClick"), QStringLiteral("mnuUpdateDatabase"),
        QStringLiteral("mnuUpdateDatabaseFromSQLFileClick"), QStringLiteral("mnuUpdateDatabaseFromDatabaseClick"),
        QStringLiteral("mnuCompareArchivedModelsClick"), QStringLiteral("mnuCompareAndMergeProjectsClick"),
        // Tools.
        QStringLiteral("mnuResources"),
        // Repository.
        QStringLiteral("mnuRepositorySetupClick"), QStringLiteral("mnuRepositoryOpenProjectClick"),
        QStringLiteral("mnuRepositoryProjectsClick"), QStringLiteral("mnuRepositoryChangePasswordClick"),
        QStringLiteral("mnuRepositoryAddProjectClick"), QStringLiteral("mnuRepositoryCommitClick"),
        QStringLiteral("mnuRepositoryHistoryClick"), QStringLiteral("mnuRepositoryGetLatestClick"),
    };
    return names;
}

bool IsUnbuiltCommand(const QString& name)
{
    return MatchesCommandList(UnbuiltCommands(), name);
}

bool MatchesCommandList(const QStringList& list, const QString& name)
{
    // An object without a name would otherwise match a lone "*".
    if (name.isEmpty())
        return false;
    for (const QString& entry : list) {
        if (entry.endsWith(QLatin1Char('*'))) {
            // The text before the star must match from the start, letter case included:
            // "DisplayLevelClick_*" takes "DisplayLevelClick_2" but not "DisplayLevel".
            if (name.startsWith(QStringView(entry).left(entry.size() - 1)))
                return true;
        } else if (entry == name) {
            return true;
        }
    }
    return false;
}
