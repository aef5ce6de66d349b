/*
 * Drives the settings inspector with calls and with mouse and key events, then checks which rows
 * it lists, what it stores and where it draws. Options are declared first and become rows when
 * ShowItems runs; each test starts with a new inspector filled this way. The fixture's handlers
 * collect the names of changed settings and the error messages in two lists. Rows are looked up by
 * their text, since filtering and collapsing shift the indexes. A value can be read by row or by
 * setting name, and the two may differ for an empty boolean.
 */
#include <gtest/gtest.h>

#include "foundation/BRNException.h"
#include "tests/ui/UiShots.h"
#include "ui/zSettingsListInspector.h"

#include <QScreen>
#include <QTest>

namespace {

// Gives the listed rows from top to bottom. The text of an option row is its setting name, not its
// caption; a category row shows its caption.
QStringList insp_rows(const QListWidget& list)
{
    QStringList rows;
    for (int i = 0; i < list.count(); ++i)
        rows.append(list.item(i)->text());
    return rows;
}

// The options of a generation page, declared in code.
void insp_declare(TBRNSettingsListInspector& insp)
{
    // The last number is the kind of row: 0 starts a category, 1 is a text value and 2 a boolean.
    // Options belong to the category declared before them, so the order of these calls matters.
    insp.AddItem("Tables", "", "", 0);
    insp.AddItem("Create tables", "CreateTables", "1", 2);
    insp.AddItem("Drop tables first", "DropTables", "", 2);
    insp.AddItem("Quote names", "QuoteNames", "Always", 1, TCustomInspector::bkDropDown, "Never,Always,When needed");
    insp.AddItem("Indent", "Indent", "4", 1, TCustomInspector::bkUpDown);
    insp.AddItem("Comments", "", "", 0);
    insp.AddItem("Comment prefix", "CommentPrefix", "--", 1);
    insp.AddItem("Empty", "", "", 0); // a category without options is never listed
    insp.AddItem("Colours", "", "", 0);
    insp.AddItem("Key colour", "KeyColour", "clRed", 1, TCustomInspector::bkDialog, "",
                 TBRNSettingsListInspector::dkColour);
}

class InspectorFixture : public ::testing::Test {
protected:
    // The handlers are connected before ShowItems, so a change reported while the rows are being
    // listed would be caught. The window has to be active for the key tests, because the editors
    // need the focus.
    void SetUp() override
    {
        insp.resize(320, 260);
        insp.SetCheckBoxes(true);
        insp.SetSplitter(150);
        insp_declare(insp);
        insp.OnValueChange = [this](TBRNSettingsListInspector*, const QString& name) { changes.append(name); };
        insp.OnError = [this](const QString& message) { errors.append(message); };
        insp.show();
        insp.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&insp));
        insp.ShowItems();
    }
    // Compares the whole text with case and gives -1 for a row that is filtered out or collapsed.
    int rowOf(const QString& text) const { return int(insp_rows(insp).indexOf(text)); }
    TBRNSettingsListInspector insp;
    QStringList changes;
    QStringList errors;
};

TEST_F(InspectorFixture, CategoriesAndFilter)
{
    EXPECT_EQ(insp_rows(insp), QStringList({"Tables", "CreateTables", "DropTables", "QuoteNames", "Indent", "Comments",
                                            "CommentPrefix", "Colours", "KeyColour"}));
    EXPECT_EQ(insp.GetName(1), QStringLiteral("Create tables"));
    EXPECT_EQ(insp.GetLevel(1), 1);
    EXPECT_EQ(insp.GetExpandState(0), TCustomInspector::esExpanded);
    EXPECT_TRUE(changes.isEmpty());

    // Takes effect at the next ShowItems. Comments loses its only option and disappears with it,
    // so three of the nine rows go.
    insp.OnFilterItem = [](TBRNSettingsListInspector*, const QString& name, bool& accept) {
        accept = name != "CommentPrefix" && name != "Indent";
    };
    insp.ShowItems();
    EXPECT_EQ(insp_rows(insp), QStringList({"Tables", "CreateTables", "DropTables", "QuoteNames", "Colours", "KeyColour"}));
    insp.Toggle(0); // collapse
    EXPECT_EQ(insp_rows(insp), QStringList({"Tables", "Colours", "KeyColour"}));
    EXPECT_EQ(insp.GetExpandState(0), TCustomInspector::esCollapsed);
    insp.OnFilterItem = {};
    // Expanding asks the filter again, and with the filter removed "Indent" is back without
    // another ShowItems.
    insp.Toggle(0); // the filter of this moment
    EXPECT_EQ(insp_rows(insp).mid(0, 5), QStringList({"Tables", "CreateTables", "DropTables", "QuoteNames", "Indent"}));

    // Two headers with the same caption list the options of the first.
    insp.AddItem("tables", "", "", 0);
    // Belongs to the second "tables" header. Captions are matched without case, so that header
    // lists the options of the first again and this one stays out.
    insp.AddItem("Never shown", "Hidden", "", 1);
    insp.ShowItems();
    EXPECT_EQ(insp_rows(insp).count(QStringLiteral("CreateTables")), 2);
    EXPECT_EQ(insp_rows(insp).count(QStringLiteral("Hidden")), 0);
}

