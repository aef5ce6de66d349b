// The menu commands without the window: which objects each select and
// highlight entry takes, the filter histories kept with the project, the
// keep-or-clear question, the pick lists, a diagram from the selection, the
// key indexes with a stand-in for their dialog, and the undo of each.
#include "CommandsFixture.h"

#include "app/core/AppDialogs.h"
#include "app/core/AppOptions.h"
#include "app/core/AppStartup.h"
#include "app/core/MenuCommands.h"
#include "app/core/ObjectCommands.h"
#include "diagram/core/DGConnector.h"
#include "foundation/BRNException.h"
#include "foundation/FileUtils.h"
#include "foundation/Services.h"
#include "model/zAttribute.h"
#include "model/zDataType.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"
#include "project/BRNProject.h"
#include "project/BRNUndo.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Every test starts from the same small model, with A parent of B, B parent of C, and D unrelated.
// Commands run against the inherited host, services and project, while the member lambdas and the
// application dialog hooks give the user's answers.
class MenuCommandsTest : public TCommandsProjectFixture {
protected:
    void SetUp() override
    {
        // The base set-up has to run first, because everything below draws on the project, main
        // diagram and host it prepares.
        TCommandsProjectFixture::SetUp();
        // A -> B -> C, D alone.
        a = addTable("A", 140, 90);
        b = addTable("B", 400, 90);
        c = addTable("C", 700, 90);
        d = addTable("D", 140, 400);
        // The tool is set before the connections are drawn. The first control passed to Connect
        // becomes the parent, which is why the parents of B are later expected to be A.
        objects.Tool = dtNonIdentifying;
        objects.Connect(control(a), control(b));
        objects.Connect(control(b), control(c));
        // Tests compare the undo count with exact numbers such as 0 and 1, so whatever the set-up
        // recorded must be dropped here.
        host.Undo.Clear();
        // Replaces the pick list. It records the caption and help text as one string and the names
        // on offer, then returns pickAnswer; an empty answer stands for a cancelled list.
        menu.PickFromList = [this](const QStringList& items, const QString& caption, const QString& help,
                                   const QString&) {
            picked << caption + QStringLiteral(" | ") + help;
            offered = items;
            return pickAnswer;
        };
    }

    // Replaces the selection on the main diagram with the controls of the given objects. Clearing
    // first matters, because commands in the same test leave their own selection behind.
    void select(std::initializer_list<const TBRNNamedObject*> list)
    {
        main->Selection.Clear();
        for (const TBRNNamedObject* o : list)
            main->Selection.Add(control(o));
    }
    // The names of the selected tables, sorted.
    QString selectedTables() const
    {
        // Walks the controls of the main diagram rather than the selection itself, so connectors
        // do not appear in the result. Sorting makes it independent of the order of selecting;
        // with nothing selected the string is empty.
        QStringList names;
        for (int i = 0; i < main->ControlCount(); ++i)
            if (main->Selection.Contains(main->GetControl(i)))
                names << main->GetControl(i)->ModelObject()->GetName();
        names.sort();
        return names.join(QLatin1Char(','));
    }
    // Reads the highlight from its visible effect: a highlighted control is one that is not
    // dimmed. If nothing is dimmed the result is therefore all the tables, not an empty string.
    QString undimmedTables() const
    {
        QStringList names;
        for (int i = 0; i < main->ControlCount(); ++i)
            if (!main->GetControl(i)->Dimmed)
                names << main->GetControl(i)->ModelObject()->GetName();
        names.sort();
        return names.join(QLatin1Char(','));
    }
    // Returns the raw stored text of a filter history, in which entries are separated by a bar. An
    // empty result does not prove that the key was stored; tests that care ask IndexOf as well.
    QString stored(const char* key) const
    {
        return project->ProjectSettings->StoredFilters.GetValue(QString::fromLatin1(key));
    }

    TObjectCommands objects{host};
    // Takes the object commands declared just above. Members are constructed in order of
    // declaration, so these two must not change places.
    TMenuCommands menu{host, objects};
    // Plain pointers to tables that belong to the project. Once a test has deleted a table, its
    // pointer here must not be followed again, not even after an undo.
    TBRNEntity* a = nullptr;
    TBRNEntity* b = nullptr;
    TBRNEntity* c = nullptr;
    TBRNEntity* d = nullptr;
    QStringList picked;
    QStringList offered;
    QString pickAnswer;
};

