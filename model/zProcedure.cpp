/*
 * Validates procedure names against the target's length limit and opens the comment for editing
 * where the target supports it.
 */
#include "model/zProcedure.h"
#include "model/NameChecks.h"

#include "model/BRNDatabaseSettings.h"
#include "model/zDataDictionary.h"

TBRNProcedure::TBRNProcedure(TBRNPersistent* owner) : TBRNCodeObject(owner)
{
    Kind = okProcedure;
}

int TBRNProcedure::GetPropertyAccess(const QString& propertyName) const
{
    if (DbObjSameTextAscii(propertyName, QStringLiteral("Comment"))) {
        // Without target settings the inherited access applies, so the comment is not opened here.
        const TBRNDatabaseSettings* settings = GetDatabaseSettings();
        if (settings && settings->enableprocedurecomments)
            return 0;
    }
    return TBRNCodeObject::GetPropertyAccess(propertyName);
}

void TBRNProcedure::ValidatePropertyValue(const QString& propertyName, const QString& value)
{
    TBRNCodeObject::ValidatePropertyValue(propertyName, value);
    if (!DbObjSameTextAscii(propertyName, QStringLiteral("ObjectName")))
        return;
    // The inherited checks have passed by now. Without settings -1 goes in as the length limit.
    const TBRNDatabaseSettings* settings = GetDatabaseSettings();
    ValidateName(value, QStringLiteral("Procedure name"), true, false, {},
                 settings ? settings->maxprocedurenamelength : -1, nullptr);
}

bool TBRNProcedure::Check(int, const TBRNModelMessageEvent& callback)
{
    const TBRNDatabaseSettings* settings = GetDatabaseSettings();
    // Tests the unquoted, qualified name, whereas an edit tests the value as typed. Check returns
    // true whatever it reports.
    ValidateQualifiedName(GetUnquotedQualifiedName(), QStringLiteral("Procedure name"), true, false, callback,
                          settings ? settings->maxprocedurenamelength : -1, nullptr);
    CheckCommentCharacters(this, callback);
    return true;
}
