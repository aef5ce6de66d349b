/*
 * Edits the SSL settings of a connection in a modal form working on the caller's settings list.
 * PrepareShow copies the list into the controls, and ApplyOK writes the controls back or empties
 * the list. The check box governs both the enabled state of the four fields and which of these two
 * ApplyOK does. The form holds a reference to the list, so the list must outlive it.
 */
#include "ui/frmLoadDatabaseSecurity.h"

#include "foundation/zSettingsList.h"
#include "ui/BRNHotSpotPanel.h"
#include "ui/DialogRunner.h"
#include "ui/UIServices.h"
#include "ui/brennholtctrls.h"

#include <QCheckBox>

TFormLoadDatabaseSecurity::TFormLoadDatabaseSecurity(QWidget* owner, TBRNSettingsList& settings)
    : TFormSTDDialog(owner), m_settings(settings)
{
    setObjectName(QStringLiteral("FormLoadDatabaseSecurity"));
    setWindowTitle(QStringLiteral("Database security"));
    bHelp->hide();
    setFixedSize(480, 330);

    pInfo = new TBRNHotSpotPanel(pMain);
    pInfo->setObjectName(QStringLiteral("pInfo"));
    pInfo->SetAlignment(taLeftJustify);
    pInfo->SetHeaderText(QStringLiteral("Security"));
    pInfo->SetHeaderHeight(30);
    pInfo->SetHeaderMarginLeft(10);
    pInfo->SetPaddings(10, 8, 10, 8);
    pInfo->SetCaption(QStringLiteral(
        "Here you can specify whether you want to connect to your database with SSL or not. Please note that for a "
        "SSL connection you must have installed <A HREF=\"https://www.openssl.org/\">OpenSSL.</A>"));
    // The address comes from the link in the caption above and goes through the same opening
    // function as other links.
    pInfo->OnLinkClick = [](const QString& target) { OpenLinkSafely(target); };
    pInfo->setGeometry(0, 0, 470, 112);

    chUseSSL = new QCheckBox(QStringLiteral("Use SSL"), pMain);
    chUseSSL->setObjectName(QStringLiteral("chUseSSL"));
    chUseSSL->setGeometry(150, 124, 300, 22);
    // clicked is sent for the user's action but not for setChecked, so code that sets the box must
    // call UpdateEnabled itself, as PrepareShow does.
    QObject::connect(chUseSSL, &QCheckBox::clicked, this, [this] { UpdateEnabled(); });

    auto place = [this](TBRNLabeledEdit* edit, const char* name, const char* caption, int top) {
        edit->setObjectName(QString::fromLatin1(name));
        edit->SetCaption(QString::fromLatin1(caption));
        edit->SetCaptionWidth(130);
        edit->SetBounds(150, top, 290, 22);
    };
    eClientKey = new TBRNLabeledFilePicker(pMain);
    place(eClientKey, "eClientKey", "Client key:", 154);
    eClientCertificate = new TBRNLabeledFilePicker(pMain);
    place(eClientCertificate, "eClientCertificate", "Client certificate:", 182);
    eAuthorityCertificate = new TBRNLabeledFilePicker(pMain);
    place(eAuthorityCertificate, "eAuthorityCertificate", "Authority certificate:", 210);
    eCipher = new TBRNLabeledEdit(pMain);
    place(eCipher, "eCipher", "Cipher:", 238);
    // The cipher is a plain text and not a file, so it has no part in this.
    for (TBRNLabeledFilePicker* picker : {eClientKey, eClientCertificate, eAuthorityCertificate})
        picker->FileFilter = QStringLiteral("All files (*.*)|*.*");
    // Runs last because it writes to all the controls created above. Called from a constructor, it
    // is this class's version that runs, even for a derived form.
    PrepareShow();
}

void TFormLoadDatabaseSecurity::PrepareShow()
{
    eClientKey->setText(m_settings.GetValue(QStringLiteral("CLIENTKEY")));
    eClientCertificate->setText(m_settings.GetValue(QStringLiteral("CLIENTCERTIFICATE")));
    eAuthorityCertificate->setText(m_settings.GetValue(QStringLiteral("AUTHORITYCERTIFICATE")));
    eCipher->setText(m_settings.GetValue(QStringLiteral("CIPHER")));
    // Exactly "1" counts as on; any other text, such as "true", leaves the box unchecked.
    chUseSSL->setChecked(m_settings.GetValue(QStringLiteral("SECURITY")) == QLatin1String("1"));
    UpdateEnabled();
}

void TFormLoadDatabaseSecurity::UpdateEnabled()
{
    const bool on = chUseSSL->isChecked();
    // The list's type is spelled out because the elements are pointers to two different classes,
    // from which no common type could be deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{eClientKey, eClientCertificate, eAuthorityCertificate, eCipher})
        w->setEnabled(on);
}

void TFormLoadDatabaseSecurity::ApplyOK()
{
    if (!chUseSSL->isChecked()) {
        // Empties the whole list, not just the five security values, so it should hold nothing
        // else worth keeping. Paths still standing in the disabled fields are dropped too.
        m_settings.Clear();
        return;
    }
    m_settings.SetValue(QStringLiteral("SECURITY"), QStringLiteral("1"));
    m_settings.SetValue(QStringLiteral("CLIENTKEY"), eClientKey->text());
    m_settings.SetValue(QStringLiteral("CLIENTCERTIFICATE"), eClientCertificate->text());
    m_settings.SetValue(QStringLiteral("AUTHORITYCERTIFICATE"), eAuthorityCertificate->text());
    m_settings.SetValue(QStringLiteral("CIPHER"), eCipher->text());
}

bool ShowDatabaseSecurityDialog(TBRNSettingsList& settings)
{
    TFormLoadDatabaseSecurity form(AppMainForm(), settings);
    return RunModal(form, QDialog::Rejected) == QDialog::Accepted;
}
