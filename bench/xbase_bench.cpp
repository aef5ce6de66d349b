// xBase files: writes tables of rows (a memo in every tenth row) with an
// index tag each, the flavours taking turns (dBase IV with ".MDX", FoxPro
// with ".CDX", Clipper with ".NTX"), then reads every table and walks every
// tag back. The same work is timed with Debian's python3-dbf (tables written
// and read, an index made over the same key) on a sample of the tables.
//
//   xbase_bench [tables=100] [rows=10000] [python sample=3]
//   xbase_bench --seeds <folder>   writes small files for the fuzz seeds
//
// Aims: within 2x of python3-dbf per table; time per row at four times the
// rows within 1.5x of the time per row at the given rows (linear growth).
#include "drivers/xbase/XBaseIndex.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Name, type, width and decimals of each column. The order must match the values built in
// xbb_Rows, and the Python script declares the same columns for a like comparison.
QList<TXBaseField> xbb_Fields()
{
    return {{QStringLiteral("ID"), 'N', 10, 0, 0}, {QStringLiteral("NAME"), 'C', 30, 0, 0},
            {QStringLiteral("AMOUNT"), 'N', 12, 2, 0}, {QStringLiteral("DAY"), 'D', 8, 0, 0},
            {QStringLiteral("NOTE"), 'M', 10, 0, 0}};
}

// Builds the rows from their number alone, so a run can be repeated exactly. With 10,000 rows, row
// 10 is "10", "Name 9190", "2.50", "20101111", "memo 10". Days stop at 28, which is valid in every
// month. The 64-bit product matters beyond about 271,000 rows, where i * 7919 no longer fits an
// int.
QList<TXBaseRow> xbb_Rows(int rows)
{
    QList<TXBaseRow> out;
    out.reserve(rows);
    for (int i = 0; i < rows; ++i)
        out << TXBaseRow{QString::number(i), QStringLiteral("Name %1").arg((qint64(i) * 7919) % rows),
                         QString::number(i * 0.25, 'f', 2),
                         QStringLiteral("%1%2%3").arg(2000 + i % 20).arg(1 + i % 12, 2, 10, QLatin1Char('0')).arg(1 + i % 28, 2, 10, QLatin1Char('0')),
                         i % 10 == 0 ? QStringLiteral("memo %1").arg(i) : QString()};
    return out;
}

// Runs in step with xbb_Extensions: the same position gives the flavour and its index extension,
// so the two must be changed together.
const TXBaseFlavour xbb_Flavours[] = {TXBaseFlavour::dBaseIV, TXBaseFlavour::FoxPro, TXBaseFlavour::Clipper};
const char* const xbb_Extensions[] = {".MDX", ".CDX", ".NTX"};

// Seconds spent in each step over a run.
struct TXbbSteps {
    double Write = 0, Index = 0, Read = 0, Keys = 0;
};

// Writes and reads back the tables; seconds, or -1 when a check failed.
double xbb_Run(const QString& folder, int tables, int rows, TXbbSteps* steps = nullptr)
{
    // Made before the timer starts, so generating the rows is not counted.
    const QList<TXBaseRow> data = xbb_Rows(rows);
    QElapsedTimer timer;
    timer.start();
    TXbbSteps local;
    QElapsedTimer step;
    // Adds the time since the last start to one step and restarts the clock, so the end of one
    // step is the beginning of the next.
    const auto lap = [&](double& into) {
        into += step.nsecsElapsed() / 1e9;
        step.restart();
    };
    for (int n = 0; n < tables; ++n) {
        step.start();
        const QString path = QDir(folder).filePath(QStringLiteral("t%1.DBF").arg(n));
        XBaseFiles::CreateTable(path, xbb_Flavours[n % 3], xbb_Fields(), data);
        lap(local.Write);
        const QString index = QDir(folder).filePath(QStringLiteral("t%1").arg(n) + QLatin1String(xbb_Extensions[n % 3]));
        // The tag name must be the one ReadKeys asks for below.
        XBaseIndexes::CreateTag(path, index, {QStringLiteral("BYNAME"), QString(), QString(), false, false},
                                {QStringLiteral("NAME")});
        lap(local.Index);
        const QList<TXBaseRow> back = XBaseFiles::ReadRows(path);
        lap(local.Read);
        const auto keys = XBaseIndexes::ReadKeys(index, QStringLiteral("BYNAME"));
        lap(local.Keys);
        // Compares the two counts and the last row, not every value. The last row shows that
        // reading stayed aligned to the end of the table.
        if (back.size() != rows || keys.size() != rows || back.last() != data.last()) {
            std::printf("check failed on table %d\n", n);
            return -1;
        }
    }
    // Filled in only after every table passed; on a failed check the caller's steps stay as they
    // were.
    if (steps)
        *steps = local;
    // The total also holds the checks between tables, so it is slightly more than the four steps
    // together.
    return timer.nsecsElapsed() / 1e9;
}

