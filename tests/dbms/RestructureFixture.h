// A multi-table model on the plain SQL target and a connection that records
// the statements it is given, for the restructure and script-flow tests.
#pragma once

#include "support/TestSupport.h"

#include "dbms/DBConnection.h"
#include "dbms/DBDataSet.h"
#include "dbms/DBQuery.h"
#include "dbms/DBRestructure.h"
#include "foundation/BRNException.h"
#include "foundation/FileUtils.h"
#include "model/BRNDatabaseSettings.h"
#include "model/DictionaryObjectClasses.h"
#include "model/TableModelLinks.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zDomain.h"
#include "model/zTrigger.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zProcedure.h"
#include "model/zRelationship.h"
#include "model/zSequence.h"
#include "model/zView.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace restruct {

// What the recording connection was asked to do, in order.
struct restruct_Record {
    QStringList Calls;  // "connect", "disconnect", "exec:<statement>"
    // A statement that contains this text fails when run.
    QString FailOn;
};

// A data set without rows that notes each statement instead of running it. It keeps a plain
// pointer to the record, which has to outlive it.
class restruct_DataSet : public TDBDataSet {
public:
    explicit restruct_DataSet(restruct_Record* record) : m_record(record) {}
    void Open() override { m_active = true; }
    void ExecSQL() override
    {
        // The emptiness check is needed because contains() is true for an empty text, and every
        // statement would then fail. A failing statement throws before it is noted, so Calls holds
        // only the statements that succeeded.
        if (!m_record->FailOn.isEmpty() && SQLText().contains(m_record->FailOn))
            throw EDBError(QStringLiteral("object already exists"));
        m_record->Calls << QStringLiteral("exec:") + SQLText();
    }
    void Close() override { m_active = false; }
    bool Active() const override { return m_active; }
    void First() override {}
    void Next() override {}
    // Already at the end, so a loop that reads rows stops at once.
    bool Eof() const override { return true; }

private:
    restruct_Record* m_record;
    bool m_active = false;
};

// Passes ExecSQL on to its recording data set, so that statements run through the connection's
// default query end up in the record.
class restruct_Query : public TDBQuery {
public:
    restruct_Query(TDBConnection* connection, restruct_Record* record) : TDBQuery(connection)
    {
        DataSet = std::make_unique<restruct_DataSet>(record);
    }
    void ExecSQL() override { DataSet->ExecSQL(); }
};

// A connection to the "sql" target whose statements are recorded.
class restruct_Connection : public TDBConnection {
public:
    explicit restruct_Connection(restruct_Record* record) : m_record(record)
    {
        // The query and the target are in place before the restructure object is made, which is
        // given this connection to work with.
        DefaultQuery = std::make_unique<restruct_Query>(this, record);
        SetDBID(QStringLiteral("sql"));
        Restructure = std::make_unique<TDBRestructure>(this);
    }
    // Both objects were given a pointer to this connection. They are released here, the last one
    // made first, while the derived part of the connection still exists.
    ~restruct_Connection() override
    {
        Restructure.reset();
        DefaultQuery.reset();
    }
    // Connecting only leaves a note; the tests use these notes to check where a run opens and
    // closes the connection.
    void Connect() override { m_record->Calls << QStringLiteral("connect"); }
    void Disconnect() override { m_record->Calls << QStringLiteral("disconnect"); }

private:
    restruct_Record* m_record;
};

} // namespace restruct

