/*
 * Checks a model column, TBRNAttribute, one concern per test: the constraints it carries, its
 * domain, its numbering through a sequence, its key and record roles, its property access and its
 * stored text. The fixture gives a test the table T, and the test adds columns to it with
 * addColumns and reads results back through getters, property names or WriteProperties. Much of
 * the behaviour hangs on the switches of target(), so a test sets those before it links or checks
 * the columns that depend on them. Check reports through collect, and the tests then read
 * messages.
 */
#include "TableTestFixture.h"

#include "foundation/BRNException.h"
#include "support/HostileModel.h"

#include <functional>

// Test data common to the column tests: the table is added after the base set-up has run, and the
// two helpers add further objects to the same dictionary dd, where a column finds them by ID or
// name.
class AttributeTest : public TableModelTest {
protected:
    TBRNEntity* table = nullptr;
    void SetUp() override
    {
        TableModelTest::SetUp();
        table = addTable("T");
    }
    // The domain is a VARCHAR of length 20. The domain test expects exactly these two values on a
    // column that uses it, so changing them here means changing that test.
    TableTestDomain* addDomain(const QString& name)
    {
        auto* domain = static_cast<TableTestDomain*>(dd.AddNew(ClassOf<TableTestDomain>()));
        domain->SetName(name);
        domain->Type->SetPropertyValue("DataType", "VARCHAR");
        domain->Type->SetLength("20");
        return domain;
    }
    // A plain database object counts as a sequence once its Kind is okSequence. The schema "s"
    // makes the qualified name differ from the simple one, so the template tests can tell which of
    // the two was put in.
    TBRNDatabaseObject* addSequence(const QString& name)
    {
        auto* sequence = static_cast<TBRNDatabaseObject*>(dd.AddNew(ClassOf<TBRNDatabaseObject>()));
        sequence->Kind = okSequence;
        sequence->SetName(name);
        sequence->SchemaName = "s";
        return sequence;
    }
};

TEST_F(AttributeTest, ColumnConstraintIdsFollowTheColumn)
{
    TBRNAttribute* a = addColumns(table, {"a"}).first();
    // The constraints are fetched once and the pointers kept while the column changes its ID, so
    // the loop also checks that a new ID renames the existing objects instead of replacing them.
    const std::pair<TBRNConstraint*, const char*> expected[] = {
        {a->NotNullCon(), "-NN"}, {a->DefaultCon(), "-DEF"}, {a->CheckCon(), "-CC"}};
    // The first round sets the ID the column already has, the second a new one. With X9 the
    // constraints must be called X9-NN, X9-DEF and X9-CC and must list X9 as their one column. The
    // list holds copies, so SetID cannot alter the id being compared.
    for (const QString& id : {a->ID, QString("X9")}) {
        a->SetID(id);
        for (const auto& [constraint, suffix] : expected) {
            EXPECT_EQ(constraint->ID, id + suffix);
            EXPECT_EQ(QStringList(constraint->AttributeIDs), QStringList({id}));
            EXPECT_EQ(constraint->Level, clColumn);
        }
    }
    EXPECT_EQ(a->NotNullCon()->ConstraintType, ctNotNull);
    EXPECT_EQ(a->DefaultCon()->ConstraintType, ctDefault);
    EXPECT_EQ(a->CheckCon()->ConstraintType, ctCheck);
}

