// Printing: pages by scale and to fit, the preview window's pages, buttons
// and scale, printing to a PDF printer (pages counted and read back by the
// poppler tools) without a file left in the temporary folder, and the
// diagram dialogs of page setup, image size and export options.
#include "diagram/BRNPrinter.h"
#include "diagram/core/DiagramFixture.h"
#include "diagram/core/zDiagram.h"
#include "diagram/frmImageExportOptions.h"
#include "diagram/frmPageSetup.h"
#include "diagram/frmPrintPreview.h"
#include "diagram/frmResizeBitmap.h"
#include "foundation/BRNException.h"
#include "foundation/Services.h"
#include "project/BRNDiagrams.h"
#include "support/RecordingServices.h"
#include "support/TestSupport.h"
#include "ui/DialogRunner.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

class PrintTest : public ::testing::Test {
protected:
    TBRNDiagram diagram;
    std::vector<std::unique_ptr<TBRNNamedObject>> models;
    testsupport::RecordingServices services;

    void SetUp() override
    {
        diagram.DiagramWidth = 4000;
        diagram.DiagramHeight = 4000;
        SetUserServices(&services);
    }
    void TearDown() override { SetUserServices(nullptr); }

    TBoxControl* box(int left, int top, int width, int height, TColor fill = TColor(0xF0E0C0))
    {
        auto* c = diagram.CreateObject<TBoxControl>();
        c->SetBounds(left, top, width, height);
        c->Brush = TBrush{bsSolid, fill};
        models.push_back(std::make_unique<TBRNNamedObject>(nullptr));
        models.back()->ID = QStringLiteral("C%1").arg(models.size());
        c->SetModelObject(models.back().get());
        return c;
    }
};

namespace {

// An A4 portrait printer as the preview reads it.
void print_a4(TBRNPrinter& printer)
{
    printer.Printer().setPageSize(QPageSize(QPageSize::A4));
    printer.Printer().setPageOrientation(QPageLayout::Portrait);
    printer.ReadPaperSize();
}

// Shows the preview at a known size with its first page made.
void showPreview(TFormPrintPreview& form)
{
    form.resize(900, 700);
    form.show();
    QApplication::processEvents();
    QApplication::processEvents();
}

} // namespace

TEST_F(PrintTest, PagesBySizeAndToFit)
{
    box(10, 10, 500, 300);
    TBRNPrinter printer(&diagram);
    print_a4(printer);
    EXPECT_EQ(printer.PaperWidth, 210);
    EXPECT_EQ(printer.PaperHeight, 297);
    EXPECT_FALSE(printer.Landscape);
    printer.Shadows = false;
    const struct {
        int scale;
        bool fit;
        int width, height;
        QStringList pages;
    } cases[] = {
        {100, false, 900, 1273, {QStringLiteral("0,0")}},
        {50, false, 1800, 2546, {QStringLiteral("0,0")}},
        {100, true, 540, 764, {QStringLiteral("0,0")}},   // the 500 x 300 extent on A4 portrait
        // Pages of 227 x 317 at 400: the box's corners lie in columns 0 and 2.
        {400, false, 227, 317, {QStringLiteral("0,0"), QStringLiteral("2,0")}},
    };
    for (const auto& c : cases) {
        printer.Scale = c.scale;
        printer.PrintToFit = c.fit;
        printer.Paginate();
        EXPECT_EQ(printer.PageWidth, c.width) << c.scale << c.fit;
        EXPECT_EQ(printer.PageHeight, c.height) << c.scale << c.fit;
        EXPECT_EQ(printer.Pages, c.pages) << c.scale << c.fit;
    }
    EXPECT_TRUE(services.infos.isEmpty());
    // A tall extent (500 x 1000): the page widens by 10 until it is high enough.
    box(10, 310, 500, 700);
    printer.PrintToFit = true;
    printer.Paginate();
    EXPECT_EQ(printer.PageWidth, 710);
    EXPECT_EQ(printer.PageHeight, 1004);

    // A printer that reports no paper never divides by it.
    printer.PaperWidth = 0;
    printer.PaperHeight = 0;
    printer.PrintToFit = true;
    printer.Paginate();
    EXPECT_GT(printer.PageHeight, 0);
    printer.PrintToFit = false;
    printer.Scale = 0;   // held to 5..400
    printer.Paginate();
    EXPECT_EQ(printer.Scale, 5);
    EXPECT_FALSE(printer.Pages.isEmpty());
}

