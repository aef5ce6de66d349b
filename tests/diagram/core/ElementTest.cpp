/*
 * Checks the text form of single controls and connectors: which elements are written and in what
 * order, and what reading makes of missing, odd or out-of-range values. Objects are saved, their
 * inner text is taken out by type tag and read into a second object, and the two texts are
 * compared. Tables of short fragments then cover the defaults and limits. ReadProperties expects
 * the inner text, without the element that encloses it.
 */
#include "DiagramFixture.h"

#include "foundation/StringUtils.h"
#include "foundation/TaggedText.h"

namespace {

// The inner text of an object's element.
QString Inner(const TDGObject* object)
{
    // Works only if TypeTag is the name the object was saved under, so a bare connector needs its
    // tag set first.
    return ReadXMLTag(object->TypeTag, object->SaveToText());
}

} // namespace

TEST_F(DiagramTest, ControlElementTagOrderAndRoundTrip)
{
    // Set before saving, since the diagram's ID is written into every element.
    panel.DiagramID = QStringLiteral("D1");
    TDGControl* a = box(120, 140, 160, 80, QStringLiteral("E1"));
    a->SetBrush(TBrush{bsSolid, 0x123456});
    a->SetRounded(6);
    a->Font.Name = QStringLiteral("Arial");
    a->Font.Style = fsBold;
    const QString text = a->SaveToText();
    EXPECT_TRUE(text.startsWith(QStringLiteral("\r\n<BOXC>\r\n<ID>E1</ID>\r\n<DIAGRAMID>D1</DIAGRAMID>\r\n<W>160</W>"
                                               "\r\n<H>80</H>\r\n<L>120</L>\r\n<T>140</T>\r\n<BRUSH>")))
        << text.toStdString();
    const QString inner = Inner(a);
    EXPECT_EQ(TopLevelTags(inner), QStringLiteral("ID DIAGRAMID W H L T BRUSH PEN FONT TR AS ROUNDED"));

    // The second box shares the ID, so the complete texts can be equal, but starts with other
    // bounds and a plain look; whatever matches afterwards came from the text.
    TDGControl* b = box(0, 0, 1, 1, QStringLiteral("E1"));
    b->ReadProperties(inner);
    EXPECT_EQ(b->SaveToText(), text);
    EXPECT_EQ(b->Font.Name, QStringLiteral("Arial"));
    EXPECT_EQ(b->GetRounded(), 6);
}

TEST_F(DiagramTest, ControlReadDefaultsAndClamps)
{
    struct Case {
        const char* inner;
        TRect bounds;   // left, top, width, height
        bool transparent;
        bool autoSize;
    };
    // A missing bound reads as 100, not as the value the control had before. Positions are then
    // kept on the 4000 x 4000 diagram using the size just read: 5000 with a width of 200 becomes
    // 3800, and 3990 with the default height of 100 becomes 3900.
    const Case cases[] = {
        {"", {100, 100, 100, 100}, false, false},
        {"<L>5000</L><W>200</W>", {3800, 100, 200, 100}, false, false},
        {"<L>-20</L><T>-5</T>", {0, 0, 100, 100}, false, false},
        {"<W>0</W><H>-7</H>", {100, 100, 1, 1}, false, false},   // sizes divide later: at least 1
        {"<TR>Yes</TR><AS>1</AS>", {100, 100, 100, 100}, true, true},
        {"<T>3990</T>", {100, 3900, 100, 100}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inner);
        TDGControl* a = box(1, 1, 10, 10);
        a->ReadProperties(QString::fromLatin1(c.inner));
        EXPECT_EQ((TRect{a->Left, a->Top, a->Width, a->Height}), c.bounds);
        EXPECT_EQ(a->IsTransparent(), c.transparent);
        EXPECT_EQ(a->AutoSize, c.autoSize);
        // A control that sizes itself must not be widened by hand, so reading has to keep the two
        // switches opposite.
        EXPECT_EQ(a->WidthSizable, !c.autoSize);
    }
    TDGControl* bad = box(1, 1, 10, 10);
    EXPECT_THROW(bad->ReadProperties(QStringLiteral("<W>wide</W>")), EConvertError);
}

