// Services that low layers ask of the user interface: questions and progress.
// The UI registers its own implementation at start-up; until then (and in
// command-line runs and tests) the headless default answers.
#pragma once

#include <QString>

class TUserServices {
public:
    virtual ~TUserServices() = default;
    // A Yes/No question; Yes is the default button. Headless: Yes, as an
    // unattended run goes on with the default answer.
    virtual bool AskYesNo(const QString& question);
    // The one shared progress window.
    virtual void ShowProgress(const QString& caption, int percent);
    virtual void HideProgress();
};

// The registered services (never null). SetUserServices(nullptr) restores the
// headless default; the caller keeps ownership of what it registers.
TUserServices& UserServices();
void SetUserServices(TUserServices* services);

inline bool AskYesNo(const QString& question) { return UserServices().AskYesNo(question); }
