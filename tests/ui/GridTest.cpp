// The object grid and its in-place editors: moving with the keys, writing
// back only what changed, refused values, check boxes, read-only cells,
// sorting, row buttons and column widths.
#include "UiTestSupport.h"

#include "foundation/BRNException.h"
#include "foundation/gfx/Colors.h"
#include "foundation/gfx/QtGfx.h"
#include "ui/DialogRunner.h"
#include "ui/frmDialog.h"
#include "ui/zGrid.h"
#include "ui/zGridEditors.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QMap>
#include <QTest>

#include <limits>

namespace {

// A model object whose properties are a map; tests set access and count writes.
class GridRow : public TBRNNamedObject {
    TBRN_MODEL_CLASS(GridRow)
    explicit GridRow(TBRNPersistent* owner = nullptr) : TBRNNamedObject(owner) {}
    // Fills the map directly, not through SetPropertyValue, so the write log starts empty and a
    // negative count such as the -3 of "Beta" gets past the check that would refuse it.
    GridRow(const QString& name, int count, const QString& active) : TBRNNamedObject(nullptr)
    {
        values[QStringLiteral("NAME")] = name;
        values[QStringLiteral("COUNT")] = QString::number(count);
        values[QStringLiteral("ACTIVE")] = active;
    }
    // Keys must be upper case: the accessors fold the property name before the lookup, so a test
    // that fills the map under "Name" would put the value where GetPropertyValue cannot find it.
    QMap<QString, QString> values;
    // A property without an entry has access 0 and can be edited. The tests use 1 and 2, and the
    // grid must open no editor for either.
    QMap<QString, int> access;
    // Holds accepted writes in order as "NAME=value". Values a test puts straight into the map do
    // not show up here, so the log counts what the grid wrote.
    QStringList writes;
    QString GetPropertyValue(const QString& p) const override { return values.value(p.toUpper()); }
    // The check comes before the log and the store, so a refused value leaves both as they were.
    // Text that is no number gives 0 from toInt and is accepted: "-5" throws, "abc" does not.
    void SetPropertyValue(const QString& p, const QString& v) override
    {
        if (p.toUpper() == QLatin1String("COUNT") && v.toInt() < 0)
            throw EBRNException(QStringLiteral("A count cannot be negative."));
        writes << p.toUpper() + QLatin1Char('=') + v;
        values[p.toUpper()] = v;
    }
    int GetPropertyAccess(const QString& p) const override { return access.value(p.toUpper()); }
};

// Adds nothing but a class of its own, which gives the item class filter a descendant to tell
// apart from GridRow.
class SpecialRow : public GridRow {
    TBRN_MODEL_CLASS(SpecialRow)
    explicit SpecialRow(TBRNPersistent* owner = nullptr) : GridRow(owner) {}
};

// Must stay in the order of the AddColumn calls in GridFixture, because the values serve as column
// indexes. They also appear as numbers in the change log: cActive is 3, so a toggle in the first
// row reads "0:3:Yes->No".
enum Col { cName, cKind, cCount, cActive, cColor, cFont, cLabels, cMemo, cFixed };

// A shown window with a grid of nine columns and three rows, plus counters for what the grid
// reports. The helpers move the focus, send keys and let events run, so that a test can check the
// result directly after the call.
struct GridFixture {
    QWidget host;
    // A child of host, which deletes it.
    TBRNSortGrid* grid;
    // Keeps the rows in the order they were added. Sorting and the row buttons do not touch it, so
    // owned[0] is "Gamma" wherever that row is displayed.
    std::vector<std::unique_ptr<GridRow>> owned;
    // The grid works on this list itself: entries appended here appear after RefreshRows, and the
    // row buttons reorder it.
    QList<TBRNNamedObject*> list;
    int valueChanges = 0;
    QStringList changes;  // "row:column:old->new"

