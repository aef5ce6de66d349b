/*
 * Matches the schemas of the entities to subdiagrams and then changes the diagrams to fit.
 * PlanSchemaDiagrams changes no diagram: it fills a plan that names schemas and diagrams by text,
 * and ApplySchemaDiagrams looks those names up again when it runs, passing over mapped diagrams it
 * no longer finds. Controls are copied from the main diagram, which is itself neither mapped nor
 * deleted. The import path plans and applies in one go, while the command path takes a finished
 * plan and wraps its application in an undo action.
 */
#include "project/BRNSchemaDiagrams.h"

#include "diagram/core/DGEntityControl.h"
#include "diagram/core/DiagramOverview.h"
#include "diagram/core/zAutoLayout.h"
#include "diagram/core/zDiagram.h"
#include "model/zDataDictionary.h"
#include "model/zDatabaseObject.h"
#include "model/zEntity.h"
#include "project/BRNDiagrams.h"
#include "project/BRNProject.h"
#include "project/BRNUndo.h"

#include <QSet>

namespace {

QString schemaDiagramsSchemaOf(const TBRNNamedObject* object)
{
    // A null object, or one that is not a database object, gives an empty schema name, the same as
    // a database object without a schema.
    const auto* d = dynamic_cast<const TBRNDatabaseObject*>(object);
    return d ? d->SchemaName : QString();
}

bool schemaDiagramsContains(const QStringList& list, const QString& text)
{
    return list.contains(text, Qt::CaseInsensitive);
}

// The comparison is exact, letter case included, and the order of the entities is kept.
std::vector<TBRNNamedObject*> schemaDiagramsObjectsInSchema(const std::vector<TBRNNamedObject*>& entities,
                                                            const QString& schema)
{
    std::vector<TBRNNamedObject*> list;
    for (TBRNNamedObject* e : entities)
        if (schemaDiagramsSchemaOf(e) == schema)
            list.push_back(e);
    return list;
}

} // namespace

std::vector<TBRNNamedObject*> SchemaDiagramEntities(const TBRNDataDictionary& dictionary)
{
    QList<TBRNNamedObject*> list;
    dictionary.GetEntities(list);
    return std::vector<TBRNNamedObject*>(list.begin(), list.end());
}

void PlanSchemaDiagrams(const std::vector<TBRNNamedObject*>& entities, const TBRNDiagrams& diagrams,
                        TBRNSchemaDiagramPlan& plan)
{
    // Starting from an empty plan lets a caller pass the same one again without old names piling
    // up.
    plan = TBRNSchemaDiagramPlan();
    CollectObjectSchemaNames(entities, plan.SchemaNames);
    for (const QString& schema : plan.SchemaNames) {
        TBRNDiagram* d = diagrams.FindByName(schema);
        // The main diagram shows every entity: it is never a schema's own.
        if (d && !d->IsMainDiagram)
            plan.Mapping.Add(schema, d->Name());
    }
    // Second pass, for diagrams whose name matched no schema: what they show decides. A diagram
    // "Orders" whose entities all lie in SALES is mapped to SALES, unless SALES already has a
    // diagram from the first pass or from an earlier diagram here. Entities of two schemas, or no
    // entities at all, put it among the diagrams without a schema.
    for (TBRNDiagram* d : diagrams.Items()) {
        if (d->IsMainDiagram || schemaDiagramsContains(plan.Mapping.ToTexts(), d->Name()))
            continue;
        std::vector<TBRNNamedObject*> shown;
        for (int i = 0; i < d->ControlCount(); ++i) {
            TDGControl* c = d->GetControl(i);
            if (dynamic_cast<TBRNEntity*>(c->ModelObject()))
                shown.push_back(c->ModelObject());
        }
        QStringList schemas;
        CollectObjectSchemaNames(shown, schemas);
        if (schemas.size() == 1 && !schemaDiagramsContains(plan.Mapping.FromTexts(), schemas[0]))
            plan.Mapping.Add(schemas[0], d->Name());
        else
            plan.DiagramsWithoutSchema << d->Name();
    }
    for (const QString& schema : plan.SchemaNames)
        if (!schemaDiagramsContains(plan.Mapping.FromTexts(), schema))
            plan.DiagramsToCreate << schema;
}

