// The entity editor without its widgets: the values of the General page,
// the checks before a table is applied, one table's edit session (its undo
// action, its snapshot for Cancel, the change test), the completion of a
// typed table name and the SQL preview of the table as edited.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class TBRNDataDictionary;
class TBRNDatabaseSettings;
class TBRNEntity;
class TBRNUndoList;

// What the General page and the plain text pages show and write back.
struct TEntityGeneralValues {
    QString Name;
    QString Schema;
    QString Abbreviation;
    QString PKConstraintName; // the key constraint's name template
    QString PKClustering;
    QString PKConstraintOptions;
    QString TableOptions;
    QString Description;
    QString Note;
    QString ToDo;
    QString BeginScript;
    QString EndScript;
    QStringList Labels;
};

TEntityGeneralValues ReadEntityGeneral(const TBRNEntity* entity);
// Writes the values as the dialog applies them: the key constraint's name and
// options only where the target names key constraints; the clustering is
// cleared when the target has no clustering choices; labels when withLabels.
void WriteEntityGeneral(TBRNEntity* entity, const TEntityGeneralValues& values, const TBRNDatabaseSettings* settings,
                        bool withLabels);

// "schema.name", or the name alone without a schema.
QString EntityNameToValidate(const QString& name, const QString& schema);
// The name check of the dialog (raises with the model's message).
void ValidateEntityName(TBRNEntity* entity, const QString& name, const QString& schema);
// Raises "Entity has more than one identity attribute." and, where the target
// wants the key on top, "Entity's primary key attributes not on top.".
void CheckEntityColumns(const TBRNEntity* entity, const TBRNDatabaseSettings* settings);

// The completion of a typed prefix in the table combo: the first item in
// list order whose start equals the prefix ignoring case; -1 when none.
int CompleteEntityName(const QStringList& items, const QString& typed);
// The names of the dictionary's tables, sorted (ignoring case).
QStringList SortedEntityNames(const TBRNDataDictionary* dictionary);
// The neighbour of the name in the list (step -1 or +1); "" at either end.
QString NeighbourEntityName(const QStringList& items, const QString& current, int step);

// One table edited in the dialog, from loading to its apply or cancel.
class TEntityEditSession {
public:
    explicit TEntityEditSession(TBRNUndoList* undo) : m_undo(undo) {}
    ~TEntityEditSession();
    TEntityEditSession(const TEntityEditSession&) = delete;
    TEntityEditSession& operator=(const TEntityEditSession&) = delete;

    // Records a table made in the dialog besides the table itself (its
    // drawn controls), so that undo takes them away together.
    std::function<void(TBRNUndoList* undo, TBRNEntity* entity)> RecordCreation;

    // Opens the table's undo action, records it (as added when it was made
    // in the dialog), keeps its element text, takes its snapshot and tracks
    // key changes.
    void Load(TBRNEntity* entity, bool createdInEditor);
    TBRNEntity* Entity() const { return m_entity; }
    // Validates (raising with the user's message, nothing written), writes
    // the values back, puts the key in column order and ends the session:
    // true when the table changed (its action kept as "edit entity <name>"),
    // false when nothing changed (no action remains).
    bool Apply(const TEntityGeneralValues& values, const TBRNDatabaseSettings* settings);
    // Puts the table back as it was loaded and drops the action (a table made
    // in the dialog stays, and so does the action that adds it).
    void Cancel();
    bool Active() const { return m_entity != nullptr; }

private:
    void finish();
    TBRNUndoList* m_undo;
    TBRNEntity* m_entity = nullptr;
    QString m_loadedText;
    bool m_created = false;
    bool m_ownAction = false;
};

// The table's create script as the dialog would apply it now, built on a
// copy of the dictionary (the model is left as it is).
QString EntityPreviewSQL(const TBRNDataDictionary& dictionary, const TBRNEntity* entity,
                         const TEntityGeneralValues& values);
