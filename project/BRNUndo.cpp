/*
 * Records changes to the model and the diagrams as actions, newest at the front of the list, and
 * plays the front one back. Between BeginAction and EndAction the recorders append entries to the
 * front action; an entry holds IDs and saved text instead of pointers, so it outlives the object
 * it describes. Recorders that save the current state must therefore be called before the change.
 * Undo restores the model first, then the diagrams, then the drawn objects, because a drawn object
 * can be put back only when its model object and its diagram exist.
 */
#include "project/BRNUndo.h"

#include "diagram/core/DGConnector.h"
#include "diagram/core/DGEntityControl.h"
#include "diagram/core/DGSelection.h"
#include "diagram/core/zDiagram.h"
#include "foundation/TaggedText.h"
#include "model/ObjectKinds.h"
#include "model/ProgramOptions.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zRelationship.h"
#include "project/BRNProject.h"

#include <QSet>

namespace {

// Domains first, relationships after the entities that they join.
constexpr int undo_KindOrder[] = {5, 1, 3, 2, 6, 8, 14, 15, 4, 11, 12, 16, 17, 13, 19};
// The kinds of drawn objects, in the same order.
constexpr int undo_ControlKindOrder[] = {5, 1, 3, 2, 6, 8, 14, 15, 4, 11, 12};

// The IDs of the dictionary's objects, for the restoring steps: the
// dictionary's own look-up walks its whole list to tell that an ID is missing,
// once for each restored object. An ID not among these is missing; one among
// them is looked up in the dictionary. Compared as the dictionary compares
// IDs (letters a-z in either case).
class undo_KnownIDs {
public:
    explicit undo_KnownIDs(const TBRNDataDictionary& dd) : m_dd(dd) {}

    // False means the ID is missing. True is only a hint, because Read adds IDs without removing
    // the ones they replace, so the caller confirms it with a real look-up. A count that differs
    // from the dictionary's rebuilds the set first.
    bool MayHold(const QString& id)
    {
        if (m_count != m_dd.Count())
            refill();
        return m_ids.contains(key(id));
    }
    // After an object was made: any other change of the list refills them.
    void Made(const TBRNNamedObject* object)
    {
        // With 10 objects known and 11 in the dictionary, the new one is the sole difference and
        // adding its ID is enough. A larger step means that other objects came or went with it.
        if (m_count >= 0 && m_dd.Count() == m_count + 1) {
            ++m_count;
            m_ids.insert(key(object->ID));
        } else {
            // No list has a count of -1, so the next MayHold fills the set anew.
            m_count = -1;
        }
    }
    // After an object read its text again (its ID with it).
    void Read(const TBRNNamedObject* object)
    {
        // An unfilled set needs nothing here, since the later refill reads the ID from the object
        // itself.
        if (m_count >= 0)
            m_ids.insert(key(object->ID));
    }

private:
    // Raises a to z alone: "ab-é1" becomes "AB-é1". QString::toUpper would change the é as well
    // and make IDs equal that the dictionary keeps apart.
    static QString key(const QString& id)
    {
        QString k = id;
        for (QChar& c : k)
            if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
                c = QChar(c.unicode() - 'a' + 'A');
        return k;
    }
    void refill()
    {
        m_ids.clear();
        for (int i = 0; i < m_dd.Count(); ++i)
            m_ids.insert(key(m_dd[i]->ID));
        m_count = m_dd.Count();
    }

    const TBRNDataDictionary& m_dd;
    QSet<QString> m_ids;
    // -1 marks a set not filled yet, so an undo that restores no deleted object does not pay for
    // filling it.
    int m_count = -1;
};

} // namespace

// Entries are destroyed from the last recorded to the first; a vector left to itself promises no
// order.
TBRNUndoAction::~TBRNUndoAction()
{
    while (!ModelEntries.empty())
        ModelEntries.pop_back();
    while (!DiagramEntries.empty())
        DiagramEntries.pop_back();
}

// ---------------------------------------------------------------------------
// Actions

TBRNUndoAction* TBRNUndoList::BeginAction()
{
    // Clearing RecordedIDs lets the new action save the old text of an object once more, even if
    // the previous action did so already.
    Recording = true;
    RecordedIDs.clear();
    m_items.insert(m_items.begin(), std::make_unique<TBRNUndoAction>());
    TBRNUndoAction* action = m_items.front().get();
    // The oldest actions fall off the back. The returned pointer stays valid while its action is
    // in the list, because the list moves owning pointers and not the actions themselves.
    while (int(m_items.size()) > MaxActions)
        m_items.pop_back();
    return action;
}