TEST_F(MenuCommandsTest, EachSelectAndHighlightEntryTakesItsRelatives)
{
    // Each row starts from B alone, and B itself stays in the expected result. With A -> B -> C
    // the parents give A,B and the children B,C.
    const struct {
        int criterion;
        const char* selected;
    } cases[] = {
        {0, "A,B"},     // parents of B
        {1, "B,C"},     // children
        {2, "A,B,C"},   // both
        {3, "A,B,C"},   // transitive
    };
    for (const auto& k : cases) {
        select({b});
        menu.SelectRelated(k.criterion);
        EXPECT_EQ(selectedTables(), QString::fromLatin1(k.selected)) << "select " << k.criterion;
        // The select command has just widened the selection, so B must be selected alone again
        // before the highlight command is tried with the same criterion.
        select({b});
        main->ClearHighlight();
        menu.HighlightRelated(k.criterion);
        EXPECT_EQ(undimmedTables(), QString::fromLatin1(k.selected)) << "highlight " << k.criterion;
        // Highlighting also moves the selection to the highlighted objects, so both readings must
        // agree.
        EXPECT_EQ(selectedTables(), QString::fromLatin1(k.selected)) << "highlight selects " << k.criterion;
    }
    // Transitive from A reaches C; the selected objects alone are highlighted.
    select({a});
    // From B, criteria 2 and 3 give the same three tables. Starting at A tells them apart: its
    // direct relatives end at B, and only the transitive walk reaches C.
    menu.SelectRelated(3);
    EXPECT_EQ(selectedTables(), QStringLiteral("A,B,C"));
    select({a, d});
    main->ClearHighlight();
    // Criterion 5 follows no relationships. B is a child of A and would be left undimmed if it
    // did.
    menu.HighlightRelated(5);
    EXPECT_EQ(undimmedTables(), QStringLiteral("A,D"));
    // The highlighted objects become the selection.
    select({a});
    // D is not related to A, so it can only come from the highlight left by the previous step.
    // That step must therefore stay before this one.
    menu.SelectRelated(10);
    EXPECT_EQ(selectedTables(), QStringLiteral("A,D"));
    menu.SelectAll();
    EXPECT_EQ(selectedTables(), QStringLiteral("A,B,C,D"));
}

TEST_F(MenuCommandsTest, RelatedObjectsNeedASelection)
{
    main->Selection.Clear();
    // The text of the message is checked as well as the throw, which EXPECT_THROW alone cannot do.
    try {
        menu.SelectRelated(0);
        FAIL() << "no message";
    } catch (const EBRNException& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  QStringLiteral("At least one object (entity, subcategory,...) must be selected to be able to select "
                                 "related controls."));
    }
    // Criterion 5 takes no relatives, yet it needs a selection just the same.
    EXPECT_THROW(menu.HighlightRelated(5), EBRNException);
    EXPECT_EQ(main->Selection.Count(), 0);
}

