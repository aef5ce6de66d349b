// The program's start and close offscreen, with the application folder and
// the registry store set by the test: the missing definitions, the first
// run, the scheduled update check, the close rules, and the two pages as a
// user sees them.
#include "app/TFormAbout.h"
#include "app/TFormCheckForUpdates.h"
#include "app/TFormMain.h"
#include "app/TFormSplash.h"
#include "app/core/AppOptions.h"
#include "app/core/AppStartup.h"
#include "app/core/StartupSequence.h"
#include "app/core/UpdateCheck.h"
#include "app/frmNewPanAndZoom.h"
#include "diagram/DGPanelView.h"
#include "diagram/core/DGMath.h"
#include "foundation/FileUtils.h"
#include "foundation/ObjectIds.h"
#include "foundation/RegistryStore.h"
#include "foundation/Services.h"
#include "foundation/gfx/QtGfx.h"
#include "foundation/zTarvikGlobals.h"
#include "project/BRNProject.h"
#include "support/RecordingServices.h"
#include "support/TestSupport.h"
#include "ui/BRNMRU.h"
#include "ui/BRNThumbnailScrollBox.h"
#include "ui/DialogRunner.h"
#include "ui/UIServices.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QToolButton>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextBrowser>
#include <QTimer>

#include <QTest>

#include <gtest/gtest.h>

namespace {

using testsupport::RecordingServices;

// Answers the update check without a network. Each request gets the same small page whatever its
// address or limits, and the count lets a test tell a start that asked once from one that did not
// ask at all.
class CountingFetcher : public TUpdateFetcher {
public:
    int calls = 0;
    QByteArray Fetch(const QString&, int, qint64) override
    {
        ++calls;
        // The scheduled check test looks for the sentence "You run the newest version." in the
        // browser's plain text, so the two must change together.
        return "<html><body><h3>TARVIK-UPDATE-PAGE</h3>You run the newest version. "
               "<a href=\"https://example.org/news\">News</a></body></html>";
    }
};

// Gives each test its own application folder and a registry store in a temporary folder, and
// points the program's globals at members of the fixture. A test that calls seedEarlierRun starts
// as a program that ran before; one that does not starts as a first run.
class StartupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterProgramClasses();
        appFolder = dir.path() + QStringLiteral("/app/");
        QDir().mkpath(appFolder);
        QDir().mkpath(appFolder + QStringLiteral("dbmstemplates"));
        QDir().mkpath(appFolder + QStringLiteral("packages"));
        // A link is enough here because the definitions are not written by these tests. Removing
        // it, as the missing definitions test does, takes away the link and leaves the source
        // folder alone.
        QFile::link(testsupport::sourceDir() + QStringLiteral("/definitions"), appFolder + QStringLiteral("definitions"));
        // A copy: closing an opened sample saves it (the save question's
        // headless answer is Yes), which must never reach the source tree.
        QDir().mkpath(appFolder + QStringLiteral("sample models"));
        const QDir samples(testsupport::sourceDir() + QStringLiteral("/sample models"));
        // QDir::Files lists the plain files of the folder itself, so a subfolder of the samples
        // would not be copied.
        for (const QString& name : samples.entryList(QDir::Files))
            QFile::copy(samples.filePath(name), appFolder + QStringLiteral("sample models/") + name);
        SetAppFolder(appFolder);
        // AppOptions() hands out the one shared object. Assigning a new one bound to this store
        // drops whatever an earlier test left in it.
        AppOptions() = TAppOptions(&store);
        SetSessionsCounterStore(&store);
        SetUserServices(&services);
        // The clock stands still at 2026-05-20 10:00, and the dates passed to seedEarlierRun are
        // chosen against it. With a weekly schedule, 2026-05-19 08:00 is 26 hours back and not
        // due, while 2026-05-10 08:00 is ten days and two hours back and due.
        SetTarvikClock([] { return QDateTime(QDate(2026, 5, 20), QTime(10, 0)); });
    }
    void TearDown() override
    {
        // The globals hold the addresses of store and services, which are destroyed after
        // TearDown, so they must be let go here. LastDirectory is global as well and would carry
        // this test's folder into the next one.
        SetTarvikClock({});
        SetUserServices(nullptr);
        SetSessionsCounterStore(nullptr);
        AppOptions() = TAppOptions();
        SetAppFolder(QString());
        LastDirectory.clear();
    }
    // Start settings that keep the test process in hand: no splash, no file type registration,
    // updates from the counting fetcher, and a Terminate that counts instead of ending the
    // program. The lambda captures the fixture, so a window must not outlive it; the tests keep
    // theirs as locals.
    TFormMain::TStartSettings settings(const QStringList& parameters = {})
    {
        TFormMain::TStartSettings s;
        s.ShowSplash = false;
        s.Parameters = parameters;
        s.UpdateFetcher = &fetcher;
        s.RegisterFileTypes = false;
        s.Terminate = [this] { ++terminated; };
        return s;
    }
    // A store of a program that ran before: no first run pending.
    void seedEarlierRun(const QString& schedule, const QString& lastCheck)
    {
        // The tests call this before they build TFormMain, because the window already reads the
        // store in its constructor.
        const QString a = TAppOptions::ApplicationKey();
        store.writeString(a, QStringLiteral("appversionnumber"), AppVersionText);
        store.writeInteger(a, QStringLiteral("firstrun"), 0);
        store.writeString(a, QStringLiteral("firstrundate"), QStringLiteral("2026-01-01"));
        store.writeString(TAppOptions::OptionsKey(), QStringLiteral("logfilesdirectory"), dir.path());
        store.writeString(AppRegistryKey, QStringLiteral("checkforupdatesschedule"), schedule);
        // The moment is text in the form "2026-05-19 08:00:00". An empty string gives a program
        // with no earlier check on record.
        store.writeString(AppRegistryKey, QStringLiteral("checkforupdatesdate"), lastCheck);
    }
    // Shows the window and runs the waiting events, so that a test can look at the finished start
    // right after the call. The fixed size comes first because the layout checks depend on it.
    void start(TFormMain& w)
    {
        w.resize(1100, 720);
        w.show();
        QCoreApplication::processEvents();
        // A second round handles events that were posted while the first one ran.
        QCoreApplication::processEvents();
    }
    // Must stay above store, whose initialiser asks it for a path. Members are destroyed in
    // reverse order, so the store also goes before its folder does.
    testsupport::TempDir dir;
    QString appFolder;
    RegistryStore store{dir.file(QStringLiteral("registry"))};
    RecordingServices services;
    CountingFetcher fetcher;
    // How often the window asked for the program's end through the Terminate setting.
    int terminated = 0;
};

