// The list of every target DBMS of the installation: one entry per definition
// file ("*.def") in the folder "definitions", read before any definition is
// loaded in full.
#pragma once

#include "foundation/BRNException.h"
#include "model/TargetType.h"

#include <QString>
#include <QStringList>

// A target that the list does not hold.
class ETargetDatabaseError : public EBRNException {
public:
    using EBRNException::EBRNException;
};

// One entry. Id is cut to 30 characters, names, family and driver key to 40.
struct TTargetDatabaseInfo {
    QString Id;
    QString DBMSName;
    QString FamilyName;
    bool NativeImporter = false;
    TTargetType TargetType = ttSQL;
    bool UpdateModel = false;
    bool UpdateDatabase = false;
    QString DriverName;
};

class TTargetDatabases {
public:
    // The id of the definition that only the repository uses.
    static const QString EvalRepositoryId;

    // Scans the folder at once; an empty folder means the definitions folder
    // of the application folder.
    explicit TTargetDatabases(const QString& folder = QString());

    // Rescans the folder (files sorted by name without regard to case).
    void LoadDefinitions();
    const QString& Folder() const { return m_folder; }

    // The packed entries: id;name;family;type;importer;updatemodel;updatedatabase;driver.
    const QStringList& Lines() const { return m_lines; }
    int Count() const { return int(m_lines.size()); }

    static TTargetDatabaseInfo ParseEntry(const QString& line);
    TTargetDatabaseInfo GetInfo(int index) const;
    TTargetDatabaseInfo GetInfoById(const QString& id) const;
    int IndexOfName(const QString& name) const;
    TTargetDatabaseInfo GetInfoByName(const QString& name) const;
    QString GetNameById(const QString& id) const;
    QString GetIdByName(const QString& name) const;
    QString GetFamilyByName(const QString& name) const;
    QString GetDatabaseIndependentId() const;
    void GetNames(QStringList& list, bool skipIndependent = false) const;
    void GetFamilies(QStringList& list) const;
    void GetNamesInFamily(const QString& family, QStringList& list) const;
    int CountInFamily(const QString& family) const;
    bool CanImport(const QString& name) const;
    bool FamilyCanImport(const QString& family) const;
    void GetUpdateModelNames(QStringList& list, bool fromScript) const;
    void GetUpdateDatabaseNames(QStringList& list, bool fromScript) const;
    void GetAllNames(QStringList& list) const;
    void GetConcreteNames(QStringList& list) const;

private:
    QString m_folder;
    QStringList m_lines;
};

// The list of the running program, scanned at first use.
TTargetDatabases& TargetDatabases();
