// Copy, paste and duplicate through the clipboard text, the popup's table of
// items, and the format commands without the window: every command that
// changes the project is one action and its undo gives the project text back
// byte for byte; clipboard text from elsewhere is read as untrusted.
#include "CommandsFixture.h"

#include "app/core/AppDialogs.h"
#include "app/core/AppOptions.h"
#include "app/core/AppStartup.h"
#include "app/core/ClipboardText.h"
#include "app/core/FormatCommands.h"
#include "app/core/ObjectCommands.h"
#include "app/core/PopupItems.h"
#include "diagram/core/DGConnector.h"
#include "diagram/core/DGEntityControl.h"
#include "diagram/core/DGGroupBoxControl.h"
#include "diagram/core/DGSmallControls.h"
#include "foundation/BRNException.h"
#include "foundation/FileUtils.h"
#include "foundation/Services.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zEntity.h"
#include "model/zGroupbox.h"
#include "model/zRelationship.h"
#include "model/zTextArea.h"
#include "project/BRNDiagrams.h"
#include "project/BRNProject.h"
#include "project/BRNUndo.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

// Starts each test with tables A and B on the main diagram, one identifying connector between them
// and an empty undo list. Expected counts in the tests rest on this start: two entities, one
// relationship, one connector, no recorded action.
class ClipboardAndFormatTest : public TCommandsProjectFixture {
protected:
    void SetUp() override
    {
        TCommandsProjectFixture::SetUp();
        a = addTable("A", 40, 40);
        b = addTable("B", 400, 40);
        // The tool is set first because it picks the kind of connection. The order of the controls
        // matters too: A becomes the parent and B the child.
        commands.Tool = dtIdentifying;
        commands.Connect(control(a), control(b));
        // Drops whatever the setup recorded. Without it a test that expects an undo count of 1
        // after its own command would count the setup too.
        host.Undo.Clear();
    }
    // Gives nullptr when the diagram has no connector. The format cases use the result unchecked
    // and so rely on the one that SetUp draws.
    TDGConnector* connector() const { return main->ConnectorCount() ? main->GetConnector(0) : nullptr; }
    // Replaces the selection. Model objects are looked up on the main diagram by ID, so each one
    // given is expected to lie there.
    void select(std::initializer_list<const TBRNNamedObject*> objects)
    {
        main->Selection.Clear();
        for (const TBRNNamedObject* o : objects)
            main->SelectObject(main->FindObjectByID(o->ID), false);
    }
    // Collects from the whole dictionary but keeps only what the dictionary itself owns, so an
    // object of the same kind that sits inside another object does not disturb the counts.
    QList<TBRNNamedObject*> ofKind(int kind) const
    {
        QList<TBRNNamedObject*> all;
        project->DataDictionary->GetAllObjects(all);
        QList<TBRNNamedObject*> list;
        for (TBRNNamedObject* o : std::as_const(all))
            if (o->Kind == kind && o->Owner == project->DataDictionary.get())
                list << o;
        return list;
    }
    // The objects of a kind that are not among the given ones.
    QList<TBRNNamedObject*> newOfKind(int kind, const QList<TBRNNamedObject*>& known) const
    {
        // Compares pointers, not IDs or names, so a copy counts as new however much it resembles
        // its original. Given {a, b} after pasting A, the list holds the one copy.
        QList<TBRNNamedObject*> list;
        for (TBRNNamedObject* o : ofKind(kind))
            if (!known.contains(o))
                list << o;
        return list;
    }
    // Clears the entire undo list after adding, not just the added action, so it belongs before
    // the first command whose count a test looks at.
    TBRNNamedObject* addOfClass(TBRNNamedObjectClass cls, int x, int y)
    {
        TBRNNamedObject* o = project->AddNewObject(cls, main, x, y);
        host.Undo.Clear();
        return o;
    }

    TObjectCommands commands{host};
    TBRNEntity* a = nullptr;
    TBRNEntity* b = nullptr;
};

