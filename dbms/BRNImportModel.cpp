/*
 * Keeps the registered maker in a function-local static, built on first use, so registration works
 * even during static initialisation; placeholder names are numbered separately in each model.
 */
#include "dbms/BRNImportModel.h"

namespace {

TImportModelMaker& importmodel_Maker()
{
    static TImportModelMaker maker;
    return maker;
}

} // namespace

void SetImportModelMaker(TImportModelMaker maker)
{
    importmodel_Maker() = std::move(maker);
}

std::unique_ptr<TBRNImportModel> MakeImportModel()
{
    const TImportModelMaker& maker = importmodel_Maker();
    return maker ? maker() : nullptr;
}

QString TBRNImportModel::NewUniqueName()
{
    return QStringLiteral("generateduniquename") + QString::number(++m_uniqueNameCounter);
}
