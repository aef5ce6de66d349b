/*
 * Holds one process-wide runner in a function-local static and sends each modal dialog one of
 * three ways: to the runner if one is set, to the caller's headless answer, or to exec().
 */
#include "ui/DialogRunner.h"

#include <QCoreApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QPointer>

namespace {
TDialogRunner& dialogRunner()
{
    static TDialogRunner runner;
    return runner;
}

bool platformWithoutDisplay()
{
    const QString name = QGuiApplication::platformName();
    return name == QLatin1String("offscreen") || name == QLatin1String("minimal");
}
} // namespace

void SetDialogRunner(TDialogRunner runner) { dialogRunner() = std::move(runner); }

bool HasDialogRunner() { return bool(dialogRunner()); }

int RunModal(QDialog& dialog, int headlessAnswer)
{
    // The copy stays valid even if the runner replaces itself through SetDialogRunner while it
    // runs.
    if (TDialogRunner runner = dialogRunner()) {
        // The runner may delete the dialog, hence the guarded pointer.
        QPointer<QDialog> guard(&dialog);
        dialog.setModal(true);
        dialog.show();
        QCoreApplication::processEvents();
        const int result = runner(dialog);
        if (guard && guard->isVisible())
            guard->hide();
        return result;
    }
    if (platformWithoutDisplay())
        return headlessAnswer;
    return dialog.exec();
}

TScopedDialogRunner::TScopedDialogRunner(TDialogRunner runner) : m_previous(dialogRunner())
{
    dialogRunner() = std::move(runner);
}

TScopedDialogRunner::~TScopedDialogRunner() { dialogRunner() = std::move(m_previous); }