// Checks the two questions asked of a clipboard text: does it begin with the header, and what
// object text follows. The header has to stand at the very start and match in case; a leading
// blank or lower case letters make the text foreign, and foreign text yields an empty object text.
TEST(ClipboardText, HeaderIsComparedExactlyAndTheObjectsStartAtTheFirstTag)
{
    const QString header = ClipboardHeaderText();
    // The row with VERSION:139 also has 40 characters, so it is turned down for what it says and
    // not for its length.
    EXPECT_EQ(header.size(), 40);
    // In the first row the line break between header and first tag is dropped while the one at the
    // end stays. The row with only header and line break tells the two results apart: it is
    // recognised, yet has no objects.
    const struct {
        QString clipboard;
        bool has;
        QString objects;
    } cases[] = {
        {header + QStringLiteral("\r\n<ENT><ID>1</ID></ENT>\r\n"), true, QStringLiteral("<ENT><ID>1</ID></ENT>\r\n")},
        {header.toLower() + QStringLiteral("<ENT></ENT>"), false, QString()},
        {QStringLiteral("  ") + header + QStringLiteral("<ENT></ENT>"), false, QString()},
        {QStringLiteral("***TARVIK CLIPBOARD FORMATVERSION:139***<ENT></ENT>"), false, QString()},
        {header + QStringLiteral("\r\n"), true, QString()},
        {QString(), false, QString()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HasClipboardObjects(c.clipboard), c.has) << c.clipboard.toStdString();
        EXPECT_EQ(GetClipboardObjectsText(c.clipboard), c.objects) << c.clipboard.toStdString();
    }
}

TEST_F(ClipboardAndFormatTest, CopyWithNothingSelectedIsTheHeaderAndALineBreakAndPastesNothing)
{
    main->Selection.Clear();
    // With nullptr as the object the copy takes the selection; the group box test passes a control
    // instead and does not set a selection.
    const QString buffer = CopyObjectsToText(*project, main, nullptr);
    EXPECT_EQ(ClipboardTextOf(buffer), ClipboardHeaderText() + QStringLiteral("\r\n"));
    const QString before = text();
    EXPECT_FALSE(PasteObjectsText(*project, &host.Undo, GetClipboardObjectsText(ClipboardTextOf(buffer))));
    EXPECT_EQ(host.Undo.Count(), 0);
    EXPECT_EQ(text(), before);
}

TEST_F(ClipboardAndFormatTest, PastingAnEntityAddsACopyAtItsPlaceAndUndoTakesItBack)
{
    select({a});
    const QString clip = ClipboardTextOf(CopyObjectsToText(*project, main, nullptr));
    const QString before = text();
    ASSERT_TRUE(PasteObjectsText(*project, &host.Undo, GetClipboardObjectsText(clip)));
    EXPECT_EQ(newestCaption(), QStringLiteral("paste objects"));
    EXPECT_EQ(host.Undo.Count(), 1);
    const QList<TBRNNamedObject*> added = newOfKind(okEntity, {a, b});
    ASSERT_EQ(added.size(), 1);
    TBRNNamedObject* copy = added.first();
    EXPECT_NE(copy->ID, a->ID);
    EXPECT_NE(copy->GetName(), a->GetName());
    EXPECT_TRUE(copy->GetName().startsWith(QStringLiteral("A")));
    ASSERT_NE(control(copy), nullptr);
    // A pasted entity lies exactly on its original. Group boxes are shifted by 10 and duplicates
    // by DuplicateOffset, as other tests here show.
    EXPECT_EQ(control(copy)->Left, control(a)->Left);
    EXPECT_EQ(control(copy)->Top, control(a)->Top);
    // A was selected for the copy; a count of 1 together with the copy being in it proves that the
    // paste moved the selection over.
    EXPECT_EQ(main->Selection.Count(), 1);
    EXPECT_TRUE(main->Selection.Contains(control(copy)));
    undo();
    // Compared inside EXPECT_TRUE so that a failure prints the difference from TextDiff and not
    // two whole project texts.
    EXPECT_TRUE(text() == before) << testsupport::TextDiff(before, text());
}

