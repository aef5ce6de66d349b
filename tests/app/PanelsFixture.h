// A small shop project, built, saved and opened again from its file, for the
// tests of the docked panels.
#pragma once

#include "foundation/FileUtils.h"
#include "model/ModelStartup.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zDomain.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zLabel.h"
#include "model/zProcedure.h"
#include "model/zRelationship.h"
#include "model/zSequence.h"
#include "model/zTrigger.h"
#include "model/zView.h"
#include "project/BRNProject.h"
#include "ui/zTreeOfObjects.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace panelstest {

// Customer, Orders (a foreign key from Customer) and Product with indexes and
// a trigger; a domain, a sequence, a view and a procedure; the main diagram,
// "Sales" (Customer and Orders) and "Archive" (empty); the tree labels
// "Finance" and its sub-label "Audit", and the plain label "Plain".
inline void BuildShop(TBRNProject& p, const QString& dbid)
{
    p.DataDictionary->SetDBID(dbid);
    TBRNDiagram* main = p.Diagrams->AddMainDiagram();
    auto entity = [&](const QString& name, int x, int y) {
        auto* e = static_cast<TBRNEntity*>(p.AddNewObject(ClassOf<TBRNEntity>(), main, x, y));
        e->SetName(name);
        TBRNAttribute* key = e->AddAttribute();
        key->SetName(name.left(name.startsWith(QLatin1String("Order")) ? 5 : name.size()) + QStringLiteral("ID"));
        key->SetPrimaryKey(true);
        return e;
    };
    TBRNEntity* customer = entity(QStringLiteral("Customer"), 40, 40);
    customer->SchemaName = QStringLiteral("sales");
    customer->AddAttribute()->SetName(QStringLiteral("Name"));
    customer->AddAttribute()->SetName(QStringLiteral("Email"));
    for (const char* name : {"IX_Name", "AK_Email"}) {
        TBRNIndex* index = customer->AddIndex();
        index->UseNameTemplate = false;
        index->SetName(QString::fromLatin1(name));
    }
    TBRNEntity* orders = entity(QStringLiteral("Orders"), 320, 40);
    orders->AddAttribute()->SetName(QStringLiteral("OrderDate"));
    orders->AddTrigger()->SetName(QStringLiteral("TR_Orders_Stamp"));
    TBRNEntity* product = entity(QStringLiteral("Product"), 320, 260);
    product->AddAttribute()->SetName(QStringLiteral("Price"));
    auto* rel = static_cast<TBRNRelationship*>(
        p.AddNewObject(ClassOf<TBRNRelationship>(), main, 0, 0, customer->ID, orders->ID));
    rel->SetName(QStringLiteral("Customer_Orders"));
    rel->RelType = rtNonIdentifying;
    rel->MigrateParentKey();
    p.DataDictionary->AddNew(ClassOf<TBRNDomain>())->SetName(QStringLiteral("d_money"));
    p.DataDictionary->AddNew(ClassOf<TBRNSequence>())->SetName(QStringLiteral("seq_order"));
    p.DataDictionary->AddNew(ClassOf<TBRNProcedure>())->SetName(QStringLiteral("p_cleanup"));
    p.AddNewObject(ClassOf<TBRNView>(), main, 40, 300)->SetName(QStringLiteral("v_orders"));

    TBRNDiagram* sales = p.Diagrams->AddDiagram();
    sales->SetDiagramName(QStringLiteral("Sales"));
    p.Diagrams->CopyControlToDiagram(main->FindObjectByID(customer->ID), sales);
    p.Diagrams->CopyControlToDiagram(main->FindObjectByID(orders->ID), sales);
    p.Diagrams->AddDiagram()->SetDiagramName(QStringLiteral("Archive"));

    auto label = [&](const QString& name) {
        auto* l = static_cast<TBRNLabel*>(p.Labels->AddNew(ClassOf<TBRNLabel>()));
        l->SetName(name);
        return l;
    };
    TBRNLabel* finance = label(QStringLiteral("Finance"));
    label(QStringLiteral("Audit"))->ParentLabelID = finance->ID;
    label(QStringLiteral("Plain"))->IsTreeLabel = false;
    customer->Labels << QStringLiteral("Finance");
    orders->Labels << QStringLiteral("Finance") << QStringLiteral("Audit");
    product->Labels << QStringLiteral("Plain");
    sales->Labels << QStringLiteral("Audit");
    p.Diagrams->SetActiveDiagram(main);
}

// The texts of a node's children (the top level without a node).
inline QStringList Texts(TBRNTreeOfObjects& tree, const TBRNTreeOfObjects::TNode* parent = nullptr)
{
    QStringList out;
    const TBRNTreeOfObjects::TNode& p = parent ? *parent : tree.TreeModel()->Root();
    for (const auto& c : p.Children)
        out << tree.ShownText(c.get());
    return out;
}

// The child of a node (the top level without a node) that shows the text.
inline TBRNTreeOfObjects::TNode* Child(TBRNTreeOfObjects& tree, const TBRNTreeOfObjects::TNode* parent,
                                      const QString& text)
{
    const TBRNTreeOfObjects::TNode& p = parent ? *parent : tree.TreeModel()->Root();
    for (const auto& c : p.Children)
        if (tree.ShownText(c.get()) == text)
            return c.get();
    return nullptr;
}

class PanelsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetAppFolder(testsupport::sourceDir());
        InitializeModel();
    }
    void TearDown() override
    {
        project.reset();
        SetAppFolder(QString());
    }
    // The shop written to a file and opened from it.
    TBRNProject& Open(const QString& dbid = QStringLiteral("postgresql15"))
    {
        {
            TBRNProject built;
            BuildShop(built, dbid);
            built.SetFileName(dir.file(QStringLiteral("shop.tvk")));
            built.Save();
        }
        project = std::make_unique<TBRNProject>();
        project->OpenFile(dir.file(QStringLiteral("shop.tvk")));
        return *project;
    }
    TBRNEntity* Entity(const QString& name) const
    {
        return dynamic_cast<TBRNEntity*>(project->DataDictionary->FindByName(name));
    }
    testsupport::TempDir dir;
    std::unique_ptr<TBRNProject> project;
};

} // namespace panelstest
