/*
 * Tests how constraints and indexes of a table produce their texts, repair themselves, and survive
 * saving, reading and copying. The tests start from a table named T, add columns, then change
 * settings on target() before asking for a result, because texts and checks follow the target's
 * settings at the moment of the call. Check reports problems through the collect handler, which
 * fills messages with a code and a text. That list grows from call to call, so a test that checks
 * twice clears it in between.
 */
#include "TableTestFixture.h"

#include "foundation/BRNException.h"
#include "model/ModelPersistence.h"

class ConstraintTest : public TableModelTest {
protected:
    TBRNEntity* table = nullptr;
    void SetUp() override
    {
        // The base fixture is set up first, because addTable belongs to it and the table goes into
        // the model used by the test.
        TableModelTest::SetUp();
        table = addTable("T");
    }
};

namespace {

using IndexTest = ConstraintTest;

} // namespace

TEST_F(ConstraintTest, ColumnCheckBecomesTargetText)
{
    TBRNAttribute* qty = addColumns(table, {"qty"}).first();
    struct Case {
        QString quote;
        QString ddlDelimiter;
        QString value;
        QString expected;
    };
    // VALUE stands for the column and is replaced in any case, but only as a whole word outside
    // quotes: MYVALUE and VALUE_X stay. Quoted text keeps its content and gets the target's QUOTE
    // around it, so 'VALUE' becomes "VALUE" in the first case. In 'a''VALUE' the doubled quote
    // does not end the literal, so the word after it is still protected.
    const Case cases[] = {
        {"\"", "\"", "VALUE > 0 AND VALUE<>'VALUE'", "qty > 0 AND qty<>\"VALUE\""},
        {"'", "[", "value between 1 and 9", "qty between 1 and 9"},
        {"'", "[", "MYVALUE > 0", "MYVALUE > 0"},
        {"'", "[", "VALUE_X > 0 OR \"VALUE\" = 1", "VALUE_X > 0 OR 'VALUE' = 1"},
        {"'", "[", "VALUE in ('a''VALUE', 'b')", "qty in ('a''VALUE', 'b')"},
        // Double quotes delimit identifiers on this target: they stay.
        {"'", "\"", "\"VALUE\" > 0 AND VALUE < 'x'", "\"VALUE\" > 0 AND qty < 'x'"},
    };
    for (const Case& c : cases) {
        target().QUOTE = c.quote;
        target().DELIMITERDDLBEGIN = c.ddlDelimiter;
        qty->SetCheckExpression(c.value);
        EXPECT_EQ(qty->CheckCon()->GetTargetExpression(), c.expected) << c.value.toStdString();
    }
}

TEST_F(ConstraintTest, TableCheckKeepsQuotedIdentifiers)
{
    addColumns(table, {"Price"});
    TBRNConstraint* check = table->AddTableConstraint(ctCheck, clTable);
    check->Value = "(\"Price\">0)";
    target().QUOTE = "'";
    // The DDL delimiter decides what double quotes mean. While it is a double quote, "Price" is an
    // identifier and stays; once it is a backtick, the same text counts as a string and gets the
    // target's QUOTE.
    target().DELIMITERDDLBEGIN = "\"";
    EXPECT_EQ(check->GetTargetExpression(), "(\"Price\">0)");
    target().DELIMITERDDLBEGIN = "`";
    EXPECT_EQ(check->GetTargetExpression(), "('Price'>0)");
}

