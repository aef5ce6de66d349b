/*
 * Builds the rows of a check tree as a flat list with levels, and applies a list of unselected
 * objects to the tree or to the dictionary itself. Objects are matched by text keys made of a kind
 * tag and unquoted names, so a key does not depend on quoting or, once upper-cased, on letter
 * case. BuildObjectCheckNodes and DeselectObjectsByKeys both turn the key list into a set and ask
 * IsObjectCheckKeyIn about each object, which keeps their answers alike.
 */
#include "model/ObjectCheckList.h"

#include "model/BRNDatabaseSettings.h"
#include "model/ObjectKinds.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zTrigger.h"

#include <algorithm>

namespace {

// Database objects give their qualified name, so equal names under different qualifiers get
// different keys; other objects have only the plain name.
QString ocl_UnquotedName(const TBRNNamedObject* object)
{
    if (const auto* db = dynamic_cast<const TBRNDatabaseObject*>(object))
        return db->GetUnquotedQualifiedName();
    return object->GetName();
}

// Sort keys are computed once per object rather than at each comparison, and the stable sort
// leaves objects with equal keys in their former order.
void ocl_Sort(QList<TBRNNamedObject*>& list)
{
    std::vector<std::pair<QString, TBRNNamedObject*>> keyed;
    keyed.reserve(size_t(list.size()));
    for (TBRNNamedObject* object : std::as_const(list))
        keyed.emplace_back(TBRNDatabaseObjectsList::GetSortKey(object), object);
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (qsizetype i = 0; i < list.size(); ++i)
        list[i] = keyed[size_t(i)].second;
}

// Maps the classes that are listed directly from the dictionary. For okNone the caller goes on to
// the classes whose objects are found through their tables.
int ocl_KindOfClass(const QString& className)
{
    static const struct {
        const char* Name;
        int Kind;
    } classes[] = {{"TBRNEntity", okEntity},       {"TBRNView", okView},         {"TBRNProcedure", okProcedure},
                   {"TBRNSequence", okSequence},   {"TBRNDomain", okDomain}};
    for (const auto& c : classes)
        if (className == QLatin1String(c.Name))
            return c.Kind;
    if (className.compare(QLatin1String("TBRNSubCategory"), Qt::CaseInsensitive) == 0)
        return okSubCategory;
    return okNone;
}

} // namespace

// The table is part of an index or constraint key because two tables may use the same name: CK_1
// on dbo.Orders gives "CONSTRAINT:dbo.Orders.CK_1". Changing this format would stop key lists
// already made from matching.
QString GetObjectCheckKey(const TBRNNamedObject* object)
{
    if (!object)
        return QString();
    if (const auto* constraint = dynamic_cast<const TBRNConstraint*>(object)) {
        const TBRNEntity* entity = constraint->GetEntity();
        // One tag serves all constraint types, foreign keys included. Without a table the part
        // before the dot is empty, as in "CONSTRAINT:.CK_1".
        return QStringLiteral("CONSTRAINT:") + (entity ? ocl_UnquotedName(entity) : QString()) + QLatin1Char('.')
               + TBRNDatabaseSettings::UnquoteDDLName(constraint->GetName());
    }
    if (const auto* index = dynamic_cast<const TBRNIndex*>(object)) {
        const TBRNEntity* entity = index->GetEntity();
        return ObjectKindTag(okIndex) + QLatin1Char(':') + (entity ? ocl_UnquotedName(entity) : QString())
               + QLatin1Char('.') + TBRNDatabaseSettings::UnquoteDDLName(index->GetName());
    }
    return ObjectKindTag(object->Kind) + QLatin1Char(':') + ocl_UnquotedName(object);
}

QSet<QString> ObjectCheckKeySet(const QStringList& keys)
{
    QSet<QString> set;
    set.reserve(keys.size());
    // Upper case here must match the upper case in IsObjectCheckKeyIn, so sets for that function
    // should be made by this one.
    for (const QString& key : keys)
        set.insert(key.toUpper());
    return set;
}

bool IsObjectCheckKeyIn(const QSet<QString>& keys, const TBRNNamedObject* object)
{
    // The empty set is tested first, which spares building a name for each object when nothing is
    // unselected.
    return !keys.isEmpty() && keys.contains(GetObjectCheckKey(object).toUpper());
}

