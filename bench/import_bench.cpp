// Script import: split a script into statements and parse them into
// import-model rows.
// - a generated PostgreSQL-style script of n tables (15 columns, key, check,
//   comments, index, foreign key by ALTER TABLE; 5,000 tables are about
//   3.8 MB): aim <= 1.5 s at 5,000 tables;
// - the same at n/10, n and 10 n tables: aim <= 12x growth per 10x;
// - the PostgreSQL Chinook script with its data 17 times (about 10 MB of long
//   INSERTs): aim <= 1 s (skipped when the corpus is not found).
// Beside them, for comparison only, libpg_query (when the build found it) and
// python3-sqlglot (when installed) parse the same texts.
//
// Below 5000 tables (the quick run) the aims of 1.5 s and 1 s are not
// checked, the Chinook data is read once and sqlglot is left out.
//
// - the whole SQL-file import of the same script through the connection, from
//   split to rebuilt dictionary, on the SQLite import model, with the import
//   dialog's default options (indexes on keys ignored): aim <= 3 s at 5,000
//   tables, <= 40 s and a peak of 4 GiB at 50,000, <= 12x growth per 10x,
//   >= 200,000 import-model rows a second;
// - a 50 MB script of 588,000 one-column tables on a single line: imported
//   (or refused with a clear message) within 60 s and 4 GiB.
//
//   import_bench [tables, default 5000] [--whole | --tiny]
//
// With --whole only the whole SQL-file import is measured (for profiling);
// with --tiny only the script of tiny tables.
#include "dbms/DBConnection.h"
#include "dbms/DbmsStartup.h"
#include "dbms/SplitSQLScript.h"
#include "foundation/FileUtils.h"
#include "import/core/BRNDDLParser.h"
#include "import/core/BRNImportModelSQLite.h"
#include "model/zDataDictionary.h"
#include "support/ImportRowsRecorder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#ifdef TARVIK_HAVE_PG_QUERY
#include <pg_query.h>
#endif

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

// The CREATE TABLE parser's cases (import/SQLParserBench.cpp); true when an
// aim is missed.
bool importbench_SQLParserCases(double scale);

namespace {

QString importbench_Script(int tables)
{
    QString s;
    s.reserve(qsizetype(tables) * 800);
    s += QStringLiteral("--\n-- PostgreSQL database dump\n--\n\nSET statement_timeout = 0;\n"
                        "SET client_encoding = 'UTF8';\n\n");
    for (int i = 0; i < tables; ++i) {
        const QString t = QStringLiteral("public.tab_") + QString::number(i);
        s += QStringLiteral("CREATE TABLE ") + t + QStringLiteral(" (\n"
             "    id integer NOT NULL,\n"
             "    parent_id integer,\n"
             "    code character varying(20) NOT NULL,\n"
             "    title varchar(200) DEFAULT 'untitled',\n"
             "    amount numeric(12,2) DEFAULT 0 NOT NULL,\n"
             "    quantity integer DEFAULT 1,\n"
             "    created timestamp DEFAULT now(),\n"
             "    flag boolean DEFAULT false NOT NULL,\n"
             "    note text,\n"
             "    ratio double precision,\n"
             "    status smallint DEFAULT 0,\n"
             "    owner_name varchar(60),\n"
             "    due date,\n"
             "    data jsonb,\n"
             "    version bigint DEFAULT 1 NOT NULL,\n"
             "    CONSTRAINT tab_") + QString::number(i) + QStringLiteral("_pkey PRIMARY KEY (id),\n"
             "    CONSTRAINT tab_") + QString::number(i) + QStringLiteral("_ck CHECK ((amount >= 0))\n"
             ");\n\n");
        s += QStringLiteral("COMMENT ON TABLE ") + t + QStringLiteral(" IS 'Table %1 ''q''';\n").arg(i);
        s += QStringLiteral("CREATE INDEX tab_%1_code_idx ON ").arg(i) + t + QStringLiteral(" USING btree (code, due);\n");
        if (i > 0)
            s += QStringLiteral("ALTER TABLE ONLY ") + t + QStringLiteral("\n    ADD CONSTRAINT tab_%1_fk FOREIGN KEY (parent_id) "
                                                                        "REFERENCES public.tab_%2(id) ON DELETE CASCADE;\n\n")
                                                                 .arg(i)
                                                                 .arg(i - 1);
    }
    return s;
}

struct importbench_Run {
    double Seconds = 0;
    double SplitSeconds = 0;
    qsizetype Statements = 0;
    qsizetype Rows = 0;
};

// An import model that takes every row and keeps only a count of its text:
// what a real model does with a row (write it to its database) is not the
// parser's time.
class importbench_Model : public TImportRowsRecorder {
public:
    void AddRow(const QString&, const TBRNSettingsList& values) override
    {
        for (const QString& v : values.Values())
            Characters += v.size();
    }
    qsizetype Characters = 0;
};

// Split and parse, best of three (one run for the largest texts).
importbench_Run importbench_Import(const QString& script, const QString& dialect)
{
    importbench_Run best;
    best.Seconds = 1e300;
    const int rounds = script.size() > 20000000 ? 1 : 3;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        QList<QStringList> statements;
        SplitSQLScript(script, dialect, QStringLiteral(";"), statements);
        const double split = double(timer.nsecsElapsed()) / 1e9;
        importbench_Model model;
        TBRNDDLParser parser;
        qsizetype rows = 0;
        for (const QStringList& s : statements)
            rows += parser.ParseStatement(&model, s.join(QStringLiteral("\r\n")), dialect, QStringLiteral(";")).Rows;
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        if (seconds < best.Seconds)
            best = importbench_Run{seconds, split, statements.size(), rows};
    }
    return best;
}

