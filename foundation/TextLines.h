// Lines of a text, cut at CR LF, CR or LF (a CR LF is one break), given one by
// one as views: a reader keeps only the lines it wants as strings of its own.
#pragma once

#include <QIODevice>
#include <QString>

#include <functional>

// Gives every line of text to line(view, ended), in order, without its break;
// ended tells whether a break ended it: only the last line may have none, and
// a text that ends with a break has no empty last line.
template <typename View, typename Line>
void ForEachTextLine(View text, Line&& line)
{
    const qsizetype n = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c != '\r' && c != '\n')
            continue;
        line(text.sliced(start, i - start), true);
        if (c == '\r' && i + 1 < n && text[i + 1].unicode() == '\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        line(text.sliced(start), false);
}

enum class TAsciiLines {
    Read,     // every line was given
    NotAscii, // a byte above 127: the lines given so far are to be dropped
    Failed,   // the device could not be read (its errorString() tells why)
};

// Reads a device to its end block by block and gives its lines as
// ForEachTextLine does, while every byte is ASCII: a large file is never held
// whole, and only a line that spans blocks is copied. A file that is not all
// ASCII is to be read whole and decoded instead (DecodeTextBytes), so that
// its lines come out as every other reader of it sees them.
TAsciiLines ReadAsciiLines(QIODevice& device, const std::function<void(QLatin1StringView, bool)>& line);
