// A view: a code object whose code is the view's whole CREATE VIEW statement, and the
// layout the generator gives view code when asked to format it.
#pragma once

#include "model/ViewCodeFormat.h"
#include "model/zDatabaseObject.h"

class TBRNView : public TBRNCodeObject {
    TBRN_MODEL_CLASS(TBRNView)

    explicit TBRNView(TBRNPersistent* owner);

    // "Comment" is editable when the target has view comments.
    int GetPropertyAccess(const QString& propertyName) const override;
    // A new "ObjectName" must be a valid, unique view name (raises otherwise).
    void ValidatePropertyValue(const QString& propertyName, const QString& value) override;
    bool Check(int option, const TBRNModelMessageEvent& callback = {}) override;
    // A code read without its statement head gets the head (ViewCodeWithHead).
    bool ReadProperties(const QString& text) override;
};
