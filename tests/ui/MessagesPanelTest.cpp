// The messages panel: line texts, objects kept by ID, bold parts, deleting
// by level, the first new message, and the drawing of a line.
#include "UiTestSupport.h"

#include "model/zEntity.h"
#include "model/zPackages.h"
#include "ui/BRNMessagesPanel.h"

#include <QApplication>
#include <QPainter>
#include <QScrollBar>

TEST(MessagesPanel, LinesAndObjects)
{
    TBRNMessagesPanel panel;
    TBRNEntity customer(nullptr);
    customer.Name = QStringLiteral("CUSTOMER");
    customer.ID = QStringLiteral("{E1}");
    TBRNPackage package(nullptr);
    // Declared after its package, so it is destroyed before the object it was given as owner.
    TBRNEntity inPackage(&package);
    inPackage.Name = QStringLiteral("ITEM");
    inPackage.ID = QStringLiteral("{P1}");

    int added = 0;
    panel.OnMessageAdded = [&](TBRNMessagesPanel*) { ++added; };
    // AddMessage returns the index of the new line, counted from 0.
    EXPECT_EQ(panel.AddMessage(3, &customer, QStringLiteral("No primary key.")), 0);
    EXPECT_EQ(panel.AddMessage(1, nullptr, QStringLiteral("Plain hint")), 1);
    EXPECT_EQ(panel.AddMessage(2, &inPackage, QStringLiteral("In a package")), 2);
    EXPECT_EQ(added, 3);
    // A reference, not a copy: the checks after ForgetObject read the changed messages through it.
    const auto& m = panel.Messages();
    // The run of spaces is part of the line. Without an object the name and the spaces before it
    // are left out, as the hint and the warning below show.
    EXPECT_EQ(m[0].Line, QStringLiteral("[Error]      ") + customer.GetDisplayName() +
                             QStringLiteral("     : No primary key."));
    EXPECT_EQ(m[0].ObjectID, QStringLiteral("{E1}"));
    EXPECT_EQ(m[1].Line, QStringLiteral("[Hint]     : Plain hint"));
    EXPECT_EQ(m[2].ObjectID, QString());  // owned by a package: no object
    EXPECT_EQ(m[2].Line, QStringLiteral("[Warning]     : In a package"));

    // Only the ID is cleared. The name was written into the line when the message was added, so it
    // can still be read without the object.
    panel.ForgetObject(QStringLiteral("{E1}"));
    EXPECT_EQ(m[0].ObjectID, QString());
    EXPECT_TRUE(m[0].Line.contains(customer.GetDisplayName()));  // the line stays
}

TEST(MessagesPanel, BoldPieces)
{
    using P = QList<std::pair<QString, bool>>;
    // Each piece is text with a bold flag; the tags themselves are dropped.
    EXPECT_EQ(MessageLinePieces(QStringLiteral("a<BOLD>b</BOLD>c")), (P{{"a", false}, {"b", true}, {"c", false}}));
    // A lower-case tag still splits the line and disappears, but the text after it stays plain.
    // This line has no closing tag either.
    EXPECT_EQ(MessageLinePieces(QStringLiteral("a<bold>b")), (P{{"a", false}, {"b", false}}));
    EXPECT_EQ(MessageLinePieces(QStringLiteral("plain")), (P{{"plain", false}}));
    // Empty pieces are kept before, between and after the tags, so plain and bold strictly
    // alternate here: two bold words give five pieces.
    EXPECT_EQ(MessageLinePieces(QStringLiteral("<BOLD>x</BOLD><BOLD>y</BOLD>")),
              (P{{"", false}, {"x", true}, {"", false}, {"y", true}, {"", false}}));
}

