/*
 * Checks how an entity box works out its rows and sizes, paints itself, saves and reads its
 * settings, and gives a hint, all on one small model of three linked tables. A typical test puts a
 * table on the diagram, changes a setting on the control or the diagram, has the derived values
 * computed again through Changed() or ApplyDisplaySettings(), and reads the control's fields.
 * Painting is checked through the operations noted by a recording canvas or through an image of
 * the diagram. Settings stay in force until the test ends, so later steps of a test build on
 * earlier ones unless it puts them back.
 */
#include "model/RelationshipModelFixture.h"

#include "support/TestSupport.h"
#include "diagram/core/DGEntityControl.h"
#include "diagram/core/DGRelationshipConnector.h"
#include "diagram/core/DiagramOptions.h"
#include "diagram/core/zDiagram.h"
#include "foundation/StringUtils.h"
#include "foundation/TaggedText.h"
#include "foundation/gfx/Colors.h"
#include "foundation/gfx/MarkupText.h"
#include "foundation/gfx/QtCanvas.h"
#include "foundation/gfx/RecordingCanvas.h"

#include <QDir>
#include <QSet>

// GoogleTest makes a new fixture object for each test, so the tables and the diagram start out the
// same whatever an earlier test changed in its own fixture.
class EntityControlTest : public RelationshipModelTest {
protected:
    void SetUp() override
    {
        RelationshipModelTest::SetUp();
        customer = AddTable(QStringLiteral("CUSTOMER"));
        AddColumn(customer, QStringLiteral("cust_id"), QStringLiteral("INTEGER"), true);
        AddColumn(customer, QStringLiteral("name"), QStringLiteral("VARCHAR"), false, QStringLiteral("40"))
            ->SetNotNull(true);
        note = AddColumn(customer, QStringLiteral("note"), QStringLiteral("VARCHAR"), false, QStringLiteral("200"));
        orders = AddTable(QStringLiteral("ORDERS"));
        AddColumn(orders, QStringLiteral("order_id"), QStringLiteral("INTEGER"), true);
        AddColumn(orders, QStringLiteral("total"), QStringLiteral("INTEGER"));
        // The relationship adds a foreign key column cust_id to ORDERS, behind the table's own
        // columns. The tests count on the row order order_id, total, cust_id.
        AddRelationship(customer, orders, rtNonIdentifying);
        line = AddTable(QStringLiteral("ORDER_LINE"));
        AddColumn(line, QStringLiteral("line_no"), QStringLiteral("INTEGER"), true);
        // Because this relationship is identifying, the order_id that ORDER_LINE receives is
        // foreign key and part of the primary key at once. It is the second row, index 1, which
        // several tests pick out.
        AddRelationship(orders, line, rtIdentifying);
        // The one index of ORDERS covers total only, so just one attribute row can carry an index
        // mark.
        TBRNIndex* index = orders->AddIndex();
        index->SetName(QStringLiteral("ix_total"));
        index->AddColumn(orders->FindAttributeByName(QStringLiteral("total")));
    }

    // Creates the control, moves it while keeping the size it came with, and calls Changed() so
    // that rows and sizes are up to date on return. The cast is unchecked: pass an entity only.
    TDGEntityControl* show(TBRNEntity* entity, int left = 100, int top = 100)
    {
        auto* e = static_cast<TDGEntityControl*>(CreateControlForObject(&diagram, entity));
        e->SetBounds(left, top, e->Width, e->Height);
        e->Changed();
        return e;
    }

    // Joins the names with single blanks so that a test can compare all rows and their order in
    // one string. No rows give an empty string.
    QString rowNames(TDGEntityControl* e)
    {
        QStringList names;
        e->GetRowNames(names);
        return names.join(QLatin1Char(' '));
    }

    TBRNEntity* customer = nullptr;
    TBRNEntity* orders = nullptr;
    TBRNEntity* line = nullptr;
    TBRNAttribute* note = nullptr;
    // As a member of the derived class, the diagram is destroyed before the members of the base
    // class are.
    TBRNDiagram diagram;
};


