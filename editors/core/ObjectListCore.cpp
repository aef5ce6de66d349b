/*
 * Runs an editing session over one kind of object: the constructor copies the real objects into a
 * private list, the dialog changes that list, and Apply compares it with the real objects by ID
 * and carries the differences over. Labels take a separate path throughout, since their real
 * objects sit in the project's label list and their copies in m_labels, while the other kinds use
 * m_work. Edited hides that difference from most methods. Apply needs a fixed order: changes and
 * deletions, additions, position numbers, and finally the columns that use an edited domain. Free
 * functions supply the dialog's wording and grid columns and splice a query into view code.
 */
#include "editors/core/ObjectListCore.h"

#include "dbms/BRNTemplateFiller.h"
#include "dbms/SQLTextUtils.h"
#include "diagram/core/zDiagram.h"
#include "editors/core/LabelEdits.h"
#include "model/BRNDatabaseSettings.h"
#include "model/ObjectKinds.h"
#include "model/SLDatatypes.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zDomain.h"
#include "model/zEntity.h"
#include "model/zLabel.h"
#include "model/zProcedure.h"
#include "model/zSequence.h"
#include "model/zUserDefinedProperty.h"
#include "model/zView.h"
#include "project/BRNDiagrams.h"
#include "project/BRNProject.h"
#include "project/BRNUndo.h"

#include <QSet>

#include <algorithm>

// A kind added here also needs its case in ObjectListKindInfo, ObjectListColumns and
// objectlist_classOf, whose defaults give empty texts, no columns and a null class.
bool IsObjectListKind(int kind)
{
    return kind == okDomain || kind == okSequence || kind == okProcedure || kind == okView
           || kind == okUserDefinedProperty || kind == okLabel;
}

// An unknown kind gets empty texts but still an undo caption, because that is built after the
// switch.
TObjectListKindInfo ObjectListKindInfo(int kind, const TBRNDatabaseSettings* settings)
{
    TObjectListKindInfo info;
    auto set = [&info](const char* form, const char* caption, const char* key, const char* help, const char* word) {
        info.FormName = QString::fromLatin1(form);
        info.Caption = QString::fromLatin1(caption);
        info.WidthsKey = QString::fromLatin1(key);
        info.HelpTopic = QString::fromLatin1(help);
        info.Word = QString::fromLatin1(word);
    };
    switch (kind) {
    case okDomain: set("frmDomains", "Domains", "grids\\domains", "Domains", "domain"); break;
    case okView: set("frmViews", "Views", "grids\\views", "Views", "view"); break;
    case okProcedure: set("frmProcedures", "Procedures", "grids\\procedures", "Procedures", "procedure"); break;
    case okUserDefinedProperty:
        set("frmUserDefinedProperty", "User defined properties", "grids\\userdefinedproperties",
            "UserDefinedProperties", "user defined property");
        break;
    case okLabel: set("frmLabels", "Labels", "grids\\labels", "", "label"); break;
    case okSequence: {
        set("frmSequences", "Sequences", "grids\\sequences", "Sequences", "Sequence");
        // Caption and word are replaced independently, so a target that defines just one of them
        // keeps the plain text for the other.
        if (settings && !settings->seqslabel.isEmpty())
            info.Caption = settings->seqslabel;
        if (settings && !settings->seqlabel.isEmpty())
            info.Word = settings->seqlabel;
        break;
    }
    default: break;
    }
    // The flag describes the buttons alone. Apply renumbers views, procedures and property
    // definitions too once their list was reordered or grew.
    info.UpDown = kind == okDomain || kind == okSequence;
    // The undo caption names the kind itself, never the target's word.
    info.UndoCaption = QStringLiteral("edit ") + ObjectKindDisplayName(kind).toLower();
    return info;
}

