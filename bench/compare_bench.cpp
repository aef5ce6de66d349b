// Comparing two data dictionaries: two models of 100, 1,000 and 10,000 tables
// (20 columns each, a key, an index and a foreign key to an earlier table),
// the right one a copy with 1% of its tables changed, compared whole in DDL
// and in description mode; the growth per ten times the tables, and the peak
// memory of the comparison beside the size of one model. Each size runs in a
// child process of its own, so that its peak memory is its own.
//
// Also the sequence difference of two 20,000-line texts that differ everywhere.
//
// Also matching two models built apart at 1,000 and 10,000 tables (same
// names, every table renamed) and merging 300 changed tables back.
//
//   compare_bench [tables ...]
//   compare_bench match
#include "BenchFigures.h"

#include "compare/core/Diff.h"
#include "compare/core/zIDMatcher.h"

#include "dbms/DbmsStartup.h"
#include "foundation/FileUtils.h"
#include "foundation/zSettingsList.h"
#include "model/ModelStartup.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// Sets the peak resident size back to the current one.
void cmpbench_ResetPeak()
{
    QFile file(QStringLiteral("/proc/self/clear_refs"));
    if (file.open(QIODevice::WriteOnly))
        file.write("5");
}

// The IDs start with idPrefix and the table names with tablePrefix.
void cmpbench_BuildModel(TBRNDataDictionary& dd, int tables, const QString& idPrefix = QString(),
                         const QString& tablePrefix = QStringLiteral("table_"))
{
    std::vector<TBRNEntity*> made;
    made.reserve(size_t(tables));
    static const char* const types[] = {"INTEGER", "VARCHAR", "DATE", "NUMERIC", "TEXT"};
    for (int i = 0; i < tables; ++i) {
        auto* table = static_cast<TBRNEntity*>(dd.AddNew(ClassOf<TBRNEntity>(), false));
        table->ID = idPrefix + QStringLiteral("T%1").arg(i);
        table->SetName(tablePrefix + QString::number(i));
        table->Selected = true;
        for (int c = 0; c < 20; ++c) {
            TBRNAttribute* column = table->AddAttribute(false);
            column->ID = table->ID + QStringLiteral("-C%1").arg(c);
            column->SetName(c == 0 ? QStringLiteral("id_%1").arg(i) : QStringLiteral("column_%1").arg(c));
            column->DataType->SetDataType(QString::fromLatin1(types[c % 5]));
            column->DataType->ApplyDefinitionDefaults();
            if (c % 5 == 1)
                column->DataType->SetLength(QStringLiteral("80"));
            if (c == 0) {
                column->SetPrimaryKey(true);
                column->SetNotNull(true);
            }
            if (c == 3)
                column->Comment = QStringLiteral("Column three of table %1").arg(i);
        }
        table->PrimaryKey->SetNameTemplate(QStringLiteral("pk_table_%1").arg(i));
        TBRNIndex* index = table->AddIndex();
        index->SetNameTemplate(QStringLiteral("ix_table_%1").arg(i));
        index->AddColumn(table->GetAttribute(2));
        made.push_back(table);
    }
    std::vector<TBRNRelationship*> relationships;
    for (int i = 1; i < tables; ++i) {
        TBRNEntity* parent = made[size_t((i * 7919L) % i)];
        auto* rel = static_cast<TBRNRelationship*>(dd.AddNew(ClassOf<TBRNRelationship>(), false));
        rel->ID = idPrefix + QStringLiteral("R%1").arg(i);
        rel->SetConnectionEnds(parent->ID, made[size_t(i)]->ID);
        rel->RelType = 1;
        rel->SetName(QStringLiteral("fk_table_%1").arg(i));
        rel->ForeignKeyConstraint->SetNameTemplate(QStringLiteral("fk_table_%1").arg(i));
        rel->ForeignKeyConstraint->Selected = true;
        relationships.push_back(rel);
    }
    for (TBRNRelationship* rel : relationships)
        rel->MigrateParentKey();
}

struct cmpbench_Figures {
    qint64 Tables = 0;
    double DDLMs = -1;
    double DescriptionMs = -1;
    double PeakRatio = -1;
    qint64 Changed = 0;
};

