#include "project/BRNOldFormat.h"

#include "foundation/BRNException.h"

TBRNOldFormat::TBRNOldFormat(const QString& fileName) : m_fileName(fileName) {}

TBRNOldFormat::~TBRNOldFormat() = default;

void TBRNOldFormat::Convert(QString&)
{
    throw EBRNException(QStringLiteral("Project files of version 2 cannot be converted by this program."));
}
