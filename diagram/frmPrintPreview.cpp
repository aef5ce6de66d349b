/*
 * Shows the printed pages of a diagram one at a time and starts the printing. The click and change
 * handlers put the state of their control into the printer object and call ShowPage, which renders
 * the current page, copies back what the printer kept and fits the picture into the body. Two
 * flags guard that path: m_creating holds back rendering on resize until the window is up, and
 * m_showing stops ShowPage from entering itself. Actions run through guarded, which turns
 * exceptions into a message.
 */
#include "diagram/frmPrintPreview.h"

#include "diagram/BRNPrinter.h"
#include "diagram/core/DGMath.h"
#include "diagram/core/zDiagram.h"
#include "foundation/BRNException.h"
#include "foundation/Services.h"
#include "ui/DialogRunner.h"
#include "ui/brennholtutils.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

// Creates the printer for the diagram first, then builds the controls and connects their signals
// after the starting values are set, so that building triggers no rendering. The diagram must not
// be null, as its selection is read at the end.
TFormPrintPreview::TFormPrintPreview(TBRNDiagram* diagram, QWidget* owner)
    : QDialog(owner), m_printer(std::make_unique<TBRNPrinter>(diagram))
{
    setObjectName(QStringLiteral("FormPrintPreview"));
    setWindowTitle(QStringLiteral("Print Preview"));
    resize(860, 680);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    pTop = new QWidget(this);
    pTop->setObjectName(QStringLiteral("pTop"));
    auto* top = new QHBoxLayout(pTop);
    top->setContentsMargins(6, 4, 6, 4);
    auto button = [&](const char* name, const QString& caption, const QString& hint) {
        auto* b = new QToolButton(pTop);
        b->setObjectName(QLatin1String(name));
        b->setText(caption);
        b->setToolTip(hint);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setMinimumHeight(28);
        return b;
    };
    sbPrint = button("sbPrint", QStringLiteral("Start printing"), QStringLiteral("Print"));
    sbPrinterSetup = button("sbPrinterSetup", QStringLiteral("Printer setup..."), QStringLiteral("Set Up the Printer"));
    sbPrev = button("sbPrev", QString(), QStringLiteral("Previous Page"));
    sbPrev->setArrowType(Qt::LeftArrow);
    sbPrev->setToolButtonStyle(Qt::ToolButtonIconOnly);
    sbPrev->setMinimumWidth(32);
    sbNext = button("sbNext", QString(), QStringLiteral("Next Page"));
    sbNext->setArrowType(Qt::RightArrow);
    sbNext->setToolButtonStyle(Qt::ToolButtonIconOnly);
    sbNext->setMinimumWidth(32);
    top->addWidget(sbPrint);
    top->addWidget(sbPrinterSetup);
    top->addSpacing(8);
    // A hidden page button keeps its place: the other one stays under the
    // pointer, so that clicking "Next" again from the first page goes on to
    // the third page instead of hitting "Previous".
    for (QToolButton* b : {sbPrev, sbNext}) {
        QSizePolicy policy = b->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        b->setSizePolicy(policy);
    }
    top->addWidget(sbPrev);
    top->addWidget(sbNext);
    top->addSpacing(8);

    gbOptions = new QGroupBox(QStringLiteral("Options: "), pTop);
    gbOptions->setObjectName(QStringLiteral("gbOptions"));
    auto* options = new QHBoxLayout(gbOptions);
    options->setContentsMargins(8, 2, 8, 4);
    chSelectedOnly = new QCheckBox(QStringLiteral("Selected objects only"), gbOptions);
    chSelectedOnly->setObjectName(QStringLiteral("chSelectedOnly"));
    chShadows = new QCheckBox(QStringLiteral("Shadows"), gbOptions);
    chShadows->setObjectName(QStringLiteral("chShadows"));
    chShadows->setChecked(true);
    chPrintToFit = new QCheckBox(QStringLiteral("Print to fit"), gbOptions);
    chPrintToFit->setObjectName(QStringLiteral("chPrintToFit"));
    options->addWidget(chSelectedOnly);
    options->addWidget(chShadows);
    options->addWidget(chPrintToFit);
    top->addWidget(gbOptions);

    gbScaling = new QGroupBox(QStringLiteral("Scaling:"), pTop);
    gbScaling->setObjectName(QStringLiteral("gbScaling"));
    auto* scaling = new QHBoxLayout(gbScaling);
    scaling->setContentsMargins(8, 2, 8, 4);
    eScale = new QSpinBox(gbScaling);
    eScale->setObjectName(QStringLiteral("eScale"));
    // Any number can be typed; the printer keeps its scale between 5 and 400
    // and the edit shows what it kept.
    eScale->setRange(5, 99999);
    eScale->setSingleStep(5);
    // The value is reported when typing is finished instead of at every digit. Typing 150 thus
    // renders the page once and not for 15 as well.
    eScale->setKeyboardTracking(false);
    eScale->setValue(100);
    eScale->setMinimumWidth(70);
    scaling->addWidget(eScale);
    scaling->addWidget(new QLabel(QStringLiteral("%"), gbScaling));
    top->addWidget(gbScaling);
    top->addStretch(1);
    layout->addWidget(pTop);

    pBody = new QWidget(this);
    pBody->setObjectName(QStringLiteral("pBody"));
    // Needed for the palette's window colour to be painted at all; a plain child widget otherwise
    // shows its parent's background.
    pBody->setAutoFillBackground(true);
    QPalette palette = pBody->palette();
    palette.setColor(QPalette::Window, QColor(128, 128, 128));
    pBody->setPalette(palette);
    layout->addWidget(pBody, 1);
    pImage = new QLabel(pBody);
    pImage->setObjectName(QStringLiteral("pImage"));
    pImage->setScaledContents(true);
    auto shadow = [&](const char* name) {
        auto* f = new QFrame(pBody);
        f->setObjectName(QLatin1String(name));
        f->setAutoFillBackground(true);
        QPalette p = f->palette();
        p.setColor(QPalette::Window, QColor(48, 48, 48));
        f->setPalette(p);
        return f;
    };
    pShadowHor = shadow("pShadowHor");
    pShadowVer = shadow("pShadowVer");
    pProgress = new QLabel(QStringLiteral("One moment please. Creating preview pages...."), pBody);
    pProgress->setObjectName(QStringLiteral("pProgress"));
    pProgress->setAlignment(Qt::AlignCenter);
    pProgress->setFrameShape(QFrame::Panel);
    pProgress->setAutoFillBackground(true);
    pProgress->setMargin(12);
    pProgress->adjustSize();
    pProgress->hide();
    // The body's own resize events drive the refitting of the page, see eventFilter.
    pBody->installEventFilter(this);

    connect(sbPrev, &QToolButton::clicked, this, [this] { guarded([this] { sbPrevClick(); }); });
    connect(sbNext, &QToolButton::clicked, this, [this] { guarded([this] { sbNextClick(); }); });
    connect(sbPrinterSetup, &QToolButton::clicked, this, [this] { guarded([this] { sbPrinterSetupClick(); }); });
    connect(sbPrint, &QToolButton::clicked, this, [this] { guarded([this] { sbPrintClick(); }); });
    // The check boxes use clicked, which setChecked does not emit, so ShowPage can update them
    // without starting a handler. The scale's valueChanged does fire on setValue and therefore
    // needs signal blockers.
    connect(chSelectedOnly, &QCheckBox::clicked, this, [this] { guarded([this] { chSelectedOnlyClick(); }); });
    connect(chShadows, &QCheckBox::clicked, this, [this] { guarded([this] { chShadowsClick(); }); });
    connect(chPrintToFit, &QCheckBox::clicked, this, [this] { guarded([this] { chPrintToFitClick(); }); });
    connect(eScale, &QSpinBox::valueChanged, this, [this] { guarded([this] { eScaleChange(); }); });

    // Kept in a replaceable function member. The default opens the dialog on the printer's own
    // QPrinter, so accepted settings land directly in the object used for printing.
    RunPrinterSetup = [](TFormPrintPreview& form) {
        QPrintDialog dialog(&form.Printer().Printer(), &form);
        return RunModal(dialog, QDialog::Rejected) == QDialog::Accepted;
    };

    m_printer->ReadPaperSize();
    chSelectedOnly->setEnabled(diagram->Selection.CountControls() > 0);
}

