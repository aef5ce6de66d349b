// User services for tests: notices are recorded instead of shown.
#pragma once

#include "foundation/Services.h"

#include <QStringList>

namespace testsupport {

class RecordingServices : public TUserServices {
public:
    QStringList errors;
    QStringList infos;
    int ShowErrorMessage(const QString& text) override
    {
        errors << text;
        return 1;
    }
    int ShowInfoMessage(const QString& text) override
    {
        infos << text;
        return 1;
    }
};

} // namespace testsupport
