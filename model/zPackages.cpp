/*
 * Keeps reusable column definitions ("package items") in .apk text files, one folder per DBID, and
 * keeps the entity columns made from them up to date. A store loads the files of its DBID into
 * packages; each package owns its items, and each item owns a data type that resolves its type
 * list through package and store. A column is tied to an item only by package name plus the item's
 * position in the package, so the order of items matters. Synchronizing walks from the store
 * through packages to entities and rewrites the linked columns from their items. SetDBID has to
 * run before packages can be loaded or saved, because the folder and the ownership check of each
 * file depend on DBID.
 */
#include "model/zPackages.h"

#include "foundation/BRNException.h"
#include "foundation/FileUtils.h"
#include "foundation/ObjectIds.h"
#include "foundation/TaggedText.h"
#include "model/BRNDatabaseSettings.h"
#include "model/DefinitionFiles.h"
#include "model/ModelPersistence.h"
#include "model/SLDatatypes.h"
#include "model/TableModelLinks.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace {

// The folder lives in a function-local static, so it is constructed on first use and does not
// depend on the initialization order of other static objects. The returned reference lets the
// setter write to it.
QString& pkg_DirectoryOption()
{
    static QString folder;
    return folder;
}

// Maps a data dictionary to the store most recently constructed for it. The map owns neither side;
// the store's constructor adds the entry and its destructor takes it out.
QHash<const TBRNDataDictionary*, TBRNPackages*>& pkg_Stores()
{
    static QHash<const TBRNDataDictionary*, TBRNPackages*> stores;
    return stores;
}

bool pkg_IsOneOrYes(const QString& text)
{
    return text == QLatin1String("1") || DbObjSameTextAscii(text, QStringLiteral("YES"));
}

// Callers append names directly to the result, so it has to end in a slash. An empty folder would
// become "/", the file system root, which is why GetPackagesDirectory tests for empty first.
QString pkg_WithSlash(const QString& folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

// A plain name of one folder entry: no separator, no "..", no NUL.
bool pkg_IsPlainName(const QString& name)
{
    return !name.trimmed().isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
           && !name.contains(QLatin1String("..")) && !name.contains(QChar(0));
}

// Compares cleaned absolute paths, so "." and ".." are resolved before the test. The added slash
// stops a sibling with the same prefix from matching: "/p/ab/x.apk" is not inside "/p/a". The
// folder itself does not count as inside.
bool pkg_IsInside(const QString& path, const QString& folder)
{
    const QString cleanFolder = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    const QString cleanPath = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    return cleanPath.startsWith(cleanFolder + QLatin1Char('/'));
}

// The item name of a linked column, for the columns' own look-up.
bool pkg_LookupItem(const TBRNAttribute* attribute, const QString& packageName, int item, QString& itemName)
{
    // Any break in the chain from column to dictionary, store, package and item gives false and
    // leaves itemName untouched. The index is checked on both sides because an unlinked column
    // carries -1.
    const TBRNPackages* store = TBRNPackages::ForDataDictionary(attribute ? attribute->GetDataDictionary() : nullptr);
    const TBRNPackage* package = store ? store->FindPackage(packageName) : nullptr;
    if (!package || item < 0 || item >= package->Items.Count())
        return false;
    itemName = package->Items[item]->GetName();
    return true;
}

// An exception from CanDelete counts as "no", so one object that cannot answer does not abort a
// whole synchronization.
bool pkg_CanDelete(TBRNNamedObject* object)
{
    try {
        return object->CanDelete();
    } catch (const std::exception&) {
        return false;
    }
}

// Both halves of the link are reset together. The empty name is what later passes test to skip the
// column; the column itself stays in its entity.
void pkg_Unlink(TBRNAttribute* attribute)
{
    attribute->PackageName.clear();
    attribute->PackageItem = -1;
}

} // namespace

QString GetPackagesDirectory()
{
    if (!pkg_DirectoryOption().isEmpty())
        return pkg_WithSlash(pkg_DirectoryOption());
    return pkg_WithSlash(GetAppFolder()) + QStringLiteral("packages/");
}

