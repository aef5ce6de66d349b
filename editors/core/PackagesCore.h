// The attribute package dialogs without their windows: the name of a new
// package, the old and new names of the packages renamed while the list was
// open, the checks of the package editor's OK and the restoring of the items
// on Cancel.
#pragma once

#include <QString>
#include <QStringList>

class TBRNPackage;
class TBRNPackages;

// "Package" followed by the first number n = 1, 2, ... for which the
// store's folder holds no such ".apk" file and the store no such package.
QString NewPackageName(const TBRNPackages& store);

// The packages of the list dialog's first target under their names at
// opening and under their names now.
class TPackageNameLists {
public:
    void Fill(const TBRNPackages& store);
    // A rename of a package listed at opening.
    void Renamed(const QString& oldName, const QString& newName);
    QStringList OldNames;
    QStringList NewNames;
};

// The checks of the editor's OK, in order: the trimmed name must not be
// empty, the package must have an item, the name must be usable as a file
// name, and a new name must not be that of another package file. Raises
// with the user's message.
void CheckPackageEdit(const TBRNPackage& package, const QString& newName);
// Applies the editor's fields after the checks passed.
void ApplyPackageEdit(TBRNPackage& package, const QString& newName, const QString& description,
                      const QString& toDo);

// The items as the editor keeps them for a Cancel (the PACKAGEITEMS text).
QString PackageItemsText(const TBRNPackage& package);
// Rebuilds the items from a kept text when they differ from it; true when
// they were rebuilt.
bool RestorePackageItems(TBRNPackage& package, const QString& keptText);
