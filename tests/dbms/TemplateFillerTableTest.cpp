// The fills of tables, columns, constraints and indexes over a small model on
// the database-independent target, with the templates set by the fixture.
#include "dbms/BRNTemplateFiller.h"
#include "support/TestSupport.h"

#include "foundation/FileUtils.h"
#include "model/BRNDatabaseSettings.h"
#include "model/TableModelLinks.h"
#include "model/zAttribute.h"
#include "model/DictionaryObjectClasses.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zEntity.h"
#include "model/zDomain.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"
#include "model/zSequence.h"
#include "model/zTrigger.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

// A relationship stand-in: key pairs, its foreign-key constraint and its rules
// as the relationship shows them by name.
class TFillTestRelationship : public TBRNDatabaseObject,
                              public IBRNDictionaryRelationship,
                              public IBRNRelationshipKeys {
    TBRN_MODEL_CLASS(TFillTestRelationship)

    explicit TFillTestRelationship(TBRNPersistent* owner) : TBRNDatabaseObject(owner)
    {
        // The kind and the constraint are set up here, so a relationship made through AddNew
        // already has its foreign key when a test begins to fill in the ends.
        Kind = okRelationship;
        ForeignKey = std::make_unique<TBRNConstraint>(this);
        ForeignKey->Level = clTable;
        ForeignKey->ConstraintType = ctForeignKey;
        // Table constraints are written only when selected. Without this the foreign key would be
        // passed over, like the unselected unique constraint in the table constraints test.
        ForeignKey->Selected = true;
    }
    // Both ends are borrowed pointers and may be null; GetConnectionEnds then reports an empty ID
    // for that end.
    TBRNNamedObject* Parent = nullptr;
    TBRNNamedObject* Child = nullptr;
    // First the ID of the parent's column, second that of the child's. The order of the pairs is
    // the order of the columns on both sides of the foreign key, so {cid, customer}, {region,
    // area} gives ("customer", "area") and ("cid","region").
    std::vector<std::pair<QString, QString>> Pairs;
    // Owned here; GetForeignKeyConstraintObject hands out a plain pointer that is valid as long as
    // the relationship.
    std::unique_ptr<TBRNConstraint> ForeignKey;
    // The rule in words, as in "Cascade" or "Set Default". The fill turns it into ON DELETE
    // CASCADE or ON UPDATE SET DEFAULT, and "None" gives no clause.
    QString DeleteRuleName;
    QString UpdateRuleName;
    // Storage behind the two event accessors, which return references and so need a member that
    // outlives the call. Nothing in this class fires them.
    TNotifyEvent beforeChange;
    TNotifyEvent beforeDelete;

    // Supplies the rule names under the property names a fill asks for, in any letter case. Other
    // names go on to the base class.
    QString GetPropertyValue(const QString& name) const override
    {
        if (name.compare(QLatin1String("deleterule"), Qt::CaseInsensitive) == 0)
            return DeleteRuleName;
        if (name.compare(QLatin1String("updaterule"), Qt::CaseInsensitive) == 0)
            return UpdateRuleName;
        return TBRNDatabaseObject::GetPropertyValue(name);
    }
    // Returns true even when an end is null, so a caller has to look at the IDs to see whether
    // both ends are there.
    bool GetConnectionEnds(QString& parentID, QString& childID) const override
    {
        parentID = Parent ? Parent->ID : QString();
        childID = Child ? Child->ID : QString();
        return true;
    }
    TBRNNamedObject* GetParentEntity() const override { return Parent; }
    TBRNNamedObject* GetChildEntity() const override { return Child; }
    // The changes a real relationship makes to its pairs and columns are left empty from here on,
    // so the pairs stay as the test assigned them. RemoveAllPairs is the exception and does clear
    // them.
    void ClearPairsDropped() override {}
    bool SynchronizePairs(QList<TBRNNamedObject*>&) override { return false; }
    TNotifyEvent& BeforeObjectChangeEvent() override { return beforeChange; }
    TNotifyEvent& BeforeAttributeDeleteEvent() override { return beforeDelete; }
    void RemoveAllPairs() override { Pairs.clear(); }
    void MakeForeignKeyNotNull() override {}
    TBRNNamedObject* GetForeignKeyConstraintObject() const override { return ForeignKey.get(); }
    void GetPairObjects(QList<TBRNNamedObject*>&) const override {}
    int GetKeyPairCount() const override { return static_cast<int>(Pairs.size()); }
    // at() throws for an index out of range, so a fill that ran past the pair count would fail
    // loudly instead of reading stray memory.
    QString GetPairKeyID(int i) const override { return Pairs.at(i).first; }
    QString GetPairForeignKeyID(int i) const override { return Pairs.at(i).second; }
};

namespace {

// Gives each test a table orders with a key column id, a text column note with a default and a
// column qty with a check, so the main column clauses each appear on a different column. Tests add
// further tables, constraints or a schema as they need them.
class TemplateFillerTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set for the whole process and not just for this object, which is why TearDown puts it
        // back to empty.
        SetAppFolder(testsupport::sourceDir());
        RegisterTableModelClasses();
        dd.SetDBID(QStringLiteral("dbindependent"));
        // The templates are assigned after SetDBID, so they stand whatever that call has put in
        // the settings.
        TBRNDatabaseSettings& s = *dd.DatabaseSettings;
        s.DELIMITERDDLBEGIN = s.DELIMITERDDLEND = QStringLiteral("\"");
        s.QUOTE = QStringLiteral("'");
        s.TERMINATOR = QStringLiteral(";");
        // #13#10 in a template becomes a line break. The comma before the key and before the
        // constraints is inside the group, so a table without them gets no dangling separator.
        s.SQLCreateTable = QStringLiteral("CREATE TABLE %tablename% (%tablecolumns%{,#13#10  %pkconstraint%}"
                                          "{,%tableconstraints%}#13#10){ %tableoptions%}%terminator%");
        // Starts with the line break, so each column lands on its own line. The check group has no
        // blank of its own, because the check template below begins with one.
        s.SQLCreateColumn = QStringLiteral("#13#10  %columnname% %datatype%{ DEFAULT %defaultvalue%}{ %notnull%}"
                                           "{%checkconstraint%}");
        // The name is a group nested in the clause: an unnamed key loses CONSTRAINT and the blank
        // after it but keeps PRIMARY KEY.
        s.SQLCreatePKConstraint = QStringLiteral("{CONSTRAINT %quotedsimpleconstraintname% }PRIMARY KEY (%constraintcolumns%)");
        s.SQLCreateCheckConstraint = QStringLiteral(" {CONSTRAINT %quotedsimpleconstraintname% }CHECK (%constraint%)");
        s.SQLCreateUniqueConstraint = QStringLiteral("#13#10  UNIQUE (%constraintcolumns%)");
        // An empty template means foreign keys add nothing to a table; the test that wants them
        // sets its own.
        s.SQLCreateFKConstraint.clear();
        s.SQLCreateTempTableColumn = QStringLiteral("%columnname% %datatype%");
        s.SQLIndexColumn = QStringLiteral("%indexcolumn%{ %indexcolumnsortoption%}");
        filler.DatabaseSettings = dd.DatabaseSettings.get();