int cmpbench_Run(int tables, int resultPipe)
{
    const long start = BenchStatusKB("VmRSS");
    TBRNDataDictionary left;
    left.SetDBID(QStringLiteral("postgresql15"));
    cmpbench_BuildModel(left, tables);
    const long oneModel = BenchStatusKB("VmRSS") - start;
    TBRNDataDictionary right;
    right.CopyFrom(left);
    // 1% of the tables changed: a column's type.
    for (int i = 0; i < tables; i += 100)
        static_cast<TBRNEntity*>(right.FindByID(QStringLiteral("T%1").arg(i)))
            ->GetAttribute(4)
            ->DataType->SetDataType(QStringLiteral("BIGINT"));

    TBRNSettingsList options;
    TBRNDifferences differences;
    cmpbench_Figures f;
    f.Tables = tables;
    // The fastest of a few runs, as everywhere: the first run of a process also
    // pays for the memory it takes from the system.
    const int repeats = tables >= 10000 ? 2 : 3;
    const long before = BenchStatusKB("VmRSS");
    cmpbench_ResetPeak();
    f.DDLMs = BenchBestMs(
        [&] {
            CompareDataDictionaries(&left, &right, &differences, options, nullptr, QString(), false, false, true,
                                    false);
        },
        repeats);
    f.Changed = differences.ChangedCount;
    const long peak = BenchStatusKB("VmHWM");
    differences.FreeAll();
    f.DescriptionMs = BenchBestMs(
        [&] {
            CompareDataDictionaries(&left, &right, &differences, options, nullptr, QString(), false, true, true,
                                    false);
        },
        repeats);
    const long peakDescription = BenchStatusKB("VmHWM");
    f.PeakRatio = oneModel > 0 ? double(std::max(peak, peakDescription) - before) / double(oneModel) : -1;
    std::printf("%6d tables: DDL %9.1f ms, description %9.1f ms, %lld changed of %d; one model %ld kB, "
                "comparison peak %ld kB above the two models (%.2f models)\n",
                tables, f.DDLMs, f.DescriptionMs, static_cast<long long>(f.Changed), differences.Count(), oneModel,
                std::max(peak, peakDescription) - before, f.PeakRatio);
    std::fflush(stdout);
    if (write(resultPipe, &f, sizeof f) != sizeof f)
        return 1;
    return f.Changed == (tables + 99) / 100 ? 0 : 1;
}

bool cmpbench_Diff()
{
    std::vector<qint32> a;
    std::vector<qint32> b;
    for (int i = 0; i < 20000; ++i) {
        a.push_back(i);
        b.push_back(20000 + i);
    }
    TDiff diff;
    const double ms = BenchBestMs([&] { diff.CompareSequences(a, b); }, 3);
    bool met = BenchReport("TDiff, 20,000 lines against 20,000 others", ms, 1000);
    // Texts that differ in every other line.
    for (int i = 0; i < 20000; i += 2)
        b[size_t(i)] = i;
    const double half = BenchBestMs([&] { diff.CompareSequences(a, b); }, 3);
    met = BenchReport("TDiff, 20,000 lines, every other one changed", half, 1000) && met;
    return met;
}

} // namespace

// Matching a model with one built apart (every ID differs), with the same
// table names and with every table renamed; then merging 300 changed tables
// of the matched model into the first. Returns whether the aims hold.
struct cmpbench_MatchFigures {
    double SameNamesMs = -1;
    double RenamedMs = -1;
    double MergeMs = -1;
    int Unmatched = 0;
};

cmpbench_MatchFigures cmpbench_Match(int tables)
{
    cmpbench_MatchFigures f;
    TBRNDataDictionary left;
    left.SetDBID(QStringLiteral("postgresql15"));
    cmpbench_BuildModel(left, tables);
    for (int renamed : {1, 0}) {
        TBRNDataDictionary right;
        right.SetDBID(QStringLiteral("postgresql15"));
        cmpbench_BuildModel(right, tables, QStringLiteral("X"),
                            renamed ? QStringLiteral("renamed_") : QStringLiteral("table_"));
        QElapsedTimer timer;
        timer.start();
        MatchDataDictionaryIDs(&left, &right, nullptr, false);
        (renamed ? f.RenamedMs : f.SameNamesMs) = double(timer.nsecsElapsed()) / 1e6;
        for (TBRNNamedObject* object : right)
            if (!left.FindByID(object->ID)) {
                ++f.Unmatched;
                if (f.Unmatched < 4)
                    std::printf("unmatched %d %s %s\n", renamed, qPrintable(object->ClassName()), qPrintable(object->GetName()));
            }
        if (renamed)
            continue;
        // 300 changed tables merged back.
        const int step = std::max(1, tables / 300);
        for (int i = 0; i < tables; i += step)
            static_cast<TBRNEntity*>(right.FindByID(QStringLiteral("T%1").arg(i)))
                ->GetAttribute(4)
                ->DataType->SetDataType(QStringLiteral("BIGINT"));
        TBRNSettingsList options;
        TBRNDifferences differences;
        CompareDataDictionaries(&left, &right, &differences, options, nullptr, QString(), false, true, false, false);
        for (TBRNNamedObject* d : differences)
            d->Selected = true;
        TBRNDDMerger merger;
        merger.Target = &left;
        merger.Source = &right;
        timer.restart();
        merger.Merge(&differences);
        f.MergeMs = double(timer.nsecsElapsed()) / 1e6;
    }
    return f;
}

