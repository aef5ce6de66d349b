/*
 * Exercises the list and label widgets: a checkable list with a mask filter, a type-ahead pick
 * dialog, a pair of lists that exchange items, and two kinds of label. The tests drive them
 * through direct calls and simulated keys or clicks, then read back rows, texts and counts. Where
 * a size depends on the font, the expected value is computed with QFontMetrics. The modal dialog
 * and the opening of links are replaced by callbacks, so nothing waits for a user or starts
 * another program.
 */
#include <gtest/gtest.h>

#include "tests/ui/UiShots.h"
#include "ui/DialogRunner.h"
#include "ui/TBRNDualListBox.h"
#include "ui/brennholtutils.h"
#include "ui/frmPickList.h"
#include "ui/zFilteredListBox.h"

#include <QFontMetrics>
#include <QPushButton>
#include <QTest>

namespace {

// Returns the texts in row order, so comparing the result checks the order as well as the content.
QStringList dual_items(QListWidget* list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items.append(list->item(i)->text());
    return items;
}

// Clears first, so that exactly the given rows end up selected. The rows must exist, because
// item() returns null for a row out of range and the result is used at once.
void dual_select(QListWidget* list, const QList<int>& rows)
{
    list->clearSelection();
    for (int r : rows)
        list->item(r)->setSelected(true);
}

TEST(FilteredListBox, FilterCountsAndUnchecked)
{
    TBRNFilteredListBox box;
    QLabel selected;
    QLabel excluded;
    box.SelectedLabel = &selected;
    box.ExcludedLabel = &excluded;
    int selectedEvents = 0;
    box.OnSelectedCountChange = [&](TBRNFilteredListBox*) { ++selectedEvents; };
    const QStringList names = {"Order", "customer", "Address", "Product", "OrderLine",
                               "Invoice", "Country", "City", "Payment", "Supplier"};
    for (const QString& n : names)
        box.AllItems.append({n, nullptr});
    // Fixed names match whatever their case: ADDRESS locks the item Address. Only City is also in
    // the checked list, so Address becomes a locked row without a check mark.
    box.FixedItems = {"ADDRESS", "city"};
    box.FixedCheckedItems = {"City"};
    box.ApplyFilter();
    EXPECT_EQ(box.ShownItems().first(), QStringLiteral("Address")); // sorted
    EXPECT_EQ(excluded.text(), QStringLiteral("No items excluded by filter."));
    EXPECT_EQ(selected.text(), QStringLiteral("10 of 10 items selected."));
    // Filling ten rows raises the event once, not once per row.
    EXPECT_EQ(selectedEvents, 1);

    // A leading minus excludes what the mask matches, and case does not matter: -c* removes
    // customer, Country and City, -p* removes Product and Payment.
    box.FilterText = QStringLiteral("-c*;-p*");
    box.ApplyFilter();
    EXPECT_EQ(box.ShownItems(), QStringList({"Address", "Invoice", "Order", "OrderLine", "Supplier"}));
    EXPECT_EQ(excluded.text(), QStringLiteral("5 of 10 items excluded by filter."));
    EXPECT_EQ(selected.text(), QStringLiteral("5 of 10 items selected.")); // fixed ones included
    const QListWidgetItem* address = box.item(0);
    EXPECT_FALSE(address->flags() & Qt::ItemIsEnabled);
    EXPECT_EQ(address->checkState(), Qt::Unchecked);
    TBRNFilteredListBox::TItems checked;
    box.GetCheckedItems(checked);
    // One less than the label's count of 5, because the locked Address row has no check mark.
    EXPECT_EQ(checked.size(), 4);
    TBRNFilteredListBox::TItems unchecked;
    // The result follows the order of AllItems, not the sorted order on screen. City is in it
    // although it is a checked fixed item, because the filter hides it.
    box.GetUncheckedItems(unchecked);
    QStringList uncheckedNames;
    for (const auto& i : unchecked)
        uncheckedNames.append(i.Name);
    // Hidden items count as unchecked; a shown unchecked fixed item too.
    EXPECT_EQ(uncheckedNames, QStringList({"customer", "Address", "Product", "Country", "City", "Payment"}));

    // The list is passed in and rewritten: names found come back in the spelling of their items,
    // and Customer is removed because the filter hides it.
    QStringList wanted = {"ORDER", "Supplier", "Customer"};
    box.SetCheckedItems(wanted);
    EXPECT_EQ(wanted, QStringList({"Order", "Supplier"}));
    EXPECT_EQ(box.SelectedCount(), 2);
    // Row 2 is Order, after Address and Invoice. The count has to follow a change made directly on
    // the item, as a mouse click makes it.
    box.item(2)->setCheckState(Qt::Unchecked); // a click
    EXPECT_EQ(box.SelectedCount(), 1);
    box.CheckAll();
    EXPECT_EQ(box.SelectedCount(), 5);
    box.UncheckAll();
    EXPECT_EQ(selected.text(), QStringLiteral("0 of 10 items selected."));
    // The row height is taken from the font, the height of a W plus 3, and the rows actually shown
    // must agree with it.
    EXPECT_EQ(box.FixedItemHeight(), QFontMetrics(box.font()).boundingRect("W").height() + 3);
    EXPECT_EQ(box.visualItemRect(box.item(1)).height(), box.FixedItemHeight());
}

TEST(FilteredListBox, ObjectsAndPicture)
{
    TBRNFilteredListBox box;
    box.resize(220, 140);
    // These are made-up addresses that serve as marks to compare; code that followed them would
    // crash.
    TBRNNamedObject* a = reinterpret_cast<TBRNNamedObject*>(0x10);
    TBRNNamedObject* b = reinterpret_cast<TBRNNamedObject*>(0x20);
    box.AllItems = {{"Zeta", a}, {"Alpha", b}, {"Mu", nullptr}};
    box.ApplyFilter();
    // Sorting gives Alpha, Mu, Zeta, and each object has to travel with its name. Mu's null
    // pointer stays in the list of checked objects, so positions still match.
    EXPECT_EQ(box.GetItemObject(0), b);
    EXPECT_EQ(box.GetItemObject(2), a);
    QList<TBRNNamedObject*> objects;
    box.GetCheckedObjects(objects);
    EXPECT_EQ(objects, (QList<TBRNNamedObject*>{b, nullptr, a}));
    box.show();
    const QImage img = uishots::Save(&box, QStringLiteral("filtered-list-box"));
    // visualItemRect() is relative to the viewport, so the rectangle is shifted by the viewport's
    // position to fit the picture of the whole box.
    EXPECT_GT(uishots::InkPixels(img, box.visualItemRect(box.item(0)).translated(box.viewport()->pos()),
                                 box.palette().color(QPalette::Base)),
              20);
}

TEST(PickList, TypeAheadAndKeys)
{
    TFormPickList form(nullptr, QString(), {"Order", "Customer", "City", "Address"});
    form.show();
    EXPECT_FALSE(form.bHelp->isVisible());
    EXPECT_EQ(form.eText->text(), QStringLiteral("Address")); // first in sorted order
    EXPECT_EQ(form.Choice(), QStringLiteral("Address"));
    // The typed text is matched against the start of the sorted items, ignoring case. So C finds
    // City before Customer, x selects nothing, and an empty text selects the first item.
    struct {
        const char* typed;
        const char* choice;
    } cases[] = {{"cust", "Customer"}, {"C", "City"}, {"ci", "City"}, {"ORD", "Order"}, {"x", ""}, {"", "Address"}};
    for (const auto& c : cases) {
        form.eText->clear();
        QTest::keyClicks(form.eText, QString::fromLatin1(c.typed));
        if (!*c.typed) // an emptied text is typed with a backspace
            QTest::keyClick(form.eText, Qt::Key_Backspace);
        EXPECT_EQ(form.Choice(), QString::fromLatin1(c.choice)) << c.typed;
    }
    // Arrows move the selection, take its text and keep the focus in the edit.
    QTest::keyClick(form.eText, Qt::Key_Up); // on the first item: nothing
    EXPECT_EQ(form.Choice(), QStringLiteral("Address"));
    QTest::keyClick(form.eText, Qt::Key_Down);
    EXPECT_EQ(form.eText->text(), QStringLiteral("City"));
    // The cursor stands behind the four letters of City, so further typing continues at the end.
    EXPECT_EQ(form.eText->cursorPosition(), 4);
    // Two steps reach Order from City; the other three must have no effect.
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(form.eText, Qt::Key_Down);
    EXPECT_EQ(form.Choice(), QStringLiteral("Order")); // stops on the last
    form.eText->clear();
    QTest::keyClicks(form.eText, QStringLiteral("q"));
    EXPECT_EQ(form.Choice(), QString());
    QTest::keyClick(form.eText, Qt::Key_Down); // none selected: the first
    EXPECT_EQ(form.Choice(), QStringLiteral("Address"));
    uishots::Save(&form, QStringLiteral("pick-list"));
}

TEST(PickList, ShowPickListResults)
{
    struct {
        QStringList items;
        const char* typed;
        bool ok;
        const char* result;
    } cases[] = {
        {{"Beta", "Alpha"}, "be", true, "Beta"},
        {{"Beta", "Alpha"}, "be", false, ""},
        {{"Beta", "Alpha"}, "zz", true, ""}, // the typed text is never returned
        {{}, "", true, ""},
    };
    for (const auto& c : cases) {
        // Lives for one pass of the loop and takes the place of the modal run: the callback
        // receives the dialog, may type into it and returns the result code. The cast relies on
        // the pick list being the dialog that is opened.
        TScopedDialogRunner runner([&](QDialog& dialog) {
            auto& form = static_cast<TFormPickList&>(dialog);
            if (*c.typed)
                QTest::keyClicks(form.eText, QString::fromLatin1(c.typed));
            return c.ok ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
        EXPECT_EQ(ShowPickList(c.items, QStringLiteral("Choose")), QString::fromLatin1(c.result)) << c.typed;
    }
}

TEST(DualListBox, GeometryAndPicture)
{
    TBRNDualListBox box;
    box.show(); // resize events reach shown widgets only
    box.resize(450, 200);
    // Lists at 16 (lower when the font needs more room above them for the captions).
    const int textHeight = QFontMetrics(box.font()).boundingRect("W").height();
    // A text height of 15 gives 0 + 15 + 1 = 16, so the lists stay at 16; a height of 17 pushes
    // them down to 18.
    const int top = std::max(16, std::max(0, 12 - textHeight) + textHeight + 1);
    const int lh = 200 - top - 16;
    EXPECT_EQ(box.List1()->geometry(), QRect(8, top, 200, lh));
    EXPECT_EQ(box.List2()->geometry(), QRect(242, top, 200, lh));
    const int bh = box.Button(0)->height();
    // The block is centred on the lists, counting a gap of 4 for each of the four buttons. With a
    // top of 16 and buttons 22 high that is 16 + 84 - 52 = 48.
    EXPECT_EQ(box.Button(0)->pos(), QPoint(215, top + lh / 2 - (4 * bh + 16) / 2));
    EXPECT_EQ(box.Button(3)->y(), box.Button(0)->y() + 3 * (bh + 4));
    box.SetShowUpDownArrows(true);
    // The arrow column takes 10 from each list. The second now starts at 8 + 190 + 34 = 232 and
    // ends at 422, with the arrows 4 further on.
    EXPECT_EQ(box.List1()->width(), 190);
    EXPECT_EQ(box.List2()->x(), 232);
    EXPECT_EQ(box.Button(4)->pos(), QPoint(232 + 190 + 4, top + lh / 2 - (2 * bh + 8) / 2));
    box.SetCaption1(QStringLiteral("Available:"));
    box.SetCaption2(QStringLiteral("Chosen:"));
    box.SetItems1({"Entities", "Views", "Domains"});
    box.SetItems2({"Indexes"});
    box.show();
    const QImage img = uishots::Save(&box, QStringLiteral("dual-list-box"));
    for (QToolButton* b : {box.Button(0), box.Button(4)})
        EXPECT_GT(uishots::InkPixels(img, b->geometry(), box.palette().color(QPalette::Window)), 5);
    // The captions are whole: ink in their top rows would mean nothing is cut.
    const QLabel* caption = box.findChildren<QLabel*>().first();
    // With a text height of 15 the caption's y would be 12 - 15 = -3 if it were not held at 0.
    EXPECT_GE(caption->y(), 0);
    EXPECT_LE(caption->geometry().bottom(), box.List1()->y());
}

TEST(DualListBox, MovingKeepsTheOrder)
{
    TBRNDualListBox box;
    box.SetItems1({"a", "b", "c", "d"});
    dual_select(box.List1(), {0, 1, 2});
    // The moved items arrive in reverse, as if taken from the last selected row upwards and
    // appended one by one. The moves to the left and the two calls that move all do the same.
    box.MoveSelectedRight();
    EXPECT_EQ(dual_items(box.List2()), QStringList({"c", "b", "a"}));
    EXPECT_EQ(dual_items(box.List1()), QStringList({"d"}));
    dual_select(box.List2(), {0});
    box.MoveSelectedUp(); // the top item: nothing
    EXPECT_EQ(dual_items(box.List2()), QStringList({"c", "b", "a"}));
    dual_select(box.List2(), {0, 1});
    // Row 0 cannot rise, so only b moves and changes places with c.
    box.MoveSelectedUp();
    EXPECT_EQ(dual_items(box.List2()), QStringList({"b", "c", "a"}));
    dual_select(box.List2(), {1, 2});
    box.MoveSelectedUp(); // two adjacent items move up together
    EXPECT_EQ(dual_items(box.List2()), QStringList({"c", "a", "b"}));
    dual_select(box.List2(), {0, 1});
    box.MoveSelectedDown();
    EXPECT_EQ(dual_items(box.List2()), QStringList({"b", "c", "a"}));
    dual_select(box.List2(), {0, 2});
    box.MoveSelectedLeft();
    EXPECT_EQ(dual_items(box.List1()), QStringList({"d", "a", "b"}));
    EXPECT_EQ(dual_items(box.List2()), QStringList({"c"}));
    box.MoveAllRight();
    EXPECT_EQ(dual_items(box.List2()), QStringList({"c", "b", "a", "d"}));
    box.MoveAllLeft();
    EXPECT_EQ(dual_items(box.List1()), QStringList({"d", "a", "b", "c"}));
    // The first equal item goes, whatever its case.
    box.SetItems2({"X", "x"});
    // X leaves the right-hand list, but the left-hand one receives the text passed in, a small x,
    // as the sorted result below shows.
    box.MoveItemLeft(QStringLiteral("x"));
    EXPECT_EQ(dual_items(box.List2()), QStringList({"x"}));
    box.SetSorted(true);
    EXPECT_EQ(dual_items(box.List1()), QStringList({"a", "b", "c", "d", "x"}));
}

TEST(Labels, InfoLabelHeight)
{
    QWidget form;
    auto* info = new TBRNInfoLabel(&form);
    info->resize(300, 10);
    info->SetCaption(QStringLiteral("One line."));
    QPixmap pm(32, 32);
    pm.fill(Qt::darkCyan);
    info->SetBitmap(pm);
    // One line of text is lower than the picture, so the picture decides: 32 + 24 = 56, whatever
    // height was set before.
    EXPECT_EQ(info->height(), 56);
    info->SetCaption(QStringLiteral("A longer explanation that wraps over several lines in a label of this width, "
                                    "so that its height grows with the text and never cuts it off."));
    // The text wraps within 300 - 16 - 40 = 244 pixels, what is left beside the margins and the
    // picture; the height of 10000 just keeps it from being limited.
    const int textHeight = QFontMetrics(info->font())
                               .boundingRect(QRect(0, 0, 300 - 16 - 40, 10000), Qt::TextWordWrap, info->text())
                               .height();
    EXPECT_EQ(info->height(), std::max(32, textHeight) + 24);
    // Makes sure the text, not the picture, decided the height in the check before.
    EXPECT_GT(textHeight, 32);
    form.resize(300, info->height());
    form.show();
    const QImage img = uishots::Save(&form, QStringLiteral("info-label"));
    // The picture is drawn at 8, 8, so this point is its centre.
    EXPECT_EQ(img.pixelColor(8 + 16, 8 + 16), QColor(Qt::darkCyan));
}

TEST(Labels, LinkLabel)
{
    TBRNURLLabel label;
    label.SetCaption(QStringLiteral("example.org"));
    // The prefix of the link type is added only when URLTypeAdd is set, and a disabled label has
    // an empty link whatever its type.
    struct {
        TURLType type;
        bool add;
        bool enabled;
        const char* link;
    } cases[] = {
        {utHttp, true, true, "http://example.org"},
        {utHttps, true, true, "https://example.org"},
        {utHttp, false, true, "example.org"},
        {utMailto, true, false, ""},
    };
    for (const auto& c : cases) {
        label.URLType = c.type;
        label.URLTypeAdd = c.add;
        label.URLEnabled = c.enabled;
        EXPECT_EQ(label.Link(), QString::fromLatin1(c.link));
    }
    QStringList opened;
    int clicks = 0;
    SetShellOpenHook([&](const QString& t) {
        opened.append(t);
        return true;
    });
    label.OnClick = [&](TBRNURLLabel*) { ++clicks; };
    // The last case left the label disabled, so its state is set up again before the clicks.
    label.URLEnabled = true;
    label.URLType = utHttps;
    label.URLTypeAdd = true;
    label.show();
    QTest::mouseClick(&label, Qt::LeftButton, {}, label.rect().center());
    label.URLType = utTelnet; // not opened: only web and mail links
    label.Click();
    SetShellOpenHook({});
    // OnClick fires for the telnet link as well, although only the first click reached the opener.
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(opened, QStringList({"https://example.org"}));
    // Auto size: the text plus one pixel on either side.
    const QRect text = QFontMetrics(label.font())
                           .boundingRect(QRect(0, 0, 1000, 1000), Qt::AlignLeft | Qt::TextShowMnemonic, label.text());
    EXPECT_EQ(label.size(), QSize(text.width() + 2, text.height()));
    const QImage img = uishots::Save(&label, QStringLiteral("link-label"));
    EXPECT_GT(uishots::InkPixels(img, img.rect(), label.palette().color(QPalette::Window)), 10);
}

} // namespace