    // The handlers are connected after the rows are loaded, so the counters hold only what happens
    // once the fixture is ready.
    GridFixture()
    {
        host.resize(900, 260);
        grid = new TBRNSortGrid(&host);
        // The widths from here down add up to 840 pixels, which fits the 880 given to the grid
        // below. The mouse tests rely on the cells they click being in view.
        grid->AddColumn(QStringLiteral("Name"), QStringLiteral("NAME"), QString(), QString(), gckText, 110);
        grid->AddColumn(QStringLiteral("Kind"), QStringLiteral("KIND"), QString(), QStringLiteral("a,b,c"), gckList, 70);
        grid->AddColumn(QStringLiteral("Count"), QStringLiteral("COUNT"), QString(), QString(), gckInteger, 70);
        grid->AddColumn(QStringLiteral("Active"), QStringLiteral("ACTIVE"), QString(), QString(), gckCheckBox, 60);
        grid->AddColumn(QStringLiteral("Colour"), QStringLiteral("COLOR"), QString(), QString(), gckColor, 70);
        grid->AddColumn(QStringLiteral("Font"), QStringLiteral("FONT"), QString(), QString(), gckFont, 150);
        grid->AddColumn(QStringLiteral("Labels"), QStringLiteral("LABELS"), QString(), QStringLiteral("Sales,Stock,Web"),
                        gckLabels, 150);
        grid->AddColumn(QStringLiteral("Notes"), QStringLiteral("NOTES"), QStringLiteral("clInfoBk"), QString(),
                        gckButtonEdit, 100);
        grid->AddColumn(QStringLiteral("ID"), QStringLiteral("ID"), QString(), QString(), gckReadOnlyText, 60);
        // The rows are chosen for their differences: 10 and 9 sort one way as numbers and the
        // other way as text, the names mix upper and lower case, and the check box values are
        // "Yes", "no" and empty.
        add(QStringLiteral("Gamma"), 10, QStringLiteral("Yes"));
        add(QStringLiteral("alpha"), 9, QStringLiteral("no"));
        add(QStringLiteral("Beta"), -3, QString());
        owned[0]->values[QStringLiteral("COLOR")] = QStringLiteral("clRed");
        owned[0]->values[QStringLiteral("FONT")] = QStringLiteral("DejaVu Sans,10,B,0,clBlack,0");
        owned[0]->values[QStringLiteral("LABELS")] = QStringLiteral("Sales,Web");
        // A text the font editor cannot take as a font. Passing through this cell must still leave
        // it as it is.
        owned[1]->values[QStringLiteral("FONT")] = QStringLiteral("not a font");
        grid->ObjectList = &list;
        grid->SetBounds(QRect(5, 5, 880, 240));
        grid->RefreshRows();
        grid->OnValueChange = [this](TBRNBaseGrid*) { ++valueChanges; };
        // The grid passes the new value before the old one, while the log puts the old one first,
        // hence the swapped order in arg.
        grid->OnCellValueChanged = [this](TBRNBaseGrid*, int row, const QString& nv, const QString& ov, int col) {
            changes << QStringLiteral("%1:%2:%3->%4").arg(row).arg(col).arg(ov, nv);
        };
        // The cells need a shown and laid out window before their rectangles can be used for
        // clicks and pictures.
        host.show();
        QApplication::processEvents();
    }
    // The pointer stays valid when more rows are added, since the vector moves the unique_ptr and
    // not the row.
    GridRow* add(const QString& name, int count, const QString& active)
    {
        owned.push_back(std::make_unique<GridRow>(name, count, active));
        list << owned.back().get();
        return owned.back().get();
    }
    // One round is not enough where handling an event posts another, as focus changes and opening
    // or closing an editor can do.
    void settle()
    {
        for (int i = 0; i < 4; ++i)
            QApplication::processEvents();
    }
    // The keyboard focus goes to the grid first, so an editor left open loses it before the cell
    // changes. When the cell can be edited, its editor is open on return.
    void focus(int row, int column)
    {
        grid->setFocus();
        grid->SetFocusedCell(row, column);
        settle();
    }
    // Sends the key to the widget that has the focus, as the keyboard would. An open editor
    // therefore sees it first and decides whether to use it or let the grid move; without a
    // focused widget the grid gets it.
    void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : grid;
        QTest::keyClick(target, Qt::Key(k), mods);
        settle();
    }
    // Packs the cell as row in x and column in y, so QPoint(1, cName) is the second row.
    QPoint cell() const { return {grid->FocusedRow(), grid->FocusedColumn()}; }
    // Null when no editor is open and also when the open one is not a line edit, such as the combo
    // box of the Kind column. Tests assert on it before reading the text.
    QLineEdit* lineEditor() const
    {
        return grid->EditLink() ? qobject_cast<QLineEdit*>(grid->EditLink()->Control) : nullptr;
    }
    // Sums the logs of the rows in owned; a row that a test puts into list by itself is not
    // counted.
    int totalWrites() const
    {
        int n = 0;
        for (const auto& r : owned)
            n += int(r->writes.size());
        return n;
    }
};

} // namespace

