/*
 * Draws and measures short texts with simple markup (bold, italic, underline, font and link tags)
 * on a canvas. DrawText cuts the text into lines, DrawLine splits each line into tag and text
 * pairs, and DrawPiece applies one tag to the canvas font and then measures or paints the text
 * behind it. The canvas font is the running state: what a tag sets stays in force for later pieces
 * and lines, so order matters and trial runs must put the font back. Wrapping and centring use the
 * same path in measuring mode, so they see the same widths as the painting. Painted links are
 * reported as hot spots.
 */
#include "foundation/gfx/BRNTextDrawer.h"

#include "foundation/gfx/Colors.h"
#include "foundation/gfx/GfxTextForms.h"
#include "foundation/gfx/MarkupText.h"

namespace {

// Expects the tag already in upper case, with exactly one blank between A and HREF.
bool textdrawer_isLinkTag(const QString& upperTag)
{
    return upperTag.contains(QLatin1String("A HREF"));
}

// The font and both saved fonts, put back when the object goes away.
struct TextDrawerState {
    TBRNTextDrawer& d;
    TFont font;
    QString savedFont;
    QString savedLinkFont;
    explicit TextDrawerState(TBRNTextDrawer& drawer)
        : d(drawer), font(drawer.Canvas->Font), savedFont(drawer.SavedFont), savedLinkFont(drawer.SavedLinkFont)
    {
    }
    ~TextDrawerState()
    {
        // Texts and Tags are not put back: the next DrawLine fills them anew, and the trial run
        // for centring works on the same line as the painting after it.
        d.Canvas->Font = font;
        d.SavedFont = savedFont;
        d.SavedLinkFont = savedLinkFont;
    }
};

// Restores a font from its text form; a broken text leaves the font alone.
void textdrawer_restoreFont(TFont& font, const QString& text)
{
    try {
        TextToFont(text, font);
    } catch (const EGfxConvertError&) {
    }
}

} // namespace

// Fills two lists of equal length, where the tag at an index applies just before the text at that
// index. For a line with x, a B tag, y, a /B tag and z, the texts are x, y, z and the tags are
// empty, B, /B. An empty line gives two empty lists.
void SplitTaggedLine(const QString& line, QStringList& texts, QStringList& tags)
{
    texts.clear();
    tags.clear();
    const QStringList parts = line.split(QLatin1Char('<'));
    for (int i = 0; i < parts.size(); ++i) {
        const QString& part = parts[i];
        const int gt = int(part.indexOf(QLatin1Char('>')));
        if (gt < 0) {
            if (i == 0 && part.isEmpty())
                continue; // nothing in front of the first tag
            texts << part;
            tags << QString();
        } else {
            tags << part.left(gt);
            texts << part.mid(gt + 1);
        }
    }
}

// Empty text and text that is no decimal number give colour 0. No value comes back for a malformed
// # colour, and ApplyFontTag then leaves the current colour as it is.
std::optional<TColor> ColorFromText(const QString& text)
{
    if (text.isEmpty())
        return TColor(0);
    if (text.size() >= 2 && text.startsWith(QLatin1String("cl"), Qt::CaseInsensitive))
        return IdentToColor(text);
    if (text.startsWith(QLatin1Char('#'))) {
        try {
            return HTMLColorToColor(text);
        } catch (const EGfxConvertError&) {
            return std::nullopt;
        }
    }
    bool ok = false;
    const int v = text.toInt(&ok);
    return ok ? TColor(v) : TColor(0);
}