void TBRNUndoList::EndAction(const QString& caption, bool commit)
{
    if (!commit) {
        CancelAction();
        return;
    }
    if (!Recording)
        return;
    // Recording ends before OnActionEnded fires, so a listener finds the list closed and may call
    // Undo, which refuses to run during recording.
    Recording = false;
    RecordedIDs.clear();
    if (!m_items.empty())
        m_items.front()->Caption = caption;
    if (OnActionEnded)
        OnActionEnded(this);
}

void TBRNUndoList::CancelAction()
{
    // Without an open action nothing is removed, so a stray cancel cannot throw away a finished
    // one. Cancelling forgets the entries; changes already made to the model or the diagrams stay
    // as they are.
    if (!Recording || m_items.empty())
        return;
    m_items.erase(m_items.begin());
    Recording = false;
}

// Reopens the newest finished action so that further changes join it, and returns false when one
// is open already or the list is empty. EndAction then sets the caption again and fires
// OnActionEnded a second time.
bool TBRNUndoList::ResumeAction()
{
    if (Recording || m_items.empty())
        return false;
    Recording = true;
    RecordedIDs.clear();
    // The IDs of objects whose old text the action already holds are collected again; without them
    // a further change would save an intermediate state and record the object twice.
    for (const auto& e : m_items.front()->ModelEntries)
        if (e->EntryType == ueChanged)
            RecordedIDs.append(e->ObjectID);
    return true;
}

void TBRNUndoList::DeleteAction(TBRNUndoAction* action)
{
    for (auto it = m_items.begin(); it != m_items.end(); ++it) {
        if (it->get() == action) {
            // The erase invalidates the iterator, hence the return right after it. A pointer that
            // is not in the list is ignored.
            m_items.erase(it);
            return;
        }
    }
}

void TBRNUndoList::Clear()
{
    while (!m_items.empty())
        m_items.pop_back();
    RecordedIDs.clear();
}

// ---------------------------------------------------------------------------
// Recorders

bool TBRNUndoList::ownedByDictionary(const TBRNNamedObject* object) const
{
    // Limits recording to objects that stand in the dictionary directly. Parts such as attributes
    // and constraints have another owner and are covered by the text of the object that holds
    // them. When a dictionary is set the owner must be that very one; otherwise an owner of the
    // dictionary type will do.
    if (!object || !object->Owner)
        return false;
    if (DataDictionary)
        return object->Owner == static_cast<const TBRNPersistent*>(DataDictionary);
    return dynamic_cast<const TBRNDataDictionary*>(object->Owner) != nullptr;
}

// The action owns the entry; the pointer returned lets the recorder fill in what its type needs,
// and it stays valid as the list of entries grows. The front action is used without a test, so
// callers check canRecord() first.
TBRNUndoObject* TBRNUndoList::addModelEntry(quint8 type, const TBRNNamedObject* object)
{
    auto entry = std::make_unique<TBRNUndoObject>();
    entry->EntryType = type;
    entry->ObjectKind = quint8(object->Kind);
    entry->ObjectID = object->ID;
    m_items.front()->ModelEntries.push_back(std::move(entry));
    return m_items.front()->ModelEntries.back().get();
}

// ObjectKind is taken from the model object behind the drawn one and later decides in which round
// undoControls picks the entry up. DiagramID tells it where to look for the object.
TBRNUndoObject* TBRNUndoList::addDiagramEntry(quint8 type, const TDGObject* object)
{
    auto entry = std::make_unique<TBRNUndoObject>();
    entry->EntryType = type;
    if (const TBRNNamedObject* model = object->ModelObject())
        entry->ObjectKind = quint8(model->Kind);
    entry->ObjectID = object->GetObjectID();
    if (object->Diagram)
        entry->DiagramID = object->Diagram->DiagramID;
    m_items.front()->DiagramEntries.push_back(std::move(entry));
    return m_items.front()->DiagramEntries.back().get();
}

void TBRNUndoList::RecordAdd(TBRNNamedObject* object)
{
    if (!canRecord() || !ownedByDictionary(object))
        return;
    // No text is saved: undoing an addition needs just the ID to delete by.
    addModelEntry(ueAdded, object);
}

void TBRNUndoList::RecordAdd(TDGObject* object)
{
    if (!canRecord() || !object)
        return;
    addDiagramEntry(ueAdded, object);
}