// A start without definitions stops early: one error, one call of Terminate, no project and no
// update check. The schedule "on startup" is seeded so that the count of zero fetches means
// something.
TEST_F(StartupTest, WithoutDefinitionsTheErrorAndTheEnd)
{
    QFile::remove(appFolder + QStringLiteral("definitions"));
    seedEarlierRun(QStringLiteral("on startup"), QString());
    {
        // The named project does not exist either. The error list is compared as a whole, so a
        // second message about x.tvk would fail the test.
        TFormMain w(settings({QStringLiteral("x.tvk")}));
        start(w);
        EXPECT_EQ(services.errors, QStringList{QString::fromLatin1(MissingDefinitionsMessage)});
        EXPECT_EQ(terminated, 1);
        EXPECT_TRUE(w.Terminated);
        EXPECT_EQ(fetcher.calls, 0);
        EXPECT_EQ(GetActiveProject(), nullptr);
        // The window is closed and destroyed inside this block, so the store is examined after the
        // last moment at which the window could write to it.
        EXPECT_TRUE(w.close());
    }
    // Nothing was written: no options, no recent files.
    EXPECT_FALSE(store.keyExists(TAppOptions::SearchKey()));
    // Asks for a single value and not for the key, since seedEarlierRun itself writes
    // "logfilesdirectory" under OptionsKey and the key therefore exists.
    EXPECT_FALSE(store.valueExists(TAppOptions::OptionsKey(), QStringLiteral("gridsize")));
}

