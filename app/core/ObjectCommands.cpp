/*
 * Carries out the user's commands on model objects and their drawn controls: editing, creating,
 * connecting, deleting, dropping, zooming and recording for undo. Dialogs come from AppDialogs,
 * while the undo list, the browsers and the button questions come from the host. A change to the
 * model is recorded in an undo action, then the relationships are refreshed, the user is asked
 * about those left without pairs, and controls and browsers are redrawn. LastPress is kept in
 * zoomed surface pixels and has to pass through unzoomed before it places an object. Tool decides
 * what InsertClick and Connect make.
 */
#include "app/core/ObjectCommands.h"

#include "app/core/AppDialogs.h"
#include "app/core/AppOptions.h"
#include "diagram/core/DGEntityControl.h"
#include "diagram/core/DGRelationshipConnector.h"
#include "diagram/core/DGSmallControls.h"
#include "diagram/core/DGMath.h"
#include "diagram/core/zDiagram.h"
#include "foundation/BRNException.h"
#include "foundation/Services.h"
#include "model/ObjectKinds.h"
#include "model/ProgramOptions.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zPackages.h"
#include "model/zRelationship.h"
#include "model/zSubCategory.h"
#include "model/zSubCategoryConnection.h"
#include "model/zTextArea.h"
#include "project/BRNProject.h"
#include "project/BRNUndo.h"

#include <algorithm>
#include <cfenv>
#include <cmath>

namespace {

// The answers of the host's AskButtons for mbYes and mbNo. Their meaning depends on the captions
// given with each question, not on a plain yes or no.
constexpr int kYes = 6;
constexpr int kNo = 7;

// Value x 100 / zoom, the division rounded.
int objcmd_Unzoom(int value, int zoom)
{
    // A zoom of zero or less would divide by zero or flip the sign, so the value is returned as it
    // is.
    if (zoom <= 0)
        return value;
    // The product is formed in 64 bits because a large coordinate times 100 can exceed an int.
    // Halves round away from zero on both sides: 101 at zoom 200 gives (10100 + 100) / 200 = 51,
    // and -101 gives -51.
    const long long n = static_cast<long long>(value) * 100;
    return int(n >= 0 ? (n + zoom / 2) / zoom : -((-n + zoom / 2) / zoom));
}

// Ends the browsers' bulk update however the scope is left.
class TBrowserUpdate {
public:
    explicit TBrowserUpdate(TObjectCommandsHost& host) : m_host(host) { m_host.BeginBrowserUpdate(); }
    ~TBrowserUpdate() { m_host.EndBrowserUpdate(); }
    // A copy would call EndBrowserUpdate a second time for a single BeginBrowserUpdate.
    TBrowserUpdate(const TBrowserUpdate&) = delete;
    TBrowserUpdate& operator=(const TBrowserUpdate&) = delete;

private:
    TObjectCommandsHost& m_host;
};

QString objcmd_Escape(const QString& text) { return text.toHtmlEscaped(); }

QString objcmd_Link(const QString& name)
{
    // The escaped name serves both as link target and as visible text. Escaping also replaces
    // double quotes, so a quote in a name does not end the HREF attribute. OpenObjectLink takes
    // links of this form.
    const QString escaped = objcmd_Escape(name);
    return QStringLiteral("<A HREF=\"OBJECT:") + escaped + QStringLiteral("\">") + escaped + QStringLiteral("</A>");
}

bool objcmd_IsEntityControl(const TDGControl* control)
{
    return dynamic_cast<const TDGEntityControl*>(control) != nullptr;
}

bool objcmd_IsSubCategoryControl(const TDGControl* control)
{
    return dynamic_cast<const TDGSubCategoryControl*>(control) != nullptr;
}

} // namespace

// ---------------------------------------------------------------------------
// Undo scope

TUndoActionScope::TUndoActionScope(TBRNUndoList* list, const QString& caption) : m_list(list), m_caption(caption)
{
    // Without an undo list the scope does nothing, so callers can open one without testing the
    // pointer.
    if (m_list)
        m_list->BeginAction();
}

TUndoActionScope::~TUndoActionScope()
{
    // Runs on each way out of the scope, exceptions included. The caption is handed over only now,
    // which lets a caller set it after the scope has opened, as dropPackage does.
    if (m_list)
        m_list->EndAction(m_caption, m_commit);
}

// ---------------------------------------------------------------------------
// Parts

TBRNProject& TObjectCommands::project() const
{
    TBRNProject* p = m_host.ActiveProject();
    // Throwing here spares the callers of project, dictionary and activeDiagram a null test. Code
    // that must not throw, such as CanDrop, asks the host for the project directly.
    if (!p)
        throw EBRNException(QStringLiteral("No project is open."));
    return *p;
}

TBRNDataDictionary& TObjectCommands::dictionary() const { return *project().DataDictionary; }

TBRNDiagram& TObjectCommands::activeDiagram() const
{
    TBRNDiagram* d = project().GetActiveDiagram();
    if (!d)
        throw EBRNException(QStringLiteral("No diagram is active."));
    return *d;
}

// Turns surface pixels into diagram coordinates with the active diagram's zoom, and throws when no
// diagram is active. A press at (300, 150) with zoom 150 becomes (200, 100).
TPoint TObjectCommands::unzoomed(TPoint p) const
{
    const int zoom = activeDiagram().Zoom();
    return TPoint{objcmd_Unzoom(p.X, zoom), objcmd_Unzoom(p.Y, zoom)};
}

// ---------------------------------------------------------------------------
// Editors

