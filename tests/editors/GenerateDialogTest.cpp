// The "Generate database" dialog on a real project: what OK stores in the
// project's generation settings and in the objects' Selected flags, the
// options that follow the chosen target, the lazily filled object tree and
// the refusals that keep the dialog open. Pictures of the three pages go to
// $TARVIK_UI_SHOTS.
#include "editors/core/GenerateOptions.h"
#include "editors/frmCheckBoxList.h"
#include "editors/frmGenerate.h"
#include "editors/frmUpdateKeyIndexes.h"
#include "model/ModelStartup.h"
#include "foundation/FileUtils.h"
#include "model/TargetDatabases.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zTextArea.h"
#include "project/BRNProject.h"
#include "ui/DialogRunner.h"
#include "ui/brennholtctrls.h"
#include "ui/framLoadDatabase.h"
#include "ui/framObjectsCheckListBox.h"
#include "ui/zSettingsListInspector.h"

#include "support/TestSupport.h"
#include "ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QFileDialog>
#include <QListWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

// Sets up what the dialog needs around it: the target database definitions, the model classes, a
// registered project list and a temporary folder. The tests either run the form modally under a
// TScopedDialogRunner or show it and press its buttons directly.
class GenerateDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The application folder is pointed at the source tree before the definitions are loaded,
        // so that data looked up under it comes from there.
        SetAppFolder(testsupport::sourceDir());
        TargetDatabases().LoadDefinitions();
        InitializeModel();
        SetProjects(&projects);
    }
    void TearDown() override
    {
        // The project list is a member of the fixture, so its registration is withdrawn before it
        // is destroyed.
        SetProjects(nullptr);
        SetAppFolder(QString());
    }
    // The shop model (postgresql15: tables, a sequence, a view, foreign keys).
    TBRNProject* OpenShop()
    {
        // Works on a copy, so a test that changes the project cannot alter the shared test data.
        const QString file = dir.file(QStringLiteral("shop.tvk"));
        QFile::copy(testsupport::sourceDir() + QStringLiteral("/tests/app/core/data/shop.tvk"), file);
        // QFile::copy takes over the permissions of the source, which may be read-only; the copy
        // is made writable for its owner.
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        TBRNProject* project = projects.NewProject();
        project->OpenFile(file);
        return project;
    }
    // An empty project for the given target. A concrete target is fixed in the dialog, while
    // "dbindependent" leaves the choice to the user.
    TBRNProject* NewProject(const QString& dbid)
    {
        TBRNProject* project = projects.NewProject();
        project->DataDictionary->SetDBID(dbid);
        return project;
    }
    static void SetScriptFiles(TFormGenerate& form, const QString& create, const QString& drop)
    {
        // The casts are unchecked: the form's current target must offer both parameters, and their
        // controls must be line edits. Call this after choosing the target.
        static_cast<QLineEdit*>(form.framLoadDatabase->ParameterControl(QStringLiteral("SQLCREATEFILE")))->setText(create);
        static_cast<QLineEdit*>(form.framLoadDatabase->ParameterControl(QStringLiteral("SQLDROPFILE")))->setText(drop);
    }
    // Presses "Generate"; true when the dialog closed.
    static bool PressGenerate(TFormGenerate& form)
    {
        // A message from an earlier refused press would otherwise count against this one.
        form.LastErrorMessage.clear();
        // Shown without a modal loop, so the click returns straight away and a refused form can be
        // corrected and pressed again.
        form.show();
        QTest::mouseClick(form.bOK, Qt::LeftButton);
        return form.result() == QDialog::Accepted && form.LastErrorMessage.isEmpty();
    }
    // The whole option list as one text, for comparing it with a stored file or with an earlier
    // state.
    static QString Options(TBRNProject* project) { return project->ProjectSettings->GenDB_Options.GetAsText(); }

    // Declared first, so it is constructed before the projects and destroyed after them.
    uitest::FormsEnvironment env;
    testsupport::TempDir dir;
    TBRNProjects projects;
};

