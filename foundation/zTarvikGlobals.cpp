/*
 * Holds the program-wide texts and a replaceable clock: TarvikNow asks the function given to
 * SetTarvikClock and reads the system's local time while that function is empty.
 */
#include "foundation/zTarvikGlobals.h"

QString AppProductName = QStringLiteral("Tarvik for Databases");
QString AppVersionText = QStringLiteral("14.4.1");
QString AppRegistryKey = QStringLiteral("SOFTWARE\\Brennholt\\Tarvik for Databases");
QString LastDirectory;

namespace {
std::function<QDateTime()> globals_clock;
} // namespace

QDateTime TarvikNow()
{
    return globals_clock ? globals_clock() : QDateTime::currentDateTime();
}

bool TarvikClockIsSystem()
{
    return !globals_clock;
}

void SetTarvikClock(std::function<QDateTime()> clock)
{
    globals_clock = std::move(clock);
}