int TObjectCommands::openEditor(TBRNNamedObject* object, int page, int addKind)
{
    // The result has three values: 1 when the edit was accepted, 0 when it was cancelled or the
    // kind has no editor, and -1 when the dialog for it is not installed. AddObjectOfKind relies
    // on the difference between 0 and -1.
    const TAppDialogs& dialogs = AppDialogs();
    TBrowserUpdate bulk(m_host);
    TBRNEntity* entity = dynamic_cast<TBRNEntity*>(object);
    if (!entity && object->Kind != okRelationship) {
        // A part of a table: the table that owns it (a column constraint's
        // column's table).
        TBRNPersistent* owner = object->Owner;
        // Climbs owner by owner until a table is met. An owner that is not a named object ends the
        // climb, as it offers no further owner to follow.
        while (owner && !entity) {
            entity = dynamic_cast<TBRNEntity*>(owner);
            auto* named = dynamic_cast<TBRNNamedObject*>(owner);
            owner = named ? named->Owner : nullptr;
        }
        // A foreign-key constraint belongs to its relationship.
        if (!entity)
            for (TBRNPersistent* o = object->Owner; o; o = dynamic_cast<TBRNNamedObject*>(o) ?
                                                          static_cast<TBRNNamedObject*>(o)->Owner : nullptr)
                if (auto* rel = dynamic_cast<TBRNRelationship*>(o)) {
                    // From here on the relationship stands in for the constraint, so the branch
                    // for relationships below opens its editor.
                    object = rel;
                    break;
                }
    }
    if (entity) {
        if (!dialogs.EditEntity)
            return -1;
        QList<TBRNEntity*> changed;
        // The dialog gets both the table and the object first asked for, so a part such as a
        // column stays known to it. The list of changed tables is used only after an accepted
        // edit.
        const bool ok = dialogs.EditEntity(entity, object, changed, addKind, page);
        if (ok)
            afterEntityEdit(changed);
        return ok ? 1 : 0;
    }
    if (auto* rel = dynamic_cast<TBRNRelationship*>(object)) {
        if (!dialogs.EditRelationship)
            return -1;
        TBRNUndoList* undo = m_host.UndoList();
        // The action opens and the three objects are recorded before the dialog runs, because the
        // dialog edits them directly. A cancel drops the action with these records.
        TUndoActionScope action(undo, QStringLiteral("edit relationship"));
        if (undo) {
            // The dialog's type, mandatory flag and pairs change the child's
            // columns and key (and the parent's, for a self-reference).
            undo->RecordChange(rel);
            undo->RecordChange(rel->GetChildEntity());
            undo->RecordChange(rel->GetParentEntity());
        }
        const bool ok = dialogs.EditRelationship(rel, page, false);
        if (!ok) {
            action.Drop();
            return 0;
        }
        // Still inside the action, so a relationship deleted on the user's answer is undone
        // together with the edit.
        dictionary().RefreshRelationships();
        AskDeleteOrphanRelationships();
        rel->DoChange();
        return 1;
    }
    // Stays empty when the dialog for the kind is not installed, which gives -1 further down. A
    // subcategory connection without a child object ends the same way.
    std::function<bool()> open;
    switch (object->Kind) {
    case okTextArea:
        if (dialogs.ShowTextAreaDialog)
            open = [&] { return dialogs.ShowTextAreaDialog(object); };
        break;
    case okGroupbox:
        if (dialogs.ShowGroupBoxDialog)
            open = [&] { return dialogs.ShowGroupBoxDialog(object); };
        break;
    case okSubCategory:
    case okSubCategoryConnection: {
        TBRNNamedObject* sub = object;
        if (auto* connection = dynamic_cast<TBRNSubCategoryConnection*>(object))
            sub = connection->GetChildObject();
        if (dialogs.EditSubCategory && sub)
            open = [&dialogs, sub] { return dialogs.EditSubCategory(sub); };
        break;
    }
    case okStamp:
        if (dialogs.EditStamp)
            open = [&] { return dialogs.EditStamp(object); };
        break;
    case okDomain:
    case okSequence:
    case okProcedure:
    case okView:
    case okLabel:
        if (dialogs.ShowObjectListEditor)
            open = [&] { return dialogs.ShowObjectListEditor(object->Kind, object->ID, false); };
        break;
    default:
        return 0;
    }
    if (!open)
        return -1;
    const bool ok = open();
    // The kinds edited in the shared list editor get no change notice here; only objects with a
    // dialog of their own do.
    if (ok && object->Kind != okDomain && object->Kind != okSequence && object->Kind != okProcedure &&
        object->Kind != okView && object->Kind != okLabel)
        object->DoChange();
    return ok ? 1 : 0;
}

void TObjectCommands::afterEntityEdit(const QList<TBRNEntity*>& changed)
{
    TBRNProject& p = project();
    // What the keys still carry over, and the relationships left without
    // pairs that the user deletes, belong to the edit of the last table.
    TBRNUndoList* undo = m_host.UndoList();
    const bool resumed = undo && undo->ResumeAction();
    try {
        p.DataDictionary->RefreshRelationships();
        AskDeleteOrphanRelationships();
    } catch (...) {
        // The action has to be closed before the exception goes on, or it would stay open for
        // whatever comes next. Its caption is read back from the newest action, index 0, so it
        // keeps its name.
        if (resumed)
            undo->EndAction(undo->GetAction(0)->Caption, true);
        throw;
    }
    if (resumed)
        undo->EndAction(undo->GetAction(0)->Caption, true);
    for (TBRNEntity* entity : changed) {
        // Membership is tested before the table is used, since a table the dialog reported may no
        // longer be in the dictionary.
        if (!p.DataDictionary->Contains(entity))
            continue;
        // The ID is taken off the list before the option is looked at, so a new table counts as
        // new for its first accepted edit only. Its controls are then told to update even with
        // AutoSizeEntities off.
        const bool isNew = m_newEntities.removeAll(entity->ID) > 0;
        if (AppOptions().AutoSizeEntities || isNew) {
            std::vector<TDGObject*> controls;
            p.Diagrams->GetControlsOfObject(entity->ID, controls);
            for (TDGObject* control : controls)
                control->Changed();
        }
        p.Diagrams->RefreshObjectControls(entity);
        entity->DoChange();
    }
    m_host.RefreshBrowsers();
}

bool TObjectCommands::EditObject(TBRNNamedObject* object, int page, int addKind)
{
    if (!object)
        return false;
    const int result = openEditor(object, page, addKind);
    // Only a missing dialog brings up a message. A cancelled edit and a kind without an editor
    // both return false quietly.
    if (result < 0) {
        ShowInfoMessage(DialogNotBuiltMessage(QStringLiteral("editor of ") +
                                              ObjectKindDisplayName(object->Kind).toLower() + QStringLiteral("s")));
        return false;
    }
    return result > 0;
}

bool TObjectCommands::EditDrawnObject(TDGObject* object)
{
    if (!object || !object->ModelObject())
        return false;
    // The object is looked up again by ID, so a control whose object is not in the dictionary
    // opens nothing.
    TBRNNamedObject* model = dictionary().FindByID(object->ModelObject()->ID);
    if (!model)
        return false;
    // Tables open on page 1, everything else on page 0. Connectors have no control behind
    // AsControl and so take page 0 too.
    const bool entityControl = object->AsControl() && objcmd_IsEntityControl(object->AsControl());
    return EditObject(model, entityControl ? 1 : 0);
}

// ---------------------------------------------------------------------------
// Creating