        orders = addTable(QStringLiteral("orders"));
        id = addColumn(orders, QStringLiteral("id"), QStringLiteral("INTEGER"));
        note = addColumn(orders, QStringLiteral("note"), QStringLiteral("VARCHAR"));
        qty = addColumn(orders, QStringLiteral("qty"), QStringLiteral("INTEGER"));
        id->SetPrimaryKey(true);
        id->SetNotNull(true);
        // Without a name template the key clause would lose its CONSTRAINT part, which the
        // expected texts below contain.
        orders->PrimaryKey->SetNameTemplate(QStringLiteral("pk_orders"));
        // Given without quotes; the fill adds them for this text column and writes DEFAULT 'none'.
        note->SetDefaultValue(QStringLiteral("none"));
        // VALUE stands for the column and is replaced when the check is written: "VALUE > 0"
        // becomes "qty > 0".
        qty->SetCheckExpression(QStringLiteral("VALUE > 0"));
        qty->CheckCon()->SetNameTemplate(QStringLiteral("ck_qty"));
    }
    void TearDown() override { SetAppFolder(QString()); }

    TBRNEntity* addTable(const QString& name)
    {
        auto* table = static_cast<TBRNEntity*>(dd.AddNew(ClassOf<TBRNEntity>()));
        table->SetName(name);
        return table;
    }
    // The type goes in by property name, as text. No length is given, yet VARCHAR is written as
    // VARCHAR(50) in the fills, while INTEGER has none.
    static TBRNAttribute* addColumn(TBRNEntity* table, const QString& name, const QString& type)
    {
        TBRNAttribute* column = table->AddAttribute();
        column->SetName(name);
        column->SetPropertyValue(QStringLiteral("DataType"), type);
        return column;
    }
    // Sets the ends only. The pairs and rules are empty until the test assigns them, and the
    // foreign key was already made by the constructor.
    TFillTestRelationship* addRelationship(TBRNEntity* parent, TBRNEntity* child)
    {
        auto* relationship = static_cast<TFillTestRelationship*>(dd.AddNew(ClassOf<TFillTestRelationship>()));
        relationship->Parent = parent;
        relationship->Child = child;
        return relationship;
    }

    // Comes before the filler, so the settings the filler points to are destroyed after it.
    TBRNDataDictionary dd;
    TBRNTemplateFiller filler;
    // Set again by each SetUp. These point into objects made through dd and must not be deleted by
    // a test.
    TBRNEntity* orders = nullptr;
    TBRNAttribute* id = nullptr;
    TBRNAttribute* note = nullptr;
    TBRNAttribute* qty = nullptr;
};

TEST_F(TemplateFillerTable, CreateTableWritesColumnsKeyAndChecksOnceAndMarksThem)
{
    // A copy, used for both fills of orders and for the table without a key, so that differences
    // in the results come from the model and its marks.
    const QString templ = dd.DatabaseSettings->SQLCreateTable;
    EXPECT_EQ(filler.FillTableTemplate(orders, templ),
              QStringLiteral("CREATE TABLE \"orders\" (\r\n"
                             "  \"id\" INTEGER NOT NULL,\r\n"
                             "  \"note\" VARCHAR(50) DEFAULT 'none',\r\n"
                             "  \"qty\" INTEGER CONSTRAINT \"ck_qty\" CHECK (qty > 0),\r\n"
                             "  CONSTRAINT \"pk_orders\" PRIMARY KEY (\"id\")\r\n"
                             ");"));
    // The marks the script generators read: nothing written inline is added again.
    EXPECT_EQ(orders->PrimaryKey->GenerationState, gsGenerated);
    EXPECT_EQ(qty->CheckCon()->GenerationState, gsGenerated);
    // Each column constraint that exists is marked; one never made holds no
    // value, is not in use and stays unmade.
    for (TBRNAttribute* column : {id, note, qty}) {
        // The IfMade accessors give null for a constraint that was never made. DefaultCon() would
        // create one, and the check that it is still unmade would then prove nothing.
        for (TBRNConstraint* constraint : {column->DefaultConIfMade(), column->NotNullConIfMade()})
            if (constraint)
                EXPECT_EQ(constraint->GenerationState, gsGenerated) << column->Name.toStdString();
    }
    EXPECT_EQ(id->DefaultConIfMade(), nullptr);
    EXPECT_EQ(qty->NotNullConIfMade(), nullptr);
    EXPECT_EQ(id->NotNullConIfMade()->GenerationState, gsGenerated);
    // The mark on a default or NOT NULL does not suppress it: the second fill below writes both
    // again, since they belong to the column itself. The key and the check are left out, and the
    // comma before the key goes with its group.
    EXPECT_EQ(note->DefaultConIfMade()->GenerationState, gsGenerated);
    // A second fill in the same run writes the key and the check no more.
    EXPECT_EQ(filler.FillTableTemplate(orders, templ),
              QStringLiteral("CREATE TABLE \"orders\" (\r\n"
                             "  \"id\" INTEGER NOT NULL,\r\n"
                             "  \"note\" VARCHAR(50) DEFAULT 'none',\r\n"
                             "  \"qty\" INTEGER\r\n"
                             ");"));

    // A table without a key has no key clause, and its group goes.
    auto* plain = addTable(QStringLiteral("plain"));
    // One column and no key: the output closes straight after the column, which shows that the
    // comma of the key group went too.
    addColumn(plain, QStringLiteral("a"), QStringLiteral("INTEGER"));
    EXPECT_EQ(filler.FillTableTemplate(plain, templ), QStringLiteral("CREATE TABLE \"plain\" (\r\n  \"a\" INTEGER\r\n);"));
}