// Height is the sum of the line heights and width that of the widest line, in measuring mode too.
// The hot spot list is appended to, not cleared, and hoveredLink is compared with positions in
// that list.
void TBRNTextDrawer::DrawText(const QString& text, const TRect& rect, int alignment, bool wrap, int& width,
                              int& height, bool measureOnly, QStringList* hotSpots, int hoveredLink,
                              TColor linkColor, int hotSpotOffsetX, int hotSpotOffsetY)
{
    const TFont remembered = Canvas->Font;
    // Puts the caller's font back on leaving, so a tag left open in this text does not reach the
    // next one drawn on the canvas.
    struct Restore {
        TCanvas* c;
        TFont f;
        ~Restore() { c->Font = f; }
    } restore{Canvas, remembered};

    QStringList lines;
    if (wrap) {
        lines = WrapText(rect, text);
        // Wrapping runs the tags through the canvas font, so the drawing must start again from the
        // caller's font.
        Canvas->Font = remembered;
    } else {
        lines = GfxTextLines(text);
    }
    height = 0;
    width = 0;
    int y = 0;
    for (const QString& line : lines) {
        int lw = 0, lh = 0;
        DrawLine(rect, alignment, line, y, lw, lh, measureOnly, hotSpots, hoveredLink, linkColor, hotSpotOffsetX,
                 hotSpotOffsetY);
        y += lh;
        height += lh;
        width = std::max(width, lw);
    }
}

// Places the pieces of one line side by side from x, with y counted from the top of the rectangle.
// The font is left as the line's last tag made it, for the next line.
void TBRNTextDrawer::DrawLine(const TRect& rect, int alignment, const QString& line, int y, int& lineWidth,
                              int& lineHeight, bool measureOnly, QStringList* hotSpots, int hoveredLink,
                              TColor linkColor, int hotSpotOffsetX, int hotSpotOffsetY)
{
    SplitTaggedLine(line, Texts, Tags);
    int x = 0;
    // Alignment 2 centres the line, which needs its full width before the first piece is painted.
    // In a rectangle 200 wide, a line of 80 starts at 100 - 40 = 60; a line wider than the
    // rectangle gets a negative start.
    if (alignment == 2 && !measureOnly) {
        int total = 0;
        {
            // The trial run changes the font through the tags; without this the painting would
            // start with the font of the line's end.
            TextDrawerState state(*this);
            for (int i = 0; i < Texts.size(); ++i) {
                int w = 0, h = 0;
                DrawPiece(rect, i, x, y, w, h, true, hotSpots, hoveredLink, linkColor, hotSpotOffsetX,
                          hotSpotOffsetY);
                total += w;
            }
        }
        x = (rect.Right - rect.Left) / 2 - total / 2;
    }
    // The starting font's height is the minimum, so an empty line, which has no pieces, still
    // takes up room.
    lineHeight = Canvas->TextHeight(QStringLiteral("\r\n"));
    lineWidth = 0;
    for (int i = 0; i < Texts.size(); ++i) {
        int w = 0, h = 0;
        DrawPiece(rect, i, x, y, w, h, measureOnly, hotSpots, hoveredLink, linkColor, hotSpotOffsetX,
                  hotSpotOffsetY);
        lineWidth += w;
        x += w;
        lineHeight = std::max(lineHeight, h);
    }
}