TEST_F(ConstraintTest, DefaultLiterals)
{
    struct Case {
        QString type;
        QString value;
        QString expected;
    };
    target().QUOTE = "'";
    // Square brackets mark an expression: they are removed and the inside is written bare,
    // whatever the type. Otherwise the type decides on quotes: BIT takes 1 bare but quotes true,
    // BOOLEAN leaves true bare, and a VARCHAR value that already has its quotes gets no second
    // pair.
    const Case cases[] = {
        {"INTEGER", "[CURRENT_TIMESTAMP]", "CURRENT_TIMESTAMP"},
        {"BLOB", "[CURRENT_TIMESTAMP]", "CURRENT_TIMESTAMP"},
        {"BIT", "true", "'true'"},
        {"BIT", "1", "1"},
        {"INTEGER", "42", "42"},
        {"VARCHAR", "abc", "'abc'"},
        {"VARCHAR", "'abc'", "'abc'"},
        {"BOOLEAN", "true", "true"},
    };
    for (const Case& c : cases) {
        // The current column count goes into the name, so each case gets a column of its own and
        // no default carries over from the case before.
        TBRNAttribute* a = addColumns(table, {"c" + QString::number(table->AttributeCount())}, c.type).first();
        a->SetDefaultValue(c.value);
        EXPECT_EQ(a->DefaultCon()->GetTargetExpression(), c.expected) << c.type.toStdString() << " "
                                                                    << c.value.toStdString();
    }
}

TEST_F(ConstraintTest, ColumnsNamedInATableCheck)
{
    // Names are searched for as plain pieces of the text, ignoring case. "pric" is therefore found
    // inside PRICE, and "ID" inside PAID below. The column with the empty name must be passed
    // over, since an empty string occurs in every text.
    auto cols = addColumns(table, {"price", "pric", "ID", ""});
    TBRNConstraint* check = table->AddTableConstraint(ctCheck, clTable);
    QStringList ids;
    EXPECT_TRUE(check->GetColumnIDsFromExpression("PRICE > 0", ids));
    EXPECT_EQ(ids, QStringList({cols[0]->ID, cols[1]->ID}));
    // The list is replaced on each call, not added to: the two IDs found before are gone
    // afterwards, and a search without a hit leaves it empty.
    EXPECT_TRUE(check->GetColumnIDsFromExpression("PAID > 0", ids));
    EXPECT_EQ(ids, QStringList({cols[2]->ID}));
    EXPECT_FALSE(check->GetColumnIDsFromExpression("x > 0", ids));
    EXPECT_TRUE(ids.isEmpty());
    // A column's own check does not search at all. It returns false and leaves the list as it was,
    // where a table check without a hit empties it.
    ids = QStringList({"untouched"});
    EXPECT_FALSE(cols[0]->CheckCon()->GetColumnIDsFromExpression("price > 0", ids));
    EXPECT_EQ(ids, QStringList({"untouched"}));
}

TEST_F(ConstraintTest, InUseRules)
{
    TBRNAttribute* a = addColumns(table, {"a"}).first();
    struct Case {
        TBRNConstraint* constraint;
        QString value;
        bool inUse;
    };
    // A not-null constraint is in use only with the value "1", so "0" counts like an empty value.
    // Default and check constraints are in use as soon as their value is not empty.
    const Case cases[] = {
        {a->NotNullCon(), "1", true},  {a->NotNullCon(), "0", false}, {a->NotNullCon(), "", false},
        {a->DefaultCon(), "x", true},  {a->DefaultCon(), "", false},  {a->CheckCon(), "a>0", true},
        {a->CheckCon(), "", false},
    };
    for (const Case& c : cases) {
        c.constraint->Value = c.value;
        EXPECT_EQ(c.constraint->IsInUse(), c.inUse) << c.constraint->ID.toStdString() << "=" << c.value.toStdString();
    }
    // Check and unique constraints at table level are in use from the start, even without columns
    // or text, which is why their gaps are reported by Check. The primary key is not in use while
    // it has no columns.
    EXPECT_TRUE(table->AddTableConstraint(ctCheck, clTable)->IsInUse());
    EXPECT_TRUE(table->AddTableConstraint(ctUnique, clTable)->IsInUse());
    EXPECT_FALSE(table->PrimaryKey->IsInUse());
    // A not-null constraint that is not in use is neither checked nor gathered.
    a->NotNullCon()->Value = "0";
    a->NotNullCon()->ConstraintOptions = "keep";
    // With this setting off, a check that ran would empty the options, as happens to the primary
    // key in TableConstraintChecks. That "keep" survives shows that Check left the constraint
    // alone.
    target().enablenotnullconstraintoptions = false;
    a->NotNullCon()->Check(0, collect);
    EXPECT_EQ(a->NotNullCon()->ConstraintOptions, "keep");
    EXPECT_FALSE(table->GetAllConstraints().Contains(a->NotNullCon()));
}