std::vector<TObjectCheckNode> BuildObjectCheckNodes(TBRNDataDictionary& dictionary, const TObjectCheckKinds& kinds,
                                                    const QStringList& unselectedKeys)
{
    const QSet<QString> unselected = ObjectCheckKeySet(unselectedKeys);
    std::vector<TObjectCheckNode> nodes;
    QList<TBRNNamedObject*> entities;
    // Fetched and sorted once, then reused by each folder that walks the tables, so their rows
    // follow the same table order.
    dictionary.GetEntities(entities);
    ocl_Sort(entities);

    auto addObject = [&](int level, const QString& text, TBRNNamedObject* object) {
        nodes.push_back({level, text, object, !IsObjectCheckKeyIn(unselected, object)});
    };
    auto bracketed = [](const TBRNNamedObject* entity) -> QString {
        return QLatin1Char('[') + entity->GetName() + QLatin1Char(']');
    };
    // "<prefix><name>", or nothing for an unnamed object.
    auto named = [](QChar prefix, const QString& name) -> QString { return name.isEmpty() ? QString() : prefix + name; };

    for (const auto& [caption, className] : kinds) {
        // A node belongs under the nearest earlier node of a lower level, so the caption must be
        // added before its objects. Captions carry no object and start checked.
        nodes.push_back({0, caption, nullptr, true});
        const int kind = ocl_KindOfClass(className);
        if (kind != okNone) {
            QList<TBRNNamedObject*> objects;
            if (kind == okEntity)
                objects = entities;
            else
                dictionary.GetObjectsOfKind(kind, objects);
            if (kind != okEntity)
                ocl_Sort(objects);
            for (TBRNNamedObject* object : std::as_const(objects))
                addObject(1, object->GetName(), object);
        } else if (className == QLatin1String("TBRNIndex") || className == QLatin1String("TBRNTrigger")) {
            const bool indexes = className == QLatin1String("TBRNIndex");
            for (TBRNNamedObject* object : std::as_const(entities)) {
                // The cast is unchecked and relies on GetEntities returning nothing but tables.
                auto* entity = static_cast<TBRNEntity*>(object);
                const TBRNDatabaseObjectsList& children = indexes ? entity->Indexes : entity->Triggers;
                for (int i = 0; i < children.Count(); ++i) {
                    TBRNNamedObject* child = children.Items().at(i);
                    const QString name = child->GetName();
                    // Children keep the order of their table's list. IX_1 on Orders shows as
                    // "[Orders].IX_1", an unnamed child as "[Orders]".
                    addObject(1, bracketed(entity) + named(QLatin1Char('.'), name), child);
                }
            }
        } else if (className == QLatin1String("TBRNRelationship")) {
            for (TBRNNamedObject* object : std::as_const(entities)) {
                auto* entity = static_cast<TBRNEntity*>(object);
                TBRNConstraintsList& constraints = entity->GetAllConstraints();
                for (int i = 0; i < constraints.Count(); ++i) {
                    TBRNConstraint* constraint = constraints.GetConstraint(i);
                    // Relationships are listed through the foreign key constraints of the tables,
                    // so the node's object and its key are those of the constraint.
                    if (constraint->ConstraintType != ctForeignKey)
                        continue;
                    const QString name = constraint->GetName();
                    addObject(1, bracketed(entity) + named(QLatin1Char(':'), name),
                              constraint);
                }
            }
        } else if (className == QLatin1String("TBRNConstraint")) {
            static const struct {
                const char* Caption;
                int Type;
            } folders[] = {{"Primary key constraints", ctPrimaryKey},
                           {"Unique constraints", ctUnique},
                           {"Check constraints", ctCheck}};
            // The tables are walked once per folder, so that the rows of a type stand together
            // under their caption. A folder without constraints still gets its caption.
            for (const auto& folder : folders) {
                nodes.push_back({1, QLatin1String(folder.Caption), nullptr, true});
                for (TBRNNamedObject* object : std::as_const(entities)) {
                    auto* entity = static_cast<TBRNEntity*>(object);
                    TBRNConstraintsList& constraints = entity->GetAllConstraints();
                    for (int i = 0; i < constraints.Count(); ++i) {
                        TBRNConstraint* constraint = constraints.GetConstraint(i);
                        if (constraint->ConstraintType != folder.Type)
                            continue;
                        const QString name = constraint->GetName();
                        // The summary tells constraints apart even when they have no name: the
                        // text is then "[Orders] " followed by the summary.
                        addObject(2,
                                  bracketed(entity) + named(QLatin1Char(':'), name)
                                      + QLatin1Char(' ') + constraint->GetSummaryText(),
                                  constraint);
                    }
                }
            }
        }
    }
    return nodes;
}

void DeselectObjectsByKeys(TBRNDataDictionary& dictionary, const QStringList& unselectedKeys)
{
    const QSet<QString> unselected = ObjectCheckKeySet(unselectedKeys);
    if (unselected.isEmpty())
        return;
    QList<TBRNNamedObject*> all;
    dictionary.GetAllObjects(all);
    // Only clears the flag: an object not in the list keeps the selection it had, so earlier
    // deselections are not undone.
    for (TBRNNamedObject* object : std::as_const(all))
        if (IsObjectCheckKeyIn(unselected, object))
            object->Selected = false;
}