TEST_F(StartupTest, AFirstRunOfAProjectFileOpensThatFile)
{
    // A fresh home whose first start is a double-click on a project: that
    // project opens, not the sample; a file that is gone is reported.
    const QString mine = dir.file(QStringLiteral("mine.tvk"));
    // A copy of the sample under another name and in another folder. The file name alone then
    // tells whether the start opened the given project or fell back to the sample.
    ASSERT_TRUE(QFile::copy(appFolder + QStringLiteral("sample models/") + QString::fromLatin1(DefaultFirstRunModel),
                            mine));
    {
        TFormMain w(settings({mine}));
        start(w);
        EXPECT_TRUE(services.errors.isEmpty()) << services.errors.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(services.infos.isEmpty()) << services.infos.join(QLatin1Char('\n')).toStdString();
        ASSERT_NE(GetActiveProject(), nullptr);
        EXPECT_EQ(GetActiveProject()->FileName(), mine);
        // Opening the given file uses up the first run too, although the sample was not shown.
        EXPECT_FALSE(AppOptions().FirstRun);
        EXPECT_EQ(fetcher.calls, 0);
        EXPECT_TRUE(w.close());
    }
}

// The path lies in the temporary folder and is never created. The start reports it once and stays
// on the start page; it does not open the sample in its place.
TEST_F(StartupTest, AFirstRunOfAFileThatIsGoneSaysSo)
{
    {
        TFormMain w(settings({dir.file(QStringLiteral("gone.tvk"))}));
        start(w);
        EXPECT_EQ(services.errors,
                  QStringList{QStringLiteral("Cannot find file \"%1\".").arg(dir.file(QStringLiteral("gone.tvk")))});
        EXPECT_EQ(GetActiveProject(), nullptr);
        EXPECT_EQ(w.Pages->currentWidget(), w.pStart);
        EXPECT_TRUE(w.close());
    }
}