TFormPrintPreview::~TFormPrintPreview() = default;

// Exceptions must not escape into Qt's event loop from a slot or an event filter. They end here,
// with the text kept in LastErrorMessage and shown to the user.
void TFormPrintPreview::guarded(const std::function<void()>& action)
{
    try {
        action();
    } catch (...) {
        LastErrorMessage = CurrentExceptionMessage();
        ShowErrorMessage(LastErrorMessage);
    }
}

void TFormPrintPreview::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The page is made once the window is up.
    QTimer::singleShot(0, this, [this] {
        guarded([this] {
            m_creating = false;
            ShowPage();
        });
    });
}

bool TFormPrintPreview::eventFilter(QObject* watched, QEvent* event)
{
    // Resizes during rendering are ignored too, since ShowPage processes events itself and would
    // be called from within its own run.
    if (watched == pBody && event->type() == QEvent::Resize && !m_creating && !m_showing)
        guarded([this] { ShowPage(); });
    return QDialog::eventFilter(watched, event);
}

void TFormPrintPreview::ShowPage()
{
    if (m_showing)
        return;
    m_showing = true;
    // The destructor clears the flag on every way out, including an exception from rendering. A
    // flag left set would make all later calls return at once.
    struct TDone {
        bool& flag;
        ~TDone() { flag = false; }
    } done{m_showing};
    pImage->hide();
    pShadowHor->hide();
    pShadowVer->hide();
    pProgress->adjustSize();
    pProgress->move((pBody->width() - pProgress->width()) / 2, (pBody->height() - pProgress->height()) / 2);
    pProgress->show();
    // Gives the progress label a chance to be painted before rendering blocks the thread. User
    // input stays queued, so no click can change the page index or the options halfway.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    TBRNPrinter& printer = *m_printer;
    printer.RenderPreviewPage(m_pageIndex);
    setWindowTitle(QStringLiteral("Print preview of page [%1]").arg(m_pageIndex + 1));
    // The printer may have left fit mode ("Image too small"): the controls follow.
    {
        // Without the blockers, setting the scale here would call eScaleChange and write to the
        // printer again.
        const QSignalBlocker a(chPrintToFit);
        const QSignalBlocker b(eScale);
        chPrintToFit->setChecked(printer.PrintToFit);
        eScale->setEnabled(!printer.PrintToFit);
        eScale->setValue(printer.Scale);
    }
    // At least 1, because both serve as divisors below.
    const int pageWidth = std::max(1, printer.PageWidth);
    const int pageHeight = std::max(1, printer.PageHeight);
    int width;
    int height;
    // Landscape pages take the body's width less 30 and derive the height; portrait pages do the
    // reverse. In a body 830 wide, a page of 2970 by 2100 becomes 800 wide and about 566 high. In
    // a body 630 high, a page of 2100 by 2970 becomes 600 high and about 424 wide.
    if (printer.Landscape) {
        width = std::max(1, pBody->width() - 30);
        height = std::max(1, DGRound(double(pageHeight) / pageWidth * width));
    } else {
        height = std::max(1, pBody->height() - 30);
        width = std::max(1, DGRound(double(pageWidth) / pageHeight * height));
    }
    pImage->setGeometry((pBody->width() - width) / 2, (pBody->height() - height) / 2, width, height);
    pImage->setPixmap(QPixmap::fromImage(printer.PreviewPage.ToImage(width, height)));
    const QRect r = pImage->geometry();
    // QRect's bottom and right are the last row and column inside the picture. With top 15 and
    // height 600 the bottom is 614, and the strip starts at 616, one pixel clear of the picture.
    // The shift of 3 along the edge makes the shadow fall to the lower right.
    pShadowHor->setGeometry(r.left() + 3, r.bottom() + 2, r.width(), 3);
    pShadowVer->setGeometry(r.right() + 2, r.top() + 3, 3, r.height());
    // The index counts from 0. With three pages, index 0 shows just the next button, 1 shows both
    // and 2 just the previous one.
    sbPrev->setVisible(m_pageIndex > 0);
    sbNext->setVisible(m_pageIndex < printer.Pages.size() - 1);
    pImage->show();
    pShadowHor->show();
    pShadowVer->show();
    pProgress->hide();
}

