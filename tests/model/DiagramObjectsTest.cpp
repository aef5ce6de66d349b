/*
 * Exercises the diagram objects of the model: text areas, group boxes, stamps, labels and
 * user-defined properties. Objects are written to element text and read into fresh copies, created
 * through the class registry, and changed through their named properties. The label tests build
 * small parent-child lists and walk them, cycles included, while the drawing test inspects the
 * operations that a recording canvas has stored. The registry is shared by the whole process, so
 * the test that changes it puts the previous classes back.
 */
#include "foundation/BRNException.h"
#include "foundation/gfx/Colors.h"
#include "foundation/gfx/RecordingCanvas.h"
#include "model/DiagramObjectClasses.h"
#include "model/ModelPersistence.h"
#include "model/zGroupbox.h"
#include "model/zLabel.h"
#include "model/zTextArea.h"
#include "model/zUserDefinedProperty.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Writes the object, cuts out the text between its outer tags and reads that into a new object
// without an owner. A field that is not written or not read back therefore shows up as a
// difference from the source.
template <class T>
std::unique_ptr<T> diagobj_RoundTrip(const T& source)
{
    const QString element = source.WriteElement();
    auto copy = std::make_unique<T>(nullptr);
    const QString tag = ObjectKindTag(source.Kind);
    // The first ">" ends the opening tag, and the last closing tag is searched from the end, so an
    // inner element with the same tag would not cut the content short.
    const int start = element.indexOf(">") + 1;
    const int end = element.lastIndexOf("</" + tag);
    copy->ReadProperties(element.mid(start, end - start));
    return copy;
}

// The label is created with the list as its owner and added to it; callers use the returned
// pointer without deleting it.
TBRNLabel* diagobj_AddLabel(TBRNLabels& labels, const QString& name, const QString& id, const QString& parent,
                            bool tree = true)
{
    auto* label = new TBRNLabel(&labels);
    label->Name = name;
    label->ID = id;
    label->ParentLabelID = parent;
    label->IsTreeLabel = tree;
    labels.Add(label);
    return label;
}

QStringList diagobj_Names(const QList<TBRNLabel*>& labels)
{
    QStringList names;
    for (const TBRNLabel* label : labels)
        names << label->Name;
    return names;
}

} // namespace

TEST(DiagramObjects, TextAreaGroupboxStampRoundTrip)
{
    TBRNTextArea area(nullptr);
    area.Name = "Note";
    // The line break and the markup characters must survive writing and reading. Setting "text"
    // and getting "Text" also shows that property names ignore case.
    area.SetPropertyValue("text", "Line 1\r\n<b>&");
    EXPECT_EQ(area.GetPropertyValue("Text"), "Line 1\r\n<b>&");
    EXPECT_EQ(diagobj_RoundTrip(area)->Text, area.Text);

    TBRNGroupbox box(nullptr);
    box.ObjectCaption = "Orders & items";
    EXPECT_EQ(diagobj_RoundTrip(box)->ObjectCaption, box.ObjectCaption);
    TBRNGroupbox boxCopy(nullptr);
    boxCopy.Assign(&box);
    EXPECT_EQ(boxCopy.ObjectCaption, box.ObjectCaption);

    TBRNStamp stamp(nullptr);
    stamp.Properties = TBRNStamp::DefaultRows();
    stamp.ProjectName = "Shop";
    stamp.DBMSName = "SQLite";
    auto read = diagobj_RoundTrip(stamp);
    EXPECT_EQ(read->Properties, stamp.Properties);
    EXPECT_EQ(read->ProjectName, "Shop");
    // This row takes its value from the DBMSName field, whereas "Diagram Name" below is answered
    // with the value passed as second argument.
    EXPECT_EQ(read->GetRowValue("Target DBMS"), "SQLite");
    EXPECT_EQ(read->GetRowValue("Diagram Name", "Main"), "Main");

    // An empty row list is still written as an element, and it must come back empty.
    stamp.Properties.clear();
    EXPECT_TRUE(stamp.WriteProperties().contains("<PROPERTIES></PROPERTIES>"));
    EXPECT_TRUE(diagobj_RoundTrip(stamp)->Properties.isEmpty());
}

