// CREATE TABLE texts and data type texts read straight into a data
// dictionary: what each clause becomes, the log lines, quoted texts that hold
// separators and keywords, and texts that are broken or no CREATE TABLE.
#include "import/core/BRNSQLParser.h"

#include "dbms/ColumnDefinitionParser.h"
#include "dbms/DBConnection.h"
#include "dbms/DbmsStartup.h"
#include "foundation/FileUtils.h"
#include "model/DictionaryObjectClasses.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zDomain.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"
#include "support/TestSupport.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

// Reads CREATE TABLE texts and type texts with TBRNSQLParser, without script files, and checks the
// model objects and log lines they leave. Parser replaces the fixture's dictionary and parser by a
// new pair, and Table reads one statement with such a pair. Tests that need several statements in
// one dictionary call Parser once and go on with the reference it returns. Column and
// Relationships look into the result. Whatever came from an earlier pair must not be used after
// the next call of Parser or Table.
class SQLParserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The type definitions are found below this folder, so it is set before the start-up.
        SetAppFolder(testsupport::appDir());
        InitializeDbms();
    }

    // A parser over a fresh dictionary of the target.
    TBRNSQLParser& Parser(const char* dbid)
    {
        // The previous dictionary ends here and the previous parser two lines below. A reference
        // kept from an earlier call is dangling afterwards.
        dd = std::make_unique<TBRNDataDictionary>();
        dd->SetDBID(QString::fromLatin1(dbid));
        parser = std::make_unique<TBRNSQLParser>();
        // The parser gets a plain pointer; the fixture stays the owner of the dictionary.
        parser->DataDictionary = dd.get();
        return *parser;
    }
    // Starts from an empty dictionary on each call, so tables read earlier cannot serve as parents
    // of a foreign key. The result is null when the text is no CREATE TABLE statement or has no
    // table name.
    TBRNEntity* Table(const char* dbid, const QString& text)
    {
        return Parser(dbid).ParseCreateTableText(text);
    }
    // Accepts a null entity and answers null, so that a missing table shows up as a missing
    // column. Names are given without quotes, as the model stores them.
    static TBRNAttribute* Column(TBRNEntity* entity, const char* name)
    {
        return entity ? entity->FindAttributeByName(QString::fromLatin1(name)) : nullptr;
    }
    // Reads the current dictionary, the one of the last Parser or Table call. The tests rely on
    // the list following the order in which the clauses were read.
    QList<TBRNRelationship*> Relationships() const
    {
        QList<TBRNNamedObject*> list;
        dd->GetRelationships(list);
        QList<TBRNRelationship*> result;
        for (TBRNNamedObject* o : list)
            result.append(static_cast<TBRNRelationship*>(o));
        return result;
    }

    // Declared before the parser, so it is destroyed after it: the parser points to this
    // dictionary.
    std::unique_ptr<TBRNDataDictionary> dd;
    std::unique_ptr<TBRNSQLParser> parser;
};

TEST_F(SQLParserTest, TableWithSchemaKeyAutonumberAndDefault)
{
    TBRNEntity* t = Table("sqlite", QStringLiteral(
        "CREATE TABLE main.t (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL DEFAULT '')"));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->Name, QStringLiteral("t"));
    EXPECT_EQ(t->SchemaName, QStringLiteral("main"));
    TBRNAttribute* id = Column(t, "id");
    ASSERT_TRUE(id);
    EXPECT_TRUE(id->IsPrimaryKey());
    EXPECT_EQ(id->DataType->ListName, QStringLiteral("INTEGER"));
    EXPECT_TRUE(id->DataType->AutoNumber);
    // AUTOINCREMENT names no start value and no step, which leaves a seed of 0 and an increment of
    // 1.
    EXPECT_EQ(id->DataType->Seed, 0);
    EXPECT_EQ(id->DataType->Increment, 1);
    TBRNAttribute* name = Column(t, "name");
    ASSERT_TRUE(name);
    EXPECT_TRUE(name->IsNotNull());
    EXPECT_FALSE(name->IsPrimaryKey());
    // The default is kept as SQL text with its quotes. An empty string literal therefore differs
    // from a column without a default, whose text is empty.
    EXPECT_EQ(name->GetDefaultValue(), QStringLiteral("''"));
    // The whole list is compared, so a clean statement logs this one line. The prefix carries the
    // schema, the quoted name does not.
    EXPECT_EQ(parser->Messages, QStringList{QStringLiteral("main.t : Adding table \"t\".")});
}

