/*
 * Cuts a diagram into pages, records the drawing of a page as a list of canvas calls, and puts the
 * pages on a QPrinter. Paginate works out the page size and the "column,row" list from the public
 * settings, with PagesWithDrawing sorting out tiles where nothing would show. RenderPage paginates
 * again, paints the objects into a TDGPageRecorder and moves the recording into a TDGRecordedPage.
 * Print turns each recording into a picture with ToImage, which calls Replay, and stretches it
 * over the printer's page. Offsets and page sizes are in diagram units until Replay scales them to
 * pixels.
 */
#include "diagram/BRNPrinter.h"

#include "diagram/core/DGConnector.h"
#include "diagram/core/DGEntityControl.h"
#include "diagram/core/DGMath.h"
#include "diagram/core/zDiagram.h"
#include "foundation/BRNException.h"
#include "foundation/Services.h"
#include "foundation/gfx/QtCanvas.h"

#include <QPageLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPrinter>

#include <algorithm>
#include <set>
#include <utility>

// ---------------------------------------------------------------------------
// Recorded pages

void TDGPageRecorder::StretchDraw(const TRect& rect, const QImage& image)
{
    TRecordingCanvas::StretchDraw(rect, image);
    // Kept in call order, because Replay pairs the first image call with the first picture, the
    // second with the second, and so on.
    Images.push_back(image);
}

TSize TDGPageRecorder::TextExtent(const QString& text)
{
    return DGMeasureText(Font, text);
}

void TDGRecordedPage::Replay(QPainter& painter, int width, int height) const
{
    // An empty page has no width or no height, and the scale below divides by both.
    if (IsEmpty())
        return;
    painter.save();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    // The two directions are scaled separately: a page 900 units wide on a 1800 pixel device gets
    // a factor of 2 across, whatever the factor down. A different aspect ratio therefore distorts
    // the drawing instead of leaving a border.
    painter.scale(double(width) / Width, double(height) / Height);
    {
        TQtCanvas canvas(painter);
        size_t image = 0;
        for (const TCanvasOp& op : Ops) {
            // Pen, brush and font travel with the call, so they need no tracking from one call to
            // the next. The clip does: it is a call of its own and holds until the next clip call,
            // so the calls must be replayed in recorded order.
            canvas.Pen = op.Pen;
            canvas.Brush = op.Brush;
            canvas.Font = op.Font;
            switch (op.Kind) {
            case TCanvasOpKind::Line:
                canvas.MoveTo(op.Points[0].X, op.Points[0].Y);
                canvas.LineTo(op.Points[1].X, op.Points[1].Y);
                break;
            case TCanvasOpKind::Polygon: canvas.Polygon(op.Points); break;
            case TCanvasOpKind::Rectangle: canvas.Rectangle(op.Rect); break;
            case TCanvasOpKind::RoundRect: canvas.RoundRect(op.Rect, op.CornerWidth, op.CornerHeight); break;
            case TCanvasOpKind::Ellipse: canvas.Ellipse(op.Rect); break;
            case TCanvasOpKind::FillRect: canvas.FillRect(op.Rect); break;
            case TCanvasOpKind::Image:
                // The counter moves on only when a picture is used; an image call without a
                // picture left is skipped.
                if (image < Images.size())
                    canvas.StretchDraw(op.Rect, Images[image++]);
                break;
            case TCanvasOpKind::Text: canvas.TextRect(op.Rect, op.Points[0].X, op.Points[0].Y, op.Text); break;
            case TCanvasOpKind::ClipRoundRect: canvas.SetClipRoundRect(op.Rect, op.CornerWidth, op.CornerHeight); break;
            case TCanvasOpKind::ClearClip: canvas.ClearClip(); break;
            }
        }
    }
    painter.restore();
}

