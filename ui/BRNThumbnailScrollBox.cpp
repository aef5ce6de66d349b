/*
 * Shows files as a scrolling grid of clickable tiles, each with a picture, the file name and its
 * folder. SetFiles replaces the tiles, and each tile loads its picture and caption once in
 * SetFile, then draws from them in PaintPanel. Hovering changes a tile's colours, and a click is
 * passed on to OnFileClick with the tile's file name. LayoutTiles positions the tiles and sizes
 * the content widget, after SetFiles and again whenever the scroll box is resized.
 */
#include "ui/BRNThumbnailScrollBox.h"

#include "foundation/FileUtils.h"
#include "foundation/gfx/BRNTextDrawer.h"
#include "foundation/gfx/Colors.h"
#include "foundation/gfx/MarkupText.h"
#include "foundation/gfx/QtCanvas.h"
#include "foundation/gfx/QtGfx.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>

namespace {
constexpr TColor kTileColor = 0xFFFFFF;
constexpr TColor kTileBorder = 0x95753D;
constexpr TColor kHotColor = 0xEFEDEE;
constexpr TColor kHotBorder = 0xF48542;
constexpr TColor kBoxColor = 0xF6F4F5;
constexpr TColor kPictureFrame = 0xD2D2D2;
constexpr TColor kCaptionLink = 0xCB7046;
} // namespace

TBRNThumbnailPanel::TBRNThumbnailPanel(QWidget* parent) : TBRNHotSpotPanel(parent)
{
    SetColor(kTileColor);
    SetBorderColor(kTileBorder);
    LinkColor = kCaptionLink;
    resize(TBRNThumbnailScrollBox::kTileWidth, TBRNThumbnailScrollBox::kTileHeight);
}

void TBRNThumbnailPanel::SetFile(const QString& fileName)
{
    m_fileName = fileName;
    Bitmap = QImage();
    // The suffix is added to the whole name, so "plan.dat" looks for "plan.dat.bmp". The general
    // picture in the application folder stands in only when that file does not exist, not when it
    // fails to load; then the tile has no picture.
    QString picture = fileName + QStringLiteral(".bmp");
    if (!QFileInfo::exists(picture))
        picture = QDir(GetAppFolder()).filePath(QStringLiteral("thumbnail.bmp"));
    if (QFileInfo::exists(picture)) {
        QImage image(picture);
        if (!image.isNull()) {
            // The loop below reads and writes pixels as QRgb values, which needs this 32-bit
            // format with plain alpha.
            image = image.convertToFormat(QImage::Format_ARGB32);
            // The pixel at (1, 1) names the background colour, and every pixel equal to it becomes
            // transparent. The size test makes sure that pixel exists, and the key is copied first
            // because the loop overwrites it too.
            if (image.width() > 1 && image.height() > 1) {
                const QRgb key = image.pixel(1, 1);
                for (int y = 0; y < image.height(); ++y) {
                    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
                    for (int x = 0; x < image.width(); ++x)
                        if (line[x] == key)
                            line[x] = qRgba(0, 0, 0, 0);
                }
            }
            Bitmap = image;
        }
    }
    // Captions are drawn as markup, so the name is escaped to keep its characters literal.
    SetCaption(EscapeMarkupText(QFileInfo(fileName).fileName()));
}

void TBRNThumbnailPanel::PaintPanel(TCanvas& canvas)
{
    canvas.Brush = TBrush{bsSolid, Color()};
    canvas.FillRect(TRect{0, 0, width(), height()});
    DrawBorders(canvas, GetOuterRect());
    // DrawMarkupText receives this list to fill again, so spots from the last paint must go first.
    HotSpots.clear();
    const TRect content = GetContentRect();
    int pictureBottom = content.Top;
    PictureRect = QRect();
    if (!Bitmap.isNull()) {
        PictureRect = QRect(content.Left + 10, content.Top + 10, Bitmap.width(), Bitmap.height());
        canvas.Pen = TPen{psSolid, 1, pmCopy, kPictureFrame};
        canvas.Brush = TBrush{bsClear, kPictureFrame};
        // The frame lies one pixel outside the picture. QRect::right() is the last column inside,
        // hence + 2 for an exclusive edge: a picture 100 wide at x = 10 ends at 109, the edge
        // passed is 111, and the frame's column is 110.
        canvas.Rectangle(TRect{PictureRect.left() - 1, PictureRect.top() - 1, PictureRect.right() + 2,
                               PictureRect.bottom() + 2});
        // The image needs the QPainter behind the canvas; another kind of canvas gets the frame
        // alone.
        if (auto* qt = dynamic_cast<TQtCanvas*>(&canvas))
            qt->Painter().drawImage(PictureRect.topLeft(), Bitmap);
        pictureBottom = PictureRect.bottom() + 1;
    }
    TFont font = PrepareFont(0);
    font.Style |= fsBold;
    canvas.Font = font;
    canvas.Brush = TBrush{bsClear, Color()};
    int w = 0, h = 0;
    const TRect captionRect{content.Left, pictureBottom + 10, content.Right, content.Bottom};
    DrawMarkupText(canvas, Caption(), captionRect, Alignment(), true, w, h, false, &HotSpots, ActiveHotSpot(),
                   LinkColor, captionRect.Left, captionRect.Top);
    TFont folderFont = PrepareFont(0);
    folderFont.Color = clMedGray;
    canvas.Font = folderFont;
    // The caption starts 10 below the picture and h is its height, which leaves a gap of 5. With
    // the picture ending at 120 and a caption 14 high, the caption takes 130 to 144 and the folder
    // starts at 149.
    FolderTop = pictureBottom + 15 + h;
    // A long folder keeps its start and end.
    const QString folder = QFontMetrics(ToQFont(folderFont))
                               .elidedText(QDir::toNativeSeparators(QFileInfo(m_fileName).absolutePath()),
                                           Qt::ElideMiddle, std::max(0, content.Width() - 4));
    const int fw = canvas.TextWidth(folder);
    // Centred text gets half of the spare width on its left: 120 pixels in a content width of 200
    // start 40 in. Other alignments start at the left edge.
    const int x = Alignment() == taCenter ? content.Left + (content.Width() - fw) / 2 : content.Left;
    canvas.TextRect(TRect{content.Left, FolderTop, content.Right, content.Bottom}, x, FolderTop, folder);
}