TEST(MessagesPanel, DeleteByLevelMarkAndClear)
{
    TBRNMessagesPanel panel;
    // Even numbers get level 3 and odd ones level 2, so deleting level 3 leaves m1, m3 and m5,
    // which is the 2 * i + 1 checked below.
    for (int i = 0; i < 6; ++i)
        panel.AddMessage(i % 2 == 0 ? 3 : 2, nullptr, QStringLiteral("m%1").arg(i));
    panel.DeleteMessagesOfKind(3);
    ASSERT_EQ(panel.Messages().size(), 3);
    EXPECT_EQ(panel.Box()->model()->rowCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(panel.Messages()[i].Text, QStringLiteral("m%1").arg(2 * i + 1));
        // The list box's model must lose the same rows as the message list, or a row would show
        // another message's line.
        EXPECT_EQ(panel.Box()->model()->index(i, 0).data().toString(), panel.Messages()[i].Line);
    }

    panel.MarkFirstNewMessage();
    panel.ShowFirstNewMessage();  // nothing new: line 0
    EXPECT_EQ(panel.GetSelectedIndex(), 0);
    // Three lines exist at this moment, so the first new one will have index 3. The second message
    // added after the mark does not move it.
    panel.MarkFirstNewMessage();
    panel.AddMessage(4, nullptr, QStringLiteral("new"));
    panel.AddMessage(4, nullptr, QStringLiteral("newer"));
    EXPECT_EQ(panel.FirstNewIndex(), 3);
    panel.ShowFirstNewMessage();
    EXPECT_EQ(panel.GetSelectedIndex(), 3);

    const int wide = panel.MaxLineWidth();
    panel.AddMessage(4, nullptr, QString(200, QLatin1Char('W')));
    EXPECT_GT(panel.MaxLineWidth(), wide);
    panel.Clear();
    // The line of 200 letters must not leave its width behind: Clear goes back to the minimum of
    // 100 and drops the selection.
    EXPECT_EQ(panel.MaxLineWidth(), 100);
    EXPECT_EQ(panel.GetSelectedIndex(), -1);
    panel.AddMessage(4, nullptr, QStringLiteral("x"));
    const int shortWidth = panel.Box()->fontMetrics().horizontalAdvance(panel.Messages()[0].Line);
    // A line counts with its text width plus 40 pixels, so text of 50 pixels keeps the minimum and
    // text of 80 gives 120.
    EXPECT_EQ(panel.MaxLineWidth(), std::max(100, shortWidth + 40));  // grows only from 100
}

TEST(MessagesPanel, DrawsBoldPartsAndTheSelectionTriangle)
{
    TBRNMessagesPanel panel;
    panel.resize(500, 200);
    panel.AddMessage(3, QStringLiteral("{E1}"), QStringLiteral("CUSTOMER"),
                     QStringLiteral("Name <BOLD>CUSTOMER</BOLD> is used twice."));
    panel.AddMessage(4, nullptr, QStringLiteral("Second line"));
    panel.show();
    panel.Box()->setCurrentIndex(panel.Box()->model()->index(0, 0));
    QApplication::processEvents();
    uitest::Shot(panel, QStringLiteral("messages-panel"));
    // The width counts what is drawn, not the tags: these lines fit.
    EXPECT_FALSE(panel.Box()->horizontalScrollBar()->isVisible());

    const int h = panel.Box()->ItemHeight();
    // Draws one line of a fresh panel straight into an image, so scrolling, focus and the panel on
    // screen have no part in the comparison.
    auto lineImage = [&](bool selected, const QString& text) {
        QImage img(400, h, QImage::Format_RGB32);
        // A new QImage holds undefined pixels, and without the fill two equal drawings could
        // compare as different.
        img.fill(Qt::white);
        TBRNMessagesPanel p;
        p.AddMessage(4, nullptr, text);
        QPainter painter(&img);
        p.Box()->DrawItem(painter, 0, QRect(0, 0, 400, h), selected);
        return img;
    };
    const QImage plain = lineImage(false, QStringLiteral("abc"));
    const QImage bold = lineImage(false, QStringLiteral("<BOLD>abc</BOLD>"));
    EXPECT_NE(plain, bold);  // the same letters, drawn bold
    const QImage selected = lineImage(true, QStringLiteral("abc"));
    const QColor highlight = panel.Box()->palette().color(QPalette::Highlight);
    EXPECT_EQ(selected.pixelColor(3, h / 2), highlight);     // the triangle's first column
    // The triangle does not reach the top row in this column, and x = 20 below lies in the plain
    // gap between it and the fill.
    EXPECT_EQ(selected.pixelColor(3, 0), panel.Box()->palette().color(QPalette::Base));
    EXPECT_EQ(selected.pixelColor(20, h / 2), panel.Box()->palette().color(QPalette::Base));
    EXPECT_EQ(selected.pixelColor(200, h / 2), highlight);   // the line's fill
}