TEST_F(MenuCommandsTest, SelectUsingAFilterKeepsHistoriesAndAsksOnlyWithASelection)
{
    QStringList seenInclude;
    QStringList seenExclude;
    QString include = QStringLiteral("*");
    QString exclude = QStringLiteral("C;D");
    bool ok = true;
    // Replaces the filter dialog. The two lists arrive holding the stored histories and are
    // changed in place, with the newest filter put first. The variables are captured by reference,
    // so the test changes the next answer by assigning to them.
    menu.DefineFilter = [&](QStringList& inc, QStringList& exc) {
        seenInclude = inc;
        seenExclude = exc;
        if (!ok)
            return false;
        inc.prepend(include);
        exc.prepend(exclude);
        return true;
    };
    // Cancel: nothing stored, nothing selected, nothing asked.
    ok = false;
    menu.SelectUsingFilter();
    // IndexOf gives -1 for a key that is not there, which shows that a cancelled dialog did not
    // even store an empty history.
    EXPECT_EQ(project->ProjectSettings->StoredFilters.IndexOf(QString::fromLatin1(SelectIncludeFilterKey)), -1);
    EXPECT_EQ(main->Selection.Count(), 0);
    // Nothing selected: no question.
    ok = true;
    main->Selection.Clear();
    menu.SelectUsingFilter();
    EXPECT_TRUE(host.ButtonQuestions.isEmpty());
    // The include filter * takes all four tables and the exclude filter C;D removes two, which
    // leaves A and B.
    EXPECT_EQ(selectedTables(), QStringLiteral("A,B"));
    EXPECT_EQ(stored(SelectIncludeFilterKey), QStringLiteral("*"));
    EXPECT_EQ(stored(SelectExcludeFilterKey), QStringLiteral("C;D"));
    // With a selection the question; keeping it adds the new objects.
    include = QStringLiteral("D");
    exclude = QString();
    select({c});
    // 7 is the answer that keeps the selection: C stays although the include filter names only D.
    // 6, used further down, clears it first.
    host.ButtonAnswer = 7;  // "&Leave current selection"
    menu.SelectUsingFilter();
    ASSERT_EQ(host.ButtonQuestions.size(), 1);
    EXPECT_TRUE(host.ButtonQuestions[0].startsWith(
        QStringLiteral("+&Clear current selection,&Leave current selection | One or more objects are selected")));
    EXPECT_EQ(selectedTables(), QStringLiteral("C,D"));
    // The histories went back to the dialog and were stored newest first; an
    // empty exclude filter is remembered.
    EXPECT_EQ(seenInclude, QStringList{QStringLiteral("*")});
    // The dialog was handed the single entry * and put D before it, giving D|* when joined.
    EXPECT_EQ(stored(SelectIncludeFilterKey), QStringLiteral("D|*"));
    // The empty filter was put before C;D, so the stored text begins with a bar. Dropping empty
    // entries on writing or reading would lose it.
    EXPECT_EQ(stored(SelectExcludeFilterKey), QStringLiteral("|C;D"));
    EXPECT_EQ(TMenuCommands::ReadFilterHistory(project->ProjectSettings->StoredFilters,
                                               QString::fromLatin1(SelectExcludeFilterKey)),
              (QStringList{QString(), QStringLiteral("C;D")}));
    // Clearing it.
    include = QStringLiteral("A");
    select({c});
    host.ButtonAnswer = 6;
    menu.SelectUsingFilter();
    // C was selected and is not matched by the filter, so its absence shows that the old selection
    // was cleared. The exclude filter is still empty from the step before.
    EXPECT_EQ(selectedTables(), QStringLiteral("A"));

    // Highlighting: its own histories, no question, the highlighted become the selection.
    host.ButtonQuestions.clear();
    // The semicolon separates patterns within one filter, while the bar separates filters in the
    // history. This is therefore one history entry with two patterns.
    include = QStringLiteral("B*;C*");
    exclude = QString();
    select({a});
    menu.HighlightUsingFilter();
    EXPECT_TRUE(host.ButtonQuestions.isEmpty());
    EXPECT_EQ(undimmedTables(), QStringLiteral("B,C"));
    EXPECT_EQ(selectedTables(), QStringLiteral("B,C"));
    EXPECT_EQ(stored(HighlightIncludeFilterKey), QStringLiteral("B*;C*"));
    // An empty history reads as an empty string, so the next check asks for the key itself to show
    // that the empty filter was stored.
    EXPECT_EQ(stored(HighlightExcludeFilterKey), QString());
    EXPECT_EQ(project->ProjectSettings->StoredFilters.IndexOf(QString::fromLatin1(HighlightExcludeFilterKey)) >= 0,
              true);
}

TEST_F(MenuCommandsTest, SelectByLabelsFindsLabelledObjectsAndKeepsTheSelectionWhenAsked)
{
    // Each table gets a different label and the dialog later returns both, so finding B and D
    // shows that one matching label is enough.
    b->AddLabel(QStringLiteral("Billing"));
    d->AddLabel(QStringLiteral("Audit"));
    // Without the label dialog nothing happens.
    menu.SelectByLabels();
    // This part relies on the label dialog hook still being unset, so it has to come before the
    // assignment below.
    EXPECT_EQ(main->Selection.Count(), 0);
    QString prompt;
    AppDialogs().ShowSelectLabels = [&](TBRNNamedObjectsList&, QStringList& labels, const QString& p) {
        prompt = p;
        labels = {QStringLiteral("Billing"), QStringLiteral("Audit")};
        return true;
    };
    // Nothing selected: no question, the labelled objects.
    menu.SelectByLabels();
    EXPECT_EQ(prompt, QStringLiteral("Please select the labels to search for."));
    EXPECT_TRUE(host.ButtonQuestions.isEmpty());
    EXPECT_EQ(selectedTables(), QStringLiteral("B,D"));
    // Kept: added to the selection.
    select({a});
    host.ButtonAnswer = 7;
    menu.SelectByLabels();
    EXPECT_EQ(host.ButtonQuestions.size(), 1);
    EXPECT_EQ(selectedTables(), QStringLiteral("A,B,D"));
}