TEST_F(DiagramTest, ConnectorElementRoundTripAndReadRules)
{
    panel.DiagramID = QStringLiteral("D1");
    TDGControl* a = box(100, 100, 100, 100);
    TDGControl* b = box(400, 300, 100, 100);
    TDGConnector* k = connect(a, b, QStringLiteral("R1"));
    k->SetRouting(drtTopBottom);
    // Relative positions run from 0 to 10000 along the side. 2500 is a quarter of the width, so
    // the line starts at 100 + 25 = 125, and at 199, the last row of a box that begins at 100 and
    // is 100 high.
    k->FromRelativeX = 2500;
    k->Changed();
    const QString text = k->SaveToText();
    const QString inner = Inner(k);
    EXPECT_EQ(TopLevelTags(inner), QStringLiteral("ID DIAGRAMID FONT PEN HIDDEN FROMRELATIVEX FROMRELATIVEY "
                                                          "TORELATIVEX TORELATIVEY ROUTING POINTS"));
    EXPECT_TRUE(inner.contains(QStringLiteral("<POINTS>\r\n<POINT>\r\n<X>125</X>\r\n<Y>199</Y>\r\n</POINT>")))
        << inner.toStdString();

    // The copy is given no ends and no call to Changed, so its points can only be those stored in
    // the text.
    TDGConnector* copy = panel.CreateObject<TDGConnector>();
    copy->TypeTag = k->TypeTag;
    copy->SetModelObject(k->ModelObject());
    copy->ReadProperties(inner);
    EXPECT_TRUE(copy->Ready);
    EXPECT_EQ(copy->SaveToText(), text);
    EXPECT_EQ(PointsText(copy), PointsText(k));

    struct Case {
        const char* inner;
        int routing;
        int fromX, fromY, toX;
        bool hidden;
        int points;
    };
    // Routing names ignore case, and an unknown one means automatic. A missing relative position
    // is 5000, the middle, but one that is present and not a number is 0; numbers are limited to 0
    // to 10000.
    const Case cases[] = {
        {"", drtAutoRouting, 5000, 5000, 5000, false, 0},
        {"<ROUTING>drtleftright</ROUTING><HIDDEN>Yes</HIDDEN>", drtLeftRight, 5000, 5000, 5000, true, 0},
        {"<ROUTING>sideways</ROUTING>", drtAutoRouting, 5000, 5000, 5000, false, 0},
        {"<FROMRELATIVEX>20000</FROMRELATIVEX><FROMRELATIVEY>-5</FROMRELATIVEY><TORELATIVEX>x</TORELATIVEX>",
         drtAutoRouting, 10000, 0, 0, false, 0},
        {"<POINTS><POINT><X>7</X></POINT><POINT><Y>9</Y></POINT></POINTS>", drtAutoRouting, 5000, 5000, 5000, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inner);
        TDGConnector* r = panel.CreateObject<TDGConnector>();
        r->ReadProperties(QString::fromLatin1(c.inner));
        EXPECT_EQ(r->Routing, c.routing);
        EXPECT_EQ(r->FromRelativeX, c.fromX);
        EXPECT_EQ(r->FromRelativeY, c.fromY);
        EXPECT_EQ(r->ToRelativeX, c.toX);
        EXPECT_EQ(r->Hidden, c.hidden);
        EXPECT_EQ(int(r->Points.size()), c.points);
    }
    TDGConnector* r = panel.CreateObject<TDGConnector>();
    r->ReadProperties(QStringLiteral("<POINTS><POINT><X>7</X></POINT><POINT><Y>9</Y></POINT></POINTS>"));
    // A coordinate missing from a point reads as 1, and the point is kept.
    EXPECT_EQ(PointsText(r), QStringLiteral("(7,1) (1,9)"));
    // Unlike the relative positions, a point's coordinate that is not a number raises an error,
    // and the connector still has to be ready afterwards.
    EXPECT_THROW(r->ReadProperties(QStringLiteral("<POINTS><POINT><X>seven</X></POINT></POINTS>")), EConvertError);
    EXPECT_TRUE(r->Ready);

    // An automatic route writes no ROUTING element.
    k->SetRouting(drtAutoRouting);
    EXPECT_FALSE(k->SaveToText().contains(QStringLiteral("ROUTING")));
}
