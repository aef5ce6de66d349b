/*
 * Tests sequences, procedures, views, subcategories and their connections inside a live data
 * dictionary, and then the text layout done by FormatViewCode. The fixture saves the class
 * registered for every object kind, registers the dictionary's own classes and puts the saved ones
 * back when the test ends. A test imitates a target DBMS by changing fields of
 * dd.DatabaseSettings, then asks Check, GetPropertyAccess or ValidatePropertyValue what follows
 * from them. What Check reports arrives through the collect callback as lines in messages. The
 * FormatViewCode tests use neither fixture nor dictionary.
 */
#include "support/TestSupport.h"

#include "foundation/BRNException.h"
#include "foundation/StringUtils.h"
#include "model/BRNDatabaseSettings.h"
#include "model/DictionaryObjectClasses.h"
#include "model/ModelPersistence.h"
#include "model/TableModelLinks.h"
#include "model/zDataDictionary.h"
#include "model/zProcedure.h"
#include "model/zSequence.h"
#include "model/zSubCategory.h"
#include "model/zSubCategoryConnection.h"
#include "model/zView.h"

#include <gtest/gtest.h>

#include <array>

namespace {

class DictionaryObjectsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must run before the registration below: the registrations are reached through free
        // functions and outlive this object, so TearDown can only restore what is saved here.
        for (int kind = 0; kind < ObjectKindCount; ++kind)
            m_saved[size_t(kind)] = GetObjectKindClass(kind);
        RegisterDictionaryObjectClasses();
        TBRNDatabaseSettings& s = *dd.DatabaseSettings;
        // A limit of 30 keeps the short names used here clear of the length message; the test of
        // that message lowers two of the limits to 3.
        s.maxsequencenamelength = s.maxviewnamelength = s.maxprocedurenamelength = s.maxdomainnamelength = 30;
    }

    void TearDown() override
    {
        // The expander is set through a free function as well, so it is emptied here rather than
        // left in place for the next test.
        SetNameTemplateExpander({});
        for (int kind = 0; kind < ObjectKindCount; ++kind)
            RegisterObjectKindClass(kind, m_saved[size_t(kind)]);
    }

    template <class T>
    T* add()
    {
        // The cast is unchecked and relies on AddNew creating an object of the class it is given.
        return static_cast<T*>(dd.AddNew(ClassOf<T>()));
    }

    QStringList messages;
    // Puts the level in front of the text, so a message "X" of level 2 is stored as "2 X" and a
    // test can match both at once.
    TBRNModelMessageEvent collect = [this](TBRNPersistent*, int level, TBRNNamedObject*, const QString& m) {
        messages.append(QString::number(level) + QLatin1Char(' ') + m);
    };
    std::array<TBRNNamedObjectClass, ObjectKindCount> m_saved{};
    TBRNDataDictionary dd;
};

TEST_F(DictionaryObjectsTest, SequenceSettersAndTargetLimits)
{
    auto* seq = add<TBRNSequence>();
    // The setter for Seed turns text that is no number into 0 without raising, whereas the one for
    // Increment below raises EConvertError.
    seq->SetPropertyValue(QStringLiteral("Seed"), QStringLiteral("abc"));
    EXPECT_EQ(seq->Seed, 0);
    seq->SetPropertyValue(QStringLiteral("Seed"), QStringLiteral("42"));
    // Asking for "seed" instead of "Seed" shows that a property is found whatever the case of its
    // name.
    EXPECT_EQ(seq->GetPropertyValue(QStringLiteral("seed")), QStringLiteral("42"));
    EXPECT_THROW(seq->SetPropertyValue(QStringLiteral("Increment"), QStringLiteral("x")), EConvertError);
    seq->SetPropertyValue(QStringLiteral("Increment"), QStringLiteral("5"));
    EXPECT_EQ(seq->Increment, 5);

    TBRNDatabaseSettings& s = *dd.DatabaseSettings;
    // This target knows no sequence cache and no cycle code but accepts "ORDER", so the check has
    // to tell the three apart.
    s.EnableSeqCache = false;
    s.seqcyclecodes.clear();
    s.seqordercodes = {QStringLiteral("ORDER")};
    s.seqintegertypes.clear();
    seq->Cache = QStringLiteral("20");
    seq->CacheCode = QStringLiteral("CACHE");
    seq->Cycle = QStringLiteral("CYCLE");
    seq->Order = QStringLiteral("ORDER");
    // Check repairs as well as reports: it empties Cache, CacheCode and Cycle on the object and
    // leaves Order, whose value is in seqordercodes.
    seq->Check(0, collect);
    EXPECT_TRUE(seq->Cache.isEmpty());
    EXPECT_TRUE(seq->CacheCode.isEmpty());
    EXPECT_TRUE(seq->Cycle.isEmpty());
    EXPECT_EQ(seq->Order, QStringLiteral("ORDER"));
    EXPECT_TRUE(messages.contains(QStringLiteral("2 Cache code not supported by target DBMS. Cache code deleted.")));
    EXPECT_TRUE(messages.contains(QStringLiteral("2 Cycle code not supported by target DBMS. Cycle code deleted.")));
    // Property access follows the same settings as the check: 2 for the unsupported cache, 0 for
    // the supported order and for the seed.
    EXPECT_EQ(seq->GetPropertyAccess(QStringLiteral("Cache")), 2);
    EXPECT_EQ(seq->GetPropertyAccess(QStringLiteral("Order")), 0);
    EXPECT_EQ(seq->GetPropertyAccess(QStringLiteral("Seed")), 0);
}