// The tag changes the font first, then the text is measured with it, so width and height already
// reflect the tag. An unknown tag changes nothing, and its text is still shown.
void TBRNTextDrawer::DrawPiece(const TRect& rect, int index, int x, int y, int& width, int& height,
                               bool measureOnly, QStringList* hotSpots, int hoveredLink, TColor linkColor,
                               int hotSpotOffsetX, int hotSpotOffsetY)
{
    const QString tag = Tags.value(index);
    const QString upper = tag.trimmed().toUpper();
    TFont& font = Canvas->Font;
    bool isLink = false;
    if (upper == QLatin1String("B"))
        font.Style |= fsBold;
    else if (upper == QLatin1String("/B"))
        font.Style &= ~fsBold;
    else if (upper == QLatin1String("I"))
        font.Style |= fsItalic;
    else if (upper == QLatin1String("/I"))
        font.Style &= ~fsItalic;
    else if (upper == QLatin1String("U"))
        font.Style |= fsUnderline;
    else if (upper == QLatin1String("/U"))
        font.Style &= ~fsUnderline;
    else if (upper == QLatin1String("/FONT"))
        textdrawer_restoreFont(font, SavedFont);
    else if (upper == QLatin1String("/A"))
        textdrawer_restoreFont(font, SavedLinkFont);
    else if (textdrawer_isLinkTag(upper)) {
        // Tested before FONT, so that a link target holding "font" stays a link.
        SavedLinkFont = FontToText(font);
        // The font was saved before these changes, so the closing tag brings back both the old
        // colour and the old underline.
        font.Color = linkColor;
        font.Style &= ~fsUnderline;
        // While painting, each link adds one hot spot, so the list's size is the index this link
        // is about to get: with two entries present, this is link 2.
        if (hotSpots && hoveredLink == hotSpots->size())
            font.Style |= fsUnderline;
        isLink = true;
    } else if (upper.contains(QLatin1String("FONT"))) {
        // Saved before the tag is applied, for the closing tag to return to. Each opening font tag
        // overwrites the previous saved one.
        SavedFont = FontToText(font);
        ApplyFontTag(tag);
    }

    QString text = Texts.value(index);
    // Unescaped only after the line was split at its tags, so an escaped angle bracket is shown as
    // text and never starts a tag.
    text = UnescapeMarkupText(text);
    const TSize size = Canvas->TextExtent(text);
    width = size.cx;
    height = size.cy;
    if (measureOnly)
        return;
    const int left = rect.Left + x;
    const int top = rect.Top + y;
    Canvas->TextRect(TRect{left, top, rect.Right, rect.Bottom}, left, top, text);
    if (isLink && hotSpots) {
        // Hot spots count from the rectangle's corner plus the offsets; rect.Left and rect.Top are
        // not in them.
        const int x1 = x + hotSpotOffsetX;
        const int y1 = y + hotSpotOffsetY;
        // The target goes in last, so a percent sign followed by a digit in it is not taken for a
        // placeholder.
        hotSpots->append(QStringLiteral("%1|%2|%3|%4|%5")
                             .arg(x1)
                             .arg(y1)
                             .arg(x1 + width)
                             .arg(y1 + height)
                             .arg(GetLinkTarget(tag)));
    }
}

// Splitting at the equals signs leaves each value at the front of the part that ends with the next
// key. FONT SIZE="12" COLOR="#FF0000" gives the parts FONT SIZE, then "12" COLOR, then "#FF0000";
// hence keys are matched by their ending. The tag comes in its original case, which keeps a face
// name as written.
void TBRNTextDrawer::ApplyFontTag(const QString& tag)
{
    const QStringList parts = tag.split(QLatin1Char('='));
    for (int i = 0; i + 1 < parts.size(); ++i) {
        const QString key = parts[i].trimmed().toUpper();
        const bool isSize = key.endsWith(QLatin1String("SIZE"));
        const bool isFace = key.endsWith(QLatin1String("FACE"));
        const bool isColor = key.endsWith(QLatin1String("COLOR"));
        if (!isSize && !isFace && !isColor)
            continue;
        // Drops the opening quote; the text up to the next double quote is the value. A value
        // without that closing quote is skipped.
        QString value = parts[i + 1].trimmed().mid(1);
        const int quote = int(value.indexOf(QLatin1Char('"')));
        if (quote < 0)
            continue;
        value = value.left(quote);
        if (isSize) {
            bool ok = false;
            const int size = value.toInt(&ok);
            if (ok)
                Canvas->Font.Size = size;
        } else if (isFace) {
            Canvas->Font.Name = value;
        } else if (auto color = ColorFromText(value)) {
            Canvas->Font.Color = *color;
        }
    }
}

// Works on the canvas font itself and can leave it changed, so the caller has to reset it before
// drawing.
QStringList TBRNTextDrawer::WrapText(const TRect& rect, const QString& text)
{
    QStringList result;
    for (const QString& line : GfxTextLines(text))
        result << WrapLine(rect, line);
    return result;
}

