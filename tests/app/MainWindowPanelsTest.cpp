// The panels inside the main window's docks, bound to the opened project.
#include "tests/app/PanelsFixture.h"

#include "app/TFormMain.h"
#include "app/core/AppStartup.h"
#include "app/BrowserCommands.h"
#include "app/frmNewLabelBrowser.h"
#include "app/frmNewMessagesList.h"
#include "app/frmNewObjectBrowser.h"
#include "app/frmNewPackageBrowser.h"
#include "app/frmNewPanAndZoom.h"
#include "foundation/Services.h"
#include "tests/ui/UiShots.h"
#include "ui/BRNMessagesPanel.h"

#include <QCoreApplication>
#include <QDockWidget>

namespace {

// Opens a saved project in a real main window and checks that the docked panels fill, react and
// empty again. Message boxes are replaced by a silent service for the whole test. The fixture
// writes the project file, the window reads it back, and the panels are then checked through their
// tree models. Selecting a tree node has to reach the browser commands and change the active
// diagram; closing the project has to clear the trees while the panels themselves stay alive.
class PanelsQuietServices : public TUserServices {
public:
    int ShowErrorMessage(const QString&) override { return 1; }
    int ShowInfoMessage(const QString&) override { return 1; }
};

class MainWindowPanelsTest : public panelstest::PanelsTest {
protected:
    void SetUp() override
    {
        PanelsTest::SetUp();
        RegisterProgramClasses();
        // Hands out the address of a member, so TearDown has to take it back before the fixture
        // object is destroyed.
        SetUserServices(&services);
    }
    void TearDown() override
    {
        SetUserServices(nullptr);
        PanelsTest::TearDown();
    }
    PanelsQuietServices services;
};

TEST_F(MainWindowPanelsTest, OpeningAProjectFillsThePanelsAndClosingEmptiesThem)
{
    Open(); // writes shop.tvk
    // The fixture's own project is released once the file is written, so the panels can be filled
    // only by what the window loads.
    project.reset();
    TFormMain::TStartSettings quiet;
    quiet.ShowSplash = false;
    quiet.AutoStart = false;
    TFormMain w(quiet);
    // Fatal on purpose: each of these pointers is dereferenced further down.
    ASSERT_TRUE(w.ObjectBrowser && w.LabelBrowser && w.PackageBrowser && w.MessagesList && w.PanAndZoom);
    EXPECT_EQ(w.dockObjectBrowser->widget(), w.ObjectBrowser);
    EXPECT_EQ(w.dockLabelBrowser->windowTitle(), QStringLiteral("Labeled objects"));
    EXPECT_EQ(w.dockMessages->windowTitle(), QStringLiteral("Messages list"));
    EXPECT_EQ(w.dockPanAndZoom->widget(), w.PanAndZoom);
    EXPECT_TRUE(w.ObjectBrowser->Tree()->TreeModel()->Root().Children.empty());

    w.resize(1100, 700);
    w.show();
    w.OpenProjectFile(dir.file(QStringLiteral("shop.tvk")));
    TBRNObjectBrowserTree& objects = *w.ObjectBrowser->Tree();
    ASSERT_FALSE(objects.TreeModel()->Root().Children.empty());
    EXPECT_EQ(objects.ShownText(objects.TreeModel()->Root().Children[0].get()), QStringLiteral("Diagrams (3)"));
    EXPECT_EQ(w.LabelBrowser->Tree()->TreeModel()->Root().Children.size(), 1u);
    w.MessagesList->MessagesPanel()->AddMessage(4, QString(), QString(), QStringLiteral("Project opened."));
    TBRNProject* opened = w.Projects()->GetActiveProject();
    // Starts from the main diagram, so that the later step to "Sales" is a real change of the
    // active diagram.
    opened->Diagrams->SetActiveDiagram(opened->Diagrams->GetMainDiagram());
    w.ShowActiveDiagram();
    w.BindPanels();
    w.dockObjectBrowser->raise();
    objects.expand(objects.TreeModel()->index(1, 0));
    // Lets pending layout and paint events run before the window is grabbed.
    QCoreApplication::processEvents();
    const QImage shot = w.grab().toImage();
    testsupport::saveShot(shot, QStringLiteral("mainwindow-panels.png"));
    uishots::Save(&w, QStringLiteral("mainwindow-panels"));
    // The overview shows the diagram: its paint box is inside the dock.
    EXPECT_TRUE(w.PanAndZoom->PaintBox()->isVisible());
    EXPECT_GT(w.PanAndZoom->PaintBox()->width(), 40);

    // The tree's events reach the commands: focusing a diagram activates it.
    TBRNTreeOfObjects::TNode* sales = objects.TreeModel()->Root().Children[0]->Children[1].get();
    // Setting the current index stands in for a click. Children[0] is the "Diagrams (3)" group and
    // its Children[1] the second diagram, "Sales".
    objects.setCurrentIndex(objects.TreeModel()->IndexOf(sales));
    EXPECT_EQ(GetActiveDiagram()->Name(), QStringLiteral("Sales"));
    EXPECT_EQ(w.BrowserCommands->LastTree, &objects);

    w.mnuCloseProjectClick();
    // The reference taken before closing is still used here: the tree belongs to the panel, not to
    // the project.
    EXPECT_TRUE(objects.TreeModel()->Root().Children.empty());
    EXPECT_TRUE(w.LabelBrowser->Tree()->TreeModel()->Root().Children.empty());
}

} // namespace
