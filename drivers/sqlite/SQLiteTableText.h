// The stored CREATE TABLE text of an SQLite table, read into its parts.
//
// SQLite keeps every table as the statement that created it; the catalogue
// has no other record of check expressions, constraint names, AUTOINCREMENT
// or the table options. TSQLiteTableText reads that statement with a small
// tokenizer of SQLite's lexical rules (quoted names in "", [], ``; strings in
// ''; -- and /* */ comments), so quoted names may hold any character and
// expressions are kept as the text the user wrote.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

struct TSQLiteColumnText {
    QString Name;
    // Type name as written ("VARCHAR", "UNSIGNED BIG INT"), its first and
    // second argument ("100", "10" and "2").
    QString TypeName;
    QString Length;
    QString Scale;
    bool NotNull = false;
    bool PrimaryKey = false;
    QString PrimaryKeyName;
    bool AutoIncrement = false;
    bool Unique = false;
    QString UniqueName;
    // The default as written: a literal, a keyword or "(expression)".
    QString Default;
    QString Check;
    QString CheckName;
    QString Collation;
    // A column-level REFERENCES clause: the parent table and its columns.
    QString ReferencesTable;
    QStringList ReferencesColumns;
    QString ReferencesName;
};

struct TSQLiteTableConstraintText {
    enum TKind { PrimaryKey, Unique, Check, ForeignKey };
    TKind Kind = Check;
    QString Name;
    QStringList Columns;
    // The check expression without its parentheses.
    QString Expression;
    QString ParentTable;
    QStringList ParentColumns;
};

struct TSQLiteTableText {
    QString Schema;
    QString Name;
    QList<TSQLiteColumnText> Columns;
    QList<TSQLiteTableConstraintText> Constraints;
    // What follows the column list: "WITHOUT ROWID", "STRICT".
    QString Options;

    // Reads a CREATE TABLE statement; false (and the reason in error) for a
    // text that is not one, including CREATE TABLE ... AS SELECT.
    bool Parse(const QString& text, QString* error = nullptr);
    // The constraint name of the foreign key from these child columns to
    // that parent table ("" when unnamed or not found); names compared
    // ignoring case.
    QString ForeignKeyName(const QString& parentTable, const QStringList& childColumns) const;
};

// A name as SQLite reads it: the quotes of "x", [x] or `x` removed (doubled
// quotes inside become one); other text unchanged.
QString SQLiteUnquoteName(const QString& text);

// The statements of an SQLite script: cut at ";" outside quoted text,
// comments and the BEGIN ... END body of CREATE TRIGGER; each statement's
// text as written, without its ";". Blank statements are left out.
QStringList SplitSQLiteScript(const QString& text);