TEST_F(EntityControlTest, RowsByDisplayLevelWithHiddenAttributes)
{
    struct Case {
        int level;
        const char* rows;
    };
    // Level 0 shows all three columns, level 1 those in a primary or foreign key, level 2 the
    // primary key and level 3 none. For ORDERS, total goes first and the foreign key cust_id next.
    const Case cases[] = {{0, "order_id total cust_id"}, {1, "order_id cust_id"}, {2, "order_id"}, {3, ""}};
    TDGEntityControl* e = show(orders);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        e->DisplayLevel = c.level;
        e->Changed();
        EXPECT_EQ(rowNames(e), QString::fromLatin1(c.rows));
        // Level 3 leaves the title alone: the relations line is empty and the separator under the
        // title takes no height.
        EXPECT_EQ(e->RelationsText.isEmpty(), c.level == 3);
        EXPECT_EQ(e->TitleSeparator, c.level == 3 ? 0 : 1);
    }
    // Hidden through the control's own list and through the diagram.
    TDGEntityControl* c = show(customer);
    c->HiddenAttributes = QStringList{note->ID};
    c->Changed();
    EXPECT_EQ(rowNames(c), QStringLiteral("cust_id name"));
    // The list is emptied before the handler is set, so the next result shows the handler's effect
    // alone: note is back and name is gone.
    c->HiddenAttributes.clear();
    diagram.OnIsAttributeHidden = [](TBRNDiagram*, TBRNAttribute* a, bool& hidden) {
        hidden = a->Name == QLatin1String("name");
    };
    c->Changed();
    EXPECT_EQ(rowNames(c), QStringLiteral("cust_id note"));
    diagram.OnIsAttributeHidden = {};

    // The first ten shown rows, then the ellipsis when the entity has more than ten.
    for (int total : {12, 10}) {
        SCOPED_TRACE(total);
        TBRNEntity* wide = AddTable(QStringLiteral("WIDE%1").arg(total));
        QStringList hidden;
        for (int i = 0; i < total; ++i) {
            TBRNAttribute* a = AddColumn(wide, QStringLiteral("c%1").arg(i));
            if (i < 2)
                hidden << a->ID;
        }
        TDGEntityControl* w = show(wide);
        w->HiddenAttributes = hidden;
        w->DisplayLevel = 4;
        w->Changed();
        QStringList names;
        w->GetRowNames(names);
        // Of 12 columns two are hidden, so ten rows are shown and the ellipsis makes 11. Of 10
        // columns eight are shown, without an ellipsis. The ellipsis depends on the entity's full
        // count of 12, not on the ten rows left after hiding.
        EXPECT_EQ(names.size(), total == 12 ? 11 : 8);
        EXPECT_EQ(names.last() == QLatin1String("..."), total == 12);
    }
}