// The order of the entries is the order of the grid's columns. Without settings the schema column
// is left out, as for a target without schemas.
QList<TObjectListColumn> ObjectListColumns(int kind, const TBRNDatabaseSettings* settings)
{
    const bool schemas = settings && settings->enableschemas;
    const TObjectListColumn schema{QStringLiteral("Schema name"), QStringLiteral("Schemaname"), 2, 160};
    const TObjectListColumn labels{QStringLiteral("Labels"), QStringLiteral("labels"), 7, 160};
    QList<TObjectListColumn> columns;
    switch (kind) {
    case okDomain:
        columns << TObjectListColumn{QStringLiteral("Domain name"), QStringLiteral("ObjectName"), 1, 240}
                << TObjectListColumn{QStringLiteral("Data type"), QStringLiteral("DataType"), 3, 160};
        if (schemas)
            columns << schema;
        columns << labels;
        break;
    case okView:
    case okProcedure:
        columns << TObjectListColumn{kind == okView ? QStringLiteral("View name") : QStringLiteral("Procedure name"),
                                     QStringLiteral("ObjectName"), 1, 240}
                << TObjectListColumn{QStringLiteral("Pos"), QStringLiteral("Pos"), 4, 40};
        if (schemas)
            columns << schema;
        columns << labels;
        break;
    case okUserDefinedProperty:
        columns << TObjectListColumn{QStringLiteral("User defined property name"), QStringLiteral("ObjectName"), 1, 240}
                << TObjectListColumn{QStringLiteral("Group name"), QStringLiteral("Group"), 1, 240};
        break;
    case okLabel:
        columns << TObjectListColumn{QStringLiteral("Label name"), QStringLiteral("ObjectName"), 1, 240}
                << TObjectListColumn{QStringLiteral("Color"), QStringLiteral("labelcolor"), 8, 140};
        break;
    case okSequence:
        // The column caption follows the target's word: with seqlabel "Generator" it reads
        // "Generator name", and without one "Sequence name".
        columns << TObjectListColumn{ObjectListKindInfo(kind, settings).Word + QStringLiteral(" name"),
                                     QStringLiteral("ObjectName"), 1, 240};
        if (schemas)
            columns << schema;
        break;
    default: break;
    }
    return columns;
}

namespace {
// The class is used both to create new copies and to filter existing objects. Null for an unknown
// kind switches the filter off in the constructor and in Copies.
TBRNNamedObjectClass objectlist_classOf(int kind)
{
    switch (kind) {
    case okDomain: return ClassOf<TBRNDomain>();
    case okSequence: return ClassOf<TBRNSequence>();
    case okProcedure: return ClassOf<TBRNProcedure>();
    case okView: return ClassOf<TBRNView>();
    case okUserDefinedProperty: return ClassOf<TBRNUserDefinedProperty>();
    case okLabel: return ClassOf<TBRNLabel>();
    default: return nullptr;
    }
}

// Every property of the source; a label's own fields too.
void objectlist_copy(TBRNNamedObject* target, const TBRNNamedObject* source)
{
    // Runs in both directions: from label to copy when the session opens, and from copy to real
    // object in Apply. A field that Assign does not carry has to be added below, or edits to it
    // are lost on OK.
    target->Assign(source);
    // Assign takes the description through GetDescription, which a database
    // object answers with its comment: the field itself is kept as it was.
    target->Description = source->Description;
    auto* t = dynamic_cast<TBRNLabel*>(target);
    auto* s = dynamic_cast<const TBRNLabel*>(source);
    // Both sides must be labels; for other kinds the casts give null and the common properties are
    // the whole copy.
    if (t && s) {
        t->LabelColor = s->LabelColor;
        t->IsTreeLabel = s->IsTreeLabel;
        t->ParentLabelID = s->ParentLabelID;
    }
}
} // namespace

