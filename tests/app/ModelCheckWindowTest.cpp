/*
 * Runs the model check window and the generated files window offscreen and compares what they show
 * with the data behind them. The fixture builds a sample shop model, to which the first test adds
 * faulty tables; a scoped dialog runner then answers the modal window and takes its picture while
 * it is open. Counters, messages, geometry and drawn pixels are checked after the run, against the
 * checker's own totals. The file list is shown without a modal loop and driven by mouse events,
 * with the link opener replaced by one that records its targets.
 */
#include "app/core/ShopProject.h"

#include "app/frmFiles.h"
#include "app/frmModelCheck.h"
#include "foundation/gfx/MarkupText.h"
#include "model/zDataDictionary.h"
#include "ui/BRNHotSpotPanel.h"
#include "ui/DialogRunner.h"
#include "ui/UIServices.h"

#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace {

// Whether the rectangle of the picture holds dark pixels (text) on its light ground.
bool wintest_HasInk(const QImage& image, const QRect& rect)
{
    // QRect's right and bottom are the last pixels inside the rectangle, hence the inclusive
    // bounds. The rectangle has to lie within the image, as pixel() does no clipping.
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (qGray(image.pixel(x, y)) < 100)
                return true;
    return false;
}

} // namespace

class ModelCheckWindowTest : public shopfix::shopfix_Fixture {
protected:
    void SetUp() override
    {
        // The base has to run first, because the lines below already use the project.
        shopfix::shopfix_Fixture::SetUp();
        // The window's project caption comes from this file name: shop.tvk is shown as "Project:
        // shop".
        project->SetFileName(file(QStringLiteral("shop.tvk")));
        model = shopfix::shopfix_Build(*project, QStringLiteral("postgresql15"));
    }
    livefix::livefix_Model model;
};

TEST_F(ModelCheckWindowTest, LayoutCountsAndPicture)
{
    // Two warnings and an error: tables without keys, one of them a second "customer".
    TBRNDataDictionary& dd = *project->DataDictionary;
    for (const char* name : {"loose", "customer"}) {
        TBRNEntity* table = livefix::livefix_AddTable(dd, QLatin1String(name));
        // A column without a key keeps each table valid enough to be checked, yet leaves it open
        // to the missing key warning.
        livefix::livefix_AddColumn(table, QStringLiteral("remark"), QStringLiteral("VARCHAR"), QStringLiteral("20"));
    }
    TFormModelCheck form;
    QImage shot;
    int shown = 0;
    // The runner takes the place of the modal loop. The picture has to be grabbed in here, while
    // the dialog is up; the labels are read after Run returns.
    TScopedDialogRunner runner([&](QDialog& dialog) {
        ++shown;
        EXPECT_EQ(&dialog, &form);
        shot = dialog.grab().toImage();
        return int(QDialog::Accepted);
    });
    QStringList messages;
    // Each message is collected whatever its kind, so the list length can be held against the sum
    // of hints, warnings and errors.
    form.Checker().OnMessage = [&](TBRNDataDictionary*, int, const QString& text, TBRNNamedObject*) {
        messages << text;
    };
    // The result is false because the duplicate table name counts as an error; warnings are not
    // what this test isolates.
    EXPECT_FALSE(form.Run(true, &dd, &dd));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Checking model"));
    EXPECT_EQ(form.pProject->text(), QStringLiteral("Project: shop"));
    EXPECT_EQ(form.pObject->text(), QStringLiteral("Model checked"));
    EXPECT_EQ(form.pH->text(), QStringLiteral("0"));
    EXPECT_EQ(form.pW->text(), QString::number(form.Checker().Warnings));
    EXPECT_EQ(form.pE->text(), QString::number(form.Checker().Errors));
    // These are lower bounds, since the sample model may add findings of its own. The labels above
    // are compared with the exact totals.
    EXPECT_GE(form.Checker().Warnings, 2);
    EXPECT_GE(form.Checker().Errors, 1);
    EXPECT_EQ(messages.size(), form.Checker().Hints + form.Checker().Warnings + form.Checker().Errors);

    // The layout: lines as high as "W" plus 10, three boxes of a third of
    // the line width less 8, 4 apart, from the left margin 9.
    const int lineHeight = GetFontHeight(TFontFromQFont(form.font())) + 10;
    // From here on this name means the caption's rectangle and hides the fixture's project.
    const QRect project = form.pProject->geometry();
    EXPECT_EQ(project.topLeft(), QPoint(9, 9));
    EXPECT_EQ(project.height(), lineHeight);
    // QRect::bottom() is the last row inside, so one is added to reach the row below before the
    // gap of 4.
    EXPECT_EQ(form.pObject->geometry().top(), project.bottom() + 1 + 4);
    const int boxWidth = (project.width() - 8) / 3;
    int left = 9;
    for (QWidget* box : {form.pHints, form.pWarnings, form.pErrors}) {
        EXPECT_EQ(box->geometry(), QRect(left, form.pObject->geometry().bottom() + 1 + 4, boxWidth, lineHeight));
        left += boxWidth + 4;
    }
    EXPECT_EQ(form.height(), 3 * lineHeight + form.pButtons->height() + 36);
    EXPECT_LE(form.pErrors->geometry().right(), form.width() - 9);
    EXPECT_LE(form.pErrors->geometry().bottom(), form.pButtons->geometry().top());
    // The button's geometry is relative to its panel, so it is moved by the panel's position to
    // compare both in window coordinates.
    EXPECT_TRUE(form.pButtons->geometry().contains(form.bOK->geometry().translated(form.pButtons->pos())));

    // The picture: every caption and number is drawn inside its own box.
    ASSERT_FALSE(shot.isNull());
    testsupport::saveShot(shot, QStringLiteral("model-check-window.png"));
    // A grabbed picture has device pixels while widgets report logical ones. At a ratio of 2, a
    // label at 10, 20 starts at pixel 20, 40.
    const qreal scale = shot.devicePixelRatio();
    for (QLabel* label : {form.pH, form.pW, form.pE}) {
        // The number labels sit inside the boxes, so their own positions would be relative to the
        // box. mapTo gives the place in the window.
        const QRect inForm(label->mapTo(&form, QPoint(0, 0)), label->size());
        EXPECT_TRUE(label->parentWidget()->geometry().contains(inForm));
        EXPECT_TRUE(wintest_HasInk(shot, QRect(inForm.topLeft() * scale, inForm.size() * scale))) << label->objectName().toStdString();
        // Ink alone would not reveal a cut number, so the label must also be as wide as its text.
        EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()));
    }
    const QRect caption(form.pProject->pos(), form.pProject->size());
    EXPECT_TRUE(wintest_HasInk(shot, QRect(caption.topLeft() * scale, caption.size() * scale)));
    EXPECT_GE(form.pProject->contentsRect().width(), form.pProject->fontMetrics().horizontalAdvance(form.pProject->text()));
}

