/*
 * Moves a table's general values between the model and an editor, checks them, and holds the edit
 * session that keeps or takes back the changes. Load records the starting state, after which
 * either Apply or Cancel ends the session; both do nothing when no table is loaded. Apply compares
 * the table's element text with the text kept by Load to decide whether the undo action stays. The
 * SQL preview uses the same writing routine on a copied dictionary, and the name helpers work on
 * plain lists.
 */
#include "editors/core/EntityEditorCore.h"

#include "foundation/BRNException.h"
#include "model/BRNDatabaseSettings.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "project/BRNUndo.h"

#include <algorithm>

// A null table gives empty values. Any other table must have its primary key object, which is read
// without a test.
TEntityGeneralValues ReadEntityGeneral(const TBRNEntity* entity)
{
    TEntityGeneralValues v;
    if (!entity)
        return v;
    v.Name = entity->Name;
    v.Schema = entity->SchemaName;
    v.Abbreviation = entity->Abbreviation;
    v.PKConstraintName = entity->PrimaryKey->NameTemplate;
    v.PKClustering = entity->PrimaryKey->PKClustering;
    v.PKConstraintOptions = entity->PrimaryKey->ConstraintOptions;
    v.TableOptions = entity->TableOptions;
    v.Description = entity->Comment;
    v.Note = entity->Note;
    v.ToDo = entity->ToDo;
    v.BeginScript = entity->BeginTableScript;
    v.EndScript = entity->EndTableScript;
    v.Labels = entity->Labels;
    return v;
}

void WriteEntityGeneral(TBRNEntity* entity, const TEntityGeneralValues& v, const TBRNDatabaseSettings* settings,
                        bool withLabels)
{
    // Name, abbreviation and key name template go through setters, and only on a real difference,
    // so unchanged values do not trigger the setters' work. The remaining fields are plain
    // assignments.
    if (entity->Name != v.Name)
        entity->SetName(v.Name);
    // The schema is trimmed here, but the name is taken as passed; Apply trims it beforehand.
    entity->SchemaName = v.Schema.trimmed();
    if (entity->Abbreviation != v.Abbreviation)
        entity->SetAbbreviation(v.Abbreviation);
    entity->Comment = v.Description;
    entity->Note = v.Note;
    entity->ToDo = v.ToDo;
    // Without settings, or where key names are disabled, the stored template and options stay
    // untouched. The clustering below is treated differently: it is cleared when the target offers
    // none.
    if (settings && settings->enablepkconstraintnames) {
        if (entity->PrimaryKey->NameTemplate != v.PKConstraintName)
            entity->PrimaryKey->SetNameTemplate(v.PKConstraintName);
        entity->PrimaryKey->ConstraintOptions = v.PKConstraintOptions;
    }
    if (!settings || settings->pkclustering.isEmpty())
        entity->PrimaryKey->PKClustering.clear();
    else
        entity->PrimaryKey->PKClustering = v.PKClustering;
    entity->BeginTableScript = v.BeginScript;
    entity->EndTableScript = v.EndScript;
    entity->TableOptions = v.TableOptions;
    if (withLabels)
        entity->Labels = v.Labels;
}

QString EntityNameToValidate(const QString& name, const QString& schema)
{
    return schema.isEmpty() ? name : schema + QLatin1Char('.') + name;
}

void ValidateEntityName(TBRNEntity* entity, const QString& name, const QString& schema)
{
    const TBRNDatabaseSettings* s = entity->GetDatabaseSettings();
    // The length limit is passed as -1 when there are no settings or the maximum is not positive.
    // The owner is handed over as a list only if it is one, otherwise as null.
    entity->ValidateQualifiedName(EntityNameToValidate(name, schema.trimmed()), QStringLiteral("Entity name"), false,
                                  false, {}, s && s->maxtablenamelength > 0 ? s->maxtablenamelength : -1,
                                  dynamic_cast<const TBRNDatabaseObjectsList*>(entity->Owner));
}

void CheckEntityColumns(const TBRNEntity* entity, const TBRNDatabaseSettings* settings)
{
    int identities = 0;
    for (int i = 0; i < entity->AttributeCount(); ++i) {
        const TBRNAttribute* a = entity->GetAttribute(i);
        // A column that meets both tests still counts once.
        if (a->IsAutoNumber() || a->GetTypeGroup() == 6)
            ++identities;
    }
    if (identities > 1)
        throw EBRNException(QStringLiteral("Entity has more than one identity attribute."));
    if (settings && settings->pkontop && !entity->IsPrimaryKeyInFront())
        throw EBRNException(QStringLiteral("Entity's primary key attributes not on top."));
}

int CompleteEntityName(const QStringList& items, const QString& typed)
{
    if (typed.isEmpty())
        return -1;
    // Searched from the last item to the first; the last hit is the first in order.
    int found = -1;
    // With Customer, Order, OrderItem and the typed text "ord", the loop hits index 2, then index
    // 1, and returns 1.
    for (int i = int(items.size()) - 1; i >= 0; --i)
        if (items[i].startsWith(typed, Qt::CaseInsensitive))
            found = i;
    return found;
}

