// Printing a diagram: cutting it into pages (tiles of the printer's paper at a
// scale, or one page that fits everything), recording one page's drawing in
// memory, and printing every page stretched over the printer's page.
#pragma once

#include "foundation/gfx/RecordingCanvas.h"

#include <QImage>
#include <QStringList>

#include <memory>
#include <set>
#include <utility>
#include <vector>

class QPainter;
class QPrinter;
class TBRNDiagram;

// The drawing calls of one page, kept in memory and replayed at any size.
struct TDGRecordedPage {
    int Width = 0;    // in diagram units
    int Height = 0;
    std::vector<TCanvasOp> Ops;
    std::vector<QImage> Images;   // the pictures of the image calls, in order
    bool IsEmpty() const { return Width <= 0 || Height <= 0; }
    // Replays the calls with the page stretched over (0, 0, width, height)
    // of the painter's device.
    void Replay(QPainter& painter, int width, int height) const;
    // The page as a picture of Width x Height pixels (each at least 1).
    // Raises EBRNException when the picture cannot be made.
    QImage ToImage(int width, int height) const;
};

// A canvas that records its calls, pictures included.
class TDGPageRecorder : public TRecordingCanvas {
public:
    std::vector<QImage> Images;
    void StretchDraw(const TRect& rect, const QImage& image) override;
    // Measured like the diagram measures its texts.
    TSize TextExtent(const QString& text) override;
};

class TDGPanel;

// The pages (row, column) of PageWidth x PageHeight units on which the
// diagram draws something: a control (with its shadow when asked), a piece
// of a relationship's line, its end symbols or its texts.
std::set<std::pair<int, int>> PagesWithDrawing(const TDGPanel& diagram, int pageWidth, int pageHeight,
                                               bool selectedOnly, bool shadows);

class TBRNPrinter {
public:
    // One millimetre of paper in diagram units at scale 100.
    static constexpr double kUnitsPerMillimetre = 4.2857;
    // The pictures that are stretched over a printer page have this many
    // pixels per inch of paper.
    static constexpr int kPrintDotsPerInch = 150;

    explicit TBRNPrinter(TBRNDiagram* diagram);
    ~TBRNPrinter();
    TBRNPrinter(const TBRNPrinter&) = delete;
    TBRNPrinter& operator=(const TBRNPrinter&) = delete;

    TDGRecordedPage PreviewPage;   // the page shown in the preview
    TBRNDiagram* Diagram = nullptr;
    int PaperWidth = 210;    // the printer's paper in millimetres
    int PaperHeight = 297;
    int PageWidth = 0;       // one page in diagram units
    int PageHeight = 0;
    bool PrintToFit = false;
    int Scale = 100;
    bool Shadows = true;
    bool SelectedOnly = false;
    bool Landscape = false;
    // The pages to print, each "column,row" counted from the diagram's
    // origin, row by row; pages on which nothing is drawn are left out.
    QStringList Pages;

    // The printer used (created on first use; the preview's setup dialog
    // works on it, tests point it at a PDF file).
    QPrinter& Printer();

    // The paper size and orientation of the printer; a printer that reports
    // no paper keeps the size read before.
    void ReadPaperSize();
    // Pages and page size for the current settings. In fit mode an extent
    // under 100 units says "Image too small. Will restore to original
    // scale." and pages by scale 100.
    void Paginate();
    // Paginates and records the page of PageIndex (a page beyond the last
    // becomes 0) into Page.
    void RenderPage(TDGRecordedPage& page, int& pageIndex);
    void RenderPreviewPage(int& pageIndex) { RenderPage(PreviewPage, pageIndex); }
    // Prints every page in the order of Pages, each stretched over the
    // printer's page; nothing is written anywhere else. Raises when the
    // printer cannot start or a page cannot be made (the document is ended
    // in every case).
    void Print();

private:
    std::unique_ptr<QPrinter> m_printer;
};