// Takes effect at the next path lookup; packages already loaded are not reloaded. Passing an empty
// string returns to the "packages/" folder under the application folder.
void SetPackagesDirectory(const QString& folder)
{
    pkg_DirectoryOption() = folder;
}

// ---------------------------------------------------------------------------
// TBRNPackageDataType

TBRNPackageDataType::TBRNPackageDataType(TBRNPersistent* owner) : TBRNDataType(owner) {}

// With a callback every level is passed on and nothing is thrown here. Without one, only mlError
// surfaces, as an exception, and lower levels are dropped.
void TBRNPackageDataType::ReportMessage(int level, const QString& message, const TBRNModelMessageEvent& callback)
{
    const QString text = QStringLiteral("Attribute package: ") + message;
    if (callback) {
        callback(this, level, dynamic_cast<TBRNNamedObject*>(Owner), text);
        return;
    }
    if (level == mlError)
        throw EBRNException(text);
}

// An item's type list comes from the store of its package, not from a model. The base lookup
// serves only when the owner is not a package item.
TSLDatatypes* TBRNPackageDataType::GetDataTypes() const
{
    if (const auto* item = dynamic_cast<const TBRNPackageItem*>(Owner))
        return item->GetDataTypes();
    return TBRNDataType::GetDataTypes();
}

// ---------------------------------------------------------------------------
// TBRNPackageItem

TBRNPackageItem::TBRNPackageItem(TBRNPersistent* owner)
    : TBRNDatabaseObject(owner), DataType(std::make_unique<TBRNPackageDataType>(this))
{
}

TBRNPackageItem::~TBRNPackageItem() = default;

// Null when the item has no owner or an owner that is not a package; the lookups below pass that
// null on as "no settings" or "no types".
TBRNPackage* TBRNPackageItem::GetPackage() const
{
    return dynamic_cast<TBRNPackage*>(Owner);
}

// The data type is copied by content into the item's own object, so the two items never share one.
// Neither the package nor the item's position is touched here.
void TBRNPackageItem::Assign(const TBRNPersistent* source)
{
    TBRNDatabaseObject::Assign(source);
    if (const auto* other = dynamic_cast<const TBRNPackageItem*>(source); other && other != this) {
        DataType->Assign(other->DataType.get());
        NotNull = other->NotNull;
        CheckConstraint = other->CheckConstraint;
        DefaultValue = other->DefaultValue;
    }
}

// The base class answers first, and the data type is asked only when that answer is empty. The
// item's own three properties are set last and so override both, even when their value is an empty
// string.
QString TBRNPackageItem::GetPropertyValue(const QString& propertyName) const
{
    QString result = TBRNDatabaseObject::GetPropertyValue(propertyName);
    const QString name = DbObjUpperAscii(propertyName);
    if (name == QLatin1String("DATATYPE"))
        result = DataType->ListName;
    else if (result.isEmpty())
        result = DataType->GetPropertyValue(propertyName);
    if (name == QLatin1String("NOTNULL"))
        result = NotNull ? QStringLiteral("Yes") : QStringLiteral("No");
    else if (name == QLatin1String("CHECKCONSTRAINT"))
        result = CheckConstraint;
    else if (name == QLatin1String("DEFAULTVALUE"))
        result = DefaultValue;
    return result;
}

// The name is offered to the base class and to the data type before the item's own fields. For
// NOTNULL only "YES" in any letter case means true; "1" gives false here, although ReadProperties
// accepts it from stored text.
void TBRNPackageItem::SetPropertyValue(const QString& propertyName, const QString& value)
{
    TBRNDatabaseObject::SetPropertyValue(propertyName, value);
    DataType->SetPropertyValue(propertyName, value);
    const QString name = DbObjUpperAscii(propertyName);
    if (name == QLatin1String("NOTNULL"))
        NotNull = DbObjSameTextAscii(value, QStringLiteral("YES"));
    else if (name == QLatin1String("CHECKCONSTRAINT"))
        CheckConstraint = value;
    else if (name == QLatin1String("DEFAULTVALUE"))
        DefaultValue = value;
}