TEST_F(InspectorFixture, BooleansReadBackBySettingName)
{
    EXPECT_EQ(insp.GetValue(QStringLiteral("droptables")), QString());
    // Read by row, an empty boolean shows as "False"; read by name above, it gives the empty text
    // that is stored.
    EXPECT_EQ(insp.GetValue(rowOf("DropTables")), QStringLiteral("False"));
    insp.SelectRow(rowOf("DropTables"));
    ASSERT_TRUE(insp.CheckBox()->isVisible());
    EXPECT_FALSE(insp.Edit()->isVisible());
    insp.CheckBox()->click();
    EXPECT_EQ(insp.GetValue(QStringLiteral("DropTables")), QStringLiteral("1"));
    insp.CheckBox()->click();
    EXPECT_EQ(insp.GetValue(QStringLiteral("DropTables")), QStringLiteral("0"));
    EXPECT_EQ(changes, QStringList({"DropTables", "DropTables"}));
    // One click on the check box of another row selects the row and ticks it.
    insp.SelectRow(rowOf("Indent"));
    const QRect create = insp.visualItemRect(insp.item(rowOf("CreateTables")));
    // Eight pixels right of the splitter is on the check box. CreateTables starts as "1", so a
    // single toggle gives "0".
    QTest::mouseClick(insp.viewport(), Qt::LeftButton, {}, QPoint(insp.Splitter() + 8, create.center().y()));
    EXPECT_EQ(insp.CurrentRow(), rowOf("CreateTables"));
    EXPECT_EQ(insp.GetValue(QStringLiteral("CreateTables")), QStringLiteral("0"));
    changes.clear();
    // From empty straight to "0": no change event.
    insp.AddItem("Extra", "", "", 0);
    insp.AddItem("Flag", "Flag", "", 2);
    insp.ShowItems();
    // The word is stored in its short form "0". Empty and "0" both mean off, so nothing is
    // reported.
    insp.SetValue(rowOf("Flag"), QStringLiteral("false"));
    EXPECT_EQ(insp.GetValue(QStringLiteral("Flag")), QStringLiteral("0"));
    EXPECT_TRUE(changes.isEmpty());
    // An unknown name gives an empty text, the same as an option without a value.
    EXPECT_EQ(insp.GetValue(QStringLiteral("NoSuchSetting")), QString());
}

TEST_F(InspectorFixture, TextAppliesOnEnterOrLeavingAndRevertsOnEscape)
{
    const int prefix = rowOf("CommentPrefix");
    insp.SelectRow(prefix);
    ASSERT_TRUE(insp.Edit()->isVisible());
    insp.Edit()->setFocus();
    QTest::keyClicks(insp.Edit(), QStringLiteral("//"));
    EXPECT_EQ(insp.GetValue(QStringLiteral("CommentPrefix")), QStringLiteral("--")); // nothing stored yet
    QTest::keyClick(insp.Edit(), Qt::Key_Escape);
    EXPECT_EQ(insp.Edit()->text(), QStringLiteral("--"));
    // The result is "#" and not "--#": after Escape the next typing replaces the whole text. The
    // same holds after Return, where "REM" replaces "#".
    QTest::keyClicks(insp.Edit(), QStringLiteral("#"));
    QTest::keyClick(insp.Edit(), Qt::Key_Return);
    EXPECT_EQ(insp.GetValue(QStringLiteral("CommentPrefix")), QStringLiteral("#"));
    QTest::keyClicks(insp.Edit(), QStringLiteral("REM"));
    QTest::keyClick(insp.Edit(), Qt::Key_Up); // leaving the row applies
    EXPECT_EQ(insp.GetValue(QStringLiteral("CommentPrefix")), QStringLiteral("REM"));
    EXPECT_EQ(insp.CurrentRow(), prefix - 1);
    // One entry for Return and one for leaving the row; the text dropped with Escape reported
    // nothing.
    EXPECT_EQ(changes, QStringList({"CommentPrefix", "CommentPrefix"}));
}

