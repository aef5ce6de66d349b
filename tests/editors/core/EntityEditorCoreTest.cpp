// The entity editor's checks and its session without widgets: the identity
// and key-on-top messages, the change test and undo of one table's session,
// Cancel putting the table back byte for byte, and the name completion.
#include "editors/core/EntityEditorCore.h"
#include "foundation/BRNException.h"
#include "model/BRNDatabaseSettings.h"
#include "model/zDataType.h"
#include "project/BRNUndo.h"
#include "project/ProjectFixture.h"

namespace {

// The fixture holds one project, its ORDERS table and an undo list bound to the project's
// dictionary. The first test calls the column check directly. The second drives edit sessions
// through Load and then Apply or Cancel, comparing the table's serialised text and the undo count
// around them. The third passes name lists to the lookup functions. All sessions receive the
// address of the same undo list, so what one records is still counted after the next.
class EntityEditorCore : public ProjectTest {
protected:
    void SetUp() override
    {
        ProjectTest::SetUp();
        BuildSmallProject(p);
        table = static_cast<TBRNEntity*>(Entity(p, "ORDERS"));
        undo.DataDictionary = p.DataDictionary.get();
    }
    // Serialises the table element into an empty string, so one comparison of two results covers
    // everything the element writes, instead of checking field by field.
    QString text() const
    {
        QString out;
        table->AppendElement(out);
        return out;
    }
    // Turns a thrown EBRNException into its message; an empty result means that none was thrown.
    // Exceptions of other types pass through and fail the test.
    static QString failure(const std::function<void()>& run)
    {
        try {
            run();
        } catch (const EBRNException& e) {
            return e.Message();
        }
        return QString();
    }
    TBRNProject p;
    TBRNEntity* table = nullptr;
    TBRNUndoList undo;
};

TEST_F(EntityEditorCore, IdentityAndKeyOnTopMessages)
{
    TBRNDatabaseSettings settings;
    TBRNAttribute* a = table->AddAttribute();
    TBRNAttribute* b = table->AddAttribute();
    EXPECT_EQ(failure([&] { CheckEntityColumns(table, &settings); }), QString());
    a->DataType->AutoNumber = true;
    EXPECT_EQ(failure([&] { CheckEntityColumns(table, &settings); }), QString());
    b->DataType->AutoNumber = true;
    // Whatever the target.
    EXPECT_EQ(failure([&] { CheckEntityColumns(table, nullptr); }),
              QStringLiteral("Entity has more than one identity attribute."));
    // Back to one identity column; otherwise the identity message would get in the way of the key
    // order checks below.
    b->DataType->AutoNumber = false;

    // A key column below a non-key column.
    table->AddPrimaryKeyAttribute(b);
    // The key order is not checked until pkontop is set: the same table passes here and is refused
    // two lines later.
    EXPECT_EQ(failure([&] { CheckEntityColumns(table, &settings); }), QString());
    settings.pkontop = true;
    EXPECT_EQ(failure([&] { CheckEntityColumns(table, &settings); }),
              QStringLiteral("Entity's primary key attributes not on top."));
}

TEST_F(EntityEditorCore, SessionRecordsOnlyChangesAndCancelRestoresTheTable)
{
    const QString before = text();
    TEntityGeneralValues values = ReadEntityGeneral(table);
    {
        // The inner scope ends each session before the undo list is read and the next session
        // starts.
        TEntityEditSession session(&undo);
        session.Load(table, false);
        EXPECT_FALSE(session.Apply(values, p.DataDictionary->DatabaseSettings.get()));
    }
    EXPECT_EQ(undo.Count(), 0);
    EXPECT_EQ(text(), before);

    {
        TEntityEditSession session(&undo);
        session.Load(table, false);
        table->AddAttribute()->SetName(QStringLiteral("EXTRA"));
        table->RemovePrimaryKeyAttribute(table->GetAttribute(0));
        session.Cancel();
    }
    EXPECT_EQ(undo.Count(), 0);
    EXPECT_EQ(text(), before);

    {
        TEntityEditSession session(&undo);
        session.Load(table, false);
        values.Note = QStringLiteral("noted");
        values.Name = QStringLiteral("  ORDER_HEADS ");
        EXPECT_TRUE(session.Apply(values, p.DataDictionary->DatabaseSettings.get()));
    }
    ASSERT_EQ(undo.Count(), 1);
    EXPECT_EQ(undo.GetAction(0)->Caption, QStringLiteral("edit entity ORDER_HEADS"));
    EXPECT_EQ(table->Note, QStringLiteral("noted"));

    // A name taken by another table is refused and nothing is written.
    const QString named = text();
    TEntityEditSession session(&undo);
    session.Load(table, false);
    // Differs from the existing CUSTOMER only in case, so the clash must be found without regard
    // to case.
    values.Name = QStringLiteral("customer");
    values.Note = QStringLiteral("other");
    EXPECT_FALSE(failure([&] { session.Apply(values, nullptr); }).isEmpty());
    // A refused Apply leaves the session open, which is why Cancel can still follow.
    EXPECT_TRUE(session.Active());
    session.Cancel();
    EXPECT_EQ(text(), named);
    EXPECT_EQ(undo.Count(), 1);
}

TEST_F(EntityEditorCore, CompletionAndNeighbours)
{
    const QStringList items{QStringLiteral("category"), QStringLiteral("customer"), QStringLiteral("customer_order"),
                            QStringLiteral("order_line")};
    struct Case {
        const char* typed;
        // Index of the first item that starts with the typed text, ignoring case: "cus" gives 1
        // although item 2 starts with it too.
        int expected;
    } const cases[] = {{"cus", 1}, {"CUSTOMER_", 2}, {"ord", 3}, {"x", -1}, {"", -1}, {"c", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(CompleteEntityName(items, QLatin1String(c.typed)), c.expected) << c.typed;
    EXPECT_EQ(NeighbourEntityName(items, QStringLiteral("customer"), 1), QStringLiteral("customer_order"));
    EXPECT_EQ(NeighbourEntityName(items, QStringLiteral("category"), -1), QString());
    EXPECT_EQ(NeighbourEntityName(items, QStringLiteral("order_line"), 1), QString());
    EXPECT_EQ(SortedEntityNames(p.DataDictionary.get()), (QStringList{QStringLiteral("CUSTOMER"), QStringLiteral("ORDERS")}));
}

} // namespace
