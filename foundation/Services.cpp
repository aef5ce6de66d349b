/*
 * Headless answers to the program's questions and notices, plus the one process-wide pointer that
 * decides which implementation a caller reaches.
 */
#include "foundation/Services.h"

#include <cstdio>

bool TUserServices::AskYesNo(const QString&) { return true; }
void TUserServices::ShowProgress(const QString&, int) {}
void TUserServices::HideProgress() {}
int TUserServices::AskYesNoCancel(const QString&) { return 6; }
int TUserServices::ShowErrorMessage(const QString& text)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    return 1;
}
int TUserServices::ShowInfoMessage(const QString& text)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    return 1;
}

namespace {
TUserServices g_headless;
TUserServices* g_services = &g_headless;
} // namespace

TUserServices& UserServices() { return *g_services; }

// The pointer alone is stored, so a registered object must stay alive until another one or null
// replaces it.
void SetUserServices(TUserServices* services) { g_services = services ? services : &g_headless; }