TEST_F(SQLParserTest, DataTypeTexts)
{
    // Holds the text to read and the values expected in the type. A length is text because it can
    // be a word like max, and "0" stands for none given. Items are the quoted values joined by
    // commas without blanks: enum('a,b', 'c)') gives 'a,b','c)', with the comma and the bracket
    // inside the quotes untouched.
    struct Case {
        const char* DBID;
        const char* Text;
        const char* Type;
        const char* Length;
        int Precision;
        const char* Items;
        bool Unsigned;
        bool ZeroFill;
    };
    // clang-format off
    const Case cases[] = {
        {"mysql8", "decimal(10,2) unsigned zerofill", "DECIMAL", "10", 2, "", true, true},
        {"mysql8", "enum('a','b')", "ENUM", "0", 0, "'a','b'", false, false},
        {"mysql8", "enum('a,b', 'c)')", "ENUM", "0", 0, "'a,b','c)'", false, false},
        {"mysql8", "set('x','y')", "SET", "0", 0, "'x','y'", false, false},
        {"postgresql15", "double precision", "DOUBLE PRECISION", "0", 0, "", false, false},
        {"postgresql15", "character varying(40)", "VARCHAR", "40", 0, "", false, false},
        {"postgresql15", "numeric(10, 2)", "NUMERIC", "10", 2, "", false, false},
        // Up to four words, the length after the first one or after the last.
        {"postgresql15", "timestamp(3) with time zone", "TIMESTAMPTZ", "3", 0, "", false, false},
        {"postgresql15", "timestamp with time zone", "TIMESTAMPTZ", "0", 0, "", false, false},
        {"postgresql15", "time(6) without time zone", "TIME", "6", 0, "", false, false},
        {"postgresql15", "bit varying(5)", "VARBIT", "5", 0, "", false, false},
        {"postgresql15", "\"varchar\"(12)", "VARCHAR", "12", 0, "", false, false},
        {"mssqlserver2022", "varchar(max)", "VARCHAR", "max", 0, "", false, false},
        // A target without DOUBLE PRECISION reads DOUBLE and leaves the next word.
        {"msaccess2007", "double precision", "DOUBLE", "0", 0, "", false, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        TBRNSQLParser& p = Parser(c.DBID);
        // ParseColumnDefinitionText fills an existing column, so a table and a column are made by
        // hand first.
        auto* entity = static_cast<TBRNEntity*>(dd->AddNewNamed(ClassOf<TBRNEntity>(), QStringLiteral("t")));
        TBRNAttribute* a = entity->AddAttribute(true);
        p.ParseColumnDefinitionText(a, QString::fromLatin1(c.Text));
        TBRNDataType* type = a->DataType.get();
        // The expected name goes through the target's own type list. If the list knows it as a
        // name or a synonym, the list's spelling is what the parser must deliver; with a negative
        // index the name from the table above is used as it is.
        const int known = dd->DataTypes->IndexOfNameOrSynonym(QString::fromLatin1(c.Type));
        QString expected = QString::fromLatin1(c.Type);
        if (known >= 0) {
            TDefRec def;
            dd->DataTypes->GetDefinitionAt(known, def);
            expected = def.ListName;
        }
        EXPECT_EQ(type->ListName, expected);
        EXPECT_EQ(type->Length, QString::fromLatin1(c.Length));
        EXPECT_EQ(type->Precision, c.Precision);
        EXPECT_EQ(type->Items(), QString::fromLatin1(c.Items));
        EXPECT_EQ(type->Unsigned, c.Unsigned);
        EXPECT_EQ(type->ZeroFill, c.ZeroFill);
        // None of these texts may log anything, not even the one whose second word is left unread.
        EXPECT_TRUE(p.Messages.isEmpty()) << p.Messages.join(u'\n').toStdString();
    }
}

TEST_F(SQLParserTest, ArraysIdentityCharacterSetAndComputedColumns)
{
    // The brackets of an array may follow the type name, a blank or the length. For
    // numeric(8,2)[][] the precision 2 and both dimensions must survive side by side.
    TBRNEntity* t = Table("postgresql15", QStringLiteral(
        "CREATE TABLE t (a integer[], b int [10], c varchar(20)[], d numeric(8,2)[][])"));
    ASSERT_TRUE(t);
    EXPECT_EQ(Column(t, "a")->DataType->ArrayOptions(), QStringLiteral("[]"));
    EXPECT_EQ(Column(t, "b")->DataType->ArrayOptions(), QStringLiteral("[10]"));
    EXPECT_EQ(Column(t, "c")->DataType->ArrayOptions(), QStringLiteral("[]"));
    EXPECT_EQ(Column(t, "c")->DataType->Length, QStringLiteral("20"));
    EXPECT_EQ(Column(t, "d")->DataType->ArrayOptions(), QStringLiteral("[][]"));
    EXPECT_EQ(Column(t, "d")->DataType->Precision, 2);

    // The call replaces the dictionary, so t is assigned anew before it is used again.
    t = Table("mssqlserver2022", QStringLiteral(
        "CREATE TABLE t (id int IDENTITY(5, 10) NOT NULL, total AS (price * qty), x xml(CONTENT s.coll))"));
    ASSERT_TRUE(t);
    TBRNDataType* id = Column(t, "id")->DataType.get();
    EXPECT_TRUE(id->AutoNumber);
    // IDENTITY(5, 10) gives the start value first and the step second.
    EXPECT_EQ(id->Seed, 5);
    EXPECT_EQ(id->Increment, 10);
    EXPECT_TRUE(Column(t, "id")->IsNotNull());
    // A computed column names no type. It gets the type COMPUTEDFIELD, and its formula is stored
    // with the outer brackets.
    EXPECT_EQ(Column(t, "total")->DataType->ListName, QStringLiteral("COMPUTEDFIELD"));
    EXPECT_EQ(Column(t, "total")->DataType->Expression(), QStringLiteral("(price * qty)"));
    // What stands in the brackets of xml is no length; it is stored as expression, here without
    // the brackets.
    EXPECT_EQ(Column(t, "x")->DataType->Expression(), QStringLiteral("CONTENT s.coll"));

    t = Table("mysql8", QStringLiteral(
        "CREATE TABLE t (n varchar(10) CHARACTER SET latin1 COLLATE latin1_bin COMMENT 'the ''n''',"
        " u timestamp DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP) ENGINE=InnoDB COMMENT='tab'"));
    ASSERT_TRUE(t);
    TBRNAttribute* n = Column(t, "n");
    EXPECT_EQ(n->DataType->CharacterSet(), QStringLiteral("latin1"));
    EXPECT_EQ(n->Collation, QStringLiteral("latin1_bin"));
    // The outer quotes are dropped, and each doubled quote inside the comment is stored as a
    // backslash and a quote.
    EXPECT_EQ(n->Comment, QStringLiteral("the \\'n\\'"));
    TBRNAttribute* u = Column(t, "u");
    EXPECT_EQ(u->GetDefaultValue(), QStringLiteral("CURRENT_TIMESTAMP"));
    // The default has to end before ON UPDATE, which is no part of the value and goes to the
    // column's options.
    EXPECT_EQ(u->Options, QStringLiteral("ON UPDATE CURRENT_TIMESTAMP"));
    // COMMENT is taken out of the table options and stored as the table's comment without quotes;
    // the rest stays as written.
    EXPECT_EQ(t->TableOptions, QStringLiteral("ENGINE=InnoDB"));
    EXPECT_EQ(t->Comment, QStringLiteral("tab"));
}

TEST_F(SQLParserTest, DomainTypedColumnIsBasedOnTheDomain)
{
    TBRNSQLParser& p = Parser("postgresql15");
    // The domain must exist before the statement is read, because the type name is looked up among
    // the domains while the column is parsed.
    auto* domain = static_cast<TBRNDomain*>(dd->AddNewNamed(ClassOf<TBRNDomain>(), QStringLiteral("money_t")));
    TBRNEntity* t = p.ParseCreateTableText(QStringLiteral("CREATE TABLE t (a public.money_t(10), b integer)"));
    ASSERT_TRUE(t);
    // The column refers to the domain by ID. The schema in public.money_t does not stand in the
    // way of the match.
    EXPECT_EQ(Column(t, "a")->DomainID, domain->ID);
    // A length written after a domain name is not taken over, since the type belongs to the
    // domain.
    EXPECT_NE(Column(t, "a")->DataType->Length, QStringLiteral("10"));
    EXPECT_TRUE(Column(t, "b")->DomainID.isEmpty());

    // A domain's own definition: type, length, default and check.
    TBRNSQLParser second;
    // Works on the same dictionary as the first parser, as the domain lives there.
    second.DataDictionary = dd.get();
    QStringList tokens;
    // The text is cut into tokens once, and the three calls below go over the same list, each for
    // its own clause.
    second.PrepareTokens(QStringLiteral("varchar(8) DEFAULT 'x' CHECK (VALUE <> '')"), tokens);
    // Null is passed for the column: with a domain given, type, default and check are written to
    // the domain.
    second.ParseColumnDefinition(FirstTokenIndex(tokens), nullptr, tokens, domain);
    second.ParseDefault(0, nullptr, tokens, domain);
    second.ParseCheck(nullptr, nullptr, tokens, domain);
    EXPECT_EQ(domain->DataType->ListName, QStringLiteral("VARCHAR"));
    EXPECT_EQ(domain->DataType->Length, QStringLiteral("8"));
    EXPECT_EQ(domain->GetDefault(), QStringLiteral("'x'"));
    // The word CHECK and the outer brackets are gone, while the default above keeps its quotes.
    EXPECT_EQ(domain->GetCheck(), QStringLiteral("VALUE <> ''"));
}

TEST_F(SQLParserTest, KeysUniqueChecksAndIndexes)
{
    TBRNEntity* t = Table("mysql8", QStringLiteral(
        "CREATE TABLE `s`.`t` (a int, b int CONSTRAINT ck_b CHECK (b > 0), c int UNIQUE,"
        " CONSTRAINT pk_t PRIMARY KEY (a, b), CONSTRAINT uq_bc UNIQUE (b, c), CHECK ((a < b)),"
        " INDEX ix_c (c DESC), UNIQUE KEY ux_b (b))"));
    ASSERT_TRUE(t);
    // A PRIMARY KEY clause at the end of the table marks the columns it names, although they were
    // read before it.
    EXPECT_TRUE(Column(t, "a")->IsPrimaryKey());
    EXPECT_TRUE(Column(t, "b")->IsPrimaryKey());
    EXPECT_FALSE(Column(t, "c")->IsPrimaryKey());
    EXPECT_EQ(t->PrimaryKey->NameTemplate, QStringLiteral("pk_t"));
    // A check written with a column is stored at that column together with its name. It does not
    // appear among the table constraints below.
    EXPECT_EQ(Column(t, "b")->GetCheckExpression(), QStringLiteral("b > 0"));
    EXPECT_EQ(Column(t, "b")->CheckCon()->NameTemplate, QStringLiteral("ck_b"));
    // Each table constraint is written as type:name:value:number of columns. So 2:::1 is the
    // unnamed UNIQUE on column c, 2:uq_bc::2 the named one over b and c, and 1::a < b:0 the check,
    // stripped of both pairs of brackets and without columns.
    QStringList constraints;
    for (int i = 0; i < t->TableConstraints.Count(); ++i) {
        TBRNConstraint* c = t->GetTableConstraint(i);
        constraints << QStringLiteral("%1:%2:%3:%4")
                           .arg(c->ConstraintType)
                           .arg(c->NameTemplate, c->Value)
                           .arg(c->GetAttributeIDs().count());
    }
    EXPECT_EQ(constraints, (QStringList{QStringLiteral("2:::1"), QStringLiteral("2:uq_bc::2"),
                                        QStringLiteral("1::a < b:0")}));
    // UNIQUE KEY ux_b counts as an index of type UNIQUE and not as a table constraint, which makes
    // two indexes and leaves three constraints above.
    ASSERT_EQ(t->Indexes.Count(), 2);
    EXPECT_EQ(t->GetIndex(0)->NameTemplate, QStringLiteral("ix_c"));
    // The direction is cut from the column name, so the index still finds its single column c.
    EXPECT_EQ(t->GetIndex(0)->SortOption, QStringLiteral("DESC"));
    EXPECT_EQ(t->GetIndex(0)->ColumnCount(), 1);
    EXPECT_EQ(t->GetIndex(1)->IndexType, QStringLiteral("UNIQUE"));
    EXPECT_TRUE(parser->Messages.contains(QStringLiteral("Index \"ix_c\" successfully imported.")));

    // The switches turn handlers off.
    TBRNSQLParser& p = Parser("mysql8");
    // The switches belong to the parser and must be set before the statement is read. Parser has
    // just made a new one, so the settings of the part above do not carry over.
    p.Options.SetValue(QStringLiteral("RevEngUniqueConstraints"), QStringLiteral("0"));
    p.Options.SetValue(QStringLiteral("RevEngCheckConstraints"), QStringLiteral("0"));
    p.Options.SetValue(QStringLiteral("RevEngIndexes"), QStringLiteral("0"));
    t = p.ParseCreateTableText(QStringLiteral("CREATE TABLE t (a int UNIQUE CHECK (a > 1), INDEX i (a))"));
    ASSERT_TRUE(t);
    // The clauses are skipped, but the table and its column a are still read.
    EXPECT_EQ(t->TableConstraints.Count(), 0);
    EXPECT_EQ(t->Indexes.Count(), 0);
    EXPECT_TRUE(Column(t, "a")->GetCheckExpression().isEmpty());
}

TEST_F(SQLParserTest, Relationships)
{
    TBRNSQLParser& p = Parser("postgresql15");
    // The statements share one parser, because the dictionary must still hold p and q when c
    // refers to them. Table would start with an empty one.
    p.ParseCreateTableText(QStringLiteral("CREATE TABLE p (x int, y int, PRIMARY KEY (x, y))"));
    p.ParseCreateTableText(QStringLiteral("CREATE TABLE q (k int PRIMARY KEY)"));
    // Without columns the parent's key is paired; column and table clauses.
    TBRNEntity* c = p.ParseCreateTableText(QStringLiteral(
        "CREATE TABLE c (a int, b int, k int REFERENCES q ON DELETE CASCADE,"
        " CONSTRAINT fk_p FOREIGN KEY (a, b) REFERENCES p ON UPDATE SET NULL ON DELETE SET DEFAULT,"
        " FOREIGN KEY (a) REFERENCES missing_table (x))"));
    ASSERT_TRUE(c);
    QList<TBRNRelationship*> relationships = Relationships();
    // Three clauses give two relationships; the one to missing_table waits for its parent.
    ASSERT_EQ(relationships.size(), 2);
    TBRNRelationship* toQ = relationships.at(0);
    EXPECT_EQ(toQ->GetParentEntity()->Name, QStringLiteral("q"));
    EXPECT_EQ(toQ->DeleteRule, raCascade);
    // A rule that is not written stays at raNone for this target.
    EXPECT_EQ(toQ->UpdateRule, raNone);
    // REFERENCES q names no column, so k is paired with the primary key of q.
    ASSERT_EQ(toQ->PairCount(), 1);
    TBRNRelationship* toP = relationships.at(1);
    EXPECT_EQ(toP->NameTemplate, QStringLiteral("fk_p"));
    // The rules are written with ON UPDATE first and must still land in the right fields.
    EXPECT_EQ(toP->UpdateRule, raSetNull);
    EXPECT_EQ(toP->DeleteRule, raSetDefault);
    // The child columns a and b are paired with the key columns x and y of p.
    ASSERT_EQ(toP->PairCount(), 2);
    // The clause to a missing table is set aside silently.
    ASSERT_EQ(p.PendingRelationships.size(), 1);
    EXPECT_EQ(p.PendingRelationships.at(0).ChildName, QStringLiteral("c"));
    // One line for each of the three tables; neither the relationships made nor the waiting clause
    // add to them.
    EXPECT_EQ(p.Messages.size(), 3);
    // Read again once the table exists; still missing, it is logged.
    p.ParseCreateTableText(QStringLiteral("CREATE TABLE \"missing_table\" (x int)"));
    // Returns how many waiting clauses became relationships. The quoted name of the new table must
    // match the unquoted one in the clause.
    EXPECT_EQ(p.ResolvePendingRelationships(), 1);
    EXPECT_EQ(Relationships().size(), 3);
    // An entry made by hand for a parent that never comes. The tokens have to look like the
    // parser's own, with the blank as a token of its own.
    p.PendingRelationships.append({QStringLiteral("c"), c, nullptr,
                                   {QStringLiteral("REFERENCES"), QStringLiteral(" "), QStringLiteral("gone")}, {}});
    // Nothing is resolved, and this time the clause is logged. The quotes after "relationship" are
    // empty because the entry carries no constraint name.
    EXPECT_EQ(p.ResolvePendingRelationships(), 0);
    EXPECT_EQ(p.Messages.last(),
              QStringLiteral("Error : c : Invalid relationship \"\". Parent entity (\"gone\") not found."));

    // MySQL starts the rules as Restrict.
    TBRNSQLParser& m = Parser("mysql8");
    m.ParseCreateTableText(QStringLiteral("CREATE TABLE p (x int PRIMARY KEY)"));
    m.ParseCreateTableText(QStringLiteral("CREATE TABLE c (x int, FOREIGN KEY (x) REFERENCES p (x))"));
    // Parser has made a new dictionary, so the relationships of the PostgreSQL part are not
    // counted here.
    ASSERT_EQ(Relationships().size(), 1);
    EXPECT_EQ(Relationships().at(0)->DeleteRule, raRestrict);
    EXPECT_EQ(Relationships().at(0)->UpdateRule, raRestrict);
}

TEST_F(SQLParserTest, LogLines)
{
    // Line is the last message after the text was read. Texts with several statements are cut at
    // the semicolons, the earlier ones preparing the parent table.
    struct Case {
        const char* DBID;
        const char* Text;
        const char* Line;
    };
    // clang-format off
    const Case cases[] = {
        {"postgresql15", "CREATE TABLE t (a decimal(10,x))",
         "Error : t : Precision expected but no valid value found for data type \"DECIMAL\"."},
        {"postgresql15", "CREATE TABLE t (a int, CONSTRAINT pk PRIMARY KEY)",
         "Error : t : Primary Key columns not found for Primary Key constraint \"pk\"."},
        {"postgresql15", "CREATE TABLE t (a int, CONSTRAINT u1 UNIQUE)",
         "Error : t : Invalid UNIQUE table constraint (\"u1\"). Constraint contains no columns."},
        {"postgresql15", "CREATE TABLE p (x int PRIMARY KEY); CREATE TABLE t (a int, b int,"
                         " CONSTRAINT f FOREIGN KEY (a, b) REFERENCES p (x))",
         "Error : t : Invalid relationship \"f\" between \"p\" and \"t\". Number of parent columns and child "
         "columns differ."},
        {"mysql8", "CREATE TABLE t (a int, INDEX ix ())", "Error : t : Index columns for index \"ix\" not found."},
        {"mysql8", "CREATE TABLE t (a int, KEY ix (a))", "Index \"ix\" successfully imported."},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        TBRNSQLParser& p = Parser(c.DBID);
        // A plain split is enough because none of the texts has a semicolon inside quotes. Going
        // through one parser keeps p in the dictionary when t refers to it.
        for (const QString& statement : QString::fromLatin1(c.Text).split(u';'))
            p.ParseCreateTableText(statement);
        // Earlier lines, such as the one for the added table, are passed over.
        EXPECT_EQ(p.Messages.last(), QString::fromLatin1(c.Line));
    }
    // The log event sees level, text and object first.
    TBRNSQLParser& p = Parser("sqlite");
    QStringList seen;
    // The handler gets the bare text without the "Error : t :" prefix of the message list. The
    // object may be null, as for a line that belongs to no table. Both handlers capture locals, so
    // the parser must not call them after the test body has ended.
    p.OnLog = [&](TBRNSQLParser*, int level, const QString& text, TBRNNamedObject* object) {
        seen << QStringLiteral("%1 %2 %3").arg(level).arg(text, object ? object->Name : QString());
    };
    int added = 0;
    p.OnObjectAdded = [&](TBRNNamedObject*) { ++added; };
    p.ParseCreateTableText(QStringLiteral("CREATE TABLE t (a int, CONSTRAINT pk PRIMARY KEY)"));
    // Level 4 marks the plain notice and level 3 the error. Each entry ends with the name of the
    // object concerned, here the table t both times.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("4 Adding table \"t\". t"),
                                 QStringLiteral("3 Primary Key columns not found for Primary Key constraint \"pk\". t")}));
    // One object was added, the table; its column is not reported, and neither is the key that
    // failed.
    EXPECT_EQ(added, 1);
    // A line holding a line break is followed by an empty one.
    p.Log(3, QStringLiteral("two\r\nlines"));
    EXPECT_EQ(p.Messages.mid(p.Messages.size() - 2), (QStringList{QStringLiteral("Error : two\r\nlines"), QString()}));
}

