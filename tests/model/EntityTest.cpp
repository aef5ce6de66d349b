/*
 * Tests how a TBRNEntity keeps its columns, primary key, indexes, triggers and constraints
 * consistent with each other, and how all of it survives being written and read. A test builds
 * tables with addTable and addColumns, changes them through their methods and compares names, IDs,
 * messages or the written text. The parts refer to columns by ID, and the key and column
 * constraints derive their own IDs from their owner, so many tests watch what happens to IDs. The
 * settings behind target() decide what Check repairs and what the SQL text looks like; they must
 * be set before the call they are to affect.
 */
#include "TableTestFixture.h"

#include "foundation/BRNException.h"
#include "foundation/TaggedText.h"
#include "model/ModelPersistence.h"

class EntityTest : public TableModelTest {};

// The key object exists from the start, so callers need no null test. As long as it has no columns
// it is not written, has no name to show and counts as missing in Check.
TEST_F(EntityTest, NewTableHasAnEmptyKeyWrittenNowhere)
{
    TBRNEntity* table = addTable("T");
    EXPECT_EQ(table->PrimaryKey->ID, table->ID + "-PK");
    EXPECT_EQ(table->PrimaryKey->ConstraintType, ctPrimaryKey);
    EXPECT_EQ(table->PrimaryKey->Level, clTable);
    EXPECT_EQ(table->GetPropertyValue("PKConstraintName"), QString());
    EXPECT_FALSE(table->WriteProperties().contains("<PKCON>"));
    table->SetName("T");
    addColumns(table, {"a"});
    table->Check(0, collect);
    EXPECT_TRUE(messages.contains("2 Entity has no primary key.")) << messages.join('|').toStdString();
}

TEST_F(EntityTest, KeyFollowsColumnOrder)
{
    TBRNEntity* table = addTable("T");
    auto cols = addColumns(table, {"A", "B", "C"});
    // C joins the key before A, yet the key reads A, C: it is ordered by the columns' positions,
    // not by when they were added.
    cols[2]->SetPrimaryKey(true);
    cols[0]->SetPrimaryKey(true);
    EXPECT_EQ(keyNames(table), QStringList({"A", "C"}));
    // With A and C in the key, B stands between them, so the key columns do not form the front of
    // the table.
    EXPECT_TRUE(table->IsPrimaryKeyInFront() == false);
    // Turns A, B, C into C, A, B. The key is then sorted to match, and since its two columns now
    // lead the table, it counts as in front.
    table->Attributes.Move(2, 0);
    table->SortPrimaryKey();
    EXPECT_EQ(keyNames(table), QStringList({"C", "A"}));
    EXPECT_TRUE(table->IsPrimaryKeyInFront());
    // The target makes key columns required; taking them out leaves them so.
    EXPECT_TRUE(cols[0]->IsNotNull());
    cols[0]->SetPrimaryKey(false);
    EXPECT_TRUE(cols[0]->IsNotNull());
    EXPECT_EQ(keyNames(table), QStringList({"C"}));
    EXPECT_EQ(table->GetPropertyValue("PKAttributes"), QString("C"));
    EXPECT_EQ(table->GetPropertyAccess("PKAttributes"), 1);
}

TEST_F(EntityTest, KeyChangeRecordOnlyWhileTracking)
{
    TBRNEntity* table = addTable("T");
    auto cols = addColumns(table, {"A", "B"});
    cols[0]->SetPrimaryKey(true);
    // The change to A just above came before tracking was switched on and must leave no trace.
    EXPECT_TRUE(table->KeyChangeRecord.isEmpty());
    table->SetKeyChangeTracking(true);
    cols[1]->SetPrimaryKey(true);
    cols[1]->SetPrimaryKey(false);
    cols[0]->SetPrimaryKey(false);
    // B is changed twice but appears once, at the place of its first change; A follows.
    EXPECT_EQ(table->KeyChangeRecord, QList<TBRNNamedObject*>({cols[1], cols[0]}));
    // A column that leaves the table leaves the record.
    table->Attributes.Delete(cols[1]);
    EXPECT_EQ(table->KeyChangeRecord, QList<TBRNNamedObject*>({cols[0]}));
}

TEST_F(EntityTest, DeletingAColumnCleansKeyIndexesAndConstraints)
{
    TBRNEntity* table = addTable("T");
    auto cols = addColumns(table, {"A", "B"});
    cols[0]->SetPrimaryKey(true);
    // This constraint covers nothing but column A and disappears with it, so the pointer must not
    // be used after the delete. The other one keeps B and stays.
    TBRNConstraint* alone = table->AddTableConstraint(ctUnique, clTable);
    alone->AttributeIDs.AddAttribute(cols[0]);
    TBRNConstraint* both = table->AddTableConstraint(ctUnique, clTable);
    both->AttributeIDs.AddAttribute(cols[0]);
    both->AttributeIDs.AddAttribute(cols[1]);
    TBRNIndex* index = table->AddIndex();
    // The index names A twice, in the order A, B, A, to show how many of its entries one deleted
    // column takes along.
    index->AddColumn(cols[0]);
    index->AddColumn(cols[1]);
    index->AddColumn(cols[0]);
    QList<TBRNNamedObject*> removed;
    // Only the number of collected pointers is looked at later, because the column behind the
    // pointer has been deleted by then.
    table->OnAttributeRemoved = [&removed](TBRNNamedObject* child) { removed.append(child); };

    table->Attributes.Delete(cols[0]);

    EXPECT_EQ(removed.size(), 1);
    EXPECT_TRUE(table->PrimaryKey->AttributeIDs.isEmpty());
    ASSERT_EQ(table->TableConstraints.Count(), 1);
    EXPECT_EQ(table->GetTableConstraint(0), both);
    EXPECT_EQ(QStringList(both->AttributeIDs), QStringList({cols[1]->ID}));
    // Only the index's last column for the deleted column goes.
    QStringList ids;
    index->GetAttributeIDs(ids);
    EXPECT_EQ(ids.size(), 2);
    EXPECT_EQ(ids.at(1), cols[1]->ID);
}