QImage TDGRecordedPage::ToImage(int width, int height) const
{
    // More than 2 GB of pixels is never a page worth trying: refused before
    // the request rather than after it.
    constexpr qint64 maxPixels = qint64(1) << 29;
    // Computed in 64 bits, since 50000 x 50000 would overflow an int. The limit is 536,870,912
    // pixels of 4 bytes: 30000 x 20000 is refused, 20000 x 20000 is tried.
    const bool tooLarge = qint64(std::max(1, width)) * qint64(std::max(1, height)) > maxPixels;
    QImage image = tooLarge ? QImage() : QImage(std::max(1, width), std::max(1, height), QImage::Format_RGB32);
    if (image.isNull())
        throw EBRNException(QStringLiteral("There is not enough memory for a page of %1 x %2 pixels.")
                                .arg(std::max(1, width))
                                .arg(std::max(1, height)));
    // A new QImage holds undefined pixels, so it is filled before anything is drawn on it.
    image.fill(Qt::white);
    QPainter painter(&image);
    if (!painter.isActive())
        throw EBRNException(QStringLiteral("The page cannot be drawn."));
    Replay(painter, image.width(), image.height());
    return image;
}

// ---------------------------------------------------------------------------
// Pages with a drawing

std::set<std::pair<int, int>> PagesWithDrawing(const TDGPanel& diagram, int pageWidth, int pageHeight,
                                               bool selectedOnly, bool shadows)
{
    // The set drops duplicates, as many objects share a page, and sorts by row, then column.
    std::set<std::pair<int, int>> pages;
    if (pageWidth <= 0 || pageHeight <= 0)
        return pages;
    // Every page that the rectangle (right and bottom excluded) lies on.
    auto mark = [&](int left, int top, int right, int bottom) {
        // Empty or inverted rectangles and those wholly left of or above the origin mark nothing;
        // one that straddles the origin is cut at 0 below.
        if (right <= left || bottom <= top || right <= 0 || bottom <= 0)
            return;
        const int firstColumn = std::max(0, left) / pageWidth;
        // The right edge is excluded, hence the -1. With pages 900 wide, a rectangle from 850 to
        // 1800 lies on columns 0 and 1: 1799 / 900 is 1, while 1800 / 900 would add an untouched
        // column 2.
        const int lastColumn = (right - 1) / pageWidth;
        const int firstRow = std::max(0, top) / pageHeight;
        const int lastRow = (bottom - 1) / pageHeight;
        for (int row = firstRow; row <= lastRow; ++row)
            for (int column = firstColumn; column <= lastColumn; ++column)
                pages.insert({row, column});
    };
    auto chosen = [&](const TDGObject* o) { return !selectedOnly || diagram.Selection.Contains(o); };
    for (int i = 0; i < diagram.ControlCount(); ++i) {
        const TDGControl* c = diagram.GetControl(i);
        if (chosen(c))
            mark(c->ObjectLeft(), c->ObjectTop(), c->ObjectRight(shadows), c->ObjectBottom(shadows));
    }
    for (int i = 0; i < diagram.ConnectorCount(); ++i) {
        const TDGConnector* k = diagram.GetConnector(i);
        if (k->Hidden || !k->FromControl() || !k->ToControl())
            continue;
        // With a selection, a relationship counts through its two ends: both must be selected, and
        // its own selection is not asked for.
        if (selectedOnly && !(diagram.Selection.Contains(k->FromControl()) && diagram.Selection.Contains(k->ToControl())))
            continue;
        // The line's segments, one unit wide, then its symbols and texts.
        for (size_t p = 1; p < k->Points.size(); ++p) {
            const TDGPoint& a = k->Points[p - 1];
            const TDGPoint& b = k->Points[p];
            // The points may run in either direction, so they are put in order first. The extra
            // unit gives a straight segment an area: (10,50) to (200,50) becomes 10..201 by
            // 50..51, where a height of 0 would be dropped by mark.
            mark(std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X) + 1, std::max(a.Y, b.Y) + 1);
        }
        // The symbol rectangles are put in order too, because mark ignores inverted ones.
        for (const TRect* r : {&k->FromSymbolRect, &k->ToSymbolRect})
            mark(std::min(r->Left, r->Right), std::min(r->Top, r->Bottom), std::max(r->Left, r->Right),
                 std::max(r->Top, r->Bottom));
        const std::pair<const QString*, const TRect*> texts[] = {{&k->StartCaption, &k->StartCaptionRect},
                                                                 {&k->EndCaption, &k->EndCaptionRect},
                                                                 {&k->MiddleCaption, &k->MiddleCaptionRect},
                                                                 {&k->SymbolText, &k->SymbolTextRect}};
        // A caption's rectangle counts only while the caption has text.
        for (const auto& [text, r] : texts)
            if (!text->isEmpty())
                mark(r->Left, r->Top, r->Right, r->Bottom);
    }
    return pages;
}

