/*
 * Checks the conversion of a whole model to another database target and the steps that ready it
 * for that target. The usual path builds a model in dd, copies it with CopyFrom, calls SetDBID on
 * the copy and then ConvertFromDBMS, AdaptToTargetDBMS or Prepare, and compares the result with
 * the source or with fixed values. SetDBID comes first because ConvertFromDBMS is told only the
 * old target and takes the new one from the model. Object kind classes, the application folder and
 * the packages directory are shared outside the fixture, so tests put them back or empty them when
 * they end.
 */
#include "foundation/FileUtils.h"
#include "foundation/zSettingsList.h"
#include "model/BRNDatabaseSettings.h"
#include "model/DataDictionaryHelpers.h"
#include "model/DiagramObjectClasses.h"
#include "model/DictionaryObjectClasses.h"
#include "model/ModelConversion.h"
#include "model/SLDatatypes.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zDomain.h"
#include "model/zConstraint.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zPackages.h"
#include "model/zRelationship.h"
#include "model/zSequence.h"
#include "model/zTextArea.h"
#include "model/zTrigger.h"
#include "model/zView.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSet>

#include <array>
#include <functional>

class ConversionTargets : public ::testing::Test {
protected:
    // The classes registered before the test, indexed by object kind, so that TearDown can give
    // other tests in the process the registrations they had.
    std::array<TBRNNamedObjectClass, ObjectKindCount> saved{};
    TBRNDataDictionary dd;
    // Collected as level, space and text, so one string comparison checks both, as in "2 Unknown
    // package ...".
    QStringList messages;

    void SetUp() override
    {
        // Must run before the three registrations below, which would otherwise be what gets saved.
        for (int kind = 0; kind < ObjectKindCount; ++kind)
            saved[size_t(kind)] = GetObjectKindClass(kind);
        RegisterTableModelClasses();
        RegisterDictionaryObjectClasses();
        RegisterDiagramObjectClasses();
        // Has to precede SetDBID, which looks for the target's definition files under this folder.
        SetAppFolder(testsupport::sourceDir());
        dd.SetDBID("dbindependent");
        dd.OnMessage = [this](TBRNPersistent*, int level, TBRNNamedObject*, const QString& message) {
            messages << QString::number(level) + " " + message;
        };
    }
    void TearDown() override
    {
        SetAppFolder(QString());
        for (int kind = 0; kind < ObjectKindCount; ++kind)
            RegisterObjectKindClass(kind, saved[size_t(kind)]);
    }

    TBRNEntity* AddTable(TBRNDataDictionary& model, const QString& name)
    {
        auto* table = static_cast<TBRNEntity*>(model.AddNew(ClassOf<TBRNEntity>()));
        table->SetName(name);
        return table;
    }
    static TBRNAttribute* AddColumn(TBRNEntity* table, const QString& name, const QString& type,
                                    const QString& length = QString(), bool key = false)
    {
        TBRNAttribute* column = table->AddAttribute(true);
        column->SetName(name);
        column->DataType->SetDataType(type);
        // The order matters: the definition's defaults follow the type and come before an explicit
        // length, which would otherwise be overwritten. With an empty length the default stays.
        column->DataType->ApplyDefinitionDefaults();
        if (!length.isEmpty())
            column->DataType->SetLength(length);
        if (key)
            column->SetPrimaryKey(true);
        return column;
    }

