// The 16 custom colours of the colour dialog, kept in the registry sub-key
// CustomColors as "ColorA" ... "ColorP", each six hexadecimal digits of a
// colour value ("000000" when missing).
#pragma once

#include <QStringList>

class RegistryStore;

// "ColorA=..." ... "ColorP=..." in letter order. Failures are silent (the
// missing entries read "000000").
QStringList LoadCustomColors(RegistryStore& store);
// Writes each "name=value" entry; failures are silent.
void SaveCustomColors(RegistryStore& store, const QStringList& entries);
