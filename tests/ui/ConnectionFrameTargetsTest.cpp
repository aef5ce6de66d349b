// The connection frame over the shipped targets and over broken definitions:
// the controls of every target and purpose, choice groups, reading only what
// is shown, switching targets, the security settings and their dialog, the
// info link, and the errors of Test connection that need no server.
#include "foundation/BRNException.h"
#include "foundation/FileUtils.h"
#include "foundation/zSettingsList.h"
#include "model/ConnectionParameterGroups.h"
#include "model/ConnectionParameters.h"
#include "model/TargetDatabases.h"
#include "ui/DialogRunner.h"
#include "ui/UIServices.h"
#include "ui/brennholtctrls.h"
#include "ui/framLoadDatabase.h"
#include "ui/frmLoadDatabaseSecurity.h"

#include "support/RecordingServices.h"
#include "support/TestSupport.h"
#include "ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QSpinBox>

namespace {

// "KEY:kind=value" per control in order, kinds by letter (Edit, Password,
// Memo, File, Directory, Integer, Choice, Button edit); "!" after a hidden one.
QString cft_Describe(const TFrameLoadDatabase& frame)
{
    QStringList out;
    for (const QString& key : frame.ParameterKeys()) {
        QWidget* c = frame.ParameterControl(key);
        QString kind, value;
        // The casts are tried from top to bottom and the first match wins, so a class that derives
        // from another one tested here has to stand before its base. A control of none of these
        // classes would come out as "KEY:=" with no letter.
        if (auto* memo = dynamic_cast<TBRNLabeledMemo*>(c)) {
            kind = QStringLiteral("M");
            value = memo->toPlainText();
        } else if (auto* number = dynamic_cast<TBRNLabeledIntegerEdit*>(c)) {
            kind = QStringLiteral("I");
            value = QString::number(number->value());
        } else if (auto* box = dynamic_cast<TBRNLabeledComboBox*>(c)) {
            kind = QStringLiteral("C");
            value = box->currentText();
        } else if (auto* file = dynamic_cast<TBRNLabeledFilePicker*>(c)) {
            kind = QStringLiteral("F");
            value = file->text();
        } else if (auto* dir = dynamic_cast<TBRNLabeledDirectoryPicker*>(c)) {
            kind = QStringLiteral("D");
            value = dir->text();
        } else if (auto* button = dynamic_cast<TBRNLabeledButtonEdit*>(c)) {
            kind = QStringLiteral("B");
            value = button->text();
        } else if (auto* edit = dynamic_cast<TBRNLabeledEdit*>(c)) {
            kind = edit->echoMode() == QLineEdit::Password ? QStringLiteral("P") : QStringLiteral("E");
            value = edit->text();
        }
        // isHidden is asked rather than isVisible, because the children of a frame that was never
        // shown are not visible and yet need not be hidden; the tests over broken definitions
        // never show their frame.
        out << key + QLatin1Char(':') + kind + QLatin1Char('=') + value + (c->isHidden() ? QStringLiteral("!") : QString());
    }
    // Values are not escaped, so one such as "SQL Server Authentication" brings its own blanks.
    // The text is meant to be compared whole, or cut only where the leading values are known to
    // hold no blank.
    return out.join(QLatin1Char(' '));
}

// Runs the step and gives the message of the EBRNException it threw, or an empty string when it
// returned normally; comparing with QString() therefore means "nothing was raised". An exception
// of another type passes through and fails the running test.
QString cft_Raised(const std::function<void()>& step)
{
    try {
        step();
    } catch (const EBRNException& e) {
        return e.Message();
    }
    return QString();
}

// Sets up the shipped definitions for each test anew. A test makes its frame as a local object, so
// the frame is gone before TearDown runs and before the target list it was given is destroyed.
class ConnectionFrameTargets : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The target list is built without a folder argument, unlike in the tests over broken
        // definitions, so the application folder is set before it.
        SetAppFolder(testsupport::appDir());
        targets = std::make_unique<TTargetDatabases>();
        SetUserServices(&services);
    }
    void TearDown() override
    {
        // The registered services are a member of this fixture, so the pointer is taken back
        // before the member is destroyed.
        SetUserServices(nullptr);
        SetAppFolder(QString());
    }
    // Makes a shown frame for one purpose with the names of the known targets in its type box. No
    // target is chosen here; the test does that with SetDatabaseId or DatabaseTypeChosen.
    std::unique_ptr<TFrameLoadDatabase> makeFrame(int purpose)
    {
        auto frame = std::make_unique<TFrameLoadDatabase>();
        frame->SetTargetDatabases(targets.get());
        frame->SetConnectionPurpose(purpose);
        QStringList names;
        targets->GetNames(names);
        frame->SetDatabaseTypes(names);
        // The frame gets a size and is shown so that its layout places the controls; a later test
        // compares their y positions.
        frame->resize(460, 360);
        frame->show();
        return frame;
    }
    uitest::FormsEnvironment env;
    testsupport::RecordingServices services;
    std::unique_ptr<TTargetDatabases> targets;
};

