#include "editors/DialogSteps.h"

#include "foundation/BRNException.h"
#include "foundation/Services.h"

void RunDialogStep(TFormSTD& form, const std::function<void()>& step)
{
    form.LastErrorMessage.clear();
    try {
        step();
    } catch (const EBRNException& e) {
        form.LastErrorMessage = e.Message();
        ShowErrorMessage(form.LastErrorMessage);
    } catch (const std::exception& e) {
        form.LastErrorMessage = QString::fromLocal8Bit(e.what());
        ShowErrorMessage(form.LastErrorMessage);
    }
}

namespace {
std::function<bool(const QString&)>& dialogsteps_ConfirmHandler()
{
    static std::function<bool(const QString&)> handler;
    return handler;
}
} // namespace

bool EditorConfirmDelete(const QString& description)
{
    if (const auto& handler = dialogsteps_ConfirmHandler())
        return handler(description);
    return AskYesNo(QStringLiteral("Are you sure that you want to delete %1?").arg(description));
}

void SetEditorConfirmDeleteHandler(std::function<bool(const QString& description)> handler)
{
    dialogsteps_ConfirmHandler() = std::move(handler);
}