TBRNNamedObject* TObjectCommands::AddObjectOfKind(int kind, TBRNNamedObject* parent)
{
    // Kinds fall into three groups: objects placed on the diagram, objects kept in a list editor,
    // and parts of a table edited through their parent. Only the first group returns the new
    // object; the others return null even when the dialog added something.
    TBRNProject& p = project();
    TBRNUndoList* undo = m_host.UndoList();
    switch (kind) {
    case okEntity:
    case okTextArea:
    case okSubCategory:
    case okGroupbox:
    case okStamp: {
        TBRNDiagram& diagram = activeDiagram();
        const TPoint at = unzoomed(LastPress);
        TBRNNamedObjectClass cls = GetObjectKindClass(kind);
        TBRNNamedObject* object = nullptr;
        const QString caption = kind == okEntity  ? QStringLiteral("add entity")
                                : kind == okStamp ? QStringLiteral("add stamp")
                                                  : QStringLiteral("add ") + ObjectKindDisplayName(kind).toLower();
        {
            // This scope closes before the editor opens, so adding the object is a finished action
            // of its own. That lets a cancelled editor take back exactly this action below.
            TUndoActionScope action(undo, caption);
            object = p.AddNewObject(cls, &diagram, at.X, at.Y);
            if (!object) {
                action.Drop();
                return nullptr;
            }
            if (kind == okEntity) {
                static_cast<TBRNEntity*>(object)->SchemaName =
                    p.GetCommonSettings().GetValue(QStringLiteral("DefaultSchemaName"));
                // Remembered until afterEntityEdit sees the first accepted edit, or until the
                // cancel below removes it.
                m_newEntities << object->ID;
            }
            if (undo) {
                undo->RecordAdd(object);
                std::vector<TDGObject*> controls;
                p.Diagrams->GetControlsOfObject(object->ID, controls);
                for (TDGObject* control : controls)
                    undo->RecordAdd(control);
            }
        }
        if (kind == okStamp) {
            if (auto* stamp = dynamic_cast<TBRNStamp*>(object))
                stamp->Properties = TBRNStamp::DefaultRows();
            p.UpdateStamps();
            if (TDGObject* control = diagram.FindObjectByID(object->ID); control && control->AsControl()) {
                const TPoint centre = unzoomed(diagram.GetViewCenter());
                // A stamp does not stay at the point of the press. It is moved to the middle of
                // the visible part of the diagram, converted from surface pixels like a press,
                // with a starting size of 20 by 20.
                control->AsControl()->SetBounds(centre.X, centre.Y, 20, 20);
                control->Changed();
            }
        }
        // The newest action is the one just closed. Its pointer is kept to recognise it again
        // after the editor has run, which may have put other actions on the list.
        TBRNUndoAction* added = undo && undo->Count() > 0 ? undo->GetAction(0) : nullptr;
        const int edited = openEditor(object, kind == okEntity ? -1 : 0, 0);
        // Only 0 removes the object. With -1 no editor could be shown, and the object stays as it
        // was added.
        if (edited == 0) {
            // Cancelled: the object goes without a question, and its action with it.
            m_newEntities.removeAll(object->ID);
            {
                // Foreign-key propagation is switched off just for this delete; the inner block
                // ends the override before anything else runs.
                TBRNOptionOverride<bool> keep(KeyMigrationOptions().fkpropagateondelete, false);
                p.DataDictionary->Delete(object);
            }
            // The action is removed only while it is still the newest one. Without the comparison
            // a different action could be taken off the list.
            if (added && undo->Count() > 0 && undo->GetAction(0) == added)
                undo->DeleteAction(added);
            m_host.RefreshBrowsers();
            return nullptr;
        }
        m_host.RefreshBrowsers();
        return object;
    }
    case okDomain:
    case okSequence:
    case okProcedure:
    case okView:
    case okLabel:
        if (!AppDialogs().ShowObjectListEditor) {
            ShowInfoMessage(DialogNotBuiltMessage(QStringLiteral("list editor")));
            return nullptr;
        }
        AppDialogs().ShowObjectListEditor(kind, QString(), true);
        m_host.RefreshBrowsers();
        return nullptr;
    case okTrigger:
    case okIndex:
    case okAttribute:
    case okTableConstraint:
        // The parent's editor opens with the kind to add. Without a parent EditObject returns
        // false and nothing happens.
        EditObject(parent, 1, kind);
        return nullptr;
    default:
        return nullptr;
    }
}

TBRNNamedObject* TObjectCommands::CreateConnectionObject(int kind, int relationshipType, TDGControl* source,
                                                         TDGControl* target)
{
    // Makes the bare connection between the model objects of two controls. It neither records for
    // undo nor migrates keys; both are left to the callers, which have to record the child table
    // before they migrate.
    if (kind != okRelationship && kind != okSubCategoryConnection)
        return nullptr;
    if (!source || !target || !source->ModelObject() || !target->ModelObject())
        return nullptr;
    TBRNProject& p = project();
    TBRNNamedObject* object =
        p.AddNewObject(GetObjectKindClass(kind), &activeDiagram(), 0, 0, source->ModelObject()->ID,
                       target->ModelObject()->ID);
    // The type is set here so that it is in place before a caller migrates the parent's key.
    if (auto* rel = dynamic_cast<TBRNRelationship*>(object))
        rel->RelType = quint8(relationshipType);
    return object;
}

// Looks the connection's controls up through the project's diagrams, not just on the active one,
// and tells each that it has changed.
void TObjectCommands::refreshConnector(const TBRNNamedObject* connection)
{
    std::vector<TDGObject*> controls;
    project().Diagrams->GetControlsOfObject(connection->ID, controls);
    for (TDGObject* control : controls)
        control->Changed();
}

// Completes a relationship just created: refuses a cycle, records, migrates the key and redraws
// the child table. It opens no undo action and leaves the dictionary-wide refresh to its callers,
// so connectManyToMany can run it twice and refresh once.
void TObjectCommands::finishRelationship(TBRNRelationship* rel)
{
    TBRNUndoList* undo = m_host.UndoList();
    if (rel->HasIdentifyingCycle()) {
        // The relationship is already in the dictionary at this point, so it has to be deleted
        // before the exception leaves. Nothing has been recorded yet, so no undo entry refers to
        // it.
        dictionary().Delete(rel);
        throw EBRNException(QStringLiteral("Recursive relationship."));
    }
    if (undo) {
        undo->RecordAdd(rel);
        // The child is recorded before MigrateParentKey, which can add columns to it; recorded
        // later, its former state would be lost to undo.
        if (TBRNEntity* child = rel->ChildEntity())
            undo->RecordChange(child);
    }
    rel->MigrateParentKey();
    // The foreign-key constraint lists its columns at once (as a loaded model does).
    if (TBRNEntity* child = rel->ChildEntity()) {
        child->GetForeignKeyConstraints();
        project().Diagrams->RefreshObjectControls(child);
    }
    rel->DoChange();
}

TBRNRelationship* TObjectCommands::CreateRelationship(int type, TDGControl* source, TDGControl* target)
{
    // Its destructor brings back the pointer tool on each way out, including the exceptions thrown
    // below for subcategories and cycles.
    struct TPointerAtEnd {
        TObjectCommandsHost& host;
        ~TPointerAtEnd() { host.SelectPointerTool(); }
    } pointer{m_host};
    if (objcmd_IsSubCategoryControl(source) || objcmd_IsSubCategoryControl(target))
        throw EBRNException(QStringLiteral("Unable to create a relationship with a subcategory as parent or child. "
                                           "Use the subcategory tool to create such a relationship."));
    // No undo action is opened here; the records made by finishRelationship join the action that
    // Connect has opened around this call.
    auto* rel = dynamic_cast<TBRNRelationship*>(CreateConnectionObject(okRelationship, type, source, target));
    if (!rel)
        return nullptr;
    finishRelationship(rel);
    TBRNProject& p = project();
    p.DataDictionary->RefreshRelationships();
    // The connector is refreshed only after this step, once the other diagrams have been brought
    // in line with the main one.
    p.Diagrams->SynchronizeWithMainDiagram(*p.DataDictionary);
    rel->DoNameChange();
    refreshConnector(rel);
    return rel;
}

