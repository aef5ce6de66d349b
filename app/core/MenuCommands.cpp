/*
 * Runs the main window's menu commands against the active project and its active diagram, both
 * fetched anew for each command. A command usually collects input through a hook or an opener from
 * the dialog table, stops quietly when that is unset or cancelled, and only then changes the model
 * or the diagrams. Filter and label selections share one path: the diagram's objects are gathered,
 * narrowed by SelectRelatedObjects, and handed back to the diagram as a ready list. Pick lists
 * work on names, which are turned into IDs before anything is edited or deleted. Commands that
 * record undo open their action after the input is confirmed and drop it when nothing came of it.
 */
#include "app/core/MenuCommands.h"

#include <QSet>

#include "app/core/AppDialogs.h"
#include "app/core/ObjectCommands.h"
#include "diagram/core/DGConnector.h"
#include "diagram/core/zDiagram.h"
#include "foundation/BRNException.h"
#include "foundation/Services.h"
#include "foundation/zSettingsList.h"
#include "model/zLabel.h"
#include "model/DataDictionaryHelpers.h"
#include "model/ObjectKinds.h"
#include "model/zDataDictionary.h"
#include "model/zDatabaseObject.h"
#include "model/zEntity.h"
#include "model/zRelationship.h"
#include "project/BRNDiagrams.h"
#include "project/BRNProject.h"
#include "project/BRNUndo.h"

#include <QSet>

#include <vector>

// Raises instead of returning null, so the commands can use the reference without a check of their
// own.
TBRNProject& TMenuCommands::project() const
{
    TBRNProject* p = m_host.ActiveProject();
    if (!p)
        throw EBRNException(QStringLiteral("No project is open."));
    return *p;
}

// Goes through project() first, so with no project open the user gets the project message and not
// the diagram one.
TBRNDiagram& TMenuCommands::activeDiagram() const
{
    TBRNDiagram* d = project().GetActiveDiagram();
    if (!d)
        throw EBRNException(QStringLiteral("No diagram is active."));
    return *d;
}

// --- Select and highlight -----------------------------------------------------------

void TMenuCommands::SelectRelated(int criterion)
{
    // The last argument asks for the current selection to be cleared first; byFilter passes the
    // user's answer in the same place.
    activeDiagram().SelectObjects(criterion, QString(), 0, QString(), {}, true);
}

void TMenuCommands::HighlightRelated(int criterion)
{
    activeDiagram().HighlightObjects(criterion, QString(), 0, QString(), {}, true, true);
}

void TMenuCommands::SelectAll()
{
    // Walks the controls only; connectors are not visited. Controls already selected are skipped,
    // so the existing selection is extended, not rebuilt.
    TBRNDiagram& d = activeDiagram();
    for (int i = 0; i < d.ControlCount(); ++i)
        if (!d.Selection.Contains(d.GetControl(i)))
            d.SelectObject(d.GetControl(i), false);
}

bool TMenuCommands::AskClearSelection(TBRNDiagram& diagram)
{
    // With nothing selected there is nothing to ask, and false means the callers clear nothing.
    if (diagram.Selection.Count() == 0)
        return false;
    // 6 is the answer for the Yes button, which carries the "Clear current selection" caption; any
    // other answer leaves the selection alone.
    return m_host.AskButtons(QStringLiteral("mbYes,mbNo"),
                             QStringLiteral("+&Clear current selection,&Leave current selection"),
                             QStringLiteral("One or more objects are selected in the diagram now. Clear this current "
                                            "selection or leave current selection?")) == 6;
}

QList<TBRNNamedObject*> TMenuCommands::ObjectsPassingFilter(TBRNDiagram& diagram, const QString& include,
                                                            const QString& exclude)
{
    // The diagram fills a std::vector while SelectRelatedObjects works on a TBRNObjectList, so the
    // objects are copied over, leaving null entries out.
    std::vector<TBRNNamedObject*> all;
    diagram.GetObjects(all);
    TBRNObjectList universe;
    for (TBRNNamedObject* m : all)
        if (m)
            universe.push_back(m);
    TBRNObjectList result;
    // Criterion 4 searches the whole universe by name, so the list of starting objects stays
    // empty. Mind the argument order at the end: labels, then exclude, then include, the reverse
    // of this method's own parameters.
    SelectRelatedObjects(TBRNObjectList(), universe, 4, false, result, QString(), exclude, include);
    return result;
}