TBRNThumbnailScrollBox::TBRNThumbnailScrollBox(QWidget* parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    m_content = new QWidget;
    m_content->setAutoFillBackground(true);
    QPalette pal = m_content->palette();
    pal.setColor(QPalette::Window, ToQColor(kBoxColor));
    m_content->setPalette(pal);
    setPalette(pal);
    setWidget(m_content);
    // LayoutTiles sets the content size itself, so the scroll area must not stretch it.
    setWidgetResizable(false);
}

void TBRNThumbnailScrollBox::SetFiles(const QStringList& files)
{
    // Deletes the tiles at once, so pointers to them must not be kept across this call.
    qDeleteAll(m_tiles);
    m_tiles.clear();
    for (const QString& file : files) {
        // Missing files and folders get no tile, so there can be fewer tiles than names.
        if (!QFileInfo(file).isFile())
            continue;
        auto* tile = new TBRNThumbnailPanel(m_content);
        tile->hide();
        tile->SetFile(file);
        QPalette pal = tile->palette();
        pal.setColor(QPalette::WindowText, QColor(0xA0, 0xA0, 0xA4));
        tile->setPalette(pal);
        tile->OnMouseMove = [](TBRNHotSpotPanel* sender, QPoint) {
            // Mouse moves come in streams; the test sets the colours only on the first one over
            // the tile.
            if (sender->Color() != kHotColor) {
                sender->SetColor(kHotColor);
                sender->SetBorderColor(kHotBorder);
            }
        };
        tile->OnLeave = [](TBRNHotSpotPanel* sender) {
            sender->SetColor(kTileColor);
            sender->SetBorderColor(kTileBorder);
        };
        tile->OnClick = [this, tile](TBRNHotSpotPanel*) {
            if (OnFileClick)
                OnFileClick(this, tile->FileName());
        };
        m_tiles << tile;
    }
    LayoutTiles();
}

void TBRNThumbnailScrollBox::LayoutTiles()
{
    for (TBRNThumbnailPanel* t : m_tiles)
        t->hide();
    const int clientWidth = viewport()->width();
    // Leaves at least 40 pixels free at the sides and keeps one column however narrow the view is.
    // If tiles were 200 wide with a gap of 20, a width of 700 would give 660 / 220 = 3 columns,
    // and left = (700 - 640) / 2 = 30.
    const int columns = std::max(1, (clientWidth - 40) / (kTileWidth + kGap));
    const int left = (clientWidth - (columns * kTileWidth + (columns - 1) * kGap)) / 2;
    int x = left, y = kGap, column = 0;
    for (TBRNThumbnailPanel* t : m_tiles) {
        t->setGeometry(x, y, kTileWidth, kTileHeight);
        if (++column == columns) {
            column = 0;
            x = left;
            y += kTileHeight + kGap;
        } else {
            x += kTileWidth + kGap;
        }
    }
    // Rounds up so that a part-filled row counts: 7 tiles in 3 columns give 9 / 3 = 3 rows. No
    // tiles give 0 rows, and the content is then just one gap high.
    const int rows = (int(m_tiles.size()) + columns - 1) / columns;
    m_content->resize(clientWidth, kGap + rows * (kTileHeight + kGap));
    for (TBRNThumbnailPanel* t : m_tiles)
        t->show();
}

void TBRNThumbnailScrollBox::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    // The column count and the centring depend on the viewport width, so each resize places the
    // tiles again.
    LayoutTiles();
}