void xbb_PrintSteps(const TXbbSteps& s, int tables)
{
    // Turns seconds for the run into milliseconds per table: 0.5 s of writing over 100 tables
    // prints as 5.00 ms.
    std::printf("  a table: write %.2f ms, index %.2f ms, read rows %.2f ms, read keys %.2f ms\n",
                s.Write * 1000 / tables, s.Index * 1000 / tables, s.Read * 1000 / tables, s.Keys * 1000 / tables);
}

// Repeats the row formulas of xbb_Rows, so both sides handle the same values. It takes its own
// time after importing dbf and prints only that, which keeps the start of the interpreter out of
// the comparison. A wrong count trips the assert and ends the script with a non-zero code.
const char* const xbb_PythonScript = R"(
import sys, time, os, datetime, warnings
warnings.simplefilter('ignore')
import dbf
folder, tables, rows = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
t0 = time.perf_counter()
kinds = ['db3', 'fp', 'clp']
for n in range(tables):
    name = os.path.join(folder, 'py%d.dbf' % n)
    t = dbf.Table(name, 'ID N(10,0); NAME C(30); AMOUNT N(12,2); DAY D; NOTE M', dbf_type=kinds[n % 3])
    t.open(dbf.READ_WRITE)
    for i in range(rows):
        t.append((i, 'Name %d' % ((i * 7919) % rows), i * 0.25, datetime.date(2000 + i % 20, 1 + i % 12, 1 + i % 28),
                  'memo %d' % i if i % 10 == 0 else ''))
    t.create_index(lambda rec: rec.name)
    t.close()
    t = dbf.Table(name)
    t.open()
    count = 0
    for rec in t:
        v = (rec.id, rec.name, rec.amount, rec.day, rec.note)
        count += 1
    keys = [r.name for r in t.create_index(lambda rec: rec.name)]
    t.close()
    assert count == rows and len(keys) == rows
print('%.6f' % (time.perf_counter() - t0))
)";

// Returns the seconds printed by the script, or -1 when it could not be run or failed.
double xbb_Python(const QString& folder, int tables, int rows)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(xbb_PythonScript), folder,
                                                  QString::number(tables), QString::number(rows)});
    // False as well when the interpreter does not start; otherwise it waits up to an hour. A
    // missing dbf module shows up as a non-zero exit code.
    if (!p.waitForFinished(3600 * 1000) || p.exitCode() != 0) {
        std::printf("python3-dbf run failed: %s\n", p.readAllStandardError().constData());
        return -1;
    }
    // Output that is not a number converts to 0, which main treats like a failure.
    return p.readAllStandardOutput().trimmed().toDouble();
}

