// The import's log as the messages pane shows it: errors and warnings first,
// kinds the model cannot hold named, statements that held nothing counted in
// one line, lines that only say what was read left out.
#include "app/core/ImportMessages.h"

#include "foundation/BRNLogger.h"

#include <gtest/gtest.h>

namespace {

// Puts level and text into one string, so a single list comparison checks order, level and
// wording. In the expected lists 3 is an error, 2 a warning and 4 the summary.
QStringList texts(const QList<TImportMessage>& messages)
{
    QStringList list;
    for (const TImportMessage& m : messages)
        list << QString::number(m.Level) + QStringLiteral(" ") + m.Text;
    return list;
}

TEST(ImportMessages, AFullDumpLogShrinksToWhatNeedsTheUser)
{
    // None of these five lines may come back: they only tell what was read.
    QStringList log{
        "Reverse engineer/import PostgreSQL 15 database.",
        "Date/time: 2026-12-18 12:00",
        "Adding table \"customer\".",
        "main.orders : Adding table \"orders\".",
        "Index \"idx_customer\" successfully imported.",
    };
    // A dump: every statement begins with its comment, cut at 80 characters.
    for (int i = 1; i <= 40; ++i)
        log << QStringLiteral("Statement %1 \"-- -- Name: t%1; Type: ACL; Schema: public; Owner: postgres -- GRANT ALL ON\": "
                              "nothing to import.")
                   .arg(i);
    // Statements 43 and 45 say "nothing to import" but create things the model has no place for,
    // so they become warnings and are not counted. Statement 44 is named the same way although it
    // was "not understood". Statement 46 is a table, which the model can hold, so its line stays
    // as it was.
    log << "Statement 41 \"SET statement_timeout = 0;\": nothing to import."
        << "Statement 42 \"ALTER TABLE public.customer OWNER TO postgres;\": nothing to import."
        << "Statement 43 \"-- -- Name: pgcrypto; Type: EXTENSION; Schema: -; Owner: - -- CREATE EXTENSION IF\": "
           "nothing to import."
        << "Statement 44 \"CREATE MATERIALIZED VIEW IF NOT EXISTS public.\"sales sum\" AS SELECT 1;\": not understood."
        << "Statement 45 \"CREATE POLICY p_own ON public.customer USING (true);\": nothing to import."
        << "Statement 46 \"CREATE TABLE x (a int, b wrongtype(\": not understood."
        << "The type \"geometry\" of column \"customer.place\" was not read; the column keeps the type name."
        << "Error : Table \"bad\" : could not read its columns."
        << "46 of 60 statements imported nothing or not all.";
    // The error moves to the front although it was logged near the end, and the warnings keep
    // their order in the log. The count is 40 ACL statements plus 41 and 42, which makes 42, with
    // the kinds in order of first appearance. The log's own closing count is dropped.
    const QStringList expected{
        "3 Error : Table \"bad\" : could not read its columns.",
        "2 Extension \"pgcrypto\" left out: the model cannot hold it (statement 43).",
        "2 Materialized view \"public.sales sum\" left out: the model cannot hold it (statement 44).",
        "2 Policy \"p_own\" left out: the model cannot hold it (statement 45).",
        "2 Statement 46 \"CREATE TABLE x (a int, b wrongtype(\": not understood.",
        "2 The type \"geometry\" of column \"customer.place\" was not read; the column keeps the type name.",
        "4 42 statements held nothing to import: ACL, SET, OWNER TO.",
    };
    EXPECT_EQ(texts(PresentImportLog(log)), expected);
}

TEST(ImportMessages, StatementKinds)
{
    // The Type in a dump's comment wins over the statement after it. A comment without a Type is
    // just "comments", even when the text was cut before any statement. Otherwise the leading
    // words decide, in upper case whatever the script used, except that an ALTER changing the
    // owner is named by that clause.
    const struct {
        const char* head;
        const char* kind;
    } cases[] = {
        {"-- -- Name: x_seq; Type: SEQUENCE OWNED BY; Schema: public; Owner: postgres -- ALTER", "SEQUENCE OWNED BY"},
        {"-- just a comment cut here", "comments"},
        {"/* a block */", "comments"},
        {"set search_path = public;", "SET"},
        {"ALTER SEQUENCE s OWNER TO me;", "OWNER TO"},
        {"comment on column t.a is 'x';", "COMMENT ON"},
        {"GRANT SELECT ON t TO u;", "GRANT"},
        {"SELECT pg_catalog.setval('s', 1);", "SELECT"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ImportStatementKind(QString::fromLatin1(c.head)), QString::fromLatin1(c.kind)) << c.head;
    // More than six kinds end in "...", one statement is one.
    QStringList log;
    // All seven lines carry the number 1, so the total must come from counting lines, not from
    // statement numbers. DELETE is the seventh kind and falls behind the dots, but is still part
    // of the 7.
    for (const char* word : {"SET", "GRANT", "REVOKE", "SELECT", "INSERT", "UPDATE", "DELETE"})
        log << QStringLiteral("Statement 1 \"%1 x;\": nothing to import.").arg(QLatin1String(word));
    EXPECT_EQ(texts(PresentImportLog(log)),
              QStringList{"4 7 statements held nothing to import: SET, GRANT, REVOKE, SELECT, INSERT, UPDATE ..."});
    EXPECT_EQ(texts(PresentImportLog({"Statement 3 \"SET x;\": nothing to import."})),
              QStringList{"4 1 statement held nothing to import: SET."});
}

} // namespace