TEST_F(GenerateDialogTest, ANewProjectStoresTheReviewedOptionsWithEveryObjectSelected)
{
    TBRNProject* project = NewProject(QStringLiteral("postgresql15"));
    TBRNDataDictionary& dd = *project->DataDictionary;
    auto* table = static_cast<TBRNEntity*>(dd.AddNew(ClassOf<TBRNEntity>()));
    // Starts unselected on purpose: with no stored list of unselected objects, OK must turn the
    // flag on.
    table->Selected = false;
    TFormGenerate form(nullptr, project);
    // A new project: no directive, not archived, the model's own target fixed.
    EXPECT_EQ(form.cbDirective->currentText(), QString());
    EXPECT_FALSE(form.chArchiveModel->isChecked());
    // The model already has a concrete target, so the type cannot be changed here; a
    // database-independent model leaves the box enabled.
    EXPECT_FALSE(form.framLoadDatabase->cbDatabaseType->isEnabled());
    EXPECT_EQ(form.framLoadDatabase->DatabaseId(), QStringLiteral("postgresql15"));
    EXPECT_EQ(form.framLoadDatabase->ParameterKeys(), (QStringList{"SQLCREATEFILE", "SQLDROPFILE"}));
    EXPECT_EQ(form.Options->GetValue(QStringLiteral("CHECKMODEL")), QStringLiteral("0"));

    // The create file is required.
    EXPECT_FALSE(PressGenerate(form));
    // The refusal comes from the form's own check and names the missing parameter; the same form
    // is then completed and accepted.
    EXPECT_EQ(form.LastErrorMessage, QStringLiteral("SQL create file is required."));
    SetScriptFiles(form, QStringLiteral("/tmp/shop_create.sql"), QStringLiteral("/tmp/shop_drop.sql"));
    ASSERT_TRUE(PressGenerate(form)) << form.LastErrorMessage.toStdString();
    EXPECT_TRUE(table->Selected);

    // The expected options are kept in a file. With TARVIK_UPDATE_GOLDEN set it is rewritten just
    // before the comparison, which then passes by itself, so the changed file has to be read by a
    // person.
    const QString golden = testsupport::sourceDir() + QStringLiteral("/tests/editors/data/new_project_options.txt");
    if (qEnvironmentVariableIsSet("TARVIK_UPDATE_GOLDEN"))
        testsupport::writeBytes(golden, Options(project).toUtf8() + "\n");
    // The file ends with a line break that the option text does not have, so one is added here.
    EXPECT_EQ(Options(project) + QLatin1Char('\n'), QString::fromUtf8(testsupport::readBytes(golden)));
    // The target's ID is stored behind the file parameters, which is how a later dialog finds the
    // target again.
    EXPECT_EQ(project->ProjectSettings->GenDB_DBParams.GetAsText(),
              QStringLiteral("SQLCREATEFILE=/tmp/shop_create.sql;SQLDROPFILE=/tmp/shop_drop.sql;DBID=postgresql15"));
    // An empty directive is not entered in the history.
    EXPECT_EQ(project->ProjectSettings->GenerationDirectives, QStringList());
}

