#include "dbms/DBQuery.h"
#include "dbms/DBScript.h"
#include "model/BRNDatabaseSettings.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// A dataset of fixed rows held in memory.
class DBQueryTestDataSet : public TDBDataSet {
public:
    // Every field gets the same type. Values are matched to fields by position, so each row lists
    // its values in the order of names.
    DBQueryTestDataSet(const QStringList& names, const QList<QVariantList>& rows, TDBFieldType type = ftString)
        : m_rows(rows)
    {
        for (const QString& n : names)
            m_fields.push_back(std::make_unique<TDBField>(n, type));
    }
    // Opening goes to the first row and loads it, so the fields can be read without a call of
    // Next.
    void Open() override { m_active = true; First(); }
    void ExecSQL() override { ++Executed; }
    void Close() override { m_active = false; }
    bool Active() const override { return m_active; }
    void First() override { m_row = 0; load(); }
    // The row number stops at the number of rows, one past the last row. The load there empties
    // the fields instead of leaving the last row's values in them.
    void Next() override { if (m_row < m_rows.size()) ++m_row; load(); }
    // A closed dataset is at its end as well, whatever row it stands on.
    bool Eof() const override { return !m_active || m_row >= m_rows.size(); }
    // The names are fixed and cover the three ways a parameter can be written: in the DML quotes,
    // in the DDL brackets and plain. The first is also encoded, with _DS_ for the space.
    void RefreshParams() override { Params.SetNames(QStringList{QStringLiteral("\"Order_DS_Date\""), QStringLiteral("[Total]"), QStringLiteral("plain")}); }
    int Executed = 0;
    // The statement run again with other columns: new fields, maybe at the
    // places of the old ones.
    void SetFieldNames(const QStringList& names)
    {
        // This destroys the old field objects, so pointers taken from them earlier are no longer
        // valid. The row number is kept, and the load below fills the new fields from the same
        // row.
        m_fields.clear();
        for (const QString& n : names)
            m_fields.push_back(std::make_unique<TDBField>(n, ftString));
        load();
    }

private:
    void load()
    {
        // Past the last row a field gets an invalid QVariant, which reads as NULL. A row with
        // fewer values than there are fields gives the same for the rest, as QList::value returns
        // a default instead of failing.
        for (size_t i = 0; i < m_fields.size(); ++i)
            m_fields[i]->SetValue(m_row < m_rows.size() ? m_rows[m_row].value(qsizetype(i)) : QVariant());
    }
    QList<QVariantList> m_rows;
    qsizetype m_row = 0;
    bool m_active = false;
};

// A query with a target definition of its own (DML names in double quotes,
// DDL names in brackets).
class DBQueryTestQuery : public TDBParamsQuery {
public:
    // The base gets no connection; the dataset is handed over here, and stays null in tests that
    // only build SQL text.
    explicit DBQueryTestQuery(std::unique_ptr<TDBDataSet> dataSet = nullptr) : TDBParamsQuery(nullptr)
    {
        settings.DELIMITERDMLBEGIN = settings.DELIMITERDMLEND = QStringLiteral("\"");
        settings.DELIMITERDDLBEGIN = QStringLiteral("[");
        settings.DELIMITERDDLEND = QStringLiteral("]");
        DataSet = std::move(dataSet);
    }
    TBRNDatabaseSettings* GetDatabaseSettings() const override { return &settings; }
    // Mutable because the const getter above hands out a pointer through which it can be changed.
    // Tests also change it directly to switch delimiters.
    mutable TBRNDatabaseSettings settings;
};

TEST(DBQueryTest, EncodesParameterNames)
{
    // Each character that cannot stand in a parameter name becomes its own code: the space gives
    // _DS_, the parentheses _DHO_ and _DHC_. The two codes next to each other explain the double
    // underscore before DHO.
    EXPECT_EQ(TDBQuery::EncodeParamName(QStringLiteral("Order Date (1)")), QStringLiteral("Order_DS_Date_DS__DHO_1_DHC_"));
    EXPECT_EQ(TDBQuery::EncodeParamName(QStringLiteral("a-b+c")), QStringLiteral("a_DM_b_DP_c"));
    // The quotes around a column name are dropped before encoding, so they leave no code in the
    // result.
    EXPECT_EQ(TDBQuery::GetColumnParamName(TDBColumnRef{QStringLiteral("\"Unit Price\""), {}}),
              QStringLiteral("Unit_DS_Price"));
}