TEST(DiagramObjects, KindsAreRegistered)
{
    const int kinds[] = {okTextArea, okGroupbox, okStamp, okUserDefinedProperty, okLabel};
    std::vector<TBRNNamedObjectClass> saved;
    // The current classes have to be fetched before RegisterDiagramObjectClasses replaces them.
    for (int kind : kinds)
        saved.push_back(GetObjectKindClass(kind));
    RegisterDiagramObjectClasses();
    // Puts the saved classes back from its destructor, so this also happens when an ASSERT returns
    // early. It refers to locals declared before it, which are destroyed after it.
    struct Restore {
        const int* kinds;
        std::vector<TBRNNamedObjectClass>& saved;
        ~Restore()
        {
            for (size_t i = 0; i < saved.size(); ++i)
                RegisterObjectKindClass(kinds[i], saved[i]);
        }
    } restore{kinds, saved};
    TBRNNamedObjectsList list;
    list.Kind = okLabel;
    TBRNLabel label(nullptr);
    label.Name = "Red";
    label.ID = "L1";
    label.LabelColor = "clRed";
    label.IsTreeLabel = false;
    list.LoadFromText(WriteElementValue(ObjectKindListTag(okLabel), label.WriteElement()));
    ASSERT_EQ(list.Count(), 1);
    auto* read = dynamic_cast<TBRNLabel*>(list[0]);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->LabelColor, "clRed");
    EXPECT_FALSE(read->IsTreeLabel);
    // The object made has no owner: the test deletes it.
    const std::unique_ptr<TBRNNamedObject> made(CreateObjectOfClass(GetObjectKindClass(okStamp), nullptr));
    EXPECT_NE(dynamic_cast<TBRNStamp*>(made.get()), nullptr);
}

TEST(Labels, PersistenceDefaultsAndProperties)
{
    TBRNLabels labels;
    TBRNLabel* top = diagobj_AddLabel(labels, "Top", "A", "");
    // The parent is given as "a" while the ID is "A": parent IDs are matched without regard to
    // case.
    TBRNLabel* sub = diagobj_AddLabel(labels, "Sub", "B", "a");

    EXPECT_FALSE(top->WriteProperties().contains("LABCOL"));
    TBRNLabel absent(nullptr);
    // Starts from false so that the expected true can only come from the reader, which must apply
    // it when the tag is absent.
    absent.IsTreeLabel = false;
    absent.ReadProperties("<NAME>x</NAME>");
    EXPECT_TRUE(absent.IsTreeLabel);
    absent.ReadProperties("<ISTREELABEL>YES</ISTREELABEL>");
    EXPECT_TRUE(absent.IsTreeLabel);
    absent.ReadProperties("<ISTREELABEL>0</ISTREELABEL>");
    EXPECT_FALSE(absent.IsTreeLabel);

    EXPECT_EQ(sub->GetPropertyValue("ParentLabel"), "Top");
    EXPECT_EQ(labels.FindParentLabel(sub), top);
    EXPECT_EQ(labels.FindParentLabel(top), nullptr);
    // An unknown parent name clears the link. A known one, here "top" in another case, stores the
    // parent's ID "A" and not the typed name.
    sub->SetPropertyValue("ParentLabel", "nothing");
    EXPECT_EQ(sub->ParentLabelID, "");
    sub->SetPropertyValue("ParentLabel", "top");
    EXPECT_EQ(sub->ParentLabelID, "A");
    sub->SetPropertyValue("IsTreeLabel", "no");
    EXPECT_EQ(sub->GetPropertyValue("IsTreeLabel"), "No");
    EXPECT_EQ(sub->GetPropertyAccess("ParentLabel"), 1);
    EXPECT_EQ(top->GetPropertyAccess("ParentLabel"), 0);

    EXPECT_THROW(sub->ValidatePropertyValue("ObjectName", "  "), EBRNException);
    // "TOP" collides with the label "Top" because case is ignored; keeping its own name, as in the
    // next check, is no collision.
    EXPECT_THROW(sub->ValidatePropertyValue("ObjectName", "TOP"), EBRNException);
    EXPECT_NO_THROW(sub->ValidatePropertyValue("ObjectName", "Sub"));

    top->LabelColor = "clRed";
    // A colour text that cannot be read gives the same grey as a label that does not exist.
    sub->LabelColor = "no colour";
    EXPECT_EQ(GetLabelColor(labels, "top"), TColor(clRed));
    EXPECT_EQ(GetLabelColor(labels, "Sub"), RGBToColor(160, 160, 164));
    EXPECT_EQ(GetLabelColor(labels, "missing"), RGBToColor(160, 160, 164));
}

