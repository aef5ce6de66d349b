/*
 * Names new attribute packages, follows renames, and checks, applies or undoes an edit of one
 * package. An edit starts by keeping PackageItemsText, then ends either in CheckPackageEdit
 * followed by ApplyPackageEdit, which does no checking itself, or in RestorePackageItems with the
 * kept text.
 */
#include "editors/core/PackagesCore.h"

#include "foundation/BRNException.h"
#include "model/ModelPersistence.h"
#include "model/zPackages.h"

#include <QFileInfo>

QString NewPackageName(const TBRNPackages& store)
{
    for (int n = 1;; ++n) {
        const QString name = QStringLiteral("Package") + QString::number(n);
        // Both the store and the disk must be free of the name: with Package1 loaded and a file
        // for Package2 present, the result is Package3.
        if (!store.FindPackage(name) && !QFileInfo::exists(store.PackageFilePath(name)))
            return name;
    }
}

void TPackageNameLists::Fill(const TBRNPackages& store)
{
    OldNames.clear();
    for (int i = 0; i < store.Packages.Count(); ++i)
        OldNames << store.GetPackage(i)->GetName();
    NewNames = OldNames;
}

void TPackageNameLists::Renamed(const QString& oldName, const QString& newName)
{
    // The search goes by the current name, so A to B and then B to C leaves C at the index where
    // OldNames still has A.
    const int at = NewNames.indexOf(oldName);
    if (at >= 0)
        NewNames[at] = newName;
}

void CheckPackageEdit(const TBRNPackage& package, const QString& newName)
{
    const QString name = newName.trimmed();
    if (name.isEmpty())
        throw EBRNException(QStringLiteral("Package name may not be empty."));
    if (package.Items.Count() == 0)
        throw EBRNException(QStringLiteral("Package has no attribute."));
    const TBRNPackages* store = package.GetStore();
    if (!TBRNPackages::IsValidPackageName(name) || !store)
        throw EBRNException(QStringLiteral("Package name \"%1\" cannot be used as a file name.").arg(name));
    // An unchanged name skips this test, since the package's own file would otherwise count as a
    // clash.
    if (name != package.GetName()) {
        const TBRNPackage* other = store->FindPackage(name);
        if ((other && other != &package) || QFileInfo::exists(store->PackageFilePath(name)))
            throw EBRNException(QStringLiteral("There already exists a package named \"%1\".").arg(name));
    }
}

void ApplyPackageEdit(TBRNPackage& package, const QString& newName, const QString& description, const QString& toDo)
{
    package.Name = newName.trimmed();
    package.SetDescription(description);
    package.ToDo = toDo;
}

QString PackageItemsText(const TBRNPackage& package)
{
    QString items;
    for (TBRNNamedObject* item : package.Items)
        items += item->WriteElement();
    return items;
}

bool RestorePackageItems(TBRNPackage& package, const QString& keptText)
{
    // Equal text leaves the item objects in place; after a rebuild, pointers to the former items
    // must not be used.
    if (PackageItemsText(package) == keptText)
        return false;
    package.Items.FreeAll();
    int position = 1;
    QString element;
    while (ReadNextElement(QStringLiteral("PACKAGEITEM"), position, keptText, element)) {
        auto* item = new TBRNPackageItem(&package);
        package.Items.Add(item);
        item->ReadProperties(element);
    }
    return true;
}