TEST_F(AttributeTest, DomainDefaultHidesTheOwnOne)
{
    TableTestDomain* domain = addDomain("Money");
    domain->DefaultText = "0";
    TBRNAttribute* a = addColumns(table, {"a"}).first();
    a->SetDefaultValue("1");
    // A data type that starts with @ names a domain. The search ignores case: @money finds Money,
    // and the property then reads back with the domain's own spelling.
    a->SetPropertyValue("DataType", "@money");
    EXPECT_EQ(a->DomainID, domain->ID);
    EXPECT_EQ(a->GetPropertyValue("DataType"), "@Money");
    // Type and length now come from the domain, although the column was never given a length
    // itself.
    EXPECT_EQ(a->DataType->ListName, "VARCHAR");
    EXPECT_EQ(a->DataType->Length, "20");
    // Taking the domain over emptied the own default already; a stored one
    // stays until the check.
    a->DefaultCon()->Value = "1";
    // The column now holds "1" and its domain "0". DefaultValue still shows the stored text, the
    // combined property shows the domain's, and the column's constraint does not count as in use.
    EXPECT_EQ(a->GetPropertyValue("DefaultValue"), "1");
    EXPECT_EQ(a->GetPropertyAccess("DefaultValue"), 1);
    EXPECT_EQ(a->GetPropertyValue("DefaultValueOrDomainDefault"), "0");
    EXPECT_EQ(a->GetPropertyAccess("Length"), 1);
    EXPECT_FALSE(a->DefaultCon()->IsInUse());
    // Check does more than report: it also empties the default that the domain hides.
    a->Check(0, collect);
    EXPECT_TRUE(a->GetDefaultValue().isEmpty());
}

TEST_F(AttributeTest, DomainIdOfAnotherKindIsCleared)
{
    TBRNDatabaseObject* sequence = addSequence("S");
    TBRNAttribute* a = addColumns(table, {"a"}).first();
    // The ID exists in the dictionary but belongs to a sequence, so the link ends up empty instead
    // of pointing at an object of the wrong kind. A name that no domain has ends the same way.
    a->SetDomainID(sequence->ID);
    EXPECT_TRUE(a->DomainID.isEmpty());
    a->SetDomainByName("nothing");
    EXPECT_TRUE(a->DomainID.isEmpty());
}

TEST_F(AttributeTest, AutonumberDefaultThroughASequence)
{
    // With this setting a numbered column gets its number from a default value, which is built
    // from autonumberdefaulttemplate and the name of the linked sequence.
    target().simulateautonumber = 3;
    TBRNDatabaseObject* sequence = addSequence("S");
    const QString quoted = sequence->GetQuotedQualifiedName();
    struct Case {
        QString templ;
        QString expected;
    };
    // The first template has its placeholder between single quotes, the second has four in plain
    // script text. There, the simple forms give the delimited name alone and the others put the
    // schema before it, whether or not the form is called nonquoted.
    const Case cases[] = {
        {"nextval('%quotedqualifiedseqname%')", "nextval('" + quoted + "')"},
        // Outside a literal every form is code of the script: delimited.
        {"%nonquotedqualifiedseqname%|%quotedsimpleseqname%|%nonquotedsimpleseqname%|%seqname%",
         quoted + "|" + sequence->GetQuotedName() + "|" + sequence->GetQuotedName() + "|" + quoted},
        // Placeholders count only when written in lower case.
        {"%SEQNAME%", "%SEQNAME%"},
    };
    for (const Case& c : cases) {
        target().autonumberdefaulttemplate = c.templ;
        // The name takes the current column count, so the rounds add n0, n1 and n2 and no two
        // columns share a name.
        TBRNAttribute* a = addColumns(table, {"n" + QString::number(table->AttributeCount())}).first();
        a->SetSequenceID(sequence->ID);
        EXPECT_TRUE(a->GetAutoNumberDefault());
        EXPECT_EQ(a->GetDefaultValue(), c.expected) << c.templ.toStdString();
        EXPECT_EQ(a->GetPropertyValue("AttributeSequence"), "S");
        // Taking the sequence away also takes the generated default away; the column does not keep
        // the last text.
        a->SetSequenceID(QString());
        EXPECT_FALSE(a->GetAutoNumberDefault());
        EXPECT_TRUE(a->GetDefaultValue().isEmpty());
    }
    // A column that is not numeric has no sequence: every placeholder gives "".
    target().autonumberdefaulttemplate = "nextval('%quotedqualifiedseqname%')";
    TBRNAttribute* text = addColumns(table, {"t"}, "VARCHAR").first();
    // The sequence is set on a VARCHAR column, yet the getter returns none. The default is still
    // built from the template, with nothing between the quotes.
    text->SetSequenceID(sequence->ID);
    EXPECT_EQ(text->GetSequenceID(), QString());
    EXPECT_EQ(text->GetDefaultValue(), "nextval('')");
    EXPECT_EQ(text->GetPropertyAccess("AttributeSequence"), 1);
    EXPECT_EQ(text->GetPropertyAccess("AutoNumberTrigger"), 2);
}

