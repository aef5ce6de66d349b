// libFuzzer target for model conversion: a model text of any shape may be
// refused, but what loads is converted to another target, adapted to it,
// prepared for generation and saved again without a crash, hang or read out
// of bounds. The first byte picks the target converted to; the rest is the
// model text.
//
// Build and run: configure with clang and -DTARVIK_FUZZ=ON, then
//   build-fuzz/bench/fuzz/fuzz_modelconversion -max_total_time=600 -timeout=10 bench/fuzz/seeds/modelconversion
#include "dbms/DbmsStartup.h"
#include "foundation/FileUtils.h"
#include "foundation/zSettingsList.h"
#include "model/ModelConversion.h"
#include "model/zDataDictionary.h"

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>
#include <exception>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    SetAppFolder(QStringLiteral(TARVIK_SOURCE_DIR));
    InitializeDbms();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static const char* const targets[] = {"postgresql15", "sqlite", "firebird3", "mysql8", "oracle12", "dbindependent"};
    const char* target = targets[data[0] % (sizeof targets / sizeof targets[0])];
    const QString text = QString::fromLatin1(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    TBRNDataDictionary dd;
    dd.OnMessage = [](TBRNPersistent*, int, TBRNNamedObject*, const QString&) {};
    try {
        dd.LoadFromText(text);
        const QString source = dd.GetDBID();
        dd.SetDBID(QLatin1String(target));
        ConvertFromDBMS(dd, source);
        AdaptToTargetDBMS(dd);
        TBRNDataDictionary copy;
        copy.CopyFrom(dd);
        TBRNSettingsList options;
        Prepare(copy, &options);
        (void)dd.SaveToText();
    } catch (const std::exception&) {
    }
    return 0;
}
