// The handler guard: every kind of exception becomes one reported message and
// never leaves the guard.
#include "app/core/AppGuard.h"
#include "foundation/BRNException.h"
#include "foundation/FileUtils.h"
#include "foundation/RegistryStore.h"
#include "foundation/Services.h"
#include "support/RecordingServices.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using testsupport::RecordingServices;

// Runs a table of throwing callables through RunGuarded and compares the message that reaches the
// user services with the text expected for it. Each GuardCase pairs a callable with that text, and
// a recording service installed through SetUserServices collects what the guard reports. A second
// test makes the reporting itself throw.
struct GuardCase {
    std::function<void()> raise;
    QString shown;
};

TEST(AppGuardTest, EveryExceptionIsReportedOnceAndStopsAtTheGuard)
{
    RecordingServices services;
    SetUserServices(&services);
    // The hint begins with its own full stop, so it is joined straight onto a message that has
    // none: "... x.sql" becomes "... x.sql. File in use ...". The folder case below is the
    // counterpart that must stay without it.
    const QString inUse = QStringLiteral(". File in use by another process/application. Please close the other "
                                         "process/application and try again.");
    const std::vector<GuardCase> cases = {
        {[] { throw EBRNException(QStringLiteral("Plain message.")); }, QStringLiteral("Plain message.")},
        {[] { throw ERegistryError(QStringLiteral("Registry broken.")); }, QStringLiteral("Registry broken.")},
        {[] { throw EFileError(QStringLiteral("No file.")); }, QStringLiteral("No file.")},
        {[] { throw std::runtime_error("Zürich"); }, QStringLiteral("Zürich")},
        {[] { throw 42; }, QStringLiteral("An unknown error occurred.")},
        // The hint about a file held by another program, letter case ignored.
        {[] { throw EBRNException(QStringLiteral("cAnNoT cReAtE fIlE x.sql")); },
         QStringLiteral("cAnNoT cReAtE fIlE x.sql") + inUse},
        {[] { throw EBRNException(QStringLiteral("Cannot create folder x")); }, QStringLiteral("Cannot create folder x")},
    };
    for (const GuardCase& c : cases) {
        // Cleared for each case, so that the count of one below belongs to this exception alone.
        services.errors.clear();
        EXPECT_FALSE(RunGuarded(c.raise));
        ASSERT_EQ(services.errors.size(), 1);
        EXPECT_EQ(services.errors.first(), c.shown);
    }
    services.errors.clear();
    // A callable that returns normally gives true and reports nothing; false stands for a caught
    // exception.
    EXPECT_TRUE(RunGuarded([] {}));
    EXPECT_TRUE(services.errors.isEmpty());
    SetUserServices(nullptr);
}

TEST(AppGuardTest, AFailingMessageBoxDoesNotEscapeEither)
{
    class Throwing : public TUserServices {
    public:
        // Throws while the guard is already dealing with the first exception, so the guard has to
        // contain this second one too and still return false.
        int ShowErrorMessage(const QString&) override { throw std::runtime_error("box failed"); }
    } services;
    SetUserServices(&services);
    EXPECT_FALSE(RunGuarded([] { throw EBRNException(QStringLiteral("x")); }));
    SetUserServices(nullptr);
}

} // namespace