TEST_F(MenuCommandsTest, PickListsEditAndDeleteWithOneActionOnlyWhenDeleted)
{
    int edited = 0;
    // Counts how often the editor opens and answers as if it had been cancelled. The picked object
    // is returned and selected all the same, so the result of PickAndEditObject says what was
    // picked, not whether it was changed.
    AppDialogs().EditEntity = [&](TBRNEntity*, TBRNNamedObject*, QList<TBRNEntity*>&, int, int) {
        ++edited;
        return false;
    };
    pickAnswer = QStringLiteral("C");
    EXPECT_EQ(menu.PickAndEditObject(okEntity), c);
    EXPECT_EQ(picked.last(), QStringLiteral("Available Entities | "));
    EXPECT_EQ(offered, (QStringList{"A", "B", "C", "D"}));
    EXPECT_EQ(edited, 1);
    EXPECT_EQ(selectedTables(), QStringLiteral("C"));
    // Cancelled pick: nothing.
    pickAnswer.clear();
    EXPECT_EQ(menu.PickAndEditObject(okEntity), nullptr);
    EXPECT_EQ(edited, 1);

    // Deleting: the question answered No leaves no action.
    AppOptions().ConfirmDeletions = true;
    services.Answer = false;
    // Taken before the refused deletion and compared only after the later one has been undone, so
    // it covers both attempts.
    const QString before = text();
    pickAnswer = QStringLiteral("D");
    EXPECT_FALSE(menu.PickAndDeleteObject(okEntity, QString(), QStringLiteral("Deletinganentity"),
                                          QStringLiteral("delete entity")));
    EXPECT_EQ(picked.last(), QStringLiteral("Select Entity to delete | Deletinganentity"));
    EXPECT_EQ(services.Questions.last(), QStringLiteral("Are you sure that you want to delete entity \"D\"?"));
    EXPECT_EQ(host.Undo.Count(), 0);
    // Yes: deleted in one action, undone byte for byte.
    services.Answer = true;
    const auto deletedId = d->ID;   // d itself is gone after the delete
    EXPECT_TRUE(menu.PickAndDeleteObject(okEntity, QString(), QStringLiteral("Deletinganentity"),
                                         QStringLiteral("delete entity")));
    // Looks the table up by its saved ID, since the pointer may no longer be used.
    EXPECT_EQ(project->DataDictionary->FindByID(deletedId), nullptr);
    ASSERT_EQ(host.Undo.Count(), 1);
    EXPECT_EQ(host.Undo.GetAction(0)->Caption, QStringLiteral("delete entity"));
    host.Undo.Undo(project);
    EXPECT_EQ(text(), before);

    // The main diagram is refused and leaves no action open or recorded.
    TBRNDiagram* sub = project->Diagrams->AddDiagram();
    sub->SetDiagramName(QStringLiteral("Sub"));
    // Drops earlier actions so that the counts below speak only of the diagram deletions.
    host.Undo.Clear();
    pickAnswer = main->Name();
    EXPECT_THROW(menu.PickAndDeleteObject(okDiagram, QString(), QString(), QStringLiteral("delete diagram")),
                 EBRNException);
    EXPECT_EQ(host.Undo.Count(), 0);
    // The main diagram is on the list although it cannot be deleted; the refusal comes only after
    // it has been picked.
    EXPECT_EQ(offered, (QStringList{main->Name(), QStringLiteral("Sub")}));
    pickAnswer = QStringLiteral("Sub");
    EXPECT_TRUE(menu.PickAndDeleteObject(okDiagram, QString(), QString(), QStringLiteral("delete diagram")));
    EXPECT_EQ(project->Diagrams->Count(), 1);
    EXPECT_EQ(host.Undo.Count(), 1);
}

