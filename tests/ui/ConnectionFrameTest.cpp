// The connection parameter frame over a definition of our own: the controls
// that the parameter list of a purpose gives, the definition's defaults, the
// choice group that shows and hides parameters, reading only the visible ones
// and switching the target.
#include "foundation/BRNException.h"
#include "foundation/FileUtils.h"
#include "model/TargetDatabases.h"
#include "ui/brennholtctrls.h"
#include "ui/framLoadDatabase.h"

#include "support/TestSupport.h"
#include "ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

namespace {

// Two definitions are written to a temporary directory, loaded through TTargetDatabases and handed
// to the frame, so a test starts with both types on offer and none chosen. The frame keeps working
// with the raw pointer from targets.get(), which ties its lifetime to that of targets.
class ConnectionFrame : public ::testing::Test {
protected:
    void SetUp() override
    {
        // QFile creates no missing directories, so the folder has to exist before writeDef opens a
        // file in it.
        QDir().mkpath(dir.file(QStringLiteral("definitions")));
        // In the group, the first bracket lists the values and the second the parameters for each
        // value, matched by position: Windows gets the empty entry before the bar, SQL Server gets
        // USERNAME and PASSWORD.
        writeDef(QStringLiteral("grpdb"), QStringLiteral("Group DB"),
                 QStringLiteral("SERVERNAME=srv;PORT=1433;AUTHENTICATIONMODE=((Windows|SQL Server)(|USERNAME=;PASSWORD=));"
                                "DATABASENAME="));
        // The line break is spelled #13#10 because the value must stay on one line of the
        // definition file; the label is expected to turn the pair into a single \n.
        writeDef(QStringLiteral("filedb"), QStringLiteral("File DB"), QStringLiteral("DATABASEFILE=shop.db"),
                 QStringLiteral("Opens the file.#13#10Nothing else."));
        SetAppFolder(dir.path());
        targets = std::make_unique<TTargetDatabases>(dir.file(QStringLiteral("definitions")));
        frame.SetTargetDatabases(targets.get());
        frame.SetConnectionPurpose(TFrameLoadDatabase::cpImport);
        QStringList names;
        targets->GetNames(names);
        frame.SetDatabaseTypes(names);
        frame.resize(420, 300);
    }
    // The application folder is set through a free function and would outlast the fixture. It is
    // reset here, before the destructor removes the directory it points to.
    void TearDown() override { SetAppFolder(QString()); }
    // The file name becomes the id and dbmsname the name in the combo box. A failed ASSERT_TRUE
    // leaves only this helper, so SetUp would go on with the definition missing.
    void writeDef(const QString& id, const QString& name, const QString& params, const QString& info = QString())
    {
        QFile f(dir.file(QStringLiteral("definitions/") + id + QStringLiteral(".def")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("[general]\ndbmsname=%1\ntargettype=SQL\n[reverseengineering]\nredbparams=%2\n"
                               "refilefilter=Databases (*.db)|*.db\nreInfoText=%3\n")
                    .arg(name, params, info)
                    .toUtf8());
    }
    // Turns the exception into its message so that a test can compare it; an empty string means
    // that the parameters passed. Exceptions of other types go through.
    QString validation() const
    {
        try {
            frame.ValidateParameters();
        } catch (const EBRNException& e) {
            return e.Message();
        }
        return QString();
    }
    // Members are destroyed in reverse order: the frame goes before the targets it points to, and
    // the form environment outlives both.
    uitest::FormsEnvironment env;
    testsupport::TempDir dir;
    std::unique_ptr<TTargetDatabases> targets;
    TFrameLoadDatabase frame;
};

TEST_F(ConnectionFrame, AGroupShowsItsParametersOnlyForItsValue)
{
    EXPECT_EQ(validation(), QStringLiteral("Database type is required."));
    frame.SetDatabaseId(QStringLiteral("grpdb"));
    EXPECT_EQ(frame.cbDatabaseType->currentText(), QStringLiteral("Group DB"));
    // No info text: its panel takes no room.
    EXPECT_TRUE(frame.pInfo->isHidden());
    // The keys include the hidden ones, with the group's parameters directly after the parameter
    // that selects them.
    EXPECT_EQ(frame.ParameterKeys(),
              (QStringList{"SERVERNAME", "PORT", "AUTHENTICATIONMODE", "USERNAME", "PASSWORD", "DATABASENAME"}));
    auto* password = static_cast<QLineEdit*>(frame.ParameterControl(QStringLiteral("PASSWORD")));
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    EXPECT_EQ(static_cast<QSpinBox*>(frame.ParameterControl(QStringLiteral("PORT")))->value(), 1433);
    // The first value ("Windows") hides user name and password: neither read nor checked.
    EXPECT_TRUE(password->isHidden());
    TBRNSettingsList visible;
    // With true, USERNAME and PASSWORD are left out altogether, while the visible but empty
    // DATABASENAME stays in as an empty value.
    frame.GetParameters(visible, true);
    EXPECT_EQ(visible.GetAsText(), QStringLiteral("SERVERNAME=srv;PORT=1433;AUTHENTICATIONMODE=Windows;DATABASENAME="));
    EXPECT_EQ(validation(), QStringLiteral("Database name is required."));

    TBRNSettingsList stored;
    // SQL Server opens the group. The -1 must reach the control unchanged for the port check to
    // fire, so the spin box needs a range beyond Qt's default of 0 to 99, as does 1433.
    stored.SetAsText(QStringLiteral("SERVERNAME=db1;PORT=-1;AUTHENTICATIONMODE=SQL Server;USERNAME=ann;DATABASENAME=shop"));
    frame.SetParameters(stored);
    // Showing the frame also clears the hidden flag of children that were not hidden explicitly,
    // so the check on the password field tells whether the group still holds it back.
    frame.show();
    uitest::Shot(frame, QStringLiteral("connection-frame"));
    EXPECT_FALSE(password->isHidden());
    EXPECT_EQ(validation(), QStringLiteral("Port may not be less than zero."));
    TBRNSettingsList all;
    frame.GetParameters(all, true);
    EXPECT_EQ(all.GetValue(QStringLiteral("USERNAME")), QStringLiteral("ann"));
    // PASSWORD was not among the stored values, yet its key is read because its control is now
    // visible.
    EXPECT_GE(all.IndexOf(QStringLiteral("PASSWORD")), 0);

    // Another target: the typed values give way to its defaults.
    frame.DatabaseTypeChosen(QStringLiteral("File DB"));
    // The choice is made by displayed name, and the frame maps it back to the id.
    EXPECT_EQ(frame.DatabaseId(), QStringLiteral("filedb"));
    EXPECT_EQ(frame.ParameterKeys(), QStringList{"DATABASEFILE"});
    // The kind of control is itself under test here, so the cast is checked before the pointer is
    // used.
    auto* file = dynamic_cast<TBRNLabeledFilePicker*>(frame.ParameterControl(QStringLiteral("DATABASEFILE")));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->text(), QStringLiteral("shop.db"));
    EXPECT_EQ(file->DefaultExt, QStringLiteral(".db"));
    EXPECT_FALSE(frame.pInfo->isHidden());
    EXPECT_EQ(frame.InfoLabel->text(), QStringLiteral("Opens the file.\nNothing else."));
    EXPECT_THROW(frame.DatabaseTypeChosen(QStringLiteral("No such DBMS")), EBRNException);
}

} // namespace