TEST_F(GenerateDialogTest, AnOptionTheNewTargetLacksIsHiddenAndStoredEmpty)
{
    // A database-independent model chooses its target in the dialog.
    TBRNProject* project = NewProject(QStringLiteral("dbindependent"));
    // At least one object is needed, as OK refuses a model with nothing to generate.
    project->DataDictionary->AddNew(ClassOf<TBRNEntity>());
    TBRNSettingsList& options = project->ProjectSettings->GenDB_Options;
    options.SetValue(QStringLiteral("DONOTUSETRIGGERS"), QStringLiteral("1"));
    options.SetValue(QStringLiteral("CONVERTDOMAINS"), QStringLiteral("1"));
    // Stored before the form is created, because the form takes its starting target and options
    // from the project's settings when it is built.
    project->ProjectSettings->GenDB_DBParams.SetValue(QStringLiteral("DBID"), QStringLiteral("postgresql15"));
    TFormGenerate form(nullptr, project);
    EXPECT_TRUE(form.framLoadDatabase->cbDatabaseType->isEnabled());
    EXPECT_EQ(form.framLoadDatabase->DatabaseId(), QStringLiteral("postgresql15"));
    // Reads the rows anew on each call, so the same check can be used before and after the target
    // changes.
    auto shownRows = [&form] {
        QStringList rows;
        for (int i = 0; i < form.Options->count(); ++i)
            rows << form.Options->item(i)->text();
        return rows;
    };
    form.pcPages->setCurrentWidget(form.tsOptions);
    EXPECT_TRUE(shownRows().contains(QStringLiteral("DONOTUSETRIGGERS")));
    EXPECT_TRUE(shownRows().contains(QStringLiteral("CONVERTDOMAINS")));
    EXPECT_EQ(form.Options->GetValue(QStringLiteral("DONOTUSETRIGGERS")), QStringLiteral("1"));
    form.show();
    uitest::Shot(form, QStringLiteral("generate-options"));
    form.Options->scrollToBottom();
    uitest::Shot(form, QStringLiteral("generate-options-end"));

    // SQLite has triggers but no domains.
    form.pcPages->setCurrentWidget(form.tsGeneral);
    // The method takes the displayed name, not the ID, hence the lookup. The options page is then
    // entered again, as a user would do it, before its rows are checked.
    form.framLoadDatabase->DatabaseTypeChosen(TargetDatabases().GetNameById(QStringLiteral("sqlite")));
    form.pcPages->setCurrentWidget(form.tsOptions);
    EXPECT_FALSE(shownRows().contains(QStringLiteral("CONVERTDOMAINS")));
    EXPECT_TRUE(shownRows().contains(QStringLiteral("DONOTUSETRIGGERS")));
    SetScriptFiles(form, QStringLiteral("/tmp/a.sql"), QStringLiteral("/tmp/b.sql"));
    ASSERT_TRUE(PressGenerate(form)) << form.LastErrorMessage.toStdString();
    EXPECT_EQ(options.GetValue(QStringLiteral("CONVERTDOMAINS")), QString());
    // An empty value alone could also mean that the entry is gone; the index proves that the key
    // is kept with an empty value.
    EXPECT_GE(options.IndexOf(QStringLiteral("CONVERTDOMAINS")), 0);
    // An option that both targets have keeps its value through the change of target.
    EXPECT_EQ(options.GetValue(QStringLiteral("DONOTUSETRIGGERS")), QStringLiteral("1"));
    EXPECT_EQ(project->ProjectSettings->GenDB_DBParams.GetValue(QStringLiteral("DBID")), QStringLiteral("sqlite"));
}

TEST_F(GenerateDialogTest, AStoredTargetThatDoesNotShipGivesTheUsualDefault)
{
    TBRNProject* project = NewProject(QStringLiteral("dbindependent"));
    // A stored target the installation does not have.
    project->ProjectSettings->GenDB_DBParams.SetValue(QStringLiteral("DBID"), QStringLiteral("nosuchdbms"));
    TFormGenerate form(nullptr, project);
    // An unknown ID is not an error: the dialog falls back to oracle11 and shows that choice in
    // the box.
    EXPECT_EQ(form.framLoadDatabase->DatabaseId(), QStringLiteral("oracle11"));
    EXPECT_EQ(form.framLoadDatabase->cbDatabaseType->currentText(), QStringLiteral("Oracle 11g"));
}

TEST_F(GenerateDialogTest, NeverVisitingTheSelectionKeepsTheStoredUnselectedObjects)
{
    TBRNProject* project = OpenShop();
    TBRNDataDictionary& dd = *project->DataDictionary;
    TBRNSettingsList& options = project->ProjectSettings->GenDB_Options;
    // Entries are a kind and a name joined by a colon, and one with spaces is quoted. The view
    // does not exist in the model, which shows below what happens to an entry without an object.
    options.SetValue(QStringLiteral("UNSELECTEDOBJECTS"), QStringLiteral("ENT:customer,\"VIEW:no such view\""));
    TFormGenerate form(nullptr, project);
    SetScriptFiles(form, QStringLiteral("/tmp/a.sql"), QStringLiteral("/tmp/b.sql"));
    ASSERT_TRUE(PressGenerate(form)) << form.LastErrorMessage.toStdString();
    // The tree is filled when its page is first visited. Without a visit, OK sets the Selected
    // flags from the stored list and keeps that list word for word, including the view that does
    // not exist.
    EXPECT_FALSE(form.framObjects->IsFilled());
    EXPECT_FALSE(dd.FindEntity(QStringLiteral("customer"))->Selected);
    EXPECT_TRUE(dd.FindEntity(QStringLiteral("product"))->Selected);
    EXPECT_EQ(options.GetValue(QStringLiteral("UNSELECTEDOBJECTS")), QStringLiteral("ENT:customer,\"VIEW:no such view\""));

    // Visiting the page shows the choice: the table unticked, its folder mixed;
    // OK then keeps only what the tree holds.
    TFormGenerate again(nullptr, project);
    // Built on the same project, so it starts from what the first dialog stored; switching to the
    // page fills the tree.
    again.pcPages->setCurrentWidget(again.tsSelection);
    ASSERT_TRUE(again.framObjects->IsFilled());
    QTreeWidgetItem* tables = again.framObjects->Tree->topLevelItem(0);
    EXPECT_EQ(tables->text(0), QStringLiteral("Tables"));
    // The folder is mixed because "customer" is unticked while "product" is ticked.
    EXPECT_EQ(tables->checkState(0), Qt::PartiallyChecked);
    EXPECT_EQ(again.framObjects->NodeOf(dd.FindEntity(QStringLiteral("customer")))->checkState(0), Qt::Unchecked);
    QStringList folders;
    for (int i = 0; i < again.framObjects->Tree->topLevelItemCount(); ++i)
        folders << again.framObjects->Tree->topLevelItem(i)->text(0);
    EXPECT_EQ(folders, (QStringList{"Tables", "Domains", "Views", "Procedures", "Sequences"}));
    again.show();
    uitest::Shot(again, QStringLiteral("generate-selection"));
    SetScriptFiles(again, QStringLiteral("/tmp/a.sql"), QStringLiteral("/tmp/b.sql"));
    ASSERT_TRUE(PressGenerate(again));
    // After a visit the list is made from the tree's unticked nodes, so the entry for the missing
    // view disappears.
    EXPECT_EQ(options.GetValue(QStringLiteral("UNSELECTEDOBJECTS")), QStringLiteral("ENT:customer"));
}

