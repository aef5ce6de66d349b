// The fills of sequences, views and procedures over a small dictionary.
#include "dbms/BRNTemplateFiller.h"
#include "dbms/BRNTemplateText.h"
#include "support/TestSupport.h"

#include "model/BRNDatabaseSettings.h"
#include "model/DictionaryObjectClasses.h"
#include "model/zDataDictionary.h"
#include "model/zProcedure.h"
#include "model/zSequence.h"
#include "model/zTrigger.h"
#include "model/zView.h"

#include <gtest/gtest.h>

// A table and a column just big enough for the trigger fills.
class TFillTestTable : public TBRNObjectWithConnections {
    TBRN_MODEL_CLASS(TFillTestTable)
    explicit TFillTestTable(TBRNPersistent* owner) : TBRNObjectWithConnections(owner) { Kind = okEntity; }
    // Plain pointers that this class never deletes. The trigger test appends a column living on
    // its own stack.
    QList<TBRNNamedObject*> Columns;
    // Answers for okAttribute alone and appends to the list without clearing it. For another kind
    // the list comes back as it was, and the base class is not asked.
    void GetChildObjects(int kind, QList<TBRNNamedObject*>& list) const override
    {
        if (kind == okAttribute)
            list += Columns;
    }
};

// Links a trigger to the sequence behind it: a fill can compare TriggerID with the trigger's ID
// and then take the sequence from the same column.
class TFillTestColumn : public TBRNDatabaseObject, public IBRNAutoNumberColumn {
    TBRN_MODEL_CLASS(TFillTestColumn)
    explicit TFillTestColumn(TBRNPersistent* owner) : TBRNDatabaseObject(owner) { Kind = okAttribute; }
    // Has to equal the trigger's ID for the column to count as the one it numbers; the trigger
    // test sets "T1" on both sides.
    QString TriggerID;
    TBRNNamedObject* Sequence = nullptr;
    QString GetAutoNumberTriggerID() const override { return TriggerID; }
    TBRNNamedObject* GetSequence() const override { return Sequence; }
};

namespace {

// Every test gets a fresh dictionary and filler. The filler reads its settings through a pointer
// into the dictionary, so a test that changes dd.DatabaseSettings sees the change in its next
// fill.
class TemplateFillerObjects : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Comes before the first add(), since AddNew is handed a class to create from.
        RegisterDictionaryObjectClasses();
        TBRNDatabaseSettings& s = *dd.DatabaseSettings;
        // One character opens and closes a delimited name here, so s1 is written as "s1". The
        // dialect test swaps both for a backtick.
        s.DELIMITERDDLBEGIN = s.DELIMITERDDLEND = QStringLiteral("\"");
        s.QUOTE = QStringLiteral("'");
        s.TERMINATOR = QStringLiteral(";");
        filler.DatabaseSettings = dd.DatabaseSettings.get();
    }

    // The cast holds because AddNew is given the class of T itself. With the schema left out,
    // names come out unqualified: "s1" instead of "app"."s1".
    template <class T>
    T* add(const QString& name, const QString& schema = QString())
    {
        auto* object = static_cast<T*>(dd.AddNew(ClassOf<T>()));
        object->Name = name;
        object->SchemaName = schema;
        return object;
    }

    // Declared before the filler, so it is destroyed after it and the settings pointer in the
    // filler stays valid for the filler's whole life.
    TBRNDataDictionary dd;
    TBRNTemplateFiller filler;
};