TEST_F(ConstraintTest, TableConstraintChecks)
{
    TBRNConstraint* unique = table->AddTableConstraint(ctUnique, clTable);
    TBRNConstraint* check = table->AddTableConstraint(ctCheck, clTable);
    unique->Check(0, collect);
    check->Check(0, collect);
    EXPECT_EQ(messages, QStringList({"3 Unique constraint not linked to an attribute.",
                                     "3 Check constraint not linked to an attribute.",
                                     "3 Check constraint has no check."}));
    // Without a handler there is nobody to collect the message, so the same problem is raised as
    // an exception.
    EXPECT_THROW(unique->Check(0), EBRNException);
    // Options and clustering the target does not take are emptied silently.
    TBRNAttribute* a = addColumns(table, {"a"}).first();
    // The column makes the primary key one that is in use, so that the check below has something
    // to work on.
    a->SetPrimaryKey(true);
    table->PrimaryKey->PKClustering = "sideways";
    table->PrimaryKey->ConstraintOptions = "opt";
    target().enablepkconstraintoptions = false;
    messages.clear();
    table->PrimaryKey->Check(0, collect);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(table->PrimaryKey->PKClustering.isEmpty());
    EXPECT_TRUE(table->PrimaryKey->ConstraintOptions.isEmpty());
}

TEST_F(ConstraintTest, UnnamedKindsAreNotNamed)
{
    auto cols = addColumns(table, {"a", "b"});
    cols[0]->SetPrimaryKey(true);
    // Both constraints get the same name on purpose. While unique constraints are unnamed on the
    // target, GetName gives an empty string and no clash may be reported.
    table->PrimaryKey->SetNameTemplate("dup");
    TBRNConstraint* unique = table->AddTableConstraint(ctUnique, clTable);
    unique->SetNameTemplate("dup");
    unique->AttributeIDs.AddAttribute(cols[1]);
    target().enableuniqueconstraintnames = false;
    EXPECT_EQ(unique->GetName(), QString());
    table->Check(0, collect);
    EXPECT_FALSE(messages.join('|').contains("not unique")) << messages.join('|').toStdString();
    // The setting only hides the name. The template is still stored, so the name is back as soon
    // as the target allows it.
    target().enableuniqueconstraintnames = true;
    EXPECT_EQ(unique->GetName(), "dup");
}