TEST_F(EntityControlTest, IndicatorsFontsAndIndexes)
{
    TDGEntityControl* o = show(orders);
    TDGEntityControl* l = show(line);
    // order_id of ORDER_LINE is both primary and foreign key (identifying).
    const QString pf = l->AttributeRows.value(1);
    ASSERT_TRUE(pf.startsWith(QLatin1String("PF"))) << pf.toStdString();
    EXPECT_EQ(l->IndicatorText(pf), QStringLiteral("PF"));
    l->ShowFKIndicator = false;
    // The row string still says PF; only the text shown for it drops the foreign key part. The
    // flag is read at the time of the call, so no Changed() is needed in between.
    EXPECT_EQ(l->IndicatorText(pf), QStringLiteral("PK"));
    // Comparing addresses shows that RowFont() hands out the control's own key font and not a copy
    // of it. A row that is both kinds of key uses the primary key font.
    EXPECT_EQ(&l->RowFont(pf), &l->PKFont);
    EXPECT_EQ(l->PKFont.Style, fsBold);

    // Indexes: rows prefixed "IX", positions of the indexes per attribute.
    o->IndexesToDisplay = 1;
    o->ShowIndexIndicator = true;
    o->Changed();
    ASSERT_EQ(o->IndexRows.size(), 1);
    EXPECT_EQ(o->IndexRows[0], QStringLiteral("IXix_total"));
    // One entry per row, attribute rows first and index rows after them: order_id has none, total
    // is in index 1, cust_id has none, and the last entry is the index row's own number.
    EXPECT_EQ(o->IndexIndicatorTexts, (QStringList{QString(), QStringLiteral("<i1>"), QString(), QStringLiteral("<i1>")}));
    EXPECT_EQ(o->IndexWidth, GfxMeasureText(o->Font, QStringLiteral("IXix_total")).cx + 6);

    // Sizes come from the same measure: the title and the widest row.
    int widest = 0;
    int height = 0;
    for (const QString& row : o->AttributeRows) {
        widest = std::max(widest, GfxMeasureText(o->RowFont(row), o->RowText(row)).cx);
        // A row's height comes from the letter W in that row's font, not from its text, so rows
        // with the same font are equally high. One pixel is added per row, and 6 once for the
        // block.
        height += GfxMeasureText(o->RowFont(row), QStringLiteral("W")).cy + 1;
    }
    EXPECT_EQ(o->NameWidth, widest + 6);
    EXPECT_EQ(o->AttributeBlockHeight, height + 6);
    EXPECT_EQ(o->Height, o->TitleHeight + 1 + o->AttributeBlockHeight + 1 + o->IndexBlockHeight + 3 + 2);
    // Index texts share the space of the name and type columns, so the wider of the two counts and
    // not their sum. The two indicator columns are added to that, and the title wins if it is
    // wider still.
    EXPECT_EQ(o->Width, std::max(o->TitleWidth, std::max(o->NameWidth + o->DataTypeWidth, o->IndexWidth) +
                                                    o->IndicatorWidth + o->IndexIndicatorWidth) +
                            2);

    // A data type column only when the first row has a type text.
    o->VisibleAttr = 1;
    o->Changed();
    EXPECT_EQ(o->DataTypeTexts.value(0), QStringLiteral("INTEGER"));
    EXPECT_GT(o->DataTypeWidth, 0);
}

TEST_F(EntityControlTest, IdefNotationRowsAndCorners)
{
    // In this notation the foreign key mark is part of the row text, as in "order_id (FK)", and
    // the indicator column shrinks to nothing.
    diagram.Notation = 1;
    TDGEntityControl* l = show(line);
    TDGEntityControl* o = show(orders);
    EXPECT_EQ(l->IndicatorWidth, 0);
    EXPECT_EQ(l->RowText(l->AttributeRows.value(1)), QStringLiteral("order_id (FK)"));
    // The control's own rounding setting stays 0. The round corners checked below are decided
    // while painting, from the notation and the table's relationships.
    EXPECT_EQ(l->GetRounded(), 0);
    TRecordingCanvas child;
    l->Paint(child, 0, 0, 100);
    ASSERT_FALSE(child.OpsOf(TCanvasOpKind::RoundRect).empty());
    EXPECT_EQ(child.OpsOf(TCanvasOpKind::RoundRect)[0].CornerWidth, 20);   // child of an identifying relationship
    TRecordingCanvas parent;
    // ORDERS is a child too, but of a non-identifying relationship, and being the parent of an
    // identifying one does not round it either. It keeps square corners.
    o->Paint(parent, 0, 0, 100);
    EXPECT_TRUE(parent.OpsOf(TCanvasOpKind::RoundRect).empty());
    // Key rows above the key line, whatever their order: the FK row cust_id
    // comes after total in the entity but order_id (P) is painted first.
    QStringList texts;
    for (const TCanvasOp& op : parent.OpsOf(TCanvasOpKind::Text))
        texts << op.Text;
    // Text operations come in painting order, so this list checks the sequence from top to bottom
    // as well as the wording.
    EXPECT_EQ(texts, (QStringList{QStringLiteral("ORDERS"), QStringLiteral("order_id"), QStringLiteral("total"),
                                  QStringLiteral("cust_id (FK)")}));
}