TEST_F(TemplateFillerObjects, SequenceValuesAndOracleClauses)
{
    auto* seq = add<TBRNSequence>(QStringLiteral("s1"), QStringLiteral("app"));
    seq->Seed = 5;
    seq->Increment = 2;
    seq->Cache = QStringLiteral("20");
    seq->Cycle = QStringLiteral("CYCLE");
    // The blank before each optional clause stands inside the braces and so goes with its group.
    // The sequence has no order set, so { %seqorder%} leaves nothing, not even a space, before the
    // terminator.
    const QString templ = QStringLiteral(
        "CREATE SEQUENCE %seqname% START WITH %seqseed% INCREMENT BY %seqincrement%{ %oraseqmin%}{ %oraseqmax%}"
        "{ %oraseqcache%}{ %seqcycle%}{ %seqorder%}%terminator%");

    // An empty or blank limit turns into NOMINVALUE or NOMAXVALUE, and "nomaxvalue" typed by the
    // user is recognised in lower case. The cache size 20 appears only with the code CACHE:
    // "nocache" is written as it stands, and an empty code removes the clause.
    const struct {
        const char* min;
        const char* max;
        const char* cacheCode;
        const char* expectedTail;
    } cases[] = {
        {"", " ", "nocache", " NOMINVALUE NOMAXVALUE nocache CYCLE;"},
        {"1", "nomaxvalue", "CACHE", " MINVALUE 1 NOMAXVALUE CACHE 20 CYCLE;"},
        {"-5", "1000", "", " MINVALUE -5 MAXVALUE 1000 CYCLE;"},
    };
    for (const auto& c : cases) {
        seq->Min = QString::fromLatin1(c.min);
        seq->Max = QString::fromLatin1(c.max);
        seq->CacheCode = QString::fromLatin1(c.cacheCode);
        EXPECT_EQ(filler.FillSequenceTemplate(seq, templ),
                  QStringLiteral("CREATE SEQUENCE \"app\".\"s1\" START WITH 5 INCREMENT BY 2")
                      + QString::fromLatin1(c.expectedTail))
            << c.max;
    }

    // These rows run after the loop above, so the sequence still holds its last values, -5 and
    // 1000. Braces of a filled group disappear while the text around the value stays: {[%seqmax%]}
    // becomes [1000]. %SEQNAME% is filled although it is in capitals.
    const struct {
        const char* templ;
        const char* expected;
    } names[] = {
        {"%quotedqualifiedseqname%|%nonquotedqualifiedseqname%|%quotedsimpleseqname%|%nonquotedsimpleseqname%",
         "\"app\".\"s1\"|app.s1|\"s1\"|s1"},
        {"%SEQNAME% %seqmin% {[%seqmax%]}%seqintegertype%", "\"app\".\"s1\" -5 [1000]"},
        {"%mssqlserverseqcache%", ""},
    };
    for (const auto& n : names)
        EXPECT_EQ(filler.FillSequenceTemplate(seq, QString::fromLatin1(n.templ)), QString::fromLatin1(n.expected))
            << n.templ;
}

TEST_F(TemplateFillerObjects, CommentsAreQuotedEscapedAndMarked)
{
    auto* seq = add<TBRNSequence>(QStringLiteral("s1"));
    // Holds one of each troublesome piece: an apostrophe, which must be doubled, and braces and a
    // line break, which must pass through unchanged. Were the value read as template text, {odd}
    // would lose its braces.
    seq->Comment = QStringLiteral("it's {odd}\r\nsecond line");

    // Written in capitals the placeholder is not there: no fill, no mark.
    EXPECT_EQ(filler.FillSequenceTemplate(seq, QStringLiteral("COMMENT ON SEQUENCE %seqname% IS %SEQCOMMENT%")),
              QStringLiteral("COMMENT ON SEQUENCE \"s1\" IS %SEQCOMMENT%"));
    // The mark follows the text: no comment was written, so the state must not claim one. The
    // lower-case placeholder below writes it and sets the mark.
    EXPECT_EQ(seq->CommentState, csNone);

    EXPECT_EQ(filler.FillSequenceTemplate(seq, QStringLiteral("COMMENT ON SEQUENCE %seqname% IS %seqcomment%;")),
              QStringLiteral("COMMENT ON SEQUENCE \"s1\" IS 'it''s {odd}\r\nsecond line';"));
    EXPECT_EQ(seq->CommentState, csCommentGenerated);

    auto* view = add<TBRNView>(QStringLiteral("v1"));
    // The double quotes around this comment do not reach the literal: the result is 'quoted'.
    view->Comment = QStringLiteral("\"quoted\"");
    EXPECT_EQ(filler.FillViewTemplate(view, QStringLiteral("{COMMENT %viewcomment%}")), QStringLiteral("COMMENT 'quoted'"));
    EXPECT_EQ(view->CommentState, csCommentGenerated);
    // An empty comment removes its group.
    view->Comment.clear();
    EXPECT_EQ(filler.FillViewTemplate(view, QStringLiteral("x{ COMMENT %viewcomment%}")), QStringLiteral("x"));
}