// ---------------------------------------------------------------------------
// TBRNPrinter

TBRNPrinter::TBRNPrinter(TBRNDiagram* diagram) : Diagram(diagram) {}

// Defined here because the header only declares QPrinter, and the unique_ptr needs the complete
// type to delete it.
TBRNPrinter::~TBRNPrinter() = default;

QPrinter& TBRNPrinter::Printer()
{
    // Later calls return the same object, so paper and orientation set on it still hold when Print
    // runs.
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *m_printer;
}

void TBRNPrinter::ReadPaperSize()
{
    const QPageLayout layout = Printer().pageLayout();
    // The full rectangle is that of the oriented page: A4 gives 210 x 297 upright and 297 x 210 in
    // landscape.
    const QRectF paper = layout.fullRect(QPageLayout::Millimeter);
    const int width = DGRound(paper.width());
    const int height = DGRound(paper.height());
    if (width > 0 && height > 0) {
        PaperWidth = width;
        PaperHeight = height;
    }
    Landscape = layout.orientation() == QPageLayout::Landscape;
}

void TBRNPrinter::Paginate()
{
    Pages.clear();
    // The clamped value is written back to the field, so the caller sees the scale really used,
    // and the divisions by Scale below cannot meet a zero.
    Scale = DGClamp(Scale, 5, 400);
    // A printer without paper never divides: at least one millimetre.
    const int paperWidth = std::max(1, PaperWidth);
    const int paperHeight = std::max(1, PaperHeight);
    if (PrintToFit) {
        const int width = Diagram->GetObjectsWidth(SelectedOnly, Shadows);
        const int height = Diagram->GetObjectsHeight(SelectedOnly, Shadows);
        // The fallback changes the settings themselves and then goes on to the tiling below. The
        // next Paginate finds fit mode off, so the message is not repeated for each page rendered.
        if (width < 100 || height < 100) {
            ShowInfoMessage(QStringLiteral("Image too small. Will restore to original scale."));
            PrintToFit = false;
            Scale = 100;
        } else {
            const double ratio = double(paperWidth) / paperHeight;
            // The page is the drawing's width plus 40 units, with a height that follows the paper.
            // If that is too low, the width grows in steps of 10: a drawing of 1000 x 1600 on 210
            // x 297 paper starts at 1040 x 1471 and ends at 1140 x 1612.
            PageWidth = width + 40;
            PageHeight = DGRound(PageWidth / ratio);
            while (PageHeight < height) {
                PageWidth += 10;
                PageHeight = DGRound(PageWidth / ratio);
            }
            Pages << QStringLiteral("0,0");
            return;
        }
    }
    // A smaller scale puts more of the diagram on a page: paper 210 mm wide holds 900 units at
    // scale 100 and 1800 at scale 50. The minimum of 1 keeps the page size usable as a divisor.
    PageWidth = std::max(1, DGRound(DGMulDiv(paperWidth, 100, Scale) * kUnitsPerMillimetre));
    PageHeight = std::max(1, DGRound(DGMulDiv(paperHeight, 100, Scale) * kUnitsPerMillimetre));
    TDGCellList cells;
    Diagram->GetUsedCells(cells, PageWidth, PageHeight, SelectedOnly);
    // Row by row, as the page numbers read, and only the pages on which
    // something is drawn: a relationship's bounding rectangle touches pages
    // that its line never crosses.
    const std::set<std::pair<int, int>> drawn = PagesWithDrawing(*Diagram, PageWidth, PageHeight, SelectedOnly, Shadows);
    std::vector<std::pair<int, int>> rowsAndColumns;
    for (const QString& cell : cells) {
        // The cell text has the column first, the pair has the row first to match
        // PagesWithDrawing: "2,0" becomes (0, 2).
        const std::pair<int, int> page{cell.section(QLatin1Char(','), 1, 1).toInt(),
                                       cell.section(QLatin1Char(','), 0, 0).toInt()};
        if (drawn.count(page))
            rowsAndColumns.push_back(page);
    }
    // Sorted as numbers, (0, 10) comes after (0, 2); as text, "10,0" would come before "2,0".
    std::sort(rowsAndColumns.begin(), rowsAndColumns.end());
    for (const auto& [row, column] : rowsAndColumns)
        Pages << QString::number(column) + QLatin1Char(',') + QString::number(row);
    // Nothing to print still shows one (empty) page.
    if (Pages.isEmpty())
        Pages << QStringLiteral("0,0");
}

