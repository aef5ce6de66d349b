/*
 * Checks a diagram, its preferences and the controls made for its model objects, without a window.
 * A typical test makes model objects owned by the fixture, turns them into controls through
 * CreateControlForObject, calls Changed to bring derived sizes, symbols and captions up to date,
 * and then reads the results. Relationships find their ends by ID, so the boxes they name have to
 * be on the diagram first. Other tests send text through saving and reading, or paint the diagram
 * to a recording canvas or an image and check operations, pixels and sizes.
 */
#include "DiagramFixture.h"

#include "diagram/core/DGGroupBoxControl.h"
#include "diagram/core/DGMath.h"
#include "diagram/core/DGRelationshipConnector.h"
#include "diagram/core/DGSmallControls.h"
#include "diagram/core/DiagramOverview.h"
#include "diagram/core/zDiagram.h"
#include "foundation/StringUtils.h"
#include "foundation/gfx/Colors.h"
#include "foundation/gfx/RecordingCanvas.h"
#include "support/TestSupport.h"
#include "model/zGroupbox.h"
#include "model/zRelationship.h"
#include "model/zSubCategory.h"
#include "model/zTextArea.h"

#include <QDir>

// Each test gets its own diagram and its own list of model objects, so settings and IDs do not
// carry over from one test to the next.
class DiagramModelTest : public ::testing::Test {
protected:
    std::unique_ptr<TBRNDiagram> diagram = std::make_unique<TBRNDiagram>();
    std::vector<std::unique_ptr<TBRNNamedObject>> models;

    // The fixture keeps ownership and the caller gets a raw pointer of the exact type, so a test
    // can set fields that the base type lacks. ID and name start out equal, which is why a caption
    // showing the name reads "R" for the object R.
    template <class T>
    T* model(const QString& id)
    {
        auto object = std::make_unique<T>(nullptr);
        object->ID = id;
        object->Name = id;
        T* raw = object.get();
        models.push_back(std::move(object));
        return raw;
    }

    // The ID is required here, since relationships look up their boxes by it.
    TBoxControl* box(int left, int top, int width, int height, const QString& id)
    {
        auto* c = diagram->CreateObject<TBoxControl>();
        c->SetBounds(left, top, width, height);
        c->SetModelObject(model<TBRNNamedObject>(id));
        return c;
    }

    // Only the two IDs are stored. They are matched with controls when a connector is created, so
    // an ID without a box shows up there as a null result and not here.
    TBRNRelationship* relationship(const QString& id, const QString& parent, const QString& child)
    {
        auto* rel = model<TBRNRelationship>(id);
        rel->SetParentObjectID(parent);
        rel->SetChildObjectID(child);
        return rel;
    }
};


TEST_F(DiagramModelTest, DisplayPreferencesDefaultList)
{
    TBRNDisplayPreferences prefs;
    // The whole text is compared, so this pins the order of the keys as well as every default
    // value. A new preference has to be added here at the place where it is written.
    EXPECT_EQ(prefs.GetAsText(),
              QStringLiteral(
                  "UseIndicatorLine=0;IndicatorBitmaps=0;PKIndicator=PK;FKIndicator=FK;PFIndicator=PF;"
                  "NotNullIndicator=*;IndicatorPosition=0;UseGradient=1;DefTextAreaColor=16777215;"
                  "DefEntColor=16119285;DefViewColor=8377599;DefStampColor=16777215;DefGroupBoxColor=8421504;"
                  "DefTextAreaLineColor=0;DefEntLineColor=0;DefViewLineColor=0;DefStampLineColor=0;"
                  "DefSubCatLineColor=0;DefConLineColor=0;DefGroupBoxLineColor=0;DefTextAreaTransParent=0;"
                  "DefStampTransparent=0;DefTextAreaLineWidth=1;DefStampLineWidth=1;DefGroupBoxLineWidth=0;"
                  "DefTextAreaLineStyle=0;DefStampLineStyle=0;DefGroupBoxLineStyle=0;"
                  "EntNameFont=Arial,9,B,0,clNavy,0;EntPKFont=Arial,8,B,0,clWindowText,0;"
                  "EntFKFont=Arial,8,I,0,clWindowText,0;EntAttrFont=Arial,8,,0,clWindowText,0;"
                  "TextAreaFont=Arial,8,,0,clWindowText,0;GroupBoxFont=Arial,8,,0,clWindowText,0;"
                  "CaptionFont=Arial,8,,0,clWindowText,0;ViewNameFont=Arial,9,B,0,clRed,0;"
                  "ViewCodeFont=Arial,8,,0,clWindowText,0"));
    // Keys ignore case: the transparent switch is found in either spelling.
    EXPECT_FALSE(prefs.ReadBool(QStringLiteral("DefTextAreaTransparent")));
    // Written in one spelling and read back in the other, so a second entry differing only in case
    // would not pass unnoticed.
    prefs.SetValue(QStringLiteral("DefTextAreaTransparent"), QStringLiteral("yes"));
    EXPECT_TRUE(prefs.ReadBool(QStringLiteral("DefTextAreaTransParent")));
}