bool cmpbench_MatchAll()
{
    bool met = true;
    const cmpbench_MatchFigures small = cmpbench_Match(1000);
    const cmpbench_MatchFigures large = cmpbench_Match(10000);
    std::printf("Matching leaves %d of 1,000 and %d of 10,000 tables' objects unmatched (aim 0)\n", small.Unmatched,
                large.Unmatched);
    met = small.Unmatched == 0 && large.Unmatched == 0 && met;
    met = BenchReport("MatchDataDictionaryIDs, 10,000 tables, same names", large.SameNamesMs, 300) && met;
    met = BenchReport("MatchDataDictionaryIDs, 10,000 tables, every table renamed", large.RenamedMs, 300) && met;
    met = BenchReport("TBRNDDMerger.Merge, 300 differences into 10,000 tables", large.MergeMs, 1000) && met;
    const double same = large.SameNamesMs / small.SameNamesMs;
    const double renamed = large.RenamedMs / small.RenamedMs;
    const double merge = large.MergeMs / small.MergeMs;
    std::printf("Growth from 1,000 to 10,000 tables: matching %.2f, renamed %.2f, merge %.2f (aim at most 12)%s\n",
                same, renamed, merge, same <= 12 && renamed <= 12 && merge <= 12 ? "" : "  OVER");
    return met && same <= 12 && renamed <= 12 && merge <= 12;
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    SetAppFolder(QStringLiteral(TARVIK_SOURCE_DIR));
    InitializeModel();
    InitializeDbms();
    // "compare_bench match": the matching and merging figures alone.
    if (argc == 2 && QByteArray(argv[1]) == "match")
        return cmpbench_MatchAll() ? 0 : 1;
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(QByteArray(argv[i]).toInt());
    if (sizes.empty())
        sizes = {100, 1000, 10000};
    std::vector<cmpbench_Figures> results;
    int failures = 0;
    for (int tables : sizes) {
        bool failed = false;
        if (const auto f = BenchRunInChild<cmpbench_Figures>([tables](int fd) { return cmpbench_Run(tables, fd); },
                                                             failed))
            results.push_back(*f);
        if (failed)
            ++failures;
    }
    bool met = true;
    const cmpbench_Figures* previous = nullptr;
    for (const cmpbench_Figures& f : results) {
        if (f.Tables == 1000) {
            met = BenchReport("1,000 tables, DDL", f.DDLMs, 200) && met;
            met = BenchReport("1,000 tables, description", f.DescriptionMs, 200) && met;
        }
        if (f.Tables == 10000) {
            met = BenchReport("10,000 tables, DDL", f.DDLMs, 2000) && met;
            met = BenchReport("10,000 tables, description", f.DescriptionMs, 1500) && met;
            std::printf("%-60s %9.2f      (aim at most 3)%s\n", "10,000 tables, comparison peak in models",
                        f.PeakRatio, f.PeakRatio <= 3 ? "" : "  OVER");
            met = met && f.PeakRatio <= 3;
        }
        if (previous && f.Tables == previous->Tables * 10) {
            const double ddl = f.DDLMs / previous->DDLMs;
            const double description = f.DescriptionMs / previous->DescriptionMs;
            std::printf("Growth from %lld to %lld tables: DDL %.2f, description %.2f (aim at most 12)%s\n",
                        static_cast<long long>(previous->Tables), static_cast<long long>(f.Tables), ddl, description,
                        ddl <= 12 && description <= 12 ? "" : "  OVER");
            // Below a thousand tables fixed costs rule; the aim holds from there on.
            if (previous->Tables >= 1000)
                met = met && ddl <= 12 && description <= 12;
        }
        previous = &f;
    }
    met = cmpbench_Diff() && met;
    met = cmpbench_MatchAll() && met;
    return failures == 0 && met ? 0 : 1;
}
