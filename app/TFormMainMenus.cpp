// The menu bar, the tool bars and the command handlers of the main window.
#include "app/TFormMain.h"

#include "app/MainWindowRoad.h"
#include "app/frmGeneratedFiles.h"
#include "app/frmNewMessagesList.h"
#include "ui/BRNMessagesPanel.h"
#include "editors/frmCreateNewTarget.h"
#include "app/TFormAbout.h"
#include "foundation/FileUtils.h"
#include "foundation/Services.h"
#include "foundation/zTarvikGlobals.h"
#include "ui/UIServices.h"
#include "ui/frmDialog.h"
#include "diagram/core/zDiagram.h"

#include <QFileInfo>
#include <QUrl>

#include "diagram/DGPanelView.h"
#include "foundation/ObjectIds.h"
#include "app/core/AppDialogs.h"
#include "project/BRNProject.h"
#include "project/BRNUndo.h"
#include "model/zDataDictionary.h"

#include <QAction>
#include <QActionGroup>
#include <QDockWidget>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QToolBar>

namespace {

// The pictures of the drawing tools, painted so that the program carries no
// image files: pointer, entity, identifying, non-identifying and many-to-many
// relationship, subcategory, text area, group box and hand.
QIcon drawingToolIcon(int tool)
{
    // A new QPixmap has undefined content, so it is made transparent before anything is painted.
    // All coordinates below assume this 24 by 24 grid, which is also the icon size the tool bars
    // set, so the pictures need no scaling there.
    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(40, 40, 40);
    p.setPen(QPen(ink, 1.5));
    switch (tool) {
    case 0: {  // pointer
        // Seven corners: the tip at (7, 3), down the left edge, around the tail and out to the
        // right wing at (18, 14). drawPolygon closes the last side itself; the count passed to it
        // must match the array.
        const QPointF arrow[] = {{7, 3}, {7, 19}, {11, 15}, {14, 21}, {16, 20}, {13, 14}, {18, 14}};
        p.setBrush(Qt::white);
        p.drawPolygon(arrow, 7);
        break;
    }
    case 1:  // entity
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4, 5, 16, 14));
        // The header band begins 0.75 inside the frame, half of the 1.5 pen, so it meets the inner
        // edge of the outline without covering it. It ends at 5.75 + 3.5 = 9.25, again 0.75 short
        // of the dividing line at y 10.
        p.fillRect(QRectF(4.75, 5.75, 14.5, 3.5), QColor(40, 90, 160));
        p.drawLine(QPointF(4, 10), QPointF(20, 10));
        break;
    case 2:  // identifying relationship
    case 3:  // non-identifying relationship
    case 4:  // many-to-many
        // The three relationship kinds share one diagonal. Only tool 3 is dashed, each kind ends
        // in a dot at (19, 5), and tool 4 alone gets a second dot at the other end.
        p.setPen(QPen(ink, 1.5, tool == 3 ? Qt::DashLine : Qt::SolidLine));
        p.drawLine(QPointF(4, 20), QPointF(19, 5));
        // Without a pen the dots are pure fill: half a line width would otherwise widen their
        // radius of 2.5, and tool 3 would get a dashed rim.
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawEllipse(QPointF(19, 5), 2.5, 2.5);
        if (tool == 4)
            p.drawEllipse(QPointF(4, 20), 2.5, 2.5);
        break;
    case 5:  // subcategory
        p.setBrush(Qt::white);
        // The circle reaches from y 5 to y 15, so the first bar crosses its lower part at 13 and
        // the second touches its bottom at 15. The stem then starts just below, at 16.
        p.drawEllipse(QPointF(12, 10), 5, 5);
        p.drawLine(QPointF(7, 13), QPointF(17, 13));
        p.drawLine(QPointF(8, 15), QPointF(16, 15));
        p.drawLine(QPointF(12, 16), QPointF(12, 21));
        break;
    case 6: {  // text area
        p.setBrush(QColor(255, 255, 225));
        p.drawRect(QRectF(4, 4, 16, 16));
        QFont f;
        // A size in pixels, not points, keeps the letter inside the 16 by 16 box whatever the
        // screen's resolution is.
        f.setPixelSize(13);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRectF(4, 4, 16, 16), Qt::AlignCenter, QStringLiteral("T"));
        break;
    }
    case 7:  // group box
        p.setPen(QPen(ink, 1.2, Qt::DashLine));
        p.drawRoundedRect(QRectF(3, 5, 18, 15), 2, 2);
        // Back to a solid pen, or the short caption line inside the frame would be dashed like the
        // frame itself.
        p.setPen(QPen(ink, 1.2));
        p.drawLine(QPointF(5, 8), QPointF(11, 8));
        break;
    // Any number outside 0 to 7 lands here; buildMenus asks for the hand with 8. A new tool
    // therefore needs its own case, or its button shows a hand.
    default: {  // hand
        p.setBrush(QColor(250, 220, 180));
        QPainterPath hand;
        hand.addRoundedRect(QRectF(6, 10, 12, 11), 3, 3);
        // Four fingers, each 3 wide, stand side by side from x 6 to x 18, the width of the palm.
        // The outer ones (i 0 and 3) start at y 5 and the inner ones at y 3; being 9 tall they end
        // at 14 and 12, so all of them overlap the palm, which begins at 10.
        for (int i = 0; i < 4; ++i)
            hand.addRoundedRect(QRectF(6 + i * 3, 3 + (i == 0 || i == 3 ? 2 : 0), 3, 9), 1.5, 1.5);
        // Merges palm and fingers into one outline. Drawn unmerged, the inner edges would show,
        // and the default odd-even rule would leave the overlaps unfilled.
        p.drawPath(hand.simplified());
        break;
    }
    }
    return QIcon(pixmap);
}

