/*
 * Tests the root class of the model objects by itself: its events, properties by name, labels,
 * messages, copying, owner chain and class values. The tests build their own objects on the stack,
 * without an owner or with a list or another object as owner, and share no state. Fields are set
 * directly where a setter would trim or fire events, and through the setter where that behaviour
 * is tested. EventLog records the events where their number and order matter.
 */
#include "ModelTestClasses.h"
#include "support/TestSupport.h"

#include "foundation/BRNException.h"
#include "foundation/StringUtils.h"

#include <gtest/gtest.h>

namespace {

// Keeps the fired events in order as words. The handlers hold a pointer to the log, so it must
// outlive any further change of the bound object.
struct EventLog {
    QStringList events;
    void bind(TBRNNamedObject& o)
    {
        o.OnNameChange = [this](TBRNNamedObject*) { events << QStringLiteral("name"); };
        o.OnChange = [this](TBRNNamedObject*) { events << QStringLiteral("change"); };
    }
};

} // namespace

TEST(NamedObject, NewObjectDefaults)
{
    TBRNNamedObjectsList owner;
    TBRNNamedObject o(&owner);
    EXPECT_EQ(o.Owner, &owner);
    EXPECT_EQ(o.PosNR, -1);
    EXPECT_TRUE(o.Name.isEmpty());
    EXPECT_TRUE(o.ID.isEmpty());
    EXPECT_EQ(o.Kind, 0);
    EXPECT_FALSE(o.UseNameTemplate || o.Deleting || o.Marked || o.Selected || o.OwnsAttachedObjects);
    EXPECT_EQ(o.GetRootOwner(), &owner);
}

TEST(NamedObject, SetNameTrimsAndFiresWhenTextDiffers)
{
    TBRNNamedObject o(nullptr);
    EventLog log;
    log.bind(o);
    o.SetName(QStringLiteral("Orders"));
    EXPECT_EQ(log.events, (QStringList{"name", "change"}));
    o.SetName(QStringLiteral("Orders"));
    EXPECT_EQ(log.events.size(), 2) << "same name fires nothing";
    // Differs from the stored name before trimming: the events fire although
    // the stored name stays the same.
    o.SetName(QStringLiteral(" Orders "));
    EXPECT_EQ(o.Name, QStringLiteral("Orders"));
    EXPECT_EQ(log.events.size(), 4);
    // A new template counts as a name change too: it is trimmed and fires both events, taking the
    // count from 4 to 6.
    o.SetNameTemplate(QStringLiteral(" FK_%child% "));
    EXPECT_EQ(o.NameTemplate, QStringLiteral("FK_%child%"));
    EXPECT_EQ(log.events.size(), 6);
    o.SetID(QStringLiteral(" x "));
    EXPECT_EQ(o.ID, QStringLiteral(" x ")) << "IDs are not trimmed";
    EXPECT_EQ(log.events.size(), 6) << "SetID fires nothing";
}

TEST(NamedObject, TemplateFlagShowsTemplateAsName)
{
    TBRNNamedObject o(nullptr);
    o.Name = QStringLiteral("Stored");
    // Set directly, the template leaves UseNameTemplate off and the stored name is still shown.
    // With the flag on, the root class gives the template text as it is, without filling %table%.
    o.NameTemplate = QStringLiteral("PK_%table%");
    EXPECT_EQ(o.GetName(), QStringLiteral("Stored"));
    EXPECT_EQ(o.GetPropertyValue(QStringLiteral("ObjectName")), QStringLiteral("Stored"));
    o.UseNameTemplate = true;
    EXPECT_EQ(o.GetName(), QStringLiteral("PK_%table%"));
    EXPECT_EQ(o.GetDisplayName(), QStringLiteral("PK_%table%"));
    EXPECT_EQ(o.GetPropertyValue(QStringLiteral("objectname")), QStringLiteral("PK_%table%"));
}

