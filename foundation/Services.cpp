#include "foundation/Services.h"

bool TUserServices::AskYesNo(const QString&) { return true; }
void TUserServices::ShowProgress(const QString&, int) {}
void TUserServices::HideProgress() {}

namespace {
TUserServices g_headless;
TUserServices* g_services = &g_headless;
} // namespace

TUserServices& UserServices() { return *g_services; }

void SetUserServices(TUserServices* services) { g_services = services ? services : &g_headless; }
