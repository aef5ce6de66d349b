#include "foundation/SaveBatch.h"

#include "foundation/BRNException.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

#include <algorithm>
#include <filesystem>
#include <system_error>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

thread_local TSaveBatch* savebatch_current = nullptr;

constexpr const char* kJournalName = "save-journal";
constexpr const char* kJournalNewName = "save-journal.new";
constexpr const char* kJournalHeader = "Tarvik folder save";

QString savebatch_WithSlash(const QString& folder)
{
    QString result = QDir(folder).absolutePath();
    if (!result.endsWith(QLatin1Char('/')))
        result += QLatin1Char('/');
    return result;
}

std::filesystem::path savebatch_Path(const QString& name)
{
#ifdef Q_OS_WIN
    return std::filesystem::path(name.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(name).toStdString());
#endif
}

// Flushes what was written under the folder to the disk: the whole file
// system at once where the platform offers it.
void savebatch_SyncAll(const QString& folder, const QStringList& files)
{
#if defined(Q_OS_LINUX)
    (void)files;
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::syncfs(fd);
        ::close(fd);
    }
#elif defined(Q_OS_UNIX)
    (void)folder;
    for (const QString& name : files) {
        const int fd = ::open(QFile::encodeName(name).constData(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            ::fsync(fd);
            ::close(fd);
        }
    }
#else
    (void)folder;
    (void)files;
#endif
}

// Makes the names of a folder's entries (renames, new and deleted files) durable.
void savebatch_SyncFolder(const QString& folder)
{
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    (void)folder;
#endif
}

void savebatch_WriteFile(const QString& fileName, const QByteArray& bytes)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() || !file.flush())
        throw EBRNException(QStringLiteral("Unable to write file \"") + fileName + QStringLiteral("\": ")
                            + file.errorString());
    file.close();
}

// Puts the staging file in the target's place: a rename where both lie on
// one file system, else a copy written beside the target and renamed.
void savebatch_Move(const QString& staging, const QString& target)
{
    std::error_code error;
    std::filesystem::rename(savebatch_Path(staging), savebatch_Path(target), error);
    if (!error)
        return;
    QFile in(staging);
    QSaveFile out(target);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly)) {
        throw EBRNException(QStringLiteral("Unable to write file \"") + target + QStringLiteral("\": ")
                            + QString::fromStdString(error.message()));
    }
    const QByteArray bytes = in.readAll();
    if (out.write(bytes) != bytes.size() || !out.commit())
        throw EBRNException(QStringLiteral("Unable to write file \"") + target + QStringLiteral("\": ")
                            + out.errorString());
    in.close();
    QFile::remove(staging);
}

} // namespace

TSaveBatch::TSaveBatch(const QString& folder)
    : m_folder(savebatch_WithSlash(folder)), m_staging(m_folder + StagingFolderName() + QLatin1Char('/'))
{
    if (!QDir().mkpath(m_staging))
        throw EBRNException(QStringLiteral("Cannot create the folder \"%1\".").arg(m_staging));
    clearStaging();
}

TSaveBatch::~TSaveBatch()
{
    End();
    if (!m_committed) {
        for (const TStaged& file : m_files)
            QFile::remove(file.Staging);
        QFile::remove(m_staging + QLatin1String(kJournalNewName));
    }
    // Gone when nothing of a save is left in it.
    QDir().rmdir(m_staging);
}

QString TSaveBatch::StagingFolderName()
{
    return QStringLiteral(".tarvik-save");
}

QString TSaveBatch::JournalFile(const QString& folder)
{
    const QString name = savebatch_WithSlash(folder) + StagingFolderName() + QLatin1Char('/')
                         + QLatin1String(kJournalName);
    return QFileInfo(name).isFile() ? name : QString();
}

bool TSaveBatch::HasUnfinishedSave(const QString& folder)
{
    return !JournalFile(folder).isEmpty();
}

