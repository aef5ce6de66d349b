/*
 * Maps the window's version commands onto the project's OldVersions list, where a version is found
 * by its ID. Archiving fills a new entry and hands it the parts of the model to store, and
 * switching loads such a stored text back into the project. Deleting only sets a flag, which the
 * label look-up and the switch treat as if the version were gone.
 */
#include "app/core/ArchivedVersions.h"

#include "foundation/BRNException.h"
#include "project/BRNProject.h"

QString ArchiveProjectVersion(TBRNProject& project, int versionType, const QString& label, const QString& comment)
{
    TBRNOldVersions& versions = *project.OldVersions;
    TBRNVersionInfo* info = versions.NewVersion();
    info->VersionType = versionType;
    info->VersionLabel = label;
    info->Comments = comment;
    // Any type other than ArchiveWholeModel passes null for labels and diagrams; the project
    // settings and the data dictionary go in either way.
    const bool whole = versionType == ArchiveWholeModel;
    versions.ArchiveVersion(info, project.ProjectSettings.get(), whole ? project.Labels.get() : nullptr,
                            whole ? project.Diagrams.get() : nullptr, project.DataDictionary.get());
    return info->VersionID;
}

QString ArchivedVersionLabel(const TBRNProject& project, const QString& versionID)
{
    const TBRNVersionInfo* info = project.OldVersions->FindVersion(versionID);
    return info && !info->FlaggedForDeletion ? info->VersionLabel : QString();
}

void RenameArchivedVersion(TBRNProject& project, const QString& versionID, const QString& label)
{
    if (TBRNVersionInfo* info = project.OldVersions->FindVersion(versionID))
        info->SetPropertyValue(QStringLiteral("VersionLabel"), label);
}

void DeleteArchivedVersion(TBRNProject& project, const QString& versionID)
{
    project.OldVersions->FlagForDeletion(versionID);
}

void SwitchToArchivedVersion(TBRNProject& project, const QString& versionID)
{
    // The text is fetched and tested before LoadFromText runs, so an unknown, flagged or empty
    // version raises while the project is still untouched.
    const TBRNVersionInfo* info = project.OldVersions->FindVersion(versionID);
    const QString text = info && !info->FlaggedForDeletion ? project.OldVersions->GetVersionText(versionID) : QString();
    if (text.isEmpty())
        throw EBRNException(QStringLiteral("The archived version \"%1\" cannot be found.").arg(versionID));
    project.LoadFromText(text, false);
}