QList<TBRNNamedObject*> TMenuCommands::ObjectsWithLabels(TBRNDiagram& diagram, const QString& labels)
{
    std::vector<TBRNNamedObject*> all;
    diagram.GetObjects(all);
    TBRNObjectList universe;
    for (TBRNNamedObject* m : all)
        if (m)
            universe.push_back(m);
    TBRNObjectList result;
    // Criterion 8 matches by label; the starting list and both name filters stay empty because
    // only the labels decide here.
    SelectRelatedObjects(TBRNObjectList(), universe, 8, false, result, labels, QString(), QString());
    return result;
}

QStringList TMenuCommands::ReadFilterHistory(const TBRNSettingsList& settings, const QString& key)
{
    // Nothing stored is no history; a stored empty filter is one empty entry.
    if (settings.IndexOf(key) < 0)
        return {};
    // The counterpart of WriteFilterHistory: "a|b" gives the entries "a" and "b", in stored order,
    // so the newest stays first.
    return settings.GetValue(key).split(QLatin1Char('|'));
}

void TMenuCommands::WriteFilterHistory(TBRNSettingsList& settings, const QString& key, const QStringList& history)
{
    // The bar is the separator, so an entry must not contain one itself: it would be read back as
    // two entries.
    settings.SetValue(key, history.join(QLatin1Char('|')));
}

// The shared body of selecting and highlighting. The flag picks the pair of history keys, whether
// the clear question is asked, and which diagram call receives the result.
void TMenuCommands::byFilter(bool select)
{
    // Project and diagram are fetched before the dialog opens, so a missing one raises before the
    // user has typed anything.
    TBRNProject& p = project();
    TBRNDiagram& d = activeDiagram();
    TBRNSettingsList& stored = p.ProjectSettings->StoredFilters;
    const QString includeKey = QString::fromLatin1(select ? SelectIncludeFilterKey : HighlightIncludeFilterKey);
    const QString excludeKey = QString::fromLatin1(select ? SelectExcludeFilterKey : HighlightExcludeFilterKey);
    QStringList include = ReadFilterHistory(stored, includeKey);
    QStringList exclude = ReadFilterHistory(stored, excludeKey);
    // An unset hook counts as a cancelled dialog; the stored histories are then left untouched.
    if (!DefineFilter || !DefineFilter(include, exclude))
        return;
    // The short circuit keeps the question away from highlighting, which has no use for the
    // answer.
    const bool clear = select && AskClearSelection(d);
    // Stored before the search, so a confirmed filter stays in the history even when no object
    // passes it.
    WriteFilterHistory(stored, includeKey, include);
    WriteFilterHistory(stored, excludeKey, exclude);
    // The dialog puts the chosen filter first, so entry 0 is the one to apply. value(0) gives an
    // empty string for an empty list, which means no restriction, where at(0) would fail.
    const QList<TBRNNamedObject*> found = ObjectsPassingFilter(d, include.value(0), exclude.value(0));
    const std::vector<TBRNNamedObject*> objects(found.begin(), found.end());
    // Criterion 7 takes the objects from the list passed in instead of working them out from the
    // selection.
    if (select)
        d.SelectObjects(7, QString(), 0, QString(), objects, clear);
    else
        d.HighlightObjects(7, QString(), 0, QString(), objects, true, true);
}

void TMenuCommands::SelectUsingFilter() { byFilter(true); }
void TMenuCommands::HighlightUsingFilter() { byFilter(false); }