// Pastes a relationship twice, with both its tables and with only one, to pin down which tables
// its ends point to. The first paste has to be undone before the second, as newOfKind and the text
// comparison start from the original project.
TEST_F(ClipboardAndFormatTest, ARelatedPairPastesJoinedALoneRelationshipKeepsItsEnds)
{
    const QList<TBRNNamedObject*> rels = ofKind(okRelationship);
    ASSERT_EQ(rels.size(), 1);
    TBRNNamedObject* rel = rels.first();
    // The pair with its relationship: the new relationship joins the new tables.
    select({a, b});
    // Only the two tables are selected; the relationship comes along because both its ends are in
    // the selection.
    QString clip = ClipboardTextOf(CopyObjectsToText(*project, main, nullptr));
    QString before = text();
    ASSERT_TRUE(PasteObjectsText(*project, &host.Undo, GetClipboardObjectsText(clip)));
    QList<TBRNNamedObject*> entities = newOfKind(okEntity, {a, b});
    QList<TBRNNamedObject*> now = newOfKind(okRelationship, {rel});
    ASSERT_EQ(entities.size(), 2);
    ASSERT_EQ(now.size(), 1);
    QString parentID, childID;
    ASSERT_TRUE(now.first()->GetConnectionEnds(parentID, childID));
    TBRNNamedObject* parent = project->DataDictionary->FindByID(parentID);
    TBRNNamedObject* child = project->DataDictionary->FindByID(childID);
    ASSERT_TRUE(parent && child);
    EXPECT_TRUE(entities.contains(parent) && entities.contains(child));
    // Both ends being new is not enough: the names show that parent and child were not swapped.
    EXPECT_TRUE(parent->GetName().startsWith(QLatin1Char('A'))) << parent->GetName().toStdString();
    EXPECT_TRUE(child->GetName().startsWith(QLatin1Char('B'))) << child->GetName().toStdString();
    // Only the last pasted control stays selected.
    EXPECT_EQ(main->Selection.Count(), 1);
    undo();
    EXPECT_TRUE(text() == before) << testsupport::TextDiff(before, text());

    // A and the relationship only: the pasted relationship keeps A and B.
    main->Selection.Clear();
    main->SelectObject(control(a), false);
    main->SelectObject(main->FindObjectByID(rel->ID), false);
    clip = ClipboardTextOf(CopyObjectsToText(*project, main, nullptr));
    before = text();
    ASSERT_TRUE(PasteObjectsText(*project, &host.Undo, GetClipboardObjectsText(clip)));
    now = newOfKind(okRelationship, {rel});
    ASSERT_EQ(now.size(), 1);
    ASSERT_TRUE(now.first()->GetConnectionEnds(parentID, childID));
    // A copy of A was pasted as well, yet the parent is the original A. With B not in the text the
    // relationship is not rewired to the new table; it keeps both old ends.
    EXPECT_EQ(parentID, a->ID);
    EXPECT_EQ(childID, b->ID);
    undo();
    EXPECT_TRUE(text() == before) << testsupport::TextDiff(before, text());
}

// Duplicating the related pair gives two tables and no second relationship, unlike pasting the
// same selection.
TEST_F(ClipboardAndFormatTest, DuplicateBringsNoRelationshipAndIsOneAction)
{
    select({a, b});
    const QString before = text();
    DuplicateObjectsText(*project, &host.Undo, CopyObjectsToText(*project, main, nullptr));
    EXPECT_EQ(ofKind(okEntity).size(), 4);
    EXPECT_EQ(ofKind(okRelationship).size(), 1);
    // The copies lie off their originals.
    const QList<TBRNNamedObject*> copies = newOfKind(okEntity, {a, b});
    ASSERT_EQ(copies.size(), 2);
    for (TBRNNamedObject* copy : copies) {
        ASSERT_NE(control(copy), nullptr);
        // Finds the original by the start of the copy's name. This works because neither A nor B
        // begins with the other; a further table named AB would be matched to A.
        const TDGControl* original = control(copy->GetName().startsWith(a->GetName()) ? a : b);
        EXPECT_EQ(control(copy)->Left, original->Left + DuplicateOffset);
        EXPECT_EQ(control(copy)->Top, original->Top + DuplicateOffset);
    }
    EXPECT_EQ(newestCaption(), QStringLiteral("duplicate object(s)"));
    EXPECT_EQ(host.Undo.Count(), 1);
    undo();
    EXPECT_TRUE(text() == before) << testsupport::TextDiff(before, text());
}