// Separators, brackets and keywords inside quoted names and defaults stay
// inside; names are cut at dots outside quotes; NOT NULL across blanks; a
// default ends at the next column clause.
TEST_F(SQLParserTest, QuotedTextsQualifiedNamesAndDefaultEnds)
{
    // The column list mixes real comments with text that looks like one. The -- inside the default
    // of the second column is part of the string; the -- after DEFAULT 5 runs to the line break,
    // after which ", h int" is read as the fourth column.
    TBRNEntity* t = Table("postgresql15", QStringLiteral(
        "CREATE TABLE \"s.x\".\"t (1), y\" (\"c,d\" varchar(10) DEFAULT 'a,b)' NOT\r\n   NULL,"
        " \"e\"\"f\" text DEFAULT 'NOT NULL PRIMARY KEY -- no comment' CHECK (\"e\"\"f\" <> ')'),"
        " g int /* NOT NULL */ DEFAULT 5 -- PRIMARY KEY\r\n , h int)"));
    ASSERT_TRUE(t);
    // The dot inside the quotes belongs to the schema name. The cut is made at the dot between the
    // two quoted names.
    EXPECT_EQ(t->SchemaName, QStringLiteral("s.x"));
    EXPECT_EQ(t->Name, QStringLiteral("t (1), y"));
    ASSERT_EQ(t->AttributeCount(), 4);
    TBRNAttribute* cd = Column(t, "c,d");
    ASSERT_TRUE(cd);
    EXPECT_EQ(cd->GetDefaultValue(), QStringLiteral("'a,b)'"));
    EXPECT_TRUE(cd->IsNotNull());
    // The doubled quote in the name is stored as a single one, so the lookup uses e"f. The check
    // expression below keeps it doubled, being SQL text.
    TBRNAttribute* ef = Column(t, "e\"f");
    ASSERT_TRUE(ef);
    EXPECT_EQ(ef->GetDefaultValue(), QStringLiteral("'NOT NULL PRIMARY KEY -- no comment'"));
    EXPECT_FALSE(ef->IsNotNull());
    EXPECT_FALSE(ef->IsPrimaryKey());
    EXPECT_EQ(ef->GetCheckExpression(), QStringLiteral("\"e\"\"f\" <> ')'"));
    TBRNAttribute* g = Column(t, "g");
    // The words in the two comments after g must have no effect on the column, and the default
    // must not take them in.
    EXPECT_FALSE(g->IsNotNull());
    EXPECT_FALSE(g->IsPrimaryKey());
    EXPECT_EQ(g->GetDefaultValue(), QStringLiteral("5"));

    // Default is the text expected after cutting, empty when there is none. Brackets go only when
    // one pair encloses the whole value: ((1 + 2)) becomes 1 + 2, but (1) + (2) stays. A primary
    // key counts as not null, while the words NOT NULL inside a check do not.
    struct Case {
        const char* Column;
        const char* Default;
        bool NotNull;
    };
    // clang-format off
    const Case ends[] = {
        {"a int DEFAULT 0 NOT NULL", "0", true},
        {"a int DEFAULT NULL", "NULL", false},
        {"a int DEFAULT 0 NULL", "0", false},
        {"a int DEFAULT ((1 + 2)) PRIMARY KEY", "1 + 2", true},
        {"a int DEFAULT (1) + (2) UNIQUE", "(1) + (2)", false},
        {"a int DEFAULT 1 CHECK (a > 0)", "1", false},
        {"a int DEFAULT 1 REFERENCES p (x)", "1", false},
        {"a int DEFAULT 1 GENERATED ALWAYS AS IDENTITY", "1", false},
        {"a int DEFAULT 1 AUTO_INCREMENT", "1", false},
        {"a int DEFAULT 1 IDENTITY", "1", false},
        {"a timestamp DEFAULT now() ON UPDATE now()", "now()", false},
        {"a int DEFAULT coalesce(NULL, 1) COLLATE x", "coalesce(NULL, 1)", false},
        {"a int CHECK (a IS NOT NULL)", "", false},
    };
    // clang-format on
    for (const Case& c : ends) {
        SCOPED_TRACE(c.Column);
        // The clauses are read in a table of their own for each case, so p need not exist: a
        // reference to it just stays pending.
        t = Table("mysql8", QStringLiteral("CREATE TABLE t (%1)").arg(QString::fromLatin1(c.Column)));
        ASSERT_TRUE(t);
        EXPECT_EQ(Column(t, "a")->GetDefaultValue(), QString::fromLatin1(c.Default));
        EXPECT_EQ(Column(t, "a")->IsNotNull(), c.NotNull);
    }
}

