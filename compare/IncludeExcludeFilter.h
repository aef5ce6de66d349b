// The recently used include and exclude filters: each history is a list of
// name-mask expressions, newest first, at most MaxFilterHistory entries; an
// entry may be empty (an empty exclude filter is remembered too).
#pragma once

#include <QString>
#include <QStringList>

inline constexpr int MaxFilterHistory = 5;

// Puts Chosen (as typed, also when empty) first: an entry equal to it without
// regard to case is removed first, and the list is cut to MaxFilterHistory.
void AddToFilterHistory(QStringList& history, const QString& chosen);

// A history as it is stored: the entries joined with "|", and back.
QString JoinFilterHistory(const QStringList& history);
QStringList SplitFilterHistory(const QString& stored);
