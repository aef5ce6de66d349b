// The colour dialog of the main window's colour commands, with the user's
// custom colours.
#pragma once

#include "foundation/gfx/GfxTypes.h"

#include <QStringList>

class QColorDialog;

// Shows the colour dialog on the given colour; returns the chosen colour and
// stores the custom colours when the user confirms, else the given colour.
TColor PickColor(TColor color);

// The custom colours of the store into the dialog and back.
void LoadCustomColors(QColorDialog& dialog);
void SaveCustomColors(QColorDialog& dialog);

#include <optional>

// The same, telling Cancel apart: nullopt when the user cancelled.
std::optional<TColor> PickColorOrCancel(TColor color);