TEST_F(DiagramModelTest, DiagramElementRoundTripAndReadDefaults)
{
    // A newly made diagram has this switch off, but reading a text that lacks it turns it on, as
    // the defaults further down show. The two sets of defaults must not be merged.
    EXPECT_FALSE(diagram->ShowNotNullIndicator);
    EXPECT_EQ(diagram->DiagramWidth, 13600);
    EXPECT_EQ(diagram->DiagramHeight, 11600);
    diagram->DiagramID = QStringLiteral("D7");
    diagram->SetDiagramName(QStringLiteral("Orders & <Items>"));
    diagram->Description = QStringLiteral("all \"order\" tables");
    diagram->DisplayLevel = 4;
    diagram->Notation = 1;
    diagram->SetBackgroundColor(255);
    // Saved before any label exists, to show that the label element is left out when the list is
    // empty.
    const QString bare = diagram->SaveToText();
    EXPECT_FALSE(bare.contains(QStringLiteral("OBJLABELS")));
    EXPECT_TRUE(diagram->AddLabel(QStringLiteral("Sales")));
    // Labels are compared without regard to case, and a label of blanks is refused. The return
    // value tells whether the list grew.
    EXPECT_FALSE(diagram->AddLabel(QStringLiteral("SALES")));
    EXPECT_FALSE(diagram->AddLabel(QStringLiteral("   ")));
    EXPECT_TRUE(diagram->AddLabel(QStringLiteral("Stock")));
    const QString text = diagram->SaveToText();
    EXPECT_EQ(TopLevelTags(text),
              QStringLiteral("ID NAME DESC TODO POSNR ISMAINDIAGRAM BGCOLOR DISPLAYLEVEL INDEXESTODISPLAY VISIBLEATTR "
                             "CAPTIONSTYLE SHOWPKINDICATOR SHOWFKINDICATOR SHOWNOTNULLINDICATOR SHOWINDEXINDICATOR "
                             "ENTCAPTSTYLE ENTLABELDISPLAYTYPE NOTATION OBJLABELS"));

    TBRNDiagram copy;
    QStringList names;
    // The handler is attached before loading, because the load itself counts as one name change.
    // Setting the same name again must add nothing, so the list ends with exactly one entry.
    copy.OnNameChange = [&](TBRNDiagram*, const QString& now, const QString&) { names << now; };
    ASSERT_TRUE(copy.LoadFromText(text));
    // The name and description hold an ampersand, angle brackets and quotes, so equal texts also
    // show that such characters survive being written and read.
    EXPECT_EQ(copy.SaveToText(), text);
    EXPECT_EQ(copy.Labels, (QStringList{QStringLiteral("Sales"), QStringLiteral("Stock")}));
    copy.SetDiagramName(copy.Name());   // the same name fires nothing
    EXPECT_EQ(names, QStringList{QStringLiteral("Orders & <Items>")});

    TBRNDiagram defaults;
    // An empty text is valid input and gives each field its reading default; it does not leave the
    // diagram as constructed.
    defaults.LoadFromText(QString());
    EXPECT_EQ(defaults.DiagramID, QStringLiteral("1"));
    EXPECT_EQ(defaults.BackgroundColor(), 8421440);
    EXPECT_TRUE(defaults.ShowNotNullIndicator);
    EXPECT_TRUE(defaults.ShowPKIndicator);
    EXPECT_TRUE(defaults.Labels.isEmpty());
    // A number that cannot be parsed raises an error; it does not fall back to the default as a
    // missing element does.
    EXPECT_THROW(defaults.LoadFromText(QStringLiteral("<NOTATION>one</NOTATION>")), EConvertError);
}

