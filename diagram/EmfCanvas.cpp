/*
 * Turns drawing calls into metafile records and back again. Each drawing method of TEmfCanvas
 * first brings the selected pen, brush or font up to date, then appends one or more records to
 * m_records and widens m_bounds. Finish needs the totals of the whole drawing, so it comes last
 * and puts the header in front. ReadEmf walks the records while keeping the same selection state,
 * and copies that state into each drawing call, so that PlayEmf can replay the calls without
 * knowing about handles. Writer and reader share the byte offsets of each record, so a layout
 * changed on one side must be changed on the other.
 */
#include "diagram/EmfCanvas.h"

#include "foundation/gfx/Colors.h"
#include "foundation/gfx/QtGfx.h"

#include <QFontMetrics>
#include <QImage>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <cmath>
#include <map>

namespace {

// Record types.
constexpr quint32 kEmrHeader = 1, kEmrPolygon = 3, kEmrPolyline = 4, kEmrEof = 14, kEmrSetBkMode = 18,
                  kEmrSetTextColor = 24, kEmrSetBkColor = 25, kEmrMoveToEx = 27, kEmrSelectObject = 37,
                  kEmrCreatePen = 38, kEmrCreateBrush = 39, kEmrDeleteObject = 40, kEmrEllipse = 42,
                  kEmrRectangle = 43, kEmrRoundRect = 44, kEmrLineTo = 54, kEmrFillRgn = 71,
                  kEmrExtSelectClipRgn = 75, kEmrStretchDIBits = 81, kEmrExtCreateFont = 82,
                  kEmrExtTextOutW = 84;
// Stock objects have the top bit set, so they cannot collide with the created handles 1 to 6. They
// are selected without being created and are not deleted.
constexpr quint32 kStockNullBrush = 0x80000005u, kStockNullPen = 0x80000008u;
constexpr quint32 kEtoClipped = 4;
// Copy mode replaces the current clip instead of combining with it, so each clip record stands by
// itself.
constexpr quint32 kRgnCopy = 5;
// Finish derives the header's millimetre and micrometre sizes from these, so that they agree with
// 96 dots per inch.
constexpr int kDeviceWidth = 1920, kDeviceHeight = 1080;   // pixels of the reference device, 96 dpi

// Appends a value as four little-endian bytes whatever the byte order of the machine. Bodies built
// from these calls stay a multiple of four long, which ReadEmf demands of each record.
void emf_put(QByteArray& b, quint32 v)
{
    char c[4];
    qToLittleEndian(v, c);
    b.append(c, 4);
}
void emf_puti(QByteArray& b, int v) { emf_put(b, quint32(v)); }
void emf_rect(QByteArray& b, const TRect& r)
{
    emf_puti(b, r.Left);
    emf_puti(b, r.Top);
    emf_puti(b, r.Right);
    emf_puti(b, r.Bottom);
}
// Resolves the colour to plain RGB and drops the top byte. The result therefore lies in
// 0..0xFFFFFF and cannot equal the -1 with which m_textColor and m_bkColor start.
quint32 emf_rgb(TColor color)
{
    return quint32(ColorToRGB(color)) & 0xFFFFFFu;
}
// A region of one rectangle (header and the rectangle).
QByteArray emf_region(const TRect& r)
{
    // The header holds its own size 32, the type 1 for rectangles, the count 1 and the 16 bytes of
    // rectangle data, followed by the bounds. With the rectangle itself the region is 32 + 16 = 48
    // bytes, the number that FillRect and SetClipRoundRect write in front of it.
    QByteArray b;
    emf_put(b, 32);
    emf_put(b, 1);
    emf_put(b, 1);
    emf_put(b, 16);
    emf_rect(b, r);
    emf_rect(b, r);
    return b;
}
// A negative height means the height of the characters without the extra leading. 12 points become
// 12 * 96 / 72 = 16, written as -16.
int emf_fontHeight(int points) { return -int(std::lround(points * 96.0 / 72.0)); }
// The inverse of emf_fontHeight for whole point sizes: 10 points are written as -13, and 13 * 72 /
// 96 = 9.75 rounds back to 10. Rounding to a pixel shifts a size by at most 0.375 points, so the
// round trip is exact.
int emf_fontPoints(int height) { return int(std::lround(std::abs(height) * 72.0 / 96.0)); }

// Reading.
class TEmfInput {
public:
    // Keeps a reference to the data, which must outlive the reader. Offsets passed to the methods
    // count from the start of the record, so the first field after type and size is at 8.
    TEmfInput(const QByteArray& data, int offset, int size) : m_data(data), m_start(offset), m_size(size) {}
    quint32 u(int at) const
    {
        // The limit is the end of the record and not of the file, so a short record cannot borrow
        // fields from the one after it.
        if (at < 0 || at + 4 > m_size)
            throw EEmfError("metafile record too short");
        return qFromLittleEndian<quint32>(m_data.constData() + m_start + at);
    }
    int i(int at) const { return int(u(at)); }
    TRect rect(int at) const { return TRect{i(at), i(at + 4), i(at + 8), i(at + 12)}; }
    QByteArray bytes(int at, int n) const
    {
        // A negative count or offset, as a damaged record may hold, is refused here before mid()
        // could take it to mean something else.
        if (at < 0 || n < 0 || at + n > m_size)
            throw EEmfError("metafile record too short");
        return m_data.mid(m_start + at, n);
    }

private:
    const QByteArray& m_data;
    int m_start;
    int m_size;
};

TColor emf_color(quint32 v) { return TColor(v & 0xFFFFFFu); }

}   // namespace