TEST_F(PrintTest, TooSmallToFitPrintsAtScale100)
{
    box(10, 10, 80, 300);
    TBRNPrinter printer(&diagram);
    print_a4(printer);
    printer.Shadows = false;
    printer.Scale = 50;
    printer.PrintToFit = true;
    TDGRecordedPage page;
    int index = 3;   // beyond the last page: the first
    printer.RenderPage(page, index);
    EXPECT_EQ(services.infos, QStringList{QStringLiteral("Image too small. Will restore to original scale.")});
    EXPECT_FALSE(printer.PrintToFit);
    EXPECT_EQ(printer.Scale, 100);
    EXPECT_EQ(printer.PageWidth, 900);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(page.Width, 900);
    EXPECT_EQ(page.Height, 1273);
    EXPECT_FALSE(page.Ops.empty());
}

TEST_F(PrintTest, PagesAreDrawnAtTheirOffsetAndReplayedAtAnySize)
{
    box(1000, 20, 100, 50, TColor(0x0000FF));   // red, on the second page of row 0
    TBRNPrinter printer(&diagram);
    print_a4(printer);
    int index = 0;
    printer.RenderPreviewPage(index);
    ASSERT_EQ(printer.Pages, QStringList{QStringLiteral("1,0")});
    const QImage image = printer.PreviewPage.ToImage(450, 636);   // half size
    ASSERT_EQ(image.size(), QSize(450, 636));
    // The box lies at (100, 20) of the page: (50, 10) at half size.
    EXPECT_EQ(image.pixel(75, 22), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(40, 22), qRgb(255, 255, 255));
    // The page in fit mode starts at the objects' top-left corner.
    box(1300, 400, 100, 50);
    printer.PrintToFit = true;
    printer.RenderPreviewPage(index);
    const QImage fit = printer.PreviewPage.ToImage(printer.PageWidth, printer.PageHeight);
    EXPECT_EQ(fit.pixel(50, 25), qRgb(255, 0, 0));
    // A page that cannot be made is refused, never returned blank.
    EXPECT_THROW(printer.PreviewPage.ToImage(1 << 20, 1 << 20), EBRNException);
}