// The arrow keys are shared between editor and grid: they move the caret while there is text to
// move through, and change the cell at the end of the text or when the whole text is selected.
TEST(Grid, KeysMoveBetweenCells)
{
    GridFixture f;
    f.focus(0, cName);
    ASSERT_NE(f.lineEditor(), nullptr);
    EXPECT_EQ(f.lineEditor()->text(), QStringLiteral("Gamma"));
    uitest::Shot(f.host, QStringLiteral("grid-editing"));

    // "Gamma" has five characters, so from 2 the caret can still go to 3, while 5 is already the
    // end.
    f.lineEditor()->setCursorPosition(2);
    f.key(Qt::Key_Right);  // inside the text: the caret moves
    EXPECT_EQ(f.cell(), QPoint(0, cName));
    EXPECT_EQ(f.lineEditor()->cursorPosition(), 3);
    f.lineEditor()->setCursorPosition(5);
    f.key(Qt::Key_Right);  // at the end: next cell
    EXPECT_EQ(f.cell(), QPoint(0, cKind));

    f.focus(0, cCount);
    ASSERT_NE(f.lineEditor(), nullptr);
    // The text is "10" with the caret between the digits, so Shift+Left selects the "1".
    f.lineEditor()->setCursorPosition(1);
    f.key(Qt::Key_Left, Qt::ShiftModifier);  // selects instead of moving
    EXPECT_EQ(f.cell(), QPoint(0, cCount));
    EXPECT_EQ(f.lineEditor()->selectedText(), QStringLiteral("1"));
    // Setting the caret also drops the selection, so the next Left finds the start of the text
    // with nothing selected and leaves the cell.
    f.lineEditor()->setCursorPosition(0);
    f.key(Qt::Key_Left);
    EXPECT_EQ(f.cell(), QPoint(0, cKind));

    f.focus(0, cName);
    f.lineEditor()->selectAll();
    f.key(Qt::Key_Right);  // all selected: moves
    EXPECT_EQ(f.cell(), QPoint(0, cKind));

    f.focus(0, cName);
    f.key(Qt::Key_Return);  // the row below, same column, editor open
    EXPECT_EQ(f.cell(), QPoint(1, cName));
    ASSERT_NE(f.lineEditor(), nullptr);
    EXPECT_EQ(f.lineEditor()->text(), QStringLiteral("alpha"));
    f.key(Qt::Key_Tab);
    EXPECT_EQ(f.cell(), QPoint(1, cKind));
    f.key(Qt::Key_Down);  // a closed list moves the grid
    EXPECT_EQ(f.cell(), QPoint(2, cKind));
    f.key(Qt::Key_Up);
    EXPECT_EQ(f.cell(), QPoint(1, cKind));
    EXPECT_EQ(f.totalWrites(), 0);  // nothing was typed: nothing written
    EXPECT_EQ(f.valueChanges, 0);
}

// Compares three records of the same edit: the row's own log, the event before the write and the
// events after it. All must stay empty for a visit without typing and hold exactly one entry for a
// real change.
TEST(Grid, OnlyChangedValuesAreWrittenOnce)
{
    GridFixture f;
    QStringList changing;
    // Logs the property name and the new value in the form GridRow uses, so both logs can be
    // compared with the same text.
    f.grid->OnCellValueChanging = [&](TBRNGrid*, TBRNNamedObject*, const QString& v, const QString& p) {
        changing << p + QLatin1Char('=') + v;
    };
    // Leaving every kind of cell untouched writes nothing, also where the
    // editor would normalise the text (colour, font, empty integer).
    f.owned[2]->values[QStringLiteral("COUNT")] = QString();
    for (int row = 0; row < 3; ++row)
        for (int col : {cName, cKind, cCount, cColor, cFont, cLabels, cMemo}) {
            // Opening the editor is half of the check; moving on to the Active column makes the
            // grid close it and decide whether there is anything to write.
            f.focus(row, col);
            f.focus(row, cActive);
        }
    EXPECT_EQ(f.totalWrites(), 0);
    EXPECT_TRUE(changing.isEmpty());
    EXPECT_EQ(f.valueChanges, 0);

    f.focus(1, cName);
    f.lineEditor()->setText(QStringLiteral("Alpha2"));
    // Return stores the text before it moves down, so the write belongs to row 1 although the
    // focus is then on row 2.
    f.key(Qt::Key_Return);
    EXPECT_EQ(f.owned[1]->writes, QStringList{QStringLiteral("NAME=Alpha2")});
    EXPECT_EQ(changing, QStringList{QStringLiteral("NAME=Alpha2")});
    EXPECT_EQ(f.valueChanges, 1);
    EXPECT_EQ(f.changes, QStringList{QStringLiteral("1:0:alpha->Alpha2")});
}

