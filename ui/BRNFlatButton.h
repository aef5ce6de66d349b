// The flat button of the program's web-page-like look: four styles (normal,
// important, text link, tool button), painted by the program, its width
// following its caption.
#pragma once

#include "foundation/gfx/GfxTypes.h"

#include <QAbstractButton>
#include <QPixmap>

enum TBRNFlatButtonStyle : int { brnfbsNormal = 0, brnfbsImportant = 1, brnfbsText = 2, brnfbsToolButton = 3 };

class TBRNFlatButton : public QAbstractButton {
public:
    explicit TBRNFlatButton(QWidget* parent = nullptr);

    TBRNFlatButtonStyle FlatButtonStyle() const { return m_style; }
    void SetFlatButtonStyle(TBRNFlatButtonStyle style);

    TColor FaceColor = 0xFFFFFF;
    TColor HotColor = 0xFFFFFF;
    TColor DownColor = 0xFFFFFF;
    TColor FrameColor = 0xFFFFFF;
    TColor LightColor = 0xFFFFFF;
    TColor ShadeColor = 0xFFFFFF;
    bool AutoWidth = true;
    // The default button gets a 2-pixel frame.
    bool Default = false;
    // A glyph shown left of the caption (its bottom-left pixel is transparent).
    QPixmap Glyph;
    int Spacing = 6;

    // The width the button takes for its caption and glyph.
    int MeasuredWidth() const;
    bool IsHot() const;
    // Sets the six colours from the style's table.
    void SetColorsByStyle();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    TBRNFlatButtonStyle m_style = brnfbsNormal;
    bool m_hot = false;
};