TEST_F(ClipboardAndFormatTest, AGroupBoxLandsTenRightAndTenDown)
{
    TBRNNamedObject* box = addOfClass(ClassOf<TBRNGroupbox>(), 100, 300);
    ASSERT_NE(control(box), nullptr);
    // Read into variables before the paste, from the control and not from the 100 and 300 asked
    // for, so the test holds wherever the box was really put.
    const int left = control(box)->Left;
    const int top = control(box)->Top;
    const QString clip = ClipboardTextOf(CopyObjectsToText(*project, main, control(box)));
    ASSERT_TRUE(PasteObjectsText(*project, &host.Undo, GetClipboardObjectsText(clip)));
    const QList<TBRNNamedObject*> added = newOfKind(okGroupbox, {box});
    ASSERT_EQ(added.size(), 1);
    TBRNNamedObject* copy = added.first();
    ASSERT_NE(control(copy), nullptr);
    EXPECT_EQ(control(copy)->Left, left + 10);
    EXPECT_EQ(control(copy)->Top, top + 10);
}

TEST_F(ClipboardAndFormatTest, UntrustedTextChangesNothingAndDanglingConnectionsAreLeftOut)
{
    select({a, b});
    const QString good = GetClipboardObjectsText(ClipboardTextOf(CopyObjectsToText(*project, main, nullptr)));
    const QString before = text();
    // A relationship whose ends are in no project here: left out, the
    // tables come.
    const QList<TBRNNamedObject*> rels = ofKind(okRelationship);
    const QString relElement = rels.first()->WriteElement();
    // A real relationship element serves as the base, so that nothing but its two end IDs is
    // wrong.
    QString foreign = relElement;
    foreign.replace(a->ID, QStringLiteral("{NOT-HERE-1}")).replace(b->ID, QStringLiteral("{NOT-HERE-2}"));
    // Guards the test itself: had the IDs not occurred in the element, the paste below would run
    // with valid ends and prove nothing about foreign ones.
    ASSERT_NE(foreign, relElement);
    ASSERT_TRUE(PasteObjectsText(*project, &host.Undo, foreign));
    EXPECT_EQ(ofKind(okRelationship).size(), 1);
    EXPECT_EQ(main->ConnectorCount(), 1);
    undo();
    EXPECT_TRUE(text() == before) << testsupport::TextDiff(before, text());

    // A text whose element a reader rejects: nothing stays, nothing is
    // recorded, the reader's message comes.
    const int actions = host.Undo.Count();
    // (the table before the stray element is read first, then taken back)
    const QString broken = QStringLiteral("<ENTITIES>") + a->WriteElement() +
                           QStringLiteral("<STRAY>x</STRAY></ENTITIES>");
    EXPECT_FALSE(good.isEmpty());
    EXPECT_THROW(PasteObjectsText(*project, &host.Undo, broken), std::exception);
    EXPECT_EQ(host.Undo.Count(), actions);
    EXPECT_TRUE(text() == before) << testsupport::TextDiff(before, text());
}

