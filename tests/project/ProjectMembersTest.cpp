// The project's change steps between model and diagrams and the small
// accessors that the editing work reaches the project through.
#include "ProjectFixture.h"

#include <QDate>
#include <QLocale>

// A relationship's change runs the change step of both its tables, parent
// first, so that their controls (key indicators) are recomputed; a
// relationship taking a foreign-key column out of its child announces the
// tables it is about to change.
TEST_F(ProjectTest, ARelationshipsChangeRunsTheChangeStepOfItsTables)
{
    TBRNProject p;
    BuildSmallProject(p);
    TBRNNamedObject* customer = Entity(p, "CUSTOMER");
    TBRNNamedObject* order = Entity(p, "ORDERS");
    TBRNRelationship* rel = nullptr;
    for (int i = 0; i < p.DataDictionary->Count(); ++i)
        if (auto* r = dynamic_cast<TBRNRelationship*>(p.DataDictionary->GetObject(i)))
            rel = r;
    ASSERT_TRUE(rel);

    QList<TBRNNamedObject*> changed;
    const TEventConnection listening =
        p.DataDictionary->OnObjectChange.Connect([&](TBRNNamedObject* o) { changed << o; });
    rel->DoChange();
    // The project's listener came first and ran the tables' steps while the
    // relationship's announcement was on its way to this one.
    EXPECT_EQ(changed, (QList<TBRNNamedObject*>{customer, order, rel}));
    // A table's change does not run its relationships' steps.
    changed.clear();
    order->DoChange();
    EXPECT_EQ(changed, QList<TBRNNamedObject*>{order});

    // The foreign-key column of the child goes with the relationship: the
    // child is announced before it changes.
    auto* region = static_cast<TBRNEntity*>(p.AddNewObject(ClassOf<TBRNEntity>(), p.GetActiveDiagram(), 40, 400));
    region->SetName(QStringLiteral("REGION"));
    TBRNAttribute* key = region->AddAttribute();
    key->SetName(QStringLiteral("REGION_ID"));
    key->SetPrimaryKey(true);
    auto* located = static_cast<TBRNRelationship*>(
        p.AddNewObject(ClassOf<TBRNRelationship>(), p.GetActiveDiagram(), 0, 0, region->ID, order->ID));
    located->RelType = rtNonIdentifying;
    located->MigrateParentKey();
    auto* orders = static_cast<TBRNEntity*>(order);
    const int columnsBefore = orders->Attributes.Count();
    ASSERT_TRUE(orders->FindAttributeByName(QStringLiteral("REGION_ID")));
    QList<TBRNNamedObject*> changing;
    p.OnEntityChanging = [&](TBRNNamedObject* o) { changing << o; };
    p.DataDictionary->Delete(located);
    EXPECT_EQ(orders->Attributes.Count(), columnsBefore - 1);
    EXPECT_TRUE(changing.contains(order));
}