TEST(DBQueryTest, FieldsByDelimitedOrPlainNameAndNullText)
{
    // The first row has a NULL in Name and the second a text, so one field shows both cases.
    DBQueryTestQuery q(std::make_unique<DBQueryTestDataSet>(
        QStringList{QStringLiteral("\"Order Date\""), QStringLiteral("Name")},
        QList<QVariantList>{{QStringLiteral("2024-01-02"), QVariant()}, {QStringLiteral("x"), QStringLiteral("two")}}));
    q.Open();
    // The delimited name is tried first, then the name without quote characters.
    ASSERT_NE(q.FieldByName(QStringLiteral("Order Date")), nullptr);
    EXPECT_EQ(q.FieldByName(QStringLiteral("Order Date"))->FieldName(), QStringLiteral("\"Order Date\""));
    // The brackets are not this target's DML delimiters, but they are stripped for the plain
    // search, which ignores case.
    EXPECT_EQ(q.FieldByName(QStringLiteral("[name]"))->FieldName(), QStringLiteral("Name"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("missing")), nullptr);
    EXPECT_EQ(q.FieldTextByName(QStringLiteral("missing")), QString());
    // An absent field and a NULL both give empty text, so the text alone cannot tell them apart.
    // FieldByName can: it returns null just for the absent one.
    EXPECT_EQ(q.FieldTextByName(QStringLiteral("Name")), QString());  // NULL
    EXPECT_TRUE(q.FieldIsNull(q.FieldByName(QStringLiteral("Name"))));
    // A null field pointer counts as NULL and has an invalid value, so a lookup result can be
    // passed on unchecked to these two calls.
    EXPECT_TRUE(q.FieldIsNull(nullptr));
    EXPECT_FALSE(q.GetFieldValue(nullptr).isValid());
    q.Next();
    EXPECT_EQ(q.FieldTextByName(QStringLiteral("name")), QStringLiteral("two"));
    q.Next();
    EXPECT_TRUE(q.Eof());
    // The fields remain after the last row; only their values are gone.
    EXPECT_EQ(q.Fields().size(), 2u);

    // The delimited name wins wherever its field stands; a name with quote
    // characters of its own is looked for without them.
    DBQueryTestQuery both(std::make_unique<DBQueryTestDataSet>(
        QStringList{QStringLiteral("Name"), QStringLiteral("\"name\""), QStringLiteral("a.b")},
        QList<QVariantList>{{QStringLiteral("plain"), QStringLiteral("quoted"), QStringLiteral("dotted")}}));
    both.Open();
    // "NAME" is first tried as "name" in quotes, without regard to case. That finds the second
    // field, although the plain Name stands before it.
    EXPECT_EQ(both.FieldTextByName(QStringLiteral("NAME")), QStringLiteral("quoted"));
    EXPECT_EQ(both.FieldTextByName(QStringLiteral("`a.b`")), QStringLiteral("dotted"));
    // A dot in a field name is not taken as a separator, unlike the one in a table name given to
    // the DML builders.
    EXPECT_EQ(both.FieldTextByName(QStringLiteral("a.b")), QStringLiteral("dotted"));

    // Without a dataset the reading calls give empty answers, and Open is the one that throws.
    TDBQuery bare(nullptr);
    EXPECT_TRUE(bare.Eof());
    EXPECT_EQ(bare.FieldByName(QStringLiteral("x")), nullptr);
    EXPECT_THROW(bare.Open(), EDBError);
    EXPECT_EQ(bare.ParamCount(), 0);
    EXPECT_EQ(bare.GetDatabaseSettings(), nullptr);
    EXPECT_EQ(bare.EmptyTextPlaceholder, QStringLiteral("`~~`"));
}

