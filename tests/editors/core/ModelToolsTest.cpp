// The model tools of the editors without their windows: the smart
// relationship finder's matching and proposals, applying name templates and
// changing the case of names as one undo action each.
#include "editors/core/AttributeTools.h"
#include "editors/core/NameTools.h"
#include "editors/core/ProjectOptionsCore.h"
#include "editors/core/SchemaEdits.h"
#include "editors/core/SmartRelationshipFinderCore.h"
#include "foundation/BRNException.h"
#include "model/zConstraint.h"
#include "model/zDataType.h"
#include "model/zIndex.h"
#include "project/BRNDiagrams.h"
#include "project/BRNUndo.h"
#include "project/ProjectFixture.h"

namespace {

// Each test builds small tables with the fixture's helpers, runs a tool on the project's
// dictionary and reads the result back from the model. Tools that take the undo list are also
// judged by the number and caption of its actions. The relationship finder works in two steps,
// first collecting proposals and then adding the ticked ones, while the schema work list keeps its
// edits to itself until Apply. Two tests fetch their table by name again after an undo instead of
// reusing the earlier pointer.
class ModelTools : public ProjectTest {
protected:
    void SetUp() override
    {
        ProjectTest::SetUp();
        p.DataDictionary->SetDBID(QStringLiteral("dbindependent"));
        main = p.Diagrams->AddMainDiagram();
        undo.DataDictionary = p.DataDictionary.get();
    }
    // Creates a table on the main diagram with the given columns. Key columns are counted from the
    // front: with {"ID", "NAME"} and 1 only ID joins the key, and the default 0 leaves the table
    // without one.
    TBRNEntity* table(const char* name, std::initializer_list<const char*> columns, int keyColumns = 0)
    {
        auto* e = static_cast<TBRNEntity*>(p.AddNewObject(ClassOf<TBRNEntity>(), main, 40, 40));
        e->SetName(QLatin1String(name));
        int i = 0;
        for (const char* c : columns) {
            TBRNAttribute* a = e->AddAttribute();
            a->SetName(QLatin1String(c));
            if (i++ < keyColumns)
                a->SetPrimaryKey(true);
        }
        return e;
    }
    // Compares names with regard to case and returns the first match, or null when there is none.
    // Callers use the result unchecked, so they must ask for a column they created.
    static TBRNAttribute* column(TBRNEntity* e, const char* name)
    {
        for (int i = 0; i < e->AttributeCount(); ++i)
            if (e->GetAttribute(i)->GetName() == QLatin1String(name))
                return e->GetAttribute(i);
        return nullptr;
    }
    // Runs a new search on each call, so the result reflects the model as it stands at that
    // moment. A proposal reads as PARENT(columns)->CHILD(columns), in the order the search lists
    // them.
    QStringList proposals()
    {
        TSmartRelationshipSearch search(p.DataDictionary.get());
        search.FindCandidates();
        QStringList out;
        for (const auto& x : search.Proposals)
            out << x->ParentEntity()->GetName() + QLatin1Char('(') + x->ParentAttributesText() + QStringLiteral(")->") +
                       x->ChildEntity()->GetName() + QLatin1Char('(') + x->ChildAttributesText() + QLatin1Char(')');
        return out;
    }
    TBRNProject p;
    TBRNDiagram* main = nullptr;
    TBRNUndoList undo;
};

TEST_F(ModelTools, FinderMatchesEachNameRuleOnItsOwn)
{
    struct Case {
        const char* parent;
        const char* key;
        const char* candidate;
        bool match;
    };
    // A row gives the parent table, its key column, the candidate column in the other table and
    // whether the two should match.
    const Case cases[] = {
        {"CUSTOMER", "ID", "CUSTOMER_ID", true},        // the table name inside the column
        {"ITEM", "ID", "ITEMID", true},                 // table name + key name, no separator
        {"ITEMS", "ID", "ITEMID", true},                // a plural table name
        {"CUSTOMER", "ID", "ID", false},                // a plain ID never matches
        {"CLIENT", "CUSTOMERID", "CUSTOMERID", true},   // the same key name
        {"CLIENT", "CUSTOMERID", "MAIN_CUSTOMERID", true},
        {"CLIENT", "CUSTOMERID", "CUSTOMERID_OLD", true},
        {"ORDERS", "ORDERID", "ORDERDATE", false},      // excluded words
        {"CUSTOMER", "ID", "CUSTOMER_CITY", false},
        {"CUSTOMER", "ID", "NAME", false},
        {"PRODUCT", "PRODUCTCODE", "PRODUCTCOD", true}, // similar long names
        {"PRODUCT", "ID", "PRICE", false},
    };
    for (const Case& c : cases) {
        TBRNProject fresh;
        // Each row needs an empty dictionary, but the helpers work on p. Its dictionary is
        // therefore swapped out for the row and swapped back at the end, so tables of one row
        // cannot match those of another.
        p.DataDictionary.swap(fresh.DataDictionary);
        p.DataDictionary->SetDBID(QStringLiteral("dbindependent"));
        TBRNEntity* parent = table(c.parent, {c.key}, 1);
        // OTHERKEY takes the key position, which leaves the candidate as a plain column at index
        // 1, where the check below reads it.
        TBRNEntity* child = table("OTHER", {"OTHERKEY", c.candidate}, 1);
        TSmartRelationshipSearch search(p.DataDictionary.get());
        search.FindCandidates();
        // Asks about this one pair directly instead of going through the proposals, so a failing
        // row points at the matching itself.
        EXPECT_EQ(search.AttributesMatch(parent->GetAttribute(0), child->GetAttribute(1)), c.match)
            << c.parent << "." << c.key << " ~ " << c.candidate;
        p.DataDictionary.swap(fresh.DataDictionary);
    }
}

TEST_F(ModelTools, FinderProposesOnlyNewDistinctRelationships)
{
    TBRNEntity* customer = table("CUSTOMER", {"ID", "NAME"}, 1);
    TBRNEntity* orders = table("ORDERS", {"ID", "CUSTOMER_ID", "ORDERDATE"}, 1);
    // An index on the same column: found twice, listed once.
    TBRNIndex* index = orders->AddIndex();
    index->AddColumn(column(orders, "CUSTOMER_ID"));
    // An index on an expression is no candidate.
    TBRNIndex* expression = orders->AddIndex();
    expression->AddColumn(nullptr, QStringLiteral("upper(name)"));
    // Another data type: no match.
    TBRNEntity* notes = table("NOTES", {"NOTE", "CUSTOMER_ID"});
    // The column name alone would match CUSTOMER as it does in ORDERS; only the changed type name
    // keeps NOTES out of the proposals.
    column(notes, "CUSTOMER_ID")->GetDataType()->ListName = QStringLiteral("SomethingElse");
    EXPECT_EQ(proposals(), QStringList{"CUSTOMER(ID)->ORDERS(CUSTOMER_ID)"});

    // Connected tables get none, in either direction.
    auto* r = static_cast<TBRNRelationship*>(
        p.AddNewObject(ClassOf<TBRNRelationship>(), main, 0, 0, orders->ID, customer->ID));
    ASSERT_TRUE(r);
    EXPECT_TRUE(proposals().isEmpty());
}

TEST_F(ModelTools, FinderAddsOnlyTickedProposalsWithTheTemplates)
{
    TBRNEntity* customer = table("CUSTOMER", {"ID"}, 1);
    TBRNEntity* orders = table("ORDERS", {"ID", "CUSTOMER_ID"}, 1);
    table("INVOICE", {"ID", "CUSTOMERID"}, 1);
    TSmartRelationshipSearch search(p.DataDictionary.get());
    search.FindCandidates();
    // One proposal each for ORDERS and INVOICE, whose columns CUSTOMER_ID and CUSTOMERID both fit
    // the key of CUSTOMER.
    ASSERT_EQ(search.Proposals.size(), 2u);
    QList<TBRNNamedObject*> before;
    p.DataDictionary->GetRelationships(before);
    // Proposals start unticked, so this call adds nothing and returns an empty list.
    EXPECT_TRUE(search.AddSelectedRelationships(QStringLiteral("R_%child%"), QStringLiteral("FK_%child%")).isEmpty());
    search.Proposals[0]->Add = true;
    const QList<TBRNNamedObject*> added =
        search.AddSelectedRelationships(QStringLiteral("%parent%_%child%"), QStringLiteral("FK_X"));
    ASSERT_EQ(added.size(), 1);
    auto* r = static_cast<TBRNRelationship*>(added[0]);
    EXPECT_EQ(r->ParentObjectID, customer->ID);
    EXPECT_EQ(r->ChildObjectID, orders->ID);
    // The template is stored with its placeholders, not with the names filled in.
    EXPECT_EQ(r->NameTemplate, QStringLiteral("%parent%_%child%"));
    EXPECT_EQ(r->ForeignKeyConstraint->NameTemplate, QStringLiteral("FK_X"));
    ASSERT_EQ(r->PairCount(), 1);
    // The pair points to the column that was already in ORDERS; no new foreign key column stands
    // in for it.
    EXPECT_EQ(r->GetPairForeignKeyID(0), column(orders, "CUSTOMER_ID")->ID);
}

TEST_F(ModelTools, NameTemplatesTouchOnlyTheirObjectsInOneAction)
{
    TBRNEntity* a = table("A", {"ID", "X"}, 1);
    TBRNEntity* b = table("B", {"ID"}, 1);
    a->PrimaryKey->SetNameTemplate(QStringLiteral("PK_%table%"));
    b->PrimaryKey->SetNameTemplate(QStringLiteral("PK_%table%"));
    // Already templated: nothing changes, no action.
    EXPECT_EQ(ApplyNameTemplate(*p.DataDictionary, &undo, QStringLiteral("PKCONNAMETEMPLATE"),
                                QStringLiteral("PK_%table%"), ntsAll),
              0);
    EXPECT_EQ(undo.Count(), 0);
    // Only where the old template was used.
    b->PrimaryKey->SetNameTemplate(QStringLiteral("MYKEY"));
    // The last argument limits the run to objects that still carry the old template. A has
    // PK_%table% and changes, B was just given MYKEY and stays, hence a count of 1.
    EXPECT_EQ(ApplyNameTemplate(*p.DataDictionary, &undo, QStringLiteral("PKCONNAMETEMPLATE"),
                                QStringLiteral("KEY_%table%"), ntsAll, QStringLiteral("PK_%table%")),
              1);
    EXPECT_EQ(a->PrimaryKey->NameTemplate, QStringLiteral("KEY_%table%"));
    EXPECT_EQ(b->PrimaryKey->NameTemplate, QStringLiteral("MYKEY"));
    ASSERT_EQ(undo.Count(), 1);
    EXPECT_EQ(undo.GetAction(0)->Caption, QStringLiteral("apply name template: KEY_%table%"));
    undo.Undo(&p);
    EXPECT_EQ(a->PrimaryKey->NameTemplate, QStringLiteral("PK_%table%"));

    // Empty names only.
    a->PrimaryKey->SetNameTemplate(QString());
    EXPECT_EQ(ApplyNameTemplate(*p.DataDictionary, &undo, QStringLiteral("PKCONNAMETEMPLATE"),
                                QStringLiteral("PK2_%table%"), ntsEmptyNames),
              1);
    EXPECT_EQ(b->PrimaryKey->NameTemplate, QStringLiteral("MYKEY"));

    // Column checks and table checks stay apart.
    auto* tableCheck = static_cast<TBRNConstraint*>(a->AddChild(ClassOf<TBRNConstraint>(), true));
    ASSERT_TRUE(tableCheck);
    tableCheck->ConstraintType = ctCheck;
    // Type and level together make this a table check, so it belongs to the TCCONNAMETEMPLATE
    // objects and not to the CCONNAMETEMPLATE ones.
    tableCheck->Level = clTable;
    const QList<TBRNNamedObject*> columnChecks =
        NameTemplateObjects(*p.DataDictionary, QStringLiteral("CCONNAMETEMPLATE"));
    EXPECT_FALSE(columnChecks.contains(tableCheck));
    EXPECT_TRUE(NameTemplateObjects(*p.DataDictionary, QStringLiteral("TCCONNAMETEMPLATE")).contains(tableCheck));
}

TEST_F(ModelTools, CaseChangeConvertsChosenKindsAndUndoesWhole)
{
    TBRNEntity* a = table("Customer", {"Id", "First_name"}, 1);
    a->PrimaryKey->SetNameTemplate(QStringLiteral("pk_%table%"));
    TCaseChangeKinds none;
    // Choosing no kind is an error, and it must leave no empty action in the undo list.
    EXPECT_THROW(ChangeCaseOfNames(*p.DataDictionary, &undo, none, 1), EBRNException);
    EXPECT_EQ(undo.Count(), 0);

    TCaseChangeKinds attributes;
    attributes.Attributes = true;
    // Mode 1 gives upper case. Both Id and First_name change, so the count is 2, while the table
    // keeps its name because only attributes were chosen.
    EXPECT_EQ(ChangeCaseOfNames(*p.DataDictionary, &undo, attributes, 1), 2);
    EXPECT_EQ(a->GetName(), QStringLiteral("Customer"));
    EXPECT_EQ(a->GetAttribute(1)->GetName(), QStringLiteral("FIRST_NAME"));
    ASSERT_EQ(undo.Count(), 1);
    EXPECT_EQ(undo.GetAction(0)->Caption, QStringLiteral("change case of names"));
    // Two columns were renamed, but they belong to one table, so the action holds a single entry.
    EXPECT_EQ(undo.GetAction(0)->ModelEntries.size(), 1u);
    undo.Undo(&p);
    // The table is looked up again by name because the earlier pointer is not relied on after the
    // undo.
    a = static_cast<TBRNEntity*>(p.DataDictionary->FindByClassAndName(ClassOf<TBRNEntity>(), QStringLiteral("Customer")));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->GetAttribute(1)->GetName(), QStringLiteral("First_name"));

