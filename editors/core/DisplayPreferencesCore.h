// The display preferences of a project as the "Display preferences" dialog
// edits them: the list of preferences with their kinds and defaults, reading
// them for the dialog (a value that does not convert takes its default, with
// a warning) and applying edited values to every diagram, where the objects
// that still carry an old default colour take the new one.
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <vector>

class TBRNDisplayPreferences;
class TBRNProject;

enum TDisplayPreferenceKind : int { dpkFont, dpkColor, dpkIndex, dpkFlag, dpkText };

struct TDisplayPreferenceDef {
    const char* Name;
    int Kind;
    // nullptr: no default (the stamp font starts as the text area font).
    const char* Default;
};
// In the order of the dialog's pages.
const std::vector<TDisplayPreferenceDef>& DisplayPreferenceDefs();

struct TDisplayPreferenceValues {
    // Name -> value text: fonts in their text form, colours and item indexes
    // as decimal numbers, flags "1"/"0", indicator texts as they are.
    QMap<QString, QString> Values;
    // One line per preference that did not convert.
    QStringList Warnings;
};
TDisplayPreferenceValues ReadDisplayPreferenceValues(const TBRNDisplayPreferences& preferences);

// Writes the values, applies the preferences to every diagram of the project
// and moves the objects that had an old default colour to the new one.
void ApplyDisplayPreferenceValues(TBRNProject& project, const QMap<QString, QString>& values);