// A reader's field lookup finds what FieldByName finds, row after row, and
// finds again when the fields or the target's delimiters change.
TEST(DBQueryTest, FieldLookupFollowsTheFieldsOfTheQuery)
{
    // The plain pointer is kept to change the fields later. The query owns the dataset from the
    // next line on, so the pointer is good only while q lives.
    auto* dataSet = new DBQueryTestDataSet(QStringList{QStringLiteral("\"Order Date\""), QStringLiteral("Name")},
                                           QList<QVariantList>{{QStringLiteral("d1"), QStringLiteral("n1")},
                                                               {QStringLiteral("d2"), QStringLiteral("n2")}});
    // The braces matter: with parentheses this line would declare a function that takes a
    // parameter named dataSet.
    DBQueryTestQuery q{std::unique_ptr<TDBDataSet>(dataSet)};
    q.Open();
    TDBFieldLookup fields;
    // The lambda holds fields by reference, so it sees the state left by the latest call of Use.
    const auto text = [&fields](const char* name) { return TDBQuery::FieldText(fields.Field(name)); };
    fields.Use(&q);
    EXPECT_EQ(text("Order Date"), QStringLiteral("d1"));
    EXPECT_EQ(text("NAME"), QStringLiteral("n1"));
    EXPECT_EQ(fields.Field("missing"), nullptr);
    q.Next();
    // Use is called again after every change of row, fields or delimiters, before the next field
    // is read.
    fields.Use(&q);
    EXPECT_EQ(text("Order Date"), QStringLiteral("d2"));
    EXPECT_EQ(text("NAME"), QStringLiteral("n2"));

    // Other fields of the same number: "missing" is there now, "Name" is not.
    dataSet->SetFieldNames({QStringLiteral("missing"), QStringLiteral("Order Date")});
    // The dataset still stands on its second row, so the new first field reads "d2" and the second
    // "n2". A lookup that went by the old positions or the number of fields would still answer for
    // "NAME".
    fields.Use(&q);
    EXPECT_EQ(text("missing"), QStringLiteral("d2"));
    EXPECT_EQ(text("Order Date"), QStringLiteral("n2"));
    EXPECT_EQ(fields.Field("NAME"), nullptr);

    // The delimited name is looked for with the target's delimiters.
    dataSet->SetFieldNames({QStringLiteral("[Order Date]"), QStringLiteral("Order Date")});
    // With double quotes as delimiters no field has the delimited name, so the plain one is found
    // although it stands second. Once the delimiters are brackets, the same search finds the first
    // field.
    fields.Use(&q);
    EXPECT_EQ(fields.Field("Order Date")->FieldName(), QStringLiteral("Order Date"));
    q.settings.DELIMITERDMLBEGIN = QStringLiteral("[");
    q.settings.DELIMITERDMLEND = QStringLiteral("]");
    fields.Use(&q);
    EXPECT_EQ(fields.Field("Order Date")->FieldName(), QStringLiteral("[Order Date]"));
}