// A value the object throws on must not be lost: the message is shown, the focus stays, and the
// editor keeps the text for correction while the object keeps its old value.
TEST(Grid, RefusedValueKeepsTheEditorWithTheTypedText)
{
    GridFixture f;
    RegisterUIServices();
    QStringList errors;
    // Answers the message box in place of a user. It has to live until the end of the test,
    // because the second refused move brings up a message too.
    TScopedDialogRunner runner([&](QDialog& d) -> int {
        // A reference cast throws for a dialog of another type, so an unexpected dialog cannot
        // pass as the message box.
        auto& box = dynamic_cast<TFormDialog&>(d);
        errors << box.pText->Caption();
        QTest::keyClick(&box, Qt::Key_Return);
        return box.result();
    });
    f.focus(0, cCount);
    ASSERT_NE(f.lineEditor(), nullptr);
    f.lineEditor()->setText(QStringLiteral("-5"));
    f.key(Qt::Key_Return);
    EXPECT_EQ(errors, QStringList{QStringLiteral("A count cannot be negative.")});
    EXPECT_EQ(f.cell(), QPoint(0, cCount));
    ASSERT_NE(f.lineEditor(), nullptr);
    EXPECT_EQ(f.lineEditor()->text(), QStringLiteral("-5"));
    // GridRow threw before storing, so the 10 from the fixture is still there and no change was
    // reported.
    EXPECT_EQ(f.owned[0]->values[QStringLiteral("COUNT")], QStringLiteral("10"));
    EXPECT_EQ(f.valueChanges, 0);
    // Moving with the mouse is refused the same way.
    f.grid->SetFocusedCell(2, cName);
    f.settle();
    EXPECT_EQ(f.cell(), QPoint(0, cCount));
    EXPECT_EQ(f.lineEditor()->text(), QStringLiteral("-5"));
    // The typed text is replaced in the editor that stayed open. With a value the row accepts,
    // Down is free to store it and leave.
    f.lineEditor()->setText(QStringLiteral("7"));
    f.key(Qt::Key_Down);
    EXPECT_EQ(f.owned[0]->values[QStringLiteral("COUNT")], QStringLiteral("7"));
    EXPECT_EQ(f.cell(), QPoint(1, cCount));
    UnregisterUIServices();
}

// A toggle writes at once, unlike a typed text, which waits until the cell is left. Leaving the
// cell afterwards must therefore not write a second time.
TEST(Grid, CheckBoxesToggleOnceAndReadOnlyCellsRefuse)
{
    GridFixture f;
    // The two non-zero access values go on different cells of one row, so both are seen to block
    // editing.
    f.owned[2]->access[QStringLiteral("ACTIVE")] = 1;
    f.owned[2]->access[QStringLiteral("NAME")] = 2;
    // With the cell focused first, the click meets a check box that is already current. The editor
    // and the grid must not both toggle it, which would bring "Yes" back to "Yes".
    f.focus(0, cActive);
    // visualRect gives viewport coordinates, so the click has to be sent to the viewport and not
    // to the grid.
    const QRect box = f.grid->visualRect(f.grid->model()->index(0, cActive));
    QTest::mouseClick(f.grid->viewport(), Qt::LeftButton, Qt::NoModifier, box.center());
    f.settle();
    EXPECT_EQ(f.owned[0]->values[QStringLiteral("ACTIVE")], QStringLiteral("No"));
    EXPECT_EQ(f.valueChanges, 1);
    EXPECT_EQ(f.changes, QStringList{QStringLiteral("0:3:Yes->No")});
    f.key(Qt::Key_Space);  // the check box editor's space bar
    EXPECT_EQ(f.owned[0]->values[QStringLiteral("ACTIVE")], QStringLiteral("Yes"));
    EXPECT_EQ(f.valueChanges, 2);
    f.focus(1, cActive);  // leaving the toggled cell writes nothing more
    // The two writes are "No" from the click and "Yes" from the space bar.
    EXPECT_EQ(f.owned[0]->writes.size(), 2);

    f.focus(2, cActive);
    const QRect readOnlyBox = f.grid->visualRect(f.grid->model()->index(2, cActive));
    QTest::mouseClick(f.grid->viewport(), Qt::LeftButton, Qt::NoModifier, readOnlyBox.center());
    f.settle();
    EXPECT_EQ(f.owned[2]->values[QStringLiteral("ACTIVE")], QString());
    EXPECT_FALSE(f.grid->IsEditing());
    f.focus(2, cName);
    EXPECT_FALSE(f.grid->IsEditing());  // access 2: read-only
    f.focus(2, cFixed);
    EXPECT_FALSE(f.grid->IsEditing());  // kind 0 never edits
    // Still the two writes of the first row: neither the click nor the focus on the read-only
    // cells added one.
    EXPECT_EQ(f.totalWrites(), 2);
}

// Reads the text colour from a picture of the window, since the colour depends on both the access
// of the cell and the focus of its row.
TEST(Grid, ReadOnlyTextIsGreyExceptInTheFocusedRow)
{
    GridFixture f;
    f.owned[2]->access[QStringLiteral("NAME")] = 2;
    f.owned[1]->access[QStringLiteral("NAME")] = 2;
    // The focus goes to another column of row 1, so that the editor does not cover the Name cell
    // whose text colour is measured.
    f.focus(1, cCount);
    const QImage img = uitest::Shot(f.host, QStringLiteral("grid-readonly"));
    // Finds the text colour of a Name cell as its darkest pixel; the lighter pixels are background
    // and smoothed edges. The outermost pixels are left out so that grid lines do not count. The
    // rectangle is moved from viewport to host coordinates because the picture shows the host.
    auto darkest = [&](int row) {
        const QRect r = f.grid->visualRect(f.grid->model()->index(row, cName))
                            .translated(f.grid->viewport()->mapTo(&f.host, QPoint(0, 0)));
        // White is the lightest start possible, so a cell in which nothing was drawn gives white
        // and fails the comparison.
        QColor best(Qt::white);
        for (int y = r.top() + 1; y < r.bottom(); ++y)
            for (int x = r.left() + 1; x < r.right(); ++x)
                if (img.pixelColor(x, y).lightness() < best.lightness())
                    best = img.pixelColor(x, y);
        return best;
    };
    EXPECT_EQ(darkest(2), ToQColor(clMedGray));   // read-only, not focused
    EXPECT_EQ(darkest(1), QColor(Qt::black));     // read-only but its row is focused
    EXPECT_EQ(darkest(0), QColor(Qt::black));     // editable
    // The focused row is filled with the focus colour and nothing drawn over it.
    const QPoint inKind = f.grid->visualRect(f.grid->model()->index(1, cKind)).center() +
                          f.grid->viewport()->mapTo(&f.host, QPoint(0, 0));
    // No row has a KIND value, so there is no text at the centre of this cell and the pixel shows
    // the bare fill.
    EXPECT_EQ(img.pixelColor(inKind), ToQColor(f.grid->FocusedSelectionColor));
}