    TCaseChangeKinds entities;
    entities.Entities = true;
    // The result counts names that really change. Mode 4 leaves Customer as it is and gives 0,
    // while mode 2 turns it into customer and gives 1.
    EXPECT_EQ(ChangeCaseOfNames(*p.DataDictionary, &undo, entities, 4), 0);
    EXPECT_EQ(ChangeCaseOfNames(*p.DataDictionary, &undo, entities, 2), 1);
    EXPECT_EQ(a->GetName(), QStringLiteral("customer"));
}

TEST_F(ModelTools, ChangedProjectTemplatesRenameExactlyTheObjectsOfThePreviousOne)
{
    TBRNEntity* a = table("A", {"ID"}, 1);
    TBRNEntity* b = table("B", {"ID"}, 1);
    TBRNEntity* c = table("C", {"ID"}, 1);
    p.GetNameTemplates().SetValue(QStringLiteral("PKCONNAMETEMPLATE"), QStringLiteral("T1"));
    // A carries the project's template, B a name of its own and C another template. Only A should
    // follow when T1 becomes T2.
    a->PrimaryKey->SetNameTemplate(QStringLiteral("T1"));
    b->PrimaryKey->SetNameTemplate(QStringLiteral("OWN"));
    c->PrimaryKey->SetNameTemplate(QStringLiteral("T3"));
    // Must be read before the new values are stored, since the later call finds the changed
    // templates by comparing this copy with what the project then holds.
    const TProjectOptionsValues previous = LoadProjectOptions(p);
    TProjectOptionsValues now = previous;
    // Templates is parallel to the key list, so the position of a key there is also the index of
    // its template.
    const int pk = int(ProjectOptionTemplateKeys().indexOf(QStringLiteral("PKCONNAMETEMPLATE")));
    now.Templates[pk] = QStringLiteral("T2");
    now.Author = QStringLiteral("me");
    StoreProjectOptions(p, now);
    EXPECT_FALSE(ApplyChangedNameTemplates(p, &undo, previous));
    EXPECT_EQ(a->PrimaryKey->NameTemplate, QStringLiteral("T2"));
    EXPECT_EQ(b->PrimaryKey->NameTemplate, QStringLiteral("OWN"));
    EXPECT_EQ(c->PrimaryKey->NameTemplate, QStringLiteral("T3"));
    EXPECT_EQ(LoadProjectOptions(p).Author, QStringLiteral("me"));

    // From an empty template every other one takes the new template.
    TProjectOptionsValues empty = LoadProjectOptions(p);
    // Storing the empty template first and T4 afterwards makes "empty" the previous state that is
    // passed to the call below.
    empty.Templates[pk] = QString();
    StoreProjectOptions(p, empty);
    TProjectOptionsValues four = empty;
    four.Templates[pk] = QStringLiteral("T4");
    StoreProjectOptions(p, four);
    ApplyChangedNameTemplates(p, &undo, empty);
    for (TBRNEntity* e : {a, b, c})
        EXPECT_EQ(e->PrimaryKey->NameTemplate, QStringLiteral("T4"));

    // Table options in one action; no tables with indexes: no index action.
    const int actions = undo.Count();
    // The count is the number of tables changed: A, B and C.
    EXPECT_EQ(ApplyTableOptionsToAll(*p.DataDictionary, &undo, QStringLiteral("ENGINE=x")), 3);
    EXPECT_EQ(a->TableOptions, QStringLiteral("ENGINE=x"));
    EXPECT_EQ(undo.GetAction(0)->Caption, QStringLiteral("apply table options"));
    EXPECT_EQ(ApplyIndexOptionsToAll(*p.DataDictionary, &undo, QStringLiteral("x")), 0);
    // Only the table options added an action; the index run that changed nothing left none behind.
    EXPECT_EQ(undo.Count(), actions + 1);
}


