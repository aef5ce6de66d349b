// Draws a short text with a few inline tags on a canvas, or only measures it:
//   <B> </B>, <I> </I>, <U> </U>       bold, italic, underline on and off
//   <FONT SIZE="10" FACE="Arial" COLOR="#FF0000"> ... </FONT>
//   <A HREF="target"> ... </A>         a link; its screen rectangle is reported
// "&lt;", "&gt;" and "&amp;" stand for "<", ">" and "&" in the text. Font tags do not nest.
#pragma once

#include "foundation/gfx/Canvas.h"

#include <QStringList>

#include <optional>

class TBRNTextDrawer {
public:
    QStringList Texts;      // the text pieces of the line being drawn
    QStringList Tags;       // for each piece, the tag in front of it ("" for none)
    TCanvas* Canvas = nullptr;
    QString SavedLinkFont;  // text form of the font before the last link tag
    QString SavedFont;      // text form of the font before the last font tag

    // Draws (or with MeasureOnly only measures) the lines of Text in Rect;
    // Alignment 2 centres each line. Width and Height give the size used.
    // For each link drawn, "x1|y1|x2|y2|target" is added to HotSpots (when
    // given), relative to Rect plus the offsets; link number HoveredLink is
    // underlined.
    void DrawText(const QString& text, const TRect& rect, int alignment, bool wrap, int& width, int& height,
                  bool measureOnly, QStringList* hotSpots, int hoveredLink, TColor linkColor, int hotSpotOffsetX,
                  int hotSpotOffsetY);

    void DrawLine(const TRect& rect, int alignment, const QString& line, int y, int& lineWidth, int& lineHeight,
                  bool measureOnly, QStringList* hotSpots, int hoveredLink, TColor linkColor, int hotSpotOffsetX,
                  int hotSpotOffsetY);
    void DrawPiece(const TRect& rect, int index, int x, int y, int& width, int& height, bool measureOnly,
                   QStringList* hotSpots, int hoveredLink, TColor linkColor, int hotSpotOffsetX, int hotSpotOffsetY);
    // Applies SIZE, FACE and COLOR of a font tag; values are in double quotes.
    void ApplyFontTag(const QString& tag);
    QStringList WrapText(const TRect& rect, const QString& text);
    QStringList WrapLine(const TRect& rect, const QString& line);
    // Characters before the last blank outside tags; 0 for none or a blank in front.
    static int FindLastBreak(const QString& text);
    // The text between the first pair of double quotes, else of single quotes.
    static QString GetLinkTarget(const QString& tag);
};

// Cuts a line at every "<" into pieces of text, each with the tag before it.
void SplitTaggedLine(const QString& line, QStringList& texts, QStringList& tags);
// The colour of a COLOR value: "" black, "cl..." an identifier, "#RRGGBB",
// else an integer (0 when not one); nothing for an unknown identifier or bad digits.
std::optional<TColor> ColorFromText(const QString& text);

// Texts from outside (server errors, file and object names) put into markup:
// "<", ">" and "&" become "&lt;", "&gt;" and "&amp;", so they are shown as they
// are and can never open a tag or a link.
QString EscapeMarkupText(const QString& text);
// The visible text of a plain piece of markup: the three references back to
// their characters, in one pass.
QString UnescapeMarkupText(const QString& text);
