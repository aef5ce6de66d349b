// Alter runs over pairs of dictionaries: the shop model as the database holds
// it and a changed copy as the model. Each case checks the statements in the
// order the run writes them.
#include "RestructureFixture.h"

#include "dbms/BRNDifferences.h"
#include "model/zDomain.h"
#include "model/zTrigger.h"

namespace {

// The statements of a script without the empty items and, when asked, the
// comments the run writes between them.
QStringList alter_Statements(const QStringList& script, bool withComments = false)
{
    // Tests compare whole scripts as text, so this keeps what they compare stable: item order is
    // kept, while surrounding blanks and double quotes are removed.
    QStringList result;
    for (const QString& item : script) {
        if (item.isEmpty())
            continue;
        const QString trimmed = item.trimmed();
        // An item is judged by how it begins, so a statement that opened with a remark in the same
        // item would be dropped along with it.
        if (!withComments && (trimmed.startsWith(QStringLiteral("/*")) || trimmed.startsWith(QStringLiteral("--"))))
            continue;
        // Expected texts can then be written with bare names: an item such as DROP TABLE "orders";
        // is compared as DROP TABLE orders;. Quotes that belong to a name go as well, so a test
        // about quoting has to read rs->Script directly.
        result.append(QString(trimmed).remove(QLatin1Char('"')));
    }
    return result;
}

// Joining both sides before a comparison checks order, missing statements and extra ones in one
// go, and a failure prints the two scripts in full.
QString alter_Join(const QStringList& lines)
{
    return lines.join(QLatin1Char('\n'));
}

} // namespace

// A test changes dd, the model, while db keeps the state of the shop from SetUp and plays the
// database. The run then has to write the statements that lead from db to dd.
class AlterScriptTest : public RestructureTest {
protected:
    void SetUp() override
    {
        RestructureTest::SetUp();
        BuildShop();
        // The settings are reached through rs and changed in place, so a template or rule that a
        // test alters here takes effect in the next run of rs.
        settings = rs->GetDatabaseSettings();
        // A fatal failure in SetUp keeps the test body from running, so the null pointer is not
        // dereferenced below or in the tests.
        ASSERT_NE(settings, nullptr);
        // The plain SQL target with the statements a real target offers for
        // renames, comments and column positions.
        settings->SQLRenameTable = QStringLiteral("ALTER TABLE %oldtablename% RENAME TO %tablename%%terminator%");
        settings->SQLRenameColumn =
            QStringLiteral("ALTER TABLE %tablename% RENAME COLUMN %oldcolumnname% TO %columnname%%terminator%");
        settings->SQLAddTableComment =
            QStringLiteral("COMMENT ON TABLE %tablename% IS %tablecomment%%terminator%");
        // COMMENT ON replaces the text that is there, so the same statement serves for a first
        // comment and for a changed one.
        settings->SQLModifyTableComment = settings->SQLAddTableComment;
        settings->SQLDropTableComment = QStringLiteral("COMMENT ON TABLE %tablename% IS NULL%terminator%");
        settings->SQLAddColumnComment =
            QStringLiteral("COMMENT ON COLUMN %tablename%.%columnname% IS %columncomment%%terminator%");
        settings->SQLModifyColumnComment = settings->SQLAddColumnComment;
        settings->SQLDropColumnComment = QStringLiteral("COMMENT ON COLUMN %tablename%.%columnname% IS NULL%terminator%");
        settings->SQLAddViewComment = QStringLiteral("COMMENT ON VIEW %viewname% IS %viewcomment%%terminator%");
        settings->SQLModifyViewComment = settings->SQLAddViewComment;
        // Tests that want a table recreated set this field themselves, as name=value pairs
        // separated by semicolons, such as "rc_tab_name_changed=0;rc_col_moved=1".
        settings->restructureoptions = QString();
        // Header and remarks are off so that the scripts hold little but statements. Tests that
        // look for a remark turn WriteRemarks on again.
        rs->WriteHeader = false;
        rs->WriteRemarks = false;
        // The copy is taken last, when the shop is complete, so both sides start equal. A test
        // that adds an object meant to exist on both sides must call CopyFrom again before it
        // makes its change.
        db.CopyFrom(dd);
    }

    // Passing no differences means the run filters nothing out. Tests that need the connection
    // call GenerateAlterScript themselves with false as the last argument, and then find connect
    // and disconnect in the record.
    QStringList Run(TBRNDifferences* differences = nullptr, bool withComments = false)
    {
        // Some tests run twice on one fixture; without this the second result would still hold the
        // statements of the first.
        rs->Script.clear();
        const bool ok = rs->GenerateAlterScript(&dd, &db, differences, true);
        // An EXPECT is used because the ASSERT macros need a function that returns void. The
        // messages of the run are printed to show why it failed.
        EXPECT_TRUE(ok) << alter_Join(rs->Messages).toStdString();
        return alter_Statements(rs->Script, withComments);
    }

    template <class T>
    T* Find(const QString& name)
    {
        // The search is in the model, not in db. The cast gives null when the object found is of
        // another type, so the caller has to ask for the class that fits the name.
        return dynamic_cast<T*>(dd.FindByQualifiedName(name));
    }

    TBRNDatabaseSettings* settings = nullptr;
    // Held by value, so each test gets its own database side and it goes away with the fixture.
    TBRNDataDictionary db;
};

TEST_F(AlterScriptTest, SameModelWritesNothing)
{
    // This is the baseline for the other cases: with equal sides, whatever a run writes comes from
    // the change the test made.
    EXPECT_EQ(Run(), QStringList());
}

TEST_F(AlterScriptTest, RenamedTableIsRenamedAndItsReferencesAddedAgain)
{
    // The two tables no longer share a name, yet a rename is expected and not a drop and a create,
    // so the pairing must not depend on the name.
    customers->SetName(QStringLiteral("clients"));
    // The key belongs to orders, which did not change itself. It is dropped before the rename and
    // added after it, because its REFERENCES part has to name clients.
    const QStringList expected = {
        QStringLiteral("ALTER TABLE orders DROP CONSTRAINT fk_orders_customers;"),
        QStringLiteral("ALTER TABLE customers RENAME TO clients;"),
        QStringLiteral("ALTER TABLE orders ADD CONSTRAINT fk_orders_customers FOREIGN KEY (customer_id) "
                       "REFERENCES clients (customer_id);"),
    };
    EXPECT_EQ(alter_Join(Run()), alter_Join(expected));
}