TEST_F(ModelTools, SchemaEditsStayOnCopiesUntilAppliedAndKeepNamesUnique)
{
    // Two tables may share the name A here because their schemas differ: the first is about to get
    // S1, the second has none.
    TBRNEntity* a1 = table("A", {"ID"}, 1);
    TBRNEntity* a2 = table("A", {"ID"}, 1);
    a1->SchemaName = QStringLiteral("S1");
    {
        TSchemaWorkList work(*p.DataDictionary);
        // The list starts with the schemas in use; the missing schema of the second table is not
        // an entry.
        EXPECT_EQ(work.Schemas, QStringList{"S1"});
        EXPECT_THROW(work.AddSchema(QString()), EBRNException);
        // Schema names are compared without regard to case, so s1 counts as the existing S1.
        EXPECT_THROW(work.AddSchema(QStringLiteral("s1")), EBRNException);
        work.AddSchema(QStringLiteral("S2"));
        // A cancelled rename (empty answer) changes nothing.
        work.RenameSchema(QStringLiteral("S1"), QString());
        EXPECT_EQ(work.Rows[0].Schema, QStringLiteral("S1"));
        // Deleting S1 would make two tables "A": refused, the model untouched.
        work.DeleteSchema(QStringLiteral("S1"));
        try {
            work.Apply(&undo);
            // Reached only if Apply returns normally, so a missing refusal fails the test instead
            // of passing unnoticed.
            ADD_FAILURE() << "not refused";
        } catch (const EBRNException& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()),
                      QStringLiteral("A is not unique, please change the schema to make it unique."));
        }
        EXPECT_EQ(a1->SchemaName, QStringLiteral("S1"));
        EXPECT_EQ(undo.Count(), 0);
        // Marked rows of the shown list take a schema; the filter clears the marks.
        QList<int> shown = work.Filter(QStringLiteral("<EMPTY>"));
        // Both rows are without a schema by now: one never had any and the other lost S1. The
        // refused Apply kept the edits in the work list.
        ASSERT_EQ(shown.size(), 2);
        // Filter returns indexes into Rows, so a position in the shown list must go through shown
        // before it reaches a row.
        work.Rows[shown[1]].Marked = true;
        work.SetSchemaOfMarked(shown, QStringLiteral("S2"));
        EXPECT_EQ(work.Filter(QStringLiteral("S2")).size(), 1);
        EXPECT_FALSE(work.Rows[shown[1]].Marked);
        // This time the names are unique, one A without a schema and one in S2. Both tables differ
        // from the model, so the count is 2.
        EXPECT_EQ(work.Apply(&undo), 2);
    }
    EXPECT_TRUE(a1->SchemaName.isEmpty());
    EXPECT_EQ(a2->SchemaName, QStringLiteral("S2"));
    ASSERT_EQ(undo.Count(), 1);
    EXPECT_EQ(undo.GetAction(0)->Caption, QStringLiteral("changing schema/owner"));
    undo.Undo(&p);
    EXPECT_EQ(a1->SchemaName, QStringLiteral("S1"));
    EXPECT_TRUE(a2->SchemaName.isEmpty());
}