TBRNUndoObject* TBRNUndoList::addDiagramEntry(quint8 type, const TBRNDiagram* diagram)
{
    auto entry = std::make_unique<TBRNUndoObject>();
    entry->EntryType = type;
    entry->ObjectKind = quint8(okDiagram);
    entry->ObjectID = diagram->DiagramID;
    entry->DiagramID = diagram->DiagramID;
    // An added diagram is undone by releasing it, so its text would serve nothing. For a change or
    // a deletion the text is taken here, which means before the diagram is altered.
    if (type != ueAdded)
        entry->SavedText = diagram->SaveToText();
    m_items.front()->DiagramEntries.push_back(std::move(entry));
    return m_items.front()->DiagramEntries.back().get();
}

void TBRNUndoList::RecordAdd(TBRNDiagram* diagram)
{
    if (canRecord() && diagram)
        addDiagramEntry(ueAdded, diagram);
}

void TBRNUndoList::RecordAllDiagrams(const TBRNDiagrams& diagrams)
{
    if (!canRecord())
        return;
    auto entry = std::make_unique<TBRNUndoObject>();
    entry->EntryType = ueAllDiagrams;
    entry->ObjectKind = quint8(okDiagram);
    // Any non-empty text would do: undoDiagrams skips entries with an empty ObjectID, and this
    // entry stands for no single diagram.
    entry->ObjectID = QStringLiteral("*");
    entry->SavedText = diagrams.SaveToText();
    QStringList order;
    for (const TBRNDiagram* d : diagrams.Items())
        order << d->DiagramID;
    // Two fields serve another purpose in this type of entry: OwnerID lists the diagram IDs in
    // their order, one to a line, and AttributeID holds the ID of the active diagram.
    // restoreAllDiagrams reads them back in that sense.
    entry->OwnerID = order.join(QLatin1Char('\n'));
    entry->AttributeID = diagrams.ActiveDiagram ? diagrams.ActiveDiagram->DiagramID : QString();
    m_items.front()->DiagramEntries.push_back(std::move(entry));
}

void TBRNUndoList::restoreAllDiagrams(const TBRNUndoObject& entry, TBRNProject& project)
{
    TBRNDiagrams& diagrams = *project.Diagrams;
    const QStringList order = entry.OwnerID.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Diagrams that came later go; the others keep their objects' places
    // empty until the saved objects are read back.
    for (int i = diagrams.Count() - 1; i >= 0; --i) {
        TBRNDiagram* d = diagrams.Get(i);
        if (!order.contains(d->DiagramID) && !d->IsMainDiagram)
            d->Release();
    }
    const QString& text = entry.SavedText;
    // Diagram elements are looked for only ahead of the controls section, so that nothing inside a
    // control's element is taken for a diagram. Text without that section is searched to its end.
    const qsizetype controlsAt = text.indexOf(QLatin1String("<CONTROLS>"));
    qsizetype from = 0;
    qsizetype begin = 0;
    qsizetype end = 0;
    while (FindXMLTagRange(QStringLiteral("DIAGRAM"), from, text, controlsAt < 0 ? text.size() : controlsAt, begin,
                           end)) {
        const QString block = text.mid(begin, end - begin);
        int position = 1;
        const QString id = GetXMLTagValue(QStringLiteral("ID"), position, block, QStringLiteral("1"));
        // A diagram that still exists is emptied and read again in place; one deleted since the
        // recording is added anew and takes its properties from the saved element.
        TBRNDiagram* d = diagrams.FindByID(id);
        if (!d)
            d = diagrams.AddDiagram();
        d->ClearObjects();
        d->LoadFromText(block);
    }
    // Puts the diagrams into the saved order from the front, leaving places before "to" settled.
    // With A, B, C saved and C, A, B present, the first round moves A from 1 to 0, giving A, C, B,
    // and the second moves B from 2 to 1. The inner loop stops after a move because the indexes
    // have shifted.
    for (int to = 0; to < order.size(); ++to)
        for (int i = 0; i < diagrams.Count(); ++i)
            if (diagrams.Get(i)->DiagramID == order[to]) {
                if (i != to)
                    diagrams.MoveDiagram(i, to);
                break;
            }
    if (controlsAt >= 0) {
        // Controls before the connectors that join them; every object goes
        // back onto the diagram its element names.
        const QString objects = text.mid(controlsAt);
        static const char* const order[] = {"ENTC",      "TEXTC", "SUBCATC", "RELC", "GROUPBOXC",
                                            "SUBCATEGORYCONNECTOR", "STAMPC", "VIEWC"};
        for (const char* t : order) {
            const QString tag = QLatin1String(t);
            const QString open = QLatin1Char('<') + tag + QLatin1Char('>');
            const QString close = QLatin1String("</") + tag + QLatin1Char('>');
            // Cuts out one element per turn, from its opening tag through the next closing tag.
            // For ENTC with the opening tag at 10 and the closing tag at 50, the element is 50 + 7
            // - 10 = 47 characters long and the search goes on at 57. A missing tag ends the
            // search for this kind.
            for (qsizetype at = 0;;) {
                const qsizetype s = objects.indexOf(open, at);
                const qsizetype e = s < 0 ? -1 : objects.indexOf(close, s + open.size());
                if (e < 0)
                    break;
                const QString element = objects.mid(s, e + close.size() - s);
                at = e + close.size();
                TBRNNamedObject* model = diagrams.FindModelObject(ReadXMLTag(QStringLiteral("ID"), element));
                TBRNDiagram* d = diagrams.FindByID(ReadXMLTag(QStringLiteral("DIAGRAMID"), element));
                // An element is passed over when its model object is not found or its diagram does
                // not exist; the remaining ones are still restored.
                if (!model || !d)
                    continue;
                if (TDGObject* control = diagrams.AddControlForObject(model, d)) {
                    TDGNotReady notReady(control);
                    control->ReadProperties(element);
                }
            }
        }
    }
    diagrams.ApplyDisplayPreferences();
    // Comes last, when all diagrams are back. If none was active at the recording, or its ID is
    // not found, the present choice stands.
    if (TBRNDiagram* active = diagrams.FindByID(entry.AttributeID))
        diagrams.SetActiveDiagram(active);
}