    // A model using most of what a target can differ in.
    void BuildModel()
    {
        // The domain carries its own type, default and collation, so tests can see that domains
        // are converted as columns are.
        auto* domain = static_cast<TBRNDomain*>(dd.AddNew(ClassOf<TBRNDomain>()));
        domain->SetName("Money");
        domain->DataType->SetDataType("MONEY");
        domain->SetDefault("0");
        domain->Collate = "C";

        TBRNEntity* customer = AddTable(dd, "Customer");
        customer->SchemaName = "sales";
        // This text and the index options below are marker values: tests look at whether a
        // conversion keeps or empties them.
        customer->TableOptions = "WITH OIDS";
        AddColumn(customer, "Id", "AUTONUMBER", QString(), true);
        // The long length matters: at Oracle this column is expected to turn into a CLOB instead
        // of a character type with a length.
        TBRNAttribute* name = AddColumn(customer, "Name", "VARCHAR", "5000");
        name->Collation = "de_DE";
        name->DataType->SetCharacterSet("UTF8");
        TBRNAttribute* created = AddColumn(customer, "Created", "TIMESTAMP");
        created->SetDefaultValue("CURRENT_TIMESTAMP");
        // The link to the domain is by ID, so it holds in a copy as long as the IDs do.
        AddColumn(customer, "Balance", "MONEY")->SetDomainID(domain->ID);
        AddColumn(customer, "Kind", "ENUM");
        TBRNIndex* index = customer->AddIndex();
        index->AddColumn(name);
        // An index entry without a column, just an expression. It makes two entries in the index,
        // of which one is left after conversion to Oracle.
        index->AddColumn(nullptr, "upper(Name)");
        index->IndexOptions = "TABLESPACE x";

        TBRNEntity* order = AddTable(dd, "Order");
        AddColumn(order, "OrderId", "BIGINT", QString(), true);
        AddColumn(order, "Total", "DECIMAL", "12");
        auto* rel = static_cast<TBRNRelationship*>(dd.AddNew(ClassOf<TBRNRelationship>()));
        rel->SetConnectionEnds(customer->ID, order->ID);
        rel->RelType = rtNonIdentifying;
        // Needs both ends and the type set first; it then adds a foreign key for Customer's Id to
        // Order.
        rel->MigrateParentKey();

        dd.AddNew(ClassOf<TBRNSequence>())->SetName("Seq");
        auto* view = static_cast<TBRNView*>(dd.AddNew(ClassOf<TBRNView>()));
        view->Code = "select * from sales.Customer";
        // A diagram object without columns or types, there so that the ID comparison also covers
        // objects a conversion has little to do with.
        dd.AddNew(ClassOf<TBRNTextArea>());
    }

    // A set ignores order, so comparing two of them shows lost, added or renumbered objects but
    // not a change of sequence.
    static QSet<QString> AllIDs(const TBRNDataDictionary& model)
    {
        QList<TBRNNamedObject*> all;
        model.GetAllObjects(all);
        QSet<QString> ids;
        // Keeps the range loop on the const iterators, so the Qt list is not detached and copied.
        for (const TBRNNamedObject* object : std::as_const(all))
            ids.insert(object->ID);
        return ids;
    }
    static QList<TBRNAttribute*> Columns(const TBRNDataDictionary& model)
    {
        QList<TBRNNamedObject*> all;
        model.GetAllAttributes(all);
        QList<TBRNAttribute*> result;
        for (TBRNNamedObject* object : std::as_const(all))
            result << static_cast<TBRNAttribute*>(object);
        return result;
    }
};

TEST_F(ConversionTargets, EveryShippedTargetAndBackKeepsEveryObject)
{
    BuildModel();
    const QSet<QString> ids = AllIDs(dd);
    for (const char* target : {"sqlite", "postgresql15", "mysql8", "firebird3", "oracle12", "sql"}) {
        // Each target starts from a fresh copy, so what one conversion drops cannot hide a fault
        // in the next.
        TBRNDataDictionary copy;
        copy.CopyFrom(dd);
        copy.SetDBID(target);
        ConvertFromDBMS(copy, "dbindependent");
        EXPECT_EQ(AllIDs(copy), ids) << target;
        // An index below zero means the name is missing from the list, so this proves that no
        // column kept a type unknown to the new target.
        for (const TBRNAttribute* column : Columns(copy))
            EXPECT_GE(copy.DataTypes->IndexOfListName(column->DataType->ListName), 0)
                << target << " " << column->GetName().toStdString() << " " << column->DataType->ListName.toStdString();

        // The way back starts from the converted copy, not from the original, so the types now
        // come from the target's own list.
        copy.SetDBID("dbindependent");
        ConvertFromDBMS(copy, target);
        EXPECT_EQ(AllIDs(copy), ids) << target;
        for (const TBRNAttribute* column : Columns(copy))
            EXPECT_GE(copy.DataTypes->IndexOfListName(column->DataType->ListName), 0)
                << target << " back " << column->DataType->ListName.toStdString();
    }
}