QStringList SortedEntityNames(const TBRNDataDictionary* dictionary)
{
    QStringList names;
    if (!dictionary)
        return names;
    QList<TBRNNamedObject*> entities;
    dictionary->GetEntities(entities);
    names.reserve(entities.size());
    for (TBRNNamedObject* e : entities)
        names << e->Name;
    // Names that differ only in case compare as equal, and std::sort does not promise an order
    // among them.
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive) < 0; });
    return names;
}

QString NeighbourEntityName(const QStringList& items, const QString& current, int step)
{
    // The search is case-sensitive. A missing name gives -1, which has to be tested itself: with
    // step +1 the next index would be 0 and the first name would be returned.
    const int at = int(items.indexOf(current));
    const int next = at + step;
    if (at < 0 || next < 0 || next >= items.size())
        return QString();
    return items[next];
}

// ---------------------------------------------------------------------------

TEntityEditSession::~TEntityEditSession()
{
    // A session destroyed while open counts as cancelled, so the table and the undo list must
    // outlive it.
    if (m_entity)
        Cancel();
}

void TEntityEditSession::Load(TBRNEntity* entity, bool createdInEditor)
{
    // Loading another table takes back the unapplied edits of the previous one first.
    if (m_entity)
        Cancel();
    m_entity = entity;
    m_created = createdInEditor;
    entity->KeyChangeRecord.clear();
    entity->SetKeyChangeTracking(true);
    // The session opens an action only if the undo list exists and is not recording. Otherwise the
    // edits belong to the action already running, and ending that one is left to whoever began it.
    m_ownAction = m_undo && !m_undo->Recording;
    if (m_ownAction) {
        m_undo->BeginAction();
        if (createdInEditor) {
            m_undo->RecordAdd(entity);
            if (RecordCreation)
                RecordCreation(m_undo, entity);
        } else {
            m_undo->RecordChange(entity);
        }
    }
    // This text is the baseline for the change test in Apply. The snapshot taken next serves
    // Cancel.
    m_loadedText.clear();
    entity->AppendElement(m_loadedText);
    entity->SaveEditSnapshot();
}

// Clears only what marks the table as being edited. The flags m_created and m_ownAction are left
// alone because Apply and Cancel still read them afterwards, and both keep their own pointer to
// the table.
void TEntityEditSession::finish()
{
    m_entity->SetKeyChangeTracking(false);
    m_entity->EditSnapshot.clear();
    m_entity = nullptr;
}

bool TEntityEditSession::Apply(const TEntityGeneralValues& values, const TBRNDatabaseSettings* settings)
{
    TBRNEntity* e = m_entity;
    if (!e)
        return false;
    // Both checks run before anything is written. If one throws, the session stays open with its
    // undo action, and the caller can apply corrected values or cancel.
    ValidateEntityName(e, values.Name.trimmed(), values.Schema);
    CheckEntityColumns(e, settings);
    TEntityGeneralValues v = values;
    v.Name = v.Name.trimmed();
    WriteEntityGeneral(e, v, settings, true);
    e->SortPrimaryKey();
    finish();
    QString now;
    e->AppendElement(now);
    // A table made in the dialog counts as changed even if its text is the same as when it was
    // loaded, since its addition must remain undoable.
    const bool changed = m_created || now != m_loadedText;
    // The tables that the change of this one reaches through its keys
    // (children, their children, the relationships' pairs) change now,
    // inside this table's undo action, so that one undo takes them back
    // together.
    if (changed)
        if (auto* dictionary = dynamic_cast<TBRNDataDictionary*>(e->Owner))
            dictionary->RefreshRelationships();
    if (m_ownAction) {
        if (changed)
            m_undo->EndAction(QStringLiteral("edit entity ") + e->Name, true);
        else
            m_undo->CancelAction();
    }
    m_ownAction = false;
    return changed;
}

void TEntityEditSession::Cancel()
{
    TBRNEntity* e = m_entity;
    if (!e)
        return;
    // The snapshot must be restored before finish, which empties it.
    e->RestoreEditSnapshot();
    finish();
    if (m_ownAction) {
        // A created table stays in the model after Cancel, so the action that adds it is kept
        // rather than dropped.
        if (m_created)
            m_undo->EndAction(QStringLiteral("edit entity ") + e->Name, true);
        else
            m_undo->CancelAction();
    }
    m_ownAction = false;
}

// ---------------------------------------------------------------------------

QString EntityPreviewSQL(const TBRNDataDictionary& dictionary, const TBRNEntity* entity,
                         const TEntityGeneralValues& values)
{
    TBRNDataDictionary copy;
    copy.CopyFrom(dictionary);
    copy.SelectAll();
    // The copy is searched by ID, not by name, because the name may be what is being edited. A
    // table that the copy does not hold gives an empty preview.
    auto* twin = dynamic_cast<TBRNEntity*>(copy.FindByID(entity->ID));
    if (!twin)
        return QString();
    // The name is neither validated nor trimmed for the preview, and the labels are left out.
    WriteEntityGeneral(twin, values, copy.DatabaseSettings.get(), false);
    twin->SortPrimaryKey();
    twin->SetKeyChangeTracking(false);
    twin->EditSnapshot.clear();
    return twin->GetCreateScript(true, &copy);
}