TEST_F(PrintTest, PreviewShowsPagesButtonsAndScale)
{
    box(10, 10, 100, 50);
    box(1000, 10, 100, 50);   // columns 0 and 1 of row 0
    EXPECT_THROW(
        {
            TBRNDiagram empty;
            ShowPrintPreview(&empty);
        },
        EBRNException);
    TFormPrintPreview form(&diagram);
    print_a4(form.Printer());
    showPreview(form);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Print preview of page [1]"));
    EXPECT_EQ(form.Printer().Pages.size(), 2);
    EXPECT_TRUE(form.sbPrev->isHidden());
    EXPECT_FALSE(form.sbNext->isHidden());
    EXPECT_FALSE(form.chSelectedOnly->isEnabled());   // nothing selected
    EXPECT_FALSE(form.pImage->isHidden());
    EXPECT_TRUE(form.pProgress->isHidden());
    // Portrait: the page is the body's height - 30 high, centred, with its shadows.
    EXPECT_EQ(form.pImage->height(), form.pBody->height() - 30);
    EXPECT_EQ(form.pShadowHor->geometry().top(), form.pImage->geometry().bottom() + 2);
    testsupport::saveShot(form.grab().toImage(), QStringLiteral("tarvik-print-preview.png"));

    QTest::mouseClick(form.sbNext, Qt::LeftButton);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Print preview of page [2]"));
    EXPECT_FALSE(form.sbPrev->isHidden());
    EXPECT_TRUE(form.sbNext->isHidden());
    QTest::mouseClick(form.sbPrev, Qt::LeftButton);
    EXPECT_EQ(form.PageIndex(), 0);

    // 1000 typed as the scale is held to 400.
    form.eScale->setFocus();
    form.eScale->selectAll();
    QTest::keyClicks(form.eScale, QStringLiteral("1000"));
    QTest::keyClick(form.eScale, Qt::Key_Return);
    EXPECT_EQ(form.Printer().Scale, 400);
    EXPECT_EQ(form.eScale->value(), 400);

    // To fit an extent under 100 high: the message, and the check box and
    // the scale follow the printer back to scale 100.
    QTest::mouseClick(form.chPrintToFit, Qt::LeftButton);
    EXPECT_EQ(services.infos, QStringList{QStringLiteral("Image too small. Will restore to original scale.")});
    EXPECT_FALSE(form.chPrintToFit->isChecked());
    EXPECT_TRUE(form.eScale->isEnabled());
    EXPECT_EQ(form.eScale->value(), 100);
    EXPECT_EQ(form.Printer().Pages.size(), 2);
    // To fit: one page, the scale edit disabled; the shadows switch reaches the printer.
    box(10, 300, 100, 50);
    QTest::mouseClick(form.chPrintToFit, Qt::LeftButton);
    EXPECT_TRUE(form.Printer().PrintToFit);
    EXPECT_FALSE(form.eScale->isEnabled());
    EXPECT_EQ(form.Printer().Pages.size(), 1);
    EXPECT_TRUE(form.sbNext->isHidden());
    QTest::mouseClick(form.chShadows, Qt::LeftButton);
    EXPECT_FALSE(form.Printer().Shadows);

    // Printer setup: a landscape printer gives a page as wide as the body - 30.
    form.RunPrinterSetup = [](TFormPrintPreview& f) {
        f.Printer().Printer().setPageOrientation(QPageLayout::Landscape);
        return true;
    };
    QTest::mouseClick(form.sbPrinterSetup, Qt::LeftButton);
    EXPECT_TRUE(form.Printer().Landscape);
    EXPECT_EQ(form.Printer().PaperWidth, 297);
    EXPECT_EQ(form.pImage->width(), form.pBody->width() - 30);
    testsupport::saveShot(form.grab().toImage(), QStringLiteral("tarvik-print-preview-landscape.png"));

    // "Start printing" prints the pages.
    testsupport::TempDir dir;
    form.Printer().Printer().setOutputFormat(QPrinter::PdfFormat);
    form.Printer().Printer().setOutputFileName(dir.file(QStringLiteral("p.pdf")));
    QTest::mouseClick(form.sbPrint, Qt::LeftButton);
    EXPECT_GT(QFileInfo(dir.file(QStringLiteral("p.pdf"))).size(), 0);
    EXPECT_TRUE(form.LastErrorMessage.isEmpty()) << form.LastErrorMessage.toStdString();
}

