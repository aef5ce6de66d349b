// A stored procedure: a code object. Procedures may share a name (overloads).
#pragma once

#include "model/zDatabaseObject.h"

class TBRNProcedure : public TBRNCodeObject {
    TBRN_MODEL_CLASS(TBRNProcedure)

    explicit TBRNProcedure(TBRNPersistent* owner);

    // "Comment" is editable when the target has procedure comments.
    int GetPropertyAccess(const QString& propertyName) const override;
    // A new "ObjectName" must be a valid procedure name (raises otherwise);
    // it need not be unique.
    void ValidatePropertyValue(const QString& propertyName, const QString& value) override;
    bool Check(int option, const TBRNModelMessageEvent& callback = {}) override;
};
