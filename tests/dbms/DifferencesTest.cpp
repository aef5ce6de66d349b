// The differences list: status texts, property access, counters, selection,
// look-up by object ID and the stored form of a detail line.
#include "dbms/BRNDifferences.h"

#include "foundation/TaggedText.h"

#include <gtest/gtest.h>

// Checks single differences, the list that holds them and the saved detail line against fixed
// expected values. The first test writes fields through property names and reads them back on
// lines that have no owning list. The second fills a list and then counts, selects and searches
// it, where the counters and the look-up after a direct ID change depend on explicit calls in the
// right order. The last one saves detail lines as tagged text and reads them back with ReadXMLTag.
TEST(DifferencesTest, StatusTextsAndPropertyAccess)
{
    const struct {
        const char* text;
        int status;
    } cases[] = {
        {"Left only", dsLeftOnly}, {"unchanged", dsUnchanged}, {"changed", dsChanged}, {"CHANGED", dsChanged},
        {"Right Only", dsRightOnly}, {"Modified", dsNone}, {"", dsNone}, {"Changed ", dsNone},
    };
    // The whole text has to match, without regard to case: CHANGED gives dsChanged, while Modified
    // and the text with a trailing space give dsNone.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TBRNDifference::StatusFromText(QString::fromUtf8(c.text)), c.status);
        TBRNDifference difference(nullptr);
        difference.SetPropertyValue(QStringLiteral("status"), QString::fromUtf8(c.text));
        EXPECT_EQ(difference.Status, c.status);
        // Reading gives the status's own name, not the text that was written, so an unknown text
        // comes back empty.
        EXPECT_EQ(difference.GetPropertyValue(QStringLiteral("Status")), DifferenceStatusName(c.status));
    }
    EXPECT_EQ(DifferenceStatusName(dsNone), QString());
    EXPECT_EQ(DifferenceStatusName(7), QString());

    TBRNDifference difference(nullptr);
    difference.LeftName = QStringLiteral("s1.a");
    difference.RightName = QStringLiteral("s2.a");
    difference.ObjectClassName = QStringLiteral("TBRNEntity");
    // Property names are found in any case: this one is written as DESCRIPTION and read below as
    // Description.
    difference.SetPropertyValue(QStringLiteral("DESCRIPTION"), QStringLiteral("Update in model"));
    difference.SetPropertyValue(QStringLiteral("Selected"), QStringLiteral("Yes"));
    difference.SetName(QStringLiteral("a"));
    EXPECT_EQ(difference.GetPropertyValue(QStringLiteral("leftname")), QStringLiteral("s1.a"));
    EXPECT_EQ(difference.GetPropertyValue(QStringLiteral("RightName")), QStringLiteral("s2.a"));
    EXPECT_EQ(difference.GetPropertyValue(QStringLiteral("ObjectClassName")), QStringLiteral("TBRNEntity"));
    EXPECT_EQ(difference.GetPropertyValue(QStringLiteral("Description")), QStringLiteral("Update in model"));
    EXPECT_EQ(difference.GetPropertyValue(QStringLiteral("Selected")), QStringLiteral("Yes"));
    EXPECT_EQ(difference.GetPropertyValue(QStringLiteral("ObjectName")), QStringLiteral("a"));

    difference.Status = dsUnchanged;
    // The access of Selected depends on the line's status: 1 while it is unchanged, 0 once it is
    // changed.
    EXPECT_EQ(difference.GetPropertyAccess(QStringLiteral("selected")), 1);
    difference.Status = dsChanged;
    EXPECT_EQ(difference.GetPropertyAccess(QStringLiteral("Selected")), 0);
    EXPECT_EQ(difference.GetPropertyAccess(QStringLiteral("Description")), 0);
}

