/*
 * Turns target type texts into TTargetType values and back through one table; a text's place in it
 * is the enum's number, so table and enum must keep the same order.
 */
#include "model/TargetType.h"

#include <QStringList>

namespace {

const QStringList& targettype_Texts()
{
    static const QStringList texts = {
        QStringLiteral("SQL"), QStringLiteral("dBase"), QStringLiteral("Paradox"), QStringLiteral("DBISAM3"),
        QStringLiteral("MS Access 97"), QStringLiteral("MS Access 2000"), QStringLiteral("MS Access 2003"),
        QStringLiteral("FoxPro"), QStringLiteral("Clipper"), QStringLiteral("DBISAM4"),
        QStringLiteral("Database Independent"), QStringLiteral("MS Access 2007")};
    return texts;
}

} // namespace

TTargetType StrToTargetType(const QString& text)
{
    const QStringList& texts = targettype_Texts();
    // The index of the match becomes the value: "paradox" matches at 2, which is ttParadox.
    for (int i = 0; i < texts.size(); ++i)
        if (texts.at(i).compare(text, Qt::CaseInsensitive) == 0)
            return TTargetType(i);
    return ttSQL;
}

QString TargetTypeToStr(TTargetType type)
{
    const int index = int(type);
    // A number outside the table, such as 12, gives "SQL".
    return index >= 0 && index < targettype_Texts().size() ? targettype_Texts().at(index) : targettype_Texts().at(0);
}

bool IsKnownTargetTypeText(const QString& text)
{
    return targettype_Texts().contains(text, Qt::CaseInsensitive);
}