TEST_F(ClipboardAndFormatTest, EveryFormatCommandIsOneActionThatUndoTakesBackByteForByte)
{
    TBRNNamedObject* area = addOfClass(ClassOf<TBRNTextArea>(), 60, 300);
    TBRNNamedObject* box = addOfClass(ClassOf<TBRNGroupbox>(), 300, 300);
    TFont font;
    font.Name = QStringLiteral("Liberation Sans");
    font.Size = 14;
    // Names the object to format, so no row of the table depends on the selection.
    const auto on = [&](TDGObject* o) { return TFormatTarget{main, o, &host.Undo}; };
    // Both lambdas look the control up when they run, not when the table is built. changed is
    // nullptr in the rows for size and straightening, where only the recorded action and its undo
    // are checked. Toggle rows depend on the start value: auto size starts on, so its check wants
    // it off; transparency and word wrap start off.
    const struct {
        const char* caption;
        std::function<void()> run;
        std::function<bool()> changed;
    } cases[] = {
        {"change color", [&] { FormatFillColor(on(control(a)), 0x00FF00); },
         [&] { return control(a)->Brush.Color == 0x00FF00; }},
        {"change line color", [&] { FormatLineColor(on(connector()), 0x0000FF); },
         [&] { return connector()->Pen.Color == 0x0000FF; }},
        {"change line style", [&] { FormatLineStyle(on(control(area)), 2); },
         [&] { return control(area)->Pen.Style == psDot; }},
        {"change line width", [&] { FormatLineWidth(on(control(box)), 3); },
         [&] { return control(box)->Pen.Width == 3; }},
        {"change font", [&] { FormatFont(on(control(area)), font); },
         [&] { return control(area)->Font.Size == 14; }},
        {"change transparency", [&] { FormatToggleTransparency(on(control(area))); },
         [&] { return control(area)->IsTransparent(); }},
        {"change auto size", [&] { FormatToggleAutoSize(on(control(area))); },
         [&] { return !control(area)->AutoSize; }},
        {"change padding", [&] { FormatPadding(on(control(area)), 10); },
         [&] { return static_cast<TDGTextAreaControl*>(control(area))->Padding == 10; }},
        {"change rounding", [&] { FormatRounded(on(control(box)), 15); },
         [&] { return control(box)->Rounded == 15; }},
        {"change word wrap", [&] { FormatToggleWordWrap(on(control(area))); },
         [&] { return static_cast<TDGTextAreaControl*>(control(area))->WordWrap; }},
        {"change alignment", [&] { FormatTextAlignment(on(control(area)), 0); },
         [&] { return static_cast<TDGTextAreaControl*>(control(area))->Alignment == 0; }},
        {"change alignment", [&] { FormatGroupBoxAlignment(on(control(box)), 1, 2); },
         [&] {
             auto* g = static_cast<TDGGroupBoxControl*>(control(box));
             return g->AlignmentType == 1 && g->Alignment == 2;
         }},
        {"change order", [&] { FormatZOrder(on(control(a)), true); },
         [&] { return main->GetControl(main->ControlCount() - 1) == control(a); }},
        {"change size", [&] { FormatRecalculateSize(on(control(a))); }, nullptr},
        {"change line routing", [&] { FormatRouting(on(connector()), 2); },
         [&] { return connector()->Routing == 2; }},
        {"change relationship visibility", [&] { FormatHideRelationship(on(connector())); },
         [&] { return connector()->Hidden; }},
        {"straighten line", [&] { FormatStraighten(on(connector())); }, nullptr},
        {"straighten all", [&] { FormatStraightenAll(main, &host.Undo); }, nullptr},
    };
    // The rows share one project. Each is undone before the next, so a row that left something
    // behind shows up in its own text comparison and not first in a later row.
    for (const auto& c : cases) {
        const QString before = text();
        const int count = host.Undo.Count();
        c.run();
        EXPECT_EQ(host.Undo.Count(), count + 1) << c.caption;
        EXPECT_EQ(newestCaption(), QLatin1String(c.caption));
        if (c.changed)
            EXPECT_TRUE(c.changed()) << c.caption;
        undo();
        EXPECT_TRUE(text() == before) << c.caption << "\n" << testsupport::TextDiff(before, text());
    }
}

TEST_F(ClipboardAndFormatTest, FormatOnTheSelectionTakesConnectorsBetweenSelectedControlsAndSkipsTheRest)
{
    select({a, b});
    const QString before = text();
    FormatLineColor(TFormatTarget{main, nullptr, &host.Undo}, 0x123456);
    EXPECT_EQ(control(a)->Pen.Color, 0x123456);
    // Only the tables were selected; the connector is coloured since both its ends are.
    EXPECT_EQ(connector()->Pen.Color, 0x123456);
    undo();
    EXPECT_TRUE(text() == before) << testsupport::TextDiff(before, text());
    // A command that applies to none of the selection records nothing.
    const int count = host.Undo.Count();
    // Padding applies neither to the tables nor to their connector, and the command then has to
    // skip recording rather than add an empty action.
    FormatPadding(TFormatTarget{main, nullptr, &host.Undo}, 5);
    EXPECT_EQ(host.Undo.Count(), count);
}

