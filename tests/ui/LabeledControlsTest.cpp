/*
 * Runs the labelled controls as real widgets and compares where their captions and buttons end up,
 * how read-only and disabled states show, and what the filter and picker variants do with typed or
 * chosen values. Controls made with new belong to a local form, which deletes those still attached
 * when the test ends. Expected label positions are built from measured label sizes, so they do not
 * depend on one font. The picker test installs callbacks in shared dialog hooks and takes them out
 * again, because they refer to its local variables.
 */
#include <gtest/gtest.h>

#include "tests/ui/UiShots.h"
#include "ui/brennholtctrls.h"
#include "ui/brennholtutils.h"
#include "ui/zButtonEdit.h"
#include "ui/zFilteredListBox.h"

#include <QFontMetrics>
#include <QTest>

namespace {

TEST(LabeledControls, CaptionPlacement)
{
    QWidget form;
    form.resize(400, 200);
    auto* edit = new TBRNLabeledEdit(&form);
    edit->SetCaption(QStringLiteral("Name:"));
    edit->SetBounds(120, 50, 100, 21);
    form.show();
    // The label's size depends on the font, so it is measured here and the expected points are
    // built from it. A label 15 high, for example, belongs at y = 50 + (21 - 15) / 2 = 53 beside
    // the edit.
    const QSize l = edit->BoundLabel()->size();
    ASSERT_GT(l.width(), 0);
    // A caption width of 100 fixes the label's x at 120 - 100 = 20 with no extra gap, while -1
    // uses the label's own width plus the spacing, which is 3 until it is changed.
    struct {
        TLabelPosition position;
        int captionWidth;
        QPoint expected;
    } cases[] = {
        {lpLeft, 100, {20, 50 + (21 - l.height()) / 2}}, // whatever the caption's own width
        {lpLeft, -1, {120 - l.width() - 3, 50 + (21 - l.height()) / 2}},
        {lpAbove, 100, {120, 50 - l.height() - 3}}, // the caption width only counts on the left
        {lpBelow, -1, {120, 50 + 21 + 3}},
        {lpRight, -1, {120 + 100 + 3, 50 + (21 - l.height()) / 2}},
    };
    for (const auto& c : cases) {
        // The same edit goes through every case, so a setting that stuck from the case before
        // would show up as a wrong position.
        edit->SetLabelPosition(c.position);
        edit->SetCaptionWidth(c.captionWidth);
        EXPECT_EQ(edit->BoundLabel()->pos(), c.expected) << int(c.position) << " " << c.captionWidth;
    }
    // Spacing, moving the control and a longer caption all place it again.
    edit->SetLabelPosition(lpLeft);
    // Back to the label's own width, because a fixed width leaves the spacing out and the change
    // to 10 would not show.
    edit->SetCaptionWidth(-1);
    edit->SetLabelSpacing(10);
    edit->move(200, 80);
    edit->SetCaption(QStringLiteral("A much longer caption:"));
    const QSize l2 = edit->BoundLabel()->size();
    EXPECT_GT(l2.width(), l.width());
    // The longer caption now ends 10 left of x = 200 and is centred on the height of 21, which
    // move() leaves alone.
    EXPECT_EQ(edit->BoundLabel()->pos(), QPoint(200 - l2.width() - 10, 80 + (21 - l2.height()) / 2));
    // The buddy link is what lets a mnemonic in the caption move the focus into the edit.
    EXPECT_EQ(edit->BoundLabel()->buddy(), edit);
}

TEST(LabeledControls, CaptionAndButtonFollowTheControl)
{
    QWidget form;
    form.resize(300, 100);
    auto* edit = new TBRNLabeledButtonEdit(&form);
    edit->SetCaption(QStringLiteral("File:"));
    edit->SetBounds(60, 10, 150, 22);
    form.show();
    // The button is 20 wide, starts 2 to the right of the edit and takes over its height: 60 + 150
    // + 2 = 212.
    EXPECT_EQ(edit->BoundButton()->geometry(), QRect(212, 10, 20, 22));
    EXPECT_TRUE(edit->BoundLabel()->isVisible());
    EXPECT_TRUE(edit->BoundButton()->isVisible());
    edit->hide();
    // Label and button are siblings of the edit, not its children, so Qt does not hide them with
    // it. The control has to pass each change on.
    EXPECT_FALSE(edit->BoundLabel()->isVisible());
    EXPECT_FALSE(edit->BoundButton()->isVisible());
    edit->show();
    EXPECT_TRUE(edit->BoundLabel()->isVisible());
    edit->setEnabled(false);
    EXPECT_FALSE(edit->BoundButton()->isEnabled());
    EXPECT_TRUE(edit->BoundLabel()->isEnabled()); // captions are never disabled
    edit->setEnabled(true);
    edit->setGeometry(70, 40, 100, 24);
    EXPECT_EQ(edit->BoundButton()->geometry(), QRect(172, 40, 20, 24));

    QWidget other;
    // setParent() by itself moves the edit alone, so the companions must be taken along by the
    // control. Afterwards the form owns none of the three.
    edit->setParent(&other);
    EXPECT_EQ(edit->BoundLabel()->parentWidget(), &other);
    EXPECT_EQ(edit->BoundButton()->parentWidget(), &other);
    delete edit; // takes its caption and button along
    EXPECT_TRUE(other.findChildren<QWidget*>().isEmpty());

    // The plain button edit of the in-place editors.
    TBRNFilePicker picker(&form);
    // The picker is a local variable with a parent. It is declared after the form, so it is
    // destroyed first and leaves the form's child list, which avoids a second delete.
    picker.setGeometry(5, 60, 100, 21);
    picker.show();
    EXPECT_EQ(picker.BoundButton()->geometry(), QRect(107, 60, 20, 21));
    picker.hide();
    EXPECT_FALSE(picker.BoundButton()->isVisible());
}

TEST(LabeledControls, ReadOnlyLooks)
{
    QWidget form;
    auto* edit = new TBRNLabeledEdit(&form);
    auto* combo = new TBRNLabeledComboBox(&form);
    auto* spin = new TBRNLabeledIntegerEdit(&form);
    auto* colour = new TBRNLabeledColorPicker(&form);
    // One call has two effects by type: the text and number edits stop accepting input, while the
    // combo box and the colour picker are disabled.
    for (TBRNLabeledControl* c : std::initializer_list<TBRNLabeledControl*>{edit, combo, spin, colour})
        c->SetReadOnlyEx(true);
    EXPECT_TRUE(edit->isEnabled()); // its text can still be selected and copied
    EXPECT_TRUE(edit->isReadOnly());
    // The grey look is made in the palette: Base takes the Button colour while read-only and must
    // return to the application's Base afterwards.
    EXPECT_EQ(edit->palette().color(QPalette::Base), edit->palette().color(QPalette::Button));
    EXPECT_FALSE(combo->isEnabled());
    EXPECT_TRUE(spin->isReadOnly());
    EXPECT_FALSE(colour->isEnabled());
    edit->SetReadOnlyEx(false);
    EXPECT_FALSE(edit->isReadOnly());
    EXPECT_EQ(edit->palette().color(QPalette::Base), QGuiApplication::palette().color(QPalette::Base));
}

TEST(LabeledControls, FilterHistory)
{
    TBRNLabeledFilterComboBox box;
    EXPECT_EQ(box.BoundLabel()->text(), QStringLiteral("Filter:"));
    // The empty entry between the two bars becomes an item, but it is left out when the history is
    // read back, and so is the fixed first entry.
    box.SetFilterHistory(QStringLiteral("a|b||c"));
    QStringList items;
    for (int i = 0; i < box.count(); ++i)
        items.append(box.itemText(i));
    EXPECT_EQ(items, QStringList({"[do not use a filter]", "a", "b", "", "c"}));
    EXPECT_EQ(box.GetFilterHistory(), QStringLiteral("a|b|c"));

    TBRNFilteredListBox list;
    list.AllItems = {{"Customer", nullptr}, {"Order", nullptr}};
    box.FilteredListBox = &list;
    // Nine masks and the fixed entry would make ten items, but the box stops at eight, so f8 and
    // f9 do not get in.
    box.SetFilterHistory(QStringLiteral("f1|f2|f3|f4|f5|f6|f7|f8|f9"));
    EXPECT_EQ(box.count(), 8);
    box.setCurrentText(QStringLiteral("  C* "));
    // The text is trimmed, put on top and applied to the linked list. With C* at 0 and the fixed
    // entry at 1, f1 to f6 fill rows 2 to 7 and f7 falls off.
    box.Click();
    EXPECT_EQ(box.itemText(0), QStringLiteral("C*"));
    EXPECT_EQ(box.count(), 8);
    EXPECT_EQ(box.itemText(7), QStringLiteral("f6")); // the oldest dropped
    EXPECT_EQ(list.FilterText, QStringLiteral("C*"));
    EXPECT_EQ(list.ShownItems(), QStringList({"Customer"}));
    box.setCurrentText(QStringLiteral("c*"));
    box.Click();
    EXPECT_EQ(box.count(), 8);
    EXPECT_EQ(box.itemText(0), QStringLiteral("C*")); // differs only in case: nothing added
    box.setCurrentText(QStringLiteral("[do not use a filter]"));
    // The fixed entry is not used as a mask; it turns into an empty FilterText, which shows both
    // items again.
    box.Click();
    EXPECT_EQ(list.FilterText, QString());
    EXPECT_EQ(list.count(), 2);
    // A malformed mask typed into the box hides everything and raises nothing.
    box.setCurrentText(QStringLiteral("[abc"));
    EXPECT_NO_THROW(box.Click());
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.ExcludedCount(), 2);
}

