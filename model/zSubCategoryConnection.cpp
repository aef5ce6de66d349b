/*
 * Builds a connection marked with the subcategory connection kind.
 */
#include "model/zSubCategoryConnection.h"

TBRNSubCategoryConnection::TBRNSubCategoryConnection(TBRNPersistent* owner) : TBRNConnection(owner)
{
    Kind = okSubCategoryConnection;
}