TEST_F(ConnectionFrameTargets, EveryShippedTargetAndPurposeGivesItsControls)
{
    const QString files = QStringLiteral("SQLCREATEFILE:F= SQLDROPFILE:F=");
    const QString modify = QStringLiteral("SQLMODIFYFILE:F=");
    const QString access = QStringLiteral("DATABASEFILE:F=");
    // Firebird and InterBase: on a server, or a file opened on this computer.
    const QString ib = QStringLiteral(
        "CONNECTIONTYPE:C=Server SERVERNAME:E= DATABASENAME:E= DATABASEFILE:F=! USERNAME:E= PASSWORD:P=");
    // For this purpose there is no CONNECTIONTYPE choice, so no control depends on an option and
    // none is marked as hidden.
    const QString ibModify = QStringLiteral("SERVERNAME:E= DATABASENAME:E= USERNAME:E= PASSWORD:P= SQLMODIFYFILE:F=");
    const QString oracle =
        QStringLiteral("HOST:E=localhost PORT:I=1521 DATABASENAME:E= USERNAME:E= PASSWORD:P= SCHEMANAME:E=");
    const QString pg = QStringLiteral(
        "HOST:E=localhost PORT:I=5432 DATABASENAME:B=postgres USERNAME:E= PASSWORD:P= SCHEMANAME:E=public");
    const QString my = QStringLiteral("HOST:E=localhost PORT:I=3306 DATABASENAME:B= USERNAME:E= PASSWORD:P=");
    const QString repo = QStringLiteral("DATABASEDIRECTORY:D= DATABASEFILE:F=tvkrepository.db");
    // Ends in a blank because both uses append further controls. Only the import text has
    // AUTHENTICATIONMODE; for modifying, user name and password are expected without a choice
    // before them.
    const QString mssqlHead = QStringLiteral("SERVERNAME:E=localhost DATABASENAME:B= ");
    // One expected text per purpose. A null QString means that the target offers no controls:
    // joining an empty list gives an empty text, and Qt compares null and empty strings as equal.
    const struct {
        const char* id;
        QString import, generate, modify;
    } rows[] = {
        {"db2v11", QStringLiteral("DATABASENAME:E= USERNAME:E= PASSWORD:P= SCHEMANAME:E="), files, modify},
        {"dbindependent", QString(), QString(), QString()},
        {"evalrepository", repo, repo, repo},
        {"firebird3", ib, files, ibModify},
        {"googlebigquery",
         QStringLiteral("CONNECTIONMETHOD:C=Connection parameters GOOGLESERVICEACCOUNTEMAIL:E= KEYFILEPATH:F= "
                        "PROJECTID:E= DATASETID:E= CONNECTIONSTRING:M=! USERNAME:E=! PASSWORD:P=!"),
         files, modify},
        {"interbase", ib, files, ibModify},
        {"msaccess2000", access, files, access + QLatin1Char(' ') + modify},
        {"msaccess2003", access, files, access + QLatin1Char(' ') + modify},
        {"msaccess2007", access, files, access + QLatin1Char(' ') + modify},
        {"msaccess97", access, files, access + QLatin1Char(' ') + modify},
        {"mssqlserver2022",
         mssqlHead
             + QStringLiteral("AUTHENTICATIONMODE:C=SQL Server Authentication USERNAME:E= PASSWORD:P= SCHEMANAME:E="),
         files,
         mssqlHead
             + QStringLiteral("USERNAME:E= PASSWORD:P= SCHEMANAME:E= ")
             + modify},
        {"mysql8", my, files, my + QLatin1Char(' ') + modify},
        {"oracle11", oracle, files, modify},
        {"oracle12", oracle, files, modify},
        {"paradox7", QStringLiteral("DATABASEDIRECTORY:D="), QStringLiteral("DATABASEDIRECTORY:D="), QString()},
        {"postgresql15", pg, files, pg + QLatin1Char(' ') + modify},
        {"snowflake",
         QStringLiteral("CONNECTIONMETHOD:C=Connection parameters SNOWFLAKEACCOUNTID:E= PORT:I=443 DATABASENAME:E= "
                        "SCHEMANAME:E= USERNAME:E= PASSWORD:P= CONNECTIONSTRING:M=!"),
         files, modify},
        {"sql", QStringLiteral("SQLCREATEFILE:F="), files, modify},
        {"sqlite", access, files, access + QLatin1Char(' ') + modify},
    };
    // One frame per purpose walks through all the rows, so each comparison also shows that no
    // control of the target before it was left behind.
    for (int purpose : {TFrameLoadDatabase::cpImport, TFrameLoadDatabase::cpGenerate, TFrameLoadDatabase::cpModify}) {
        auto frame = makeFrame(purpose);
        for (const auto& row : rows) {
            const QString id = QLatin1String(row.id);
            const QString& expected =
                purpose == TFrameLoadDatabase::cpImport ? row.import
                : purpose == TFrameLoadDatabase::cpGenerate ? row.generate : row.modify;
            frame->SetDatabaseId(id);
            EXPECT_EQ(cft_Describe(*frame), expected) << row.id << " purpose " << purpose;
            EXPECT_EQ(frame->cbDatabaseType->currentText(), targets->GetNameById(id)) << row.id;
        }
    }
}