// Prepares editors directly through TGridEditLink, without focusing a cell, and looks at which
// control each column kind gets and how the special ones treat their text.
TEST(Grid, EditorsByKind)
{
    GridFixture f;
    struct Case {
        int column;
        const char* className;
    };
    const Case cases[] = {{cName, "TGridEdit"},           {cKind, "TGridCombobox"},      {cCount, "TGridIntegerEdit"},
                          {cActive, "TGridCheckBox"},     {cMemo, "TGridButtonEdit"},   {cLabels, "TGridCheckListEdit"},
                          {cColor, "TGridColorPicker"},   {cFont, "TGridFontPicker"}};
    for (const Case& c : cases) {
        TGridEditLink link;
        ASSERT_TRUE(link.PrepareEdit(f.grid, 0, c.column)) << c.column;
        // The text of typeid is up to the compiler and may carry extra characters around the class
        // name, hence a search instead of a comparison.
        EXPECT_NE(std::string(typeid(*link.Control).name()).find(c.className), std::string::npos) << c.className;
    }
    TGridEditLink none;
    // The read-only kind yields no editor, which the caller learns from the false result.
    EXPECT_FALSE(none.PrepareEdit(f.grid, 0, cFixed));

    // An empty colour shows medium grey.
    TGridEditLink colour;
    ASSERT_TRUE(colour.PrepareEdit(f.grid, 1, cColor));
    EXPECT_EQ(static_cast<TBRNColorPickerEx*>(colour.Control)->Color(), clMedGray);

    // The check list: b,a opens with a and b checked; unchecking b leaves a.
    f.owned[1]->values[QStringLiteral("LABELS")] = QStringLiteral("Stock,sales");
    TGridEditLink labels;
    ASSERT_TRUE(labels.PrepareEdit(f.grid, 1, cLabels));
    auto* list = static_cast<TBRNCheckListEdit*>(labels.Control);
    // Opens the list as a click on the button would; the items and their marks are read after
    // that.
    list->ButtonClick();
    QListWidget* drop = list->DropDown();
    ASSERT_EQ(drop->count(), 3);
    EXPECT_EQ(drop->item(0)->checkState(), Qt::Checked);    // Sales
    EXPECT_EQ(drop->item(1)->checkState(), Qt::Checked);    // Stock
    EXPECT_EQ(drop->item(2)->checkState(), Qt::Unchecked);  // Web
    drop->item(1)->setCheckState(Qt::Unchecked);
    // The text follows the check marks while the list is still open. It is built with the item's
    // spelling: the cell held "sales", the result is "Sales".
    EXPECT_EQ(list->text(), QStringLiteral("Sales"));
    drop->hide();
    QStringList many;
    // Makes item00 to item24, more entries than the list shows at once.
    for (int i = 0; i < 25; ++i)
        many << QStringLiteral("item%1").arg(i, 2, 10, QLatin1Char('0'));
    list->SetItems(many);
    list->ButtonClick();
    // The height stops at ten rows plus 4 pixels, although there are 25 items.
    EXPECT_EQ(list->DropDown()->height(), 10 * list->DropDown()->sizeHintForRow(0) + 4);
    list->DropDown()->hide();

    // The integer editor drops letters.
    TBRNIntegerEdit integer;
    // Starts from an empty text, so the result holds typed characters only. Of "1a2-b" the digits
    // remain; a minus sign in the middle is dropped like a letter.
    integer.setText(QString());
    QTest::keyClicks(&integer, QStringLiteral("1a2-b"));
    EXPECT_EQ(integer.text(), QStringLiteral("12"));
}

