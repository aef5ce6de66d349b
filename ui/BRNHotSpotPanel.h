// The flat panel of the start page, the message box, the messages panel and
// the thumbnails: per-side borders in one colour, an optional coloured header
// with a title and a subtitle, margins and paddings, and a caption written
// with the text drawer's tags whose links light up under the mouse and open
// when clicked.
#pragma once

#include "foundation/gfx/GfxTypes.h"

#include <QStringList>
#include <QWidget>

#include <functional>

class TCanvas;

enum TAlignment : int { taLeftJustify = 0, taRightJustify = 1, taCenter = 2 };

// The drawing layer's font record of a Qt font (name, point size, style).
TFont TFontFromQFont(const QFont& font);

class TBRNHotSpotPanel : public QWidget {
public:
    explicit TBRNHotSpotPanel(QWidget* parent = nullptr);

    // --- Properties ----------------------------------------------------------
    int ActiveHotSpot() const { return m_activeHotSpot; }
    void SetActiveHotSpot(int value);  // repaints only when it changes

    TColor Color() const { return m_color; }
    void SetColor(TColor value);
    TColor BorderColor() const { return m_borderColor; }
    void SetBorderColor(TColor value);
    bool BorderLeft() const { return m_borderLeft; }
    bool BorderTop() const { return m_borderTop; }
    bool BorderRight() const { return m_borderRight; }
    bool BorderBottom() const { return m_borderBottom; }
    void SetBorders(bool left, bool top, bool right, bool bottom);
    bool AutoSizePanel() const { return m_autoSize; }
    void SetAutoSizePanel(bool value);
    bool Transparent() const { return m_transparent; }
    void SetTransparent(bool value);
    int Margin() const { return m_margin; }
    void SetMargin(int value);
    TAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TAlignment value);
    QString Caption() const { return m_caption; }
    void SetCaption(const QString& value);
    TColor HeaderColor() const { return m_headerColor; }
    void SetHeaderColor(TColor value);
    bool ToolBarInHeader() const { return m_toolBarInHeader; }
    void SetToolBarInHeader(bool value);
    QString HeaderText() const { return m_headerText; }
    void SetHeaderText(const QString& value);
    QString HeaderSubText() const { return m_headerSubText; }
    void SetHeaderSubText(const QString& value);
    int HeaderMarginLeft() const { return m_headerMarginLeft; }
    void SetHeaderMarginLeft(int value);
    // 0 while the panel has no header.
    int HeaderHeight() const { return HasHeader() ? m_headerHeight : 0; }
    void SetHeaderHeight(int value);
    void SetMargins(int left, int top, int right, int bottom);
    void SetPaddings(int left, int top, int right, int bottom);
    int MarginLeft() const { return m_marginLeft; }
    int MarginTop() const { return m_marginTop; }
    int MarginRight() const { return m_marginRight; }
    int MarginBottom() const { return m_marginBottom; }
    int PaddingLeft() const { return m_paddingLeft; }
    int PaddingTop() const { return m_paddingTop; }
    int PaddingRight() const { return m_paddingRight; }
    int PaddingBottom() const { return m_paddingBottom; }

    TColor LinkColor = 0xCB7046;  // red 70, green 112, blue 203
    // One entry per link drawn at the last paint: "left|top|right|bottom|target".
    QStringList HotSpots;

    std::function<void(const QString& target)> OnLinkClick;
    std::function<void(TBRNHotSpotPanel* sender)> OnLeave;
    std::function<void(TBRNHotSpotPanel* sender)> OnClick;
    std::function<void(TBRNHotSpotPanel* sender, QPoint pos)> OnMouseMove;

    // Number of paints so far (tests see that a hover repaints once).
    int PaintCount = 0;

    // --- Geometry ------------------------------------------------------------
    bool HasHeader() const;
    TRect GetOuterRect() const;
    TRect GetInnerRect() const;
    TRect GetHeaderRect() const;
    TRect GetContentRect() const;
    TRect GetCaptionRect() const;
    // The height the caption needs word-wrapped to the content width, with the
    // margins, paddings, header and border lines.
    virtual int GetNeededHeight() const;
    // Kind 0 body, 1 title (2 points larger, bold), 2 subtitle; in the colour
    // that contrasts with the background.
    TFont PrepareFont(int kind) const;
    void DrawBorders(TCanvas& canvas, const TRect& outer) const;
    // The index of the hot spot holding the point (edges included), -1 for none.
    int HotSpotAt(QPoint pos) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Paints the panel's content on the off-screen image; the base draws the
    // background, header, borders, caption and header texts.
    virtual void PaintPanel(TCanvas& canvas);
    void Realign();

private:
    int m_activeHotSpot = -1;
    TColor m_color = 0xFFFFFF;
    TColor m_borderColor = 0xD2D2D2;
    bool m_borderLeft = true, m_borderTop = true, m_borderRight = true, m_borderBottom = true;
    bool m_autoSize = false;
    bool m_transparent = false;
    int m_margin = 0;
    TAlignment m_alignment = taCenter;
    QString m_caption;
    TColor m_headerColor = 0xD66733;  // red 51, green 103, blue 214
    bool m_toolBarInHeader = false;
    QString m_headerText;
    QString m_headerSubText;
    int m_headerMarginLeft = 0;
    int m_headerHeight = 50;
    int m_marginLeft = 0, m_marginTop = 0, m_marginRight = 0, m_marginBottom = 0;
    int m_paddingLeft = 0, m_paddingTop = 0, m_paddingRight = 0, m_paddingBottom = 0;
};
