/*
 * Checks the helpers that place controls in columns and rows, sort them by tab order and open
 * files or links. The column tests assign tab order numbers first, because the layouts read the
 * row order from them, and then compare positions built from margins and row heights. The last
 * test replaces the system's opener with a hook that records targets, so no outside program
 * starts.
 */
#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"
#include "ui/brennholtctrls.h"
#include "ui/brennholtutils.h"

#include <QCheckBox>
#include <QFile>
#include <QFontMetrics>
#include <QGroupBox>
#include <QPushButton>

namespace {

TEST(LayoutHelpers, GroupBoxColumn)
{
    QGroupBox box(QStringLiteral("Lines"));
    box.move(30, 40);
    auto* a = new TBRNLabeledEdit(&box);
    a->SetCaption(QStringLiteral("Width:"));
    auto* b = new TBRNLabeledComboBox(&box);
    b->SetCaption(QStringLiteral("Style:"));
    auto* m = new TBRNLabeledMemo(&box);
    m->SetCaption(QStringLiteral("Notes:"));
    m->resize(100, 60);
    auto* check = new QCheckBox(QStringLiteral("Shadow"), &box);
    SetTabOrder(a, 0);
    SetTabOrder(b, 1);
    SetTabOrder(m, 2);
    SetTabOrder(check, 3);
    // The margin of 8 and the caption column of 120 put the fields at 128, and a right margin of
    // 10 leaves 220 - 128 - 10 = 82. Rows start at 18 and step by 24, but the memo's row is its
    // own height plus 3.
    const int h = LayoutGroupBox(&box, 220, 120);
    EXPECT_EQ(a->geometry().topLeft(), QPoint(128, 18));
    EXPECT_EQ(a->width(), 82);
    EXPECT_EQ(b->geometry().topLeft(), QPoint(128, 42));
    EXPECT_EQ(m->y(), 66);
    EXPECT_EQ(check->geometry().topLeft(), QPoint(8, 66 + 63 + 2)); // a check box sits 2 lower
    // The last row counts as a plain 24, without the check box's extra 2, and 10 follow below it:
    // 163 in all.
    EXPECT_EQ(h, 66 + 63 + 24 + 10);
    EXPECT_EQ(box.geometry(), QRect(30, 40, 220, h)); // keeps its place
    // The layout fixes the caption width on the control itself, which puts the label at 128 - 120
    // = 8.
    EXPECT_EQ(a->CaptionWidth(), 120);
    EXPECT_EQ(a->BoundLabel()->x(), 8);

    // Without a caption the first row starts at 10; a wider caption moves the column.
    QGroupBox plain;
    auto* e = new TBRNLabeledEdit(&plain);
    const QString caption = QStringLiteral("A caption that is surely wider:");
    e->SetCaption(caption);
    // The column has to hold both the measured text and the actual label, so the larger of the two
    // is expected.
    const int cw = std::max(QFontMetrics(e->font()).horizontalAdvance(caption), e->BoundLabel()->width());
    ASSERT_GT(cw, 120);
    EXPECT_EQ(LayoutGroupBox(&plain, 220, 120, QStringLiteral("bottomoffset=5")), 10 + 24 + 10 + 5);
    EXPECT_EQ(e->geometry().topLeft(), QPoint(cw + 8, 10));
    EXPECT_EQ(e->width(), 220 - cw - 18);
    // An offset that is not a number counts as 0, which leaves 10 + 24 + 10 = 44.
    EXPECT_EQ(LayoutGroupBox(&plain, 220, 120, QStringLiteral("bottomoffset=x")), 44);
}

TEST(LayoutHelpers, GroupBoxMemoRows)
{
    QGroupBox box(QStringLiteral("Notes"));
    auto* a = new TBRNLabeledEdit(&box);
    auto* b = new TBRNLabeledEdit(&box);
    auto* m = new TBRNLabeledMemo(&box);
    m->resize(100, 60);
    SetTabOrder(a, 0);
    SetTabOrder(b, 1);
    SetTabOrder(m, 2);
    // A memo in the last row keeps its own row height: 18 + 24 + 24 + 63 + 10 = 139.
    EXPECT_EQ(LayoutGroupBox(&box, 220, 120), 139);
    EXPECT_EQ(QList<int>({a->y(), b->y(), m->y()}), QList<int>({18, 42, 66}));
}

TEST(LayoutHelpers, PanelColumnAndButtonEdit)
{
    QWidget panel;
    auto* e = new TBRNLabeledButtonEdit(&panel);
    e->SetCaption(QStringLiteral("File:"));
    auto* m = new TBRNLabeledMemo(&panel);
    m->resize(100, 40);
    auto* other = new QPushButton(QStringLiteral("Go"), &panel);
    SetTabOrder(e, 0);
    SetTabOrder(m, 1);
    SetTabOrder(other, 2);
    LayoutLabeledControls(&panel, 8, 12, 120, 230);
    // The button's 20 and the gap of 2 come out of the edit's width, leaving 80. The button then
    // spans 210 to 230 and ends level with the memo.
    EXPECT_EQ(e->geometry(), QRect(128, 12, 230 - 128 - 20 - 2, e->height()));
    EXPECT_EQ(e->BoundButton()->x(), 128 + e->width() + 2);
    EXPECT_EQ(m->geometry().topLeft(), QPoint(128, 36));
    EXPECT_EQ(m->width(), 102);
    // A control without a caption starts at the left edge instead of the field column.
    EXPECT_EQ(other->pos(), QPoint(8, 36 + 40 + 2));
}

TEST(LayoutHelpers, TabOrder)
{
    QWidget panel;
    auto* first = new QPushButton(&panel);
    auto* second = new QPushButton(&panel);
    auto* third = new QPushButton(&panel);
    auto* caption = new QLabel(&panel);
    auto* hidden = new QPushButton(&panel);
    hidden->hide();
    auto* labeled = new TBRNLabeledButtonEdit(&panel); // its caption and button stay out
    SetTabOrder(first, 1);
    SetTabOrder(second, 1); // a tie: the later child is taken first
    SetTabOrder(third, 0);
    SetTabOrder(hidden, 0);
    SetTabOrder(labeled, 5);
    SetTabOrder(caption, 0);
    QList<QWidget*> list;
    CollectControlsInTabOrder(&panel, list);
    EXPECT_EQ(list, (QList<QWidget*>{third, second, first, labeled}));
    SetTabOrder(first, 70000); // compared as 16-bit signed numbers: 4464
    SetTabOrder(third, 65535); // -1
    // Starts in the reverse of the expected order, so the sort has to move entries to get -1, 1,
    // 4464.
    list = {first, second, third};
    SortControlsByTabOrder(list);
    EXPECT_EQ(list, (QList<QWidget*>{third, second, first}));
    // The panel is never shown, so isVisible() would be false for each child. What counts is
    // whether a child was hidden itself, which rules out one of six.
    EXPECT_EQ(CountVisibleControls(&panel), 5); // the plain label counts, companions do not
}

TEST(LayoutHelpers, ControlRow)
{
    QWidget box;
    box.resize(200, 100);
    box.show(); // resize events reach shown widgets only
    auto* a = new QPushButton(&box);
    auto* b = new QPushButton(&box);
    a->resize(22, 22);
    b->resize(22, 22);
    SetTabOrder(a, 0);
    SetTabOrder(b, 1);
    // Placements 0 to 2 are on the left and 3 to 5 on the right, each in the order top, bottom,
    // middle. Bottom is 100 - 10 - 22 = 68, middle is (100 - 22) / 2 = 39, and the right-hand row
    // ends at 190.
    struct {
        int placement;
        QPoint a, b;
    } cases[] = {
        {0, {10, 10}, {33, 10}},   {1, {10, 68}, {33, 68}},   {2, {10, 39}, {33, 39}},
        {3, {145, 10}, {168, 10}}, {4, {145, 68}, {168, 68}}, {5, {145, 39}, {168, 39}},
    };
    for (const auto& c : cases) {
        // The list is passed as b, a, yet a comes first: the tab order decides. One pixel
        // separates them, so b is at 10 + 22 + 1 = 33.
        ArrangeControlRow(&box, {b, a}, c.placement, -1, 10, 0);
        EXPECT_EQ(a->pos(), c.a) << c.placement;
        EXPECT_EQ(b->pos(), c.b) << c.placement;
    }
    ArrangeControlRow(&box, {a, b}, 6, 10, 10, 0); // places nothing
    EXPECT_EQ(b->pos(), QPoint(168, 39));
    // Anchored right and bottom: a resize keeps the distances.
    box.resize(300, 150);
    // Placement 5 left b's corner 32 from the right and 61 from the bottom: 300 - 32 = 268 and 150
    // - 61 = 89.
    EXPECT_EQ(b->pos(), QPoint(268, 89));
}

TEST(LayoutHelpers, ShellExecuteOpensOnlySafeTargets)
{
    testsupport::TempDir dir;
    const QString text = dir.file(QStringLiteral("notes with a long name ") + QString(200, u'n') + ".txt");
    testsupport::writeBytes(text, "x");
    const QString script = dir.file(QStringLiteral("run.sh"));
    testsupport::writeBytes(script, "#!/bin/sh\n");
    QFile::setPermissions(script, QFile::permissions(script) | QFileDevice::ExeOwner);
    QStringList opened;
    // Records the target and reports success. It refers to the local list, so it is removed at the
    // end of the test.
    SetShellOpenHook([&](const QString& target) {
        opened.append(target);
        return true;
    });
    struct {
        QString target;
        bool opens;
    } cases[] = {
        {QStringLiteral("https://example.org/a?b=c"), true},
        {QStringLiteral("mailto:someone@example.org"), true},
        {text, true},
        {QStringLiteral("file://") + text, true},
        {script, false},
        {QStringLiteral("file://") + script, false},
        {dir.file(QStringLiteral("missing.txt")), false},
        {QStringLiteral("telnet:host"), false},
        {QStringLiteral("javascript:alert(1)"), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShellExecuteFile(c.target) > 32, c.opens) << c.target.left(80).toStdString();
    // Stops here on a wrong count, because the next line reads index 2, the plain path of the
    // third case.
    ASSERT_EQ(opened.size(), 4);
    EXPECT_TRUE(opened[2].endsWith(QString(200, u'n') + ".txt")); // passed whole
    SetShellOpenHook({});
}

} // namespace
