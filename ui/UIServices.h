// What the widgets of the program share: the main form, the help router, the
// safe opening of links, and the registration of the message box and the
// progress window as the services that lower libraries call.
#pragma once

#include "foundation/Services.h"

#include <QString>

#include <functional>

class QWidget;

// The application's main form (nullptr while there is none). Dialogs centre
// on it and take its font.
QWidget* AppMainForm();
void SetAppMainForm(QWidget* form);
// Moves a window so that it stands centred on the main form, keeping its size
// (halves truncated toward zero); false, nothing moved, without a main form.
bool CentreOnMainForm(QWidget& window);

// Shows a help topic; the main window sets the router. Without one, nothing.
void SetHelpTopicHandler(std::function<void(const QString& topic)> handler);
void ShowHelpTopic(const QString& topic);

// Whether a link target from model text or other outside input may be opened:
// an http, https or mailto address, or a local file (a "file:" URL or a path)
// that exists and is not executable. Nothing else, so nothing is ever run.
bool IsSafeLinkTarget(const QString& target);
// Opens a safe target with the desktop; false (and nothing opened) otherwise.
// Tests replace the opener.
bool OpenLinkSafely(const QString& target);
void SetLinkOpener(std::function<bool(const QString& target)> opener);

// The message box and the progress window as the services of the program.
class TUIServices : public TUserServices {
public:
    bool AskYesNo(const QString& question) override;
    int AskYesNoCancel(const QString& question) override;
    int ShowErrorMessage(const QString& text) override;
    int ShowInfoMessage(const QString& text) override;
    void ShowProgress(const QString& caption, int percent) override;
    void HideProgress() override;
};

// Registers the one TUIServices instance (the main window calls it at
// start-up); UnregisterUIServices puts the headless default back.
void RegisterUIServices();
void UnregisterUIServices();
