// "Attribute color settings": colours for single column rows of one table
// control of a diagram, chosen from a palette, the colour dialog or the
// control's background.
#pragma once

#include "foundation/gfx/GfxTypes.h"
#include "ui/frmSimple.h"

#include <QMap>

#include <optional>

class QListWidget;
class QPushButton;
class TDGEntityControl;
class TBRNUndoList;

class TformAttributeColorSettings : public TFormSTD {
public:
    TformAttributeColorSettings(QWidget* owner, TDGEntityControl* control);

    QListWidget* lbAttributeColors = nullptr;
    QList<QPushButton*> Palette;
    QPushButton* btnCustom = nullptr;
    QPushButton* btnBackground = nullptr;
    // The working colours by attribute ID (a missing one: the background).
    QMap<QString, TColor> Colors;

    // The 16 palette colours (Windows RGB values: red in the low byte).
    static const TColor PaletteColors[16];
    void SetSelectedColor(std::optional<TColor> color);
    void CustomClick();
    // Writes the working colours into the control.
    void ApplyOK() override;

private:
    TDGEntityControl* m_control;
};

// Records the control, shows the dialog, and keeps the undo action
// "change attribute colors" only on OK. True on OK.
bool ShowAttributeColors(TDGEntityControl* control, TBRNUndoList* undo);
