/*
 * Runs dialog actions so that a thrown refusal ends as a shown message, asks before deletions, and
 * carries grid column widths between a table and the registry store. The confirmation handler is
 * shared process-wide state: the setter replaces it and later confirmations consult it first. Both
 * width functions build the same key and value names, so what one writes the other finds.
 */
#include "editors/DialogSteps.h"

#include "foundation/BRNException.h"
#include "foundation/RegistryStore.h"
#include "foundation/Services.h"
#include "foundation/zTarvikGlobals.h"

#include <QTableWidget>

#include <optional>

void RunDialogStep(TFormSTD& form, const std::function<void()>& step)
{
    // Cleared first, so an empty text after the call means the step raised nothing caught here.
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
// Returns a reference to one function-local static, empty until set; assigning through it changes
// what EditorConfirmDelete sees.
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

// Passing an empty function brings the built-in question back.
void SetEditorConfirmDeleteHandler(std::function<bool(const QString& description)> handler)
{
    dialogsteps_ConfirmHandler() = std::move(handler);
}

namespace {
QString dialogsteps_GridKey(const QString& subKey)
{
    return AppRegistryKey + QLatin1Char('\\') + subKey;
}
} // namespace

void LoadTableColumnWidths(QTableWidget& table, const QString& subKey, const QStringList& names)
{
    try {
        RegistryStore& store = FormsRegistryStore();
        const QString key = dialogsteps_GridKey(subKey);
        // Stops at the shorter of names and columns. Names and columns pair by position, so
        // "Title" at index 2 reads "Title_width" into column 2. Zero, which Qt reports for a
        // hidden column, is ignored.
        for (int c = 0; c < names.size() && c < table.columnCount(); ++c)
            if (const std::optional<int> width = store.tryReadInteger(key, names[c] + QStringLiteral("_width")))
                if (*width > 0)
                    table.setColumnWidth(c, *width);
    } catch (const std::exception&) {
        // A value of another type leaves the widths as they are.
    }
}

void SaveTableColumnWidths(const QTableWidget& table, const QString& subKey, const QStringList& names)
{
    try {
        RegistryStore& store = FormsRegistryStore();
        const QString key = dialogsteps_GridKey(subKey);
        store.createKey(key);
        for (int c = 0; c < names.size() && c < table.columnCount(); ++c)
            store.writeInteger(key, names[c] + QStringLiteral("_width"), table.columnWidth(c));
    } catch (const std::exception&) {
        // Widths that cannot be kept are not worth a message.
    }
}
