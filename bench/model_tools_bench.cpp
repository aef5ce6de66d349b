// The model tools on large models: the smart relationship finder over 500
// tables of 20 columns (aim: under 2 s) and a case change of the table and
// column names of 1,000 tables (aim: under 500 ms), with undo recording.
//
//   model_tools_bench [finder tables] [case tables]
#include "editors/core/NameTools.h"
#include "editors/core/SmartRelationshipFinderCore.h"
#include "foundation/FileUtils.h"
#include "model/ModelStartup.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "project/BRNProject.h"
#include "project/BRNUndo.h"

#include <QElapsedTimer>
#include <QGuiApplication>

#include <cstdio>

namespace {

// Tables TABLE_<i> with a key ID, a column naming the previous table's key
// and plain columns up to `columns`.
void toolsbench_Build(TBRNProject& p, int tables, int columns)
{
    p.DataDictionary->SetDBID(QStringLiteral("dbindependent"));
    for (int i = 0; i < tables; ++i) {
        auto* e = static_cast<TBRNEntity*>(p.DataDictionary->AddNew(ClassOf<TBRNEntity>()));
        e->SetName(QStringLiteral("Table_%1").arg(i));
        TBRNAttribute* key = e->AddAttribute();
        key->SetName(QStringLiteral("Id"));
        key->SetPrimaryKey(true);
        if (i > 0)
            e->AddAttribute()->SetName(QStringLiteral("Table_%1_Id").arg(i - 1));
        while (e->AttributeCount() < columns)
            e->AddAttribute()->SetName(QStringLiteral("Column_%1").arg(e->AttributeCount()));
    }
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    SetAppFolder(QStringLiteral(TARVIK_SOURCE_DIR));
    InitializeModel();
    const QStringList args = app.arguments().mid(1);
    const int finderTables = args.value(0, QStringLiteral("500")).toInt();
    const int caseTables = args.value(1, QStringLiteral("1000")).toInt();
    bool over = false;
    {
        TBRNProject p;
        toolsbench_Build(p, finderTables, 20);
        QElapsedTimer timer;
        timer.start();
        TSmartRelationshipSearch search(p.DataDictionary.get());
        search.FindCandidates();
        const qint64 ms = timer.elapsed();
        std::printf("finder: %d tables x 20 columns: %lld ms, %zu proposals (aim < 2000 ms at 500 tables)\n",
                    finderTables, static_cast<long long>(ms), search.Proposals.size());
        over = over || (finderTables >= 500 && ms >= 2000);
    }
    {
        TBRNProject p;
        toolsbench_Build(p, caseTables, 10);
        TBRNUndoList undo;
        undo.DataDictionary = p.DataDictionary.get();
        TCaseChangeKinds kinds;
        kinds.Entities = kinds.Attributes = true;
        QElapsedTimer timer;
        timer.start();
        const int changed = ChangeCaseOfNames(*p.DataDictionary, &undo, kinds, 1);
        const qint64 ms = timer.elapsed();
        std::printf("case change: %d tables x 10 columns: %lld ms, %d names (aim < 500 ms at 1000 tables)\n",
                    caseTables, static_cast<long long>(ms), changed);
        over = over || (caseTables >= 1000 && ms >= 500);
    }
    std::fflush(stdout);
    return over ? 1 : 0;
}