TEST_F(EntityControlTest, RelationsLineEscapesNamesAndCutsLongSides)
{
    TDGEntityControl* o = show(orders);
    // The line reads parents, the table itself in bold, then children. The arrow's "<" is written
    // as &lt; because the line is markup, and each name is a link whose target is OBJECT: and the
    // name.
    EXPECT_EQ(o->RelationsText,
              QStringLiteral("[<A HREF=\"OBJECT:CUSTOMER\">CUSTOMER</A>] <B>--&lt;</B> <B><A HREF=\"OBJECT:ORDERS\">ORDERS"
                             "</A></B> <B>--&lt;</B> [<A HREF=\"OBJECT:ORDER_LINE\">ORDER_LINE</A>]"));
    const QString alone = o->RelationsText;
    {
        const TDGRelationsScope scope(&dd);   // the bulk look-up gives the same line
        // The old text is cleared first. Otherwise a Changed() that left the line alone would pass
        // the comparison below.
        o->RelationsText.clear();
        o->Changed();
    }
    EXPECT_EQ(o->RelationsText, alone);
    // This name contains quotes, angle brackets and an ampersand, the characters that would end a
    // link target or start a tag if they were written as they are.
    const QString hostile = QStringLiteral("A\"><A HREF=\"OBJECT:evil\">x</A>&<");
    const QString text = BuildRelationsText(QStringLiteral("T"), QStringList{hostile}, {});
    // One link for the parent and one for T itself; the "<A " inside the name must not count as a
    // third.
    EXPECT_EQ(text.count(QStringLiteral("<A ")), 2);
    // The parent's link has two tags, the bold arrow two, and the bold link of T four, which makes
    // 8. The three "<" of the name would raise this to 11 if they were not escaped.
    EXPECT_EQ(text.count(QLatin1Char('<')), 8);   // only the line's own tags
    // The target is cut out between the first two quotes of the line. That works only because a
    // quote inside the name is escaped. RelationsLinkName() must then give back the exact name.
    const int from = int(text.indexOf(QLatin1Char('"'))) + 1;
    const QString target = text.mid(from, text.indexOf(QLatin1Char('"'), from) - from);
    EXPECT_EQ(RelationsLinkName(target), hostile);
    QStringList seven;
    for (int i = 1; i <= 7; ++i)
        seven << QStringLiteral("P%1").arg(i);
    const QString many = BuildRelationsText(QStringLiteral("T"), seven, {});
    // Six of the seven parents are written as links and the rest become "and more...". The link to
    // T is OBJECT:T, so it does not add to this count.
    EXPECT_EQ(many.count(QStringLiteral("OBJECT:P")), 6);
    EXPECT_TRUE(many.contains(QStringLiteral("] and more... <B>--&lt;</B>")));
}

TEST_F(EntityControlTest, ElementRoundTripDropsDeletedAttributesAndKeepsOneColourEach)
{
    diagram.DiagramID = QStringLiteral("D1");
    TDGEntityControl* c = show(customer);
    // The list mixes a real attribute with an ID that no attribute has. Saving must drop the
    // second, and likewise the colour set for "gone" below.
    c->HiddenAttributes = QStringList{note->ID, QStringLiteral("gone id")};
    c->SetAttributeColorOf(note->ID, 255);
    c->SetAttributeColorOf(QStringLiteral("gone"), 1);
    c->SetAttributeColorOf(customer->GetAttribute(0)->ID, 65280);
    const QString text = c->SaveToText();
    EXPECT_FALSE(text.contains(QStringLiteral("gone")));
    // Each ID in the list is followed by CR LF, the last one too.
    EXPECT_TRUE(text.contains(QStringLiteral("<HIDDENATTR>") + note->ID + QStringLiteral("\r\n</HIDDENATTR>")));
    TDGEntityControl* copy = show(customer);
    // ReadProperties() takes what is inside the ENTC element, without the tag itself.
    const QString inner = ReadXMLTag(QStringLiteral("ENTC"), text);
    copy->ReadProperties(inner);
    copy->ReadProperties(inner);   // a second read does not add a second colour
    // Two colours were saved, for note and for the first column. Adding instead of replacing on
    // the second read would give four.
    EXPECT_EQ(copy->AttributeColorCount(), 2);
    EXPECT_EQ(copy->HiddenAttributes, QStringList{note->ID});
    // Comparing from the W tag on leaves out whatever is saved before it, which may differ between
    // two controls. Both stand at the same default place, so the rest has to agree.
    EXPECT_EQ(copy->SaveToText().mid(copy->SaveToText().indexOf(QStringLiteral("<W>"))),
              text.mid(text.indexOf(QStringLiteral("<W>"))));
    // The saved FONT gives way to the preferences.
    diagram.OwnPreferences.SetValue(QStringLiteral("EntAttrFont"), QStringLiteral("Courier New,10,,0,clBlack,0"));
    copy->ReadProperties(inner);
    EXPECT_EQ(copy->Font.Name, QStringLiteral("Courier New"));
    // A colour that is not a number raises the conversion error to the caller. Ready must be true
    // even after such a broken-off read.
    EXPECT_THROW(copy->ReadProperties(QStringLiteral("<ATTRC><ATTRID>x</ATTRID><COLOR>red</COLOR></ATTRC>")),
                 EConvertError);
    EXPECT_TRUE(copy->Ready);
}

