// The menus of the main window that are built from the list of target
// definitions, and the files every target is expected to have.
#pragma once

#include <QString>
#include <QStringList>

class TTargetDatabases;

// The captions of "Manage data types": the DBMS name of every target
// (database-independent ones included), sorted.
QStringList DataTypesMenuNames(const TTargetDatabases& targets);

// Writes an empty data type file (id + ".typ") or definition file (id +
// ".def") into the definitions folder for every target that lacks one. The
// program folder may be read-only: a file that cannot be written is passed
// over. Returns the files written.
QStringList EnsureTargetFiles(const TTargetDatabases& targets);
