/*
 * Runs the passes that reshape a whole data dictionary for a target database and checks what is
 * left afterwards. Each fixture test fills small dictionaries by hand, runs the passes in place
 * and then inspects the kept object pointers, the ordered name list or the captured messages.
 * Message and event handlers have to be attached before the pass runs, since they record only what
 * is sent from then on. Prepare is run on copies, so the source model can be compared with its own
 * earlier text.
 */
#include "DictionaryTestClasses.h"

#include "foundation/zSettingsList.h"
#include "model/BRNDatabaseSettings.h"
#include "model/ModelConversion.h"
#include "model/ProgramOptions.h"
#include "model/zProcedure.h"
#include "model/zSequence.h"
#include "model/zTextArea.h"
#include "model/zUserDefinedProperty.h"
#include "model/zView.h"

namespace {

// Entry i of texts and entry i of levels belong to the same message. Bind stores a handler that
// points to this object, so the object must not be moved while the dictionary can still send
// messages.
struct modelconv_test_Messages {
    QStringList texts;
    QList<int> levels;
    void Bind(TBRNDataDictionary& dd)
    {
        dd.OnMessage = [this](TBRNPersistent*, int level, TBRNNamedObject*, const QString& message) {
            levels << level;
            texts << message;
        };
    }
};

// The cast is unchecked and relies on AddNew creating exactly the class passed in. Name and ID are
// assigned as plain fields, so a test can create duplicate IDs on purpose.
template <class T>
T* modelconv_test_Add(TBRNDataDictionary& dd, const QString& name, const QString& id)
{
    auto* object = static_cast<T*>(dd.AddNew(ClassOf<T>(), false));
    object->Name = name;
    object->ID = id;
    return object;
}

// The names come in dictionary order, so comparing this list checks order as well as presence.
QStringList modelconv_test_Names(const TBRNDataDictionary& dd)
{
    QStringList names;
    dd.GetNames(names);
    return names;
}

} // namespace

using ModelConversion = DictionaryTest;

TEST(ModelConversionOptions, UnsupportedFeatureOptions)
{
    TBRNDatabaseSettings settings;
    TBRNSettingsList options;
    SetUnsupportedFeatureOptions(options, settings);
    // No enable setting has been touched yet, so each listed option must come out as "1".
    for (const char* name :
         {"CHANGETEXTFORMAT", "DONOTUSEFOREIGNKEYS", "DONOTUSETABLESCRIPTS", "DONOTUSETABLEOPTIONS",
          "DONOTUSECOLLATIONS", "CONVERTDOMAINS", "DONOTUSEINDEXOPTIONS", "DONOTUSEPKCONNAMES", "DONOTUSEFKCONNAMES",
          "DONOTUSECHECKCONNAMES", "DONOTUSEUNIQUECONNAMES", "DONOTUSENOTNULLCONNAMES", "DONOTUSECONSTRAINTOPTIONS",
          "DONOTUSECOMMENTS", "DONOTUSESCHEMANAMES", "DONOTUSEVIEWS", "DONOTUSEPROCEDURES", "DONOTUSERULES",
          "DONOTUSESEQUENCES"})
        EXPECT_EQ(options.GetValue(name), "1") << name;

    TBRNSettingsList some;
    // Preset although foreign key names are enabled below: the call adds options but does not take
    // back one the caller has already set.
    some.SetValue("DONOTUSEFKCONNAMES", "1");
    settings.enablefkconstraintnames = true;
    settings.enablecheckcolumnconstraintnames = true;
    settings.enablefkconstraintoptions = true;
    settings.enableviewcomments = true;
    settings.enableviews = true;
    SetUnsupportedFeatureOptions(some, settings);
    EXPECT_EQ(some.GetValue("DONOTUSEFKCONNAMES"), "1");
    // An index of -1 shows that the option is not stored at all, not even with a "0". One enabled
    // setting, such as view comments, is enough to keep DONOTUSECOMMENTS out.
    EXPECT_EQ(some.IndexOf("DONOTUSECHECKCONNAMES"), -1);
    EXPECT_EQ(some.IndexOf("DONOTUSECONSTRAINTOPTIONS"), -1);
    EXPECT_EQ(some.IndexOf("DONOTUSECOMMENTS"), -1);
    EXPECT_EQ(some.IndexOf("DONOTUSEVIEWS"), -1);
    EXPECT_EQ(some.GetValue("DONOTUSEPKCONNAMES"), "1");
}

