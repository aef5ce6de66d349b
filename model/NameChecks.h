// What the model checks of the object classes share beyond name validation:
// the whole-word test of the reserved words and the test of a comment
// against the characters the target keeps in comments.
#pragma once

#include "model/zNamedObject.h"

#include <QString>
#include <QStringList>

class TBRNDatabaseObject;

// Whether the whole text is a word of the list (without regard to case).
bool IsListedWord(const QString& text, const QStringList& list);

// Reports (a warning) a text of the object (its comment, a column's
// default) holding characters beyond the basic plane on a target that keeps
// such texts in a character set without them: the server would store the
// text changed. `what` names the text in the message ("comment").
void CheckTextCharacters(TBRNDatabaseObject* object, const QString& text, const QString& what,
                         const TBRNModelMessageEvent& callback);
// The same for the object's comment.
void CheckCommentCharacters(TBRNDatabaseObject* object, const TBRNModelMessageEvent& callback);