TEST_F(InspectorFixture, InvalidValueKeepsTheRow)
{
    const int quote = rowOf("QuoteNames");
    insp.SelectRow(quote);
    insp.Edit()->setFocus();
    insp.Edit()->selectAll();
    QTest::keyClicks(insp.Edit(), QStringLiteral("Sometimes"));
    QTest::keyClick(insp.Edit(), Qt::Key_Down);
    EXPECT_EQ(errors, QStringList({"Invalid value."}));
    EXPECT_EQ(insp.CurrentRow(), quote); // the user stays to correct it
    // The inspector's own current row and that of the list widget below it must agree, or the
    // editor would belong to another row than the one highlighted.
    EXPECT_EQ(insp.currentRow(), quote);
    EXPECT_EQ(insp.GetValue(QStringLiteral("QuoteNames")), QStringLiteral("Always"));
    EXPECT_EQ(insp.Edit()->text(), QStringLiteral("Sometimes"));
    // Selecting in code passes the refusal on to the caller.
    EXPECT_THROW(insp.SelectRow(0), EBRNException);
    EXPECT_EQ(insp.currentRow(), quote);
    insp.Edit()->selectAll();
    QTest::keyClicks(insp.Edit(), QStringLiteral("when NEEDED"));
    QTest::keyClick(insp.Edit(), Qt::Key_Down);
    // The choice is recognised without regard to case but stored as typed.
    EXPECT_EQ(insp.GetValue(QStringLiteral("QuoteNames")), QStringLiteral("when NEEDED"));
    EXPECT_EQ(insp.CurrentRow(), quote + 1);
}

TEST_F(InspectorFixture, PopupSizingAndChoice)
{
    insp.SelectRow(rowOf("QuoteNames"));
    insp.DropDown();
    ASSERT_TRUE(insp.Popup()->isVisible());
    // Three choices of one row height each, plus 2 pixels.
    EXPECT_EQ(insp.Popup()->height(), insp.RowHeight() * 3 + 2);
    EXPECT_GE(insp.Popup()->width(), insp.viewport()->width() - insp.Splitter());
    EXPECT_EQ(insp.Popup()->currentItem()->text(), QStringLiteral("Always"));
    // The list opens on the current "Always", so one step down reaches "When needed".
    QTest::keyClick(insp.Popup(), Qt::Key_Down);
    QTest::keyClick(insp.Popup(), Qt::Key_Return);
    EXPECT_FALSE(insp.Popup()->isVisible());
    EXPECT_EQ(insp.GetValue(QStringLiteral("QuoteNames")), QStringLiteral("When needed"));

    // Entry counts: at least 1, at most 8 rows high, a scroll bar beyond.
    const int h = insp.RowHeight();
    EXPECT_EQ(insp.PopupGeometry(0, 10).height(), h + 2);
    EXPECT_EQ(insp.PopupGeometry(20, 10).height(), 8 * h + 2);
    const QRect wide = insp.PopupGeometry(3, 400);
    // A text width of 400 plus 6 pixels. The extra width goes to the left, as the right edge stays
    // on that of the viewport.
    EXPECT_EQ(wide.width(), 406);
    EXPECT_EQ(wide.right(), insp.viewport()->mapToGlobal(QPoint(insp.viewport()->width(), 0)).x() - 1);
    // Near the bottom of the screen the popup opens above the row.
    const QRect screen = insp.screen()->geometry();
    // Leaves about 60 pixels below the top of the window, too few for eight rows.
    insp.move(insp.x(), screen.bottom() - 60);
    const QRect below = insp.PopupGeometry(8, 10);
    const QRect row = insp.visualItemRect(insp.currentItem());
    const int rowBottom = insp.viewport()->mapToGlobal(QPoint(0, row.bottom() + 1 - 2)).y();
    // The sum goes from the lower edge of the row up by one row height and then by the height of
    // the popup, so the popup ends where the row begins.
    EXPECT_EQ(below.top(), rowBottom + 2 - h - below.height());
}