// Whatever definitions ship (also ones added later): one control per known
// key of the list, in its order, with the caption of the key and the list's
// value; the SSL button and the database list button as the definition says;
// every file picker's default extension is a single one.
TEST_F(ConnectionFrameTargets, EveryShippedDefinitionAgreesWithItsLists)
{
    // Keeps the loops below from passing without checking anything when the definitions were not
    // found.
    ASSERT_GT(targets->Count(), 10);
    for (int purpose : {TFrameLoadDatabase::cpImport, TFrameLoadDatabase::cpGenerate, TFrameLoadDatabase::cpModify}) {
        auto frame = makeFrame(purpose);
        for (int i = 0; i < targets->Count(); ++i) {
            const QString id = targets->GetInfo(i).Id;
            frame->SetDatabaseId(id);
            const TBRNDatabaseSettings& def = frame->DatabaseSettings();
            const TBRNSettingsList& set = frame->GetParameterSet();
            // The expectation is computed from the same parameter list and flag that the frame
            // works with, so a new definition needs no new text here. What is tested is that the
            // frame carries out the plan, not that the plan itself is right.
            const auto plan = PlanConnectionControls(set, def.getdatabasenamessupported);
            // Has to stop the test on a mismatch, since the loop below asks the frame for the
            // control of each planned key.
            ASSERT_EQ(frame->ParameterKeys().size(), qsizetype(plan.size())) << id.toStdString();
            TBRNSettingsList all;
            // With false the hidden controls are read too, so the default of a key in an option
            // that is not chosen can be compared as well.
            frame->GetParameters(all, false);
            // Starts below zero so that a first control at y = 0 still counts as lower than the
            // one before it.
            int previousTop = -1;
            for (const TConnectionControlPlan& p : plan) {
                QWidget* c = frame->ParameterControl(p.Key);
                ASSERT_NE(c, nullptr) << id.toStdString() << " " << p.Key.toStdString();
                // The caption belongs to the labeled-control side of the class and not to QWidget,
                // so this casts across the hierarchy and gives null for a plain widget.
                auto* labeled = dynamic_cast<TBRNLabeledControl*>(c);
                ASSERT_NE(labeled, nullptr);
                EXPECT_EQ(labeled->BoundLabel()->text(), p.Caption) << id.toStdString();
                // The caption leads back to the key.
                if (p.Kind != TConnectionControlKind::Choice || !GetConnectionParameterCaption(p.Key).isEmpty())
                    EXPECT_EQ(GetConnectionParameterKey(QString(p.Caption).remove(QLatin1Char(':'))), p.Key);
                // Only the text edits are compared with the planned default, as they hold it
                // unchanged; a choice box, for instance, can answer only with one of its items.
                if (p.Kind == TConnectionControlKind::Edit || p.Kind == TConnectionControlKind::Password)
                    EXPECT_EQ(all.GetValue(p.Key), p.DefaultValue) << id.toStdString() << " " << p.Key.toStdString();
                if (auto* picker = dynamic_cast<TBRNLabeledFilePicker*>(c))
                    EXPECT_FALSE(picker->DefaultExt.contains(QLatin1Char(';'))) << picker->DefaultExt.toStdString();
                // Shown controls are stacked in the list's order.
                if (!c->isHidden()) {
                    // Hidden controls are left out of the comparison because a Qt layout does not
                    // place them, so their y says nothing about the order.
                    EXPECT_GT(c->y(), previousTop) << id.toStdString() << " " << p.Key.toStdString();
                    previousTop = c->y();
                }
            }
            EXPECT_EQ(!frame->bSecurity->isHidden(), def.sslsupport) << id.toStdString();
        }
    }
}