void TBRNUndoList::RecordChange(TBRNNamedObject* object, const QString& oldText)
{
    if (!canRecord() || !ownedByDictionary(object))
        return;
    // Only the first change of an object in an action counts, since undo must return to the state
    // before the action. If a name goes from A to B to C, the entry has to hold A.
    if (RecordedIDs.contains(object->ID))
        return;
    RecordedIDs.append(object->ID);
    TBRNUndoObject* entry = addModelEntry(ueChanged, object);
    // Without an old text the object is written out as it stands, so the call must come before the
    // change. A caller that has already changed it passes the earlier text.
    entry->SavedText = oldText.isEmpty() ? object->WriteElement(QString()) : oldText;
}

void TBRNUndoList::RecordChange(TDGObject* object)
{
    if (!canRecord() || !object)
        return;
    // Repeated changes of a drawn object each get an entry, unlike those of model objects.
    // undoControls reads them newest first, so the oldest state is applied last and prevails.
    TBRNUndoObject* entry = addDiagramEntry(ueChanged, object);
    entry->SavedText = object->SaveToText();
    // The place in the drawing order too (a change of level is undone).
    if (TDGControl* control = object->AsControl(); control && object->Diagram) {
        for (int i = 0; i < object->Diagram->ControlCount(); ++i)
            if (object->Diagram->GetControl(i) == control)
                entry->Position = i;
    }
}

void TBRNUndoList::RecordChange(TBRNDiagram* diagram)
{
    if (canRecord() && diagram)
        addDiagramEntry(ueChanged, diagram);
}

void TBRNUndoList::RecordDelete(TBRNNamedObject* object)
{
    if (!canRecord() || !ownedByDictionary(object))
        return;
    // A deletion recorded before the object went (with its place in its list)
    // is not recorded again when the removal is announced.
    for (const auto& e : m_items.front()->ModelEntries)
        if (e->EntryType == ueDeleted && e->ObjectID == object->ID && e->ObjectKind == quint8(object->Kind))
            return;
    // The text and the place in the list are taken while the object is still whole and still
    // listed, so the call belongs before the removal.
    TBRNUndoObject* entry = addModelEntry(ueDeleted, object);
    entry->SavedText = object->WriteElement(QString());
    if (auto* list = dynamic_cast<TBRNNamedObjectsList*>(object->Owner))
        entry->Position = list->IndexOf(object);
}

void TBRNUndoList::RecordDelete(TDGObject* object)
{
    if (!canRecord() || !object)
        return;
    TBRNUndoObject* entry = addDiagramEntry(ueDeleted, object);
    entry->SavedText = object->SaveToText();
    // The index in the drawing order is kept so that the restored control does not end up in front
    // of controls that used to cover it.
    if (TDGControl* control = object->AsControl(); control && object->Diagram) {
        for (int i = 0; i < object->Diagram->ControlCount(); ++i)
            if (object->Diagram->GetControl(i) == control)
                entry->Position = i;
    }
}