void TObjectCommands::InsertClick()
{
    struct TPointerAtEnd {
        TObjectCommandsHost& host;
        ~TPointerAtEnd() { host.SelectPointerTool(); }
    } pointer{m_host};
    // Tools other than these three insert nothing on a click, yet the pointer tool comes back all
    // the same, after the new object's editor has closed.
    const TDrawingTool tool = Tool;
    if (tool == dtEntity)
        AddObjectOfKind(okEntity);
    else if (tool == dtTextArea)
        AddObjectOfKind(okTextArea);
    else if (tool == dtGroupBox)
        AddObjectOfKind(okGroupbox);
}

void TObjectCommands::Connect(TDGControl* source, TDGControl* target)
{
    // Declared before the action, and so destroyed after it: the undo action is ended first, then
    // the browsers are refreshed and the pointer tool selected.
    struct TPointerAtEnd {
        TObjectCommandsHost& host;
        ~TPointerAtEnd()
        {
            host.RefreshBrowsers();
            host.SelectPointerTool();
        }
    } pointer{m_host};
    if (!source || !target)
        return;
    const TDrawingTool tool = Tool;
    TBRNUndoList* undo = m_host.UndoList();
    TUndoActionScope action(undo, QStringLiteral("add relationship"));
    // Counted once the scope is open, as the mark against which a change is measured at the end.
    const int before = undo && undo->Count() > 0 ? int(undo->GetAction(0)->ModelEntries.size()) : 0;
    struct TDropEmpty {
        TBRNUndoList* undo;
        TUndoActionScope& action;
        int before;
        // Runs before the action's own destructor, so Drop still takes effect. When the model
        // entries are as many as at the start and there are no diagram entries, the action is
        // dropped; a refused connection that throws early therefore leaves no empty step in the
        // undo history.
        ~TDropEmpty()
        {
            if (undo && undo->Count() > 0 && undo->GetAction(0)->ModelEntries.size() == size_t(before) &&
                undo->GetAction(0)->DiagramEntries.empty())
                action.Drop();
        }
    } dropEmpty{undo, action, before};
    if (tool == dtIdentifying || tool == dtNonIdentifying) {
        // CreateRelationship refreshes and synchronises by itself, hence the return. The two
        // branches below share the refresh at the end of this routine.
        CreateRelationship(tool == dtIdentifying ? rtIdentifying : rtNonIdentifying, source, target);
        return;
    }
    if (tool == dtSubCategory)
        connectSubCategory(source, target);
    else if (tool == dtManyToMany)
        connectManyToMany(source, target);
    else
        return;
    TBRNProject& p = project();
    p.DataDictionary->RefreshRelationships();
    p.Diagrams->SynchronizeWithMainDiagram(*p.DataDictionary);
}

void TObjectCommands::connectSubCategory(TDGControl* source, TDGControl* target)
{
    // Both refusals come before anything is created, so there is nothing to take back when they
    // throw.
    if (objcmd_IsSubCategoryControl(target))
        throw EBRNException(QStringLiteral("Unable to create a relationship with a subcategory as child."));
    if (source == target)
        throw EBRNException(QStringLiteral("Self referencing subcategory not allowed."));
    TBRNProject& p = project();
    TBRNDiagram& diagram = activeDiagram();
    TBRNUndoList* undo = m_host.UndoList();
    TDGControl* from = source;
    // Between two tables a subcategory is created first and linked to the source, and the
    // relationship then runs from it to the target. When the source already is a subcategory this
    // part is skipped, and the target becomes one more child of it.
    if (objcmd_IsEntityControl(source) && objcmd_IsEntityControl(target)) {
        const TPoint at = unzoomed(LastPress);
        TBRNNamedObject* sub = p.AddNewObject(GetObjectKindClass(okSubCategory), &diagram, at.X, at.Y);
        if (!sub)
            return;
        // The subcategory belongs to the source's table.
        sub->AOID = source->ModelObject()->ID;
        if (undo)
            undo->RecordAdd(sub);
        TDGObject* subControl = diagram.FindObjectByID(sub->ID);
        if (!subControl || !subControl->AsControl())
            return;
        // The press only gave a provisional place; the control is now centred between the two
        // tables.
        diagram.CenterControlBetween(subControl->AsControl(), source, target);
        TBRNNamedObject* connection =
            CreateConnectionObject(okSubCategoryConnection, 0, source, subControl->AsControl());
        if (undo && connection)
            undo->RecordAdd(connection);
        // The relationship below starts at the new subcategory instead of the source table.
        from = subControl->AsControl();
    }
    auto* rel = dynamic_cast<TBRNRelationship*>(CreateConnectionObject(okRelationship, rtSubCategory, from, target));
    if (!rel)
        return;
    // As in finishRelationship, the child is recorded before the key migration can change its
    // columns.
    if (undo) {
        undo->RecordAdd(rel);
        if (TBRNEntity* child = rel->ChildEntity())
            undo->RecordChange(child);
    }
    rel->MigrateParentKey();
    if (TBRNEntity* child = rel->ChildEntity()) {
        child->GetForeignKeyConstraints();
        p.Diagrams->RefreshObjectControls(child);
    }
    rel->DoNameChange();
    rel->DoChange();
    refreshConnector(rel);
}

void TObjectCommands::connectManyToMany(TDGControl* source, TDGControl* target)
{
    if (objcmd_IsSubCategoryControl(source) || objcmd_IsSubCategoryControl(target))
        throw EBRNException(QStringLiteral(
            "Unable to create a many to many relationship with a subcategory as child or parent."));
    // Held until the routine returns, so it covers both key migrations. Name conflicts are certain
    // to matter when source and target are the same table, since its key then arrives twice.
    TBRNOptionOverride<int> rename(KeyMigrationOptions().nameconflictresolution, 1);
    TBRNProject& p = project();
    TBRNDiagram& diagram = activeDiagram();
    TBRNUndoList* undo = m_host.UndoList();
    const int zoom = diagram.Zoom();
    // The new table's place, in surface pixels of the zoom.
    if (source == target)
        LastPress = TPoint{source->Left * zoom / 100 - 10, source->Top * zoom / 100 - 10};
    else
        LastPress = TPoint{(source->Left + target->Left) * zoom / 100 / 2, (source->Top + target->Top) * zoom / 100 / 2};
    const TPoint at = unzoomed(LastPress);
    auto* entity = static_cast<TBRNEntity*>(p.AddNewObject(ClassOf<TBRNEntity>(), &diagram, at.X, at.Y));
    if (!entity)
        return;
    entity->SchemaName = p.GetCommonSettings().GetValue(QStringLiteral("DefaultSchemaName"));
    // Tables named Order and Product give Order_Product, which GetUniqueName then adjusts if the
    // name is taken.
    const QString base = source->ModelObject()->GetName() + QStringLiteral("_") + target->ModelObject()->GetName();
    entity->SetName(p.DataDictionary->GetUniqueName(base, false, entity));
    if (undo)
        undo->RecordAdd(entity);
    TDGObject* control = diagram.FindObjectByID(entity->ID);
    if (!control || !control->AsControl())
        return;
    // The many-to-many link is stored as two identifying relationships, each with the new table as
    // child. For a table joined to itself the loop runs twice over the same control and makes two
    // relationships to it.
    for (TDGControl* end : {source, target}) {
        auto* rel = dynamic_cast<TBRNRelationship*>(
            CreateConnectionObject(okRelationship, rtIdentifying, end, control->AsControl()));
        if (!rel)
            continue;
        finishRelationship(rel);
        refreshConnector(rel);
    }
}