TEST_F(ConnectionFrameTargets, AGroupShowsItsKeysAndOnlyShownControlsAreReadAndChecked)
{
    auto frame = makeFrame(TFrameLoadDatabase::cpImport);
    frame->SetDatabaseId(QStringLiteral("mssqlserver2022"));
    auto* mode = dynamic_cast<QComboBox*>(frame->ParameterControl(QStringLiteral("AUTHENTICATIONMODE")));
    ASSERT_NE(mode, nullptr);
    ASSERT_EQ(mode->count(), 2);
    // The user picks Windows: user name and password go.
    mode->setCurrentIndex(mode->findText(QStringLiteral("Windows Authentication")));
    // setCurrentIndex does not send activated, which Qt keeps for a choice made by the user, so
    // the test sends it by hand to reach the frame's handler.
    Q_EMIT mode->activated(mode->currentIndex());
    EXPECT_TRUE(frame->ParameterControl(QStringLiteral("USERNAME"))->isHidden());
    EXPECT_TRUE(frame->ParameterControl(QStringLiteral("PASSWORD"))->isHidden());
    // Puts a value into the control that is now hidden. Were hidden controls read as well,
    // "secret" would turn up in the list compared below.
    static_cast<QLineEdit*>(frame->ParameterControl(QStringLiteral("PASSWORD")))->setText(QStringLiteral("secret"));
    TBRNSettingsList visible;
    frame->GetParameters(visible, true);
    // USERNAME and PASSWORD are missing altogether, while DATABASENAME and SCHEMANAME are shown
    // and so keep their keys with empty values.
    EXPECT_EQ(visible.GetAsText(), QStringLiteral("SERVERNAME=localhost;DATABASENAME=;AUTHENTICATIONMODE=Windows "
                                                  "Authentication;SCHEMANAME="));
    // The server name has its default "localhost", so the empty database name is the first thing
    // to be reported.
    EXPECT_EQ(cft_Raised([&] { frame->ValidateParameters(); }), QStringLiteral("Database name is required."));
    // A hidden required control is not checked.
    frame->SetDatabaseId(QStringLiteral("snowflake"));
    auto* method = dynamic_cast<QComboBox*>(frame->ParameterControl(QStringLiteral("CONNECTIONMETHOD")));
    ASSERT_NE(method, nullptr);
    // The first option is chosen at the start and shows the account id, which is still empty; this
    // proves the key is required before the next step hides it.
    EXPECT_EQ(cft_Raised([&] { frame->ValidateParameters(); }), QStringLiteral("Snowflake account id is required."));
    method->setCurrentIndex(1);
    Q_EMIT method->activated(1);
    EXPECT_TRUE(frame->ParameterControl(QStringLiteral("SNOWFLAKEACCOUNTID"))->isHidden());
    EXPECT_FALSE(frame->ParameterControl(QStringLiteral("CONNECTIONSTRING"))->isHidden());
    // The password is shown under both options, so a change of option must not simply hide every
    // key of the option left behind.
    EXPECT_FALSE(frame->ParameterControl(QStringLiteral("PASSWORD"))->isHidden());
    // Nothing was typed since the last check. The empty account id no longer raises an error, only
    // because its control is hidden now.
    EXPECT_EQ(cft_Raised([&] { frame->ValidateParameters(); }), QString());
    TBRNSettingsList all;
    frame->GetParameters(all, false);
    // Reading everything still gives the hidden key, in contrast to the reading of shown controls
    // above.
    EXPECT_GE(all.IndexOf(QStringLiteral("SNOWFLAKEACCOUNTID")), 0);
    // Stored values choose the option and show its keys.
    TBRNSettingsList stored;
    stored.SetAsText(QStringLiteral("CONNECTIONMETHOD=Connection parameters;SNOWFLAKEACCOUNTID=acme"));
    // Here no activated signal is sent: SetParameters itself has to show and hide the controls of
    // the stored option.
    frame->SetParameters(stored);
    EXPECT_FALSE(frame->ParameterControl(QStringLiteral("SNOWFLAKEACCOUNTID"))->isHidden());
    EXPECT_TRUE(frame->ParameterControl(QStringLiteral("CONNECTIONSTRING"))->isHidden());
    // A value the box does not offer selects its first item.
    stored.SetAsText(QStringLiteral("CONNECTIONMETHOD=Carrier pigeon"));
    frame->SetParameters(stored);
    // The box fetched before is used again, so this also relies on SetParameters filling the
    // existing controls rather than replacing them.
    EXPECT_EQ(method->currentText(), QStringLiteral("Connection parameters"));
}