TEST_F(EntityControlTest, SmallModelPicture)
{
    diagram.ShowGrid = false;
    diagram.ShowPageBreaks = false;
    diagram.SetBackgroundColor(0xFFFFFF);
    diagram.VisibleAttr = 1;
    diagram.ShowNotNullIndicator = true;
    diagram.IndexesToDisplay = 1;
    diagram.ShowIndexIndicator = true;
    TDGEntityControl* c = show(customer, 20, 20);
    TDGEntityControl* o = show(orders, 300, 20);
    TDGEntityControl* l = show(line, 300, 220);
    // A relationship that is not found is passed over here without a word; the connector count
    // below is what catches it.
    for (TBRNNamedObject* rel : {dd.FindByName(QStringLiteral("CUSTOMER_ORDERS")), dd.FindByName(QStringLiteral("ORDERS_ORDER_LINE"))})
        if (rel)
            if (TDGObject* k = CreateControlForObject(&diagram, rel))
                k->Changed();
    EXPECT_EQ(diagram.ConnectorCount(), 2);
    for (int notation : {0, 1}) {
        diagram.Notation = notation;
        // The settings were changed on the diagram. This call brings the controls in line with
        // them before the picture is painted and their sizes are checked.
        diagram.ApplyDisplaySettings();
        const QImage image = PaintDiagramToImage(&diagram, true, 100, false, false);
        testsupport::saveShot(image, QStringLiteral("tarvik-entities-notation%1.png").arg(notation));
        // Every entity is at least as wide as its title and its rows.
        for (TDGEntityControl* e : {c, o, l}) {
            EXPECT_GE(e->Width, e->TitleWidth);
            EXPECT_GE(e->Height, e->TitleHeight + e->AttributeBlockHeight);
        }
    }
}