// The session keeps a reference to the dictionary and raw pointers to its objects in m_real, so
// the dictionary and those objects must outlive the editing up to Apply.
TObjectListSession::TObjectListSession(TBRNDataDictionary& dictionary, int kind, TBRNProject* project)
    : m_dictionary(dictionary), m_kind(kind), m_project(project), m_class(objectlist_classOf(kind))
{
    // The copies reach the same target definition and data types.
    m_work = std::make_unique<TBRNDataDictionary>();
    if (!dictionary.GetDBID().isEmpty()) {
        try {
            m_work->SetDBID(dictionary.GetDBID());
        } catch (...) {
            // A target without its definition file: the copies go without it.
        }
    }
    // Labels keep the order of the project's list and leave m_openedOrder empty, which is why
    // Apply leaves them out of its position step. Without a project the list starts empty.
    if (kind == okLabel) {
        m_labels = std::make_unique<TBRNLabels>();
        if (project && project->Labels) {
            for (TBRNNamedObject* label : *project->Labels) {
                m_real << label;
                TBRNNamedObject* copy = m_labels->AddNew(ClassOf<TBRNLabel>(), false);
                objectlist_copy(copy, label);
            }
        }
        return;
    }
    for (TBRNNamedObject* object : dictionary) {
        if (object->Kind != kind || (m_class && !m_class->IsInstance(object)))
            continue;
        m_real << object;
        if (TBRNNamedObject* copy = m_work->AddCopy(object))
            copy->Description = object->Description;
    }
    // In the order of their position numbers (equal numbers keep their order).
    QList<TBRNNamedObject*> items = m_work->Items();
    // Sorts a separate list of pointers; m_work itself is still in dictionary order until the loop
    // below moves its items.
    std::stable_sort(items.begin(), items.end(),
                     [](const TBRNNamedObject* a, const TBRNNamedObject* b) { return a->PosNR < b->PosNR; });
    // Places one item per round, so positions before i are already final. With A=2, B=0, C=1 the
    // wanted order is B, C, A: B moves from 1 to 0, C from 2 to 1, and A is then in place. The IDs
    // noted here are what Apply later compares with to detect a reorder.
    for (int i = 0; i < items.size(); ++i) {
        const int at = m_work->IndexOf(items[i]);
        if (at != i)
            m_work->Move(at, i);
        m_openedOrder << items[i]->ID;
    }
}

// Defined here rather than in the header, where the types held by the unique_ptr members are only
// forward-declared and could not be destroyed.
TObjectListSession::~TObjectListSession() = default;

// m_labels exists just for the label kind, so its presence selects the list. The reference stays
// owned by the session.
TBRNNamedObjectsList& TObjectListSession::Edited() const
{
    if (m_labels)
        return *m_labels;
    return *m_work;
}

QList<TBRNNamedObject*> TObjectListSession::Copies() const
{
    QList<TBRNNamedObject*> copies;
    for (TBRNNamedObject* object : Edited())
        if (!m_class || m_class->IsInstance(object))
            copies << object;
    return copies;
}

// The new object exists only in the private list; Apply recognises it as an addition because its
// ID is not found among the real objects.
TBRNNamedObject* TObjectListSession::Add(const QString& defaultSchema)
{
    TBRNNamedObject* copy = Edited().AddNew(m_class, true);
    if (!copy)
        return nullptr;
    // Settings can be missing when the target's definition could not be loaded; the schema name is
    // then left as AddNew made it.
    if (m_kind != okUserDefinedProperty && m_kind != okLabel && m_work->DatabaseSettings
        && m_work->DatabaseSettings->enableschemas)
        copy->SetPropertyValue(QStringLiteral("Schemaname"), defaultSchema);
    return copy;
}

void TObjectListSession::Delete(TBRNNamedObject* copy)
{
    // A null pointer or an object from another list is ignored, so passing a real object instead
    // of its copy does nothing.
    if (!copy || !Edited().Contains(copy))
        return;
    // An object the model still needs (a sequence that numbers columns)
    // refuses here, as the main window's delete refuses it, rather than on OK.
    if (!m_labels)
        if (TBRNNamedObject* real = m_dictionary.FindByID(copy->ID))
            real->CanDelete();
    if (m_labels) {
        // Children of a deleted label become top labels.
        for (TBRNNamedObject* object : *m_labels)
            if (auto* child = dynamic_cast<TBRNLabel*>(object);
                child && child != copy && child->ParentLabelID.compare(copy->ID, Qt::CaseInsensitive) == 0)
                child->ParentLabelID.clear();
        // The label is taken out of the list before it is destroyed, so the list is not left
        // holding a pointer to freed memory.
        m_labels->Extract(copy);
        delete copy;
        return;
    }
    m_work->Delete(copy);
}

// Reads the real dictionary, so a schema name typed into a copy does not appear here before Apply.
QString TObjectListSession::SchemaItems() const
{
    QStringList names;
    m_dictionary.GetSchemaNames(names);
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return names.join(QLatin1Char(','));
}

QString TObjectListSession::DataTypeItems() const
{
    const TSLDatatypes* types = m_dictionary.DataTypes.get();
    return types ? types->GetNamesText(true) : QString();
}

QString TObjectListSession::LabelItems() const
{
    return m_project && m_project->Labels ? LabelNames(*m_project->Labels).join(QLatin1Char(',')) : QString();
}

