// What the "Generate database" dialog keeps in the project and how it is
// applied: the option rows of its Options page and when each applies to a
// target, the target it starts on, the object kinds it lists, the history of
// generation directives, and storing the user's choices into the project's
// generation settings (GenDB_DBParams, GenDB_Options, the directive history).
#pragma once

#include "model/ObjectCheckList.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class TBRNDatabaseSettings;
class TBRNDataDictionary;
class TBRNDiagram;
class TBRNNamedObject;
class TBRNProjectSettings;
class TBRNSettingsList;
class TTargetDatabases;

// One row of the Options page; an empty key is a category header.
struct TGenerateOptionRow {
    const char* Key;
    const char* Caption;
    bool Text; // a text row (the global prefix); the others are check boxes
};
const std::vector<TGenerateOptionRow>& GenerateOptionRows();

// Whether an option applies to the target: the rows tied to a switch of the
// definition follow it, the others always apply.
bool IsGenerateOptionApplicable(const QString& key, const TBRNDatabaseSettings& target);

// The value a row starts with: a check box "1" exactly when the stored value
// is "1", else "0"; the text as stored.
QString GenerateOptionStartValue(const TGenerateOptionRow& row, const TBRNSettingsList& options);

// The target the dialog starts on. A database-independent model takes the
// stored DBID when the installation ships it, else "oracle11" when shipped,
// else the first shipped target; its type list is enabled. Any other model
// takes its own target with the type list disabled.
struct TGenerateTargetStart {
    QString DBID;
    bool TypeEnabled = false;
    // The stored parameters are put into the controls.
    bool UseStoredParameters = false;
};
TGenerateTargetStart ChooseGenerateTarget(const TBRNDataDictionary& dictionary, const TBRNSettingsList& dbParams,
                                          const TTargetDatabases& targets);
// The names the type list offers: every target but the database-independent
// one (and the repository's own).
QStringList GenerateTargetNames(const TTargetDatabases& targets);

// The folders of the Selection page, by what the model's own target enables.
TObjectCheckKinds GenerateObjectKinds(const TBRNDatabaseSettings& ownTarget);

// The new history: the directive (when not empty) first, then the first six
// of the previous entries that it does not yet hold (compared without regard
// to case); at most seven entries.
QStringList RebuildDirectiveHistory(const QString& directive, const QStringList& previous);

// Whether a top-level object of the dictionary (of any kind, relationships
// and text areas included) is Selected.
bool HasObjectToGenerate(const TBRNDataDictionary& dictionary);
inline constexpr const char* NoObjectsToGenerateText = "No objects to generate selected.";

// The Selected flags of every object of a dictionary, to put back after a
// refused apply.
class TSelectedFlags {
public:
    explicit TSelectedFlags(const TBRNDataDictionary& dictionary);
    void Restore() const;

private:
    QList<TBRNNamedObject*> m_objects;
    std::vector<bool> m_flags;
};

// What the dialog collected.
struct TGenerateChoices {
    QString DBID;
    // The parameters of the visible controls.
    const TBRNSettingsList* Parameters = nullptr;
    QStringList UnselectedKeys;
    // The current value of an option row.
    std::function<QString(const QString& key)> OptionValue;
    QString Directive;
    QStringList PreviousDirectives;
    bool ArchiveChecked = false;
    bool ArchiveVisible = true;
};

// Stores the choices: GenDB_DBParams anew (the parameters and DBID),
// GenDB_Options anew (UNSELECTEDOBJECTS, one entry per option row, ""
// for a row that does not apply to the target, GENERATIONDIRECTIVE,
// ARCHIVEMODEL) and the directive history.
void StoreGenerateChoices(TBRNProjectSettings& settings, const TGenerateChoices& choices,
                          const TBRNDatabaseSettings& target);

// The model objects of the diagram's controls and connectors and, after each
// table, its constraints, indexes and triggers.
QList<TBRNNamedObject*> DiagramGenerateObjects(const TBRNDiagram& diagram);