TEST_F(ConnectionFrameTargets, SwitchingTheTargetDiscardsTypedValues)
{
    auto frame = makeFrame(TFrameLoadDatabase::cpImport);
    frame->SetDatabaseId(QStringLiteral("postgresql15"));
    // static_cast does not check the class: it relies on HOST being a line edit and PORT a spin
    // box for this target, as the table of expected controls states. Both values differ from the
    // defaults, localhost and 5432.
    static_cast<QLineEdit*>(frame->ParameterControl(QStringLiteral("HOST")))->setText(QStringLiteral("db.example"));
    static_cast<QSpinBox*>(frame->ParameterControl(QStringLiteral("PORT")))->setValue(6543);
    // The same target again changes nothing.
    frame->SetDatabaseId(QStringLiteral("postgresql15"));
    EXPECT_EQ(static_cast<QLineEdit*>(frame->ParameterControl(QStringLiteral("HOST")))->text(),
              QStringLiteral("db.example"));
    // Through the type box, to another target and back: its defaults.
    const int mysql = frame->cbDatabaseType->findText(targets->GetNameById(QStringLiteral("mysql8")));
    // Choosing through the box takes both steps: the index alone does not send activated, and the
    // frame switches its target on that signal.
    frame->cbDatabaseType->setCurrentIndex(mysql);
    Q_EMIT frame->cbDatabaseType->activated(mysql);
    EXPECT_EQ(frame->DatabaseId(), QStringLiteral("mysql8"));
    EXPECT_EQ(static_cast<QSpinBox*>(frame->ParameterControl(QStringLiteral("PORT")))->value(), 3306);
    // This call takes the name shown in the type box, where SetDatabaseId takes the id, hence the
    // lookup by id.
    frame->DatabaseTypeChosen(targets->GetNameById(QStringLiteral("postgresql15")));
    // Sections 0 to 1 are the first two controls. Cutting at blanks works because neither value
    // holds one, and the typed db.example and 6543 must be gone.
    EXPECT_EQ(cft_Describe(*frame).section(QLatin1Char(' '), 0, 1), QStringLiteral("HOST:E=localhost PORT:I=5432"));
    // An empty choice selects no target.
    frame->DatabaseTypeChosen(QString());
    EXPECT_TRUE(frame->ParameterKeys().isEmpty());
    EXPECT_EQ(cft_Raised([&] { frame->ValidateParameters(); }), QStringLiteral("Database type is required."));
}

