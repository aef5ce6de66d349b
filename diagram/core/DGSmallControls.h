// The subcategory symbol, free text areas with links, and the stamp (a title
// block listing project properties).
#pragma once

#include "diagram/core/DGObject.h"

class TDGSubCategoryControl : public TDGControl {
public:
    explicit TDGSubCategoryControl(TDGPanel* diagram);
    void Changed() override;
    void PaintContent(TCanvas& canvas, const TRect& rect, int zoom) override;
    void ReadProperties(const QString& text) override;
};

class TDGTextAreaControl : public TDGControl {
public:
    explicit TDGTextAreaControl(TDGPanel* diagram);

    int Alignment = 2;   // 0 left, 1 right, 2 centre
    bool WordWrap = false;
    int Padding = 0;
    QStringList HotSpots;   // "left|top|right|bottom|target", unscaled, relative to the control
    int HotIndex = -1;

    QString Text() const;
    void SetAlignment(int value);
    void SetWordWrap(bool value);
    void SetPadding(int value);
    void SetAutoSize(bool value) override;

    void Changed() override;
    void PaintContent(TCanvas& canvas, const TRect& rect, int zoom) override;
    void MouseMoveAt(int x, int y) override;
    bool ClickAt(int x, int y) override;
    void MouseLeave() override;
    void WriteProperties(QString& text) const override;
    void ReadProperties(const QString& text) override;
};

class TDGStampControl : public TDGControl {
public:
    explicit TDGStampControl(TDGPanel* diagram);
    // "Name: value" for each field the stamp lists.
    QStringList Lines() const;
    // The name of the diagram that shows the stamp (for "Diagram Name").
    QString DiagramName;
    void Changed() override;
    void PaintContent(TCanvas& canvas, const TRect& rect, int zoom) override;
};
