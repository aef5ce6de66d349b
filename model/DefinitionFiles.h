// Where the files of the target definitions live: the folder "definitions" of
// the application folder. Names are found without regard to case.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QString>

#include <utility>

// The folder "definitions" of the application folder, with a trailing "/".
QString GetDefinitionsFolder();

// A target id becomes part of a file name: only plain names are accepted
// (letters, digits, "_", "." and "-", no "..", 1 to 30 characters).
bool IsValidTargetId(const QString& id);

// The path of an existing file of the given name in a folder (the definitions
// folder when folder is empty), the name compared exactly first and then
// without regard to case; "" when there is none or the name holds a folder part.
QString FindDefinitionFile(const QString& fileName, const QString& folder = QString());

// The existing file of a target: id + ext (for example ".def", ".typ") in the
// definitions folder; "" when the id is not a valid target id or no such file exists.
QString FindTargetFile(const QString& id, const QString& ext);

// What tells one state of a file on disk from another: device, inode, size,
// change and modification times to the nanosecond. Empty when there is no
// such file.
QByteArray DefinitionFileStamp(const QString& path);

// What was read from definition files, by path: an entry holds while the
// file's stamp stays the same, so a model that changes its target many times
// reads each file once, and a file changed on disk is read again. Safe to use
// from several threads. Only values read without error are stored.
template <typename T>
class TDefinitionFileCache {
public:
    // True, with `value` set, when `path` was read before in the state `stamp`.
    bool Find(const QString& path, const QByteArray& stamp, T& value) const
    {
        if (stamp.isEmpty())
            return false;
        const QMutexLocker lock(&m_lock);
        const auto it = m_entries.constFind(path);
        if (it == m_entries.cend() || it->first != stamp)
            return false;
        value = it->second;
        return true;
    }
    void Store(const QString& path, const QByteArray& stamp, const T& value)
    {
        if (stamp.isEmpty())
            return;
        const QMutexLocker lock(&m_lock);
        // Bounded: tests and editors may read many files of their own.
        if (m_entries.size() >= 64 && !m_entries.contains(path))
            m_entries.clear();
        m_entries.insert(path, std::pair<QByteArray, T>(stamp, value));
    }

private:
    mutable QMutex m_lock;
    QHash<QString, std::pair<QByteArray, T>> m_entries;
};
