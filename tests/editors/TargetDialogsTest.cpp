/*
 * Runs the target selection dialog, the new target dialog and the copying of a target definition
 * against a temporary definitions folder. Setup copies a few real definitions there, makes the
 * folder the program's own, loads a list from it and clears the remembered choice, so the tests do
 * not depend on each other. Data goes from the files through the list into the forms, and comes
 * back as the registry value DBID or as new definition files. The fixture's list is separate from
 * the shared one behind TargetDatabases(), so a test that uses the shared list has to reload it
 * first.
 */
#include "editors/frmCreateNewTarget.h"
#include "editors/frmSelectTarget.h"
#include "foundation/BRNException.h"
#include "foundation/FileUtils.h"
#include "foundation/RegistryStore.h"
#include "model/BRNDatabaseSettings.h"
#include "model/TargetDatabases.h"
#include "ui/DialogRunner.h"

#include "support/TestSupport.h"
#include "ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

// A definitions folder of our own with copies of a few targets.
class TargetDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        // QFile::copy does not create folders, so this has to come before the copying.
        QDir().mkpath(dir.file("definitions"));
        const QString from = testsupport::sourceDir() + "/definitions/";
        // The results of the copies are not checked: a target that lacks one of the four files
        // simply ends up without it here.
        for (const char* id : {"dbindependent", "postgresql15", "sqlite", "mysql8"})
            for (const char* ext : {".def", ".typ", ".dcr", ".fcr"})
                QFile::copy(from + id + ext, dir.file(QStringLiteral("definitions/") + id + ext));
        // Leaves sqlite without rule files, so that one test can copy a target that has none.
        QFile::remove(dir.file("definitions/sqlite.dcr"));
        QFile::remove(dir.file("definitions/sqlite.fcr"));
        SetAppFolder(dir.path());
        targets = std::make_unique<TTargetDatabases>(dir.file("definitions"));
        // The remembered choice outlives a form. Without this, the leftover of an earlier run
        // would decide what the dialogs preselect.
        RegistryStore::instance().deleteValue(TFormSelectTarget::RegistryKey(), QStringLiteral("DBID"));
    }
    // The folder is reset before the reload. The other way round, the shared list would be read
    // from the temporary folder again and keep its targets for later tests.
    void TearDown() override
    {
        SetAppFolder(QString());
        TargetDatabases().LoadDefinitions();
    }
    // The default "(none)" tells a value that was never written from one that was stored empty.
    QString remembered() const
    {
        return ReadRegString(TFormSelectTarget::RegistryKey(), QStringLiteral("DBID"), QStringLiteral("(none)"));
    }
    // Declared first, so it is built before the other members and destroyed after them.
    uitest::FormsEnvironment env;
    testsupport::TempDir dir;
    std::unique_ptr<TTargetDatabases> targets;
};


TEST_F(TargetDialogs, SelectionOffersTheSortedTargetsAndRemembersEvenOnCancel)
{
    TFormSelectTarget form(*targets, false);
    form.show();
    QApplication::processEvents();
    uitest::Shot(form, QStringLiteral("select-target"));
    QStringList shown;
    for (int i = 0; i < form.lbTargets->count(); ++i)
        shown << form.lbTargets->item(i)->text();
    // The expected list is a sorted copy of what is shown, so this checks the order alone and does
    // not depend on the names in the definition files.
    QStringList expected = shown;
    expected.sort(Qt::CaseInsensitive);
    EXPECT_EQ(shown, expected);
    // Four targets were copied; dbindependent has its own radio button, which leaves three rows.
    EXPECT_EQ(shown.size(), 3) << "no database-independent entry in the list";
    // No remembered "oracle11" here: the first name, a specific target.
    EXPECT_EQ(form.lbTargets->currentRow(), 0);
    EXPECT_TRUE(form.rbTarget->isChecked());
    EXPECT_TRUE(form.lbTargets->isEnabled());
    form.rbIndependent->setChecked(true);
    EXPECT_FALSE(form.lbTargets->isEnabled());
    // The row in the list is still selected but no longer counts: the radio button decides the
    // result.
    EXPECT_EQ(form.Result(), QStringLiteral("dbindependent"));
    QTest::mouseClick(form.bCancel, Qt::LeftButton);
    // Cancel closes the form, yet the choice made just before it is stored.
    EXPECT_EQ(remembered(), QStringLiteral("dbindependent"));

    // The remembered independent choice comes back; target-only hides it.
    TFormSelectTarget again(*targets, false);
    EXPECT_TRUE(again.rbIndependent->isChecked());
    // The remembered value is still dbindependent here, which a target-only form cannot offer. It
    // falls back to the first row instead.
    TFormSelectTarget only(*targets, true);
    // Child widgets of a window that was never shown report isVisible() as false, so without this
    // the two checks below would pass whatever the form does.
    only.show();
    QApplication::processEvents();
    uitest::Shot(only, QStringLiteral("select-target-only"));
    EXPECT_FALSE(only.pIndependent->isVisible());
    EXPECT_FALSE(only.rbTarget->isVisible());
    EXPECT_EQ(only.height(), 360);
    EXPECT_TRUE(only.lbTargets->isEnabled());
    // The list shows names while Result() gives an ID, so the first row's name is translated
    // before comparing.
    EXPECT_EQ(only.Result(), targets->GetIdByName(only.lbTargets->item(0)->text()));
}