// An access of 0 from the base class hands the question to the data type; any other value is
// final.
int TBRNPackageItem::GetPropertyAccess(const QString& propertyName) const
{
    const int access = TBRNDatabaseObject::GetPropertyAccess(propertyName);
    return access != 0 ? access : DataType->GetPropertyAccess(propertyName);
}

// Only the name is checked against the item's surroundings: the column name limit of the target
// DBMS, or -1 without settings, and the other items of the package. Every other property is left
// to the data type.
void TBRNPackageItem::ValidatePropertyValue(const QString& propertyName, const QString& value)
{
    if (DbObjSameTextAscii(propertyName, QStringLiteral("ObjectName"))) {
        const TBRNDatabaseSettings* settings = GetDatabaseSettings();
        const TBRNPackage* package = GetPackage();
        ValidateName(value, QStringLiteral("Item name"), false, false, {},
                     settings ? settings->maxcolumnnamelength : -1, package ? &package->Items : nullptr);
        return;
    }
    DataType->ValidatePropertyValue(propertyName, value);
}

TBRNDatabaseSettings* TBRNPackageItem::GetDatabaseSettings() const
{
    const TBRNPackage* package = GetPackage();
    const TBRNPackages* store = package ? package->GetStore() : nullptr;
    return store ? store->GetDatabaseSettings() : nullptr;
}

TSLDatatypes* TBRNPackageItem::GetDataTypes() const
{
    const TBRNPackage* package = GetPackage();
    const TBRNPackages* store = package ? package->GetStore() : nullptr;
    return store ? store->GetDataTypes() : nullptr;
}

QString TBRNPackageItem::WriteElement(const QString& tag) const
{
    return WriteElementValue(tag.isEmpty() ? QStringLiteral("PACKAGEITEM") : tag, WriteProperties());
}

// The data type is nested in its own DT element, which ReadProperties relies on to tell the type's
// fields from the item's. NOTNULL is written as "1" or "0".
QString TBRNPackageItem::WriteProperties() const
{
    return TBRNDatabaseObject::WriteProperties() + DataType->WriteElement(QStringLiteral("DT"))
           + WriteFieldValue(QStringLiteral("NOTNULL"), NotNull ? QStringLiteral("1") : QStringLiteral("0"))
           + WriteFieldValue(QStringLiteral("CHECKCON"), CheckConstraint)
           + WriteFieldValue(QStringLiteral("DEFVAL"), DefaultValue)
           + WriteFieldValue(QStringLiteral("DESC"), GetDescription());
}

bool TBRNPackageItem::ReadProperties(const QString& text)
{
    // The DT element is cut out before the base class reads, so that fields of the nested data
    // type are not taken for fields of the item.
    const bool result = TBRNDatabaseObject::ReadProperties(RemoveXMLTag(QStringLiteral("DT"), text));
    int position = 1;
    QString raw;
    ReadRawFieldValue(QStringLiteral("DT"), position, text, raw);
    DataType->ReadProperties(raw);
    // Each read starts again at position 1, so the fields may stand in any order in the text. A
    // missing NOTNULL falls back to "0", which reads as false.
    position = 1;
    ReadRawFieldValue(QStringLiteral("NOTNULL"), position, text, raw, QStringLiteral("0"));
    NotNull = pkg_IsOneOrYes(raw);
    position = 1;
    ReadFieldValue(QStringLiteral("CHECKCON"), position, text, CheckConstraint);
    position = 1;
    ReadFieldValue(QStringLiteral("DEFVAL"), position, text, DefaultValue, QStringLiteral("-1"));
    // DESC is only a fallback for when the base class found no description. DT is removed again
    // here, so a DESC inside the data type cannot be picked up.
    if (GetDescription().isEmpty()) {
        QString description;
        position = 1;
        ReadFieldValue(QStringLiteral("DESC"), position, RemoveXMLTag(QStringLiteral("DT"), text), description);
        SetDescription(description);
    }
    return result;
}

// ---------------------------------------------------------------------------
// Shared routines

TBRNAttribute* CreateAttributeFromItem(const TBRNPackageItem* item, TBRNEntity* entity)
{
    // The new column is a plain copy with no link to the package. Callers that want it to follow
    // the item set PackageName and PackageItem afterwards. The entity must not be null.
    TBRNAttribute* attribute = entity->AddAttribute(true);
    ApplyItemToAttribute(item, attribute);
    return attribute;
}