// The full first run: no seeded store and no parameters, so the sample opens. The test then
// measures the project page in a screenshot and ends with what closing writes.
TEST_F(StartupTest, AFirstRunOpensTheSampleModelAndSkipsTheUpdateCheck)
{
    // A fresh store has no counter, hence the fallback to 0. The later check asks for exactly one
    // more than this.
    const int sessionsBefore = store.tryReadInteger(AppRegistryKey, QStringLiteral("sessionscounter")).value_or(0);
    // A fresh program folder: its own data and packages folders are made
    // without a word.
    QDir(appFolder + QStringLiteral("dbmstemplates")).removeRecursively();
    QDir(appFolder + QStringLiteral("packages")).removeRecursively();
    TFormMain w(settings());
    start(w);
    EXPECT_TRUE(services.errors.isEmpty()) << services.errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(services.infos.isEmpty()) << services.infos.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(QFileInfo(appFolder + QStringLiteral("dbmstemplates")).isDir());
    EXPECT_TRUE(QFileInfo(appFolder + QStringLiteral("packages")).isDir());
    ASSERT_NE(GetActiveProject(), nullptr);
    EXPECT_EQ(QFileInfo(GetActiveProject()->FileName()).fileName(), QStringLiteral("online-shop.tvk"));
    EXPECT_EQ(w.Pages->currentWidget(), w.pProject);
    EXPECT_EQ(fetcher.calls, 0);
    EXPECT_FALSE(AppOptions().FirstRun);
    EXPECT_EQ(AppOptions().LastDirectory, appFolder + QStringLiteral("sample models/"));
    // The start counted the session.
    EXPECT_EQ(store.readInteger(AppRegistryKey, QStringLiteral("sessionscounter")), sessionsBefore + 1);

    // The project page as a user sees it: the diagram draws the shop.
    ASSERT_NE(w.ActiveView(), nullptr);
    EXPECT_TRUE(w.dockObjectBrowser->isVisible());
    EXPECT_TRUE(w.dockMessages->isVisible());
    // The pixel checks of the overview read this one picture of the whole window, which is why the
    // rectangles below are mapped to window coordinates. Widget positions and picture pixels match
    // one to one at a device pixel ratio of 1.
    const QImage shot = w.grab().toImage();
    testsupport::saveShot(shot, QStringLiteral("app-project-page.png"));
    // The pan-and-zoom overview fits inside its dock's visible area, with
    // the topmost entity's outline and the visible area's frame whole.
    {
        TFormNewPanAndZoom* pan = w.PanAndZoom;
        ASSERT_TRUE(w.dockPanAndZoom->isVisible());
        const QWidget* box = pan->PaintBox();
        ASSERT_TRUE(box->isVisible());
        const QRect dockArea(w.dockPanAndZoom->mapTo(&w, QPoint(0, 0)), w.dockPanAndZoom->size());
        const QRect panelArea(pan->mapTo(&w, QPoint(0, 0)), pan->size());
        const QRect boxArea(box->mapTo(&w, QPoint(0, 0)), box->size());
        EXPECT_TRUE(dockArea.contains(panelArea)) << panelArea.y() << " " << panelArea.height();
        EXPECT_TRUE(panelArea.contains(boxArea));
        // geometry() is in the parent's coordinates, so this comparison counts on the box being a
        // direct child of the pan-and-zoom form. It fails when part of the box is clipped away.
        EXPECT_EQ(pan->visibleRegion().boundingRect().intersected(box->geometry()), box->geometry());
        // QRect::bottom() is the last row inside the rectangle, top + height - 1, so a box that
        // begins directly under the main panel passes.
        EXPECT_GE(boxArea.top(), QRect(pan->MainPanel()->mapTo(&w, QPoint(0, 0)), pan->MainPanel()->size()).bottom());
        const int m = TFormNewPanAndZoom::OverviewMargin;
        // The drawing begins one margin inside the box on both axes. A diagram point (x, y) lands
        // at origin + s * (x - b.Left, y - b.Top).
        const QPoint origin = boxArea.topLeft() + QPoint(m, m);
        const TOverviewBounds b = pan->Bounds();
        const double s = pan->Scale();
        ASSERT_GT(s, 0.0);
        TBRNDiagram* d = GetActiveProject()->Diagrams->GetMainDiagram();
        const TDGControl* top = nullptr;
        // Finds the control with the smallest Top, leaving out background ones. With equal tops
        // the first one found stays.
        for (int i = 0; i < d->ControlCount(); ++i)
            if (!d->GetControl(i)->Background && (!top || d->GetControl(i)->Top < top->Top))
                top = d->GetControl(i);
        ASSERT_NE(top, nullptr);
        // Left and top map directly; right and bottom lose one pixel because QRect takes the last
        // pixel inside. With a scale of 0.1, an entity from 100 to 300 right of b.Left covers
        // columns 10 to 29.
        const QRect entity(origin + QPoint(DGRound(s * (top->Left - b.Left)), DGRound(s * (top->Top - b.Top))),
                           origin + QPoint(DGRound(s * (top->GetRight() - b.Left)) - 1,
                                           DGRound(s * (top->GetBottom() - b.Top)) - 1));
        EXPECT_TRUE(boxArea.contains(entity));
        // The outline in the entity's (dark) pen, not the overview's fill.
        ASSERT_LT(ToQColor(top->Pen.Color).lightness(), 80);
        // Uses the same limit of 80 as the assertion on the pen above. A sample with a lighter pen
        // therefore stops there, before these pixel checks could mislead.
        const auto isPen = [&](int x, int y) { return shot.pixelColor(x, y).lightness() < 80; };
        // The edges are probed at their middle, away from the corners.
        const int midX = (entity.left() + entity.right()) / 2;
        const int midY = (entity.top() + entity.bottom()) / 2;
        EXPECT_TRUE(isPen(midX, entity.top())) << "top edge of the topmost entity";
        EXPECT_TRUE(isPen(midX, entity.bottom())) << "its bottom edge";
        EXPECT_TRUE(isPen(entity.left(), midY)) << "its left edge";
        // The window shows more than the drawing at its top: the frame keeps
        // to the margin there, and each of its sides shows its blue inside
        // the paint box.
        const TRect v = ComputeOverviewViewport(d, b, s);
        // A negative top means that the window reaches above the drawing. Without that, the clamp
        // of the frame's top to -1 would not be tested at all.
        ASSERT_LT(v.Top, 0);
        // From here to the end of the block, w is the inner width of the box and hides the window
        // of the same name. Anything that needs mapTo(&w) has to come before this line.
        const int w = box->width() - 2 * m;
        const int h = box->height() - 2 * m;
        // Rebuilds the frame with its sides held near the drawing area. For w = 180, a viewport
        // from -12 to 250 gives max(-12, -1) = -1 on the left and min(250, 182) - 1 = 181 on the
        // right, both counted from origin.
        const QRect frame(origin + QPoint(std::max(v.Left, -1), std::max(v.Top, -1)),
                          origin + QPoint(std::min(v.Right, w + 2) - 1, std::min(v.Bottom, h + 2) - 1));
        // Grows the frame by one pixel to the left and to the top, so the box must have room for
        // that pixel as well.
        EXPECT_TRUE(boxArea.contains(frame.adjusted(-1, -1, 0, 0)));
        // Strong blue alone is not enough, since white has it too. White fails because 255 is not
        // above 255 + 120, while a colour such as (0, 120, 215) passes both conditions.
        const auto isBlue = [&](int x, int y) {
            const QColor c = shot.pixelColor(x, y);
            return c.blue() > 200 && c.blue() > c.red() + 120;
        };
        const QPoint centre = frame.center();
        // One probe in the middle of each side, so a side that is cut off or painted over fails
        // with its own coordinates.
        for (const QPoint& p : {QPoint(frame.left(), centre.y()), QPoint(centre.x(), frame.top()),
                                QPoint(frame.right(), centre.y()), QPoint(centre.x(), frame.bottom())})
            EXPECT_TRUE(isBlue(p.x(), p.y())) << p.x() << "," << p.y();
    }
    const QImage view = w.ActiveView()->viewport()->grab().toImage();
    ASSERT_GT(view.width(), 300);
    ASSERT_GT(view.height(), 200);
    // Counts the colours at every second pixel in both directions. At least four different ones
    // must turn up, which a blank view cannot give.
    QMap<QRgb, int> colours;
    for (int y = 0; y < view.height(); y += 2)
        for (int x = 0; x < view.width(); x += 2)
            ++colours[view.pixel(x, y)];
    EXPECT_GT(colours.size(), 3) << "the diagram shows nothing";
    // The diagram window fills the space between the panels.
    const QRect diagram(w.pDiagramWindow->mapTo(&w, QPoint(0, 0)), w.pDiagramWindow->size());
    const QRect browser(w.dockObjectBrowser->mapTo(&w, QPoint(0, 0)), w.dockObjectBrowser->size());
    EXPECT_FALSE(diagram.intersects(browser));
    EXPECT_GT(diagram.width(), w.width() / 2);
    // The name bar: diagram name, "+", then the two combos, none on another.
    EXPECT_EQ(w.bDiagram->text(), QStringLiteral("Main Diagram"));
    // Listed in their order from left to right. x() counts from the parent, so the comparison with
    // the neighbour holds while the four share one parent.
    const QList<QWidget*> bar = {w.bDiagram, w.bAddDiagram, w.cbDisplayLevel, w.cbHighlightMode};
    for (int i = 1; i < bar.size(); ++i)
        EXPECT_GE(bar[i]->x(), bar[i - 1]->geometry().right()) << i;
    EXPECT_LE(w.cbHighlightMode->geometry().right(), w.pDiagramName->width());
    EXPECT_EQ(w.cbDisplayLevel->count(), 6);

    // Closing writes the options (no first run pending any more).
    EXPECT_TRUE(w.close());
    EXPECT_EQ(store.valueType(TAppOptions::OptionsKey(), QStringLiteral("displaygrid")),
              RegistryStore::ValueType::Integer);
    EXPECT_EQ(store.readInteger(TAppOptions::ApplicationKey(), QStringLiteral("firstrun")), 0);
}