TEST_F(ConnectionFrameTargets, SecuritySettingsTravelWithTheParameters)
{
    auto frame = makeFrame(TFrameLoadDatabase::cpImport);
    frame->SetDatabaseId(QStringLiteral("postgresql15"));
    // Stops here if the button is hidden, since the steps below work by clicking it.
    ASSERT_FALSE(frame->bSecurity->isHidden());
    TBRNSettingsList stored;
    // Only two of the four values are stored besides SECURITY, so the later steps can tell kept
    // values from newly written ones.
    stored.SetAsText(QStringLiteral("HOST=h;SECURITY=1;CLIENTKEY=/k/client.key;CIPHER=AES256"));
    frame->SetParameters(stored);
    TBRNSettingsList read;
    frame->GetParameters(read, true);
    EXPECT_EQ(read.GetValue(QStringLiteral("SECURITY")), QStringLiteral("1"));
    EXPECT_EQ(read.GetValue(QStringLiteral("CLIENTKEY")), QStringLiteral("/k/client.key"));

    // Cancel changes nothing.
    {
        // The function plays the user in the dialog that the click opens, and the runner serves
        // only until the end of its block. The cast to a reference throws when some other dialog
        // turns up, so a wrong form cannot go unnoticed.
        TScopedDialogRunner runner([](QDialog& d) {
            auto& form = dynamic_cast<TFormLoadDatabaseSecurity&>(d);
            EXPECT_EQ(form.windowTitle(), QStringLiteral("Database security"));
            EXPECT_TRUE(form.chUseSSL->isChecked());
            EXPECT_EQ(form.eClientKey->text(), QStringLiteral("/k/client.key"));
            EXPECT_EQ(form.eCipher->text(), QStringLiteral("AES256"));
            // Unchecks the box before cancelling, so that there is a change which the dialog has
            // to throw away.
            form.chUseSSL->click();
            EXPECT_FALSE(form.eClientKey->isEnabled());
            form.reject();
            return form.result();
        });
        frame->bSecurity->click();
    }
    EXPECT_EQ(frame->SecuritySettings().GetValue(QStringLiteral("SECURITY")), QStringLiteral("1"));
    // OK with SSL unchecked: every security key is gone, also from a list
    // that held them before.
    {
        TScopedDialogRunner runner([](QDialog& d) {
            auto& form = dynamic_cast<TFormLoadDatabaseSecurity&>(d);
            // The cancelled dialog left SSL on, so the box starts checked and this click unchecks
            // it.
            form.chUseSSL->click();
            form.done(QDialog::Accepted);
            return form.result();
        });
        frame->bSecurity->click();
    }
    TBRNSettingsList after;
    // Starts from the list read earlier, which holds SECURITY=1 and the client key. GetParameters
    // must therefore remove the keys from a list it is given, not merely leave them unwritten.
    after.Assign(&read);
    frame->GetParameters(after, true);
    for (const QString& key : ConnectionSecurityKeys())
        EXPECT_LT(after.IndexOf(key), 0) << key.toStdString();
    // OK with SSL checked writes the four values and "SECURITY" = "1".
    {
        TScopedDialogRunner runner([](QDialog& d) {
            auto& form = dynamic_cast<TFormLoadDatabaseSecurity&>(d);
            // SSL was switched off by the dialog before, so this one opens unchecked with its
            // fields disabled, and a single click turns both round.
            EXPECT_FALSE(form.eCipher->isEnabled());
            form.chUseSSL->click();
            EXPECT_TRUE(form.eCipher->isEnabled());
            form.eAuthorityCertificate->setText(QStringLiteral("/k/ca.pem"));
            form.done(QDialog::Accepted);
            return form.result();
        });
        frame->bSecurity->click();
    }
    // All four values are written, the empty ones included, in a fixed order. CLIENTKEY is empty,
    // so the /k/client.key stored at first does not come back after SSL was switched off and on.
    EXPECT_EQ(frame->SecuritySettings().GetAsText(),
              QStringLiteral("SECURITY=1;CLIENTKEY=;CLIENTCERTIFICATE=;AUTHORITYCERTIFICATE=/k/ca.pem;CIPHER="));
    EXPECT_TRUE(services.errors.isEmpty()) << services.errors.join(QLatin1Char('/')).toStdString();

    // A target without SSL neither shows the button nor passes settings on.
    frame->SetDatabaseId(QStringLiteral("firebird3"));
    EXPECT_TRUE(frame->bSecurity->isHidden());
    // Offers settings with SECURITY=1 to a target without SSL, so the key is missing below because
    // the frame leaves it out and not because it was never given.
    frame->SetParameters(stored);
    TBRNSettingsList plain;
    frame->GetParameters(plain, true);
    EXPECT_LT(plain.IndexOf(QStringLiteral("SECURITY")), 0);
}

TEST_F(ConnectionFrameTargets, PicturesOfTheFrameAndTheSecurityDialog)
{
    auto frame = makeFrame(TFrameLoadDatabase::cpImport);
    frame->SetCaptionWidth(170);
    frame->SetDatabaseId(QStringLiteral("postgresql15"));
    // The height is asked for only after the target is chosen, because it depends on the controls
    // of that target; the 20 pixels are slack.
    frame->resize(520, frame->GetRequiredHeight() + 20);
    frame->show();
    // Nothing sticks out of the frame: buttons inside, captions not cut.
    EXPECT_LE(frame->bTestConnection->geometry().right(), frame->width());
    // A button narrower than its size hint would cut its caption, even if it lay wholly within the
    // frame.
    EXPECT_GE(frame->bTestConnection->width(), frame->bTestConnection->sizeHint().width());
    uitest::Shot(*frame, QStringLiteral("connection-frame-postgresql-import"));
    frame->SetDatabaseId(QStringLiteral("snowflake"));
    frame->resize(520, frame->GetRequiredHeight() + 20);
    // Applies the pending layout at once, without waiting for the event loop, since the label's
    // height is read right after it.
    frame->layout()->activate();
    // The three lines of the target's info text are not cut.
    EXPECT_GE(frame->InfoLabel->height(), frame->InfoLabel->heightForWidth(frame->InfoLabel->width()));
    uitest::Shot(*frame, QStringLiteral("connection-frame-snowflake-import"));
    TBRNSettingsList settings;
    settings.SetAsText(QStringLiteral("SECURITY=1;CLIENTKEY=/home/ann/.postgresql/postgresql.key"));
    TFormLoadDatabaseSecurity form(nullptr, settings);
    form.show();
    const QImage shot = uitest::Shot(form, QStringLiteral("connection-security-dialog"));
    EXPECT_FALSE(shot.isNull());
    for (QWidget* w : std::initializer_list<QWidget*>{form.eClientKey, form.eClientCertificate,
                                                      form.eAuthorityCertificate, form.eCipher}) {
        // Captions are placed apart from their fields, so both ends are checked: the caption must
        // not start left of 0, and the field must not end beyond the panel.
        auto* labeled = dynamic_cast<TBRNLabeledControl*>(w);
        EXPECT_GE(labeled->BoundLabel()->x(), 0);
        EXPECT_LE(w->geometry().right(), form.pMain->width());
    }
}