// Overwrites the column's name, description, check, default, null rule and data type with those of
// the item, so local edits to these are lost at each synchronization. The package link is left as
// it is.
void ApplyItemToAttribute(const TBRNPackageItem* item, TBRNAttribute* attribute)
{
    if (!item || !attribute)
        return;
    attribute->SetCheckExpression(item->CheckConstraint);
    attribute->SetDefaultValue(item->DefaultValue);
    attribute->SetName(item->GetName());
    attribute->SetDescription(item->GetDescription());
    attribute->SetNotNull(item->NotNull);
    attribute->DataType->Assign(item->DataType.get());
    // Assign replaces the type's content, after which the change notifications are raised so that
    // whatever depends on the column's type can follow.
    attribute->DataType->DoChange();
    if (attribute->DataType->OnChange)
        attribute->DataType->OnChange(attribute->DataType.get());
    // Has to come after the item's null rule was applied. For example, an item with NotNull false
    // on a primary key column first clears the flag; if the target has pkalwaysnotnull set, it is
    // raised again here.
    const TBRNDatabaseSettings* settings = attribute->GetDatabaseSettings();
    if (settings && settings->pkalwaysnotnull && attribute->IsPrimaryKey() && !attribute->IsNotNull())
        attribute->SetNotNull(true);
}

// ---------------------------------------------------------------------------
// TBRNPackage

TBRNPackage::TBRNPackage(TBRNPersistent* owner) : TBRNDatabaseObject(owner) {}

TBRNPackage::~TBRNPackage() = default;

TBRNPackages* TBRNPackage::GetStore() const
{
    return dynamic_cast<TBRNPackages*>(Owner);
}

// No range check is made, so the index must be from 0 to Items.Count() - 1. The static cast relies
// on Items holding nothing but TBRNPackageItem objects.
TBRNPackageItem* TBRNPackage::GetItem(int index) const
{
    return static_cast<TBRNPackageItem*>(Items[index]);
}

// A package is stored under its own name, so besides the base class rules the name must also be
// usable as a file name.
void TBRNPackage::ValidatePropertyValue(const QString& propertyName, const QString& value)
{
    TBRNDatabaseObject::ValidatePropertyValue(propertyName, value);
    if (DbObjSameTextAscii(propertyName, QStringLiteral("ObjectName")) && !TBRNPackages::IsValidPackageName(value))
        throw EBRNException(QStringLiteral("Package name \"%1\" cannot be used as a file name.").arg(value));
}

void TBRNPackage::Report(int level, TBRNNamedObject* object, const QString& message)
{
    if (OnMessage)
        OnMessage(this, level, object, message);
    else if (level == mlError)
        throw EBRNException(message);
}

bool TBRNPackage::LoadFromFile(const QString& fileName)
{
    const QString text = LoadTextFileExact(fileName);
    // A damaged package is refused whole: half of it would be written back
    // over the file on the next save.
    CheckXMLIntact(text, QStringLiteral("The package file \"%1\"").arg(fileName));
    // A package written for another DBID, or one without a store, is turned down with false before
    // any member is changed. The store's DBID must therefore be set before loading.
    const TBRNPackages* store = GetStore();
    QString dbid;
    int position = 1;
    ReadFieldValue(QStringLiteral("DBID"), position, text, dbid);
    if (!store || dbid != store->DBID)
        return false;

    // The name comes from the file, not from its content. Only the last suffix is dropped, so
    // "Orders.v2.apk" gives the name "Orders.v2".
    Name = QFileInfo(fileName).completeBaseName();
    FileName = fileName;
    QString value;
    position = 1;
    ReadFieldValue(QStringLiteral("DESCR"), position, text, value);
    SetDescription(value);
    position = 1;
    ReadFieldValue(QStringLiteral("TODO"), position, text, ToDo);

    // The old items go first, so loading into a filled package replaces its items instead of
    // appending. File order becomes item order, and that is the index linked columns hold in
    // PackageItem.
    Items.FreeAll();
    position = 1;
    QString element;
    while (ReadNextElement(QStringLiteral("PACKAGEITEM"), position, text, element)) {
        auto* item = new TBRNPackageItem(this);
        Items.Add(item);
        item->ReadProperties(element);
    }
    return true;
}