void TBRNUndoList::RecordDelete(TBRNDiagram* diagram)
{
    if (canRecord() && diagram)
        addDiagramEntry(ueDeleted, diagram);
}

void TBRNUndoList::RecordRename(TBRNNamedObject* object, const QString& oldName)
{
    // Ownership by the dictionary is not demanded here, because constraints belong to a table, a
    // column or a relationship and are recorded by name all the same.
    if (!canRecord() || !object || !dynamic_cast<TBRNDatabaseObject*>(object))
        return;
    TBRNUndoObject* entry = addModelEntry(ueNameChanged, object);
    if (auto* constraint = dynamic_cast<TBRNConstraint*>(object)) {
        entry->ConstraintType = constraint->ConstraintType;
        entry->ConstraintLevel = constraint->Level;
        auto* owner = dynamic_cast<TBRNNamedObject*>(constraint->Owner);
        // Saves the path by which undoModel finds the constraint again. For a check on a column,
        // AttributeID is the column and OwnerID its table; for the other levels OwnerID is the
        // table or relationship itself.
        if (constraint->Level == clColumn && owner) {
            entry->AttributeID = owner->ID;
            if (auto* entity = dynamic_cast<TBRNNamedObject*>(owner->Owner))
                entry->OwnerID = entity->ID;
        } else if (owner) {
            entry->OwnerID = owner->ID;
        }
        // Constraints and relationships are restored through their name template, other objects
        // through their name. undoModel makes the same distinction, so the two must be changed
        // together.
        entry->SavedText = constraint->NameTemplate;
    } else if (dynamic_cast<TBRNRelationship*>(object)) {
        entry->SavedText = object->NameTemplate;
    } else {
        entry->SavedText = object->GetName();
    }
    // Given when the object already bears its new name; it takes the place of what was read above.
    if (!oldName.isEmpty())
        entry->SavedText = oldName;
}

void TBRNUndoList::RecordSchemaChange(TBRNNamedObject* object, const QString& oldSchema)
{
    if (!canRecord() || !ownedByDictionary(object) || !dynamic_cast<TBRNDatabaseObject*>(object))
        return;
    // The old schema comes from the caller, so the change may already have happened. An empty one
    // is a proper value and is set back as such.
    addModelEntry(ueSchemaChanged, object)->SavedText = oldSchema;
}

void TBRNUndoList::RecordMove(const TDGSelection& selection)
{
    if (!canRecord())
        return;
    for (TDGObject* object : selection.Items()) {
        TBRNUndoObject* entry = addDiagramEntry(ueMoved, object);
        // A control needs just its corner. A connector has a route, so its whole text is saved,
        // and undoControls tells the two apart in the same way.
        if (TDGControl* control = object->AsControl()) {
            entry->Left = control->Left;
            entry->Top = control->Top;
        } else {
            entry->SavedText = object->SaveToText();
        }
    }
}

void TBRNUndoList::RecordConnectorRoute(TDGConnector* connector)
{
    if (!canRecord() || !connector)
        return;
    // Uses the entry type of a move, whose undo reads a connector's saved text back; no type of
    // its own is needed.
    addDiagramEntry(ueMoved, connector)->SavedText = connector->SaveToText();
}

void TBRNUndoList::RecordStyle(TDGObject* object, quint8 entryType)
{
    // The range test relies on fill, font and line standing together in the enumeration. A type
    // inserted between them would pass the test and be recorded as a pen by the last branch below.
    if (!canRecord() || !object || entryType < ueFill || entryType > ueLine)
        return;
    TBRNUndoObject* entry = addDiagramEntry(entryType, object);
    if (entryType == ueFill) {
        if (TDGControl* control = object->AsControl())
            entry->Brush = control->Brush;
    } else if (entryType == ueFont) {
        entry->Font = object->Font;
    } else {
        // A connector's pen is reached through its own type and any other object's through
        // TDGObject; undoControls makes the same choice when it sets the pen back.
        entry->Pen = object->AsConnector() ? object->AsConnector()->Pen : object->Pen;
    }
}