TEST_F(MenuCommandsTest, NewDiagramFromSelectionCopiesMovesToTheOriginAndUndoesAsOneAction)
{
    const QString before = text();
    select({b, c});
    TBRNDiagram* made = menu.NewDiagramFromSelection();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(project->GetActiveDiagram(), made);
    EXPECT_EQ(made->ControlCount(), 2);
    // Only B and C were selected, so the relationship from A to B has an end outside the new
    // diagram and is not brought along.
    EXPECT_EQ(made->ConnectorCount(), 1);   // the relationship between them came along
    // The objects are shifted as a group until their left and top edges lie at 10. The distance
    // check below would fail if each were moved to the origin separately.
    EXPECT_EQ(made->GetObjectsLeft(false), 10);
    EXPECT_EQ(made->GetObjectsTop(false), 10);
    EXPECT_EQ(made->Selection.Count(), 0);
    // The copies keep their places relative to each other.
    EXPECT_EQ(control(c, made)->Left - control(b, made)->Left,
              control(c)->Left - control(b)->Left);
    ASSERT_EQ(host.Undo.Count(), 1);
    EXPECT_EQ(host.Undo.GetAction(0)->Caption, QStringLiteral("add diagram from selection"));
    host.Undo.Undo(project);
    // One undo removes the diagram together with its controls and connector, since all of it was
    // recorded as a single action.
    EXPECT_EQ(project->Diagrams->Count(), 1);
    EXPECT_EQ(text(), before);
}

TEST_F(MenuCommandsTest, ChoosingADiagramFromTheListActivatesIt)
{
    TBRNDiagram* sub = project->Diagrams->AddDiagram();
    sub->SetDiagramName(QStringLiteral("Orders"));
    pickAnswer = QStringLiteral("Orders");
    EXPECT_TRUE(menu.SelectDiagramFromList());
    EXPECT_EQ(picked.last(), QStringLiteral("Select a diagram | "));
    EXPECT_EQ(project->GetActiveDiagram(), sub);
    // An empty pick must return false and leave the diagram chosen before as the active one.
    pickAnswer.clear();
    EXPECT_FALSE(menu.SelectDiagramFromList());
    EXPECT_EQ(project->GetActiveDiagram(), sub);
}

TEST_F(MenuCommandsTest, UpdateKeyIndexesAsksCountsAndUndoesAsOneAction)
{
    // The templates are set before the project text is first read, so they are part of both sides
    // of the later comparisons and undo does not have to remove them.
    project->GetNameTemplates().SetValue(QStringLiteral("FKINDEXNAMETEMPLATE"), QStringLiteral("IFK_%TABLE%"));
    project->GetNameTemplates().SetValue(QStringLiteral("PKINDEXNAMETEMPLATE"), QStringLiteral("PK_%TABLE%"));
    project->GetNameTemplates().SetValue(QStringLiteral("AKINDEXNAMETEMPLATE"), QStringLiteral("AK_%TABLE%"));
    // Without its dialog: nothing.
    menu.UpdateKeyIndexes();
    EXPECT_TRUE(services.Questions.isEmpty());
    int mode = 1;
    bool ok = true;
    // Ticks all three kinds of key and hands back the current mode. The return value is the OK or
    // Cancel of the dialog, and on Cancel the question must not follow.
    AppDialogs().ShowUpdateKeyIndexes = [&](TBRNProject* p, bool& pk, bool& fk, bool& ak, int& m) {
        EXPECT_EQ(p, project);
        pk = fk = ak = true;
        m = mode;
        return ok;
    };
    // Cancel ends; No to the question ends.
    ok = false;
    menu.UpdateKeyIndexes();
    EXPECT_TRUE(services.Questions.isEmpty());
    ok = true;
    services.Answer = false;
    const QString before = text();
    menu.UpdateKeyIndexes();
    EXPECT_EQ(services.Questions.last(), QStringLiteral("This option will delete and create indexes on keys when "
                                                        "necessary. Do you want to continue?"));
    EXPECT_EQ(text(), before);
    EXPECT_EQ(host.Undo.Count(), 0);

    services.Answer = true;
    menu.UpdateKeyIndexes();
    QList<TBRNNamedObject*> indexes;
    project->DataDictionary->GetAllIndexes(indexes);
    // The count is taken from the dictionary rather than written as a fixed number. It matches the
    // number added only because the model has no indexes before the update.
    const int made = int(indexes.size());
    EXPECT_GT(made, 0);
    ASSERT_FALSE(services.Infos.isEmpty());
    // Only the start of the notice is compared, up to the number of added indexes; further text
    // follows it.
    EXPECT_TRUE(services.Infos.last().startsWith(QStringLiteral("Indexes on keys have been updated: %1 indexes added, ")
                                                     .arg(made)))
        << services.Infos.last().toStdString();
    ASSERT_EQ(host.Undo.Count(), 1);
    EXPECT_EQ(host.Undo.GetAction(0)->Caption, QStringLiteral("update indexes on keys"));

    // Deleting them: its own question and notice, and undo brings them back.
    const QString withIndexes = text();
    // Starts from the indexes made above, so the number deleted must equal the number added.
    mode = 2;
    menu.UpdateKeyIndexes();
    EXPECT_EQ(services.Questions.last(),
              QStringLiteral("This option will delete indexes on keys. Do you want to continue?"));
    EXPECT_EQ(services.Infos.last(), QStringLiteral("Indexes on keys have been updated: %1 indexes deleted.").arg(made));
    indexes.clear();
    project->DataDictionary->GetAllIndexes(indexes);
    EXPECT_TRUE(indexes.isEmpty());
    ASSERT_EQ(host.Undo.Count(), 2);
    // Undo works from the newest action back: the first call restores the deleted indexes, the
    // second removes the added ones.
    host.Undo.Undo(project);
    EXPECT_EQ(text(), withIndexes);
    host.Undo.Undo(project);
    EXPECT_EQ(text(), before);
}

