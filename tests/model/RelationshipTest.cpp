/*
 * Tests relationships between tables, from a single object up to the dictionary that holds many.
 * Most tests build parent and child tables in `dd`, join them with AddRelationship, change a rule,
 * setting or end, and compare the resulting names, properties or check messages. Check reports
 * through `collect`, whose texts land in `messages`, so that list is cleared before a run whose
 * messages are judged afresh. The last two tests compare the dictionary's own answers with a plain
 * scan of the same objects after each change.
 */
#include "RelationshipModelFixture.h"

#include "foundation/StringUtils.h"
#include "model/ModelPersistence.h"

namespace {

using Relationship = RelationshipModelTest;

TEST_F(Relationship, NewRelationshipDefaultsAndDerivedIDs)
{
    // Built with nullptr and not added to `dd`, so the look-ups at the end must cope with a
    // missing parent: GetParentEntity gives nullptr and the Parent property an empty text.
    TBRNRelationship rel(nullptr);
    EXPECT_TRUE(rel.UseNameTemplate);
    EXPECT_EQ(rel.Kind, okRelationship);
    EXPECT_EQ(rel.ForeignKeyConstraint->Level, clTable);
    EXPECT_EQ(rel.ForeignKeyConstraint->ConstraintType, ctForeignKey);
    // The constraint's ID is derived from the relationship's, so SetID has to update both.
    rel.SetID("R-7");
    EXPECT_EQ(rel.ForeignKeyConstraint->ID, "R-7-FK");
    EXPECT_EQ(rel.GetParentCardinalityText(), "0:1");
    rel.Cardinality = 4;
    EXPECT_EQ(rel.GetCardinalityText(), "N:M");
    // Action names are matched with regard to case. A text that matches none, such as "set null",
    // falls back to raNone instead of raising.
    EXPECT_EQ(TBRNRelationship::ReferentialActionFromText("Set Null"), raSetNull);
    EXPECT_EQ(TBRNRelationship::ReferentialActionFromText("set null"), raNone);
    QStringList names;
    // Each bit of the mask selects one action, lowest bit first: 0b10101 has bits 0, 2 and 4 set,
    // which gives None, Cascade and Set Default in that order.
    TBRNRelationship::GetReferentialActionNames(0b10101, names);
    EXPECT_EQ(names, QStringList({"None", "Cascade", "Set Default"}));
    EXPECT_EQ(rel.GetParentEntity(), nullptr);
    EXPECT_EQ(rel.GetPropertyValue("Parent"), "");
}

TEST_F(Relationship, Properties)
{
    TBRNEntity* parent = AddTable("Customer");
    AddColumn(parent, "id", "INTEGER", true);
    TBRNEntity* child = AddTable("Orders");
    TBRNRelationship* rel = AddRelationship(parent, child, rtNonIdentifying);
    rel->DeleteRule = raCascade;
    // The test sets no name itself: the text comes from the template %parent%_%child%, filled with
    // Customer and Orders. Property names are found in any case, as the mixed spellings below
    // show.
    EXPECT_EQ(rel->GetPropertyValue("FKConstraintName"), "Customer_Orders");
    EXPECT_EQ(rel->GetPropertyValue("nametemplate"), "%parent%_%child%");
    EXPECT_EQ(rel->GetPropertyValue("parentwithcolumns"), "Customer (id)");
    EXPECT_EQ(rel->GetPropertyValue("RelationshipType"), "Non Identifying");
    EXPECT_EQ(rel->GetPropertyValue("Cardinality"), "Zero Or More");
    EXPECT_EQ(rel->GetPropertyValue("deleterule"), "Cascade");
    EXPECT_EQ(rel->GetPropertyValue("ParentObject"), "Customer");
    // A template set as a property takes effect at once, because the name is expanded from it:
    // %child% becomes Orders.
    rel->SetPropertyValue("NameTemplate", "R_%child%");
    EXPECT_EQ(rel->GetName(), "R_Orders");
}

TEST_F(Relationship, CheckComparesTypesAndLengths)
{
    TBRNEntity* parent = AddTable("P");
    TBRNAttribute* code = AddColumn(parent, "code", "VARCHAR", true, "10");
    TBRNEntity* child = AddTable("C");
    TBRNRelationship* rel = AddRelationship(parent, child, rtNonIdentifying);
    // This test gives the child no column of its own, so "code" must come from AddRelationship,
    // named after the parent's key column.
    TBRNAttribute* fk = child->FindAttributeByName("code");
    ASSERT_TRUE(fk);
    const QString lengthMessage =
        "2 Child attribute \"code\" data type length is lower than parent attribute \"code\" data type length.";

    // Lengths must be compared as numbers. As texts "9" would sort after "10" and the message
    // would be missed; below, "100" would sort before "20" and be reported wrongly.
    fk->DataType->SetLength("9");
    rel->Check(0, collect);
    EXPECT_TRUE(messages.contains(lengthMessage)) << messages.join('\n').toStdString();

    messages.clear();
    code->DataType->SetLength("20");
    fk->DataType->SetLength("100");
    rel->Check(0, collect);
    EXPECT_FALSE(messages.contains(lengthMessage));

    messages.clear();
    fk->DataType->SetDataType("INTEGER");
    rel->Check(0, collect);
    EXPECT_TRUE(messages.contains(
        "2 Child attribute \"code\" data type not consistent with parent attribute \"code\" data type."));
}

TEST_F(Relationship, CheckStopsAtAMissingParent)
{
    TBRNEntity* child = AddTable("C");
    // Made by hand, since AddRelationship takes existing tables and this parent ID must match no
    // object.
    auto* rel = static_cast<TBRNRelationship*>(dd.AddNew(ClassOf<TBRNRelationship>()));
    rel->SetNameTemplate("R1");
    rel->SetConnectionEnds("nowhere", child->ID);
    rel->Check(0, collect);
    // The whole list is compared, so a second message from a check that went on without a parent
    // would fail here.
    EXPECT_EQ(messages, QStringList({"3 Unable to find parent object with id \"nowhere\". Connection removed."}));
    messages.clear();
    // Without a collector the same finding is raised as an exception.
    EXPECT_THROW(rel->Check(0), EBRNException);
}

TEST_F(Relationship, CheckRepairsRulesAndReportsKeys)
{
    TBRNEntity* parent = AddTable("P");
    AddColumn(parent, "a", "INTEGER", true);
    AddColumn(parent, "b", "INTEGER", true);
    TBRNEntity* child = AddTable("C");
    TBRNRelationship* rel = AddRelationship(parent, child, rtNonIdentifying);
    // A reference to the dictionary's settings: each change below is what the next Check sees.
    TBRNDatabaseSettings& s = *dd.DatabaseSettings;

    s.enablerefint = true;
    // Cascade is bit 2, which 0b00011 lacks, so the update rule is put back to raNone. On delete
    // the five lowest bits are set, so Set Null is supported and only clashes with the required
    // column.
    s.refintonupdate = 0b00011;  // None, Restrict
    s.refintondelete = 0b11111;
    rel->UpdateRule = raCascade;
    rel->DeleteRule = raSetNull;
    // A required foreign key column cannot be set to null when the parent row goes, which is the
    // conflict Check reports for this delete rule.
    child->FindAttributeByName("a")->SetNotNull(true);
    rel->Check(0, collect);
    EXPECT_EQ(rel->UpdateRule, raNone);
    EXPECT_TRUE(messages.contains("3 Update rule action not supported. Set to default."));
    EXPECT_TRUE(messages.contains("3 Delete rule is \"set null\" but foreign key \"a\" is required (not null)."));

    messages.clear();
    s.enablerefint = false;
    rel->DeleteRule = raCascade;
    rel->Check(0, collect);
    EXPECT_EQ(rel->DeleteRule, raNone);
    // The update rule is already raNone from the first run, so here the delete rule is the one
    // removed, and the message comes once.
    EXPECT_EQ(messages.count(
                  "2 Referential integrity is not supported by the target DBMS. Update/delete rule will be removed."),
              1);

    messages.clear();
    s.fkonlytopk = true;
    // One pair is left for a primary key of two columns, so the relationship no longer covers the
    // whole key, as fkonlytopk demands.
    rel->RemovePair(rel->GetPair(1));
    rel->Check(0, collect);
    EXPECT_TRUE(messages.contains(
        "3 The parent attributes of a relationship do not correspond to the primary key of the parent."));

    // Check changes the model as well as reporting: with constraint names switched off it empties
    // the constraint's name template.
    s.enablefkconstraintnames = false;
    rel->Check(0, collect);
    EXPECT_TRUE(rel->ForeignKeyConstraint->NameTemplate.isEmpty());
}

TEST_F(Relationship, ElementRoundTripAndOlderNumericPairs)
{
    TBRNEntity* parent = AddTable("P");
    AddColumn(parent, "id", "INTEGER", true);
    TBRNEntity* child = AddTable("C");
    TBRNRelationship* rel = AddRelationship(parent, child, rtIdentifying);
    // The angle brackets would be taken for a tag unless they are escaped on writing and restored
    // on reading.
    rel->ParentPhrase = "has <many>";
    rel->Cardinality = 3;
    rel->UpdateRule = raRestrict;
    rel->VirtualRel = true;
    const QString text = rel->WriteProperties();

    auto* copy = static_cast<TBRNRelationship*>(dd.AddNew(ClassOf<TBRNRelationship>(), false));
    copy->ReadProperties(text);
    EXPECT_EQ(copy->WriteProperties(), text);
    EXPECT_EQ(copy->ParentPhrase, "has <many>");
    EXPECT_TRUE(copy->VirtualRel);
    EXPECT_EQ(copy->ForeignKeyConstraint->ID, rel->ID + "-FK");
    ASSERT_EQ(copy->PairCount(), 1);

    // Older files numbered the columns of each table.
    QString old = text;
    // A bare number does not say which table it counts in, so reading combines "3" with the
    // parent's ID for the key and "4" with the child's ID for the foreign key.
    old.replace(rel->GetPair(0)->KeyID, "3");
    old.replace(rel->GetPair(0)->ForeignKeyID, "4");
    copy->ReadProperties(old);
    // Still one pair after a second read into the same object: reading replaces the pairs, while
    // Assign adds to them.
    ASSERT_EQ(copy->PairCount(), 1);
    EXPECT_EQ(copy->GetPair(0)->KeyID, ConvertNumericID("3", "ATTR", parent->ID));
    EXPECT_EQ(copy->GetPair(0)->ForeignKeyID, ConvertNumericID("4", "ATTR", child->ID));

    QString broken = text;
    // The identifying type is written as 0. A value that is no number raises instead of falling
    // back to a default.
    broken.replace("<RELTYPE>0</RELTYPE>", "<RELTYPE>x</RELTYPE>");
    EXPECT_THROW(copy->ReadProperties(broken), EConvertError);

    // Absent values take their defaults; "yes" counts as true.
    copy->ReadProperties(WriteFieldValue("MANDATORYPARENT", "YES"));
    EXPECT_TRUE(copy->MandatoryParent);
    // Nothing of the earlier reads may survive: the parent ID goes back to its default "1" and the
    // old pair is gone.
    EXPECT_EQ(copy->ParentObjectID, "1");
    EXPECT_EQ(copy->PairCount(), 0);
}

TEST_F(Relationship, AssignAppendsPairs)
{
    TBRNEntity* parent = AddTable("P");
    AddColumn(parent, "id", "INTEGER", true);
    TBRNEntity* child = AddTable("C");
    TBRNRelationship* rel = AddRelationship(parent, child, rtIdentifying);
    TBRNRelationship copy(nullptr);
    // A pair that exists before Assign is kept, so one own pair and one from the source make two.
    copy.AddPair("k", "f");
    copy.Assign(rel);
    EXPECT_EQ(copy.PairCount(), 2);
    EXPECT_EQ(copy.ChildObjectID, child->ID);
    EXPECT_TRUE(copy.MandatoryParent);
    EXPECT_EQ(copy.ForeignKeyConstraint->NameTemplate, "%relname%");
}

}  // namespace

