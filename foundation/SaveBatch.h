// The files of one save of a folder of files written as one batch, so that a
// save that ends half-way can be recognised and no file is ever left
// half-written:
//  1. every new or changed file is written to a staging file of a hidden
//     folder inside the saved folder (nothing in place changes yet);
//  2. Commit flushes all staging files to disk at once, then puts a journal in
//     place that names every file the save is about to replace, create or
//     delete;
//  3. the staging files are renamed over their targets, the files that are
//     gone are deleted, the folders are flushed;
//  4. the journal is removed.
// A journal found later therefore means a save that did not finish, and it
// names the files that save was changing. A batch destroyed without Commit
// removes its staging files and leaves every target as it was.
//
// While a batch is the current one of its thread (Begin), WriteXMLFile hands
// its changed files to it instead of writing them in place.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

class TSaveBatch {
public:
    // folder: the saved folder; the staging folder and the journal live in
    // its hidden sub-folder StagingFolderName.
    explicit TSaveBatch(const QString& folder);
    ~TSaveBatch();
    TSaveBatch(const TSaveBatch&) = delete;
    TSaveBatch& operator=(const TSaveBatch&) = delete;

    // The hidden sub-folder of a saved folder that holds the staging files
    // and the journal.
    static QString StagingFolderName();
    // The journal of a folder ("" when the folder has none): the files of the
    // save that did not finish there, as full paths, sorted; empty when the
    // last save finished.
    static QString JournalFile(const QString& folder);
    static bool HasUnfinishedSave(const QString& folder);
    static QStringList UnfinishedSaveFiles(const QString& folder);

    // The batch WriteXMLFile writes through on this thread; nullptr when none.
    static TSaveBatch* Current();
    // Makes this batch the current one until End or its destruction.
    void Begin();
    void End();

    // Writes the bytes to a staging file for the target (full path). Raises
    // when it cannot be written.
    void Add(const QString& target, const QByteArray& bytes);
    // The target file is deleted by the commit (nothing when it does not exist).
    void Remove(const QString& target);
    int AddedCount() const { return int(m_files.size()); }

    // Steps 2 to 4 above. Raises on failure; a failure after the journal is
    // in place leaves the journal, so the next open reports the save.
    void Commit();

private:
    struct TStaged {
        QString Target;
        QString Staging;
    };
    QString relative(const QString& target) const;
    void clearStaging();

    QString m_folder;  // with a trailing "/"
    QString m_staging; // with a trailing "/"
    std::vector<TStaged> m_files;
    QStringList m_removed;
    TSaveBatch* m_previous = nullptr;
    bool m_current = false;
    bool m_committed = false;
};
