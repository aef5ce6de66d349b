// A diagram window showing box controls, with every surface event counted.
#pragma once

#include "diagram/DGPanelView.h"
#include "diagram/core/DiagramFixture.h"

#include <QTest>

#include <memory>

// A box whose hint is its name.
class THintBox : public TBoxControl {
public:
    explicit THintBox(TDGPanel* diagram) : TBoxControl(diagram) {}
    QString GetLinkAt(int, int, TBRNNamedObject*) override { return QStringLiteral("hint ") + GetObjectID(); }
};

// Puts a view over the inherited panel and turns the panel's callbacks into one ordered text log,
// which a test compares after driving the mouse helpers. The view is a member of the derived
// class, so it is destroyed before the panel it was built on.
class ViewTest : public DiagramTest {
protected:
    std::unique_ptr<TDGPanelView> view;
    // Events seen, in order, as short texts ("press C1", "beforemove", ...).
    QStringList events;

    void SetUp() override
    {
        DiagramTest::SetUp();
        // Far larger than the 500 x 400 window set below, so both scroll bars get a range to move
        // in.
        panel.SetDiagramWidth(4000);
        panel.SetDiagramHeight(4000);
        view = std::make_unique<TDGPanelView>(&panel);
        view->resize(500, 400);
        view->show();
        // A null object is logged as "-", so a callback without an object still leaves its entry,
        // as in "press -".
        auto name = [](TDGObject* o) { return o ? o->GetObjectID() : QStringLiteral("-"); };
        panel.OnObjectPress = [this, name](TDGObject* o) { events << QStringLiteral("press ") + name(o); };
        panel.OnBeforeMove = [this](TDGSelection*) { events << QStringLiteral("beforemove"); };
        // The callback passes only the panel, so both ends are read from the view while the call
        // runs.
        panel.OnConnect = [this, name](TDGPanel*) {
            events << QStringLiteral("connect %1 %2").arg(name(view->ConnectSource), name(view->ConnectTarget));
        };
        panel.OnConnectModeChange = [this](TDGPanel*) { events << QStringLiteral("connectmode"); };
        panel.OnInsertClick = [this](TDGPanel*) { events << QStringLiteral("insert"); };
        panel.OnRightClick = [this, name](TDGObject* o) { events << QStringLiteral("right ") + name(o); };
        panel.OnObjectDblClick = [this, name](TDGObject* o) { events << QStringLiteral("dblclick ") + name(o); };
        panel.OnConnectorPress = [this, name](TDGConnector* k) { events << QStringLiteral("kpress ") + name(k); };
        panel.OnConnectorRelease = [this, name](TDGConnector* k) { events << QStringLiteral("krelease ") + name(k); };
        // Both texts go into one arg call, so a hint that itself contains "%1" is not expanded a
        // second time.
        panel.OnObjectHint = [this, name](TDGPanel*, TDGObject* o, const QString& text) {
            events << QStringLiteral("hint %1 '%2'").arg(name(o), text);
        };
        panel.OnPan = [this](TDGPanel*, int phase) { events << QStringLiteral("pan %1").arg(phase); };
    }

    THintBox* hintBox(int left, int top, int width, int height, const QString& id)
    {
        auto* c = panel.CreateObject<THintBox>();
        c->SetBounds(left, top, width, height);
        c->SetModelObject(model(id));
        return c;
    }

    QWidget* vp() { return view->viewport(); }
    // Client point of a surface point.
    QPoint at(int x, int y) { return QPoint(x - panel.ScrollX, y - panel.ScrollY); }
    // Takes viewport points, so a surface point goes through at() first: with ScrollX at 60,
    // surface x 100 is client x 40. No release follows, which lets a test put moves in between to
    // make a drag.
    void press(QPoint p, Qt::KeyboardModifiers m = {}, Qt::MouseButton b = Qt::LeftButton)
    {
        QTest::mousePress(vp(), b, m, p);
    }
    void move(QPoint p) { QTest::mouseMove(vp(), p); }
    void release(QPoint p, Qt::KeyboardModifiers m = {}, Qt::MouseButton b = Qt::LeftButton)
    {
        QTest::mouseRelease(vp(), b, m, p);
    }
    void click(QPoint p, Qt::KeyboardModifiers m = {})
    {
        press(p, m);
        release(p, m);
    }
    // The IDs come in the order Items() gives them; an empty selection gives an empty string.
    QString selected() const
    {
        QStringList ids;
        for (TDGObject* o : panel.Selection.Items())
            ids << o->GetObjectID();
        return ids.join(QLatin1Char(' '));
    }
};