TEST_F(TemplateFillerObjects, ViewCodeKeepsItsBracesAndLineBreaks)
{
    auto* view = add<TBRNView>(QStringLiteral("v1"), QStringLiteral("app"));
    // The code is the whole statement, its name a placeholder.
    view->Code = QStringLiteral("CREATE VIEW %viewname% AS\r\nSELECT a\r\nFROM t WHERE b = '{1,2}'");
    // With the code placeholder in the template, braces are plain text: '{1,2}' in the code
    // survives, and so does the template's own { -- %x%} with its unknown placeholder.
    EXPECT_EQ(filler.FillViewTemplate(view, QStringLiteral("%viewcode%{ -- %x%}%terminator%")),
              QStringLiteral("CREATE VIEW \"app\".\"v1\" AS\r\nSELECT a\r\nFROM t WHERE b = '{1,2}'{ -- %x%};"));
    // A code holding its query alone gets the statement's head.
    view->Code = QStringLiteral("SELECT a\r\nFROM t WHERE b = '{1,2}'");
    EXPECT_EQ(filler.FillViewTemplate(view, QStringLiteral("%viewcode%%terminator%")),
              QStringLiteral("CREATE VIEW \"app\".\"v1\" AS\r\nSELECT a\r\nFROM t WHERE b = '{1,2}';"));

    // A leading asterisk disables a template. While SkipDisabled has its initial value the fill
    // gives an empty string; once it is false, the asterisk is dropped and the rest is filled as
    // usual.
    EXPECT_EQ(filler.FillViewTemplate(view, QStringLiteral("*DROP VIEW %viewname%")), QString());
    filler.SkipDisabled = false;
    EXPECT_EQ(filler.FillViewTemplate(view, QStringLiteral("*DROP VIEW %viewname%%terminator%")),
              QStringLiteral("DROP VIEW \"app\".\"v1\";"));
}

TEST_F(TemplateFillerObjects, ProcedureParametersAndFunctionDrops)
{
    auto* proc = add<TBRNProcedure>(QStringLiteral("f"));
    // The template always says PROCEDURE, but the fill looks at the routine's code and writes DROP
    // FUNCTION when that defines a function. %procparams% is taken from the parentheses after the
    // routine's name.
    const QString dropTempl = QStringLiteral("DROP PROCEDURE %procname%{(%procparams%)}%terminator%");
    // Empty parentheses and missing ones differ. f() has an empty parameter list, so the group
    // goes; a routine without parentheses has no list at all, so the group stays with its braces.
    const struct {
        const char* code;
        const char* expected;
    } cases[] = {
        {"CREATE OR REPLACE FUNCTION f(a int, b text) RETURNS int AS $$ SELECT 1 $$",
         "DROP FUNCTION \"f\"(a int, b text);"},
        {"create function f() returns int", "DROP FUNCTION \"f\";"},
        {"CREATE FUNCTION %procname%(x int) RETURNS int", "DROP FUNCTION \"f\"(x int);"},
        {"CREATE PROCEDURE f(IN a INT) BEGIN END", "DROP PROCEDURE \"f\"(IN a INT);"},
        {"FUNCTION f(a int) RETURN int", "DROP FUNCTION \"f\"(a int);"},
        // Without parentheses the parameters placeholder stays as written.
        {"CREATE PROCEDURE f AS BEGIN NULL; END", "DROP PROCEDURE \"f\"{(%procparams%)};"},
    };
    for (const auto& c : cases) {
        proc->Code = QString::fromLatin1(c.code);
        EXPECT_EQ(filler.FillProcedureTemplate(proc, dropTempl), QString::fromLatin1(c.expected)) << c.code;
    }

    // Code that names itself through a placeholder gets the procedure's name.
    proc->Code = QStringLiteral("CREATE PROCEDURE %procname% AS SELECT 1");
    EXPECT_EQ(filler.FillProcedureTemplate(proc, QStringLiteral("%proccode%%terminator%")),
              QStringLiteral("CREATE PROCEDURE \"f\" AS SELECT 1;"));
}

