#include <gtest/gtest.h>

#include "foundation/TextWriteAhead.h"

#include <QString>

namespace {

// Pieces of varied lengths and characters, so that a piece lost, doubled or
// moved shows in the text.
QString TextAheadPiece(int i)
{
    return QStringLiteral("\r\n<P%1>").arg(i) + QString(i % 97, QChar(u'a' + i % 26)) + QChar(0x20AC + i % 5);
}

TEST(TextWriteAhead, ALargeTextIsWrittenAsWithoutIt)
{
    // Well past the size from which the text is grown and mapped ahead, and
    // past a few doublings of it.
    QString plain;
    QString ahead;
    TextWriteAhead writeAhead(ahead);
    int pieces = 0;
    while (plain.size() < 2 * TextWriteAhead::HugeCapacity + TextWriteAhead::MinSize) {
        const QString piece = TextAheadPiece(pieces++);
        writeAhead.Ahead();
        ahead += piece;
        plain += piece;
    }
    ASSERT_EQ(ahead.size(), plain.size());
    EXPECT_TRUE(ahead == plain);
    EXPECT_GE(ahead.capacity(), ahead.size());
}

TEST(TextWriteAhead, ACopyOfTheTextKeepsWhatItHeld)
{
    // A text shared with a copy is detached before it is grown: the copy
    // never sees what is written after it was taken.
    QString text(TextWriteAhead::MinSize + 10, QLatin1Char('x'));
    TextWriteAhead writeAhead(text);
    const QString copy = text;
    writeAhead.Ahead();
    text += QStringLiteral("tail");
    writeAhead.Ahead();
    EXPECT_EQ(copy.size(), TextWriteAhead::MinSize + 10);
    EXPECT_TRUE(copy == QString(TextWriteAhead::MinSize + 10, QLatin1Char('x')));
    EXPECT_TRUE(text.endsWith(QStringLiteral("xxtail")));

    // A small text is left as it is.
    QString small = QStringLiteral("abc");
    TextWriteAhead smallAhead(small);
    smallAhead.Ahead();
    EXPECT_EQ(small, QStringLiteral("abc"));
    EXPECT_LT(small.capacity(), TextWriteAhead::MinSize);
}

} // namespace

namespace {

TEST(TextWriteAhead, ALargeTextGrowsInWholeHugePages)
{
    // Every capacity it gives a text makes a block of whole huge pages, so
    // that the block moves by whole huge pages when it grows.
    constexpr qsizetype hugeBytes = qsizetype(2) << 20;
    for (qsizetype chars : {qsizetype(1), TextWriteAhead::HugeCapacity, TextWriteAhead::HugeCapacity + 1,
                            (qsizetype(3) << 30) + 7}) {
        const qsizetype capacity = TextWriteAhead::WholeHugePages(chars);
        EXPECT_GE(capacity, chars);
        EXPECT_LT(capacity, chars + hugeBytes / 2);
        EXPECT_EQ((capacity * 2 + TextWriteAhead::BlockOverhead) % hugeBytes, 0) << chars;
    }
    QString text;
    TextWriteAhead writeAhead(text);
    const QString piece = TextAheadPiece(96);
    while (text.size() < 3 * TextWriteAhead::HugeCapacity) {
        writeAhead.Ahead();
        text += piece;
    }
    EXPECT_EQ((text.capacity() * 2 + TextWriteAhead::BlockOverhead) % hugeBytes, 0);
    EXPECT_LT(text.capacity(), 2 * (text.size() + TextWriteAhead::Step + TextWriteAhead::Window));
}

} // namespace