// Works on definitions that each test writes into a temporary folder of its own, so broken ones
// never mix with those shipped. A test writes its files first and builds the target list from the
// folder afterwards.
class ConnectionFrameBadDefinitions : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Writing a file does not create its folder, and writeBytes throws when the file cannot be
        // opened.
        QDir().mkpath(dir.file(QStringLiteral("definitions")));
        SetAppFolder(dir.path());
        SetUserServices(&services);
    }
    void TearDown() override
    {
        // Both global settings refer to members of this fixture, the services and the temporary
        // folder, so they are reset before these are destroyed.
        SetUserServices(nullptr);
        SetAppFolder(QString());
    }
    // Writes one definition; the id becomes the file name, so "cut" gives definitions/cut.def. The
    // bytes go out unchanged, which lets a text end in the middle of a key.
    void write(const QString& id, const QByteArray& text)
    {
        testsupport::writeBytes(dir.file(QStringLiteral("definitions/") + id + QStringLiteral(".def")), text);
    }
    uitest::FormsEnvironment env;
    testsupport::TempDir dir;
    testsupport::RecordingServices services;
};

TEST_F(ConnectionFrameBadDefinitions, ClearErrorsAndLoggedLinesNeverACrash)
{
    write(QStringLiteral("cut"), "[general]\ndbmsname=Cut DB\n[reverseengineering]\nredbparams=HOST=localhost;PO");
    write(QStringLiteral("cutgroup"),
          "[general]\ndbmsname=Cut Group\n[reverseengineering]\nredbparams=HOST=h;MODE=((a|b)(PORT=1|USERN");
    write(QStringLiteral("badgroup"),
          "[general]\ndbmsname=Bad Group\n[reverseengineering]\nredbparams=HOST=h;MODE=((a|b|c)(PORT=1))");
    write(QStringLiteral("gone"), "[general]\ndbmsname=Gone DB\n");
    TTargetDatabases targets(dir.file(QStringLiteral("definitions")));
    TFrameLoadDatabase frame;
    frame.SetTargetDatabases(&targets);
    QStringList names;
    targets.GetNames(names);
    frame.SetDatabaseTypes(names);

    // A definition cut short: what was read is offered, nothing more.
    frame.SetDatabaseId(QStringLiteral("cut"));
    // The list stops at "PO", a key without "=" or value, and this fragment must not become a
    // control.
    EXPECT_EQ(cft_Describe(frame), QStringLiteral("HOST:E=localhost"));
    frame.SetDatabaseId(QStringLiteral("cutgroup"));
    // Only the key before the group is checked. What becomes of a group that breaks off inside its
    // second parameter list is left open, as long as choosing the target gets through.
    EXPECT_EQ(frame.ParameterKeys().constFirst(), QStringLiteral("HOST"));

    // A group with more options than parameter lists: a logged line.
    static QStringList warnings;
    // Qt takes a plain function as message handler, so the lambda cannot capture and needs a
    // static list. It is cleared because the test may run more than once in one process.
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type == QtWarningMsg)
                warnings << text;
        });
    frame.SetDatabaseId(QStringLiteral("badgroup"));
    // The former handler is put back before the checks, as a failing ASSERT leaves the test at
    // once.
    qInstallMessageHandler(previous);
    ASSERT_EQ(warnings.size(), 1) << warnings.join(QLatin1Char('/')).toStdString();
    EXPECT_TRUE(warnings.constFirst().contains(QLatin1String("badgroup"))) << warnings.constFirst().toStdString();
    // Three options meet a single parameter list. The first option is chosen and takes that list,
    // so PORT is there and shown with its value 1.
    EXPECT_EQ(cft_Describe(frame), QStringLiteral("HOST:E=h MODE:C=a PORT:I=1"));

    // A definition that has gone: its error, and the frame asks for a type again.
    QFile::remove(dir.file(QStringLiteral("definitions/gone.def")));
    // The list was built while the file still existed, so the name is known and the error arises
    // only when the definition is needed.
    const QString missing = cft_Raised([&] { frame.DatabaseTypeChosen(QStringLiteral("Gone DB")); });
    EXPECT_TRUE(missing.startsWith(QLatin1String("Database definition file \"gone.def\" not found."))) << missing.toStdString();
    // The failed choice must leave no half-chosen target: id, controls and info panel are all
    // empty or hidden, and validation asks for the type as at the start.
    EXPECT_TRUE(frame.DatabaseId().isEmpty());
    EXPECT_TRUE(frame.ParameterKeys().isEmpty());
    EXPECT_TRUE(frame.pInfo->isHidden());
    EXPECT_EQ(cft_Raised([&] { frame.ValidateParameters(); }), QStringLiteral("Database type is required."));
    // An unknown name, as the type box reports it.
    EXPECT_EQ(cft_Raised([&] { frame.DatabaseTypeChosen(QStringLiteral("No such DBMS")); }),
              QStringLiteral("Unable to find target DBMS with name \"No such DBMS\"."));
    frame.cbDatabaseType->addItem(QStringLiteral("Another DBMS"));
    // The same error as before, now by way of the signal. A direct call throws to its caller,
    // whereas the handler of the box has to report through the user services.
    Q_EMIT frame.cbDatabaseType->activated(frame.cbDatabaseType->count() - 1);
    // Exactly one entry: the errors thrown by the direct calls above were not shown to the user as
    // well.
    EXPECT_EQ(services.errors, QStringList{"Unable to find target DBMS with name \"Another DBMS\"."});
}