TEmfCanvas::TEmfCanvas(int width, int height) : m_width(std::max(1, width)), m_height(std::max(1, height)) {}

TEmfCanvas::~TEmfCanvas() = default;

// Appends type, size and body. The size counts its own eight bytes, so a body of 4 bytes gives 12.
// m_count leaves out the header and end records, which Finish adds.
void TEmfCanvas::record(quint32 type, const QByteArray& body)
{
    emf_put(m_records, type);
    emf_put(m_records, quint32(8 + body.size()));
    m_records.append(body);
    ++m_count;
}

// Widens the bounds by a rectangle whose corners may come in any order, as with a line drawn from
// right to left.
void TEmfCanvas::grow(const TRect& r)
{
    const TRect n{std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::max(r.Left, r.Right),
                  std::max(r.Top, r.Bottom)};
    // The first rectangle replaces the bounds. Merging it with the initial zeros would pull the
    // origin into every picture.
    if (!m_any) {
        m_bounds = n;
        m_any = true;
        return;
    }
    m_bounds.Left = std::min(m_bounds.Left, n.Left);
    m_bounds.Top = std::min(m_bounds.Top, n.Top);
    m_bounds.Right = std::max(m_bounds.Right, n.Right);
    m_bounds.Bottom = std::max(m_bounds.Bottom, n.Bottom);
}

// Swaps one kind of object between its two handles and returns the new one. A pen in handle 1 is
// followed by: create 2, select 2, delete 1. The order matters, because an object must not be
// deleted while it is still selected.
int TEmfCanvas::replaceObject(int current, int first, quint32 createType, const QByteArray& body)
{
    // Created in the free one of its two handles, selected, the old one deleted.
    const int slot = current == first ? first + 1 : first;
    QByteArray c;
    emf_puti(c, slot);
    record(createType, c + body);
    QByteArray s;
    emf_puti(s, slot);
    record(kEmrSelectObject, s);
    // 0 means that nothing has been selected yet and -1 that just the stock object has, so neither
    // has a created object to delete.
    if (current > 0) {
        QByteArray d;
        emf_puti(d, current);
        record(kEmrDeleteObject, d);
    }
    return slot;
}

// Brings the selected pen into line with Pen, writing records just when something differs. Callers
// must run it before their drawing record, since a record is drawn with what is selected at that
// point.
void TEmfCanvas::usePen(bool on)
{
    const bool nullPen = !on || Pen.Style == psClear;
    if (nullPen) {
        // Repeated calls with an empty pen write a single select record. The created pen, if there
        // is one, stays in its slot so that replaceObject can delete it later.
        if (!m_nullPen || m_penSlot == 0) {
            QByteArray b;
            emf_put(b, kStockNullPen);
            record(kEmrSelectObject, b);
            m_nullPen = true;
            // -1 marks that the null pen has been selected although no pen was created, which
            // keeps this branch from writing the select record again.
            m_penSlot = m_penSlot == 0 ? -1 : m_penSlot;
        }
        return;
    }
    // After a null pen even an equal pen is created anew, because the stock object is the one
    // selected now.
    if (!m_nullPen && m_penSlot > 0 && m_pen == Pen)
        return;
    QByteArray b;
    emf_put(b, quint32(Pen.Style));
    // The width is held to at least 1. The 0 after it fills the second half of the width's point
    // structure.
    emf_puti(b, std::max(1, Pen.Width));
    emf_puti(b, 0);
    emf_put(b, emf_rgb(Pen.Color));
    m_penSlot = replaceObject(m_penSlot, 1, kEmrCreatePen, b);
    m_pen = Pen;
    m_nullPen = false;
}