// The marker at the end of 5003 characters shows that nothing is cut off on the way into the
// editor, and the added "!" shows the same for the way back.
TEST(Grid, LongTextsAreReadWhole)
{
    GridFixture f;
    const QString longText = QString(5000, QLatin1Char('x')) + QStringLiteral("END");
    f.owned[0]->values[QStringLiteral("NOTES")] = longText;
    f.focus(0, cMemo);
    ASSERT_NE(f.lineEditor(), nullptr);
    EXPECT_EQ(f.lineEditor()->text(), longText);
    f.lineEditor()->setText(longText + QStringLiteral("!"));
    f.key(Qt::Key_Return);
    EXPECT_EQ(f.owned[0]->values[QStringLiteral("NOTES")], longText + QStringLiteral("!"));
}

// Uses the edit control without a grid. The click event and the memo dialog both happen for one
// ButtonClick, and the text of the dialog comes back on OK.
TEST(Grid, ButtonEditOpensTheMemoDialog)
{
    uitest::FormsEnvironment env;
    TBRNButtonEditEx edit;
    edit.resize(200, 24);
    edit.show();
    edit.setText(QStringLiteral("old"));
    // The control is 200 wide and 24 high, so the square button starts at 200 - 24 = 176.
    EXPECT_EQ(edit.Button()->geometry(), QRect(176, 0, 24, 24));  // square at the right edge
    int clicks = 0;
    edit.OnButtonClick = [&](TBRNButtonEditEx*) { ++clicks; };
    // Plays the user: checks that the dialog opened with the text of the edit, replaces it and
    // presses OK. The click closes the dialog, so its result is ready to be returned.
    TScopedDialogRunner runner([](QDialog& d) -> int {
        auto& memo = static_cast<TFormMemoDialog&>(d);
        EXPECT_EQ(memo.memText->toPlainText(), QStringLiteral("old"));
        memo.memText->setPlainText(QStringLiteral("new text"));
        QTest::mouseClick(memo.bOK, Qt::LeftButton);
        return memo.result();
    });
    edit.ButtonClick();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(edit.text(), QStringLiteral("new text"));
}

// First checks the comparison by itself, then the sorting by header clicks that builds on it. A
// sort needs a comparison that gives consistent answers for any mix of numbers, words and empty
// values.
TEST(Grid, SortingIsATotalOrder)
{
    struct Case {
        int kind;
        QString a, b;
        int expected;
    };
    // In an integer column numbers come first and by value, then anything that is no number, so
    // both "x" and "" follow a number. The pair of 64-bit limits would overflow if the order were
    // found by subtracting. Text ignores case, and there "10" comes before "9".
    const Case cases[] = {
        {gckInteger, "9", "10", -1},
        {gckInteger, "-9223372036854775808", "9223372036854775807", -1},
        {gckInteger, "2147483647", "-2147483648", 1},
        {gckInteger, "x", "1", 1},
        {gckInteger, "", "5", 1},
        {gckInteger, "", "", 0},
        {gckInteger, "abc", "ABC", 0},
        {gckText, "a", "A", 0},
        {gckText, "10", "9", -1},
        {gckText, "", "a", -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CompareCellValues(c.kind, c.a, c.b), c.expected) << c.a.toStdString() << " " << c.b.toStdString();
        // Swapping the arguments must turn the sign round, and equal values must give 0 both ways.
        EXPECT_EQ(CompareCellValues(c.kind, c.b, c.a), -c.expected);
    }

    GridFixture f;
    // Put into the map directly, so the Count column holds 10, "n/a" and -3.
    f.owned[1]->values[QStringLiteral("COUNT")] = QStringLiteral("n/a");
    f.focus(1, cName);
    TBRNNamedObject* focused = f.grid->GetFocusedObject();
    // Reads the names in display order, which after sorting differs from the order in owned.
    auto names = [&] {
        QStringList out;
        for (int r = 0; r < f.grid->RowCount(); ++r)
            out << f.grid->GetCellValue(r, cName);
        return out;
    };
    f.grid->HeaderClick(cCount);
    f.settle();
    EXPECT_EQ(names(), (QStringList{"Beta", "Gamma", "alpha"}));  // -3, 10, then the text
    // A second click on the same header turns the direction round; the click on another header
    // further down starts ascending again.
    f.grid->HeaderClick(cCount);
    f.settle();
    EXPECT_EQ(f.grid->SortDirection(), Qt::DescendingOrder);
    EXPECT_EQ(names(), (QStringList{"alpha", "Gamma", "Beta"}));
    f.grid->HeaderClick(cName);
    f.settle();
    EXPECT_EQ(f.grid->SortDirection(), Qt::AscendingOrder);
    // With case taken into account "alpha" would come last, since capital letters have lower
    // codes.
    EXPECT_EQ(names(), (QStringList{"alpha", "Beta", "Gamma"}));
    // The focus belongs to the object and not to the row number: "alpha" has been in rows 1, 2 and
    // 0 by now.
    EXPECT_EQ(f.grid->GetFocusedObject(), focused);
}

