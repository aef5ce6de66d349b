// The rules of the connection parameter frame that need no widget: the
// choice groups of a parameter set (a selector whose value decides which
// parameters show), the checks of the typed parameters and the default
// extension of a file filter.
#pragma once

#include <QString>
#include <QStringList>

class TBRNSettingsList;

// A group text "((v1|v2)(keys1|keys2))": the selector's values and, at the
// same positions, the ";"-separated key lists.
void ParseConnectionGroup(const QString& groupText, QStringList& values, QStringList& keyLists);
// The keys the group shows and hides while the selector holds `selected`
// (compared without regard to case); keys upper-cased, "=..." cut off. A key
// shown for the selected value is not among the hidden ones.
void ConnectionGroupKeys(const QString& groupText, const QString& selected, QStringList& shown,
                         QStringList& hidden);
// Raises EBRNException with the first failure: "Database type is required."
// without a target, then a blank required parameter ("Database name is
// required." ...), then a port below zero or not a whole number. Only the
// keys the list holds are checked.
void ValidateConnectionParameters(const QString& dbid, const TBRNSettingsList& parameters);
// The text between the first "*" and the next ")" of a filter ("SQL scripts
// (*.sql)|*.sql" gives ".sql"); "" when there is none.
QString DefaultExtensionOfFilter(const QString& filter);
