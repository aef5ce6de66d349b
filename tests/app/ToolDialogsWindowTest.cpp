// The to-do list, the archived versions, the attribute packages, the options
// and the display preferences through the real main window offscreen, each
// answered in its own dialog; the dialogs are pictured into $TARVIK_UI_SHOTS.
#include "diagram/core/DGEntityControl.h"
#include "diagram/core/zDiagram.h"
#include "editors/frmAttributePackage.h"
#include "editors/frmDisplayPreferences.h"
#include "editors/frmOptions.h"
#include "editors/frmPackages.h"
#include "editors/frmToDoList.h"
#include "editors/frmVersions.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zPackages.h"
#include "project/BRNDiagrams.h"
#include "project/zVersions.h"
#include "ui/frmDialog.h"
#include "ui/zButtonEdit.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include "MainWindowFixture.h"

namespace {

// Saves a picture of the widget as `name`.png in the TARVIK_UI_SHOTS directory, which is created
// when missing. With the variable unset or empty nothing is grabbed, so an ordinary run leaves no
// pictures. The result of the save is not checked: a picture that cannot be written does not fail
// a test.
void tooldialogs_Shot(QWidget& widget, const char* name)
{
    const QString dir = qEnvironmentVariable("TARVIK_UI_SHOTS");
    if (!dir.isEmpty() && QDir().mkpath(dir))
        widget.grab().save(dir + QStringLiteral("/") + QLatin1String(name) + QStringLiteral(".png"));
}

// Each test assigns `answer`, a callback that gets every dialog the window opens and returns its
// result, and then calls trigger(), which runs the dialog through it. The callback must therefore
// be in place before the trigger. The callbacks capture the test's locals by reference, and what
// they note there is checked once trigger() has returned.
class ToolDialogsWindowTest : public TMainWindowFixture {
protected:
    // A failed ASSERT in here returns from this helper alone, not from the test that called it;
    // the test goes on and its own checks then fail on whatever the dialog did not do.
    void trigger(const char* name)
    {
        QAction* a = window->Action(QLatin1String(name));
        ASSERT_NE(a, nullptr) << name;
        ASSERT_TRUE(a->isEnabled()) << name;
        a->trigger();
        QCoreApplication::processEvents();
    }
    // The first entity in the order of GetEntities, or null for a model without any, so callers
    // assert the result before they use it. The cast relies on GetEntities listing nothing but
    // entities.
    TBRNEntity* firstEntity() const
    {
        QList<TBRNNamedObject*> list;
        project->DataDictionary->GetEntities(list);
        return list.isEmpty() ? nullptr : static_cast<TBRNEntity*>(list.first());
    }
    // The filter matches "error: " anywhere in a log line, so infos and questions in the same log
    // are not counted.
    QStringList errors() const { return services.log.filter(QStringLiteral("error: ")); }
    // Returns the dialog's result after the click, which lets a callback end with `return click(d,
    // button)` when the button closes the dialog. For a button that leaves the dialog open the
    // value says nothing and is ignored.
    static int click(QDialog& d, QAbstractButton* button)
    {
        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::processEvents();
        return d.result();
    }
};

TEST_F(ToolDialogsWindowTest, ToDoListEditsTheModelAndExportsIt)
{
    ASSERT_NE(project, nullptr);
    TBRNEntity* entity = firstEntity();
    ASSERT_TRUE(entity && entity->AttributeCount() > 0);
    entity->ToDo = QStringLiteral("Split it");
    TBRNAttribute* column = entity->GetAttribute(0);
    // The line break tells the export from the model: the file must show "two lines" on one line,
    // while the attribute keeps its "\r\n".
    column->ToDo = QStringLiteral("two\r\nlines");
    const QString file = dir.file(QStringLiteral("todo.txt"));
    // Stays -1 if the to-do form never comes up, which the check for at least two rows then
    // catches.
    int rowsShown = -1;
    // One callback serves three dialogs. The separator prompt and the file dialog open while the
    // click on bSave inside the to-do branch is still running, so the callback is entered again
    // from within itself.
    answer = [&](QDialog& d) -> int {
        if (auto* input = dynamic_cast<TFormInputDialog*>(&d)) {
            // The prompt offers "|". The replacement keeps its blanks, so an exported row reads
            // name, " ; Entity ; " and the text.
            EXPECT_EQ(input->eAnswer->text(), QStringLiteral("|"));
            input->eAnswer->setText(QStringLiteral(" ; "));
            return click(d, input->bOK);
        }
        if (auto* files = dynamic_cast<QFileDialog*>(&d)) {
            // Qt's own file dialog, unlike a native one, has a line edit with this object name.
            // The path is typed there and the dialog accepted through the return value, without a
            // click on its button.
            if (auto* edit = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                edit->setText(file);
            return int(QDialog::Accepted);
        }
        auto* form = dynamic_cast<TFormToDoList*>(&d);
        EXPECT_NE(form, nullptr);
        if (!form)
            return int(QDialog::Rejected);
        tooldialogs_Shot(*form, "tooldialogs-todo-list");
        rowsShown = form->Grid->rowCount();
        form->Grid->setColumnWidth(0, 313);
        click(d, form->bSave);
        // Deleting the first row clears the table's to-do text at once.
        form->Grid->setCurrentCell(0, 0);
        click(d, form->bDeleteAttribute);
        EXPECT_EQ(form->Grid->rowCount(), rowsShown - 1);
        // Leaving by Cancel does not bring the deleted text back: the entity's to-do is expected
        // to be empty afterwards, while the column's row was not touched.
        return click(d, form->bCancel);
    };
    trigger("mnuToDoListClick");
    EXPECT_EQ(dialogs.value(0), QStringLiteral("FormToDoList"));
    // The entity and its first column were each given a text, so there are at least two rows.
    EXPECT_GE(rowsShown, 2);
    EXPECT_TRUE(entity->ToDo.isEmpty());
    EXPECT_EQ(column->ToDo, QStringLiteral("two\r\nlines"));
    const QString text = LoadPlainTextFile(file);
    EXPECT_TRUE(text.contains(entity->GetName() + QStringLiteral(" ; Entity ; Split it\r\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(entity->GetName() + QLatin1Char('.') + column->GetName()
                              + QStringLiteral(" ; Attribute ; two lines\r\n")))
        << text.toStdString();
    EXPECT_TRUE(errors().isEmpty()) << services.log.join(QLatin1Char('\n')).toStdString();
    // The window opens again with the column widths it closed with.
    int width = 0;
    answer = [&](QDialog& d) -> int {
        if (auto* form = dynamic_cast<TFormToDoList*>(&d))
            width = form->Grid->columnWidth(0);
        return int(QDialog::Rejected);
    };
    trigger("mnuToDoListClick");
    EXPECT_EQ(width, 313);
}

TEST_F(ToolDialogsWindowTest, VersionsAreArchivedDeletedAndSwitchedTo)
{
    ASSERT_NE(project, nullptr);
    AppOptions().ConfirmDeletions = false;
    // Two counts are kept because the store and the list by date need not agree: the store is
    // checked against `before`, the rows of the grid against `keptBefore`.
    const int before = project->OldVersions->Count();
    std::vector<TBRNVersionInfo*> kept;
    project->OldVersions->GetVersionsByDate(kept);
    const int keptBefore = int(kept.size());

    // Nothing focused: the switch is refused; archiving twice and saving
    // gives two versions.
    answer = [&](QDialog& d) -> int {
        auto* form = dynamic_cast<TFormVersions*>(&d);
        EXPECT_NE(form, nullptr);
        if (!form)
            return int(QDialog::Rejected);
        // Takes the focus off any row, so that the switch has no version to work on.
        form->Grid->setCurrentCell(-1, -1);
        click(d, form->bSwitch);
        EXPECT_EQ(form->LastErrorMessage, QStringLiteral("No version to switch to selected."));
        EXPECT_FALSE(form->bCompare->isEnabled());
        click(d, form->bArchive);
        click(d, form->bArchive);
        // Archived versions are appended. With 3 rows at the start there are now 5, and row
        // keptBefore + 1 = 4 is the second new one, whose label is edited below.
        EXPECT_EQ(form->Grid->rowCount(), keptBefore + 2);
        EXPECT_TRUE(form->memComments->isVisibleTo(form));
        form->memComments->setPlainText(QStringLiteral("before the rename"));
        // An emptied label is refused and the cell shows the label again.
        const QString label = form->Grid->item(keptBefore + 1, 1)->text();
        form->Grid->item(keptBefore + 1, 1)->setText(QString());
        EXPECT_EQ(form->LastErrorMessage, QStringLiteral("Version label may not be empty."));
        EXPECT_EQ(form->Grid->item(keptBefore + 1, 1)->text(), label);
        tooldialogs_Shot(*form, "tooldialogs-versions");
        return click(d, form->bOK);
    };
    trigger("mnuVersionsClick");
    ASSERT_EQ(project->OldVersions->Count(), before + 2);
    // If `before` is 2, the new versions sit at 2 and 3. This takes 3, the one the comment was
    // typed for; the one at 2 is left for the switch further down.
    TBRNVersionInfo* newest = project->OldVersions->Get(before + 1);
    EXPECT_EQ(newest->Comments, QStringLiteral("before the rename"));
    const QString newestID = newest->VersionID;

    // Delete then Cancel keeps the version; delete then save marks it.
    for (const bool save : {false, true}) {
        // Runs first with Cancel, then with OK. The order matters, since the second pass flags the
        // version for good and the first must find it unflagged.
        answer = [&](QDialog& d) -> int {
            auto* form = dynamic_cast<TFormVersions*>(&d);
            if (!form)
                return int(QDialog::Rejected);
            form->Grid->setCurrentCell(form->Edit().IndexOf(newestID), 1);
            click(d, form->bDelete);
            // The version leaves the dialog's working list at once, whichever button follows; the
            // project is not concerned until OK.
            EXPECT_LT(form->Edit().IndexOf(newestID), 0);
            return click(d, save ? form->bOK : form->bCancel);
        };
        trigger("mnuVersionsClick");
        // A saved deletion sets a flag and leaves the version in the store, so FindVersion must
        // still find it in both passes.
        EXPECT_EQ(project->OldVersions->FindVersion(newestID)->FlaggedForDeletion, save);
    }

    // Switching to the remaining new version brings back its model.
    TBRNEntity* entity = firstEntity();
    ASSERT_NE(entity, nullptr);
    const QString oldName = entity->GetName();
    const QString switchID = project->OldVersions->Get(before)->VersionID;
    // The rename comes after archiving, so the archived model still holds the old name. After the
    // switch the old name must be found and this one not. Both are looked up in the project's
    // dictionary again and not through `entity`, which belongs to the model before the switch.
    entity->SetName(QStringLiteral("RENAMED_AFTER_ARCHIVE"));
    services.yes = true;
    answer = [&](QDialog& d) -> int {
        auto* form = dynamic_cast<TFormVersions*>(&d);
        if (!form)
            return int(QDialog::Rejected);
        form->Grid->setCurrentCell(form->Edit().IndexOf(switchID), 0);
        click(d, form->bSwitch);
        return d.result();
    };
    trigger("mnuVersionsClick");
    EXPECT_TRUE(services.log.join(QLatin1Char('\n')).contains(QStringLiteral("You're about to switch to the version")));
    EXPECT_NE(project->DataDictionary->FindByClassAndName(ClassOf<TBRNEntity>(), oldName), nullptr);
    EXPECT_EQ(project->DataDictionary->FindByClassAndName(ClassOf<TBRNEntity>(), QStringLiteral("RENAMED_AFTER_ARCHIVE")),
              nullptr);
    EXPECT_NE(GetActiveDiagram(), nullptr);
    // Only the refusals of the first round were errors.
    EXPECT_EQ(errors().size(), 2) << services.log.join(QLatin1Char('\n')).toStdString();
}

TEST_F(ToolDialogsWindowTest, PackagesAreAddedRenamedRefusedAndCancelled)
{
    ASSERT_NE(project, nullptr);
    AppOptions().ConfirmDeletions = false;
    const QString packages = dir.file(QStringLiteral("packages/"));
    SetPackagesDirectory(packages);
    // The packages directory is set outside the fixture's members and would outlast the test. The
    // destructor resets it even when an ASSERT returns early.
    struct Restore {
        ~Restore() { SetPackagesDirectory(QString()); }
    } restore;
    const QString folder = packages + project->DataDictionary->GetDBID() + QLatin1Char('/');
    services.yes = true; // create the folder

    // Counts the openings of the package editor: 1 and 2 come from the list's bAdd, 3 and 4 from
    // EditFocused(). They run nested inside the list's own callback, so the order of calls there
    // decides which step is answered.
    int step = 0;
    QStringList editorErrors;
    answer = [&](QDialog& d) -> int {
        if (auto* editor = dynamic_cast<TFormAttributePackage*>(&d)) {
            ++step;
            if (step == 1) {
                // The first new package: refused without an attribute, saved with one.
                EXPECT_EQ(editor->eName->text(), QStringLiteral("Package1"));
                // A refused OK leaves the editor open, so the same dialog can be filled in and
                // confirmed afterwards.
                click(d, editor->bOK);
                editorErrors << editor->LastErrorMessage;
                editor->PageControl->setCurrentIndex(1);
                click(d, editor->bAdd);
                click(d, editor->bAdd);
                EXPECT_EQ(editor->Grid->rowCount(), 2);
                tooldialogs_Shot(*editor, "tooldialogs-package-editor");
                return click(d, editor->bOK);
            }
            if (step == 2) {
                // The second: the name of the first is refused; Cancel drops it.
                EXPECT_EQ(editor->eName->text(), QStringLiteral("Package2"));
                // With an attribute present the refusals that follow can only be about the name.
                click(d, editor->bAdd);
                editor->eName->setText(QStringLiteral("Package1"));
                click(d, editor->bOK);
                editorErrors << editor->LastErrorMessage;
                editor->eName->setText(QStringLiteral("bad/name"));
                click(d, editor->bOK);
                editorErrors << editor->LastErrorMessage;
                return click(d, editor->bCancel);
            }
            if (step == 3) {
                // Editing the first: new items are dropped by Cancel.
                click(d, editor->bAdd);
                return click(d, editor->bCancel);
            }
            // Renamed.
            editor->eName->setText(QStringLiteral("Audit"));
            return click(d, editor->bOK);
        }
        auto* list = dynamic_cast<TFormPackages*>(&d);
        EXPECT_NE(list, nullptr);
        if (!list)
            return int(QDialog::Rejected);
        click(d, list->bAdd);
        EXPECT_EQ(list->Grid->rowCount(), 1);
        click(d, list->bAdd);
        // Still one row, because the second editor was cancelled; its package must not have left a
        // file either.
        EXPECT_EQ(list->Grid->rowCount(), 1);
        EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("Package2.apk")));
        list->Grid->setCurrentCell(0, 0);
        list->EditFocused();
        // The third editor added an item and was cancelled, so the package keeps the two
        // attributes it was saved with.
        EXPECT_EQ(list->Store().FindPackage(QStringLiteral("Package1"))->Items.Count(), 2);
        list->EditFocused();
        tooldialogs_Shot(*list, "tooldialogs-packages");
        // The packages are written as each editor is confirmed, not when the list closes. Cancel
        // here therefore leaves the renamed package on disk, as the checks below expect.
        return click(d, list->bCancel);
    };
    trigger("mnuAttributePackagesClick");
    EXPECT_EQ(step, 4);
    EXPECT_EQ(editorErrors, (QStringList{QStringLiteral("Package has no attribute."),
                                         QStringLiteral("There already exists a package named \"Package1\"."),
                                         QStringLiteral("Package name \"bad/name\" cannot be used as a file name.")}));
    // A rename must take the old file away, or the folder would hold the package under both names.
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("Package1.apk")));
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("Audit.apk")));
    // The model's own store follows the folder.
    TBRNPackages* store = project->DataDictionary->PackageStore.get();
    ASSERT_NE(store, nullptr);
    ASSERT_NE(store->FindPackage(QStringLiteral("Audit")), nullptr);
    EXPECT_EQ(store->FindPackage(QStringLiteral("Audit"))->Items.Count(), 2);
}