TEST_F(ModelCheckWindowTest, WithoutResultTheWindowClosesByItself)
{
    int shown = 0;
    TScopedDialogRunner runner([&](QDialog&) {
        ++shown;
        return int(QDialog::Accepted);
    });
    TBRNDataDictionary dd;
    dd.SetDBID(QStringLiteral("postgresql15"));
    // A single table with a key gives the checker no error to report.
    livefix::livefix_AddKey(livefix::livefix_AddTable(dd, QStringLiteral("keyed")), QStringLiteral("id"),
                            QStringLiteral("INTEGER"));
    TModelChecker checker;
    checker.Dictionary = &dd;
    checker.ModelDictionary = &dd;
    // With false the window need not stay open for its result, so the runner must not be called at
    // all.
    EXPECT_TRUE(RunModelCheckWindow(checker, false));
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(checker.Errors, 0);
    // The checker's own events are back after the window ran it.
    EXPECT_FALSE(checker.OnObjectDone);
}

TEST_F(ModelCheckWindowTest, FileListOpensTheDoubleClickedFile)
{
    const QString script = file(QStringLiteral("shop_create.sql"));
    testsupport::writeBytes(script, "CREATE TABLE t (a INTEGER);\r\n");
    const QString log = file(QStringLiteral("logs/CreateDBLog_202601011.txt"));
    testsupport::writeBytes(log, "Generate a PostgreSQL 15 database.\r\n");
    QStringList opened;
    // The opener is set for the whole program and this one refers to a local list, so it has to be
    // removed again before the test ends.
    SetLinkOpener([&](const QString& target) {
        opened << target;
        return true;
    });
    TFormFiles form;
    form.SetFiles({script, log});
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Generated files"));
    // With no row selected the call opens nothing and returns 0.
    EXPECT_EQ(form.OpenSelectedFile(), 0);
    EXPECT_TRUE(opened.isEmpty());

    QListWidgetItem* item = form.lbFiles->item(1);
    const QRect rect = form.lbFiles->visualItemRect(item);
    // visualItemRect is in viewport coordinates, so the events go to the viewport. The plain click
    // selects the row and must not open it: exactly one opened file is expected after both.
    QTest::mouseClick(form.lbFiles->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(form.lbFiles->viewport(), Qt::LeftButton, {}, rect.center());
    ASSERT_EQ(opened.size(), 1);
    // Canonical paths are compared so that separators or links in the path make no difference.
    EXPECT_EQ(QFileInfo(opened.first()).canonicalFilePath(), QFileInfo(log).canonicalFilePath());
    EXPECT_FALSE(form.bCancel->isVisible());

    const QImage shot = form.grab().toImage();
    testsupport::saveShot(shot, QStringLiteral("file-list-window.png"));
    // Both names are drawn whole in the list.
    for (int i = 0; i < 2; ++i)
        EXPECT_GE(form.lbFiles->viewport()->width(),
                  form.lbFiles->fontMetrics().horizontalAdvance(form.lbFiles->item(i)->text()));
    SetLinkOpener({});
}
