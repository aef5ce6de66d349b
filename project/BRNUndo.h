// The undo history: every editing command brackets its work in one action,
// records each model object, diagram or drawn object before it changes or
// deletes it (an added one after it exists), and ends the action with a
// caption. Undo reverses the newest action and discards it; there is no redo.
#pragma once

#include "foundation/gfx/GfxTypes.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TBRNDataDictionary;
class TBRNDiagram;
class TBRNDiagrams;
class TBRNNamedObject;
class TBRNProject;
class TDGConnector;
class TDGEntityControl;
class TDGObject;
class TDGSelection;

enum TBRNUndoEntryType : quint8 {
    ueAdded = 0,
    ueChanged = 1,
    ueDeleted = 2,
    ueFill = 3,
    ueFont = 4,
    ueLine = 5,
    ueAttributeColors = 6,
    ueMoved = 7,
    ueNameChanged = 8,
    ueSchemaChanged = 9,
    // Every diagram with all its drawn objects, for commands that rework the
    // diagram list as a whole.
    ueAllDiagrams = 10,
};

class TBRNUndoObject {
public:
    quint8 EntryType = ueAdded;
    quint8 ObjectKind = 0;
    QString ObjectID;
    QString OwnerID;
    QString AttributeID;
    quint8 ConstraintType = 0;
    quint8 ConstraintLevel = 0;
    QString DiagramID;
    QString SavedText;
    TBrush Brush;
    TFont Font;
    TPen Pen;
    qint32 Left = 0;
    qint32 Top = 0;
    // Deleted model objects: where the object stood in the data dictionary's
    // list, so that undo puts it back in its place (-1: unknown).
    int Position = -1;
};

class TBRNUndoAction {
public:
    std::vector<std::unique_ptr<TBRNUndoObject>> ModelEntries;
    std::vector<std::unique_ptr<TBRNUndoObject>> DiagramEntries;
    QString Caption;
    ~TBRNUndoAction();
};

class TBRNUndoList {
public:
    // The history holds at most this many actions.
    static constexpr int MaxActions = 30;

    TBRNUndoList() = default;
    ~TBRNUndoList() { Clear(); }
    TBRNUndoList(const TBRNUndoList&) = delete;
    TBRNUndoList& operator=(const TBRNUndoList&) = delete;

    bool Recording = false;
    QStringList RecordedIDs;
    std::function<void(TBRNUndoList*)> OnUndone;
    std::function<void(TBRNUndoList*)> OnActionEnded;
    TBRNDataDictionary* DataDictionary = nullptr;

    int Count() const { return int(m_items.size()); }
    TBRNUndoAction* GetAction(int index) const { return m_items[size_t(index)].get(); }

    TBRNUndoAction* BeginAction();
    void EndAction(const QString& caption, bool commit);
    void CancelAction();
    // Records into the newest action again, for the follow-up work of a
    // command whose action another routine has ended (the tables that a
    // dialog's edit reaches after it closed). False, and nothing resumed,
    // when an action is open or there is none; end it with EndAction.
    bool ResumeAction();
    void DeleteAction(TBRNUndoAction* action);
    void Clear();

    // Recorders: each adds nothing outside an action, for nullptr or for an
    // object it does not record.
    void RecordAdd(TBRNNamedObject* object);
    void RecordAdd(TDGObject* object);
    void RecordAdd(TBRNDiagram* diagram);
    void RecordChange(TBRNNamedObject* object, const QString& oldText = QString());
    void RecordChange(TDGObject* object);
    void RecordChange(TBRNDiagram* diagram);
    void RecordDelete(TBRNNamedObject* object);
    void RecordDelete(TDGObject* object);
    void RecordDelete(TBRNDiagram* diagram);
    void RecordRename(TBRNNamedObject* object, const QString& oldName = QString());
    void RecordSchemaChange(TBRNNamedObject* object, const QString& oldSchema);
    void RecordMove(const TDGSelection& selection);
    // The whole diagram list as it stands: undo brings back every diagram,
    // its properties, its place in the list and its drawn objects.
    void RecordAllDiagrams(const TBRNDiagrams& diagrams);
    void RecordConnectorRoute(TDGConnector* connector);
    void RecordStyle(TDGObject* object, quint8 entryType);
    void RecordBrush(TDGObject* object) { RecordStyle(object, ueFill); }
    void RecordFont(TDGObject* object) { RecordStyle(object, ueFont); }
    void RecordPen(TDGObject* object) { RecordStyle(object, ueLine); }
    void RecordAttributeColors(TDGEntityControl* control);
    void DiscardUnchangedConnectorAction(TDGObject* object);

    void Undo(TBRNProject* project);

private:
    bool canRecord() const { return Recording && !m_items.empty(); }
    bool ownedByDictionary(const TBRNNamedObject* object) const;
    TBRNUndoObject* addModelEntry(quint8 type, const TBRNNamedObject* object);
    TBRNUndoObject* addDiagramEntry(quint8 type, const TDGObject* object);
    TBRNUndoObject* addDiagramEntry(quint8 type, const TBRNDiagram* diagram);
    void undoModel(TBRNUndoAction& action);
    void undoDiagrams(TBRNUndoAction& action, TBRNProject& project);
    void undoControls(TBRNUndoAction& action, TBRNProject& project);
    void restoreAllDiagrams(const TBRNUndoObject& entry, TBRNProject& project);
    std::vector<std::unique_ptr<TBRNUndoAction>> m_items; // index 0: newest
};