void TBRNPackage::SaveToFile()
{
    const TBRNPackages* store = GetStore();
    if (!store)
        throw EBRNException(QStringLiteral("Package \"%1\" belongs to no package store.").arg(Name));
    // Building the path also validates it: an unusable name or DBID throws here, before anything
    // is written.
    const QString path = store->PackageFilePath(Name);
    QString items;
    for (TBRNNamedObject* item : Items)
        items += item->WriteElement();
    const QString text = WriteFieldValue(QStringLiteral("DBID"), store->DBID)
                         + WriteFieldValue(QStringLiteral("DESCR"), GetDescription())
                         + WriteFieldValue(QStringLiteral("TODO"), ToDo)
                         + WriteElementValue(QStringLiteral("PACKAGEITEMS"), items);
    WriteTextFile(text, path);
    // The old file of a renamed package goes, when it is one of this folder.
    if (!FileName.isEmpty() && FileName != path && pkg_IsInside(FileName, store->GetFolder())
        && QFileInfo(FileName).suffix() == QLatin1String("apk") && QFile::exists(FileName))
        QFile::remove(FileName);
    // Remembers where the package now lives, so that the next save can tell whether it has been
    // renamed since.
    FileName = path;
}

// Unlike the saved file, this form wraps the package in a PACKAGE element and carries NAME, since
// there is no file name to take it from. Without a store, DBID is written empty.
QString TBRNPackage::GetXML() const
{
    const TBRNPackages* store = GetStore();
    QString items;
    for (TBRNNamedObject* item : Items)
        items += item->WriteElement();
    return WriteElementValue(QStringLiteral("PACKAGE"),
                             WriteFieldValue(QStringLiteral("NAME"), Name)
                                 + WriteFieldValue(QStringLiteral("DBID"), store ? store->DBID : QString())
                                 + WriteFieldValue(QStringLiteral("DESCR"), GetDescription())
                                 + WriteFieldValue(QStringLiteral("TODO"), ToDo)
                                 + WriteElementValue(QStringLiteral("PACKAGEITEMS"), items));
}

// New items go to the end, so the positions held by existing linked columns stay valid. The unique
// name is chosen before the item joins the list, so it is compared with the other items only.
TBRNPackageItem* TBRNPackage::AddItem()
{
    auto* item = new TBRNPackageItem(this);
    item->ID = GenerateObjectId();
    item->Name = Items.GetUniqueName(QStringLiteral("Attribute_"), true);
    Items.Add(item);
    return item;
}

void TBRNPackage::AddCopiedAttributes(TBRNEntity* entity, QList<TBRNAttribute*>& result)
{
    for (int i = 0; i < Items.Count(); ++i)
        result.append(CreateAttributeFromItem(GetItem(i), entity));
}

// Differs from the copying variant only in the link: name and position are stored on each column,
// and later synchronizations find it by them.
void TBRNPackage::AddInheritedAttributes(TBRNEntity* entity, QList<TBRNAttribute*>& result)
{
    for (int i = 0; i < Items.Count(); ++i) {
        TBRNAttribute* attribute = CreateAttributeFromItem(GetItem(i), entity);
        attribute->PackageName = Name;
        attribute->PackageItem = i;
        result.append(attribute);
    }
}

// The comparison is case-sensitive, and any link by name counts, even one whose item index is out
// of range.
bool TBRNPackage::IsUsedBy(const TBRNEntity* entity) const
{
    for (int i = 0; i < entity->AttributeCount(); ++i)
        if (entity->GetAttribute(i)->PackageName == Name)
            return true;
    return false;
}

