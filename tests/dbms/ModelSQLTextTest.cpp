// The create statements the model objects give once the SQL layer started:
// tables with their constraints, indexes and triggers, table scripts with
// foreign keys and comments, columns, constraints, indexes, domains and
// sequences, all from the plain SQL target's templates.
#include "dbms/DbmsStartup.h"
#include "model/ModelSQLText.h"
#include "support/TestSupport.h"

#include "foundation/FileUtils.h"
#include "model/BRNDatabaseSettings.h"
#include "model/ModelConversion.h"
#include "model/ObjectKinds.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zDomain.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"
#include "model/zSequence.h"
#include "model/zTrigger.h"

#include <gtest/gtest.h>

#include <array>

namespace {

// Gives each test a dictionary on the "sql" target with one table, orders: id is the NOT NULL
// primary key, code has the default 0. The kind classes, the application folder and the statement
// builder are shared by the whole process, so TearDown puts each of them back.
class ModelSQLText : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Saved before InitializeDbms runs, so that TearDown can restore the classes that were
        // registered before this test.
        for (int kind = 0; kind < ObjectKindCount; ++kind)
            m_saved[size_t(kind)] = GetObjectKindClass(kind);
        // The target's definition is looked up under the application folder, so the folder is set
        // before the SQL layer starts and the target is chosen.
        SetAppFolder(testsupport::sourceDir());
        InitializeDbms();
        dd.SetDBID(QStringLiteral("sql"));

        orders = addTable(QStringLiteral("orders"));
        id = addColumn(orders, QStringLiteral("id"), QStringLiteral("INTEGER"));
        id->SetPrimaryKey(true);
        id->SetNotNull(true);
        orders->PrimaryKey->SetNameTemplate(QStringLiteral("pk_orders"));
        code = addColumn(orders, QStringLiteral("code"), QStringLiteral("INTEGER"));
        code->SetDefaultValue(QStringLiteral("0"));
    }
    void TearDown() override
    {
        // An empty builder takes the SQL layer out of the model again; a later test in the same
        // process would otherwise still get statements.
        SetModelSQLText({});
        SetAppFolder(QString());
        for (int kind = 0; kind < ObjectKindCount; ++kind)
            RegisterObjectKindClass(kind, m_saved[size_t(kind)]);
    }

    TBRNEntity* addTable(const QString& name)
    {
        // AddNew returns the general object type; the cast holds because the class asked for is
        // TBRNEntity.
        auto* table = static_cast<TBRNEntity*>(dd.AddNew(ClassOf<TBRNEntity>()));
        table->SetName(name);
        return table;
    }
    static TBRNAttribute* addColumn(TBRNEntity* table, const QString& name, const QString& type)
    {
        TBRNAttribute* column = table->AddAttribute();
        column->SetName(name);
        // The type goes in as text through the property name, not through the DataType object.
        column->SetPropertyValue(QStringLiteral("DataType"), type);
        return column;
    }
    // The index is put on orders whatever table the column belongs to, so pass only columns of
    // orders.
    TBRNIndex* addIndex(const QString& name, TBRNAttribute* column)
    {
        TBRNIndex* index = orders->AddIndex();
        index->SetNameTemplate(name);
        index->AddColumn(column);
        return index;
    }

    // One slot for each object kind, indexed by the kind number.
    std::array<TBRNNamedObjectClass, ObjectKindCount> m_saved{};
    TBRNDataDictionary dd;
    TBRNEntity* orders = nullptr;
    TBRNAttribute* id = nullptr;
    TBRNAttribute* code = nullptr;
};

