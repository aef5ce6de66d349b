// The commands of the main window whose feature is not built yet. The command
// state disables each of them whatever else holds, so that no enabled menu
// item, tool button, combo or popup item does nothing. When a feature lands,
// its commands leave this table (and its test then triggers them).
#pragma once

#include <QString>
#include <QStringList>

// Object names of actions, menus (their menu item) and widgets of the main
// window; a name that ends in "*" stands for every name that begins with the
// text before it (the items of a group, "DisplayLevelClick_*").
const QStringList& UnbuiltCommands();

// Whether the name is one of the list's or matches one of its patterns.
bool MatchesCommandList(const QStringList& list, const QString& name);
// The same for the table.
bool IsUnbuiltCommand(const QString& name);