TEST_F(EntityTest, SortAttributesByKeysScores)
{
    struct Case {
        QStringList columns;
        QString keys;      // columns in the key
        QString required;  // columns not null
        QString mode;
        QStringList expected;
        bool changed;
    };
    // In the first row the key column B moves to the front, the required C follows and A comes
    // last. The result is false when nothing moves: in the third row the key already leads, and in
    // the last one the mode X names no criterion, so key column B stays second.
    const Case cases[] = {
        {{"A", "B", "C"}, "B", "C", "PR", {"B", "C", "A"}, true},
        // A (17) stays before D (16): scores are not absolute.
        {{"A", "B", "C", "D", "E"}, "D", "A", "PR", {"A", "D", "B", "C", "E"}, true},
        {{"A", "B"}, "A", "", "P", {"A", "B"}, false},
        {{"A", "B"}, "B", "", "X", {"A", "B"}, false},
    };
    for (const Case& c : cases) {
        TBRNEntity* table = addTable("T" + c.columns.join(""));
        // A target that leaves key columns nullable keeps the two criteria apart.
        target().pkalwaysnotnull = false;
        auto cols = addColumns(table, c.columns);
        for (TBRNAttribute* col : cols) {
            // The lists of names are plain strings searched for a part, which works only because
            // each column name is a single letter.
            if (c.keys.contains(col->GetName()))
                col->SetPrimaryKey(true);
            if (c.required.contains(col->GetName()))
                col->SetNotNull(true);
        }
        EXPECT_EQ(table->SortAttributesByKeys(c.mode), c.changed) << c.mode.toStdString();
        EXPECT_EQ(names(table->Attributes), c.expected) << c.columns.join(",").toStdString();
    }
}

TEST_F(EntityTest, DmlSkeletons)
{
    TBRNEntity* table = addTable("T");
    addColumns(table, {"a", "b"});
    // Empty delimiters leave the column names bare, so the expected text below can spell them
    // without quotes.
    target().DELIMITERDMLBEGIN.clear();
    target().DELIMITERDMLEND.clear();
    const QString tableName = table->GetQuotedQualifiedName();
    // The number picks the statement: 0 for SELECT, 1 for INSERT, 2 for UPDATE. An unknown number
    // such as 7 gives an empty text instead of an error.
    EXPECT_EQ(table->GetSQLTemplate(1).split("\r\n"),
              QStringList({"INSERT INTO " + tableName, "(", "    a,", "    b", ")VALUES", "(", "    :a,", "    :b", ")"}));
    EXPECT_EQ(table->GetSQLTemplate(0), "SELECT\r\n    a,\r\n    b\r\nFROM " + tableName);
    target().DELIMITERDMLBEGIN = "[";
    target().DELIMITERDMLEND = "]";
    // The delimiters are read at the time of the call and also enclose the parameter names. The
    // table's name was taken before they changed and still matches, so it does not depend on them.
    EXPECT_EQ(table->GetSQLTemplate(2),
              "UPDATE " + tableName + "\r\nSET\r\n    [a] = :[a],\r\n    [b] = :[b]\r\nWHERE <condition>");
    EXPECT_EQ(table->GetSQLTemplate(7), QString());
    // Without columns the frame of the statement is kept and just the list between SET and WHERE
    // is missing.
    TBRNEntity* empty = addTable("E");
    EXPECT_EQ(empty->GetSQLTemplate(2), "UPDATE " + empty->GetQuotedQualifiedName() + "\r\nSET\r\nWHERE <condition>");
    EXPECT_EQ(empty->GetColumnList("  "), QString());
}

TEST_F(EntityTest, CheckRepairsAndReportsInOrder)
{
    TBRNEntity* table = addTable("T");
    auto cols = addColumns(table, {"id", "id2", "x"});
    cols[0]->SetPrimaryKey(true);
    // Two auto number columns that are not required give two kinds of message: one about the
    // column itself and one about the table having more than one.
    for (int i = 0; i < 2; ++i) {
        cols[i]->DataType->SetAutoNumber(true);
        cols[i]->SetNotNull(false);
    }
    table->TableOptions = "opts";
    table->BeginTableScript = "pre";
    table->EndTableScript = "post";
    TBRNConstraint* unique = table->AddTableConstraint(ctUnique, clTable);
    // The constraint covers only "id", which is also the whole primary key, so it adds nothing and
    // is reported as not allowed.
    unique->AttributeIDs.AddAttribute(cols[0]);
    table->AddTrigger();
    table->AddTrigger();
    target().enabletableoptions = false;
    target().enablebeginendtablescripts = false;
    target().enabletriggers = false;
    // The position of the key is checked only for a target that wants it on top. Moving "id" from
    // 0 to 2 then gives id2, x, id and breaks that rule.
    target().pkontop = true;
    table->Attributes.Move(0, 2);

    table->Check(0, collect);

    const QStringList expected = {
        "3 Entity's primary key attributes not on top.",
        "2 Table options are not supported by the target DBMS. Table options made empty.",
        "2 Pre table scripts are not supported by the target DBMS. Pre table scripts made empty.",
        "2 Post table scripts are not supported by the target DBMS. Post table scripts made empty.",
        "3 Unique constraint \"" + unique->GetName()
            + "\" not allowed because the constraint's attribute is the only attribute in the primary key. "
              "Primary key is already unique.",
    };
    // The five texts above are compared by position. After them there must be room for at least
    // the identity message and one message for each of the two triggers.
    ASSERT_GE(messages.size(), expected.size() + 3);
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(messages.at(i), expected.at(i));
    // The attributes' own messages come first, then the identity message once.
    const int identity = messages.indexOf("3 Entity has more than one identity attribute.");
    ASSERT_GE(identity, 0);
    EXPECT_EQ(messages.count("3 Entity has more than one identity attribute."), 1);
    EXPECT_GT(identity, messages.indexOf("3 Autonumber/AUTO_INCREMENT attribute must be required."));
    // Both triggers must be reported and removed, which would fail if removing one while walking
    // the list skipped the next.
    EXPECT_EQ(messages.count("3 Target DBMS does not support triggers. Trigger will be removed."), 2);
    EXPECT_EQ(table->Triggers.Count(), 0);
    EXPECT_TRUE(table->TableOptions.isEmpty());
    EXPECT_TRUE(table->BeginTableScript.isEmpty());
    EXPECT_TRUE(table->EndTableScript.isEmpty());
}