void TBRNPrinter::RenderPage(TDGRecordedPage& page, int& pageIndex)
{
    // The index is checked against the fresh list, as the settings may have changed since the last
    // call. Paginate leaves at least one entry, so falling back to 0 is valid.
    Paginate();
    page = TDGRecordedPage();
    if (pageIndex < 0 || pageIndex >= Pages.size())
        pageIndex = 0;
    const QString& cell = Pages.at(pageIndex);
    const int column = cell.section(QLatin1Char(','), 0, 0).toInt();
    const int row = cell.section(QLatin1Char(','), 1, 1).toInt();

    TDGPageRecorder recorder;
    recorder.Brush = TBrush{bsSolid, TColor(0xFFFFFF)};
    // The white sheet is the first call recorded, so it lies under everything else.
    recorder.FillRect(TRect{0, 0, PageWidth, PageHeight});
    // The offset is the page's corner in the diagram: column 2 of pages 900 wide starts at 1800.
    // In fit mode the page starts at the drawing's own left and top edge instead.
    int offsetX = PageWidth * column;
    int offsetY = PageHeight * row;
    if (PrintToFit) {
        offsetX = Diagram->GetObjectsLeft(SelectedOnly);
        offsetY = Diagram->GetObjectsTop(SelectedOnly);
    }
    // The entities draw their shadows as asked for the page, and get their
    // own setting back afterwards.
    std::vector<std::pair<TDGEntityControl*, bool>> entities;
    for (int i = 0; i < Diagram->ControlCount(); ++i)
        if (auto* e = dynamic_cast<TDGEntityControl*>(Diagram->GetControl(i)))
            entities.emplace_back(e, e->Shadow);
    // Restoring in a destructor covers an exception from the painting as well. The old values are
    // collected before the loop below overwrites them.
    struct TShadowsBack {
        std::vector<std::pair<TDGEntityControl*, bool>>& list;
        ~TShadowsBack()
        {
            for (auto& [e, on] : list)
                e->Shadow = on;
        }
    } back{entities};
    for (auto& entry : entities)
        entry.first->Shadow = Shadows;
    // The objects in the diagram's painting order (background controls,
    // shadows, connectors, controls), only those near the page: the others
    // would draw outside it.
    std::vector<TDGControl*> controls;
    std::vector<TDGConnector*> connectors;
    if (SelectedOnly) {
        std::vector<TDGObject*> selected;
        Diagram->GetSelectedObjects(selected);
        for (TDGObject* o : selected) {
            if (TDGControl* c = o->AsControl())
                controls.push_back(c);
            else if (TDGConnector* k = o->AsConnector())
                connectors.push_back(k);
        }
    } else {
        for (int i = 0; i < Diagram->ControlCount(); ++i)
            controls.push_back(Diagram->GetControl(i));
        for (int i = 0; i < Diagram->ConnectorCount(); ++i)
            connectors.push_back(Diagram->GetConnector(i));
    }
    const int margin = 200;   // room for captions and symbols beside a line
    auto onPage = [&](const TDGObject* o) {
        // The shadow is counted here even when shadows are off. This test only saves work, so
        // taking in an object too many is harmless, while leaving one out would lose part of the
        // page.
        return o->ObjectRight(true) + margin >= offsetX && o->ObjectLeft() - margin <= offsetX + PageWidth &&
               o->ObjectBottom(true) + margin >= offsetY && o->ObjectTop() - margin <= offsetY + PageHeight;
    };
    const TRect pageRect{0, 0, PageWidth, PageHeight};
    for (TDGControl* c : controls)
        if (c->Background && onPage(c))
            c->PaintIfVisible(recorder, pageRect, offsetX, offsetY, 100, false);
    if (Shadows)
        for (TDGControl* c : controls)
            if (onPage(c))
                c->PaintShadow(recorder, offsetX, offsetY, 100);
    for (TDGConnector* k : connectors)
        if (onPage(k))
            k->PaintIfVisible(recorder, pageRect, offsetX, offsetY, 100, false);
    for (TDGControl* c : controls)
        if (!c->Background && onPage(c))
            c->PaintIfVisible(recorder, pageRect, offsetX, offsetY, 100, false);
    // The size is set after the painting has finished. If the painting raises, the caller's page
    // keeps the zero size given above and counts as empty.
    page.Width = PageWidth;
    page.Height = PageHeight;
    page.Ops = std::move(recorder.Ops);
    page.Images = std::move(recorder.Images);
}