TEST_F(InspectorFixture, UpDownDialogAndNextValue)
{
    const int indent = rowOf("Indent");
    insp.SelectRow(indent);
    ASSERT_TRUE(insp.Button()->isVisible());
    const int side = insp.visualItemRect(insp.currentItem()).height() - 1;
    EXPECT_EQ(insp.Button()->size(), QSize(side, side));
    // Changes the text in the editor, 4 + 3 = 7; the stored value follows on Return.
    insp.IncrementValue(indent, 3);
    EXPECT_EQ(insp.Edit()->text(), QStringLiteral("7"));
    EXPECT_EQ(insp.GetValue(QStringLiteral("Indent")), QStringLiteral("4"));
    QTest::keyClick(insp.Edit(), Qt::Key_Return);
    EXPECT_EQ(insp.GetValue(QStringLiteral("Indent")), QStringLiteral("7"));
    // A double click on an option without a next value leaves it as it is.
    QTest::mouseDClick(insp.Edit(), Qt::LeftButton);
    EXPECT_EQ(insp.GetValue(QStringLiteral("Indent")), QStringLiteral("7"));
    // Nor does a list option: no empty value, no "Invalid value.".
    insp.SelectRow(rowOf("QuoteNames"));
    QTest::mouseDClick(insp.Edit(), Qt::LeftButton);
    EXPECT_EQ(insp.GetValue(QStringLiteral("QuoteNames")), QStringLiteral("Always"));
    EXPECT_TRUE(errors.isEmpty());

    // Answers in place of the colour dialog; true means accepted. Pure blue is then stored by its
    // name.
    insp.PickColour = [](QColor& c) {
        c = QColor(0, 0, 255);
        return true;
    };
    insp.SelectRow(rowOf("KeyColour"));
    insp.Button()->click();
    EXPECT_EQ(insp.GetValue(QStringLiteral("KeyColour")), QStringLiteral("clBlue"));
}

TEST_F(InspectorFixture, SplitterAndPicture)
{
    insp.SetSplitter(10); // clamped to 32 differs from 150: stored as asked
    EXPECT_EQ(insp.Splitter(), 10);
    insp.SetSplitter(20); // compared clamped (32) with the current 10: stored as asked
    EXPECT_EQ(insp.Splitter(), 20);
    insp.SetSplitter(150);
    insp.SetSplitter(150); // unchanged
    EXPECT_EQ(insp.Splitter(), 150);
    insp.SetSplitter(150);
    const int y = insp.visualItemRect(insp.item(1)).center().y();
    // Presses exactly on the splitter at 150. The move to 5 would go past the limit.
    QTest::mousePress(insp.viewport(), Qt::LeftButton, {}, QPoint(150, y));
    QTest::mouseMove(insp.viewport(), QPoint(5, y));
    QTest::mouseRelease(insp.viewport(), Qt::LeftButton, {}, QPoint(5, y));
    EXPECT_EQ(insp.Splitter(), 32); // dragging clamps
    insp.SetSplitter(140);
    insp.SelectRow(rowOf("CommentPrefix"));
    const QImage img = uishots::Save(&insp, QStringLiteral("settings-inspector"));
    // Editors sit right of the splitter and inside the current row.
    const QRect row = insp.visualItemRect(insp.currentItem());
    // With the splitter at 140 the editor starts 2 pixels to its right and stays inside the lines
    // around the row.
    EXPECT_EQ(insp.Edit()->geometry(), QRect(QPoint(142, row.top() + 1), QPoint(row.right() - 1, row.bottom() - 2)));
    // The colour option shows a swatch.
    const QRect colourRow = insp.visualItemRect(insp.item(rowOf("KeyColour"))).translated(insp.viewport()->pos());
    // Lands inside the swatch, past the splitter and the margins. KeyColour is still "clRed",
    // which gives pure red.
    EXPECT_EQ(img.pixelColor(141 + 2 + 4 + insp.viewport()->x(), colourRow.center().y()), QColor(255, 0, 0));
}

} // namespace
