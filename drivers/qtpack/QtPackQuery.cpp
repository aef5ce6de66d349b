/*
 * Makes the dataset in the constructor, where the virtual call cannot reach a derived class's
 * CreateDataSet. A missing dataset or a negative count gives 0 rows.
 */
#include "drivers/qtpack/QtPackQuery.h"

TQtPackQuery::TQtPackQuery(TDBConnection* connection, TQtPackConnection* access)
    : TDBParamsQuery(connection), m_access(access)
{
    CreateDataSet();
}

void TQtPackQuery::CreateDataSet()
{
    DataSet = std::make_unique<TQtPackDataSet>(m_access);
}

int TQtPackQuery::GetRecordCount()
{
    const int count = DataSet ? DataSet->RecordCount() : 0;
    return count < 0 ? 0 : count;
}

void TQtPackQuery::SetUniDirectional(bool value)
{
    if (QtDataSet())
        QtDataSet()->UniDirectional = value;
}
