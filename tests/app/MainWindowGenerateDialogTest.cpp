// "Generate database..." of the real main window, offscreen, with the
// program's dialogs registered: the generate dialog opens first, its OK runs
// the generation with what it stored, and the script equals the one of the
// command-line generation of the same project. The dialog's pages are
// pictured into $TARVIK_UI_SHOTS.
#include "WindowTestFixtures.h"

#include "app/TFormMain.h"
#include "app/frmGeneratedFiles.h"
#include "editors/frmGenerate.h"
#include "editors/frmUpdateKeyIndexes.h"
#include "ui/framLoadDatabase.h"
#include "ui/framObjectsCheckListBox.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTreeWidget>

// Plays the user of the generation dialogs: each test installs a TScopedDialogRunner whose lambda
// finds out by dynamic_cast which dialog came up, works its controls and returns its result. A
// menu action runs to its end inside trigger(), so the runner has to be in place first, and the
// script files and the project's settings are read afterwards. The last test calls an opener of
// AppDialogs() directly instead of going through the menu.
class MainWindowGenerateDialogTest : public TShopWindowFixture {
protected:
    // The tests count on FormGenerate being the first dialog of the command, so its opener has to
    // be registered.
    bool RegistersDialogs() const override { return true; }
};

TEST_F(MainWindowGenerateDialogTest, TheDialogsChoicesGiveTheScriptOfTheCommandLine)
{
    ASSERT_NE(project, nullptr);
    const QString createFile = dir.file(QStringLiteral("shop_create.sql"));
    const QString dropFile = dir.file(QStringLiteral("shop_drop.sql"));
    // Saved earlier: no header, so that the script does not name the day.
    project->ProjectSettings->GenDB_Options.SetValue(QStringLiteral("EXCLUDEHEADER"), QStringLiteral("1"));
    QStringList seen;
    // The lambda captures the locals by reference and stays installed until the test ends, so
    // whatever it uses is declared before it.
    TScopedDialogRunner runner([&](QDialog& dialog) {
        seen << dialog.objectName();
        if (auto* form = dynamic_cast<TFormGenerate*>(&dialog)) {
            EXPECT_EQ(form->windowTitle(), QStringLiteral("Generate database"));
            EXPECT_EQ(form->bOK->text(), QStringLiteral("Generate"));
            // ParameterControl gives a general control for a key; the cast is unchecked and relies
            // on these two keys being edited in a QLineEdit.
            static_cast<QLineEdit*>(form->framLoadDatabase->ParameterControl(QStringLiteral("SQLCREATEFILE")))
                ->setText(createFile);
            static_cast<QLineEdit*>(form->framLoadDatabase->ParameterControl(QStringLiteral("SQLDROPFILE")))
                ->setText(dropFile);
            uitest::Shot(*form, QStringLiteral("mainwindow-generate-general"));
            form->pcPages->setCurrentWidget(form->tsOptions);
            uitest::Shot(*form, QStringLiteral("mainwindow-generate-options"));
            form->pcPages->setCurrentWidget(form->tsSelection);
            EXPECT_TRUE(form->framObjects->IsFilled());
            uitest::Shot(*form, QStringLiteral("mainwindow-generate-selection"));
            // A real click runs the form's own OK handling, which stores the choices; result()
            // then passes on how the form closed.
            QTest::mouseClick(form->bOK, Qt::LeftButton);
            EXPECT_EQ(form->LastErrorMessage, QString());
            return form->result();
        }
        EXPECT_NE(dynamic_cast<TFormGeneratedFiles*>(&dialog), nullptr) << dialog.objectName().toStdString();
        return int(QDialog::Accepted);
    });
    window->Action(QStringLiteral("mnuGenerateDatabaseClick"))->trigger();
    // Comparing the whole list checks the order and also that neither dialog came twice.
    EXPECT_EQ(seen, (QStringList{"FormGenerate", "FormGeneratedFiles"}));
    EXPECT_EQ(project->ProjectSettings->GenDB_DBParams.GetValue(QStringLiteral("SQLCREATEFILE")), createFile);
    EXPECT_EQ(project->ProjectSettings->GenDB_Options.GetValue(QStringLiteral("EXCLUDEHEADER")), QStringLiteral("1"));
    const QByteArray interactive = testsupport::readBytes(createFile);
    const QString golden = testsupport::sourceDir() + QStringLiteral("/tests/app/core/data/shop_postgresql15_create.sql");
    // The comparison is byte by byte, so encoding and line ends count as well as the statements.
    EXPECT_EQ(interactive, testsupport::readBytes(golden));

    // The unattended generation of the same project writes the same script.
    QFile::remove(createFile);
    // With the first file removed, equal bytes below can only come from the second run.
    QStringList written;
    EXPECT_EQ(window->GenerateDatabase(true, &written), TGenerationResult::Done);
    EXPECT_EQ(testsupport::readBytes(createFile), interactive);
}