// Works in three passes: detach links past the last item, add columns for items without one, then
// refresh all linked columns. With 2 items and columns linked to positions 0 and 2, the column at
// 2 is detached, a new one is made for item 1, and those at 0 and 1 are refreshed. An entity that
// does not use the package is left alone; otherwise every package would be added to every entity.
void TBRNPackage::SynchronizeEntity(TBRNEntity* entity, QList<TBRNAttribute*>& toDelete)
{
    if (!entity || !IsUsedBy(entity))
        return;
    for (int i = entity->AttributeCount() - 1; i >= 0; --i) {
        TBRNAttribute* attribute = entity->GetAttribute(i);
        if (attribute->PackageName != Name || attribute->PackageItem < Items.Count())
            continue;
        // The link is cleared even when the column cannot be deleted; it then simply stays as an
        // ordinary column. Candidates are only collected here, and the caller decides on deletion.
        pkg_Unlink(attribute);
        if (!toDelete.contains(attribute) && pkg_CanDelete(attribute)) {
            toDelete.append(attribute);
            Report(mlInfo, attribute,
                   QStringLiteral("Attribute \"%1\" detached from package \"%2\".").arg(attribute->GetDisplayName(), Name));
        }
    }
    for (int item = 0; item < Items.Count(); ++item) {
        bool linked = false;
        for (int i = 0; i < entity->AttributeCount() && !linked; ++i)
            linked = entity->GetAttribute(i)->PackageName == Name && entity->GetAttribute(i)->PackageItem == item;
        if (linked)
            continue;
        TBRNAttribute* attribute = CreateAttributeFromItem(GetItem(item), entity);
        attribute->PackageName = Name;
        attribute->PackageItem = item;
        Report(mlInfo, attribute,
               QStringLiteral("New attribute \"%1\" created in entity \"%2\" for package \"%3\".")
                   .arg(attribute->GetName(), entity->GetName(), Name));
    }
    // Since links are positional, a column takes on whatever item now stands at its index. If the
    // first of two items is removed, the column linked to 0 receives the content of the former
    // second item.
    for (int i = entity->AttributeCount() - 1; i >= 0; --i) {
        TBRNAttribute* attribute = entity->GetAttribute(i);
        if (attribute->PackageName == Name && attribute->PackageItem >= 0 && attribute->PackageItem < Items.Count())
            ApplyItemToAttribute(GetItem(attribute->PackageItem), attribute);
    }
}

// ---------------------------------------------------------------------------
// TBRNPackages

TBRNPackages::TBRNPackages(TBRNPersistent* owner)
    : TBRNDatabaseObject(owner), DataTypes(std::make_unique<TSLDatatypes>()),
      DatabaseSettings(std::make_unique<TBRNDatabaseSettings>())
{
    // A later store for the same dictionary replaces the earlier entry. An owner that is not a
    // data dictionary leaves the store unregistered, and ForDataDictionary will not find it.
    if (const auto* dd = dynamic_cast<const TBRNDataDictionary*>(owner))
        pkg_Stores().insert(dd, this);
    SetPackageItemLookup(pkg_LookupItem);
}

// Only entries pointing to this store are erased. If a newer store has taken over the dictionary,
// its entry survives when the older store is destroyed first.
TBRNPackages::~TBRNPackages()
{
    auto& stores = pkg_Stores();
    for (auto it = stores.begin(); it != stores.end();) {
        if (it.value() == this)
            it = stores.erase(it);
        else
            ++it;
    }
    Packages.FreeAll();
}

TBRNPackages* TBRNPackages::ForDataDictionary(const TBRNDataDictionary* dd)
{
    if (!dd)
        return nullptr;
    // A store made later for the same model (a dialog's) stands in for the
    // model's own while it lives.
    if (TBRNPackages* store = pkg_Stores().value(dd, nullptr))
        return store;
    return dd->PackageStore.get();
}

TBRNDatabaseSettings* TBRNPackages::GetDatabaseSettings() const
{
    return DatabaseSettings.get();
}

TSLDatatypes* TBRNPackages::GetDataTypes() const
{
    return DataTypes.get();
}

TBRNPackage* TBRNPackages::GetPackage(int index) const
{
    return static_cast<TBRNPackage*>(Packages[index]);
}