// Broken texts and texts that are no CREATE TABLE: a logged line or a table
// with what could be read, never a crash.
TEST_F(SQLParserTest, BadInput)
{
    // Table tells whether an entity must come back in spite of the errors. The texts without one
    // are those that are no CREATE TABLE or lack a table name.
    struct Case {
        const char* Text;
        bool Table;
        const char* Line;  // the last message, when not null
    };
    // clang-format off
    const Case cases[] = {
        {"", false, "Error : The text is no CREATE TABLE statement."},
        {"SELECT * FROM t", false, "Error : The text is no CREATE TABLE statement."},
        {"CREATE INDEX i ON t (a)", false, "Error : The text is no CREATE TABLE statement."},
        {"CREATE VIEW v (a) AS SELECT 1 FROM \"TABLE\"", false, "Error : The text is no CREATE TABLE statement."},
        {"CREATE TABLE", false, "Error : Table name not found in CREATE TABLE statement."},
        {"CREATE TABLE (a int)", false, "Error : Table name not found in CREATE TABLE statement."},
        {"CREATE TABLE t (a int, b varchar(10", true, "Error : t : The column list of table \"t\" is not closed."},
        {"CREATE TABLE t (a int CHECK (a > 0", true, nullptr},
        {"CREATE TABLE t (a int DEFAULT 'unclosed", true, nullptr},
        {"CREATE TABLE t (\"a int, b int)", true, nullptr},
        {"CREATE TABLE t (a enum('x', ", true, nullptr},
        {"CREATE TABLE t (a int REFERENCES", true, nullptr},
        {"CREATE TABLE t (a int, FOREIGN KEY REFERENCES p ()", true, nullptr},
        {"CREATE TABLE t (a decimal(, ), b int IDENTITY(, ), c int [ )", true, nullptr},
        {"CREATE TABLE t ((((((((((", true, nullptr},
        {"CREATE TABLE t ))))) ((a int)", true, nullptr},
        {"CREATE TABLE t (a int DEFAULT %s0% %s99%, b int)", true, nullptr},
        {"CREATE TABLE t AS SELECT 1", true, nullptr},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        TBRNEntity* t = Table("mysql8", QString::fromLatin1(c.Text));
        EXPECT_EQ(t != nullptr, c.Table);
        // Asked for an index outside the list, value returns an empty string. An empty message
        // list thus fails the comparison instead of crashing.
        if (c.Line)
            EXPECT_EQ(parser->Messages.value(parser->Messages.size() - 1), QString::fromLatin1(c.Line));
    }
    // Marks like %s0% are ordinary input. The text must not disturb the splitting into columns,
    // and inside quotes it must come back unchanged.
    EXPECT_EQ(Table("mysql8", QStringLiteral("CREATE TABLE t (a int DEFAULT %s0%, b int)"))->AttributeCount(), 2);
    EXPECT_EQ(Column(Table("mysql8", QStringLiteral("CREATE TABLE t (a int DEFAULT '%s0%')")), "a")->GetDefaultValue(),
              QStringLiteral("'%s0%'"));

    // Random bytes and every cut of a full statement.
    const QString full = QStringLiteral(
        "CREATE TABLE IF NOT EXISTS `db`.`t` (`id` int(11) NOT NULL AUTO_INCREMENT, `n` enum('a','b') DEFAULT 'a',"
        " `p` decimal(10,2) unsigned DEFAULT '0.00', PRIMARY KEY (`id`), UNIQUE KEY `u` (`n`),"
        " CONSTRAINT `f` FOREIGN KEY (`id`) REFERENCES `t` (`id`) ON DELETE CASCADE,"
        " CHECK (`p` > 0)) ENGINE=InnoDB COMMENT='x'");
    // The loop takes in both ends, the empty text and the full statement. No result is compared;
    // the test is that each call returns.
    for (qsizetype cut = 0; cut <= full.size(); ++cut)
        Table("mysql8", full.left(cut));
    // A fixed seed gives the same 200 texts on each run, so a failure can be repeated.
    QRandomGenerator random(60);
    for (int round = 0; round < 200; ++round) {
        // Lengths run from 0 to 199. The array starts uninitialized and is filled completely by
        // the loop below.
        QByteArray bytes(int(random.bounded(200)), Qt::Uninitialized);
        for (char& b : bytes)
            b = char(random.bounded(256));
        // Latin-1 turns each byte into one character, so no value is lost in decoding. Behind a
        // valid opening the noise reaches the reading of columns; the next line sends it in bare,
        // to the check of the statement itself.
        Table("postgresql15", QStringLiteral("CREATE TABLE t (") + QString::fromLatin1(bytes));
        Table("sqlite", QString::fromLatin1(bytes));
    }
}