TEST_F(TemplateFillerObjects, CodeReadBackStaysLiteralAndPlaceholdersInLiteralsGetQuotesDoubled)
{
    // The apostrophe in the name tells the two contexts apart: outside a literal the name is
    // "x'y", inside one it becomes "x''y".
    auto* proc = add<TBRNProcedure>(QStringLiteral("x'y"));
    // In code typed by hand %% stands for one percent sign, so '100%%' ends as '100%'. An
    // apostrophe in a comment must not open a literal, or the placeholders after it would get the
    // wrong quoting.
    const struct {
        bool readBack; // the code as a server gives it, escaped by the loader
        const char* code;
        const char* expected;
    } cases[] = {
        {true, "CREATE PROCEDURE \"p'%procname% 100%%\"() AS 'SELECT ''%1%'''",
         "CREATE PROCEDURE \"p'%procname% 100%%\"() AS 'SELECT ''%1%''';"},
        {false, "CREATE PROCEDURE %procname% AS SELECT '%procname%', %procname%",
         "CREATE PROCEDURE \"x'y\" AS SELECT '\"x''y\"', \"x'y\";"},
        {false, "SELECT 'a''b', %procname%", "SELECT 'a''b', \"x'y\";"},
        {false, "-- it's %procname%\nSELECT '%procname%'", "-- it's \"x'y\"\nSELECT '\"x''y\"';"},
        {false, "/* it's */ %procname% /* ' */", "/* it's */ \"x'y\" /* ' */;"},
        {false, "SELECT '100%%' {x}", "SELECT '100%' {x};"},
    };
    for (const auto& c : cases) {
        const QString code = QString::fromUtf8(c.code);
        // Escaping the percent signs first makes %procname% and 100%% in server code come out of
        // the fill exactly as the server gave them.
        proc->Code = c.readBack ? TBRNTemplateText::EscapeCodePercents(code) : code;
        EXPECT_EQ(filler.FillProcedureTemplate(proc, QStringLiteral("%proccode%%terminator%")),
                  QString::fromUtf8(c.expected))
            << c.code;
    }
}