TEST_F(MenuCommandsTest, LabelsOfTheSelectionAndSchemaNames)
{
    // Nothing is selected yet, so the command must throw. The flag chooses between adding, with
    // true, and deleting, with false.
    EXPECT_THROW(menu.AddOrDeleteLabelsOfSelection(true), EBRNException);
    AppDialogs().ShowSelectLabels = [](TBRNNamedObjectsList&, QStringList& labels, const QString&) {
        labels = {QStringLiteral("Core")};
        return true;
    };
    select({a, b});
    menu.AddOrDeleteLabelsOfSelection(true);
    EXPECT_TRUE(a->HasAnyLabel(QStringLiteral("Core")));
    EXPECT_TRUE(b->HasAnyLabel(QStringLiteral("Core")));
    EXPECT_FALSE(c->HasAnyLabel(QStringLiteral("Core")));
    select({a});
    // Only A is selected now, so B must keep the label although both received it together.
    menu.AddOrDeleteLabelsOfSelection(false);
    EXPECT_FALSE(a->HasAnyLabel(QStringLiteral("Core")));
    EXPECT_TRUE(b->HasAnyLabel(QStringLiteral("Core")));

    a->SchemaName = QStringLiteral("sales");
    c->SchemaName = QStringLiteral("sales");
    d->SchemaName = QStringLiteral("audit");
    // The list already holds one name when it is passed in. The four tables bring sales twice and
    // audit once more, and B is given no schema, yet each name ends up in the list once.
    QStringList names{QStringLiteral("audit")};
    TMenuCommands::CollectSchemaNames({a, b, c, d}, names);
    EXPECT_EQ(names, (QStringList{"audit", "sales"}));
}

} // namespace