TEST(PopupItems, ItemsShownAndCheckedByObject)
{
    using K = TPopupObjectKind;
    const auto input = [](K kind, auto&& fill) {
        TPopupItemsInput in;
        in.Kind = kind;
        fill(in);
        return in;
    };
    // shown and hidden are samples that need not cover the menu, whereas checked is the complete
    // set: an empty list there means that nothing may be checked.
    const struct {
        const char* what;
        TPopupItemsInput in;
        QStringList shown;
        QStringList hidden;
        QStringList checked;
    } cases[] = {
        {"entity with triggers, sized by hand",
         input(K::Entity, [](TPopupItemsInput& i) { i.TriggersEnabled = true; }),
         {"puPropertiesClick", "puAttributesClick", "puTriggersClick", "puIndexesClick", "puCopyClick",
          "puCopyAttributesClick", "puTableSQL", "puFormat", "puRecalculateSizeClick", "puSelect", "puHighlight",
          "puRelatedObjects", "puInDiagrams", "puLevel"},
         {"puEditTextClick", "puAutoSizeClick", "puLineStyle", "puStraightenClick", "puFontClick"},
         {}},
        {"entity without triggers that sizes itself",
         input(K::Entity, [](TPopupItemsInput& i) { i.SizesItself = true; }), {"puAttributesClick"},
         {"puTriggersClick", "puRecalculateSizeClick"}, {}},
        {"text area",
         input(K::TextArea,
               [](TPopupItemsInput& i) {
                   // Some check marks carry the value and others a position in the menu. Line
                   // width 3 checks puLineWidthClick_3 and line style 2 checks puDotClick, but
                   // padding 10 checks puPaddingClick_6 and rounding 25 checks puRoundedClick_9,
                   // so the suffix cannot be taken for the value.
                   i.AutoSize = i.Transparent = i.WordWrap = true;
                   i.Alignment = 1;
                   i.LineWidth = 3;
                   i.LineStyle = 2;
                   i.Padding = 10;
                   i.Rounded = 25;
               }),
         {"puEditTextClick", "puWordWrapClick", "puPadding", "puRounded", "puAlignment", "puCopyClick",
          "puCopyAsImageClick", "puDeleteClick", "puDuplicateClick", "puAutoSizeClick", "puColorClick",
          "puLineColorClick", "puLineStyle", "puLineWidth", "puFontClick", "puTransparencyClick", "puLevel"},
         {"puPropertiesClick", "puGroupBoxAlignment", "puRelatedObjects"},
         {"puAutoSizeClick", "puTransparencyClick", "puWordWrapClick", "puRightClick", "puLineWidthClick_3",
          "puDotClick", "puPaddingClick_6", "puRoundedClick_9"}},
        {"group box", input(K::GroupBox, [](TPopupItemsInput& i) { i.LineWidth = 0; }),
         {"puEditTextClick", "puCopyClick", "puGroupBoxAlignment", "puLineStyle", "puLineWidth", "puFontClick",
          "puLevel"},
         {"puAlignment", "puAutoSizeClick", "puTransparencyClick", "puPadding", "puRounded"},
         {"puLineWidthClick_0", "puSolidClick"}},
        {"stamp", input(K::Stamp, [](TPopupItemsInput& i) { i.AutoSize = true; }),
         {"puPropertiesClick", "puAutoSizeClick", "puTransparencyClick", "puLevel"},
         {"puEditTextClick", "puAlignment", "puWordWrapClick"}, {"puAutoSizeClick"}},
        {"subcategory", input(K::SubCategory, [](TPopupItemsInput&) {}),
         {"puPropertiesClick", "puDeleteClick", "puFormat", "puLineColorClick", "puLevel"},
         {"puCopyClick", "puColorClick", "puDuplicateClick", "puHideRelationshipClick", "puRouting"}, {}},
        {"connector", input(K::Connector, [](TPopupItemsInput& i) { i.Routing = 1; }),
         {"puPropertiesClick", "puDeleteClick", "puLineColorClick", "puHideRelationshipClick", "puStraightenClick",
          "puRouting", "puRelatedObjects"},
         {"puLevel", "puInDiagrams", "puCopyClick", "puColorClick"}, {"puRoutingClick_1"}},
        {"connector of a table to itself", input(K::Connector, [](TPopupItemsInput& i) { i.SameEnds = true; }),
         {"puHideRelationshipClick", "puRelatedObjects"}, {"puStraightenClick", "puRouting"}, {}},
        {"empty space", input(K::None, [](TPopupItemsInput&) {}), {}, {"puPropertiesClick", "puFormat"}, {}},
    };
    for (const auto& c : cases) {
        const TPopupItems items = ComputePopupItems(c.in);
        for (const QString& name : c.shown)
            EXPECT_TRUE(items.Visible.contains(name)) << c.what << ": " << name.toStdString();
        for (const QString& name : c.hidden)
            EXPECT_FALSE(items.Visible.contains(name)) << c.what << ": " << name.toStdString();
        // Compared as sets, so order is free but one extra check mark fails the row.
        EXPECT_EQ(QSet<QString>(c.checked.begin(), c.checked.end()), items.Checked) << c.what;
    }
}
