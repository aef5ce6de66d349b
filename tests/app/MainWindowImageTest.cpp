// Printing and the pictures of the diagram from the real main window,
// offscreen: the four commands follow the active diagram, the print preview
// and page setup open, the image export asks its options, file and size and
// opens the file only through the safe opener, and copy as image puts the
// selection's picture on the clipboard.
#include "WindowTestFixtures.h"

#include "app/TFormMain.h"
#include "app/core/AppDialogs.h"
#include "app/core/AppStartup.h"
#include "diagram/BRNPrinter.h"
#include "diagram/DGPanelView.h"
#include "diagram/core/zDiagram.h"
#include "diagram/frmImageExportOptions.h"
#include "diagram/frmPageSetup.h"
#include "diagram/frmPrintPreview.h"
#include "diagram/frmResizeBitmap.h"
#include "editors/frmSelectTarget.h"
#include "foundation/BRNException.h"
#include "foundation/FileUtils.h"
#include "foundation/ObjectIds.h"
#include "foundation/RegistryStore.h"
#include "foundation/Services.h"
#include "foundation/zTarvikGlobals.h"
#include "model/TargetDatabases.h"
#include "project/BRNProject.h"
#include "support/TestSupport.h"
#include "ui/DialogRunner.h"
#include "ui/UIServices.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

