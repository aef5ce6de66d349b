/*
 * Drives the dialog that chooses where a project is saved and the window that lists generated
 * files, with code standing in for the user. Dialogs that would block are handed to the callback
 * of a TScopedDialogRunner, which clicks, checks and returns the dialog's result while the call
 * under test waits. Folder choosing, opening a file on the desktop and asking for a label are
 * function members of the forms, replaced here by lambdas. Files live in a temporary folder, and
 * the archived version is just a few local variables that the lambdas read and change.
 */
#include "app/frmGeneratedFiles.h"
#include "app/frmSaveProjectAs.h"

#include "editors/frmExtendedEditor.h"
#include "editors/zEditor.h"
#include "foundation/BRNException.h"
#include "ui/BRNHotSpotPanel.h"
#include "ui/DialogRunner.h"
#include "ui/frmDialog.h"

#include "support/TestSupport.h"
#include "ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

TEST(SaveProjectAsDialog, ShowsThePathAndKeepsItsInputOnErrors)
{
    uitest::FormsEnvironment env;
    testsupport::TempDir dir;
    const QString folder = dir.path() + "/";
    // Sets up a folder based project named crm, which the dialog must refuse to overwrite further
    // down.
    QDir().mkpath(folder + "crm");
    testsupport::writeBytes(folder + "crm/crm.tvkproj", "x");

    // Passed in and changed by the call: the dialog takes its folder and the name "shop" from it,
    // and it holds the chosen path afterwards.
    QString fileName = folder + "shop.tvk";
    QStringList errors;
    TScopedDialogRunner runner([&](QDialog& d) -> int {
        // Message boxes come first and are closed at once, because the cast below holds only for
        // the save dialog itself.
        if (auto* box = dynamic_cast<TFormDialog*>(&d)) {
            errors << box->windowTitle();
            box->done(1);
            return 1;
        }
        auto& form = static_cast<TFormSaveProjectAs&>(d);
        QApplication::processEvents();
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Save project"));
        EXPECT_EQ(form.bOK->text(), QStringLiteral("Save"));
        EXPECT_EQ(form.eName->text(), QStringLiteral("shop"));
        EXPECT_TRUE(form.rbSingleFile->isChecked());
        EXPECT_EQ(form.mInfo->toPlainText(), "Project will be saved to: " + folder + "shop.tvk");
        uitest::Shot(form, QStringLiteral("save-project-as"));
        form.rbFolderBased->setChecked(true);
        EXPECT_EQ(form.mInfo->toPlainText(), "Project will be created in folder: " + folder + "shop/");
        // A name of blanks counts as empty. The dialog has to stay open with the message, so the
        // same form can be used for the next attempts.
        form.eName->setText(QStringLiteral("  "));
        QTest::mouseClick(form.bOK, Qt::LeftButton);
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(form.LastErrorMessage, QStringLiteral("Project name may not be empty."));
        form.eName->setText(QStringLiteral("crm"));
        QTest::mouseClick(form.bOK, Qt::LeftButton);
        EXPECT_TRUE(form.isVisible());
        EXPECT_TRUE(form.LastErrorMessage.startsWith(QStringLiteral("There already exists a folder based project")));
        // Replaces the folder chooser that Browse would open. The path is returned without a slash
        // at its end, and the form adds it: ".../sub" is shown as ".../sub/".
        form.ChooseFolder = [&](const QString&) -> QString { return dir.path() + "/sub"; };
        QTest::mouseClick(form.bBrowse, Qt::LeftButton);
        EXPECT_EQ(form.eLocation->text(), folder + "sub/");
        // The name is still "crm" from the refused attempt. In the new location it is free, so
        // this click closes the dialog and the path becomes sub/crm/crm.tvkproj.
        QTest::mouseClick(form.bOK, Qt::LeftButton);
        return form.result();
    });
    ASSERT_TRUE(ShowSaveProjectAs(fileName));
    EXPECT_EQ(fileName, folder + "sub/crm/crm.tvkproj");
}

