/*
 * Builds the import menu as a tree of plain items from the target database list. Families and DBMS
 * names are sorted separately; each importable family then scans the whole name list for its
 * members and collects their commands, either directly or under a sub-item per DBMS.
 */
#include "app/core/ImportMenus.h"

#include "model/TargetDatabases.h"

#include <QStringList>

QString ImportMenuCaption(const QString& dbmsName, bool sqlFile)
{
    // An empty name gives a null character, which is no vowel, so the caption falls back to
    // "Import a ".
    const QChar first = dbmsName.isEmpty() ? QChar() : dbmsName.at(0).toUpper();
    const bool vowel = first == u'A' || first == u'E' || first == u'I' || first == u'O' || first == u'U';
    return (vowel ? QStringLiteral("Import an ") : QStringLiteral("Import a ")) + dbmsName +
           (sqlFile ? QStringLiteral(" SQL file...") : QStringLiteral(" database..."));
}

QList<TImportMenuItem> BuildImportMenuItems(const TTargetDatabases& targets)
{
    QStringList families;
    targets.GetFamilies(families);
    families.sort(Qt::CaseInsensitive);
    QStringList names;
    targets.GetNames(names, true);
    names.sort(Qt::CaseInsensitive);

    QList<TImportMenuItem> menu;
    for (const QString& family : families) {
        if (!targets.FamilyCanImport(family))
            continue;
        TImportMenuItem familyItem;
        familyItem.Caption = family;
        const bool several = targets.CountInFamily(family) > 1;
        // Walks backwards for the reversed order, while i stays the position in the ascending
        // list. It is stored as the command's Tag, so the names must not be filtered or sorted
        // again before this loop.
        for (int i = int(names.size()) - 1; i >= 0; --i) {
            const TTargetDatabaseInfo info = targets.GetInfoByName(names.at(i));
            // The repository's own pseudo-target is no database to import.
            if (info.FamilyName.compare(family, Qt::CaseInsensitive) != 0 || !targets.CanImport(info.DBMSName) ||
                info.Id.compare(TTargetDatabases::EvalRepositoryId, Qt::CaseInsensitive) == 0)
                continue;
            QList<TImportMenuItem> commands;
            // A target may get both commands, one or none, depending on its native importer and
            // its type.
            if (info.NativeImporter)
                commands.append({ImportMenuCaption(info.DBMSName, false), info.Id, 0, i, {}});
            if (info.TargetType == ttSQL)
                commands.append({ImportMenuCaption(info.DBMSName, true), info.Id, 1, i, {}});
            if (several) {
                TImportMenuItem sub;
                sub.Caption = info.DBMSName;
                sub.Items = commands;
                familyItem.Items.append(sub);
            } else {
                familyItem.Items.append(commands);
            }
        }
        // A family whose members were all passed over gets no empty menu.
        if (!familyItem.Items.isEmpty())
            menu.append(familyItem);
    }
    return menu;
}
