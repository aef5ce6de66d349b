// The list editor's session without its dialog: copies that only OK merges
// back, in one undo action, and what merging does beyond the objects
// themselves (columns of a domain, labels across the project, positions).
#include "editors/core/ObjectListCore.h"
#include "model/BRNDatabaseSettings.h"
#include "model/ObjectKinds.h"
#include "model/zDomain.h"
#include "model/zSequence.h"
#include "project/BRNDiagrams.h"
#include "project/BRNUndo.h"
#include "project/ProjectFixture.h"

#include "diagram/core/zDiagram.h"
#include "foundation/BRNException.h"

namespace {

// Checks the list editor's session against a small project. A session takes copies of the objects
// of one kind, a test edits those copies, and Apply merges them into the dictionary and records
// the result in the undo list. The fixture builds the project first and only then points the undo
// list at its dictionary. The tests compare names, undo entries or the whole project as text
// before and after a merge. The last test needs no project: it checks how a new query is put into
// existing view code.
class ObjectListCore : public ProjectTest {
protected:
    void SetUp() override
    {
        ProjectTest::SetUp();
        BuildSmallProject(p);
        undo.DataDictionary = p.DataDictionary.get();
        customer = static_cast<TBRNEntity*>(Entity(p, "CUSTOMER"));
    }
    // Adds the domain straight to the dictionary, past any session, so it leaves no undo action
    // and counts as the state a test starts from.
    TBRNDomain* domain(const char* name, const char* defaultValue, const char* check)
    {
        auto* d = static_cast<TBRNDomain*>(p.DataDictionary->AddNew(ClassOf<TBRNDomain>()));
        d->SetName(QLatin1String(name));
        d->SetPropertyValue(QStringLiteral("DataType"), QStringLiteral("INTEGER"));
        d->SetDefault(QLatin1String(defaultValue));
        d->SetCheck(QLatin1String(check));
        return d;
    }
    // Gives the names in the session's own order, so a comparison checks positions as well as
    // content.
    QStringList copyNames(const TObjectListSession& s) const
    {
        QStringList names;
        for (TBRNNamedObject* o : s.Copies())
            names << o->GetName();
        return names;
    }
    // Declared before the undo list and so destroyed after it, since the undo list holds a raw
    // pointer to this project's dictionary.
    TBRNProject p;
    TBRNUndoList undo;
    TBRNEntity* customer = nullptr;
};

TEST_F(ObjectListCore, CancelKeepsEverythingAndOkIsOneActionThatUndoesWhole)
{
    // A comment (the description a database object shows) is no change.
    domain("AMOUNT", "0", "")->Comment = QStringLiteral("Money");
    domain("CODE", "", "");
    domain("FLAG", "1", "");
    // Taken once the domains exist. Comparing the whole project as text also catches a change
    // outside the domains.
    const QString before = ProjectModelText(p);
    // One edit serves both the cancelled and the applied session, so only Apply can make the
    // outcomes differ. A failed ASSERT in here leaves the lambda, not the test.
    auto edit = [this](TObjectListSession& s) {
        ASSERT_EQ(s.Copies().size(), 3);
        s.Add()->SetName(QStringLiteral("NEWDOM"));
        // A second addition nobody edits, so the merge also has to take an object just as Add made
        // it.
        s.Add();
        // Goes through the ID to reach the copy at index 0, which is AMOUNT: its default is the
        // one expected to become 42.
        s.FindCopy(s.Copies()[0]->ID)->SetPropertyValue(QStringLiteral("DefaultValue"), QStringLiteral("42"));
        s.Copies()[1]->SetName(QStringLiteral("CODE2"));
        // Index 2 is still FLAG, because the two additions stand behind the three copies taken at
        // the start.
        s.Delete(s.Copies()[2]);
    };
    {
        // Cancel: the session goes without Apply.
        TObjectListSession s(*p.DataDictionary, okDomain, &p);
        edit(s);
    }
    EXPECT_EQ(ProjectModelText(p), before);
    EXPECT_EQ(undo.Count(), 0);

    // An OK that changed nothing leaves no undo action either.
    EXPECT_FALSE(TObjectListSession(*p.DataDictionary, okDomain, &p).Apply(&undo));
    EXPECT_EQ(undo.Count(), 0);
    EXPECT_EQ(ProjectModelText(p), before);

    TObjectListSession s(*p.DataDictionary, okDomain, &p);
    edit(s);
    // True means something was merged; the untouched session above returned false.
    EXPECT_TRUE(s.Apply(&undo));
    // Two additions, a new default, a rename and a deletion make five changes but one action.
    ASSERT_EQ(undo.Count(), 1);
    EXPECT_EQ(undo.GetAction(0)->Caption, QStringLiteral("edit domain"));
    EXPECT_NE(p.DataDictionary->FindDomain(QStringLiteral("NEWDOM")), nullptr);
    EXPECT_NE(p.DataDictionary->FindDomain(QStringLiteral("CODE2")), nullptr);
    EXPECT_EQ(p.DataDictionary->FindDomain(QStringLiteral("FLAG")), nullptr);
    EXPECT_EQ(static_cast<TBRNDomain*>(p.DataDictionary->FindDomain(QStringLiteral("AMOUNT")))->GetDefault(),
              QStringLiteral("42"));
    // A single Undo has to bring back the deleted FLAG and the old name and default, and drop both
    // additions.
    undo.Undo(&p);
    EXPECT_EQ(ProjectModelText(p), before);
}

TEST_F(ObjectListCore, DroppingADomainDefaultClearsTheColumnsOwnAndRecordsTheirTables)
{
    TBRNDomain* amount = domain("AMOUNT", "0", "VALUE > 0");
    TBRNAttribute* column = customer->AddAttribute();
    column->SetName(QStringLiteral("TOTAL"));
    column->SetDomainID(amount->ID);
    column->ApplyDomain();
    // The column's own values, as a column keeps them beside its domain's.
    column->SetDefaultValue(QStringLiteral("5"));
    column->SetCheckExpression(QStringLiteral("TOTAL < 9"));
    const QString before = ProjectModelText(p);

    TObjectListSession s(*p.DataDictionary, okDomain, &p);
    // Usage is listed as table, point, column.
    EXPECT_EQ(s.DomainUsage(s.Copies()[0]), QStringList{QStringLiteral("CUSTOMER.TOTAL")});
    // Touches the copy only; the dictionary's domain keeps its 0 until Apply.
    s.Copies()[0]->SetPropertyValue(QStringLiteral("DefaultValue"), QString());
    ASSERT_TRUE(s.Apply(&undo));
    // The pointers taken before the session are still used here: the merge writes into the
    // existing domain and column and does not put new objects in their place.
    EXPECT_EQ(amount->GetDefault(), QString());
    // Neither the column's own 5 nor the domain's old 0 may show through, so the stored and the
    // effective default are both checked.
    EXPECT_EQ(column->GetDefaultValue(), QString());
    EXPECT_EQ(column->GetEffectiveDefaultValue(), QString());
    ASSERT_EQ(undo.Count(), 1);
    const TBRNUndoAction* action = undo.GetAction(0);
    EXPECT_EQ(action->Caption, QStringLiteral("edit domain"));
    QStringList recorded;
    // Collected as IDs so that the checks below don't depend on the order of the entries.
    for (const auto& entry : action->ModelEntries)
        recorded << entry->ObjectID;
    // The column is recorded through its table. Without that entry the undo could not give the
    // column its 5 back.
    EXPECT_TRUE(recorded.contains(customer->ID));
    EXPECT_TRUE(recorded.contains(amount->ID));
    undo.Undo(&p);
    EXPECT_EQ(ProjectModelText(p), before);
}

TEST_F(ObjectListCore, ARenamedLabelIsRenamedAcrossTheProjectAndADeletedOneRemoved)
{
    // Puts the label to be deleted on the diagram, so there is a use of it to clear away.
    p.Diagrams->GetMainDiagram()->Labels << QStringLiteral("Sales");
    TObjectListSession s(*p.DataDictionary, okLabel, &p);
    ASSERT_EQ(copyNames(s), (QStringList{QStringLiteral("Core"), QStringLiteral("Sales")}));
    s.Copies()[0]->SetPropertyValue(QStringLiteral("ObjectName"), QStringLiteral("Kernel"));
    s.Delete(s.Copies()[1]);
    // The property is found although its name is written in lower case.
    s.Add()->SetPropertyValue(QStringLiteral("labelcolor"), QStringLiteral("clRed"));
    s.Apply(&undo);
    // Objects hold their labels as plain names, so a rename has to rewrite the lists of those that
    // carry the label.
    EXPECT_EQ(customer->Labels, QStringList{QStringLiteral("Kernel")});
    EXPECT_TRUE(p.Diagrams->GetMainDiagram()->Labels.isEmpty());
    // Two labels, less the deleted Sales, plus the added one, which comes after Kernel.
    ASSERT_EQ(p.Labels->Count(), 2);
    EXPECT_EQ(p.Labels->GetObject(0)->GetName(), QStringLiteral("Kernel"));
    EXPECT_EQ(p.Labels->GetLabel(1)->LabelColor, QStringLiteral("clRed"));
}

TEST_F(ObjectListCore, APositionPastTheEndMovesTheViewLastAndOkStoresTheOrder)
{
    TBRNDiagram* main = p.Diagrams->GetMainDiagram();
    p.AddNewObject(ClassOf<TBRNView>(), main, 40, 400);
    p.AddNewObject(ClassOf<TBRNView>(), main, 40, 500);
    TObjectListSession s(*p.DataDictionary, okView, &p);
    const QStringList names = copyNames(s);
    // One view from the small project and the two added above.
    ASSERT_EQ(names.size(), 3);
    // Positions count from 0, so with three views the last is 2 and 99 is cut down to it. The
    // others move up: 0, 1, 2 becomes 1, 2, 0.
    s.Copies()[0]->SetPropertyValue(QStringLiteral("Pos"), QStringLiteral("99"));
    EXPECT_EQ(copyNames(s), (QStringList{names[1], names[2], names[0]}));
    EXPECT_EQ(s.Copies()[2]->GetPropertyValue(QStringLiteral("Pos")), QStringLiteral("2"));
    ASSERT_TRUE(s.Apply(&undo));
    // A new session lists them in the stored order.
    TObjectListSession again(*p.DataDictionary, okView, &p);
    EXPECT_EQ(copyNames(again), (QStringList{names[1], names[2], names[0]}));

    // Domains keep a move as well.
    domain("A", "", "");
    domain("B", "", "");
    TObjectListSession domains(*p.DataDictionary, okDomain, &p);
    // With two domains, moving A from 0 to 1 swaps them.
    domains.Copies()[0]->SetPropertyValue(QStringLiteral("Pos"), QStringLiteral("1"));
    domains.Apply(&undo);
    EXPECT_EQ(copyNames(TObjectListSession(*p.DataDictionary, okDomain, &p)), (QStringList{"B", "A"}));
}

TEST_F(ObjectListCore, SequenceWordsComeFromTheTargetButTheUndoCaptionDoesNot)
{
    // The target comes first because the words and the columns are both read from its settings.
    p.DataDictionary->SetDBID(QStringLiteral("interbase"));
    const TObjectListKindInfo info = ObjectListKindInfo(okSequence, p.DataDictionary->DatabaseSettings.get());
    EXPECT_EQ(info.Caption, QStringLiteral("Generators"));
    EXPECT_EQ(info.AddHint(), QStringLiteral("Add Generator (CTRL-Insert)"));
    EXPECT_EQ(info.UpHint(), QStringLiteral("Move Generator upwards"));
    // Stays "sequence" while the caption and hints say Generator, so undo texts don't change with
    // the target.
    EXPECT_EQ(info.UndoCaption, QStringLiteral("edit sequence"));
    EXPECT_EQ(ObjectListColumns(okSequence, p.DataDictionary->DatabaseSettings.get()).first().Caption,
              QStringLiteral("Generator name"));
    // Without schemas on this target there is no schema column.
    EXPECT_EQ(ObjectListColumns(okSequence, p.DataDictionary->DatabaseSettings.get()).size(), 1);

    p.DataDictionary->SetDBID(QStringLiteral("dbindependent"));
    TObjectListSession s(*p.DataDictionary, okSequence, &p);
    TBRNNamedObject* added = s.Add();
    s.Apply(&undo);
    ASSERT_EQ(undo.Count(), 1);
    EXPECT_EQ(undo.GetAction(0)->Caption, QStringLiteral("edit sequence"));
    // The added copy keeps its ID through the merge, so the dictionary's object can be found by
    // it.
    EXPECT_NE(p.DataDictionary->FindByID(added->ID), nullptr);
}

TEST_F(ObjectListCore, ASequenceThatNumbersColumnsIsNotDeletedFromTheList)
{
    auto* sequence = static_cast<TBRNSequence*>(p.DataDictionary->AddNew(ClassOf<TBRNSequence>()));
    // This reference by ID is what makes the sequence count as used.
    static_cast<TBRNAttribute*>(customer->Attributes.GetObject(0))->SequenceID = sequence->ID;
    TObjectListSession s(*p.DataDictionary, okSequence, &p);
    ASSERT_EQ(s.Copies().size(), 1);
    // The refusal comes at Delete, while the list is still open, and not at Apply.
    EXPECT_THROW(s.Delete(s.Copies()[0]), EBRNException);
    // A refused deletion must leave the copy in the list; if it were gone, the Apply below would
    // remove the sequence from the dictionary.
    EXPECT_EQ(s.Copies().size(), 1);
    s.Apply(&undo);
    EXPECT_EQ(p.DataDictionary->FindByID(sequence->ID), sequence);
}

TEST(ObjectListViewCode, TheQueryFollowsTheFirstWholeWordAsOutsideQuotesAndComments)
{
    const QString q = QStringLiteral("SELECT 1");
    const struct {
        const char* code;
        const char* expected;
    } cases[] = {
        {"CREATE VIEW V AS SELECT 0", "CREATE VIEW V AS\r\nSELECT 1"},
        {"create view last_sales as select 0", "create view last_sales as\r\nSELECT 1"},
        {"CREATE VIEW \"AS\" -- AS\n/* AS */ AS SELECT 'AS'", "CREATE VIEW \"AS\" -- AS\n/* AS */ AS\r\nSELECT 1"},
        {"CREATE VIEW BASE_V(ALIAS) As\nSELECT 0", "CREATE VIEW BASE_V(ALIAS) As\r\nSELECT 1"},
        {"SELECT CASTLE FROM T", "SELECT 1"},
        {"", "SELECT 1"},
    };
    // In the third case the quoted name and both comments hold an AS that doesn't count, so the
    // cut comes after the fourth. In BASE_V(ALIAS) the letters are only part of a word. What
    // stands up to the AS keeps its spelling, and what follows is replaced by CR LF and the query.
    // With no such word, as in CASTLE, the query alone is the result.
    for (const auto& c : cases)
        EXPECT_EQ(ViewCodeWithQuery(QString::fromLatin1(c.code), q), QString::fromLatin1(c.expected)) << c.code;
}

} // namespace