int ApplySchemaDiagrams(TBRNDiagrams& diagrams, TBRNDataDictionary& dictionary,
                        const std::vector<TBRNNamedObject*>& entities, const TBRNSchemaDiagramPlan& plan,
                        bool autoLayout, bool deleteUnlinked, bool rename)
{
    TBRNDiagram* main = diagrams.GetMainDiagram();
    // Remembered before anything is added or deleted, so that it can be made active again at the
    // end.
    TBRNDiagram* active = diagrams.ActiveDiagram;
    std::vector<TBRNDiagram*> toArrange;
    int created = 0;
    for (const QString& schema : plan.DiagramsToCreate) {
        TBRNDiagram* d = diagrams.AddDiagram();
        ++created;
        // A name in use (by the main diagram) gets a number.
        d->SetDiagramName(diagrams.IsNameUnique(schema, d) ? schema : diagrams.MakeUniqueName(schema + QLatin1Char('_'), true));
        CopyObjectsToDiagram(diagrams, schemaDiagramsObjectsInSchema(entities, schema), main, d);
        toArrange.push_back(d);
    }
    for (int i = 0; i < plan.Mapping.GetCount(); ++i) {
        const QString& schema = plan.Mapping.FromTexts().at(i);
        TBRNDiagram* d = diagrams.FindByName(plan.Mapping.ToTexts().at(i));
        if (!d || d->IsMainDiagram)
            continue;
        // A rename onto a name another diagram has keeps the old name.
        if (rename && d->Name() != schema && diagrams.IsNameUnique(schema, d))
            d->SetDiagramName(schema);
        d->Selection.Clear();
        // Runs from the last control to the first because Delete takes controls out of the list
        // being walked. Controls that are not entity controls, and entity controls without a model
        // object, stay.
        for (int c = d->ControlCount() - 1; c >= 0; --c) {
            TDGControl* control = d->GetControl(c);
            if (dynamic_cast<TDGEntityControl*>(control) && control->ModelObject() &&
                schemaDiagramsSchemaOf(control->ModelObject()) != schema)
                control->Delete();
        }
        // Tested before the copying below: a diagram left with nothing has no arrangement worth
        // keeping, while one that kept some controls is not laid out again.
        if (d->ControlCount() == 0)
            toArrange.push_back(d);
        CopyObjectsToDiagram(diagrams, schemaDiagramsObjectsInSchema(entities, schema), main, d);
    }
    if (deleteUnlinked)
        for (const QString& name : plan.DiagramsWithoutSchema) {
            TBRNDiagram* d = diagrams.FindByName(name);
            if (!d || d->IsMainDiagram)
                continue;
            if (diagrams.ActiveDiagram == d)
                diagrams.SetActiveDiagram(main);
            if (active == d)
                active = main;
            // The diagram must be out of toArrange, and no longer active or remembered as active,
            // before Release; the steps below would otherwise work on a diagram that is gone.
            std::erase(toArrange, d);
            d->Release();
        }
    // Comes after all copying, renaming and deleting, and before the layout, which then works on
    // the final set of controls.
    diagrams.SynchronizeWithMainDiagram(dictionary);
    for (TBRNDiagram* d : toArrange) {
        if (autoLayout) {
            std::vector<TDGControl*> controls;
            d->GetControls(controls);
            LayoutControlsWithFallback(d, lmSugiyama, controls, nullptr);
        } else {
            MoveDiagramContentToOrigin(d);
        }
    }
    // The diagram the user looked at stays the active one.
    if (active && diagrams.ActiveDiagram != active)
        diagrams.SetActiveDiagram(active);
    return created;
}

// Records nothing for undo itself. Diagrams without a schema are kept, since the plan is applied
// here without anyone having confirmed it.
int CreateSchemaDiagramsAfterImport(TBRNProject& project)
{
    const std::vector<TBRNNamedObject*> entities = SchemaDiagramEntities(*project.DataDictionary);
    TBRNSchemaDiagramPlan plan;
    PlanSchemaDiagrams(entities, *project.Diagrams, plan);
    return ApplySchemaDiagrams(*project.Diagrams, *project.DataDictionary, entities, plan, true, false, true);
}

void ApplySchemaDiagramsCommand(TBRNProject& project, const TBRNSchemaDiagramPlan& plan, bool deleteUnlinked,
                                bool rename, TBRNUndoList* undo)
{
    if (undo) {
        undo->BeginAction();
        // The whole set of diagrams is saved before the first change, so one entry covers
        // creations, renames and deletions alike.
        undo->RecordAllDiagrams(*project.Diagrams);
    }
    try {
        // The entities are read afresh from the dictionary, not taken from the time of planning.
        // Automatic layout is off, so new and emptied diagrams just have their content moved to
        // the corner.
        ApplySchemaDiagrams(*project.Diagrams, *project.DataDictionary, SchemaDiagramEntities(*project.DataDictionary),
                            plan, false, deleteUnlinked, rename);
    } catch (...) {
        // The action is committed even on failure: diagrams changed before the exception can then
        // still be undone.
        if (undo)
            undo->EndAction(QStringLiteral("create diagrams for each schema"), true);
        throw;
    }
    if (undo)
        undo->EndAction(QStringLiteral("create diagrams for each schema"), true);
}
