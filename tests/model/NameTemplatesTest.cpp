/*
 * Checks how names are made from templates, whose placeholders between percent signs are filled
 * from the object, its table or the ends of its relationship. The tests build a small model in the
 * fixture's dictionary dd, set a template and compare what GetName or ExpandNameTemplate gives.
 * Names follow later changes: renaming a table or deleting a constraint shows in the next GetName.
 * Also covered are the numbers that keep templated names apart, the escaping of plain names and
 * the default templates of a project.
 */
#include "RelationshipModelFixture.h"

#include "foundation/zSettingsList.h"
#include "model/NameTemplates.h"
#include "model/zConstraint.h"
#include "model/zDomain.h"
#include "model/zIndex.h"
#include "model/zSequence.h"
#include "model/zView.h"

namespace {

using NameTemplates = RelationshipModelTest;

// The template is set once and the name follows the table's later renaming. The brackets around
// the table name do not come through: [Order Lines] gives PK_Order Lines.
TEST_F(NameTemplates, PrimaryKeyFollowsTheTableName)
{
    TBRNEntity* table = AddTable("Orders");
    table->PrimaryKey->SetNameTemplate("PK_%table%");
    EXPECT_EQ(table->PrimaryKey->GetName(), "PK_Orders");
    table->SetName("[Order Lines]");
    EXPECT_EQ(table->PrimaryKey->GetName(), "PK_Order Lines");
}

TEST_F(NameTemplates, RelationshipFamily)
{
    TBRNEntity* parent = AddTable("Customer");
    parent->SetAbbreviation("CUS");
    AddColumn(parent, "cust_id", "INTEGER", true);
    TBRNEntity* child = AddTable("Orders");
    child->SetAbbreviation("ORD");
    TBRNRelationship* first = AddRelationship(parent, child, rtNonIdentifying);
    TBRNRelationship* second = AddRelationship(parent, child, rtNonIdentifying);

    // The rows are tried on the second relationship between the two tables, so %counter% is 2 here
    // and 1 for the first. Placeholders ignore case, and an unknown one stays in the name as
    // written. The key column cust_id migrates under its own name, so parent and child column read
    // alike.
    const struct {
        const char* tmpl;
        const char* expected;
    } cases[] = {
        {"%parent%_%child%", "Customer_Orders"},
        {"%PARENT%_%Child%", "Customer_Orders"},
        {"FK_%parentabb%_%childabb%", "FK_CUS_ORD"},
        // Only the long form is replaced when the text holds it.
        {"%parentabb%_%parenttableabbreviation%", "%parentabb%_CUS"},
        {"%parentcolumn%>%childcolumn%", "cust_id>cust_id"},
        {"R_%counter%", "R_2"},
        {"%unknown%_%child%", "%unknown%_Orders"},
        {"no placeholders", "no placeholders"},
    };
    for (const auto& c : cases) {
        second->SetNameTemplate(c.tmpl);
        EXPECT_EQ(second->GetName(), QString::fromLatin1(c.expected)) << c.tmpl;
    }
    first->SetNameTemplate("R_%counter%");
    EXPECT_EQ(first->GetName(), "R_1");
}

// A name made by a template never clashes with another object of the model
// (a view, a table, an earlier relationship): the template takes a number,
// and the model check's name comparison finds nothing.
TEST_F(NameTemplates, TemplatedNamesTakeTheFirstFreeNumber)
{
    // The two views take customer_orders, in other case, and customer_orders2, so the first free
    // number is 3.
    TBRNEntity* customer = AddTable("customer");
    TBRNEntity* orders = AddTable("orders");
    auto* view = static_cast<TBRNView*>(dd.AddNew(ClassOf<TBRNView>()));
    view->SetName("CUSTOMER_ORDERS");   // compared ignoring case
    auto* taken = static_cast<TBRNView*>(dd.AddNew(ClassOf<TBRNView>()));
    taken->SetName("customer_orders2");
    TBRNRelationship* first = AddRelationship(customer, orders, rtNonIdentifying);
    TBRNRelationship* second = AddRelationship(customer, orders, rtNonIdentifying);
    TBRNRelationship* own = AddRelationship(orders, customer, rtNonIdentifying);
    own->SetNameTemplate("customer_orders");   // a name the user gave stays
    TBRNRelationship* free = AddRelationship(orders, customer, rtNonIdentifying);
    // Two calls, so that the second must count a name numbered earlier: customer_orders3 belongs
    // to an object outside its list but is taken all the same, and second gets 4. The name
    // orders_customer clashes with nothing and takes no number.
    dd.MakeTemplatedNamesUnique({first});
    dd.MakeTemplatedNamesUnique({second, own, free});
    EXPECT_EQ(first->GetName(), "customer_orders3");
    EXPECT_EQ(second->GetName(), "customer_orders4");
    EXPECT_EQ(own->GetName(), "customer_orders");
    EXPECT_EQ(free->GetName(), "orders_customer");
    // The name still follows the tables.
    orders->SetName("order_head");
    EXPECT_EQ(first->GetName(), "customer_order_head3");
    // The check reports both members of a clashing pair, each in its own spelling. Here these are
    // the view and own, so the numbered names clash with nothing.
    QStringList errors;
    dd.CheckUniqueQualifiedNames("Name", [&](TBRNPersistent*, int, TBRNNamedObject* o, const QString& text) {
        errors << o->GetName() + ": " + text;
    });
    EXPECT_EQ(errors, (QStringList{"CUSTOMER_ORDERS: Name \"CUSTOMER_ORDERS\" is not unique.",
                                   "customer_orders: Name \"customer_orders\" is not unique."}));
}

// Within the relationship's own template %relname% gives the stored Name, not GetName, which would
// expand the same template again without end. The foreign key takes the relationship's finished
// name.
TEST_F(NameTemplates, RelationshipNameInItsOwnTemplateEnds)
{
    TBRNEntity* parent = AddTable("P");
    AddColumn(parent, "id", "INTEGER", true);
    TBRNEntity* child = AddTable("C");
    TBRNRelationship* rel = AddRelationship(parent, child, rtNonIdentifying);
    EXPECT_EQ(rel->ForeignKeyConstraint->GetName(), "P_C");

    rel->Name = "Stored";
    rel->SetNameTemplate("%relname%_%quotedsimplerelname%_%child%");
    EXPECT_EQ(rel->GetName(), "Stored_Stored_C");
    EXPECT_EQ(rel->ForeignKeyConstraint->GetName(), "Stored_Stored_C");

    // The foreign-key column template sees the full relationship name.
    KeyMigrationOptions().fkcolumnnamegenerationoption3 = "%relname%_%column%";
    // With the option set beforehand, the key column arrives in D as P_D_id: P_D from the
    // relationship, id from the parent's column.
    TBRNEntity* other = AddTable("D");
    TBRNRelationship* rel2 = AddRelationship(parent, other, rtNonIdentifying);
    EXPECT_EQ(Names(other), QStringList({"P_D_id"}));
    EXPECT_EQ(rel2->GetName(), "P_D");
}

// A name is never read again for placeholders: a table whose name holds
// placeholder text gives it as it is, and a name taken as it is (from a
// database) through EscapeNameTemplate expands to exactly itself.
TEST_F(NameTemplates, NamesHoldingPlaceholderTextAreNeverFilled)
{
    // Filling the table's name a second time would give ix_AB1_1 below; the expected name keeps
    // the placeholder text.
    TBRNEntity* table = AddTable("%tableabb%%counter%");
    table->SetAbbreviation("AB");
    AddColumn(table, "%table%", "INTEGER", true);
    TBRNIndex* index = table->AddIndex();
    index->SetNameTemplate("ix_%table%_%counter%");
    EXPECT_EQ(index->GetName(), "ix_%tableabb%%counter%_1");
    index->AddColumn(table->GetAttribute(0));
    index->SetNameTemplate("%column%|%tableabb%");
    EXPECT_EQ(index->GetName(), "%table%|AB");
    // Adjacent placeholders and "%%" as one "%".
    index->SetNameTemplate("%tableabb%%counter%%%x");
    EXPECT_EQ(index->GetName(), "AB1%x");
    // The names hold a real placeholder, doubled and lone percent signs, and pairs around other
    // text. The escaped form of each must expand back to the name, on an index and on a primary
    // key.
    for (const QString& name : {QStringLiteral("ix%tablename%"), QStringLiteral("%%"), QStringLiteral("100%"),
                                QStringLiteral("%1%"), QStringLiteral("%"), QStringLiteral("a%b%c%d")}) {
        index->SetNameTemplate(EscapeNameTemplate(name));
        EXPECT_EQ(index->GetName(), name);
        table->PrimaryKey->SetNameTemplate(EscapeNameTemplate(name));
        EXPECT_EQ(table->PrimaryKey->GetName(), name);
    }
}

TEST_F(NameTemplates, TableConstraintCounterFollowsThePosition)
{
    // Counted from 1 in TableConstraints, the second constraint stands at 2 until the first is
    // deleted. It then moves up, and its name changes without a new template.
    TBRNEntity* table = AddTable("Orders");
    TBRNConstraint* first = table->AddTableConstraint(ctUnique, clTable);
    TBRNConstraint* second = table->AddTableConstraint(ctCheck, clTable);
    first->SetNameTemplate("TUC_%table%_%counter%");
    second->SetNameTemplate("TUC_%table%_%counter%");
    EXPECT_EQ(second->GetName(), "TUC_Orders_2");
    table->TableConstraints.Delete(first);
    EXPECT_EQ(second->GetName(), "TUC_Orders_1");
    // The primary key is not in the list of table constraints.
    table->PrimaryKey->SetNameTemplate("PK_%counter%");
    EXPECT_EQ(table->PrimaryKey->GetName(), "PK_0");
}

TEST_F(NameTemplates, IndexColumnAndOtherKinds)
{
    TBRNEntity* table = AddTable("Orders");
    table->SetAbbreviation("ORD");
    TBRNAttribute* no = AddColumn(table, "OrderNo");
    TBRNAttribute* total = AddColumn(table, "Total");
    TBRNIndex* index = table->AddIndex();
    // An index without columns has nothing for %column%, so the name ends in the underscore before
    // it.
    EXPECT_EQ(ExpandNameTemplate(index, "IDX_%table%_%counter%_%column%"), "IDX_Orders_1_");
    index->AddColumn(no);
    EXPECT_EQ(ExpandNameTemplate(index, "IDX_%tableabb%_%column%"), "IDX_ORD_OrderNo");

    // For a column %counter% is its place in the table: Total is the second.
    EXPECT_EQ(ExpandNameTemplate(total, "%table%.%column%#%counter%"), "Orders.Total#2");
    EXPECT_EQ(ExpandNameTemplate(table, "%tablename%/%TABLEABBREVIATION%"), "Orders/ORD");

    auto* domain = static_cast<TBRNDomain*>(dd.AddNew(ClassOf<TBRNDomain>()));
    domain->SetName("Money");
    EXPECT_EQ(ExpandNameTemplate(domain, "D_%domainname%"), "D_Money");
    auto* sequence = static_cast<TBRNSequence*>(dd.AddNew(ClassOf<TBRNSequence>()));
    sequence->SetName("S1");
    EXPECT_EQ(ExpandNameTemplate(sequence, "%seqname%_%table%"), "S1_%table%");
    auto* view = static_cast<TBRNView*>(dd.AddNew(ClassOf<TBRNView>()));
    view->SetName("V");
    EXPECT_EQ(ExpandNameTemplate(view, "%viewname%%view%"), "VV");
    for (const TBRNNamedObject* object : std::initializer_list<const TBRNNamedObject*>{table, no, index, domain,
                                                                                        sequence, view})
        EXPECT_EQ(ExpandNameTemplate(object, "plain_text"), "plain_text");
}

TEST_F(NameTemplates, DefaultProjectTemplates)
{
    // A template set beforehand is kept and the missing ones are added; the count of 12 includes
    // it.
    TBRNSettingsList templates;
    templates.SetValue("RELNAMETEMPLATE", "mine");
    FillDefaultNameTemplates(templates);
    EXPECT_EQ(templates.GetCount(), 12);
    EXPECT_EQ(templates.GetValue("RELNAMETEMPLATE"), "mine");
    EXPECT_EQ(templates.GetValue("FKCONNAMETEMPLATE"), "%relname%");
    EXPECT_EQ(templates.GetValue("AKINDEXNAMETEMPLATE"), "IDX_%table%_%counter%_AK");

    TBRNEntity* parent = AddTable("Customer");
    ApplyDefaultNameTemplates(parent, templates);
    TBRNAttribute* id = AddColumn(parent, "id", "INTEGER", true);
    ApplyDefaultNameTemplates(id, templates);
    TBRNEntity* child = AddTable("Orders");
    // The relationship is added directly here and gets its ends before the templates are applied.
    // The foreign key's %relname% then gives mine, the name from the relationship's template.
    auto* rel = static_cast<TBRNRelationship*>(dd.AddNew(ClassOf<TBRNRelationship>()));
    rel->SetConnectionEnds(parent->ID, child->ID);
    ApplyDefaultNameTemplates(rel, templates);
    EXPECT_EQ(parent->PrimaryKey->GetName(), "PK_Customer");
    EXPECT_EQ(id->NotNullCon()->GetName(), "NN_Customer_id");
    EXPECT_EQ(rel->GetName(), "mine");
    EXPECT_EQ(rel->ForeignKeyConstraint->GetName(), "mine");
}

}  // namespace