// Exact, case-sensitive match; returns the first hit or null. The package remains owned by the
// store.
TBRNPackage* TBRNPackages::FindPackage(const QString& name) const
{
    for (TBRNNamedObject* package : Packages)
        if (package->Name == name)
            return static_cast<TBRNPackage*>(package);
    return nullptr;
}

// Dots within a name are allowed, but not at the start or doubled: "Orders.v2" passes, while
// ".orders", "a..b", "a/b" and a name with a leading or trailing space do not.
bool TBRNPackages::IsValidPackageName(const QString& name)
{
    // The name is the file's name: no hidden file, no control characters.
    if (!pkg_IsPlainName(name) || name != name.trimmed() || name.startsWith(QLatin1Char('.')))
        return false;
    for (const QChar c : name)
        if (c.category() == QChar::Other_Control)
            return false;
    return true;
}

// DBID becomes a single folder level, so it must be a plain name. An empty one throws, which is
// why FolderExists and ForceFolder test it before calling here.
QString TBRNPackages::GetFolder() const
{
    if (!pkg_IsPlainName(DBID))
        throw EBRNException(QStringLiteral("Target DBMS \"%1\" has no packages folder.").arg(DBID));
    return GetPackagesDirectory() + DBID + QLatin1Char('/');
}

bool TBRNPackages::FolderExists() const
{
    return pkg_IsPlainName(DBID) && QFileInfo(GetFolder()).isDir();
}

bool TBRNPackages::ForceFolder() const
{
    if (!pkg_IsPlainName(DBID))
        return false;
    const QString folder = GetFolder();
    return QFileInfo(folder).isDir() || QDir().mkpath(folder);
}

// Throws unless the name is valid and the finished path lies in the store's folder, so callers can
// use the result without checking it again.
QString TBRNPackages::PackageFilePath(const QString& name) const
{
    const QString folder = GetFolder();
    const QString path = folder + name + QStringLiteral(".apk");
    if (!IsValidPackageName(name) || !pkg_IsInside(path, folder))
        throw EBRNException(QStringLiteral("Package name \"%1\" cannot be used as a file name.").arg(name));
    return path;
}

// Drops all loaded packages, which invalidates pointers to them, then loads settings, data types
// and packages for the new target. DBID is assigned first because the folder and LoadFromFile both
// read it. With an empty id the list stays empty and the earlier settings and types remain.
void TBRNPackages::SetDBID(const QString& id)
{
    DBID = id;
    Packages.FreeAll();
    if (id.isEmpty())
        return;
    DatabaseSettings->ID = id;
    DatabaseSettings->LoadDefinition();
    const QString typeFile = FindTargetFile(id, QStringLiteral(".typ"));
    if (!typeFile.isEmpty())
        DataTypes->LoadFromFile(typeFile);
    if (!FolderExists())
        return;
    QStringList files;
    ListFilesOnly(GetFolder(), QStringLiteral("*.apk"), files);
    for (const QString& file : std::as_const(files)) {
        const QString path = QFileInfo(file).isAbsolute() ? file : GetFolder() + file;
        // The package gets this store as its owner before loading, because LoadFromFile compares
        // DBID through it. Until it is added to the list the unique_ptr frees it on every early
        // exit.
        auto package = std::make_unique<TBRNPackage>(this);
        try {
            if (!package->LoadFromFile(path))
                continue;
        } catch (const EBRNException& e) {
            // A damaged package stays out of the list (and so is never saved
            // over); the others still load.
            Report(mlError, nullptr, e.Message());
            continue;
        }
        package->OnMessage = OnMessage;
        // Ownership passes to the list here. The handler was copied just before, so one assigned
        // to the store later does not reach packages already loaded.
        Packages.Add(package.release());
    }
}

// Removes the file as well as the object. The package is freed only if it was in this store's
// list; one from elsewhere stays with its owner. Linked columns are not touched until the next
// SynchronizeAttributes.
void TBRNPackages::DeletePackage(TBRNPackage* package)
{
    if (!package)
        return;
    if (IsValidPackageName(package->Name)) {
        const QString path = PackageFilePath(package->Name);
        if (QFile::exists(path))
            QFile::remove(path);
    }
    if (Packages.Extract(package))
        delete package;
}

