// The HTML image map of a report's diagram picture: areas of entities and of
// relationship segments, scaled to the picture, chosen by the report's
// table list, with names that cannot break the report's markup.
#include "app/core/ImageMap.h"

#include "diagram/core/DGConnector.h"
#include "diagram/core/zDiagram.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zRelationship.h"

#include <gtest/gtest.h>

namespace {

// The least a diagram needs to show an entity: a control with a type tag and no drawing of its
// own.
class imagemap_Box : public TDGControl {
public:
    explicit imagemap_Box(TDGPanel* diagram) : TDGControl(diagram) { TypeTag = QStringLiteral("BOXC"); }
};

} // namespace

// Model objects live in the dictionary and their shapes on the diagram, joined by SetModelObject.
// The map builder is given both, so each helper here creates the two halves together.
class ImageMap : public ::testing::Test {
protected:
    TBRNDataDictionary dd;
    TBRNDiagram diagram;

    void SetUp() override
    {
        // Much larger than any area the tests use. The scale comes from the used area, not from
        // this size: 640 used units on a picture 1280 wide give a factor of 2.
        diagram.DiagramWidth = 4000;
        diagram.DiagramHeight = 4000;
    }

    // The rectangle is left, top, right, bottom in diagram units. The schema may be empty, and
    // then the table is known by its bare name.
    TBRNEntity* entity(const QString& id, const QString& name, const QString& schema, TRect r)
    {
        auto* e = static_cast<TBRNEntity*>(dd.AddNew(ClassOf<TBRNEntity>(), false));
        e->ID = id;
        e->Name = name;
        e->SchemaName = schema;
        auto* c = diagram.CreateObject<imagemap_Box>();
        c->SetBounds(r.Left, r.Top, r.Width(), r.Height());
        // Even with the shadow off, the used area counts 4 units more at the right and bottom: a
        // box ending at 736, 558 gives 740, 562.
        c->Shadow = false;
        c->SetModelObject(e);
        return e;
    }

    // The relationship finds its ends by ID, so both entities must have theirs before this is
    // called. The points are the complete route, and n points make n - 1 segments.
    TDGConnector* line(const QString& id, const QString& name, TBRNEntity* parent, TBRNEntity* child,
                       std::vector<TDGPoint> points)
    {
        auto* r = static_cast<TBRNRelationship*>(dd.AddNew(ClassOf<TBRNRelationship>(), false));
        r->ID = id;
        r->Name = name;
        r->SetParentObjectID(parent->ID);
        r->SetChildObjectID(child->ID);
        auto* k = diagram.CreateObject<TDGConnector>();
        k->TypeTag = QStringLiteral("LINEC");
        k->SetModelObject(r);
        k->Points = std::move(points);
        return k;
    }
};

namespace {

// Builds the exact text expected for one area. The name goes in as given, so a caller must pass it
// already escaped. File and name are filled in by one arg call, which keeps a percent sign in the
// file from being taken for the name's place.
QString imagemap_Area(int x1, int y1, int x2, int y2, const char* file, const QString& name)
{
    return QStringLiteral("<area shape=\"rect\" coords=\"%1,%2,%3,%4\" href=\"%5#%6\">")
        .arg(x1).arg(y1).arg(x2).arg(y2).arg(QLatin1String(file), name);
}

} // namespace

TEST_F(ImageMap, DoubledPictureDoublesEveryCoordinateAndLinesGiveThinAreas)
{
    // Used area (100, 50) - (740, 562) with the shadows' 4: 640 x 512.
    TBRNEntity* orders = entity(QStringLiteral("E1"), QStringLiteral("orders"), QStringLiteral("sales"), {100, 50, 300, 250});
    TBRNEntity* items = entity(QStringLiteral("E2"), QStringLiteral("items"), QString(), {536, 358, 736, 558});
    // Four points: three segments (horizontal, vertical, horizontal).
    line(QStringLiteral("R1"), QStringLiteral("has"), orders, items,
         {TDGPoint{300, 150}, TDGPoint{420, 150}, TDGPoint{420, 462}, TDGPoint{536, 462}});
    // The factor is 1280 / 640 = 1024 / 512 = 2 and the origin is (100, 50). The left edge of
    // items becomes (536 - 100) * 2 = 872 and its top (358 - 50) * 2 = 616. A segment is widened
    // by 2 after scaling: y 150 becomes 200 and then 198 to 202, so thin lines stay 4 pixels thick
    // at any scale.
    const QString map = BuildImageMap(&diagram, &dd, 1280, 1024, true, {}, QStringLiteral("INCLUDEALL"));
    EXPECT_EQ(map, QStringLiteral("<map name=\"TARVIK_MAP\">") +
                       imagemap_Area(0, 0, 400, 400, "<entfile>", QStringLiteral("orders")) +
                       imagemap_Area(872, 616, 1272, 1016, "<entfile>", QStringLiteral("items")) +
                       imagemap_Area(400, 198, 640, 202, "<relfile>", QStringLiteral("has")) +
                       imagemap_Area(638, 200, 642, 824, "<relfile>", QStringLiteral("has")) +
                       imagemap_Area(640, 822, 872, 826, "<relfile>", QStringLiteral("has")) +
                       QStringLiteral("</map>"));
    // Without relationships only the entities.
    EXPECT_FALSE(BuildImageMap(&diagram, &dd, 1280, 1024, false, {}, QStringLiteral("INCLUDEALL"))
                     .contains(QStringLiteral("<relfile>")));
}