TEST(DBQueryTest, BuildsDMLStatements)
{
    DBQueryTestQuery q;
    // The second member is the data type name. It is left empty, as these statements are built
    // from the names alone.
    const std::vector<TDBColumnRef> cols{{QStringLiteral("id"), {}}, {QStringLiteral("Order Date"), {}},
                                         {QStringLiteral("note"), {}}};
    // The dot splits schema and table, and each part is quoted by itself. Columns keep their real
    // names in quotes, while the parameters use the encoded ones.
    EXPECT_EQ(q.BuildInsertSQL(QStringLiteral("sales.orders"), cols),
              QStringLiteral("INSERT INTO \"sales\".\"orders\" (\"id\",\"Order Date\",\"note\") VALUES "
                             "(:id,:Order_DS_Date,:note)"));
    EXPECT_EQ(q.BuildUpdateSQL(QStringLiteral("orders"), {cols[2]}, {cols[0], cols[1]}, QStringList{}),
              QStringLiteral("UPDATE \"orders\" SET \"note\" = :note WHERE \"id\" = :id AND \"Order Date\" = :Order_DS_Date"));
    // The null key is given in lower case and still matches "Order Date". It becomes IS NULL
    // because a comparison with a NULL parameter would match no row.
    EXPECT_EQ(q.BuildUpdateSQL(QStringLiteral("orders"), {cols[2]}, {cols[1]}, QStringList{QStringLiteral("order date")}),
              QStringLiteral("UPDATE \"orders\" SET \"note\" = :note WHERE \"Order Date\" IS NULL"));
    // Delete: the key columns in the table's own order.
    EXPECT_EQ(q.BuildDeleteSQL(QStringLiteral("orders"), cols, QStringList{QStringLiteral("note"), QStringLiteral("id")},
                               QStringList{QStringLiteral("note")}),
              QStringLiteral("DELETE FROM \"orders\" WHERE \"id\" = :id AND \"note\" IS NULL"));
}

TEST(DBQueryTest, LobFieldTypeByDataTypeName)
{
    TDBQuery q(nullptr);
    // Type names match in any case. CLOB types are memos and binary types, images and XML are
    // blobs, while TEXT, VARCHAR and an empty name give ftUnknown.
    const struct { const char* type; TDBFieldType expected; } cases[] = {
        {"blob", ftBlob}, {"LONGBLOB", ftBlob}, {"bytea", ftBlob}, {"Image", ftBlob}, {"XML", ftBlob},
        {"clob", ftMemo}, {"NCLOB", ftMemo}, {"TEXT", ftUnknown}, {"VARCHAR", ftUnknown}, {"", ftUnknown}};
    for (const auto& c : cases)
        EXPECT_EQ(q.GetLobFieldType(TDBColumnRef{QStringLiteral("c"), QString::fromLatin1(c.type)}), c.expected) << c.type;
}

TEST(DBQueryTest, FindsParametersByQuotedDelimitedOrPlainName)
{
    DBQueryTestQuery q(std::make_unique<DBQueryTestDataSet>(QStringList{}, QList<QVariantList>{}));
    // Fills the parameter list directly, since no SQL text is needed for it here.
    q.DataSet->RefreshParams();
    ASSERT_EQ(q.ParamCount(), 3);
    // The name asked for is encoded before it is compared, so "Order Date" finds the parameter
    // written as Order_DS_Date in quotes.
    EXPECT_EQ(q.FindParam(QStringLiteral("Order Date"))->Name, QStringLiteral("\"Order_DS_Date\""));
    EXPECT_EQ(q.FindParam(QStringLiteral("Total"))->Name, QStringLiteral("[Total]"));
    EXPECT_EQ(q.FindParam(QStringLiteral("\"plain\""))->Name, QStringLiteral("plain"));
    EXPECT_EQ(q.FindParam(QStringLiteral("none")), nullptr);
    EXPECT_EQ(q.GetParamName(1), QStringLiteral("[Total]"));
    // Indexes start at 0, so with three parameters 5 is out of range and gives null.
    EXPECT_EQ(q.GetParam(5), nullptr);

    q.SetParamValueByName(QStringLiteral("plain"), QVariant(1.5f));
    // A float is stored as a double; 1.5 is exact in both.
    EXPECT_EQ(q.GetParamValue(q.GetParam(2)).typeId(), QMetaType::Double);
    q.SetParamValueByName(QStringLiteral("none"), 1);  // no such parameter: nothing happens
    // Clears the values but keeps the parameters, so "Total" can still be found below. ClearParams
    // at the end removes the parameters themselves.
    q.ClearParamValues();
    EXPECT_FALSE(q.GetParamValue(q.GetParam(2)).isValid());

    testsupport::TempDir dir;
    testsupport::writeBytes(dir.file(QStringLiteral("p.txt")), "text in a file");
    // Sets the type of the parameter as well as its value, which is the content of the file and
    // not its path.
    SetQueryParamFromFile(&q, QStringLiteral("Total"), dir.file(QStringLiteral("p.txt")), ftMemo);
    EXPECT_EQ(q.FindParam(QStringLiteral("Total"))->DataType, ftMemo);
    EXPECT_EQ(q.FindParam(QStringLiteral("Total"))->Value.toString(), QStringLiteral("text in a file"));
    q.ClearParams();
    EXPECT_EQ(q.ParamCount(), 0);
}