TEST_F(ProjectTest, CommonSettingAccessorsRepositoryStateAndPressPoint)
{
    TBRNProject p;
    BuildSmallProject(p);
    const struct {
        QString (TBRNProject::*get)() const;
        void (TBRNProject::*set)(const QString&);
        const char* setting;
    } accessors[] = {
        {&TBRNProject::GetLastGeneratedFiles, &TBRNProject::SetLastGeneratedFiles, "LASTGENERATEDFILES"},
        {&TBRNProject::GetProjectDescription, &TBRNProject::SetProjectDescription, "PROJECTDESCRIPTION"},
        {&TBRNProject::GetCopyRight, &TBRNProject::SetCopyRight, "COPYRIGHT"},
        {&TBRNProject::GetAuthor, &TBRNProject::SetAuthor, "AUTHOR"},
        {&TBRNProject::GetCreated, &TBRNProject::SetCreated, "CREATED"},
        {&TBRNProject::GetModified, &TBRNProject::SetModified, "MODIFIED"},
    };
    for (const auto& a : accessors) {
        const QString value = QStringLiteral("value of ") + QLatin1String(a.setting);
        (p.*a.set)(value);
        EXPECT_EQ((p.*a.get)(), value) << a.setting;
        // The setting of the same name, whatever its case, is the one written.
        EXPECT_EQ(p.GetCommonSettings().GetValue(QLatin1String(a.setting)), value) << a.setting;
        p.GetCommonSettings().SetValue(QLatin1String(a.setting), QStringLiteral("x"));
        EXPECT_EQ((p.*a.get)(), QStringLiteral("x")) << a.setting;
    }
    p.SetFileFormatVersion(QStringLiteral("120"));
    EXPECT_EQ(p.GetCommonSettings().GetValue(QStringLiteral("FILEFORMATVERSION")), QStringLiteral("120"));
    // The author reaches the stamps at once.
    auto* stamp = static_cast<TBRNStamp*>(p.AddNewObject(ClassOf<TBRNStamp>(), p.GetActiveDiagram(), 10, 10));
    p.SetAuthor(QStringLiteral("Ann"));
    EXPECT_EQ(stamp->Author, QStringLiteral("Ann"));

    EXPECT_TRUE(p.IsLocalProject());
    EXPECT_EQ(p.GetRepositoryLatestVersionDate(), QString());
    TBRNSettingsList& repository = p.ProjectSettings->RepositorySettings;
    repository.SetValue(QStringLiteral("REPOSITORYVERSIONNUMBER"), QStringLiteral("0"));
    EXPECT_FALSE(p.IsLocalProject());
    EXPECT_TRUE(p.IsRepositoryProject());
    repository.SetValue(QStringLiteral("REPOSITORYVERSIONNUMBER"), QStringLiteral("none"));
    EXPECT_TRUE(p.IsLocalProject());
    repository.SetValue(QStringLiteral("REPOSITORYGETLATESTVERSIONDATE"), QStringLiteral(" 2026-12-01 10:20:30 "));
    EXPECT_EQ(p.GetRepositoryLatestVersionDate(), QLocale::system().toString(QDate(2026, 12, 1), QLocale::ShortFormat));
    repository.SetValue(QStringLiteral("REPOSITORYGETLATESTVERSIONDATE"), QStringLiteral("soon"));
    EXPECT_EQ(p.GetRepositoryLatestVersionDate(), QString());
    EXPECT_EQ(p.GetDataTypes(), p.DataDictionary->DataTypes.get());

    // The press point of the active diagram, through the global list.
    EXPECT_EQ(GetActiveDiagramMouseDownX(), 0);
    TBRNProjects projects;
    SetProjects(&projects);
    TBRNProject* active = projects.NewProject();
    BuildSmallProject(*active);
    active->GetActiveDiagram()->PressPoint = TPoint{120, 45};
    EXPECT_EQ(GetActiveDiagramMouseDownX(), 120);
    EXPECT_EQ(GetActiveDiagramMouseDownY(), 45);
    SetProjects(nullptr);
}

TEST_F(ProjectTest, SelectedTablesAreCopiedOntoAnotherDiagramWithTheirRelationship)
{
    TBRNProject p;
    BuildSmallProject(p);
    TBRNDiagram* main = p.Diagrams->GetMainDiagram();
    TBRNDiagram* third = p.Diagrams->AddDiagram();
    QList<TBRNNamedObject*> entities;
    p.DataDictionary->GetEntities(entities);
    ASSERT_EQ(entities.size(), 2);
    for (TBRNNamedObject* e : entities)
        main->Selection.Add(main->FindObjectByID(e->ID));
    CopySelectionToDiagram(*p.Diagrams, *p.DataDictionary, main, third);
    for (TBRNNamedObject* e : entities)
        EXPECT_TRUE(third->ContainsObject(e->ID));
    QList<TBRNNamedObject*> connections;
    p.DataDictionary->GetConnections(connections);
    ASSERT_EQ(connections.size(), 1);
    EXPECT_TRUE(third->ContainsObject(connections.front()->ID));

    // Objects the target shows already are not copied twice.
    const int before = third->ControlCount();
    std::vector<TBRNNamedObject*> again(entities.begin(), entities.end());
    CopyObjectsToDiagram(*p.Diagrams, again, main, third);
    EXPECT_EQ(third->ControlCount(), before);
}