QString TObjectListSession::ParentLabelItems() const
{
    // The leading empty entry lets the user choose no parent. Labels Red and Blue give
    // ",Red,Blue".
    QStringList items{QString()};
    for (TBRNNamedObject* label : Edited())
        items << label->GetName();
    return items.join(QLatin1Char(','));
}

// Looks at real columns, so a domain added in this session has no usage yet, while a renamed one
// keeps its usage because the match is by ID.
QStringList TObjectListSession::DomainUsage(const TBRNNamedObject* copy) const
{
    QStringList usage;
    if (!copy || m_kind != okDomain)
        return usage;
    QList<TBRNNamedObject*> attributes;
    m_dictionary.GetAllAttributes(attributes);
    for (TBRNNamedObject* attribute : attributes) {
        auto* user = dynamic_cast<IBRNDomainUser*>(attribute);
        if (!user || user->GetDomainID().isEmpty() || user->GetDomainID().compare(copy->ID, Qt::CaseInsensitive) != 0)
            continue;
        const auto* entity = dynamic_cast<const TBRNNamedObject*>(attribute->Owner);
        // A column whose owner is not a named object is listed with an empty table part, as
        // ".NAME".
        usage << (entity ? entity->GetDisplayName() : QString()) + QLatin1Char('.') + attribute->GetName();
    }
    return usage;
}

// Works on the unsaved copy with the settings of the private dictionary. Labels and user defined
// properties match none of the casts and give an empty text, as does a target without settings.
QString TObjectListSession::PreviewSQL(TBRNNamedObject* copy) const
{
    TBRNDatabaseSettings* settings = m_work->DatabaseSettings.get();
    if (!copy || !settings)
        return QString();
    TBRNTemplateFiller filler;
    filler.DatabaseSettings = settings;
    filler.SkipDisabled = false;
    // A domain has two possible statements; its own IsCreateAsType decides between the type
    // template and the domain template.
    if (auto* domain = dynamic_cast<TBRNDomain*>(copy))
        return filler.FillDomainTemplate(domain, domain->IsCreateAsType() ? settings->SQLCreateType
                                                                          : settings->SQLCreateDomain);
    if (auto* view = dynamic_cast<TBRNView*>(copy))
        return filler.FillViewTemplate(view, settings->SQLCreateView);
    if (auto* procedure = dynamic_cast<TBRNProcedure*>(copy))
        return filler.FillProcedureTemplate(procedure, settings->SQLCreateProcedure);
    if (auto* sequence = dynamic_cast<TBRNSequence*>(copy))
        return filler.FillSequenceTemplate(sequence, settings->SQLCreateSequence);
    return QString();
}

bool TObjectListSession::HasUserProperties() const
{
    QList<TBRNNamedObject*> definitions;
    m_dictionary.GetUserDefinedPropertiesForKind(m_kind, definitions);
    return !definitions.isEmpty();
}

// Must run while the real domain still holds its old values, because it compares them with the
// copy's. It records the tables and collects the columns, while Apply re-applies the domain to
// them at the end. A null copy means the domain is being deleted.
void TObjectListSession::applyDomainUsage(TBRNNamedObject* real, const TBRNNamedObject* copy, TBRNUndoList* undo)
{
    auto* realDomain = dynamic_cast<TBRNDomain*>(real);
    const auto* copyDomain = dynamic_cast<const TBRNDomain*>(copy);
    QList<TBRNNamedObject*> attributes;
    m_dictionary.GetAllAttributes(attributes);
    for (TBRNNamedObject* object : attributes) {
        auto* attribute = dynamic_cast<TBRNAttribute*>(object);
        if (!attribute || attribute->DomainID.isEmpty()
            || attribute->DomainID.compare(real->ID, Qt::CaseInsensitive) != 0)
            continue;
        auto* entity = dynamic_cast<TBRNEntity*>(attribute->Owner);
        // A table with several columns on the domain is listed once, so it is notified once at the
        // end of Apply.
        if (entity && !m_usedEntities.contains(entity))
            m_usedEntities << entity;
        m_usedAttributes << attribute;
        // Applying the domain again rewrites the column (its type as well as
        // its constraints), so its table is recorded for every change.
        if (entity && undo)
            undo->RecordChange(entity);
        // For a deleted domain the columns keep their check and default here; they are merely
        // recorded and collected.
        if (!copyDomain || !realDomain)
            continue;
        // Handles a check the domain had and has now lost: old "VALUE > 0" and new empty clears
        // the column's check. If the old one was empty too, a check the column has of its own
        // stays. The default below follows the same rule.
        if (copyDomain->GetCheck().isEmpty() && !realDomain->GetCheck().isEmpty())
            attribute->SetCheckExpression(QString());
        if (copyDomain->GetDefault().isEmpty() && !realDomain->GetDefault().isEmpty())
            attribute->SetDefaultValue(QString());
    }
}