TEST(Labels, SubLabelTreeAndCycles)
{
    TBRNLabels labels;
    TBRNLabel* a = diagobj_AddLabel(labels, "A", "a", "");
    diagobj_AddLabel(labels, "B", "b", "A");
    TBRNLabel* c = diagobj_AddLabel(labels, "C", "c", "b", false);
    diagobj_AddLabel(labels, "D", "d", "a");
    QList<TBRNLabel*> result;
    GetSubLabels(labels, a, result, true);
    // C is left out because it is no tree label. With the flag false it appears between B and D:
    // the walk goes down into B before it moves on to D.
    EXPECT_EQ(diagobj_Names(result), QStringList({"B", "D"}));
    result.clear();
    GetSubLabels(labels, a, result, false);
    EXPECT_EQ(diagobj_Names(result), QStringList({"B", "C", "D"}));
    result.clear();
    GetSubLabels(labels, c, result, true);
    EXPECT_TRUE(result.isEmpty());

    // A cycle: a's parent is d, a descendant of a.
    a->ParentLabelID = "d";
    result.clear();
    // The walk now leads from D back to a. It must end there, and the starting label must not
    // appear in its own result.
    GetSubLabels(labels, a, result, false);
    EXPECT_EQ(diagobj_Names(result), QStringList({"B", "C", "D"}));
    TBRNLabel* self = diagobj_AddLabel(labels, "Self", "s", "s");
    result.clear();
    GetSubLabels(labels, self, result, false);
    EXPECT_TRUE(result.isEmpty());
}

TEST(Labels, DrawLabelTag)
{
    TRecordingCanvas canvas;
    // A style other than 0 makes it visible whether the font is restored after drawing, and
    // whether the caption is measured with the plain style.
    canvas.Font.Style = 1;
    const TPen pen = canvas.Pen;
    const TBrush brush = canvas.Brush;
    TRect rect{1, 2, 3, 4};

    DrawLabelTag(canvas, 10, 20, rect, clRed, QString(), 150, 0);
    // An empty caption gives a square of 18: 10 + 18 = 28 and 20 + 18 = 38. It is filled in the
    // label colour, then outlined in the shadow colour with a clear brush, which leaves the
    // filling visible.
    EXPECT_EQ(rect, (TRect{10, 20, 28, 38}));
    ASSERT_EQ(canvas.OpsOf(TCanvasOpKind::FillRect).size(), 1u);
    EXPECT_EQ(canvas.OpsOf(TCanvasOpKind::FillRect)[0].Brush.Color, TColor(clRed));
    ASSERT_EQ(canvas.OpsOf(TCanvasOpKind::Rectangle).size(), 1u);
    EXPECT_EQ(canvas.OpsOf(TCanvasOpKind::Rectangle)[0].Brush.Style, bsClear);
    EXPECT_EQ(canvas.OpsOf(TCanvasOpKind::Rectangle)[0].Pen.Color, GetShadowColor(clRed));
    EXPECT_EQ(canvas.Pen, pen);
    EXPECT_EQ(canvas.Brush, brush);
    EXPECT_EQ(canvas.Font.Style, 1);

    canvas.Ops.clear();
    TFont plain = canvas.Font;
    plain.Style = 0;
    const TSize text = GfxMeasureText(plain, "Urgent");
    const TSize w = GfxMeasureText(plain, "W");
    DrawLabelTag(canvas, 10, 20, rect, clYellow, "Urgent", 100, 0);
    // The width is that of the caption plus 2 on either side, the height that of a "W", so it does
    // not depend on the letters in the caption.
    EXPECT_EQ(rect, (TRect{10, 20, 10 + text.cx + 4, 20 + w.cy}));
    const auto texts = canvas.OpsOf(TCanvasOpKind::Text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].Rect, (TRect{12, 20, rect.Right - 2, rect.Bottom}));
    EXPECT_EQ(texts[0].Font.Color, GetShadowColor(clYellow));

    // The last argument limits the right edge, here to 15; the zero passed before set no limit. A
    // limit of 5 lies left of the start at 10, so nothing is drawn and rect keeps its old values.
    DrawLabelTag(canvas, 10, 20, rect, clYellow, "Urgent", 100, 15);
    EXPECT_EQ(rect.Right, 15);
    rect = TRect{1, 2, 3, 4};
    canvas.Ops.clear();
    DrawLabelTag(canvas, 10, 20, rect, clYellow, "Urgent", 100, 5);
    EXPECT_EQ(rect, (TRect{1, 2, 3, 4}));
    EXPECT_TRUE(canvas.Ops.empty());
}

