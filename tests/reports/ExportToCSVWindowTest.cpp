// File | "Export data dictionary to CSV..." through the real main window: the
// dialog filled and confirmed, the files written and read back, and the
// "Generated files" window listing them.
#include "app/MainWindowFixture.h"
#include "app/frmFiles.h"
#include "model/zDataDictionary.h"
#include "reports/core/BRNCSV.h"
#include "reports/core/CSVExport.h"
#include "reports/frmExportToCSV.h"
#include "ui/zButtonEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace {

// Writes a picture only when TARVIK_UI_SHOTS names a folder that exists or can be made. The result
// of the save is not checked, so a missing screenshot doesn't fail a test.
void exporttest_Shot(QWidget& widget, const char* name)
{
    const QString dir = qEnvironmentVariable("TARVIK_UI_SHOTS");
    if (!dir.isEmpty() && QDir().mkpath(dir))
        widget.grab().save(dir + QStringLiteral("/") + QLatin1String(name) + QStringLiteral(".png"));
}

class ExportToCSVWindowTest : public TMainWindowFixture {};

class ExportToCSVNoProjectTest : public TMainWindowFixture {
protected:
    // The test on this fixture builds its own window and needs no active project, so the sample
    // must not be opened before it runs.
    bool OpensSampleOnSetUp() const override { return false; }
};

} // namespace

TEST_F(ExportToCSVWindowTest, TheCommandExportsTheSampleAndListsTheFiles)
{
    ASSERT_NE(project, nullptr);
    // Neither level of this path is created here, so the export has to ask before it makes the
    // folder. The space in the name is carried through to the listed paths checked below.
    const QString folder = dir.file(QStringLiteral("csv out/new"));
    QStringList listed;
    QStringList emptyFolderMessages;
    QString proposed;
    // Answers the dialogs of the run by their type: the export form is filled and confirmed, the
    // file list is read and accepted, and any other dialog is rejected. It captures the locals by
    // reference, so they have to live until the command has finished.
    answer = [&](QDialog& d) {
        if (auto* form = dynamic_cast<TFormExportToCSV*>(&d)) {
            proposed = form->eExportDir->text();
            EXPECT_EQ(form->windowTitle(), QStringLiteral("Export data dictionary to CSV"));
            EXPECT_EQ(form->bOK->text(), QStringLiteral("Export"));
            EXPECT_TRUE(form->chIncludeHeaders->isChecked());
            EXPECT_FALSE(form->chRemoveNewLines->isChecked());
            EXPECT_EQ(form->cbFieldDelimiter->currentText(), QStringLiteral(", (default CSV)"));
            exporttest_Shot(*form, "export-to-csv");
            // An empty folder is refused and the dialog stays.
            form->eExportDir->setText(QStringLiteral("   "));
            QTest::mouseClick(form->bOK, Qt::LeftButton);
            // The message is kept here and compared after the run, because the form is gone by
            // then.
            emptyFolderMessages << form->LastErrorMessage;
            EXPECT_TRUE(form->isVisible());
            form->eExportDir->setText(folder);
            // findText gives -1 for a text that is not in the list, which would clear the
            // selection. The separator chosen here must be the one the files are read back with
            // further down.
            form->cbFieldDelimiter->setCurrentIndex(form->cbFieldDelimiter->findText(QStringLiteral(";")));
            form->chRemoveNewLines->setChecked(true);
            QTest::mouseClick(form->bOK, Qt::LeftButton);
            // The click on Export has already set the dialog's result, so that result is handed
            // back instead of a fixed one. A refused form would therefore not count as accepted.
            return d.result();
        }
        if (auto* files = dynamic_cast<TFormFiles*>(&d)) {
            for (int i = 0; i < files->lbFiles->count(); ++i)
                listed << files->lbFiles->item(i)->text();
            exporttest_Shot(*files, "export-to-csv-files");
            return int(QDialog::Accepted);
        }
        return int(QDialog::Rejected);
    };
    services.yes = true; // create the folder
    QAction* action = window->Action(QStringLiteral("mnuExportCSVClick"));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text().remove(QLatin1Char('&')), QStringLiteral("Export data dictionary to CSV..."));
    ASSERT_TRUE(action->isEnabled());
    action->trigger();
    QCoreApplication::processEvents();

    EXPECT_TRUE(proposed.contains(QStringLiteral("Export to CSV"))) << proposed.toStdString();
    EXPECT_EQ(emptyFolderMessages,
              QStringList{QStringLiteral("Export directory cannot be empty. Please select an export directory.")});
    // One question for the whole run: the refused attempt with the blank folder must not ask, and
    // the folder is not asked about again for each file.
    EXPECT_EQ(services.log.filter(QStringLiteral("ask: Directory")).size(), 1);
    // The empty folder's message is the only one shown.
    EXPECT_EQ(services.log.filter(QStringLiteral("error: ")).size(), 1) << services.log.join(u'\n').toStdString();

    const TBRNDataDictionary& dd = *project->DataDictionary;
    const QList<int> kinds = CSVExportKinds(*dd.DatabaseSettings);
    // The loop below pairs listed[i] with kinds[i], so the sizes have to agree before it starts.
    // It also requires the window to list the files in the order of the kinds.
    ASSERT_EQ(listed.size(), kinds.size());
    for (int i = 0; i < kinds.size(); ++i) {
        const QString file = listed[i];
        SCOPED_TRACE(file.toStdString());
        EXPECT_EQ(QFileInfo(file).fileName(), CSVExportFileName(kinds[i]));
        EXPECT_EQ(QFileInfo(file).absolutePath(), QFileInfo(folder).absoluteFilePath());
        ASSERT_TRUE(QFileInfo(file).isFile());
        TBRNCSV definitions;
        GetCSVColumnDefinitions(kinds[i], dd.GetDBID(), definitions);
        QList<TBRNNamedObject*> objects;
        dd.GetObjectsOfKind(kinds[i], objects);
        TBRNCSV back;
        back.Separator = QStringLiteral(";");
        back.LoadFromFile(file);
        // A kind without column definitions has no cells to compare. Its file has still been
        // checked for name, folder and existence, and has been loaded.
        if (definitions.GetRowCount() == 0)
            continue;
        ASSERT_EQ(back.GetRowCount(), objects.size());
        for (int c = 0; c < definitions.GetRowCount(); ++c)
            for (int r = 0; r < objects.size(); ++r) {
                QString value = objects[r]->GetPropertyValue(definitions.GetValueByName(QStringLiteral("Property"), c));
                // The form was confirmed with the newline option on, so the model's value gets the
                // same replacement before the comparison. Only CR LF pairs change; a lone line
                // feed must come back as it was.
                value.replace(QStringLiteral("\r\n"), CSVNewLineReplacement);
                EXPECT_EQ(back.GetValue(c, r), value);
            }
    }
    // The sample has tables: the first file holds them.
    EXPECT_GT(QFileInfo(listed.value(0)).size(), 30);
}

