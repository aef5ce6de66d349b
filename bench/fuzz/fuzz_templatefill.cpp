// libFuzzer target for the template filler: a template and a comment of any
// shape (placeholders, optional groups, braces, quotes, line break codes)
// must never crash, hang or read out of bounds when a table, a column and the
// table's primary key are filled.
//
// An input is the template, a line "=====" and the comment of the objects.
// Build and run: configure with clang and -DTARVIK_FUZZ=ON, then
//   build-fuzz/bench/fuzz/fuzz_templatefill -max_total_time=600 bench/fuzz/seeds/templatefill
#include "dbms/BRNTemplateFiller.h"
#include "dbms/DbmsStartup.h"
#include "foundation/FileUtils.h"
#include "live/LiveFixtureModel.h"
#include "model/BRNDatabaseSettings.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>
#include <exception>

namespace {

TBRNDataDictionary* fuzzfill_Model = nullptr;
TBRNEntity* fuzzfill_Table = nullptr;

const QByteArray fuzzfill_Separator = QByteArrayLiteral("\n=====\n");

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    SetAppFolder(QStringLiteral(TARVIK_SOURCE_DIR));
    InitializeDbms();
    fuzzfill_Model = new TBRNDataDictionary();
    fuzzfill_Model->SetDBID(QStringLiteral("postgresql15"));
    TBRNEntity* parent = livefix::livefix_AddTable(*fuzzfill_Model, QStringLiteral("parent"));
    livefix::livefix_AddKey(parent, QStringLiteral("id"), QStringLiteral("INTEGER"));
    fuzzfill_Table = livefix::livefix_AddTable(*fuzzfill_Model, QStringLiteral("child"));
    livefix::livefix_AddKey(fuzzfill_Table, QStringLiteral("n"), QStringLiteral("VARCHAR"), QStringLiteral("10"));
    livefix::livefix_AddForeignKey(*fuzzfill_Model, parent, fuzzfill_Table, rtNonIdentifying, QStringLiteral("fk"),
                                   raCascade);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const qsizetype split = input.indexOf(fuzzfill_Separator);
    const QString templ = QString::fromLatin1(split < 0 ? input : input.left(split));
    const QString comment = split < 0 ? QString() : QString::fromLatin1(input.mid(split + fuzzfill_Separator.size()));
    TBRNTemplateFiller filler;
    filler.DatabaseSettings = fuzzfill_Model->DatabaseSettings.get();
    fuzzfill_Table->Comment = comment;
    TBRNAttribute* column = fuzzfill_Table->GetAttribute(0);
    column->Comment = comment;
    try {
        (void)filler.FillTableTemplate(fuzzfill_Table, templ);
        (void)filler.FillColumnTemplate(column, templ);
        (void)filler.FillConstraintTemplate(fuzzfill_Table->PrimaryKey.get(), templ);
    } catch (const std::exception&) {
    }
    return 0;
}