// A sequence name inside the template's '...' literal goes in delimited, the
// literal's quotes (and, where they escape, backslashes) doubled: reading the
// literal back gives the delimited name, whatever the name holds.
TEST_F(AttributeTest, AutonumberDefaultKeepsAnyNameInsideItsLiteral)
{
    target().simulateautonumber = 3;
    // The first name is itself a placeholder and would be expanded a second time if replaced text
    // were scanned again. The second closes the literal and adds a statement if its quote is not
    // doubled.
    const QString names[] = {QStringLiteral("%seqname%"), QStringLiteral("a'); DROP x; --")};
    QStringList all = hostile::hostile_Names();
    all.append(names[0]);
    all.append(names[1]);
    for (const bool backslashes : {false, true}) {
        target().BACKSLASHESCAPES = backslashes;
        for (const QString& name : all) {
            TBRNDatabaseObject* sequence = addSequence(name);
            // The expected name is put together from schema and name, each delimited on its own,
            // so that the test does not depend on the sequence's own name methods.
            const QString delimited = target().QuoteDDLIdentifier("s") + u'.' + target().QuoteDDLIdentifier(name);
            for (const char* templ : {"nextval('%nonquotedqualifiedseqname%')", "nextval('%seqname%')",
                                      "nextval('%quotedqualifiedseqname%')"}) {
                // Inside a literal the three forms must give the same result, the delimited
                // qualified name, so one expected value serves them all.
                target().autonumberdefaulttemplate = templ;
                TBRNAttribute* a = addColumns(table, {"n" + QString::number(table->AttributeCount())}).first();
                a->SetSequenceID(sequence->ID);
                const QString text = a->GetDefaultValue();
                ASSERT_TRUE(text.startsWith("nextval('") && text.endsWith("')")) << text.toStdString();
                // Read the literal as the database does: it must end only at the end.
                QString value;
                // The opening nextval(' has 9 characters and the closing ') has 2, hence 11 in
                // total. For nextval('ab'), 13 characters long, the body is the 2 characters ab.
                const QString body = text.mid(9, text.size() - 11);
                bool ended = false;
                for (qsizetype i = 0; i < body.size(); ++i) {
                    // The backslash must be looked at before the quote: where backslashes escape,
                    // \' is a quote inside the value and not the end of the literal. A backslash
                    // in last place has nothing to escape and is taken as it is.
                    if (backslashes && body.at(i) == u'\\' && i + 1 < body.size()) {
                        value += body.at(++i);
                    } else if (body.at(i) == u'\'') {
                        // Two quotes in a row stand for one in the value, so a''b reads as a'b. A
                        // single one would end the literal early, which the test reports as a
                        // failure.
                        if (i + 1 < body.size() && body.at(i + 1) == u'\'')
                            value += body.at(++i);
                        else
                            ended = true;
                    } else {
                        value += body.at(i);
                    }
                }
                EXPECT_FALSE(ended) << templ << " " << name.toStdString();
                EXPECT_EQ(value, delimited) << templ << " " << name.toStdString();
            }
            // The same names come round again in the second pass, so the sequence is removed
            // before the next one is added.
            dd.Delete(sequence);
        }
    }
    // Outside a literal every form goes in delimited: no name is code.
    TBRNDatabaseObject* sequence = addSequence("it's");
    // Outside a literal the quote in it's is not doubled for a literal; the name is only delimited
    // as an identifier.
    target().autonumberdefaulttemplate = "%nonquotedsimpleseqname% %quotedsimpleseqname%";
    TBRNAttribute* a = addColumns(table, {"plain"}).first();
    a->SetSequenceID(sequence->ID);
    EXPECT_EQ(a->GetDefaultValue(), target().QuoteDDLIdentifier("it's") + " " + target().QuoteDDLIdentifier("it's"));
}

