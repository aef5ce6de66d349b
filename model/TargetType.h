// The kind of a target by the "targettype" text of its definition.
#pragma once

#include <QString>

enum TTargetType {
    ttSQL = 0,
    ttdBase = 1,
    ttParadox = 2,
    ttDBISAM3 = 3,
    ttMSAccess97 = 4,
    ttMSAccess2000 = 5,
    ttMSAccess2003 = 6,
    ttFoxPro = 7,
    ttClipper = 8,
    ttDBISAM4 = 9,
    ttDatabaseIndependent = 10,
    ttMSAccess2007 = 11,
};

// "SQL", "dBase", "Paradox", "DBISAM3", "MS Access 97", "MS Access 2000",
// "MS Access 2003", "FoxPro", "Clipper", "DBISAM4", "Database Independent",
// "MS Access 2007",
// compared without regard to case; any other text gives ttSQL.
TTargetType StrToTargetType(const QString& text);
// The text of a target type (as listed above).
QString TargetTypeToStr(TTargetType type);
// Whether a text is one of the target type texts (without regard to case).
bool IsKnownTargetTypeText(const QString& text);
