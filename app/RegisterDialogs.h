// Fills the table of dialog openers with the dialogs this program has.
#pragma once

struct TAppDialogs;

void RegisterDialogs(TAppDialogs& dialogs);