// Checks the layout of the row buttons, the menu that mirrors them, and what a click does to the
// list and to OnButtonClick.
TEST(Grid, RowButtonsAndPopup)
{
    GridFixture f;
    QList<QObject*> clicked;
    f.grid->OnButtonClick = [&](QObject* b) { clicked << b; };
    // The argument is a sum of bits, one for each button; 16 is the delete button.
    f.grid->SetVisibleButtons(16);
    // The bounds are set again after a change of buttons, as they cover grid and buttons together:
    // of the 880 pixels the grid keeps 855 and the button column takes 25.
    f.grid->SetBounds(QRect(5, 5, 880, 240));
    EXPECT_EQ(f.grid->geometry(), QRect(5, 5, 855, 240));
    EXPECT_EQ(f.grid->DeleteButton->geometry(), QRect(5 + 855 + 4, 5 + 8, 20, 20));
    f.grid->SetVisibleButtons(4 | 16 | 1 | 2);
    f.grid->SetDeleteButtonHint(QStringLiteral("Delete row"));
    f.grid->UpdatePopupMenu();
    f.grid->SetBounds(QRect(5, 5, 880, 240));
    // The buttons stack without gaps for hidden ones, 28 pixels apart, starting 8 below the top of
    // the bounds: 13, 41, 69.
    EXPECT_EQ(f.grid->AddButton->y(), 13);
    EXPECT_EQ(f.grid->DeleteButton->y(), 13 + 28);
    EXPECT_EQ(f.grid->UpButton->y(), 13 + 56);
    EXPECT_EQ(f.grid->VisibleButtonCount(), 4);
    // The menu offers what the buttons offer: delete has its button and takes over the hint as its
    // text, insert has none and is hidden.
    EXPECT_TRUE(f.grid->DeleteItem->isVisible());
    EXPECT_FALSE(f.grid->InsertItem->isVisible());
    EXPECT_EQ(f.grid->DeleteItem->text(), QStringLiteral("Delete row"));
    uitest::Shot(f.host, QStringLiteral("grid-buttons"));

    f.focus(0, cName);
    QTest::mouseClick(f.grid->UpButton, Qt::LeftButton);
    f.settle();
    EXPECT_EQ(f.list.first(), f.owned[0].get());  // first row: nothing moves
    QTest::mouseClick(f.grid->DownButton, Qt::LeftButton);
    f.settle();
    // The object list itself is reordered, not just the display, and the focus goes along with the
    // moved row.
    EXPECT_EQ(f.list[1], f.owned[0].get());
    EXPECT_EQ(f.grid->RowObject(1), f.owned[0].get());
    EXPECT_EQ(f.grid->GetFocusedObject(), f.owned[0].get());
    f.grid->DeleteItem->trigger();
    // Up is reported although it could not move the first row. The menu item reports the delete
    // button as its source, so a handler has just the buttons to compare with.
    EXPECT_EQ(clicked, (QList<QObject*>{f.grid->UpButton, f.grid->DownButton, f.grid->DeleteButton}));
}

// Both filters act when RefreshRows runs: an object must be of the item class and be accepted by
// OnFilterObject to get a row.
TEST(Grid, RowsFilterAndColumnWidths)
{
    GridFixture f;
    auto special = std::make_unique<SpecialRow>();
    special->values[QStringLiteral("NAME")] = QStringLiteral("Special");
    f.list << special.get();
    f.grid->SetItemClass(ClassOf<SpecialRow>());
    f.grid->RefreshRows();
    // The list has four objects, of which one is a SpecialRow.
    EXPECT_EQ(f.grid->RowCount(), 1);
    f.grid->SetItemClass(ClassOf<GridRow>());  // descendants too
    f.grid->OnFilterObject = [](TBRNNamedObject* o, bool& accept) {
        accept = o->GetPropertyValue(QStringLiteral("NAME")) != QLatin1String("Beta");
    };
    f.grid->RefreshRows();
    // Of the four objects "Beta" is turned down by the handler, and the SpecialRow counts as a
    // GridRow.
    EXPECT_EQ(f.grid->RowCount(), 3);
    EXPECT_EQ(f.grid->FindObjectNode(f.owned[2].get()), -1);

    testsupport::TempDir dir;
    // Keeps the settings in a file in a temporary directory, so the test leaves the user's own
    // settings alone.
    RegistryStore store(dir.file(QStringLiteral("registry")));
    const QString key = QStringLiteral("SOFTWARE\\Brennholt\\Tarvik for Databases\\grids\\TestGrid");
    f.grid->setColumnWidth(cName, 133);
    f.grid->SaveColumnWidths(key, &store);
    EXPECT_EQ(store.readInteger(key, QStringLiteral("Name_width")), 133);
    // Takes away one stored width, then both columns are changed, to tell a restored width from
    // one that had nothing to restore.
    store.deleteValue(key, QStringLiteral("Count_width"));
    f.grid->setColumnWidth(cName, 50);
    f.grid->setColumnWidth(cCount, 44);
    f.grid->LoadColumnWidths(key, &store);
    EXPECT_EQ(f.grid->columnWidth(cName), 133);
    EXPECT_EQ(f.grid->columnWidth(cCount), 44);  // no value: kept
}