TEST_F(GenerateDialogTest, EveryTableUntickedIsRefusedUnlessATextAreaRemains)
{
    TBRNProject* project = OpenShop();
    TBRNDataDictionary& dd = *project->DataDictionary;
    // The shop model holds relationships besides its tables: a model of tables
    // (and views and sequences) only.
    QList<TBRNNamedObject*> relationships;
    // The relationships are gathered into a separate list first, so deleting them does not disturb
    // the walk through the dictionary.
    dd.GetRelationships(relationships);
    for (TBRNNamedObject* r : std::as_const(relationships))
        dd.Delete(r);
    // Gives every flag a known starting value, so the check after the refusal can tell whether OK
    // has touched one.
    dd.SelectAll();
    TFormGenerate form(nullptr, project);
    SetScriptFiles(form, QStringLiteral("/tmp/a.sql"), QStringLiteral("/tmp/b.sql"));
    form.pcPages->setCurrentWidget(form.tsSelection);
    // Visiting the page has filled the tree; this unticks its nodes, but the Selected flags do not
    // change until OK is accepted.
    QTest::mouseClick(form.sbUncheckAll, Qt::LeftButton);
    EXPECT_FALSE(PressGenerate(form));
    EXPECT_EQ(form.LastErrorMessage, QStringLiteral("No objects to generate selected."));
    // The refused OK left the objects as they were.
    QList<TBRNNamedObject*> all;
    // The choice must be checked before the flags are written: a refused OK that had already
    // cleared them would fail here.
    dd.GetAllObjects(all);
    for (const TBRNNamedObject* object : std::as_const(all))
        EXPECT_TRUE(object->Selected) << object->Name.toStdString();
    EXPECT_TRUE(form.isVisible());

    // Added after the tree was filled and cleared, so it is not among the unticked objects. The
    // same form is pressed again and now has something to generate.
    dd.AddNew(ClassOf<TBRNTextArea>());
    ASSERT_TRUE(PressGenerate(form)) << form.LastErrorMessage.toStdString();
    // This time the choice is carried over: the flag is cleared and the table is entered in the
    // stored list.
    EXPECT_FALSE(dd.FindEntity(QStringLiteral("customer"))->Selected);
    EXPECT_TRUE(project->ProjectSettings->GenDB_Options.GetValue(QStringLiteral("UNSELECTEDOBJECTS"))
                    .contains(QStringLiteral("ENT:customer")));
}