void TBRNPrinter::Print()
{
    QPrinter& printer = Printer();
    QPainter painter;
    if (!painter.begin(&printer))
        throw EBRNException(QStringLiteral("The printer cannot start the document."));
    // The document ends also when a page fails.
    struct TEndDocument {
        QPainter& painter;
        ~TEndDocument()
        {
            // Declared after the painter, this guard is destroyed before it and ends the document
            // while the painter still exists.
            if (painter.isActive())
                painter.end();
        }
    } ending{painter};
    // Run here for the page count; RenderPage repeats it with the same settings and so gets the
    // same list.
    Paginate();
    const int count = int(Pages.size());
    const int deviceWidth = std::max(1, printer.width());
    const int deviceHeight = std::max(1, printer.height());
    // The picture of a page: the printer's page at the print resolution at
    // most (a page of a small scale would otherwise need gigabytes).
    const int imageWidth = std::min(deviceWidth, std::max(1, DGRound(PaperWidth / 25.4 * kPrintDotsPerInch)));
    const int imageHeight = std::min(deviceHeight, std::max(1, DGRound(PaperHeight / 25.4 * kPrintDotsPerInch)));
    for (int i = 0; i < count; ++i) {
        TDGRecordedPage page;
        // RenderPage takes the index by reference and may reset it to 0, so it gets a copy and not
        // the loop counter.
        int index = i;
        RenderPage(page, index);
        if (page.IsEmpty())
            throw EBRNException(QStringLiteral("Page %1 could not be drawn.").arg(i + 1));
        // The recording and the picture live for one pass, so one page at a time is held in
        // memory.
        const QImage image = page.ToImage(imageWidth, imageHeight);
        painter.drawImage(QRect(0, 0, deviceWidth, deviceHeight), image);
        // A new page is started only between two pages; after the last one it would add a blank
        // sheet. The message counts from 1, so a failure after i = 0 names page 2.
        if (i < count - 1 && !printer.newPage())
            throw EBRNException(QStringLiteral("The printer cannot start page %1.").arg(i + 2));
    }
}