// ---------------------------------------------------------------------------
// Deleting

QString TObjectCommands::DeletionDescription(const TBRNNamedObject* object)
{
    return ObjectKindDisplayName(object->Kind).toLower() + QStringLiteral(" \"") + object->GetName() +
           QStringLiteral("\"");
}

bool TObjectCommands::ConfirmDelete(const QString& description)
{
    // With confirmations switched off each deletion counts as confirmed. An empty description
    // stands for several objects and gets the general wording.
    if (!AppOptions().ConfirmDeletions)
        return true;
    if (description.isEmpty())
        return AskYesNo(QStringLiteral("Are you sure that you want to delete the selected object(s)?"));
    return AskYesNo(QStringLiteral("Are you sure that you want to delete %1?").arg(description));
}

int TObjectCommands::AskDeleteFromModelOrDiagram(const QString& description, const QString& diagramName)
{
    const QString text =
        description.isEmpty()
            ? QStringLiteral("Do you want to delete the selected entities(s) from your model or only from diagram %1?")
                  .arg(diagramName)
            : QStringLiteral("Do you want to delete %1 from your model or only from diagram %2?")
                  .arg(description, diagramName);
    // Buttons and captions are matched by position: mbYes carries the deletion from the diagram,
    // mbNo the one from the project. DeleteSelection depends on this order, and swapping captions
    // alone would delete tables from the model when only the diagram was meant.
    return m_host.AskButtons(QStringLiteral("mbYes,mbNo,mbCancel"),
                             QStringLiteral("+Delete from &Diagram,&Delete from &Project,&Cancel"), text);
}

void TObjectCommands::recordDeletion(TBRNNamedObject* object)
{
    TBRNUndoList* undo = m_host.UndoList();
    // Records only into an action that is already open; it does not start one. It has to be called
    // before the object is deleted, because it reads the connections and controls that go with it.
    if (!undo || !undo->Recording)
        return;
    TBRNProject& p = project();
    auto recordControls = [&](const TBRNNamedObject* o) {
        std::vector<TDGObject*> controls;
        p.Diagrams->GetControlsOfObject(o->ID, controls);
        for (TDGObject* c : controls)
            undo->RecordDelete(c);
    };
    // The connections go with the object and may take columns of the tables
    // at their other ends.
    QList<TBRNNamedObject*> connections;
    p.DataDictionary->GetConnectionsOf(object, connections);
    for (TBRNNamedObject* connection : connections) {
        QString parentID;
        QString childID;
        // The tables at the ends are recorded as changed. The object itself is left out, since it
        // gets its own delete record at the end.
        if (connection->GetConnectionEnds(parentID, childID))
            for (const QString& id : {parentID, childID})
                if (TBRNNamedObject* end = p.DataDictionary->FindByID(id); end && end != object)
                    undo->RecordChange(end);
        recordControls(connection);
        undo->RecordDelete(connection);
    }
    // The object comes last, after its connections and its own controls.
    recordControls(object);
    undo->RecordDelete(object);
}

bool TObjectCommands::DeleteObject(TBRNNamedObject* object, bool ask)
{
    if (!object)
        return false;
    TBRNProject& p = project();
    // Labels are removed from the project by name and put their own question, whatever ask says.
    // The result is false on this path even after a removal.
    if (object->Kind == okLabel) {
        if (ConfirmDelete(QStringLiteral("label \"") + object->GetName() + QStringLiteral("\""))) {
            p.RemoveLabel(object->GetName());
            m_host.RefreshBrowsers();
        }
        return false;
    }
    if (ask && !ConfirmDelete(DeletionDescription(object)))
        return false;
    if (!object->CanDelete())
        return false;
    auto* owner = dynamic_cast<TBRNNamedObject*>(object->Owner);
    // A part of a table is covered by recording the whole table as changed, so recordDeletion is
    // not needed in this branch.
    if (auto* entity = dynamic_cast<TBRNEntity*>(owner)) {
        if (TBRNUndoList* undo = m_host.UndoList())
            undo->RecordChange(entity);
        QList<TBRNNamedObject*> toDelete{object};
        auto* attribute = dynamic_cast<TBRNAttribute*>(object);
        // Attributes of one package leave the table together or not at all. If Created and Changed
        // both carry the package Audit, deleting Created asks about Changed too, and a no keeps
        // both. Package names are compared without regard to case.
        if (attribute && !attribute->PackageName.isEmpty()) {
            QStringList names;
            QList<TBRNNamedObject*> same;
            for (int i = 0; i < entity->AttributeCount(); ++i) {
                TBRNAttribute* other = entity->GetAttribute(i);
                if (other != attribute &&
                    other->PackageName.compare(attribute->PackageName, Qt::CaseInsensitive) == 0) {
                    same << other;
                    names << other->GetName();
                }
            }
            if (!same.isEmpty()) {
                if (!AskYesNo(QStringLiteral("Attribute is part of a package. When you delete this attribute, the "
                                             "following attributes will deleted: %1.\r\n\r\n Delete attributes?")
                                  .arg(names.join(QStringLiteral(", ")))))
                    return false;
                toDelete << same;
            }
        }
        // Walks backwards, so the attribute the user picked, first in the list, is deleted last.
        // Each object is looked for in the table's four lists and removed from the one that holds
        // it.
        for (auto it = toDelete.rbegin(); it != toDelete.rend(); ++it)
            for (TBRNNamedObjectsList* list : std::initializer_list<TBRNNamedObjectsList*>{
                     &entity->Attributes, &entity->Indexes, &entity->Triggers, &entity->TableConstraints})
                if (list->Contains(*it)) {
                    list->Delete(*it);
                    break;
                }
        entity->DoChange();
    } else {
        // Must precede the deletion, which takes the connections and controls that are recorded
        // here.
        recordDeletion(object);
        if (auto* list = dynamic_cast<TBRNNamedObjectsList*>(object->Owner))
            list->Delete(object);
    }
    // Both branches end here, because losing a column or a table can leave relationships without
    // pairs.
    p.DataDictionary->RefreshRelationships();
    AskDeleteOrphanRelationships();
    m_host.RefreshBrowsers();
    return true;
}

