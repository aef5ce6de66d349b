// Time and peak memory of the create script for synthetic models of 200,
// 2,000 and 10,000 tables on the plain SQL target. Every table has five
// columns, a primary key, an index and a foreign key to an earlier table.
// Each size runs in a child process of its own, so that its peak memory is
// its own.
//
//   createscript_bench [tables ...]
#include "dbms/DBConnection.h"
#include "dbms/DBRestructure.h"
#include "foundation/FileUtils.h"
#include "model/BRNDatabaseSettings.h"
#include "model/DictionaryObjectClasses.h"
#include "model/TableModelLinks.h"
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

#include <cstdio>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// A connection that only writes scripts.
class bench_Connection : public TDBConnection {
public:
    bench_Connection()
    {
        SetDBID(QStringLiteral("sql"));
        Restructure = std::make_unique<TDBRestructure>(this);
    }
    ~bench_Connection() override { Restructure.reset(); }
};

// A figure of /proc/self/status in kB ("VmHWM", "VmRSS").
long bench_StatusKB(const char* key)
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLong();
    return -1;
}

TBRNAttribute* bench_AddColumn(TBRNEntity* table, const QString& name, const QString& type, bool key)
{
    TBRNAttribute* column = table->AddAttribute(false);
    column->SetName(name);
    column->DataType->SetDataType(type);
    column->DataType->ApplyDefinitionDefaults();
    if (key) {
        column->SetPrimaryKey(true);
        column->SetNotNull(true);
    }
    return column;
}

void bench_BuildModel(TBRNDataDictionary& dd, int tables)
{
    std::vector<TBRNEntity*> made;
    made.reserve(size_t(tables));
    for (int i = 0; i < tables; ++i) {
        auto* table = static_cast<TBRNEntity*>(dd.AddNew(ClassOf<TBRNEntity>(), false));
        table->ID = QStringLiteral("T%1").arg(i);
        table->SetName(QStringLiteral("table_%1").arg(i));
        bench_AddColumn(table, QStringLiteral("id_%1").arg(i), QStringLiteral("INTEGER"), true);
        bench_AddColumn(table, QStringLiteral("title"), QStringLiteral("VARCHAR"), false)->DataType->SetLength(
            QStringLiteral("80"));
        bench_AddColumn(table, QStringLiteral("created_on"), QStringLiteral("DATE"), false);
        bench_AddColumn(table, QStringLiteral("amount"), QStringLiteral("DECIMAL"), false);
        table->PrimaryKey->SetNameTemplate(QStringLiteral("pk_table_%1").arg(i));
        TBRNIndex* index = table->AddIndex();
        index->SetNameTemplate(QStringLiteral("ix_table_%1").arg(i));
        index->AddColumn(table->GetAttribute(2));
        made.push_back(table);
        if (i > 0) {
            TBRNEntity* parent = made[size_t((i * 7919L) % i)];
            auto* rel = static_cast<TBRNRelationship*>(dd.AddNew(ClassOf<TBRNRelationship>(), false));
            rel->ID = QStringLiteral("R%1").arg(i);
            rel->SetConnectionEnds(parent->ID, table->ID);
            rel->RelType = 1;
            rel->SetName(QStringLiteral("fk_table_%1").arg(i));
            rel->ForeignKeyConstraint->SetNameTemplate(QStringLiteral("fk_table_%1").arg(i));
            rel->MigrateParentKey();
        }
    }
}

int bench_Run(int tables)
{
    TBRNDataDictionary dd;
    dd.SetDBID(QStringLiteral("sql"));
    QElapsedTimer timer;
    timer.start();
    bench_BuildModel(dd, tables);
    const qint64 buildMs = timer.elapsed();
    bench_Connection connection;
    TDBRestructure* rs = connection.Restructure.get();
    const long rssBefore = bench_StatusKB("VmRSS");
    timer.restart();
    const bool ok = rs->GenerateCreateScript(&dd, true);
    const qint64 scriptMs = timer.elapsed();
    qint64 chars = 0;
    for (const QString& item : std::as_const(rs->Script))
        chars += item.size() + 2;
    std::printf("%6d tables: create script %7lld ms, %8lld characters, %s; model built in %lld ms; "
                "RSS before the run %ld kB, peak %ld kB\n",
                tables, static_cast<long long>(scriptMs), static_cast<long long>(chars), ok ? "ok" : "ERRORS",
                static_cast<long long>(buildMs), rssBefore, bench_StatusKB("VmHWM"));
    std::fflush(stdout);
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    SetAppFolder(QStringLiteral(TARVIK_SOURCE_DIR));
    RegisterTableModelClasses();
    RegisterDictionaryObjectClasses();
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(QByteArray(argv[i]).toInt());
    if (sizes.empty())
        sizes = {200, 2000, 10000};
    int failures = 0;
    for (int tables : sizes) {
        const pid_t child = fork();
        if (child == 0)
            _exit(bench_Run(tables));
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            ++failures;
    }
    return failures == 0 ? 0 : 1;
}