// An ordinary later start: the weekly check is not due, no file is named, and the start page
// appears with one sample tile and one recent tile.
TEST_F(StartupTest, TheStartPageListsRecentProjectsAndSamples)
{
    seedEarlierRun(QStringLiteral("weekly"), QStringLiteral("2026-05-19 08:00:00"));
    const QString sample = appFolder + QStringLiteral("sample models/online-shop.tvk");
    // Has to be in the store before the window is built, because the recent list is filled by
    // then.
    store.writeString(AppRegistryKey + QStringLiteral("\\MRU\\MRU\\Menu0"), QStringLiteral("FileName"), sample);
    TFormMain w(settings());
    start(w);
    EXPECT_EQ(fetcher.calls, 0);  // checked yesterday
    EXPECT_EQ(w.Pages->currentWidget(), w.pStart);
    // SetUp copies whatever the source folder's samples hold, so this count depends on that
    // folder's contents.
    ASSERT_EQ(w.SamplesBox->Tiles().size(), 1);
    ASSERT_EQ(w.RecentBox->Tiles().size(), 1);
    EXPECT_EQ(w.SamplesBox->Tiles().first()->FileName(), sample);
    EXPECT_FALSE(w.SamplesBox->Tiles().first()->Bitmap.isNull());
    for (QPushButton* b : {w.bNewProject, w.bOpenProject, w.bImportProject}) {
        EXPECT_TRUE(b->isVisible());
        EXPECT_GE(b->width(), b->sizeHint().width());  // captions are not cut off
    }
    const QImage shot = w.grab().toImage();
    testsupport::saveShot(shot, QStringLiteral("app-start-page.png"));
    // The tile's picture is painted inside the window.
    TBRNThumbnailPanel* tile = w.SamplesBox->Tiles().first();
    const QRect tileRect(tile->mapTo(&w, QPoint(0, 0)), tile->size());
    EXPECT_TRUE(QRect(QPoint(0, 0), w.size()).contains(tileRect.topLeft()));

    // A click on the tile opens the sample.
    ASSERT_TRUE(w.SamplesBox->OnFileClick);
    // Calls the handler directly instead of sending a mouse event. The assertion before it keeps
    // an unset handler from being called.
    w.SamplesBox->OnFileClick(w.SamplesBox, sample);
    ASSERT_NE(GetActiveProject(), nullptr);
    EXPECT_EQ(w.Pages->currentWidget(), w.pProject);
    EXPECT_TRUE(w.close());
}