// Each test starts with an open SQLite project and a temporary folder. The tests trigger the
// window's commands, and the dialogs these raise are handed to a runner callback instead of a
// user. In the export tests that callback is answerExport, which is steered by the fields below
// and records what it met.
class MainWindowImage : public TNewProjectWindowFixture {
protected:
    void SetUp() override
    {
        TNewProjectWindowFixture::SetUp();
        // Has to come before newProject, as the command becomes available once a project is there.
        EXPECT_FALSE(action("mnuPrintClick")->isEnabled());   // no project yet
        newProject("SQLite");
        // LastDirectory is shared with the program and decides where the save dialog starts;
        // answerExport checks that it starts in this folder.
        LastDirectory = dir.path() + QLatin1Char('/');
    }
    void TearDown() override
    {
        // An opener set by a test captures that test's locals by reference, and these are gone
        // once the body returns. It is dropped before the base class tears down, so nothing can
        // call it any more.
        SetLinkOpener(nullptr);
        TNewProjectWindowFixture::TearDown();
    }
    TBRNDiagram* diagram() const { return GetActiveDiagram(); }
    // Answers the export's dialogs: the options, the file, the size.
    int answerExport(QDialog& d)
    {
        // Recorded before the dialog is recognised, so an unexpected one also shows up when a test
        // compares the list.
        asked << d.objectName();
        if (auto* options = dynamic_cast<TFormImageExportOptions*>(&d)) {
            options->chSelectedOnly->setChecked(selectedOnly);
            // Clicking the button runs the dialog's own accept path, and result() then passes on
            // the code that path set.
            options->bOK->click();
            return options->result();
        }
        if (auto* files = qobject_cast<QFileDialog*>(&d)) {
            // In this mode the start folder is compared and the dialog is cancelled, so the export
            // ends before a size is asked.
            if (!expectedFolder.isEmpty()) {
                // Only where it starts: nothing is written there.
                EXPECT_EQ(files->directory().absolutePath(), QDir(expectedFolder).absolutePath());
                return int(QDialog::Rejected);
            }
            // Only the bare file name is typed below, so the dialog must already stand in the
            // temporary folder for the selected file to equal the full target path.
            EXPECT_EQ(files->directory().absolutePath(), QDir(dir.path()).absolutePath());
            // As typed into the name field.
            if (auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                name->setText(QFileInfo(target).fileName());
            EXPECT_EQ(files->selectedFiles().value(0), target);
            return int(QDialog::Accepted);
        }
        if (auto* size = dynamic_cast<TFormResizeBitmap*>(&d)) {
            // Read before the width is changed, so it holds the size that was first offered.
            sizeShown = size->lCurrentSize->text();
            size->eWidth->setValue(size->eWidth->value() * 2);   // the height follows
            size->bOK->click();
            return size->result();
        }
        // Any other dialog is cancelled, so a test does not hang on it.
        return int(QDialog::Rejected);
    }

    testsupport::TempDir dir;
    // Object names of the dialogs in the order they came up; a test clears it between steps.
    QStringList asked;
    bool selectedOnly = false;
    QString expectedFolder;   // set: the save dialog is only looked at
    // Full path of the file to export, inside dir; set it before triggering an export that gets as
    // far as the save dialog.
    QString target;
    QString sizeShown;
};

TEST_F(MainWindowImage, CommandsFollowTheActiveDiagramAndReportAnEmptyOne)
{
    ASSERT_NE(view, nullptr);
    for (const char* name : {"mnuPrintClick", "mnuPageSetupClick", "mnuExportImageClick"})
        EXPECT_TRUE(action(name)->isEnabled()) << name;
    EXPECT_EQ(action("mnuCopyAsImageClick")->text(), QStringLiteral("Copy as image"));
    // Copy as image waits for a selected object.
    EXPECT_FALSE(action("mnuCopyAsImageClick")->isEnabled());
    // The commands are enabled on an empty diagram, but each refuses with its own message when
    // triggered.
    const struct {
        const char* name;
        const char* message;
    } empty[] = {{"mnuPrintClick", "Cannot print because the diagram window is empty."},
                 {"mnuExportImageClick", "Cannot export as image because the diagram window is empty."}};
    TScopedDialogRunner runner([&](QDialog& d) { return answerExport(d); });
    for (const auto& c : empty) {
        // Cleared for each command, so the comparison sees that command's message alone.
        services.errors.clear();
        action(c.name)->trigger();
        EXPECT_EQ(services.errors, QStringList{QLatin1String(c.message)}) << c.name;
    }
    // The refusal comes before any dialog, even the options.
    EXPECT_TRUE(asked.isEmpty());
    action("mnuCloseProjectClick")->trigger();
    QApplication::processEvents();
    if (!GetActiveProject())
        for (const char* name : {"mnuPrintClick", "mnuPageSetupClick", "mnuExportImageClick", "mnuCopyAsImageClick"})
            EXPECT_FALSE(action(name)->isEnabled()) << name;
}

TEST_F(MainWindowImage, PrintOpensThePreviewAndPageSetupReachesTheDiagrams)
{
    place(QPoint(80, 80));
    place(QPoint(400, 260));
    ASSERT_EQ(diagram()->ControlCount(), 2);
    // The dialog is judged after the command returns, so what is needed from it is copied out
    // while the callback still holds it.
    QString caption;
    int pages = 0;
    TScopedDialogRunner runner([&](QDialog& d) {
        asked << d.objectName();
        if (auto* preview = dynamic_cast<TFormPrintPreview*>(&d)) {
            preview->resize(900, 650);
            // Lets the events caused by the resize be handled before the title and pages are read.
            QApplication::processEvents();
            QApplication::processEvents();
            caption = preview->windowTitle();
            pages = int(preview->Printer().Pages.size());
            testsupport::saveShot(preview->grab().toImage(), QStringLiteral("tarvik-print-preview-main.png"));
            // A real mouse click rather than setChecked, so the path from the check box to the
            // printer's setting is tested too.
            QTest::mouseClick(preview->chPrintToFit, Qt::LeftButton);
            EXPECT_TRUE(preview->Printer().PrintToFit);
            testsupport::saveShot(preview->grab().toImage(), QStringLiteral("tarvik-print-preview-fit.png"));
            return int(QDialog::Rejected);
        }
        if (auto* setup = dynamic_cast<TFormPageSetup*>(&d)) {
            setup->rbLandscape->setChecked(true);
            setup->cbPaperSize->setCurrentText(QStringLiteral("A3"));
            setup->bOK->click();
            return setup->result();
        }
        return int(QDialog::Rejected);
    });
    action("mnuPrintClick")->trigger();
    EXPECT_EQ(asked.value(0), QStringLiteral("FormPrintPreview"));
    EXPECT_EQ(caption, QStringLiteral("Print preview of page [1]"));
    EXPECT_EQ(pages, 1);
    action("mnuPageSetupClick")->trigger();
    // The preview was entry 0, so page setup is entry 1; value() gives an empty string instead of
    // failing when an entry is absent.
    EXPECT_EQ(asked.value(1), QStringLiteral("FormPageSetup"));
    // The choice arrives in two places: the diagram holds numbers, 1 for landscape and 3 for A3,
    // while the project's display preferences keep the paper's text.
    EXPECT_EQ(diagram()->PaperOrientation, 1);
    EXPECT_EQ(diagram()->PaperSize, 3);
    EXPECT_EQ(GetActiveProject()->Diagrams->DisplayPreferences.GetValue(QStringLiteral("PAPERSIZE")),
              QStringLiteral("A3"));
    EXPECT_TRUE(services.errors.isEmpty()) << services.errors.join(QLatin1Char('\n')).toStdString();
}

TEST_F(MainWindowImage, ExportAsksOptionsFileAndSizeAndOpensOnlyThroughTheSafeOpener)
{
    place(QPoint(80, 80));
    place(QPoint(500, 300));
    TBRNDiagram* d = diagram();
    ASSERT_EQ(d->ControlCount(), 2);
    // Placing objects may leave a selection, and the "nothing selected" step below needs none.
    d->Selection.Clear();
    TScopedDialogRunner runner([&](QDialog& dialog) { return answerExport(dialog); });
    QStringList opened;
    // Captured by reference, so changing it later changes the opener's answer without setting a
    // new one.
    bool canOpen = true;
    SetLinkOpener([&](const QString& t) {
        opened << t;
        return canOpen;
    });

    // After a sample was opened the last folder is the program's: the save
    // dialog starts in the documents folder instead.
    LastDirectory = GetSampleModelsFolder() + QLatin1Char('/');
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    expectedFolder = QDir(documents).exists() ? documents : QDir::homePath();
    action("mnuExportImageClick")->trigger();
    // The cancelled save dialog is the last one asked: no size dialog follows.
    EXPECT_EQ(asked, (QStringList{QStringLiteral("FormImageExportOptions"), QStringLiteral("SaveDialog")}));
    // Back to normal answers: with no expected folder, answerExport fills in the target again, and
    // the start folder is once more the temporary one.
    expectedFolder.clear();
    asked.clear();
    LastDirectory = dir.path() + QLatin1Char('/');

    services.infos.clear();
    // Only the selection, with nothing selected.
    selectedOnly = true;
    action("mnuExportImageClick")->trigger();
    // The refusal comes after the options, where "selected only" is chosen, and before a file is
    // asked. This error stays in the list until the final count.
    EXPECT_EQ(services.errors, QStringList{QStringLiteral("No objects selected.")});
    EXPECT_EQ(asked, QStringList{QStringLiteral("FormImageExportOptions")});

    // ".emf" asks no size; the file is opened through the opener.
    asked.clear();
    selectedOnly = false;
    target = dir.file(QStringLiteral("whole.emf"));
    action("mnuExportImageClick")->trigger();
    EXPECT_EQ(asked, (QStringList{QStringLiteral("FormImageExportOptions"), QStringLiteral("SaveDialog")}));
    EXPECT_TRUE(QFileInfo(target).size() > 0);
    // Asserted, because first() below must not be called on an empty list.
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened.first().endsWith(QStringLiteral("whole.emf")));
    // A file that could be opened gives no notice; the list was emptied above, so this covers the
    // exports since then.
    EXPECT_TRUE(services.infos.isEmpty());
    EXPECT_EQ(LastDirectory, dir.path() + QLatin1Char('/'));

