// The connection frame as the real main window shows it in "Generate
// database...": the target's generation parameters, switching the target in
// the type box (typed values give way to the new target's defaults), the
// frame's validation keeping the dialog open, and the panels the dialog does
// not want hidden. Pictures for PostgreSQL, SQLite and Snowflake go into
// $TARVIK_UI_SHOTS.
#include "WindowTestFixtures.h"

#include "app/TFormMain.h"
#include "editors/frmGenerate.h"
#include "model/TargetDatabases.h"
#include "ui/brennholtctrls.h"
#include "ui/framLoadDatabase.h"

#include <QLineEdit>

class MainWindowConnectionFrameTest : public TShopWindowFixture {
protected:
    bool RegistersDialogs() const override { return true; }
};

TEST_F(MainWindowConnectionFrameTest, TheGenerateDialogsFrameFollowsTheChosenTarget)
{
    ASSERT_NE(project, nullptr);
    bool ran = false;
    TScopedDialogRunner runner([&](QDialog& dialog) {
        auto* form = dynamic_cast<TFormGenerate*>(&dialog);
        if (!form)
            return int(QDialog::Rejected);
        ran = true;
        TFrameLoadDatabase* frame = form->framLoadDatabase;
        EXPECT_EQ(frame->ConnectionPurpose(), int(TFrameLoadDatabase::cpGenerate));
        // The generate dialog shows neither the info panel nor "Test connection".
        EXPECT_TRUE(frame->pInfo->isHidden());
        EXPECT_TRUE(frame->pTestConnection->isHidden());
        EXPECT_EQ(frame->DatabaseId(), QStringLiteral("postgresql15"));
        EXPECT_EQ(frame->ParameterKeys(), (QStringList{"SQLCREATEFILE", "SQLDROPFILE"}));
        auto* create = dynamic_cast<TBRNLabeledFilePicker*>(frame->ParameterControl(QStringLiteral("SQLCREATEFILE")));
        EXPECT_NE(create, nullptr);
        if (!create)
            return int(QDialog::Rejected);
        EXPECT_EQ(create->DefaultExt, QStringLiteral(".sql"));
        create->setText(dir.file(QStringLiteral("typed.sql")));
        uitest::Shot(*form, QStringLiteral("mainwindow-connection-frame-postgresql"));

        // Another target through the type box: its own (empty) defaults.
        for (const char* id : {"sqlite", "snowflake"}) {
            const QString name = TargetDatabases().GetNameById(QLatin1String(id));
            const int index = frame->cbDatabaseType->findText(name);
            EXPECT_GE(index, 0) << id;
            frame->cbDatabaseType->setCurrentIndex(index);
            Q_EMIT frame->cbDatabaseType->activated(index);
            EXPECT_EQ(frame->DatabaseId(), QLatin1String(id));
            auto* file = dynamic_cast<QLineEdit*>(frame->ParameterControl(QStringLiteral("SQLCREATEFILE")));
            EXPECT_NE(file, nullptr);
            if (file)
                EXPECT_EQ(file->text(), QString()) << id;
            uitest::Shot(*form, QStringLiteral("mainwindow-connection-frame-") + QLatin1String(id));
        }
        // OK with the create file blank: the frame's message, the dialog stays.
        QTest::mouseClick(form->bOK, Qt::LeftButton);
        EXPECT_EQ(form->LastErrorMessage, QStringLiteral("SQL create file is required."));
        EXPECT_TRUE(form->isVisible());
        form->reject();
        return int(QDialog::Rejected);
    });
    window->Action(QStringLiteral("mnuGenerateDatabaseClick"))->trigger();
    EXPECT_TRUE(ran);
}