QString importbench_Corpus(const QString& file)
{
    QDir dir(QStringLiteral(TARVIK_SOURCE_DIR));
    for (int up = 0; up < 3 && dir.cdUp(); ++up) {
        QFile f(dir.filePath(QStringLiteral("shared/corpus/import/chinook/") + file));
        if (f.open(QIODevice::ReadOnly))
            return QString::fromUtf8(f.readAll());
    }
    return QString();
}

// libpg_query's parse of the whole text, in seconds; -1 when it is not built in.
double importbench_PgQuery(const QString& script)
{
#ifdef TARVIK_HAVE_PG_QUERY
    // psql's own commands ("\\c chinook") are no SQL: they become blank lines.
    QStringList lines = script.split(QLatin1Char('\n'));
    for (QString& line : lines)
        if (line.startsWith(QLatin1Char('\\')))
            line.clear();
    const QByteArray utf8 = lines.join(QLatin1Char('\n')).toUtf8();
    QElapsedTimer timer;
    timer.start();
    PgQueryParseResult r = pg_query_parse(utf8.constData());
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    const bool failed = r.error != nullptr;
    pg_query_free_parse_result(r);
    return failed ? -2 : seconds;
#else
    (void)script;
    return -1;
#endif
}

// python3-sqlglot's parse of the text (PostgreSQL dialect), in seconds; -1
// when it is not installed or fails.
double importbench_Sqlglot(const QString& script)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("script.sql"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return -1;
    f.write(script.toUtf8());
    f.close();
    // The Debian package's interpreter. Statement by statement, skipping what
    // it cannot read: its parse of a whole text with errors ignored grows
    // with the square of the text.
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, time, sqlglot\n"
                                 "from sqlglot import ErrorLevel\n"
                                 "text = open(sys.argv[1], encoding='utf-8').read()\n"
                                 "t = time.perf_counter()\n"
                                 "for s in text.split(';\\n'):\n"
                                 "    sqlglot.parse(s, read='postgres', error_level=ErrorLevel.IGNORE)\n"
                                 "print(time.perf_counter() - t)\n"),
                  path});
    if (!python.waitForFinished(600000) || python.exitCode() != 0)
        return -1;
    bool ok = false;
    const double seconds = QString::fromUtf8(python.readAllStandardOutput()).trimmed().toDouble(&ok);
    return ok ? seconds : -1;
}

