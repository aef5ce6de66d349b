// Small pictures of a diagram (the overview and the project's thumbnail) and
// two helpers of the main window that need no widget.
#pragma once

#include "diagram/core/dgbase.h"

#include <QImage>
#include <QStringList>

// Fills (0, 0, Width, Height) with the background colour and paints a scaled
// picture: each coordinate becomes round(Scale * (offset + coordinate)); group
// boxes first, then (only when Scale exceeds 0.07) the visible connectors as
// lines, then the other controls as rectangles. Nothing for a null diagram.
void PaintDiagramOverview(TDGPanel* diagram, TCanvas& canvas, int width, double scale, int offsetY, int offsetX,
                          int height);
// Clears the selection and moves every control and connector so that the
// smallest left and top become 10.
void MoveDiagramContentToOrigin(TDGPanel* diagram);
// Appends each non-empty schema of the objects not yet listed (ignoring case).
void CollectObjectSchemaNames(const std::vector<TBRNNamedObject*>& objects, QStringList& names);

// The 220 x 120 picture of a diagram, scaled to fit (at most 0.7) and centred
// on the background colour.
QImage MakeDiagramThumbnail(TDGPanel* diagram);
// Writes it as a Windows bitmap, atomically; false when writing failed.
bool SaveDiagramThumbnail(TDGPanel* diagram, const QString& fileName);
