// Program-wide texts that the main window sets at start-up, before the
// application folders are set up, and the clock the foundation reads.
#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

// "Tarvik for Databases"
extern QString AppProductName;
// The program's version text ("14.4.1").
extern QString AppVersionText;
// The per-user registry key of the program.
extern QString AppRegistryKey;
// The option "lastdirectory": the last folder the user chose ("" when none).
extern QString LastDirectory;

// The current local date and time as the foundation sees it (object IDs, log
// file names). Tests set a fixed clock; an empty function restores the system clock.
QDateTime TarvikNow();
void SetTarvikClock(std::function<QDateTime()> clock);
// True while no test clock is set.
bool TarvikClockIsSystem();
