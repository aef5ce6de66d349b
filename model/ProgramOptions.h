// The program options that the model reads while it migrates keys. The main
// window keeps them in the registry and copies them here when it reads or
// changes its options; without a main window (command-line runs, tests) they
// keep their defaults.
#pragma once

#include <QString>

struct TBRNKeyMigrationOptions {
    // Name template of new foreign-key columns.
    QString fkcolumnnamegenerationoption3 = QStringLiteral("%columnname%");
    // 0 "Reuse existing": a child column with the parent column's name becomes
    // the foreign-key column; 1 "Auto (re)name": a new column is always made.
    int nameconflictresolution = 0;
    // Removing a key pair may delete its child column.
    bool fkpropagateondelete = true;
    // Migrating a key creates foreign-key columns.
    bool autocreatefk = true;
};

// The options of this program run (one set per process).
TBRNKeyMigrationOptions& KeyMigrationOptions();

// Sets one option for the life of the object and puts the old value back when
// it goes away, also when an exception leaves the scope:
//   TBRNOptionOverride<bool> off(KeyMigrationOptions().fkpropagateondelete, false);
template <class T>
class TBRNOptionOverride {
public:
    TBRNOptionOverride(T& option, const T& value) : m_option(option), m_saved(option) { m_option = value; }
    ~TBRNOptionOverride() { m_option = m_saved; }
    TBRNOptionOverride(const TBRNOptionOverride&) = delete;
    TBRNOptionOverride& operator=(const TBRNOptionOverride&) = delete;

private:
    T& m_option;
    T m_saved;
};
