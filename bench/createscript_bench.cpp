// Time and peak memory of the create script for synthetic models of 2,000,
// 10,000 and 50,000 tables on the plain SQL target. Every table has five
// columns, a primary key, an index and a foreign key to an earlier table.
// Each size runs in a child process of its own, so that its peak memory is
// its own.
//
//   createscript_bench [tables ...]
#include "BenchFigures.h"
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
    // The DBMS ID is the same "sql" that bench_Run gives the dictionary, so model and script
    // generator agree on the target.
    bench_Connection()
    {
        SetDBID(QStringLiteral("sql"));
        Restructure = std::make_unique<TDBRestructure>(this);
    }
    // The restructure object was made with a pointer to this connection, so it is destroyed here,
    // before the base class destructor starts.
    ~bench_Connection() override { Restructure.reset(); }
};

// Returns the column so that the caller can refine it. The type's defaults are applied in here, so
// a length set on the result, such as 80 for the title, comes after them and stays.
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
        // Relationships name their ends by ID, so each table needs a distinct one before the
        // second loop runs.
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
    }
    // Relationships are added first and their keys migrated afterwards, so
    // that the dictionary's ID look-up is built once, not after every object.
    std::vector<TBRNRelationship*> relationships;
    // Starts at 1 because the first table has no earlier one to refer to: 2000 tables get 1999
    // relationships, and a single table gets none.
    for (int i = 1; i < tables; ++i) {
        TBRNEntity* parent = made[size_t((i * 7919L) % i)];
        auto* rel = static_cast<TBRNRelationship*>(dd.AddNew(ClassOf<TBRNRelationship>(), false));
        rel->ID = QStringLiteral("R%1").arg(i);
        rel->SetConnectionEnds(parent->ID, made[size_t(i)]->ID);
        rel->RelType = 1;
        rel->SetName(QStringLiteral("fk_table_%1").arg(i));
        rel->ForeignKeyConstraint->SetNameTemplate(QStringLiteral("fk_table_%1").arg(i));
        relationships.push_back(rel);
    }
    for (TBRNRelationship* rel : relationships)
        rel->MigrateParentKey();
}

// Runs in the child process. The result goes two ways: the printed line for the reader, and the
// table count with the script time through the pipe for the parent's summary. The return value
// becomes the child's exit status.
int bench_Run(int tables, int resultPipe)
{
    TBRNDataDictionary dd;
    dd.SetDBID(QStringLiteral("sql"));
    QElapsedTimer timer;
    timer.start();
    bench_BuildModel(dd, tables);
    const qint64 buildMs = timer.elapsed();
    bench_Connection connection;
    TDBRestructure* rs = connection.Restructure.get();
    // Read once the model stands, so the distance from here to the peak printed below shows what
    // the script itself needed on top of the model.
    const long rssBefore = BenchStatusKB("VmRSS");
    timer.restart();
    const bool ok = rs->GenerateCreateScript(&dd, true);
    const qint64 scriptMs = timer.elapsed();
    qint64 chars = 0;
    // An item counts as its length plus 2, so three items of 100 characters add 306.
    for (const QString& item : std::as_const(rs->Script))
        chars += item.size() + 2;
    std::printf("%6d tables: create script %7lld ms, %8lld characters, %s; model built in %lld ms; "
                "RSS before the run %ld kB, peak %ld kB\n",
                tables, static_cast<long long>(scriptMs), static_cast<long long>(chars), ok ? "ok" : "ERRORS",
                static_cast<long long>(buildMs), rssBefore, BenchStatusKB("VmHWM"));
    // The child leaves through _exit, which does not flush stdio; without this the line would be
    // lost whenever output is buffered, as in a pipe.
    std::fflush(stdout);
    const qint64 figures[2] = {tables, scriptMs};
    // A failed write returns -1, which also differs from the 16 bytes expected, so it ends in
    // status 1 as a short write does.
    if (write(resultPipe, figures, sizeof figures) != sizeof figures)
        return 1;
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    SetAppFolder(QStringLiteral(TARVIK_SOURCE_DIR));
    // Registered before the first fork, so every child inherits the registered classes.
    RegisterTableModelClasses();
    RegisterDictionaryObjectClasses();
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(QByteArray(argv[i]).toInt());
    if (sizes.empty())
        sizes = {2000, 10000, 50000};
    int failures = 0;
    // -1 means that no figure arrived for this size, and its summary line is then left out.
    qint64 at10000 = -1;
    qint64 at50000 = -1;
    for (int tables : sizes) {
        int fds[2];
        if (pipe(fds) != 0)
            return 1;
        const pid_t child = fork();
        if (child == 0) {
            close(fds[0]);
            // _exit ends the child without running exit handlers or destroying the application
            // object copied from the parent.
            _exit(bench_Run(tables, fds[1]));
        }
        // The parent must drop its own write end: while it stays open, the read below would never
        // see the end of the pipe if the child died before writing.
        close(fds[1]);
        qint64 figures[2] = {0, -1};
        // Blocks until the child has written its figures or gone. If it wrote nothing, the read
        // returns 0 and no summary figure is taken.
        if (read(fds[0], figures, sizeof figures) == sizeof figures) {
            if (figures[0] == 10000)
                at10000 = figures[1];
            if (figures[0] == 50000)
                at50000 = figures[1];
        }
        close(fds[0]);
        int status = 0;
        // Waiting here keeps the sizes one after another, so that no two runs compete for
        // processor or memory.
        waitpid(child, &status, 0);
        // A child killed by a signal counts as a failure just like one that returned 1.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            ++failures;
    }
    if (at10000 >= 0)
        std::printf("At 10000 tables: create script %lld ms (aim 1000)\n", static_cast<long long>(at10000));
    // Above 0, not merely known, because it is the divisor. With 400 ms and 2000 ms the growth is
    // 5.00. Neither aim affects the exit status, which depends on the children alone.
    if (at10000 > 0 && at50000 >= 0)
        std::printf("Growth from 10000 to 50000 tables: %.2f (aim at most 5.5)\n", double(at50000) / double(at10000));
    return failures == 0 ? 0 : 1;
}