TEST_F(GenerateDialogTest, TheDirectiveHistoryKeepsOneVariantNewestFirst)
{
    TBRNProject* project = OpenShop();
    // Eight entries, more than the history keeps after an OK, with "DEBUG" as the one to be
    // replaced.
    project->ProjectSettings->GenerationDirectives =
        QStringList{"DEBUG", "a", "b", "c", "d", "e", "f", "g"};
    TFormGenerate form(nullptr, project);
    EXPECT_EQ(form.cbDirective->count(), 8);
    form.cbDirective->setEditText(QStringLiteral("Debug"));
    SetScriptFiles(form, QStringLiteral("/tmp/a.sql"), QStringLiteral("/tmp/b.sql"));
    form.show();
    uitest::Shot(form, QStringLiteral("generate-general"));
    ASSERT_TRUE(PressGenerate(form));
    // "DEBUG" is removed because it differs from the new text in case alone, leaving a to g.
    // "Debug" goes in front, making eight, and the list is cut to six, so f and g drop out.
    EXPECT_EQ(project->ProjectSettings->GenerationDirectives, (QStringList{"Debug", "a", "b", "c", "d", "e"}));
    EXPECT_EQ(project->ProjectSettings->GenDB_Options.GetValue(QStringLiteral("GENERATIONDIRECTIVE")),
              QStringLiteral("Debug"));
}

TEST_F(GenerateDialogTest, ARepositoryProjectNeverArchivesAndCancelStoresNothing)
{
    TBRNProject* project = OpenShop();
    project->ProjectSettings->GenDB_Options.SetValue(QStringLiteral("ARCHIVEMODEL"), QStringLiteral("1"));
    {
        TFormGenerate form(nullptr, project);
        EXPECT_TRUE(form.chArchiveModel->isChecked());
        // Changes a control so that Cancel has something to throw away; otherwise equal options
        // would prove little.
        form.chArchiveModel->setChecked(false);
        // Lives in the inner block, so it no longer answers dialogs when the second form is used.
        TScopedDialogRunner runner([](QDialog& dialog) {
            dialog.reject();
            return int(QDialog::Rejected);
        });
        const QString before = Options(project);
        EXPECT_FALSE(RunModal(form, QDialog::Rejected) == QDialog::Accepted);
        EXPECT_EQ(Options(project), before);
    }
    // A stored repository version is what makes the project count as a repository project.
    project->ProjectSettings->RepositorySettings.SetValue(QStringLiteral("REPOSITORYVERSIONNUMBER"), QStringLiteral("3"));
    ASSERT_TRUE(project->IsRepositoryProject());
    TFormGenerate form(nullptr, project);
    EXPECT_TRUE(form.chArchiveModel->isHidden());
    SetScriptFiles(form, QStringLiteral("/tmp/a.sql"), QStringLiteral("/tmp/b.sql"));
    // Ticked although it is hidden, and the stored value is still "1" at this point: OK must write
    // "0" whatever the box says.
    form.chArchiveModel->setChecked(true);
    ASSERT_TRUE(PressGenerate(form));
    EXPECT_EQ(project->ProjectSettings->GenDB_Options.GetValue(QStringLiteral("ARCHIVEMODEL")), QStringLiteral("0"));
}

// --- Update key indexes and the check-list dialog ----------------------------------