TEST_F(DictionaryObjectsTest, SequenceReadsDefaultsAndRefusesBadNumbers)
{
    auto* seq = add<TBRNSequence>();
    seq->Increment = 3;
    seq->Seed = 7;
    // Written raw, the angle brackets would look like a tag, so this value shows that writing and
    // reading keep them apart from markup.
    seq->Max = QStringLiteral("<100>");
    const QString text = seq->WriteProperties();
    auto* copy = add<TBRNSequence>();
    ASSERT_TRUE(copy->ReadProperties(text));
    EXPECT_EQ(copy->WriteProperties(), text);
    EXPECT_EQ(copy->Max, QStringLiteral("<100>"));

    // An element without INCREMENT and SEED reads both as 1.
    ASSERT_TRUE(copy->ReadProperties(WriteFieldValue(QStringLiteral("NAME"), QStringLiteral("S"))));
    EXPECT_EQ(copy->Increment, 1);
    EXPECT_EQ(copy->Seed, 1);
    // Reading is stricter than the setter: "1.5" as a stored seed raises instead of becoming 0 or
    // being rounded.
    EXPECT_THROW(copy->ReadProperties(WriteFieldValue(QStringLiteral("SEED"), QStringLiteral("1.5"))), EConvertError);
}

TEST_F(DictionaryObjectsTest, SequenceNameMustBeUnique)
{
    auto* a = add<TBRNSequence>();
    auto* b = add<TBRNSequence>();
    EXPECT_THROW(b->ValidatePropertyValue(QStringLiteral("ObjectName"), a->GetName()), EBRNException);
    EXPECT_NO_THROW(b->ValidatePropertyValue(QStringLiteral("ObjectName"), QStringLiteral("Other")));
}

TEST_F(DictionaryObjectsTest, ProceduresMayShareNamesViewsMayNot)
{
    auto* p1 = add<TBRNProcedure>();
    auto* p2 = add<TBRNProcedure>();
    // SetName accepts a name that is already taken; refusing duplicates is the task of
    // ValidatePropertyValue and Check, and for procedures both let it pass.
    p2->SetName(p1->GetName());
    EXPECT_NO_THROW(p2->ValidatePropertyValue(QStringLiteral("ObjectName"), p1->GetName()));
    p2->Check(0, collect);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();

    auto* v1 = add<TBRNView>();
    auto* v2 = add<TBRNView>();
    EXPECT_THROW(v2->ValidatePropertyValue(QStringLiteral("ObjectName"), v1->GetName()), EBRNException);

    // The two flags differ so that each class has to read its own: the view's comment gets access
    // 0 and the procedure's gets 2.
    dd.DatabaseSettings->enableviewcomments = true;
    dd.DatabaseSettings->enableprocedurecomments = false;
    EXPECT_EQ(v1->GetPropertyAccess(QStringLiteral("Comment")), 0);
    EXPECT_EQ(p1->GetPropertyAccess(QStringLiteral("Comment")), 2);
}

TEST_F(DictionaryObjectsTest, ChecksUseTheTargetLimitsAndCaptions)
{
    TBRNDatabaseSettings& s = *dd.DatabaseSettings;
    s.maxviewnamelength = 3;
    // The target's caption for sequences takes the place of the word in the message, giving
    // "Generator name" below.
    s.seqlabel = QStringLiteral("Generator");
    s.maxsequencenamelength = 3;
    auto* view = add<TBRNView>();
    view->SetName(QStringLiteral("LongView"));
    view->Check(0, collect);
    auto* seq = add<TBRNSequence>();
    seq->SetName(QStringLiteral("LongSeq"));
    seq->Check(0, collect);
    // Comparing the whole list also proves that nothing else is reported and that the view's
    // message, checked first, comes first. The names have 8 and 7 characters against a limit of 3.
    EXPECT_EQ(messages, QStringList({QStringLiteral("3 View name \"LongView\" is too long. Max length is 3."),
                                     QStringLiteral("3 Generator name \"LongSeq\" is too long. Max length is 3.")}));
}