TEST_F(ConversionTargets, RulesDefaultsAndFeaturesOfTheNewTarget)
{
    BuildModel();
    TBRNDataDictionary copy;
    copy.CopyFrom(dd);
    copy.SetDBID("oracle12");
    ConvertFromDBMS(copy, "dbindependent");
    auto* customer = static_cast<TBRNEntity*>(copy.FindByName("Customer"));
    ASSERT_NE(customer, nullptr);
    // Each value follows from BuildModel: VARCHAR 5000 becomes CLOB, ENUM becomes VARCHAR2 with
    // length 255, and the domain's MONEY becomes NUMBER with length 19 and precision 4.
    EXPECT_EQ(customer->FindAttributeByName("Name")->DataType->ListName, "CLOB");
    EXPECT_EQ(customer->FindAttributeByName("Created")->GetDefaultValue(), "SYSTIMESTAMP");
    EXPECT_EQ(customer->FindAttributeByName("Kind")->DataType->ListName, "VARCHAR2");
    EXPECT_EQ(customer->FindAttributeByName("Kind")->DataType->Length, "255");
    auto* domain = static_cast<TBRNDomain*>(copy.FindByName("Money"));
    EXPECT_EQ(domain->DataType->ListName, "NUMBER");
    EXPECT_EQ(domain->DataType->Length, "19");
    EXPECT_EQ(domain->DataType->Precision, 4);
    // Oracle has no column collations: from database-independent they go, character sets stay.
    EXPECT_EQ(customer->FindAttributeByName("Name")->Collation, "");
    EXPECT_EQ(customer->FindAttributeByName("Name")->DataType->CharacterSet(), "UTF8");
    EXPECT_EQ(domain->Collate, "");
    // Coming from the database-independent target, schema and table options are kept, since they
    // were not written for some other database.
    EXPECT_EQ(customer->SchemaName, "sales");
    EXPECT_EQ(customer->TableOptions, "WITH OIDS");
    EXPECT_EQ(customer->GetIndex(0)->ColumnCount(), 1);

    // PostgreSQL keeps collations from database-independent; MySQL drops schemas.
    TBRNDataDictionary pg;
    pg.CopyFrom(dd);
    pg.SetDBID("postgresql15");
    ConvertFromDBMS(pg, "dbindependent");
    auto* pgCustomer = static_cast<TBRNEntity*>(pg.FindByName("Customer"));
    EXPECT_EQ(pgCustomer->FindAttributeByName("Name")->Collation, "de_DE");
    EXPECT_EQ(pgCustomer->SchemaName, "sales");

    // From another driver's target everything target-specific goes.
    pg.SetDBID("mysql8");
    ConvertFromDBMS(pg, "postgresql15");
    auto* myCustomer = static_cast<TBRNEntity*>(pg.FindByName("Customer"));
    EXPECT_EQ(myCustomer->FindAttributeByName("Name")->Collation, "");
    EXPECT_EQ(myCustomer->FindAttributeByName("Name")->DataType->CharacterSet(), "");
    EXPECT_EQ(myCustomer->SchemaName, "");
    EXPECT_EQ(myCustomer->TableOptions, "");
    EXPECT_EQ(myCustomer->GetIndex(0)->IndexOptions, "");
}

