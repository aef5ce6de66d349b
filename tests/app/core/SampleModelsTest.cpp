// The shipped sample model: built by the program's own model code, it reads
// back with every table, key, relationship, index and view, and the copy in
// the source tree is the model this code builds.
//
// To write the sample again (after a change of the builder or of the file
// format): TARVIK_WRITE_SAMPLES="<source>/sample models" test_app_core
//   --gtest_filter='SampleModels*'
#include "app/core/AppStartup.h"
#include "app/core/ModelCheck.h"
#include "app/core/SampleModels.h"
#include "dbms/ConnectionFactory.h"
#include "dbms/DBConnection.h"
#include "dbms/DBRestructure.h"
#include "diagram/core/DGSmallControls.h"
#include "diagram/core/zDiagram.h"
#include "foundation/FileUtils.h"
#include "model/ModelConversion.h"
#include "model/zAttribute.h"
#include "model/zDataType.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"
#include "model/zView.h"
#include "project/BRNProject.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFileInfo>

namespace {

// Names of the model's objects and their parts, one line each, sorted.
QStringList outline(TBRNProject& p)
{
    // Each line starts with the kind of object, and a primary key column carries a star, as in
    // "table category category_id*,name". Columns keep their model order, while relationships end
    // with the number of their type.
    QStringList lines;
    QList<TBRNNamedObject*> list;
    p.DataDictionary->GetEntities(list);
    for (TBRNNamedObject* o : list) {
        auto* e = static_cast<TBRNEntity*>(o);
        QStringList columns;
        for (int i = 0; i < e->AttributeCount(); ++i) {
            TBRNAttribute* a = e->GetAttribute(i);
            columns << a->Name + (a->IsPrimaryKey() ? QStringLiteral("*") : QString());
        }
        lines << QStringLiteral("table ") + e->Name + QLatin1Char(' ') + columns.join(QLatin1Char(','));
        for (int i = 0; i < e->Indexes.Count(); ++i)
            lines << QStringLiteral("index ") + e->GetIndex(i)->GetTemplatedName();
    }
    // The same list is used for each kind of object and must be emptied in between, or the tables
    // left in it would be cast to relationships.
    list.clear();
    p.DataDictionary->GetRelationships(list);
    for (TBRNNamedObject* o : list) {
        auto* r = static_cast<TBRNRelationship*>(o);
        lines << QStringLiteral("relationship ") + r->ParentEntity()->Name + QStringLiteral(" -> ") +
                     r->ChildEntity()->Name + QLatin1Char(' ') + QString::number(r->RelType);
    }
    list.clear();
    p.DataDictionary->GetViews(list);
    for (TBRNNamedObject* o : list)
        lines << QStringLiteral("view ") + o->Name;
    // Sorting makes outlines comparable between a model just built and one read from a file,
    // whatever order their objects are in.
    lines.sort();
    return lines;
}

class SampleModelsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both calls come before a test builds or opens a project; TearDown sets the folder back
        // to empty, since it is shared by the whole program.
        SetAppFolder(testsupport::sourceDir());
        RegisterProgramClasses();
    }
    void TearDown() override { SetAppFolder(QString()); }
    testsupport::TempDir dir;
};