TEST_F(DiagramModelTest, RelationshipEndsByNotationCardinalityAndMandatoryParent)
{
    box(100, 100, 100, 100, QStringLiteral("P"));
    box(400, 100, 100, 100, QStringLiteral("C"));
    struct Case {
        int notation, relType, cardinality;
        bool mandatory;
        TPenStyle pen;
        int from, to;
        const char* letter;
    };
    // The pen depends only on the type: dashed for non-identifying, solid for identifying. In
    // notation 0 a mandatory parent gives a bar at the start and an optional one an open circle,
    // while the cardinality picks the symbols at the end. In notation 1 the end is a filled circle
    // throughout, the cardinality picks the letter, and the diamond appears only for an optional
    // parent of a non-identifying relationship.
    const Case cases[] = {
        {0, rtNonIdentifying, 0, false, psDash, dsyOpenCircle, dsyCrowsFoot | dsyOpenCircle, ""},
        {0, rtIdentifying, 1, true, psSolid, dsyBar, dsyCrowsFoot | dsyBar, ""},
        {0, rtIdentifying, 2, false, psSolid, dsyOpenCircle, dsyOpenCircle, ""},
        {0, rtNonIdentifying, 3, true, psDash, dsyBar, dsyBar, ""},
        {1, rtNonIdentifying, 0, false, psDash, dsyDiamond, dsyFilledCircle, ""},
        {1, rtNonIdentifying, 1, true, psDash, 0, dsyFilledCircle, "P"},
        {1, rtIdentifying, 2, false, psSolid, 0, dsyFilledCircle, "Z"},
        {1, rtIdentifying, 3, false, psSolid, 0, dsyFilledCircle, "1"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        diagram->Notation = c.notation;
        TBRNRelationship* rel = relationship(QStringLiteral("R%1").arg(n++), QStringLiteral("P"), QStringLiteral("C"));
        rel->RelType = c.relType;
        rel->Cardinality = c.cardinality;
        rel->MandatoryParent = c.mandatory;
        // The fields are set before the connector is made, and the cast also checks that a
        // relationship yields the relationship type of connector.
        auto* k = dynamic_cast<TDGRelationshipConnector*>(CreateControlForObject(diagram.get(), rel));
        ASSERT_NE(k, nullptr);
        k->Changed();
        EXPECT_EQ(k->Pen.Style, c.pen);
        EXPECT_EQ(k->FromSymbols, c.from);
        EXPECT_EQ(k->ToSymbols, c.to);
        EXPECT_EQ(k->SymbolText, QString::fromLatin1(c.letter));
        // On the canvas: dashed segments, then the symbols of each end.
        TRecordingCanvas canvas;
        k->Paint(canvas, 0, 0, 100);
        const auto lines = canvas.OpsOf(TCanvasOpKind::Line);
        // The route between the boxes is drawn as three segments, and they come first. The lines
        // after them belong to the symbols, which is why only the first three are checked for the
        // dashed or solid pen.
        ASSERT_GE(lines.size(), 3u);
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(lines[i].Pen.Style, c.pen);
        const int circles = ((c.from & (dsyOpenCircle | dsyFilledCircle)) ? 1 : 0) +
                            ((c.to & dsyOpenCircle) ? 1 : 0) + ((c.to & dsyFilledCircle) ? 1 : 0);
        EXPECT_EQ(int(canvas.OpsOf(TCanvasOpKind::Ellipse).size()), circles);
        EXPECT_EQ(canvas.OpsOf(TCanvasOpKind::Polygon).size(), (c.from & dsyDiamond) ? 1u : 0u);
        // A bar takes one line and a crow's foot two. The second case has a bar at the start and a
        // crow's foot with a bar at the end, so 1 + 1 + 2 = 4 symbol lines and 7 lines in all.
        const int symbolLines = ((c.from & dsyBar) ? 1 : 0) + ((c.to & dsyBar) ? 1 : 0) +
                                ((c.to & dsyCrowsFoot) ? 2 : 0);
        EXPECT_EQ(int(lines.size()) - 3, symbolLines);
        EXPECT_EQ(canvas.OpsOf(TCanvasOpKind::Text).size(), c.letter[0] ? 1u : 0u);
        // Removes the connector so that the next case again starts with just the two boxes.
        k->Delete();
    }
}

TEST_F(DiagramModelTest, CaptionsFollowTheStyleAndSubcategoriesKeepTheirSymbols)
{
    box(100, 100, 100, 100, QStringLiteral("P"));
    box(400, 100, 100, 100, QStringLiteral("C"));
    TBRNRelationship* rel = relationship(QStringLiteral("R"), QStringLiteral("P"), QStringLiteral("C"));
    rel->ParentPhrase = QStringLiteral("has");
    rel->ChildPhrase = QStringLiteral("belongs to");
    // Style 1 puts the parent phrase at the start and the child phrase at the end; style 2 clears
    // both and puts the relationship's name in the middle.
    diagram->CaptionStyle = 1;
    auto* k = dynamic_cast<TDGRelationshipConnector*>(CreateControlForObject(diagram.get(), rel));
    k->Changed();
    EXPECT_EQ(k->StartCaption, QStringLiteral("has"));
    EXPECT_EQ(k->EndCaption, QStringLiteral("belongs to"));
    diagram->CaptionStyle = 2;
    // Changing the style alone is not enough for connectors that already exist; this call passes
    // it on to them, with no Changed on the connector itself.
    diagram->ApplyDisplaySettings();
    EXPECT_EQ(k->StartCaption, QString());
    EXPECT_EQ(k->EndCaption, QString());
    EXPECT_EQ(k->MiddleCaption, QStringLiteral("R"));

    // For the other types Changed derives the symbols from notation and cardinality. For a
    // subcategory it must leave them alone, so values set by hand are still there afterwards.
    rel->RelType = rtSubCategory;
    k->FromSymbols = dsyBar;
    k->ToSymbols = dsyDiamond;
    k->Changed();
    EXPECT_EQ(k->FromSymbols, dsyBar);
    EXPECT_EQ(k->ToSymbols, dsyDiamond);

    // A missing end makes no connector.
    EXPECT_EQ(CreateControlForObject(diagram.get(), relationship(QStringLiteral("R2"), QStringLiteral("P"),
                                                                 QStringLiteral("nowhere"))),
              nullptr);
}

TEST_F(DiagramModelTest, ConnectorFontComesFromThePreferencesOnReading)
{
    box(100, 100, 100, 100, QStringLiteral("P"));
    box(400, 100, 100, 100, QStringLiteral("C"));
    // Set before the connector is created, because it takes its font and line colour from the
    // preferences at that moment.
    diagram->OwnPreferences.SetValue(QStringLiteral("CaptionFont"), QStringLiteral("Courier New,11,I,0,clRed,0"));
    diagram->OwnPreferences.SetValue(QStringLiteral("DefConLineColor"), QStringLiteral("255"));
    auto* k = CreateControlForObject(diagram.get(), relationship(QStringLiteral("R"), QStringLiteral("P"),
                                                                 QStringLiteral("C")));
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->Font.Name, QStringLiteral("Courier New"));
    EXPECT_EQ(k->Pen.Color, 255);
    const QString text = k->SaveToText();
    diagram->OwnPreferences.SetValue(QStringLiteral("CaptionFont"), QStringLiteral("Arial,7,,0,clBlack,0"));
    // The text was saved while the font was Courier New, yet reading it gives Arial 7: the current
    // preference wins over what was saved.
    k->ReadProperties(ReadXMLTag(QStringLiteral("RELC"), text));
    EXPECT_EQ(k->Font.Name, QStringLiteral("Arial"));
    EXPECT_EQ(k->Font.Size, 7);
}