TEST_F(ConversionTargets, SameDriverConvertsTypesOnlyAndOptionsFollowTheTarget)
{
    BuildModel();
    TBRNDataDictionary lite;
    lite.CopyFrom(dd);
    lite.SetDBID("sqlite");
    ConvertFromDBMS(lite, "dbindependent");
    auto* customer = static_cast<TBRNEntity*>(lite.FindByName("Customer"));
    // Set after the first conversion, so that the second one alone decides whether they survive.
    customer->SchemaName = "kept";
    customer->TableOptions = "kept";
    // The first conversion left one index entry, so this makes two. An expression that outlives
    // the next step shows that index entries are not filtered between targets of one driver.
    customer->GetIndex(0)->AddColumn(nullptr, "lower(x)");
    lite.SetDBID("evalrepository");
    ConvertFromDBMS(lite, "sqlite");
    // The pointer taken before the conversion is still used here: objects are converted in place,
    // not replaced.
    EXPECT_EQ(customer->SchemaName, "kept");
    EXPECT_EQ(customer->TableOptions, "kept");
    EXPECT_EQ(customer->GetIndex(0)->ColumnCount(), 2);

    // Table options without index options, from database-independent and from elsewhere.
    for (const bool fromIndependent : {true, false}) {
        TBRNDataDictionary copy;
        copy.CopyFrom(dd);
        copy.SetDBID("postgresql15");
        copy.DatabaseSettings->enableindexoptions = false;
        // The model is the same in both rounds; only the stated source differs. ConvertFromDBMS
        // takes the caller's word for where a model comes from.
        ConvertFromDBMS(copy, fromIndependent ? "dbindependent" : "oracle12");
        auto* table = static_cast<TBRNEntity*>(copy.FindByName("Customer"));
        // Table options depend on the source: kept from database-independent, emptied from Oracle.
        // Index options are empty both times, because the target has them switched off.
        EXPECT_EQ(table->TableOptions, fromIndependent ? "WITH OIDS" : "") << fromIndependent;
        EXPECT_EQ(table->GetIndex(0)->IndexOptions, "") << fromIndependent;
    }
}

TEST_F(ConversionTargets, AdaptAndPrepareOnRealObjects)
{
    BuildModel();
    TBRNDataDictionary copy;
    copy.CopyFrom(dd);
    copy.SetDBID("mysql8");
    ConvertFromDBMS(copy, "dbindependent");
    // Attached after the conversion and followed by a clear, so the list holds just what
    // AdaptToTargetDBMS reports.
    copy.OnMessage = dd.OnMessage;
    messages.clear();
    AdaptToTargetDBMS(copy);
    EXPECT_EQ(copy.FindByName("Seq"), nullptr);
    EXPECT_TRUE(messages.contains("3 Target DBMS does not support sequences/generators. Sequence/generator will be removed."));

    // Prepare with a key index option and constraint options on a copy.
    auto* customer = static_cast<TBRNEntity*>(copy.FindByName("Customer"));
    // Gives DONOTUSEINDEXESONPK something to remove. The count is taken afterwards, so exactly one
    // index less is expected in the prepared model.
    customer->AddPrimaryKeyIndex();
    customer->FindAttributeByName("Name")->SetCheckExpression("Name <> ''");
    const int indexes = customer->Indexes.Count();
    // Prepare changes the model it is given. Running it on a second copy lets the checks below
    // compare before and after through customer and preparedCustomer.
    TBRNDataDictionary prepared;
    prepared.CopyFrom(copy);
    TBRNSettingsList options;
    options.SetValue("DONOTUSEINDEXESONPK", "1");
    options.SetValue("DONOTUSECHECKCONSTRAINTS", "1");
    options.SetValue("CONVERTDOMAINS", "1");
    options.SetValue("USEEXPLICITNULLABILITY", "1");
    options.SetValue("DONOTUSEDEFAULTS", "1");
    Prepare(prepared, &options);
    auto* preparedCustomer = static_cast<TBRNEntity*>(prepared.FindByName("Customer"));
    EXPECT_EQ(preparedCustomer->Indexes.Count(), indexes - 1);
    EXPECT_EQ(customer->Indexes.Count(), indexes);
    EXPECT_EQ(preparedCustomer->FindAttributeByName("Name")->GetCheckExpression(), "");
    EXPECT_EQ(customer->FindAttributeByName("Name")->GetCheckExpression(), "Name <> ''");
    // Name is nullable, and with explicit nullability that is spelled out instead of being left
    // blank.
    EXPECT_EQ(preparedCustomer->FindAttributeByName("Name")->NullText, "NULL");
    // Converting domains cuts the column's link and removes the domain itself, while the
    // unprepared copy still has Money.
    EXPECT_EQ(preparedCustomer->FindAttributeByName("Balance")->DomainID, "");
    EXPECT_EQ(prepared.FindByName("Money"), nullptr);
    EXPECT_NE(copy.FindByName("Money"), nullptr);
    EXPECT_EQ(preparedCustomer->FindAttributeByName("Created")->GetDefaultValue(), "");
    // The prepared index has the finished name as its template, so later renaming of tables or
    // columns cannot alter it.
    EXPECT_EQ(preparedCustomer->GetIndex(0)->NameTemplate, customer->GetIndex(0)->GetName());
}