// The mouse on the real grid, as a user clicks: a click on a drop-down cell
// opens its editor with the list shown, a click on its arrow or Alt+Down or
// F4 opens the list again, a click on the current text cell starts editing.
TEST(Grid, CellEditorsOpenWithTheMouse)
{
    GridFixture f;
    f.focus(0, cName);
    // Focusing the cell opened its editor. It is closed so that the first click starts from a grid
    // without one.
    f.grid->CancelEditNode();
    f.settle();
    // Works the position out anew at each call, in the viewport coordinates the clicks need.
    const auto centre = [&](int row, int column) {
        return f.grid->visualRect(f.grid->model()->index(row, column)).center();
    };
    // Null without an editor or with one of another kind, so it also tells whether a drop-down
    // editor is open.
    const auto combo = [&]() -> QComboBox* {
        return f.grid->EditLink() ? qobject_cast<QComboBox*>(f.grid->EditLink()->Control) : nullptr;
    };
    const auto listShown = [&] {
        QComboBox* c = combo();
        return c && c->view() && c->view()->isVisible();
    };

    // One click on a drop-down cell of another row: its list opens.
    QTest::mouseClick(f.grid->viewport(), Qt::LeftButton, {}, centre(1, cKind));
    f.settle();
    ASSERT_EQ(f.cell(), QPoint(1, cKind));
    ASSERT_NE(combo(), nullptr);
    EXPECT_TRUE(listShown());
    combo()->hidePopup();
    f.settle();
    ASSERT_NE(combo(), nullptr) << "closing the list keeps the editor";

    // Press and release on the editor's arrow: the list again.
    QComboBox* c = combo();
    // Six pixels from the right edge and half way down, which is on the arrow of the combo box.
    const QPoint arrow(c->width() - 6, c->height() / 2);
    // Press and release are sent apart with events handled in between, because the release must
    // not close the list that the press has just opened.
    QTest::mousePress(c, Qt::LeftButton, {}, arrow);
    f.settle();
    EXPECT_TRUE(listShown()) << "the press opens the list";
    QTest::mouseRelease(c, Qt::LeftButton, {}, arrow);
    f.settle();
    // The same pointer as before: the editor was kept and not replaced by a new one.
    ASSERT_EQ(combo(), c);
    EXPECT_TRUE(listShown());
    c->hidePopup();
    f.settle();

    // Alt+Down and F4 on the open editor.
    for (const auto& [key, mods] : {std::pair{Qt::Key_Down, Qt::AltModifier}, std::pair{Qt::Key_F4, Qt::NoModifier}}) {
        ASSERT_EQ(combo(), c);
        // The key is sent to the combo box itself, which needs the focus back after its list was
        // closed.
        c->setFocus();
        QTest::keyClick(c, key, mods);
        f.settle();
        ASSERT_EQ(combo(), c) << key;
        EXPECT_TRUE(listShown()) << key;
        c->hidePopup();
        f.settle();
    }

    // An item picked from the list is written back.
    QTest::mouseClick(f.grid->viewport(), Qt::LeftButton, {}, centre(0, cKind));
    f.settle();
    ASSERT_TRUE(listShown());
    combo()->setCurrentIndex(2);
    // Setting the index in code does not emit activated, which Qt keeps for a choice by the user,
    // so it is invoked by hand. Index 2 of "a,b,c" is "c".
    QMetaObject::invokeMethod(combo(), "activated", Q_ARG(int, 2));
    combo()->hidePopup();
    f.settle();
    EXPECT_EQ(f.owned[0]->values.value(QStringLiteral("KIND")), QStringLiteral("c"));

    // The current text cell, its editor closed with Escape, opens again on
    // one click.
    QTest::mouseClick(f.grid->viewport(), Qt::LeftButton, {}, centre(2, cName));
    f.settle();
    ASSERT_NE(f.lineEditor(), nullptr);
    // Escape closes the editor but leaves the cell current, which is the state the next click has
    // to start from.
    f.key(Qt::Key_Escape);
    ASSERT_EQ(f.lineEditor(), nullptr);
    QTest::mouseClick(f.grid->viewport(), Qt::LeftButton, {}, centre(2, cName));
    f.settle();
    ASSERT_NE(f.lineEditor(), nullptr);
    EXPECT_EQ(f.lineEditor()->text(), QStringLiteral("Beta"));
    // So does the current drop-down cell, with its list.
    f.key(Qt::Key_Escape);
    f.focus(2, cKind);
    f.key(Qt::Key_Escape);
    ASSERT_EQ(combo(), nullptr);
    QTest::mouseClick(f.grid->viewport(), Qt::LeftButton, {}, centre(2, cKind));
    f.settle();
    ASSERT_NE(combo(), nullptr);
    EXPECT_TRUE(listShown());
    combo()->hidePopup();
}
