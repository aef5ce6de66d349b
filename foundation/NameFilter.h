// Name masks with "*" (any characters) and "?" (one character).
#pragma once

#include <QString>
#include <QStringList>

// True when Name matches Mask; letters are compared ignoring case.
bool MatchesNameMask(const QString& name, const QString& mask);
// The name-filter rules of TUserServices::MatchFilter (0, 1 or -1).
int MatchNameFilter(const QString& name, const QString& filterTerm, const QStringList* labels);
