/*
 * Keeps the program-wide user interface hooks in function-local statics and routes calls through
 * them. A link passes IsSafeLinkTarget first and then goes to the replaceable opener or, without
 * one, to the desktop. Message and progress calls from lower libraries arrive at the one
 * TUIServices object once it is registered, and are forwarded to the dialog functions.
 */
#include "ui/UIServices.h"

#include "ui/frmDialog.h"
#include "ui/frmProgress.h"

#include "foundation/gfx/BRNTextDrawer.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QPointer>
#include <QUrl>
#include <QWidget>

namespace {
// The guarded pointer turns null when the form is destroyed, so AppMainForm does not return a
// dangling pointer.
QPointer<QWidget>& mainForm()
{
    static QPointer<QWidget> form;
    return form;
}

std::function<void(const QString&)>& helpHandler()
{
    static std::function<void(const QString&)> handler;
    return handler;
}

std::function<bool(const QString&)>& linkOpener()
{
    static std::function<bool(const QString&)> opener;
    return opener;
}

// The single instance; UnregisterUIServices recognises it by its address.
TUIServices& uiServices()
{
    static TUIServices services;
    return services;
}

// The local file a target names: a "file:" URL or a plain path; "" otherwise.
QString localFileOfTarget(const QString& target)
{
    const QUrl url(target);
    if (url.isLocalFile())
        return url.toLocalFile();
    // A path such as "C:/a.txt" parses as a URL with the one-letter scheme "c", so that form with
    // a slash in third place counts as a path. Text without a scheme is a path as well.
    if (url.scheme().isEmpty() || (url.scheme().size() == 1 && target.size() > 2 && target[2] == QLatin1Char('/')))
        return target;
    return QString();
}
} // namespace

QWidget* AppMainForm() { return mainForm().data(); }
void SetAppMainForm(QWidget* form) { mainForm() = form; }

bool CentreOnMainForm(QWidget& window)
{
    QWidget* main = AppMainForm();
    if (!main)
        return false;
    const QRect m = main->frameGeometry();
    // A main form at left 100 and 800 wide puts a window 300 wide at 350.
    window.move(m.left() + (m.width() - window.width()) / 2, m.top() + (m.height() - window.height()) / 2);
    return true;
}

void SetHelpTopicHandler(std::function<void(const QString&)> handler) { helpHandler() = std::move(handler); }

void ShowHelpTopic(const QString& topic)
{
    if (helpHandler() && !topic.isEmpty())
        helpHandler()(topic);
}

bool IsSafeLinkTarget(const QString& target)
{
    const QString t = target.trimmed();
    if (t.isEmpty())
        return false;
    // Strict parsing marks malformed addresses invalid; they then have to pass the local file test
    // below.
    const QUrl url(t, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")))
        return !url.host().isEmpty();
    if (url.isValid() && scheme == QLatin1String("mailto"))
        return !url.path().isEmpty();
    // Other schemes, such as ftp, yield an empty path here and are refused.
    const QString file = localFileOfTarget(t);
    if (file.isEmpty())
        return false;
    const QFileInfo info(file);
    // isFile also refuses folders.
    return info.exists() && info.isFile() && !info.isExecutable();
}

bool OpenLinkSafely(const QString& target)
{
    if (!IsSafeLinkTarget(target))
        return false;
    const QString t = target.trimmed();
    // A replaced opener sees only targets that passed the check, already trimmed.
    if (linkOpener())
        return linkOpener()(t);
    const QString file = localFileOfTarget(t);
    // A plain path has to be turned into a file URL before the desktop can open it.
    return QDesktopServices::openUrl(file.isEmpty() ? QUrl(t) : QUrl::fromLocalFile(file));
}

void SetLinkOpener(std::function<bool(const QString&)> opener) { linkOpener() = std::move(opener); }

bool TUIServices::AskYesNo(const QString& question) { return ::AskYesNoBox(question); }
int TUIServices::AskYesNoCancel(const QString& question) { return ::AskYesNoCancelBox(question); }
int TUIServices::ShowErrorMessage(const QString& text) { return ::ShowErrorMessageBox(text); }
int TUIServices::ShowInfoMessage(const QString& text) { return ::ShowInfoMessageBox(text); }
void TUIServices::ShowProgress(const QString& caption, int) { ::ShowProgressWindow(EscapeMarkupText(caption)); }
void TUIServices::HideProgress() { ::HideProgressWindow(); }

void RegisterUIServices() { SetUserServices(&uiServices()); }
void UnregisterUIServices()
{
    // Another service object registered in the meantime is left in place.
    if (&UserServices() == &uiServices())
        SetUserServices(nullptr);
}