void TMenuCommands::SelectByLabels()
{
    // Fetched first so that a missing diagram raises before the label dialog is shown.
    TBRNDiagram& d = activeDiagram();
    QStringList labels;
    // The label list is only offered for choosing; an unset opener or a cancelled dialog leaves
    // the selection as it was.
    if (!AppDialogs().ShowSelectLabels ||
        !AppDialogs().ShowSelectLabels(*project().Labels, labels, QStringLiteral("Please select the labels to search for.")))
        return;
    // Asked only after the labels are confirmed, so cancelling the dialog never leads to the
    // question.
    const bool clear = AskClearSelection(d);
    // Looked up here rather than by the diagram's criterion 8, which asks for
    // a selection first: labelled objects are found with nothing selected too.
    const QList<TBRNNamedObject*> found = ObjectsWithLabels(d, labels.join(QLatin1Char(',')));
    const std::vector<TBRNNamedObject*> objects(found.begin(), found.end());
    d.SelectObjects(7, QString(), 0, QString(), objects, clear);
}

// --- Pick lists -----------------------------------------------------------------------

QStringList TMenuCommands::ObjectNames(int kind) const
{
    QStringList names;
    TBRNProject& p = project();
    // Diagrams are not dictionary objects, so their names come from the project's diagram list.
    if (kind == okDiagram) {
        p.Diagrams->GetDiagramNames(names);
        return names;
    }
    // A kind other than entity or relationship leaves this list empty, and the result is then an
    // empty list, not an error.
    QList<TBRNNamedObject*> list;
    if (kind == okEntity)
        p.DataDictionary->GetEntities(list);
    else if (kind == okRelationship)
        p.DataDictionary->GetRelationships(list);
    names.reserve(list.size());
    for (TBRNNamedObject* o : std::as_const(list))
        names << o->GetName();
    return names;
}

TBRNNamedObject* TMenuCommands::FindObjectByName(int kind, const QString& name) const
{
    QList<TBRNNamedObject*> list;
    TBRNProject& p = project();
    if (kind == okEntity)
        p.DataDictionary->GetEntities(list);
    else if (kind == okRelationship)
        p.DataDictionary->GetRelationships(list);
    // The comparison is exact, including case, and the first match in dictionary order wins when
    // names repeat.
    for (TBRNNamedObject* o : std::as_const(list))
        if (o->GetName() == name)
            return o;
    return nullptr;
}

TBRNDiagram* TMenuCommands::FindDiagramByName(const QString& name) const
{
    // Exact comparison again; the first diagram in list order with this name is returned.
    for (TBRNDiagram* d : project().Diagrams->Items())
        if (d->Name() == name)
            return d;
    return nullptr;
}

QString TMenuCommands::PickObjectID(int kind, const QString& caption, const QString& preselected,
                                    const QString& helpTopic)
{
    // An unset hook, a cancelled list and a name that no longer resolves all give the same empty
    // ID, so callers need only one check.
    if (!PickFromList)
        return QString();
    const QString name = PickFromList(ObjectNames(kind), caption, helpTopic, preselected);
    if (name.isEmpty())
        return QString();
    // Diagrams are looked up in their own list because FindObjectByName covers entities and
    // relationships only.
    if (kind == okDiagram) {
        TBRNDiagram* d = FindDiagramByName(name);
        return d ? d->DiagramID : QString();
    }
    TBRNNamedObject* o = FindObjectByName(kind, name);
    return o ? o->ID : QString();
}

TBRNNamedObject* TMenuCommands::PickAndEditObject(int kind)
{
    // The ID is kept rather than a pointer, because it can still be looked up after the editor has
    // run.
    const QString id =
        PickObjectID(kind, QStringLiteral("Available ") + ObjectKindPluralName(kind), QString());
    if (id.isEmpty())
        return nullptr;
    TBRNProject& p = project();
    TBRNNamedObject* object = p.DataDictionary->FindByID(id);
    if (!object)
        return nullptr;
    // The editor's result is not used: the object is returned after a cancelled edit too, and null
    // means nothing was picked or it no longer exists.
    m_commands.EditObject(object, 0);
    // The editor may have deleted it; it is looked up again.
    object = p.DataDictionary->FindByID(id);
    if (object && kind == okEntity) {
        if (SelectInBrowser)
            SelectInBrowser(object);
        // A project without an active diagram is allowed here, hence the direct call and not
        // activeDiagram(), which would raise.
        if (TBRNDiagram* d = p.GetActiveDiagram()) {
            d->Selection.Clear();
            d->SelectObjectByID(id);
        }
    }
    return object;
}