// The scan of code follows the target's own quoting: a placeholder in a
// literal gets its value escaped for that literal (backslashes too where they
// escape), in a delimited name the delimiter doubled, and quotes inside
// names, comments and dollar-quoted bodies open no literal.
TEST_F(TemplateFillerObjects, CodeScanFollowsTheTargetsQuoting)
{
    // Contains an apostrophe, a double quote and a backslash, so each dialect has something to
    // escape and leaves the others alone.
    auto* proc = add<TBRNProcedure>(QStringLiteral("it's \"q\" \\ z"));
    TBRNDatabaseSettings& s = *dd.DatabaseSettings;
    enum Dialect { standard, mysql, postgresql };
    // Sets the driver, the backslash rule and the delimiters together on every call, so no row
    // inherits a value from the dialect before it.
    const auto use = [&](Dialect d) {
        s.drivername = d == mysql ? QStringLiteral("mysql") : d == postgresql ? QStringLiteral("postgresql") : QString();
        s.BACKSLASHESCAPES = d == mysql;
        s.DELIMITERDDLBEGIN = s.DELIMITERDDLEND = d == mysql ? QStringLiteral("`") : QStringLiteral("\"");
    };
    // In the first row \' does not end the MySQL literal, so the name inside gets its apostrophe
    // and its backslash doubled, while the one after the literal gets neither. PostgreSQL treats
    // backslashes that way in E'...' alone: 'a\' is complete, and the name after it is outside. A
    // $BODY$ block is still scanned, so a literal within it gets its value escaped.
    const struct {
        Dialect dialect;
        const char* code;
        const char* expected;
    } cases[] = {
        {mysql, R"(SELECT 'it\'s %procname%', %procname%)", R"(SELECT 'it\'s `it''s "q" \\ z`', `it's "q" \ z`;)"},
        {mysql, R"(SELECT "%procname%", '\\', %procname%)", R"(SELECT "`it's ""q"" \\ z`", '\\', `it's "q" \ z`;)"},
        {mysql, "# it's\nSELECT `it's`, %procname%", "# it's\nSELECT `it's`, `it's \"q\" \\ z`;"},
        {mysql, "SELECT `%nonquotedsimpleprocname%`", "SELECT `it's \"q\" \\ z`;"},
        {postgresql, R"(SELECT E'it\'s %procname%', 'a\', %procname%)",
         R"(SELECT E'it\'s "it''s ""q"" \\ z"', 'a\', "it's ""q"" \ z";)"},
        {postgresql, "SELECT $q$it's$q$ || %procname%", R"(SELECT $q$it's$q$ || "it's ""q"" \ z";)"},
        {postgresql, "AS $BODY$ BEGIN RAISE NOTICE '%procname%'; PERFORM %procname%; END $BODY$",
         R"(AS $BODY$ BEGIN RAISE NOTICE '"it''s ""q"" \ z"'; PERFORM "it's ""q"" \ z"; END $BODY$;)"},
        {standard, R"(SELECT "it's" || %procname%)", R"(SELECT "it's" || "it's ""q"" \ z";)"},
        {standard, "SELECT \"%nonquotedsimpleprocname%\"", R"(SELECT "it's ""q"" \ z";)"},
    };
    for (const auto& c : cases) {
        use(c.dialect);
        proc->Code = QString::fromUtf8(c.code);
        EXPECT_EQ(filler.FillProcedureTemplate(proc, QStringLiteral("%proccode%%terminator%")),
                  QString::fromUtf8(c.expected))
            << c.code;
    }
}

TEST_F(TemplateFillerObjects, TriggerNamesTableFormsAndAutoNumberSequence)
{
    TFillTestTable table(&dd);
    table.Name = QStringLiteral("orders");
    TBRNTrigger trigger(&table);
    trigger.Name = QStringLiteral("trg_orders");
    trigger.ID = QStringLiteral("T1");
    // The sequence name sits inside a literal, so it passes through the same escaping as any other
    // value there.
    trigger.Code = QStringLiteral("BEGIN NEW.id = nextval('%seqname%'); END");
    const QString templ = QStringLiteral(
        "CREATE TRIGGER %triggername% BEFORE INSERT ON %tablename%{ /* %tableschema% */} %triggercode%%terminator%");

    // No schema and no numbered column yet: the comment group goes with the empty schema, but
    // %seqname% stays as written, because no column names this trigger.
    EXPECT_EQ(filler.FillTriggerTemplate(&trigger, templ),
              QStringLiteral("CREATE TRIGGER \"trg_orders\" BEFORE INSERT ON \"orders\" "
                             "BEGIN NEW.id = nextval('%seqname%'); END;"));

    // With a schema the trigger name is qualified by the table's schema; the
    // numbered column's sequence fills the code's sequence placeholders.
    table.SchemaName = QStringLiteral("app");
    auto* seq = add<TBRNSequence>(QStringLiteral("orders_seq"), QStringLiteral("app"));
    TFillTestColumn column(&table);
    column.TriggerID = QStringLiteral("T1");
    column.Sequence = seq;
    table.Columns.append(&column);
    EXPECT_EQ(filler.FillTriggerTemplate(&trigger, templ),
              QStringLiteral("CREATE TRIGGER \"app\".\"trg_orders\" BEFORE INSERT ON \"app\".\"orders\" /* app */ "
                             "BEGIN NEW.id = nextval('\"app\".\"orders_seq\"'); END;"));
    // The table now has a schema, yet the non-quoted qualified form of the trigger's name comes
    // out without it.
    EXPECT_EQ(filler.FillTriggerTemplate(&trigger, QStringLiteral("%quotedsimpletriggername%|%nonquotedqualifiedtriggername%")),
              QStringLiteral("\"trg_orders\"|trg_orders"));

    // PostgreSQL refuses a schema before a trigger's name.
    dd.DatabaseSettings->drivername = QStringLiteral("postgresql");
    EXPECT_EQ(filler.FillTriggerTemplate(&trigger, QStringLiteral("%triggername% ON %tablename%")),
              QStringLiteral("\"trg_orders\" ON \"app\".\"orders\""));
}

} // namespace
