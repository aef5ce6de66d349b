// libFuzzer target for target definitions: a data type file and a definition
// file of any shape may give errors, but reading them, building the shop
// model of the live tests on them and writing its create and drop scripts
// must never crash, hang or read out of bounds.
//
// Build and run (clang with libFuzzer; the tests replay seeds/<name>):
//   bench/fuzz/build.sh         # builds build-fuzz/bench/fuzz/fuzz_definitions
//   mkdir -p /tmp/deffuzz-corpus
//   TARVIK_FUZZ_SEEDS=/tmp/deffuzz-corpus build-fuzz/bench/fuzz/fuzz_definitions -runs=0
//   build-fuzz/bench/fuzz/fuzz_definitions -max_total_time=600 -timeout=10 /tmp/deffuzz-corpus
// An input is the data type file, a line "=====" and the definition file.
// The first run writes the shipped pairs as seeds into the folder named by
// TARVIK_FUZZ_SEEDS.
#include "bench/fuzz/fuzz_support.h"
#include "dbms/DBRestructure.h"
#include "dbms/DbmsStartup.h"
#include "foundation/FileUtils.h"
#include "live/LiveFixtureModel.h"
#include "model/zDataDictionary.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>

namespace {

const QByteArray fuzzdef_Separator = QByteArrayLiteral("\r\n=====\r\n");

QTemporaryDir* fuzzdef_Folder = nullptr;

QByteArray fuzzdef_Read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The old file is removed first and a new one written: rewriting a file in
// place (truncated to nothing, then written) makes the file system write it
// out to disk on closing, which costs more than all the rest of an input.
void fuzzdef_Write(const QString& path, const QByteArray& bytes)
{
    QFile::remove(path);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        file.write(bytes);
}

void fuzzdef_WriteSeeds(const QString& folder)
{
    const QString definitions = QStringLiteral(TARVIK_SOURCE_DIR "/definitions/");
    for (const char* dbid : {"postgresql15", "sqlite", "firebird3", "mysql8", "oracle12", "sql"})
        fuzzdef_Write(folder + QStringLiteral("/") + QLatin1String(dbid) + QStringLiteral(".txt"),
                      fuzzdef_Read(definitions + QLatin1String(dbid) + QStringLiteral(".typ")) + fuzzdef_Separator
                          + fuzzdef_Read(definitions + QLatin1String(dbid) + QStringLiteral(".def")));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    if (!qEnvironmentVariableIsEmpty("TARVIK_FUZZ_SEEDS"))
        fuzzdef_WriteSeeds(qEnvironmentVariable("TARVIK_FUZZ_SEEDS"));
    // An application folder of its own whose definitions folder holds the
    // shipped files and the target "fuzzdb" written anew for every input.
    fuzzdef_Folder = new QTemporaryDir();
    const QString definitions = fuzzdef_Folder->path() + QStringLiteral("/definitions");
    QDir().mkpath(definitions);
    const QDir shipped(QStringLiteral(TARVIK_SOURCE_DIR "/definitions"));
    for (const QString& name : shipped.entryList(QDir::Files))
        QFile::copy(shipped.filePath(name), definitions + QLatin1Char('/') + name);
    SetAppFolder(fuzzdef_Folder->path());
    InitializeDbms();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const qsizetype split = input.indexOf(fuzzdef_Separator);
    const QString definitions = fuzzdef_Folder->path() + QStringLiteral("/definitions/");
    fuzzdef_Write(definitions + QStringLiteral("fuzzdb.typ"), split < 0 ? input : input.left(split));
    fuzzdef_Write(definitions + QStringLiteral("fuzzdb.def"),
                  split < 0 ? fuzzdef_Read(definitions + QStringLiteral("postgresql15.def"))
                            : input.mid(split + fuzzdef_Separator.size()));
    try {
        TBRNDataDictionary dd;
        dd.SetDBID(QStringLiteral("fuzzdb"));
        livefix::livefix_Build(dd);
        fuzz_ScriptConnection generator(QStringLiteral("fuzzdb"));
        TDBRestructure* rs = generator.Restructure.get();
        rs->GenerateCreateScript(&dd, true);
        rs->Script.clear();
        rs->GenerateDropScript(&dd);
        (void)dd.SaveToText();
    } catch (const std::exception&) {
    }
    return 0;
}