TEST_F(AlterScriptTest, RenamedColumnGetsOnlyARename)
{
    orders->FindAttributeByName(QStringLiteral("ordered_on"))->SetName(QStringLiteral("placed_on"));
    // This test looks for single statements and does not compare the whole script, so other
    // statements written around the rename do not matter to it.
    const QStringList statements = Run();
    EXPECT_TRUE(statements.contains(QStringLiteral("ALTER TABLE orders RENAME COLUMN ordered_on TO placed_on;")))
        << alter_Join(statements).toStdString();
    // A new name alone must not be taken for a new data type, so no statement of the run may
    // change a type.
    for (const QString& statement : statements)
        EXPECT_FALSE(statement.contains(QStringLiteral("SET DATA TYPE"))) << statement.toStdString();
}

TEST_F(AlterScriptTest, ColumnAddedAtTheEndIsOneAddColumn)
{
    TBRNAttribute* note = AddColumn(products, QStringLiteral("note"), QStringLiteral("VARCHAR"), false,
                                    QStringLiteral("200"));
    ASSERT_NE(note, nullptr);
    rs->WriteRemarks = true;
    // One run serves both checks: the full list holds the remarks, and filtering that list again
    // leaves the statements. Trimming and removing quotes a second time changes nothing.
    const QStringList all = Run(nullptr, true);
    const QStringList statements = alter_Statements(all);
    // The key that refers to the changed table goes and comes back around it.
    const QStringList expected = {
        QStringLiteral("ALTER TABLE order_items DROP CONSTRAINT fk_items_products;"),
        QStringLiteral("ALTER TABLE products ADD COLUMN note VARCHAR(200);"),
        QStringLiteral("ALTER TABLE order_items ADD CONSTRAINT fk_items_products FOREIGN KEY (product_id) "
                       "REFERENCES products (product_id);"),
    };
    EXPECT_EQ(alter_Join(statements), alter_Join(expected));
    // The remark is looked for in the unfiltered list, since the filtered one has lost it.
    EXPECT_TRUE(alter_Join(all).contains(QStringLiteral("Alter table products"))) << alter_Join(all).toStdString();
}

TEST_F(AlterScriptTest, ColumnAddedInTheMiddle)
{
    TBRNAttribute* sku = AddColumn(products, QStringLiteral("sku"), QStringLiteral("VARCHAR"), false,
                                   QStringLiteral("20"));
    // The new column starts out last; index 1 puts it between product_id and title, which is the
    // order the CREATE TABLE further down must show.
    products->Attributes.Move(products->Attributes.IndexOf(sku), 1);

    // Without a rule the column is added and then given its position.
    settings->SQLModifyPosition =
        QStringLiteral("ALTER TABLE %tablename% ALTER COLUMN %columnname% AFTER product_id%terminator%");
    QStringList statements = Run();
    const QStringList expected = {
        QStringLiteral("ALTER TABLE order_items DROP CONSTRAINT fk_items_products;"),
        QStringLiteral("ALTER TABLE products ADD COLUMN sku VARCHAR(20);"),
        QStringLiteral("ALTER TABLE products ALTER COLUMN sku AFTER product_id;"),
        QStringLiteral("ALTER TABLE order_items ADD CONSTRAINT fk_items_products FOREIGN KEY (product_id) "
                       "REFERENCES products (product_id);"),
    };
    EXPECT_EQ(alter_Join(statements), alter_Join(expected));
    // The run itself sets this mark on the model's column when it finds no counterpart in the
    // right place to pair it with, so it is checked after Run.
    EXPECT_TRUE(sku->DiffInserted);

    // With "rc_col_ins" the table is recreated.
    settings->restructureoptions = QStringLiteral("rc_col_ins=1");
    // The dictionaries are the same as in the first run, so the different script comes from the
    // rule alone.
    statements = Run();
    // The copy lists sku in second place, so no position statement is needed to get it there.
    EXPECT_TRUE(statements.contains(QStringLiteral("CREATE TABLE products_TMP (product_id INTEGER,sku VARCHAR(20),"
                                                   "title VARCHAR(80));")))
        << alter_Join(statements).toStdString();
}