// Joins a dictionary on the "sql" target to a recording connection and its restructure object.
// Tests call BuildShop for the full model, run rs in script or execute mode, and then look at
// rs->Script, rs->Messages or record.Calls. A test that leaves out BuildShop works on an empty
// model.
class RestructureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int kind = 0; kind < ObjectKindCount; ++kind)
            m_saved[size_t(kind)] = GetObjectKindClass(kind);
        // Set before the target is chosen, because the definitions are read from the folder below
        // it.
        SetAppFolder(testsupport::sourceDir());
        RegisterTableModelClasses();
        RegisterDictionaryObjectClasses();
        dd.SetDBID(QStringLiteral("sql"));
        connection = std::make_unique<restruct::restruct_Connection>(&record);
        rs = connection->Restructure.get();
        // Fixed header values keep the scripts the same from run to run; only the creation time
        // changes, and ScriptText masks it.
        rs->HeaderProductName = QStringLiteral("Tarvik for Databases");
        rs->HeaderProductVersion = QStringLiteral("1.0");
        rs->HeaderProjectFile = QStringLiteral("/home/ann/shop.tdb");
        rs->HeaderProjectName = QStringLiteral("Shop");
        rs->HeaderAuthor = QStringLiteral("Ann Example");
    }

    void TearDown() override
    {
        // The connection goes first, while the record and the dictionary it worked with still
        // exist. rs points into it and must not be used afterwards.
        connection.reset();
        SetAppFolder(QString());
        for (int kind = 0; kind < ObjectKindCount; ++kind)
            RegisterObjectKindClass(kind, m_saved[size_t(kind)]);
    }

    TBRNEntity* AddTable(const QString& name)
    {
        auto* table = static_cast<TBRNEntity*>(dd.AddNew(ClassOf<TBRNEntity>()));
        table->SetName(name);
        // Objects start out selected, so a run limited to the selection covers them until a test
        // takes the flag away.
        table->Selected = true;
        return table;
    }

    TBRNAttribute* AddColumn(TBRNEntity* table, const QString& name, const QString& type, bool key = false,
                             const QString& length = QString())
    {
        TBRNAttribute* column = table->AddAttribute(true);
        column->SetName(name);
        // The order counts: first the type, then the defaults for that type, then the caller's
        // length, which so has the last word.
        column->DataType->SetDataType(type);
        column->DataType->ApplyDefinitionDefaults();
        if (!length.isEmpty())
            column->DataType->SetLength(length);
        // A key column is also made NOT NULL, so it carries a NOT NULL constraint besides its part
        // in the primary key.
        if (key) {
            column->SetPrimaryKey(true);
            column->SetNotNull(true);
        }
        return column;
    }

    TBRNRelationship* AddRelationship(TBRNEntity* parent, TBRNEntity* child, int type, const QString& fkName)
    {
        auto* rel = static_cast<TBRNRelationship*>(dd.AddNew(ClassOf<TBRNRelationship>()));
        // The ends have to be known before MigrateParentKey runs, and the parent needs its key
        // columns by then. BuildShop gives orders no customer_id by hand; the foreign key gets its
        // child column through the migration.
        rel->SetConnectionEnds(parent->ID, child->ID);
        rel->RelType = static_cast<quint8>(type);
        rel->SetName(fkName);
        rel->ForeignKeyConstraint->SetNameTemplate(fkName);
        rel->ForeignKeyConstraint->Selected = true;
        rel->MigrateParentKey();
        return rel;
    }

    // customers <- orders <- order_items, products <- order_items; an index,
    // a unique and a check constraint, a default, a sequence and two views.
    void BuildShop()
    {
        customers = AddTable(QStringLiteral("customers"));
        AddColumn(customers, QStringLiteral("customer_id"), QStringLiteral("INTEGER"), true);
        TBRNAttribute* email = AddColumn(customers, QStringLiteral("email"), QStringLiteral("VARCHAR"), false,
                                         QStringLiteral("120"));
        // Leaves an unnamed NOT NULL constraint on email, which the test for unnamed constraints
        // looks up. It comes after customer_id, and that test relies on this order.
        email->SetNotNull(true);
        customers->PrimaryKey->SetNameTemplate(QStringLiteral("pk_customers"));

        products = AddTable(QStringLiteral("products"));
        AddColumn(products, QStringLiteral("product_id"), QStringLiteral("INTEGER"), true);
        AddColumn(products, QStringLiteral("title"), QStringLiteral("VARCHAR"), false, QStringLiteral("80"));
        products->PrimaryKey->SetNameTemplate(QStringLiteral("pk_products"));

        orders = AddTable(QStringLiteral("orders"));
        AddColumn(orders, QStringLiteral("order_id"), QStringLiteral("INTEGER"), true);
        AddColumn(orders, QStringLiteral("ordered_on"), QStringLiteral("DATE"));
        TBRNAttribute* status =
            AddColumn(orders, QStringLiteral("status"), QStringLiteral("VARCHAR"), false, QStringLiteral("10"));
        status->SetDefaultValue(QStringLiteral("new"));
        orders->PrimaryKey->SetNameTemplate(QStringLiteral("pk_orders"));
        TBRNIndex* index = orders->AddIndex();
        index->SetNameTemplate(QStringLiteral("ix_orders_date"));
        index->AddColumn(orders->FindAttributeByName(QStringLiteral("ordered_on")));

        items = AddTable(QStringLiteral("order_items"));
        AddColumn(items, QStringLiteral("line_no"), QStringLiteral("INTEGER"), true);
        TBRNAttribute* qty = AddColumn(items, QStringLiteral("qty"), QStringLiteral("INTEGER"));
        qty->SetCheckExpression(QStringLiteral("qty > 0"));
        qty->CheckCon()->SetNameTemplate(QStringLiteral("ck_qty"));
        items->PrimaryKey->SetNameTemplate(QStringLiteral("pk_order_items"));

        // Children are added before their parents so that only the dependency
        // order puts the parents first.
        ordersToCustomers = AddRelationship(customers, orders, 1, QStringLiteral("fk_orders_customers"));
        itemsToOrders = AddRelationship(orders, items, 0, QStringLiteral("fk_items_orders"));
        itemsToProducts = AddRelationship(products, items, 1, QStringLiteral("fk_items_products"));
        // order_items now stands at the head of the list, yet the tables are expected as
        // customers, products, orders, order_items.
        dd.Move(dd.IndexOf(items), 0);

        auto* quantity = static_cast<TBRNDomain*>(dd.AddNew(ClassOf<TBRNDomain>()));
        quantity->SetName(QStringLiteral("quantity"));
        quantity->DataType->SetDataType(QStringLiteral("INTEGER"));
        quantity->DataType->ApplyDefinitionDefaults();
        quantity->SetDefault(QStringLiteral("1"));
        quantity->SetCheck(QStringLiteral("VALUE > 0"));
        quantity->Selected = true;

        // The only trigger of the model. Its code ends without a terminator, like that of the
        // procedure below.
        TBRNTrigger* stamp = orders->AddTrigger(false);
        stamp->SetName(QStringLiteral("orders_stamp"));
        stamp->Code = QStringLiteral("CREATE TRIGGER \"orders_stamp\" BEFORE INSERT ON \"orders\"\r\n"
                                     "REFERENCING NEW ROW AS n FOR EACH ROW\r\n"
                                     "SET n.\"ordered_on\" = CURRENT_DATE");

        auto* purge = static_cast<TBRNProcedure*>(dd.AddNew(ClassOf<TBRNProcedure>()));
        purge->SetName(QStringLiteral("purge_orders"));
        purge->Code = QStringLiteral("CREATE PROCEDURE \"purge_orders\"()\r\n"
                                     "DELETE FROM \"orders\" WHERE \"status\" = 'void'");
        purge->Selected = true;

        auto* sequence = static_cast<TBRNSequence*>(dd.AddNew(ClassOf<TBRNSequence>()));
        sequence->SetName(QStringLiteral("order_numbers"));
        sequence->Seed = 1000;
        sequence->Increment = 1;
        sequence->Selected = true;

        auto* late = static_cast<TBRNView*>(dd.AddNew(ClassOf<TBRNView>()));
        late->SetName(QStringLiteral("open_orders"));
        late->Code = QStringLiteral("SELECT order_id, ordered_on FROM orders WHERE status = 'new'");
        // PosNR runs against the order of adding: open_orders is added first with 2,
        // customer_emails second with 1. A script thus shows which of the two orders the views
        // follow.
        late->PosNR = 2;
        late->Selected = true;
        auto* early = static_cast<TBRNView*>(dd.AddNew(ClassOf<TBRNView>()));
        early->SetName(QStringLiteral("customer_emails"));
        early->Code = QStringLiteral("SELECT customer_id, email FROM customers");
        early->PosNR = 1;
        early->Selected = true;
    }

    // The script as one text, items joined by CR LF, the creation time masked.
    QString ScriptText() const
    {
        // Script items can be empty or hold line breaks themselves, so the text is compared as a
        // whole and not by items.
        QString text = rs->Script.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
        // The group keeps the blanks after the label, and the mask has 16 characters like the time
        // it replaces, so the header row keeps its width.
        static const QRegularExpression date(QStringLiteral("Created on:( *)\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d"));
        return text.replace(date, QStringLiteral("Created on:\\1yyyy-mm-dd hh:mm"));
    }

    // Declared before the connection, which keeps a pointer to it, and therefore destroyed after
    // it.
    restruct::restruct_Record record;
    std::unique_ptr<restruct::restruct_Connection> connection;
    TDBRestructure* rs = nullptr;
    TBRNDataDictionary dd;
    // These pointers stay null until BuildShop has run.
    TBRNEntity* customers = nullptr;
    TBRNEntity* products = nullptr;
    TBRNEntity* orders = nullptr;
    TBRNEntity* items = nullptr;
    // Named from child to parent: customers is the parent of ordersToCustomers.
    TBRNRelationship* ordersToCustomers = nullptr;
    TBRNRelationship* itemsToOrders = nullptr;
    TBRNRelationship* itemsToProducts = nullptr;
    std::array<TBRNNamedObjectClass, ObjectKindCount> m_saved{};
};
