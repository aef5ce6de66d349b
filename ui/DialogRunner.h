// Modal dialogs run through one place, so that tests and unattended runs can
// answer them without a person and without a nested event loop of their own.
#pragma once

#include <functional>

class QDialog;

// Answers a shown dialog: presses its buttons, fills it, and returns the
// dialog's result. While one is set, RunModal never enters exec().
using TDialogRunner = std::function<int(QDialog& dialog)>;
void SetDialogRunner(TDialogRunner runner);
bool HasDialogRunner();

// Shows the dialog modally and returns its result. With a runner set the
// dialog is shown and the runner answers it; on a platform without a display
// (offscreen, minimal) and no runner, the dialog is not run and
// headlessAnswer is returned, as an unattended run takes the default answer.
int RunModal(QDialog& dialog, int headlessAnswer);

// Sets a runner for the lifetime of the object and restores the previous one.
class TScopedDialogRunner {
public:
    explicit TScopedDialogRunner(TDialogRunner runner);
    ~TScopedDialogRunner();
    TScopedDialogRunner(const TScopedDialogRunner&) = delete;
    TScopedDialogRunner& operator=(const TScopedDialogRunner&) = delete;
private:
    TDialogRunner m_previous;
};