TEST_F(ConstraintTest, TextsAndProperties)
{
    auto cols = addColumns(table, {"a", "b"});
    cols[0]->SetPrimaryKey(true);
    cols[1]->SetPrimaryKey(true);
    cols[1]->SetDefaultValue("7");
    TBRNConstraint* pk = table->PrimaryKey.get();
    EXPECT_EQ(pk->GetDefinitionText(), "PRIMARY KEY (a, b)");
    EXPECT_EQ(pk->GetSummaryText(), "PRIMARY KEY (a, b)");
    EXPECT_EQ(pk->GetQuotedColumnList(), "\"a\", \"b\"");
    // For a column constraint the definition leaves the column out and the summary names it:
    // "DEFAULT 7" against "b DEFAULT 7". For the primary key both texts are the same, as the
    // definition already lists its columns.
    EXPECT_EQ(cols[1]->DefaultCon()->GetDefinitionText(), "DEFAULT 7");
    EXPECT_EQ(cols[1]->DefaultCon()->GetSummaryText(), "b DEFAULT 7");
    EXPECT_EQ(cols[1]->NotNullCon()->GetSummaryText(), "NOT NULL (b)");
    EXPECT_EQ(pk->GetPropertyValue("Type"), "Primary Key");
    EXPECT_EQ(pk->GetPropertyValue("Level"), "Table Constraint");
    EXPECT_EQ(pk->GetPropertyValue("entity"), table->GetUnquotedQualifiedName());
    EXPECT_EQ(pk->GetPropertyAccess("Type"), 1);
    EXPECT_EQ(pk->GetPropertyAccess("ObjectName"), 1);
    EXPECT_EQ(pk->GetAddConstraintTemplate(), target().SQLAddPKConstraint);
    TBRNConstraint* def = cols[1]->DefaultCon();
    def->SetPropertyValue("DefaultConstraintValue", "8");
    def->SetPropertyValue("DefaultConstraintNameTemplate", "DF_%x%");
    EXPECT_EQ(def->GetPropertyValue("DefaultConstraintValue"), "8");
    EXPECT_EQ(def->GetPropertyValue("DefaultConstraintNameTemplate"), "DF_%x%");
    // Properties of another type are neither read nor written.
    def->SetPropertyValue("CheckConstraintValue", "nope");
    EXPECT_EQ(def->Value, "8");
    EXPECT_EQ(def->GetPropertyValue("CheckConstraintValue"), QString());
    // The type is set by its display text in any case, and this turns the default constraint into
    // a not-null one. A text that names no type is ignored, so the next assignment leaves
    // ctNotNull in place.
    def->SetPropertyValue("Type", "not null");
    EXPECT_EQ(def->ConstraintType, ctNotNull);
    def->SetPropertyValue("Type", "nonsense");
    EXPECT_EQ(def->ConstraintType, ctNotNull);
    QStringList row;
    pk->GetColumnTexts(row);
    EXPECT_EQ(row, QStringList({pk->ID, "Primary Key", pk->GetName(), "PRIMARY KEY (a, b)"}));
    EXPECT_EQ(cols[0]->NotNullCon()->GetDisplayName(), "T.a." + cols[0]->NotNullCon()->GetName());
}

TEST_F(ConstraintTest, CounterpartsInAnotherModel)
{
    auto cols = addColumns(table, {"a"});
    cols[0]->SetPrimaryKey(true);
    TBRNConstraint* unique = table->AddTableConstraint(ctUnique, clTable);
    // The unique constraint covers the same column as the primary key, so the lookup has to tell
    // the two apart by more than their columns.
    unique->AttributeIDs.AddAttribute(cols[0]);
    TBRNDataDictionary other;
    // Saving and loading gives a second model with objects of its own. The pointer comparisons
    // below therefore prove that the counterpart found belongs to the copy and not to the model
    // asked about.
    other.LoadFromText(dd.SaveToText());
    QList<TBRNNamedObject*> entities;
    other.GetEntities(entities);
    auto* copy = static_cast<TBRNEntity*>(entities.first());
    TBRNConstraintsList& theirs = copy->GetAllConstraints();
    EXPECT_EQ(theirs.FindCounterpart(table->PrimaryKey.get()), copy->PrimaryKey.get());
    EXPECT_EQ(theirs.FindCounterpart(cols[0]->NotNullCon()), copy->GetAttribute(0)->NotNullCon());
    EXPECT_EQ(theirs.FindCounterpart(unique), copy->GetTableConstraint(0));
    // This table is added after the copy was made, so the other model knows nothing of it. Its key
    // on a column also named "a" must not be taken for T's key.
    TBRNEntity* stranger = addTable("S");
    addColumns(stranger, {"a"}).first()->SetPrimaryKey(true);
    EXPECT_EQ(theirs.FindCounterpart(stranger->PrimaryKey.get()), nullptr);
}