int xbb_WriteSeeds(const QString& folder)
{
    QTemporaryDir work;
    const QString table = QDir(work.path()).filePath(QStringLiteral("s.dbf"));
    // FoxPro keeps its memos in a separate .FPT file, which is read below. Of the 300 rows, 30
    // have a memo.
    XBaseFiles::CreateTable(table, TXBaseFlavour::FoxPro, xbb_Fields(), xbb_Rows(300));
    QDir().mkpath(folder);
    // Each seed is one kind byte followed by the data: 0 for a table with its memo file, 2 to 4
    // for the index formats.
    const auto seed = [&](const QString& name, char kind, const QByteArray& data) {
        QFile f(QDir(folder).filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray(1, kind) + data);
    };
    const auto bytes = [](const QString& path) {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    };
    QByteArray memo = bytes(QDir(work.path()).filePath(QStringLiteral("s.FPT")));
    QByteArray dbf = bytes(table);
    // The table's size goes in front, lowest byte first, to mark where the table ends and the memo
    // file begins. A size of 70,000 (hex 11170) gives the bytes 70, 11, 01, 00. The fourth byte
    // stays zero, which is enough below 16 MB.
    QByteArray length(4, '\0');
    length[0] = char(dbf.size() & 0xFF);
    length[1] = char((dbf.size() >> 8) & 0xFF);
    length[2] = char((dbf.size() >> 16) & 0xFF);
    seed(QStringLiteral("dbf_memo"), 0, length + dbf + memo);
    const char kinds[] = {'\2', '\3', '\4'};
    for (int k = 0; k < 3; ++k) {
        const QString index = QDir(work.path()).filePath(QStringLiteral("s") + QLatin1String(xbb_Extensions[k]));
        XBaseIndexes::CreateTag(table, index, {QStringLiteral("BYNAME"), QString(), QString(), false, false},
                                {QStringLiteral("NAME")});
        // An .NTX file holds a single index, so only the .MDX and .CDX files get a second tag,
        // this one over two columns.
        if (k != 2)
            XBaseIndexes::CreateTag(table, index, {QStringLiteral("BYDAY"), QString(), QString(), true, true},
                                    {QStringLiteral("DAY"), QStringLiteral("ID")});
        // Skips the dot of the extension: ".MDX" gives the file name index_mdx.
        seed(QStringLiteral("index_") + QString::fromLatin1(xbb_Extensions[k] + 1).toLower(),
             kinds[k], bytes(index));
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Tested before the numbers are read, since the seed mode takes a folder in the place of the
    // row count and runs no timing.
    if (args.size() > 2 && args[1] == QLatin1String("--seeds"))
        return xbb_WriteSeeds(args[2]);
    const int tables = args.size() > 1 ? args[1].toInt() : 100;
    const int rows = args.size() > 2 ? args[2].toInt() : 10000;
    const int sample = args.size() > 3 ? args[3].toInt() : 3;
    QTemporaryDir folder;
    TXbbSteps steps;
    const double ours = xbb_Run(folder.path(), tables, rows, &steps);
    // Exit code 2 means that data did not read back correctly; 1 stands for a missed aim or an
    // absent Python figure.
    if (ours < 0)
        return 2;
    int over = 0;
    const double perTable = ours / tables;
    std::printf("xbase: %d tables of %d rows, written with an index tag and read back: %.3f s (%.2f ms a table)\n",
                tables, rows, ours, perTable * 1000);
    xbb_PrintSteps(steps, tables);

    // Growth: the same number of tables at the rows and at four times the
    // rows, each the best of two runs (the machine may be shared).
    const int growthTables = std::max(1, std::min(tables, 6));
    double small = 0;
    double big = 0;
    TXbbSteps bigSteps;
    for (int round = 0; round < 2; ++round) {
        // New folders in each round, removed at its end, so no run meets the files of an earlier
        // one.
        QTemporaryDir smallFolder;
        QTemporaryDir bigFolder;
        const double s = xbb_Run(smallFolder.path(), growthTables, rows);
        TXbbSteps steps4;
        const double b = xbb_Run(bigFolder.path(), growthTables, rows * 4, &steps4);
        if (s < 0 || b < 0)
            return 2;
        // The first round always sets the value, because zero as a starting minimum would never be
        // beaten.
        if (round == 0 || s < small)
            small = s;
        if (round == 0 || b < big) {
            big = b;
            // Kept together with the best time, so that the printed steps belong to the run that
            // the growth figure uses.
            bigSteps = steps4;
        }
    }
    std::printf("%d tables of %d rows:\n", growthTables, rows * 4);
    xbb_PrintSteps(bigSteps, growthTables);
    // Both runs have the same number of tables, so that number cancels out. With 10,000 rows, 2 s
    // for the small run and 10 s for the big one give 0.00025 / 0.0002 = 1.25.
    const double growth = (big / (rows * 4.0)) / (small / double(rows));
    std::printf("growth: time per row at %d rows / at %d rows, %d tables each = %.2f (aim <= 1.50)\n", rows * 4, rows,
                growthTables, growth);
    if (growth > 1.5)
        ++over;

    // At least one table and no more than the main run had; the defaults give 3.
    const int pythonTables = std::max(1, std::min(tables, sample));
    QTemporaryDir pyFolder;
    const double python = xbb_Python(pyFolder.path(), pythonTables, rows);
    // Without a Python time there is no ratio to judge, so the result is 1 even when the growth
    // met its aim.
    if (python <= 0) {
        std::printf("python3-dbf: not measured (install python3-dbf)\n");
        return 1;
    }
    // The two sides handle different numbers of tables, so they are compared per table: 40 ms
    // against 50 ms gives 0.8.
    const double pythonPerTable = python / pythonTables;
    const double ratio = perTable / pythonPerTable;
    std::printf("python3-dbf: %d tables of %d rows: %.3f s (%.2f ms a table)\n", pythonTables, rows, python,
                pythonPerTable * 1000);
    std::printf("ours / python3-dbf per table = %.3f (aim <= 2.00)\n", ratio);
    if (ratio > 2.0)
        ++over;
    return over ? 1 : 0;
}
