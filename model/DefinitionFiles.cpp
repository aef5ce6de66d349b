/*
 * Finds target definition files on disk and takes a fingerprint of their state. FindTargetFile
 * checks the id, adds the extension and leaves the search to FindDefinitionFile; a path found this
 * way can go to DefinitionFileStamp, whose result serves as the stamp in TDefinitionFileCache.
 * Failure is reported by an empty result.
 */
#include "model/DefinitionFiles.h"

#include "foundation/FileUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

QString GetDefinitionsFolder()
{
    return GetAppFolder() + QStringLiteral("definitions/");
}

bool IsValidTargetId(const QString& id)
{
    if (id.isEmpty() || id.size() > 30 || id.contains(QLatin1String("..")))
        return false;
    // Compared by code range because QChar::isLetter would also admit letters outside ASCII.
    for (const QChar c : id) {
        const ushort u = c.unicode();
        const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')
            || u == '_' || u == '.' || u == '-';
        if (!ok)
            return false;
    }
    return true;
}

QString FindDefinitionFile(const QString& fileName, const QString& folder)
{
    if (fileName.isEmpty() || fileName.contains(QLatin1Char('/')) || fileName.contains(QLatin1Char('\\'))
        || fileName == QLatin1String(".") || fileName == QLatin1String(".."))
        return QString();
    const QDir dir(folder.isEmpty() ? GetDefinitionsFolder() : folder);
    const QString exact = dir.filePath(fileName);
    if (QFileInfo(exact).isFile())
        return exact;
    // Reached only without an exact match, so on a case-sensitive disk the exact spelling wins
    // over others. Hidden entries are listed too, or names starting with a dot would be missed.
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
    for (const QString& entry : entries)
        if (entry.compare(fileName, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    return QString();
}

QString FindTargetFile(const QString& id, const QString& ext)
{
    if (!IsValidTargetId(id))
        return QString();
    return FindDefinitionFile(id + ext);
}

QByteArray DefinitionFileStamp(const QString& path)
{
    struct stat st {};
    // stat follows symbolic links, so a link gets the stamp of its target; a folder gets none.
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return QByteArray();
    // Equal-width integers leave no padding, so equal states give equal bytes.
    const qint64 parts[] = {qint64(st.st_dev), qint64(st.st_ino), qint64(st.st_size),
                            qint64(st.st_mtim.tv_sec), qint64(st.st_mtim.tv_nsec),
                            qint64(st.st_ctim.tv_sec), qint64(st.st_ctim.tv_nsec)};
    return QByteArray(reinterpret_cast<const char*>(parts), sizeof parts);
}
