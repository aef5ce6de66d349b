// Domains, user types, rules, defaults and comments read by the DDL parser,
// and what the loader makes of them.
#include "import/core/BRNDDLParser.h"
#include "import/core/BRNImportModelSQLite.h"

#include "dbms/DBConnection.h"
#include "dbms/DbmsStartup.h"
#include "foundation/FileUtils.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zDomain.h"
#include "model/zEntity.h"
#include "support/ImportRowsRecorder.h"
#include "support/TestSupport.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// The rows as "table: name=value ..." with their non-empty values, in the
// given column order.
QStringList ddldom_Rows(const TImportRowsRecorder& recorder, const QStringList& columns)
{
    // Gives one line for each recorded row, in the order in which the rows were written.
    QStringList result;
    for (const auto& row : recorder.Rows) {
        QStringList parts;
        // The order within a line follows the given columns and not the order in which the parser
        // set the values. A value whose column is not in the list does not appear at all.
        for (const QString& c : columns)
            if (!row.Get(c).isEmpty())
                parts << c + QLatin1Char('=') + row.Get(c);
        result << row.Table + QStringLiteral(": ") + parts.join(QLatin1Char(' '));
    }
    return result;
}

} // namespace

// Runs each case on a parser and a recorder of its own. Within a case the parser stays the same,
// because a bind statement needs the rule or default that an earlier CREATE gave to that parser.
TEST(DDLParserDomainsTest, StatementsGiveTheirRows)
{
    // Only these columns are compared; a new case that is about another value needs its column
    // added here.
    const QStringList columns = {
        QStringLiteral("schema_name"),     QStringLiteral("table_name"),         QStringLiteral("column_name"),
        QStringLiteral("domain_name"),     QStringLiteral("data_type"),          QStringLiteral("data_type_length"),
        QStringLiteral("data_type_precision"), QStringLiteral("table_comment"), QStringLiteral("column_comment"),
        QStringLiteral("domain_comment"),  QStringLiteral("check_constraint"),  QStringLiteral("default_value")};
    // The target of a bind is read by its dots: 'dbo.t.c' gives schema, table and column, 't.c'
    // leaves the schema empty, and 'posint' without a dot is taken as a domain. Types are cut into
    // parts: decimal(12,2) gives DECIMAL with length 12 and precision 2, and a type without
    // brackets has 0 for both. Rows for a domain's default or check come before the row of the
    // domain itself. An empty list means that the statement is read without writing a row, as for
    // COMMENT ON VIEW or a composite type.
    const struct {
        QStringList statements;  // parsed by one parser, in order
        // Passed on with every statement of the case; it matters for statements that exist in one
        // system only, such as LABEL ON or EXEC sp_bindrule.
        const char* dialect;
        QStringList rows;        // every row written
    } cases[] = {
        {{QStringLiteral("COMMENT ON COLUMN s.t.c IS 'It''s'")}, "postgresql",
         {QStringLiteral("columns: schema_name=s table_name=t column_name=c column_comment=It's")}},
        {{QStringLiteral("COMMENT ON TABLE shop.orders IS 'All orders'")}, "postgresql",
         {QStringLiteral("tables: schema_name=shop table_name=orders table_comment=All orders")}},
        {{QStringLiteral("COMMENT ON DOMAIN amount IS 'Money'")}, "postgresql",
         {QStringLiteral("domains: domain_name=amount domain_comment=Money")}},
        {{QStringLiteral("LABEL ON t (a IS 'First', b IS 'Second')")}, "db2",
         {QStringLiteral("columns: table_name=t column_name=a column_comment=First"),
          QStringLiteral("columns: table_name=t column_name=b column_comment=Second")}},
        {{QStringLiteral("COMMENT ON VIEW v IS 'nothing'")}, "postgresql", {}},
        {{QStringLiteral("EXEC sys.sp_addextendedproperty @name=N'MS_Description', @value=N'Order lines', "
                         "@level0type=N'SCHEMA', @level0name=N'dbo', @level1type=N'TABLE', @level1name=N'lines', "
                         "@level2type=N'COLUMN', @level2name=N'qty'")},
         "sqlserver",
         {QStringLiteral("columns: schema_name=dbo table_name=lines column_name=qty column_comment=Order lines")}},
        {{QStringLiteral("EXEC sp_addextendedproperty 'MS_Description', 'Lines', 'SCHEMA', 'dbo', 'TABLE', 'lines'")},
         "sqlserver",
         {QStringLiteral("tables: schema_name=dbo table_name=lines table_comment=Lines")}},
        {{QStringLiteral("CREATE RULE r AS @v > 0"), QStringLiteral("EXEC sp_bindrule r, 'dbo.t.c'")}, "sqlserver",
         {QStringLiteral("check_constraints: schema_name=dbo table_name=t column_name=c check_constraint=@v > 0")}},
        {{QStringLiteral("CREATE DEFAULT d0 AS 0"), QStringLiteral("EXEC sp_bindefault d0, 't.c'")}, "sqlserver",
         {QStringLiteral("default_constraints: table_name=t column_name=c default_value=0")}},
        {{QStringLiteral("CREATE RULE r AS @v > 0"), QStringLiteral("EXEC sp_bindrule r, 'posint'")}, "sqlserver",
         {QStringLiteral("check_constraints: domain_name=posint check_constraint=@v > 0")}},
        {{QStringLiteral("EXEC sp_addtype N'money2', N'decimal(12,2)'")}, "sqlserver",
         {QStringLiteral("domains: domain_name=money2 data_type=DECIMAL data_type_length=12 data_type_precision=2")}},
        {{QStringLiteral("CREATE DOMAIN d AS VARCHAR(20) DEFAULT 'x'")}, "postgresql",
         {QStringLiteral("default_constraints: domain_name=d default_value='x'"),
          QStringLiteral("domains: domain_name=d data_type=VARCHAR data_type_length=20 data_type_precision=0")}},
        {{QStringLiteral("CREATE DOMAIN n AS INTEGER CHECK (VALUE > 0)")}, "postgresql",
         {QStringLiteral("check_constraints: domain_name=n check_constraint=VALUE > 0"),
          QStringLiteral("domains: domain_name=n data_type=INTEGER data_type_length=0 data_type_precision=0")}},
        {{QStringLiteral("CREATE TYPE t FROM varchar(10)")}, "sqlserver",
         {QStringLiteral("domains: domain_name=t data_type=VARCHAR data_type_length=10 data_type_precision=0")}},
        {{QStringLiteral("CREATE TYPE pair AS (a integer, b text)")}, "postgresql", {}},
        {{QStringLiteral("CREATE TYPE mood AS ENUM ('sad', 'happy')")}, "postgresql",
         {QStringLiteral("domains: domain_name=mood data_type=ENUM data_type_length=0 data_type_precision=0")}},
    };
    for (const auto& c : cases) {
        // New for each case, so neither rows nor remembered rules pass from one case to the next.
        TImportRowsRecorder recorder;
        TBRNDDLParser parser;
        for (const QString& statement : c.statements)
            parser.ParseStatement(&recorder, statement, QString::fromLatin1(c.dialect), QStringLiteral(";"));
        QStringList rows = ddldom_Rows(recorder, columns);
        for (QString& r : rows) // constraint names are placeholders
            r.replace(QRegularExpression(QStringLiteral(" ?constraint_name=\\S+")), QString());
        // Compares the whole list, so a row too many, a missing row or another order fails too.
        // The loop goes on after a failure, and the statements in the message tell which case it
        // was.
        EXPECT_EQ(rows, c.rows) << c.statements.join(QStringLiteral("; ")).toStdString();
    }
    // A rule is known only to the parser that read it.
    TImportRowsRecorder recorder;
    TBRNDDLParser first;
    // Reading the rule writes no row by itself; the row comes only when a bind names a table
    // column or a domain.
    first.ParseStatement(&recorder, QStringLiteral("CREATE RULE r AS @v > 0"), QStringLiteral("sqlserver"),
                         QStringLiteral(";"));
    // Shares the recorder with the first parser but not its rules, so the bind finds no rule
    // called r and has no check text to write.
    TBRNDDLParser second;
    second.ParseStatement(&recorder, QStringLiteral("EXEC sp_bindrule r, 'dbo.t.c'"), QStringLiteral("sqlserver"),
                          QStringLiteral(";"));
    EXPECT_TRUE(recorder.Rows.isEmpty());
}