TEST_F(AlterScriptTest, RecreatedTableInOrderWithItsDataCopied)
{
    // Moving a column with "rc_col_moved" on recreates the table.
    TBRNAttribute* status = orders->FindAttributeByName(QStringLiteral("status"));
    // Index 1 gives the order order_id, status, ordered_on, customer_id, which the CREATE and
    // INSERT statements below repeat.
    orders->Attributes.Move(orders->Attributes.IndexOf(status), 1);
    // A rule set to 0 stands in front of the one set to 1, so the list must be read pair by pair
    // and the first entry must not switch anything on.
    settings->restructureoptions = QStringLiteral("rc_tab_name_changed=0;rc_col_moved=1");
    rs->WriteRemarks = true;
    const QStringList all = Run(nullptr, true);
    const QStringList statements = alter_Statements(all);
    // The INSERT names the columns in both halves, so each value reaches its own column although
    // the old table has another order. Not-null, default and keys follow after the data is in, and
    // the view returns before the trigger, the reverse of the order in which they went.
    const QStringList expected = {
        // Its trigger goes first, then the view that reads the table: the
        // database would not let the table go under it.
        QStringLiteral("DROP TRIGGER orders_stamp;"),
        QStringLiteral("DROP VIEW open_orders;"),
        // Foreign keys of the changed table and of the tables that refer to it.
        QStringLiteral("ALTER TABLE orders DROP CONSTRAINT fk_orders_customers;"),
        QStringLiteral("ALTER TABLE order_items DROP CONSTRAINT fk_items_orders;"),
        // Its own named constraints (the target names no not-null or default
        // constraint, and its drop templates need a name).
        QStringLiteral("ALTER TABLE orders DROP CONSTRAINT pk_orders;"),
        // The copy, the data, the old table with its index, the rename.
        QStringLiteral("CREATE TABLE orders_TMP (order_id INTEGER,status VARCHAR(10),ordered_on DATE,"
                       "customer_id INTEGER);"),
        QStringLiteral("INSERT INTO orders_TMP (order_id,status,ordered_on,customer_id) "
                       "SELECT order_id,status,ordered_on,customer_id FROM orders;"),
        QStringLiteral("DROP INDEX ix_orders_date;"),
        QStringLiteral("DROP TABLE orders;"),
        QStringLiteral("ALTER TABLE orders_TMP RENAME TO orders;"),
        // Constraints and indexes again.
        QStringLiteral("ALTER TABLE orders ALTER COLUMN order_id SET NOT NULL;"),
        QStringLiteral("ALTER TABLE orders ALTER COLUMN status SET DEFAULT 'new';"),
        QStringLiteral("ALTER TABLE orders ADD CONSTRAINT pk_orders PRIMARY KEY (order_id);"),
        QStringLiteral("CREATE INDEX ix_orders_date ON orders (ordered_on);"),
        // Foreign keys of the table and to it.
        QStringLiteral("ALTER TABLE orders ADD CONSTRAINT fk_orders_customers FOREIGN KEY (customer_id) "
                       "REFERENCES customers (customer_id);"),
        QStringLiteral("ALTER TABLE order_items ADD CONSTRAINT fk_items_orders FOREIGN KEY (order_id) "
                       "REFERENCES orders (order_id);"),
        // Both come back last.
        QStringLiteral("CREATE VIEW open_orders AS\r\nSELECT order_id, ordered_on FROM orders WHERE status = 'new';"),
        QStringLiteral("CREATE TRIGGER orders_stamp BEFORE INSERT ON orders\r\nREFERENCING NEW ROW AS n FOR EACH "
                       "ROW\r\nSET n.ordered_on = CURRENT_DATE;"),
    };
    EXPECT_EQ(alter_Join(statements), alter_Join(expected));
    EXPECT_TRUE(alter_Join(all).contains(QStringLiteral("Drop and recreate table orders")));
    // The names borrowed for the copy are back.
    EXPECT_EQ(orders->GetName(), QStringLiteral("orders"));
    // The database side is checked too: a name left changed in either dictionary would look like a
    // renamed table to the next run.
    EXPECT_EQ(dynamic_cast<TBRNEntity*>(db.FindCounterpart(orders))->GetName(), QStringLiteral("orders"));
}