TEST_F(EntityTest, CheckWithoutCallbackRaisesAtTheFirstError)
{
    TBRNEntity* table = addTable("T");
    // Two columns share the name "a". With no callback to take the message, Check raises instead
    // of reporting and going on.
    auto cols = addColumns(table, {"a", "a"});
    EXPECT_THROW(table->Check(0), EBRNException);
    (void)cols;
}

TEST_F(EntityTest, RepeatedKeyNameIsReported)
{
    TBRNEntity* table = addTable("T");
    auto cols = addColumns(table, {"a", "b"});
    cols[0]->SetPrimaryKey(true);
    table->PrimaryKey->SetNameTemplate("K");
    TBRNConstraint* unique = table->AddTableConstraint(ctUnique, clTable);
    // "K" and "k" differ only in case and still collide, so constraint names are compared without
    // regard to case.
    unique->SetNameTemplate("k");
    unique->AttributeIDs.AddAttribute(cols[1]);
    table->Check(0, collect);
    EXPECT_TRUE(messages.contains("3 Primary Key constraint name \"K\" is not unique."))
        << messages.join('|').toStdString();
}

TEST_F(EntityTest, ConstraintGatheringOrderAndForeignKeys)
{
    TBRNEntity* parent = addTable("P");
    auto pcols = addColumns(parent, {"pid"});
    pcols[0]->SetPrimaryKey(true);
    TBRNEntity* table = addTable("T");
    // "pric" is contained in "price". The table check mentions only price, but its expression is
    // searched for each column name as a piece of text, so both columns are found.
    auto cols = addColumns(table, {"price", "pric", "pid"});
    cols[0]->SetPrimaryKey(true);
    cols[1]->SetNotNull(true);
    cols[1]->SetDefaultValue("0");
    cols[0]->SetCheckExpression("VALUE > 0");
    cols[0]->CheckCon()->SetNameTemplate("b_check");
    TBRNConstraint* tableCheck = table->AddTableConstraint(ctCheck, clTable);
    tableCheck->Value = "price > 0";
    tableCheck->SetNameTemplate("A_check");
    // A required constraint whose value is "0" counts as not set, which is why column pid has none
    // in the list expected below.
    TBRNConstraint* zeroNotNull = cols[2]->NotNullCon();
    zeroNotNull->Value = "0";

    auto* relationship = static_cast<TableTestRelationship*>(dd.AddNew(ClassOf<TableTestRelationship>()));
    relationship->Parent = parent;
    relationship->Child = table;
    // Both pairs start from the same parent column; the second one points to a child column that
    // does not exist.
    relationship->Pairs = {{pcols[0]->ID, cols[2]->ID}, {pcols[0]->ID, "missing"}};

    TBRNConstraintsList& all = table->GetAllConstraints();
    // The order is fixed: the columns' required constraints, their defaults, the primary key, the
    // table's constraints, the columns' checks and finally the foreign keys.
    QList<TBRNNamedObject*> expected = {cols[0]->NotNullCon(), cols[1]->NotNullCon(),
                                        cols[1]->DefaultCon(), table->PrimaryKey.get(), tableCheck,
                                        cols[0]->CheckCon(), relationship->ForeignKey.get()};
    EXPECT_EQ(all.Items(), expected);
    // The table check names the columns found in its expression, in column order.
    EXPECT_EQ(QStringList(tableCheck->AttributeIDs), QStringList({cols[0]->ID, cols[1]->ID}));
    // A pair whose child column is missing is skipped.
    EXPECT_EQ(QStringList(relationship->ForeignKey->AttributeIDs), QStringList({cols[2]->ID}));
    // The skipped pair drops out on the child side only; its parent column is still listed, hence
    // pid twice after the table name.
    EXPECT_EQ(relationship->ForeignKey->GetSummaryText(), "FOREIGN KEY (pid) REFERENCES P(pid, pid)");

    // Passing false makes a list that does not own its items. The constraints still belong to the
    // table, and sorting this copy leaves the table's own order alone.
    TBRNConstraintsList sorted(false);
    for (TBRNNamedObject* constraint : all)
        sorted.Add(constraint);
    TBRNEntity::SortConstraints(sorted);
    for (int i = 0; i + 1 < sorted.Count(); ++i)
        EXPECT_LE(sorted.GetConstraint(i)->ConstraintType, sorted.GetConstraint(i + 1)->ConstraintType);
    EXPECT_EQ(sorted.GetObject(0), tableCheck);  // "A_check" before "b_check" by character codes

    // An FK index for the relationship; none when its columns are the key's.
    TBRNIndex* fkIndex = table->AddForeignKeyIndex(relationship->ForeignKey.get());
    ASSERT_NE(fkIndex, nullptr);
    EXPECT_EQ(fkIndex->KeyKind, ikForeignKey);
    EXPECT_EQ(fkIndex->RelationshipID, relationship->ID);
    TBRNIndex* pkIndex = table->AddPrimaryKeyIndex();
    ASSERT_NE(pkIndex, nullptr);
    EXPECT_EQ(pkIndex->IndexType, "UNIQUE");
    EXPECT_TRUE(pkIndex->MatchesPrimaryKey());
    QList<TBRNIndex*> kinds;
    table->GetIndexesOfKind(ikPrimaryKey, kinds);
    EXPECT_EQ(kinds, QList<TBRNIndex*>({pkIndex}));
    // The primary key index just added covers price; no index starts from pric alone.
    EXPECT_TRUE(table->HasIndexOnAttributes({cols[0]}));
    EXPECT_FALSE(table->HasIndexOnAttributes({cols[1]}));
}

TEST_F(EntityTest, ForeignKeysNeedADictionary)
{
    // Foreign keys are collected from the relationships of the owning dictionary. A table without
    // an owner cannot know them and raises, rather than passing for a table that has none.
    TBRNEntity loose(nullptr);
    EXPECT_THROW(loose.GetForeignKeyConstraints(), EBRNException);
}