void importbench_Others(const QString& script, bool withSqlglot)
{
    const double pg = importbench_PgQuery(script);
    if (pg >= 0)
        std::printf("    libpg_query on the same text:      %8.3f s\n", pg);
    else
        std::printf("    libpg_query on the same text:      %s\n", pg == -1 ? "not built in" : "parse error");
    if (!withSqlglot) {
        std::printf("    python3-sqlglot on the same text:  left out below 5000 tables\n");
        return;
    }
    const double glot = importbench_Sqlglot(script);
    if (glot >= 0)
        std::printf("    python3-sqlglot on the same text:  %8.3f s (statement by statement)\n", glot);
    else
        std::printf("    python3-sqlglot on the same text:  not installed or failed\n");
}

} // namespace

// The SQLite import model, counting the rows written to it.
class importbench_CountingModel : public TBRNSQLiteImportModel {
public:
    using TBRNSQLiteImportModel::TBRNSQLiteImportModel;
    void AddRow(const QString& table, const TBRNSettingsList& values) override
    {
        QElapsedTimer timer;
        timer.start();
        TBRNSQLiteImportModel::AddRow(table, values);
        WriteNanoseconds += timer.nsecsElapsed();
        ++Rows;
    }
    static inline qlonglong Rows = 0;
    static inline qint64 WriteNanoseconds = 0;
};

struct importbench_Whole {
    double Seconds = 0;
    qlonglong Rows = 0;
    double WriteSeconds = 0;  // spent writing rows into the import model
    int Tables = 0;
};

// The whole import of a script file into a dictionary.
importbench_Whole importbench_ImportFile(const QString& file, const QString& folder, QString* error = nullptr);

importbench_Whole importbench_WholeImport(int tables, const QString& folder)
{
    const QString file = folder + QStringLiteral("/bench.sql");
    {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return {};
        f.write(importbench_Script(tables).toUtf8());
    }
    importbench_Whole result = importbench_ImportFile(file, folder);
    QFile::remove(file);
    return result;
}

importbench_Whole importbench_ImportFile(const QString& file, const QString& folder, QString* error)
{
    const QString schema = QStringLiteral(TARVIK_SOURCE_DIR "/importmodel/importmodel-v1-3.sql");
    SetImportModelMaker([folder, schema] { return std::make_unique<importbench_CountingModel>(folder, schema); });
    importbench_CountingModel::Rows = 0;
    importbench_CountingModel::WriteNanoseconds = 0;
    TDBConnection connection;
    connection.SetDBID(QStringLiteral("postgresql15"));
    connection.LoggingEnabled = false;
    // The import dialog's defaults: every object kind, indexes on keys ignored.
    for (const char* key : {"RevEngSequences", "RevEngViews", "RevEngTriggers", "RevEngProcedures",
                            "RevEngRelationships"})
        connection.ImportOptions.SetValue(QString::fromLatin1(key), QStringLiteral("1"));
    for (const char* key : {"RevEngIndexesOnPK", "RevEngIndexesOnFK", "RevEngIndexesOnAK"})
        connection.ImportOptions.SetValue(QString::fromLatin1(key), QStringLiteral("0"));
    TBRNDataDictionary dd;
    dd.SetDBID(QStringLiteral("postgresql15"));
    QElapsedTimer timer;
    timer.start();
    try {
        connection.ReverseEngineer(&dd, file);
    } catch (const std::exception& e) {
        if (error)
            *error = QString::fromUtf8(e.what());
    }
    importbench_Whole result;
    result.Seconds = double(timer.nsecsElapsed()) / 1e9;
    result.Rows = importbench_CountingModel::Rows;
    result.WriteSeconds = double(importbench_CountingModel::WriteNanoseconds) / 1e9;
    QList<TBRNNamedObject*> entities;
    dd.GetEntities(entities);
    result.Tables = int(entities.size());
    return result;
}

