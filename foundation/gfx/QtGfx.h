// Qt objects made from the drawing layer's value records, only to paint.
#pragma once

#include "foundation/gfx/GfxTypes.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPen>

QColor ToQColor(TColor color);
QFont ToQFont(const TFont& font);
// The pen's colour, width and dash style; pmBlack and pmWhite give their colour.
QPen ToQPen(const TPen& pen);
QBrush ToQBrush(const TBrush& brush);
// The raster operation of a pen mode (source over for copy).
QPainter::CompositionMode ToCompositionMode(TPenMode mode);
