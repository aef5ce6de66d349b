// Value readers and writers with which every model class writes and reads its
// element of tagged text (see foundation/TaggedText.h for the element format).
//
// An element is WriteElementValue(tag, properties): "\r\n<TAG>" + properties +
// "\r\n</TAG>". Properties are value elements (WriteFieldValue) and nested
// blocks. Readers take 1-based positions that move behind the element read.
#pragma once

#include <QString>

class TBRNSettingsList;

// element := raw value of the next element `tag` at or after `position`;
// true when it is not empty (an element with an empty value ends a loop).
bool ReadNextElement(const QString& tag, int& position, const QString& text, QString& element);
// value := the unescaped value of the element, `defaultValue` when it is missing.
void ReadFieldValue(const QString& tag, int& position, const QString& text, QString& value,
                    const QString& defaultValue = QString());
// The same, not unescaped (IDs, nested blocks, property lists).
void ReadRawFieldValue(const QString& tag, int& position, const QString& text, QString& value,
                       const QString& defaultValue = QString());
// "\r\n<TAG>" + escaped value + "</TAG>".
QString WriteFieldValue(const QString& tag, const QString& value);
// out += WriteFieldValue(tag, value), written straight into out.
void AppendFieldValue(QString& out, QLatin1String tag, const QString& value);
// out += XMLEscape(value); a value needing no escape is appended as it is.
void AppendEscapedValue(QString& out, const QString& value);
// "\r\n<TAG>" and "\r\n</TAG>" appended piece by piece: a large text grows
// only when it is full (an appended sum of pieces makes the string library
// double the capacity of a text more than half full).
void AppendOpeningTag(QString& out, const QString& tag);
void AppendClosingTag(QString& out, const QString& tag);
// "\r\n<" + tag + ">" + innerText + "\r\n</" + tag + ">" (inner text not escaped).
QString WriteElementValue(const QString& tag, const QString& innerText);
// Loads a settings list from the raw value of the element `tag`.
void ReadSettingsList(const QString& tag, TBRNSettingsList& list, int& position, const QString& text);
// The settings list as the block `tag` of one element per setting.
QString WriteSettingsList(const QString& tag, const TBRNSettingsList& list);

// IDs of older project files were plain numbers: such an ID becomes
// kindTag + "-" + ownerID + "-" + id + "-" + the machine prefix of object IDs.
// Any other ID is answered unchanged.
QString ConvertNumericID(const QString& id, const QString& kindTag, const QString& ownerID);
// "" for the text "-1" (no attachment in older files), else the text.
QString NormalizeAOID(const QString& text);

// An integer as the model stores it (decimal, optional sign, leading blanks;
// "$" or "0x" for hexadecimal). Raises EConvertError ("'x' is not a valid
// integer value") for anything else or a value outside 32 bits.
int ModelStrToInt(const QString& text);
// True, with the value, when ModelStrToInt would succeed.
bool ModelTryStrToInt(const QString& text, int& value);
