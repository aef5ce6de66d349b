/*
 * Exercises the objects of a data dictionary: how their names are put together and quoted, which
 * names and texts are refused, how properties are reached by name, and how objects are written,
 * read, copied and sorted. The model helper fills a dictionary with entities by writing their
 * fields directly, so names that validation would refuse can be set up as well. Most name rules
 * depend on the settings of the target, which is why the target is chosen when the model is built.
 * Findings go to a callback, and a test collects them there to compare them with the expected
 * texts.
 */
#include "DictionaryTestClasses.h"

#include "foundation/StringUtils.h"
#include "model/BRNDatabaseSettings.h"
#include "model/NameChecks.h"

namespace {

// Keeps one callback call for later comparison. The object is only pointed to, not owned.
struct dbo_test_Message {
    int level;
    TBRNNamedObject* object;
    QString text;
};

struct dbo_test_Model {
    TBRNDataDictionary dd;
    // Without an argument the dictionary is left with no target chosen, which is enough for the
    // tests of uniqueness and sorting.
    explicit dbo_test_Model(const QString& target = QString())
    {
        if (!target.isEmpty())
            dd.SetDBID(target);
    }
    // Name and schema are assigned as they come, without validation, so empty and duplicate names
    // are possible.
    TDDTestEntity* Add(const QString& name, const QString& schema = QString())
    {
        auto* e = static_cast<TDDTestEntity*>(dd.AddNew(ClassOf<TDDTestEntity>()));
        e->Name = name;
        e->SchemaName = schema;
        return e;
    }
};

} // namespace

using DatabaseObject = DictionaryTest;

TEST_F(DatabaseObject, NameForms)
{
    dbo_test_Model m("testdb");
    TDDTestEntity* e = m.Add("Order", "sales");
    EXPECT_EQ(e->GetQualifiedName(), "sales.Order");
    EXPECT_EQ(e->GetUnquotedQualifiedName(), "sales.Order");
    // Each part gets its own delimiters and the dot stays outside them. For the same target the
    // DML form uses double quotes in place of brackets.
    EXPECT_EQ(e->GetQuotedQualifiedName(), "[sales].[Order]");
    EXPECT_EQ(e->GetQuotedName(), "[Order]");
    EXPECT_EQ(e->GetDMLQuotedQualifiedName(), "\"sales\".\"Order\"");
    EXPECT_EQ(e->GetDisplayName(), "sales.Order");
    // The column name is stored with its brackets, and GetUnquotedName takes them off. Settings
    // and data types are those of the dictionary, reached from the column through its table.
    TDDTestColumn* c = e->AddColumn("[Line No]", "A-1");
    EXPECT_EQ(c->GetUnquotedName(), "Line No");
    EXPECT_EQ(c->GetDatabaseSettings(), m.dd.DatabaseSettings.get());
    EXPECT_EQ(c->GetDataTypes(), m.dd.DataTypes.get());
    EXPECT_EQ(c->GetPropertyValue("OwnerName"), "sales.Order");
    EXPECT_EQ(c->GetPropertyAccess("ownername"), 1);
    // With an empty schema the dot disappears too, so no empty delimited part is written.
    e->SchemaName.clear();
    EXPECT_EQ(e->GetQuotedQualifiedName(), "[Order]");

    // Outside a data dictionary there is no target: plain names, no reserved words.
    TBRNDatabaseObject loose(nullptr);
    loose.Name = "select";
    loose.SchemaName = "s";
    EXPECT_EQ(loose.GetDatabaseSettings(), nullptr);
    EXPECT_EQ(loose.GetQuotedQualifiedName(), "s.select");
    EXPECT_TRUE(loose.Check(0));
}

