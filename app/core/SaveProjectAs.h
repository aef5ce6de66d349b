// What the "Save project" dialog proposes, shows and accepts: a project name,
// a location and a format (a single ".tvk" file, or a folder of its own
// holding the ".tvkproj" file).
#pragma once

#include <QString>

inline constexpr const char* SingleFileProjectExt = ".tvk";
inline constexpr const char* FolderProjectExt = ".tvkproj";

struct TSaveProjectAsChoice {
    QString Name;
    QString Location;   // with a trailing "/"
    bool FolderBased = false;
};

// The first proposal for a file name: a never-saved project ("New project",
// letter case ignored) becomes a single file in the documents folder named
// "My Tarvik Project" and the first number whose ".tvk" file does not exist
// there; any other name is split into name and location, folder based for a
// ".tvkproj" file.
TSaveProjectAsChoice ProposeSaveProjectAs(const QString& fileName);
// The file name that the choice stands for.
QString SaveProjectAsFileName(const TSaveProjectAsChoice& choice);
// "Project will be created in folder: <location><name>/" or
// "Project will be saved to: <location><name>.tvk".
QString SaveProjectAsInfoText(const TSaveProjectAsChoice& choice);
// The file name to save to; raises EBRNException with the user's message for
// an empty name or an existing folder project other than the one the dialog
// was opened with.
QString ValidateSaveProjectAs(const TSaveProjectAsChoice& choice, const QString& openedWith);
