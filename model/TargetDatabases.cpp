/*
 * Lists the target databases described by the ".def" files of a folder and answers questions about
 * them by id, name or family. The constructor reads the folder once and packs each file into one
 * semicolon-separated line; the look-ups and list builders parse those lines again on each call,
 * so no parsed records are kept. Text comparisons ignore case, and where several lines match a
 * look-up, the first in file-name order wins. The list builders append to the caller's list
 * without clearing it. TargetDatabases() hands out one shared instance.
 */
#include "model/TargetDatabases.h"

#include "foundation/IniFile.h"
#include "foundation/StringUtils.h"
#include "model/DefinitionFiles.h"

#include <QDir>

const QString TTargetDatabases::EvalRepositoryId = QStringLiteral("evalrepository");

namespace {

bool tdb_IsEvalRepository(const TTargetDatabaseInfo& info)
{
    return info.Id.compare(TTargetDatabases::EvalRepositoryId, Qt::CaseInsensitive) == 0;
}

} // namespace

TTargetDatabases::TTargetDatabases(const QString& folder) : m_folder(folder)
{
    LoadDefinitions();
}

void TTargetDatabases::LoadDefinitions()
{
    // Emptied first, so that loading again replaces the lines instead of doubling them.
    m_lines.clear();
    // A folder given to the constructor takes precedence over the general definitions folder.
    const QDir dir(m_folder.isEmpty() ? GetDefinitionsFolder() : m_folder);
    // The sort order fixes the indexes that GetInfo and IndexOfName use, so adding or removing a
    // file can shift them.
    const QStringList files = dir.entryList(QStringList() << QStringLiteral("*.def"),
                                            QDir::Files | QDir::Hidden | QDir::System,
                                            QDir::Name | QDir::IgnoreCase);
    for (const QString& file : files) {
        // Guarantees that the name ends in four characters that can be cut off below to form the
        // id: "abc.def" gives "abc".
        if (!file.endsWith(QLatin1String(".def"), Qt::CaseInsensitive))
            continue;
        TIniFile ini;
        ini.LoadFromFile(dir.filePath(file));
        // The order of these eight fields must match the field numbers in ParseEntry. Files
        // without a "dbmsname" all become "default target", and a search by that name finds only
        // the first of them.
        const QStringList fields = {
            file.left(file.size() - 4),
            ini.ReadString(QStringLiteral("general"), QStringLiteral("dbmsname"), QStringLiteral("default target")),
            ini.ReadString(QStringLiteral("general"), QStringLiteral("familyname"), QString()),
            ini.ReadString(QStringLiteral("general"), QStringLiteral("targettype"), QStringLiteral("SQL")),
            BoolTo01(ini.ReadBool(QStringLiteral("reverseengineering"), QStringLiteral("RENativeImporterAvailable"), false)),
            BoolTo01(ini.ReadBool(QStringLiteral("supported"), QStringLiteral("enableupdatemodel"), false)),
            BoolTo01(ini.ReadBool(QStringLiteral("supported"), QStringLiteral("enableupdatedatabase"), false)),
            ini.ReadString(QStringLiteral("general"), QStringLiteral("drivername"), QString())};
        m_lines.append(fields.join(QLatin1Char(';')));
    }
}

TTargetDatabaseInfo TTargetDatabases::ParseEntry(const QString& line)
{
    // Empty parts are kept by the split, so a target without a family name still has its type in
    // field 3.
    const QStringList f = line.split(QLatin1Char(';'));
    // A line with too few fields yields empty strings instead of an index out of range.
    auto field = [&f](int i) { return i < f.size() ? f.at(i) : QString(); };
    TTargetDatabaseInfo info;
    // Ids are cut to 30 characters and names to 40. The look-ups compare the cut values, so a
    // longer search text matches nothing.
    info.Id = field(0).left(30);
    info.DBMSName = field(1).left(40);
    info.FamilyName = field(2).left(40);
    info.TargetType = StrToTargetType(field(3));
    info.NativeImporter = IsOneOrYes(field(4));
    info.UpdateModel = IsOneOrYes(field(5));
    info.UpdateDatabase = IsOneOrYes(field(6));
    info.DriverName = field(7).left(40);
    return info;
}

TTargetDatabaseInfo TTargetDatabases::GetInfo(int index) const
{
    if (index < 0 || index >= m_lines.size())
        throw ETargetDatabaseError(QStringLiteral("Target DBMS not found. Index out of bounds."));
    return ParseEntry(m_lines.at(index));
}

// Raises for an unknown id, whereas GetNameById answers an empty string for the same case.
TTargetDatabaseInfo TTargetDatabases::GetInfoById(const QString& id) const
{
    for (const QString& line : m_lines) {
        const TTargetDatabaseInfo info = ParseEntry(line);
        if (info.Id.compare(id, Qt::CaseInsensitive) == 0)
            return info;
    }
    throw ETargetDatabaseError(QStringLiteral("Unable to find target DBMS with id \"%1\".").arg(id));
}