QStringList TBRNTextDrawer::WrapLine(const TRect& rect, const QString& line)
{
    QStringList result;
    const int w = rect.Right - rect.Left;
    QString rest = line.trimmed();
    if (rest.isEmpty()) {
        // A blank line stays in the result as one empty string, so it keeps its height when drawn.
        result << QString();
        return result;
    }
    // Every candidate is measured from the font in force at the start of the
    // line; an accepted line's tags then carry on into the next one.
    auto measure = [&](const QString& candidate, bool keepState) {
        int lw = 0, lh = 0;
        if (keepState) {
            // Measures once more without restoring, just to let the accepted line's tags act on
            // the font.
            DrawLine(rect, 0, candidate, 0, lw, lh, true, nullptr, -1, clRed, 0, 0);
        } else {
            TextDrawerState state(*this);
            DrawLine(rect, 0, candidate, 0, lw, lh, true, nullptr, -1, clRed, 0, 0);
        }
        return lw;
    };
    while (!rest.isEmpty()) {
        QString candidate = rest;
        int cw = measure(candidate, false);
        // The break position becomes the length of the next, shorter candidate; zero or less means
        // there is no place to cut.
        int brk = FindLastBreak(candidate);
        while (cw > w && brk > 0) {
            candidate = rest.left(brk);
            cw = measure(candidate, false);
            brk = FindLastBreak(candidate);
        }
        if (brk > 0) {
            result << candidate;
            measure(candidate, true);
            rest = rest.mid(candidate.size()).trimmed();
        } else {
            result << rest;
            break;
        }
    }
    return result;
}

int TBRNTextDrawer::FindLastBreak(const QString& text)
{
    return FindWrapPosition(text);
}

// Takes what stands between the first pair of double quotes, or else of single quotes: in A
// HREF="page1" the quotes are at 7 and 13, giving the five characters from 8. Without a pair the
// target is empty.
QString TBRNTextDrawer::GetLinkTarget(const QString& tag)
{
    for (const QChar q : {QLatin1Char('"'), QLatin1Char('\'')}) {
        const int a = int(tag.indexOf(q));
        if (a < 0)
            continue;
        const int b = int(tag.indexOf(q, a + 1));
        if (b < 0)
            continue;
        return tag.mid(a + 1, b - a - 1);
    }
    return QString();
}

// Undoes EscapeMarkupText, accepting the three entities in either case. Any other ampersand is
// copied as it is.
QString UnescapeMarkupText(const QString& text)
{
    if (!text.contains(QLatin1Char('&')))
        return text;
    // One pass, so that "&amp;lt;" stays the four characters "&lt;".
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&')) {
            const QStringView rest = QStringView(text).mid(i);
            if (rest.startsWith(QLatin1String("&lt;"), Qt::CaseInsensitive)) {
                out += QLatin1Char('<');
                // The loop's own step adds one more, so the four characters of the entity are
                // passed.
                i += 3;
                continue;
            }
            if (rest.startsWith(QLatin1String("&gt;"), Qt::CaseInsensitive)) {
                out += QLatin1Char('>');
                i += 3;
                continue;
            }
            if (rest.startsWith(QLatin1String("&amp;"), Qt::CaseInsensitive)) {
                out += QLatin1Char('&');
                i += 4;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// Makes plain text fit for DrawText, so its angle brackets are not read as tags. Ampersands are
// escaped too, or a text that already holds an entity would come back changed. Quotes stay as they
// are.
QString EscapeMarkupText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('<'))
            out += QLatin1String("&lt;");
        else if (c == QLatin1Char('>'))
            out += QLatin1String("&gt;");
        else if (c == QLatin1Char('&'))
            out += QLatin1String("&amp;");
        else
            out += c;
    }
    return out;
}