TEST(LabeledControls, Pickers)
{
    QWidget form;
    auto* dir = new TBRNLabeledDirectoryPicker(&form);
    QString chosen;
    QString seen;
    // The folder argument goes both ways: the start folder on entry, the choice on return. False
    // means cancelled. The lambda holds references to chosen and seen, so it must be uninstalled
    // before they go out of scope.
    SetBrowseForFolderHook([&](const QString& title, const QString&, QString& folder) {
        EXPECT_EQ(title, QStringLiteral("Select Directory"));
        seen = folder;
        if (chosen.isEmpty())
            return false;
        folder = chosen;
        return true;
    });
    // A missing final slash is added and an existing one, even the root's, is not doubled. The
    // last case cancels, so the text of the case before has to survive.
    struct {
        const char* chosen;
        const char* text;
    } cases[] = {{"/data/models", "/data/models/"}, {"/", "/"}, {"/data/x/", "/data/x/"}, {"", "/data/x/"}};
    for (const auto& c : cases) {
        chosen = QString::fromUtf8(c.chosen);
        dir->BoundButton()->click();
        EXPECT_EQ(dir->text(), QString::fromUtf8(c.text)) << c.chosen;
    }
    EXPECT_EQ(seen, QStringLiteral("/data/x/")); // the picker starts at the text
    SetBrowseForFolderHook({});

    auto& dialogs = PickerDialogs();
    // The dialog table outlives this test, so a copy is kept and put back at the end; the
    // callbacks set below capture local variables.
    const TBRNPickerDialogs saved = dialogs;
    int picked = 0;
    auto* colour = new TBRNLabeledColorPicker(&form);
    colour->OnPicked = [&](TBRNLabeledBitButton*) { ++picked; };
    dialogs.PickColour = [](QColor& c) {
        c = Qt::red;
        return true;
    };
    colour->click();
    EXPECT_EQ(colour->Color(), QColor(Qt::red));
    // Writes green and then reports a cancel, so a picker that ignored the return value would fail
    // the next check.
    dialogs.PickColour = [](QColor& c) {
        c = Qt::green;
        return false;
    };
    colour->click();
    EXPECT_EQ(colour->Color(), QColor(Qt::red)); // cancelled: unchanged
    EXPECT_EQ(picked, 2);                          // fired either way

    auto* file = new TBRNLabeledFilePicker(&form);
    file->FileFilter = QStringLiteral("Models (*.tvk)");
    file->setText(QStringLiteral("/nonexistent-folder/x.tvk"));
    // Starts out non-empty, so finding it empty later also proves that the callback ran.
    QString startDir = QStringLiteral("unset");
    dialogs.OpenFile = [&](const QString& startFile, const QString& dirName, const QString& filter, const QString&,
                           QString& out) {
        EXPECT_EQ(filter, QStringLiteral("Models (*.tvk)"));
        EXPECT_TRUE(startFile.isEmpty());
        startDir = dirName;
        out = QStringLiteral("/tmp/chosen.tvk");
        return true;
    };
    file->BoundButton()->click();
    EXPECT_TRUE(startDir.isEmpty()); // neither the file nor its folder exists
    EXPECT_EQ(file->text(), QStringLiteral("/tmp/chosen.tvk"));
    dialogs = saved;
}