bool TObjectCommands::DeleteDiagram(TBRNDiagram* diagram, bool ask)
{
    if (!diagram)
        return false;
    if (diagram->IsMainDiagram)
        throw EBRNException(QStringLiteral("You can not delete the main diagram."));
    if (ask && !ConfirmDelete(QStringLiteral("Diagram \"") + diagram->Name() + QStringLiteral("\"")))
        return false;
    TBRNProject& p = project();
    // Read before Release, after which the diagram must no longer be relied on. The undo record is
    // made before it for the same reason.
    const bool wasActive = p.GetActiveDiagram() == diagram;
    if (TBRNUndoList* undo = m_host.UndoList())
        undo->RecordDelete(diagram);
    diagram->Release();
    if (wasActive)
        m_host.ActiveDiagramChanged();
    m_host.RefreshBrowsers();
    return true;
}

void TObjectCommands::deleteModelObjects(const QList<TBRNNamedObject*>& objects)
{
    TBRNDataDictionary& dd = dictionary();
    // A single object takes the path through DeleteObject, with its handling of labels, table
    // parts and packages. The question is suppressed because the callers have already asked.
    if (objects.size() == 1) {
        DeleteObject(objects.front(), false);
        return;
    }
    // Last first, by ID: an object that went with an earlier one is skipped.
    QStringList ids;
    for (const TBRNNamedObject* o : objects)
        ids << o->ID;
    for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
        TBRNNamedObject* o = dd.FindByID(*it);
        // The ID may no longer be found, or the object may already be on its way out; both are
        // passed over, as are objects that refuse deletion.
        if (!o || o->Deleting || !o->CanDelete())
            continue;
        recordDeletion(o);
        dd.Delete(o);
    }
    // Refresh and questions come once after the loop, so the user is not asked about relationships
    // that a later deletion in the same batch would have removed.
    dd.RefreshRelationships();
    AskDeleteOrphanRelationships();
    m_host.RefreshBrowsers();
}

bool TObjectCommands::DeleteSelection(TDGObject* control)
{
    TBRNProject& p = project();
    TBRNDiagram& diagram = activeDiagram();
    std::vector<TDGObject*> chosen;
    if (control)
        chosen.push_back(control);
    else
        diagram.GetSelectedObjects(chosen);
    QList<TBRNNamedObject*> models;
    // Collects model objects, not controls, so an object chosen through more than one control
    // counts once.
    for (TDGObject* o : chosen)
        if (TBRNNamedObject* m = o->ModelObject(); m && !models.contains(m))
            models << m;
    if (models.isEmpty())
        return false;
    // On the main diagram a deletion is a deletion from the model, so only a confirmation is
    // needed. On other diagrams the user may choose, but only for tables.
    if (diagram.IsMainDiagram) {
        if (!ConfirmDelete(models.size() == 1 ? DeletionDescription(models.front()) : QString()))
            return false;
        deleteModelObjects(models);
        return true;
    }
    QList<TBRNNamedObject*> entities;
    QList<TBRNNamedObject*> others;
    // Once a table is among the chosen objects, the question and both kinds of deletion below deal
    // with the tables alone.
    for (TBRNNamedObject* m : models)
        (m->Kind == okEntity ? entities : others) << m;
    if (entities.isEmpty()) {
        if (!ConfirmDelete(others.size() == 1 ? DeletionDescription(others.front()) : QString()))
            return false;
        deleteModelObjects(others);
        return true;
    }
    const int answer = AskDeleteFromModelOrDiagram(
        entities.size() == 1 ? DeletionDescription(entities.front()) : QString(), diagram.Name());
    if (answer == kYes) {
        TBRNUndoList* undo = m_host.UndoList();
        for (TBRNNamedObject* entity : entities) {
            if (TDGObject* c = diagram.FindObjectByID(entity->ID)) {
                if (undo) {
                    // Attached connectors are recorded before the control and before it is
                    // deleted, while they can still be found on the diagram. The tables themselves
                    // stay in the model.
                    std::vector<TDGConnector*> attached;
                    if (c->AsControl())
                        diagram.GetAttachedConnectors(c->AsControl(), attached);
                    for (TDGConnector* k : attached)
                        undo->RecordDelete(k);
                    undo->RecordDelete(c);
                }
                c->Delete();
            }
        }
        p.Diagrams->SynchronizeWithMainDiagram(*p.DataDictionary);
        return true;
    }
    if (answer == kNo) {
        deleteModelObjects(entities);
        return true;
    }
    return false;
}

bool TObjectCommands::DeleteSelectionCommand(TDGObject* control)
{
    TUndoActionScope action(m_host.UndoList(), QStringLiteral("delete object(s)"));
    bool deleted = false;
    // Declared after the action, so it is destroyed first and Drop precedes the end of the action.
    // It holds the flag by reference and sees its final value; after a cancel or an exception that
    // is still false, and the action is dropped.
    struct TDropUnlessDeleted {
        TUndoActionScope& action;
        const bool& deleted;
        ~TDropUnlessDeleted()
        {
            if (!deleted)
                action.Drop();
        }
    } drop{action, deleted};
    deleted = DeleteSelection(control);
    return deleted;
}

void TObjectCommands::AskDeleteOrphanRelationships()
{
    TBRNDataDictionary& dd = dictionary();
    // IDs are gathered first and the deletions follow in a second loop, so the list of
    // relationships is not changed while it is walked. The lookup by ID there skips one that has
    // already gone.
    QStringList ids;
    QList<TBRNNamedObject*> relationships;
    dd.GetRelationships(relationships);
    for (TBRNNamedObject* o : relationships) {
        auto* rel = static_cast<TBRNRelationship*>(o);
        // Only relationships that lost their pairs are asked about. One that never had any is not
        // flagged and stays without a question.
        if (!rel->PairsDropped || rel->PairCount() > 0)
            continue;
        const QString name = rel->GetName();
        if (AskYesNo(QStringLiteral("A foreign key attribute (child attribute) has been deleted. Now, relationship "
                                    "\"%1\" has got no linked attributes anymore. Delete relationship \"%1\"?")
                         .arg(name)))
            ids << rel->ID;
    }
    for (const QString& id : ids)
        if (TBRNNamedObject* rel = dd.FindByID(id)) {
            recordDeletion(rel);
            dd.Delete(rel);
        }
}

// ---------------------------------------------------------------------------
// Links and drops