// Works for the brush as usePen does for the pen, with handles 3 and 4. FillRect also relies on
// the m_brushSlot and m_nullBrush it leaves behind.
void TEmfCanvas::useBrush(bool on)
{
    const bool nullBrush = !on || Brush.Style == bsClear;
    if (nullBrush) {
        if (!m_nullBrush || m_brushSlot == 0) {
            QByteArray b;
            emf_put(b, kStockNullBrush);
            record(kEmrSelectObject, b);
            m_nullBrush = true;
            m_brushSlot = m_brushSlot == 0 ? -1 : m_brushSlot;
        }
        return;
    }
    if (!m_nullBrush && m_brushSlot > 0 && m_brush == Brush)
        return;
    QByteArray b;
    // Solid, or hatched with the hatch number (horizontal 0 ... diagonal cross 5).
    emf_put(b, Brush.Style == bsSolid ? 0u : 2u);
    emf_put(b, emf_rgb(Brush.Color));
    // Hatch numbers count from bsHorizontal, and ReadEmf adds bsHorizontal back. A solid brush has
    // no hatch and writes 0.
    emf_put(b, Brush.Style == bsSolid ? 0u : quint32(Brush.Style - bsHorizontal));
    m_brushSlot = replaceObject(m_brushSlot, 3, kEmrCreateBrush, b);
    m_brush = Brush;
    m_nullBrush = false;
}

// Creates and selects the font in handle 5 or 6 when it differs from the last one. The record has
// no room for a colour, so TextRect writes that separately.
void TEmfCanvas::useFont()
{
    if (m_fontSlot > 0 && m_font == Font)
        return;
    QByteArray b;
    // After the height come width, escapement and orientation, all 0: the natural width and
    // upright text.
    emf_puti(b, emf_fontHeight(Font.Size));
    emf_puti(b, 0);
    emf_puti(b, 0);
    emf_puti(b, 0);
    emf_puti(b, (Font.Style & fsBold) ? 700 : 400);
    b.append(char((Font.Style & fsItalic) ? 1 : 0));
    b.append(char((Font.Style & fsUnderline) ? 1 : 0));
    b.append(char((Font.Style & fsStrikeOut) ? 1 : 0));
    b.append(char(1));   // default character set
    b.append(char(0));
    b.append(char(0));
    b.append(char(0));
    b.append(char(Font.Pitch == fpFixed ? 1 : Font.Pitch == fpVariable ? 2 : 0));
    // The face name fills 32 UTF-16 units, zero padded. Cutting it to 31 characters leaves at
    // least one zero as its end mark.
    QByteArray face(64, '\0');
    const QString name = Font.Name.left(31);
    for (int i = 0; i < name.size(); ++i)
        qToLittleEndian<quint16>(name.at(i).unicode(), face.data() + 2 * i);
    b.append(face);
    m_fontSlot = replaceObject(m_fontSlot, 5, kEmrExtCreateFont, b);
    m_font = Font;
}

// Writes a move and a line record for each segment. The move is repeated even if the segment
// continues the previous one, so each line stands by itself.
void TEmfCanvas::Line(TPoint from, TPoint to)
{
    usePen(true);
    QByteArray m;
    emf_puti(m, from.X);
    emf_puti(m, from.Y);
    record(kEmrMoveToEx, m);
    QByteArray l;
    emf_puti(l, to.X);
    emf_puti(l, to.Y);
    record(kEmrLineTo, l);
    grow(TRect{from.X, from.Y, to.X, to.Y});
}

// Goes through Line for each pair of points, so no fill is involved. A single point draws nothing
// but still moves PenPos, and an empty list leaves it alone.
void TEmfCanvas::Polyline(const std::vector<TPoint>& points)
{
    for (size_t i = 1; i < points.size(); ++i)
        Line(points[i - 1], points[i]);
    if (!points.empty())
        PenPos = points.back();
}

