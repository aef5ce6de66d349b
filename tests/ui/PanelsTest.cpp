// The hot-spot panel, the flat button, the progress window, the docking look
// and the start-page tiles.
#include "UiTestSupport.h"

#include "foundation/FileUtils.h"
#include "foundation/gfx/BRNTextDrawer.h"
#include "foundation/gfx/MarkupText.h"
#include "ui/BRNFlatButton.h"
#include "ui/BRNHotSpotPanel.h"
#include "ui/BRNThumbnailScrollBox.h"
#include "ui/frmProgress.h"
#include "ui/zMyStyle.h"

#include <QApplication>
#include <QDockWidget>
#include <QFileInfo>
#include <QMainWindow>
#include <QTest>
#include <QTextEdit>

TEST(HotSpotPanel, NeededHeightAndHeader)
{
    TBRNHotSpotPanel panel;
    panel.resize(300, 100);
    panel.SetCaption(QStringLiteral("Some words"));
    panel.SetBorders(false, false, false, false);
    panel.SetPaddings(0, 15, 0, 0);
    // Measures the text with the panel's own font and content width. The text wraps at that width,
    // so another one could give another height.
    const int text = GetMarkupTextHeight(panel.Caption(), panel.PrepareFont(0), panel.GetContentRect().Width());
    EXPECT_EQ(panel.GetNeededHeight(), text + 15);
    panel.SetBorders(false, true, false, true);
    // The second and fourth arguments are the top and bottom borders. Each takes one pixel, so 15
    // of padding becomes 17.
    EXPECT_EQ(panel.GetNeededHeight(), text + 17);
    panel.SetMargin(7);  // inset of the text only
    EXPECT_EQ(panel.GetNeededHeight(), text + 17);

    // A header of blanks counts as none and takes no room: the content starts after one pixel of
    // border and 15 of padding.
    panel.SetHeaderText(QStringLiteral("   "));
    EXPECT_FALSE(panel.HasHeader());
    EXPECT_EQ(panel.HeaderHeight(), 0);
    EXPECT_EQ(panel.GetContentRect().Top, 1 + 15);
    panel.SetHeaderText(QStringLiteral("Title"));
    panel.SetHeaderSubText(QStringLiteral("sub"));
    EXPECT_EQ(panel.HeaderHeight(), 50);
    EXPECT_EQ(panel.GetContentRect().Top, 1 + 15 + 50);
    // Qt layouts keep to the contents margins, so child widgets placed in the panel start below
    // the header as well.
    EXPECT_EQ(panel.contentsMargins().top(), 1 + 15 + 50);
    panel.show();
    const QImage img = uitest::Shot(panel, QStringLiteral("hotspot-header"));
    EXPECT_EQ(img.pixelColor(150, 5), QColor(51, 103, 214));      // header fill
    // The header's 50 rows start below the one-pixel border and fill rows 1 to 50, so its line is
    // in row 50. The panel is 100 high and its bottom border is row 99.
    EXPECT_EQ(img.pixelColor(150, 50), QColor(210, 210, 210));    // its bottom line
    EXPECT_EQ(img.pixelColor(150, 99), QColor(210, 210, 210));    // bottom border
    EXPECT_EQ(img.pixelColor(0, 80), QColor(Qt::white));          // no left border
}

