// Object IDs as the model takes them: new IDs and the machine prefix that
// starts every ID made in this run.
#pragma once

#include <QString>

QString ModelNewObjectId();
QString ModelObjectIdPrefix();