void TObjectCommands::OpenObjectLink(const QString& link)
{
    const QString text = link.trimmed();
    const int colon = text.indexOf(QLatin1Char(':'));
    // A colon in first place gives no scheme. Text without the scheme OBJECT or DIAGRAM, in upper
    // or lower case, is offered to the host as an external link; empty text is ignored. For
    // "object:Sales:Order" the name is "Sales:Order".
    const QString scheme = colon > 0 ? text.left(colon).trimmed() : QString();
    const bool isObject = scheme.compare(QLatin1String("OBJECT"), Qt::CaseInsensitive) == 0;
    const bool isDiagram = scheme.compare(QLatin1String("DIAGRAM"), Qt::CaseInsensitive) == 0;
    if (!isObject && !isDiagram) {
        if (!text.isEmpty() && !m_host.OpenExternalLink(text))
            ShowInfoMessage(QStringLiteral("The link \"%1\" cannot be opened.").arg(text));
        return;
    }
    // The name is everything after the first ":" (a name may hold ":" itself).
    const QString name = text.mid(colon + 1).trimmed();
    TBRNProject& p = project();
    if (isDiagram) {
        // A name that matches no diagram is passed over without a message, and so is an unknown
        // object name further down.
        if (TBRNDiagram* d = p.Diagrams->FindByName(name)) {
            p.Diagrams->SetActiveDiagram(d);
            m_host.ActiveDiagramChanged();
        }
        return;
    }
    TBRNNamedObject* object = nullptr;
    // The first match in the dictionary's order wins, since objects of different kinds may share a
    // name.
    for (TBRNNamedObject* o : *p.DataDictionary)
        if (o->GetName().compare(name, Qt::CaseInsensitive) == 0) {
            object = o;
            break;
        }
    if (object)
        EditObject(object, object->Kind == okEntity ? 1 : 0);
}

TBRNPackage* TObjectCommands::findPackage(const QString& id) const
{
    TBRNPackages* store = TBRNPackages::ForDataDictionary(&dictionary());
    // Null covers each failure alike: no package store, an empty ID, or an ID that is not a
    // package. CanDrop and Drop use this to tell packages from other objects.
    if (!store || id.isEmpty())
        return nullptr;
    return dynamic_cast<TBRNPackage*>(store->Packages.FindByID(id));
}

bool TObjectCommands::CanDrop(const QString& objectID) const
{
    // Uses the host's project rather than project(), which would throw when none is open; here the
    // answer is simply no.
    TBRNProject* p = m_host.ActiveProject();
    if (!p || !p->GetActiveDiagram() || objectID.isEmpty())
        return false;
    if (TBRNNamedObject* o = p->DataDictionary->FindByID(objectID))
        return o->Kind == okEntity || o->Kind == okView;
    return findPackage(objectID) != nullptr;
}

void TObjectCommands::Drop(const QString& objectID, int x, int y)
{
    TBRNProject& p = project();
    TBRNDiagram& diagram = activeDiagram();
    // x and y are surface pixels. They go to the hit test as they are, but placing an object takes
    // them through unzoomed.
    TDGObject* on = diagram.ObjectAt(x, y);
    TDGControl* onControl = on ? on->AsControl() : nullptr;
    // Only a table under the pointer counts as a target; dropping on another kind of control is
    // treated like dropping on empty surface.
    if (onControl && !objcmd_IsEntityControl(onControl))
        onControl = nullptr;
    if (TBRNPackage* package = findPackage(objectID)) {
        dropPackage(package, x, y, onControl);
        return;
    }
    TBRNNamedObject* object = p.DataDictionary->FindByID(objectID);
    if (!object || object->Kind != okEntity)
        return;   // a view dropped changes nothing
    if (onControl)
        throw EBRNException(QStringLiteral("Unable to drag entity \"%1\" into entity \"%2\"")
                                .arg(object->GetName(), onControl->ModelObject()->GetName()));
    // A table has at most one control on a diagram after a drop, which lets FindObjectByID find
    // the copy further down.
    if (diagram.FindObjectByID(object->ID))
        throw EBRNException(QStringLiteral("Entity \"%1\" already on this diagram").arg(object->GetName()));
    TBRNDiagram* main = p.Diagrams->GetMainDiagram();
    // The new control is copied from the one on the main diagram; without that there is nothing to
    // copy and the drop ends quietly.
    TDGObject* source = main ? main->FindObjectByID(object->ID) : nullptr;
    if (!source)
        return;
    // Opened only after the refusals above, so a rejected drop leaves no undo action behind.
    TUndoActionScope action(m_host.UndoList(), QStringLiteral("add object to diagram"));
    p.Diagrams->CopyControlsToDiagram({source}, &diagram);
    TDGObject* copy = diagram.FindObjectByID(object->ID);
    if (copy && copy->AsControl()) {
        const TPoint at = unzoomed(TPoint{x, y});
        copy->AsControl()->Left = at.X;
        copy->AsControl()->Top = at.Y;
        copy->Changed();
        if (TBRNUndoList* undo = m_host.UndoList())
            undo->RecordAdd(copy);
    }
    p.Diagrams->SynchronizeWithMainDiagram(*p.DataDictionary);
}

void TObjectCommands::dropPackage(TBRNPackage* package, int x, int y, TDGObject* on)
{
    TBRNProject& p = project();
    TBRNUndoList* undo = m_host.UndoList();
    if (!on) {
        const TPoint at = unzoomed(TPoint{x, y});
        // Starts without a caption, because the caption contains the table's name and the table
        // does not exist yet.
        TUndoActionScope action(undo, QString());
        auto* entity = static_cast<TBRNEntity*>(
            p.AddNewObject(ClassOf<TBRNEntity>(), &activeDiagram(), at.X, at.Y));
        if (!entity) {
            action.Drop();
            return;
        }
        action.SetCaption(QStringLiteral("Add entity to diagram: ") + entity->GetName());
        // On empty surface the package's attributes are always copied into a new table, without
        // the question about inheriting.
        if (undo)
            undo->RecordAdd(entity);
        QList<TBRNAttribute*> added;
        package->AddCopiedAttributes(entity, added);
        p.Diagrams->RefreshObjectControls(entity);
        m_host.RefreshBrowsers();
        return;
    }
    auto* entity = dynamic_cast<TBRNEntity*>(on->ModelObject());
    if (!entity)
        return;
    // By position again: kYes means inherit and kNo means copy. Anything else leaves the table
    // untouched.
    const int answer = m_host.AskButtons(
        QStringLiteral("mbYes,mbNo,mbCancel"), QStringLiteral("+&Inherit,C&opy,&Cancel"),
        QStringLiteral("You're about to add attribute package \"") + package->GetName() +
            QStringLiteral("\" to entity \"") + entity->GetName() +
            QStringLiteral("\". Inherit or copy the attributes?"));
    if (answer != kYes && answer != kNo)
        return;
    if (package->IsUsedBy(entity))
        throw EBRNException(QStringLiteral("Attribute package \"") + package->GetName() +
                            QStringLiteral("\" already used in this entity."));
    TUndoActionScope action(undo, QStringLiteral("apply attribute package"));
    // Recorded before the attributes are added, so that undo can return to the table without them.
    if (undo)
        undo->RecordChange(entity);
    QList<TBRNAttribute*> added;
    if (answer == kYes)
        package->AddInheritedAttributes(entity, added);
    else
        package->AddCopiedAttributes(entity, added);
    p.DataDictionary->RefreshRelationships();
    AskDeleteOrphanRelationships();
    entity->DoChange();
    p.Diagrams->RefreshObjectControls(entity);
    m_host.RefreshBrowsers();
}

// ---------------------------------------------------------------------------
// Zoom, wheel and status line

