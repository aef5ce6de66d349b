#include "foundation/TextLines.h"

#include <QByteArray>

#include <cstring>

TAsciiLines ReadAsciiLines(QIODevice& device, const std::function<void(QLatin1StringView, bool)>& line)
{
    // A block fits the processor's caches: the block just read is cut while
    // it is still there, and the buffer is reused for every block.
    constexpr qsizetype Block = qsizetype(1) << 18;
    QByteArray buffer;
    qsizetype kept = 0;       // bytes at the front of the buffer: a line not yet ended
    bool skipLineFeed = false; // the last block ended with a CR: a LF next belongs to it
    for (;;) {
        if (buffer.capacity() < kept + Block)
            buffer.reserve(qMax(kept + Block, buffer.capacity() * 2));
        buffer.resize(kept + Block);
        char* data = buffer.data();
        const qint64 got = device.read(data + kept, Block);
        if (got < 0)
            return TAsciiLines::Failed;
        if (got == 0)
            break;
        const qsizetype end = kept + qsizetype(got);
        unsigned char any = 0;
        for (qsizetype i = kept; i < end; ++i)
            any |= static_cast<unsigned char>(data[i]);
        if (any & 0x80)
            return TAsciiLines::NotAscii;
        qsizetype i = kept;
        if (skipLineFeed && i < end && data[i] == '\n') {
            // Only a CR that ended a block leaves kept at 0.
            ++i;
        }
        skipLineFeed = false;
        qsizetype start = i == kept ? 0 : i;
        for (; i < end; ++i) {
            const char c = data[i];
            if (c != '\r' && c != '\n')
                continue;
            line(QLatin1StringView(data + start, i - start), true);
            if (c == '\r') {
                if (i + 1 < end) {
                    if (data[i + 1] == '\n')
                        ++i;
                } else {
                    skipLineFeed = true;
                }
            }
            start = i + 1;
        }
        kept = end - start;
        if (kept > 0 && start > 0)
            std::memmove(data, data + start, size_t(kept));
    }
    if (kept > 0)
        line(QLatin1StringView(buffer.constData(), kept), false);
    return TAsciiLines::Read;
}