TEST_F(SampleModelsTest, TheOnlineShopReadsBackWholeAndOnTheMainDiagram)
{
    const QString file = dir.file(QStringLiteral("online-shop.tvk"));
    WriteOnlineShopModel(file);
    // Writing the model also leaves a picture beside it, named by adding ".bmp" to the full file
    // name.
    EXPECT_TRUE(QFileInfo::exists(file + QStringLiteral(".bmp")));
    const QByteArray bytes = testsupport::readBytes(file);
    // The model stores its own name without a folder, and the temporary path must appear nowhere
    // in it, so the written sample does not depend on where it was made.
    EXPECT_TRUE(bytes.contains("<PROJECTFILENAME>online-shop.tvk</PROJECTFILENAME>"));
    EXPECT_FALSE(bytes.contains(dir.path().toUtf8()));

    TBRNProject p;
    p.OpenFile(file);
    EXPECT_EQ(p.DataDictionary->GetDBID(), QStringLiteral("postgresql15"));
    // The key stars agree with the relationship types: the type 0 relationship brings order_id
    // into the key of order_line, while the type 1 relationships add plain columns such as
    // product_id.
    EXPECT_EQ(outline(p), (QStringList{
                              QStringLiteral("index ix_customer_order_date"),
                              QStringLiteral("relationship category -> product 1"),
                              QStringLiteral("relationship customer -> customer_order 1"),
                              QStringLiteral("relationship customer_order -> order_line 0"),
                              QStringLiteral("relationship product -> order_line 1"),
                              QStringLiteral("table category category_id*,name"),
                              QStringLiteral("table customer customer_id*,name,email"),
                              QStringLiteral("table customer_order order_id*,order_date,status,customer_id"),
                              QStringLiteral("table order_line line_no*,quantity,order_id*,product_id"),
                              QStringLiteral("table product product_id*,name,price,category_id"),
                              QStringLiteral("view open_orders"),
                          }));
    // The tables' descriptions are their comments and come back.
    auto* product = static_cast<TBRNEntity*>(
        p.DataDictionary->FindByClassAndName(ClassOf<TBRNEntity>(), QStringLiteral("product")));
    ASSERT_NE(product, nullptr);
    EXPECT_EQ(product->GetDescription(), QStringLiteral("What the shop sells."));
    TBRNDiagram* main = p.Diagrams->GetMainDiagram();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(p.GetActiveDiagram(), main);
    EXPECT_EQ(main->VisibleAttr, 3);
    QList<TBRNNamedObject*> all;
    p.DataDictionary->GetEntities(all);
    // Adds to the tables already in the list, so the loop checks both kinds for a control on the
    // main diagram.
    p.DataDictionary->GetRelationships(all);
    for (TBRNNamedObject* o : all)
        EXPECT_NE(main->FindObjectByID(o->ID), nullptr) << o->Name.toStdString();
    // The view has no control of its own: a text area on the diagram shows it.
    all.clear();
    p.DataDictionary->GetTextAreas(all);
    ASSERT_EQ(all.size(), 1);
    // The lookup goes by ID and may find another kind of control; the cast then gives null and the
    // test stops before using it.
    auto* note = dynamic_cast<TDGTextAreaControl*>(main->FindObjectByID(all.first()->ID));
    ASSERT_NE(note, nullptr);
    // The start and the end are both checked, so a text cut off before the view's condition would
    // fail.
    EXPECT_TRUE(note->Text().startsWith(QStringLiteral("<B>View open_orders</B>"))) << note->Text().toStdString();
    EXPECT_TRUE(note->Text().endsWith(QStringLiteral("WHERE o.status = 'open'")));
    EXPECT_GT(note->Width, 200);
    EXPECT_GT(note->Height, 80);
}

// The sample passes the model check on its own target and converted to the
// others, and its price is one type the servers take (the scripts run on the
// live servers in the live tests).
TEST_F(SampleModelsTest, TheShippedSamplePassesTheModelCheckOnEveryTarget)
{
    for (const char* target : {"postgresql15", "sqlite", "mysql8", "firebird3"}) {
        SCOPED_TRACE(target);
        // A new project for each target, so every conversion starts from the shipped file and not
        // from the result of the one before.
        TBRNProject p;
        p.OpenFile(testsupport::sourceDir() + QStringLiteral("/sample models/online-shop.tvk"));
        TBRNDataDictionary& dd = *p.DataDictionary;
        if (dd.GetDBID() != QLatin1String(target)) {
            // The old target has to be read before SetDBID replaces it, because ConvertFromDBMS
            // needs to know what it converts from. For postgresql15, the sample's own target, the
            // whole step is skipped.
            const QString source = dd.GetDBID();
            dd.SetDBID(QLatin1String(target));
            ConvertFromDBMS(dd, source);
        }
        TModelChecker checker;
        QStringList errors;
        // Collects messages of level Error and above; lesser findings do not fail the test. The
        // handler must be set before CheckModel runs.
        checker.OnMessage = [&](TBRNDataDictionary*, int level, const QString& text, TBRNNamedObject*) {
            if (level >= TModelChecker::Error)
                errors << text;
        };
        EXPECT_TRUE(checker.CheckModel(&dd));
        // Comparing with an empty list instead of testing for emptiness makes a failure print the
        // messages.
        EXPECT_EQ(errors, QStringList());
        auto* product = static_cast<TBRNEntity*>(dd.FindByClassAndName(ClassOf<TBRNEntity>(), QStringLiteral("product")));
        ASSERT_NE(product, nullptr);
        // The price must come out as the same text on all four targets, whether the model was
        // converted or not.
        EXPECT_EQ(product->FindAttributeByName(QStringLiteral("price"))->DataType->GetPhysicalText(),
                  QStringLiteral("NUMERIC(10,2)"));
    }
}

