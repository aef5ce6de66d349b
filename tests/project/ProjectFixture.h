// A project with the source tree's definitions as its application folder.
#pragma once

#include "foundation/FileUtils.h"
#include "model/ModelStartup.h"
#include "project/BRNProject.h"
#include "foundation/TaggedText.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zLabel.h"
#include "model/zRelationship.h"
#include "model/zTextArea.h"
#include "model/zView.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

// SetUp sets the application folder before it initializes the model. The folder is set through a
// free function and not held in the fixture, so TearDown puts back an empty one for whatever test
// runs next.
class ProjectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetAppFolder(testsupport::sourceDir());
        InitializeModel();
    }
    void TearDown() override { SetAppFolder(QString()); }
    // gtest builds a new fixture object for each test, so each has its own directory.
    testsupport::TempDir dir;
};

// A small project: two tables with keys, a relationship, a view, a text area,
// two diagrams and two labels.
inline void BuildSmallProject(TBRNProject& p)
{
    p.DataDictionary->SetDBID(QStringLiteral("dbindependent"));
    TBRNDiagram* main = p.Diagrams->AddMainDiagram();
    auto* customer = static_cast<TBRNEntity*>(p.AddNewObject(ClassOf<TBRNEntity>(), main, 40, 40));
    customer->SetName(QStringLiteral("CUSTOMER"));
    auto* order = static_cast<TBRNEntity*>(p.AddNewObject(ClassOf<TBRNEntity>(), main, 300, 40));
    order->SetName(QStringLiteral("ORDERS"));
    // Both primary keys must exist before MigrateParentKey runs below, because it gives the child
    // a foreign key from the parent's key.
    for (TBRNEntity* e : {customer, order}) {
        TBRNAttribute* key = e->AddAttribute();
        key->SetName(QStringLiteral("ID"));
        key->SetPrimaryKey(true);
    }
    // The two IDs are parent first, then child: CUSTOMER is the parent and ORDERS takes the
    // foreign key.
    static_cast<TBRNRelationship*>(p.AddNewObject(ClassOf<TBRNRelationship>(), main, 0, 0, customer->ID, order->ID))
        ->MigrateParentKey();
    p.AddNewObject(ClassOf<TBRNView>(), main, 40, 300);
    p.AddNewObject(ClassOf<TBRNTextArea>(), main, 300, 300);
    TBRNDiagram* second = p.Diagrams->AddDiagram();
    second->SetDiagramName(QStringLiteral("Orders"));
    // ORDERS stays one dictionary object, now shown on both diagrams.
    p.Diagrams->CopyControlToDiagram(main->FindObjectByID(order->ID), second);
    auto* label = static_cast<TBRNLabel*>(p.Labels->AddNew(ClassOf<TBRNLabel>()));
    label->SetName(QStringLiteral("Core"));
    auto* other = static_cast<TBRNLabel*>(p.Labels->AddNew(ClassOf<TBRNLabel>()));
    other->SetName(QStringLiteral("Sales"));
    // A table refers to its labels by name. "Sales" stays without a table.
    customer->Labels << QStringLiteral("Core");
    // Tests place further objects through GetActiveDiagram, so the main diagram is made active
    // after the second was added.
    p.Diagrams->SetActiveDiagram(main);
}


// The project's text without the setting that names its file, so that texts
// of one project under two names compare.
inline QString ProjectModelText(TBRNProject& p)
{
    const QString text = BuildVersionText(QString(), p.ProjectSettings.get(), p.DataDictionary.get(),
                                          p.Diagrams.get(), p.Labels.get());
    return RemoveXMLTag(QStringLiteral("PROJECTFILENAME"), text);
}

// The lookup is limited to entities, which is why callers may static_cast a found object to
// TBRNEntity.
inline TBRNNamedObject* Entity(TBRNProject& p, const char* name)
{
    return p.DataDictionary->FindByClassAndName(ClassOf<TBRNEntity>(), QLatin1String(name));
}