// Two kinds of bad store, one after the other: first a recent entry holding a number where text
// belongs, then a settings file that cannot be read at all.
TEST_F(StartupTest, ADamagedSettingsFileOrARecentEntryOfAnotherTypeDoNotStopTheStart)
{
    store.writeInteger(AppRegistryKey + QStringLiteral("\\MRU\\MRU\\Menu0"), QStringLiteral("FileName"), 7);
    {
        // This window is only built, never shown, and is gone at the end of the block, before the
        // file under the store is overwritten.
        TFormMain w(settings());
        EXPECT_EQ(w.MRU()->Files(), QStringList());
    }
    // The bytes are written behind the store's back, and reload() makes it read them.
    testsupport::writeBytes(store.fileName(), "not a settings file\n");
    store.reload();
    TFormMain w(settings());
    // The message is there before start(w), so it comes from building the window. A count of one
    // also shows that the numeric recent entry raised no error earlier.
    ASSERT_EQ(services.errors.size(), 1);
    EXPECT_TRUE(services.errors.first().contains(QStringLiteral("default settings")));
    start(w);
    // The first run of the fresh store opened the sample.
    ASSERT_NE(GetActiveProject(), nullptr);
    EXPECT_TRUE(w.close());
}

TEST_F(StartupTest, ClosingIsRefusedWhileAProjectLoadsAndAsksNothingInACommandLineRun)
{
    seedEarlierRun(QStringLiteral("weekly"), QStringLiteral("2026-05-19 08:00:00"));
    TFormMain w(settings());
    start(w);
    // Sets the flag by hand to look at the close rule alone.
    // ACloseRequestWhileTheProjectLoadsIsRefused covers the same rule during a real load.
    w.Loading = true;
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(w.isVisible());
    // seedEarlierRun does not write this key, so its absence shows that the refused close saved no
    // options. The last line of the test finds it after the close that went through.
    EXPECT_FALSE(store.keyExists(TAppOptions::SearchKey()));
    w.Loading = false;
    w.CommandLineMode = true;
    EXPECT_TRUE(w.close());
    EXPECT_TRUE(store.keyExists(TAppOptions::SearchKey()));
}

