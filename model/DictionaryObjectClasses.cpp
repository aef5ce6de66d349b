/*
 * Ties the object kinds of the dictionary's domains, sequences, procedures, views, relationships
 * and subcategories to their classes, the counterpart of RegisterDiagramObjectClasses, with which
 * it shares no kind.
 */
#include "model/DictionaryObjectClasses.h"

#include "model/NameTemplates.h"
#include "model/ObjectKinds.h"
#include "model/zDomain.h"
#include "model/zProcedure.h"
#include "model/zRelationship.h"
#include "model/zSequence.h"
#include "model/zSubCategory.h"
#include "model/zSubCategoryConnection.h"
#include "model/zView.h"

void RegisterDictionaryObjectClasses()
{
    RegisterObjectKindClass(okSubCategory, ClassOf<TBRNSubCategory>());
    RegisterObjectKindClass(okRelationship, ClassOf<TBRNRelationship>());
    RegisterObjectKindClass(okDomain, ClassOf<TBRNDomain>());
    RegisterObjectKindClass(okSequence, ClassOf<TBRNSequence>());
    RegisterObjectKindClass(okSubCategoryConnection, ClassOf<TBRNSubCategoryConnection>());
    RegisterObjectKindClass(okProcedure, ClassOf<TBRNProcedure>());
    RegisterObjectKindClass(okView, ClassOf<TBRNView>());
    // Not an object kind: whoever skips this function also skips this registration.
    RegisterNameTemplateExpander();
}