    // ".png" of the selection: the size starts at the selection's area (with
    // shadows), the doubled width doubles the height; a file that cannot be
    // opened gives the notice.
    asked.clear();
    canOpen = false;
    selectedOnly = true;
    TDGControl* second = d->GetControl(1);
    d->Selection.Add(second);
    target = dir.file(QStringLiteral("selection.png"));
    action("mnuExportImageClick")->trigger();
    EXPECT_EQ(asked, (QStringList{QStringLiteral("FormImageExportOptions"), QStringLiteral("SaveDialog"),
                                  QStringLiteral("FormResizeBitmap")}));
    // The picture is 4 pixels larger each way than the object. An object of 100 x 50 would be
    // offered as "104 x 54 pixels", and doubling the width would write an image of 208 x 108.
    const int w0 = second->Width + 4;
    const int h0 = second->Height + 4;
    EXPECT_EQ(sizeShown, QStringLiteral("%1 x %2 pixels").arg(w0).arg(h0));
    // Read back from disk; a missing or unreadable file gives a null image, whose size fails the
    // next check.
    const QImage written(target);
    EXPECT_EQ(written.size(), QSize(w0 * 2, h0 * 2));
    EXPECT_EQ(services.infos,
              QStringList{QStringLiteral("Image saved to file \"%1\".").arg(QFileInfo(target).absoluteFilePath())});
    EXPECT_EQ(services.errors.size(), 1);   // only the first refusal
}

TEST_F(MainWindowImage, CopyAsImagePutsTheSelectionsPictureOnTheClipboard)
{
    place(QPoint(80, 80));
    place(QPoint(500, 300));
    TBRNDiagram* d = diagram();
    ASSERT_EQ(d->ControlCount(), 2);
    d->Selection.Clear();
    // The clipboard outlives a single test, so an older picture could otherwise pass for this
    // one's result.
    QApplication::clipboard()->clear();
    // Nothing selected: the command waits (its own refusal stays for a
    // caller that comes anyway).
    EXPECT_FALSE(action("mnuCopyAsImageClick")->isEnabled());
    // Called directly, since a disabled action would not run it; it must throw and leave the
    // clipboard without a picture.
    EXPECT_THROW(w->CopyDiagramAsImage(), EBRNException);
    EXPECT_TRUE(QApplication::clipboard()->image().isNull());

    TDGControl* first = d->GetControl(0);
    d->Selection.Add(first);
    EXPECT_TRUE(action("mnuCopyAsImageClick")->isEnabled());
    // The names are listed before and after the command; equal lists show that it left no such
    // temporary file behind.
    const QStringList before = QDir(QDir::tempPath()).entryList(
        {QStringLiteral("tarviktemp*")}, QDir::Files);
    action("mnuCopyAsImageClick")->trigger();
    EXPECT_TRUE(services.errors.isEmpty());
    const QImage image = QApplication::clipboard()->image();
    // The selection's used area with its shadow, on white.
    EXPECT_EQ(image.size(), QSize(first->Width + 4, first->Height + 4));
    // The top right pixel lies in the 4-pixel strip beside the object, above the shadow, so it
    // shows the background. Converting to RGB32 drops the alpha, which lets it be compared with
    // opaque white.
    EXPECT_EQ(QImage(image).convertToFormat(QImage::Format_RGB32).pixel(image.width() - 1, 0), qRgb(255, 255, 255));
    EXPECT_EQ(QDir(QDir::tempPath()).entryList({QStringLiteral("tarviktemp*")}, QDir::Files), before);
}
