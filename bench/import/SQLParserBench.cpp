// The CREATE TABLE parser of import_bench:
// - SQLite-style CREATE TABLE texts (8 columns with key, autonumber, defaults,
//   a unique and a check constraint and a foreign key to the table before)
//   into one data dictionary: aim <= 1 s for 10,000 texts;
// - column definitions (the type texts a catalogue writes) read through the
//   connection with the parser registered: aim <= 0.3 s for 100,000, and
//   linear growth (<= 12x per 10x); the connection's own reader beside it;
//   the best of three runs each.
// The sizes scale with import_bench's table count (5,000 gives the aims'
// sizes).
#include "dbms/ColumnDefinitionParser.h"
#include "dbms/DBConnection.h"
#include "import/core/BRNSQLParser.h"
#include "model/DictionaryObjectClasses.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zEntity.h"
#include "model/zRelationship.h"

#include <QElapsedTimer>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <memory>

namespace {

QString sqlpbench_Table(int i)
{
    const QString parent = i > 0 ? QStringLiteral("[Table%1]").arg(i - 1) : QStringLiteral("[Table%1]").arg(i);
    return QStringLiteral(
               "CREATE TABLE [Table%1]\r\n(\r\n"
               "    [Id] INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,\r\n"
               "    [Name] NVARCHAR(120)  NOT NULL DEFAULT 'it''s, (new)',\r\n"
               "    [Price] NUMERIC(10,2) DEFAULT 0 CHECK ([Price] >= 0),\r\n"
               "    [ParentId] INTEGER,\r\n"
               "    [Created] DATETIME DEFAULT (datetime('now')),\r\n"
               "    [Note] TEXT COLLATE NOCASE,\r\n"
               "    [Code] VARCHAR(20) UNIQUE,\r\n"
               "    [Flags] INTEGER NOT NULL DEFAULT 0,\r\n"
               "    CONSTRAINT [UQ_Table%1] UNIQUE ([Name], [Code]),\r\n"
               "    FOREIGN KEY ([ParentId]) REFERENCES %2 ([Id]) ON DELETE NO ACTION ON UPDATE NO ACTION\r\n"
               ")")
        .arg(i)
        .arg(parent);
}

// The processor time of this thread: the machine may be busy with others.
double sqlpbench_CpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

struct sqlpbench_Tables {
    double Seconds = 0;
    double CpuSeconds = 0;
    int Tables = 0;
    int Relationships = 0;
};

sqlpbench_Tables sqlpbench_CreateTables(int count)
{
    QStringList texts;
    texts.reserve(count);
    for (int i = 0; i < count; ++i)
        texts << sqlpbench_Table(i);
    TBRNDataDictionary dd;
    dd.SetDBID(QStringLiteral("sqlite"));
    QElapsedTimer timer;
    timer.start();
    const double cpu = sqlpbench_CpuSeconds();
    TBRNSQLParser parser;
    parser.DataDictionary = &dd;
    for (const QString& text : std::as_const(texts))
        parser.ParseCreateTableText(text);
    parser.ResolvePendingRelationships();
    sqlpbench_Tables result;
    result.Seconds = double(timer.nsecsElapsed()) / 1e9;
    result.CpuSeconds = sqlpbench_CpuSeconds() - cpu;
    QList<TBRNNamedObject*> list;
    dd.GetEntities(list);
    result.Tables = int(list.size());
    list.clear();
    dd.GetRelationships(list);
    result.Relationships = int(list.size());
    return result;
}

// Seconds to read `count` type texts into fresh attributes through the
// connection.
double sqlpbench_Columns(int count, bool parser)
{
    static const char* const texts[] = {"integer", "character varying(40)", "numeric(10,2)",
                                        "timestamp(3) with time zone", "double precision", "text",
                                        "timestamp without time zone", "bigint", "boolean", "character(1)"};
    TBRNDataDictionary dd;
    dd.SetDBID(QStringLiteral("postgresql15"));
    QList<TBRNAttribute*> attributes;
    attributes.reserve(count);
    for (int t = 0; attributes.size() < count; ++t) {
        auto* entity = static_cast<TBRNEntity*>(dd.AddNewNamed(ClassOf<TBRNEntity>(), QStringLiteral("t%1").arg(t)));
        for (int c = 0; c < 100 && attributes.size() < count; ++c) {
            const TBRNDataTypeReadScope bare;
            attributes.append(entity->AddAttribute(true));
        }
    }
    QList<QString> typeTexts;
    for (const char* t : texts)
        typeTexts << QString::fromLatin1(t);
    if (parser)
        RegisterSQLParser();
    else
        SetColumnDefinitionParser({});
    TDBConnection connection;
    QElapsedTimer timer;
    timer.start();
    for (qsizetype i = 0; i < attributes.size(); ++i)
        connection.ParseColumnDefinition(attributes.at(i), typeTexts.at(i % typeTexts.size()));
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    SetColumnDefinitionParser({});
    return seconds;
}

} // namespace

// Runs the cases; true when an aim is missed. scale 1 gives the aims' sizes.
bool importbench_SQLParserCases(double scale)
{
    bool over = false;
    const bool full = scale >= 1;
    const int tables = std::max(10, int(10000 * scale));
    const sqlpbench_Tables t = sqlpbench_CreateTables(tables);
    std::printf("CREATE TABLE parser, %d SQLite-style texts: %d tables, %d relationships in %.3f s (processor %.3f s)%s\n",
                tables, t.Tables, t.Relationships, t.Seconds, t.CpuSeconds,
                full ? (t.Seconds <= 1 ? "  (aim <= 1 s) ok" : "  (aim <= 1 s) OVER") : "");
    over = over || t.Tables != tables || t.Relationships != tables || (full && t.Seconds > 1);

    const int columns = std::max(100, int(100000 * scale));
    // The best of three runs each: the machine may be busy with others.
    auto best = [](int count, bool parser) {
        double seconds = sqlpbench_Columns(count, parser);
        for (int run = 0; run < 2; ++run)
            seconds = std::min(seconds, sqlpbench_Columns(count, parser));
        return seconds;
    };
    const double small = best(columns / 10, true);
    const double large = best(columns, true);
    const double own = best(columns, false);
    const double growth = large / std::max(small, 1e-9);
    std::printf("column definitions through the parser, %d: %.3f s%s\n", columns, large,
                full ? (large <= 0.3 ? "  (aim <= 0.3 s) ok" : "  (aim <= 0.3 s) OVER") : "");
    std::printf("    growth %d/%d: %.3f / %.3f s  x%.1f per 10x  (aim <= 12) %s\n", columns / 10, columns, small, large,
                growth, growth <= 12 ? "ok" : "OVER");
    std::printf("    the connection's own reader, %d: %.3f s (for comparison)\n", columns, own);
    over = over || growth > 12 || (full && large > 0.3);
    return over;
}