void TBRNUndoList::RecordAttributeColors(TDGEntityControl* control)
{
    if (!canRecord() || !control)
        return;
    TBRNUndoObject* entry = addDiagramEntry(ueAttributeColors, control);
    // Set outright, whatever kind the model object gave, so that the entry is handled in the round
    // for entities.
    entry->ObjectKind = quint8(okEntity);
    QString text;
    // One ATTRC block per coloured attribute, with the colour as a signed decimal number:
    // 0x80000005 is written as -2147483643, which the 32-bit reading in undoControls accepts. A
    // control without colours gives an empty text, and undoing then merely clears them.
    for (const TAttrColorSetting& setting : control->AttributeColors())
        text += WriteXMLBlock(QStringLiteral("ATTRC"), WriteXMLTag(QStringLiteral("ATTRID"), setting.AttrID) +
                                                          WriteXMLTag(QStringLiteral("COLOR"),
                                                                      QString::number(qint32(setting.Color))));
    entry->SavedText = text;
}

// Drops the newest action when it turns out to have changed nothing, such as a connector dragged
// back to where it was. It works on a finished action, so it is called after EndAction, and it
// leaves alone any action holding more than the one diagram entry.
void TBRNUndoList::DiscardUnchangedConnectorAction(TDGObject* object)
{
    if (!object || !object->AsConnector() || Recording || m_items.empty())
        return;
    TBRNUndoAction& action = *m_items.front();
    if (action.DiagramEntries.size() != 1 || !action.ModelEntries.empty())
        return;
    if (action.DiagramEntries.front()->SavedText == object->SaveToText())
        m_items.erase(m_items.begin());
}

// ---------------------------------------------------------------------------
// Undo

void TBRNUndoList::undoModel(TBRNUndoAction& action)
{
    TBRNDataDictionary& dd = *DataDictionary;
    undo_KnownIDs known(dd);
    // The kind decides the order first and the time of recording second: a table is back before
    // the relationship that joins it, even if the relationship was deleted first. Within a kind
    // the entries run from newest to oldest. Entries of a kind not in the list are passed over.
    for (int kind : undo_KindOrder) {
        for (auto it = action.ModelEntries.rbegin(); it != action.ModelEntries.rend(); ++it) {
            const TBRNUndoObject& e = **it;
            if (e.ObjectKind != kind)
                continue;
            switch (e.EntryType) {
            case ueAdded:
                if (!e.ObjectID.isEmpty()) {
                    // The option is held at false for this deletion alone, which is why the
                    // override sits in a block of its own.
                    TBRNOptionOverride<bool> off(KeyMigrationOptions().fkpropagateondelete, false);
                    dd.DeleteByID(e.ObjectID);
                }
                break;
            case ueChanged:
                if (TBRNNamedObject* o = dd.FindByID(e.ObjectID)) {
                    // The object is read again in place and not replaced, so pointers to it remain
                    // good. Its ID may come from the text as well, hence the note to the known
                    // IDs.
                    o->LoadFromText(e.SavedText);
                    known.Read(o);
                }
                break;
            case ueDeleted: {
                // An object whose ID is back already (restored by an earlier
                // entry, or made again) is not made twice.
                if (known.MayHold(e.ObjectID) && dd.FindByID(e.ObjectID))
                    break;
                const TBRNNamedObjectClass cls = GetObjectKindClass(kind);
                if (!cls)
                    break;
                // The saved text gives the name; drawing a unique one first
                // would read the names of every object of the kind. The
                // stand-in is one no object bears, so reading the saved name
                // announces the change as a drawn name did.
                TBRNNamedObject* o = dd.AddNewNamed(cls, QString(QChar(0x1)));
                if (!o)
                    break;
                try {
                    o->ReadProperties(e.SavedText);
                } catch (...) {
                    // A half-read object must not stay in the dictionary; the exception then goes
                    // on to the caller of Undo.
                    dd.Delete(o);
                    throw;
                }
                known.Made(o);
                const int at = dd.IndexOf(o);
                // The new object is moved forward to its old place. If A and then B were each
                // deleted from position 3, B is undone first and goes to 3, then A goes to 3 and
                // pushes B to 4, which is the original order.
                if (e.Position >= 0 && e.Position < at)
                    dd.Move(at, e.Position);
                break;
            }
            case ueNameChanged: {
                if (kind == okConstraint || kind == okTableConstraint) {
                    // Constraints are found through their owner: a relationship leads to its
                    // foreign key, a table to one of its columns or to its own constraints. If a
                    // link of this path no longer exists, the entry has no effect.
                    TBRNNamedObject* owner = dd.FindByID(e.OwnerID);
                    if (auto* rel = dynamic_cast<TBRNRelationship*>(owner)) {
                        if (rel->ForeignKeyConstraint)
                            rel->ForeignKeyConstraint->NameTemplate = e.SavedText;
                    } else if (auto* entity = dynamic_cast<TBRNEntity*>(owner)) {
                        TBRNConstraint* constraint = nullptr;
                        if (e.ConstraintLevel == clColumn) {
                            auto* attribute = dynamic_cast<TBRNAttribute*>(entity->Attributes.FindByID(e.AttributeID));
                            if (attribute) {
                                if (e.ConstraintType == ctCheck)
                                    constraint = attribute->CheckCon();
                                else if (e.ConstraintType == ctNotNull)
                                    constraint = attribute->NotNullCon();
                                else if (e.ConstraintType == ctDefault)
                                    constraint = attribute->DefaultCon();
                            }
                        } else if (entity->PrimaryKey && entity->PrimaryKey->ID == e.ObjectID) {
                            // The primary key is held apart from the table's other constraints, so
                            // its ID is compared before that list is searched.
                            constraint = entity->PrimaryKey.get();
                        } else {
                            constraint = dynamic_cast<TBRNConstraint*>(entity->TableConstraints.FindByID(e.ObjectID));
                        }
                        if (constraint)
                            constraint->NameTemplate = e.SavedText;
                    }
                    break;
                }
                TBRNNamedObject* o = dd.FindByID(e.ObjectID);
                if (!o)
                    break;
                if (dynamic_cast<TBRNRelationship*>(o))
                    o->NameTemplate = e.SavedText;
                else
                    o->SetName(e.SavedText);
                break;
            }
            case ueSchemaChanged:
                if (auto* o = dynamic_cast<TBRNDatabaseObject*>(dd.FindByID(e.ObjectID)))
                    o->SchemaName = e.SavedText;
                break;
            default:
                break;
            }
        }
    }
}