TEST_F(ModelConversion, SchemaRenamesAndCode)
{
    TBRNDataDictionary dd;
    auto* view = modelconv_test_Add<TDDTestView>(dd, "V", "v1");
    view->SchemaName = "dbo";
    // Each fragment covers one context. Plain dbo. is replaced after a space, an opening bracket
    // or a line break, and [DBO] matches despite its case. The fully quoted "dbo" and the dbo in
    // x.dbo.E, which follows another qualifier, stay as they are.
    view->Code = "select * from dbo.A join [DBO].B on (dbo.A.x = \"dbo\".C.y)\r\ndbo.D, x.dbo.E,(\"dbo.F";
    auto* other = modelconv_test_Add<TDDTestEntity>(dd, "E", "e1");
    other->SchemaName = "Dbo";

    int changes = 0;
    view->OnChange = [&changes](TBRNNamedObject*) { ++changes; };
    ReplaceSchemaInCode(dd, "dbo", "sales");
    EXPECT_EQ(changes, 0) << "the code is rewritten without change events";
    EXPECT_EQ(view->Code, "select * from sales.A join [sales].B on (sales.A.x = \"dbo\".C.y)\r\nsales.D, x.dbo.E,(\"sales.F");
    // An empty old name must match nothing; otherwise the new name could be inserted all over the
    // code.
    ReplaceSchemaInCode(dd, "", "sales");
    EXPECT_EQ(view->Code, "select * from sales.A join [sales].B on (sales.A.x = \"dbo\".C.y)\r\nsales.D, x.dbo.E,(\"sales.F");

    // Unlike the search in code, the schema field is compared with exact case, so "Dbo" is not
    // renamed.
    RenameSchema(dd, "dbo", "sales");
    EXPECT_EQ(view->SchemaName, "sales");
    EXPECT_EQ(other->SchemaName, "Dbo");
    ClearSchemaNames(dd);
    EXPECT_EQ(view->SchemaName, "");
    EXPECT_EQ(other->SchemaName, "");
}

TEST_F(ModelConversion, FlagsAndComments)
{
    TBRNDataDictionary dd;
    auto* e = modelconv_test_Add<TDDTestEntity>(dd, "E", "e1");
    e->Comment = "table";
    TDDTestColumn* c = e->AddColumn("C", "c1");
    c->Comment = "column";
    // The flags are set on a column and not on its entity, so the passes have to descend into
    // nested objects to clear them.
    c->GenerationState = gsGenerated;
    c->CommentState = csCommentGenerated;
    c->DiffChanged = c->DiffMoved = true;
    ResetGenerationFlags(dd);
    ResetDiffFlags(dd);
    EXPECT_EQ(c->GenerationState, gsNone);
    EXPECT_EQ(c->CommentState, csNone);
    EXPECT_FALSE(c->DiffChanged || c->DiffMoved);
    ClearComments(dd);
    EXPECT_EQ(e->Comment, "");
    EXPECT_EQ(c->Comment, "");
}

TEST_F(ModelConversion, MarkChangesAgainst)
{
    TBRNDataDictionary mine;
    TBRNDataDictionary theirs;
    auto* v1 = modelconv_test_Add<TDDTestView>(mine, "V", "v1");
    auto* v2 = modelconv_test_Add<TDDTestView>(theirs, "V", "v1");
    auto* same1 = modelconv_test_Add<TDDTestView>(mine, "W", "w1");
    auto* same2 = modelconv_test_Add<TDDTestView>(theirs, "W", "w1");
    auto* onlyMine = modelconv_test_Add<TDDTestView>(mine, "X", "x1");
    auto* onlyTheirs = modelconv_test_Add<TDDTestView>(theirs, "Y", "y1");
    v1->Code = "select 1";
    v2->Code = "select 2";
    same1->Code = same2->Code = "select 3";
    // Both dictionaries are written to. The V pair differs in code and is marked on both sides,
    // the W pair is equal and stays unmarked, and an unpaired object gets the flag naming the side
    // it is on: receiver for the first argument, argument for the second.
    MarkChangesAgainst(mine, theirs);
    EXPECT_TRUE(v1->DiffChanged && v2->DiffChanged);
    EXPECT_FALSE(same1->DiffChanged || same2->DiffChanged || same1->DiffOnlyInReceiver);
    EXPECT_TRUE(onlyMine->DiffOnlyInReceiver);
    EXPECT_TRUE(onlyTheirs->DiffOnlyInArgument);
    EXPECT_FALSE(v1->DiffOnlyInReceiver);
}

