#include "model/ConnectionParameterGroups.h"

#include "foundation/BRNException.h"
#include "foundation/zSettingsList.h"

void ParseConnectionGroup(const QString& groupText, QStringList& values, QStringList& keyLists)
{
    values.clear();
    keyLists.clear();
    const qsizetype open = groupText.indexOf(QLatin1String("(("));
    if (open < 0)
        return;
    const qsizetype firstClose = groupText.indexOf(QLatin1Char(')'), open + 2);
    if (firstClose < 0)
        return;
    values = groupText.mid(open + 2, firstClose - open - 2).split(QLatin1Char('|'));
    const qsizetype listsOpen = groupText.indexOf(QLatin1String(")("), open);
    const qsizetype listsClose = groupText.indexOf(QLatin1String("))"), open);
    if (listsOpen >= 0 && listsClose > listsOpen)
        keyLists = groupText.mid(listsOpen + 2, listsClose - listsOpen - 2).split(QLatin1Char('|'));
}

void ConnectionGroupKeys(const QString& groupText, const QString& selected, QStringList& shown,
                         QStringList& hidden)
{
    shown.clear();
    hidden.clear();
    QStringList values, keyLists;
    ParseConnectionGroup(groupText, values, keyLists);
    for (qsizetype i = 0; i < values.size() && i < keyLists.size(); ++i) {
        const bool isSelected = values[i].compare(selected, Qt::CaseInsensitive) == 0;
        for (const QString& piece : keyLists[i].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString key = piece.section(QLatin1Char('='), 0, 0).trimmed().toUpper();
            if (key.isEmpty())
                continue;
            QStringList& target = isSelected ? shown : hidden;
            if (!target.contains(key))
                target.append(key);
        }
    }
    for (const QString& key : std::as_const(shown))
        hidden.removeAll(key);
}

void ValidateConnectionParameters(const QString& dbid, const TBRNSettingsList& parameters)
{
    if (dbid.trimmed().isEmpty())
        throw EBRNException(QStringLiteral("Database type is required."));
    static const struct {
        const char* Key;
        const char* Message;
    } required[] = {
        {"PROJECTID", "Project id is required."},
        {"GOOGLESERVICEACCOUNTEMAIL", "Google service acoount email is required."},
        {"SNOWFLAKEACCOUNTID", "Snowflake account id is required."},
        {"KEYFILEPATH", "Key file path is required."},
        {"DATABASENAME", "Database name is required."},
        {"TNSNAME", "TNS name is required."},
        {"SERVERNAME", "Server name is required."},
        {"DATABASEFILE", "Database file is required."},
        {"SQLCREATEFILE", "SQL create file is required."},
        {"SQLDROPFILE", "SQL drop file is required."},
        {"SQLMODIFYFILE", "SQL modify file is required."},
        {"DATABASEDIRECTORY", "Database directory is required."},
        {"PORT", "Port is required."},
    };
    for (const auto& r : required) {
        const QString key = QLatin1String(r.Key);
        if (parameters.IndexOf(key) >= 0 && parameters.GetValue(key).trimmed().isEmpty())
            throw EBRNException(QLatin1String(r.Message));
    }
    if (parameters.IndexOf(QStringLiteral("PORT")) >= 0) {
        const QString port = parameters.GetValue(QStringLiteral("PORT")).trimmed();
        bool ok = false;
        const qlonglong value = port.toLongLong(&ok);
        if (ok && value < 0)
            throw EBRNException(QStringLiteral("Port may not be less than zero."));
        if (!ok)
            throw EBRNException(QStringLiteral("Port must be a number."));
    }
}

QString DefaultExtensionOfFilter(const QString& filter)
{
    const qsizetype star = filter.indexOf(QLatin1Char('*'));
    if (star < 0)
        return QString();
    const qsizetype close = filter.indexOf(QLatin1Char(')'), star);
    if (close < 0)
        return QString();
    return filter.mid(star + 1, close - star - 1);
}
