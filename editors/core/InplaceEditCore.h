// The logic of renaming an entity or an attribute directly on the diagram:
// reading the link text an entity control gives for a point, finding the
// object it names, writing a typed value (validated first) and finding the
// row above or below for the arrow keys.
#pragma once

#include <QString>

class TBRNDataDictionary;
class TBRNNamedObject;
class TDGObject;

// "left|top|right|property|objectID|subObjectID": the text area in surface
// pixels (already zoomed), the property edited and the object (the
// sub-object is an attribute of the object; empty for the object itself).
struct TInplaceLink {
    bool Valid = false;
    int Left = 0;
    int Top = 0;
    int Right = 0;
    QString PropertyName;
    QString ObjectID;
    QString SubObjectID;
};
TInplaceLink ParseInplaceLink(const QString& linkText);

// The object the link names: the attribute of the sub-object ID in the
// object's attribute list, or the object itself; nullptr when the data
// dictionary does not hold it.
TBRNNamedObject* FindInplaceObject(const TBRNDataDictionary* dictionary, const TInplaceLink& link);

// The text an editor starts with: "###" stands for the property's current value.
QString InplaceInitialText(const TBRNNamedObject* object, const QString& propertyName, const QString& initialText);

// Refuses a value for the property with the model's message: the object's
// own check, and for a table's name also the check the entity editor runs
// (unique among the objects, length and reserved words of the target), so
// that two tables never share a name.
void ValidateInplaceValue(TBRNNamedObject* object, const QString& propertyName, const QString& value);
// Validates the value for the property and sets it; a refusal raises with
// the model's message and changes nothing. A value equal to the current one
// is not written (false); true when something was written.
bool WriteInplaceValue(TBRNNamedObject* object, const QString& propertyName, const QString& value);

// The link text of the row the arrow keys move to on an entity control: from
// the entity's name Down goes to the first attribute row; from an attribute
// Down goes to the next row (none after the last), Up to the previous one or
// to the entity's name from the first row. "" when there is none.
QString InplaceNeighbourLink(TDGObject* control, const TBRNNamedObject* current, bool down);