void TEmfCanvas::Polygon(const std::vector<TPoint>& points)
{
    if (points.empty())
        return;
    usePen(true);
    useBrush(true);
    // The box starts from the first point and not from zeros, for the same reason as in grow. It
    // serves both as the record's bounds and as the addition to the picture's.
    TRect box{points[0].X, points[0].Y, points[0].X, points[0].Y};
    for (const TPoint& p : points) {
        box.Left = std::min(box.Left, p.X);
        box.Top = std::min(box.Top, p.Y);
        box.Right = std::max(box.Right, p.X);
        box.Bottom = std::max(box.Bottom, p.Y);
    }
    QByteArray b;
    emf_rect(b, box);
    emf_put(b, quint32(points.size()));
    for (const TPoint& p : points) {
        emf_puti(b, p.X);
        emf_puti(b, p.Y);
    }
    record(kEmrPolygon, b);
    grow(box);
}

void TEmfCanvas::Rectangle(const TRect& rect)
{
    usePen(true);
    useBrush(true);
    QByteArray b;
    emf_rect(b, rect);
    record(kEmrRectangle, b);
    grow(rect);
}

void TEmfCanvas::RoundRect(const TRect& rect, int cornerWidth, int cornerHeight)
{
    usePen(true);
    useBrush(true);
    QByteArray b;
    emf_rect(b, rect);
    emf_puti(b, cornerWidth);
    emf_puti(b, cornerHeight);
    record(kEmrRoundRect, b);
    grow(rect);
}

void TEmfCanvas::Ellipse(const TRect& rect)
{
    usePen(true);
    useBrush(true);
    QByteArray b;
    emf_rect(b, rect);
    record(kEmrEllipse, b);
    grow(rect);
}

// Fills without an outline, so the pen is left as it is. The record names its brush by handle
// instead of using the selected one.
void TEmfCanvas::FillRect(const TRect& rect)
{
    useBrush(true);
    QByteArray b;
    emf_rect(b, rect);
    emf_put(b, 48);
    // useBrush has to run first, because it may move the brush to the other handle. With an empty
    // brush m_brushSlot can be -1 or an older brush, so the stock handle is written instead.
    emf_put(b, m_nullBrush ? kStockNullBrush : quint32(m_brushSlot));
    b.append(emf_region(rect));
    record(kEmrFillRgn, b);
    grow(rect);
}

void TEmfCanvas::StretchDraw(const TRect& rect, const QImage& image)
{
    // In this format a row is exactly four bytes per pixel without padding, which lets rows be
    // copied whole below.
    const QImage img = image.convertToFormat(QImage::Format_RGB32);
    const int w = img.width(), h = img.height();
    QByteArray b;
    emf_rect(b, rect);
    emf_puti(b, rect.Left);
    emf_puti(b, rect.Top);
    emf_puti(b, 0);
    emf_puti(b, 0);
    emf_puti(b, w);
    emf_puti(b, h);
    // The fixed part is 80 bytes, so the bitmap header starts at 80 and the pixels at 80 + 40 =
    // 120.
    const int head = 8 + 72;   // offsets count from the record's start
    emf_puti(b, head);
    emf_puti(b, 40);
    emf_puti(b, head + 40);
    emf_puti(b, w * h * 4);
    emf_puti(b, 0);            // RGB colours
    emf_put(b, 0x00CC0020u);   // source copy
    emf_puti(b, rect.Width());
    emf_puti(b, rect.Height());
    // Bitmap header: 32 bits per pixel, bottom-up rows.
    emf_puti(b, 40);
    emf_puti(b, w);
    emf_puti(b, h);
    // One plane and 32 bits per pixel, as two 16-bit values. ReadEmf reads them as one number and
    // finds the 32 in its upper half.
    b.append(char(1)).append(char(0)).append(char(32)).append(char(0));
    for (int i = 0; i < 6; ++i)
        emf_puti(b, 0);
    // A positive height in the bitmap header means that the bottom row comes first, so the rows
    // are written in reverse.
    for (int y = h - 1; y >= 0; --y)
        b.append(reinterpret_cast<const char*>(img.constScanLine(y)), w * 4);
    record(kEmrStretchDIBits, b);
    grow(rect);
}

