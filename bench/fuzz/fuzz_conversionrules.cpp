// libFuzzer target for the conversion rule readers (".dcr" data type rules
// and ".fcr" function rules): a file of any shape may raise, but reading it,
// sorting its rules and applying them must never crash, hang or read out of
// bounds. The rules of the source named first on the second line are kept.
//
// Build and run: configure with clang and -DTARVIK_FUZZ=ON, then
//   build-fuzz/bench/fuzz/fuzz_conversionrules -max_total_time=600 bench/fuzz/seeds/conversionrules
#include "bench/fuzz/fuzz_support.h"
#include "model/SLConversionRules.h"

#include <cstddef>
#include <cstdint>
#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString path = fuzz_WriteInputFile(QStringLiteral("fuzz.dcr"), data, size);
    if (path.isEmpty())
        return 0;
    const QList<QByteArray> lines = bytes.left(4096).split('\n');
    const QString source = lines.size() > 1 ? QString::fromLatin1(lines.at(1).split(';').first()).trimmed()
                                            : QStringLiteral("src");
    try {
        TSLDataTypeConversionRules rules;
        rules.LoadForSource(path, source);
        QString type;
        QString length;
        int precision = 0;
        for (qsizetype i = 0; i < rules.size() && i < 64; ++i) {
            QString id, sourceType, fromText, destType, lengthConv, precisionConv;
            int from = 0;
            int to = 0;
            rules.ParseRule(int(i), id, sourceType, fromText, from, to, destType, lengthConv, precisionConv);
            for (const char* l : {"", "0", "10", "4000", "MAX"})
                rules.ApplyRule(sourceType, QLatin1String(l), 2, type, length, precision);
        }
        TSLFunctionConversionRules functions;
        functions.LoadForSource(path, source);
        QString text;
        for (qsizetype i = 0; i < functions.size() && i < 64; ++i) {
            QString id, from, to;
            functions.ParseFunctionRule(int(i), id, from, to);
            functions.ApplyFunctionRule(from + QStringLiteral("(1)"), text);
        }
    } catch (const std::exception&) {
    }
    return 0;
}