TEST(DBQueryTest, SavesFieldsToFiles)
{
    testsupport::TempDir dir;
    const QString path = dir.file(QStringLiteral("out.bin"));
    TDBQuery q(nullptr);
    TDBField blob(QStringLiteral("b"), ftBlob);
    // The length is given because the data starts with a zero byte; without it QByteArray would
    // stop there and be empty.
    blob.SetValue(QByteArray("\x00\x01\x02", 3));
    q.SaveFieldToFile(&blob, path);
    EXPECT_EQ(testsupport::readBytes(path), QByteArray("\x00\x01\x02", 3));
    TDBField text(QStringLiteral("t"), ftString);
    text.SetValue(QStringLiteral("short"));
    q.SaveFieldToFile(&text, path);  // replaces the longer file
    EXPECT_EQ(testsupport::readBytes(path), QByteArray("short"));
    // A null field writes nothing and leaves the file as it was, neither emptied nor removed.
    q.SaveFieldToFile(nullptr, path);
    EXPECT_EQ(testsupport::readBytes(path), QByteArray("short"));
    // Missing folders are not created; the failed save is reported as an EDBError.
    EXPECT_THROW(q.SaveFieldToFile(&text, dir.file(QStringLiteral("no/such/dir/x"))), EDBError);
}

// A script with a target definition of its own.
class DBScriptTestScript : public TDBScript {
public:
    explicit DBScriptTestScript(const QString& terminator) : TDBScript(nullptr) { settings.TERMINATOR = terminator; }
    TBRNDatabaseSettings* GetDatabaseSettings() const override { return &settings; }
    // Collects the text of the parsed statements in order, so that a test can compare them with
    // one list.
    QStringList sql() const
    {
        QStringList r;
        for (const auto& s : Statements)
            r << s->SQL;
        return r;
    }
    mutable TBRNDatabaseSettings settings;
};

TEST(DBScriptTest, JoinsContinuationsToTheStatementBefore)
{
    DBScriptTestScript script(QStringLiteral(";"));
    script.Script = QStringList{QStringLiteral("CREATE TABLE t (a INTEGER);"), QStringLiteral("INSERT INTO t VALUES (1);"),
                                QStringLiteral("DROP TABLE t;")};
    script.ParseStatements();
    // INSERT does not start a new statement while joining is on, so it is added to the CREATE
    // before it with a line break. The terminator between the two stays in the text, and only the
    // last one is cut off.
    EXPECT_EQ(script.sql(), (QStringList{QStringLiteral("CREATE TABLE t (a INTEGER);\r\nINSERT INTO t VALUES (1)"),
                                         QStringLiteral("DROP TABLE t")}));
    script.ClearStatements();
    script.JoinContinuations = false;
    script.ParseStatements();
    EXPECT_EQ(script.sql(), (QStringList{QStringLiteral("CREATE TABLE t (a INTEGER)"), QStringLiteral("INSERT INTO t VALUES (1)"),
                                         QStringLiteral("DROP TABLE t")}));
    // Statements are appended to those already there.
    script.ParseStatements();
    // The three statements from the parse before and the same three again.
    EXPECT_EQ(script.Statements.size(), 6u);
}

