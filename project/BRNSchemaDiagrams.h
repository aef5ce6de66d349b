// One subdiagram per schema (owner) of the entities: which diagrams to
// create, which existing ones belong to a schema and are brought up to date,
// and which belong to none; and carrying that plan out.
#pragma once

#include "foundation/BRNStringMappingList.h"

#include <QStringList>

#include <vector>

class TBRNDataDictionary;
class TBRNDiagrams;
class TBRNNamedObject;
class TBRNProject;
class TBRNUndoList;

struct TBRNSchemaDiagramPlan {
    // The distinct non-empty schemas of the entities, in order of appearance.
    QStringList SchemaNames;
    // Schema name to the name of its diagram.
    TBRNStringMappingList Mapping;
    // Diagrams other than the main one that belong to no schema.
    QStringList DiagramsWithoutSchema;
    // Schemas without a diagram.
    QStringList DiagramsToCreate;
};

void PlanSchemaDiagrams(const std::vector<TBRNNamedObject*>& entities, const TBRNDiagrams& diagrams,
                        TBRNSchemaDiagramPlan& plan);
// Carries the plan out: new diagrams get the controls of their schema's
// entities from the main diagram, mapped diagrams lose the entities of other
// schemas and get those of their own, and with DeleteUnlinked the diagrams
// without a schema go. New and emptied diagrams are laid out (AutoLayout) or
// have their content moved to the top-left corner. Returns the number of
// diagrams created.
int ApplySchemaDiagrams(TBRNDiagrams& diagrams, TBRNDataDictionary& dictionary,
                        const std::vector<TBRNNamedObject*>& entities, const TBRNSchemaDiagramPlan& plan,
                        bool autoLayout, bool deleteUnlinked, bool rename);
// The entities of the data dictionary.
std::vector<TBRNNamedObject*> SchemaDiagramEntities(const TBRNDataDictionary& dictionary);
// The plan and its application after an import of a database: with automatic
// layout and renaming, without deleting. Returns the number of diagrams
// created.
int CreateSchemaDiagramsAfterImport(TBRNProject& project);
// The menu command's work once the plan was confirmed: one undo action
// "create diagrams for each schema" in Undo (may be nullptr).
void ApplySchemaDiagramsCommand(TBRNProject& project, const TBRNSchemaDiagramPlan& plan, bool deleteUnlinked,
                                bool rename, TBRNUndoList* undo);