TEST_F(AttributeTest, AutonumberTriggerThroughASequence)
{
    // With this setting the numbering runs through a trigger of the table. Linking the sequence
    // creates it from the template, and the placeholder stays unexpanded in its Code.
    target().simulateautonumber = 2;
    target().autonumbertriggertemplate = "CREATE TRIGGER %triggername% ...";
    TBRNDatabaseObject* sequence = addSequence("S");
    TBRNAttribute* a = addColumns(table, {"id"}).first();
    a->SetSequenceID(sequence->ID);
    ASSERT_EQ(table->Triggers.Count(), 1);
    auto* trigger = table->GetTrigger(0);
    EXPECT_EQ(trigger->Code, "CREATE TRIGGER %triggername% ...");
    EXPECT_EQ(a->GetAutoNumberTriggerID(), trigger->ID);
    EXPECT_TRUE(a->HasAutoNumberTrigger());
    // Column and trigger find each other in both directions. While the link stands, the trigger
    // refuses to be deleted on its own.
    EXPECT_EQ(trigger->GetAutoNumberAttribute(), a);
    EXPECT_THROW(trigger->CanDelete(), EBRNException);
    const QString element = a->WriteProperties();
    EXPECT_TRUE(element.contains("<AUTONUMBERTRIGGER>1</AUTONUMBERTRIGGER>"));
    EXPECT_TRUE(element.contains("<TRIGID>" + trigger->ID + "</TRIGID>"));
    // Unlinking the sequence is what removes the trigger, and the table is left with none.
    a->SetSequenceID(QString());
    EXPECT_EQ(table->Triggers.Count(), 0);
    EXPECT_FALSE(a->HasAutoNumberTrigger());
}

TEST_F(AttributeTest, KeyTextsAndReferences)
{
    TBRNEntity* parent = addTable("P");
    TBRNAttribute* pid = addColumns(parent, {"pid"}).first();
    pid->SetPrimaryKey(true);
    auto cols = addColumns(table, {"id", "ref", "plain"});
    cols[0]->SetPrimaryKey(true);
    auto* relationship = static_cast<TableTestRelationship*>(dd.AddNew(ClassOf<TableTestRelationship>()));
    relationship->Parent = parent;
    relationship->Child = table;
    // One parent key feeds two child columns. The first is also the child's primary key and shows
    // (PK,FK), the second shows (FK), and the third is in no pair and shows nothing.
    relationship->Pairs = {{pid->ID, cols[0]->ID}, {pid->ID, cols[1]->ID}};
    EXPECT_EQ(cols[0]->GetPropertyValue("Key"), "(PK,FK)");
    EXPECT_EQ(cols[1]->GetPropertyValue("Key"), "(FK)");
    EXPECT_EQ(cols[2]->GetPropertyValue("Key"), QString());
    EXPECT_EQ(cols[1]->GetPropertyValue("RefersTo"), "P.pid");
    EXPECT_TRUE(pid->IsKey());
    EXPECT_FALSE(pid->IsForeignKey());
    // Positions count from 0, so the third column is at 2.
    EXPECT_EQ(cols[2]->GetPropertyValue("Position"), "2");
    EXPECT_EQ(cols[2]->GetPropertyAccess("Position"), 1);
    EXPECT_EQ(cols[0]->GetPropertyValue("PK"), "Yes");
}