// A column of the sample's old form ("10,2" as its length beside the
// precision 2) is one mistake the model check reports.
TEST_F(SampleModelsTest, ALengthHoldingThePrecisionIsOneFindingOfTheModelCheck)
{
    TBRNProject p;
    BuildOnlineShopModel(p);
    auto* product = static_cast<TBRNEntity*>(
        p.DataDictionary->FindByClassAndName(ClassOf<TBRNEntity>(), QStringLiteral("product")));
    ASSERT_NE(product, nullptr);
    // Changes this one column of an otherwise correct model, so the list below must hold exactly
    // one message. A second one would mean that the same mistake is reported twice.
    product->FindAttributeByName(QStringLiteral("price"))->DataType->SetLength(QStringLiteral("10,2"));
    TModelChecker checker;
    QStringList errors;
    checker.OnMessage = [&](TBRNDataDictionary*, int level, const QString& text, TBRNNamedObject*) {
        if (level >= TModelChecker::Error)
            errors << text;
    };
    EXPECT_FALSE(checker.CheckModel(p.DataDictionary.get()));
    EXPECT_EQ(errors, QStringList{QStringLiteral("Length \"10,2\" of data type \"NUMERIC\" holds a precision as well; "
                                                 "write the length alone and the precision as the precision.")});
}

TEST_F(SampleModelsTest, TheShippedSampleIsTheModelThisCodeBuilds)
{
    // With the variable set, the sample is written first and the checks run afterwards, so
    // pointing it at the source tree's sample folder tests the new copy at once. Unset or empty,
    // nothing is written.
    const QByteArray target = qgetenv("TARVIK_WRITE_SAMPLES");
    if (!target.isEmpty())
        WriteOnlineShopModel(QString::fromLocal8Bit(target) + QStringLiteral("/online-shop.tvk"));
    const QString shipped = testsupport::sourceDir() + QStringLiteral("/sample models/online-shop.tvk");
    ASSERT_TRUE(QFileInfo::exists(shipped));
    EXPECT_TRUE(QFileInfo::exists(shipped + QStringLiteral(".bmp")));
    TBRNProject fresh;
    BuildOnlineShopModel(fresh);
    TBRNProject read;
    read.OpenFile(shipped);
    // Outlines are compared and not bytes, so the test covers names, key columns, relationship
    // types, indexes and views, but not data types or positions on the diagram.
    EXPECT_EQ(outline(read), outline(fresh));
}

TEST_F(SampleModelsTest, TheShippedSampleGeneratesItsPostgreSQLScript)
{
    TBRNProject p;
    p.OpenFile(testsupport::sourceDir() + QStringLiteral("/sample models/online-shop.tvk"));
    std::unique_ptr<TDBConnection> connection = CreateDBConnection(QStringLiteral("postgresql"));
    // The connection is created by the name of the server family; the exact version comes from the
    // model, here postgresql15.
    connection->SetDBID(p.DataDictionary->GetDBID());
    // A plain pointer to an object the connection owns, so the connection must outlive its use.
    TDBRestructure* rs = connection->Restructure.get();
    ASSERT_TRUE(rs->GenerateCreateScript(p.DataDictionary.get(), true)) << rs->Messages.join(QLatin1Char('\n')).toStdString();
    const QString script = rs->Script.join(QLatin1Char('\n'));
    // One fragment for each kind of statement expected, plus object names and the condition on
    // quantity. Case is ignored, so the spelling of keywords may change without failing the test.
    for (const char* part : {"CREATE TABLE", "customer_order", "order_line", "REFERENCES", "CREATE INDEX",
                             "ix_customer_order_date", "CREATE VIEW", "open_orders", "quantity > 0"})
        EXPECT_TRUE(script.contains(QLatin1String(part), Qt::CaseInsensitive)) << part;
}

} // namespace