// Handles the entries that stand for whole diagrams and leaves those of drawn objects to
// undoControls, which needs the diagrams in place to find them by ID.
void TBRNUndoList::undoDiagrams(TBRNUndoAction& action, TBRNProject& project)
{
    for (const auto& entry : action.DiagramEntries) {
        const TBRNUndoObject& e = *entry;
        if (e.ObjectKind != okDiagram || e.ObjectID.isEmpty())
            continue;
        if (e.EntryType == ueAllDiagrams) {
            restoreAllDiagrams(e, project);
            continue;
        }
        TBRNDiagram* d = project.Diagrams->FindByID(e.DiagramID);
        switch (e.EntryType) {
        case ueAdded:
            if (d)
                d->Release();
            break;
        case ueChanged:
            if (d) {
                d->LoadFromText(e.SavedText);
                d->ApplyDisplaySettings();
            }
            break;
        case ueDeleted:
            // A diagram whose ID exists again is left alone, so that it does not appear twice.
            if (!d) {
                TBRNDiagram* added = project.Diagrams->AddDiagram();
                added->LoadFromText(e.SavedText);
            }
            break;
        default:
            break;
        }
    }
}

void TBRNUndoList::undoControls(TBRNUndoAction& action, TBRNProject& project)
{
    TBRNDataDictionary& dd = *DataDictionary;
    for (int kind : undo_ControlKindOrder) {
        for (auto it = action.DiagramEntries.rbegin(); it != action.DiagramEntries.rend(); ++it) {
            const TBRNUndoObject& e = **it;
            if (e.ObjectKind != kind || e.ObjectID.isEmpty())
                continue;
            // Looked up by ID for each entry, since undoDiagrams may have released or added
            // diagrams just before. Entries of a diagram that does not exist are skipped.
            TBRNDiagram* d = project.Diagrams->FindByID(e.DiagramID);
            if (!d)
                continue;
            TDGObject* o = d->FindObjectByID(e.ObjectID);
            switch (e.EntryType) {
            case ueAdded:
                if (o) {
                    o->Delete();
                    // Runs after each deletion, so the next entry finds the subdiagrams already in
                    // step with the main diagram.
                    project.Diagrams->SynchronizeWithMainDiagram(dd);
                }
                break;
            case ueChanged:
                if (o) {
                    o->ReadProperties(e.SavedText);
                    if (TDGControl* c = o->AsControl(); c && e.Position >= 0)
                        d->PlaceControlInOrder(c, e.Position);
                    o->Changed();
                }
                break;
            case ueDeleted: {
                // A drawn object bears the ID of its model object, so the one ID serves both
                // look-ups. Without the model object, which undoModel should have put back by now,
                // there is nothing to draw.
                TBRNNamedObject* model = dd.FindByID(e.ObjectID);
                if (!model)
                    break;
                TDGObject* control = project.Diagrams->AddControlForObject(model, d);
                if (!control)
                    break;
                {
                    TDGNotReady notReady(control);
                    control->ReadProperties(e.SavedText);
                }
                // Back to its place in the drawing order, in one step (the
                // controls that stood behind it stay in front of it, in order).
                if (TDGControl* restored = control->AsControl(); restored && e.Position >= 0)
                    d->PlaceControlInOrder(restored, e.Position);
                control->Changed();
                break;
            }
            case ueFill:
                if (o && o->AsControl())
                    o->AsControl()->SetBrush(e.Brush);
                break;
            case ueFont:
                if (o)
                    o->SetFont(e.Font);
                break;
            case ueLine:
                if (o) {
                    if (TDGConnector* k = o->AsConnector())
                        k->SetPen(e.Pen);
                    else
                        o->SetPen(e.Pen);
                }
                break;
            case ueAttributeColors:
                if (auto* control = dynamic_cast<TDGEntityControl*>(o)) {
                    // Colours given since the recording must go first, as the saved text names
                    // only the attributes that had one then.
                    control->ClearAttributeColors();
                    int pos = 1;
                    QString element;
                    while (FindXMLTagValue(QStringLiteral("ATTRC"), pos, e.SavedText, element)) {
                        bool ok = false;
                        const qint32 color = ReadXMLTag(QStringLiteral("COLOR"), element).trimmed().toInt(&ok);
                        // A colour that does not read as a number leaves that attribute
                        // uncoloured, and the others are still restored.
                        if (ok)
                            control->SetAttributeColorOf(ReadXMLTag(QStringLiteral("ATTRID"), element), TColor(color));
                    }
                    control->Changed();
                }
                break;
            case ueMoved:
                if (o) {
                    if (o->AsConnector()) {
                        o->ReadProperties(e.SavedText);
                    } else if (TDGControl* c = o->AsControl()) {
                        // Position fields are set directly, so Changed is called below to announce
                        // the move.
                        c->Left = e.Left;
                        c->Top = e.Top;
                    }
                    o->Changed();
                    d->Selection.Clear();
                }
                break;
            default:
                break;
            }
        }
    }
}