// Display types 1 and 2 give label names and colours, types 3 and 4 colours without names, and
// type 0 neither.
TEST_F(EntityControlTest, LabelTagsOnTheEntityAndItsRows)
{
    customer->Labels = QStringList{QStringLiteral("audit"), QStringLiteral("gdpr")};
    customer->GetAttribute(0)->Labels = QStringList{QStringLiteral("gdpr")};
    orders->GetIndex(0)->Labels = QStringList{QStringLiteral("hot")};
    // The handler gives "gdpr" and "hot" a colour of their own and any other label grey. So the
    // colour list for "audit,gdpr" is grey, then red, in the order of the labels.
    diagram.OnGetLabelColor = [](TBRNDiagram*, const QString& label) {
        return label == QLatin1String("gdpr") ? TColor(0x0000FF) : label == QLatin1String("hot") ? TColor(0x00FF00)
                                                                                              : clMedGray;
    };
    const QString grey = ColorToString(clMedGray), red = ColorToString(0x0000FF);
    struct Case {
        int type;
        QString entityNames, entityColours, firstRowNames;
    };
    const Case cases[] = {{0, QString(), QString(), QString()},
                          {1, QStringLiteral("audit,gdpr"), grey + QLatin1Char(',') + red, QStringLiteral("gdpr")},
                          {2, QStringLiteral("audit,gdpr"), grey + QLatin1Char(',') + red, QStringLiteral("gdpr")},
                          {3, QString(), grey + QLatin1Char(',') + red, QString()},
                          {4, QString(), grey + QLatin1Char(',') + red, QString()}};
    TFont labelFont;
    for (const Case& k : cases) {
        diagram.EntLabelDisplayType = k.type;
        diagram.ApplyDisplaySettings();
        TDGEntityControl* e = show(customer);
        // Tags are measured in the entity's font, one size smaller and without any style. The
        // expected widths must use the same font to match to the pixel.
        labelFont = e->Font;
        labelFont.Size -= 1;
        labelFont.Style = 0;
        EXPECT_EQ(e->EntityLabelNames, k.entityNames) << k.type;
        EXPECT_EQ(e->EntityLabelColours, k.entityColours) << k.type;
        // The label lists run parallel to the rows. A row without labels keeps an empty entry, as
        // the second row does here, so one index serves both lists.
        ASSERT_EQ(e->RowLabelNames.size(), e->AttributeRows.size());
        EXPECT_EQ(e->RowLabelNames.value(0), k.firstRowNames) << k.type;
        EXPECT_EQ(e->RowLabelNames.value(1), QString());
        // Named tags count their text plus 6 (the last plus 4); unnamed ones 14.
        const int expected = k.type == 0   ? 0
                             : k.type <= 2 ? GfxMeasureText(labelFont, QStringLiteral("audit")).cx + 6 +
                                                 GfxMeasureText(labelFont, QStringLiteral("gdpr")).cx + 4 + 9
                                           : 14 + 14 + 9;
        EXPECT_EQ(e->TitleLabelsWidth, expected) << k.type;
        EXPECT_GE(e->Width, e->TitleWidth + 2 * e->TitleLabelsWidth);
        if (k.type != 0) {
            EXPECT_GE(e->Width, e->LabelsX(0) + e->LabelsWidth(e->RowLabelNames[0], e->RowLabelColours[0]) + 6);
        }
        // The control goes before the next type is tried, so it does not end up in the pictures
        // painted further down.
        e->Delete();
    }

    // Index rows carry their labels after the attribute rows; the tags are painted.
    diagram.EntLabelDisplayType = 1;
    diagram.IndexesToDisplay = 1;
    diagram.ApplyDisplaySettings();
    diagram.ShowGrid = false;
    diagram.ShowPageBreaks = false;
    diagram.SetBackgroundColor(0xFFFFFF);
    TDGEntityControl* c = show(customer, 20, 20);
    TDGEntityControl* o = show(orders, 300, 20);
    // ORDERS has three attribute rows and one index row, so there are four entries and the index's
    // label is the last.
    ASSERT_EQ(o->RowLabelNames.size(), o->AttributeRows.size() + o->IndexRows.size());
    EXPECT_EQ(o->RowLabelNames.last(), QStringLiteral("hot"));
    const QImage image = PaintDiagramToImage(&diagram, true, 100, false, false);
    testsupport::saveShot(image, QStringLiteral("tarvik-entity-labels.png"));
    testsupport::saveShot(PaintDiagramToImage(&diagram, true, 200, false, false), QStringLiteral("tarvik-entity-labels-200.png"));
    // Looks for one pixel of the colour inside the control's bounds. It reads the picture painted
    // at 100 percent, where the diagram's coordinates serve directly as pixel positions. Alpha is
    // masked out of the comparison.
    auto hasColour = [&](const TDGEntityControl* e, QRgb rgb) {
        const TRect r = e->GetBounds();
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x)
                if (image.valid(x, y) && (image.pixel(x, y) & 0xFFFFFF) == (rgb & 0xFFFFFF))
                    return true;
        return false;
    };
    // A TColor has red in its lowest byte while a QRgb has it in the third, so the label colour
    // 0x0000FF is found as qRgb(255, 0, 0).
    EXPECT_TRUE(hasColour(c, qRgb(255, 0, 0)));   // the "gdpr" tags
    EXPECT_TRUE(hasColour(o, qRgb(0, 255, 0)));   // the index's "hot" tag
}

