#include "foundation/TextLines.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QStringList>

namespace {

constexpr qsizetype Block = qsizetype(1) << 18; // the reader's block

// The lines (and whether each ended) of a text cut whole.
QStringList linesOfText(const QString& text)
{
    QStringList lines;
    ForEachTextLine(QStringView(text), [&](QStringView line, bool ended) {
        lines.append(line.toString() + (ended ? QStringLiteral("|") : QStringLiteral("~")));
    });
    return lines;
}

TAsciiLines readLines(const QByteArray& bytes, QStringList& lines)
{
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    return ReadAsciiLines(buffer, [&](QLatin1StringView line, bool ended) {
        lines.append(QString(line) + (ended ? QStringLiteral("|") : QStringLiteral("~")));
    });
}

TEST(TextLines, WholeTextBreaks)
{
    EXPECT_EQ(linesOfText(QStringLiteral("a\r\nb\rc\nd")),
              (QStringList{QStringLiteral("a|"), QStringLiteral("b|"), QStringLiteral("c|"), QStringLiteral("d~")}));
    EXPECT_EQ(linesOfText(QStringLiteral("\r\n\n\r\rx\r\n")),
              (QStringList{QStringLiteral("|"), QStringLiteral("|"), QStringLiteral("|"), QStringLiteral("|"),
                           QStringLiteral("x|")}));
    EXPECT_TRUE(linesOfText(QString()).isEmpty());
}

// Read block by block, every text gives the lines it gives cut whole, with
// breaks and long lines placed across the block boundaries.
TEST(TextLines, BlocksCutAsWholeText)
{
    const auto filler = [](qsizetype n) { return QByteArray(n, 'x'); };
    const QByteArray cases[] = {
        QByteArray(),
        QByteArray("a\r\nb\rc\nd"),
        QByteArray("one\r\ntwo\r\n"),
        filler(Block - 1) + "\r\nnext\r\n",          // CR LF split by the boundary
        filler(Block - 1) + "\r\r\nnext",            // CR, then CR LF, after the boundary
        filler(Block - 1) + "\rnext\n",              // a lone CR ending the block
        filler(Block) + "\r\n",                      // the break starts the next block
        "a\n" + filler(3 * Block + 17) + "\nb\r\n",  // a line over several blocks
        filler(2 * Block + 5),                       // a last line over blocks, no break
        QByteArray("\r\n") + filler(Block - 2) + "\n\r\n\r",
    };
    for (const QByteArray& bytes : cases) {
        QStringList lines;
        ASSERT_EQ(readLines(bytes, lines), TAsciiLines::Read);
        EXPECT_EQ(lines, linesOfText(QString::fromLatin1(bytes))) << bytes.size();
    }
}

TEST(TextLines, NotAsciiStopsTheBlockReader)
{
    const QByteArray late = QByteArray(3 * Block, 'a') + "\xC3\xA9\r\n";
    for (const QByteArray& bytes : {QByteArray("caf\xC3\xA9\r\n"), QByteArray("x\xE9\n"), late}) {
        QStringList lines;
        EXPECT_EQ(readLines(bytes, lines), TAsciiLines::NotAscii);
    }
}

TEST(TextLines, UnreadableDeviceFails)
{
    QBuffer closed;
    EXPECT_EQ(ReadAsciiLines(closed, [](QLatin1StringView, bool) {}), TAsciiLines::Failed);
}

} // namespace