TEST_F(DatabaseObject, ValidateName)
{
    dbo_test_Model m("testdb");
    TDDTestEntity* a = m.Add("Orders");
    m.Add("Clients");
    struct Case {
        const char* name;
        bool allowEmpty;
        int maxLength;
        QStringList messages;
    };
    // Only the part after the dot counts towards the length: "sales.abcdefghijklmno" has 15
    // letters there and fits a limit of 15, and one more letter fails. A limit of -1 turns the
    // length test off. "CLIENTS" clashes with "Clients" because names are compared without regard
    // to case. A name of blanks passes where empty names are allowed.
    const Case cases[] = {
        {"Fine", false, 30, {}},
        {"", false, 30, {"Table name may not be empty."}},
        {"   ", true, 30, {}},
        {"CLIENTS", false, 30, {"Table name \"CLIENTS\" is not unique."}},
        {"Orders", false, 30, {}}, // the object itself does not count
        {"sales.abcdefghijklmno", false, 15, {}},
        {"sales.abcdefghijklmnop", false, 15, {"Table name \"sales.abcdefghijklmnop\" is too long. Max length is 15."}},
        {"abcdefghijklmnop", false, -1, {}},
        {"select", false, 30, {"Table name \"select\" contains a reserved word."}},
        {"SELECT", false, 30, {"Table name \"SELECT\" contains a reserved word."}},
        // Names are written delimited: a reserved word among other words is fine.
        {"select from", false, 30, {}},
        {"order (select)", false, 30, {}},
    };
    for (const Case& c : cases) {
        QStringList got;
        a->ValidateName(c.name, "Table name", false, c.allowEmpty,
                        [&](TBRNPersistent*, int level, TBRNNamedObject* o, const QString& msg) {
                            // A reserved word is an error here, whereas Check reports it only as a
                            // warning.
                            EXPECT_EQ(level, mlError);
                            EXPECT_EQ(o, a);
                            got << msg;
                        },
                        c.maxLength, &m.dd);
        EXPECT_EQ(got, c.messages) << c.name;
    }
    // With a callback every failure is reported; without one the first raises.
    QStringList all;
    a->ValidateName("CLIENTS_AND_MORE.select", "Name", false, false,
                    [&](TBRNPersistent*, int, TBRNNamedObject*, const QString& msg) { all << msg; }, 3, &m.dd);
    EXPECT_EQ(all.size(), 1); // only too long: the reserved-word test looks at the whole name
    try {
        a->ValidateName("", "Table name", false, false, {}, 30, &m.dd);
        FAIL();
    } catch (const EBRNException& e) {
        EXPECT_EQ(e.Message(), "Table name may not be empty.");
    }
    // The third argument is true here and skips the test for uniqueness; otherwise "clients" would
    // clash with the existing "Clients".
    EXPECT_NO_THROW(a->ValidateName("clients", "Table name", true, false, {}, 30, &m.dd));

    // A second "Orders" is no duplicate as long as its schema differs. It becomes one when the
    // first table, which has no schema, is to be named "crm.ORDERS", since the qualified names are
    // then equal apart from case.
    m.Add("Orders", "crm");
    QStringList qualified;
    a->ValidateQualifiedName("crm.ORDERS", "Table name", false, false,
                             [&](TBRNPersistent*, int, TBRNNamedObject*, const QString& msg) { qualified << msg; },
                             30, &m.dd);
    EXPECT_EQ(qualified, QStringList({"Table name \"crm.ORDERS\" is not unique."}));
}

// What the target cannot hold is reported before generation: the length in
// UTF-8 bytes of the part after the last dot (whatever schema comes before
// it, the current one or another the table is about to move to), characters
// the target refuses, characters beyond the basic plane.
TEST_F(DatabaseObject, NamesTheTargetCannotHold)
{
    dbo_test_Model m("testdb");
    TDDTestEntity* a = m.Add("Orders", "crm");
    // The settings are changed on the dictionary's own copy for this test: the double quote is
    // refused in names, and only characters of the basic plane are allowed.
    m.dd.DatabaseSettings->invalidobjectnamechars = "\"";
    m.dd.DatabaseSettings->basicplanenames = true;
    const struct {
        const char* name;
        QStringList messages;
    } cases[] = {
        {"crm.abcdef", {}},
        {"crm.abc.def", {}},
        {"sales.abcdef", {}},
        {"sales.abcdefg", {"Table name \"sales.abcdefg\" is too long. Max length is 6."}},
        {"abcdefg", {"Table name \"abcdefg\" is too long. Max length is 6."}},
        {"crm.\u00fc\u00fc\u00fc\u00fc", {"Table name \"crm.\u00fc\u00fc\u00fc\u00fc\" is too long. Max length is 6."}},
        {"crm.a\"b", {"Table name \"crm.a\"b\" contains the character \", which the target does not allow in names."}},
        {"crm.\U0001F389",
         {"Table name \"crm.\U0001F389\" contains a character that the target cannot hold in a name."}},
    };
    for (const auto& c : cases) {
        QStringList got;
        // No dictionary is passed, so the settings changed above are reached through the object
        // itself. With true as the third argument uniqueness plays no part.
        a->ValidateQualifiedName(QString::fromUtf8(c.name), "Table name", true, false,
                                 [&](TBRNPersistent*, int, TBRNNamedObject*, const QString& msg) { got << msg; }, 6,
                                 nullptr);
        EXPECT_EQ(got, c.messages) << c.name;
    }
    // A comment the target keeps in a character set without such characters
    // is reported too, as a warning: the server would store it changed.
    const auto commentMessages = [&](const QString& comment) {
        a->Comment = comment;
        QStringList got;
        CheckCommentCharacters(a, [&](TBRNPersistent*, int level, TBRNNamedObject*, const QString& msg) {
            EXPECT_EQ(level, mlWarning);
            got << msg;
        });
        return got;
    };
    EXPECT_EQ(commentMessages(QStringLiteral("party \U0001F389")),
              QStringList{"The comment of \"Orders\" contains a character that the target cannot hold."});
    // Umlauts and Japanese characters lie within the basic plane, so they give no message.
    EXPECT_EQ(commentMessages(QStringLiteral("Gr\u00fc\u00dfe \u65e5\u672c")), QStringList());
    QStringList defaults;
    // The caller supplies both the text and the words that describe it, and "default value"
    // appears in the message where the comment check says "comment".
    CheckTextCharacters(a, QStringLiteral("\U0001F389"), QStringLiteral("default value"),
                        [&](TBRNPersistent*, int, TBRNNamedObject*, const QString& msg) { defaults << msg; });
    EXPECT_EQ(defaults,
              QStringList{"The default value of \"Orders\" contains a character that the target cannot hold."});
    // The same comment passes once the setting is off, so the character test depends on this
    // switch alone.
    m.dd.DatabaseSettings->basicplanenames = false;
    EXPECT_EQ(commentMessages(QStringLiteral("party \U0001F389")), QStringList());
}