// Through the loader: a comment after the table changes nothing else; a
// domain with default and check; a column based on a domain.
TEST(DDLParserDomainsTest, LoadedIntoADictionary)
{
    SetAppFolder(testsupport::appDir());
    InitializeDbms();
    testsupport::TempDir dir;
    const QString folder = dir.path();
    const QString schema = testsupport::sourceDir() + QStringLiteral("/importmodel/importmodel-v1-3.sql");
    // The maker is called later, during the import, so the lambda keeps copies of the two paths.
    SetImportModelMaker([folder, schema] { return std::make_unique<TBRNSQLiteImportModel>(folder, schema); });
    const QString file = dir.file(QStringLiteral("d.sql"));
    // The domain stands before the table whose column price uses it as a type, and the comments
    // stand last, so that they meet objects that have already been read.
    testsupport::writeBytes(file, "CREATE DOMAIN amount AS NUMERIC(12,2) DEFAULT 0 CHECK (VALUE >= 0);\n"
                                  "CREATE TABLE t (a INT NOT NULL, b VARCHAR(30), price amount);\n"
                                  "COMMENT ON TABLE t IS 'The table';\n"
                                  "COMMENT ON COLUMN t.b IS 'Second';\n"
                                  "COMMENT ON DOMAIN amount IS 'Money';\n");
    // Never connected: the model comes from the file alone, and the connection only needs the DBID
    // that the dictionary gets too.
    TDBConnection connection;
    connection.SetDBID(QStringLiteral("postgresql15"));
    TBRNDataDictionary dd;
    dd.SetDBID(QStringLiteral("postgresql15"));
    ASSERT_TRUE(connection.ReverseEngineer(&dd, file));
    RegisterSQLiteImportModel();

    auto* t = dynamic_cast<TBRNEntity*>(dd.FindEntity(QStringLiteral("t")));
    // The cast gives null for an object of another type as well, so this check covers both a
    // missing table and a wrong one.
    ASSERT_TRUE(t);
    EXPECT_EQ(t->Comment, QStringLiteral("The table"));
    // COMMENT ON COLUMN writes a "columns" row of its own for t.b. Three attributes show that this
    // row was joined to the existing column and did not become a fourth one.
    EXPECT_EQ(t->AttributeCount(), 3);
    TBRNAttribute* a = t->FindAttributeByName(QStringLiteral("a"));
    TBRNAttribute* b = t->FindAttributeByName(QStringLiteral("b"));
    TBRNAttribute* price = t->FindAttributeByName(QStringLiteral("price"));
    ASSERT_TRUE(a && b && price);
    EXPECT_TRUE(a->IsNotNull());
    EXPECT_EQ(b->Comment, QStringLiteral("Second"));
    // The row of the comment carries no type; the type read from CREATE TABLE has to survive it.
    EXPECT_EQ(b->DataType->GetPhysicalText().toUpper(), QStringLiteral("VARCHAR(30)"));
    auto* amount = dynamic_cast<TBRNDomain*>(dd.FindDomain(QStringLiteral("amount")));
    ASSERT_TRUE(amount);
    EXPECT_EQ(amount->Comment, QStringLiteral("Money"));
    EXPECT_EQ(amount->GetDefault(), QStringLiteral("0"));
    // The brackets around the condition belong to the CHECK clause and are not part of the stored
    // text: CHECK (VALUE >= 0) gives VALUE >= 0.
    EXPECT_EQ(amount->GetCheck(), QStringLiteral("VALUE >= 0"));
    EXPECT_EQ(amount->DataType->GetPhysicalText().toUpper(), QStringLiteral("NUMERIC(12,2)"));
    // The column points to its domain by ID, so the domain must be in the dictionary for the link
    // to hold.
    EXPECT_EQ(price->DomainID, amount->ID);
}