bool TMenuCommands::PickAndDeleteObject(int kind, const QString& preselected, const QString& helpTopic,
                                        const QString& caption)
{
    const QString id = PickObjectID(
        kind, QStringLiteral("Select ") + ObjectKindDisplayName(kind) + QStringLiteral(" to delete"), preselected,
        helpTopic);
    if (id.isEmpty())
        return false;
    TBRNProject& p = project();
    // Opened only after an object was picked, so a cancelled pick list never starts an action.
    TUndoActionScope action(m_host.UndoList(), caption);
    bool deleted = false;
    // Declared after the action and therefore destroyed before it: Drop() runs while the scope is
    // still alive, also when the deletion raises. It holds a reference to the flag, so it sees the
    // value at the end and not the initial false.
    struct TDropUnlessDeleted {
        TUndoActionScope& action;
        const bool& deleted;
        ~TDropUnlessDeleted()
        {
            if (!deleted)
                action.Drop();
        }
    } dropUnlessDeleted{action, deleted};
    if (kind == okDiagram)
        deleted = m_commands.DeleteDiagram(p.Diagrams->FindByID(id), true);
    else
        deleted = m_commands.DeleteObject(p.DataDictionary->FindByID(id), true);
    // The action is still open at this point; it closes when the function returns.
    if (deleted)
        m_host.RefreshBrowsers();
    return deleted;
}

// --- Diagrams ---------------------------------------------------------------------------

TBRNDiagram* TMenuCommands::NewDiagramFromSelection()
{
    // Without an active diagram this returns null, unlike the commands that use activeDiagram()
    // and raise. The check comes before the undo scope, so no action is started for it.
    TBRNProject& p = project();
    TBRNDiagram* source = p.GetActiveDiagram();
    if (!source)
        return nullptr;
    TUndoActionScope action(m_host.UndoList(), QStringLiteral("add diagram from selection"));
    TBRNDiagram* diagram = p.Diagrams->AddDiagram();
    if (TBRNUndoList* undo = m_host.UndoList())
        undo->RecordAdd(diagram);
    // The source was fetched before the new diagram was added, and the copy runs before the active
    // diagram is switched, so the selection read is the one the user made.
    CopySelectionToDiagram(*p.Diagrams, *p.DataDictionary, source, diagram);
    MoveObjectsToOrigin(*diagram);
    p.Diagrams->SetActiveDiagram(diagram);
    m_host.ActiveDiagramChanged();
    m_host.RefreshBrowsers();
    return diagram;
}

bool TMenuCommands::SelectDiagramFromList()
{
    if (!PickFromList)
        return false;
    TBRNProject& p = project();
    QStringList names;
    p.Diagrams->GetDiagramNames(names);
    const QString name = PickFromList(names, QStringLiteral("Select a diagram"), QString(), QString());
    // A cancelled list and a name without a diagram end the same way, with the active diagram
    // unchanged.
    TBRNDiagram* d = name.isEmpty() ? nullptr : FindDiagramByName(name);
    if (!d)
        return false;
    p.Diagrams->SetActiveDiagram(d);
    m_host.ActiveDiagramChanged();
    return true;
}

void TMenuCommands::MoveObjectsToOrigin(TBRNDiagram& diagram)
{
    // The selection is cleared even when nothing has to be moved afterwards.
    diagram.Selection.Clear();
    if (diagram.ControlCount() == 0 && diagram.ConnectorCount() == 0)
        return;
    // The offset that brings the used area's top left corner to 10, 10. With the leftmost object
    // at 250 and the topmost at -40, dx is -240 and dy is 50.
    const int dx = 10 - diagram.GetObjectsLeft(false);
    const int dy = 10 - diagram.GetObjectsTop(false);
    if (dx == 0 && dy == 0)
        return;
    // All controls are put in one list and moved in a single call, so they keep their positions
    // relative to each other.
    TDGControlsList all(&diagram);
    for (int i = 0; i < diagram.ControlCount(); ++i)
        all.Items.push_back(diagram.GetControl(i));
    // Moves the controls and the points of the connectors between them.
    all.MoveBy(dx, dy);
}