TEST_F(EntityTest, EditSnapshotRestoresChildrenWithTheirIDs)
{
    TBRNEntity* table = addTable("T");
    auto cols = addColumns(table, {"a", "b"});
    cols[0]->SetPrimaryKey(true);
    table->AddIndex()->AddColumn(cols[1]);
    const QString before = table->WriteProperties();
    // Nothing changes between saving and restoring, so the table must notice this and keep its
    // objects; pointers held elsewhere stay valid.
    table->SaveEditSnapshot();
    table->RestoreEditSnapshot();
    EXPECT_EQ(table->WriteProperties(), before);
    EXPECT_EQ(table->GetAttribute(0), cols[0]);  // untouched, not re-read

    table->SaveEditSnapshot();
    // The ID is copied now because the column object does not survive the delete in the next line.
    const QString deletedID = cols[1]->ID;
    table->Attributes.Delete(cols[1]);
    addColumns(table, {"c"});
    // The restored column b is a new object under its old ID, so indexes and constraints that name
    // the ID find it again. The added column c is gone.
    table->RestoreEditSnapshot();
    EXPECT_EQ(names(table->Attributes), QStringList({"a", "b"}));
    EXPECT_EQ(table->GetAttribute(1)->ID, deletedID);
    EXPECT_EQ(table->WriteProperties(), before);
    // Restoring uses the snapshot up, so another restore needs a new SaveEditSnapshot first.
    EXPECT_TRUE(table->EditSnapshot.isEmpty());
}

TEST_F(EntityTest, AttributeCopyGetsNewIdNameAndNoPackage)
{
    TBRNEntity* table = addTable("T");
    auto cols = addColumns(table, {"a"});
    cols[0]->PackageName = "pkg";
    cols[0]->PackageItem = 2;
    cols[0]->SetDefaultValue("5");
    // The name "a" is taken in the same table, so the copy becomes "a1". Its default constraint
    // follows the new ID, while the link to a package is dropped, with -1 standing for no item.
    TBRNAttribute* copy = table->AddAttributeCopy(cols[0]);
    EXPECT_NE(copy->ID, cols[0]->ID);
    EXPECT_EQ(copy->GetName(), "a1");
    EXPECT_EQ(copy->GetDefaultValue(), "5");
    EXPECT_EQ(copy->DefaultCon()->ID, copy->ID + "-DEF");
    EXPECT_TRUE(copy->PackageName.isEmpty());
    EXPECT_EQ(copy->PackageItem, -1);
}

TEST_F(EntityTest, ChildEventsReachTheTable)
{
    TBRNEntity* table = addTable("T");
    int changes = 0;
    QList<TBRNNamedObject*> added;
    QList<TBRNNamedObject*> renamed;
    table->OnChange = [&changes](TBRNNamedObject*) { ++changes; };
    table->OnChildAdded = [&added](TBRNNamedObject* child) { added.append(child); };
    table->OnNameChange = [&renamed](TBRNNamedObject* child) { renamed.append(child); };
    TBRNAttribute* column = table->AddAttribute();
    EXPECT_EQ(added, QList<TBRNNamedObject*>({column}));
    EXPECT_EQ(column->GetName(), "Attribute_1");
    // The count is taken after the column was added, since adding may count as a change itself and
    // would hide whether renaming reports one.
    const int before = changes;
    column->SetName("renamed");
    EXPECT_EQ(renamed.last(), column);
    EXPECT_GT(changes, before);
    // A new abbreviation is announced through the name event too, this time with the table itself
    // as the object.
    table->SetAbbreviation("TB");
    EXPECT_EQ(renamed.last(), table);
    TBRNTrigger* trigger = table->AddTrigger();
    EXPECT_EQ(trigger->GetName(), "Trg_T1");
    // The code of a new trigger holds a placeholder instead of the name Trg_T1, so renaming the
    // trigger does not leave an old name in its code.
    EXPECT_EQ(trigger->Code, "CREATE TRIGGER %triggername%\r\n");
}

TEST_F(EntityTest, ReadingRederivesOwnedIds)
{
    // A table element whose key and column constraints carry foreign IDs.
    const QString text =
        "\r\n<NAME>T</NAME>\r\n<ID>E1</ID>"
        "\r\n<PKCON>\r\n<NAME></NAME>\r\n<ID>bogus</ID>\r\n<CONTYPE>2</CONTYPE>\r\n<CONLEVEL>1</CONLEVEL>"
        "\r\n<ATTRIBUTEIDS>\r\n<ATTRIBUTEID>A1</ATTRIBUTEID>\r\n</ATTRIBUTEIDS>\r\n</PKCON>"
        "\r\n<ATTRIBUTES>\r\n<ATTR>\r\n<NAME>a</NAME>\r\n<ID>A1</ID>"
        "\r\n<NNCON>\r\n<ID>zz</ID>\r\n<VALUE>1</VALUE>\r\n<CONTYPE>1</CONTYPE>\r\n</NNCON>"
        "\r\n</ATTR>\r\n</ATTRIBUTES>";
    TBRNEntity* table = addTable("X");
    // The stored IDs "bogus" and "zz" must not survive: with table E1 and column A1 they become
    // E1-PK and A1-NN. Other objects derive these IDs from their owner and would miss a constraint
    // that kept its own.
    table->ReadProperties(text);
    EXPECT_EQ(table->ID, "E1");
    EXPECT_EQ(table->PrimaryKey->ID, "E1-PK");
    EXPECT_EQ(table->PrimaryKey->ConstraintType, ctPrimaryKey);
    EXPECT_EQ(table->PrimaryKey->Level, clTable);
    ASSERT_EQ(table->Attributes.Count(), 1);
    TBRNAttribute* a = table->GetAttribute(0);
    // In the text the key names A1 before that column appears, so membership has to be settled by
    // ID and not by an object found while the key is read.
    EXPECT_TRUE(a->IsPrimaryKey());
    EXPECT_TRUE(a->IsNotNull());
    EXPECT_EQ(a->NotNullCon()->ID, "A1-NN");
    EXPECT_EQ(a->NotNullCon()->ConstraintType, ctNotNull);
    EXPECT_EQ(a->NotNullCon()->Level, clColumn);
    // The text holds neither a check nor a default for the column, yet both constraint objects
    // exist with derived IDs.
    EXPECT_EQ(a->CheckCon()->ID, "A1-CC");
    EXPECT_EQ(a->DefaultCon()->ID, "A1-DEF");
    EXPECT_EQ(QStringList(a->DefaultCon()->AttributeIDs), QStringList({"A1"}));
    // Absent elements take their defaults.
    EXPECT_EQ(a->PackageItem, -1);
    EXPECT_TRUE(a->GetDefaultValue().isEmpty());
    EXPECT_TRUE(table->Abbreviation.isEmpty());
}