int TTargetDatabases::IndexOfName(const QString& name) const
{
    for (int i = 0; i < m_lines.size(); ++i)
        if (ParseEntry(m_lines.at(i)).DBMSName.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

TTargetDatabaseInfo TTargetDatabases::GetInfoByName(const QString& name) const
{
    const int index = IndexOfName(name);
    if (index < 0)
        throw ETargetDatabaseError(QStringLiteral("Unable to find target DBMS with name \"%1\".").arg(name));
    return ParseEntry(m_lines.at(index));
}

QString TTargetDatabases::GetNameById(const QString& id) const
{
    for (const QString& line : m_lines) {
        const TTargetDatabaseInfo info = ParseEntry(line);
        if (info.Id.compare(id, Qt::CaseInsensitive) == 0)
            return info.DBMSName;
    }
    return QString();
}

QString TTargetDatabases::GetIdByName(const QString& name) const
{
    const int index = IndexOfName(name);
    return index < 0 ? QString() : ParseEntry(m_lines.at(index)).Id;
}

QString TTargetDatabases::GetFamilyByName(const QString& name) const
{
    const int index = IndexOfName(name);
    return index < 0 ? QString() : ParseEntry(m_lines.at(index)).FamilyName;
}

QString TTargetDatabases::GetDatabaseIndependentId() const
{
    for (const QString& line : m_lines) {
        const TTargetDatabaseInfo info = ParseEntry(line);
        if (info.TargetType == ttDatabaseIndependent)
            return info.Id;
    }
    return QString();
}

void TTargetDatabases::GetNames(QStringList& list, bool skipIndependent) const
{
    for (const QString& line : m_lines) {
        const TTargetDatabaseInfo info = ParseEntry(line);
        if (!skipIndependent || info.TargetType != ttDatabaseIndependent)
            list.append(info.DBMSName);
    }
}

void TTargetDatabases::GetFamilies(QStringList& list) const
{
    for (const QString& line : m_lines) {
        const QString family = ParseEntry(line).FamilyName;
        // The check covers what the caller's list already held, too. The first spelling met is
        // kept, and targets without a family add at most one empty entry.
        if (!list.contains(family, Qt::CaseInsensitive))
            list.append(family);
    }
}

void TTargetDatabases::GetNamesInFamily(const QString& family, QStringList& list) const
{
    for (const QString& line : m_lines) {
        const TTargetDatabaseInfo info = ParseEntry(line);
        if (info.FamilyName.compare(family, Qt::CaseInsensitive) == 0)
            list.append(info.DBMSName);
    }
}

int TTargetDatabases::CountInFamily(const QString& family) const
{
    // Must start empty, because GetNamesInFamily appends and the size is taken as the count.
    QStringList names;
    GetNamesInFamily(family, names);
    return int(names.size());
}

// SQL targets can be imported even without a native importer; other types need one. An unknown
// name raises through GetInfoByName.
bool TTargetDatabases::CanImport(const QString& name) const
{
    const TTargetDatabaseInfo info = GetInfoByName(name);
    return info.TargetType == ttSQL || info.NativeImporter;
}

bool TTargetDatabases::FamilyCanImport(const QString& family) const
{
    for (const QString& line : m_lines) {
        const TTargetDatabaseInfo info = ParseEntry(line);
        // The name comes from a loaded line, so the look-up by name inside CanImport finds an
        // entry and does not raise.
        if (info.FamilyName.compare(family, Qt::CaseInsensitive) == 0 && CanImport(info.DBMSName))
            return true;
    }
    return false;
}

void TTargetDatabases::GetUpdateModelNames(QStringList& list, bool fromScript) const
{
    for (const QString& line : m_lines) {
        const TTargetDatabaseInfo info = ParseEntry(line);
        // From a script, only SQL targets qualify.
        if (info.TargetType == ttDatabaseIndependent || (fromScript && info.TargetType != ttSQL))
            continue;
        // Without a script, the native importer is required as well: an SQL target with
        // UpdateModel set but no importer is listed when fromScript is true and left out when it
        // is false.
        if (!info.UpdateModel || (!fromScript && !info.NativeImporter) || tdb_IsEvalRepository(info))
            continue;
        list.append(info.DBMSName);
    }
}

// Unlike GetUpdateModelNames, this never asks for a native importer; without a script, a non-SQL
// target needs only UpdateDatabase.
void TTargetDatabases::GetUpdateDatabaseNames(QStringList& list, bool fromScript) const
{
    for (const QString& line : m_lines) {
        const TTargetDatabaseInfo info = ParseEntry(line);
        if (info.TargetType == ttDatabaseIndependent || (fromScript && info.TargetType != ttSQL))
            continue;
        if (!info.UpdateDatabase || tdb_IsEvalRepository(info))
            continue;
        list.append(info.DBMSName);
    }
}

// Keeps database-independent targets and drops only the evaluation repository, which GetNames
// would include.
void TTargetDatabases::GetAllNames(QStringList& list) const
{
    for (const QString& line : m_lines) {
        const TTargetDatabaseInfo info = ParseEntry(line);
        if (!tdb_IsEvalRepository(info))
            list.append(info.DBMSName);
    }
}

void TTargetDatabases::GetConcreteNames(QStringList& list) const
{
    for (const QString& line : m_lines) {
        const TTargetDatabaseInfo info = ParseEntry(line);
        if (info.TargetType != ttDatabaseIndependent && !tdb_IsEvalRepository(info))
            list.append(info.DBMSName);
    }
}

TTargetDatabases& TargetDatabases()
{
    // Built on the first call, so the folder is read then and not at program start. Callers share
    // this object, and a reload through one reference changes the indexes for all.
    static TTargetDatabases instance;
    return instance;
}