TEST(GeneratedFilesWindow, ListsFilesRenamesAndDeletesTheVersion)
{
    uitest::FormsEnvironment env;
    testsupport::TempDir dir;
    const QString script = dir.file(QStringLiteral("create.sql"));
    testsupport::writeBytes(script, "create table t (id int);\r\n");
    QString label = QStringLiteral("Archived model 2026-12-17");
    bool deleted = false;
    // The window reaches the archived version only through these three functions. They share the
    // variable label, so a rename shows up in the next GetLabel.
    TArchivedVersionAccess versions;
    versions.GetLabel = [&](const QString& id) { return id == "v1" ? label : QString(); };
    versions.SetLabel = [&](const QString&, const QString& text) { label = text; };
    versions.Delete = [&](const QString&) { deleted = true; };

    // drop.sql is never written; the window still lists both names.
    TFormGeneratedFiles form({script, dir.file("drop.sql")}, QStringLiteral("v1"), versions);
    form.resize(600, 380);
    form.show();
    QApplication::processEvents();
    const QImage shot = uitest::Shot(form, QStringLiteral("generated-files"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Results"));
    EXPECT_EQ(form.bCancel->text(), QStringLiteral("&Close"));
    EXPECT_TRUE(form.gbVersioning->isVisible());
    EXPECT_EQ(form.eVersion->text(), label);
    EXPECT_EQ(form.lbFiles->count(), 2);

    // No program for the file: the notice, then the internal viewer.
    RegisterUIServices();
    // Reports that no desktop program took the file, which forces the fallback to the internal
    // viewer.
    form.OpenWithDesktop = [](const QString&) { return false; };
    QStringList shown;
    {
        TScopedDialogRunner runner([&](QDialog& d) -> int {
            // The viewer has to be tested for first, since every other dialog is taken to be a
            // message box.
            if (auto* editor = dynamic_cast<TFormExtendedEditor*>(&d))
                shown << editor->windowTitle() + "|" + editor->Editor->Memo->toPlainText();
            else
                shown << static_cast<TFormDialog&>(d).pText->Caption();
            d.done(QDialog::Accepted);
            return QDialog::Accepted;
        });
        form.ViewSelected();
    }
    // Asserted because both entries are read by index next.
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0], QStringLiteral("Unable to find an application that can open \".sql\" files. The internal "
                                       "viewer will be used."));
    // The file was written with "\r\n", while the text edit gives back its lines separated by "\n"
    // alone.
    EXPECT_EQ(shown[1], "File : " + script + "|create table t (id int);\n");

    // A label of blanks is refused; leading blanks are kept.
    form.AskLabel = [](QString& text) { text = QStringLiteral("   "); return true; };
    EXPECT_THROW(form.RenameVersion(), EBRNException);
    form.AskLabel = [](QString& text) { text = QStringLiteral("  before update"); return true; };
    form.RenameVersion();
    EXPECT_EQ(label, QStringLiteral("  before update"));

    {
        TScopedDialogRunner runner([](QDialog& d) -> int {
            // Answers the question before the deletion with 6, the result with which DeleteVersion
            // goes on to call Delete.
            d.done(6);
            return 6;
        });
        form.DeleteVersion();
    }
    UnregisterUIServices();
    EXPECT_TRUE(deleted);
    EXPECT_EQ(form.eVersion->text(), QStringLiteral("[Deleted]"));
    EXPECT_FALSE(form.bRename->isEnabled());
    EXPECT_FALSE(form.bDelete->isEnabled());

    // Without a version id the versioning group stays hidden. The form must be shown first,
    // because isVisible is false for every child of a hidden window.
    TFormGeneratedFiles last({script}, QString(), TArchivedVersionAccess());
    last.show();
    QApplication::processEvents();
    EXPECT_FALSE(last.gbVersioning->isVisible());
}