// The pictures of the main and database tool bars, painted like those of the
// drawing tools; the command's text is the button's tooltip.
QIcon commandIcon(const QString& handler)
{
    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(40, 40, 40);
    const QColor paper(255, 255, 255);
    const QColor blue(40, 90, 160);
    p.setPen(QPen(ink, 1.4));
    // A sheet with a folded corner.
    auto sheet = [&](const QRectF& r) {
        // Five corners, clockwise from the top left. The top right corner is cut off by 4 pixels,
        // and the two lines after the polygon draw the fold there. The brush is left white
        // afterwards, so a branch that fills another shape must set its own.
        const QPointF page[] = {r.topLeft(), {r.right() - 4, r.top()}, {r.right(), r.top() + 4}, r.bottomRight(),
                                r.bottomLeft()};
        p.setBrush(paper);
        p.drawPolygon(page, 5);
        p.drawLine(QPointF(r.right() - 4, r.top()), QPointF(r.right() - 4, r.top() + 4));
        p.drawLine(QPointF(r.right() - 4, r.top() + 4), QPointF(r.right(), r.top() + 4));
    };
    // The vector (dx, dy) runs from the middle of the base to the tip, and the base corners lie as
    // far to each side as the head is long. Tip (12, 9) with (0, 3) gives corners (9, 6) and (15,
    // 6), an arrow pointing down; tip (4, 9) with (-4, 0) gives (8, 5) and (8, 13), one pointing
    // left.
    auto arrowHead = [&](const QPointF& tip, qreal dx, qreal dy) {
        // The head is filled with the colour of the current pen, so the caller has to set the pen
        // before the call. The brush stays changed afterwards.
        p.setBrush(p.pen().color());
        const QPointF head[] = {tip, {tip.x() - dx - dy, tip.y() - dy + dx}, {tip.x() - dx + dy, tip.y() - dy - dx}};
        p.drawPolygon(head, 3);
    };
    if (handler == QLatin1String("mnuNewProjectClick")) {
        sheet(QRectF(5, 3, 13, 18));
        // The plus is centred on (16, 18), over the lower right part of the page, so it has to be
        // painted after the page.
        p.setPen(QPen(QColor(30, 140, 60), 2));
        p.drawLine(QPointF(16, 14), QPointF(16, 22));
        p.drawLine(QPointF(12, 18), QPointF(20, 18));
    } else if (handler == QLatin1String("mnuOpenProjectClick")) {
        p.setBrush(QColor(245, 205, 110));
        // The back with its tab is painted first. The lighter front then covers its lower part and
        // leans to the right, reaching x 23 where the back ends at 20.
        const QPointF back[] = {{3, 6}, {9, 6}, {11, 8}, {20, 8}, {20, 19}, {3, 19}};
        p.drawPolygon(back, 6);
        p.setBrush(QColor(250, 225, 150));
        const QPointF front[] = {{3, 19}, {6, 11}, {23, 11}, {20, 19}};
        p.drawPolygon(front, 4);
    } else if (handler == QLatin1String("mnuSaveProjectClick")) {
        p.setBrush(blue);
        // The blue body spans 4 to 20 in both directions and comes first. The white and the grey
        // plate painted over it are 10 wide and start at x 7, which leaves 3 pixels of blue on
        // either side.
        p.drawRoundedRect(QRectF(4, 4, 16, 16), 1.5, 1.5);
        p.setBrush(paper);
        p.drawRect(QRectF(7, 4, 10, 6));
        p.setBrush(QColor(220, 220, 220));
        p.drawRect(QRectF(7, 13, 10, 7));
    } else if (handler == QLatin1String("mnuUndoClick")) {
        p.setPen(QPen(blue, 2));
        // The path is open, but drawPath would still fill it if a brush were set, turning the bow
        // into a solid shape.
        p.setBrush(Qt::NoBrush);
        QPainterPath curve;
        curve.moveTo(8, 9);
        curve.lineTo(14, 9);
        // Both control points lie at x 22, which pulls the bow out to x 20 at its middle: a
        // quarter of 14 plus three quarters of 22. It comes back to x 14 ten pixels lower.
        curve.cubicTo(22, 9, 22, 19, 14, 19);
        curve.lineTo(9, 19);
        p.drawPath(curve);
        // A thinner pen keeps the outline from swelling the small head, while the colour stays
        // blue because arrowHead fills with it. The base of the head lies at x 8, exactly where
        // the bow begins.
        p.setPen(QPen(blue, 1));
        arrowHead(QPointF(4, 9), -4, 0);
    } else if (handler == QLatin1String("mnuCopyClick")) {
        // The order gives the depth: the second page is painted later and covers the first where
        // they overlap, from x 9 to 14 and y 7 to 17.
        sheet(QRectF(3, 3, 11, 14));
        sheet(QRectF(9, 7, 11, 14));
    } else if (handler == QLatin1String("mnuPasteClick")) {
        // Board, clip and sheet are painted from back to front. The sheet sticks out of the board
        // by 2 pixels on the right and 1 at the bottom, so it reads as a separate page.
        p.setBrush(QColor(200, 150, 90));
        p.drawRoundedRect(QRectF(4, 4, 14, 17), 1.5, 1.5);
        p.setBrush(QColor(160, 160, 160));
        p.drawRect(QRectF(8, 2.5, 6, 3));
        sheet(QRectF(10, 9, 10, 13));
    } else if (handler == QLatin1String("mnuDeleteClick")) {
        p.setPen(QPen(QColor(200, 40, 40), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(6, 6), QPointF(18, 18));
        p.drawLine(QPointF(18, 6), QPointF(6, 18));
    } else if (handler == QLatin1String("mnuAlignClick")) {
        p.setPen(QPen(ink, 1.5));
        // Both bars start at x 4, on this line. Their different widths, 14 and 9, make it visible
        // that the left edges are what is lined up.
        p.drawLine(QPointF(4, 3), QPointF(4, 21));
        p.setBrush(QColor(120, 160, 220));
        p.drawRect(QRectF(4, 5, 14, 5));
        p.drawRect(QRectF(4, 13, 9, 5));
    } else if (handler == QLatin1String("mnuPrintClick")) {
        // Painted from back to front: the paper going in, the body over its lower end from y 9 on,
        // and last the printed sheet, which starts inside the body at y 15 and hangs out below it.
        sheet(QRectF(7, 2, 10, 8));
        p.setBrush(QColor(190, 190, 190));
        p.drawRoundedRect(QRectF(3, 9, 18, 9), 1.5, 1.5);
        p.setBrush(paper);
        p.drawRect(QRectF(7, 15, 10, 6));
    } else if (handler == QLatin1String("mnuExportImageClick")) {
        p.setBrush(QColor(200, 225, 250));
        p.drawRect(QRectF(3, 4, 18, 15));
        // From here on the shapes are plain fills without outlines. The hills stay one pixel
        // inside the frame, from x 4 to 20 and down to y 18, so they do not cover its lines.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(60, 150, 90));
        const QPointF hills[] = {{4, 18}, {10, 10}, {14, 15}, {17, 12}, {20, 18}};
        p.drawPolygon(hills, 5);
        p.setBrush(QColor(240, 190, 40));
        p.drawEllipse(QPointF(16, 8), 2, 2);
    } else if (handler == QLatin1String("mnuCheckModelClick")) {
        sheet(QRectF(4, 3, 13, 18));
        p.setPen(QPen(QColor(30, 140, 60), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        // The tick starts on the page and ends at x 21, past the page's right edge at 17. It is an
        // open line, so drawPolyline is used: drawPolygon would add a third side.
        const QPointF tick[] = {{9, 14}, {13, 19}, {21, 8}};
        p.drawPolyline(tick, 3);
    } else if (handler == QLatin1String("mnuGenerateDatabaseClick")) {
        // A database drum with an arrow into it.
        p.setBrush(QColor(120, 160, 220));
        // The drum's side: a rectangle from y 9 to 19. Its straight upper and lower edges are
        // hidden by what follows, the lower one by the bottom ellipse and the upper one by the
        // lid.
        p.drawRect(QRectF(5, 9, 14, 10));
        p.drawEllipse(QRectF(5, 16, 14, 5));
        p.setPen(Qt::NoPen);
        // Paints over the upper arc of the bottom ellipse, so that only its lower curve remains.
        // It has no pen and is inset by 0.7, half of the 1.4 line, which keeps the two vertical
        // sides visible.
        p.drawRect(QRectF(5.7, 12, 12.6, 7));
        p.setPen(QPen(ink, 1.4));
        // The lid goes last. Its centre is at y 9, right on the rectangle's upper edge, which
        // disappears under the fill.
        p.drawEllipse(QRectF(5, 6.5, 14, 5));
        p.setPen(QPen(QColor(30, 140, 60), 2));
        // The shaft stops at y 6, where the base of the arrow head lies: the tip is at 9 and the
        // head is 3 long. A longer shaft would run on under the head.
        p.drawLine(QPointF(12, 1), QPointF(12, 6));
        p.setPen(QPen(QColor(30, 140, 60), 1));
        arrowHead(QPointF(12, 9), 0, 3);
    } else if (handler == QLatin1String("mnuZoomInClick") || handler == QLatin1String("mnuZoomOutClick")) {
        // A magnifier with a plus or a minus.
        p.setBrush(paper);
        p.drawEllipse(QPointF(10, 10), 6.5, 6.5);
        p.setPen(QPen(ink, 3, Qt::SolidLine, Qt::RoundCap));
        // The handle starts about 7.1 from the lens centre (10, 10), just beyond the radius of
        // 6.5, so it does not run into the glass.
        p.drawLine(QPointF(15, 15), QPointF(21, 21));
        p.setPen(QPen(blue, 1.8));
        p.drawLine(QPointF(7, 10), QPointF(13, 10));
        // Both zoom commands share the horizontal stroke; only zooming in adds the vertical one
        // that makes it a plus.
        if (handler == QLatin1String("mnuZoomInClick"))
            p.drawLine(QPointF(10, 7), QPointF(10, 13));
    } else if (handler == QLatin1String("mnuZoomTo100Click")) {
        QFont f;
        f.setPixelSize(11);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRectF(0, 0, 24, 24), Qt::AlignCenter, QStringLiteral("1:1"));
    } else if (handler == QLatin1String("mnuFittoviewClick")) {
        // Four corners around a frame.
        p.setPen(QPen(ink, 1.8));
        // Each corner is an L of three points with arms 5 long, listed clockwise from the top
        // left. They are drawn as open lines, since closing them would turn each into a triangle.
        const QPointF corners[][3] = {{{3, 8}, {3, 3}, {8, 3}},
                                      {{16, 3}, {21, 3}, {21, 8}},
                                      {{21, 16}, {21, 21}, {16, 21}},
                                      {{8, 21}, {3, 21}, {3, 16}}};
        for (const auto& corner : corners)
            p.drawPolyline(corner, 3);
        p.setPen(QPen(blue, 1.4));
        p.setBrush(QColor(200, 225, 250));
        p.drawRect(QRectF(7.5, 7.5, 9, 9));
    } else {
        // A name without a picture gives a null icon. buildToolBars looks pictures up by the
        // action's name, so a command newly put on a tool bar needs a branch above, and a renamed
        // action needs its branch renamed as well.
        return QIcon();
    }
    return QIcon(pixmap);
}

} // namespace

// The object name is the key by which the menu is found again, as BuildImportMenus does with
// findChild. The caption can be changed freely; the name cannot be without changing those lookups.
QMenu* TFormMain::addMenu(QMenuBar* bar, const QString& name, const QString& caption)
{
    QMenu* menu = bar->addMenu(caption);
    menu->setObjectName(name);
    return menu;
}

// A submenu consists of two objects, the menu and the action that stands for it in the parent. The
// action gets the suffix "Item", so mnuReopen and mnuReopenItem stay distinct when something is
// looked up by name.
QMenu* TFormMain::addMenu(QMenu* parent, const QString& name, const QString& caption)
{
    QMenu* menu = parent->addMenu(caption);
    menu->setObjectName(name);
    menu->menuAction()->setObjectName(name + QStringLiteral("Item"));
    return menu;
}

// Makes one command and ties it to a member function of the window. With a null menu the action
// appears in no menu and the caller has to place it, as is done for the hand tool. The action is
// returned so that callers can go on to make it checkable or hide it.
QAction* TFormMain::addAction(QMenu* menu, const QString& name, const QString& caption,
                              void (TFormMain::*handler)(), const QKeySequence& shortcut)
{
    // The window is the owner, not the menu: the same action can sit in a menu and on a tool bar,
    // and clearing either does not delete it.
    auto* action = new QAction(caption, this);
    action->setObjectName(name);
    // An empty sequence means no shortcut. A standard key that has no binding on the current
    // platform arrives here as an empty sequence too.
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    // Every command ends in the command state.
    connect(action, &QAction::triggered, this, [this, handler] {
        // Handler and refresh sit in two separate Guarded calls. In one common body, an exception
        // from the handler would skip the refresh and leave items enabled or checked as they were
        // before the command.
        Guarded([this, handler] { (this->*handler)(); });
        Guarded([this] { UpdateCommandState(); });
    });
    if (menu)
        menu->addAction(action);
    return action;
}

// Adds one action per caption and calls the handler with the caption's position. The order of the
// list is therefore part of its meaning: "Primary keys" is third under the attribute display
// levels, so DisplayLevelClick receives 2. Inserting a caption in the middle shifts the numbers of
// those after it.
void TFormMain::addGroup(QMenu* menu, const QString& name, const QStringList& captions,
                         void (TFormMain::*handler)(int), bool exclusive)
{
    auto* group = new QActionGroup(this);
    group->setObjectName(name + QStringLiteral("Group"));
    // The flag has two effects: an exclusive group holds choices, so its actions are checkable and
    // one check replaces another. The line widths and name templates pass false; they are one-off
    // commands and show no check.
    group->setExclusive(exclusive);
    for (int i = 0; i < captions.size(); ++i) {
        // An action created with a group as its parent joins that group by itself and is owned by
        // it. The menu only displays it, which is why it is added there separately.
        auto* action = new QAction(captions[i], group);
        action->setObjectName(name + QStringLiteral("_") + QString::number(i));
        action->setCheckable(exclusive);
        // The position is captured by value, so each action keeps its own number after the loop
        // has moved on.
        connect(action, &QAction::triggered, this, [this, handler, i] {
            Guarded([this, handler, i] { (this->*handler)(i); });
            Guarded([this] { UpdateCommandState(); });
        });
        menu->addAction(action);
    }
}

// Creates the menu bar, the drawing tool actions and the messages popup. It has to run before
// buildToolBars, which finds the commands by the object names given here and takes its tools from
// DrawingTools. Menu entries appear in the order of the calls.
void TFormMain::buildMenus()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu"));
    using F = TFormMain;

    // This variable is pointed at one top menu after another, so an entry belongs to the menu
    // assigned most recently above it. Moving a call across such an assignment moves the entry to
    // another menu.
    QMenu* m = addMenu(bar, QStringLiteral("mnuFile"), QStringLiteral("&File"));
    // The standard keys leave the choice of the actual shortcut to the platform instead of fixing
    // it here.
    addAction(m, QStringLiteral("mnuNewProjectClick"), QStringLiteral("&New project..."), &F::mnuNewProjectClick,
              QKeySequence::New);
    addAction(m, QStringLiteral("mnuOpenProjectClick"), QStringLiteral("&Open project..."), &F::mnuOpenProjectClick,
              QKeySequence::Open);
    // Starts without entries; the call fixes the name and the place between opening and saving.
    addMenu(m, QStringLiteral("mnuReopen"), QStringLiteral("&Reopen"));
    addAction(m, QStringLiteral("mnuSaveProjectClick"), QStringLiteral("&Save project"), &F::mnuSaveProjectClick,
              QKeySequence::Save);
    addAction(m, QStringLiteral("mnuSaveProjectAsClick"), QStringLiteral("Save project &as..."),
              &F::mnuSaveProjectAsClick);
    addAction(m, QStringLiteral("mnuCloseProjectClick"), QStringLiteral("&Close project"), &F::mnuCloseProjectClick);
    m->addSeparator();
    addAction(m, QStringLiteral("mnuVersionsClick"), QStringLiteral("&Versions..."), &F::mnuVersionsClick);
    addAction(m, QStringLiteral("mnuArchiveCurrentVersionClick"), QStringLiteral("&Archive current version..."),
              &F::mnuArchiveCurrentVersionClick);
    m->addSeparator();
    addAction(m, QStringLiteral("mnuPrintClick"), QStringLiteral("&Print..."), &F::mnuPrintClick, QKeySequence::Print);
    addAction(m, QStringLiteral("mnuPageSetupClick"), QStringLiteral("Page setup..."), &F::mnuPageSetupClick);
    addAction(m, QStringLiteral("mnuExportImageClick"), QStringLiteral("&Export as image..."),
              &F::mnuExportImageClick);
    addAction(m, QStringLiteral("mnuReportsClick"), QStringLiteral("Repor&ts..."), &F::mnuReportsClick);
    addAction(m, QStringLiteral("mnuExportCSVClick"), QStringLiteral("Export data dictionary to CSV..."),
              &F::mnuExportCSVClick);
    m->addSeparator();
    addAction(m, QStringLiteral("mnuExitClick"), QStringLiteral("E&xit"), &F::mnuExitClick);

    m = addMenu(bar, QStringLiteral("mnuEdit"), QStringLiteral("&Edit"));
    addAction(m, QStringLiteral("mnuUndoClick"), QStringLiteral("Undo"), &F::mnuUndoClick, QKeySequence::Undo);
    m->addSeparator();
    addAction(m, QStringLiteral("mnuCopyClick"), QStringLiteral("&Copy"), &F::mnuCopyClick, QKeySequence::Copy);
    addAction(m, QStringLiteral("mnuCopyAsImageClick"), QStringLiteral("Copy as image"), &F::mnuCopyAsImageClick);
    addAction(m, QStringLiteral("mnuPasteClick"), QStringLiteral("&Paste"), &F::mnuPasteClick, QKeySequence::Paste);
    addAction(m, QStringLiteral("mnuDeleteClick"), QStringLiteral("&Delete"), &F::mnuDeleteClick,
              QKeySequence::Delete);
    // Qt has no standard key for duplicating, so the shortcut is spelled out. Qt::CTRL stands for
    // the Command key on macOS.
    addAction(m, QStringLiteral("mnuDuplicateClick"), QStringLiteral("D&uplicate"), &F::mnuDuplicateClick,
              QKeySequence(Qt::CTRL | Qt::Key_D));
    addAction(m, QStringLiteral("mnuSelectAllClick"), QStringLiteral("Select &all"), &F::mnuSelectAllClick,
              QKeySequence::SelectAll);
    m->addSeparator();
    // Only the submenu variable changes here. The top menu variable stays on "&Edit", so the
    // entries after the two submenus go back to the upper level without further ado.
    QMenu* sub = addMenu(m, QStringLiteral("mnuSelect"), QStringLiteral("Select"));
    addAction(sub, QStringLiteral("mnuSelectHighlightedClick"), QStringLiteral("Select highlighted objects"),
              &F::mnuSelectHighlightedClick);
    addAction(sub, QStringLiteral("mnuSelectTransitiveClick"), QStringLiteral("Select transitive"),
              &F::mnuSelectTransitiveClick);
    addAction(sub, QStringLiteral("mnuSelectParentsClick"), QStringLiteral("Select parents"),
              &F::mnuSelectParentsClick);
    addAction(sub, QStringLiteral("mnuSelectChildrenClick"), QStringLiteral("Select children"),
              &F::mnuSelectChildrenClick);
    addAction(sub, QStringLiteral("mnuSelectParentsAndChildrenClick"), QStringLiteral("Select parents and children"),
              &F::mnuSelectParentsAndChildrenClick);
    addAction(sub, QStringLiteral("mnuSelectUsingFilterClick"), QStringLiteral("Select using a filter..."),
              &F::mnuSelectUsingFilterClick);
    addAction(sub, QStringLiteral("mnuSelectByLabelsClick"), QStringLiteral("Select by label(s)..."),
              &F::mnuSelectByLabelsClick);
    sub = addMenu(m, QStringLiteral("mnuHighlight"), QStringLiteral("Highlight"));
    addAction(sub, QStringLiteral("mnuHighlightTransitiveClick"), QStringLiteral("Highlight transitive"),
              &F::mnuHighlightTransitiveClick);
    addAction(sub, QStringLiteral("mnuHighlightParentsClick"), QStringLiteral("Highlight parents"),
              &F::mnuHighlightParentsClick);
    addAction(sub, QStringLiteral("mnuHighlightChildrenClick"), QStringLiteral("Highlight children"),
              &F::mnuHighlightChildrenClick);
    addAction(sub, QStringLiteral("mnuHighlightParentsAndChildrenClick"),
              QStringLiteral("Highlight parents and children"), &F::mnuHighlightParentsAndChildrenClick);
    addAction(sub, QStringLiteral("mnuHighlightSelectedClick"), QStringLiteral("Highlight selected objects"),
              &F::mnuHighlightSelectedClick);
    addAction(sub, QStringLiteral("mnuHighlightUsingFilterClick"), QStringLiteral("Highlight using a filter..."),
              &F::mnuHighlightUsingFilterClick);
    m->addSeparator();
    addAction(m, QStringLiteral("mnuAlignToGridClick"), QStringLiteral("Align to &grid"), &F::mnuAlignToGridClick);
    addAction(m, QStringLiteral("mnuAlignClick"), QStringLiteral("&Align"), &F::mnuAlignClick);
    m->addSeparator();
    addAction(m, QStringLiteral("mnuSearchClick"), QStringLiteral("&Search..."), &F::mnuSearchClick,
              QKeySequence::Find);
    // In a caption a single ampersand marks the access key, so it takes two to show one.
    addAction(m, QStringLiteral("mnuSearchAndReplaceClick"), QStringLiteral("Search && replace..."),
              &F::mnuSearchAndReplaceClick, QKeySequence::Replace);
    addAction(m, QStringLiteral("mnuSearchReplaceDataTypesClick"), QStringLiteral("Search && replace data types..."),
              &F::mnuSearchReplaceDataTypesClick);

    m = addMenu(bar, QStringLiteral("mnuView"), QStringLiteral("&View"));
    // Each tuple holds object name, caption and handler. The entries are checkable because each
    // stands for a window that is open or closed. Qt flips the check of such an action before it
    // sends triggered, so the handler already sees the new check.
    for (auto [name, caption, handler] :
         {std::tuple{"mnuObjectBrowserClick", "Object browser", &F::mnuObjectBrowserClick},
          std::tuple{"mnuLabelBrowserClick", "Label browser", &F::mnuLabelBrowserClick},
          std::tuple{"mnuPackageBrowserClick", "Package browser", &F::mnuPackageBrowserClick},
          std::tuple{"mnuMessageListClick", "Messages window", &F::mnuMessageListClick},
          std::tuple{"mnuPanAndZoomClick", "Pan and zoom window", &F::mnuPanAndZoomClick},
          std::tuple{"mnuCodeEditorClick", "Code editor", &F::mnuCodeEditorClick}})
        addAction(m, QString::fromLatin1(name), QString::fromLatin1(caption), handler)->setCheckable(true);
    sub = addMenu(m, QStringLiteral("mnuRestore"), QStringLiteral("Restore"));
    addAction(sub, QStringLiteral("mnuRestoreDockableWindowsClick"), QStringLiteral("Restore dockable windows"),
              &F::mnuRestoreDockableWindowsClick);
    m->addSeparator();
    addAction(m, QStringLiteral("mnuZoomInClick"), QStringLiteral("Zoom in"), &F::mnuZoomInClick,
              QKeySequence::ZoomIn);
    addAction(m, QStringLiteral("mnuZoomOutClick"), QStringLiteral("Zoom out"), &F::mnuZoomOutClick,
              QKeySequence::ZoomOut);
    addAction(m, QStringLiteral("mnuZoomTo100Click"), QStringLiteral("Zoom to 100%"), &F::mnuZoomTo100Click);
    addAction(m, QStringLiteral("mnuFittoviewClick"), QStringLiteral("Fit diagram to view"), &F::mnuFittoviewClick);
    m->addSeparator();
    // The submenu is created in the same expression and handed straight to addGroup. No choice is
    // checked while the menus are built; the handler only gets the position, from 0 for all
    // attributes to 5 for the first 20.
    addGroup(addMenu(m, QStringLiteral("mnuAttributeDisplayLevel"), QStringLiteral("Attribute display level")),
             QStringLiteral("DisplayLevelClick"),
             {QStringLiteral("All attributes"), QStringLiteral("Keys"), QStringLiteral("Primary keys"),
              QStringLiteral("Entity (no attributes)"), QStringLiteral("First 10 attributes"),
              QStringLiteral("First 20 attributes")},
             &F::DisplayLevelClick);
    addGroup(addMenu(m, QStringLiteral("mnuIndexDisplayLevel"), QStringLiteral("Index display level")),
             QStringLiteral("IndexesToDisplayClick"),
             {QStringLiteral("None"), QStringLiteral("All indexes"), QStringLiteral("Non key indexes")},
             &F::IndexesToDisplayClick);
    addGroup(addMenu(m, QStringLiteral("mnuDataTypeDisplay"), QStringLiteral("Data type display setting")),
             QStringLiteral("VisibleAttributesClick"),
             {QStringLiteral("Do not display data types"), QStringLiteral("Data type"),
              QStringLiteral("Data type or domain"), QStringLiteral("Physical data type"),
              QStringLiteral("Physical data type or domain")},
             &F::VisibleAttributesClick);
    addGroup(addMenu(m, QStringLiteral("mnuEntityCaptionStyle"), QStringLiteral("Entity caption style")),
             QStringLiteral("EntityCaptionStyleClick"),
             {QStringLiteral("Simple name"), QStringLiteral("Qualified name (includes schema)")},
             &F::EntityCaptionStyleClick);
    addGroup(addMenu(m, QStringLiteral("mnuRelationshipCaptionStyle"), QStringLiteral("Relationship caption style")),
             QStringLiteral("CaptionStyleClick"),
             {QStringLiteral("None"), QStringLiteral("Parent and child phrase"),
              QStringLiteral("Relationship name")},
             &F::CaptionStyleClick);
    addGroup(addMenu(m, QStringLiteral("mnuLabelDisplayStyle"), QStringLiteral("Label display style")),
             QStringLiteral("LabelDisplayStyleClick"),
             {QStringLiteral("No labels"), QStringLiteral("Show labels with names"),
              QStringLiteral("Show labels with names (Aligned)"), QStringLiteral("Show labels without names"),
              QStringLiteral("Show labels without names (Aligned)")},
             &F::LabelDisplayStyleClick);
    addGroup(addMenu(m, QStringLiteral("mnuHighlightMode"), QStringLiteral("Highlight mode")),
             QStringLiteral("HighlightModeClick"),
             {QStringLiteral("Do not highlight objects"), QStringLiteral("Highlight related objects"),
              QStringLiteral("Highlight transitive"), QStringLiteral("Highlight parents"),
              QStringLiteral("Highlight children"), QStringLiteral("Highlight parents and children")},
             &F::HighlightModeClick);
    addGroup(addMenu(m, QStringLiteral("mnuNotation"), QStringLiteral("Notation")), QStringLiteral("mnuNotationClick"),
             {QStringLiteral("Relational"), QStringLiteral("IDEF1X")}, &F::mnuNotationClick);
    // The indicators are independent switches. They are checkable without a group, since an
    // exclusive group would allow only one of the four at a time.
    sub = addMenu(m, QStringLiteral("mnuIndicators"), QStringLiteral("Indicators"));
    addAction(sub, QStringLiteral("mnuShowPrimaryKeyIndicatorClick"), QStringLiteral("Show primary key indicator"),
              &F::mnuShowPrimaryKeyIndicatorClick)->setCheckable(true);
    addAction(sub, QStringLiteral("mnuShowForeignKeyIndicatorClick"), QStringLiteral("Show foreign key indicator"),
              &F::mnuShowForeignKeyIndicatorClick)->setCheckable(true);
    addAction(sub, QStringLiteral("mnuShowNotNullIndicatorClick"), QStringLiteral("Show not null indicator"),
              &F::mnuShowNotNullIndicatorClick)->setCheckable(true);
    addAction(sub, QStringLiteral("mnuShowIndexIndicatorClick"), QStringLiteral("Show index indicator"),
              &F::mnuShowIndexIndicatorClick)->setCheckable(true);
    m->addSeparator();
    addAction(m, QStringLiteral("mnuDisplayPreferencesClick"), QStringLiteral("&Display preferences..."),
              &F::mnuDisplayPreferencesClick);

    m = addMenu(bar, QStringLiteral("mnuInsert"), QStringLiteral("&Insert"));
    // The items of "&Insert" are checked by the command state after the
    // tool that is down; the tool bar's buttons are one exclusive group of
    // their own (ToolButtonClick_0 ... _7 and the hand).
    DrawingTools = new QActionGroup(this);
    DrawingTools->setObjectName(QStringLiteral("DrawingTools"));
    DrawingTools->setExclusive(true);
    // Counts along the list below and serves as picture number, button name and argument of
    // ToolButtonClick. The order must therefore agree with the cases of drawingToolIcon: the
    // pointer is 0 and the group box 7.
    int tool = 0;
    for (auto [name, caption, handler] :
         {std::tuple{"mnuInsertPointerClick", "Pointer", &F::mnuInsertPointerClick},
          std::tuple{"mnuInsertEntityClick", "Entity", &F::mnuInsertEntityClick},
          std::tuple{"mnuInsertIdentifyingRelationshipClick", "Identifying relationship",
                     &F::mnuInsertIdentifyingRelationshipClick},
          std::tuple{"mnuInsertNonIdentifyingRelationshipClick", "Non identifying relationship",
                     &F::mnuInsertNonIdentifyingRelationshipClick},
          std::tuple{"mnuInsertManyToManyClick", "Many-to-many relationship", &F::mnuInsertManyToManyClick},
          std::tuple{"mnuInsertSubCategoryClick", "Sub category", &F::mnuInsertSubCategoryClick},
          std::tuple{"mnuInsertTextAreaClick", "Text area", &F::mnuInsertTextAreaClick},
          std::tuple{"mnuInsertGroupBoxClick", "Groupbox", &F::mnuInsertGroupBoxClick}}) {
        // Each tool gets two actions: this menu item, which runs its own handler through
        // addAction, and a button that calls ToolButtonClick with its position. They do not share
        // a check, so both have to be set when the tool changes.
        QAction* item = addAction(m, QString::fromLatin1(name), QString::fromLatin1(caption), handler);
        item->setCheckable(true);
        // With the group as parent the button joins it at once, so pressing one button releases
        // the one that was down. The menu item stays outside the group.
        auto* button = new QAction(drawingToolIcon(tool), QString::fromLatin1(caption), DrawingTools);
        button->setObjectName(QStringLiteral("ToolButtonClick_") + QString::number(tool));
        button->setCheckable(true);
        // The button carries the name of its menu item as data, which allows the matching item to
        // be found from the button.
        button->setData(QString::fromLatin1(name));
        // A copy for the lambda. The counter itself goes on changing and is gone once this method
        // returns.
        const int position = tool;
        connect(button, &QAction::triggered, this,
                [this, position] { Guarded([this, position] { ToolButtonClick(position); }); });
        ++tool;
    }
    // The pointer is the tool that is down at the start. It is the first action because the hand
    // joins the group later; its menu item lies outside the group and needs the separate call
    // below.
    DrawingTools->actions().first()->setChecked(true);
    Action(QStringLiteral("mnuInsertPointerClick"))->setChecked(true);
    // The hand has no entry in "&Insert", hence the null menu. Going through addAction still gives
    // it a guarded handler followed by the refresh of the command state, which the other tool
    // buttons do not get from their own connection.
    QAction* hand = addAction(nullptr, QStringLiteral("sbToolHand1Click"), QStringLiteral("Hand"),
                              &F::sbToolHand1Click);
    hand->setCheckable(true);
    hand->setIcon(drawingToolIcon(8));
    // Joining the group makes the hand and the eight buttons release one another. Being added last
    // also puts it at the end of the drawing tool bar, which follows the order of the group.
    DrawingTools->addAction(hand);
    m->addSeparator();
    addAction(m, QStringLiteral("mnuAddStampClick"), QStringLiteral("Add &stamp"), &F::mnuAddStampClick);

    m = addMenu(bar, QStringLiteral("mnuDiagram"), QStringLiteral("&Diagram"));
    addAction(m, QStringLiteral("mnuDiagramClick"), QStringLiteral("Diagram properties..."), &F::mnuDiagramClick);
    addAction(m, QStringLiteral("mnuAddRemoveobjectsClick"), QStringLiteral("Add/remove objects..."),
              &F::mnuAddRemoveobjectsClick);
    m->addSeparator();
    addAction(m, QStringLiteral("mnuNewDiagramClick"), QStringLiteral("New subdiagram..."), &F::mnuNewDiagramClick);
    addAction(m, QStringLiteral("mnuNewDiagramFromSelectionClick"), QStringLiteral("New diagram from selection"),
              &F::mnuNewDiagramFromSelectionClick);
    addAction(m, QStringLiteral("mnuDiagramsClick"), QStringLiteral("List of diagrams..."), &F::mnuDiagramsClick);
    addAction(m, QStringLiteral("mnuDeleteDiagramClick"), QStringLiteral("Delete subdiagram..."),
              &F::mnuDeleteDiagramClick);
    m->addSeparator();
    addAction(m, QStringLiteral("mnuAutoLayOutClick"), QStringLiteral("Layout diagram..."), &F::mnuAutoLayOutClick);
    addAction(m, QStringLiteral("mnuDiagramColorClick"), QStringLiteral("Background color..."),
              &F::mnuDiagramColorClick);
    addAction(m, QStringLiteral("mnuShowHideRelationshipsClick"), QStringLiteral("Show/hide relationships..."),
              &F::mnuShowHideRelationshipsClick);
    addAction(m, QStringLiteral("mnuCreateSchemaDiagramsClick"),
              QStringLiteral("Create (or update) diagrams for each schema..."), &F::mnuCreateSchemaDiagramsClick);

    // F already belongs to "&File", so this menu takes O as its access key.
    m = addMenu(bar, QStringLiteral("mnuFormat"), QStringLiteral("F&ormat"));
    addAction(m, QStringLiteral("mnuFormatFontClick"), QStringLiteral("Font..."), &F::mnuFormatFontClick);
    addAction(m, QStringLiteral("mnuFormatColorClick"), QStringLiteral("Color..."), &F::mnuFormatColorClick);
    addAction(m, QStringLiteral("mnuFormatLineColorClick"), QStringLiteral("Line color..."),
              &F::mnuFormatLineColorClick);
    // Here each caption equals its position: choosing "3" calls the handler with 3. The last
    // argument makes them plain commands, so no width is shown as the current one.
    addGroup(addMenu(m, QStringLiteral("mnuFormatLineWidth"), QStringLiteral("Line width")),
             QStringLiteral("mnuFormatLineWidthClick"),
             {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")},
             &F::mnuFormatLineWidthClick, false);
    sub = addMenu(m, QStringLiteral("mnuFormatLineStyle"), QStringLiteral("Line style"));
    addAction(sub, QStringLiteral("mnuFormatSolidClick"), QStringLiteral("Solid"), &F::mnuFormatSolidClick);
    addAction(sub, QStringLiteral("mnuFormatDashClick"), QStringLiteral("Dash"), &F::mnuFormatDashClick);
    addAction(sub, QStringLiteral("mnuFormatDotClick"), QStringLiteral("Dot"), &F::mnuFormatDotClick);
    addAction(sub, QStringLiteral("mnuFormatDashDotClick"), QStringLiteral("Dash dot"), &F::mnuFormatDashDotClick);
    sub = addMenu(m, QStringLiteral("mnuTransparency"), QStringLiteral("Transparency"));
    addAction(sub, QStringLiteral("mnuTransparencyOnClick"), QStringLiteral("On"), &F::mnuTransparencyOnClick);
    addAction(sub, QStringLiteral("mnuTransparencyOffClick"), QStringLiteral("Off"), &F::mnuTransparencyOffClick);
    m->addSeparator();
    addAction(m, QStringLiteral("mnuFormatStraightenAllClick"), QStringLiteral("Straighten all"),
              &F::mnuFormatStraightenAllClick);

    m = addMenu(bar, QStringLiteral("mnuModel"), QStringLiteral("&Model"));
    addAction(m, QStringLiteral("mnuNewEntityClick"), QStringLiteral("New entity..."), &F::mnuNewEntityClick);
    addAction(m, QStringLiteral("mnuEntitiesClick"), QStringLiteral("Entities..."), &F::mnuEntitiesClick);
    addAction(m, QStringLiteral("mnuDeleteentityClick"), QStringLiteral("Delete entity..."), &F::mnuDeleteentityClick);
    m->addSeparator();
    addAction(m, QStringLiteral("mnuNewRelationshipClick"), QStringLiteral("New relationship..."),
              &F::mnuNewRelationshipClick);
    addAction(m, QStringLiteral("mnuRelationshipsClick"), QStringLiteral("Relationships..."),
              &F::mnuRelationshipsClick);
    addAction(m, QStringLiteral("mnuDeleterelationshipClick"), QStringLiteral("Delete relationship..."),
              &F::mnuDeleterelationshipClick);
    m->addSeparator();
    addAction(m, QStringLiteral("mnuDomainsClick"), QStringLiteral("Domains..."), &F::mnuDomainsClick);
    addAction(m, QStringLiteral("mnuViewSequencesClick"), QStringLiteral("Sequences..."), &F::mnuViewSequencesClick);
    addAction(m, QStringLiteral("mnuViewProceduresClick"), QStringLiteral("Procedures..."),
              &F::mnuViewProceduresClick);
    addAction(m, QStringLiteral("mnuViewViewsClick"), QStringLiteral("Views..."), &F::mnuViewViewsClick);
    addAction(m, QStringLiteral("mnuViewUserDefinedPropertiesClick"), QStringLiteral("User defined properties..."),
              &F::mnuViewUserDefinedPropertiesClick);
    addAction(m, QStringLiteral("mnuAttributePackagesClick"), QStringLiteral("Attributes packages..."),
              &F::mnuAttributePackagesClick);
    addAction(m, QStringLiteral("mnuManageSchemasownersClick"), QStringLiteral("Manage schemas/owners..."),
              &F::mnuManageSchemasownersClick);
    // addSeparator returns the separator as an action. With a name it can be looked up and shown
    // or hidden like a command.
    m->addSeparator()->setObjectName(QStringLiteral("sepUpdateIndexes"));
    addAction(m, QStringLiteral("mnuUpdateIndexesClick"), QStringLiteral("Update indexes on keys..."),
              &F::mnuUpdateIndexesClick);
    addAction(m, QStringLiteral("mnuSortAttributesClick"), QStringLiteral("Sort attributes..."),
              &F::mnuSortAttributesClick);
    addAction(m, QStringLiteral("mnuGloballyHiddenAttributesClick"), QStringLiteral("Globally hidden attributes..."),
              &F::mnuGloballyHiddenAttributesClick);
    addAction(m, QStringLiteral("mnuManageLabelsClick"), QStringLiteral("Manage labels..."),
              &F::mnuManageLabelsClick);
    addAction(m, QStringLiteral("mnuToDoListClick"), QStringLiteral("To Do list..."), &F::mnuToDoListClick);
    m->addSeparator();
    // Eight commands share one handler, told apart by position alone: 0 for the primary key, 1 for
    // the foreign key and so on up to 7 for relationship names.
    addGroup(addMenu(m, QStringLiteral("mnuApplyNameTemplates"), QStringLiteral("Apply name templates")),
             QStringLiteral("mnuApplyNameTemplateClick"),
             {QStringLiteral("Primary key"), QStringLiteral("Foreign key"), QStringLiteral("Not null constraints"),
              QStringLiteral("Default constraints"), QStringLiteral("Unique constraints"),
              QStringLiteral("Check table constraints"), QStringLiteral("Check column constraints"),
              QStringLiteral("Relationship names")},
             &F::mnuApplyNameTemplateClick, false);
    addAction(m, QStringLiteral("mnuSearchreplacenamesClick"), QStringLiteral("Change case of names..."),
              &F::mnuSearchreplacenamesClick);
    addAction(m, QStringLiteral("mnuSmartrelationshipfinderClick"), QStringLiteral("Smart relationship finder..."),
              &F::mnuSmartrelationshipfinderClick);
    m->addSeparator();
    addAction(m, QStringLiteral("mnuCheckModelClick"), QStringLiteral("Check model..."), &F::mnuCheckModelClick,
              QKeySequence(Qt::Key_F9));
    addAction(m, QStringLiteral("mnuModelValidationClick"), QStringLiteral("Model validation"),
              &F::mnuModelValidationClick)->setVisible(false);
    addAction(m, QStringLiteral("mnuProjectOptionsClick"), QStringLiteral("Pro&ject options..."),
              &F::mnuProjectOptionsClick);

    // "B": the "D" belongs to "&Diagram".
    m = addMenu(bar, QStringLiteral("mnuDatabase"), QStringLiteral("Data&base"));
    addAction(m, QStringLiteral("mnuGenerateDatabaseClick"), QStringLiteral("Generate database..."),
              &F::mnuGenerateDatabaseClick);
    addAction(m, QStringLiteral("mnuPrePostScriptsClick"), QStringLiteral("Pre/post generation scripts..."),
              &F::mnuPrePostScriptsClick);
    addAction(m, QStringLiteral("mnuViewLastGeneratedClick"), QStringLiteral("View last generated files..."),
              &F::mnuViewLastGeneratedClick);
    m->addSeparator();
    // Created empty. BuildImportMenus finds the menu by this very name and fills it from the
    // target databases; under another name it would be passed over silently and stay empty.
    addMenu(m, QStringLiteral("mnuImportDatabase"), QStringLiteral("&Import database"));
    sub = addMenu(m, QStringLiteral("mnuUpdateModel"), QStringLiteral("Compare to database and update model"));
    addAction(sub, QStringLiteral("mnuUpdateModelFromSQLFileClick"), QStringLiteral("Load from SQL file..."),
              &F::mnuUpdateModelFromSQLFileClick);
    addAction(sub, QStringLiteral("mnuUpdateModelFromDatabaseClick"), QStringLiteral("Connect to database..."),
              &F::mnuUpdateModelFromDatabaseClick);
    sub = addMenu(m, QStringLiteral("mnuUpdateDatabase"), QStringLiteral("Compare to database and update database"));
    addAction(sub, QStringLiteral("mnuUpdateDatabaseFromSQLFileClick"), QStringLiteral("Load from SQL file..."),
              &F::mnuUpdateDatabaseFromSQLFileClick);
    addAction(sub, QStringLiteral("mnuUpdateDatabaseFromDatabaseClick"), QStringLiteral("Connect to database..."),
              &F::mnuUpdateDatabaseFromDatabaseClick);
    addAction(m, QStringLiteral("mnuCompareArchivedModelsClick"),
              QStringLiteral("Compare archived models and update database..."), &F::mnuCompareArchivedModelsClick);
    addAction(m, QStringLiteral("mnuCompareAndMergeProjectsClick"), QStringLiteral("Compare and merge projects..."),
              &F::mnuCompareAndMergeProjectsClick);
    m->addSeparator();
    addAction(m, QStringLiteral("mnuSwitchTargetDatabaseClick"), QStringLiteral("S&witch target DBMS..."),
              &F::mnuSwitchTargetDatabaseClick);
    addMenu(m, QStringLiteral("mnuManageDataTypes"), QStringLiteral("Manage data types"));
    addAction(m, QStringLiteral("mnuEditConversionRulesClick"), QStringLiteral("Edit data type conversion rules..."),
              &F::mnuEditConversionRulesClick);
    addAction(m, QStringLiteral("mnuCreateNewDatabaseDefinitionFileClick"),
              QStringLiteral("Create new database definition file..."), &F::mnuCreateNewDatabaseDefinitionFileClick);

    m = addMenu(bar, QStringLiteral("mnuTools"), QStringLiteral("&Tools"));
    addAction(m, QStringLiteral("mnuQueryBuilderClick"), QStringLiteral("Query builder..."),
              &F::mnuQueryBuilderClick);
    addMenu(m, QStringLiteral("mnuResources"), QStringLiteral("Resources"));
    m->addSeparator();
    addAction(m, QStringLiteral("mnuOptionsClick"), QStringLiteral("Options..."), &F::mnuOptionsClick);

    m = addMenu(bar, QStringLiteral("mnuRepository"), QStringLiteral("&Repository"));
    addAction(m, QStringLiteral("mnuRepositorySetupClick"), QStringLiteral("Set up repository database connection..."),
              &F::mnuRepositorySetupClick);
    addAction(m, QStringLiteral("mnuRepositoryOpenProjectClick"), QStringLiteral("Open project from repository..."),
              &F::mnuRepositoryOpenProjectClick);
    addAction(m, QStringLiteral("mnuRepositoryProjectsClick"), QStringLiteral("Repository projects..."),
              &F::mnuRepositoryProjectsClick);
    addAction(m, QStringLiteral("mnuRepositoryChangePasswordClick"), QStringLiteral("Change password..."),
              &F::mnuRepositoryChangePasswordClick);
    m->addSeparator();
    addAction(m, QStringLiteral("mnuRepositoryAddProjectClick"), QStringLiteral("Add active project to repository..."),
              &F::mnuRepositoryAddProjectClick);
    addAction(m, QStringLiteral("mnuRepositoryCommitClick"), QStringLiteral("Commit project changes..."),
              &F::mnuRepositoryCommitClick);
    addAction(m, QStringLiteral("mnuRepositoryHistoryClick"), QStringLiteral("Show project history..."),
              &F::mnuRepositoryHistoryClick);
    addAction(m, QStringLiteral("mnuRepositoryGetLatestClick"), QStringLiteral("Get latest version from repository..."),
              &F::mnuRepositoryGetLatestClick);

    m = addMenu(bar, QStringLiteral("mnuHelp"), QStringLiteral("&Help"));
    addAction(m, QStringLiteral("mnuHelpIndexClick"), QStringLiteral("Help index..."), &F::mnuHelpIndexClick,
              QKeySequence::HelpContents);
    addAction(m, QStringLiteral("mnuCheckForUpdatesClick"), QStringLiteral("Check for updates..."),
              &F::mnuCheckForUpdatesClick);
    m->addSeparator();
    addAction(m, QStringLiteral("mnuAboutClick"), QStringLiteral("About"), &F::mnuAboutClick);

    // The messages pane's popup; the messages panel shows it.
    auto* popup = new QMenu(this);
    // The popup belongs to the window but hangs on no menu bar, so this name is the way to reach
    // it. Its entries come from the same addAction and also end in a refresh of the command state.
    popup->setObjectName(QStringLiteral("PopupMessagesList"));
    addAction(popup, QStringLiteral("popupViewObjectClick"), QStringLiteral("View object"), &F::popupViewObjectClick);
    popup->addSeparator();
    addAction(popup, QStringLiteral("popupClearAllMessagesClick"), QStringLiteral("Clear all messages"),
              &F::popupClearAllMessagesClick);
    addAction(popup, QStringLiteral("popupClearErrorsClick"), QStringLiteral("Clear errors"),
              &F::popupClearErrorsClick);
    addAction(popup, QStringLiteral("popupClearwarningsClick"), QStringLiteral("Clear warnings"),
              &F::popupClearwarningsClick);
    addAction(popup, QStringLiteral("popupClearhintsClick"), QStringLiteral("Clear hints"), &F::popupClearhintsClick);
    addAction(popup, QStringLiteral("popupClearSearchResultsClick"), QStringLiteral("Clear search results"),
              &F::popupClearSearchResultsClick);
    popup->addSeparator();
    addAction(popup, QStringLiteral("popupMesPrint1Click"), QStringLiteral("Print..."), &F::popupMesPrint1Click);
    addAction(popup, QStringLiteral("popupMesSaveToFileClick"), QStringLiteral("Save to file..."),
              &F::popupMesSaveToFileClick);
}

// Runs after buildMenus, since it places actions made there instead of creating commands of its
// own. A button and its menu item are one and the same QAction, so enabling, checking or
// triggering it takes effect in both places.
void TFormMain::buildToolBars()
{
    auto makeBar = [this](const QString& name, const QString& caption) {
        QToolBar* bar = addToolBar(caption);
        // QMainWindow recognises a tool bar by its object name when it saves and restores its
        // layout, so the name should be unique and stay the same.
        bar->setObjectName(name);
        bar->setMovable(false);
        bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
        bar->setIconSize(QSize(24, 24));
        return bar;
    };
    tbMain = makeBar(QStringLiteral("tbMain"), QStringLiteral("Main"));
    // One name does two jobs: it finds the action and selects its picture. The action is used
    // without a test, so every name passed here must have been registered by buildMenus before.
    auto add = [this](QToolBar* bar, const char* name, const char* hint) {
        QAction* a = Action(QString::fromLatin1(name));
        // The picture is set on the action, not on a button, so whatever else displays the action
        // can use it too.
        a->setIcon(commandIcon(QString::fromLatin1(name)));
        bar->addAction(a);
        if (hint)
            a->setToolTip(QString::fromLatin1(hint));
    };
    add(tbMain, "mnuNewProjectClick", "Create a new project/model");
    add(tbMain, "mnuOpenProjectClick", "Open a project/model");
    add(tbMain, "mnuSaveProjectClick", "Save project");
    tbMain->addSeparator();
    // No fixed hint for undo. A QAction without a tooltip of its own derives it from its text, so
    // the tooltip follows whenever the caption of the command changes.
    add(tbMain, "mnuUndoClick", nullptr);
    add(tbMain, "mnuCopyClick", "Copy");
    add(tbMain, "mnuPasteClick", "Paste");
    add(tbMain, "mnuDeleteClick", "Delete");
    add(tbMain, "mnuAlignClick", "Align");
    tbMain->addSeparator();
    add(tbMain, "mnuPrintClick", "Print diagram");
    add(tbMain, "mnuExportImageClick", "Export diagram as image");

    // The zoom buttons under the diagram share these actions and their pictures.
    for (const char* name : {"mnuZoomOutClick", "mnuZoomInClick", "mnuZoomTo100Click", "mnuFittoviewClick"})
        if (QAction* a = Action(QString::fromLatin1(name)))
            a->setIcon(commandIcon(QString::fromLatin1(name)));

    tbDatabase = makeBar(QStringLiteral("tbDatabase"), QStringLiteral("Database"));
    add(tbDatabase, "mnuCheckModelClick", "Check model");
    add(tbDatabase, "mnuGenerateDatabaseClick", "Generate database");

    // The drawing tools run down the left side of the project page.
    tbDrawingTools = new QToolBar(QStringLiteral("Drawing tools"), pProject);
    tbDrawingTools->setObjectName(QStringLiteral("tbDrawingTools"));
    tbDrawingTools->setMovable(false);
    tbDrawingTools->setOrientation(Qt::Vertical);
    tbDrawingTools->setToolButtonStyle(Qt::ToolButtonIconOnly);
    tbDrawingTools->setIconSize(QSize(24, 24));
    // Copies the order of the group: the eight tools from pointer to group box, then the hand. The
    // bar shows the actions but does not own them.
    for (QAction* a : DrawingTools->actions())
        tbDrawingTools->addAction(a);
    // The bar is docked to the project page, which has tool bar areas of its own, and not to the
    // window like the other two. It therefore comes and goes with that page.
    pProject->addToolBar(Qt::LeftToolBarArea, tbDrawingTools);
}

// --- Handlers ----------------------------------------------------------------------
// Handlers without a body here are filled by the units that own their commands.

void TFormMain::mnuNewProjectClick()
{
    // The result of this call is not looked at: the window is brought up to date afterwards even
    // if no new project came of it, so ProjectChanged has to cope with an unchanged state.
    m_road->NewProjectClick();
    ProjectChanged();
}

void TFormMain::mnuOpenProjectClick()
{
    // An empty name means that no file was picked. The command then ends before the remembered
    // folder or the open project is touched.
    const QString fileName = m_roadHost->SelectProjectFile(GetLastFolder());
    if (fileName.isEmpty())
        return;
    // Remembered before the file is opened, so the folder is kept even if opening fails.
    // absolutePath leaves out the file name and ends without a slash, which is added here:
    // /models/shop.dm is stored as /models/.
    LastDirectory = QFileInfo(fileName).absolutePath() + QLatin1Char('/');
    OpenProjectFile(fileName);
}

// Saving and saving under another name are one routine of the road; the flag is true for "Save as"
// only.
void TFormMain::mnuSaveProjectClick() { m_road->SaveProject(false); }
void TFormMain::mnuSaveProjectAsClick() { m_road->SaveProject(true); }

void TFormMain::mnuCloseProjectClick()
{
    // A false answer means that the project stays open, and the window is then left as it is.
    if (CloseProjectQuery())
        ProjectChanged();
}

// Closing the window goes through its close event, where the request can still be refused. Ending
// the application directly would bypass that.
void TFormMain::mnuExitClick() { close(); }

void TFormMain::mnuAlignToGridClick() {}

// The six view commands differ only in the panel they pass; toggleDock does the work for all of
// them.
void TFormMain::mnuObjectBrowserClick() { toggleDock(dockObjectBrowser); }
void TFormMain::mnuLabelBrowserClick() { toggleDock(dockLabelBrowser); }
void TFormMain::mnuPackageBrowserClick() { toggleDock(dockPackageBrowser); }
void TFormMain::mnuMessageListClick() { toggleDock(dockMessages); }
void TFormMain::mnuPanAndZoomClick() { toggleDock(dockPanAndZoom); }
void TFormMain::mnuCodeEditorClick() { toggleDock(dockCodeEditor); }
// Does nothing without an active project. Otherwise it goes in three steps: first each panel is
// docked and shown, then the front tabs are chosen, and the sizes come last because they only make
// sense for panels that are back in the layout.
void TFormMain::mnuRestoreDockableWindowsClick()
{
    // The panels of the default layout, each in its place.
    if (!m_projects->GetActiveProject())
        return;
    for (QDockWidget* dock : DockPanels()) {
        // A floating panel is a window of its own. It has to return to its dock area first, or
        // showing it would leave it outside the project page and the sizes below would not apply
        // to it.
        dock->setFloating(false);
        dock->show();
    }
    // Where panels share an area as tabs, raise decides which one is in front. Without it the tab
    // shown would depend on the order of the loop above.
    dockObjectBrowser->raise();
    dockMessages->raise();
    pDiagramWindow->show();
    // The lists are paired by position, giving the object browser 240 and the pan and zoom panel
    // 220 in width. Qt fits the sizes to the space there is, so panels on the same level keep the
    // proportion rather than the exact pixels; the equal heights in the next call mean an even
    // split.
    pProject->resizeDocks({dockObjectBrowser, dockPanAndZoom}, {240, 220}, Qt::Horizontal);
    pProject->resizeDocks({dockPanAndZoom, dockPackageBrowser}, {240, 240}, Qt::Vertical);
    pProject->resizeDocks({dockMessages}, {150}, Qt::Vertical);
}


// Asks only when there is a choice to make. With no diagram or an empty selection it goes straight
// to the command for a new diagram; otherwise the answer leads to one of the two diagram commands
// or to nothing.
void TFormMain::bAddDiagramClick()
{
    TBRNDiagram* diagram = GetActiveDiagram();
    if (!diagram || diagram->Selection.Count() == 0) {
        mnuNewDiagramClick();
        return;
    }
    // The button list and the caption list run in parallel: mbYes belongs to the diagram from the
    // selection, mbNo to the empty diagram and mbCancel to the last caption. Changing the order of
    // one list alone would swap the meanings.
    const int answer = ShowMessageDialog(
        QStringLiteral("mbYes,mbNo,mbCancel"), QStringLiteral("+&Create diagram from selection,Create &empty diagram,&Cancel"),
        QStringLiteral("You have selected one or more objects. Do you want to create a new subdiagram with the "
                       "selected objects or do you want to create an empty new diagram?"),
        2);
    // Any answer other than yes or no falls through both tests and creates no diagram.
    if (answer == mrYes)
        mnuNewDiagramFromSelectionClick();
    else if (answer == mrNo)
        mnuNewDiagramClick();
}

void TFormMain::mnuModelValidationClick() {}

void TFormMain::mnuUpdateModelFromSQLFileClick() {}
void TFormMain::mnuUpdateModelFromDatabaseClick() {}
void TFormMain::mnuUpdateDatabaseFromSQLFileClick() {}
void TFormMain::mnuUpdateDatabaseFromDatabaseClick() {}
void TFormMain::mnuCompareArchivedModelsClick() {}
void TFormMain::mnuCompareAndMergeProjectsClick() {}
void TFormMain::mnuSwitchTargetDatabaseClick()
{
    TBRNProject* project = GetActiveProject();
    // Read before the switch, since afterwards the old target is gone. Comparing it later tells a
    // real conversion from a switch that changed nothing, in which case the undo history is kept.
    // Without a project the text is empty and the project test below ends the matter.
    const QString before = project ? project->DataDictionary->GetDBID() : QString();
    m_road->SwitchTargetDBMS();
    // An older action would put back text of the other target: the history
    // starts again once the model was converted.
    if (project && project == GetActiveProject() && project->DataDictionary->GetDBID() != before)
        m_undo->Clear();
    UpdateCommandState();
}
void TFormMain::mnuCreateNewDatabaseDefinitionFileClick()
{
    // A new definition adds to the targets, so the menus that list them are built again. If the
    // dialog reports false, they stay as they are.
    if (ShowCreateNewTarget())
        RebuildTargetMenus(*this);
}


void TFormMain::mnuRepositorySetupClick() {}
void TFormMain::mnuRepositoryOpenProjectClick() {}
void TFormMain::mnuRepositoryProjectsClick() {}
void TFormMain::mnuRepositoryChangePasswordClick() {}
void TFormMain::mnuRepositoryAddProjectClick() {}
void TFormMain::mnuRepositoryCommitClick() {}
void TFormMain::mnuRepositoryHistoryClick() {}
void TFormMain::mnuRepositoryGetLatestClick() {}

void TFormMain::mnuHelpIndexClick()
{
    ShowHelpTopic(QStringLiteral("index"));
}

void TFormMain::mnuCheckForUpdatesClick()
{
    RunUpdateCheck(true);
}

void TFormMain::mnuAboutClick()
{
    ShowAbout(this, AppProductName, AppVersionText);
}

void ShowHelpFileTopic(const QString& topic)
{
    // The help pages are HTML files in the folder "help" of the program.
    QString name = topic.trimmed();
    // Separators are removed before the test for a leading dot, so the page is looked up directly
    // in the help folder. The topic "../index" first becomes "..index", which then starts with a
    // dot and opens the index page instead.
    name.remove(QLatin1Char('/'));
    name.remove(QLatin1Char('\\'));
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')))
        name = QStringLiteral("index");
    // Nothing is put between the folder and "help/", so GetAppFolder has to end in a slash. The
    // topic "index" leads to help/index.html below the program's folder.
    const QString file = GetAppFolder() + QStringLiteral("help/") + name + QStringLiteral(".html");
    // isFile is false for a missing page and also for a folder of that name. In both cases the
    // user sees the full path that was tried, and nothing is opened.
    if (!QFileInfo(file).isFile()) {
        ShowInfoMessage(QStringLiteral("The help page \"%1\" is not installed.").arg(file));
        return;
    }
    // The path is turned into a file URL first, because a bare path, on Windows one with a drive
    // letter, would not be read as a proper link.
    OpenLinkSafely(QUrl::fromLocalFile(file).toString());
}

void TFormMain::popupClearAllMessagesClick() { MessagesList->MessagesPanel()->Clear(); }
// The number selects the kind to remove: 3 for errors, 2 for warnings and 1 for hints. Messages of
// the other kinds stay in the list, unlike with Clear, which takes no kind.
void TFormMain::popupClearErrorsClick() { MessagesList->MessagesPanel()->DeleteMessagesOfKind(3); }
void TFormMain::popupClearwarningsClick() { MessagesList->MessagesPanel()->DeleteMessagesOfKind(2); }
void TFormMain::popupClearhintsClick() { MessagesList->MessagesPanel()->DeleteMessagesOfKind(1); }
// Search results are the messages of kind 0 ("Found").
void TFormMain::popupClearSearchResultsClick() { MessagesList->MessagesPanel()->DeleteMessagesOfKind(0); }
