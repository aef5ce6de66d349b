// The layers' start-up entries: after InitializeDbms every kind of a stored
// model is read into its real class, and the model reaches the SQL layer's
// routines (comment stripping, create statements, the "sql" connection).
#include "dbms/ConnectionFactory.h"
#include "dbms/DBConnection.h"
#include "dbms/DbmsStartup.h"
#include "model/ModelSQLText.h"
#include "model/ModelStartup.h"
#include "support/TestSupport.h"

#include "model/BRNDatabaseSettings.h"
#include "model/ObjectKinds.h"
#include "model/zAttribute.h"
#include "model/zConnection.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zDomain.h"
#include "model/zEntity.h"
#include "model/zGroupbox.h"
#include "model/zIndex.h"
#include "model/zLabel.h"
#include "model/zProcedure.h"
#include "model/zRelationship.h"
#include "model/zSequence.h"
#include "model/zSubCategory.h"
#include "model/zSubCategoryConnection.h"
#include "model/zTextArea.h"
#include "model/zTrigger.h"
#include "model/zUserDefinedProperty.h"
#include "model/zView.h"

#include "foundation/FileUtils.h"

#include <gtest/gtest.h>

#include <array>

namespace {

// The class table, the SQL text hook and the application folder are global, so a test that changes
// them would affect others in the same process. The fixture saves the class table before each test
// and puts it back afterwards.
class Startup : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Saved before the test body runs, since both tests overwrite every entry with null.
        for (int kind = 0; kind < ObjectKindCount; ++kind)
            m_saved[size_t(kind)] = GetObjectKindClass(kind);
        SetAppFolder(testsupport::sourceDir());
    }
    void TearDown() override
    {
        // The hook and the folder are reset to empty, not to earlier values; only the class table
        // is restored as it was.
        SetModelSQLText({});
        SetAppFolder(QString());
        for (int kind = 0; kind < ObjectKindCount; ++kind)
            RegisterObjectKindClass(kind, m_saved[size_t(kind)]);
    }
    template <class T>
    T* add(TBRNDataDictionary& dd, const QString& name)
    {
        // The cast is unchecked and holds because AddNew is given the class of T itself.
        auto* object = static_cast<T*>(dd.AddNew(ClassOf<T>()));
        object->SetName(name);
        return object;
    }

    // Indexed by object kind, with one slot for each.
    std::array<TBRNNamedObjectClass, ObjectKindCount> m_saved{};
};