TEST_F(DatabaseObject, CheckWarnsOfReservedWords)
{
    dbo_test_Model m("testdb");
    TDDTestEntity* e = m.Add("table");
    std::vector<dbo_test_Message> got;
    auto sink = [&](TBRNPersistent*, int level, TBRNNamedObject* o, const QString& msg) {
        got.push_back({level, o, msg});
    };
    // A warning does not make the check fail, so the result is still true.
    EXPECT_TRUE(e->Check(0, sink));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].level, mlWarning);
    EXPECT_EQ(got[0].text, "Name \"table\" contains a reserved word.");
    // A warning without a listener is dropped.
    EXPECT_NO_THROW(e->Check(0));
    e->Name = "Invoice";
    // Emptied so that the second check is judged by its own messages.
    got.clear();
    e->Check(0, sink);
    EXPECT_TRUE(got.empty());
}

TEST_F(DatabaseObject, CheckUniqueQualifiedNames)
{
    dbo_test_Model m;
    TDDTestEntity* a1 = m.Add("A");
    // An entity with an empty name is never reported as a duplicate.
    m.Add("");
    TDDTestEntity* a2 = m.Add("a");
    TDDTestEntity* b = m.Add("A", "other");
    TDDTestEntity* a3 = m.Add("A");
    QList<TBRNNamedObject*> reported;
    m.dd.CheckUniqueQualifiedNames("Entity name", [&](TBRNPersistent*, int level, TBRNNamedObject* o, const QString& msg) {
        EXPECT_EQ(level, mlError);
        EXPECT_TRUE(msg.endsWith("is not unique.")) << msg.toStdString();
        reported << o;
    });
    // Every member of a clashing group is reported, the first one included, in dictionary order.
    // "A" and "a" clash, while "other.A" differs by its schema.
    EXPECT_EQ(reported, QList<TBRNNamedObject*>({a1, a2, a3}));
    Q_UNUSED(b);

    QList<TBRNNamedObject*> duplicates;
    m.dd.GetObjectsWithDuplicateNames(duplicates);
    // This search compares names without their schemas, so "other.A" joins the three others. The
    // entity with the empty name is left out.
    EXPECT_EQ(duplicates.size(), 4);
    EXPECT_TRUE(duplicates.contains(b) && duplicates.contains(a1));
}