TEST(HotSpotPanel, HoverRepaintsOnceAndClicksOpenOnlySafeLinks)
{
    TBRNHotSpotPanel panel;
    panel.resize(400, 60);
    panel.SetAlignment(taLeftJustify);
    panel.SetCaption(QStringLiteral("Read the <A HREF=\"https://example.org/help\">help page</A> first."));
    panel.show();
    QApplication::processEvents();
    uitest::Shot(panel, QStringLiteral("hotspot-link"));
    ASSERT_EQ(panel.HotSpots.size(), 1);
    // A hot spot is a string of fields split by "|", the first four being left, top, right and
    // bottom. Their averages give the middle of the link, and 10 pixels left of its edge lies
    // ordinary text.
    const QStringList f = panel.HotSpots[0].split(QLatin1Char('|'));
    const QPoint inLink((f[0].toInt() + f[2].toInt()) / 2, (f[1].toInt() + f[3].toInt()) / 2);
    const QPoint plain(f[0].toInt() - 10, inLink.y());

    // Sends the move directly to the panel, so the real pointer does not matter. processEvents
    // then runs a pending repaint, and the result is the number of paints that this move caused.
    auto paintsAfterMove = [&](QPoint to) {
        const int before = panel.PaintCount;
        QMouseEvent move(QEvent::MouseMove, to, panel.mapToGlobal(to), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&panel, &move);
        QApplication::processEvents();
        return panel.PaintCount - before;
    };
    // Entering the link costs one repaint, moving inside it none and leaving it one. Repainting on
    // every move would make the second count fail.
    EXPECT_EQ(paintsAfterMove(inLink), 1);
    EXPECT_EQ(panel.ActiveHotSpot(), 0);
    EXPECT_EQ(paintsAfterMove(inLink + QPoint(1, 0)), 0);  // within the link
    const QImage hovered = uitest::Shot(panel, QStringLiteral("hotspot-link-hover"));
    EXPECT_EQ(paintsAfterMove(plain), 1);
    EXPECT_EQ(panel.ActiveHotSpot(), -1);
    EXPECT_NE(hovered, panel.grab().toImage());  // the hovered link looked different

    QStringList opened;
    SetLinkOpener([&](const QString& t) {
        opened << t;
        return true;
    });
    // The last move left the link, so the pointer is put back on it before the click.
    paintsAfterMove(inLink);
    QTest::mouseClick(&panel, Qt::LeftButton, Qt::NoModifier, inLink);
    EXPECT_EQ(opened, QStringList{QStringLiteral("https://example.org/help")});
    QStringList linked;
    // With this handler set, the click goes to it instead of the link opener; the final count of
    // "opened" confirms that the opener was not called again.
    panel.OnLinkClick = [&](const QString& t) { linked << t; };
    QTest::mouseClick(&panel, Qt::LeftButton, Qt::NoModifier, inLink);
    EXPECT_EQ(linked.size(), 1);
    int clicks = 0;
    // OnClick comes before both: the click is counted here and "linked" stays at one.
    panel.OnClick = [&](TBRNHotSpotPanel*) { ++clicks; };
    QTest::mouseClick(&panel, Qt::LeftButton, Qt::NoModifier, inLink);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(linked.size(), 1);
    // A link to a program is never run.
    panel.OnClick = nullptr;
    panel.OnLinkClick = nullptr;
    panel.SetCaption(QStringLiteral("<A HREF=\"/bin/sh\">shell</A>"));
    // Paints the new caption, so that its link is in place before the pointer moves to it.
    panel.grab();
    paintsAfterMove(QPoint(5, 5));
    QTest::mouseClick(&panel, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    // The one entry is the web link from the first click.
    EXPECT_EQ(opened.size(), 1);
    // Removes the opener while the list it refers to still exists.
    SetLinkOpener(nullptr);
}

TEST(FlatButton, WidthFollowsCaptionAndPressedLook)
{
    QWidget host;
    host.resize(300, 100);
    // Declared after its parent, so the button is destroyed first and the host does not delete it
    // a second time.
    TBRNFlatButton button(&host);
    button.setText(QStringLiteral("Open project"));
    host.show();
    // The width is read after a paint, here and after the change of style below.
    button.grab();
    const int textWidth = QFontMetrics(button.font()).horizontalAdvance(button.text());
    EXPECT_EQ(button.width(), textWidth + 30);
    button.SetFlatButtonStyle(brnfbsToolButton);
    button.grab();
    // The tool-button style leaves 10 pixels beside the text where the normal style leaves 30.
    EXPECT_EQ(button.width(), textWidth + 10);
    button.SetFlatButtonStyle(brnfbsNormal);
    button.grab();
    const QImage up = uitest::Shot(button, QStringLiteral("flatbutton-normal"));
    EXPECT_EQ(up.pixelColor(button.width() / 2, 1), QColor(Qt::white));
    button.setDown(true);
    const QImage down = uitest::Shot(button, QStringLiteral("flatbutton-down"));
    EXPECT_EQ(down.pixelColor(3, button.height() / 2), QColor(0xCC, 0xCC, 0xCC));
    EXPECT_EQ(down.pixelColor(button.width() / 2, 0), QColor(0xEC, 0xEF, 0xF1));  // sunken: shade on top
    // Released before the next style is tried, so that the colour read there belongs to the style
    // and not to the pressed look.
    button.setDown(false);
    button.SetFlatButtonStyle(brnfbsImportant);
    const QImage important = uitest::Shot(button, QStringLiteral("flatbutton-important"));
    EXPECT_EQ(important.pixelColor(3, button.height() / 2), QColor(70, 112, 203));
    button.setEnabled(false);
    uitest::Shot(button, QStringLiteral("flatbutton-disabled"));
}

TEST(ProgressWindow, ShowsStepsAndHides)
{
    HideProgressWindow();  // before any window: nothing
    // Asking for the form does not create it. This holds only if no earlier test in the same
    // process has shown the window, because it is kept once it exists.
    EXPECT_EQ(ProgressForm(), nullptr);
    // Blank text still opens the window.
    ShowProgressWindow(QStringLiteral("   "));
    ASSERT_NE(ProgressForm(), nullptr);
    TFormProgress* form = ProgressForm();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->size(), QSize(487, 80));
    EXPECT_EQ(form->ProgressBar->geometry(), QRect(12, 12, 50, 50));
    EXPECT_EQ(form->BRNHotSpotPanel1->geometry(), QRect(82, 16, 389, 51));
    EXPECT_TRUE(form->ProgressBar->IsActive());
    ShowProgressWindow(QStringLiteral("Converting Tarvik project file to the new file format. Please wait."));
    // The step is noted before the call with empty text. That call must change neither the message
    // nor the step, so the next real message gives step + 1 and not step + 2.
    const int step = form->ProgressBar->Position();
    ShowProgressWindow(QString());
    EXPECT_EQ(form->Message(), QStringLiteral("Converting Tarvik project file to the new file format. Please wait."));
    ShowProgressWindow(QStringLiteral("Entity 3 of 10"));
    // The indicator wraps around: after the last block, kBlocks - 1, comes 0 again.
    EXPECT_EQ(form->ProgressBar->Position(), (step + 1) % TActivityIndicator::kBlocks);
    uitest::Shot(*form, QStringLiteral("progress"));
    HideProgressWindow();
    EXPECT_FALSE(form->isVisible());
    // Hiding the window also stops the indicator, although the form itself lives on.
    EXPECT_FALSE(form->ProgressBar->IsActive());
    ShowProgressWindow(QStringLiteral("again"));
    EXPECT_EQ(ProgressForm(), form);  // the window is kept
    HideProgressWindow();
    // Lower libraries reach it through the services, with plain text.
    RegisterUIServices();
    UserServices().ShowProgress(QStringLiteral("Table <orders> & more"), -1);
    EXPECT_TRUE(form->isVisible());
    // Text that comes through the services is escaped on the way, so a table name in angle
    // brackets is shown and not read as a tag.
    EXPECT_EQ(form->Message(), QStringLiteral("Table &lt;orders&gt; &amp; more"));
    UserServices().HideProgress();
    EXPECT_FALSE(form->isVisible());
    UnregisterUIServices();
}