TEST_F(ModelSQLText, CreateTableTextAddsConstraintsIndexesAndTriggersAndKeepsTheMarks)
{
    // A unique constraint the table statement does not write (not selected).
    TBRNConstraint* unique = orders->AddTableConstraint(ctUnique, clTable);
    // The constraint refers to its column by ID, not by pointer.
    unique->AttributeIDs.append(code->ID);
    unique->SetNameTemplate(QStringLiteral("uq_code"));
    // Added as ix_b, then IX_A, but expected the other way round: the indexes come out by name,
    // not in the order they were added.
    addIndex(QStringLiteral("ix_b"), code);
    addIndex(QStringLiteral("IX_A"), id);
    TBRNIndex* done = addIndex(QStringLiteral("ix_done"), code);
    // An index already marked as generated is left out, so ix_done appears in none of the expected
    // texts.
    done->GenerationState = gsGenerated;
    TBRNTrigger* trigger = orders->AddTrigger();
    trigger->SetName(QStringLiteral("tr_orders"));
    // The code has no terminator of its own; the expected text shows that the statement gets one.
    trigger->Code = QStringLiteral("CREATE TRIGGER tr_orders BEFORE INSERT ON orders");

    // The expected text is put together from blocks. Each block after the table brings its own
    // blank line in front, so a block can be left out without leaving a gap.
    const QString table = QStringLiteral("CREATE TABLE \"orders\"\r\n(\r\n"
                                         "  \"id\" INTEGER NOT NULL,\r\n"
                                         "  \"code\" INTEGER DEFAULT 0,\r\n"
                                         "  CONSTRAINT \"pk_orders\" PRIMARY KEY (\"id\")\r\n);");
    const QString constraints =
        QStringLiteral("\r\n\r\nALTER TABLE \"orders\" ADD CONSTRAINT \"uq_code\" UNIQUE (\"code\");");
    const QString indexes = QStringLiteral("\r\n\r\nCREATE INDEX \"IX_A\" ON \"orders\" (\"id\");"
                                           "\r\nCREATE INDEX \"ix_b\" ON \"orders\" (\"code\");");
    const QString triggers = QStringLiteral("\r\n\r\nCREATE TRIGGER tr_orders BEFORE INSERT ON orders;");

    // With true as the second argument the triggers are left out; the call further down passes
    // false and gets them.
    EXPECT_EQ(orders->GetCreateTableSQL(true, true), table + constraints + indexes);
    // The key written inside the table text is not added again, and after the
    // call every constraint and index carries the mark it had before.
    EXPECT_EQ(orders->PrimaryKey->GenerationState, gsNone);
    EXPECT_EQ(unique->GenerationState, gsNone);
    EXPECT_EQ(id->NotNullCon()->GenerationState, gsNone);
    EXPECT_EQ(code->DefaultCon()->GenerationState, gsNone);
    // Only ix_done was marked before the call, so it alone may be marked after it.
    for (int i = 0; i < orders->Indexes.Count(); ++i) {
        auto* index = static_cast<TBRNIndex*>(orders->Indexes.GetObject(i));
        EXPECT_EQ(index->GenerationState, index == done ? gsGenerated : gsNone) << index->GetName().toStdString();
    }
    // The same text again, now with the trigger.
    EXPECT_EQ(orders->GetCreateTableSQL(true, false), table + constraints + indexes + triggers);

    // A constraint already written in this run is left out; the mark stays.
    unique->GenerationState = gsGenerated;
    // The whole constraint block goes, its blank line included, because uq_code was the only
    // constraint outside the table statement.
    EXPECT_EQ(orders->GetCreateTableSQL(true, true), table + indexes);
    EXPECT_EQ(unique->GenerationState, gsGenerated);
}

TEST_F(ModelSQLText, CreateScriptAddsSelectedForeignKeysAndComments)
{
    TBRNEntity* lines = addTable(QStringLiteral("lines"));
    TBRNAttribute* order = addColumn(lines, QStringLiteral("order_id"), QStringLiteral("INTEGER"));
    // orders is the parent and lines the child, with id paired to order_id. The foreign key
    // therefore belongs to the script of lines.
    auto* relationship = static_cast<TBRNRelationship*>(dd.AddNew(ClassOf<TBRNRelationship>()));
    relationship->SetParentObjectID(orders->ID);
    relationship->SetChildObjectID(lines->ID);
    relationship->AddPair(id->ID, order->ID);
    relationship->ForeignKeyConstraint->SetNameTemplate(QStringLiteral("fk_lines"));
    const QString table = QStringLiteral("CREATE TABLE \"lines\"\r\n(\r\n  \"order_id\" INTEGER\r\n);");

    // Not selected: no foreign key; the target has no comment statements.
    lines->Comment = QStringLiteral("line items");
    EXPECT_EQ(lines->GetCreateScript(true, nullptr), table);

    relationship->ForeignKeyConstraint->Selected = true;
    const QString foreignKey = QStringLiteral("\r\n\r\nALTER TABLE \"lines\" ADD CONSTRAINT \"fk_lines\" FOREIGN KEY "
                                              "(\"order_id\") REFERENCES \"orders\" (\"id\");");
    // The key comes as a separate ALTER TABLE after the table, in contrast to the primary key,
    // which stands inside it.
    EXPECT_EQ(lines->GetCreateScript(true, nullptr), table + foreignKey);
    // GetCreateScript leaves the mark on the foreign key, whereas GetCreateTableSQL restores the
    // marks it found. The mark is taken off again because the next call is expected to write the
    // key once more.
    EXPECT_EQ(relationship->ForeignKeyConstraint->GenerationState, gsGenerated);
    relationship->ForeignKeyConstraint->GenerationState = gsNone;

    TBRNDatabaseSettings& s = *dd.DatabaseSettings;
    // With these templates set the comments come last, first the table's, then the column's. The
    // values arrive as quoted literals, so "the order's ID" becomes 'the order''s ID'.
    s.SQLAddTableComment = QStringLiteral("COMMENT ON TABLE %tablename% IS %tablecomment%%terminator%");
    s.SQLAddColumnComment = QStringLiteral("COMMENT ON COLUMN %tablename%.%columnname% IS %columncomment%%terminator%");
    order->Comment = QStringLiteral("the order's ID");
    EXPECT_EQ(lines->GetCreateScript(true, nullptr),
              table + foreignKey + QStringLiteral("\r\nCOMMENT ON TABLE \"lines\" IS 'line items';") +
                  QStringLiteral("\r\nCOMMENT ON COLUMN \"lines\".\"order_id\" IS 'the order''s ID';"));
}