TEST_F(GenerateDialogTest, UpdateKeyIndexesRefusesNothingTickedAndStoresTheTemplates)
{
    TBRNProject* project = NewProject(QStringLiteral("postgresql15"));
    TBRNSettingsList& templates = project->GetNameTemplates();
    // Set before the form is built, as the form copies the templates into its fields at that time.
    templates.SetValue(QStringLiteral("PKINDEXNAMETEMPLATE"), QStringLiteral("PK_%table%"));
    TFormUpdateKeyIndexes form(nullptr, project);
    EXPECT_EQ(form.ePKIndexNameTemplate->text(), QStringLiteral("PK_%table%"));
    EXPECT_TRUE(form.chPK->isChecked() && form.chFK->isChecked() && form.chAK->isChecked());
    EXPECT_EQ(form.GetUpdateMode(), 0);
    form.show();
    uitest::Shot(form, QStringLiteral("update-key-indexes"));

    // One press of OK: the three ticks, two of the templates and the expected refusal. The foreign
    // key template is left as the form loaded it.
    struct Step {
        bool pk, fk, ak;
        const char* pkTemplate;
        const char* akTemplate;
        const char* refusal; // nullptr: accepted
    };
    const Step steps[] = {
        {false, false, false, "PK", "AK", "No key index type selected. Please select at least one index type you want to update."},
        {true, false, false, "  ", "AK", "Primary key index name template is required."},
        {false, false, true, "", " ", "Alternate key index name template is required."},
        // A blank template of a kind not ticked is accepted and stored blank.
        {false, true, false, "", "AK_%table%", nullptr},
    };
    // The steps share one form, so each sets the fields it depends on. The accepted step comes
    // last because it changes the stored templates that the refused ones compare with.
    for (const Step& s : steps) {
        form.chPK->setChecked(s.pk);
        form.chFK->setChecked(s.fk);
        form.chAK->setChecked(s.ak);
        // A template of spaces counts as missing, but only if its kind is ticked: the first step
        // fails on the ticks before any template matters.
        form.ePKIndexNameTemplate->setText(QLatin1String(s.pkTemplate));
        form.eAKIndexNameTemplate->setText(QLatin1String(s.akTemplate));
        form.rgUpdateMode->button(2)->setChecked(true);
        // The result belongs to the form and would carry over between steps, so it is reset before
        // each press.
        form.setResult(QDialog::Rejected);
        form.LastErrorMessage.clear();
        QTest::mouseClick(form.bOK, Qt::LeftButton);
        if (s.refusal) {
            EXPECT_EQ(form.LastErrorMessage, QLatin1String(s.refusal));
            // A refusal must leave the stored template as it was, even though the field already
            // holds another text.
            EXPECT_EQ(templates.GetValue(QStringLiteral("PKINDEXNAMETEMPLATE")), QStringLiteral("PK_%table%"));
        } else {
            EXPECT_EQ(form.LastErrorMessage, QString());
            EXPECT_EQ(form.result(), QDialog::Accepted);
        }
    }
    // The key kind was not ticked in the accepted step, yet its blank template still replaces
    // "PK_%table%".
    EXPECT_EQ(templates.GetValue(QStringLiteral("PKINDEXNAMETEMPLATE")), QString());
    EXPECT_EQ(templates.GetValue(QStringLiteral("AKINDEXNAMETEMPLATE")), QStringLiteral("AK_%table%"));
    EXPECT_EQ(form.Choice().UpdateMode, 2);
}

TEST_F(GenerateDialogTest, TheCheckListReturnsTheTickedItemsAndCancelKeepsTheCallersList)
{
    const QStringList items{"PostgreSQL 15", "SQLite", "MySQL 8"};
    // A value that is not among the items, so it is clear whether the list was left alone or
    // replaced.
    QStringList chosen{"kept"};
    {
        TScopedDialogRunner runner([](QDialog& dialog) {
            auto* form = dynamic_cast<TFormCheckBoxList*>(&dialog);
            EXPECT_NE(form, nullptr);
            // EXPECT_NE reports a wrong dialog type but does not stop the lambda, so the pointer
            // is tested again before it is used.
            if (form)
                form->lbItems->item(2)->setCheckState(Qt::Checked);
            // Cancelled after an item has been ticked, so a dialog that wrote its ticks back too
            // early would change the caller's list.
            dialog.reject();
            return int(QDialog::Rejected);
        });
        EXPECT_FALSE(SelectFromCheckList(QStringLiteral("Pick"), QString(), items, chosen));
    }
    EXPECT_EQ(chosen, QStringList{"kept"});
    TScopedDialogRunner runner([](QDialog& dialog) {
        auto* form = dynamic_cast<TFormCheckBoxList*>(&dialog);
        EXPECT_NE(form, nullptr);
        if (form) {
            EXPECT_TRUE(form->lInfo->isHidden());
            // Ticked in the order 2, 0, but the result is expected in the order of the list:
            // "PostgreSQL 15" before "MySQL 8". The earlier "kept" is replaced, not added to.
            form->lbItems->item(2)->setCheckState(Qt::Checked);
            form->lbItems->item(0)->setCheckState(Qt::Checked);
            uitest::Shot(*form, QStringLiteral("check-list"));
        }
        dialog.accept();
        return int(QDialog::Accepted);
    });
    EXPECT_TRUE(SelectFromCheckList(QStringLiteral("Pick"), QString(), items, chosen));
    EXPECT_EQ(chosen, (QStringList{"PostgreSQL 15", "MySQL 8"}));
}