void TFormPrintPreview::sbPrevClick()
{
    m_pageIndex = std::max(0, m_pageIndex - 1);
    ShowPage();
}

void TFormPrintPreview::sbNextClick()
{
    // No upper check is made here; ShowPage hides this button on the last page.
    ++m_pageIndex;
    ShowPage();
}

void TFormPrintPreview::sbPrinterSetupClick()
{
    // Refreshed before the dialog opens, so it holds even when the setup is cancelled.
    chSelectedOnly->setEnabled(m_printer->Diagram->Selection.CountControls() > 0);
    if (!RunPrinterSetup || !RunPrinterSetup(*this))
        return;
    // The setup may have changed the paper, so its size is read again before the page is rendered.
    m_printer->ReadPaperSize();
    ShowPage();
}

void TFormPrintPreview::sbPrintClick()
{
    UserServices().ShowProgress(QStringLiteral("One moment please. Printing..."), 0);
    // Hides the progress display in its destructor, hence also when printing throws. Unwinding
    // runs before the handler in guarded, so the error message appears with the progress already
    // gone.
    struct THide {
        ~THide() { UserServices().HideProgress(); }
    } hide;
    m_printer->Print();
}

void TFormPrintPreview::chSelectedOnlyClick()
{
    m_printer->SelectedOnly = chSelectedOnly->isChecked();
    ShowPage();
}

void TFormPrintPreview::chShadowsClick()
{
    m_printer->Shadows = chShadows->isChecked();
    ShowPage();
}

void TFormPrintPreview::chPrintToFitClick()
{
    m_printer->PrintToFit = chPrintToFit->isChecked();
    // A scale has no use while the page is fitted, so the field is locked until fitting is
    // switched off.
    eScale->setEnabled(!m_printer->PrintToFit);
    ShowPage();
}

void TFormPrintPreview::eScaleChange()
{
    // Writing the limited value back would otherwise emit valueChanged and enter this handler
    // again. Typing 1000 gives a scale of 400, and the field then shows 400.
    const QSignalBlocker blocker(eScale);
    m_printer->Scale = DGClamp(eScale->value(), 5, 400);
    eScale->setValue(m_printer->Scale);
    ShowPage();
}

void ShowPrintPreview(TBRNDiagram* diagram, QWidget* owner)
{
    // Thrown before any window exists and outside guarded, so the caller has to handle it.
    if (!diagram || diagram->ControlCount() == 0)
        throw EBRNException(QStringLiteral("Cannot print because the diagram window is empty."));
    TFormPrintPreview form(diagram, owner);
    // The result is ignored because printing happens from within the dialog, not on closing it.
    RunModal(form, QDialog::Rejected);
}