TEST_F(AttributeTest, PackageLinkDecidesAccess)
{
    TBRNAttribute* a = addColumns(table, {"a"}).first();
    a->PackageName = "P";
    // A package name with item -1 does not restrict the column: the listed properties keep access
    // 0. Item 0 is already a real link, so a test for a link must not treat 0 as none.
    a->PackageItem = -1;
    for (const char* name : {"Position", "Key", "Length", "NotNull", "Collate"})
        EXPECT_EQ(a->GetPropertyAccess(name), 0) << name;
    a->PackageItem = 0;
    // The lookup hands the item name back through its last parameter and returns true when it
    // found one. Package P and item 0 give P0.
    SetPackageItemLookup([](const TBRNAttribute*, const QString& package, int item, QString& name) {
        name = package + QString::number(item);
        return true;
    });
    EXPECT_EQ(a->GetPackageItemName(), "P0");
    EXPECT_EQ(a->GetPropertyAccess("NotNull"), 1);
    EXPECT_EQ(a->GetPropertyAccess("Description"), 0);
    EXPECT_EQ(a->GetPropertyAccess("Position"), 1);
    // An empty function takes the lookup out again. The checks before it are EXPECTs, which do not
    // leave the test, so this line is reached even when one of them fails.
    SetPackageItemLookup({});
}

TEST_F(AttributeTest, CheckMessages)
{
    target().uniquealwaysnotnull = true;
    target().autonumberalwaysindexed = true;
    auto cols = addColumns(table, {"id", "bin", "auto"});
    cols[0]->SetPrimaryKey(true);
    // Null is allowed again after the column became the key; this is the contradiction the first
    // expected message reports.
    cols[0]->SetNotNull(false);
    cols[1]->SetPropertyValue("DataType", "BLOB");
    cols[1]->SetDefaultValue("x");
    TBRNConstraint* unique = table->AddTableConstraint(ctUnique, clTable);
    cols[1]->SetID("Bin-col");
    // Two unique constraints hold the column, one of them with its ID in other letter case. The
    // message still comes once per column, not once per constraint.
    unique->AttributeIDs.append("BIN-COL");
    table->AddTableConstraint(ctUnique, clTable)->AttributeIDs.append(cols[1]->ID);
    cols[2]->DataType->SetAutoNumber(true);
    for (TBRNAttribute* col : cols)
        col->Check(0, collect);
    // The comparison is exact in text and order. The key column gives one message, the BLOB column
    // two and the autonumber column two, in the order the columns are checked.
    EXPECT_EQ(messages, QStringList({
                            "3 Primary key attribute must be not null (required).",
                            "3 Binary data type \"BLOB\" does not allow a default value.",
                            "3 Attribute is part of one or more unique constraint(s) but is not defined as not null.",
                            "3 Autonumber/AUTO_INCREMENT attribute must be required.",
                            "3 Autonumber/AUTO_INCREMENT attribute must be indexed (Primary key or user defined "
                            "index).",
                        }));
    // An index on the column alone satisfies the rule.
    messages.clear();
    // The index and the not null setting below remove the two causes reported for the autonumber
    // column, so its second check must stay silent.
    table->AddIndex()->AddColumn(cols[2]);
    cols[2]->SetNotNull(true);
    cols[2]->Check(0, collect);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
}

