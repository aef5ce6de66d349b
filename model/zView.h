// A view: a code object whose code is the view's SELECT statement, and the
// layout the generator gives view code when asked to format it.
#pragma once

#include "model/zDatabaseObject.h"

#include <functional>

class TBRNView : public TBRNCodeObject {
    TBRN_MODEL_CLASS(TBRNView)

    explicit TBRNView(TBRNPersistent* owner);

    // "Comment" is editable when the target has view comments.
    int GetPropertyAccess(const QString& propertyName) const override;
    // A new "ObjectName" must be a valid, unique view name (raises otherwise).
    void ValidatePropertyValue(const QString& propertyName, const QString& value) override;
    bool Check(int option, const TBRNModelMessageEvent& callback = {}) override;
};

// The view code laid out for a script: comments removed, one select-list item
// per line, the clauses (FROM, WHERE, joins ...) on lines of their own, long
// lines broken before AND and OR.
QString FormatViewCode(const QString& code);

// The routine that takes SQL comments out of a text. The SQL layer registers
// its own at start-up; until then comments are left in the code.
using TBRNSQLCommentRemover = std::function<QString(const QString& text)>;
void SetSQLCommentRemover(TBRNSQLCommentRemover remover);
