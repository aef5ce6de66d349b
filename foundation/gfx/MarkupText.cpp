/*
 * Measures text, and splits and wraps lines that hold formatting tags. There are two separate
 * paths: DrawMarkupText hands the work to a TBRNTextDrawer, and the two measuring functions built
 * on it run that drawer in measure-only mode on a scratch canvas. The wrapping path cuts a line
 * back blank by blank and measures each candidate by splitting it into plain texts and elements.
 * Wrapping measures in the font the canvas holds at the call, so the caller sets that font first.
 */
#include "foundation/gfx/MarkupText.h"

#include "foundation/gfx/BRNTextDrawer.h"
#include "foundation/gfx/RecordingCanvas.h"
#include "foundation/StringUtils.h"

namespace {

struct MarkupPair {
    const char* open;
    const char* close;
};

// Tags are in upper case because they are searched in upper-cased text. "<A HREF" and "<FONT" stay
// open, as attributes follow before the ">".
const MarkupPair kMarkupPairs[] = {
    {"<A HREF", "</A>"}, {"<B>", "</B>"}, {"<I>", "</I>"}, {"<FONT", "</FONT>"}};

} // namespace

// Start marks the first character behind the last break. "a\r\n\r\nb\n" gives "a", "" and "b"; an
// empty text gives an empty list.
QStringList GfxTextLines(const QString& text)
{
    QStringList lines;
    int start = 0;
    const int n = int(text.size());
    int i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines << text.mid(start, i - start);
            // CR LF is one break; without this step the LF would add an empty line of its own.
            if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            start = i + 1;
        }
        ++i;
    }
    if (start < n)
        lines << text.mid(start);
    return lines;
}

int GetTextWidth(const TFont& font, const QString& text)
{
    return GfxMeasureText(font, text).cx;
}

int GetFontHeight(const TFont& font)
{
    return GfxMeasureText(font, QStringLiteral("W")).cy;
}

int ButtonWidthForCaption(const TFont& font, const QString& caption)
{
    return GetTextWidth(font, caption) + 32;
}

TSize GetTextExtent(TCanvas& canvas, const TFont& font, const QString& text)
{
    const TFont saved = canvas.Font;
    canvas.Font = font;
    TSize s{canvas.TextWidth(text), canvas.TextHeight(QStringLiteral("W"))};
    canvas.Font = saved;
    return s;
}

void DrawMarkupText(TCanvas& canvas, const QString& text, const TRect& rect, int alignment, bool wrap, int& width,
                    int& height, bool measureOnly, QStringList* hotSpots, int hoveredLink, TColor linkColor,
                    int hotSpotOffsetX, int hotSpotOffsetY)
{
    TBRNTextDrawer drawer;
    drawer.Canvas = &canvas;
    drawer.DrawText(text, rect, alignment, wrap, width, height, measureOnly, hotSpots, hoveredLink, linkColor,
                    hotSpotOffsetX, hotSpotOffsetY);
}

TSize MeasureMarkupText(const TFont& font, const QString& text)
{
    TRecordingCanvas scratch; // measures like a 1000 x 1000 offscreen image
    scratch.Font = font;
    int w = 0, h = 0;
    // With wrap off the text stays on one line; no hot spots are collected and -1 stands for no
    // hovered link.
    DrawMarkupText(scratch, text, TRect{0, 0, 2000, 1000}, 0, false, w, h, true, nullptr, -1, TColor(0xCB7046), 0,
                   0);
    return TSize{w, h};
}

int GetMarkupTextHeight(const QString& text, const TFont& font, int width)
{
    TRecordingCanvas scratch;
    scratch.Font = font;
    int w = 0, h = 0;
    DrawMarkupText(scratch, text, TRect{0, 0, width, 500}, 0, true, w, h, true, nullptr, -1, TColor(0xFF0000), 0,
                   0);
    return h;
}

// Only the width of the rectangle counts. An empty text adds nothing, while an empty line inside
// the text adds an empty entry.
void WrapTextLines(TCanvas& canvas, const TRect& rect, const QString& text, QStringList& lines)
{
    for (const QString& line : GfxTextLines(text))
        WrapFormattedLine(canvas, rect.Right - rect.Left, line, lines);
}

// Starts with the whole rest and shortens it to the last blank until it fits. At 10 pixels a
// character and width 50, "aaa bbb ccc" (110) is cut to "aaa bbb" (70), then to "aaa" (30), which
// becomes the first line; "bbb" and "ccc" follow.
void WrapFormattedLine(TCanvas& canvas, int width, const QString& line, QStringList& lines)
{
    QString rest = TrimControl(line);
    if (rest.isEmpty()) {
        lines << QString();
        return;
    }
    while (!rest.isEmpty()) {
        QString piece = rest;
        int pieceWidth = MeasureFormattedLine(canvas, piece).cx;
        int cut = FindWrapPosition(piece);
        // A cut of 0 means no blank is left to break at, so a single long word is added wider than
        // the width instead of looping forever.
        while (pieceWidth > width && cut > 0) {
            piece = rest.left(cut);
            pieceWidth = MeasureFormattedLine(canvas, piece).cx;
            cut = FindWrapPosition(piece);
        }
        if (piece.size() < rest.size()) {
            lines << piece;
            // The piece holds at least one character here, so the rest gets shorter on each round
            // and the loop ends.
            rest = TrimControl(rest.mid(piece.size()));
        } else {
            lines << rest;
            break;
        }
    }
}

