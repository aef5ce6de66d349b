// The project's archived versions as the main window's commands use them:
// archiving the current model (after a generation, before an update) and the
// label, rename and delete of one version in the generated-files window.
// Changes reach the project file with its next save.
#pragma once

#include <QString>

class TBRNProject;

// Version types of an archived model.
inline constexpr int ArchiveWholeModel = 0;      // diagrams, labels and data dictionary
inline constexpr int ArchiveDictionaryOnly = 1;  // the data dictionary only

// Archives the project's current model as a new version with the label and
// comment; the new version's ID.
QString ArchiveProjectVersion(TBRNProject& project, int versionType, const QString& label, const QString& comment);
// "" for a version the project does not hold.
QString ArchivedVersionLabel(const TBRNProject& project, const QString& versionID);
// Raises for an empty label; nothing for an unknown version.
void RenameArchivedVersion(TBRNProject& project, const QString& versionID, const QString& label);
// The version is left out of the next save.
void DeleteArchivedVersion(TBRNProject& project, const QString& versionID);
// The project's contents replaced by those of an archived version; raises
// for a version the project does not hold (the project is unchanged then).
void SwitchToArchivedVersion(TBRNProject& project, const QString& versionID);