TEST(DockingLook, CaptionsAndShortening)
{
    // The caption font of the docking look, so that the widths checked here are the ones it draws
    // with.
    const QFontMetrics fm(MyStyle().GetCaptionFont());
    bool fits = false;
    EXPECT_EQ(TMyStyle::ShortenCaption(fm, QStringLiteral("Messages"), 500, fits), QStringLiteral("Messages"));
    EXPECT_TRUE(fits);
    const QString shortened = TMyStyle::ShortenCaption(fm, QStringLiteral("Object browser"), 60, fits);
    EXPECT_FALSE(fits);
    EXPECT_TRUE(shortened.endsWith(QStringLiteral("...")));
    // The three dots count towards the width.
    EXPECT_LE(fm.horizontalAdvance(shortened), 60);
    // Three pixels hold nothing, yet the first letter and the dots are kept, so a very narrow
    // caption can be wider than its room.
    EXPECT_EQ(TMyStyle::ShortenCaption(fm, QStringLiteral("Object browser"), 3, fits), QStringLiteral("O..."));
    // The limit is exactly the width of the text without "&". The mark is not counted, because it
    // is not drawn, but it stays in the returned text.
    EXPECT_EQ(TMyStyle::ShortenCaption(fm, QStringLiteral("&Messages"), fm.horizontalAdvance(QStringLiteral("Messages")), fits),
              QStringLiteral("&Messages"));
    EXPECT_TRUE(fits);

    QMainWindow window;
    window.resize(500, 300);
    window.setCentralWidget(new QTextEdit);
    MyStyle().ApplyTo(&window);
    QDockWidget* docks[2];
    const QString titles[2] = {QStringLiteral("Messages"), QStringLiteral("A very long caption of a docked panel")};
    for (int i = 0; i < 2; ++i) {
        // The window is the parent of each dock and deletes it, so the plain pointers need no
        // clean-up.
        docks[i] = new QDockWidget(titles[i], &window);
        docks[i]->setWidget(new QTextEdit);
        MyStyle().ApplyTo(docks[i]);
        window.addDockWidget(Qt::LeftDockWidgetArea, docks[i]);
    }
    // Asks for a width of 120 pixels, which is too little for the long title but enough to keep
    // both docks in view.
    window.resizeDocks({docks[0], docks[1]}, {120, 120}, Qt::Horizontal);
    window.show();
    QApplication::processEvents();
    uitest::Shot(window, QStringLiteral("docking"));
    for (QDockWidget* d : docks) {
        // The unchecked cast relies on ApplyTo having put its own caption bar on the dock.
        auto* bar = static_cast<TDockCaptionBar*>(d->titleBarWidget());
        const QImage img = bar->grab().toImage();
        EXPECT_EQ(bar->height(), 26);
        EXPECT_EQ(img.pixelColor(img.width() - 3, 3), QColor(238, 238, 238));
        // The bar is 26 pixels high, so row 25 is its last one and holds the line.
        EXPECT_EQ(img.pixelColor(img.width() / 2, 25), QColor(210, 210, 210));
    }
    auto* longBar = static_cast<TDockCaptionBar*>(docks[1]->titleBarWidget());
    // The flag and the shown text are read after the bars were painted above.
    EXPECT_FALSE(longBar->TextFits);
    EXPECT_TRUE(longBar->ShownText.endsWith(QStringLiteral("...")));
}