TEST_F(ModelTools, SortCodesReadAndWriteAndCopiesAreNewUnlinkedColumns)
{
    struct Case {
        const char* option;
        QStringList entries;
        const char* written;
    };
    // A row gives the stored code, the entries read from it and the code written back. Letters
    // other than P and R are skipped, and an entry the code does not name is added at the end. UXR
    // thus yields Required, then Primary Key, and is written as RP; an empty code yields PR.
    const Case cases[] = {
        {"PRU", {"Primary Key", "Required"}, "PR"},
        {"RP", {"Required", "Primary Key"}, "RP"},
        {"UXR", {"Required", "Primary Key"}, "RP"},
        {"", {"Primary Key", "Required"}, "PR"},
        {"XXXP", {"Primary Key", "Required"}, "PR"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SortOptionEntries(QLatin1String(c.option)), c.entries) << c.option;
        EXPECT_EQ(SortOptionFromEntries(c.entries), QLatin1String(c.written)) << c.option;
    }

    TBRNEntity* a = table("A", {"NAME", "ID"});
    // The key is the second column, so sorting with the primary key first has to move it.
    a->GetAttribute(1)->SetPrimaryKey(true);
    EXPECT_EQ(SortAllAttributes(*p.DataDictionary, &undo, QStringLiteral("PR")), 1);
    EXPECT_EQ(a->GetAttribute(0)->GetName(), QStringLiteral("ID"));
    EXPECT_EQ(undo.GetAction(0)->Caption, QStringLiteral("sorting attributes"));
    const int actions = undo.Count();
    // The columns are already in order, so a second run counts no table and must not add an
    // action.
    EXPECT_EQ(SortAllAttributes(*p.DataDictionary, &undo, QStringLiteral("PR")), 0);
    EXPECT_EQ(undo.Count(), actions);

    // Found by name because the sort has changed the positions.
    TBRNAttribute* name = column(a, "NAME");
    name->PackageName = QStringLiteral("pkg");
    name->PackageItem = 2;
    // An empty list of source columns is refused even though a target table is given.
    EXPECT_THROW(CopyAttributes(*p.DataDictionary, &undo, {}, {a}), EBRNException);
    // The target is the table the column comes from. The copy is appended as the third column and
    // keeps the name NAME, but it gets its own ID.
    EXPECT_EQ(CopyAttributes(*p.DataDictionary, &undo, {name}, {a}), 1);
    ASSERT_EQ(a->AttributeCount(), 3);
    TBRNAttribute* copy = a->GetAttribute(2);
    EXPECT_EQ(copy->GetName(), QStringLiteral("NAME"));
    EXPECT_NE(copy->ID, name->ID);
    // The package link set above must not go along with the copy, while the original keeps it.
    EXPECT_TRUE(copy->PackageName.isEmpty());
    EXPECT_EQ(copy->PackageItem, -1);
    EXPECT_EQ(name->PackageName, QStringLiteral("pkg"));
    // Index 0 is the newest action: the earlier sort is still in the list behind it.
    EXPECT_EQ(undo.GetAction(0)->Caption, QStringLiteral("copy attributes"));
    undo.Undo(&p);
    a = static_cast<TBRNEntity*>(p.DataDictionary->FindByClassAndName(ClassOf<TBRNEntity>(), QStringLiteral("A")));
    EXPECT_EQ(a->AttributeCount(), 2);
}