// --- Model ------------------------------------------------------------------------------

TBRNRelationship* TMenuCommands::AddRelationshipByDialog()
{
    TBRNProject& p = project();
    TBRNDiagram& d = activeDiagram();
    TBRNEntity* parent = nullptr;
    TBRNEntity* child = nullptr;
    // An unset opener, a cancelled dialog and a missing parent or child all end here, before any
    // undo action exists.
    if (!AppDialogs().ShowNewRelationship || !AppDialogs().ShowNewRelationship(parent, child) || !parent || !child)
        return nullptr;
    // The connection is made between controls, so both entities need one on the active diagram;
    // being in the model is not enough.
    TDGObject* source = d.FindObjectByID(parent->ID);
    TDGObject* target = d.FindObjectByID(child->ID);
    if (!source || !target || !source->AsControl() || !target->AsControl())
        throw EBRNException(QStringLiteral("Both entities must be on the active diagram."));
    TBRNUndoList* undo = m_host.UndoList();
    TBRNRelationship* relationship = nullptr;
    {
        // The inner block closes this action before the editor opens. Only then is it a finished
        // entry in the history that can be read below.
        TUndoActionScope action(undo, QStringLiteral("add relationship"));
        relationship = m_commands.CreateRelationship(rtNonIdentifying, source->AsControl(), target->AsControl());
        if (!relationship)
            action.Drop();
    }
    if (!relationship)
        return nullptr;
    // Index 0 is the newest action, here the addition just closed. It stays null without an undo
    // list or with an empty history, and the later undo steps are then skipped.
    TBRNUndoAction* added = undo && undo->Count() > 0 ? undo->GetAction(0) : nullptr;
    // Without its editor the new relationship stays as created.
    if (AppDialogs().EditRelationship && !m_commands.EditObject(relationship, 0)) {
        // The editor was cancelled: the relationship leaves the model first, and only then are the
        // relationships refreshed and the diagrams brought in line with the dictionary.
        p.DataDictionary->Delete(relationship);
        p.DataDictionary->RefreshRelationships();
        p.Diagrams->SynchronizeWithMainDiagram(*p.DataDictionary);
        // The action is removed only while it is still the newest one, so no other action is
        // deleted in its place.
        if (added && undo->Count() > 0 && undo->GetAction(0) == added)
            undo->DeleteAction(added);
        m_host.RefreshBrowsers();
        return nullptr;
    }
    // The editor's own action joins the addition: one action to undo, its
    // steps after those of the addition (undone first).
    if (added && undo->Count() > 1 && undo->GetAction(1) == added) {
        // The history now reads edit at 0 and addition at 1. The edit's entries are moved to the
        // end of the addition's, and the emptied edit action is deleted, which leaves the addition
        // as the newest.
        TBRNUndoAction* edit = undo->GetAction(0);
        for (auto& entry : edit->ModelEntries)
            added->ModelEntries.push_back(std::move(entry));
        for (auto& entry : edit->DiagramEntries)
            added->DiagramEntries.push_back(std::move(entry));
        undo->DeleteAction(edit);
    }
    m_host.RefreshBrowsers();
    return relationship;
}

void TMenuCommands::AddOrDeleteLabelsOfSelection(bool add)
{
    TBRNDiagram& d = activeDiagram();
    std::vector<TBRNNamedObject*> objects;
    d.GetSelectedModelObjects(objects, true);
    // Raised before the dialog, so the user does not choose labels that have nothing to go on.
    if (objects.empty())
        throw EBRNException(QStringLiteral("At least one object must be selected in the diagram."));
    QStringList labels;
    const QString prompt = add ? QStringLiteral("Please select the labels you want to add to the selected objects.")
                               : QStringLiteral("Please select the labels you want to delete from the selected objects.");
    if (!AppDialogs().ShowSelectLabels || !AppDialogs().ShowSelectLabels(*project().Labels, labels, prompt))
        return;
    // Every chosen label is applied to every selected object: 2 labels and 3 objects make 6 calls.
    for (const QString& label : std::as_const(labels))
        for (TBRNNamedObject* o : objects) {
            if (add)
                o->AddLabel(label);
            else
                o->RemoveLabel(label);
        }
    RefreshDiagramControls(&d);
    m_host.RefreshBrowsers();
}