TEST_F(StartupTest, AScheduledUpdateCheckShowsThePageAndStoresTheMoment)
{
    seedEarlierRun(QStringLiteral("weekly"), QStringLiteral("2026-05-10 08:00:00"));
    QString shownPage;
    QString schedule;
    // The runner receives each dialog in place of a user and is declared before the window, so it
    // is still there while the window closes. The texts are copied out because the dialog is not
    // available after the call.
    TScopedDialogRunner runner([&](QDialog& dialog) {
        // Other dialogs are turned down without being looked at.
        if (auto* d = dynamic_cast<TFormCheckForUpdates*>(&dialog)) {
            shownPage = d->Browser->toPlainText();
            schedule = d->cbSchedule->currentText();
            testsupport::saveShot(d->grab().toImage(), QStringLiteral("app-check-for-updates.png"));
        }
        return int(QDialog::Rejected);
    });
    TFormMain w(settings());
    start(w);
    EXPECT_EQ(fetcher.calls, 1);
    EXPECT_TRUE(shownPage.contains(QStringLiteral("You run the newest version.")));
    EXPECT_EQ(schedule, QStringLiteral("weekly"));
    // The stored moment is the fixed clock's time, not the seeded date.
    EXPECT_EQ(store.readString(AppRegistryKey, QStringLiteral("checkforupdatesdate")),
              QStringLiteral("2026-05-20 10:00:00"));
    // From the menu: at once, the stored moment stays.
    store.writeString(AppRegistryKey, QStringLiteral("checkforupdatesdate"), QStringLiteral("2026-05-20 09:00:00"));
    // The stored moment was just set to 09:00, an hour before the clock. Had the menu command
    // stored its own check, 10:00 would be read back below.
    w.Action(QStringLiteral("mnuCheckForUpdatesClick"))->trigger();
    EXPECT_EQ(fetcher.calls, 2);
    EXPECT_EQ(store.readString(AppRegistryKey, QStringLiteral("checkforupdatesdate")),
              QStringLiteral("2026-05-20 09:00:00"));
    EXPECT_TRUE(w.close());
}

// Only the https link among the four reaches the opener. The file, bhq and javascript links return
// false, and the list with its single entry shows that the opener was not called for them.
TEST_F(StartupTest, UpdatePageLinksLeaveOnlyAsWebAddresses)
{
    QStringList opened;
    SetLinkOpener([&](const QString& target) {
        opened << target;
        return true;
    });
    TFormCheckForUpdates d(store);
    EXPECT_TRUE(d.LinkClicked(QUrl(QStringLiteral("https://example.org/news"))));
    EXPECT_FALSE(d.LinkClicked(QUrl(QStringLiteral("file:///usr/bin/xterm"))));
    EXPECT_FALSE(d.LinkClicked(QUrl(QStringLiteral("bhq:section"))));
    EXPECT_FALSE(d.LinkClicked(QUrl(QStringLiteral("javascript:alert(1)"))));
    EXPECT_EQ(opened, QStringList{QStringLiteral("https://example.org/news")});
    // The opener refers to the local list, so it has to be taken out before the test ends.
    SetLinkOpener({});
    // Closing by any button stores the schedule.
    d.cbSchedule->setCurrentIndex(0);
    d.reject();
    EXPECT_EQ(ReadUpdateSchedule(store), QStringLiteral("on startup"));
}