TEST_F(ToolDialogsWindowTest, OptionsAreCheckedAndReachTheRegistry)
{
    ASSERT_NE(project, nullptr);
    AppOptions().GridSize = 30;
    // The registry is written once the first run is over.
    AppOptions().FirstRun = false;
    QStringList refusals;
    const QString folder = dir.file(QStringLiteral("data"));
    answer = [&](QDialog& d) -> int {
        auto* form = dynamic_cast<TFormOptions*>(&d);
        EXPECT_NE(form, nullptr);
        if (!form)
            return int(QDialog::Rejected);
        EXPECT_EQ(form->OptionValue(QStringLiteral("gridsize")), QStringLiteral("30"));
        tooldialogs_Shot(*form, "tooldialogs-options-environment");
        form->PageControl->setCurrentIndex(1);
        tooldialogs_Shot(*form, "tooldialogs-options-folders");
        form->PageControl->setCurrentIndex(2);
        tooldialogs_Shot(*form, "tooldialogs-options-foreign-keys");
        // The values just outside the allowed range of 10 to 200. Each is refused with its own
        // message and the form stays open; 200 itself is then accepted.
        for (const char* size : {"9", "201"}) {
            form->SetOptionValue(QStringLiteral("gridsize"), QLatin1String(size));
            click(d, form->bOK);
            refusals << form->LastErrorMessage;
        }
        form->SetOptionValue(QStringLiteral("gridsize"), QStringLiteral("200"));
        // Blanks alone count as empty. The grid size is valid by now, so the refusal comes from
        // the template.
        form->eFKColumnNameTemplate->setText(QStringLiteral("  "));
        click(d, form->bOK);
        refusals << form->LastErrorMessage;
        form->eFKColumnNameTemplate->setText(QStringLiteral("%parent%_%columnname%"));
        // Given without a trailing slash; the stored option is expected to end in one.
        form->eDataDirectory->setText(folder);
        form->SetOptionValue(QStringLiteral("snaptogrid"), QStringLiteral("Yes"));
        return click(d, form->bOK);
    };
    trigger("mnuOptionsClick");
    EXPECT_EQ(refusals, (QStringList{QStringLiteral("Minimum grid size is 10."), QStringLiteral("Maximum grid size is 200."),
                                     QStringLiteral("Foreign key column name template: may not be empty.")}));
    EXPECT_EQ(AppOptions().GridSize, 200);
    EXPECT_TRUE(AppOptions().SnapToGrid);
    EXPECT_EQ(AppOptions().DataDirectory, folder + QLatin1Char('/'));
    EXPECT_EQ(AppOptions().FKColumnNameGenerationOption3, QStringLiteral("%parent%_%columnname%"));
    // The option must also reach the diagram that is already open, not just the stored settings.
    EXPECT_TRUE(GetActiveDiagram()->SnapGrid);
    // What the registry holds now is what the next start reads.
    TAppOptions next(&store);
    // A fresh options object on the same store starts without the values in AppOptions(), so what
    // it holds afterwards was really written.
    next.ReadOptionsFromRegistry();
    EXPECT_EQ(next.GridSize, 200);
    EXPECT_EQ(next.DataDirectory, folder + QLatin1Char('/'));
    EXPECT_EQ(next.FKColumnNameGenerationOption3, QStringLiteral("%parent%_%columnname%"));

    // Cancel changes nothing.
    answer = [&](QDialog& d) -> int {
        auto* form = dynamic_cast<TFormOptions*>(&d);
        if (form)
            form->SetOptionValue(QStringLiteral("gridsize"), QStringLiteral("50"));
        return form ? click(d, form->bCancel) : int(QDialog::Rejected);
    };
    trigger("mnuOptionsClick");
    EXPECT_EQ(AppOptions().GridSize, 200);
}

