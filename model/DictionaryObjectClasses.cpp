#include "model/DictionaryObjectClasses.h"

#include "model/ObjectKinds.h"
#include "model/zProcedure.h"
#include "model/zSequence.h"
#include "model/zSubCategory.h"
#include "model/zSubCategoryConnection.h"
#include "model/zView.h"

void RegisterDictionaryObjectClasses()
{
    RegisterObjectKindClass(okSubCategory, ClassOf<TBRNSubCategory>());
    RegisterObjectKindClass(okSequence, ClassOf<TBRNSequence>());
    RegisterObjectKindClass(okSubCategoryConnection, ClassOf<TBRNSubCategoryConnection>());
    RegisterObjectKindClass(okProcedure, ClassOf<TBRNProcedure>());
    RegisterObjectKindClass(okView, ClassOf<TBRNView>());
}