TEST_F(ConversionTargets, AdaptKeepsTheTargetsOwnAutonumberTypes)
{
    TBRNEntity* table = AddTable(dd, "T");
    // Two different autonumber types of the same target: adapting must not reduce them to a single
    // one.
    TBRNAttribute* small = AddColumn(table, "Small", "SMALLAUTONUMBER", QString(), true);
    TBRNAttribute* plain = AddColumn(table, "Plain", "AUTONUMBER");
    AdaptToTargetDBMS(dd);
    EXPECT_EQ(small->DataType->ListName, "SMALLAUTONUMBER");
    EXPECT_EQ(plain->DataType->ListName, "AUTONUMBER");

    // From another target the autonumber type becomes the target's.
    TBRNDataDictionary lite;
    lite.CopyFrom(dd);
    lite.SetDBID("sqlite");
    ConvertFromDBMS(lite, "dbindependent");
    for (const TBRNAttribute* column : Columns(lite))
        EXPECT_GE(lite.DataTypes->IndexOfListName(column->DataType->ListName), 0);
}

TEST_F(ConversionTargets, ConvertingMakesEveryAutonumberTypeTheTargetsOwn)
{
    // A second target copied from PostgreSQL holds the same autonumber types:
    // a conversion still gives every one the target's autonumber type.
    testsupport::TempDir dir;
    // QFile::copy creates no folders, so the target folder has to exist first.
    QDir().mkpath(dir.file("definitions"));
    const QString from = testsupport::sourceDir() + "/definitions/";
    for (const char* ext : {".def", ".typ"}) {
        ASSERT_TRUE(QFile::copy(from + "postgresql15" + ext, dir.file("definitions/postgresql15") + ext));
        // The same definitions under a second name give a target whose type list matches
        // PostgreSQL's. SMALLSERIAL is thus known to both, and a lookup by name alone would leave
        // it unchanged.
        ASSERT_TRUE(QFile::copy(from + "postgresql15" + ext, dir.file("definitions/pgtwin") + ext));
    }
    // Must be switched before SetDBID looks for the definitions; TearDown empties the setting
    // again.
    SetAppFolder(dir.path());
    TBRNDataDictionary pg;
    pg.SetDBID("postgresql15");
    TBRNEntity* table = AddTable(pg, "T");
    TBRNAttribute* small = AddColumn(table, "Small", "SMALLSERIAL", QString(), true);
    TBRNAttribute* plain = AddColumn(table, "Plain", "INTEGER");
    AdaptToTargetDBMS(pg);
    EXPECT_EQ(small->DataType->ListName, "SMALLSERIAL") << "adapting keeps the target's own types";

    pg.SetDBID("pgtwin");
    ConvertFromDBMS(pg, "postgresql15");
    // SMALLSERIAL becomes the target's autonumber type, BIGSERIAL, though the target knows both.
    // The ordinary INTEGER column is left alone.
    EXPECT_EQ(small->DataType->ListName, pg.DataTypes->GetAutoNumberTypeName());
    EXPECT_EQ(small->DataType->ListName, "BIGSERIAL");
    EXPECT_EQ(plain->DataType->ListName, "INTEGER");
}