TEST_F(IndexTest, ColumnListsAndRemoval)
{
    auto cols = addColumns(table, {"a", "b"});
    cols[1]->SetID("Col-B"); // an ID with letters, so that its lower-case form differs
    TBRNIndex* index = table->AddIndex();
    EXPECT_EQ(index->GetColumnList("[", "]"), QString());
    // The sort option follows the closing delimiter, giving "[a] DESC", and a column without one
    // gets no trailing text.
    index->AddColumn(cols[0])->SortOption = "DESC";
    index->AddColumn(cols[1]);
    EXPECT_EQ(index->GetColumnList("[", "]"), "[a] DESC, [b]");
    EXPECT_EQ(index->GetPropertyValue("IndexColumns"), "a DESC, b");
    EXPECT_EQ(index->IndexOfAttribute(cols[1]->ID), 1);
    // Attribute IDs are compared with their case, unlike names in many other places, so the
    // lower-case form is not found.
    EXPECT_EQ(index->IndexOfAttribute(cols[1]->ID.toLower()), -1);
    EXPECT_EQ(index->GetDisplayName(), "T." + index->GetName());
    // A column without an attribute is an expression column: the text takes the place of the
    // attribute's name.
    TBRNIndexColumn* expression = index->AddColumn(nullptr, "upper(b)");
    EXPECT_TRUE(index->HasExpressionColumn());
    EXPECT_EQ(expression->GetName(), "upper(b)");
    EXPECT_EQ(expression->GetPropertyAccess("indexcolumn"), 0);
    EXPECT_EQ(index->GetColumn(0)->GetPropertyAccess("indexcolumn"), 1);
    index->DeleteColumn(expression);
    EXPECT_FALSE(index->HasExpressionColumn());
}

TEST_F(IndexTest, CheckRepairs)
{
    auto cols = addColumns(table, {"a"});
    TBRNIndex* index = table->AddIndex();
    index->SetNameTemplate("IX_T");
    // The messages name g(a) before f(a): the columns are gone through from the last to the first,
    // so that deleting one does not shift those still to come. With both gone, the index is also
    // reported as having no columns.
    index->AddColumn(nullptr, "f(a)");
    index->AddColumn(nullptr, "g(a)");
    target().enableindexexpressions = false;
    index->Check(0, collect);
    EXPECT_EQ(messages,
              QStringList({"3 Index expressions (\"g(a)\") not supported. Index expression column will be deleted.",
                           "3 Index expressions (\"f(a)\") not supported. Index expression column will be deleted.",
                           "3 Index has no columns defined."}));
    messages.clear();
    index->AddColumn(cols[0]);
    index->GetColumn(0)->AttributeID = "gone";
    index->AddColumn(cols[0]);
    // Both options are set to the target's first code, but only the unknown index type is
    // reported. The sort option is repaired without a message.
    index->SortOption = "SIDEWAYS";
    index->IndexType = "HASHED";
    index->Check(0, collect);
    EXPECT_EQ(messages, QStringList({"3 Unknown attribute with id \"gone\" used in index. Attribute removed from index.",
                                     "3 Unknown index type in index."}));
    EXPECT_EQ(index->ColumnCount(), 1);
    EXPECT_EQ(index->SortOption, target().idxordercodes.first());
    EXPECT_EQ(index->IndexType, target().idxtypecodes.first());
}