TEST_F(ExportToCSVWindowTest, CancelWritesNothing)
{
    answer = [](QDialog&) { return int(QDialog::Rejected); };
    window->Action(QStringLiteral("mnuExportCSVClick"))->trigger();
    QCoreApplication::processEvents();
    // The list holds just the export form, so cancelling it must not lead on to the window with
    // the generated files.
    EXPECT_EQ(dialogs, QStringList{QStringLiteral("FormExportToCSV")});
}

TEST_F(ExportToCSVNoProjectTest, TheCommandIsDisabledWithoutAProject)
{
    // The window is built by hand with splash, auto start and file type registration off, and with
    // the fixture's own update fetcher, so that start-up stays limited to what the test needs.
    TFormMain::TStartSettings s;
    s.ShowSplash = false;
    s.AutoStart = false;
    s.RegisterFileTypes = false;
    s.UpdateFetcher = &noUpdates;
    window = std::make_unique<TFormMain>(s);
    window->show();
    QCoreApplication::processEvents();
    // Checked first, since a disabled command would prove nothing about the missing project if one
    // were open.
    ASSERT_EQ(GetActiveProject(), nullptr);
    QAction* action = window->Action(QStringLiteral("mnuExportCSVClick"));
    ASSERT_NE(action, nullptr);
    EXPECT_FALSE(action->isEnabled());
}