TEST_F(ImageMap, SelectedTablesAreLookedUpByTheirSchemaQualifiedName)
{
    TBRNEntity* orders = entity(QStringLiteral("E1"), QStringLiteral("orders"), QStringLiteral("sales"), {0, 0, 100, 100});
    TBRNEntity* items = entity(QStringLiteral("E2"), QStringLiteral("items"), QString(), {200, 0, 300, 100});
    entity(QStringLiteral("E3"), QStringLiteral("other"), QString(), {0, 200, 100, 300});
    line(QStringLiteral("R1"), QStringLiteral("has"), orders, items, {TDGPoint{100, 50}, TDGPoint{200, 50}});
    // A segment needs both of its entities in the map, so one missing end removes the line as
    // well. A choice that is neither of the two known words selects nothing, even when the table
    // is listed.
    const struct {
        QStringList selected;
        QString choice;
        int entities;
        int segments;
    } cases[] = {
        {{QStringLiteral("sales.orders"), QStringLiteral("items")}, QStringLiteral("INCLUDESELECTED"), 2, 1},
        {{QStringLiteral("orders"), QStringLiteral("items")}, QStringLiteral("INCLUDESELECTED"), 1, 0},   // no schema
        {{QStringLiteral("sales.orders")}, QStringLiteral("INCLUDESELECTED"), 1, 0},   // one end only
        {{}, QStringLiteral("INCLUDEALL"), 3, 1},
        {{QStringLiteral("items")}, QStringLiteral("SOMETHINGELSE"), 0, 0},
    };
    for (const auto& c : cases) {
        const QString map = BuildImageMap(&diagram, &dd, 300, 300, true, c.selected, c.choice);
        // The file placeholders serve as counters: one per entity and one per segment. The only
        // line here has two points and so one segment.
        EXPECT_EQ(map.count(QStringLiteral("<entfile>")), c.entities) << map.toStdString();
        EXPECT_EQ(map.count(QStringLiteral("<relfile>")), c.segments) << map.toStdString();
    }
}

TEST_F(ImageMap, NamesCannotChangeTheMarkupAndAnEmptyAreaNeverDivides)
{
    // The name holds all four characters that matter in an attribute: the quotation mark would end
    // the href, the angle brackets would open a tag, and the ampersand would start an entity.
    entity(QStringLiteral("E1"), QStringLiteral("a\"><script>x</script>&"), QString(), {0, 0, 100, 100});
    const QString map = BuildImageMap(&diagram, &dd, 100, 100, true, {}, QStringLiteral("INCLUDEALL"));
    EXPECT_TRUE(map.contains(QStringLiteral("#a&quot;&gt;&lt;script&gt;x&lt;/script&gt;&amp;\">"))) << map.toStdString();
    EXPECT_FALSE(map.contains(QStringLiteral("<script>")));

    // A used area of no height (one flat line): the default scale, image / 1280 x 1024.
    TBRNDiagram flat;
    // This relationship has no ends and still gets its area, because INCLUDEALL does not ask for
    // them.
    auto* r = static_cast<TBRNRelationship*>(dd.AddNew(ClassOf<TBRNRelationship>(), false));
    r->Name = QStringLiteral("flat");
    auto* k = flat.CreateObject<TDGConnector>();
    k->SetModelObject(r);
    k->Points = {TDGPoint{10, 10}, TDGPoint{110, 10}};
    // The height is 0, so no scale can be taken from it. 2560 / 1280 and 2048 / 1024 both give 2:
    // x runs from 0 to (110 - 10) * 2 = 200, and y is 0 widened to -2 and 2. The negative
    // coordinate is kept, not cut to 0.
    const QString line = BuildImageMap(&flat, &dd, 2560, 2048, true, {}, QStringLiteral("INCLUDEALL"));
    EXPECT_TRUE(line.contains(QStringLiteral("coords=\"0,-2,200,2\""))) << line.toStdString();
    // Without a diagram the result is still a complete, empty map element.
    EXPECT_EQ(BuildImageMap(nullptr, &dd, 10, 10, true, {}, QStringLiteral("INCLUDEALL")),
              QStringLiteral("<map name=\"TARVIK_MAP\"></map>"));
}