TEST_F(EntityTest, NumericIdsOfOlderFilesAreConverted)
{
    const QString text =
        "\r\n<NAME>T</NAME>\r\n<ID>E1</ID>"
        "\r\n<ATTRIBUTES>\r\n<ATTR>\r\n<NAME>a</NAME>\r\n<ID>7</ID>\r\n</ATTR>\r\n</ATTRIBUTES>"
        "\r\n<INDEXES>\r\n<INDEX>\r\n<NAME>IX_1</NAME>\r\n<ID>3</ID>"
        "\r\n<ATTRIBUTEIDS>\r\n<ATTRIBUTEID>7</ATTRIBUTEID>\r\n</ATTRIBUTEIDS>\r\n</INDEX>\r\n</INDEXES>"
        "\r\n<CONSTRAINTS>\r\n<CONSTRAINT>\r\n<NAME>u</NAME>\r\n<ID>4</ID>\r\n<CONTYPE>2</CONTYPE>"
        "\r\n<CONLEVEL>2</CONLEVEL>\r\n<ATTRIBUTEIDS>\r\n<ATTRIBUTEID>7</ATTRIBUTEID>\r\n</ATTRIBUTEIDS>"
        "\r\n</CONSTRAINT>\r\n</CONSTRAINTS>";
    TBRNEntity* table = addTable("X");
    table->ReadProperties(text);
    // A plain number such as 7 says neither which kind of object nor which table it belongs to, so
    // the conversion takes the tag and the table's ID as well.
    const QString attrID = ConvertNumericID("7", "ATTR", "E1");
    ASSERT_EQ(table->Attributes.Count(), 1);
    EXPECT_EQ(table->GetAttribute(0)->ID, attrID);
    ASSERT_EQ(table->Indexes.Count(), 1);
    TBRNIndex* index = table->GetIndex(0);
    EXPECT_EQ(index->ID, ConvertNumericID("3", "IDX", "E1"));
    EXPECT_EQ(index->NameTemplate, "IX_1");
    // The index refers to column 7 by its old number. It can only show the name "a" if this
    // reference was converted in the same way as the column's own ID.
    EXPECT_EQ(index->GetColumnList("", ""), "a");
    ASSERT_EQ(table->TableConstraints.Count(), 1);
    EXPECT_EQ(table->GetTableConstraint(0)->ID, ConvertNumericID("4", "CON", "E1"));
    EXPECT_EQ(QStringList(table->GetTableConstraint(0)->AttributeIDs), QStringList({attrID}));
}

TEST_F(EntityTest, FullTableRoundTripsByteIdentically)
{
    TBRNEntity* table = addTable("Orders");
    table->SchemaName = "sales";
    table->SetAbbreviation("ORD");
    // The values in this table are picked to strain the format: markup characters, quotes, line
    // breaks and letters outside ASCII.
    table->TableOptions = "ENGINE = <x> & \"y\"";
    table->BeginTableScript = "-- before";
    table->EndTableScript = "-- after";
    auto cols = addColumns(table, {"id", "price", "note"});
    cols[0]->SetPrimaryKey(true);
    cols[0]->DataType->SetAutoNumber(true);
    cols[1]->SetPropertyValue("DataType", "DECIMAL");
    cols[1]->SetCheckExpression("VALUE > 0");
    cols[1]->SetDefaultValue("1.5");
    cols[2]->SetPropertyValue("DataType", "VARCHAR");
    cols[2]->Collation = "utf8_bin";
    cols[2]->Options = "opt";
    cols[2]->Comment = "caf\u00e9 \u20ac";
    table->PrimaryKey->SetNameTemplate("PK_Orders");
    table->PrimaryKey->PKClustering = "CLUSTERED";
    TBRNIndex* index = table->AddIndex();
    index->SetNameTemplate("IX_price");
    index->AddColumn(cols[1])->SortOption = "DESC";
    // An index entry without a column carries an expression instead. It is listed between the same
    // delimiters as a column, as "[lower(note)]" further down.
    index->AddColumn(nullptr, "lower(note)");
    TBRNTrigger* trigger = table->AddTrigger();
    trigger->Code = "BEGIN\r\n  x := 1;\r\nEND";
    TBRNConstraint* check = table->AddTableConstraint(ctCheck, clTable);
    check->Value = "\"price\" < 1000";
    TBRNConstraint* unique = table->AddTableConstraint(ctUnique, clTable);
    unique->AttributeIDs.AddAttribute(cols[2]);
    cols[2]->SetNotNull(true);

    table->Check(0, collect);
    // Level 2 messages are allowed here. The search covers the joined text, so the characters "3 "
    // anywhere in a message would fail the test as well.
    EXPECT_FALSE(messages.join('|').contains("3 ")) << messages.join('|').toStdString();

    const QString saved = dd.SaveToText();
    TBRNDataDictionary loaded;
    loaded.LoadFromText(saved);
    EXPECT_EQ(loaded.SaveToText(), saved);
    // Equal text should give equal bytes; the accented letter and the euro sign in the comment
    // make the encoding matter.
    EXPECT_EQ(TaggedTextToBytes(loaded.SaveToText()), TaggedTextToBytes(saved));

    QList<TBRNNamedObject*> entities;
    loaded.GetEntities(entities);
    ASSERT_EQ(entities.size(), 1);
    auto* copy = static_cast<TBRNEntity*>(entities.first());
    EXPECT_EQ(keyNames(copy), QStringList({"id"}));
    EXPECT_EQ(copy->GetIndex(0)->GetColumnList("[", "]"), "[price] DESC, [lower(note)]");
    EXPECT_EQ(copy->GetAttribute(2)->Comment, QString("caf\u00e9 \u20ac"));
    EXPECT_EQ(copy->GetTableConstraint(0)->Value, "\"price\" < 1000");
    // LoadFromText of the same text changes nothing, of another text replaces the table.
    int changes = 0;
    // The handler is attached only after the dictionary was loaded, so the counter shows nothing
    // but the two calls below.
    copy->OnChange = [&changes](TBRNNamedObject*) { ++changes; };
    copy->LoadFromText(copy->WriteProperties());
    EXPECT_EQ(changes, 0);
    copy->LoadFromText(table->WriteProperties().replace("<NAME>note</NAME>", "<NAME>memo</NAME>"));
    EXPECT_GT(changes, 0);
    EXPECT_EQ(copy->GetAttribute(2)->GetName(), "memo");
    // Still three columns: the children read from the new text take the place of the old ones and
    // are not added to them.
    EXPECT_EQ(copy->Attributes.Count(), 3);
}