TEST_F(DiagramModelTest, GroupBoxCarriesWhatLiesInsideAndRefreshesTheirLines)
{
    auto* gb = dynamic_cast<TDGGroupBoxControl*>(CreateControlForObject(diagram.get(), model<TBRNGroupbox>(QStringLiteral("G"))));
    ASSERT_NE(gb, nullptr);
    EXPECT_TRUE(gb->Background);
    // 8421504 is the DefGroupBoxColor of the default preferences.
    EXPECT_EQ(gb->Brush.Color, 8421504);
    diagram->ShowGrid = false;
    gb->SetBounds(100, 100, 400, 300);
    TDGControl* inside = box(120, 120, 100, 100, QStringLiteral("IN"));
    // The group box spans 100 to 500. This box ends at 400 + 101 = 501, one unit too far, so it
    // does not count as inside and must stay where it is when the group moves.
    TDGControl* sticksOut = box(400, 120, 101, 100, QStringLiteral("OUT"));
    TDGControl* outside = box(1000, 120, 100, 100, QStringLiteral("FAR"));
    TDGConnector* line = diagram->CreateObject<TDGConnector>();
    line->SetModelObject(model<TBRNNamedObject>(QStringLiteral("L")));
    line->SetEnds(inside, outside);
    line->Changed();
    // Only the group box is moved by the test. The box inside has to follow from 120 to 320, and
    // the line attached to it has to be routed again without a call to Changed.
    gb->MoveBy(0, 200);
    EXPECT_EQ(gb->Top, 300);
    EXPECT_EQ(inside->Top, 320);
    EXPECT_EQ(sticksOut->Top, 120);
    // The line left the old place with its control.
    EXPECT_EQ(line->Points.front().Y, inside->Top - 1);   // now leaves its top edge
    // A group box read with width 5 is widened on its first recomputation.
    gb->ReadProperties(QStringLiteral("<W>5</W><H>300</H><L>100</L><T>100</T><ALIGNMENT>2</ALIGNMENT>"));
    EXPECT_EQ(gb->Alignment, 2);
    gb->Changed();
    EXPECT_EQ(gb->Width, 10);
}

