/*
 * Registers the table, dictionary and diagram classes in turn, then installs the expander for name
 * templates.
 */
#include "model/ModelStartup.h"

#include "model/DiagramObjectClasses.h"
#include "model/DictionaryObjectClasses.h"
#include "model/NameTemplates.h"
#include "model/zEntity.h"

void InitializeModel()
{
    RegisterTableModelClasses();
    RegisterDictionaryObjectClasses();
    RegisterDiagramObjectClasses();
    RegisterNameTemplateExpander();
}