TEST_F(PrintTest, PagesGoRowByRowAndPagesWithoutADrawingAreLeftOut)
{
    // Twelve pages wide (A4 portrait at 100: 900 x 1273) and two rows deep:
    // a box on each page of row 0, one on page (3, 1).
    for (int column = 0; column < 12; ++column)
        box(column * 900 + 100, 100, 200, 100);
    box(3 * 900 + 100, 1273 + 100, 200, 100);
    // A line from page (0, 0) down to page (1, 2): its rectangle spans
    // columns 0 and 1 of rows 0 to 2, the line itself crosses only some.
    TBoxControl* a = box(300, 600, 100, 100);
    TBoxControl* b = box(900 + 300, 2 * 1273 + 300, 100, 100);
    auto* k = diagram.CreateObject<TDGConnector>();
    k->SetEnds(a, b);
    k->SetRouting(drtTopBottom);
    k->Changed();
    ASSERT_GE(k->Points.size(), 2u);
    TBRNPrinter printer(&diagram);
    print_a4(printer);
    printer.Paginate();
    ASSERT_EQ(printer.PageWidth, 900);
    TDGCellList touched;
    diagram.GetUsedCells(touched, 900, 1273, false);
    const auto drawn = PagesWithDrawing(diagram, 900, 1273, false, true);
    QStringList expected;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 12; ++column) {
            const QString page = QStringLiteral("%1,%2").arg(column).arg(row);
            if (touched.count(page) && drawn.count({row, column}))
                expected << page;
        }
    EXPECT_EQ(printer.Pages, expected);
    // Row 0 in numeric order: 0, 1, 2, ..., 9, 10, 11, never 0, 1, 10, 11, 2.
    ASSERT_GE(printer.Pages.size(), 12);
    for (int column = 0; column < 12; ++column)
        EXPECT_EQ(printer.Pages[column], QStringLiteral("%1,0").arg(column));
    // The line's rectangle touches pages it never crosses: they are left out.
    EXPECT_LT(printer.Pages.size(), qsizetype(touched.size()));
    // Every page printed holds a drawing: something besides the white page.
    for (int i = 0; i < printer.Pages.size(); ++i) {
        TDGRecordedPage page;
        int index = i;
        printer.RenderPage(page, index);
        const QImage image = page.ToImage(180, 255);
        bool marked = false;
        for (int y = 0; y < image.height() && !marked; ++y)
            for (int x = 0; x < image.width() && !marked; ++x)
                marked = image.pixel(x, y) != qRgb(255, 255, 255);
        EXPECT_TRUE(marked) << printer.Pages[i].toStdString();
    }
}

TEST_F(PrintTest, PreviewPagesOnByClickingNextWhereItStands)
{
    // Four pages in a row: "Next" keeps its place when "Previous" appears,
    // so clicking the same spot walks through all of them.
    for (int column = 0; column < 4; ++column)
        box(column * 900 + 100, 100, 200, 100);
    TFormPrintPreview form(&diagram);
    print_a4(form.Printer());
    showPreview(form);
    ASSERT_EQ(form.Printer().Pages.size(), 4);
    EXPECT_TRUE(form.sbPrev->isHidden());
    const QPoint spot = form.sbNext->mapTo(&form, form.sbNext->rect().center());
    for (int page = 2; page <= 4; ++page) {
        QWidget* under = form.childAt(spot);
        ASSERT_EQ(under, form.sbNext) << page;
        QTest::mouseClick(form.sbNext, Qt::LeftButton);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Print preview of page [%1]").arg(page));
        EXPECT_EQ(form.PageIndex(), page - 1);
    }
    EXPECT_TRUE(form.sbNext->isHidden());
    EXPECT_FALSE(form.sbPrev->isHidden());
}