TEST(LabeledControls, Picture)
{
    QWidget form;
    form.resize(360, 250);
    form.setAutoFillBackground(true);
    auto* name = new TBRNLabeledEdit(&form);
    name->SetCaption(QStringLiteral("&Name:"));
    name->setText(QStringLiteral("CUSTOMER"));
    auto* kind = new TBRNLabeledComboBox(&form);
    kind->SetCaption(QStringLiteral("Kind:"));
    kind->addItems({QStringLiteral("Table"), QStringLiteral("View")});
    auto* size = new TBRNLabeledIntegerEdit(&form);
    size->SetCaption(QStringLiteral("Size:"));
    size->SetValue(40);
    auto* folder = new TBRNLabeledDirectoryPicker(&form);
    folder->SetCaption(QStringLiteral("Output folder:"));
    folder->setText(QStringLiteral("/home/user/scripts/"));
    auto* font = new TBRNLabeledFontPicker(&form);
    font->SetCaption(QStringLiteral("Font:"));
    auto* colour = new TBRNLabeledColorPicker(&form);
    colour->SetCaption(QStringLiteral("Fill colour:"));
    colour->SetColor(QColor(255, 255, 128));
    auto* memo = new TBRNLabeledMemo(&form);
    memo->SetCaption(QStringLiteral("Notes:"));
    memo->setPlainText(QStringLiteral("Holds every customer."));
    memo->resize(100, 50);
    int order = 0;
    // The layout takes its rows from these tab order numbers, so the order of this list is the
    // order from top to bottom.
    for (QWidget* w : std::initializer_list<QWidget*>{name, kind, size, folder, font, colour, memo}) {
        w->resize(w->width(), w == memo ? 50 : 21);
        SetTabOrder(w, order++);
    }
    // Left edge 8, first row at 12, caption column 60 and fields ending at 330, which is 30 short
    // of the form's width.
    LayoutLabeledControls(&form, 8, 12, 60, 330);
    form.show();
    const QImage img = uishots::Save(&form, QStringLiteral("labeled-controls"));
    // Captions end left of their fields and nothing overlaps.
    QList<QWidget*> all = form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    // Captions and buttons are direct children like their fields, so all rectangles share the
    // form's coordinates. Inner parts such as a memo's viewport would not.
    for (QWidget* a : all)
        for (QWidget* b : all)
            if (a != b && a->isVisible() && b->isVisible()) {
                EXPECT_FALSE(a->geometry().intersects(b->geometry()))
                    << a->metaObject()->className() << " " << b->metaObject()->className();
            }
    const QRect label = name->BoundLabel()->geometry();
    // Geometry alone would not reveal a caption that is placed correctly but drawn blank, so
    // pixels differing from the background are counted.
    EXPECT_GT(uishots::InkPixels(img, label, form.palette().color(QPalette::Window)), 10);
    // The colour picker shows its colour.
    EXPECT_EQ(img.pixelColor(colour->geometry().center()), QColor(255, 255, 128));
}

} // namespace