TEST_F(ModelSQLText, ColumnConstraintIndexDomainAndSequenceStatements)
{
    // A column definition starts with its own line break and indent and has no comma after it; the
    // commas in the table text come from joining the columns.
    EXPECT_EQ(id->GetColumnDefinitionSQL(), QStringLiteral("\r\n  \"id\" INTEGER NOT NULL"));
    EXPECT_EQ(id->NotNullCon()->GenerationState, gsNone);
    EXPECT_EQ(code->GetColumnDefinitionSQL(), QStringLiteral("\r\n  \"code\" INTEGER DEFAULT 0"));
    EXPECT_EQ(code->DefaultCon()->GenerationState, gsNone);

    // A statement asked for by itself has the terminator but no line breaks in front; those are
    // added where statements are put together.
    EXPECT_EQ(orders->PrimaryKey->GetAddSQL(),
              QStringLiteral("ALTER TABLE \"orders\" ADD CONSTRAINT \"pk_orders\" PRIMARY KEY (\"id\");"));
    TBRNConstraint* check = orders->AddTableConstraint(ctCheck, clTable);
    // The condition is stored without brackets; the statement adds them.
    check->Value = QStringLiteral("code >= 0");
    check->SetNameTemplate(QStringLiteral("ck_code"));
    EXPECT_EQ(check->GetAddSQL(), QStringLiteral("ALTER TABLE \"orders\" ADD CONSTRAINT \"ck_code\" CHECK (code >= 0);"));

    TBRNIndex* index = addIndex(QStringLiteral("ix_code"), code);
    EXPECT_EQ(index->GetCreateSQL(), QStringLiteral("CREATE INDEX \"ix_code\" ON \"orders\" (\"code\");"));
    // Asking for the statement does not mark the index as written, so it can be asked for again.
    EXPECT_EQ(index->GenerationState, gsNone);

    auto* money = static_cast<TBRNDomain*>(dd.AddNew(ClassOf<TBRNDomain>()));
    money->SetName(QStringLiteral("money"));
    money->DataType->SetDataType(QStringLiteral("INTEGER"));
    money->SetDefault(QStringLiteral("0"));
    money->SetCheck(QStringLiteral("VALUE >= 0"));
    EXPECT_EQ(money->GetCreateSQL(),
              QStringLiteral("CREATE DOMAIN \"money\" AS INTEGER DEFAULT 0 CHECK (VALUE >= 0);"));

    auto* sequence = static_cast<TBRNSequence*>(dd.AddNew(ClassOf<TBRNSequence>()));
    sequence->SetName(QStringLiteral("seq_orders"));
    // Seed gives START WITH, Increment gives INCREMENT BY and Max, which is kept as text, gives
    // MAXVALUE.
    sequence->Seed = 100;
    sequence->Increment = 5;
    sequence->Max = QStringLiteral("9999");
    EXPECT_EQ(sequence->GetCreateSQL(),
              QStringLiteral("CREATE SEQUENCE \"seq_orders\" START WITH 100 INCREMENT BY 5 MAXVALUE 9999;"));

    // Without the SQL layer's builder the model has no statements.
    SetModelSQLText({});
    // The result is an empty text, not an error, so callers have to reckon with empty statements.
    EXPECT_EQ(sequence->GetCreateSQL(), QString());
    EXPECT_EQ(orders->GetCreateTableSQL(true, false), QString());
}

// The comparison of two models goes by the statements: a sequence whose
// statement is the same is not marked changed for a difference outside it.
TEST_F(ModelSQLText, ComparisonUsesTheSequenceStatement)
{
    auto* mine = static_cast<TBRNSequence*>(dd.AddNew(ClassOf<TBRNSequence>()));
    mine->SetName(QStringLiteral("seq"));
    TBRNDataDictionary other;
    other.SetDBID(QStringLiteral("sql"));
    // The copy keeps the ID of its source, which is why it can be found by mine->ID below.
    other.AddCopy(mine);
    auto* theirs = static_cast<TBRNSequence*>(other.FindByID(mine->ID));
    ASSERT_TRUE(theirs);
    theirs->Comment = QStringLiteral("not in the statement of this target");
    MarkChangesAgainst(dd, other);
    EXPECT_FALSE(mine->DiffChanged);

    // The flags of both sides are cleared, so that a flag set below can only come from the second
    // comparison.
    ResetDiffFlags(dd);
    ResetDiffFlags(other);
    // INCREMENT BY is part of the statement, so this difference counts and marks the sequence in
    // both models.
    theirs->Increment = 2;
    MarkChangesAgainst(dd, other);
    EXPECT_TRUE(mine->DiffChanged && theirs->DiffChanged);
}

} // namespace