TEST_F(MainWindowGenerateDialogTest, CancelInTheDialogGeneratesNothingAndUntickedTablesAreLeftOut)
{
    ASSERT_NE(project, nullptr);
    const QString createFile = dir.file(QStringLiteral("shop_create.sql"));
    shopfix::shopfix_SetScriptFiles(*project, createFile, dir.file(QStringLiteral("shop_drop.sql")));
    {
        // The braces end this runner before the second one is installed for the next run.
        TScopedDialogRunner runner([&](QDialog& dialog) {
            EXPECT_NE(dynamic_cast<TFormGenerate*>(&dialog), nullptr);
            dialog.reject();
            return int(QDialog::Rejected);
        });
        window->Action(QStringLiteral("mnuGenerateDatabaseClick"))->trigger();
    }
    EXPECT_FALSE(QFile::exists(createFile));

    TScopedDialogRunner runner([&](QDialog& dialog) {
        if (auto* form = dynamic_cast<TFormGenerate*>(&dialog)) {
            form->pcPages->setCurrentWidget(form->tsSelection);
            TBRNNamedObject* customer = project->DataDictionary->FindEntity(QStringLiteral("customer"));
            QTreeWidgetItem* node = form->framObjects->NodeOf(customer);
            EXPECT_NE(node, nullptr);
            // EXPECT_NE does not stop the lambda, and ASSERT_NE cannot be used where a value is
            // returned, so a missing node is guarded by hand.
            if (node)
                node->setCheckState(0, Qt::Unchecked);
            QTest::mouseClick(form->bOK, Qt::LeftButton);
            return form->result();
        }
        return int(QDialog::Accepted);
    });
    window->Action(QStringLiteral("mnuGenerateDatabaseClick"))->trigger();
    const QString script = QString::fromUtf8(testsupport::readBytes(createFile));
    // Finding "product" shows that a script was written at all; without it the missing "customer"
    // below would prove nothing.
    EXPECT_TRUE(script.contains(QStringLiteral("CREATE TABLE \"product\""))) << script.left(400).toStdString();
    EXPECT_FALSE(script.contains(QStringLiteral("CREATE TABLE \"customer\"")));
    // The unticked table is remembered in the project as its kind and name, here ENT and customer.
    EXPECT_EQ(project->ProjectSettings->GenDB_Options.GetValue(QStringLiteral("UNSELECTEDOBJECTS")),
              QStringLiteral("ENT:customer"));
}

TEST_F(MainWindowGenerateDialogTest, TheKeyIndexAndCheckListDialogsAreInTheOpenerTable)
{
    // ASSERT ends the test before an unset opener could be called; the other two are only checked
    // for being set.
    ASSERT_TRUE(AppDialogs().ShowUpdateKeyIndexes);
    ASSERT_TRUE(AppDialogs().SelectFromCheckList);
    ASSERT_TRUE(AppDialogs().ShowGenerateDialog);
    TScopedDialogRunner runner([&](QDialog& dialog) {
        auto* form = dynamic_cast<TFormUpdateKeyIndexes*>(&dialog);
        EXPECT_NE(form, nullptr);
        if (!form)
            return int(QDialog::Rejected);
        form->chAK->setChecked(false);
        form->ePKIndexNameTemplate->setText(QStringLiteral("PKX_%table%"));
        QTest::mouseClick(form->bOK, Qt::LeftButton);
        return form->result();
    });
    // Every variable starts at a value other than the expected one, so the opener must write all
    // four: pk and fk go from false to true, ak from true to false, mode from -1 to 0.
    bool pk = false, fk = false, ak = true;
    int mode = -1;
    ASSERT_TRUE(AppDialogs().ShowUpdateKeyIndexes(project, pk, fk, ak, mode));
    EXPECT_TRUE(pk);
    EXPECT_TRUE(fk);
    EXPECT_FALSE(ak);
    EXPECT_EQ(mode, 0);
    // The template is kept as typed, with %table% still in it.
    EXPECT_EQ(project->GetNameTemplates().GetValue(QStringLiteral("PKINDEXNAMETEMPLATE")), QStringLiteral("PKX_%table%"));
}