TEST_F(ModelTools, AFailedNameTemplateRunTakesItsChangesBack)
{
    TBRNEntity* a = table("A", {"ID"}, 1);
    TBRNEntity* b = table("B", {"ID"}, 1);
    // The two old names differ, so the checks at the end show that each key got its own name back.
    a->PrimaryKey->SetNameTemplate(QStringLiteral("OLD_A"));
    b->PrimaryKey->SetNameTemplate(QStringLiteral("OLD_B"));
    // The second rename fails.
    b->PrimaryKey->OnNameChange = [](TBRNNamedObject*) { throw EBRNException(QStringLiteral("refused")); };
    EXPECT_THROW(ApplyNameTemplate(*p.DataDictionary, &undo, QStringLiteral("PKCONNAMETEMPLATE"),
                                   QStringLiteral("NEW"), ntsAll),
                 EBRNException);
    // Removes the throwing handler, so that later name changes on this key do not fail as well.
    b->PrimaryKey->OnNameChange = nullptr;
    EXPECT_EQ(a->PrimaryKey->NameTemplate, QStringLiteral("OLD_A"));
    EXPECT_EQ(b->PrimaryKey->NameTemplate, QStringLiteral("OLD_B"));
    EXPECT_EQ(undo.Count(), 0);
    // Recording must have ended despite the exception, or later changes would still count towards
    // the failed run.
    EXPECT_FALSE(undo.Recording);
}

} // namespace