TEST_F(TargetDialogs, SelectTargetDatabaseReturnsTheIdOnOkOnly)
{
    // Setup cleared the remembered value; writing sqlite makes that row the preselected one in
    // both passes.
    WriteRegString(TFormSelectTarget::RegistryKey(), QStringLiteral("DBID"), QStringLiteral("sqlite"));
    // SelectTargetDatabase uses the program's list: point it at our folder.
    TargetDatabases().LoadDefinitions();
    // Both passes start with the same selection and differ only in the button, so the differing
    // return value comes from OK or Cancel alone.
    for (bool ok : {true, false}) {
        TScopedDialogRunner runner([ok](QDialog& d) -> int {
            auto& form = static_cast<TFormSelectTarget&>(d);
            EXPECT_EQ(form.windowTitle(), QStringLiteral("Select new target DBMS"));
            EXPECT_EQ(form.Result(), QStringLiteral("sqlite"));
            QTest::mouseClick(ok ? form.bOK : form.bCancel, Qt::LeftButton);
            // Hands back the result that the clicked button gave the form, so the button's own
            // wiring is tested too.
            return form.result();
        });
        EXPECT_EQ(SelectTargetDatabase(QStringLiteral("Select new target DBMS"), false),
                  ok ? QStringLiteral("sqlite") : QString());
    }
}

TEST_F(TargetDialogs, NewTargetIsACopyUnderItsOwnIdAndName)
{
    CreateTargetDefinition(*targets, QStringLiteral("pg16"), QStringLiteral("PostgreSQL 16"),
                           QStringLiteral("postgresql15"));
    for (const char* ext : {".def", ".typ", ".dcr", ".fcr"})
        EXPECT_TRUE(QFile::exists(dir.file(QStringLiteral("definitions/pg16") + ext))) << ext;
    // The list passed in knows the new target at once, without a reload.
    EXPECT_EQ(targets->GetNameById(QStringLiteral("pg16")), QStringLiteral("PostgreSQL 16"));
    // Only the ID is given before loading, so the name has to come from the stored definition. It
    // shows that the copy carries the new name and not that of postgresql15.
    TBRNDatabaseSettings copy;
    copy.ID = QStringLiteral("pg16");
    copy.LoadDefinition();
    EXPECT_EQ(copy.dbmsname, QStringLiteral("PostgreSQL 16"));

    // A source without rule files gives a target without them.
    CreateTargetDefinition(*targets, QStringLiteral("lite2"), QStringLiteral("Lite two"), QStringLiteral("sqlite"));
    EXPECT_TRUE(QFile::exists(dir.file("definitions/lite2.typ")));
    EXPECT_FALSE(QFile::exists(dir.file("definitions/lite2.dcr")));

    // One refused call: its three arguments and a part of the message it must raise.
    struct Refusal {
        const char* id;
        const char* name;
        const char* source;
        const char* message;
    };
    // These rows build on the pg16 created above. The first differs from "PostgreSQL 16" only in
    // letter case and is still a duplicate name; the second repeats the ID under a free name.
    const Refusal refusals[] = {
        {"pg17", "postgresql 16", "postgresql15", "there already exists a target DBMS with name"},
        {"pg16", "Other", "postgresql15", "there already exists a target DBMS with ID \"pg16\""},
        {"../evil", "Evil", "postgresql15", "may hold only letters"},
        {"nosrc", "No source", "missing", "Unable to find file"}};
    for (const Refusal& r : refusals) {
        try {
            CreateTargetDefinition(*targets, QString::fromLatin1(r.id), QString::fromLatin1(r.name),
                                   QString::fromLatin1(r.source));
            ADD_FAILURE() << r.id;
        } catch (const EBRNException& e) {
            // Looks for a fragment, because the full message may hold more text around it.
            EXPECT_TRUE(e.Message().contains(QString::fromLatin1(r.message))) << e.Message().toStdString();
        }
    }
    // Seen from the definitions folder, "../evil" points one level up, so that is where a stray
    // file would appear.
    EXPECT_FALSE(QFile::exists(dir.path() + "/evil.def"));
    // A missing source must not leave a half-made target behind.
    EXPECT_FALSE(QFile::exists(dir.file("definitions/nosrc.def")));
}

TEST_F(TargetDialogs, NewTargetDialogValidatesItsFields)
{
    TFormCreateNewTarget form(*targets);
    form.show();
    QApplication::processEvents();
    uitest::Shot(form, QStringLiteral("create-new-target"));
    EXPECT_EQ(form.bOK->text(), QStringLiteral("Create"));
    // One set of field values with the message that it must raise; source is a row of the "based
    // on" box.
    struct Case {
        const char* id;
        const char* name;
        int source;
        const char* message;
    };
    // Each row has one wrong field. A single blank counts as empty, and index -1 clears the
    // selection of the combo box.
    const Case cases[] = {{" ", "x", 0, "Target database ID: may not be empty."},
                          {"abc", " ", 0, "Target database name: may not be empty."},
                          {"abc", "Abc", -1, "No \"copy from database\" selected."},
                          {"sqlite", "Abc", 0, "There already exists a target DBMS with ID \"sqlite\"."}};
    for (const Case& c : cases) {
        form.eID->setText(QString::fromLatin1(c.id));
        form.eName->setText(QString::fromLatin1(c.name));
        form.cbBasedOn->setCurrentIndex(c.source);
        try {
            // Called directly and not through the OK button, so the exception arrives in this
            // catch and does not have to cross Qt's event handling.
            form.ApplyOK();
            ADD_FAILURE() << c.message;
        } catch (const EBRNException& e) {
            EXPECT_EQ(e.Message(), QString::fromLatin1(c.message));
        }
    }
    form.eID->setText(QStringLiteral("abc"));
    // The name "Abc" and source row 0 are left from the last case, so a free ID is all that was
    // missing.
    EXPECT_NO_THROW(form.ApplyOK());
}

} // namespace
