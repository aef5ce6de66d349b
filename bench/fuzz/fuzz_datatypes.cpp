// libFuzzer target for the data type file reader (".typ"): a file of any
// shape may raise, but reading it, looking its types up, filling their
// templates and formatting its lines again must never crash, hang or read out of
// bounds.
//
// Build and run: configure with clang and -DTARVIK_FUZZ=ON, then
//   build-fuzz/bench/fuzz/fuzz_datatypes -max_total_time=600 bench/fuzz/seeds/datatypes
#include "bench/fuzz/fuzz_support.h"
#include "model/SLDatatypes.h"

#include <cstddef>
#include <cstdint>
#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = fuzz_WriteInputFile(QStringLiteral("fuzz.typ"), data, size);
    if (path.isEmpty())
        return 0;
    TSLDatatypes types;
    try {
        types.LoadFromFile(path);
        QStringList names;
        types.GetListNames(names);
        TDataTypeValues values;
        values.Length = QStringLiteral("10");
        values.Precision = 2;
        values.Items = QStringLiteral("'a','b'");
        for (qsizetype i = 0; i < names.size() && i < 64; ++i) {
            (void)types.BuildPhysicalText(true, names.at(i), values);
            (void)types.HasLength(names.at(i));
            (void)types.IndexOfNameOrSynonym(names.at(i));
        }
        TDefRec def;
        QString message;
        types.FindConversionTarget(1, QStringLiteral("VARCHAR"), def, message);
        (void)types.GetDefinitionsXML();
        // What SaveToFile writes, without the file (a save file syncs to disk).
        for (const QString& line : std::as_const(types)) {
            types.ParseDefinition(line, def);
            (void)TSLDatatypes::TypeGroupFromText(def.TypeGroup);
            (void)TSLDatatypes::FormatDefinition(def);
        }
    } catch (const std::exception&) {
    }
    return 0;
}