namespace {

// The foreign keys of a table: through the dictionary (its index), and
// through a plain list of the same objects (a scan of the whole list).
QList<TBRNNamedObject*> reltest_Found(TBRNEntity* table)
{
    return table->GetForeignKeyConstraints().Items();
}

QList<TBRNNamedObject*> reltest_Scan(const TBRNDataDictionary& dd, TBRNEntity* table)
{
    // The view only borrows the objects: they stay in use by the dictionary after it is gone, so
    // it must not free them.
    TBRNNamedObjectsList view(false);
    for (TBRNNamedObject* object : dd)
        view.Add(object);
    return table->GetForeignKeyConstraintsOf(&view).Items();
}

} // namespace

// A table finds its relationships through the dictionary's own index: after
// every kind of change (new, deleted, reconnected, read from text, reordered)
// it finds exactly what a scan of the whole list finds, in list order.
TEST_F(Relationship, TheDictionaryIndexFollowsEveryChange)
{
    TBRNEntity* a = AddTable("A");
    AddColumn(a, "ID", "INTEGER", true);
    TBRNEntity* b = AddTable("B");
    AddColumn(b, "ID", "INTEGER", true);
    TBRNEntity* c = AddTable("C");
    AddColumn(c, "ID", "INTEGER", true);
    // Tables a step did not touch are compared too, so an index entry left behind under the wrong
    // table shows up.
    auto check = [&](const char* step) {
        for (TBRNEntity* table : {a, b, c})
            EXPECT_EQ(reltest_Found(table), reltest_Scan(dd, table)) << step << " " << table->GetName().toStdString();
    };
    TBRNRelationship* ab = AddRelationship(a, b, rtNonIdentifying);
    TBRNRelationship* ac = AddRelationship(a, c, rtNonIdentifying);
    check("made");
    // Guards against both ways agreeing on an empty list.
    ASSERT_EQ(reltest_Found(b).size(), 1);
    TBRNRelationship* bc = AddRelationship(b, c, rtNonIdentifying);
    check("added");
    EXPECT_EQ(reltest_Found(c).size(), 2);
    // A to B becomes A to C, so B loses its one foreign key.
    ab->SetChildObjectID(c->ID);
    check("reconnected");
    EXPECT_TRUE(reltest_Found(b).isEmpty());
    // Both ends change in one call: A to C becomes B to A.
    ac->SetConnectionEnds(b->ID, a->ID);
    check("ends set");
    dd.Delete(bc);
    check("deleted");
    // Putting B's ID in place of C's in the text makes this A to B again. Reading must update the
    // index just as the setters do.
    ab->ReadProperties(ab->WriteProperties().replace(c->ID, b->ID));
    check("read");
    // No end changes here, only the order in the dictionary, which the found list must follow.
    dd.Exchange(dd.IndexOf(ab), dd.IndexOf(ac));
    check("reordered");
    TBRNRelationship* again = AddRelationship(c, b, rtNonIdentifying);
    // B now has two foreign keys, and the newest moves to the front of the dictionary, so it must
    // be found first.
    dd.Move(dd.IndexOf(again), 0);
    check("moved");
    EXPECT_EQ(reltest_Found(b).first(), again->ForeignKeyConstraint.get());
}