TEST_F(ConversionTargets, PrepareFreezesGeneratedNamesBeforePrefixAndCase)
{
    TBRNEntity* parent = AddTable(dd, "Parent");
    AddColumn(parent, "Id", "INTEGER", QString(), true);
    TBRNEntity* child = AddTable(dd, "Child");
    auto* rel = static_cast<TBRNRelationship*>(dd.AddNew(ClassOf<TBRNRelationship>()));
    rel->SetConnectionEnds(parent->ID, child->ID);
    rel->SetNameTemplate("%parent%_%child%");
    rel->MigrateParentKey();
    TBRNIndex* index = child->AddIndex();
    index->SetNameTemplate("IX_%table%");
    // Taken before the copy is prepared, as the names that the templates give with the tables'
    // original names.
    const QString relName = rel->GetName();
    const QString indexName = index->GetName();
    ASSERT_EQ(relName, "Parent_Child");

    TBRNDataDictionary copy;
    copy.CopyFrom(dd);
    TBRNSettingsList options;
    options.SetValue("GLOBALPREFIX", "x_");
    options.SetValue("CHANGETEXTFORMAT", "1");
    // A bit mask over object kinds: with this single bit set, tables get the prefix and
    // relationships do not.
    copy.DatabaseSettings->applyprefixto = 1u << okEntity;
    copy.DatabaseSettings->internaltextformat = 1;
    Prepare(copy, &options);
    // Looked up by ID because the name changes. Parent becomes x_Parent and then X_PARENT, so the
    // case change also covers the prefix.
    EXPECT_EQ(copy.FindByID(parent->ID)->GetName(), "X_PARENT");
    // Compared without regard to case, since the text format may change it. A name built again
    // from the renamed tables would contain the prefix twice and fail here.
    EXPECT_EQ(copy.FindByID(rel->ID)->GetName().toUpper(), relName.toUpper());
    auto* preparedChild = static_cast<TBRNEntity*>(copy.FindByID(child->ID));
    EXPECT_EQ(preparedChild->GetIndex(0)->GetName().toUpper(), indexName.toUpper());
    EXPECT_EQ(rel->GetName(), relName);
}

TEST_F(ConversionTargets, AdaptSynchronizesPackagesThroughTheConversionMessages)
{
    testsupport::TempDir folder;
    // The directory is empty, so a link to any package name must count as unknown. It is a global
    // setting and is reset at the end of the test.
    SetPackagesDirectory(folder.path());
    TBRNPackages store(&dd);
    store.SetDBID("dbindependent");
    TBRNEntity* table = AddTable(dd, "T");
    TBRNAttribute* linked = AddColumn(table, "Linked", "INTEGER");
    linked->PackageName = "Missing";
    linked->PackageItem = 0;
    QStringList storeMessages;
    // A listener of the store's own, to find out whether adapting reports through it or through
    // the model.
    store.OnMessage = [&](TBRNPersistent*, int, TBRNNamedObject*, const QString& m) { storeMessages << m; };
    messages.clear();
    AdaptToTargetDBMS(dd);
    // While adapting, the package messages go to the model's listener; the store's own receives
    // nothing and has to be in place again afterwards.
    EXPECT_TRUE(messages.contains("2 Unknown package \"Missing\" used by attribute \"T.Linked\""));
    EXPECT_TRUE(storeMessages.isEmpty());
    EXPECT_EQ(linked->PackageName, "");
    EXPECT_TRUE(static_cast<bool>(store.OnMessage));
    SetPackagesDirectory(QString());
}