TEST_F(EntityControlTest, IndicatorPicturesInPlaceOfTexts)
{
    TDGEntityControl* l = show(line);   // rows: line_no (P), order_id (PF)
    const QString pk = l->AttributeRows.value(0), pf = l->AttributeRows.value(1);
    ASSERT_TRUE(pf.startsWith(QLatin1String("PF")));
    struct Case {
        int bitmaps;
        bool showPK, showFK;
        QString pkText, pkPicture, pfPicture;
    };
    // The order_id row is both keys, so its picture follows the flags: PF with both on, PK with
    // foreign keys off, FK2 with primary keys off in the second set. An empty PK text removes only
    // the plain PK picture.
    const Case cases[] = {
        {0, true, true, QStringLiteral("PK"), QString(), QString()},
        {1, true, true, QStringLiteral("PK"), QStringLiteral("PK"), QStringLiteral("PF")},
        {2, true, true, QStringLiteral("PK"), QStringLiteral("PK2"), QStringLiteral("PF2")},
        {1, true, false, QStringLiteral("PK"), QStringLiteral("PK"), QStringLiteral("PK")},
        {2, false, true, QStringLiteral("PK"), QString(), QStringLiteral("FK2")},
        {1, true, true, QString(), QString(), QStringLiteral("PF")},   // no PK text: no PK picture
    };
    for (const Case& k : cases) {
        l->IndicatorBitmaps = k.bitmaps;
        l->ShowPKIndicator = k.showPK;
        l->ShowFKIndicator = k.showFK;
        l->PKIndicator = k.pkText;
        l->Changed();
        EXPECT_EQ(l->IndicatorPicture(pk), k.pkPicture) << k.bitmaps << k.showPK << k.showFK;
        EXPECT_EQ(l->IndicatorPicture(pf), k.pfPicture) << k.bitmaps << k.showPK << k.showFK;
        if (k.bitmaps == 0)
            continue;
        // The column has its full 22 pixels even when one of the two rows has no picture.
        EXPECT_EQ(l->IndicatorWidth, 16 + 6);
        // Rows are at least as high as a picture.
        EXPECT_GE(l->AttributeBlockHeight, 2 * (16 + 1) + 6);
        for (int zoom : {100, 200}) {
            TRecordingCanvas canvas;
            l->Paint(canvas, 0, 0, zoom);
            const std::vector<TCanvasOp> images = canvas.OpsOf(TCanvasOpKind::Image);
            ASSERT_EQ(int(images.size()), int(!k.pkPicture.isEmpty()) + int(!k.pfPicture.isEmpty()));
            for (const TCanvasOp& op : images) {
                // The target rectangle grows with the zoom, to 32 pixels at 200 percent, while the
                // source picture stays 16 by 16.
                EXPECT_EQ(op.Rect.Width(), 16 * zoom / 100);
                EXPECT_EQ(op.Rect.Height(), 16 * zoom / 100);
                EXPECT_EQ(op.ImageSize, QSize(16, 16));
            }
            // No indicator texts in picture mode.
            for (const TCanvasOp& op : canvas.OpsOf(TCanvasOpKind::Text))
                EXPECT_TRUE(op.Text != k.pkText || k.pkText.isEmpty()) << op.Text.toStdString();
        }
    }
    // The six pictures differ from each other and are transparent around the key.
    QSet<QByteArray> distinct;
    for (const char* name : {"PK", "FK", "PF", "PK2", "FK2", "PF2"}) {
        const QImage& image = DGIndicatorPicture(QLatin1String(name));
        ASSERT_EQ(image.size(), QSize(16, 16)) << name;
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << name;
        // The raw bytes go into a set, so two pictures with the same pixels would collapse into
        // one entry and the count below would fall short of 6.
        distinct.insert(QByteArray(reinterpret_cast<const char*>(image.constBits()), int(image.sizeInBytes())));
    }
    EXPECT_EQ(distinct.size(), 6);
    EXPECT_TRUE(DGIndicatorPicture(QStringLiteral("XX")).isNull());

    diagram.ShowGrid = false;
    diagram.ShowPageBreaks = false;
    diagram.SetBackgroundColor(0xFFFFFF);
    // The last case left the control with an empty PK text, so its settings are put back before
    // the picture is taken.
    l->IndicatorBitmaps = 2;
    l->PKIndicator = QStringLiteral("PK");
    l->ShowFKIndicator = true;
    l->ShowPKIndicator = true;
    l->Changed();
    TDGEntityControl* o = show(orders, 300, 100);
    o->IndicatorBitmaps = 1;
    o->Changed();
    testsupport::saveShot(PaintDiagramToImage(&diagram, true, 200, false, false), QStringLiteral("tarvik-entity-indicator-pictures.png"));
}

