// Attribute packages: reusable, named sets of typed column templates for one
// target, one ".apk" file per package in the packages folder of that target
// (packages folder + target id). Applying a package to a table creates one
// column per item, copied or linked ("inherited"); linked columns record the
// package name and item position and follow later changes of the package.
//
// Package names become file names: a name holding a path separator, "..",
// a control character or a leading "." is refused, and every file the store reads, writes or deletes lies inside
// its packages folder.
#pragma once

#include "model/zDataType.h"
#include "model/zDatabaseObject.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TBRNAttribute;
class TBRNDataDictionary;
class TBRNDatabaseSettings;
class TBRNEntity;
class TBRNPackage;
class TBRNPackageItem;
class TBRNPackages;
class TSLDatatypes;

// The packages folder (option packagesdirectory): "" means the folder
// "packages" of the application folder. The main window copies its option here.
QString GetPackagesDirectory();
void SetPackagesDirectory(const QString& folder);

// The data type of a package item; reports with "Attribute package: " in front.
class TBRNPackageDataType : public TBRNDataType {
    TBRN_MODEL_CLASS(TBRNPackageDataType)

    explicit TBRNPackageDataType(TBRNPersistent* owner);

    void ReportMessage(int level, const QString& message, const TBRNModelMessageEvent& callback = {}) override;
    TSLDatatypes* GetDataTypes() const override;
};

class TBRNPackageItem : public TBRNDatabaseObject {
    TBRN_MODEL_CLASS(TBRNPackageItem)

    explicit TBRNPackageItem(TBRNPersistent* owner);
    ~TBRNPackageItem() override;

    std::unique_ptr<TBRNPackageDataType> DataType;
    bool NotNull = false;
    QString CheckConstraint;
    QString DefaultValue;

    TBRNPackage* GetPackage() const;

    void Assign(const TBRNPersistent* source) override;
    QString GetPropertyValue(const QString& propertyName) const override;
    void SetPropertyValue(const QString& propertyName, const QString& value) override;
    int GetPropertyAccess(const QString& propertyName) const override;
    void ValidatePropertyValue(const QString& propertyName, const QString& value) override;
    // The store's target, not the project's.
    TBRNDatabaseSettings* GetDatabaseSettings() const override;
    TSLDatatypes* GetDataTypes() const override;

    // The PACKAGEITEM element.
    QString WriteElement(const QString& tag = QString()) const override;
    QString WriteProperties() const override;
    bool ReadProperties(const QString& text) override;
};

class TBRNPackage : public TBRNDatabaseObject {
    TBRN_MODEL_CLASS(TBRNPackage)

    explicit TBRNPackage(TBRNPersistent* owner);
    ~TBRNPackage() override;

    TBRNDatabaseObjectsList Items;
    QString FileName;
    TBRNModelMessageEvent OnMessage;

    TBRNPackages* GetStore() const;
    TBRNPackageItem* GetItem(int index) const;

    // "ObjectName" must be a name that can be a file name of the folder.
    void ValidatePropertyValue(const QString& propertyName, const QString& value) override;

    // False, and nothing changed, when the file belongs to another target.
    bool LoadFromFile(const QString& fileName);
    // Writes the package's file (deleting the old one after a rename).
    // Raises EBRNException for a name that cannot be a file name there.
    void SaveToFile();
    // The PACKAGE element: NAME, DBID, DESCR, TODO, PACKAGEITEMS.
    QString GetXML() const;
    TBRNPackageItem* AddItem();
    void AddCopiedAttributes(TBRNEntity* entity, QList<TBRNAttribute*>& result);
    void AddInheritedAttributes(TBRNEntity* entity, QList<TBRNAttribute*>& result);
    bool IsUsedBy(const TBRNEntity* entity) const;
    // Unlinks columns of removed items (offering them for deletion), adds
    // columns for new items and re-applies every item to its column.
    void SynchronizeEntity(TBRNEntity* entity, QList<TBRNAttribute*>& toDelete);

private:
    void Report(int level, TBRNNamedObject* object, const QString& message);
};

class TBRNPackages : public TBRNDatabaseObject {
    TBRN_MODEL_CLASS(TBRNPackages)

    using TConfirmEvent = std::function<void(TBRNPackages* sender, bool& confirm)>;

    explicit TBRNPackages(TBRNPersistent* owner);
    ~TBRNPackages() override;

    TBRNDatabaseObjectsList Packages;
    std::unique_ptr<TSLDatatypes> DataTypes;
    std::unique_ptr<TBRNDatabaseSettings> DatabaseSettings;
    QString DBID;
    TBRNModelMessageEvent OnMessage;
    // Asked before columns linked to missing packages or items are deleted.
    TConfirmEvent OnConfirmDelete;

    // The store of a data dictionary: the newest one made with it as owner, else
    // the one the data dictionary holds; nullptr without a data dictionary.
    static TBRNPackages* ForDataDictionary(const TBRNDataDictionary* dd);

    TBRNDatabaseSettings* GetDatabaseSettings() const override;
    TSLDatatypes* GetDataTypes() const override;

    TBRNPackage* GetPackage(int index) const;
    TBRNPackage* FindPackage(const QString& name) const;

    // Packages folder + DBID + "/". Raises EBRNException for a target id that
    // is no plain folder name.
    QString GetFolder() const;
    bool FolderExists() const;
    bool ForceFolder() const;
    // The file of a package name inside the folder; raises EBRNException for
    // a name that is empty, holds a path separator or "..", or leads outside.
    QString PackageFilePath(const QString& name) const;
    static bool IsValidPackageName(const QString& name);

    // Switches to a target: loads its definition and data types, then the
    // packages of its folder.
    void SetDBID(const QString& id);
    void DeletePackage(TBRNPackage* package);
    QString GetXML() const;
    // Aligns the linked columns of the owning data dictionary with the
    // packages; with the name lists, packages renamed from oldNames[i] to
    // newNames[i] keep their columns.
    void SynchronizeAttributes(const QStringList* newNames = nullptr, const QStringList* oldNames = nullptr);

    void Report(int level, TBRNNamedObject* object, const QString& message);
};

// A new column of the table made from the item (not linked).
TBRNAttribute* CreateAttributeFromItem(const TBRNPackageItem* item, TBRNEntity* entity);
// Check, default, name, description, not null and data type of the item onto
// the column; a primary-key column becomes not null where the target asks.
void ApplyItemToAttribute(const TBRNPackageItem* item, TBRNAttribute* attribute);