TEST_F(ModelConversion, AdaptRemovesDuplicateIDsWithoutTouchingTheTwin)
{
    TBRNDataDictionary dd;
    modelconv_test_Messages messages;
    messages.Bind(dd);
    auto* parent = modelconv_test_Add<TDDTestEntity>(dd, "Parent", "P");
    auto* twin = modelconv_test_Add<TDDTestEntity>(dd, "Twin", "e");
    auto* child = modelconv_test_Add<TDDTestEntity>(dd, "Child", "C");
    auto* kept = modelconv_test_Add<TDDTestEntity>(dd, "Kept", "e");
    auto* rel = static_cast<TDDTestRelationship*>(dd.AddNew(ClassOf<TDDTestRelationship>(), false));
    rel->ID = "R";
    rel->Name = "R";
    // Twin and Kept both carry ID "e". The relationship refers to its parent by that ID, so
    // deleting Twin must not take the relationship with it.
    rel->ParentObjectID = "e";
    rel->ChildObjectID = "C";
    Q_UNUSED(twin);

    QList<TBRNNamedObject*> adapted;
    const TEventConnection listening = dd.OnAdaptObject.Connect([&](TBRNNamedObject* object) { adapted << object; });
    AdaptToTargetDBMS(dd);
    EXPECT_EQ(modelconv_test_Names(dd), QStringList({"Parent", "Child", "Kept", "R"}));
    EXPECT_TRUE(dd.Contains(rel));
    // Of two objects with one ID the later one survives, and the lookup ignores case: "E" finds
    // "e".
    EXPECT_EQ(dd.FindByID("E"), kept);
    ASSERT_FALSE(messages.texts.isEmpty());
    EXPECT_EQ(messages.texts.first(), "Duplicate ID for object. Object with name \"Twin\" will be deleted");
    EXPECT_EQ(messages.levels.first(), 3);
    // Four objects remain after Twin is deleted, and a final call with nullptr marks the end,
    // which makes five.
    EXPECT_EQ(adapted.size(), 5);
    EXPECT_EQ(adapted.last(), nullptr);
    Q_UNUSED(parent);
    Q_UNUSED(child);
}

TEST_F(ModelConversion, AdaptRemovesWhatTheTargetCannotHold)
{
    RegisterObjectKindClass(okSequence, ClassOf<TBRNSequence>());
    TBRNDataDictionary dd;
    dd.SetDBID("oracle12");
    modelconv_test_Messages messages;
    messages.Bind(dd);
    modelconv_test_Add<TBRNSequence>(dd, "S1", "s1");
    modelconv_test_Add<TBRNSequence>(dd, "S2", "s2");
    auto* view = modelconv_test_Add<TBRNView>(dd, "V", "v");
    view->Code = "select 1";
    modelconv_test_Add<TBRNProcedure>(dd, "P", "p")->Code = "begin end";
    // Switched off by hand after the database ID is set, so the removals below do not depend on
    // what that database supports.
    dd.DatabaseSettings->enablesequences = false;
    dd.DatabaseSettings->enableprocedures = false;
    AdaptToTargetDBMS(dd);
    EXPECT_EQ(modelconv_test_Names(dd), QStringList({"V"}));
    // One message is sent per removed object, so two sequences give the same text twice.
    EXPECT_EQ(messages.texts.count("Target DBMS does not support sequences/generators. Sequence/generator will be removed."), 2);
    EXPECT_EQ(messages.texts.count("Target DBMS does not support procedures. Procedure will be removed."), 1);
}