TEST_F(EntityTest, AssignCopiesChildrenWithTheirIds)
{
    TBRNEntity* table = addTable("T");
    auto cols = addColumns(table, {"a", "b"});
    cols[0]->SetPrimaryKey(true);
    table->AddIndex()->AddColumn(cols[1]);
    table->AddTrigger();
    table->AddTableConstraint(ctUnique, clTable)->AttributeIDs.AddAttribute(cols[1]);
    // The copy has the dictionary as owner but is never added to it, so two tables with the same
    // IDs do not meet there.
    TBRNEntity copy(&dd);
    copy.Assign(table);
    EXPECT_EQ(copy.WriteProperties(), table->WriteProperties());
    EXPECT_EQ(copy.PrimaryKey->ID, table->PrimaryKey->ID);
    EXPECT_EQ(copy.GetAttribute(0)->Owner, &copy);
    // The source's column handlers stay behind. If they came along, a change in the copy would be
    // reported to the source table.
    EXPECT_FALSE(copy.GetAttribute(0)->OnChange);
}

TEST_F(EntityTest, LoadChildrenWithNewIdsKeepsStoredIdsAsLoaded)
{
    TBRNEntity* source = addTable("S");
    auto cols = addColumns(source, {"a", "b"});
    cols[1]->SetDefaultValue("x");
    TBRNEntity* target = addTable("T");
    // Bare column elements, as the copy-columns tool hands them over.
    target->LoadChildren(cols[0]->WriteElement() + cols[1]->WriteElement(), true);
    ASSERT_EQ(target->Attributes.Count(), 2);
    TBRNAttribute* b = target->GetAttribute(1);
    EXPECT_EQ(b->GetName(), "b");
    EXPECT_NE(b->ID, cols[1]->ID);
    EXPECT_EQ(b->LoadedID, cols[1]->ID);
    // The default constraint must follow the column's new ID and not the one in the text.
    EXPECT_EQ(b->DefaultCon()->ID, b->ID + "-DEF");
    EXPECT_EQ(b->GetDefaultValue(), "x");
}

TEST_F(EntityTest, RelationshipIndexScopeFindsTheSameForeignKeys)
{
    TBRNEntity* parent = addTable("P");
    TBRNAttribute* pid = addColumns(parent, {"pid"}).first();
    pid->SetPrimaryKey(true);
    TBRNEntity* table = addTable("T");
    TBRNAttribute* ref = addColumns(table, {"ref"}).first();
    QList<TableTestRelationship*> relationships;
    for (int i = 0; i < 2; ++i) {
        auto* relationship = static_cast<TableTestRelationship*>(dd.AddNew(ClassOf<TableTestRelationship>()));
        relationship->Parent = parent;
        relationship->Child = table;
        relationship->Pairs = {{pid->ID, ref->ID}};
        relationships.append(relationship);
    }
    // Taken without a scope, this list is the yardstick for the lookups made through the index.
    const QList<TBRNNamedObject*> plain = table->GetForeignKeyConstraints().Items();
    ASSERT_EQ(plain.size(), 2);
    {
        // The scope is current from here to the end of the block and speeds nothing up unless it
        // gives the same answers, which the next lines compare for the child and for the parent
        // without foreign keys.
        const TBRNRelationshipIndexScope scope(dd);
        EXPECT_EQ(TBRNRelationshipIndexScope::Current(), &scope);
        EXPECT_EQ(table->GetForeignKeyConstraints().Items(), plain);
        EXPECT_TRUE(parent->GetForeignKeyConstraints().IsEmpty());
        // A relationship deleted while the scope lives is not found.
        dd.Delete(relationships.first());
        EXPECT_EQ(table->GetForeignKeyConstraints().Items(),
                  QList<TBRNNamedObject*>({relationships.last()->ForeignKey.get()}));
    }
    EXPECT_EQ(TBRNRelationshipIndexScope::Current(), nullptr);
}

TEST_F(EntityTest, PositionsOutsideAChildListRaise)
{
    TBRNEntity* table = addTable("T");
    addColumns(table, {"a"});
    EXPECT_NO_THROW(table->GetAttribute(0));
    // Valid positions run from 0 to the number of children less one. With one column, 1 and -1
    // both raise instead of returning null, and in an empty list even 0 does.
    EXPECT_THROW(table->GetAttribute(1), EBRNException);
    EXPECT_THROW(table->GetAttribute(-1), EBRNException);
    EXPECT_THROW(table->GetIndex(0), EBRNException);
    EXPECT_THROW(table->GetTrigger(0), EBRNException);
    EXPECT_THROW(table->GetTableConstraint(0), EBRNException);
}

TEST_F(EntityTest, TableProperties)
{
    TBRNEntity* table = addTable("T");
    addColumns(table, {"a", "b"});
    EXPECT_EQ(table->GetPropertyValue("NumAttributes"), "2");
    table->SetPropertyValue("TableOptions", "o");
    table->SetPropertyValue("BeginTableScript", "b");
    table->SetPropertyValue("EndTableScript", "e");
    // The options belong to the key, not the table: the property is passed on to the PrimaryKey
    // object.
    table->SetPropertyValue("PKConstraintOptions", "p");
    EXPECT_EQ(table->TableOptions, "o");
    EXPECT_EQ(table->GetPropertyValue("BeginTableScript"), "b");
    EXPECT_EQ(table->GetPropertyValue("EndTableScript"), "e");
    EXPECT_EQ(table->PrimaryKey->ConstraintOptions, "p");
    EXPECT_EQ(table->GetPropertyAccess("Comment"), 0);
    // A constraint name must be unique among the table's constraints.
    TBRNConstraint* first = table->AddTableConstraint(ctUnique, clTable);
    first->SetNameTemplate("UQ_1");
    first->AttributeIDs.AddAttribute(table->GetAttribute(0));
    TBRNConstraint* second = table->AddTableConstraint(ctUnique, clTable);
    // "uq_1" clashes with "UQ_1", so this comparison ignores case as well.
    EXPECT_THROW(second->ValidatePropertyValue("ObjectName", "uq_1"), EBRNException);
    EXPECT_NO_THROW(second->ValidatePropertyValue("ObjectName", "UQ_2"));
}