TEST_F(DatabaseObject, PropertiesByName)
{
    dbo_test_Model m("testdb");
    TDDTestEntity* e = m.Add("T");
    TDDTestEntity* f = m.Add("U");
    // Property names are matched without regard to case. Comment and Description reach the same
    // text.
    e->SetPropertyValue("schemaname", "s");
    e->SetPropertyValue("Comment", "c");
    e->SetPropertyValue("NOTE", "n");
    EXPECT_EQ(e->SchemaName, "s");
    EXPECT_EQ(e->GetDescription(), "c");
    EXPECT_EQ(e->GetPropertyValue("Description"), "c");
    EXPECT_EQ(e->GetPropertyValue("Note"), "n");
    EXPECT_EQ(e->GetPropertyValue("PhysObjectDesc"), "table");
    EXPECT_EQ(e->GetPropertyValue("GetNonQuotedQualifiedName"), "s.T");
    EXPECT_EQ(e->GetPropertyValue("Pos"), "0");
    // A position past the end is brought back to the last place: with two objects, 9 puts this one
    // at index 1 and the other moves to 0.
    e->SetPropertyValue("Pos", "9");
    EXPECT_EQ(m.dd.GetObject(1), e);
    EXPECT_EQ(f->GetPropertyValue("Pos"), "0");
    // Text that is no number raises here, unlike the numeric properties of a data type, which read
    // it as 0.
    EXPECT_THROW(e->SetPropertyValue("Pos", "x"), EConvertError);
    EXPECT_EQ(e->GetPropertyAccess("SchemaName"), 0);
    // Access is worked out from the current target on each call, so changing the target changes
    // the answer for an entity that already exists.
    m.dd.SetDBID("noschema");
    EXPECT_EQ(e->GetPropertyAccess("SchemaName"), 2);

    auto* view = static_cast<TBRNCodeObject*>(m.dd.AddNew(ClassOf<TDDTestView>()));
    view->SetPropertyValue("Code", "SELECT 1");
    EXPECT_EQ(view->GetPropertyValue("code"), "SELECT 1");
    EXPECT_EQ(view->GetPropertyAccess("Comment"), 2);
    EXPECT_EQ(view->GetPropertyAccess("Note"), 0);
}

TEST_F(DatabaseObject, ElementAndCopy)
{
    TBRNDataDictionary dd;
    auto* view = static_cast<TDDTestView*>(dd.AddNew(ClassOf<TDDTestView>(), false));
    view->Name = "V";
    // A fixed ID makes the whole element text predictable.
    view->ID = "V-1";
    const QString bare = view->WriteElement();
    // Empty fields are still written, as empty tags.
    EXPECT_EQ(bare, "\r\n<VIEW>\r\n<NAME>V</NAME>\r\n<ID>V-1</ID>\r\n<SCHEMA></SCHEMA>\r\n<DESC></DESC>"
                    "\r\n<NOTE></NOTE>\r\n<CODE></CODE>\r\n</VIEW>");
    view->SchemaName = "s<1>";
    view->Comment = "a & \"b\"";
    view->Note = "n";
    // Mixes three kinds of line end: a bare line feed, a bare carriage return and the pair. Assign
    // keeps them as they are, but after writing and reading each one is the pair.
    view->Code = "SELECT 1\nFROM t\rWHERE x\r\n";
    // Assign copies this state and the moved mark, but the element text does not carry the state,
    // so an object read back starts with gsNone.
    view->GenerationState = gsGenerated;
    view->DiffMoved = true;

    TDDTestView copy(nullptr);
    copy.Assign(view);
    EXPECT_EQ(copy.SchemaName, "s<1>");
    EXPECT_EQ(copy.Comment, "a & \"b\"");
    EXPECT_EQ(copy.Description, "a & \"b\""); // the root's field takes the comment
    EXPECT_EQ(copy.Code, view->Code);
    EXPECT_EQ(copy.GenerationState, gsGenerated);
    EXPECT_TRUE(copy.DiffMoved);

    TDDTestView read(nullptr);
    // Angle brackets, ampersand and quotes must survive the way through the element text
    // unchanged.
    read.ReadProperties(view->WriteElement());
    EXPECT_EQ(read.SchemaName, "s<1>");
    EXPECT_EQ(read.Comment, "a & \"b\"");
    EXPECT_EQ(read.Note, "n");
    EXPECT_EQ(read.Code, "SELECT 1\r\nFROM t\r\nWHERE x\r\n");
    EXPECT_EQ(read.GenerationState, gsNone);
}

TEST_F(DatabaseObject, SortByQualifiedName)
{
    dbo_test_Model m;
    m.Add("b", "x");
    m.Add("B");
    m.Add("a", "y");
    m.Add("a", "x");
    // The schema weighs more than the name: "y.a" comes after "x.b" although "a" sorts before "b".
    m.dd.SortByQualifiedName();
    QStringList keys;
    // The dictionary hands out its objects as TBRNNamedObject. The cast below holds because this
    // test adds nothing but entities.
    for (TBRNNamedObject* o : m.dd)
        keys << static_cast<TBRNDatabaseObject*>(o)->GetUnquotedQualifiedName();
    EXPECT_EQ(keys, QStringList({"B", "x.a", "x.b", "y.a"}));
}
