/*
 * Reduces a panel to plain rectangles and lines, taken from the unscaled coordinates of its
 * controls and connectors, so no control paints itself here. Saving a thumbnail first renders it:
 * the objects' extents give a scale, the overview painter fills a picture of just that size, and
 * the picture is centred on a fixed canvas. The other two functions stand apart; one shifts the
 * content through the objects' own move methods, the other gathers schema names.
 */
#include "diagram/core/DiagramOverview.h"

#include "diagram/core/DGMath.h"
#include "foundation/gfx/Colors.h"
#include "foundation/gfx/QtCanvas.h"
#include "model/zDatabaseObject.h"

#include <QBuffer>
#include <QSaveFile>

#include <algorithm>
#include <cmath>

void PaintDiagramOverview(TDGPanel* diagram, TCanvas& canvas, int width, double scale, int offsetY, int offsetX,
                          int height)
{
    if (!diagram)
        return;
    TCanvasSaver saver(canvas);
    const TColor background = diagram->GetBackgroundColor();
    const TColor shade = GetShadowColor(background);
    canvas.Brush = TBrush{bsSolid, background};
    canvas.FillRect(TRect{0, 0, width, height});
    // The offset is added before scaling: with offsetX -50 and scale 0.5, x = 150 becomes
    // round(0.5 * 100) = 50.
    auto sx = [&](int x) { return DGRound(scale * (offsetX + x)); };
    auto sy = [&](int y) { return DGRound(scale * (offsetY + y)); };
    auto box = [&](const TDGControl* c) {
        const int l = sx(c->Left), t = sy(c->Top), r = sx(c->GetRight()), b = sy(c->GetBottom());
        return TRect{std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)};
    };
    for (int i = 0; i < diagram->ControlCount(); ++i) {
        const TDGControl* c = diagram->GetControl(i);
        if (!c->Background)
            continue;
        canvas.Brush = TBrush{bsSolid, c->Brush.Color};
        canvas.Pen = TPen{psSolid, 1, pmCopy, c->Brush.Color};
        canvas.Rectangle(box(c));
    }
    // Connectors only where they can still be told apart, in the shade of the
    // background (highlighted ones too).
    if (scale > 0.07) {
        canvas.Pen = TPen{psSolid, 1, pmCopy, shade};
        for (int i = 0; i < diagram->ConnectorCount(); ++i) {
            const TDGConnector* k = diagram->GetConnector(i);
            if (k->Hidden || k->Points.empty())
                continue;
            std::vector<TPoint> points;
            points.reserve(k->Points.size());
            for (const TDGPoint& p : k->Points)
                points.push_back(TPoint{sx(p.X), sy(p.Y)});
            canvas.Polyline(points);
        }
    }
    // Dimmed controls (outside a highlight) fade into the background.
    for (int i = 0; i < diagram->ControlCount(); ++i) {
        const TDGControl* c = diagram->GetControl(i);
        if (c->Background)
            continue;
        const bool faded = c->Dimmed;
        // A clear brush has no colour to show, so the box takes the background colour and still
        // covers the connectors beneath it.
        canvas.Brush = TBrush{bsSolid, faded || c->Brush.Style == bsClear ? background : c->Brush.Color};
        canvas.Pen = TPen{psSolid, 1, pmCopy, faded ? shade : c->Pen.Color};
        canvas.Rectangle(box(c));
    }
}

void MoveDiagramContentToOrigin(TDGPanel* diagram)
{
    diagram->Selection.Clear();
    const int left = diagram->GetObjectsLeft(false);
    const int top = diagram->GetObjectsTop(false);
    // A smallest left of 60 gives dx = -50. An empty diagram reports 0, so dx is 10 with nothing
    // to move.
    const int dx = 10 - left;
    const int dy = 10 - top;
    if (dx == 0 && dy == 0)
        return;
    const int zoom = diagram->Zoom();
    // The controls' move takes surface pixels at the diagram's zoom.
    for (int i = 0; i < diagram->ControlCount(); ++i)
        diagram->GetControl(i)->MoveBy(DGScale(dx, zoom), DGScale(dy, zoom));
    for (int i = 0; i < diagram->ConnectorCount(); ++i)
        diagram->GetConnector(i)->ShiftPoints(DGScale(dx, zoom), DGScale(dy, zoom));
}

void CollectObjectSchemaNames(const std::vector<TBRNNamedObject*>& objects, QStringList& names)
{
    for (const TBRNNamedObject* o : objects) {
        // The cast gives null for a null entry as well as for another type, so both are skipped.
        const auto* db = dynamic_cast<const TBRNDatabaseObject*>(o);
        if (!db || db->SchemaName.isEmpty())
            continue;
        if (!names.contains(db->SchemaName, Qt::CaseInsensitive))
            names.append(db->SchemaName);
    }
}

QImage MakeDiagramThumbnail(TDGPanel* diagram)
{
    // An empty diagram ends up as 1 x 1 here, which keeps the divisions below from dividing by
    // zero.
    const int left = std::max(1, diagram->GetObjectsLeft(false));
    const int top = std::max(1, diagram->GetObjectsTop(false));
    const int right = std::max(1, diagram->GetObjectsRight(false, false));
    const int bottom = std::max(1, diagram->GetObjectsBottom(false, false));
    const int width = std::max(1, right - left);
    const int height = std::max(1, bottom - top);
    // Content of 1000 x 300 gives min(0.4, 0.22, 0.7) = 0.22, so the picture becomes 220 x 66.
    const double scale = std::min({120.0 / height, 220.0 / width, 0.7});
    const int pw = std::max(1, DGRound(width * scale));
    const int ph = std::max(1, DGRound(height * scale));
    const TColor bg = diagram->GetBackgroundColor();
    QImage thumbnail(220, 120, QImage::Format_RGB32);
    // TColor keeps red in its lowest byte, then green, then blue.
    thumbnail.fill(QColor(bg & 0xFF, (bg >> 8) & 0xFF, (bg >> 16) & 0xFF));
    QImage picture(pw, ph, QImage::Format_RGB32);
    {
        // The negative offsets bring the content's top left corner to 0, 0. The block ends this
        // canvas before the picture is read below.
        TQtCanvas canvas(&picture);
        PaintDiagramOverview(diagram, canvas, pw, scale, -top, -left, ph);
    }
    {
        TQtCanvas canvas(&thumbnail);
        const int x = (220 - pw) / 2;
        const int y = (120 - ph) / 2;
        // When 220 - pw is odd, the target is one pixel wider than the picture: pw = 101 gives x =
        // 59 and a width of 102.
        canvas.StretchDraw(TRect{x, y, 220 - x, 120 - y}, picture);
    }
    return thumbnail;
}

bool SaveDiagramThumbnail(TDGPanel* diagram, const QString& fileName)
{
    const QImage image = MakeDiagramThumbnail(diagram);
    // QSaveFile replaces the target only on commit, so the early returns leave an existing file as
    // it was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (!image.save(&file, "BMP"))
        return false;
    return file.commit();
}