int TObjectCommands::FitZoom(int clientWidth, int clientHeight, int left, int top, int right, int bottom,
                             int current)
{
    // An extent without width or height would divide by zero or give a negative zoom, so the
    // current zoom is kept.
    if (right - left <= 0 || bottom - top <= 0)
        return current;
    const int saved = std::fegetround();
    // nearbyint follows the current rounding mode, so the mode is fixed for both results and then
    // put back. Halves go to the even number: 500 over 800 is 62.5 and gives 62.
    std::fesetround(FE_TONEAREST);
    const double h = std::nearbyint(double(clientWidth) / double(right - left) * 100.0);
    const double v = std::nearbyint(double(clientHeight) / double(bottom - top) * 100.0);
    std::fesetround(saved);
    // The smaller value makes both directions fit. A window of 800 by 600 and an extent of 1000 by
    // 500 give 80 and 120, so 80 is used. The result stays within 10 to 200.
    const int zoom = int(std::min(h, v));
    return std::clamp(zoom, 10, 200);
}

int TObjectCommands::WheelStep(int delta, int scrollLines)
{
    if (delta == 0)
        return 0;
    // Only the direction of the wheel counts, not how far it turned: with 3 scroll lines a delta
    // of 120 gives 36 and one of -240 gives -36.
    return (delta > 0 ? 1 : -1) * scrollLines * 12;
}

void TObjectCommands::ZoomIn() { activeDiagram().SetZoom(ZoomInValue(activeDiagram().Zoom())); }
void TObjectCommands::ZoomOut() { activeDiagram().SetZoom(ZoomOutValue(activeDiagram().Zoom())); }
void TObjectCommands::ZoomTo100() { activeDiagram().SetZoom(100); }

void TObjectCommands::FitToView()
{
    TBRNDiagram& d = activeDiagram();
    if (d.ControlCount() == 0 && d.ConnectorCount() == 0)
        return;
    // The extent at 100 percent: the objects keep diagram coordinates
    // whatever the zoom.
    const int zoom = d.Zoom();
    const int left = d.GetObjectsLeft(false);
    const int top = d.GetObjectsTop(false);
    const int right = d.GetObjectsRight(false, false);
    const int bottom = d.GetObjectsBottom(false, false);
    // The old zoom is passed along only as the answer for an empty extent.
    d.SetZoom(FitZoom(d.ClientWidth(), d.ClientHeight(), left, top, right, bottom, zoom));
    // The used area is brought to the middle of the window: all of it when
    // it fits, its centre when even the smallest zoom is too large.
    const int z = d.Zoom();
    // Dividing by 200 takes the middle of the two edges and the percentage in one step. With edges
    // 100 and 700 at zoom 50 the middle lies at 800 * 50 / 200 = 200 pixels; a window 300 wide
    // then scrolls to 200 - 150 = 50.
    d.HorizontalScroll(0, DGMulDiv(left + right, z, 200) - d.ClientWidth() / 2);
    d.VerticalScroll(0, DGMulDiv(top + bottom, z, 200) - d.ClientHeight() / 2);
    d.UpdateScrollOffset();
}

QString TObjectCommands::StatusText(const TDGObject* object)
{
    if (!object || !object->ModelObject())
        return QString();
    const TBRNNamedObject* model = object->ModelObject();
    if (auto* rel = dynamic_cast<const TBRNRelationship*>(model)) {
        static const char* const cardinalities[] = {"0:N", "1:N", "0:1", "1:1", "N:M"};
        // The bound protects the table of five texts; a higher value leaves the brackets empty.
        const QString cardinality =
            rel->Cardinality < 5 ? QString::fromLatin1(cardinalities[rel->Cardinality]) : QString();
        const TBRNNamedObject* parent = rel->GetParentEntity();
        const TBRNNamedObject* child = rel->GetChildEntity();
        const QString name = rel->GetName();
        // A relationship Places from Customer to Order, with cardinality 0:N and a mandatory
        // parent, reads "Places: Customer [0:N]  -  [1:1] Order", with the three names as links. A
        // missing end gives an empty name.
        return QStringLiteral("<B>") + objcmd_Link(name) + QStringLiteral("</B>") + QStringLiteral(": ") +
               objcmd_Link(parent ? parent->GetName() : QString()) + QStringLiteral(" [") + cardinality +
               QStringLiteral("]  -  ") + QStringLiteral("[") +
               (rel->MandatoryParent ? QStringLiteral("1:1") : QStringLiteral("0:1")) + QStringLiteral("]") +
               QStringLiteral(" ") + objcmd_Link(child ? child->GetName() : QString());
    }
    if (model->Kind == okEntity && object->IsControl()) {
        QString text = QStringLiteral("<B>") + objcmd_Link(model->GetName()) + QStringLiteral("</B>");
        const QString description = model->GetDescription().trimmed();
        // Only the first line of the description is shown, trimmed and escaped, so that markup
        // characters in it appear as text.
        if (!description.isEmpty())
            text += QStringLiteral(": ") + objcmd_Escape(description.section(QLatin1Char('\n'), 0, 0).trimmed());
        return text;
    }
    return QString();
}

// ---------------------------------------------------------------------------
// Undo recording

QString TObjectCommands::UndoCaption(const TBRNUndoList& list)
{
    // Index 0 is the newest action and so the one named in the menu text; an empty list leaves the
    // bare word.
    if (list.Count() == 0)
        return QStringLiteral("Undo");
    return QStringLiteral("Undo ") + list.GetAction(0)->Caption;
}

void TObjectCommands::SelectionMoved(TDGSelection* selection)
{
    TBRNUndoList* undo = m_host.UndoList();
    // While another action is recording, the move is not recorded here. ConnectorMoved differs: it
    // adds the route to the open action.
    if (!undo || !selection || undo->Recording)
        return;
    TUndoActionScope action(undo, QStringLiteral("move objects"));
    undo->RecordMove(*selection);
}

void TObjectCommands::ConnectorMoved(TDGConnector* connector)
{
    TBRNUndoList* undo = m_host.UndoList();
    if (!undo || !connector)
        return;
    if (undo->Recording) {
        undo->RecordConnectorRoute(connector);
        return;
    }
    // Without an open action the route gets one of its own, which ConnectorMoveEnded can later
    // have discarded.
    TUndoActionScope action(undo, QStringLiteral("move relationship"));
    undo->RecordConnectorRoute(connector);
}

void TObjectCommands::ConnectorMoveEnded(TDGConnector* connector)
{
    if (TBRNUndoList* undo = m_host.UndoList())
        undo->DiscardUnchangedConnectorAction(connector);
}

void TObjectCommands::BeforeStyleChange(TDGObject* object, int entryType)
{
    // The entry type is narrowed to eight bits, so values outside 0 to 255 would be changed. No
    // action is opened here.
    if (TBRNUndoList* undo = m_host.UndoList())
        undo->RecordStyle(object, quint8(entryType));
}

void TObjectCommands::RecordEntityChange(TBRNNamedObject* object)
{
    // Adds to an action already open and otherwise does nothing, so a change made outside an
    // action leaves no record through this call.
    if (TBRNUndoList* undo = m_host.UndoList(); undo && undo->Recording && object)
        undo->RecordChange(object);
}