TEST_F(GenerateDialogTest, SelectingTheActiveDiagramChecksExactlyItsObjects)
{
    TBRNProject* project = OpenShop();
    ASSERT_NE(project->GetActiveDiagram(), nullptr);
    TFormGenerate form(nullptr, project);
    form.pcPages->setCurrentWidget(form.tsSelection);
    // Everything is unticked first, so a tick found afterwards can only come from the diagram
    // button.
    QTest::mouseClick(form.sbUncheckAll, Qt::LeftButton);
    QTest::mouseClick(form.sbCheckAllInActiveDiagram, Qt::LeftButton);
    TBRNDataDictionary& dd = *project->DataDictionary;
    EXPECT_EQ(form.framObjects->NodeOf(dd.FindEntity(QStringLiteral("customer")))->checkState(0), Qt::Checked);
    // A sequence is drawn on no diagram.
    EXPECT_EQ(form.framObjects->NodeOf(dd.FindSequence(QStringLiteral("order_no_seq")))->checkState(0), Qt::Unchecked);
    // Covers the nodes that the diagram button left out, such as the sequence; no object may be
    // reported as unchecked afterwards.
    QTest::mouseClick(form.sbCheckAll, Qt::LeftButton);
    QList<TBRNNamedObject*> unchecked;
    form.framObjects->GetUncheckedObjects(unchecked);
    EXPECT_TRUE(unchecked.isEmpty());
}

TEST_F(GenerateDialogTest, TheScriptFileButtonAsksForANewFileToSave)
{
    TBRNProject* project = NewProject(QStringLiteral("postgresql15"));
    TFormGenerate form(nullptr, project);
    // The picker type is needed for its bound button, and the checked cast makes a different
    // control fail here instead of at the click.
    auto* create = dynamic_cast<TBRNLabeledFilePicker*>(
        form.framLoadDatabase->ParameterControl(QStringLiteral("SQLCREATEFILE")));
    ASSERT_NE(create, nullptr);
    const QString wanted = dir.file(QStringLiteral("not yet there.sql"));
    QStringList filters;
    TScopedDialogRunner runner([&](QDialog& dialog) {
        // Needs Qt's own file dialog, since a native one would not have the child widgets that are
        // searched for below.
        auto* files = dynamic_cast<QFileDialog*>(&dialog);
        EXPECT_NE(files, nullptr);
        if (!files)
            return int(QDialog::Rejected);
        EXPECT_EQ(files->acceptMode(), QFileDialog::AcceptSave);
        filters = files->nameFilters();
        // Typed into the dialog's name field, as a user names a new file.
        files->setDirectory(dir.path());
        // This is the object name Qt gives the name field inside its file dialog; the check
        // reports it if the field cannot be found.
        auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        EXPECT_NE(name, nullptr);
        if (name)
            name->setText(QStringLiteral("not yet there"));
        // The runner's return value alone stands for the user's acceptance; the picker then reads
        // the chosen file from the dialog.
        return int(QDialog::Accepted);
    });
    form.show();
    QTest::mouseClick(create->BoundButton(), Qt::LeftButton);
    // The name was typed without an extension, so the ".sql" in the result was added by the dialog
    // or the picker. The file need not exist, as it is one to be saved.
    EXPECT_EQ(create->text(), wanted);
    EXPECT_EQ(filters, (QStringList{"SQL scripts (*.sql)", "All files (*.*)"}));
}

TEST_F(GenerateDialogTest, CancellingUpdateKeyIndexesKeepsTheCallersChoiceAndTheTemplates)
{
    TBRNProject* project = NewProject(QStringLiteral("postgresql15"));
    // Snapshot of all the name templates, so that a change to any of them would be noticed.
    const QString before = project->GetNameTemplates().GetAsText();
    TScopedDialogRunner runner([](QDialog& dialog) {
        auto* form = dynamic_cast<TFormUpdateKeyIndexes*>(&dialog);
        EXPECT_NE(form, nullptr);
        if (form) {
            // Edits a template and a tick before cancelling, so that there are changes which must
            // not reach the caller or the project.
            form->ePKIndexNameTemplate->setText(QStringLiteral("changed"));
            form->chFK->setChecked(false);
        }
        dialog.reject();
        return int(QDialog::Rejected);
    });
    TKeyIndexChoice choice;
    // Recognisable values that show at once if the dialog overwrites the caller's choice.
    choice.UpdateMode = 7;
    choice.PKTemplate = QStringLiteral("caller's");
    EXPECT_FALSE(ShowUpdateKeyIndexesDialog(project, choice));
    EXPECT_EQ(choice.UpdateMode, 7);
    EXPECT_EQ(choice.PKTemplate, QStringLiteral("caller's"));
    // The test never sets this field, so true is its default; the box unticked in the cancelled
    // dialog must not have changed it.
    EXPECT_TRUE(choice.ForeignKeys);
    EXPECT_EQ(project->GetNameTemplates().GetAsText(), before);
}