// The hint of the object under the pointer: the properties the options name
// for entities and for connectors, an empty line between two, wrapped to
// 220 pixels; shown 1000 ms per line plus 3000 ms; gone with its object.
TEST_F(EntityControlTest, HintOfTheObjectUnderThePointer)
{
    const TDiagramOptions saved = DiagramOptions();
    // The options are shared by the whole program. A destructor puts them back even when a failed
    // ASSERT leaves the test early.
    struct Restore {
        TDiagramOptions options;
        ~Restore() { DiagramOptions() = options; }
    } restore{saved};
    TDGEntityControl* c = show(customer);
    show(orders, 400, 100);
    QList<TBRNNamedObject*> relationships;
    dd.GetRelationships(relationships);
    ASSERT_FALSE(relationships.isEmpty());
    auto* places = static_cast<TBRNRelationship*>(relationships.first());
    ASSERT_NE(places, nullptr);
    auto* k = CreateControlForObject(&diagram, places);
    ASSERT_NE(k, nullptr);
    customer->SetDescription(QStringLiteral("People who order."));
    customer->ToDo = QStringLiteral("Split the address.");
    places->SetDescription(QStringLiteral("A customer places orders."));

    EXPECT_EQ(diagram.BuildObjectHint(c), QStringLiteral("People who order."));
    EXPECT_EQ(diagram.BuildObjectHint(k), QStringLiteral("A customer places orders."));
    // Blanks around the option are ignored, and "+" separates the property names, whose texts
    // follow in that order.
    DiagramOptions().EntityHint = QStringLiteral(" Description+ToDo ");
    EXPECT_EQ(diagram.BuildObjectHint(c), QStringLiteral("People who order.\n\nSplit the address."));
    DiagramOptions().EntityHint = QString();
    DiagramOptions().RelationshipHint = QStringLiteral("ObjectName");
    // An empty option means no hint for that kind of object. Entities and connectors have separate
    // options, so the connector still gives its name.
    EXPECT_EQ(diagram.BuildObjectHint(c), QString());
    EXPECT_EQ(diagram.BuildObjectHint(k), places->GetName());
    EXPECT_EQ(diagram.BuildObjectHint(nullptr), QString());

    // A long text is wrapped to lines no wider than 220 pixels.
    DiagramOptions().EntityHint = QStringLiteral("Description");
    customer->SetDescription(QStringLiteral("Every person or firm that has ever placed an order in the shop, "
                                           "whether or not the order was shipped, with the address the "
                                           "invoices go to and the address the parcels go to."));
    const QStringList lines = diagram.BuildObjectHint(c).split(QLatin1Char('\n'));
    EXPECT_GT(lines.size(), 2);
    for (const QString& line : lines)
        EXPECT_LE(GetTextWidth(TFont{}, line), 220) << line.toStdString();
    // Each line break stands in place of exactly one blank, so joining the lines with blanks must
    // give back the description.
    EXPECT_EQ(lines.join(QLatin1Char(' ')), customer->GetDescription());

    // The hot object's hint and how long it stays.
    customer->SetDescription(QStringLiteral("People who order."));
    DiagramOptions().EntityHint = QStringLiteral("Description+ToDo");
    diagram.HotObject = c;
    diagram.UpdateHint();
    EXPECT_TRUE(diagram.ShowHints);
    EXPECT_EQ(diagram.HintText, QStringLiteral("People who order.\n\nSplit the address."));
    // Two texts with an empty line between them are three lines: 3 * 1000 + 3000 = 6000 ms.
    EXPECT_EQ(diagram.HintHidePause, 6000);
    customer->ToDo.clear();
    diagram.UpdateHint();
    // An empty property is left out together with its separating line. One line remains: 1000 +
    // 3000 = 4000 ms.
    EXPECT_EQ(diagram.HintHidePause, 4000);
    customer->SetDescription(QString());
    diagram.UpdateHint();
    EXPECT_FALSE(diagram.ShowHints);
    EXPECT_EQ(diagram.HintText, QString());
    customer->SetDescription(QStringLiteral("People who order."));
    // The hint is switched on again first, so that the checks after Delete() prove that deleting
    // turned it off. The pointer c must not be used after that.
    diagram.UpdateHint();
    EXPECT_TRUE(diagram.ShowHints);
    c->Delete();
    EXPECT_EQ(diagram.HotObject, nullptr);
    EXPECT_FALSE(diagram.ShowHints);
    EXPECT_EQ(diagram.HintText, QString());
}
