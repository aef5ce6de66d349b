// The "Import database" menu and the start page's import popup as data: one
// item per family of targets that can be imported, a sub-item per DBMS when
// the family has several targets, and the two commands of a DBMS (a database
// through its native importer, an SQL file for an SQL target).
#pragma once

#include <QList>
#include <QString>

class TTargetDatabases;

struct TImportMenuItem {
    QString Caption;
    // Set on a command: the DBMS id and the import kind (0 database, 1 SQL file).
    QString DBMSId;
    int ImportKind = -1;
    // The position of the DBMS name among the sorted names of the targets
    // that are not database-independent.
    int Tag = -1;
    QList<TImportMenuItem> Items;
    bool IsCommand() const { return ImportKind >= 0; }
};

// The family items, families sorted, DBMS names of a family from the last
// sorted to the first.
QList<TImportMenuItem> BuildImportMenuItems(const TTargetDatabases& targets);
// "Import a <name> database..." / "Import an <name> SQL file..." (an before a vowel).
QString ImportMenuCaption(const QString& dbmsName, bool sqlFile);