TEST(DifferencesTest, CountersSelectionAndLookUp)
{
    TBRNDifferences list;
    TBRNDifference* unchanged = list.Add(QStringLiteral("id1"), dsUnchanged, true);
    TBRNDifference* changed = list.Add(QStringLiteral("id2"), dsChanged, false);
    list.Add(QStringLiteral("id3"), dsChanged, false)->ObjectKind = 15;
    changed->ObjectKind = 1;
    list.Add(QStringLiteral("id4"), dsRightOnly, false)->ObjectKind = 1;
    EXPECT_EQ(changed->Owner, &list);

    list.CountByStatus();
    EXPECT_EQ(list.UnchangedCount, 1);
    EXPECT_EQ(list.ChangedCount, 2);
    EXPECT_EQ(list.RightOnlyCount, 1);
    EXPECT_EQ(list.LeftOnlyCount, 0);

    // Item 3 is id4, which was counted as right only. Two lines are unchanged from here on, yet
    // UnchangedCount stays at 1 because CountByStatus is not called again.
    list.Item(3)->Status = dsUnchanged;
    list.SelectAllChanged();
    EXPECT_FALSE(unchanged->Selected);
    EXPECT_TRUE(changed->Selected);
    list.CountSelectedByStatus();
    EXPECT_EQ(list.SelectedChangedCount, 2);
    EXPECT_EQ(list.SelectedUnchangedCount, 0);
    EXPECT_EQ(list.SelectedLeftOnlyCount, 0);
    EXPECT_EQ(list.SelectedRightOnlyCount, 0);
    // The counters are as current as their last call.
    EXPECT_EQ(list.UnchangedCount, 1);

    QList<TBRNNamedObject*> collected;
    // Kind and status both have to fit: id3 is changed but of kind 15, and id4 is of kind 1 but no
    // longer changed, which leaves id2.
    list.CollectSelected(collected, 1, dsChanged);
    ASSERT_EQ(collected.size(), 1);
    EXPECT_EQ(collected.first(), changed);

    EXPECT_EQ(list.FindByObjectID(QStringLiteral("id2")), changed);
    // Unlike property names, IDs are compared with their case.
    EXPECT_EQ(list.FindByObjectID(QStringLiteral("ID2")), nullptr);
    EXPECT_EQ(list.FindByObjectID(QStringLiteral("")), nullptr);
    // The first of equal IDs; the index follows the list's changes.
    TBRNDifference* later = list.Add(QStringLiteral("id1"), dsChanged, true);
    EXPECT_EQ(list.FindByObjectID(QStringLiteral("id1")), unchanged);
    list.Delete(unchanged);
    EXPECT_EQ(list.FindByObjectID(QStringLiteral("id1")), later);
    // Written straight to the field, past the list. The old ID must stop matching at once; the new
    // one is looked up only after Touch().
    later->ObjectID = QStringLiteral("moved");
    EXPECT_EQ(list.FindByObjectID(QStringLiteral("id1")), nullptr);
    list.Touch();
    EXPECT_EQ(list.FindByObjectID(QStringLiteral("moved")), later);

    list.FreeAll();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.FindByObjectID(QStringLiteral("id2")), nullptr);
}

TEST(DifferencesTest, DetailLineSavedAsDiffItem)
{
    TBRNDiffDetailsItem item(dsLeftOnly);
    item.LeftString = QStringLiteral("a < b & \"c\"");
    const QString text = item.SaveToText();
    // Compared in full, since the order of the tags and the line breaks belong to the stored form.
    // RightString was never set and still gets its pair of tags.
    EXPECT_EQ(text, QStringLiteral("\r\n<DIFFITEM>\r\n<RIGHTSTRING></RIGHTSTRING>"
                                   "\r\n<LEFTSTRING>a &lt; b &amp; &quot;c&quot;</LEFTSTRING>"
                                   "\r\n<STATUS>Left only</STATUS>\r\n</DIFFITEM>"));
    // Read back as the detail grids read it.
    EXPECT_EQ(ReadXMLTag(QStringLiteral("LEFTSTRING"), text), item.LeftString);
    EXPECT_EQ(ReadXMLTag(QStringLiteral("STATUS"), text), QStringLiteral("Left only"));

    // Hostile texts: highlighting marks, line breaks, letters beyond Latin-1.
    TBRNDiffDetailsItem hostile(dsChanged);
    hostile.RightString = QStringLiteral("<BOLD>\u65e5\u672c</BOLD> x\r\ny");
    // The closing tag inside the value must come back as text. Its angle brackets are escaped on
    // saving, so it cannot end the item early.
    hostile.LeftString = QStringLiteral("Gr\u00fc\u00dfe </DIFFITEM>");
    const QString saved = hostile.SaveToText();
    EXPECT_EQ(ReadXMLTag(QStringLiteral("RIGHTSTRING"), saved), hostile.RightString);
    EXPECT_EQ(ReadXMLTag(QStringLiteral("LEFTSTRING"), saved), hostile.LeftString);
    EXPECT_EQ(ReadXMLTag(QStringLiteral("STATUS"), saved), QStringLiteral("Changed"));
}
