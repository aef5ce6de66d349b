// A surface with plain box controls for the diagram tests.
#pragma once

#include "diagram/core/dgbase.h"
#include "model/zNamedObject.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// A control that fills its shape and frames it, as the model controls do.
class TBoxControl : public TDGControl {
public:
    // The tag becomes the name of the element this control saves itself under, so the element
    // tests look for BOXC in the text.
    explicit TBoxControl(TDGPanel* diagram) : TDGControl(diagram) { TypeTag = QStringLiteral("BOXC"); }
    void PaintContent(TCanvas& canvas, const TRect& rect, int zoom) override
    {
        PaintBackground(canvas, rect, zoom);
        // Clearing the brush makes Rectangle draw the outline only; with a solid brush it would
        // paint over the background just filled.
        canvas.Brush.Style = bsClear;
        canvas.Rectangle(rect);
    }
};

// A host that records what the surface asks of its window.
class TRecordingHost : public TDGHost {
public:
    // Rectangles pile up in call order and are not merged, while the scroll values below keep only
    // the last call.
    std::vector<TRect> Invalidated;
    int HRange = 0, VRange = 0, Increment = 0;
    void InvalidateRect(const TRect& r) override { Invalidated.push_back(r); }
    void SetScrollRanges(int h, int v, int inc) override
    {
        HRange = h;
        VRange = v;
        Increment = inc;
    }
    void SetScrollPosition(int, int) override {}
    void SetCursor(TDGCursor) override {}
    void StartTimer(int, int) override {}
};

class DiagramTest : public ::testing::Test {
protected:
    TDGPanel panel;
    // Holding each object by pointer keeps its address fixed when the vector grows, so the raw
    // pointers given out stay valid.
    std::vector<std::unique_ptr<TBRNNamedObject>> models;

    void SetUp() override
    {
        // The size matters to expected values: a control 200 wide cannot start further right than
        // 4000 - 200 = 3800.
        panel.DiagramWidth = 4000;
        panel.DiagramHeight = 4000;
        panel.ShowGrid = false;
        panel.ShowPageBreaks = false;
    }

    TBRNNamedObject* model(const QString& id, const QString& name = QString())
    {
        models.push_back(std::make_unique<TBRNNamedObject>(nullptr));
        models.back()->ID = id;
        models.back()->Name = name.isEmpty() ? id : name;
        return models.back().get();
    }

    TBoxControl* box(int left, int top, int width, int height, const QString& id = QString())
    {
        auto* c = panel.CreateObject<TBoxControl>();
        c->SetBounds(left, top, width, height);
        c->SetModelObject(model(id.isEmpty() ? QStringLiteral("C%1").arg(panel.ControlCount()) : id));
        return c;
    }

    // Changed comes after SetEnds because the route is worked out from the two ends, and callers
    // read Points straight away.
    TDGConnector* connect(TDGControl* from, TDGControl* to, const QString& id = QString())
    {
        auto* k = panel.CreateObject<TDGConnector>();
        k->TypeTag = QStringLiteral("LINEC");
        k->SetModelObject(model(id.isEmpty() ? QStringLiteral("K%1").arg(panel.ConnectorCount()) : id));
        k->SetEnds(from, to);
        k->Changed();
        return k;
    }
};

// "(x,y) (x,y) ..." of a connector's points.
inline QString PointsText(const TDGConnector* c)
{
    QStringList parts;
    for (const TDGPoint& p : c->Points)
        parts << QStringLiteral("(%1,%2)").arg(p.X).arg(p.Y);
    return parts.join(QLatin1Char(' '));
}

#include "foundation/TaggedText.h"

// The names of the elements directly inside a text, in order.
inline QString TopLevelTags(const QString& text)
{
    QStringList tags;
    // Text positions count from 1, and the loop hands the same variable back to continue from
    // there.
    int position = 1;
    int depth = 0;
    QString tag;
    while (GetNextXMLTagName(text, position, tag)) {
        if (tag.startsWith(QLatin1Char('/'))) {
            --depth;
        } else {
            // A name counts only while no element is open: A holding B, followed by C, gives "A
            // C". Each opening tag needs its closing tag, or depth stays raised and later names
            // are lost.
            if (depth == 0)
                tags << tag;
            ++depth;
        }
    }
    return tags.join(QLatin1Char(' '));
}