void TMenuCommands::UpdateKeyIndexes()
{
    TBRNProject& p = project();
    if (!AppDialogs().ShowUpdateKeyIndexes)
        return;
    // Starting values for the dialog, which takes them by reference and writes the user's choice
    // back.
    bool pk = true, fk = true, ak = true;
    // Mode 0 updates and keeps the existing index names, 2 only deletes, and any other value
    // updates without keeping names.
    int mode = 0;
    if (!AppDialogs().ShowUpdateKeyIndexes(&p, pk, fk, ak, mode))
        return;
    if (!AskYesNo(mode == 2 ? QStringLiteral("This option will delete indexes on keys. Do you want to continue?")
                            : QStringLiteral("This option will delete and create indexes on keys when necessary. Do "
                                             "you want to continue?")))
        return;
    TBRNSettingsList& templates = p.GetNameTemplates();
    // The templates are read once up front and used for all entities; the delete mode does not
    // need them.
    const QString fkTemplate = templates.GetValue(QStringLiteral("FKINDEXNAMETEMPLATE"));
    const QString akTemplate = templates.GetValue(QStringLiteral("AKINDEXNAMETEMPLATE"));
    const QString pkTemplate = templates.GetValue(QStringLiteral("PKINDEXNAMETEMPLATE"));
    int added = 0, deleted = 0, updated = 0;
    {
        // One undo action: each entity is recorded before its indexes change
        // (the delete mode removes indexes, which must come back on undo).
        TBRNUndoList* undo = m_host.UndoList();
        TUndoActionScope action(undo, QStringLiteral("update indexes on keys"));
        // Hides the progress window when the block is left, also by an exception, and so before
        // the closing notice is shown.
        struct TProgress {
            TProgress() { UserServices().ShowProgress(QStringLiteral("Updating indexes on keys."), 0); }
            ~TProgress() { UserServices().HideProgress(); }
        } progress;
        QList<TBRNNamedObject*> entities;
        p.DataDictionary->GetEntities(entities);
        const bool keepNames = mode == 0;
        for (TBRNNamedObject* o : std::as_const(entities)) {
            // The static cast relies on GetEntities delivering nothing but TBRNEntity objects.
            auto* entity = static_cast<TBRNEntity*>(o);
            // The counters run over all entities, so the sum before each one is remembered. If it
            // was 3 and this entity gains one index and loses another, it becomes 5, and the
            // entity is reported as changed.
            const int before = added + deleted + updated;
            if (undo && undo->Recording)
                undo->RecordChange(entity);
            // The delete functions return their count, which is added here, while the update
            // functions raise the three counters through references.
            if (mode == 2) {
                if (fk)
                    deleted += DeleteForeignKeyIndexes(entity);
                if (ak)
                    deleted += DeleteAlternateKeyIndexes(entity);
                if (pk)
                    deleted += DeletePrimaryKeyIndexes(entity);
            } else {
                if (fk)
                    UpdateForeignKeyIndexes(entity, added, deleted, fkTemplate, keepNames, updated);
                if (ak)
                    UpdateAlternateKeyIndexes(entity, added, deleted, akTemplate, keepNames, updated);
                if (pk)
                    UpdatePrimaryKeyIndex(entity, added, deleted, pkTemplate, keepNames, updated);
            }
            if (added + deleted + updated != before)
                entity->DoChange();
        }
        // Every entity was recorded beforehand, so without this a run that changed nothing would
        // leave an action behind.
        if (added + deleted + updated == 0)
            action.Drop();
    }
    m_host.RefreshBrowsers();
    if (mode == 2)
        ShowInfoMessage(QStringLiteral("Indexes on keys have been updated: %1 indexes deleted.").arg(deleted));
    else
        ShowInfoMessage(QStringLiteral("Indexes on keys have been updated: %1 indexes added, %2 indexes deleted and "
                                       "%3 indexes updated.")
                            .arg(added)
                            .arg(deleted)
                            .arg(updated));
}