bool TObjectListSession::Apply(TBRNUndoList* undo)
{
    // When the caller is already recording, the changes join its action, and the caller has to end
    // it.
    const bool ownAction = undo && !undo->Recording;
    if (ownAction)
        undo->BeginAction();
    bool changed = false;
    // The lists hold raw pointers gathered by applyDomainUsage and must describe this run alone.
    m_usedAttributes.clear();
    m_usedEntities.clear();
    const TObjectListKindInfo info = ObjectListKindInfo(m_kind, m_dictionary.DatabaseSettings.get());
    try {
        // Changed and deleted objects, the last first.
        for (int i = int(m_real.size()) - 1; i >= 0; --i) {
            TBRNNamedObject* real = m_real[i];
            // Matching by ID makes a rename a change rather than a deletion plus an addition. A
            // real object whose copy is gone was deleted in the editor.
            TBRNNamedObject* copy = FindCopy(real->ID);
            if (copy) {
                // The written properties serve as the comparison: equal texts mean the object is
                // skipped, with no undo entry and no notification.
                const QString text = copy->WriteProperties();
                if (text == real->WriteProperties())
                    continue;
                changed = true;
                if (m_kind == okDomain)
                    applyDomainUsage(real, copy, undo);
                // Needs the old name to find where the label is used, so it has to come before the
                // copy overwrites the real object. The comparison is case-sensitive, so a change
                // of case alone counts as a rename.
                if (m_kind == okLabel && m_project && copy->GetName() != real->GetName())
                    m_project->RenameLabel(real->GetName(), copy->GetName());
                if (undo)
                    undo->RecordChange(real);
                // Every property of the copy, those it left empty included.
                objectlist_copy(real, copy);
                real->DoNameChange();
            } else {
                changed = true;
                if (m_kind == okDomain)
                    applyDomainUsage(real, nullptr, undo);
                if (m_kind == okLabel) {
                    if (m_project) {
                        m_project->RemoveLabel(real->GetName());
                        if (m_project->Labels)
                            m_project->Labels->Delete(real);
                    }
                } else {
                    // The undo entry is taken first, while the object still exists.
                    if (undo)
                        undo->RecordDelete(real);
                    m_dictionary.Delete(real);
                }
            }
        }
        // Some of these pointers may refer to objects just deleted. From here RealObjects answers
        // an empty list, so a further Apply on the same session would find no changed or deleted
        // objects.
        m_real.clear();
        // Added objects, in list order.
        const QList<TBRNNamedObject*> copies = Copies();
        TBRNNamedObjectsList* target = &m_dictionary;
        // Labels without a project have nowhere to go; the null target skips the additions.
        if (m_kind == okLabel)
            target = m_project ? m_project->Labels.get() : nullptr;
        if (target) {
            for (TBRNNamedObject* copy : copies) {
                // An object whose ID is already in the target was dealt with in the loop above.
                if (target->FindByID(copy->ID))
                    continue;
                changed = true;
                TBRNNamedObject* added = target->AddNew(m_class, false);
                if (!added)
                    continue;
                objectlist_copy(added, copy);
                // The real object must carry the copy's ID, because the position step below looks
                // objects up by it.
                if (added->ID != copy->ID)
                    added->SetID(copy->ID);
                if (undo)
                    undo->RecordAdd(added);
                added->DoNameChange();
            }
        }
        // Position numbers follow the list (domains too: their list has the
        // up and down buttons, and a move that OK forgot would be lost).
        // A list in the order it was opened in, with nothing added, keeps
        // the numbers it has: an unchanged OK changes nothing.
        const QSet<QString> openedIDs(m_openedOrder.cbegin(), m_openedOrder.cend());
        // Both lists are reduced to the objects that were there at opening and still exist, so a
        // deletion alone is not a reorder. Opened A, B, C and now A, C gives A, C on both sides.
        QStringList order;
        for (TBRNNamedObject* copy : copies)
            if (openedIDs.contains(copy->ID))
                order << copy->ID;
        const QSet<QString> kept(order.cbegin(), order.cend());
        QStringList opened;
        for (const QString& id : std::as_const(m_openedOrder))
            if (kept.contains(id))
                opened << id;
        // The size test catches additions, since order leaves out new IDs: opened A, B and now A,
        // B, D gives 2 against 3.
        const bool reordered = order != opened || order.size() != copies.size();
        if (m_kind != okLabel && reordered) {
            // Numbers run from 0 in list order. Views numbered 10 and 20 plus a new one at the end
            // become 0, 1 and 2. IDs are upper-cased on both sides so that the lookup ignores
            // case.
            QHash<QString, int> index;
            for (int i = 0; i < copies.size(); ++i)
                index.insert(copies[i]->ID.toUpper(), i);
            for (TBRNNamedObject* object : m_dictionary) {
                if (object->Kind != m_kind)
                    continue;
                const int pos = index.value(object->ID.toUpper(), -1);
                // Objects without a copy, and those already at their number, are left alone and
                // get no undo entry.
                if (pos < 0 || object->PosNR == pos)
                    continue;
                changed = true;
                if (undo)
                    undo->RecordChange(object);
                object->PosNR = pos;
            }
        }
        // Values stored on other objects depend on these definitions, so they are tidied after the
        // changes, deletions and additions are in place.
        if (changed && m_kind == okUserDefinedProperty) {
            m_dictionary.RemoveObsoleteUserDefinedPropertyValues();
            m_dictionary.UpdateUserDefinedPropertyCounts();
        }
        // Waits until the domains are merged, so the columns take the new definition. The cast is
        // sound because applyDomainUsage collects nothing but TBRNAttribute objects.
        if (m_kind == okDomain) {
            for (TBRNNamedObject* attribute : std::as_const(m_usedAttributes))
                static_cast<TBRNAttribute*>(attribute)->ApplyDomain();
            for (TBRNEntity* entity : std::as_const(m_usedEntities))
                entity->DoChange();
        }
        if (changed && m_kind == okLabel && m_project && m_project->Diagrams && m_project->Diagrams->ActiveDiagram)
            RefreshDiagramControls(m_project->Diagrams->ActiveDiagram);
    } catch (...) {
        // Nothing is rolled back here: the action is closed as one to keep, so the changes
        // recorded before the failure remain undoable, and the error goes on to the caller.
        if (ownAction)
            undo->EndAction(info.UndoCaption, true);
        throw;
    }
    if (ownAction) {
        // Label names live outside the undo history: an action that
        // recorded nothing would undo nothing, so it is not kept.
        const TBRNUndoAction* action = undo->Count() > 0 ? undo->GetAction(0) : nullptr;
        const bool recorded = action && (!action->ModelEntries.empty() || !action->DiagramEntries.empty());
        undo->EndAction(info.UndoCaption, changed && recorded);
    }
    // Can be true although no undo action was kept, for example after removing a label.
    return changed;
}