TEST_F(EntityTest, ConstraintsAreNeverGatheredIntoAnOwningList)
{
    TBRNEntity* table = addTable("T");
    addColumns(table, {"a"}).first()->SetPrimaryKey(true);
    // A list made with true deletes its items, and would destroy constraints that belong to the
    // table. The call must therefore raise before it has added a single one.
    TBRNConstraintsList owning(true);
    EXPECT_THROW(table->GetConstraintsInto(owning, &dd), EBRNException);
    EXPECT_TRUE(owning.IsEmpty());
    TBRNConstraintsList plain(false);
    table->GetConstraintsInto(plain, &dd);
    // The key column contributes a required constraint too, because the target makes key columns
    // required.
    EXPECT_EQ(plain.Items(), QList<TBRNNamedObject*>({table->GetAttribute(0)->NotNullCon(), table->PrimaryKey.get()}));
}

TEST_F(EntityTest, ChildListTagsDecideWhereChildrenAreRead)
{
    // Without a TRIGGERS block bare trigger elements are read; a TRIGGERS tag
    // without its element (in any letter case, also one that matches only
    // when case is folded in full, as the long s does for s) gives none.
    const QString base =
        "\r\n<NAME>T</NAME>\r\n<ID>E1</ID>"
        "\r\n<ATTRIBUTES>\r\n<ATTR>\r\n<NAME>a</NAME>\r\n<ID>A1</ID>\r\n</ATTR>\r\n</ATTRIBUTES>"
        "\r\n<TRIGGER>\r\n<NAME>t1</NAME>\r\n<ID>G1</ID>\r\n</TRIGGER>";
    // The fourth row spells the tag with the long s, U+017F, which folds to s and so counts as
    // TRIGGERS. In the last row TRIGGERZ is a different tag and the long s stands outside it, so
    // the bare trigger is still read.
    const struct {
        QString extra;
        int triggers;
    } cases[] = {
        {QString(), 1},
        {QStringLiteral("\r\n<triggers>"), 0},
        {QStringLiteral("\r\n<TRIGGERS>\r\n</TRIGGERS>"), 0},
        {QStringLiteral("\r\n<TRIGGER") + QChar(0x017F) + QStringLiteral(">"), 0},
        {QStringLiteral("\r\n<TRIGGERZ>") + QChar(0x017F), 1},
    };
    for (const auto& c : cases) {
        TBRNEntity* table = addTable("X");
        table->ReadProperties(base + c.extra);
        EXPECT_EQ(table->Attributes.Count(), 1) << c.extra.toStdString();
        EXPECT_EQ(table->Triggers.Count(), c.triggers) << c.extra.toStdString();
    }
}

TEST_F(EntityTest, ChildrenLookedUpInTheScanIndexAreThoseSearchedFor)
{
    // A table element of a loaded text is read with its children's ends
    // looked up in the damage scan's index: it reads as the element alone.
    TBRNEntity* source = addTable("S");
    auto cols = addColumns(source, {"a", "b", "c"});
    cols[0]->SetPrimaryKey(true);
    cols[1]->SetDefaultValue("x");
    source->AddIndex()->AddColumn(cols[1]);
    source->AddTrigger();
    const QString bare =
        "\r\n<NAME>T</NAME>\r\n<ID>E1</ID>"
        "\r\n<ATTR>\r\n<NAME>a</NAME>\r\n<ID>A1</ID>\r\n</ATTR>\r\n<attr>\r\n<NAME>b</NAME>\r\n<ID>A2</ID>\r\n</Attr>"
        "\r\n<TRIGGER>\r\n<NAME>t1</NAME>\r\n<ID>G1</ID>\r\n</TRIGGER>";
    // The texts range from a complete table to bare children, tags in mixed case, a TRIGGERS tag
    // without or with nothing in it, and children placed inside a list of another kind.
    const QString elements[] = {source->WriteProperties(),
                                bare,
                                bare + "\r\n<triggers>",
                                bare + "\r\n<TRIGGERS>\r\n</TRIGGERS>",
                                bare + "\r\n<TRIGGER" + QChar(0x017F) + ">",
                                "\r\n<INDEXES>\r\n<INDEX>\r\n<NAME>i</NAME>\r\n</INDEX>" + bare + "\r\n</INDEXES>"};
    for (const QString& element : elements) {
        const QString text = "<ENTITIES>\r\n<ENT>" + element + "\r\n</ENT>\r\n</ENTITIES>";
        XMLElementIndex index(TBRNEntity::ChildElementTags());
        // The scan fills the index with the places of the child tags as it goes, and the index is
        // of use only if the text is undamaged.
        ASSERT_FALSE(FindXMLDamage(text, index).Damaged) << element.toStdString();
        // The 5 is the length of "<ENT>", so at is where the element's content begins in the whole
        // text.
        const qsizetype at = text.indexOf("<ENT>") + 5;
        const QString copy = text.mid(at, element.size());
        TBRNEntity* searched = addTable("X");
        QString searchedError;
        try {
            searched->ReadProperties(element);
        } catch (const EBRNException& e) {
            searchedError = e.Message();
        }
        TBRNEntity* looked = addTable("Y");
        QString lookedError;
        {
            const XMLElementIndexScope scope(index, copy, at);
            qsizetype base = -1;
            // Makes sure the scope really answers for this string. Otherwise the table could be
            // read by searching after all, and the comparison would prove nothing.
            ASSERT_EQ(XMLElementIndexScope::For(copy, base), &index);
            try {
                // Must be given copy itself, the string the scope was opened for, and not the
                // equal text in element.
                looked->ReadProperties(copy);
            } catch (const EBRNException& e) {
                lookedError = e.Message();
            }
        }
        // A list holding elements of other names is refused alike both ways.
        EXPECT_EQ(lookedError.replace("\"Y\"", "\"X\""), searchedError) << element.toStdString();
        // Compared even when both readings raised, so a refused element must also leave the two
        // tables in the same state.
        EXPECT_EQ(looked->WriteProperties(), searched->WriteProperties()) << element.toStdString();
        EXPECT_EQ(looked->Attributes.Count(), searched->Attributes.Count()) << element.toStdString();
        EXPECT_EQ(looked->Triggers.Count(), searched->Triggers.Count()) << element.toStdString();
        EXPECT_EQ(looked->Indexes.Count(), searched->Indexes.Count()) << element.toStdString();
    }
}