TEST_F(ToolDialogsWindowTest, DisplayPreferencesRecolourTheTablesWithTheOldDefault)
{
    ASSERT_NE(project, nullptr);
    std::vector<TDGEntityControl*> controls;
    // Gathers the entity controls of all diagrams; other diagram objects fail the cast and are
    // skipped.
    for (TBRNDiagram* d : project->Diagrams->Items()) {
        std::vector<TDGObject*> all;
        d->GetAllObjects(all);
        for (TDGObject* o : all)
            if (auto* e = dynamic_cast<TDGEntityControl*>(o))
                controls.push_back(e);
    }
    // One table is needed with a colour of its own and at least one that still has the default.
    ASSERT_GE(controls.size(), 2u);
    const int oldDefault = project->Diagrams->DisplayPreferences.GetValue(QStringLiteral("DefEntColor")).toInt();
    for (TDGEntityControl* c : controls)
        c->Brush.Color = TColor(oldDefault);
    // The first table gets its own colour, the rest hold the old default. A new default must
    // repaint the rest and leave this one at 255, which tells them apart as long as the old
    // default is not 255 itself.
    controls[0]->Brush.Color = TColor(255);

    // A preference that does not convert opens with its default and a warning.
    project->Diagrams->DisplayPreferences.SetValue(QStringLiteral("DefGroupBoxColor"), QStringLiteral("grey"));
    answer = [&](QDialog& d) -> int {
        auto* form = dynamic_cast<TFormDisplayPreferences*>(&d);
        EXPECT_NE(form, nullptr);
        if (form)
            EXPECT_EQ(form->Value(QStringLiteral("DefGroupBoxColor")), QStringLiteral("8421504"));
        return int(QDialog::Rejected);
    };
    trigger("mnuDisplayPreferencesClick");
    // Exactly one entry: the warning, with nothing logged before it.
    ASSERT_EQ(services.log.size(), 1);
    EXPECT_TRUE(services.log[0].startsWith(QStringLiteral("info: The display preference DefGroupBoxColor holds \"grey\"")))
        << services.log[0].toStdString();
    // A value that converts again, set before the model text is taken, so the comparison after
    // Cancel starts from a valid state.
    project->Diagrams->DisplayPreferences.SetValue(QStringLiteral("DefGroupBoxColor"), QStringLiteral("8421504"));
    const QString before = ModelText();

    // Cancel goes first, because its check compares the model with `before`, and the OK pass
    // changes the model.
    for (const bool ok : {false, true}) {
        answer = [&](QDialog& d) -> int {
            auto* form = dynamic_cast<TFormDisplayPreferences*>(&d);
            EXPECT_NE(form, nullptr);
            if (!form)
                return int(QDialog::Rejected);
            const QImage example = form->ExampleImage();
            EXPECT_FALSE(example.isNull());
            bool drawn = false;
            // Looks for a single pixel that is not white and stops there; an all-white example
            // would mean nothing was drawn.
            for (int y = 0; y < example.height() && !drawn; ++y)
                for (int x = 0; x < example.width() && !drawn; ++x)
                    drawn = example.pixel(x, y) != qRgb(255, 255, 255);
            EXPECT_TRUE(drawn);
            form->SetValue(QStringLiteral("DefEntColor"), QStringLiteral("65280"));
            form->SetValue(QStringLiteral("IndicatorBitmaps"), QStringLiteral("1"));
            // Switching the bitmaps on must lock the text indicator at once, while the form is
            // still open.
            EXPECT_TRUE(static_cast<QLineEdit*>(form->Control(QStringLiteral("PKIndicator")))->isReadOnly());
            if (ok) {
                tooldialogs_Shot(*form, "tooldialogs-display-preferences");
                form->pcEntities->setCurrentIndex(2);
                tooldialogs_Shot(*form, "tooldialogs-display-preferences-indicators");
                form->PageControl->setCurrentIndex(1);
                tooldialogs_Shot(*form, "tooldialogs-display-preferences-others");
            }
            return click(d, ok ? form->bOK : form->bCancel);
        };
        trigger("mnuDisplayPreferencesClick");
        if (!ok)
            EXPECT_EQ(ModelText(), before);
    }
    EXPECT_EQ(project->Diagrams->DisplayPreferences.GetValue(QStringLiteral("DefEntColor")), QStringLiteral("65280"));
    EXPECT_EQ(int(controls[0]->Brush.Color), 255);
    // Starts at 1 to leave out the table with its own colour; all others held the old default and
    // must have followed the new one.
    for (size_t i = 1; i < controls.size(); ++i)
        EXPECT_EQ(int(controls[i]->Brush.Color), 65280) << i;
}

} // namespace
