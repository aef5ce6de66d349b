// libFuzzer target for garbled element names in a model text: a few
// characters of tag names changed, dropped or added. A text whose opening
// and closing tags then differ, or whose list holds an element of another
// name, must be refused with an error; a text that loads must load every
// table, column, index, trigger, relationship, view, domain and sequence of
// the original: a damaged model never loads silently as less.
//
// The input drives a small generator: each input makes 48 garbled texts of
// the seed model, so the replayed seeds alone cover many of them.
//   bench/fuzz/build.sh   # then: build-fuzz/bench/fuzz/fuzz_modelnames -max_total_time=600 bench/fuzz/seeds/modelnames
#include "dbms/DbmsStartup.h"
#include "foundation/FileUtils.h"
#include "live/LiveFixtureModel.h"
#include "model/zDataDictionary.h"
#include "model/zDomain.h"
#include "model/zEntity.h"
#include "model/zSequence.h"
#include "model/zView.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <vector>

namespace {

QString fuzz_Model;
// Where the names of the model text's tags stand: [start, end) of each.
std::vector<std::pair<qsizetype, qsizetype>> fuzz_Names;

struct fuzz_Counts {
    int Values[9] = {};
    bool operator==(const fuzz_Counts& o) const { return std::equal(std::begin(Values), std::end(Values), o.Values); }
};

fuzz_Counts fuzz_Count(const TBRNDataDictionary& dd)
{
    fuzz_Counts c;
    c.Values[0] = dd.CountOfClass(ClassOf<TBRNEntity>());
    c.Values[1] = dd.CountOfClass(ClassOf<TBRNRelationship>());
    c.Values[2] = dd.CountOfClass(ClassOf<TBRNView>());
    c.Values[3] = dd.CountOfClass(ClassOf<TBRNDomain>());
    c.Values[4] = dd.CountOfClass(ClassOf<TBRNSequence>());
    for (int i = 0; i < dd.Count(); ++i)
        if (auto* e = dynamic_cast<TBRNEntity*>(dd.GetObject(i))) {
            c.Values[5] += e->Attributes.Count();
            c.Values[6] += e->Indexes.Count();
            c.Values[7] += e->Triggers.Count();
            c.Values[8] += e->TableConstraints.Count();
        }
    return c;
}

fuzz_Counts fuzz_Expected;

QString fuzz_BuildModel()
{
    TBRNDataDictionary dd;
    dd.SetDBID(QStringLiteral("postgresql15"));
    auto* domain = static_cast<TBRNDomain*>(dd.AddNew(ClassOf<TBRNDomain>()));
    domain->SetName(QStringLiteral("code"));
    domain->DataType->SetDataType(QStringLiteral("VARCHAR"));
    dd.AddNew(ClassOf<TBRNSequence>())->SetName(QStringLiteral("seq"));
    TBRNEntity* parent = livefix::livefix_AddTable(dd, QStringLiteral("p"), QStringLiteral("parent"));
    livefix::livefix_AddKey(parent, QStringLiteral("id"), QStringLiteral("INTEGER"));
    livefix::livefix_AddColumn(parent, QStringLiteral("label"), QStringLiteral("VARCHAR"));
    parent->GetAttribute(0)->SetDomainID(domain->ID);
    TBRNEntity* child = livefix::livefix_AddTable(dd, QStringLiteral("c"));
    livefix::livefix_AddKey(child, QStringLiteral("n"), QStringLiteral("INTEGER"));
    livefix::livefix_AddForeignKey(dd, parent, child, rtNonIdentifying, QStringLiteral("fk"), raCascade);
    child->AddTrigger()->Code = QStringLiteral("CREATE TRIGGER %triggername% BEFORE INSERT ON %tablename%");
    child->AddIndex()->AddColumn(child->GetAttribute(0));
    auto* view = static_cast<TBRNView*>(dd.AddNew(ClassOf<TBRNView>()));
    view->SetName(QStringLiteral("v"));
    return dd.SaveToText();
}

quint64 fuzz_Next(quint64& state)
{
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    SetAppFolder(QStringLiteral(TARVIK_SOURCE_DIR));
    InitializeDbms();
    fuzz_Model = fuzz_BuildModel();
    for (qsizetype p = fuzz_Model.indexOf(u'<'); p >= 0; p = fuzz_Model.indexOf(u'<', p + 1)) {
        const qsizetype start = p + 1 + (p + 1 < fuzz_Model.size() && fuzz_Model.at(p + 1) == u'/' ? 1 : 0);
        const qsizetype end = fuzz_Model.indexOf(u'>', start);
        if (end > start)
            fuzz_Names.emplace_back(start, end);
    }
    TBRNDataDictionary dd;
    dd.LoadFromText(fuzz_Model);
    fuzz_Expected = fuzz_Count(dd);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    quint64 state = 0x9E3779B97F4A7C15ULL;
    for (size_t i = 0; i < size; ++i)
        state = (state ^ data[i]) * 0x100000001B3ULL;
    const char replacements[] = "ATXNaeix_/1 <>";
    for (int round = 0; round < 48; ++round) {
        QString text = fuzz_Model;
        // One to three names changed; later changes stand further back so
        // that the positions of earlier ones stay valid.
        const int changes = 1 + int(fuzz_Next(state) % 3);
        std::vector<size_t> picks;
        for (int k = 0; k < changes; ++k)
            picks.push_back(size_t(fuzz_Next(state) % fuzz_Names.size()));
        std::sort(picks.begin(), picks.end(), std::greater<size_t>());
        for (size_t pick : picks) {
            const auto [start, end] = fuzz_Names[pick];
            const qsizetype at = start + qsizetype(fuzz_Next(state) % quint64(end - start));
            const QChar with = QLatin1Char(replacements[fuzz_Next(state) % (sizeof(replacements) - 1)]);
            switch (fuzz_Next(state) % 3) {
            case 0: text[at] = with; break;
            case 1: text.remove(at, 1); break;
            default: text.insert(at, with); break;
            }
        }
        TBRNDataDictionary dd;
        try {
            dd.LoadFromText(text);
        } catch (const std::exception&) {
            continue;
        }
        const fuzz_Counts counts = fuzz_Count(dd);
        if (!(counts == fuzz_Expected)) {
            std::fprintf(stderr, "a garbled model loaded without an error but with other counts:\n");
            for (int i = 0; i < 9; ++i)
                std::fprintf(stderr, "  %d: %d (expected %d)\n", i, counts.Values[i], fuzz_Expected.Values[i]);
            std::fprintf(stderr, "%s\n", text.toLatin1().constData());
            std::abort();
        }
    }
    return 0;
}