TEST(NamedObject, PropertiesByName)
{
    TBRNNamedObject o(nullptr);
    struct Case {
        const char* name;
        const char* value;
        const char* readBack;
    } cases[] = {
        {"ObjectName", " Customer ", "Customer"},
        {"DESCRIPTION", "text", "text"},
        {"nametemplate", "T_%x%", "T_%x%"},
        {"PosNR", "42", "42"},
        {"ID", "abc", "abc"},
        {"ToDo", " later ", " later "},
        {"Marked", "yEs", "Yes"},
        {"Selected", "no", "No"},
        {"Marked", "true", "No"},
        {"ep_Color", "red", "red"},
        {"udp_123", "v", "v"},
        {"Labels", "[Sales],Archive,", "Sales,Archive,"},
        {"Unknown", "x", ""},
    };
    for (const Case& c : cases) {
        o.SetPropertyValue(QString::fromLatin1(c.name), QString::fromLatin1(c.value));
        EXPECT_EQ(o.GetPropertyValue(QString::fromLatin1(c.name)), QString::fromLatin1(c.readBack))
            << c.name;
    }
    // The comma at the end makes a third, empty label, and the brackets around Sales are taken
    // off.
    EXPECT_EQ(o.Labels, (QStringList{"Sales", "Archive", ""}));
    EXPECT_EQ(o.ExtraProperties.GetValue(QStringLiteral("ep_Color")), QStringLiteral("red"));
    // The prefixes must be lower case.
    EXPECT_EQ(o.GetPropertyValue(QStringLiteral("EP_Color")), QString());
    // With the upper-case prefix this is an unknown property: the write is lost without an
    // exception and udp_123 keeps v.
    o.SetPropertyValue(QStringLiteral("UDP_123"), QStringLiteral("changed"));
    EXPECT_EQ(o.GetPropertyValue(QStringLiteral("udp_123")), QStringLiteral("v"));
    // Empty text clears the list instead of leaving one empty label.
    o.SetPropertyValue(QStringLiteral("Labels"), QString());
    EXPECT_TRUE(o.Labels.isEmpty());
}

TEST(NamedObject, PosNRByNameRefusesNonIntegerAndKeepsValue)
{
    TBRNNamedObject o(nullptr);
    o.SetPropertyValue(QStringLiteral("PosNR"), QStringLiteral("7"));
    // Text with a trailing letter and a number beyond 32 bits are both refused, and a refusal
    // leaves the field unwritten, so 7 stays.
    EXPECT_THROW(o.SetPropertyValue(QStringLiteral("PosNR"), QStringLiteral("7x")), EConvertError);
    EXPECT_THROW(o.SetPropertyValue(QStringLiteral("PosNR"), QStringLiteral("99999999999")), EConvertError);
    EXPECT_EQ(o.PosNR, 7);
    o.SetPropertyValue(QStringLiteral("PosNR"), QStringLiteral("-3"));
    EXPECT_EQ(o.GetPosNR(), -3);
}

TEST(NamedObject, PropertyAccess)
{
    TBRNNamedObject o(nullptr);
    EXPECT_EQ(o.GetPropertyAccess(QStringLiteral("OwnerName")), 1);
    EXPECT_EQ(o.GetPropertyAccess(QStringLiteral("ObjectName")), 0);
}

TEST(NamedObject, LabelsIgnoreCase)
{
    TBRNNamedObject o(nullptr);
    EXPECT_FALSE(o.HasAnyLabel(QStringLiteral("a")));
    // A label of blanks is refused, but an accepted one is kept with its blanks: the first is
    // still stored as " Sales" at the end.
    EXPECT_FALSE(o.AddLabel(QStringLiteral("  ")));
    EXPECT_TRUE(o.AddLabel(QStringLiteral(" Sales")));
    EXPECT_FALSE(o.AddLabel(QStringLiteral(" SALES")));
    EXPECT_TRUE(o.AddLabel(QStringLiteral("Archive")));
    EXPECT_TRUE(o.HasAnyLabel(QStringLiteral("x,archive")));
    EXPECT_FALSE(o.HasAnyLabel(QStringLiteral("x, archive"))) << "pieces are not trimmed";
    EXPECT_TRUE(o.RemoveLabel(QStringLiteral("ARCHIVE")));
    EXPECT_FALSE(o.RemoveLabel(QStringLiteral("ARCHIVE")));
    EXPECT_EQ(o.Labels, QStringList{" Sales"});
}

TEST(NamedObject, ReportMessage)
{
    TBRNNamedObject o(nullptr);
    // Without a listener only an error raises, with the message unchanged.
    for (int level : {0, 1, 2, 4, 5})
        EXPECT_NO_THROW(o.ReportMessage(level, QStringLiteral("m")));
    // Caught by hand, since the message text is compared and not just the type. Level 3, mlError,
    // is the one left out of the loop above.
    try {
        o.ReportMessage(mlError, QStringLiteral("Name is empty."));
        FAIL() << "no exception";
    } catch (const EBRNException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Name is empty."));
    }
    // With a listener nothing raises, whatever the level.
    QList<int> levels;
    TBRNModelMessageEvent sink = [&](TBRNPersistent* sender, int level, TBRNNamedObject* object,
                                     const QString& message) {
        EXPECT_EQ(sender, &o);
        EXPECT_EQ(object, &o);
        EXPECT_EQ(message, QStringLiteral("m"));
        levels << level;
    };
    EXPECT_NO_THROW(o.ReportMessage(mlError, QStringLiteral("m"), sink));
    o.ReportMessage(mlHint, QStringLiteral("m"), sink);
    EXPECT_EQ(levels, (QList<int>{3, 1}));
}