TEST_F(TemplateFillerTable, TableConstraintsForeignKeysAndRules)
{
    TBRNDatabaseSettings& s = *dd.DatabaseSettings;
    // Starts with a line break, so the foreign key begins on its own line after the comma that
    // joins it to the check. The rule groups hold their leading blank, so a missing rule leaves no
    // trailing space.
    s.SQLCreateFKConstraint = QStringLiteral("#13#10  {CONSTRAINT %quotedsimpleconstraintname% }FOREIGN KEY "
                                             "(%constraintcolumns%) REFERENCES %parenttablename% (%parentcolumns%)"
                                             "{ %deleterule%}{ %updaterule%}");
    auto* customers = addTable(QStringLiteral("customers"));
    // The parent alone has a schema, so the result shows it in REFERENCES "crm"."customers" while
    // the child's names remain plain.
    customers->SchemaName = QStringLiteral("crm");
    TBRNAttribute* cid = addColumn(customers, QStringLiteral("cid"), QStringLiteral("INTEGER"));
    TBRNAttribute* region = addColumn(customers, QStringLiteral("region"), QStringLiteral("INTEGER"));
    cid->SetPrimaryKey(true);
    TBRNAttribute* customer = addColumn(orders, QStringLiteral("customer"), QStringLiteral("INTEGER"));
    TBRNAttribute* area = addColumn(orders, QStringLiteral("area"), QStringLiteral("INTEGER"));
    auto* relationship = addRelationship(customers, orders);
    // Two pairs, to show that the child and parent lists keep the same order. Columns are linked
    // by ID, so their names are looked up during the fill.
    relationship->Pairs = {{cid->ID, customer->ID}, {region->ID, area->ID}};
    relationship->ForeignKey->SetNameTemplate(QStringLiteral("fk_cust"));
    relationship->DeleteRuleName = QStringLiteral("Cascade");
    // "None" must produce no ON UPDATE text and take the group's blank with it.
    relationship->UpdateRuleName = QStringLiteral("None");

    TBRNConstraint* check = orders->AddTableConstraint(ctCheck, clTable);
    // The braces belong to the expression. They must survive although the template around them
    // uses braces for groups.
    check->Value = QStringLiteral("qty < {limit}");
    check->SetNameTemplate(QStringLiteral("ck_limit"));
    check->Selected = true;
    TBRNConstraint* unique = orders->AddTableConstraint(ctUnique, clTable);
    unique->AttributeIDs.append(note->ID);
    unique->Selected = true;
    // Selected is left alone here, so the constraint is skipped. It also stays unmarked, which is
    // checked below.
    TBRNConstraint* notSelected = orders->AddTableConstraint(ctUnique, clTable);
    notSelected->AttributeIDs.append(qty->ID);

    // Already written: adds neither text nor a separator.
    qty->CheckCon()->GenerationState = gsGenerated;
    unique->GenerationState = gsGenerated;
    // Two constraints remain, the check and the foreign key, with a single comma between them. The
    // text begins with a blank because the check template does. The child's columns are joined by
    // comma and blank, the parent's by a comma alone.
    EXPECT_EQ(filler.BuildTableConstraints(orders),
              QStringLiteral(" CONSTRAINT \"ck_limit\" CHECK (qty < {limit}),\r\n  CONSTRAINT \"fk_cust\" FOREIGN KEY "
                             "(\"customer\", \"area\") REFERENCES \"crm\".\"customers\" (\"cid\",\"region\") "
                             "ON DELETE CASCADE"));
    EXPECT_EQ(check->GenerationState, gsGenerated);
    EXPECT_EQ(relationship->ForeignKey->GenerationState, gsGenerated);
    EXPECT_EQ(notSelected->GenerationState, gsNone);
    // The first call marked all it wrote, so a second one finds nothing left and returns an empty
    // string.
    EXPECT_EQ(filler.BuildTableConstraints(orders), QString());

    // The foreign key is already marked as generated, yet the cases below still get full text:
    // FillConstraintTemplate does not look at the mark, unlike FillConstraintTemplateOnce.
    TBRNConstraint* fk = relationship->ForeignKey.get();
    relationship->UpdateRuleName = QStringLiteral("Set Default");
    // In a constraint fill %oldtablename% gives the table's present name when no old dictionary is
    // set, where a table fill leaves it as written. The options are empty, so
    // {x%constraintoptions%} vanishes together with its x.
    const struct {
        const char* templ;
        const char* expected;
    } cases[] = {
        {"%childtablename%|%childcolumns%|%parentnonquotedqualifiedtablename%|%parentquotedsimpletablename%",
         "\"orders\"|\"customer\", \"area\"|crm.customers|\"customers\""},
        {"%oldtablename%|%updaterule%|{x%constraintoptions%}", "\"orders\"|ON UPDATE SET DEFAULT|"},
        {"%nonquotedsimpleconstraintname%|%deleterule%|%notnull%", "fk_cust|ON DELETE CASCADE|NOT NULL"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(filler.FillConstraintTemplate(fk, QString::fromLatin1(c.templ)), QString::fromLatin1(c.expected))
            << c.templ;
    // Without a relationship the parent and rule placeholders are empty.
    EXPECT_EQ(filler.FillConstraintTemplate(unique, QStringLiteral("{REFERENCES %parenttablename% }{%deleterule%}x")),
              QStringLiteral("x"));
}

TEST_F(TemplateFillerTable, ConstraintValuesAndUnnamedConstraints)
{
    TBRNDatabaseSettings& s = *dd.DatabaseSettings;
    // A check made on a column knows its column: VALUE is replaced by qty, and the column's type
    // and table can be filled too.
    EXPECT_EQ(filler.FillConstraintTemplate(qty->CheckCon(),
                                            QStringLiteral("%constraintname%|%constraint%|%columndatatype%|%tablename%")),
              QStringLiteral("\"ck_qty\"|qty > 0|INTEGER|\"orders\""));
    // This default has no name, so the whole CONSTRAINT group goes, including the blank at its
    // end. The value arrives quoted, as in the column's own DEFAULT clause.
    EXPECT_EQ(filler.FillConstraintTemplate(
                  note->DefaultCon(), QStringLiteral("{CONSTRAINT %constraintname% }DEFAULT %defaultvalue% FOR %constraintcolumn%")),
              QStringLiteral("DEFAULT 'none' FOR \"note\""));
    // A constraint whose type the target does not name loses its name group;
    // a named one only the braces.
    EXPECT_EQ(filler.FillConstraintTemplate(orders->PrimaryKey.get(), s.SQLCreatePKConstraint),
              QStringLiteral("CONSTRAINT \"pk_orders\" PRIMARY KEY (\"id\")"));
    // Switches off names for primary keys on this target. The key still has its name pk_orders,
    // but the fill treats the name as empty and the group goes.
    s.enablepkconstraintnames = false;
    EXPECT_EQ(filler.FillConstraintTemplate(orders->PrimaryKey.get(), s.SQLCreatePKConstraint),
              QStringLiteral("PRIMARY KEY (\"id\")"));

    // Once: the first call fills and marks, the second gives "".
    EXPECT_EQ(filler.FillConstraintTemplateOnce(orders->PrimaryKey.get(), QStringLiteral("PK %constraintcolumns%")),
              QStringLiteral("PK \"id\""));
    EXPECT_EQ(orders->PrimaryKey->GenerationState, gsGenerated);
    EXPECT_EQ(filler.FillConstraintTemplateOnce(orders->PrimaryKey.get(), QStringLiteral("PK %constraintcolumns%")),
              QString());
    // An empty template marks nothing.
    EXPECT_EQ(filler.FillConstraintTemplateOnce(qty->CheckCon(), QString()), QString());
    EXPECT_EQ(qty->CheckCon()->GenerationState, gsNone);
}

TEST_F(TemplateFillerTable, ColumnPlaceholders)
{
    // Assigned after SetUp, to show which placeholders carry the schema: %tablename% is qualified,
    // %tablename_nonfixed% is not.
    orders->SchemaName = QStringLiteral("app");
    note->Comment = QStringLiteral("free {text}\r\nhere");
    // Positions count from zero, so id is 0 and has FIRST instead of a column to follow, while qty
    // is 2 and comes AFTER "note". The auto number placeholders are empty because id is not
    // auto-numbered yet. In the last row the two bars are followed by a blank, which comes from
    // the start of the check template.
    const struct {
        TBRNAttribute* column;
        const char* templ;
        const char* expected;
    } cases[] = {
        {id, "%columnname%|%columnname_nonfixed%|%position%|%prevcolumnname%", "\"id\"|id|0|FIRST"},
        {qty, "%position%|%prevcolumnname%", "2|AFTER \"note\""},
        // Written in capitals alone, an "only when present" placeholder stays.
        {qty, "%PREVCOLUMNNAME%", "%PREVCOLUMNNAME%"},
        {note, "%COLUMNCOMMENT%", "%COLUMNCOMMENT%"},
        {id, "%tableschema%|%mssqltableschema%|%tablename%|%tablename_nonfixed%", "app|app|\"app\".\"orders\"|orders"},
        {id, "%datatype%|%physicaldatatype%|%notnull%|%db2autoinc%|%sqliteautoincpk%|%domainname%",
         "INTEGER|INTEGER|NOT NULL|||"},
        {note, "%datatype%|%length%|{ %notnull%}|%check%", "VARCHAR(50)|50||"},
        // Line breaks stay inside the literal.
        {note, "%columncomment%", "'free {text}\r\nhere'"},
        // Without an old dictionary the old names stay as written.
        {note, "%oldcolumnname%", "%oldcolumnname%"},
        {qty, "%defaultconstraint%|%notnullconstraint%|%checkconstraint%", "|| CONSTRAINT \"ck_qty\" CHECK (qty > 0)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(filler.FillColumnTemplate(c.column, QString::fromLatin1(c.templ)), QString::fromLatin1(c.expected))
            << c.templ;
    // The row with %columncomment% set this mark; the one in capitals filled nothing. The id
    // column never had its comment placeholder filled and stays unmarked.
    EXPECT_EQ(note->CommentState, csCommentGenerated);
    EXPECT_EQ(id->CommentState, csNone);

    // The explicit-null text of a nullable column.
    note->NullText = QStringLiteral("NULL");
    EXPECT_EQ(filler.FillColumnTemplate(note, QStringLiteral("%columnname%{ %notnull%}")), QStringLiteral("\"note\" NULL"));
    orders->SchemaName.clear();
    // Without a schema the SQL Server form falls back to dbo, while the general one is empty. The
    // result is therefore "dbo." with nothing after the dot.
    EXPECT_EQ(filler.FillColumnTemplate(note, QStringLiteral("%mssqltableschema%.%tableschema%")), QStringLiteral("dbo."));
}

TEST_F(TemplateFillerTable, DefaultPlaceholderMarksEvenWhenEmpty)
{
    // An empty default constraint is marked once it exists (here through its
    // name template); one never made is left unmade.
    EXPECT_EQ(filler.FillColumnTemplate(id, QStringLiteral("%columnname%{ DEFAULT %defaultvalue%}")), QStringLiteral("\"id\""));
    EXPECT_EQ(id->DefaultConIfMade(), nullptr);
    // Calling DefaultCon() creates the constraint. It has a name template but still no value, so
    // the next fill gives the same text as before and differs in the mark alone.
    id->DefaultCon()->SetNameTemplate(QStringLiteral("df_%column%"));
    EXPECT_EQ(filler.FillColumnTemplate(id, QStringLiteral("%columnname%{ DEFAULT %defaultvalue%}")), QStringLiteral("\"id\""));
    EXPECT_EQ(id->DefaultCon()->GenerationState, gsGenerated);
    // The template has no placeholder for a check or NOT NULL, so filling it must leave those two
    // constraints unmarked.
    EXPECT_EQ(id->CheckCon()->GenerationState, gsNone);
    EXPECT_EQ(id->NotNullCon()->GenerationState, gsNone);
}

TEST_F(TemplateFillerTable, SqliteAutoincrementOnASingleColumnKey)
{
    // Start 0 and increment 1 in the expected identity text are not set by this test; they come
    // with the data type as it is.
    id->GetDataType()->SetAutoNumber(true);
    EXPECT_EQ(filler.FillColumnTemplate(id, QStringLiteral("%columnname% INTEGER{ %sqliteautoincpk%}|%db2autoinc%")),
              QStringLiteral("\"id\" INTEGER PRIMARY KEY AUTOINCREMENT|generated always as identity (start with 0, "
                             "increment by 1, no cache)"));
    // The column has written the key inline, so the key must be marked. Otherwise a table fill
    // would add a second PRIMARY KEY clause.
    EXPECT_EQ(orders->PrimaryKey->GenerationState, gsGenerated);

    // Clears the mark of the first fill, so that the last check shows what the second fill does.
    orders->PrimaryKey->GenerationState = gsNone;
    // With two key columns the inline form no longer fits, since it can name one column only. The
    // placeholder is empty and the key stays unmarked, free for the table's own key clause.
    qty->SetPrimaryKey(true);
    EXPECT_EQ(filler.FillColumnTemplate(id, QStringLiteral("%columnname%{ %sqliteautoincpk%}")), QStringLiteral("\"id\""));
    EXPECT_EQ(orders->PrimaryKey->GenerationState, gsNone);
}

TEST_F(TemplateFillerTable, OldNamesComeFromTheOldDictionary)
{
    // The old name and the blank after it share a group, so the three states differ clearly:
    // braces kept without an old dictionary, group removed without a counterpart, and name plus
    // blank when one is found.
    const QString templ = QStringLiteral("ALTER TABLE {%oldtablename% }RENAME TO %quotedsimpletablename%");
    // Without an old dictionary the old name stays as written.
    EXPECT_EQ(filler.FillTableTemplate(orders, templ),
              QStringLiteral("ALTER TABLE {%oldtablename% }RENAME TO \"orders\""));

    TBRNDataDictionary old;
    old.SetDBID(QStringLiteral("dbindependent"));
    filler.OldDictionary = &old;
    // Set, but without a counterpart: the group goes.
    EXPECT_EQ(filler.FillTableTemplate(orders, templ), QStringLiteral("ALTER TABLE RENAME TO \"orders\""));

    auto* was = static_cast<TBRNEntity*>(old.AddNew(ClassOf<TBRNEntity>()));
    was->SetName(QStringLiteral("order_list"));
    was->SchemaName = QStringLiteral("legacy");
    // Tables are matched by ID, not by name: order_list counts as the former orders because the
    // IDs are equal. The same holds for the column remark and note.
    was->SetID(orders->ID);
    TBRNAttribute* wasNote = was->AddAttribute();
    wasNote->SetName(QStringLiteral("remark"));
    wasNote->SetID(note->ID);
    // The schema of the old table appears in %oldtablename% only; the two non-quoted forms give
    // order_list alone. The new name in the same statement still comes from the current table.
    EXPECT_EQ(filler.FillTableTemplate(orders, templ + QStringLiteral("|%oldnonquotedsimpletablename%|%oldtablename_nonfixed%")),
              QStringLiteral("ALTER TABLE \"legacy\".\"order_list\" RENAME TO \"orders\"|order_list|order_list"));
    EXPECT_EQ(filler.FillColumnTemplate(note, QStringLiteral("RENAME COLUMN %oldcolumnname% TO %columnname%")),
              QStringLiteral("RENAME COLUMN \"remark\" TO \"note\""));
    // The old table has no column with the ID of qty, so the old name is empty and its group
    // disappears.
    EXPECT_EQ(filler.FillColumnTemplate(qty, QStringLiteral("x{ %oldcolumnname_nonfixed%}")), QStringLiteral("x"));
}

TEST_F(TemplateFillerTable, TableOptionsCommentsAndTempColumns)
{
    // Options are filled like a template of their own, so the table name inside them is replaced.
    // Their braces are text, however, and {x} is kept.
    orders->TableOptions = QStringLiteral("COMMENT ON %nonquotedsimpletablename% {x}");
    orders->Abbreviation = QStringLiteral("ORD");
    // The blanks at both ends do not reach the literal: the result is 'All orders'.
    orders->Comment = QStringLiteral("  All orders  ");
    // The temporary columns use their own short template, so the default, NOT NULL and check are
    // missing from the list, and the columns are joined by a comma without a blank.
    const struct {
        const char* templ;
        const char* expected;
    } cases[] = {
        {"%tableoptions%|%tableabbreviation%|{%begintablescript%}", "COMMENT ON orders {x}|ORD|"},
        {"CREATE TABLE tmp_%tablename_nonfixed% (%temptablecolumns%)",
         "CREATE TABLE tmp_orders (\"id\" INTEGER,\"note\" VARCHAR(50),\"qty\" INTEGER)"},
        {"COMMENT ON TABLE %tablename% IS %tablecomment%", "COMMENT ON TABLE \"orders\" IS 'All orders'"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(filler.FillTableTemplate(orders, QString::fromLatin1(c.templ)), QString::fromLatin1(c.expected))
            << c.templ;
    EXPECT_EQ(orders->CommentState, csCommentGenerated);
}

TEST_F(TemplateFillerTable, IndexesAndIndexColumns)
{
    orders->SchemaName = QStringLiteral("app");
    TBRNIndex* index = orders->AddIndex();
    index->SetNameTemplate(QStringLiteral("ix_orders"));
    index->AddColumn(note)->SortOption = QStringLiteral("DESC");
    // An index part without a column: the pointer is null and the expression is used instead. In
    // the list of index columns it is written without delimiters, as lower(note).
    index->AddColumn(nullptr, QStringLiteral("lower(note)"));
    // Options may hold placeholders too. There the column list is joined by comma and blank, and
    // the expression is delimited like a name, so the statement below shows "lower(note)" in one
    // place and lower(note) in the other.
    index->IndexOptions = QStringLiteral("INCLUDE (%indexcolumns%)");
    index->IndexType = QStringLiteral("UNIQUE");
    EXPECT_EQ(filler.FillIndexTemplate(index, QStringLiteral("CREATE {%indextype% }INDEX %quotedsimpleindexname% ON "
                                                             "%tablename% (%indexcolumns%){ %indexoptions%}")),
              QStringLiteral("CREATE UNIQUE INDEX \"ix_orders\" ON \"app\".\"orders\" (\"note\" DESC,lower(note)) "
                             "INCLUDE (\"note\" DESC, \"lower(note)\")"));
    // No old dictionary is set, yet %oldindexname% still gives ix_orders. The index has an
    // expression among its parts, and %ibfbidxprefix% writes COMPUTED BY for it. The empty
    // %indexcase% removes its group.
    EXPECT_EQ(filler.FillIndexTemplate(index, QStringLiteral("%ibfbidxprefix%|{%tableschema%.}%oldindexname%|{%indexcase%}")),
              QStringLiteral("COMPUTED BY|\"app\".\"ix_orders\"|"));
    // Two fills have run by now, so this shows that FillIndexTemplate leaves the mark alone.
    // FillIndexTemplateAndMark below is the one that sets it.
    EXPECT_EQ(index->GenerationState, gsNone);
    // Part 0 is the column note, with its sort option given apart from its name. The names of the
    // index itself can be used in the same template.
    EXPECT_EQ(filler.FillIndexColumnTemplate(index, index->GetColumn(0),
                                             QStringLiteral("%indexcolumn_nonfixed% %indexcolumnsortoption% %indexname%")),
              QStringLiteral("note DESC \"ix_orders\""));

    EXPECT_EQ(filler.FillIndexTemplateAndMark(index, QStringLiteral("DROP INDEX %indexname%")),
              QStringLiteral("DROP INDEX \"ix_orders\""));
    EXPECT_EQ(index->GenerationState, gsGenerated);
}

TEST_F(TemplateFillerTable, AutoNumberTriggerFillsColumnAndSequencePlaceholders)
{
    // SetUp registers the table classes; this test also creates a sequence through AddNew.
    RegisterDictionaryObjectClasses();
    dd.DatabaseSettings->simulateautonumber = 2;
    TBRNTrigger* trigger = orders->AddTrigger();
    trigger->SetName(QStringLiteral("trg_orders_id"));
    // Mixes the three sources of the fill: the numbered column, the name of its sequence inside a
    // literal, and the increment as a plain number.
    trigger->Code = QStringLiteral("SET NEW.%columnname% = nextval('%seqname%') + %seqincrement%");
    const QString templ = QStringLiteral("%triggercode%%terminator%");
    // Not yet numbering a column: the column's placeholders stay.
    EXPECT_EQ(filler.FillTriggerTemplate(trigger, templ), QString(trigger->Code + u';'));

    auto* sequence = static_cast<TBRNSequence*>(dd.AddNew(ClassOf<TBRNSequence>()));
    sequence->SetName(QStringLiteral("orders_seq"));
    sequence->Increment = 5;
    id->GetDataType()->SetAutoNumber(true);
    // Completes the links: the column names its trigger and its sequence by ID. From the trigger
    // the fill finds the column, and from the column the sequence, which gives "id", "orders_seq"
    // and 5.
    id->AutoNumberTriggerOn = true;
    id->AutoNumberTriggerID = trigger->ID;
    id->SequenceID = sequence->ID;
    EXPECT_EQ(filler.FillTriggerTemplate(trigger, templ),
              QStringLiteral("SET NEW.\"id\" = nextval('\"orders_seq\"') + 5;"));
}

TEST_F(TemplateFillerTable, RealRelationshipGivesItsRulesAndParentColumns)
{
    RegisterDictionaryObjectClasses();
    auto* customers = addTable(QStringLiteral("customers"));
    TBRNAttribute* cid = addColumn(customers, QStringLiteral("cid"), QStringLiteral("INTEGER"));
    cid->SetPrimaryKey(true);
    TBRNAttribute* customer = addColumn(orders, QStringLiteral("customer"), QStringLiteral("INTEGER"));
    // The real class this time, so the rules are numbers that the relationship itself has to turn
    // into names.
    auto* relationship = static_cast<TBRNRelationship*>(dd.AddNew(ClassOf<TBRNRelationship>()));
    relationship->SetParentObjectID(customers->ID);
    relationship->SetChildObjectID(orders->ID);
    relationship->AddPair(cid->ID, customer->ID);
    // In the result 3 reads SET NULL and 1 reads RESTRICT; the PostgreSQL test below uses 2 for
    // CASCADE.
    relationship->DeleteRule = 3;
    relationship->UpdateRule = 1;
    // The test never creates a constraint: the one found here came with the relationship between
    // the two tables.
    QList<TBRNNamedObject*> foreignKeys = orders->GetForeignKeyConstraints().Items();
    // Stops the test when the list is not exactly one long, since the next statement takes element
    // 0.
    ASSERT_EQ(foreignKeys.size(), 1);
    EXPECT_EQ(filler.FillConstraintTemplate(static_cast<TBRNConstraint*>(foreignKeys[0]),
                                            QStringLiteral("(%constraintcolumns%) REFERENCES %parenttablename% "
                                                           "(%parentcolumns%){ %deleterule%}{ %updaterule%}")),
              QStringLiteral("(\"customer\") REFERENCES \"customers\" (\"cid\") ON DELETE SET NULL ON UPDATE RESTRICT"));
}

TEST_F(TemplateFillerTable, DomainsAndTheirSqlServerStatements)
{
    RegisterDictionaryObjectClasses();
    auto* domain = static_cast<TBRNDomain*>(dd.AddNew(ClassOf<TBRNDomain>()));
    // The apostrophe shows which forms stand inside a literal: it is doubled there and unchanged
    // elsewhere, even between delimiters.
    domain->SetName(QStringLiteral("d'amount"));
    domain->SchemaName = QStringLiteral("fin");
    domain->DataType->SetDataType(QStringLiteral("DECIMAL"));
    domain->DataType->SetLength(QStringLiteral("12"));
    domain->DataType->SetPrecision(2);
    domain->Collate = QStringLiteral("C");
    // Neither a check nor a default is set yet. Their groups go, and the SQL Server placeholders
    // for rules and defaults are empty, which leaves just the four bars of the second row.
    const struct {
        const char* templ;
        const char* expected;
    } bare[] = {
        {"CREATE DOMAIN %domainname% AS %datatype%{ DEFAULT %defaultvalue%}{ CHECK (%checkconstraint%)}{ COLLATE %collate%}",
         "CREATE DOMAIN \"fin\".\"d'amount\" AS DECIMAL(12,2) COLLATE C"},
        {"%mssqlrule%|%mssqldroprule%|%mssqldefault%|%mssqlbindrule%|%mssqlunbindefault%", "||||"},
        {"%mssqladdtype%", "EXEC sp_addtype d'amount, 'DECIMAL(12,2)','NULL'"},
        {"%length%|%precision%|%domainname_nonfixed%|%nonquotedsimpledomainname%", "12|2|d'amount|d'amount"},
    };
    for (const auto& c : bare)
        EXPECT_EQ(filler.FillDomainTemplate(domain, QString::fromLatin1(c.templ)), QString::fromLatin1(c.expected))
            << c.templ;

    // Written in two letter cases on purpose. The plain check keeps both as typed, while the SQL
    // Server rule replaces each with @value. The braces around 9 must survive in both.
    domain->SetCheck(QStringLiteral("VALUE > 0 AND value < {9}"));
    domain->SetDefault(QStringLiteral("0"));
    const struct {
        const char* templ;
        const char* expected;
    } full[] = {
        {"CREATE DOMAIN %domainname% AS %datatype%{ DEFAULT %defaultvalue%}{ CHECK (%checkconstraint%)}",
         "CREATE DOMAIN \"fin\".\"d'amount\" AS DECIMAL(12,2) DEFAULT 0 CHECK (VALUE > 0 AND value < {9})"},
        {"%mssqlrule%", "CREATE RULE d'amount_RULE AS @value > 0 AND @value < {9}"},
        {"%mssqldroprule%|%mssqldefault%|%mssqldropdefault%",
         "DROP RULE d'amount_RULE|CREATE DEFAULT d'amount_DFT AS 0|DROP DEFAULT d'amount_DFT"},
        // Names the filler puts inside literals have their quotes doubled; a
        // quote in a name is part of it in every form.
        {"%mssqlbindrule%", "EXEC sp_bindrule 'd''amount_RULE', 'fin.d''amount'"},
        {"%mssqlbindefault%", "EXEC sp_bindefault 'd''amount_DFT', 'fin.d''amount'"},
        {"%mssqlunbindrule%|%mssqlunbindefault%|%mssqldroptype%",
         "EXEC sp_unbindrule fin.d'amount|EXEC sp_unbindefault fin.d'amount|EXEC sp_droptype d'amount"},
        // And so do the names a template writes inside a literal.
        {"EXEC sp_rename '%nonquotedqualifieddomainname%', '%domainname_nonfixed%'",
         "EXEC sp_rename 'fin.d''amount', 'd''amount'"},
    };
    for (const auto& c : full)
        EXPECT_EQ(filler.FillDomainTemplate(domain, QString::fromLatin1(c.templ)), QString::fromLatin1(c.expected))
            << c.templ;

    // The check's name, delimited: "" while it has none; to drop it, the
    // name the server gave it.
    const QString named = QStringLiteral("{ CONSTRAINT %checkconstraintname%}|%dropcheckconstraintname%");
    EXPECT_EQ(filler.FillDomainTemplate(domain, named), QStringLiteral("|\"d'amount_check\""));
    // The name is a template, so %% gives one percent sign. The double quote is then doubled for
    // the delimiters, and both placeholders give "ck""%x".
    domain->CheckConstraint->SetNameTemplate(QStringLiteral("ck\"%%x"));
    EXPECT_EQ(filler.FillDomainTemplate(domain, named), QStringLiteral(" CONSTRAINT \"ck\"\"%x\"|\"ck\"\"%x\""));
    domain->CheckConstraint->SetNameTemplate(QString());

    domain->Comment = QStringLiteral("money");
    EXPECT_EQ(filler.FillDomainTemplate(domain, QStringLiteral("COMMENT ON DOMAIN %domainname% IS %domaincomment%")),
              QStringLiteral("COMMENT ON DOMAIN \"fin\".\"d'amount\" IS 'money'"));
    EXPECT_EQ(domain->CommentState, csCommentGenerated);

    // A column of the domain names it through the domain forms.
    note->SetDomainID(domain->ID);
    EXPECT_EQ(filler.FillColumnTemplate(note, QStringLiteral("%nonquotedqualifieddomainname%|%quotedsimpledomainname%")),
              QStringLiteral("fin.d'amount|\"d'amount\""));
    // This column has no domain, so the name is empty and its group goes.
    EXPECT_EQ(filler.FillColumnTemplate(qty, QStringLiteral("x{ %domainname%}")), QStringLiteral("x"));
}

TEST(TemplateFillerShippedTarget, PostgreSqlCreateTableIndexAndForeignKey)
{
    SetAppFolder(testsupport::sourceDir());
    RegisterTableModelClasses();
    RegisterDictionaryObjectClasses();
    TBRNDataDictionary dd;
    dd.SetDBID(QStringLiteral("postgresql15"));
    // No template is assigned in this test: the statements come from the settings as SetDBID
    // leaves them, so a change to those templates shows up here.
    TBRNDatabaseSettings& s = *dd.DatabaseSettings;
    TBRNTemplateFiller filler;
    filler.DatabaseSettings = &s;

    auto* customers = static_cast<TBRNEntity*>(dd.AddNew(ClassOf<TBRNEntity>()));
    customers->SetName(QStringLiteral("customers"));
    TBRNAttribute* cid = customers->AddAttribute();
    cid->SetName(QStringLiteral("cid"));
    cid->SetPropertyValue(QStringLiteral("DataType"), QStringLiteral("integer"));
    cid->SetPrimaryKey(true);
    cid->SetNotNull(true);
    customers->PrimaryKey->SetNameTemplate(QStringLiteral("pk_customers"));
    TBRNAttribute* name = customers->AddAttribute();
    name->SetName(QStringLiteral("name"));
    name->SetPropertyValue(QStringLiteral("DataType"), QStringLiteral("text"));
    // Given without outer quotes; the fill adds them and doubles the apostrophe, which gives
    // 'it''s'.
    name->SetDefaultValue(QStringLiteral("it's"));

    EXPECT_EQ(filler.FillTableTemplate(customers, s.SQLCreateTable),
              QStringLiteral("CREATE TABLE \"customers\"\r\n(\r\n  \"cid\" INTEGER NOT NULL,\r\n"
                             "  \"name\" TEXT DEFAULT 'it''s',\r\n  CONSTRAINT \"pk_customers\" PRIMARY KEY (\"cid\")\r\n);"));

    TBRNIndex* index = customers->AddIndex();
    index->SetNameTemplate(QStringLiteral("ix_name"));
    index->AddColumn(name)->SortOption = QStringLiteral("DESC");
    EXPECT_EQ(filler.FillIndexTemplate(index, s.SQLCreateIndex),
              QStringLiteral("CREATE INDEX \"ix_name\" ON \"customers\" (\"name\" DESC);"));

    auto* orders = static_cast<TBRNEntity*>(dd.AddNew(ClassOf<TBRNEntity>()));
    orders->SetName(QStringLiteral("orders"));
    TBRNAttribute* customer = orders->AddAttribute();
    customer->SetName(QStringLiteral("customer"));
    customer->SetPropertyValue(QStringLiteral("DataType"), QStringLiteral("integer"));
    auto* relationship = static_cast<TBRNRelationship*>(dd.AddNew(ClassOf<TBRNRelationship>()));
    relationship->SetParentObjectID(customers->ID);
    relationship->SetChildObjectID(orders->ID);
    relationship->AddPair(cid->ID, customer->ID);
    relationship->DeleteRule = 2;
    // value(0) gives null for an empty list, where indexing would not be allowed. The assertion
    // after it stops the test before the pointer is used.
    auto* fk = static_cast<TBRNConstraint*>(orders->GetForeignKeyConstraints().Items().value(0));
    ASSERT_NE(fk, nullptr);
    fk->SetNameTemplate(QStringLiteral("fk_orders_customers"));
    // The statement names the child, orders, as the table to alter and takes the referenced table
    // and column from the relationship. The template brings its own terminator.
    EXPECT_EQ(filler.FillConstraintTemplateOnce(fk, s.SQLAddFKConstraint),
              QStringLiteral("ALTER TABLE \"orders\" ADD CONSTRAINT \"fk_orders_customers\" FOREIGN KEY (\"customer\") "
                             "REFERENCES \"customers\" (\"cid\") ON DELETE CASCADE;"));
    // There is no fixture here, so the test itself clears the folder it set.
    SetAppFolder(QString());
}

// Names and texts that once changed the statement: each goes in once,
// quoted by the target's rules, and nothing in it is read as template text.
TEST(TemplateFillerShippedTarget, HostileNamesAndValuesGoInExactlyOnce)
{
    SetAppFolder(testsupport::sourceDir());
    RegisterTableModelClasses();
    TBRNDataDictionary dd;
    dd.SetDBID(QStringLiteral("postgresql15"));
    TBRNDatabaseSettings& s = *dd.DatabaseSettings;
    TBRNTemplateFiller filler;
    filler.DatabaseSettings = &s;

    auto* table = static_cast<TBRNEntity*>(dd.AddNew(ClassOf<TBRNEntity>()));
    // Holds the end of a block comment, an apostrophe and a dot. Between delimiters all three are
    // ordinary characters, and the dot must not split the name into schema and table.
    table->SetName(QStringLiteral("t */ it's.x"));
    table->SchemaName = QStringLiteral("s\"q");
    // Looks like template text throughout: two placeholders, a group and a line break code. All of
    // it has to reach the comment literal letter for letter, which shows that inserted values are
    // not scanned again.
    table->Comment = QStringLiteral("%terminator% %tablename% {a} #13#10 */");
    TBRNAttribute* key = table->AddAttribute();
    // The first double quote would end the name and let the rest run as a statement of its own.
    // Doubled, it stays part of one long column name, both in the column list and in the key
    // clause.
    key->SetName(QStringLiteral("id\") ); CREATE TABLE x(i bool CHECK (\"i"));
    key->SetPropertyValue(QStringLiteral("DataType"), QStringLiteral("integer"));
    key->SetPrimaryKey(true);
    key->SetNotNull(true);
    // A name template: the key is named after the table.
    table->PrimaryKey->SetNameTemplate(QStringLiteral("%tablename%"));
    TBRNAttribute* braces = table->AddAttribute();
    // The name equals a placeholder, but a column name is a value and not a template: it is
    // written as "%tablename%". The key's name above is a template, and the same text there gives
    // the table's name.
    braces->SetName(QStringLiteral("%tablename%"));
    braces->SetPropertyValue(QStringLiteral("DataType"), QStringLiteral("text"));
    // Already a quoted literal, so it is taken as it is: no second pair of quotes is added, and
    // the braces are not read as an empty group.
    braces->SetDefaultValue(QStringLiteral("'{}'"));
    TBRNAttribute* quoted = table->AddAttribute();
    quoted->SetName(QStringLiteral("\"ends"));
    quoted->SetPropertyValue(QStringLiteral("DataType"), QStringLiteral("text"));
    quoted->SetDefaultValue(QStringLiteral("'a''b;c'"));
    // The column's name needs delimiters, so VALUE becomes """ends" here, where the plain name qty
    // in the fixture's check was written bare.
    quoted->SetCheckExpression(QStringLiteral("VALUE <> ''"));

    EXPECT_EQ(filler.FillTableTemplate(table, s.SQLCreateTable),
              QStringLiteral("CREATE TABLE \"s\"\"q\".\"t */ it's.x\"\r\n(\r\n"
                             "  \"id\"\") ); CREATE TABLE x(i bool CHECK (\"\"i\" INTEGER NOT NULL,\r\n"
                             "  \"%tablename%\" TEXT DEFAULT '{}',\r\n"
                             "  \"\"\"ends\" TEXT DEFAULT 'a''b;c'\r\n  CHECK (\"\"\"ends\" <> ''),\r\n"
                             "  CONSTRAINT \"t */ it's.x\" PRIMARY KEY (\"id\"\") ); CREATE TABLE x(i bool CHECK "
                             "(\"\"i\")\r\n);"));
    EXPECT_EQ(filler.FillTableTemplate(table, s.SQLAddTableComment),
              QStringLiteral("COMMENT ON TABLE \"s\"\"q\".\"t */ it's.x\" IS '%terminator% %tablename% {a} #13#10 */';"));
    SetAppFolder(QString());
}

} // namespace