TEST_F(IndexTest, ReadingRepairsChoicesAndMovesSortToColumns)
{
    auto cols = addColumns(table, {"a", "b"});
    TBRNIndex* index = table->AddIndex();
    index->SetNameTemplate("IX");
    index->AddColumn(cols[0]);
    index->AddColumn(cols[1])->SortOption = "DESC";
    index->SortOption = "ASC";
    index->IndexType = "nonsense";
    index->RelationshipID = "R1";
    const QString text = index->WriteProperties();
    // These column order codes are set after the text was written, so the move of the sort option
    // happens on reading. The index's ASC goes to the first column, which has none, while the
    // second keeps its own DESC.
    target().idxcolumnordercodesText = ";ASC;DESC";
    target().idxcolumnordercodes = QStringList({"", "ASC", "DESC"});
    TBRNIndex* read = table->AddIndex();
    read->ReadProperties(text);
    EXPECT_EQ(read->SortOption, QString());
    EXPECT_EQ(read->GetColumn(0)->SortOption, "ASC");
    EXPECT_EQ(read->GetColumn(1)->SortOption, "DESC");
    EXPECT_EQ(read->IndexType, target().idxtypecodes.first());
    EXPECT_EQ(read->RelationshipID, "R1");
    EXPECT_EQ(read->KeyKind, ikUserDefined);
    // A column that cannot be read is left out; the rest loads.
    TBRNIndex* broken = table->AddIndex();
    // DESC occurs on the second column alone, so only that one gets a position that is no number
    // and is dropped. The text is copied first because replace changes the string it is called on.
    broken->ReadProperties(QString(text).replace("<COLSORTOPT>DESC</COLSORTOPT>",
                                                 "<COLSORTOPT>DESC</COLSORTOPT><POSNR>x</POSNR>"));
    EXPECT_EQ(broken->ColumnCount(), 1);
    // Absent elements: RELID "0", AUTOIDXTYPE 0.
    TBRNIndex* bare = table->AddIndex();
    bare->ReadProperties("\r\n<NAME>IX_old</NAME>\r\n<ID>I1</ID>");
    EXPECT_EQ(bare->RelationshipID, "0");
    EXPECT_EQ(bare->NameTemplate, "IX_old");
    EXPECT_EQ(bare->ColumnCount(), 0);
}

TEST_F(IndexTest, AssignCopiesColumnsButNoRelationship)
{
    auto cols = addColumns(table, {"a"});
    TBRNIndex* index = table->AddIndex();
    index->AddColumn(cols[0])->SortOption = "DESC";
    index->KeyKind = ikForeignKey;
    index->RelationshipID = "R1";
    index->AutoIndexType = 3;
    // The copy is built directly and not through AddIndex. Its columns must be new ones whose
    // Owner is the copy, or they would still point to the source index.
    TBRNIndex copy(table);
    copy.Assign(index);
    EXPECT_EQ(copy.GetColumnList("", ""), "a DESC");
    EXPECT_EQ(copy.GetColumn(0)->Owner, &copy);
    EXPECT_EQ(copy.KeyKind, ikForeignKey);
    EXPECT_TRUE(copy.RelationshipID.isEmpty());
    EXPECT_EQ(copy.AutoIndexType, 0);
}

TEST_F(IndexTest, OptionAccessAndNewIndexDefaults)
{
    target().idxcasecodes.clear();
    // The choices must be in place before AddIndex, because a new index takes the first of them as
    // its clustering at that moment.
    target().idxclustering = QStringList({"CLUSTERED", "NONCLUSTERED"});
    TBRNIndex* index = table->AddIndex();
    EXPECT_EQ(index->Clustering, "CLUSTERED");
    EXPECT_EQ(index->GetPropertyAccess("CaseProp"), 2);
    EXPECT_EQ(index->GetPropertyAccess("Clustering"), 0);
    EXPECT_EQ(index->GetPropertyAccess("IndexName"), 1);
    index->SetNameTemplate("IX_A");
    TBRNIndex* other = table->AddIndex();
    // Names are compared without case, so "ix_a" clashes with IX_A of the other index on the
    // table. Validation only raises and is kept apart from setting the name.
    EXPECT_THROW(other->ValidatePropertyValue("ObjectName", "ix_a"), EBRNException);
    EXPECT_NO_THROW(other->ValidatePropertyValue("ObjectName", "IX_B"));
}
