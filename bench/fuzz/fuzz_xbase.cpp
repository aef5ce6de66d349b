// libFuzzer target for the readers of xBase files: tables with their memo
// files and the index kinds (".MDX", ".CDX", ".NTX", ".NDX"). The first byte
// chooses the reader; any input must give rows, tags and keys or an
// EDBError, never a crash, a hang or a read out of bounds.
//
// Build and run: configure with clang and -DTARVIK_FUZZ=ON (see
// CMakeLists.txt here), then
//   build-fuzz/bench/fuzz/fuzz_xbase -max_total_time=600 bench/fuzz/seeds/xbase
// Seeds: "dbf_memo" and "index_mdx", "index_cdx", "index_ntx" are written by
// build-bench/bench/xbase_bench --seeds <folder>; "dbf_dbase3_python" is a
// table with a memo file written by python3-dbf, "index_ndx" a one-page
// index made by hand (both with the chooser byte and, for the table, the
// length of the table in front).
#include "drivers/xbase/XBaseIndex.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const int kind = data[0] % 6;
    const QByteArray input(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    try {
        if (kind <= 1) {
            // A table, then its memo file: the first four bytes give the
            // table's length.
            if (input.size() < 4)
                return 0;
            const quint32 length = quint32(quint8(input[0])) | (quint32(quint8(input[1])) << 8)
                                   | (quint32(quint8(input[2])) << 16);
            const QByteArray rest = input.mid(4);
            const QByteArray table = rest.left(qsizetype(length));
            const QByteArray memo = rest.mid(qsizetype(length));
            (void)XBaseFiles::ParseRows(table, memo, QStringLiteral("fuzz.dbf"),
                                        kind == 0 ? QStringLiteral("fuzz.fpt") : QStringLiteral("fuzz.dbt"));
        } else {
            static const char* const names[] = {"fuzz.mdx", "fuzz.cdx", "fuzz.ntx", "fuzz.ndx"};
            const QString path = QString::fromLatin1(names[kind - 2]);
            for (const TXBaseIndexTag& tag : XBaseIndexes::ParseTags(input, path))
                (void)XBaseIndexes::ParseKeys(input, path, tag.Name);
        }
    } catch (const EDBError&) {
    }
    return 0;
}
