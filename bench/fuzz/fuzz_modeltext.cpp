// libFuzzer target for reading a data dictionary from its tagged text: a
// broken or hostile model text may give an error, but must never crash, hang
// or read out of bounds; what loads is saved again and its create script is
// written.
//
// Build and run (clang with libFuzzer; the tests replay seeds/<name>):
//   bench/fuzz/build.sh         # builds build-fuzz/bench/fuzz/fuzz_modeltext
//   mkdir -p /tmp/modelfuzz-corpus
//   TARVIK_FUZZ_SEEDS=/tmp/modelfuzz-corpus build-fuzz/bench/fuzz/fuzz_modeltext -runs=0
//   build-fuzz/bench/fuzz/fuzz_modeltext -max_total_time=600 -timeout=10 -rss_limit_mb=4096 /tmp/modelfuzz-corpus
// The first run writes the seed models (the shop model of the live tests for
// some targets) into the folder named by TARVIK_FUZZ_SEEDS.
#include "bench/fuzz/fuzz_support.h"
#include "dbms/DBRestructure.h"
#include "dbms/DbmsStartup.h"
#include "foundation/FileUtils.h"
#include "live/LiveFixtureModel.h"
#include "model/zDataDictionary.h"
#include "model/zDomain.h"
#include "model/zTrigger.h"

#include <QCoreApplication>
#include <QFile>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>

namespace {

fuzz_ScriptConnection* fuzz_Generator = nullptr;

void fuzz_WriteSeeds(const QString& folder)
{
    for (const char* dbid : {"postgresql15", "sqlite", "firebird3", "mysql8", "dbindependent"}) {
        TBRNDataDictionary dd;
        dd.SetDBID(QLatin1String(dbid));
        livefix::livefix_Build(dd);
        QFile file(folder + QStringLiteral("/shop-") + QLatin1String(dbid) + QStringLiteral(".txt"));
        if (file.open(QIODevice::WriteOnly))
            file.write(dd.SaveToText().toLatin1());
    }
    // A small model too: short inputs let the mutations reach every element.
    TBRNDataDictionary dd;
    dd.SetDBID(QStringLiteral("postgresql15"));
    auto* domain = static_cast<TBRNDomain*>(dd.AddNew(ClassOf<TBRNDomain>()));
    domain->SetName(QStringLiteral("code"));
    domain->DataType->SetDataType(QStringLiteral("VARCHAR"));
    TBRNEntity* parent = livefix::livefix_AddTable(dd, QStringLiteral("p"));
    livefix::livefix_AddKey(parent, QStringLiteral("id"), QStringLiteral("INTEGER"));
    parent->GetAttribute(0)->SetDomainID(domain->ID);
    TBRNEntity* child = livefix::livefix_AddTable(dd, QStringLiteral("c"));
    livefix::livefix_AddKey(child, QStringLiteral("n"), QStringLiteral("INTEGER"));
    livefix::livefix_AddForeignKey(dd, parent, child, rtNonIdentifying, QStringLiteral("fk"), raCascade);
    child->AddTrigger()->Code = QStringLiteral("CREATE TRIGGER %triggername% BEFORE INSERT ON %tablename%");
    child->AddIndex()->AddColumn(child->GetAttribute(0));
    QFile file(folder + QStringLiteral("/small.txt"));
    if (file.open(QIODevice::WriteOnly))
        file.write(dd.SaveToText().toLatin1());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    SetAppFolder(QStringLiteral(TARVIK_SOURCE_DIR));
    InitializeDbms();
    fuzz_Generator = new fuzz_ScriptConnection(QStringLiteral("postgresql15"));
    if (!qEnvironmentVariableIsEmpty("TARVIK_FUZZ_SEEDS"))
        fuzz_WriteSeeds(qEnvironmentVariable("TARVIK_FUZZ_SEEDS"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromLatin1(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    TBRNDataDictionary dd;
    try {
        dd.LoadFromText(text);
    } catch (const std::exception&) {
        return 0;
    }
    (void)dd.SaveToText();
    if (dd.GetDBID() == QLatin1String("postgresql15")) {
        TDBRestructure* rs = fuzz_Generator->Restructure.get();
        rs->Clear();
        rs->Script.clear();
        try {
            rs->GenerateCreateScript(&dd, true);
            rs->Script.clear();
            rs->GenerateDropScript(&dd);
        } catch (const std::exception&) {
        }
    }
    return 0;
}