// A child element whose two tags were changed alike is no column, index or
// trigger any more: the table's element is refused, naming it, rather than
// read with one child less.
TEST_F(EntityTest, AChildElementOfAnotherNameIsRefused)
{
    TBRNEntity* source = addTable("S");
    auto cols = addColumns(source, {"a", "b"});
    source->AddIndex()->AddColumn(cols[1]);
    source->AddTrigger();
    const QString text = source->WriteProperties();
    const struct {
        const char* tag;
        const char* changed;
        const char* list;
    } cases[] = {{"ATTR", "ATXR", "ATTRIBUTES"}, {"INDEX", "INDEXX", "INDEXES"}, {"TRIGGER", "TRIG", "TRIGGERS"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        // The last element of the list, so that no element follows it.
        QString damaged = text;
        // With the closing bracket included, "<INDEX>" cannot be mistaken for the start of
        // "<INDEXES>".
        const QString open = QStringLiteral("<%1>").arg(QLatin1String(c.tag));
        const QString close = QStringLiteral("</%1>").arg(QLatin1String(c.tag));
        const qsizetype at = damaged.lastIndexOf(open);
        ASSERT_GE(at, 0);
        const qsizetype end = damaged.indexOf(close, at);
        ASSERT_GT(end, at);
        // The closing tag is replaced first because it lies further back. Replacing the opening
        // one first would shift it: "<INDEX>" has 7 characters and "<INDEXX>" has 8, so end would
        // be off by one.
        damaged.replace(end, close.size(), QStringLiteral("</%1>").arg(QLatin1String(c.changed)));
        damaged.replace(at, open.size(), QStringLiteral("<%1>").arg(QLatin1String(c.changed)));
        TBRNEntity* read = addTable("R");
        try {
            read->ReadProperties(damaged);
            ADD_FAILURE() << "read without an error";
        } catch (const EBRNException& e) {
            // The message has to name both the list and the strange element, for example "the list
            // <INDEXES> holds <INDEXX>".
            EXPECT_TRUE(e.Message().contains(QStringLiteral("the list <%1> holds <%2>")
                                                 .arg(QLatin1String(c.list), QLatin1String(c.changed))))
                << e.Message().toStdString();
        }
    }
}

TEST_F(EntityTest, ElementWrittenIntoATextIsTheElement)
{
    TBRNEntity* table = addTable("T");
    auto cols = addColumns(table, {"a", "b"});
    cols[0]->SetPrimaryKey(true);
    cols[1]->SetDefaultValue("x");
    table->AddIndex()->AddColumn(cols[1]);
    table->SetDescription("d");
    QString out = QStringLiteral("before");
    // The element is added behind what the text already holds; writing over it would lose the word
    // in front.
    table->AppendElement(out);
    EXPECT_EQ(out, QStringLiteral("before") + table->WriteElement());
    // Without this, the comparison above would also pass if both ways wrote nothing.
    EXPECT_TRUE(table->WriteElement().contains("<NAME>a</NAME>"));
}

TEST_F(EntityTest, ReadColumnsEndAsColumnsMadeWithDefaultsAndThenRead)
{
    // A column read with its table starts without the target's data type
    // defaults; its reader sets every value, so it ends as a column made with
    // the defaults and then read.
    const QString columns[] = {
        "\r\n<NAME>plain</NAME>\r\n<ID>C1</ID>",
        "\r\n<NAME>text</NAME>\r\n<ID>C2</ID>\r\n<DT>\r\n<DTLISTNAME>VARCHAR</DTLISTNAME>\r\n<LE>20</LE>\r\n</DT>",
        "\r\n<NAME>num</NAME>\r\n<ID>C3</ID>\r\n<DT>\r\n<DTLISTNAME>INTEGER</DTLISTNAME>\r\n<AN>1</AN>"
        "\r\n<SD>5</SD>\r\n</DT>\r\n<AUTONUM>1</AUTONUM>",
        "\r\n<NAME>odd</NAME>\r\n<ID>C4</ID>\r\n<DT>\r\n<DTLISTNAME>NO SUCH TYPE</DTLISTNAME>\r\n</DT>",
    };
    QString text = "\r\n<NAME>T</NAME>\r\n<ID>E1</ID>\r\n<ATTRIBUTES>";
    for (const QString& column : columns)
        text += "\r\n<ATTR>" + column + "\r\n</ATTR>";
    text += "\r\n</ATTRIBUTES>";
    TBRNEntity* table = addTable("X");
    table->ReadProperties(text);
    ASSERT_EQ(table->Attributes.Count(), int(std::size(columns)));
    TBRNEntity* other = addTable("Y");
    for (int i = 0; i < int(std::size(columns)); ++i) {
        // This column is created on its own and so begins with the target's defaults. Reading must
        // overwrite them completely for the two to agree.
        TBRNAttribute* made = addColumns(other, {"m"}).first();
        made->ReadProperties(columns[i]);
        const TBRNAttribute* read = table->GetAttribute(i);
        EXPECT_EQ(read->WriteProperties(), made->WriteProperties()) << i;
        // Compared separately, as a difference in this cached name need not show in the written
        // text.
        EXPECT_EQ(read->DataType->PhysNameCache, made->DataType->PhysNameCache) << i;
        EXPECT_EQ(read->GetTypeText(), made->GetTypeText()) << i;
    }
    // The scope is taken by the column's own data type only.
    EXPECT_FALSE(addColumns(other, {"later"}).first()->DataType->ListName.isEmpty());
}