namespace {

// Whether a name is taken, asked of every object (what the dictionary's index answers).
bool reltest_NameTakenByScan(const TBRNDataDictionary& dd, const QString& name)
{
    // GetName expands templates, so a relationship's name is compared as it reads now, without
    // regard to the case of ASCII letters.
    for (const TBRNNamedObject* object : dd)
        if (DbObjSameTextAscii(object->GetName(), name))
            return true;
    return false;
}

} // namespace

// Names made from a template change with the tables they name: the
// dictionary's answer to "is this name free" follows them, and follows
// renames, new templates, copies and deletions of plain names too.
TEST_F(Relationship, NameUniquenessFollowsTemplatedAndPlainNames)
{
    TBRNEntity* a = AddTable("A");
    AddColumn(a, "ID", "INTEGER", true);
    TBRNEntity* b = AddTable("B");
    AddColumn(b, "ID", "INTEGER", true);
    TBRNRelationship* ab = AddRelationship(a, b, rtNonIdentifying);
    TBRNRelationship* plain = AddRelationship(b, a, rtNonIdentifying);
    // A template without placeholders gives a fixed name that table renames leave alone.
    plain->SetNameTemplate(QStringLiteral("Relationship1"));
    // Holds names taken at the start, names that become taken or free later, and spellings that
    // differ in case, so an index that is wrong in either direction fails.
    const QStringList names = {"A", "B", "X", "A_B", "a_b", "X_B", "Relationship1", "relationship1",
                               "Relationship2", "B2", "Entity1", "Copy"};
    auto check = [&](const char* step) {
        for (const QString& name : names)
            EXPECT_EQ(dd.IsNameUnique(name), !reltest_NameTakenByScan(dd, name)) << step << " " << name.toStdString();
    };
    check("made");
    EXPECT_FALSE(dd.IsNameUnique("a_b"));
    // The object passed along is left out of the search, so a relationship may keep its own name.
    EXPECT_TRUE(dd.IsNameUnique("A_B", ab));
    EXPECT_FALSE(dd.IsNameUnique("RELATIONSHIP1"));
    EXPECT_EQ(dd.GetUniqueName("Relationship", true), "Relationship2");
    // The relationship itself is not touched, yet its name turns from A_B into X_B, and the index
    // has to notice.
    a->SetName("X");
    check("table renamed");
    EXPECT_TRUE(dd.IsNameUnique("A_B"));
    EXPECT_FALSE(dd.IsNameUnique("X_B"));
    // The child of this relationship is table `a`, now called X, so the template gives X2.
    plain->SetNameTemplate(QStringLiteral("%child%2"));
    check("new template");
    EXPECT_FALSE(dd.IsNameUnique("X2"));
    auto* copy = static_cast<TBRNEntity*>(dd.AddCopy(b));
    check("copied");
    copy->SetName("Copy");
    check("copy renamed");
    // Assign takes over the name too, so two tables are now called Copy and B is free. Leaving out
    // one of the two still finds the other.
    b->Assign(copy);
    check("assigned");
    EXPECT_TRUE(dd.IsNameUnique("B"));
    EXPECT_FALSE(dd.IsNameUnique("Copy", copy));
    // Deleting one of two holders must not free the name, since `b` still bears it.
    dd.Delete(copy);
    check("deleted");
}