void TMenuCommands::SmartRelationshipFinder()
{
    TBRNProject& p = project();
    if (!AppDialogs().CreateSmartRelationshipFinder)
        return;
    std::unique_ptr<TSmartRelationshipFinder> finder =
        AppDialogs().CreateSmartRelationshipFinder(p.DataDictionary.get());
    if (!finder)
        return;
    int found = 0;
    {
        // Limits the progress window to the collecting; it must be gone before the notice or the
        // finder's own window appears.
        struct TProgress {
            TProgress() { UserServices().ShowProgress(QStringLiteral("Collecting potential new relationships. Please wait."), 0); }
            ~TProgress() { UserServices().HideProgress(); }
        } progress;
        found = finder->CollectProposals();
    }
    if (found == 0) {
        ShowInfoMessage(QStringLiteral("Smart Relationship Finder did not find \"new\" potential relationships."));
        return;
    }
    // Closing the window with Cancel adds nothing.
    if (!finder->ShowModal())
        return;
    // The relationships added, and the objects put on the main diagram
    // with them, are one undo action.
    TBRNUndoList* undo = m_host.UndoList();
    // False without an undo list and also while an action is already being recorded. In that case
    // this method opens no action, records no additions and closes nothing.
    const bool recording = undo && !undo->Recording;
    // The finder does not hand back what it added, so the new objects are found by comparison: 12
    // items before and 15 after make 3 recorded additions. The snapshot has to be taken before
    // AddTickedRelationships.
    const QList<TBRNNamedObject*> existing = p.DataDictionary->Items();
    const QSet<TBRNNamedObject*> before(existing.cbegin(), existing.cend());
    if (recording)
        undo->BeginAction();
    int added = 0;
    QStringList ids;
    try {
        finder->AddTickedRelationships();
        for (TBRNNamedObject* object : p.DataDictionary->Items())
            if (!before.contains(object)) {
                ++added;
                if (recording)
                    undo->RecordAdd(object);
            }
        // Runs after the relationships were added; the IDs of the objects placed come back in ids,
        // and their controls are recorded in the same action.
        TBRNDiagram* main = p.Diagrams->GetMainDiagram();
        p.AddUnplacedObjectsToDiagram(main, ids);
        if (recording && main)
            for (const QString& id : std::as_const(ids))
                if (TDGObject* control = main->FindObjectByID(id))
                    undo->RecordAdd(control);
    } catch (...) {
        // The action is closed and kept with what was recorded so far, so that these additions can
        // still be undone, and then the error goes on to the caller.
        if (recording)
            undo->EndAction(QStringLiteral("add relationships"), true);
        m_host.RefreshBrowsers();
        throw;
    }
    // Kept also when no relationship was added but objects were placed on the main diagram, since
    // that too is a change to undo.
    if (recording)
        undo->EndAction(QStringLiteral("add relationships"), added > 0 || !ids.isEmpty());
    m_host.RefreshBrowsers();
}

// Names are appended in the order met, and those already in the list stay. Objects with the
// schemas dbo, dbo, an empty one and sales add dbo and sales. The comparison is case-sensitive, so
// dbo and DBO count as two.
void TMenuCommands::CollectSchemaNames(const QList<TBRNNamedObject*>& objects, QStringList& names)
{
    for (TBRNNamedObject* o : objects) {
        // Objects that are not database objects have no schema and are skipped; the cast also
        // turns a null entry into null, so it is passed over as well.
        const auto* db = dynamic_cast<const TBRNDatabaseObject*>(o);
        if (db && !db->SchemaName.isEmpty() && !names.contains(db->SchemaName))
            names << db->SchemaName;
    }
}