// Writes up to four state records (font, text colour, background mode, background colour) and then
// the text with one advance per character. The advances fix the spacing, so another reader need
// not measure the font again.
void TEmfCanvas::TextRect(const TRect& clip, int x, int y, const QString& text)
{
    useFont();
    const TColor textColor = TColor(emf_rgb(Font.Color));
    // m_textColor starts at -1, so the first text writes its colour even when it is black.
    if (textColor != m_textColor) {
        QByteArray b;
        emf_put(b, quint32(textColor));
        record(kEmrSetTextColor, b);
        m_textColor = textColor;
    }
    // 1 is transparent and 2 opaque. m_bkMode starts at 0, so the first text writes the mode
    // either way.
    const int mode = Brush.Style == bsClear ? 1 : 2;
    if (mode != m_bkMode) {
        QByteArray b;
        emf_puti(b, mode);
        record(kEmrSetBkMode, b);
        m_bkMode = mode;
    }
    // The background colour matters just for opaque text, so a transparent one leaves the old
    // value in force.
    if (mode == 2 && TColor(emf_rgb(Brush.Color)) != m_bkColor) {
        m_bkColor = TColor(emf_rgb(Brush.Color));
        QByteArray b;
        emf_put(b, quint32(m_bkColor));
        record(kEmrSetBkColor, b);
    }
    // Text counts as unclipped when both right and bottom are kTextNoClip. A limit on one side is
    // enough to make it clipped.
    const bool clipped = clip.Right != kTextNoClip || clip.Bottom != kTextNoClip;
    const QFontMetrics fm(ToQFont(Font));
    const int n = int(text.size());
    int width = 0;
    std::vector<int> dx(size_t(n), 0);
    for (int i = 0; i < n; ++i) {
        // Characters are measured one by one, so kerning between neighbours does not enter the
        // advances or the width.
        dx[size_t(i)] = fm.horizontalAdvance(text.at(i));
        width += dx[size_t(i)];
    }
    const TRect box{x, y, x + width, y + fm.height()};
    // Rounds the string up to a multiple of four bytes: 3 characters take 6 bytes and are stored
    // in 8. Without the padding the advances after it would be misaligned.
    const int stringBytes = (n * 2 + 3) / 4 * 4;
    // The string begins after the 8 bytes of type and size and 68 bytes of fixed fields, at 76.
    // With 3 characters the advances then start at 76 + 8 = 84.
    const int offString = 8 + 68;
    QByteArray b;
    emf_rect(b, box);
    emf_puti(b, 1);                     // compatible graphics mode
    emf_put(b, 0);                      // scales (unused in that mode)
    emf_put(b, 0);
    emf_puti(b, x);
    emf_puti(b, y);
    emf_puti(b, n);
    emf_puti(b, offString);
    emf_put(b, clipped ? kEtoClipped : 0u);
    emf_rect(b, clipped ? clip : TRect{});
    emf_puti(b, offString + stringBytes);
    QByteArray chars(stringBytes, '\0');
    for (int i = 0; i < n; ++i)
        qToLittleEndian<quint16>(text.at(i).unicode(), chars.data() + 2 * i);
    b.append(chars);
    for (int d : dx)
        emf_puti(b, d);
    record(kEmrExtTextOutW, b);
    grow(clipped ? TRect{std::max(box.Left, clip.Left), std::max(box.Top, clip.Top), std::min(box.Right, clip.Right),
                         std::min(box.Bottom, clip.Bottom)}
                 : box);
}

// The clip is set without touching m_bounds, since it draws nothing itself.
void TEmfCanvas::SetClipRoundRect(const TRect& rect, int, int)
{
    QByteArray b;
    emf_puti(b, 48);
    emf_put(b, kRgnCopy);
    b.append(emf_region(rect));
    record(kEmrExtSelectClipRgn, b);
}

// A region of zero bytes in copy mode removes the clip. ReadEmf tells the two uses of this record
// apart by that zero.
void TEmfCanvas::ClearClip()
{
    QByteArray b;
    emf_puti(b, 0);
    emf_put(b, kRgnCopy);
    record(kEmrExtSelectClipRgn, b);
}