TEST(Thumbnails, TilesLayOutAndTakeTheirPictures)
{
    testsupport::TempDir dir;
    QStringList files;
    for (int i = 0; i < 5; ++i) {
        files << dir.file(QStringLiteral("project%1.tvk").arg(i));
        testsupport::writeBytes(files.last(), "x");
    }
    QImage picture(100, 60, QImage::Format_RGB32);
    picture.fill(QColor(255, 0, 255));  // the key colour at (1, 1)
    picture.setPixelColor(50, 30, QColor(0, 128, 0));
    // Only the first project gets a picture. It is looked for under the full file name with ".bmp"
    // added, so "project0.tvk.bmp".
    picture.save(files[0] + QStringLiteral(".bmp"));
    const QString savedApp = GetAppFolder();
    // This setting outlives the test, so the old folder is noted first and put back at the end.
    SetAppFolder(dir.path());  // no "thumbnail.bmp" there yet

    TBRNThumbnailScrollBox box;
    // The frame is added to the width so that the viewport is exactly 820, which the positions
    // below are worked out from.
    box.resize(820 + box.frameWidth() * 2, 600);
    box.show();
    box.SetFiles(files + QStringList{dir.file(QStringLiteral("missing.tvk"))});
    // Six names are given but one file does not exist, and it gets no tile.
    ASSERT_EQ(box.Tiles().size(), 5);
    ASSERT_EQ(box.viewport()->width(), 820);
    // Three tiles of 240 and two gaps of 20 take 760 of the 820 pixels. The 60 left over are
    // halved, so the columns start at 30, 290 and 550. The second row starts at 20 + 200 + 20 =
    // 240.
    const QList<QRect> expected = {QRect(30, 20, 240, 200), QRect(290, 20, 240, 200), QRect(550, 20, 240, 200),
                                   QRect(30, 240, 240, 200), QRect(290, 240, 240, 200)};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(box.Tiles()[i]->geometry(), expected[i]);
    EXPECT_FALSE(box.Tiles()[0]->Bitmap.isNull());
    EXPECT_EQ(qAlpha(box.Tiles()[0]->Bitmap.pixel(0, 0)), 0);  // key colour masked out
    EXPECT_TRUE(box.Tiles()[1]->Bitmap.isNull());
    EXPECT_EQ(box.Tiles()[0]->Caption(), QStringLiteral("project0.tvk"));
    const QImage tile = uitest::Shot(*box.Tiles()[0], QStringLiteral("thumbnail-tile"));
    EXPECT_EQ(box.Tiles()[0]->PictureRect, QRect(11, 11, 100, 60));  // 10 inside the 1-pixel border
    // The frame lies just outside the picture, whose first pixel is at (11, 11).
    EXPECT_EQ(tile.pixelColor(10, 10), QColor(0xD2, 0xD2, 0xD2));  // the picture's frame
    // The green pixel at (50, 30) of the picture appears at 11 + 50 and 11 + 30.
    EXPECT_EQ(tile.pixelColor(61, 41), QColor(0, 128, 0));
    // The number in the note has blue first and red last, so 95, 75, 3D becomes red 3D, green 75,
    // blue 95.
    EXPECT_EQ(tile.pixelColor(0, 100), QColor(0x3D, 0x75, 0x95));  // border $95753D
    // The picture's 60 rows start at 11 and end before row 71. The folder text starts more than 15
    // pixels below that.
    EXPECT_GT(box.Tiles()[0]->FolderTop, 71 + 15);
    uitest::Shot(box, QStringLiteral("thumbnail-box"));

    // The program's picture stands in for a missing one.
    picture.save(dir.file(QStringLiteral("thumbnail.bmp")));
    box.SetFiles(files);
    EXPECT_FALSE(box.Tiles()[1]->Bitmap.isNull());

    int clicked = 0;
    QString clickedFile;
    box.OnFileClick = [&](TBRNThumbnailScrollBox*, const QString& f) {
        ++clicked;
        clickedFile = f;
    };
    // Hovering tints the tile, and the leave event sent below turns it white again.
    QTest::mouseMove(box.Tiles()[2], QPoint(120, 190));
    QApplication::processEvents();
    EXPECT_EQ(box.Tiles()[2]->Color(), TColor(0xEFEDEE));
    QTest::mouseClick(box.Tiles()[2], Qt::LeftButton, Qt::NoModifier, QPoint(120, 190));
    EXPECT_EQ(clicked, 1);
    EXPECT_EQ(clickedFile, files[2]);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(box.Tiles()[2], &leave);
    EXPECT_EQ(box.Tiles()[2]->Color(), TColor(0xFFFFFF));

    box.resize(250, 600);
    QApplication::processEvents();
    EXPECT_EQ(box.Tiles()[1]->y(), 240);  // one column, tiles centred or cut
    // Too narrow for two columns, the box centres the single one. A viewport below 240 gives a
    // negative x, for example -5 at 230, so both sides are cut equally.
    EXPECT_EQ(box.Tiles()[0]->x(), (box.viewport()->width() - 240) / 2);
    // A file name is shown as it is: it can neither lose text nor make a link.
    const QString odd = dir.file(QStringLiteral("R&D <B>plan &lt; <A HREF=\"x\">.tvk"));
    testsupport::writeBytes(odd, "x");
    box.SetFiles({odd});
    ASSERT_EQ(box.Tiles().size(), 1);
    // Paints the tile first, so the empty list of links speaks for the drawn caption.
    box.Tiles()[0]->grab();
    EXPECT_TRUE(box.Tiles()[0]->HotSpots.isEmpty());
    EXPECT_EQ(UnescapeMarkupText(box.Tiles()[0]->Caption()), QFileInfo(odd).fileName());
    // An empty list removes the tiles that were there.
    box.SetFiles({});
    EXPECT_TRUE(box.Tiles().isEmpty());
    SetAppFolder(savedApp);
}