// The source is an entity and the target a plain object, which shows what goes over: Kind does,
// while OwnsAttachedObjects, set by the entity's constructor, and UseNameTemplate do not. The
// target's handlers stay in place and silent during the copy.
TEST(NamedObject, AssignCopiesSharedFieldsButNotOwnerOrEvents)
{
    TBRNNamedObjectsList ownerA;
    TBRNNamedObjectsList ownerB;
    TTestEntity source(&ownerA);
    source.Name = QStringLiteral("Src");
    source.NameTemplate = QStringLiteral("T");
    source.Description = QStringLiteral("D");
    source.PosNR = 5;
    source.ID = QStringLiteral("ID1");
    source.LoadedID = QStringLiteral("L1");
    source.ToDo = QStringLiteral("todo");
    source.Marked = source.Selected = true;
    source.AOID = QStringLiteral("A");
    source.RequiresConnectionAsChild = true;
    source.UseNameTemplate = true;
    source.ExtraProperties.SetValue(QStringLiteral("ep_a"), QStringLiteral("1"));
    source.UserDefinedProperties.SetValue(QStringLiteral("udp_x"), QStringLiteral("2"));
    source.Labels << QStringLiteral("L");

    TBRNNamedObject target(&ownerB);
    EventLog log;
    log.bind(target);
    target.Assign(&source);
    EXPECT_EQ(target.Name, QStringLiteral("Src"));
    EXPECT_EQ(target.Kind, okEntity);
    EXPECT_EQ(target.NameTemplate, QStringLiteral("T"));
    EXPECT_EQ(target.Description, QStringLiteral("D"));
    EXPECT_EQ(target.PosNR, 5);
    EXPECT_EQ(target.ID, QStringLiteral("ID1"));
    EXPECT_EQ(target.LoadedID, QStringLiteral("L1"));
    EXPECT_TRUE(target.Marked && target.Selected && target.RequiresConnectionAsChild);
    EXPECT_EQ(target.AOID, QStringLiteral("A"));
    EXPECT_EQ(target.ExtraProperties.GetValue(QStringLiteral("ep_a")), QStringLiteral("1"));
    EXPECT_EQ(target.UserDefinedProperties.GetValue(QStringLiteral("udp_x")), QStringLiteral("2"));
    EXPECT_EQ(target.Labels, QStringList{"L"});
    EXPECT_EQ(target.Owner, &ownerB);
    EXPECT_FALSE(target.UseNameTemplate);
    EXPECT_FALSE(target.OwnsAttachedObjects);
    EXPECT_TRUE(log.events.isEmpty());
    EXPECT_TRUE(static_cast<bool>(target.OnChange));

    // A list can be an owner but is no named object, so Assign refuses it as a source.
    EXPECT_THROW(target.Assign(&ownerA), EConvertError);
}

TEST(NamedObject, OwnerChain)
{
    TBRNNamedObjectsList list;
    TBRNNamedObject parent(&list);
    // The search climbs from child over parent to the list and gives the topmost owner. An object
    // without an owner has a null root, not itself.
    TBRNNamedObject child(&parent);
    EXPECT_EQ(child.GetRootOwner(), &list);
    EXPECT_EQ(child.QueryOwner(7), 0);
    TBRNNamedObject orphan(nullptr);
    EXPECT_EQ(orphan.GetRootOwner(), nullptr);
}

TEST(NamedObject, ClassValues)
{
    // IsClass holds for an object's class and its ancestors, here TTestEntity and the root, but
    // not for a class on another branch.
    TTestView view(nullptr);
    EXPECT_TRUE(view.IsClass(ClassOf<TTestEntity>()));
    EXPECT_TRUE(view.IsClass(ClassOf<TBRNNamedObject>()));
    EXPECT_FALSE(view.IsClass(ClassOf<TTestConnection>()));
    EXPECT_EQ(view.ClassType(), ClassOf<TTestView>());
    EXPECT_EQ(view.ClassName(), QStringLiteral("TTestView"));
    // The caller owns an object made from a class value, hence the unique_ptr. Its Owner is view,
    // which is declared first and so outlives it. A null class gives a null object.
    std::unique_ptr<TBRNNamedObject> made(CreateObjectOfClass(view.ClassType(), &view));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->ClassName(), QStringLiteral("TTestView"));
    EXPECT_EQ(made->Kind, okView);
    EXPECT_EQ(made->Owner, &view);
    EXPECT_EQ(CreateObjectOfClass(nullptr, nullptr), nullptr);
}

TEST(NamedObject, ContainsAnyCharOf)
{
    // The second text is a set of single characters: the point alone is enough for a match, and an
    // empty set matches nothing.
    EXPECT_TRUE(ContainsAnyCharOf(QStringLiteral("a.b"), QStringLiteral(" .")));
    EXPECT_FALSE(ContainsAnyCharOf(QStringLiteral("ab"), QStringLiteral(" .")));
    EXPECT_FALSE(ContainsAnyCharOf(QStringLiteral("ab"), QString()));
}