TEST_F(Startup, EveryKindOfAStoredModelIsReadIntoItsOwnClass)
{
    TBRNDataDictionary dd;
    dd.SetDBID(QStringLiteral("sql"));
    auto* money = add<TBRNDomain>(dd, QStringLiteral("Money"));
    money->DataType->SetDataType(QStringLiteral("DECIMAL"));
    auto* customer = add<TBRNEntity>(dd, QStringLiteral("Customer"));
    TBRNAttribute* id = customer->AddAttribute();
    id->SetName(QStringLiteral("id"));
    id->SetPrimaryKey(true);
    TBRNAttribute* balance = customer->AddAttribute();
    balance->SetName(QStringLiteral("balance"));
    // The attribute refers to its domain by ID, so the link can be checked after loading by
    // comparing numbers instead of pointers.
    balance->SetDomainID(money->ID);
    customer->AddIndex()->SetName(QStringLiteral("ix_customer"));
    customer->AddTrigger()->SetName(QStringLiteral("tr_customer"));
    customer->AddTableConstraint(ctCheck, clTable)->Value = QStringLiteral("balance > 0");
    auto* orders = add<TBRNEntity>(dd, QStringLiteral("Orders"));
    auto* relationship = add<TBRNRelationship>(dd, QStringLiteral("places"));
    relationship->SetConnectionEnds(customer->ID, orders->ID);
    auto* category = add<TBRNSubCategory>(dd, QStringLiteral("kinds"));
    add<TBRNSubCategoryConnection>(dd, QStringLiteral("kind"))->SetConnectionEnds(customer->ID, category->ID);
    add<TBRNTextArea>(dd, QStringLiteral("note"));
    add<TBRNGroupbox>(dd, QStringLiteral("group"));
    add<TBRNStamp>(dd, QStringLiteral("stamp"));
    add<TBRNSequence>(dd, QStringLiteral("seq"));
    add<TBRNProcedure>(dd, QStringLiteral("purge"));
    add<TBRNView>(dd, QStringLiteral("big_orders"));
    add<TBRNUserDefinedProperty>(dd, QStringLiteral("owner"));
    // The text is taken before the class table is cleared below, so saving doesn't depend on the
    // state that loading is tested against.
    const QString text = dd.SaveToText();

    // Nothing registered: what the program finds before its start-up.
    for (int kind = 0; kind < ObjectKindCount; ++kind)
        RegisterObjectKindClass(kind, nullptr);
    // Every entry is null at this point, so the classes found below can only come from this call.
    InitializeDbms();
    InitializeDbms();  // again: the same registrations

    TBRNDataDictionary loaded;
    loaded.LoadFromText(text);
    // Stops here if an object was lost or added, since the loop below looks only for the
    // originals.
    ASSERT_EQ(loaded.Count(), dd.Count());
    for (TBRNNamedObject* original : dd) {
        // Objects are matched by ID, which therefore has to survive saving and loading.
        TBRNNamedObject* object = loaded.FindByID(original->ID);
        ASSERT_TRUE(object) << original->GetName().toStdString();
        // Comparing class names catches an object that was read with the right ID but into a more
        // general class.
        EXPECT_EQ(object->ClassName(), original->ClassName()) << original->GetName().toStdString();
    }
    // The cast gives null for a wrong class, and the assertion then ends the test before the
    // pointer is used.
    auto* loadedCustomer = dynamic_cast<TBRNEntity*>(loaded.FindByID(customer->ID));
    ASSERT_TRUE(loadedCustomer);
    ASSERT_EQ(loadedCustomer->AttributeCount(), 2);
    // Attribute 1 is the second one added, balance, so this also checks that the order was kept.
    EXPECT_EQ(loadedCustomer->GetAttribute(1)->GetDomainID(), money->ID);
    ASSERT_EQ(loadedCustomer->Indexes.Count(), 1);
    // Objects held inside the entity get their own type checks, because a correct entity class
    // says nothing about how its indexes and triggers were created.
    EXPECT_TRUE(dynamic_cast<TBRNIndex*>(loadedCustomer->Indexes.GetObject(0)));
    ASSERT_EQ(loadedCustomer->Triggers.Count(), 1);
    EXPECT_TRUE(dynamic_cast<TBRNTrigger*>(loadedCustomer->Triggers.GetObject(0)));
    ASSERT_EQ(loadedCustomer->TableConstraints.Count(), 1);
    EXPECT_EQ(loadedCustomer->GetTableConstraint(0)->Value, QStringLiteral("balance > 0"));
    // The test adds no label and no column constraint to the model, so these two kinds are checked
    // in the class table directly.
    EXPECT_EQ(GetObjectKindClass(okLabel), ClassOf<TBRNLabel>());
    EXPECT_EQ(GetObjectKindClass(okColumnConstraint), ClassOf<TBRNConstraint>());

    // The SQL layer's part: the "sql" connection and the create statements.
    EXPECT_TRUE(IsDBConnectionClassRegistered(QStringLiteral("sql")));
    EXPECT_NE(CreateDBConnection(QStringLiteral("sql")), nullptr);
    EXPECT_NE(GetModelSQLText(), nullptr);
}

TEST_F(Startup, ModelStartupAloneLeavesTheSQLTextsEmpty)
{
    for (int kind = 0; kind < ObjectKindCount; ++kind)
        RegisterObjectKindClass(kind, nullptr);
    // Clears the hook explicitly, so the null check further down doesn't depend on which test ran
    // before.
    SetModelSQLText({});
    InitializeModel();
    EXPECT_EQ(GetObjectKindClass(okEntity), ClassOf<TBRNEntity>());
    EXPECT_EQ(GetObjectKindClass(okView), ClassOf<TBRNView>());
    EXPECT_EQ(GetObjectKindClass(okStamp), ClassOf<TBRNStamp>());
    // The model's own start-up fills the class table but leaves this hook unset; InitializeDbms is
    // what sets it in the test above.
    EXPECT_EQ(GetModelSQLText(), nullptr);

    TBRNDataDictionary dd;
    dd.SetDBID(QStringLiteral("sql"));
    auto* table = add<TBRNEntity>(dd, QStringLiteral("t"));
    // Without the hook the entity must return an empty string instead of failing, so a model can
    // be used without the SQL layer.
    EXPECT_EQ(table->GetCreateTableSQL(true, false), QString());
}

} // namespace