TEST(UserDefinedProperties, KindsValuesAndRemoval)
{
    TBRNUserDefinedProperty udp(nullptr);
    udp.ID = "P1";
    udp.ObjectTypes = "Entity,Text Area";
    EXPECT_EQ(udp.GetObjectKinds(), (1u << okEntity) | (1u << okTextArea));
    // The blank after the comma is not trimmed, so " Text Area" matches no kind and only the
    // entity bit remains. The removal checks below rely on this state.
    udp.ObjectTypes = "Entity, Text Area";
    EXPECT_EQ(udp.GetObjectKinds(), 1u << okEntity);
    udp.ListValues = "a\r\nb\r\nc";
    EXPECT_EQ(udp.GetListValuesText(), "a,b,c");
    EXPECT_EQ(udp.GetValueKey(), "udp_P1");

    const QString props = udp.WriteProperties();
    EXPECT_FALSE(props.contains("DEFVAL"));
    TBRNUserDefinedProperty read(nullptr);
    read.ReadProperties(props);
    EXPECT_EQ(read.ObjectTypes, udp.ObjectTypes);
    EXPECT_EQ(read.Group, "General");
    // Reading into a filled object resets what the text does not mention. "General" above thus
    // came from the written text, as the reader falls back to an empty group.
    read.ReadProperties("<NAME>x</NAME>");
    EXPECT_EQ(read.PropertyType, "");
    EXPECT_EQ(read.Group, "");

    TBRNUserDefinedProperty other(nullptr);
    other.ID = "P2";
    other.ObjectTypes = "Text Area";
    TBRNTextArea area(nullptr);
    area.UserDefinedProperties.SetValue("udp_P1", "1");
    area.UserDefinedProperties.SetValue("udp_P2", "2");
    area.UserDefinedProperties.SetValue("udp_gone", "3");
    TBRNTextArea entityLike(nullptr);
    // Only Kind is changed, the class remains a text area, so the removal has to go by Kind.
    entityLike.Kind = okEntity;
    entityLike.UserDefinedProperties.SetValue("udp_P1", "1");
    entityLike.UserDefinedProperties.SetValue("udp_P2", "2");
    const QList<TBRNNamedObject*> definitions{&udp, &other};
    RemoveUndefinedUserPropertyValues(&area, definitions);
    RemoveUndefinedUserPropertyValues(&entityLike, definitions);
    // P1 applies to entities only and "udp_gone" has no definition, so both are dropped here. The
    // second object keeps P1 and loses P2 for the same reason.
    EXPECT_EQ(area.UserDefinedProperties.Names(), QStringList({"udp_P2"}));
    EXPECT_EQ(entityLike.UserDefinedProperties.Names(), QStringList({"udp_P1"}));
}