double importbench_PeakMiB();

// 588,000 one-column tables on one line of about 50 MB.
bool importbench_TinyTables(const QString& folder)
{
    const int tables = 588000;
    const QString file = folder + QStringLiteral("/tiny.sql");
    {
        QByteArray text;
        text.reserve(qsizetype(tables) * 90);
        for (int i = 0; i < tables; ++i)
            text += QByteArray("CREATE TABLE public.tiny_table_") + QByteArray::number(i).rightJustified(7, '0')
                    + QByteArray(" (the_only_column_of_this_tiny_table integer); ");
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return true;
        f.write(text);
    }
    const double megabytes = double(QFileInfo(file).size()) / 1e6;
    QString error;
    const importbench_Whole r = importbench_ImportFile(file, folder, &error);
    QFile::remove(file);
    const double peak = importbench_PeakMiB();
    const bool ok = r.Seconds <= 60 && peak <= 4096 && (r.Tables == tables || !error.isEmpty());
    std::printf("%d tiny tables on one line, %.1f MB: %d tables loaded in %.3f s, peak %.0f MiB%s%s  "
                "(aim: imported or refused within 60 s and 4096 MiB) %s\n",
                tables, megabytes, r.Tables, r.Seconds, peak, error.isEmpty() ? "" : ", refused: ",
                error.toUtf8().constData(), ok ? "ok" : "OVER");
    return !ok;
}

