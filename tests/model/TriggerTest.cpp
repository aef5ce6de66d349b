/*
 * Exercises triggers and lists of attribute IDs on a small dictionary with one table, Orders,
 * whose ID is E-1. Each test builds that model first, adds the triggers and columns it needs, and
 * then checks validation, deletion, storing as tagged text, or the resolving of IDs to columns.
 * Links between a column and its trigger go through ID strings, so the fixed IDs given here are
 * part of what the tests expect.
 */
#include "DictionaryTestClasses.h"

#include "foundation/ObjectIds.h"
#include "model/zAttributeIDs.h"

namespace {

struct trg_test_Model {
    TBRNDataDictionary dd;
    TDDTestEntity* table = nullptr;
    trg_test_Model()
    {
        dd.SetDBID("testdb");
        table = static_cast<TDDTestEntity*>(dd.AddNew(ClassOf<TDDTestEntity>(), false));
        table->Name = "Orders";
        table->ID = "E-1";
    }
};

} // namespace

using Trigger = DictionaryTest;

TEST_F(Trigger, CheckAndNameValidation)
{
    trg_test_Model m;
    TBRNTrigger* t = m.table->AddTrigger("Trg_Orders", "T-1");
    m.table->AddTrigger("Trg_Other", "T-2");
    EXPECT_EQ(t->Kind, okTrigger);
    EXPECT_EQ(t->GetEntity(), m.table);
    t->Code = " \r\n\t\r\n";
    QStringList got;
    auto sink = [&](TBRNPersistent*, int level, TBRNNamedObject*, const QString& msg) {
        EXPECT_EQ(level, mlError);
        got << msg;
    };
    // With a sink, Check reports the error through it and still returns true; without one, the
    // same error is thrown.
    EXPECT_TRUE(t->Check(0, sink));
    EXPECT_EQ(got, QStringList({"Trigger contains no code."}));
    EXPECT_THROW(t->Check(0), EBRNException);

    got.clear();
    t->Code = "CREATE TRIGGER x";
    // Names are compared without regard to case, so TRG_OTHER collides with the second trigger,
    // Trg_Other.
    t->Name = "TRG_OTHER";
    t->Check(0, sink);
    EXPECT_EQ(got, QStringList({"Trigger name \"TRG_OTHER\" is not unique."}));

    EXPECT_NO_THROW(t->ValidatePropertyValue("ObjectName", "Trg_New"));
    EXPECT_NO_THROW(t->ValidatePropertyValue("Code", ""));
    EXPECT_THROW(t->ValidatePropertyValue("objectname", "trg_other"), EBRNException);
    EXPECT_THROW(t->ValidatePropertyValue("ObjectName", QString(129, 'x')), EBRNException);
    EXPECT_THROW(t->ValidatePropertyValue("ObjectName", "select"), EBRNException);

    QStringList texts{"old"};
    t->GetColumnTexts(texts);
    EXPECT_EQ(texts, QStringList({"TRG_OTHER"}));
}

TEST_F(Trigger, CanDeleteWhileAColumnIsNumberedThroughIt)
{
    trg_test_Model m;
    TBRNTrigger* t = m.table->AddTrigger("Trg_Orders", "T-1");
    TDDTestColumn* id = m.table->AddColumn("id", "A-1");
    TDDTestColumn* seq = m.table->AddColumn("seq", "A-2");
    EXPECT_TRUE(t->CanDelete());
    EXPECT_EQ(t->GetAutoNumberAttribute(), nullptr);
    EXPECT_EQ(t->GetAutoNumberSequence(), nullptr);
    seq->TriggerID = "T-1";
    // The trigger finds seq by the matching TriggerID and gets the sequence from that column; a
    // column object serves as the sequence here.
    seq->Sequence = id;
    EXPECT_EQ(t->GetAutoNumberAttribute(), seq);
    EXPECT_EQ(t->GetAutoNumberSequence(), id);
    try {
        t->CanDelete();
        FAIL();
    } catch (const EBRNException& e) {
        EXPECT_EQ(e.Message(), "Unable to delete trigger \"Trg_Orders\" because one or more attributes are "
                               "associated with this trigger.");
    }
    seq->TriggerID = "t-1"; // compared exactly
    EXPECT_TRUE(t->CanDelete());
}