TEST_F(ModelConversion, PrepareWorksOnACopyByTheOptions)
{
    TBRNDataDictionary model;
    model.SetDBID("oracle12");
    auto* entity = modelconv_test_Add<TDDTestEntity>(model, "Orders", "e1");
    entity->SchemaName = "s";
    entity->Comment = "All orders";
    auto* view = modelconv_test_Add<TBRNView>(model, "V", "v1");
    view->Code = "select a,b from Orders where a = 1";
    auto* emptyView = modelconv_test_Add<TBRNView>(model, "Empty", "v2");
    emptyView->Code = "  ";
    auto* proc = modelconv_test_Add<TBRNProcedure>(model, "P", "p1");
    proc->Code = "begin\r\n\r\n  -- note\r\nend";
    modelconv_test_Add<TBRNSequence>(model, "Seq", "s1")->Seed = 5;
    modelconv_test_Add<TBRNTextArea>(model, "Note", "t1");
    modelconv_test_Add<TBRNStamp>(model, "Stamp", "t2");
    modelconv_test_Add<TBRNUserDefinedProperty>(model, "Prop", "u1");
    auto* rel = static_cast<TDDTestRelationship*>(model.AddNew(ClassOf<TDDTestRelationship>(), false));
    rel->ID = "r1";
    rel->Name = "Rel";
    rel->ParentObjectID = rel->ChildObjectID = "e1";
    // Snapshot of the source, compared after Prepare to prove that the copy shares no changed
    // state with it.
    const QString before = model.SaveToText();

    TBRNDataDictionary copy;
    copy.CopyFrom(model);
    TBRNSettingsList options;
    options.SetValue("DONOTUSEEMPTYLINES", "1");
    options.SetValue("DONOTUSESEQUENCESEED", "1");
    options.SetValue("DONOTUSECOMMENTS", "1");
    options.SetValue("DONOTUSESCHEMANAMES", "1");
    options.SetValue("DONOTDELETEUSERDEFINEDPROPERTIES", "1");
    options.SetValue("GLOBALPREFIX", " x_ ");
    options.SetValue("FORMATCODEFORVIEWS", "0");
    // The key migration options are shared outside the dictionary, so Prepare has to leave this
    // value as it found it.
    const bool propagate = KeyMigrationOptions().fkpropagateondelete;
    Prepare(copy, &options);
    EXPECT_EQ(KeyMigrationOptions().fkpropagateondelete, propagate);
    EXPECT_FALSE(copy.Preparing);

    EXPECT_EQ(model.SaveToText(), before);
    // The prefix " x_ " is trimmed and goes to the table, the view and the sequence, but not to
    // the procedure, the property or the relationship. The view holding only blanks is gone, as
    // are the text area and the stamp; the property stays because its keep option is set.
    EXPECT_EQ(modelconv_test_Names(copy), QStringList({"x_Orders", "x_V", "P", "x_Seq", "Prop", "Rel"}));
    auto* e = static_cast<TDDTestEntity*>(copy.FindByID("e1"));
    EXPECT_EQ(e->SchemaName, "");
    EXPECT_EQ(e->Comment, "");
    EXPECT_EQ(static_cast<TBRNSequence*>(copy.FindByID("s1"))->Seed, 0);
    // The blank line between begin and the note is dropped while the note's indent stays. Trimming
    // leaves line breaks around the code out of the comparison.
    EXPECT_EQ(static_cast<TBRNProcedure*>(copy.FindByID("p1"))->Code.trimmed(), QString("begin\r\n  -- note\r\nend"));
    EXPECT_EQ(copy.FindByID("r1")->NameTemplate, "Rel");

    TBRNDataDictionary second;
    second.CopyFrom(model);
    TBRNSettingsList more;
    more.SetValue("DONOTUSEVIEWS", "1");
    more.SetValue("FORMATCODEFORVIEWS", "1");
    more.SetValue("DONOTUSEPROCEDURES", "1");
    more.SetValue("DONOTUSESEQUENCES", "1");
    more.SetValue("DONOTDELETETEXTAREASANDGROUPBOXES", "1");
    Prepare(second, &more);
    // Here the property is gone because its keep option is missing, while the note and the stamp
    // stay because theirs is set. Without a prefix option the names are unchanged.
    EXPECT_EQ(modelconv_test_Names(second), QStringList({"Orders", "Note", "Stamp", "Rel"}));

    // Options are mandatory: a null pointer raises instead of standing for defaults.
    EXPECT_THROW(Prepare(second, nullptr), EBRNException);
}