TEST_F(ConversionTargets, PrepareAppliesEachTableOptionToTheCopyOnly)
{
    TBRNEntity* customer = AddTable(dd, "Customer");
    AddColumn(customer, "Id", "INTEGER", QString(), true);
    TBRNAttribute* name = AddColumn(customer, "Name", "VARCHAR", "40");
    name->DataType->SetCharacterSet("UTF8");
    TBRNAttribute* created = AddColumn(customer, "Created", "TIMESTAMP");
    created->SetDefaultValue("CURRENT_TIMESTAMP");
    // The template is what DONOTUSEDEFAULTCONNAMES should clear, while the default value itself
    // stays.
    created->DefaultCon()->SetNameTemplate("DEF_%table%_%column%");
    TBRNConstraint* unique = customer->AddTableConstraint(ctUnique, clTable);
    unique->GetAttributeIDs().AddAttribute(name);
    // A unique index on the column of the unique constraint, which makes it an alternate key index
    // and not one of the other indexes.
    TBRNIndex* alternate = customer->AddIndex();
    alternate->IndexType = "UNIQUE";
    alternate->AddColumn(name);
    customer->AddTrigger()->Code = "begin end";
    // Nothing but white space counts as no code, so Prepare drops this trigger even without
    // options.
    customer->AddTrigger()->Code = " \r\n ";

    TBRNEntity* order = AddTable(dd, "Orders");
    AddColumn(order, "OrderId", "INTEGER", QString(), true);
    TBRNAttribute* total = AddColumn(order, "Total", "DECIMAL", "12");
    auto* rel = static_cast<TBRNRelationship*>(dd.AddNew(ClassOf<TBRNRelationship>()));
    rel->SetConnectionEnds(customer->ID, order->ID);
    rel->RelType = rtNonIdentifying;
    rel->MigrateParentKey();
    // Orders ends up with three indexes of different kinds: primary key, foreign key and the plain
    // one on Total. The counts in the cases below start from these.
    ASSERT_NE(order->AddPrimaryKeyIndex(), nullptr);
    ASSERT_NE(order->AddForeignKeyIndex(rel->ForeignKeyConstraint.get()), nullptr);
    order->AddIndex()->AddColumn(total);
    // A text image of the finished model; comparing it after each case reveals any change that
    // leaks from a copy into the original.
    const QString before = dd.SaveToText();

    // Takes one of the GetAll...Indexes functions as a pointer and returns how many indexes it
    // finds in the table.
    auto indexCount = [](TBRNEntity* table, void (*query)(TBRNEntity*, TBRNIndexList&)) {
        TBRNIndexList found;
        query(table, found);
        return found.size();
    };
    // Pairs an option with a check on the prepared copies of both tables. An empty name stands for
    // the run without options.
    struct Case {
        const char* option;
        std::function<bool(TBRNEntity* customer, TBRNEntity* order)> holds;
    };
    const Case cases[] = {
        {"", [&](TBRNEntity* c, TBRNEntity* o) {
             // Without options only the trigger without code goes.
             return c->Triggers.Count() == 1 && c->TableConstraints.Count() == 1 && o->Indexes.Count() == 3
                 && indexCount(c, GetAllAlternateKeyIndexes) == 1 && indexCount(o, GetAllForeignKeyIndexes) == 1
                 && indexCount(o, GetAllPrimaryKeyIndexes) == 1
                 && c->FindAttributeByName("Name")->DataType->CharacterSet() == "UTF8"
                 && c->PrimaryKey->GetAttributeIDs().size() == 1
                 && !c->FindAttributeByName("Created")->DefaultCon()->NameTemplate.isEmpty();
         }},
        {"DONOTUSEINDEXESONFK", [&](TBRNEntity*, TBRNEntity* o) {
             // From three indexes to two: the foreign key index goes and the primary key index has
             // to stay.
             return indexCount(o, GetAllForeignKeyIndexes) == 0 && indexCount(o, GetAllPrimaryKeyIndexes) == 1
                 && o->Indexes.Count() == 2;
         }},
        {"DONOTUSEINDEXESONAK", [&](TBRNEntity* c, TBRNEntity* o) {
             return indexCount(c, GetAllAlternateKeyIndexes) == 0 && o->Indexes.Count() == 3;
         }},
        {"DONOTUSEOTHERINDEXES", [&](TBRNEntity* c, TBRNEntity* o) {
             // Only the index on Total goes from Orders. Customer keeps its index, since an
             // alternate key index is not among the others.
             return o->Indexes.Count() == 2 && indexCount(o, GetAllForeignKeyIndexes) == 1
                 && indexCount(o, GetAllPrimaryKeyIndexes) == 1 && c->Indexes.Count() == 1;
         }},
        {"DONOTUSECHARSETS", [](TBRNEntity* c, TBRNEntity*) {
             return c->FindAttributeByName("Name")->DataType->CharacterSet().isEmpty();
         }},
        {"DONOTUSETRIGGERS", [](TBRNEntity* c, TBRNEntity*) { return c->Triggers.Count() == 0; }},
        {"DONOTUSEALTERNATEKEYS", [](TBRNEntity* c, TBRNEntity*) { return c->TableConstraints.Count() == 0; }},
        {"DONOTUSEPRIMARYKEYS", [](TBRNEntity* c, TBRNEntity*) {
             // The primary key object remains and loses its columns, so code may still read
             // PrimaryKey afterwards.
             return c->PrimaryKey->GetAttributeIDs().isEmpty();
         }},
        {"DONOTUSEDEFAULTCONNAMES", [](TBRNEntity* c, TBRNEntity*) {
             const TBRNAttribute* column = c->FindAttributeByName("Created");
             return column->DefaultCon()->NameTemplate.isEmpty() && column->GetDefaultValue() == "CURRENT_TIMESTAMP";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        // A fresh copy for each case keeps the options apart, so a failed check points at one
        // option.
        TBRNDataDictionary copy;
        copy.CopyFrom(dd);
        TBRNSettingsList options;
        if (*c.option)
            options.SetValue(c.option, "1");
        Prepare(copy, &options);
        // The tables are fetched from the copy by ID; customer and order themselves belong to the
        // original.
        EXPECT_TRUE(c.holds(static_cast<TBRNEntity*>(copy.FindByID(customer->ID)),
                            static_cast<TBRNEntity*>(copy.FindByID(order->ID))));
        EXPECT_EQ(dd.SaveToText(), before);
    }
    // The original keeps its generated names as templates.
    EXPECT_EQ(created->DefaultCon()->NameTemplate, "DEF_%table%_%column%");
}

TEST_F(ConversionTargets, ModelHoldsThePackagesOfItsTarget)
{
    testsupport::TempDir folder;
    SetPackagesDirectory(folder.path());
    {
        // Writes a package to disk and goes out of scope before the model is created, so the model
        // can find Audit only by reading the file.
        TBRNPackages editor(nullptr);
        editor.SetDBID("dbindependent");
        ASSERT_TRUE(editor.ForceFolder());
        auto* package = new TBRNPackage(&editor);
        package->Name = "Audit";
        package->AddItem()->Name = "CreatedBy";
        editor.Packages.Add(package);
        package->SaveToFile();
    }
    TBRNDataDictionary model;
    model.OnMessage = dd.OnMessage;
    // The package file has to exist by now, because the store below is expected to hold this
    // target's packages.
    model.SetDBID("dbindependent");
    TBRNPackages* store = TBRNPackages::ForDataDictionary(&model);
    ASSERT_EQ(store, model.PackageStore.get());
    ASSERT_NE(store->FindPackage("Audit"), nullptr);

    TBRNEntity* table = AddTable(model, "T");
    // The name Old differs from the package item's. Adapting follows item 0 of Audit and renames
    // the column to CreatedBy.
    TBRNAttribute* linked = AddColumn(table, "Old", "INTEGER");
    linked->PackageName = "Audit";
    linked->PackageItem = 0;
    TBRNAttribute* lost = AddColumn(table, "Lost", "INTEGER");
    // This package does not exist, so adapting clears the link and reports it, while the valid
    // link beside it is kept.
    lost->PackageName = "Missing";
    lost->PackageItem = 0;
    messages.clear();
    AdaptToTargetDBMS(model);
    EXPECT_EQ(linked->PackageName, "Audit");
    EXPECT_EQ(linked->GetName(), "CreatedBy");
    EXPECT_EQ(lost->PackageName, "");
    EXPECT_TRUE(messages.contains("2 Unknown package \"Missing\" used by attribute \"T.Lost\""));

    // A store made for the model stands in while it lives; then the model's own is back.
    {
        TBRNPackages dialog(&model);
        EXPECT_EQ(TBRNPackages::ForDataDictionary(&model), &dialog);
    }
    EXPECT_EQ(TBRNPackages::ForDataDictionary(&model), store);
    // The same store object follows the model to the new target. The folder holds no packages for
    // SQLite, so Audit is gone from the list.
    model.SetDBID("sqlite");
    EXPECT_EQ(store->DBID, "sqlite");
    EXPECT_EQ(store->Packages.Count(), 0);
    SetPackagesDirectory(QString());
}
