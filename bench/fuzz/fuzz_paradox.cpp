// libFuzzer target for the readers of Paradox tables: the header check, the
// table and row reading through pxlib, the memo and binary values of the
// blob file (".MB") and the reader of the ".VAL" check files. The first
// byte chooses the reader (bit 0: check file; bit 1: a table and its blob
// file, the table's size in the next 4 bytes, little-endian, the blob file
// after it); any input must give rows, a description or an EDBError, never
// a crash or a read out of bounds.
//
// Build and run: configure with clang and -DTARVIK_FUZZ=ON (see
// CMakeLists.txt here), then
//   build-fuzz/bench/fuzz/fuzz_paradox -max_total_time=600 bench/fuzz/seeds/paradox
#include "drivers/restructure/ParadoxFiles.h"
#include "fuzz_support.h"

#include <QFileInfo>
#include <QtEndian>

#include <algorithm>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const bool valFile = data[0] & 1;
    const bool withBlobFile = (data[0] & 2) && !valFile;
    ++data;
    --size;
    try {
        if (withBlobFile) {
            if (size < 4)
                return 0;
            const size_t tableSize = std::min<size_t>(qFromLittleEndian<quint32>(data), size - 4);
            const QString path = fuzz_WriteInputFile(QStringLiteral("fuzzblob.db"), data + 4, tableSize);
            const QString blob = fuzz_WriteInputFile(QStringLiteral("fuzzblob.MB"), data + 4 + tableSize,
                                                     size - 4 - tableSize);
            if (path.isEmpty() || blob.isEmpty())
                return 0;
            (void)TParadoxFileStore::ReadRows(path);
        } else if (valFile) {
            TRSTableDescription d;
            for (int i = 0; i < 4; ++i) {
                TRSFieldRecord f;
                f.Name = QStringLiteral("F%1").arg(i + 1);
                TRestructure::SetPhysicalFieldType(f, pxAlpha);
                f.Units1 = 10;
                d.Fields.Append(f, 0);
            }
            TParadoxFileStore::ReadValFile(
                QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), d, QStringLiteral("fuzz.VAL"));
            for (const auto& c : d.ValChecks.Records)
                (void)TRestructure::ValueToText(pxAlpha, c.HasMin, c.MinValue, 0);
        } else {
            const QString path = fuzz_WriteInputFile(QStringLiteral("fuzz.db"), data, size);
            if (path.isEmpty())
                return 0;
            (void)TParadoxFileStore::ReadRows(path);
        }
    } catch (const EDBError&) {
    }
    return 0;
}