TEST_F(DiagramModelTest, ThumbnailScalesToFitAndCentres)
{
    diagram->SetBackgroundColor(RGBToColor(10, 200, 30));
    // The same colour in the form that image pixels use, since the diagram's own colour values are
    // built by another function.
    const QRgb background = qRgb(10, 200, 30);
    QImage empty = MakeDiagramThumbnail(diagram.get());
    ASSERT_EQ(empty.size(), QSize(220, 120));
    EXPECT_EQ(empty.pixel(0, 0), background);
    EXPECT_EQ(empty.pixel(219, 119), background);

    // The two boxes span 10 to 4010 across and 10 to 510 down, 4000 by 500. Scaled by 220 / 4000
    // the height is 27.5, rounded up to 28, and (120 - 28) / 2 = 46, so the picture fills rows 46
    // to 73.
    TDGControl* a = box(10, 10, 100, 100, QStringLiteral("A"));
    TDGControl* b = box(3910, 410, 100, 100, QStringLiteral("B"));
    // Black frames and white fills differ from the green background, so the corner pixels tell
    // whether a box was drawn there.
    a->Pen.Color = b->Pen.Color = 0;
    a->Brush.Color = b->Brush.Color = 0xFFFFFF;
    QImage image = MakeDiagramThumbnail(diagram.get());
    testsupport::saveShot(image, QStringLiteral("tarvik-diagram-thumbnail.png"));
    // Scale 220 / 4000: a picture of 220 x 28, 46 below the top.
    EXPECT_EQ(image.pixel(0, 45), background);
    EXPECT_NE(image.pixel(0, 46), background);
    EXPECT_NE(image.pixel(219, 73), background);
    EXPECT_EQ(image.pixel(219, 74), background);
    EXPECT_EQ(image.pixel(110, 60), background);   // the picture's own background between the two

    testsupport::TempDir dir;
    ASSERT_TRUE(SaveDiagramThumbnail(diagram.get(), dir.file(QStringLiteral("p.bmp"))));
    EXPECT_EQ(QImage(dir.file(QStringLiteral("p.bmp"))).size(), QSize(220, 120));
}

TEST_F(DiagramModelTest, PictureIsSizedAtItsZoom)
{
    box(10, 10, 100, 50, QStringLiteral("A"));
    box(210, 110, 100, 50, QStringLiteral("B"));
    // The boxes cover 10 to 310 by 10 to 160, which is 300 x 150. With the first flag set the
    // picture gains 4 in each direction before zooming: 304 x 154 at 100 percent and half of that
    // at 50. Without it, 200 percent gives exactly 600 x 300.
    EXPECT_EQ(PaintDiagramToImage(diagram.get(), true, 100, false, false).size(), QSize(304, 154));
    EXPECT_EQ(PaintDiagramToImage(diagram.get(), true, 50, false, false).size(), QSize(152, 77));
    EXPECT_EQ(PaintDiagramToImage(diagram.get(), false, 200, false, false).size(), QSize(600, 300));
}