TEST_F(DictionaryObjectsTest, SubCategoryEnds)
{
    auto* sub = add<TBRNSubCategory>();
    EXPECT_TRUE(sub->RequiresConnectionAsParent);
    EXPECT_TRUE(sub->RequiresConnectionAsChild);
    EXPECT_EQ(sub->GetPropertyValue(QStringLiteral("ParentEntity")), QString());
    EXPECT_EQ(sub->GetPropertyValue(QStringLiteral("ChildEntities")), QString());

    auto* super = add<TBRNView>();  // any named object serves as an end here
    auto* child1 = add<TBRNProcedure>();
    auto* child2 = add<TBRNProcedure>();
    auto* c0 = add<TBRNSubCategoryConnection>();
    // The position of sub decides its role: as second argument it is the child, so super becomes
    // its parent; as first argument in c1 and c2 it is the parent of both procedures.
    c0->SetConnectionEnds(super->ID, sub->ID);
    auto* c1 = add<TBRNSubCategoryConnection>();
    c1->SetConnectionEnds(sub->ID, child1->ID);
    auto* c2 = add<TBRNSubCategoryConnection>();
    c2->SetConnectionEnds(sub->ID, child2->ID);
    EXPECT_EQ(sub->GetPropertyValue(QStringLiteral("parententity")), super->GetName());
    // The children come in the order their connections were added, joined by a comma without a
    // blank.
    EXPECT_EQ(sub->GetPropertyValue(QStringLiteral("ChildEntities")), child1->GetName() + "," + child2->GetName());
    EXPECT_EQ(c1->GetPropertyValue(QStringLiteral("ChildObject")), child1->GetName());
}

TEST_F(DictionaryObjectsTest, ConnectionKeepsMissingEndsWhenWritten)
{
    auto* c = add<TBRNSubCategoryConnection>();
    // No object has these IDs. The connection must still write them as they stand, or a connection
    // whose ends are absent would lose them on saving.
    c->SetConnectionEnds(QStringLiteral("P-1"), QStringLiteral("C-2"));
    const QString text = c->WriteProperties();
    auto* copy = add<TBRNSubCategoryConnection>();
    copy->ReadProperties(text);
    EXPECT_EQ(copy->ParentObjectID, QStringLiteral("P-1"));
    EXPECT_EQ(copy->ChildObjectID, QStringLiteral("C-2"));
    // Reading an empty text does not keep the old end or clear it: an absent parent ID becomes
    // "1".
    copy->ReadProperties(QString());
    EXPECT_EQ(copy->ParentObjectID, QStringLiteral("1"));
}

struct ViewFormatCase {
    const char* input;
    const char* output;
};

TEST(FormatViewCodeTest, Layout)
{
    // FROM, WHERE, JOIN and ON start a new line in capitals, while "select" keeps its case. A
    // comma opens the next line, and runs of blanks or a tab shrink to one blank. Backquotes go,
    // so "`a` as x" becomes "a AS x". The short WHERE stays on one line with its lower-case "and";
    // the long one is broken before " AND" and " OR".
    const ViewFormatCase cases[] = {
        {"select a, b from t where x = 1 and y = 2", "select a\r\n,b\r\nFROM t\r\nWHERE x = 1 and y = 2"},
        {"select   a    from  t", "select a\r\nFROM t"},
        {"abc    def", "abc def"},
        {"select `a` as x\tfrom t left join u on t.i = u.i",
         "select a AS x\r\nFROM t\r\nLEFT JOIN u\r\nON t.i = u.i"},
        {"select a from t where aaaaaaaaaaaaaaaaaaaa = 1 and bbbbbbbbbbbbbbbbbbbbbbbbb = 2 or ccccccccccccccccccccc = 3",
         "select a\r\nFROM t\r\nWHERE aaaaaaaaaaaaaaaaaaaa = 1\r\n AND bbbbbbbbbbbbbbbbbbbbbbbbb = 2\r\n OR ccccccccccccccccccccc = 3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatViewCode(QString::fromLatin1(c.input)), QString::fromLatin1(c.output)) << c.input;
}

TEST(FormatViewCodeTest, CommentsGoThroughTheRegisteredRemover)
{
    // The remover is shared by all callers of FormatViewCode, so it must be emptied at the end of
    // this test; the expectation in between does not leave the function when it fails.
    SetSQLCommentRemover([](const QString& text) {
        QString s = text;
        s.remove(QStringLiteral("/*x*/"));
        return s;
    });
    EXPECT_EQ(FormatViewCode(QStringLiteral("select /*x*/a from t")), QStringLiteral("select a\r\nFROM t"));
    SetSQLCommentRemover({});
}

}  // namespace