// The code before the query is kept as written, including the case of its AS. "create view base as
// select 1" with the query "select 2" becomes "create view base as", a line break and "select 2";
// whatever followed the AS is dropped.
QString ViewCodeWithQuery(const QString& code, const QString& query)
{
    const TSQLSkipRules rules;
    auto wordChar = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'); };
    // The loop has no step of its own, so each branch must move i forward.
    for (qsizetype i = 0; i < code.size();) {
        const TSQLSpan span = SQLSpanAt(code, i, rules);
        if (span.Kind != TSQLSpanKind::None) {
            // Jumps over a whole quoted text or comment; the fallback of one character keeps the
            // loop from standing still on a span that does not end beyond i.
            i = span.End > i ? span.End : i + 1;
            continue;
        }
        if (!wordChar(code[i])) {
            ++i;
            continue;
        }
        // One word: its whole run of word characters.
        qsizetype end = i;
        // Reading the full run keeps the "as" inside "base" or "CAST" from matching, and "AS$1"
        // counts as one longer word.
        while (end < code.size() && wordChar(code[end]))
            ++end;
        if (end - i == 2 && code.mid(i, 2).compare(QLatin1String("AS"), Qt::CaseInsensitive) == 0)
            return code.left(end) + QStringLiteral("\r\n") + query;
        i = end;
    }
    // Also reached for empty code, so a new view consists of the query alone.
    return query;
}