TEST_F(AlterScriptTest, RecreatedTableGetsItsUnchangedCommentsAgain)
{
    // The comments went with the old table, though the model's are the same.
    auto* oldOrders = dynamic_cast<TBRNEntity*>(db.FindCounterpart(orders));
    TBRNAttribute* status = orders->FindAttributeByName(QStringLiteral("status"));
    // Both sides get the same text, so a comparison of comments finds no difference. The
    // statements expected below can therefore come only from the table being recreated.
    orders->Comment = oldOrders->Comment = QStringLiteral("Orders placed");
    status->Comment = QStringLiteral("Where the order is");
    oldOrders->FindAttributeByName(QStringLiteral("status"))->Comment = status->Comment;
    orders->Attributes.Move(orders->Attributes.IndexOf(status), 1);
    settings->restructureoptions = QStringLiteral("rc_col_moved=1");
    const QString all = alter_Join(Run());
    // The comment must name orders and not orders_TMP, as the copy has its final name by the time
    // a comment is useful.
    EXPECT_TRUE(all.contains(QStringLiteral("COMMENT ON TABLE orders IS 'Orders placed';"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("COMMENT ON COLUMN orders.status IS 'Where the order is';")))
        << all.toStdString();
}

TEST_F(AlterScriptTest, RecreatedTableWithoutRenameGetsItsRowsBackFromTheCopy)
{
    // A target that cannot rename a table: the rows go back into a table of
    // the own name and the copy is dropped; the view on it comes back last.
    TBRNAttribute* status = orders->FindAttributeByName(QStringLiteral("status"));
    orders->Attributes.Move(orders->Attributes.IndexOf(status), 1);
    settings->restructureoptions = QStringLiteral("rc_col_moved=1");
    // With no rename template the run cannot turn the copy into the final table and has to move
    // the rows twice, out to orders_TMP and back into a new orders.
    settings->SQLRenameTable.clear();
    const QStringList statements = Run();
    const QString all = alter_Join(statements);
    // The block is searched for as one text with line breaks, so these statements must follow each
    // other directly. It ends with the not-null statement to show that constraints wait until the
    // rows are back and the copy is gone.
    const QString recreate =
        QStringLiteral("DROP TABLE orders;\n"
                       "CREATE TABLE orders (order_id INTEGER,status VARCHAR(10),ordered_on DATE,customer_id INTEGER);\n"
                       "INSERT INTO orders (order_id,status,ordered_on,customer_id) "
                       "SELECT order_id,status,ordered_on,customer_id FROM orders_TMP;\n"
                       "DROP TABLE orders_TMP;\n"
                       "ALTER TABLE orders ALTER COLUMN order_id SET NOT NULL;");
    EXPECT_TRUE(all.contains(recreate)) << all.toStdString();
    EXPECT_FALSE(all.contains(QStringLiteral("RENAME"))) << all.toStdString();
    const qsizetype dropView = all.indexOf(QStringLiteral("DROP VIEW open_orders"));
    const qsizetype createView = all.indexOf(QStringLiteral("CREATE VIEW open_orders"));
    // A missing text gives -1, which would pass the "less than" check below, so the drop has to be
    // shown to exist first.
    EXPECT_GE(dropView, 0);
    // The semicolon belongs to the search: without it the text would also match DROP TABLE
    // orders_TMP.
    EXPECT_LT(dropView, all.indexOf(QStringLiteral("DROP TABLE orders;")));
    // No separate check for existence is needed here, since a missing CREATE VIEW gives -1 and
    // cannot be greater than the other position.
    EXPECT_GT(createView, all.indexOf(QStringLiteral("DROP TABLE orders_TMP;")));
    EXPECT_EQ(orders->GetName(), QStringLiteral("orders"));
    EXPECT_EQ(dynamic_cast<TBRNEntity*>(db.FindCounterpart(orders))->GetName(), QStringLiteral("orders"));
}

// A table whose name holds "%", quotes and a placeholder: the view that
// reads it (its code as a server gives it, every "%" doubled) is found and
// goes before the table, and the copy statement keeps the name as it is.
TEST_F(AlterScriptTest, RecreatedTableWithPercentAndQuotesInItsName)
{
    const QString name = QStringLiteral("100% \"off\" %selectfields%");
    // The view spells the name with quotes doubled, as SQL needs inside a quoted name, and with
    // each "%" doubled. Both must be undone before it equals the table's name, 100% "off"
    // %selectfields%.
    const QString code = QStringLiteral("SELECT order_id FROM \"100%% \"\"off\"\" %%selectfields%%\"");
    // Name and code are set on both sides, so neither counts as a change; the moved column alone
    // causes the recreation.
    for (TBRNDataDictionary* dictionary : {&dd, &db}) {
        dynamic_cast<TBRNEntity*>(dictionary->FindByQualifiedName(QStringLiteral("orders")))->SetName(name);
        dynamic_cast<TBRNView*>(dictionary->FindByQualifiedName(QStringLiteral("open_orders")))->Code = code;
    }
    TBRNAttribute* status = orders->FindAttributeByName(QStringLiteral("status"));
    orders->Attributes.Move(orders->Attributes.IndexOf(status), 1);
    settings->restructureoptions = QStringLiteral("rc_col_moved=1");
    // The returned list is not used because its double quotes are removed, and the quotes are what
    // this test is about. The raw script is read instead.
    Run();
    const QString all = alter_Join(rs->Script);
    // In the script the inner quotes are doubled, while each "%" stays single.
    const QString quoted = QStringLiteral("\"100% \"\"off\"\" %selectfields%\"");
    const qsizetype dropView = all.indexOf(QStringLiteral("DROP VIEW \"open_orders\""));
    EXPECT_GE(dropView, 0) << all.toStdString();
    EXPECT_LT(dropView, all.indexOf(QStringLiteral("DROP TABLE ") + quoted)) << all.toStdString();
    // The name contains the text of a placeholder. If the column list were filled in after the
    // table name, it would land inside the name, so the whole statement is compared. The suffix
    // _TMP has to sit inside the closing quote.
    EXPECT_TRUE(all.contains(QStringLiteral("INSERT INTO \"100% \"\"off\"\" %selectfields%_TMP\" (\"order_id\",\"status\","
                                            "\"ordered_on\",\"customer_id\") SELECT \"order_id\",\"status\",\"ordered_on\","
                                            "\"customer_id\" FROM ") + quoted + u';'))
        << all.toStdString();
}

TEST_F(AlterScriptTest, RenamedTableWithRuleIsRecreatedUnderTheNewName)
{
    products->SetName(QStringLiteral("articles"));
    // The old and the new table have different names and can exist side by side, so the new one is
    // created as articles at once, with no temporary name and no rename at the end.
    settings->restructureoptions = QStringLiteral("rc_tab_name_changed=1");
    const QStringList statements = Run();
    const QString text = alter_Join(statements);
    EXPECT_TRUE(statements.contains(QStringLiteral("CREATE TABLE articles (product_id INTEGER,title VARCHAR(80));")))
        << text.toStdString();
    EXPECT_TRUE(statements.contains(QStringLiteral("INSERT INTO articles (product_id,title) SELECT product_id,title "
                                                   "FROM products;")))
        << text.toStdString();
    EXPECT_TRUE(statements.contains(QStringLiteral("DROP TABLE products;"))) << text.toStdString();
    // These two checks tell this path from the others: RENAME would mean the rule was ignored, and
    // _TMP would mean an unneeded copy.
    EXPECT_FALSE(text.contains(QStringLiteral("RENAME"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("_TMP"))) << text.toStdString();
}

TEST_F(AlterScriptTest, ChangedViewSequenceAndProcedureAreDroppedAndAddedAgain)
{
    auto* view = Find<TBRNView>(QStringLiteral("open_orders"));
    ASSERT_NE(view, nullptr);
    // The view and the sequence change here; a changed procedure has a test of its own further
    // down.
    view->Code = QStringLiteral("SELECT order_id FROM orders WHERE status = 'open'");
    auto* sequence = Find<TBRNSequence>(QStringLiteral("order_numbers"));
    ASSERT_NE(sequence, nullptr);
    sequence->Seed = 5000;
    // The drops run view first, sequence second, and the creates run the other way round, so the
    // view is the first to go and the last to return. The new seed of 5000 appears as START WITH
    // 5000.
    const QStringList expected = {
        QStringLiteral("DROP VIEW open_orders;"),
        QStringLiteral("DROP SEQUENCE order_numbers;"),
        QStringLiteral("CREATE SEQUENCE order_numbers START WITH 5000 INCREMENT BY 1;"),
        QStringLiteral("CREATE VIEW open_orders AS\r\nSELECT order_id FROM orders WHERE status = 'open';"),
    };
    EXPECT_EQ(alter_Join(Run()), alter_Join(expected));
}

TEST_F(AlterScriptTest, RecreatedViewGetsItsUnchangedCommentBack)
{
    // The comment is equal on both sides and so is no difference by itself. It has to be written
    // again because dropping the view takes it away.
    for (TBRNDataDictionary* dictionary : {&dd, &db})
        dynamic_cast<TBRNView*>(dictionary->FindByQualifiedName(QStringLiteral("open_orders")))->Comment =
            QStringLiteral("Orders not shipped");
    // The code is changed in the model alone, which is what makes the run drop and create the
    // view.
    Find<TBRNView>(QStringLiteral("open_orders"))->Code = QStringLiteral("SELECT 1");
    const QStringList expected = {
        QStringLiteral("DROP VIEW open_orders;"),
        QStringLiteral("CREATE VIEW open_orders AS\r\nSELECT 1;"),
        QStringLiteral("COMMENT ON VIEW open_orders IS 'Orders not shipped';"),
    };
    EXPECT_EQ(alter_Join(Run()), alter_Join(expected));
}

TEST_F(AlterScriptTest, CommentsAddedChangedAndDropped)
{
    // The database holds comments on customers, on products and on the
    // e-mail column.
    auto* oldCustomers = dynamic_cast<TBRNEntity*>(db.FindCounterpart(customers));
    oldCustomers->Comment = QStringLiteral("People who order");
    oldCustomers->FindAttributeByName(QStringLiteral("email"))->Comment = QStringLiteral("Login");
    dynamic_cast<TBRNEntity*>(db.FindCounterpart(products))->Comment = QStringLiteral("What we sell");
    customers->Comment = QStringLiteral("People who buy");                                   // changed
    customers->FindAttributeByName(QStringLiteral("email"))->Comment = QStringLiteral("Sign-in"); // changed
    // An empty comment in the model against "What we sell" in the database must lead to the drop
    // template, seen below as IS NULL.
    products->Comment.clear();                                                                // dropped
    orders->FindAttributeByName(QStringLiteral("status"))->Comment = QStringLiteral("new, paid"); // added
    auto* view = Find<TBRNView>(QStringLiteral("customer_emails"));
    view->Comment = QStringLiteral("For mailings");                                          // added
    // A table's own comment comes before those of its columns, the tables follow each other as
    // customers, products, orders, and the view comes last. The five statements match the five
    // changes, so an unchanged comment writes nothing.
    const QStringList expected = {
        QStringLiteral("COMMENT ON TABLE customers IS 'People who buy';"),
        QStringLiteral("COMMENT ON COLUMN customers.email IS 'Sign-in';"),
        QStringLiteral("COMMENT ON TABLE products IS NULL;"),
        QStringLiteral("COMMENT ON COLUMN orders.status IS 'new, paid';"),
        QStringLiteral("COMMENT ON VIEW customer_emails IS 'For mailings';"),
    };
    EXPECT_EQ(alter_Join(Run()), alter_Join(expected));
}

TEST_F(AlterScriptTest, DifferencesListSkipsObjects)
{
    customers->SetName(QStringLiteral("clients"));
    auto* view = Find<TBRNView>(QStringLiteral("open_orders"));
    view->Code = QStringLiteral("SELECT 1");
    // Objects are entered by their ID with a status and whether they are selected. Both changes
    // are real, so what is missing from the script was left out because of this list.
    TBRNDifferences differences;
    // The rename is not selected; the view's change is.
    differences.Add(customers->ID, dsChanged, false);
    differences.Add(view->ID, dsChanged, true);
    // With the rename left out, the foreign key that refers to customers must stay untouched too,
    // so the view's two statements are the whole script.
    const QStringList expected = {
        QStringLiteral("DROP VIEW open_orders;"),
        QStringLiteral("CREATE VIEW open_orders AS\r\nSELECT 1;"),
    };
    EXPECT_EQ(alter_Join(Run(&differences)), alter_Join(expected));

    // An unchanged difference is left alone as well, whatever its selection.
    TBRNDifferences unchanged;
    // The view's code still differs between the dictionaries, so the empty script shows that the
    // status in the list decides, not a fresh comparison.
    unchanged.Add(view->ID, dsUnchanged, true);
    EXPECT_EQ(Run(&unchanged), QStringList());
}

TEST_F(AlterScriptTest, SkippingFollowsStatusSelectionAndTheTriggersTable)
{
    TBRNTrigger* trigger = orders->AddTrigger(false);
    TBRNDifferences differences;
    // Without a list nothing is held back, but with a list an object that has no entry in it is
    // skipped, as the next line shows.
    EXPECT_FALSE(rs->IsSkippedByDifferences(orders, nullptr));
    EXPECT_TRUE(rs->IsSkippedByDifferences(orders, &differences));
    // Add returns the entry in the list, so changing it further down changes what the next calls
    // see.
    TBRNDifference* difference = differences.Add(orders->ID, dsLeftOnly, true);
    EXPECT_FALSE(rs->IsSkippedByDifferences(orders, &differences));
    // The trigger has no entry of its own; it is let through because its table is selected.
    EXPECT_FALSE(rs->IsSkippedByDifferences(trigger, &differences));
    difference->Status = dsRightOnly;
    difference->Selected = false;
    // Clearing the selection on the table's entry is enough to hold the trigger back as well.
    EXPECT_TRUE(rs->IsSkippedByDifferences(trigger, &differences));
}

TEST_F(AlterScriptTest, FailedDataTypeChangeIsLoggedAsInfoAndTheRunSucceeds)
{
    TBRNAttribute* title = products->FindAttributeByName(QStringLiteral("title"));
    title->DataType->SetLength(QStringLiteral("120"));
    // The recording connection refuses a statement that contains this text, which here is the
    // change of title from VARCHAR(80) to VARCHAR(120).
    record.FailOn = QStringLiteral("SET DATA TYPE");
    // Run is bypassed because it passes true as the last argument; this test needs the statements
    // to reach the connection, so it also clears rs itself.
    rs->Clear();
    const bool ok = rs->GenerateAlterScript(&dd, &db, nullptr, false);
    EXPECT_TRUE(ok) << alter_Join(rs->Messages).toStdString();
    // A refused change of type must not count as an error, which is also why the run still returns
    // true.
    EXPECT_EQ(rs->ErrorCount, 0);
    // The refusal is in the log, as information.
    EXPECT_TRUE(alter_Join(rs->Messages).contains(QStringLiteral("object already exists")))
        << alter_Join(rs->Messages).toStdString();
    EXPECT_FALSE(alter_Join(rs->Messages).contains(QStringLiteral("Error :"))) << alter_Join(rs->Messages).toStdString();
    // The connection was opened and closed around the run.
    ASSERT_FALSE(record.Calls.isEmpty());
    // Looking at the first and the last call proves that nothing was sent before the connection
    // was opened or after it was closed.
    EXPECT_EQ(record.Calls.first(), QStringLiteral("connect"));
    EXPECT_EQ(record.Calls.last(), QStringLiteral("disconnect"));
}

TEST_F(AlterScriptTest, RecreateRules)
{
    // The shop's products table has no column with a precision and none with a binary type, so two
    // are added for the cases that change them.
    AddColumn(products, QStringLiteral("price"), QStringLiteral("DECIMAL"));
    AddColumn(products, QStringLiteral("picture"), QStringLiteral("BLOB"));
    // The table objects do not outlive the Clear in the loop, but the ID is part of the saved text
    // and finds the table again in both dictionaries.
    const QString productsID = products->ID;
    TBRNEntity* oldProducts = nullptr;
    // The lookup goes through the fixture's products at the time of the call, so it works on the
    // table loaded for the current case and not on the one from before the loop.
    const auto column = [this](const char* name) { return products->FindAttributeByName(QLatin1String(name)); };
    struct Case {
        const char* Rule;
        std::function<void()> Change;
    };
    // Each case pairs a rule with the smallest change that should trigger it. For example, title
    // goes from length 80 to 40 for a decrease, and products becomes Products, so a change of case
    // alone counts as a new name. The case for a removed autonumber changes the old table, because
    // there the database has what the model lacks.
    const Case cases[] = {
        {"rc_add_or_change_default", [&] { column("title")->SetDefaultValue(QStringLiteral("none")); }},
        {"rc_dt_typegroup_changed", [&] { column("title")->DataType->SetDataType(QStringLiteral("INTEGER")); }},
        {"rc_dt_decrease_length", [&] { column("title")->DataType->SetLength(QStringLiteral("40")); }},
        {"rc_dt_change_precision", [&] { column("price")->DataType->SetPrecision(4); }},
        {"rc_add_notnull", [&] { column("title")->SetNotNull(true); }},
        {"rc_pkcol_renamed", [&] { column("product_id")->SetName(QStringLiteral("id")); }},
        {"rc_schema_name_changed", [&] { products->SchemaName = QStringLiteral("shop"); }},
        {"rc_col_moved",
         [&] {
             products->Attributes.Move(products->Attributes.IndexOf(column("title")), 0);
             // RecreateTableNeeded is called here without a run, so the marks for moved columns
             // have to be set by hand after the move.
             rs->MarkColumnMoves();
         }},
        {"rc_del_autonumber", [&] { oldProducts->FindAttributeByName(QStringLiteral("product_id"))->DataType->SetAutoNumber(true); }},
        {"rc_add_autonumber", [&] { column("product_id")->DataType->SetAutoNumber(true); }},
        {"rc_col_ins",
         [&] {
             TBRNAttribute* added = AddColumn(products, QStringLiteral("sku"), QStringLiteral("INTEGER"));
             // The column is moved to the front so that it counts as inserted and not as one added
             // at the end.
             products->Attributes.Move(products->Attributes.IndexOf(added), 0);
         }},
        {"rc_tab_name_changed", [&] { products->SetName(QStringLiteral("Products")); }},
        {"rc_dt_changed_to_binary", [&] { column("picture")->DataType->SetDataType(QStringLiteral("VARCHAR")); }},
    };
    const QString unchanged = dd.SaveToText();
    for (const Case& c : cases) {
        // The checks are the same for each case, so a failure message needs the rule's name to
        // tell which one failed.
        SCOPED_TRACE(c.Rule);
        // Both dictionaries start from the unchanged model.
        dd.Clear();
        dd.SetDBID(QStringLiteral("sql"));
        dd.LoadFromText(unchanged);
        // The copy follows the load, so the two sides are equal again and a change from an earlier
        // case cannot leak into this one.
        db.CopyFrom(dd);
        products = dynamic_cast<TBRNEntity*>(dd.FindByID(productsID));
        oldProducts = dynamic_cast<TBRNEntity*>(db.FindByID(productsID));
        ASSERT_TRUE(products && oldProducts);
        // GenerateAlterScript receives the dictionaries as arguments; a direct call of
        // RecreateTableNeeded depends on these two fields.
        rs->Dictionary = &dd;
        rs->OldDictionary = &db;
        const QString options = QString::fromLatin1(c.Rule);
        settings->restructureoptions = options + QStringLiteral("=1");
        // The rule is on but nothing differs yet, so a true result after the change cannot come
        // from the rule alone.
        EXPECT_FALSE(rs->RecreateTableNeeded(products, oldProducts)) << "before the change";
        c.Change();
        settings->restructureoptions = options + QStringLiteral("=0");
        // The change is there but its rule is off, so a change alone must not force a recreation
        // either.
        EXPECT_FALSE(rs->RecreateTableNeeded(products, oldProducts));
        // The rule now stands second, behind a name that matches no case here, so it must be found
        // anywhere in the list.
        settings->restructureoptions = QStringLiteral("rc_other=1;") + options + QStringLiteral("=1");
        EXPECT_TRUE(rs->RecreateTableNeeded(products, oldProducts));
    }
}

TEST_F(AlterScriptTest, NotNullAndDefaultChangedPieceByPiece)
{
    // The target has no statement for a whole column, so each change is
    // made on its own.
    ASSERT_TRUE(settings->SQLModifyColumn.isEmpty());
    TBRNAttribute* title = products->FindAttributeByName(QStringLiteral("title"));
    title->SetNotNull(true);
    orders->FindAttributeByName(QStringLiteral("status"))->SetDefaultValue(QStringLiteral("open"));
    const QStringList statements = Run();
    const QString text = alter_Join(statements);
    // The count is compared with 1 because both altering the column and adding constraints could
    // write this statement, and it must appear once.
    EXPECT_EQ(statements.count(QStringLiteral("ALTER TABLE products ALTER COLUMN title SET NOT NULL;")), 1)
        << text.toStdString();
    // On a list, indexOf compares whole statements, so these are positions in the script and can
    // be compared to check the order.
    const qsizetype dropDefault = statements.indexOf(QStringLiteral("ALTER TABLE orders ALTER COLUMN status DROP DEFAULT;"));
    const qsizetype setDefault =
        statements.indexOf(QStringLiteral("ALTER TABLE orders ALTER COLUMN status SET DEFAULT 'open';"));
    EXPECT_GE(dropDefault, 0) << text.toStdString();
    // The old default 'new' has to be dropped before 'open' is set; the other order would leave
    // the column with no default.
    EXPECT_GT(setDefault, dropDefault) << text.toStdString();
    EXPECT_EQ(statements.count(QStringLiteral("ALTER TABLE orders ALTER COLUMN status SET DEFAULT 'open';")), 1)
        << text.toStdString();
}

TEST_F(AlterScriptTest, MovedColumnGetsAPositionStatement)
{
    settings->SQLModifyPosition = QStringLiteral("ALTER TABLE %tablename% MOVE %columnname%%terminator%");
    TBRNAttribute* status = orders->FindAttributeByName(QStringLiteral("status"));
    orders->Attributes.Move(orders->Attributes.IndexOf(status), 0);
    const QStringList statements = Run();
    // The run marks the moved column in the model, and the position statement is written for that
    // column.
    EXPECT_TRUE(status->DiffMoved);
    EXPECT_TRUE(statements.contains(QStringLiteral("ALTER TABLE orders MOVE status;"))) << alter_Join(statements).toStdString();
    // No recreate rule is set in this test, so the move must be done in place and no copy may be
    // made.
    EXPECT_FALSE(alter_Join(statements).contains(QStringLiteral("_TMP")));
}

TEST_F(AlterScriptTest, TriggerOfARecreatedTableIsDroppedAndAddedAgain)
{
    TBRNTrigger* trigger = orders->AddTrigger(false);
    trigger->SetName(QStringLiteral("tr_orders"));
    trigger->Code = QStringLiteral("CREATE TRIGGER tr_orders BEFORE INSERT ON orders FOR EACH ROW SET status = 'new'");
    // The trigger was added after SetUp took its copy. Without a second copy it would be missing
    // from the database side and count as new, and there would be nothing to drop.
    db.CopyFrom(dd);
    TBRNAttribute* status = orders->FindAttributeByName(QStringLiteral("status"));
    orders->Attributes.Move(orders->Attributes.IndexOf(status), 0);
    settings->restructureoptions = QStringLiteral("rc_col_moved=1");
    const QStringList statements = Run();
    const QString text = alter_Join(statements);
    const qsizetype drop = statements.indexOf(QStringLiteral("DROP TRIGGER tr_orders;"));
    const qsizetype copy = statements.indexOf(QStringLiteral("DROP TABLE orders;"));
    // The trigger's own code is the create statement, with the terminator added by the run. It
    // holds no double quotes, so the filter leaves it equal to the statement in the list.
    const qsizetype create = statements.indexOf(trigger->Code + QLatin1Char(';'));
    EXPECT_GE(drop, 0) << text.toStdString();
    // The table is dropped between the two trigger statements, which shows that the trigger is
    // taken away before the recreation and put back after it.
    EXPECT_GT(copy, drop) << text.toStdString();
    EXPECT_GT(create, copy) << text.toStdString();
}

TEST_F(AlterScriptTest, ChangedProcedureIsDroppedAndAddedAgain)
{
    // The class passed to AddNew fixes the type of the new object, so the static cast is valid
    // without a check.
    auto* procedure = static_cast<TBRNProcedure*>(dd.AddNew(ClassOf<TBRNProcedure>()));
    procedure->SetName(QStringLiteral("close_order"));
    procedure->Code = QStringLiteral("CREATE PROCEDURE close_order() BEGIN END");
    // The copy is taken between the two versions of the code, so the database holds the old body
    // and the model the new one.
    db.CopyFrom(dd);
    procedure->Code = QStringLiteral("CREATE PROCEDURE close_order() BEGIN COMMIT; END");
    // The drop is built from the procedure's name, while the create is its code as it stands plus
    // one terminator.
    const QStringList expected = {
        QStringLiteral("DROP PROCEDURE close_order;"),
        QStringLiteral("CREATE PROCEDURE close_order() BEGIN COMMIT; END;"),
    };
    EXPECT_EQ(alter_Join(Run()), alter_Join(expected));
}

namespace {

// Fails in the middle of a table copy, after the copy took its temporary name.
class alter_FailingCopyRestructure : public TDBRestructure {
public:
    using TDBRestructure::TDBRestructure;
    // The run calls this hook once the copy has been created but before its rows are written, so
    // the exception comes while the table carries its borrowed name.
    bool BeforeInsertData(TBRNEntity*) override { throw EBRNException(QStringLiteral("disk full")); }
};

} // namespace

TEST_F(AlterScriptTest, TableNamesAreRestoredWhenTheCopyFails)
{
    alter_FailingCopyRestructure failing(connection.get());
    // This is a separate object from rs, so the flags that SetUp gave to rs have to be set again
    // here.
    failing.WriteHeader = false;
    failing.WriteRemarks = false;
    failing.GetDatabaseSettings()->restructureoptions = QStringLiteral("rc_col_moved=1");
    TBRNAttribute* status = orders->FindAttributeByName(QStringLiteral("status"));
    orders->Attributes.Move(orders->Attributes.IndexOf(status), 0);
    // The exception does not leave the run: it is counted as one error, reported with the table's
    // name, and turned into a false result.
    EXPECT_FALSE(failing.GenerateAlterScript(&dd, &db, nullptr, true));
    EXPECT_EQ(failing.ErrorCount, 1);
    EXPECT_TRUE(alter_Join(failing.Messages).contains(QStringLiteral("Problem recreating table \"orders\"")))
        << alter_Join(failing.Messages).toStdString();
    // The names have to be restored on the failure path too, in the model and in the database
    // dictionary.
    EXPECT_EQ(orders->GetName(), QStringLiteral("orders"));
    EXPECT_EQ(db.FindCounterpart(orders)->GetName(), QStringLiteral("orders"));
    // What the run wrote after the failure names the table, never its copy.
    const QStringList statements = alter_Statements(failing.Script);
    const qsizetype copy = statements.indexOf(QStringLiteral(
        "CREATE TABLE orders_TMP (status VARCHAR(10),order_id INTEGER,ordered_on DATE,customer_id INTEGER);"));
    // The search must have succeeded before the loop below: with -1 it would start at the first
    // statement and the check would say nothing about what follows the failure.
    ASSERT_GE(copy, 0) << alter_Join(statements).toStdString();
    for (qsizetype i = copy + 1; i < statements.size(); ++i)
        EXPECT_FALSE(statements.at(i).contains(QStringLiteral("_TMP"))) << statements.at(i).toStdString();
    // The run goes on after the failure, and the key dropped from order_items at the start must
    // still be put back.
    EXPECT_TRUE(statements.contains(QStringLiteral("ALTER TABLE order_items ADD CONSTRAINT fk_items_orders FOREIGN KEY "
                                                   "(order_id) REFERENCES orders (order_id);")))
        << alter_Join(statements).toStdString();
}

TEST_F(AlterScriptTest, ChangedDomainIsAlteredNotDropped)
{
    auto* domain = static_cast<TBRNDomain*>(dd.AddNew(ClassOf<TBRNDomain>()));
    domain->SetName(QStringLiteral("money"));
    domain->DataType->SetDataType(QStringLiteral("INTEGER"));
    domain->DataType->ApplyDefinitionDefaults();
    domain->SetDefault(QStringLiteral("0"));
    db.CopyFrom(dd);
    // The default goes from 0 to 1 and a check appears where there was none, while the data type
    // stays as it was.
    domain->SetDefault(QStringLiteral("1"));
    domain->SetCheck(QStringLiteral("VALUE >= 0"));
    rs->WriteRemarks = true;
    const QStringList all = Run(nullptr, true);
    const QStringList statements = alter_Statements(all);
    // The old default goes first and the new one is set last, after the check has been added. With
    // no DROP DOMAIN or CREATE DOMAIN in the list, columns that use the domain are left alone.
    const QStringList expected = {
        QStringLiteral("ALTER DOMAIN money DROP DEFAULT;"),
        QStringLiteral("ALTER DOMAIN money ADD CHECK (VALUE >= 0);"),
        QStringLiteral("ALTER DOMAIN money SET DEFAULT 1;"),
    };
    EXPECT_EQ(alter_Join(statements), alter_Join(expected));
    EXPECT_TRUE(alter_Join(all).contains(QStringLiteral("Alter domain money"))) << alter_Join(all).toStdString();
}

TEST_F(AlterScriptTest, NewTableIsAddedAndVanishedTableDropped)
{
    // The database has a table the model lost; the model has a new one.
    auto* oldExtra = static_cast<TBRNEntity*>(db.AddNew(ClassOf<TBRNEntity>()));
    oldExtra->SetName(QStringLiteral("old_notes"));
    TBRNAttribute* oldColumn = oldExtra->AddAttribute(true);
    oldColumn->SetName(QStringLiteral("note"));
    oldColumn->DataType->SetDataType(QStringLiteral("INTEGER"));
    oldColumn->DataType->ApplyDefinitionDefaults();
    TBRNEntity* tags = AddTable(QStringLiteral("tags"));
    AddColumn(tags, QStringLiteral("tag"), QStringLiteral("INTEGER"));
    const QStringList statements = Run();
    const QString text = alter_Join(statements);
    const qsizetype drop = statements.indexOf(QStringLiteral("DROP TABLE old_notes;"));
    qsizetype create = -1;
    // The new table is found by how its statement begins, since its column list does not matter
    // here.
    for (qsizetype i = 0; i < statements.size(); ++i)
        if (statements.at(i).startsWith(QStringLiteral("CREATE TABLE tags")))
            create = i;
    EXPECT_GE(drop, 0) << text.toStdString();
    EXPECT_GT(create, drop) << text.toStdString();
    // Exactly two statements means that the tables both sides share were not touched.
    EXPECT_EQ(statements.size(), 2) << text.toStdString();
}

TEST_F(AlterScriptTest, MissingDictionaryFailsWithAMessage)
{
    // A missing dictionary is reported through the result and the error count; no exception is
    // expected.
    EXPECT_FALSE(rs->GenerateAlterScript(&dd, nullptr, nullptr, true));
    EXPECT_EQ(rs->ErrorCount, 1);
}

TEST_F(AlterScriptTest, TargetWithAModifyStatementChangesTheWholeColumnAtOnce)
{
    // The parts in braces are optional: title has no default, so the DEFAULT part disappears,
    // while its not-null flag fills the other one. The result is MODIFY title VARCHAR(120) NOT
    // NULL.
    settings->SQLModifyColumn =
        QStringLiteral("ALTER TABLE %tablename% MODIFY %columnname% %datatype%{ DEFAULT %defaultvalue%}{ %notnull%}%terminator%");
    TBRNAttribute* title = products->FindAttributeByName(QStringLiteral("title"));
    title->DataType->SetLength(QStringLiteral("120"));
    title->SetNotNull(true);
    // The new length and the not-null flag end up in one statement, with no separate SET NOT NULL
    // after it. The key that refers to products still goes and comes back around the change.
    const QStringList expected = {
        QStringLiteral("ALTER TABLE order_items DROP CONSTRAINT fk_items_products;"),
        QStringLiteral("ALTER TABLE products MODIFY title VARCHAR(120) NOT NULL;"),
        QStringLiteral("ALTER TABLE order_items ADD CONSTRAINT fk_items_products FOREIGN KEY (product_id) "
                       "REFERENCES products (product_id);"),
    };
    EXPECT_EQ(alter_Join(Run()), alter_Join(expected));
}

TEST_F(AlterScriptTest, ConnectionIsClosedWhenAnErrorEndsTheRun)
{
    customers->SetName(QStringLiteral("clients"));
    // With this off, a refused statement ends the run with an exception instead of being logged
    // and passed over.
    rs->ContinueOnError = false;
    record.FailOn = QStringLiteral("RENAME");
    EXPECT_THROW(rs->GenerateAlterScript(&dd, &db, nullptr, false), EBRNException);
    // Taking the first or last element of an empty list is not allowed, so the test stops here if
    // nothing was recorded.
    ASSERT_FALSE(record.Calls.isEmpty());
    EXPECT_EQ(record.Calls.first(), QStringLiteral("connect"));
    // The disconnect must come even though the exception left the run early, or the connection
    // would stay open for the caller.
    EXPECT_EQ(record.Calls.last(), QStringLiteral("disconnect"));
    EXPECT_GE(rs->ErrorCount, 1);
}