TEST_F(Trigger, ElementAndNumericIDs)
{
    trg_test_Model m;
    TBRNTrigger* t = m.table->AddTrigger("Trg", "T-1");
    t->Code = "CREATE TRIGGER Trg\r\nBEGIN END";
    const QString text = t->WriteElement();
    EXPECT_TRUE(text.startsWith("\r\n<TRIGGER>\r\n<NAME>Trg</NAME>"));
    EXPECT_TRUE(text.endsWith("<CODE>CREATE TRIGGER Trg\r\nBEGIN END</CODE>\r\n</TRIGGER>"));

    TBRNTrigger read(m.table);
    read.ReadProperties(text);
    EXPECT_EQ(read.ID, "T-1");
    EXPECT_EQ(read.Code, t->Code);
    read.ReadProperties("<TRIGGER><NAME>Old</NAME><ID>17</ID></TRIGGER>");
    // A purely numeric ID is replaced by one built from the table's ID E-1, the number 17 and the
    // object ID prefix, while LoadedID keeps the 17 as it was read.
    EXPECT_EQ(read.ID, "TRG-E-1-17-" + GetObjectIdPrefix());
    EXPECT_EQ(read.LoadedID, "17");
}

TEST_F(Trigger, AttributeIDs)
{
    trg_test_Model m;
    TDDTestColumn* a = m.table->AddColumn("a", "A-1");
    TDDTestColumn* b = m.table->AddColumn("[b]", "A-2");
    TBRNAttributeIDs ids;
    ids.Entity = m.table;
    ids.AddAttribute(a);
    ids.AddAttribute(b);
    EXPECT_EQ(ids.GetCommaText(), "A-1,A-2");
    EXPECT_EQ(ids.GetNamesText(), "a, [b]");
    // Existing quotes are not doubled: [b] stays as it is while a becomes [a]. With empty quotes
    // the names come out unchanged.
    EXPECT_EQ(ids.GetQuotedNamesText("[", "]"), "[a], [b]");
    EXPECT_EQ(ids.GetQuotedNamesText("", ""), "a, [b]");
    EXPECT_EQ(ids.GetAttribute(1), b);
    EXPECT_EQ(ids.GetAttribute(2), nullptr);
    EXPECT_EQ(ids.GetAttribute(-1), nullptr);
    EXPECT_TRUE(ids.ContainsAttribute(a));

    // a-1 is resolved to column a in spite of its case, and NOWHERE gives a null entry, so
    // positions in the result match those of the IDs. The b already in the list is dropped first.
    ids.append("a-1");
    ids.append("NOWHERE");
    QList<TBRNNamedObject*> list{b};
    ids.GetAttributes(list);
    EXPECT_EQ(list, QList<TBRNNamedObject*>({a, b, a, nullptr}));
    // Removal compares exactly: A-1 goes, a-1 stays.
    ids.RemoveAttribute(a);
    EXPECT_EQ(ids, QStringList({"A-2", "a-1", "NOWHERE"}));

    struct Case {
        QStringList left, right;
        bool same;
    };
    // Two empty lists do not count as the same; otherwise order, case and length must all agree.
    const Case cases[] = {
        {{}, {}, false},
        {{"a", "b"}, {"a", "b"}, true},
        {{"a", "b"}, {"b", "a"}, false},
        {{"a"}, {"A"}, false},
        {{"a"}, {"a", "b"}, false},
    };
    for (const Case& c : cases) {
        TBRNAttributeIDs left, right;
        left << c.left;
        right << c.right;
        EXPECT_EQ(left.SameAs(right), c.same) << c.left.join(",").toStdString();
    }

    TBRNAttributeIDs stored;
    stored << "x<1>" << "y";
    const QString text = stored.SaveToText();
    EXPECT_EQ(text, "\r\n<ATTRIBUTEIDS>\r\n<ATTRIBUTEID>x&lt;1&gt;</ATTRIBUTEID>\r\n<ATTRIBUTEID>y</ATTRIBUTEID>"
                    "\r\n</ATTRIBUTEIDS>");
    EXPECT_EQ(TBRNAttributeIDs().SaveToText(), "\r\n<ATTRIBUTEIDS>\r\n</ATTRIBUTEIDS>");
    TBRNAttributeIDs read;
    read << "old";
    read.LoadFromText(text);
    EXPECT_EQ(read, QStringList({"x&lt;1&gt;", "y"})); // raw values
    // Loading replaces the old content and stops at the first empty element, so q is not read.
    read.LoadFromText("<ATTRIBUTEID>p</ATTRIBUTEID><ATTRIBUTEID></ATTRIBUTEID><ATTRIBUTEID>q</ATTRIBUTEID>");
    EXPECT_EQ(read, QStringList({"p"}));
}