int FindWrapPosition(const QString& text)
{
    int i = int(text.size()) - 1;
    while (i >= 0) {
        const QChar c = text.at(i);
        // Walking backwards, a ">" starts a tag: everything to its "<" is skipped, so a blank
        // before an attribute is no place to break.
        if (c == QLatin1Char('>')) {
            while (i >= 0 && text.at(i) != QLatin1Char('<'))
                --i;
        } else if (c == QLatin1Char(' ')) {
            return i; // characters before the blank; 0 for a blank in front
        }
        --i;
    }
    return 0;
}

// The style of a leading bold or italic tag is added to the font's own style for the measurement;
// links and font elements are measured in the canvas font as it is.
TSize MeasureFormattedPiece(TCanvas& canvas, const QString& piece)
{
    const TFont saved = canvas.Font;
    if (piece.startsWith(QLatin1String("<B>"), Qt::CaseInsensitive))
        canvas.Font.Style |= fsBold;
    else if (piece.startsWith(QLatin1String("<I>"), Qt::CaseInsensitive))
        canvas.Font.Style |= fsItalic;
    const TSize s = canvas.TextExtent(GetFormatElementText(piece));
    canvas.Font = saved;
    return s;
}

TSize MeasureFormattedLine(TCanvas& canvas, const QString& text)
{
    QStringList pieces;
    SplitFormattedText(text, pieces);
    // Starting from the height of a line gives an empty text a height too, with width 0.
    TSize total{0, canvas.TextHeight(QStringLiteral("\r\n"))};
    for (const QString& p : pieces) {
        const TSize s = MeasureFormattedPiece(canvas, p);
        total.cx += s.cx;
        total.cy = std::max(total.cy, s.cy);
    }
    return total;
}

// Takes the pair that opens first and has its closing tag behind the opening one. In "x <I>a</I>
// <B>b</B>" the italic pair opens at 2 and closes at 6, so Start is 2 and End is 6 + 4 = 10.
TFormatElementPos FindFirstFormatElement(const QString& text)
{
    const QString upper = text.toUpper();
    TFormatElementPos best;
    for (const auto& pair : kMarkupPairs) {
        const int open = int(upper.indexOf(QLatin1String(pair.open)));
        const int close = int(upper.indexOf(QLatin1String(pair.close)));
        if (open < 0 || close < 0 || open >= close)
            continue;
        if (best.Start < 0 || open < best.Start) {
            best.Start = open;
            best.End = close + int(qstrlen(pair.close));
        }
    }
    return best;
}

// The pieces joined in order give the text again: "<B>a</B>c" becomes "", "<B>a</B>" and "c". An
// empty text adds no piece.
void SplitFormattedText(const QString& text, QStringList& pieces)
{
    QString rest = text;
    while (!rest.isEmpty()) {
        const TFormatElementPos pos = FindFirstFormatElement(rest);
        if (pos.Start < 0) {
            pieces << rest;
            return;
        }
        pieces << rest.left(pos.Start);
        pieces << rest.mid(pos.Start, pos.End - pos.Start);
        rest = rest.mid(pos.End);
    }
}

QString GetFormatElementText(const QString& piece)
{
    const QString upper = piece.toUpper();
    // The opening keywords, without the ">" that may close them at once.
    const MarkupPair keys[] = {{"<A HREF", "</A>"}, {"<B", "</B>"}, {"<I", "</I>"}, {"<FONT", "</FONT>"}};
    for (const auto& k : keys) {
        const QLatin1String open(k.open);
        if (!upper.startsWith(open))
            continue;
        if (open.size() == 2 && !upper.startsWith(QString(open) + QLatin1Char('>')))
            continue; // "<BR>" or "<IMG" are no elements of ours
        const int close = int(upper.indexOf(QLatin1String(k.close), open.size()));
        if (close < 0)
            continue;
        // The inner part still begins with the remainder of the opening tag: "<A HREF=x>go</A>"
        // leaves "=x>go", and the text behind the first ">" is "go".
        const QString inner = piece.mid(open.size(), close - open.size());
        const int gt = int(inner.indexOf(QLatin1Char('>')));
        return gt >= 0 ? inner.mid(gt + 1) : inner;
    }
    return piece;
}