TEST_F(DiagramModelTest, ContentMovesToTheOriginAndSchemasAreCollected)
{
    diagram->ShowGrid = false;
    TDGControl* a = box(310, 220, 100, 100, QStringLiteral("A"));
    TDGControl* b = box(610, 220, 100, 100, QStringLiteral("B"));
    TDGConnector* k = diagram->CreateObject<TDGConnector>();
    k->SetModelObject(model<TBRNNamedObject>(QStringLiteral("K")));
    k->SetEnds(a, b);
    k->Changed();
    // A selection and a zoom other than 100 are set on purpose: the move has to empty the
    // selection and still work in diagram units, not in zoomed ones.
    diagram->SelectObject(a, false);
    diagram->SetZoom(50);
    MoveDiagramContentToOrigin(diagram.get());
    EXPECT_EQ(diagram->Selection.Count(), 0);
    // The content is shifted as a whole by -300 and -210, so its top left corner lands on 10, 10
    // and not on 0, 0. The second box keeps its distance, 610 - 300 = 310, and the line starts at
    // the first box's right edge, 10 + 100.
    EXPECT_EQ(a->Left, 10);
    EXPECT_EQ(a->Top, 10);
    EXPECT_EQ(b->Left, 310);
    EXPECT_EQ(k->Points.front().X, 110);

    auto* e1 = model<TBRNRelationship>(QStringLiteral("x"));
    auto* e2 = model<TBRNRelationship>(QStringLiteral("y"));
    auto* e3 = model<TBRNRelationship>(QStringLiteral("z"));
    e1->SchemaName = QStringLiteral("Sales");
    e2->SchemaName = QStringLiteral("SALES");
    e3->SchemaName = QStringLiteral("hr");
    QStringList names;
    // Names that differ only in case count once, in the spelling met first, and a null entry is
    // skipped.
    CollectObjectSchemaNames({e1, e2, e3, nullptr}, names);
    EXPECT_EQ(names, (QStringList{QStringLiteral("Sales"), QStringLiteral("hr")}));
}

TEST_F(DiagramModelTest, SubcategoryTextAreaAndStampSizes)
{
    auto* sub = dynamic_cast<TDGSubCategoryControl*>(CreateControlForObject(diagram.get(), model<TBRNSubCategory>(QStringLiteral("S"))));
    ASSERT_NE(sub, nullptr);
    // The saved size has no lasting effect: Changed puts a subcategory back to its fixed 30 by 40.
    sub->ReadProperties(QStringLiteral("<W>77</W><H>12</H>"));
    sub->Changed();
    EXPECT_EQ(sub->Width, 30);
    EXPECT_EQ(sub->Height, 40);

    auto* textArea = model<TBRNTextArea>(QStringLiteral("T"));
    textArea->Text = QStringLiteral("short\r\nthe longer line");
    auto* area = dynamic_cast<TDGTextAreaControl*>(CreateControlForObject(diagram.get(), textArea));
    ASSERT_NE(area, nullptr);
    area->Pen.Width = 2;
    // The setter holds the padding between 0 and 25. Reading, tested below, does not apply that
    // limit and keeps 30.
    area->SetPadding(30);
    EXPECT_EQ(area->Padding, 25);
    area->SetPadding(-5);
    EXPECT_EQ(area->Padding, 0);
    area->SetPadding(4);
    area->SetAutoSize(true);
    area->Changed();
    // The box is as wide as its longest line, plus the padding of 4 and the pen width of 2 on both
    // sides, 12 in all.
    EXPECT_EQ(area->Width, GfxMeasureText(area->Font, QStringLiteral("the longer line")).cx + 2 * 4 + 2 * 2);
    // Automatic size and word wrap exclude each other, and the one switched on last turns the
    // other off.
    area->SetWordWrap(true);
    EXPECT_FALSE(area->AutoSize);
    area->SetAutoSize(true);
    EXPECT_FALSE(area->WordWrap);
    const QString text = area->SaveToText();
    area->ReadProperties(QStringLiteral("<PADDING>30</PADDING><WORDWRAP>yes</WORDWRAP>"));
    EXPECT_EQ(area->Padding, 30);   // kept as read
    EXPECT_TRUE(area->WordWrap);
    EXPECT_FALSE(area->AutoSize);
    area->ReadProperties(ReadXMLTag(QStringLiteral("TEXTC"), text));
    EXPECT_EQ(area->SaveToText(), text);
    EXPECT_THROW(area->ReadProperties(QStringLiteral("<ALIGNMENT>left</ALIGNMENT>")), EConvertError);
    // The control must be ready again even though reading stopped with an error, or it would
    // remain stuck in its loading state.
    EXPECT_TRUE(area->Ready);

    auto* stampModel = model<TBRNStamp>(QStringLiteral("ST"));
    stampModel->ProjectName = QStringLiteral("Shop");
    // The lines follow the order of this list. The project name comes from the stamp's model and
    // the diagram name from the diagram, while a property without a known value still gets its
    // line, with nothing after the colon.
    stampModel->Properties = QStringList{QStringLiteral("Project Name"), QStringLiteral("Colour"),
                                         QStringLiteral("Diagram Name")};
    diagram->SetDiagramName(QStringLiteral("Main"));
    auto* stamp = dynamic_cast<TDGStampControl*>(CreateControlForObject(diagram.get(), stampModel));
    ASSERT_NE(stamp, nullptr);
    EXPECT_EQ(stamp->Lines(), (QStringList{QStringLiteral("Project Name: Shop"), QStringLiteral("Colour: "),
                                           QStringLiteral("Diagram Name: Main")}));
    stamp->Changed();
    // The expected height is 6 above the text, 3 after every line and 4 below, so three lines need
    // their own heights plus 19. The width is that of the widest line plus 8.
    int height = 1 + 5;
    int width = 0;
    for (const QString& line : stamp->Lines()) {
        height += GfxMeasureText(stamp->Font, line).cy + 3;
        width = std::max(width, GfxMeasureText(stamp->Font, line).cx);
    }
    EXPECT_EQ(stamp->Height, height + 1 + 3);
    EXPECT_EQ(stamp->Width, 2 + width + 6);
    EXPECT_FALSE(stamp->CanConnect);
    EXPECT_TRUE(sub->CanConnect);
}

