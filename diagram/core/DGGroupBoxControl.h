// A captioned rectangle behind the other objects that carries the unselected
// controls lying wholly inside it when it moves.
#pragma once

#include "diagram/core/DGObject.h"

class TDGGroupBoxControl : public TDGControl {
public:
    explicit TDGGroupBoxControl(TDGPanel* diagram);

    int Alignment = 0;       // 0 left, 1 right, 2 centre
    bool WordWrap = false;   // not saved
    int AlignmentType = 0;   // 0 caption at the top, 1 at the bottom

    void SetAlignment(int value);
    void SetAlignmentType(int value);
    void SetWordWrap(bool value);
    QString Caption() const;

    void Changed() override;
    void PaintContent(TCanvas& canvas, const TRect& rect, int zoom) override;
    void MoveBy(int dx, int dy) override;
    void WriteProperties(QString& text) const override;
    void ReadProperties(const QString& text) override;
};