// TDBConnection reads type texts through the registered parser; the texts a
// catalogue writes read as the connection's own reader reads them.
TEST_F(SQLParserTest, ConnectionHook)
{
    // Type texts as the PostgreSQL and Oracle catalogues write them. No expected type is listed,
    // because the connection's own reader supplies it.
    struct Case {
        const char* DBID;
        const char* Text;
    };
    // clang-format off
    const Case cases[] = {
        {"postgresql15", "integer"}, {"postgresql15", "bigint"}, {"postgresql15", "character varying(40)"},
        {"postgresql15", "character varying"}, {"postgresql15", "character(1)"}, {"postgresql15", "numeric(10,2)"},
        {"postgresql15", "numeric"}, {"postgresql15", "double precision"}, {"postgresql15", "real"},
        {"postgresql15", "timestamp without time zone"}, {"postgresql15", "timestamp(3) without time zone"},
        {"postgresql15", "timestamp with time zone"}, {"postgresql15", "timestamp(6) with time zone"},
        {"postgresql15", "time(3) with time zone"}, {"postgresql15", "time without time zone"},
        {"postgresql15", "bit varying(5)"}, {"postgresql15", "bit(3)"}, {"postgresql15", "boolean"},
        {"postgresql15", "text"}, {"postgresql15", "jsonb"}, {"postgresql15", "uuid"}, {"postgresql15", "bytea"},
        {"postgresql15", "interval"}, {"postgresql15", "int4range"}, {"postgresql15", "smallint"},
        {"postgresql15", "date"}, {"postgresql15", "inet"}, {"postgresql15", "xml"},
        {"oracle12", "NUMBER(10,2)"}, {"oracle12", "VARCHAR2(40)"}, {"oracle12", "DATE"},
        {"oracle12", "TIMESTAMP(6)"}, {"oracle12", "CLOB"}, {"oracle12", "NUMBER"},
    };
    // clang-format on
    TDBConnection connection;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        TBRNDataDictionary dictionary;
        // A target whose definition file is not installed is left out, since it has no type list
        // to read against.
        if (!QFile::exists(testsupport::appDir() + QStringLiteral("/definitions/") + QString::fromLatin1(c.DBID) +
                           QStringLiteral(".def")))
            continue;
        dictionary.SetDBID(QString::fromLatin1(c.DBID));
        auto* entity = static_cast<TBRNEntity*>(dictionary.AddNewNamed(ClassOf<TBRNEntity>(), QStringLiteral("t")));
        // Two columns of the same table take the two results, so both are read against the same
        // dictionary and type list.
        TBRNAttribute* own = entity->AddAttribute(true);
        TBRNAttribute* parsed = entity->AddAttribute(true);
        // With an empty hook the connection falls back on its own reader. The hook is shared and
        // not part of the connection, so it is set before each reading and emptied after the
        // second.
        SetColumnDefinitionParser({});
        connection.ParseColumnDefinition(own, QString::fromLatin1(c.Text));
        RegisterSQLParser();
        connection.ParseColumnDefinition(parsed, QString::fromLatin1(c.Text));
        SetColumnDefinitionParser({});
        // Comparing the written form covers what a type stores in its element at once, not just
        // name and length.
        EXPECT_EQ(parsed->DataType->WriteElement(), own->DataType->WriteElement());
    }
    // A text read again for the same type list gives the same type; one that
    // logs is read anew each time.
    TBRNDataDictionary pg;
    pg.SetDBID(QStringLiteral("postgresql15"));
    auto* table = static_cast<TBRNEntity*>(pg.AddNewNamed(ClassOf<TBRNEntity>(), QStringLiteral("t")));
    // One cache is handed to six readers. The readers are new each time, so their message lists
    // show what a single text has logged.
    TBRNSQLTypeCache cache;
    QStringList elements;
    for (const char* text : {"numeric(10,2)", "numeric(10,2)", "timestamp(3) with time zone",
                             "timestamp(3) with time zone", "numeric(10,x)", "numeric(10,x)"}) {
        TBRNAttribute* column = table->AddAttribute(true);
        TBRNSQLParser reader;
        // The cache is passed by pointer and outlives the reader. The calls above that leave it
        // out do without one.
        reader.ParseColumnDefinitionText(column, QString::fromLatin1(text), &cache);
        elements << column->DataType->WriteElement();
        // The letter x occurs in numeric(10,x) alone, which marks the text that must log. It has
        // to log the second time too, so its result may not come silently from the cache.
        EXPECT_EQ(reader.Messages.size(), QByteArray(text).contains('x') ? 1 : 0) << text;
    }
    // Six readings of three different texts leave two entries, as the text that logs is not
    // stored.
    EXPECT_EQ(cache.Parts.size(), 2);
    // The elements come in pairs of first and repeated reading, so 0 and 1, 2 and 3, 4 and 5 must
    // agree. The last comparison rules out a cache that returns one type for any text.
    EXPECT_EQ(elements.at(0), elements.at(1));
    EXPECT_EQ(elements.at(2), elements.at(3));
    EXPECT_EQ(elements.at(4), elements.at(5));
    EXPECT_NE(elements.at(0), elements.at(2));

    // Registered, a text the connection's reader cannot take reads as SQL.
    TBRNDataDictionary dictionary;
    dictionary.SetDBID(QStringLiteral("mysql8"));
    auto* entity = static_cast<TBRNEntity*>(dictionary.AddNewNamed(ClassOf<TBRNEntity>(), QStringLiteral("t")));
    TBRNAttribute* a = entity->AddAttribute(true);
    // The loop above left the hook empty, so it has to be set again for this part.
    RegisterSQLParser();
    connection.ParseColumnDefinition(a, QStringLiteral("enum('x,y','z')"));
    // Emptied again so that the hook does not stay set for code that runs after this test.
    SetColumnDefinitionParser({});
    EXPECT_EQ(a->DataType->Items(), QStringLiteral("'x,y','z'"));
}