TEST_F(ConnectionFrameBadDefinitions, TestConnectionReportsWhatKeepsItFromConnecting)
{
    write(QStringLiteral("nodriver"),
          "[general]\ndbmsname=No Driver\ndrivername=nosuchdriver\n[reverseengineering]\nsslsupport=1\n"
          "redbparams=HOST=h;DATABASENAME=;PASSWORD=\nreInfoLink=caption=How to connect;databasename=NoDriver\n");
    TTargetDatabases targets(dir.file(QStringLiteral("definitions")));
    TFrameLoadDatabase frame;
    frame.SetTargetDatabases(&targets);
    frame.resize(460, 300);
    frame.SetDatabaseId(QStringLiteral("nodriver"));
    // Validation first.
    frame.bTestConnection->click();
    EXPECT_EQ(services.errors, QStringList{"Database name is required."});
    // Cleared so that the count after the second click covers that click alone.
    services.errors.clear();
    static_cast<QLineEdit*>(frame.ParameterControl(QStringLiteral("DATABASENAME")))->setText(QStringLiteral("shop"));
    // The password is chosen equal to the driver name on purpose. The message would contain that
    // word, so the masking of the password can be seen in the text without any server.
    static_cast<QLineEdit*>(frame.ParameterControl(QStringLiteral("PASSWORD")))->setText(QStringLiteral("nosuchdriver"));
    frame.bTestConnection->click();
    ASSERT_EQ(services.errors.size(), 1);
    // The driver is named, the password (here the same word) is not shown.
    EXPECT_EQ(services.errors.constFirst(), QStringLiteral("Invalid database driver. Database driver \"*****\" not found."));
    EXPECT_TRUE(services.infos.isEmpty());

    // The info link opens the page on connecting to this target.
    EXPECT_FALSE(frame.lInfoLink->isHidden());
    EXPECT_TRUE(frame.lInfoLink->text().contains(QLatin1String("How to connect")));
    QStringList opened;
    // Takes the place of opening a real page: it notes the target and returns true. It refers to
    // the local list, so the opener is removed again before the test ends.
    SetLinkOpener([&opened](const QString& target) {
        opened << target;
        return true;
    });
    Q_EMIT frame.lInfoLink->linkActivated(QStringLiteral("info"));
    SetLinkOpener(nullptr);
    // The address comes from the databasename part of reInfoLink in the definition, not from the
    // word "info" that the signal carries.
    EXPECT_EQ(opened, QStringList{ConnectionInfoPageURL(QStringLiteral("databasename=NoDriver"))});
}

} // namespace