QString TBRNPackages::GetXML() const
{
    QString result;
    for (int i = 0; i < Packages.Count(); ++i)
        result += GetPackage(i)->GetXML();
    return result;
}

void TBRNPackages::Report(int level, TBRNNamedObject* object, const QString& message)
{
    if (OnMessage)
        OnMessage(this, level, object, message);
    else if (level == mlError)
        throw EBRNException(message);
}

// Runs in a fixed order: rename links, detach those to unknown packages, synchronize the entities
// still linked, then delete detached columns if confirmed. The name lists are optional and paired
// by index; surplus entries in the longer one are ignored.
void TBRNPackages::SynchronizeAttributes(const QStringList* newNames, const QStringList* oldNames)
{
    auto* dd = dynamic_cast<TBRNDataDictionary*>(Owner);
    if (!dd)
        return;
    QList<TBRNAttribute*> linked;
    {
        QList<TBRNNamedObject*> all;
        dd->GetAllAttributes(all);
        for (TBRNNamedObject* object : std::as_const(all))
            if (auto* attribute = dynamic_cast<TBRNAttribute*>(object); attribute && !attribute->PackageName.isEmpty())
                linked.append(attribute);
    }
    if (linked.isEmpty())
        return;

    if (oldNames && newNames)
        for (TBRNAttribute* attribute : std::as_const(linked))
            for (int i = 0; i < oldNames->size() && i < newNames->size(); ++i)
                if (DbObjSameTextAscii(attribute->PackageName, oldNames->at(i))) {
                    attribute->PackageName = newNames->at(i);
                    // Stops at the first match so that a link is renamed once. With old names A, B
                    // and new names B, C, a column linked to A becomes B and must not go on to C.
                    break;
                }

    QList<TBRNAttribute*> toDelete;
    for (TBRNAttribute* attribute : std::as_const(linked)) {
        bool known = false;
        for (TBRNNamedObject* package : Packages)
            known = known || DbObjSameTextAscii(package->Name, attribute->PackageName);
        if (known)
            continue;
        if (pkg_CanDelete(attribute))
            toDelete.append(attribute);
        // The message has to be built before the link is cleared, because it quotes the package
        // name.
        Report(mlWarning, attribute,
               QStringLiteral("Unknown package \"%1\" used by attribute \"%2\"")
                   .arg(attribute->PackageName, attribute->GetDisplayName()));
        pkg_Unlink(attribute);
    }

    // Collected after the renaming and detaching, so only entities that still have a link take
    // part, each of them once however many linked columns it has.
    QList<TBRNEntity*> entities;
    for (TBRNAttribute* attribute : std::as_const(linked))
        if (TBRNEntity* entity = attribute->GetEntity(); entity && !attribute->PackageName.isEmpty()
                                                         && !entities.contains(entity))
            entities.append(entity);
    for (int p = 0; p < Packages.Count(); ++p)
        for (TBRNEntity* entity : std::as_const(entities))
            GetPackage(p)->SynchronizeEntity(entity, toDelete);

    if (toDelete.isEmpty())
        return;
    // Starts as false, so without an OnConfirmDelete handler nothing is deleted. The columns stay
    // in their entities but are already detached, and a refusal does not restore their links.
    bool confirm = false;
    if (OnConfirmDelete)
        OnConfirmDelete(this, confirm);
    if (!confirm)
        return;
    Report(mlHint, nullptr,
           QStringLiteral("%1 attribute(s) linked to non existing packages or non existing package items deleted.")
               .arg(toDelete.size()));
    for (int i = toDelete.size() - 1; i >= 0; --i) {
        TBRNAttribute* attribute = toDelete.at(i);
        // Reported before the deletion, while the column can still supply its display name.
        Report(mlHint, attribute,
               QStringLiteral("Attribute \"%1\" deleted because it was linked to a non existing packages or a non "
                              "existing package item.")
                   .arg(attribute->GetDisplayName()));
        if (TBRNEntity* entity = attribute->GetEntity())
            entity->Attributes.Delete(attribute);
    }
    // Done once after all deletions, and skipped when no column was due for deletion or the
    // deletion was not confirmed.
    dd->RefreshRelationships();
}