TEST_F(StartupTest, SplashAndAbout)
{
    EXPECT_EQ(SplashVersionText(QStringLiteral("v14.4.1")), QStringLiteral("Version 14.4.1"));
    {
        TFormSplash splash;
        EXPECT_EQ(splash.size(), QSize(485, 305));
        // Five seconds, and the timer runs from construction on, before the window is shown. The
        // test does not wait for it but raises its timeout signal directly.
        EXPECT_EQ(splash.Timer->interval(), 5000);
        EXPECT_TRUE(splash.Timer->isActive());
        splash.show();
        testsupport::saveShot(splash.grab().toImage(), QStringLiteral("app-splash.png"));
        // The timer's end closes the window, clicked or not.
        QMetaObject::invokeMethod(splash.Timer, "timeout", Qt::DirectConnection);
        EXPECT_FALSE(splash.isVisible());
        EXPECT_FALSE(splash.Timer->isActive());
    }
    // A click or a key closes it at once.
    const std::function<void(TFormSplash&)> closers[] = {
        [](TFormSplash& s) { QTest::mouseClick(&s, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100)); },
        [](TFormSplash& s) { QTest::keyClick(&s, Qt::Key_Space); },
    };
    for (const auto& close : closers) {
        // A new splash for each way of closing, so each one starts visible with a running timer.
        TFormSplash splash;
        splash.show();
        close(splash);
        EXPECT_FALSE(splash.isVisible());
        EXPECT_FALSE(splash.Timer->isActive());
    }
    TFormAbout about;
    about.ProductName = AppProductName;
    about.Version = AppVersionText;
    about.show();
    EXPECT_EQ(about.lProductName->text(), QStringLiteral("Tarvik for Databases"));
    EXPECT_EQ(about.lVersion->text(), QStringLiteral("14.4.1"));
    // The version sits directly under the product name.
    EXPECT_EQ(about.lVersion->x(), about.lProductName->x());
    EXPECT_GE(about.lVersion->y(), about.lProductName->geometry().bottom());
    // The gap is measured from the name's last row. With that row at 60, the version may begin at
    // 60 to 71.
    EXPECT_LT(about.lVersion->y() - about.lProductName->geometry().bottom(), 12);
    testsupport::saveShot(about.grab().toImage(), QStringLiteral("app-about.png"));
}

} // namespace

namespace {

// Progress shown while a project opens runs the test's step.
class ProgressServices : public testsupport::RecordingServices {
public:
    // Left empty, progress is ignored, so opening and starting behave as with the plain recording
    // services.
    std::function<void()> onProgress;
    void ShowProgress(const QString&, int) override
    {
        if (onProgress)
            onProgress();
    }
};

// Tries to close the window from inside a running load, at each progress report. Each try must be
// refused, and the project must still be open and complete afterwards.
TEST_F(StartupTest, ACloseRequestWhileTheProjectLoadsIsRefused)
{
    seedEarlierRun(QStringLiteral("weekly"), QStringLiteral("2026-05-19 08:00:00"));
    ProgressServices progress;
    // Replaces the fixture's services for this test. The object is a local, so the last line puts
    // the fixture's services back before it goes out of scope.
    SetUserServices(&progress);
    TFormMain w(settings());
    start(w);
    int refused = 0;
    int tries = 0;
    // Set after start(w), so the tries counted are those made during OpenProjectFile.
    progress.onProgress = [&] {
        ++tries;
        if (!w.close())
            ++refused;
    };
    w.OpenProjectFile(appFolder + QStringLiteral("sample models/online-shop.tvk"));
    // Cleared before the final close, so that any later progress report cannot try to close the
    // window again or change the counts.
    progress.onProgress = nullptr;
    // Without this check, a load that reported no progress would pass as 0 refused out of 0 tries.
    EXPECT_GT(tries, 0);
    EXPECT_EQ(refused, tries);
    EXPECT_TRUE(w.isVisible());
    ASSERT_NE(GetActiveProject(), nullptr);
    // The flag must be down again after the load, or the close below would be refused as well.
    EXPECT_FALSE(w.Loading);
    EXPECT_TRUE(w.close());
    SetUserServices(&services);
}

} // namespace