// Builds the file from the collected records without changing them. The fields of the end record
// are no palette entries, the offset 16 and its size 20 once more.
QByteArray TEmfCanvas::Finish()
{
    QByteArray eof;
    emf_put(eof, 0);
    emf_put(eof, 16);
    emf_put(eof, 20);
    // The header and the end record are counted too, and their 108 and 20 bytes are part of the
    // total size.
    const quint32 records = m_count + 2;
    const quint32 total = quint32(108 + m_records.size() + 20);
    QByteArray h;
    emf_put(h, kEmrHeader);
    emf_put(h, 108);
    // The header's rectangle includes its right and bottom edges, hence the 1 taken off. A picture
    // without drawing gets 0, 0, -1, -1, which is empty in that notation.
    const TRect bounds = m_any ? TRect{m_bounds.Left, m_bounds.Top, m_bounds.Right - 1, m_bounds.Bottom - 1}
                               : TRect{0, 0, -1, -1};
    emf_rect(h, bounds);
    // The frame in hundredths of a millimetre, inclusive.
    emf_rect(h, TRect{0, 0, int(std::lround(m_width * 2540.0 / 96)) - 1, int(std::lround(m_height * 2540.0 / 96)) - 1});
    // The signature that ReadEmf compares before it uses the frame.
    emf_put(h, 0x464D4520u);
    emf_put(h, 0x10000u);
    emf_put(h, total);
    emf_put(h, records);
    emf_put(h, 7);   // handles: 0 and six object slots (low word), reserved 0
    emf_put(h, 0);   // no description
    emf_put(h, 0);
    emf_put(h, 0);   // no palette
    emf_puti(h, kDeviceWidth);
    emf_puti(h, kDeviceHeight);
    emf_puti(h, int(std::lround(kDeviceWidth * 25.4 / 96)));
    emf_puti(h, int(std::lround(kDeviceHeight * 25.4 / 96)));
    emf_put(h, 0);   // no pixel format
    emf_put(h, 0);
    emf_put(h, 0);   // not OpenGL
    emf_puti(h, int(std::lround(kDeviceWidth * 25400.0 / 96)));
    emf_puti(h, int(std::lround(kDeviceHeight * 25400.0 / 96)));
    QByteArray out = h + m_records;
    emf_put(out, kEmrEof);
    emf_put(out, 20);
    out.append(eof);
    return out;
}

// ---------------------------------------------------------------------------

