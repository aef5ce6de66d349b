// The connection from a supertype table (parent) to its subcategory (child).
#pragma once

#include "model/zConnection.h"

class TBRNSubCategoryConnection : public TBRNConnection {
    TBRN_MODEL_CLASS(TBRNSubCategoryConnection)

    explicit TBRNSubCategoryConnection(TBRNPersistent* owner);
};
