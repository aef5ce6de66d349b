#include "model/ModelIds.h"

#if __has_include("foundation/ObjectIds.h")
#include "foundation/ObjectIds.h"

QString ModelNewObjectId() { return GenerateObjectId(); }
QString ModelObjectIdPrefix() { return GetObjectIdPrefix(); }

#else
// Until the generator of the foundation is part of the build.
#include <QUuid>

QString ModelNewObjectId() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(); }
QString ModelObjectIdPrefix() { return QStringLiteral("0000000000000000"); }
#endif
