/*
 * Holds the one registered builder in a function-local static, created on first use, and shares
 * ownership of it.
 */
#include "model/ModelSQLText.h"

namespace {
std::shared_ptr<IBRNModelSQLText>& modelsqltext_Builder()
{
    static std::shared_ptr<IBRNModelSQLText> builder;
    return builder;
}
} // namespace

void SetModelSQLText(std::shared_ptr<IBRNModelSQLText> builder)
{
    modelsqltext_Builder() = std::move(builder);
}

IBRNModelSQLText* GetModelSQLText()
{
    return modelsqltext_Builder().get();
}