namespace {

// Stands in for the finder dialog and logs each call, so the test can check which steps the
// command takes and in what order. Found is the number of proposals to report and OK the answer of
// the dialog.
class menucmd_Finder : public TSmartRelationshipFinder {
public:
    int Found = 0;
    bool OK = false;
    std::function<void()> Add;
    // Points at a list owned by the test, because the finder is handed over to the command and the
    // log must outlive it. It has to be set before the first call, as the methods use it without a
    // check.
    QStringList* Steps = nullptr;
    int CollectProposals() override
    {
        *Steps << QStringLiteral("collect");
        return Found;
    }
    bool ShowModal() override
    {
        *Steps << QStringLiteral("show");
        return OK;
    }
    void AddTickedRelationships() override
    {
        *Steps << QStringLiteral("add");
        if (Add)
            Add();
    }
};

TEST_F(MenuCommandsTest, SmartRelationshipFinderAddsOnlyOnOK)
{
    QStringList steps;
    int found = 0;
    bool ok = false;
    // Called anew for each run of the command, so every finder takes the values that found and ok
    // have at that moment.
    AppDialogs().CreateSmartRelationshipFinder = [&](TBRNDataDictionary* dd) {
        EXPECT_EQ(dd, project->DataDictionary.get());
        auto finder = std::make_unique<menucmd_Finder>();
        finder->Found = found;
        finder->OK = ok;
        finder->Steps = &steps;
        // The finder's relationship joins D to A; a table it made is on no diagram.
        finder->Add = [this] {
            // The table goes into the data dictionary only and gets no control here. The control
            // count rising by one later shows that the command itself places it on the main
            // diagram.
            auto* e = static_cast<TBRNEntity*>(project->DataDictionary->AddNew(ClassOf<TBRNEntity>()));
            e->SetName(QStringLiteral("E"));
        };
        return finder;
    };
    // No proposal: said so.
    menu.SmartRelationshipFinder();
    // With no proposals the command stops after collecting; the dialog is not shown.
    EXPECT_EQ(steps, QStringList{QStringLiteral("collect")});
    EXPECT_EQ(services.Infos.last(),
              QStringLiteral("Smart Relationship Finder did not find \"new\" potential relationships."));
    // Cancel: nothing added, the history kept.
    found = 3;
    select({a});
    // Records an action, so that there is a history whose survival can be checked after Cancel and
    // after OK.
    objects.SelectionMoved(&main->Selection);
    ASSERT_GT(host.Undo.Count(), 0);
    const QString before = text();
    steps.clear();
    menu.SmartRelationshipFinder();
    EXPECT_EQ(steps, (QStringList{"collect", "show"}));
    EXPECT_EQ(text(), before);
    EXPECT_GT(host.Undo.Count(), 0);
    // OK: added and the new table placed on the main diagram, as one undo
    // action after the ones before it; undo takes both back.
    ok = true;
    steps.clear();
    const int controls = main->ControlCount();
    // Counted again just before the run, because the new action must come on top of the existing
    // ones. Index 0 is the newest action.
    const int actions = host.Undo.Count();
    const QString beforeAdding = text();
    menu.SmartRelationshipFinder();
    EXPECT_EQ(steps, (QStringList{"collect", "show", "add"}));
    ASSERT_EQ(host.Undo.Count(), actions + 1);
    EXPECT_EQ(host.Undo.GetAction(0)->Caption, QStringLiteral("add relationships"));
    EXPECT_EQ(main->ControlCount(), controls + 1);
    host.Undo.Undo(project);
    EXPECT_EQ(host.Undo.Count(), actions);
    EXPECT_EQ(main->ControlCount(), controls);
    EXPECT_EQ(text(), beforeAdding);
}

} // namespace

namespace {

TEST_F(MenuCommandsTest, NewRelationshipByDialogIsOneActionAndCancelLeavesNothing)
{
    const QString before = text();
    // Replaces the dialog that asks for the two ends and hands them back through its reference
    // parameters. D and A have no relationship yet, so the one found later is the one made here.
    AppDialogs().ShowNewRelationship = [this](TBRNEntity*& parent, TBRNEntity*& child) {
        parent = d;
        child = a;
        return true;
    };
    // Without the relationship editor it stays as created.
    TBRNRelationship* made = menu.AddRelationshipByDialog();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetParentEntity(), d);
    EXPECT_EQ(made->GetChildEntity(), a);
    ASSERT_EQ(host.Undo.Count(), 1);
    EXPECT_EQ(host.Undo.GetAction(0)->Caption, QStringLiteral("add relationship"));
    host.Undo.Undo(project);
    EXPECT_EQ(text(), before);
    // Its editor cancelled: neither the relationship nor its action.
    bool ok = false;
    // The relationship exists by the time its editor opens, so cancelling has to take it back out
    // and drop its action as well as return null.
    AppDialogs().EditRelationship = [&](TBRNRelationship*, int, bool) { return ok; };
    EXPECT_EQ(menu.AddRelationshipByDialog(), nullptr);
    EXPECT_EQ(host.Undo.Count(), 0);
    EXPECT_EQ(text(), before);
    // OK: the addition and the edit are one action, undone byte for byte.
    ok = true;
    // The editor changes the relationship directly. That change must fall within the action that
    // added it; with two actions the count of 1 and the single undo below would both fail.
    AppDialogs().EditRelationship = [&](TBRNRelationship* r, int, bool) {
        r->ParentPhrase = QStringLiteral("audits");
        return true;
    };
    TBRNRelationship* edited = menu.AddRelationshipByDialog();
    ASSERT_NE(edited, nullptr);
    EXPECT_EQ(edited->ParentPhrase, QStringLiteral("audits"));
    ASSERT_EQ(host.Undo.Count(), 1);
    EXPECT_EQ(host.Undo.GetAction(0)->Caption, QStringLiteral("add relationship"));
    host.Undo.Undo(project);
    EXPECT_EQ(text(), before);
}

} // namespace