double importbench_PeakMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// The parse figures: the script split and parsed, its growth, Chinook's data.
bool importbench_ParseFigures(int tables, int small)
{
    bool over = false;
    const bool fullSize = tables == 5000;

    const QString script = importbench_Script(tables);
    const importbench_Run run = importbench_Import(script, QStringLiteral("postgresql"));
    std::printf("%d tables, %.2f MB: %lld statements, %lld rows in %.3f s%s\n", tables,
                double(script.toUtf8().size()) / 1e6, qlonglong(run.Statements), qlonglong(run.Rows), run.Seconds,
                fullSize ? (run.Seconds <= 1.5 ? "  (aim <= 1.5 s) ok" : "  (aim <= 1.5 s) OVER") : "");
    over = over || (fullSize && run.Seconds > 1.5);
    importbench_Others(script, fullSize);

    // Growth: n/10, n, 10 n tables.
    double seconds[3] = {0, 0, 0};
    double splitSeconds[3] = {0, 0, 0};
    const int sizes[3] = {small, small * 10, small * 100};
    for (int k = 0; k < 3; ++k) {
        const importbench_Run r = importbench_Import(importbench_Script(sizes[k]), QStringLiteral("postgresql"));
        seconds[k] = r.Seconds;
        splitSeconds[k] = r.SplitSeconds;
    }
    const double g1 = seconds[1] / std::max(seconds[0], 1e-9);
    const double g2 = seconds[2] / std::max(seconds[1], 1e-9);
    std::printf("growth %d/%d/%d tables: %.3f / %.3f / %.3f s  x%.1f x%.1f per 10x  (aim <= 12) %s\n", sizes[0],
                sizes[1], sizes[2], seconds[0], seconds[1], seconds[2], g1, g2, g1 <= 12 && g2 <= 12 ? "ok" : "OVER");
    std::printf("    of which splitting:                %.3f / %.3f / %.3f s\n", splitSeconds[0], splitSeconds[1],
                splitSeconds[2]);
    over = over || g1 > 12 || g2 > 12;

    const QString chinook = importbench_Corpus(QStringLiteral("Chinook_PostgreSql.sql"));
    if (chinook.isEmpty()) {
        std::printf("Chinook: corpus not found, left out\n");
    } else {
        // The data 17 times (once below 5000 tables): the inserts of the script, repeated.
        const int repeat = fullSize ? 17 : 1;
        const qsizetype firstInsert = chinook.indexOf(QLatin1String("INSERT INTO"));
        const QString data = chinook.mid(firstInsert);
        QString text = chinook.left(firstInsert);
        for (int k = 0; k < repeat; ++k)
            text += data;
        const importbench_Run c = importbench_Import(text, QStringLiteral("postgresql"));
        std::printf("Chinook x%d, %.1f MB: %lld statements, %lld rows in %.3f s  (aim <= 1 s) %s\n",
                    repeat, double(text.toUtf8().size()) / 1e6, qlonglong(c.Statements), qlonglong(c.Rows), c.Seconds,
                    c.Seconds <= 1 ? "ok" : "OVER");
        over = over || c.Seconds > 1;
        importbench_Others(text, fullSize);
    }
    return over;
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int tables = argc > 1 ? std::max(10, std::atoi(argv[1])) : 5000;
    const bool wholeOnly = argc > 2 && QByteArray(argv[2]) == "--whole";
    if (argc > 2 && QByteArray(argv[2]) == "--tiny") {
        SetAppFolder(QStringLiteral(TARVIK_SOURCE_DIR));
        InitializeDbms();
        QTemporaryDir work;
        return importbench_TinyTables(work.path()) ? 1 : 0;
    }
    bool over = false;
    const bool fullSize = tables == 5000;
    const int small = std::max(10, tables / 10);
    if (!wholeOnly)
        over = importbench_ParseFigures(tables, small);

    // The whole import through the connection: n/10, n and 10 n tables.
    SetAppFolder(QStringLiteral(TARVIK_SOURCE_DIR));
    InitializeDbms();
    QTemporaryDir work;
    const int wholeSizes[3] = {small, small * 10, small * 100};
    importbench_Whole whole[3];
    for (int k = 0; k < 3; ++k)
        whole[k] = importbench_WholeImport(wholeSizes[k], work.path());
    const importbench_Whole& main = whole[1];
    const double rate = double(main.Rows) / std::max(main.WriteSeconds, 1e-9);
    const double peak = importbench_PeakMiB();
    std::printf("whole SQL-file import, %d tables: %d tables loaded, %lld model rows in %.3f s%s\n", wholeSizes[1],
                main.Tables, main.Rows, main.Seconds,
                fullSize ? (main.Seconds <= 3 ? "  (aim <= 3 s) ok" : "  (aim <= 3 s) OVER") : "");
    std::printf("    rows written a second: %.0f (%.3f s writing)  (aim >= 200000) %s\n", rate, main.WriteSeconds,
                rate >= 200000 ? "ok" : "UNDER");
    std::printf("whole SQL-file import, %d tables: %d tables loaded in %.3f s%s\n", wholeSizes[2], whole[2].Tables,
                whole[2].Seconds,
                fullSize ? (whole[2].Seconds <= 40 ? "  (aim <= 40 s) ok" : "  (aim <= 40 s) OVER") : "");
    std::printf("    peak memory of the process: %.0f MiB  (aim <= 4096) %s\n", peak, peak <= 4096 ? "ok" : "OVER");
    const double wg1 = main.Seconds / std::max(whole[0].Seconds, 1e-9);
    const double wg2 = whole[2].Seconds / std::max(main.Seconds, 1e-9);
    std::printf("    growth %d/%d/%d tables: %.3f / %.3f / %.3f s  x%.1f x%.1f per 10x  (aim <= 12) %s\n",
                wholeSizes[0], wholeSizes[1], wholeSizes[2], whole[0].Seconds, main.Seconds, whole[2].Seconds, wg1,
                wg2, wg1 <= 12 && wg2 <= 12 ? "ok" : "OVER");
    over = over || main.Tables != wholeSizes[1] || whole[2].Tables != wholeSizes[2]
           || (fullSize && (main.Seconds > 3 || whole[2].Seconds > 40 || peak > 4096 || wg1 > 12 || wg2 > 12
                            || rate < 200000));
    over = importbench_SQLParserCases(double(tables) / 5000) || over;
    return over ? 1 : 0;
}
