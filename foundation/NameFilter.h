// Filter texts: name masks separated by ";" ("*" any run of characters, "?"
// one character, "[...]" a set or range, "[!...]" a negated set; letter case
// ignored), include and exclude filters, and label terms.
#pragma once

#include <QString>
#include <QStringList>

// True when Name matches the single Mask. A malformed set raises EBRNException
// "'<mask>' is an invalid mask at (<position>)".
bool MatchesNameMask(const QString& name, const QString& mask);
// 0 when Masks is blank; else 1 when one of its ";"-separated pieces matches
// Name, -1 when none does. Blank pieces are skipped, the others are used as
// they stand (blanks included). Raises on a malformed mask.
int MatchMasks(const QString& name, const QString& masks);
// The rules behind the registered MatchFilter (Services.h): a label term
// ("#LABEL:<label>#<part of the name>", any character in place of the "#")
// tests Labels, any other term is a mask list.
int MatchNameFilter(const QString& name, const QString& filterTerm, const QStringList* labels);
// Removes, from the last line to the first, the lines that Term matches (when
// Exclude) or does not match (otherwise); nothing when Term is blank. With
// MalformedMatchesNothing a malformed mask matches no line instead of raising
// (a filter box being typed in never raises out of a keystroke).
void FilterListByTerm(QStringList& list, const QString& term, bool exclude,
                      bool malformedMatchesNothing = false);
// Applies every ";"-separated piece of FilterText in turn: a piece beginning
// with "-" excludes its matches, any other keeps only its matches.
void ApplyFilterToList(QStringList& list, const QString& filterText, bool malformedMatchesNothing = false);
// The same for lists whose lines carry a companion value (objects): Keep[i]
// tells whether line i survives the filter.
QList<bool> FilterKeepFlags(const QStringList& names, const QString& filterText,
                            bool malformedMatchesNothing = false);