void TBRNUndoList::Undo(TBRNProject* project)
{
    // An open action is not undone: it has to be ended or cancelled first. The dictionary is
    // tested here because the undo steps use it without a test.
    if (Recording || m_items.empty() || !DataDictionary || !project)
        return;
    // Putting objects back must not be heard as adding or changing them: the
    // listeners would name them anew or record the undoing itself.
    const TEventMute added = DataDictionary->OnObjectAdded.Mute();
    const TEventMute beforeChange = DataDictionary->OnBeforeObjectChange.Mute();
    TBRNUndoAction* action = m_items.front().get();
    {
        // An object read back announces a change for each of its parts;
        // its drawn objects follow once, when all is back.
        TEventMute changes = DataDictionary->OnObjectChange.Mute();
        undoModel(*action);
        // The mute must end before the loop below, whose DoChange calls would otherwise go
        // unheard.
        changes.End();
        // The model stands still from here on: the tables' relationships
        // are looked up once for all the drawn tables that follow.
        const TDGRelationsScope relations(DataDictionary);
        // Several entries may concern one object; the set sees to it that each ID is announced a
        // single time.
        QSet<QString> announced;
        for (const auto& e : action->ModelEntries) {
            if (e->EntryType == ueAdded)
                continue;
            // The owner is announced too: a renamed constraint is reached through its table or
            // relationship, and it is that object which the diagrams draw.
            for (const QString& id : {e->ObjectID, e->OwnerID}) {
                if (id.isEmpty() || announced.contains(id))
                    continue;
                announced.insert(id);
                if (TBRNNamedObject* o = DataDictionary->FindByID(id))
                    o->DoChange();
            }
        }
        undoDiagrams(*action, *project);
        undoControls(*action, *project);
    }
    // The action leaves the list only after all steps succeeded, so an exception above keeps it
    // there. Holding it in a local keeps it alive until OnUndone has returned, while the listener
    // already sees the shortened list.
    std::unique_ptr<TBRNUndoAction> done = std::move(m_items.front());
    m_items.erase(m_items.begin());
    if (OnUndone)
        OnUndone(this);
}
