// Passwords in connection texts: which keys name a password, and a connection
// text with the passwords taken out, for everything that is stored or shown.
#pragma once

#include <QString>

// "Password", "PWD", "Passwd", "Pass" (any case, blanks around ignored), also
// as the last word of a longer key joined by "_", "-" or "." ("DB_PASSWORD",
// "mysql-pwd", "db.pass"); "PasswordHint" or "SET password" are no such keys.
bool IsPasswordKeyName(const QString& name);

enum class TPasswordRemoval {
    EmptyValue, // "PWD=" stays with an empty value
    WholeItem,  // the "PWD=..." item goes with one of its separators
};

// A connection text without the passwords it holds: the values of password
// keys in "key=value" pairs (";"-separated, or blank-separated in a text
// without ";"; braced "{..}" and quoted '..' / ".." values whole, with
// doubled or escaped closing marks inside), and "user:secret@" in an address
// becomes "user@".
QString RemovePasswordsFromConnectionText(const QString& text,
                                          TPasswordRemoval removal = TPasswordRemoval::EmptyValue);
