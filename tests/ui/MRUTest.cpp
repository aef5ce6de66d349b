// The recent-files menu: order, at most ten entries, exact names, the
// registry round trip, and the menu functions.
#include "UiTestSupport.h"

#include "foundation/BRNException.h"
#include "ui/BRNMRU.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace {
// The class under test adds "\MRU\Menu0" and so on to the key it is given, so this path is only
// the parent and the stored entries sit under a doubled "MRU\MRU".
const QString kKey = QStringLiteral("SOFTWARE\\Brennholt\\Tarvik for Databases\\MRU");
}

TEST(RecentFiles, AddFileKeepsOrderAndLimit)
{
    testsupport::TempDir dir;
    RegistryStore store(dir.file(QStringLiteral("registry")));
    struct Case {
        QStringList added;
        QStringList expected;
    };
    QStringList eleven, lastTen;
    // Eleven names are added, one more than the limit. The newest comes first, so the expected
    // list runs from 10 down to 1 and /p/0.tvk is the one that drops out.
    for (int i = 0; i < 11; ++i)
        eleven << QStringLiteral("/p/%1.tvk").arg(i);
    for (int i = 10; i >= 1; --i)
        lastTen << QStringLiteral("/p/%1.tvk").arg(i);
    const Case cases[] = {
        {{"/a.tvk", "/b.tvk", "/c.tvk"}, {"/c.tvk", "/b.tvk", "/a.tvk"}},
        {{"/a.tvk", "/b.tvk", "/a.tvk"}, {"/a.tvk", "/b.tvk"}},
        {{"/A.tvk", "/a.tvk"}, {"/a.tvk", "/A.tvk"}},  // case matters
        {{"/R&D/x.tvk"}, {"/R&D/x.tvk"}},             // "&" comes back intact
        {eleven, lastTen},
    };
    for (const Case& c : cases) {
        QMenu menu;
        // The pointer difference is the row's index. It gives each row a registry key of its own
        // in the shared store, so no row starts with the entries of the one before.
        TBRNMRU mru(&menu, QStringLiteral("unused\\%1").arg(&c - cases), &store);
        for (const QString& f : c.added)
            mru.AddFile(f);
        EXPECT_EQ(mru.Files(), c.expected);
        EXPECT_EQ(menu.actions().size(), c.expected.size());
    }
    QMenu menu;
    TBRNMRU mru(&menu, QStringLiteral("amp"), &store);
    mru.AddFile(QStringLiteral("/R&D/x.tvk"));
    // Qt reads a single "&" in an action's text as a hot-key mark, so the menu text has to double
    // it, while Files() keeps the plain path. The text is therefore not usable as a file name.
    EXPECT_EQ(menu.actions().first()->text(), QStringLiteral("/R&&D/x.tvk"));  // shown unchanged, no hot key
}

TEST(RecentFiles, RegistryRoundTrip)
{
    testsupport::TempDir dir;
    RegistryStore store(dir.file(QStringLiteral("registry")));
    for (int n = 0; n < 10; ++n)
        store.writeString(kKey + QStringLiteral("\\MRU\\Menu%1").arg(n), QStringLiteral("FileName"),
                          QStringLiteral("/p/%1.tvk").arg(n));
    // Blanks out a slot in the middle. Loading has to skip it and go on to the slots after it:
    // nine files remain and /p/9.tvk is still last, whereas stopping at the gap would leave four.
    store.writeString(kKey + QStringLiteral("\\MRU\\Menu4"), QStringLiteral("FileName"), QStringLiteral("  "));
    {
        // This menu and its list are gone before the second pair is built, so whatever the second
        // list shows has come through the store.
        QMenu menu;
        TBRNMRU mru(&menu, kKey, &store);
        ASSERT_EQ(mru.Files().size(), 9);
        EXPECT_EQ(mru.Files().first(), QStringLiteral("/p/0.tvk"));
        EXPECT_EQ(mru.Files().last(), QStringLiteral("/p/9.tvk"));
        EXPECT_EQ(mru.FirstFile, QStringLiteral("/p/0.tvk"));
        EXPECT_EQ(TBRNMRU::EntryFileName(mru.GetFirstItem()), QStringLiteral("/p/0.tvk"));
        // The file is already listed, so it moves to the front instead of appearing twice, and 0
        // and 1 shift down by one place.
        mru.AddFile(QStringLiteral("/p/5.tvk"));
    }
    QMenu menu;
    TBRNMRU mru(&menu, kKey, &store);
    EXPECT_EQ(mru.Files().mid(0, 3), (QStringList{"/p/5.tvk", "/p/0.tvk", "/p/1.tvk"}));
    EXPECT_EQ(store.readString(kKey + QStringLiteral("\\MRU\\Menu0"), QStringLiteral("FileName")),
              QStringLiteral("/p/5.tvk"));
}