QStringList TSaveBatch::UnfinishedSaveFiles(const QString& folder)
{
    QStringList result;
    const QString journal = JournalFile(folder);
    if (journal.isEmpty())
        return result;
    QFile file(journal);
    if (!file.open(QIODevice::ReadOnly))
        return result;
    const QString base = savebatch_WithSlash(folder);
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray& raw : lines) {
        const QByteArray line = raw.endsWith('\r') ? raw.chopped(1) : raw;
        // "W <path>" a file written, "D <path>" a file deleted; paths relative.
        if (line.size() < 3 || line.at(1) != ' ' || (line.at(0) != 'W' && line.at(0) != 'D'))
            continue;
        const QString relativeName = QString::fromUtf8(line.mid(2));
        // A journal names files of its own folder only.
        if (relativeName.isEmpty() || QDir::isAbsolutePath(relativeName) || relativeName.contains(QLatin1String("..")))
            continue;
        result.append(base + relativeName);
    }
    result.sort(Qt::CaseInsensitive);
    result.removeDuplicates();
    return result;
}

TSaveBatch* TSaveBatch::Current()
{
    return savebatch_current;
}

void TSaveBatch::Begin()
{
    if (m_current)
        return;
    m_previous = savebatch_current;
    savebatch_current = this;
    m_current = true;
}

void TSaveBatch::End()
{
    if (!m_current)
        return;
    if (savebatch_current == this)
        savebatch_current = m_previous;
    m_current = false;
}

QString TSaveBatch::relative(const QString& target) const
{
    const QString absolute = QFileInfo(target).absoluteFilePath();
    if (!absolute.startsWith(m_folder))
        throw EBRNException(QStringLiteral("The file \"%1\" does not lie in the folder \"%2\".").arg(target, m_folder));
    return absolute.mid(m_folder.size());
}

void TSaveBatch::clearStaging()
{
    // Staging files of an earlier save that ended before its journal was in
    // place: that save changed nothing, they are of no use. The journal of a
    // save that did not finish stays until a save replaces it.
    const QStringList leftovers =
        QDir(m_staging).entryList({QStringLiteral("f*.tmp"), QLatin1String(kJournalNewName)}, QDir::Files | QDir::Hidden);
    for (const QString& name : leftovers)
        QFile::remove(m_staging + name);
}

void TSaveBatch::Add(const QString& target, const QByteArray& bytes)
{
    const QString absolute = m_folder + relative(target);
    const QString staging = m_staging + QStringLiteral("f%1.tmp").arg(m_files.size());
    m_files.push_back({absolute, staging});
    savebatch_WriteFile(staging, bytes);
}

void TSaveBatch::Remove(const QString& target)
{
    const QString absolute = m_folder + relative(target);
    if (QFileInfo(absolute).isFile() || QFileInfo(absolute).isSymLink())
        m_removed.append(absolute);
}

void TSaveBatch::Commit()
{
    if (m_committed)
        return;
    End();
    if (m_files.empty() && m_removed.isEmpty()) {
        // Nothing changes: the folder holds what the project holds, so the
        // journal of an earlier save that did not finish is settled.
        const QString journal = m_staging + QLatin1String(kJournalName);
        if (QFileInfo(journal).isFile()) {
            QFile::remove(journal);
            savebatch_SyncFolder(m_staging);
        }
        m_committed = true;
        return;
    }
    // 2. The journal, then one flush for everything written so far.
    QByteArray journal = QByteArray(kJournalHeader) + "\n";
    QStringList stagingNames;
    for (const TStaged& file : m_files) {
        journal += "W " + file.Target.mid(m_folder.size()).toUtf8() + "\n";
        stagingNames.append(file.Staging);
    }
    for (const QString& file : m_removed)
        journal += "D " + file.mid(m_folder.size()).toUtf8() + "\n";
    const QString journalNew = m_staging + QLatin1String(kJournalNewName);
    const QString journalName = m_staging + QLatin1String(kJournalName);
    savebatch_WriteFile(journalNew, journal);
    stagingNames.append(journalNew);
    savebatch_SyncAll(m_staging, stagingNames);
    savebatch_Move(journalNew, journalName);
    savebatch_SyncFolder(m_staging);

    // 3. Into place; the folders whose entries changed are flushed.
    QSet<QString> folders;
    for (const TStaged& file : m_files) {
        savebatch_Move(file.Staging, file.Target);
        folders.insert(QFileInfo(file.Target).absolutePath());
    }
    for (const QString& file : m_removed) {
        QFile::remove(file);
        folders.insert(QFileInfo(file).absolutePath());
    }
    for (const QString& folder : folders)
        savebatch_SyncFolder(folder);
    m_committed = true;

    // 4. The save is whole.
    if (!QFile::remove(journalName))
        throw EBRNException(QStringLiteral("Unable to delete file \"") + journalName + QStringLiteral("\"."));
    savebatch_SyncFolder(m_staging);
}
