/*
 * Turns a project file name into the name, location and format that a save dialog edits, and turns
 * that choice back into a file name. ProposeSaveProjectAs does the first step,
 * SaveProjectAsFileName the second, and ValidateSaveProjectAs checks the choice before handing out
 * the name. Nothing here writes the project.
 */
#include "app/core/SaveProjectAs.h"

#include "foundation/BRNException.h"
#include "foundation/FileUtils.h"
#include "project/BRNProject.h"

#include <QFileInfo>

namespace {

QString saveas_WithSlash(const QString& folder)
{
    // An empty folder stays empty, since a lone slash would turn a relative name into one at the
    // root.
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')))
        return folder;
    return folder + QLatin1Char('/');
}

} // namespace

TSaveProjectAsChoice ProposeSaveProjectAs(const QString& fileName)
{
    TSaveProjectAsChoice choice;
    if (fileName.compare(QLatin1String(NewProjectFileName), Qt::CaseInsensitive) == 0) {
        choice.Location = saveas_WithSlash(GetMyDocumentsFolder());
        const QString numbered = MakeNumberedFileName(choice.Location, QStringLiteral("My Tarvik Project"),
                                                      QLatin1String(SingleFileProjectExt));
        // Only the last extension is removed, so dots inside a name survive: "a.b.tvk" gives
        // "a.b".
        choice.Name = QFileInfo(numbered).completeBaseName();
        return choice;
    }
    choice.FolderBased = HasFileExt(fileName, QLatin1String(FolderProjectExt));
    SplitProjectFileName(fileName, QLatin1String(FolderProjectExt), choice.Name, choice.Location);
    choice.Location = saveas_WithSlash(choice.Location);
    return choice;
}

QString SaveProjectAsFileName(const TSaveProjectAsChoice& choice)
{
    return MakeProjectFileName(choice.Name.trimmed(), saveas_WithSlash(choice.Location),
                               QLatin1String(FolderProjectExt), QLatin1String(SingleFileProjectExt),
                               choice.FolderBased);
}

QString SaveProjectAsInfoText(const TSaveProjectAsChoice& choice)
{
    const QString location = saveas_WithSlash(choice.Location);
    if (choice.FolderBased)
        return QStringLiteral("Project will be created in folder: ") + location + saveas_WithSlash(choice.Name);
    return QStringLiteral("Project will be saved to: ") + location + choice.Name + QLatin1String(SingleFileProjectExt);
}

QString ValidateSaveProjectAs(const TSaveProjectAsChoice& choice, const QString& openedWith)
{
    if (choice.Name.trimmed().isEmpty())
        throw EBRNException(QStringLiteral("Project name may not be empty."));
    const QString fileName = SaveProjectAsFileName(choice);
    // Saving over the project the dialog was opened with is allowed, letter case ignored. An
    // existing single file is not refused here; the test covers folder projects only.
    if (fileName.compare(openedWith, Qt::CaseInsensitive) != 0 && choice.FolderBased && QFileInfo::exists(fileName))
        throw EBRNException(QStringLiteral("There already exists a folder based project in the selected folder. "
                                           "Delete the folder (in windows explorer) first and then try to save this "
                                           "project again."));
    return fileName;
}