TEST(RecentFiles, ChoosingAnEntry)
{
    testsupport::TempDir dir;
    RegistryStore store(dir.file(QStringLiteral("registry")));
    const QString present = dir.file(QStringLiteral("here.tvk"));
    testsupport::writeBytes(present, "x");
    QMenu menu;
    TBRNMRU mru(&menu, kKey, &store);
    QStringList chosen;
    mru.OnClick = [&](TBRNMRU*, const QString& f) { chosen << f; };
    mru.AddFile(dir.file(QStringLiteral("gone.tvk")));
    mru.AddFile(present);
    mru.GetFirstItem()->trigger();
    EXPECT_EQ(chosen, QStringList{present});
    try {
        // The missing file was added first, so it is the second action. The call goes straight to
        // ClickEntry because Qt does not support exceptions thrown through its signal delivery,
        // which trigger() would use.
        mru.ClickEntry(menu.actions().at(1));
        FAIL() << "no error for a missing file";
    } catch (const EBRNException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Cannot find file \"%1\".").arg(dir.file(QStringLiteral("gone.tvk"))));
    }
    EXPECT_EQ(mru.Files().size(), 2);  // the entry stays
}

TEST(MenuFunctions, EnableCheckFreeAndCopy)
{
    QMenuBar bar;
    QMenu* file = bar.addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("mFile"));
    QAction* open = file->addAction(QStringLiteral("&Open"));
    open->setObjectName(QStringLiteral("aOpen"));
    open->setShortcut(QKeySequence(QStringLiteral("Ctrl+O")));
    QMenu* sub = file->addMenu(QStringLiteral("Export"));
    // The name goes on the submenu's action, not on the submenu itself.
    sub->menuAction()->setObjectName(QStringLiteral("mExport"));
    QAction* png = sub->addAction(QStringLiteral("PNG"));
    png->setObjectName(QStringLiteral("aPNG"));
    png->setCheckable(true);

    SetMainMenuEnabled(&bar, false);
    EXPECT_TRUE(file->menuAction()->isEnabled());  // top level keeps its state
    EXPECT_FALSE(open->isEnabled());
    EXPECT_FALSE(png->isEnabled());
    SetMenuItemEnabledDeep(file, true);
    EXPECT_TRUE(png->isEnabled());
    SetMenuItemsChecked(sub, true);
    EXPECT_TRUE(png->isChecked());

    QMenu target;
    target.setObjectName(QStringLiteral("pmCopy"));
    target.addAction(QStringLiteral("old"));
    // Copying replaces what the target held: "old" disappears and two actions remain, Open and the
    // Export submenu.
    CopyMenuItems(file, &target);
    ASSERT_EQ(target.actions().size(), 2);
    // A copy's name is the source action's name, "_copy_" and the target menu's name, which is why
    // both were named above.
    EXPECT_EQ(target.actions()[0]->objectName(), QStringLiteral("aOpen_copy_pmCopy"));
    EXPECT_EQ(target.actions()[0]->shortcut(), open->shortcut());
    ASSERT_NE(target.actions()[1]->menu(), nullptr);
    EXPECT_TRUE(target.actions()[1]->menu()->actions()[0]->isChecked());
    int opened = 0;
    // Connected after the copy was made, so the copy must pass its trigger on to the source
    // action; connections taken over at copy time would miss this one.
    QObject::connect(open, &QAction::triggered, [&] { ++opened; });
    target.actions()[0]->trigger();
    EXPECT_EQ(opened, 1);
    FreeMenuSubItemsDeep(&target);
    EXPECT_TRUE(target.actions().isEmpty());
    FreeMenuSubItems(sub);
    EXPECT_TRUE(sub->actions().isEmpty());
}