TEST_F(DiagramModelTest, SmallControlsPicture)
{
    diagram->SetBackgroundColor(0xFFFFFF);
    auto* groupModel = model<TBRNGroupbox>(QStringLiteral("G"));
    groupModel->ObjectCaption = QStringLiteral("Sales area");
    auto* group = static_cast<TDGControl*>(CreateControlForObject(diagram.get(), groupModel));
    group->SetBounds(10, 10, 380, 220);
    auto* areaModel = model<TBRNTextArea>(QStringLiteral("T"));
    areaModel->Text = QStringLiteral("Orders are kept <B>ten</B> years.\r\nSee <A HREF=\"http://example.org\">rules</A>.");
    auto* area = static_cast<TDGControl*>(CreateControlForObject(diagram.get(), areaModel));
    // The size of 10 by 10 is only a placeholder; Changed then fits the box to its text.
    area->SetBounds(30, 40, 10, 10);
    area->Changed();
    auto* stampModel = model<TBRNStamp>(QStringLiteral("ST"));
    stampModel->ProjectName = QStringLiteral("Shop");
    stampModel->Author = QStringLiteral("A. Writer");
    stampModel->Properties = QStringList{QStringLiteral("Project Name"), QStringLiteral("Author")};
    auto* stamp = static_cast<TDGControl*>(CreateControlForObject(diagram.get(), stampModel));
    stamp->SetBounds(30, 130, 10, 10);
    stamp->Changed();
    auto* sub = static_cast<TDGControl*>(CreateControlForObject(diagram.get(), model<TBRNSubCategory>(QStringLiteral("S"))));
    sub->SetBounds(300, 60, 30, 40);
    sub->Changed();
    const QImage image = PaintDiagramToImage(diagram.get(), true, 150, false, false);
    testsupport::saveShot(image, QStringLiteral("tarvik-small-controls.png"));
    // The group box encloses the other controls and so sets the size alone: 384 x 224 at 150
    // percent is 576 x 336. A control reaching beyond it would change the expected size.
    EXPECT_EQ(image.size(), QSize(DGScale(380 + 4, 150), DGScale(220 + 4, 150)));
    // The text area's text fits its box.
    EXPECT_GE(area->Width, GfxMeasureText(area->Font, QStringLiteral("Orders are kept ten years.")).cx);
}