TEST_F(AttributeTest, PropertyAccessFollowsTheTarget)
{
    TBRNAttribute* a = addColumns(table, {"a"}).first();
    struct Case {
        const char* name;
        int expected;
    };
    target().enablecolumncollate = false;
    target().enablecheckcolumnconstraintnames = false;
    target().simulateautonumber = 1;
    const Case cases[] = {{"Collate", 2},          {"CheckConstraintName", 2}, {"CheckConstraintNameTemplate", 2},
                          {"NotNullConstraintName", 0}, {"AutoNumberTrigger", 0}, {"AutoNumberDefault", 2},
                          {"AttributeSequence", 2}, {"PhysName", 1},          {"Comment", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(a->GetPropertyAccess(c.name), c.expected) << c.name;
    // Asking for NotNull of a key column makes it required.
    a->SetPrimaryKey(true);
    a->SetNotNull(false);
    // This query changes the column: it was set to allow null just above, and reading the access
    // makes it required. The check of IsNotNull must therefore come after it.
    EXPECT_EQ(a->GetPropertyAccess("NotNull"), 1);
    EXPECT_TRUE(a->IsNotNull());
}

TEST_F(AttributeTest, PropertiesReadAndWriteThroughTheDataType)
{
    TBRNAttribute* a = addColumns(table, {"a"}, "VARCHAR").first();
    a->SetPropertyValue("Length", "80");
    EXPECT_EQ(a->GetPropertyValue("Length"), "80");
    EXPECT_EQ(a->GetPropertyValue("GetDisplayDataType"), a->DataType->GetPhysicalName());
    // Yes/no properties accept lower case and read back as Yes.
    a->SetPropertyValue("NotNull", "yes");
    EXPECT_EQ(a->GetPropertyValue("NotNull"), "Yes");
    a->SetPropertyValue("CheckConstraintNameTemplate", "CK_%x%");
    EXPECT_EQ(a->GetPropertyValue("CheckConstraintNameTemplate"), "CK_%x%");
    a->SetPropertyValue("DefaultValue", "abc");
    EXPECT_EQ(a->GetPropertyValue("DefaultValue"), "abc");
    a->SetPropertyValue("AttributeOptions", "o");
    EXPECT_EQ(a->Options, "o");
    EXPECT_THROW(a->ValidatePropertyValue("ObjectName", ""), EBRNException);
    EXPECT_THROW(a->ValidatePropertyValue("DataType", "NO SUCH TYPE"), EBRNException);
    // An @ name passes validation even though no such domain exists here, while an unknown plain
    // type throws.
    EXPECT_NO_THROW(a->ValidatePropertyValue("DataType", "@anything"));
}

TEST_F(AttributeTest, RecordMembers)
{
    // A dotted name makes a record member only if the part before the dot is a column of the
    // table. R.a and R.b belong to R; X.c has no column X and stays an ordinary column.
    auto cols = addColumns(table, {"R", "R.a", "R.b", "X.c"});
    EXPECT_EQ(cols[1]->GetRecordParentName(), "R");
    EXPECT_TRUE(cols[2]->IsRecordMember());
    EXPECT_FALSE(cols[3]->IsRecordMember());
    EXPECT_FALSE(cols[0]->IsRecordMember());
    // The result is dropped on purpose: the lines below check that building the list leaves the
    // full names of the members as they were.
    cols[0]->GetRecordMemberList();
    EXPECT_EQ(cols[1]->GetName(), "R.a");
    EXPECT_EQ(cols[2]->GetName(), "R.b");
}

TEST_F(AttributeTest, ElementRoundTripAndLegacyFlags)
{
    TBRNAttribute* a = addColumns(table, {"a"}).first();
    a->PackageName = "pkg";
    a->PackageItem = 3;
    a->SimulateAutoNumber = true;
    a->Collation = "C";
    a->SetCheckExpression("a < '<x>'");
    const QString text = a->WriteProperties();
    TBRNAttribute* b = addColumns(table, {"b"}).first();
    b->ReadProperties(text);
    // Column b was created with its own name and ID. Equal text shows that reading replaces these
    // too, along with the package link, the collation and the check expression.
    EXPECT_EQ(b->WriteProperties(), text);
    // "yes" counts like "1"; "-1" IDs count as none.
    b->ReadProperties(QString(text).replace("<AUTONUM>1</AUTONUM>", "<AUTONUM>YES</AUTONUM>")
                      + "\r\n<SEQID>-1</SEQID>\r\n<DOMAINID>-1</DOMAINID>");
    EXPECT_TRUE(b->SimulateAutoNumber);
    EXPECT_TRUE(b->SequenceID.isEmpty());
    EXPECT_TRUE(b->DomainID.isEmpty());
    // A package item that is not a number makes reading fail with an exception; it is not turned
    // into 0 or -1.
    EXPECT_THROW(b->ReadProperties(QString(text).replace("<PKGITEM>3</PKGITEM>", "<PKGITEM>x</PKGITEM>")),
                 std::exception);
}

TEST_F(AttributeTest, TypeTextsWithAndWithoutDomain)
{
    TBRNAttribute* a = addColumns(table, {"a"}, "VARCHAR").first();
    a->SetPropertyValue("Length", "30");
    EXPECT_EQ(a->GetDataTypeText(), "VARCHAR(30)");
    EXPECT_EQ(a->GetPropertyValue("GetScriptDataType"), "VARCHAR(30)");
    TableTestDomain* domain = addDomain("Code");
    domain->SchemaName = "ref";
    a->SetDomainID(domain->ID);
    // With a domain, the type text is the domain's qualified name and no longer VARCHAR(30).
    EXPECT_EQ(a->GetDataTypeText(), "ref.Code");
    EXPECT_EQ(a->GetDomainName(), "Code");
    EXPECT_EQ(a->GetDomainQualifiedName(), "ref.Code");
    // Writing a plain type leaves the domain.
    a->SetPropertyValue("DataType", "INTEGER");
    EXPECT_TRUE(a->DomainID.isEmpty());
    EXPECT_EQ(a->DataType->ListName, "INTEGER");
}

// Column constraints are made on first use: one holding nothing of its own is
// written as if it were there, read back without being made, and made again
// (with the same text) when a value, a name template or a comment comes.
TEST_F(AttributeTest, ColumnConstraintsAreMadeOnlyWhenTheyHoldSomething)
{
    TBRNAttribute* a = addColumns(table, {"a"}).first();
    // The text is taken before any constraint is made and is the reference for the comparisons
    // below. The getters that follow must not make one either.
    const QString bare = a->WriteProperties();
    EXPECT_EQ(a->NotNullConIfMade(), nullptr);
    EXPECT_EQ(a->CheckConIfMade(), nullptr);
    EXPECT_EQ(a->DefaultConIfMade(), nullptr);
    EXPECT_FALSE(a->IsNotNull());
    EXPECT_TRUE(a->GetDefaultValue().isEmpty());
    EXPECT_EQ(a->GetPropertyValue("NotNullConstraintName"), "");
    // Setting false or an empty default on a bare column stores nothing new, so no constraint is
    // made for it.
    a->SetNotNull(false);
    a->SetDefaultValue("");
    EXPECT_EQ(a->DefaultConIfMade(), nullptr);
    // Making one changes nothing in the text.
    a->CheckCon();
    EXPECT_EQ(a->WriteProperties(), bare);
    EXPECT_TRUE(bare.contains("<ID>" + a->ID + "-NN</ID>"));

    // A case sets one thing on one constraint and names the accessor that must find that
    // constraint after reading. The accessors ending in IfMade return null instead of making one,
    // so asking does not disturb the result.
    const struct {
        const char* what;
        std::function<void(TBRNAttribute*)> set;
        TBRNConstraint* (TBRNAttribute::*ifMade)() const;
    } cases[] = {
        {"not null", [](TBRNAttribute* c) { c->SetNotNull(true); }, &TBRNAttribute::NotNullConIfMade},
        {"default", [](TBRNAttribute* c) { c->SetDefaultValue("0"); }, &TBRNAttribute::DefaultConIfMade},
        {"check template",
         [](TBRNAttribute* c) { c->SetPropertyValue("CheckConstraintNameTemplate", "CC_%column%"); },
         &TBRNAttribute::CheckConIfMade},
        {"comment", [](TBRNAttribute* c) { c->NotNullCon()->Comment = "why"; }, &TBRNAttribute::NotNullConIfMade},
        {"options", [](TBRNAttribute* c) { c->DefaultCon()->ConstraintOptions = "x"; },
         &TBRNAttribute::DefaultConIfMade},
    };
    for (const auto& c : cases) {
        TBRNAttribute* source = addColumns(table, {"s"}).first();
        c.set(source);
        const QString text = source->WriteProperties();
        TBRNAttribute* read = addColumns(table, {"r"}).first();
        read->SetID(source->ID);
        read->ReadProperties(text);
        EXPECT_NE((read->*c.ifMade)(), nullptr) << c.what;
        EXPECT_EQ(read->WriteProperties(), text) << c.what;
        // The others stay unmade.
        int made = 0;
        // The count must be 1: the case's own constraint is made, and reading the bare elements of
        // the other two must leave them null.
        for (TBRNConstraint* constraint : {read->NotNullConIfMade(), read->CheckConIfMade(), read->DefaultConIfMade()})
            made += constraint != nullptr;
        EXPECT_EQ(made, 1) << c.what;
    }

    // A bare column read back makes none; a copy of a column with a made
    // constraint takes it over, and a copy of a bare one empties the made one.
    TBRNAttribute* b = addColumns(table, {"b"}).first();
    b->SetID(a->ID);
    b->ReadProperties(bare);
    EXPECT_EQ(b->NotNullConIfMade(), nullptr);
    EXPECT_EQ(b->WriteProperties(), bare);
    // A constraint element that differs from a bare one in its ID alone is
    // read in full: the column renames it after itself, so it holds nothing
    // of its own and stays unmade as well.
    QString otherID = bare;
    otherID.replace("<ID>" + a->ID + "-NN</ID>", "<ID>OTHER-NN</ID>");
    // Stops the test if the replacement found nothing to change, because reading the unchanged
    // text would then pass without testing anything.
    ASSERT_NE(otherID, bare);
    TBRNAttribute* o = addColumns(table, {"o"}).first();
    o->ReadProperties(otherID);
    EXPECT_EQ(o->NotNullConIfMade(), nullptr);
    EXPECT_EQ(o->WriteProperties(), bare);
    // A column whose ID is escaped in the text (IDs are read raw) leaves
    // its bare constraints unmade as well.
    TBRNAttribute* amp = addColumns(table, {"amp"}).first();
    amp->SetID("A&1");
    const QString ampText = amp->WriteProperties();
    // Confirms that the ID really is written in escaped form, A&amp;1 for A&1, so that the read
    // below meets the case it is meant for.
    ASSERT_TRUE(ampText.contains("<ID>A&amp;1-NN</ID>"));
    TBRNAttribute* ampRead = addColumns(table, {"ampRead"}).first();
    ampRead->ReadProperties(ampText);
    EXPECT_EQ(ampRead->NotNullConIfMade(), nullptr);
    EXPECT_EQ(ampRead->CheckConIfMade(), nullptr);
    // One character more than a bare element holds is read in full.
    QString described = bare;
    // A schema name inside the check constraint's element is content of its own, so this
    // constraint is made on reading while the not null one stays unmade.
    described.replace("<ID>" + a->ID + "-CC</ID>\r\n<SCHEMA></SCHEMA>", "<ID>" + a->ID + "-CC</ID>\r\n<SCHEMA>s</SCHEMA>");
    ASSERT_NE(described, bare);
    TBRNAttribute* d = addColumns(table, {"d"}).first();
    d->ReadProperties(described);
    ASSERT_NE(d->CheckConIfMade(), nullptr);
    EXPECT_EQ(d->CheckConIfMade()->SchemaName, "s");
    EXPECT_EQ(d->NotNullConIfMade(), nullptr);
    b->SetDefaultValue("7");
    TBRNAttribute* copy = addColumns(table, {"c"}).first();
    copy->Assign(b);
    EXPECT_EQ(copy->GetDefaultValue(), "7");
    // Assign takes over the ID of the source as well, so the copied default constraint is named
    // after b.
    EXPECT_EQ(copy->DefaultConIfMade()->ID, b->ID + "-DEF");
    TBRNAttribute* plain = addColumns(table, {"p"}).first();
    copy->Assign(plain);
    EXPECT_TRUE(copy->GetDefaultValue().isEmpty());
    // The constraint made by the first Assign stays in place, emptied and renamed after the new
    // source. Being empty, it leaves no trace in the text, which equals that of the bare column.
    EXPECT_EQ(copy->DefaultConIfMade()->ID, plain->ID + "-DEF");
    EXPECT_EQ(copy->WriteProperties(), plain->WriteProperties());
}