TEmfPicture ReadEmf(const QByteArray& data)
{
    TEmfPicture picture;
    int at = 0;
    bool header = false, ended = false;
    // A created object as the file describes it. kind tells which one of the three members is
    // filled.
    struct TObject {
        int kind = 0;   // 1 pen, 2 brush, 3 font
        TPen pen;
        TBrush brush;
        TFont font;
    };
    std::map<quint32, TObject> objects;
    // The state that records change as the walk goes on. Text is black on opaque white until a
    // record says otherwise.
    TPen pen;
    TBrush brush;
    TFont font;
    TColor textColor = 0, bkColor = 0xFFFFFF;
    int bkMode = 2;
    TPoint position;
    // Copies the current pen, brush and font into a new call, so later select or delete records
    // cannot change calls already collected.
    auto make = [&](TCanvasOpKind kind) {
        TCanvasOp op;
        op.Kind = kind;
        op.Pen = pen;
        op.Brush = brush;
        op.Font = font;
        return op;
    };
    while (at < data.size() && !ended) {
        if (at + 8 > data.size())
            throw EEmfError("metafile ends inside a record");
        const quint32 type = qFromLittleEndian<quint32>(data.constData() + at);
        const quint32 size = qFromLittleEndian<quint32>(data.constData() + at + 4);
        // A size of at least 8 guarantees that the loop moves on, and the comparison with the
        // bytes left keeps the record inside the data. The eight bytes read above were checked
        // first.
        if (size < 8 || size % 4 != 0 || size > quint32(data.size() - at))
            throw EEmfError("metafile record of a wrong size");
        const TEmfInput in(data, at, int(size));
        // The header must be the first record, so other data is refused at once instead of being
        // skipped as unknown records.
        if (!header && type != kEmrHeader)
            throw EEmfError("not an enhanced metafile");
        switch (type) {
        case kEmrHeader:
            if (in.u(40) != 0x464D4520u)
                throw EEmfError("not an enhanced metafile");
            picture.Width = int(std::lround((in.i(32) + 1) * 96.0 / 2540));
            picture.Height = int(std::lround((in.i(36) + 1) * 96.0 / 2540));
            header = true;
            break;
        case kEmrEof: ended = true; break;
        case kEmrCreatePen: {
            TObject o;
            o.kind = 1;
            o.pen.Style = TPenStyle(in.i(12));
            o.pen.Width = in.i(16);
            o.pen.Color = emf_color(in.u(24));
            objects[in.u(8)] = o;
            break;
        }
        case kEmrCreateBrush: {
            TObject o;
            o.kind = 2;
            const quint32 style = in.u(12);
            // Style 0 is solid and 1 is empty. Other styles are taken as hatched, with the hatch
            // number counted from bsHorizontal.
            o.brush.Style = style == 0 ? bsSolid : style == 1 ? bsClear : TBrushStyle(bsHorizontal + int(in.u(20)));
            o.brush.Color = emf_color(in.u(16));
            objects[in.u(8)] = o;
            break;
        }
        case kEmrExtCreateFont: {
            TObject o;
            o.kind = 3;
            o.font.Size = emf_fontPoints(in.i(12));
            const int weight = in.i(28);
            const QByteArray flags = in.bytes(32, 8);
            // The writer stores 700 for bold and 400 otherwise, and the limit of 600 splits the
            // two.
            o.font.Style = (weight >= 600 ? fsBold : 0) | (flags[0] ? fsItalic : 0) | (flags[1] ? fsUnderline : 0) |
                           (flags[2] ? fsStrikeOut : 0);
            o.font.Pitch = flags[7] == 1 ? fpFixed : flags[7] == 2 ? fpVariable : fpDefault;
            const QByteArray face = in.bytes(40, 64);
            QString name;
            for (int i = 0; i < 32; ++i) {
                const quint16 c = qFromLittleEndian<quint16>(face.constData() + 2 * i);
                if (!c)
                    break;
                name.append(QChar(c));
            }
            o.font.Name = name;
            objects[in.u(8)] = o;
            break;
        }
        case kEmrSelectObject: {
            const quint32 h = in.u(8);
            // A stock handle changes just the style. Width and colour keep their last values,
            // which do not show while the style is clear.
            if (h == kStockNullPen) {
                pen.Style = psClear;
            } else if (h == kStockNullBrush) {
                brush.Style = bsClear;
            } else {
                auto it = objects.find(h);
                if (it == objects.end())
                    throw EEmfError("metafile selects an unknown object");
                if (it->second.kind == 1)
                    pen = it->second.pen;
                else if (it->second.kind == 2)
                    brush = it->second.brush;
                else
                    font = it->second.font, font.Color = textColor;
            }
            break;
        }
        // Erasing a handle leaves the current pen, brush or font intact, because selecting copied
        // it.
        case kEmrDeleteObject: objects.erase(in.u(8)); break;
        case kEmrSetTextColor:
            textColor = emf_color(in.u(8));
            font.Color = textColor;
            break;
        case kEmrSetBkColor: bkColor = emf_color(in.u(8)); break;
        case kEmrSetBkMode: bkMode = in.i(8); break;
        case kEmrMoveToEx: position = TPoint{in.i(8), in.i(12)}; break;
        case kEmrLineTo: {
            TCanvasOp op = make(TCanvasOpKind::Line);
            const TPoint to{in.i(8), in.i(12)};
            op.Points = {position, to};
            // The end becomes the start of the next line, so several line records after one move
            // form a chain.
            position = to;
            picture.Ops.push_back(op);
            break;
        }
        case kEmrPolygon:
        case kEmrPolyline: {
            TCanvasOp op = make(TCanvasOpKind::Polygon);
            const int n = in.i(24);
            // Calculated in 64 bits so that a huge count cannot overflow. Three points need 28 +
            // 24 = 52 bytes.
            if (n < 0 || 28 + 8 * qint64(n) > qint64(size))
                throw EEmfError("metafile record of a wrong size");
            for (int i = 0; i < n; ++i)
                op.Points.push_back(TPoint{in.i(28 + 8 * i), in.i(32 + 8 * i)});
            // A polyline becomes separate Line calls, because it must not be filled. TEmfCanvas
            // itself writes move and line records for one.
            if (type == kEmrPolyline) {
                for (int i = 1; i < n; ++i) {
                    TCanvasOp l = make(TCanvasOpKind::Line);
                    l.Points = {op.Points[size_t(i - 1)], op.Points[size_t(i)]};
                    picture.Ops.push_back(l);
                }
            } else {
                picture.Ops.push_back(op);
            }
            break;
        }
        case kEmrRectangle:
        case kEmrEllipse:
        case kEmrRoundRect: {
            TCanvasOp op = make(type == kEmrRectangle ? TCanvasOpKind::Rectangle
                                : type == kEmrEllipse ? TCanvasOpKind::Ellipse
                                                      : TCanvasOpKind::RoundRect);
            op.Rect = in.rect(8);
            if (type == kEmrRoundRect) {
                op.CornerWidth = in.i(24);
                op.CornerHeight = in.i(28);
            }
            picture.Ops.push_back(op);
            break;
        }
        case kEmrFillRgn: {
            TCanvasOp op = make(TCanvasOpKind::FillRect);
            // The brush comes from the record and not from the selection, mirroring FillRect. The
            // handle must exist and be a brush.
            const quint32 h = in.u(28);
            if (h == kStockNullBrush) {
                op.Brush.Style = bsClear;
            } else {
                auto it = objects.find(h);
                if (it == objects.end() || it->second.kind != 2)
                    throw EEmfError("metafile fills with an unknown brush");
                op.Brush = it->second.brush;
            }
            // 32 bytes of fixed fields and 32 of region header come before the rectangle.
            op.Rect = in.rect(32 + 32);
            picture.Ops.push_back(op);
            break;
        }
        case kEmrExtSelectClipRgn: {
            if (in.i(8) == 0) {
                picture.Ops.push_back(make(TCanvasOpKind::ClearClip));
            } else {
                TCanvasOp op = make(TCanvasOpKind::ClipRoundRect);
                op.Rect = in.rect(16 + 32);
                picture.Ops.push_back(op);
            }
            break;
        }
        case kEmrStretchDIBits: {
            TCanvasOp op = make(TCanvasOpKind::Image);
            // Position and extent are stored apart, so the right edge is left plus width and the
            // bottom edge top plus height.
            op.Rect = TRect{in.i(24), in.i(28), in.i(24) + in.i(72), in.i(28) + in.i(76)};
            const int bmi = in.i(48);
            const int w = in.i(bmi + 4), h = in.i(bmi + 8);
            // Accepts bitmaps of 32 bits per pixel with rows from the bottom up. The product is
            // compared in 64 bits with a size that is itself an int, so the plain int products
            // after this test cannot overflow.
            if (w <= 0 || h <= 0 || (in.u(bmi + 12) >> 16) != 32 || qint64(w) * h * 4 > in.i(60))
                throw EEmfError("metafile holds a bitmap it cannot read");
            const QByteArray bits = in.bytes(in.i(56), w * h * 4);
            QImage image(w, h, QImage::Format_RGB32);
            for (int y = 0; y < h; ++y)
                std::memcpy(image.scanLine(h - 1 - y), bits.constData() + y * w * 4, size_t(w) * 4);
            op.ImageSize = QSize(w, h);
            picture.Ops.push_back(op);
            picture.Images.push_back(image);
            break;
        }
        case kEmrExtTextOutW: {
            TCanvasOp op = make(TCanvasOpKind::Text);
            op.Font.Color = textColor;
            // Text carries its background as a brush, the form TextRect expects: clear for
            // transparent, solid in the background colour for opaque.
            op.Brush = bkMode == 1 ? TBrush{bsClear, op.Brush.Color} : TBrush{bsSolid, bkColor};
            op.Points = {TPoint{in.i(36), in.i(40)}};
            const int n = in.i(44);
            const int off = in.i(48);
            // The advances behind the string are not read, so the canvas that replays the text
            // spaces it by its own font.
            const QByteArray chars = in.bytes(off, n * 2);
            for (int i = 0; i < n; ++i)
                op.Text.append(QChar(qFromLittleEndian<quint16>(chars.constData() + 2 * i)));
            // Without the clip flag the rectangle starts at the text position and is open to the
            // right and below, the pattern that TextRect takes as unclipped.
            op.Rect = (in.u(52) & kEtoClipped) ? in.rect(56)
                                               : TRect{op.Points[0].X, op.Points[0].Y, TCanvas::kTextNoClip,
                                                       TCanvas::kTextNoClip};
            picture.Ops.push_back(op);
            break;
        }
        default: break;   // records this program does not write are passed over
        }
        at += int(size);
    }
    // Also catches empty data, for which the loop does not run at all.
    if (!header || !ended)
        throw EEmfError("metafile without its header or end record");
    return picture;
}

// Sets pen, brush and font before each call, so calls do not depend on one another except for the
// clip, which lasts until the next clip call.
void PlayEmf(const TEmfPicture& picture, TCanvas& canvas)
{
    // Pictures are kept apart from the calls, so this index moves on with each image call to keep
    // the two lists in step.
    size_t image = 0;
    for (const TCanvasOp& op : picture.Ops) {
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
        case TCanvasOpKind::FillRect:
            if (op.Brush.Style != bsClear)
                canvas.FillRect(op.Rect);
            break;
        case TCanvasOpKind::Image:
            if (image < picture.Images.size())
                canvas.StretchDraw(op.Rect, picture.Images[image++]);
            break;
        case TCanvasOpKind::Text: canvas.TextRect(op.Rect, op.Points[0].X, op.Points[0].Y, op.Text); break;
        // The corner sizes are 0 because the file stores the clip as a plain rectangle.
        case TCanvasOpKind::ClipRoundRect: canvas.SetClipRoundRect(op.Rect, 0, 0); break;
        case TCanvasOpKind::ClearClip: canvas.ClearClip(); break;
        }
    }
}