TEST_F(PrintTest, PrintsEveryPageToPdfInOrderAndLeavesNoTemporaryFile)
{
    const QString pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (pdfinfo.isEmpty() || pdftoppm.isEmpty())
        GTEST_SKIP() << "poppler-utils (pdfinfo, pdftoppm) are not installed";
    // Three pages, each with a box of its own colour: "0,0" red, "0,1" blue,
    // "1,0" green; printed row by row.
    box(10, 10, 300, 300, TColor(0x0000FF));
    box(10, 1283, 300, 300, TColor(0xFF0000));   // pages are 900 x 1273
    box(910, 10, 300, 300, TColor(0x00FF00));
    testsupport::TempDir dir;
    const QString pdf = dir.file(QStringLiteral("diagram.pdf"));
    QDir().mkpath(dir.file(QStringLiteral("tmp")));
    const QByteArray oldTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", dir.file(QStringLiteral("tmp")).toLocal8Bit());
    {
        TBRNPrinter printer(&diagram);
        printer.Printer().setOutputFormat(QPrinter::PdfFormat);
        printer.Printer().setOutputFileName(pdf);
        print_a4(printer);
        printer.Print();
        EXPECT_EQ(printer.Pages, (QStringList{QStringLiteral("0,0"), QStringLiteral("1,0"), QStringLiteral("0,1")}));
    }
    const QStringList left = QDir(dir.file(QStringLiteral("tmp"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    if (oldTemp.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", oldTemp);
    EXPECT_TRUE(left.isEmpty()) << left.join(QLatin1Char(' ')).toStdString();

    QProcess info;
    info.start(pdfinfo, {pdf});
    ASSERT_TRUE(info.waitForFinished(30000));
    const QString text = QString::fromLocal8Bit(info.readAllStandardOutput());
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\b")))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("(A4)"))) << text.toStdString();

    QProcess render;
    render.start(pdftoppm, {QStringLiteral("-r"), QStringLiteral("20"), QStringLiteral("-png"), pdf,
                            dir.file(QStringLiteral("page"))});
    ASSERT_TRUE(render.waitForFinished(30000));
    const QStringList pngs = QDir(dir.path()).entryList({QStringLiteral("page*.png")}, QDir::Files, QDir::Name);
    ASSERT_EQ(pngs.size(), 3);
    // The box of each page: its top-left quarter inch is its colour.
    const QRgb expected[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)};
    for (int i = 0; i < 3; ++i) {
        const QImage page(dir.file(pngs[i]));
        ASSERT_FALSE(page.isNull());
        const QRgb p = page.pixel(page.width() * 80 / 900, page.height() * 80 / 1273);
        EXPECT_NEAR(qRed(p), qRed(expected[i]), 40) << i;
        EXPECT_NEAR(qGreen(p), qGreen(expected[i]), 40) << i;
        EXPECT_NEAR(qBlue(p), qBlue(expected[i]), 40) << i;
    }
}

TEST(PageSetupDialog, ReadsCustomSizesChecksThemAndWritesThemBack)
{
    testsupport::RecordingServices services;
    SetUserServices(&services);
    TBRNDiagrams diagrams;
    TBRNDiagram* d = diagrams.AddMainDiagram();
    TBRNSettingsList& p = diagrams.DisplayPreferences;
    p.SetValue(QStringLiteral("PAPERORIENTATION"), QStringLiteral("landscape"));
    p.SetValue(QStringLiteral("PAPERSIZE"), QStringLiteral("no such size"));
    p.SetValue(QStringLiteral("CUSTOMPAPERWIDTH"), QStringLiteral("x"));
    p.SetValue(QStringLiteral("CUSTOMPAPERHEIGHT"), QStringLiteral("340"));
    {
        TFormPageSetup form(diagrams);
        EXPECT_TRUE(form.rbLandscape->isChecked());
        EXPECT_EQ(form.cbPaperSize->currentText(), QStringLiteral("A4"));   // unknown: A4
        EXPECT_EQ(form.cbPaperSize->count(), 14);
        EXPECT_EQ(form.eCustomWidth->value(), 100);   // not a number: 1, raised to 100
        EXPECT_EQ(form.eCustomHeight->value(), 340);
        EXPECT_FALSE(form.eCustomWidth->isEnabled());
        EXPECT_EQ(form.HelpTopic, QStringLiteral("Pagesettings"));
        form.show();
        testsupport::saveShot(form.grab().toImage(), QStringLiteral("tarvik-page-setup.png"));
    }
    int shown = 0;
    QStringList refusals;
    TScopedDialogRunner runner([&](QDialog& dialog) {
        auto& form = static_cast<TFormPageSetup&>(dialog);
        ++shown;
        form.rbPortrait->setChecked(true);
        form.cbPaperSize->setCurrentIndex(13);
        EXPECT_TRUE(form.eCustomWidth->isEnabled());
        const struct {
            int width, height;
            const char* message;
        } checks[] = {{99, 200, "Width may not be less than 100."}, {150, 99, "Height may not be less than 100."}};
        for (const auto& c : checks) {
            form.eCustomWidth->setValue(c.width);
            form.eCustomHeight->setValue(c.height);
            form.bOK->click();
            EXPECT_EQ(form.LastErrorMessage, QLatin1String(c.message));
            EXPECT_EQ(form.result(), 0);
        }
        form.eCustomWidth->setValue(150);
        form.eCustomHeight->setValue(120);
        form.bOK->click();
        return form.result();
    });
    ASSERT_TRUE(ShowPageSetup(diagrams));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(p.GetValue(QStringLiteral("PAPERORIENTATION")), QStringLiteral("PORTRAIT"));
    EXPECT_EQ(p.GetValue(QStringLiteral("PAPERSIZE")), QStringLiteral("Custom"));
    EXPECT_EQ(p.GetValue(QStringLiteral("CUSTOMPAPERWIDTH")), QStringLiteral("150"));
    EXPECT_EQ(p.GetValue(QStringLiteral("CUSTOMPAPERHEIGHT")), QStringLiteral("120"));
    // The diagrams read them back.
    EXPECT_EQ(d->PaperOrientation, 0);
    EXPECT_EQ(d->PaperSize, 13);
    EXPECT_EQ(d->CustomPaperWidth, 150);
    EXPECT_EQ(d->CustomPaperHeight, 120);
    SetUserServices(nullptr);
}

TEST(ResizeImageDialog, KeepsTheAspectRatioWhileAsked)
{
    TFormResizeBitmap form(400, 0, false);   // a height of 0 counts as 1 and never divides
    EXPECT_EQ(form.eHeight->value(), 1);
    TFormResizeBitmap resize(400, 250, true);
    EXPECT_EQ(resize.lCurrentSize->text(), QStringLiteral("400 x 250 pixels"));
    EXPECT_TRUE(resize.chRatio->isChecked());
    resize.eWidth->setValue(200);
    EXPECT_EQ(resize.eHeight->value(), 125);
    resize.eHeight->setValue(101);   // 101 x 1.6 = 161.6
    EXPECT_EQ(resize.eWidth->value(), 162);
    resize.eWidth->setValue(5);      // 5 / 1.6 = 3.125
    EXPECT_EQ(resize.eHeight->value(), 3);
    resize.eWidth->setValue(1);      // never below 1
    EXPECT_EQ(resize.eHeight->value(), 1);
    resize.chRatio->setChecked(false);
    resize.eWidth->setValue(640);
    EXPECT_EQ(resize.eHeight->value(), 1);
    resize.show();
    testsupport::saveShot(resize.grab().toImage(), QStringLiteral("tarvik-resize-image.png"));

    TScopedDialogRunner runner([](QDialog& dialog) {
        auto& f = static_cast<TFormResizeBitmap&>(dialog);
        EXPECT_TRUE(f.lInfo->isHidden());
        f.eWidth->setValue(300);
        f.bOK->click();
        return f.result();
    });
    int w = 0, h = 0;
    ASSERT_TRUE(ShowResizeImage(600, 400, false, w, h));
    EXPECT_EQ(w, 300);
    EXPECT_EQ(h, 200);
}

TEST(ImageExportOptionsDialog, OffersTheThreeChoices)
{
    TFormImageExportOptions form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Image export options"));
    EXPECT_TRUE(form.chShadows->isChecked());
    EXPECT_TRUE(form.chWhiteBackground->isChecked());
    EXPECT_FALSE(form.chSelectedOnly->isChecked());
    form.show();
    testsupport::saveShot(form.grab().toImage(), QStringLiteral("tarvik-image-export-options.png"));
    TScopedDialogRunner runner([](QDialog& dialog) {
        auto& f = static_cast<TFormImageExportOptions&>(dialog);
        f.chShadows->setChecked(false);
        f.chSelectedOnly->setChecked(true);
        f.bOK->click();
        return f.result();
    });
    TImageExportOptions options;
    ASSERT_TRUE(ShowImageExportOptions(options));
    EXPECT_FALSE(options.Shadows);
    EXPECT_TRUE(options.WhiteBackground);
    EXPECT_TRUE(options.SelectedOnly);
}
