// The format commands of the object popup and of the "F&ormat" menu without
// their widgets: each one undo action, begun before the change and ended
// also when the change raises, holding the objects' state from before it so
// that undo gives the project back as it was. A command acts on the object
// given, or without one on the diagram's selection (the connectors between
// two selected controls included).
#pragma once

#include "foundation/gfx/GfxTypes.h"

#include <QString>

#include <vector>

class TBRNDiagram;
class TBRNUndoList;
class TDGObject;

struct TFormatTarget {
    TBRNDiagram* Diagram = nullptr;
    TDGObject* Object = nullptr;   // nullptr: the diagram's selection
    TBRNUndoList* Undo = nullptr;
};

// The objects a command acts on.
std::vector<TDGObject*> FormatTargets(const TFormatTarget& target);

void FormatFillColor(const TFormatTarget& target, TColor color);          // "change color"
void FormatLineColor(const TFormatTarget& target, TColor color);          // "change line color"
void FormatLineStyle(const TFormatTarget& target, int style);             // "change line style"
void FormatLineWidth(const TFormatTarget& target, int width);             // "change line width"
void FormatFont(const TFormatTarget& target, const TFont& font);          // "change font"
void FormatTransparency(const TFormatTarget& target, bool transparent);   // "change transparency"
void FormatToggleTransparency(const TFormatTarget& target);               // "change transparency"
void FormatToggleAutoSize(const TFormatTarget& target);                   // "change auto size"
void FormatPadding(const TFormatTarget& target, int padding);             // "change padding"
void FormatRounded(const TFormatTarget& target, int corner);              // "change rounding"
void FormatToggleWordWrap(const TFormatTarget& target);                   // "change word wrap"
// Text area alignment: 0 left, 1 right, 2 centre.
void FormatTextAlignment(const TFormatTarget& target, int alignment);     // "change alignment"
// Group box caption: vertical 0 top, 1 bottom; horizontal 0 left, 1 right, 2 centre.
void FormatGroupBoxAlignment(const TFormatTarget& target, int vertical, int horizontal);   // "change alignment"
void FormatZOrder(const TFormatTarget& target, bool toFront);             // "change order"
void FormatRecalculateSize(const TFormatTarget& target);                  // "change size"
void FormatStraighten(const TFormatTarget& target);                       // "straighten line"
void FormatRouting(const TFormatTarget& target, int routing);             // "change line routing"
void FormatHideRelationship(const TFormatTarget& target);                 // "change relationship visibility"
// Every connector of the diagram, in one action "straighten all".
void FormatStraightenAll(TBRNDiagram* diagram, TBRNUndoList* undo);
