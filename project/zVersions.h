// Archived versions of a project: the description of one version
// (TBRNVersionInfo) and the list of the open project's versions with the
// store that holds their texts (TBRNOldVersions). Only the version
// information is ever parsed; the texts are copied as byte ranges.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QIODevice;
class TBRNProjectSettings;
class TBRNLabels;
class TBRNDiagrams;
class TBRNDataDictionary;

class TBRNVersionInfo {
public:
    QString VersionID;
    QString VersionLabel;
    QString Comments;
    QString VersionDate;
    QString VersionNumber;
    int VersionType = 0; // 0 diagrams and data dictionary, 1 data dictionary only
    QString DBID;
    bool FlaggedForDeletion = false;
    // Set by every change after reading: an unchanged version keeps its
    // stored VERSIONINFO element byte for byte.
    bool Modified = false;

    void Assign(const TBRNVersionInfo& source);
    // The seven values from the first elements of their tags in text.
    void ReadFromText(const QString& text);
    // The VERSIONINFO element.
    QString GetVersionInfoText() const;
    QString GetVersionTypeCode() const;
    QString GetVersionTypeDesc() const;
    // "VersionNumber", "VersionLabel", "VersionDate", "VersionType",
    // "Comments", "VersionID", "DBID".
    QString GetPropertyValue(const QString& name) const;
    // Only "VersionNumber", "VersionLabel" and "Comments" can be set; an empty
    // label raises "Version label may not be empty.".
    void SetPropertyValue(const QString& name, const QString& value);
    bool IsPropertyReadOnly(const QString& name) const;
    QStringList GetColumnTexts() const;
};

class TBRNOldVersions {
public:
    TBRNOldVersions();
    ~TBRNOldVersions();
    TBRNOldVersions(const TBRNOldVersions&) = delete;
    TBRNOldVersions& operator=(const TBRNOldVersions&) = delete;

    QString SourceFile;
    // The versions file of a single-file project, in this process's private
    // temporary folder; "" for a folder-based project.
    QString TempFile;

    int Count() const { return int(m_items.size()); }
    TBRNVersionInfo* Get(int index) const { return m_items[size_t(index)].get(); }

    void LoadFromFile(const QString& fileName);
    // Writes the versions for the project file fileName: behind the current
    // version into stream (single file) or into the "archived versions"
    // folder (stream nullptr).
    void SaveTo(const QString& fileName, QIODevice* stream);

    TBRNVersionInfo* NewVersion();
    void ArchiveVersion(TBRNVersionInfo* info, TBRNProjectSettings* settings, const TBRNLabels* labels,
                        const TBRNDiagrams* diagrams, const TBRNDataDictionary* dictionary);
    QString GetVersionText(const QString& versionID) const;
    TBRNVersionInfo* FindVersion(const QString& versionID) const;
    TBRNVersionInfo* FindVersionByLabel(const QString& label) const;
    bool LabelExists(const QString& label) const { return FindVersionByLabel(label) != nullptr; }
    QString GetVersionLabel(const QString& versionID) const;
    int GetHighestVersionNumber() const;
    QString GetNextVersionNumber() const;
    QString MakeUniqueLabel(const QString& base) const;
    void FlagForDeletion(const QString& versionID);
    void FlagAllForDeletion();
    // Versions not flagged for deletion, newest first.
    void GetVersionsByDate(std::vector<TBRNVersionInfo*>& list) const;
    void GetVersionLabels(QStringList& strings, bool withCurrent) const;

    // The folder of the versions of a folder-based project file.
    static QString ArchiveFolder(const QString& projectFile);
    // The file of a version there: its ID with every character that could
    // lead out of the folder replaced.
    static QString VersionFileName(const QString& folder, const QString& versionID);

private:
    void freeAll();
    void newTempFile();
    // Visits the stored text of every listed version not flagged for
    // deletion, in store order; versions the store lost are read from
    // projectFile (a single project file) and stored again. Raises when a
    // version is found nowhere; the caller discards what it wrote then.
    void forEachKeptVersion(const QString& projectFile,
                            const std::function<void(const QByteArray&, const TBRNVersionInfo*)>& visit);
    std::vector<std::unique_ptr<TBRNVersionInfo>> m_items;
};

// A new empty file with a unique name (base, a number, ext) in a temporary
// folder that only this process's user can reach; removed with the folder when
// the program ends unless deleted before.
QString CreatePrivateTempFile(const QString& base, const QString& ext);
// The contents (bytes between the tags) of every VERSION element of a file,
// in order, nested elements counted.
QList<QByteArray> ReadVersionElements(const QString& fileName, int skip = 0);
// The same one element at a time, so that only one version is held in
// memory; visit returns false to stop.
void ForEachVersionElement(const QString& fileName, int skip, const std::function<bool(const QByteArray&)>& visit);

// Readers of parts of a version text.
QString GetIDFromText(const QString& text);
QString GetDiagramIDFromText(const QString& text);
void GetDiagramObjectsOfDiagram(const QString& diagramID, const QString& text, QString& result);
QString FindDiagramElementByName(const QString& name, const QString& text);
void GetDiagramNamesFromText(QStringList& strings, const QString& text, bool skipMain);