TEST(DBScriptTest, LastStatementWithoutTerminatorIsKept)
{
    // The GO terminator counts in any case but only on a line of its own, so "flamingo" is not
    // cut. An empty terminator works like a semicolon. Blank lines and the DELIMITER line give no
    // statement.
    const struct { const char* terminator; QStringList lines; QStringList expected; } cases[] = {
        {";", {"CREATE TABLE a (x INT);", "CREATE TABLE b (y INT)"}, {"CREATE TABLE a (x INT)", "CREATE TABLE b (y INT)"}},
        {";", {"DROP TABLE a"}, {"DROP TABLE a"}},
        {";", {"DROP TABLE a;", "", "  "}, {"DROP TABLE a"}},
        {"#13#10GO", {"CREATE TABLE a (x INT)", "GO", "CREATE VIEW v AS SELECT 1", "go"},
         {"CREATE TABLE a (x INT)", "CREATE VIEW v AS SELECT 1"}},
        {"#13#10GO", {"DROP TABLE a", "GO", "DROP VIEW flamingo"}, {"DROP TABLE a", "DROP VIEW flamingo"}},
        {"", {"DROP TABLE a; DROP TABLE b"}, {"DROP TABLE a", "DROP TABLE b"}},
        {";", {"DROP TABLE a;", "DELIMITER $$"}, {"DROP TABLE a"}},
        {";", {}, {}},
    };
    for (const auto& c : cases) {
        // A new script for each case, as statements left from the case before would be kept.
        DBScriptTestScript script(QString::fromLatin1(c.terminator));
        script.Script = c.lines;
        script.ParseStatements();
        EXPECT_EQ(script.sql(), c.expected) << c.lines.join(QStringLiteral(" | ")).toStdString();
    }
}

TEST(DBScriptTest, ProcedureBodyWithTerminatorsStaysOneStatement)
{
    DBScriptTestScript script(QStringLiteral(";"));
    script.Script = QStringList{
        QStringLiteral("CREATE PROCEDURE p() BEGIN"), QStringLiteral("  UPDATE t SET a = ';';"),
        QStringLiteral("  DELETE FROM t;"), QStringLiteral("END;"), QStringLiteral("alter table t add b int;")};
    script.ParseStatements();
    // Five lines give two statements: the semicolons inside the body and in the literal ';' do not
    // split it, and only the one after END is removed. The lower case "alter" starts the second.
    ASSERT_EQ(script.Statements.size(), 2u);
    EXPECT_TRUE(script.Statements[0]->SQL.startsWith(QStringLiteral("CREATE PROCEDURE p() BEGIN")));
    EXPECT_TRUE(script.Statements[0]->SQL.endsWith(QStringLiteral(";\r\nEND")));
    EXPECT_TRUE(script.Statements[0]->SQL.contains(QStringLiteral("SET a = ';'")));
    EXPECT_EQ(script.Statements[1]->SQL, QStringLiteral("alter table t add b int"));
}

TEST(DBScriptTest, ContinuationTestAndCommentRemoval)
{
    TDBScript script(nullptr);
    EXPECT_FALSE(script.IsContinuation(QStringLiteral("  create table x")));
    EXPECT_FALSE(script.IsContinuation(QStringLiteral("\r\nDrop view v")));
    // The keyword has to be a whole word: CREATEX starts with CREATE but does not begin a new
    // statement. Leading blanks, line breaks and case make no difference.
    EXPECT_TRUE(script.IsContinuation(QStringLiteral("CREATEX")));
    EXPECT_TRUE(script.IsContinuation(QStringLiteral("INSERT INTO t")));
    script.JoinContinuations = false;
    // With joining off nothing is a continuation, whatever word it starts with.
    EXPECT_FALSE(script.IsContinuation(QStringLiteral("INSERT INTO t")));

    // The first "--" is inside a string literal and has to survive, while the second starts a real
    // comment. The checks look for parts of the text, so the blanks left behind do not matter.
    script.Script = QStringList{QStringLiteral("SELECT '--no' -- comment"), QStringLiteral("/* block */ FROM t")};
    script.RemoveComments();
    EXPECT_TRUE(script.Script.join(QStringLiteral("\n")).contains(QStringLiteral("'--no'")));
    EXPECT_FALSE(script.Script.join(QStringLiteral("\n")).contains(QStringLiteral("comment")));
    EXPECT_FALSE(script.Script.join(QStringLiteral("\n")).contains(QStringLiteral("block")));
}

} // namespace
