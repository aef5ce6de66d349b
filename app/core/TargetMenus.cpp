/*
 * Lists target names for a menu and creates the empty files that targets lack.
 */
#include "app/core/TargetMenus.h"

#include "model/DefinitionFiles.h"
#include "model/TargetDatabases.h"

#include <QFile>

QStringList DataTypesMenuNames(const TTargetDatabases& targets)
{
    QStringList names;
    targets.GetAllNames(names);
    names.sort(Qt::CaseInsensitive);
    return names;
}

QStringList EnsureTargetFiles(const TTargetDatabases& targets)
{
    QStringList written;
    for (int i = 0; i < targets.Count(); ++i) {
        const QString id = targets.GetInfo(i).Id;
        // The id becomes part of a file name below, so an invalid one gets no files.
        if (!IsValidTargetId(id))
            continue;
        for (const char* ext : {".typ", ".def"}) {
            const QString extension = QString::fromLatin1(ext);
            if (!FindTargetFile(id, extension).isEmpty())
                continue;
            // Best effort: a program folder without write access is no error.
            QFile file(GetDefinitionsFolder() + id + extension);
            // NewOnly makes the open fail when the file already exists, so existing content is
            // never emptied; opening alone creates the file.
            if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
                written << file.fileName();
        }
    }
    return written;
}
