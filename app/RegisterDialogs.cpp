// The dialogs the main window opens through the opener table. A dialog's
// library adds its line here when the dialog is built; until then its entry
// stays empty and the main window treats it as missing (the command state
// disables what would only open it).
#include "app/RegisterDialogs.h"

#include "app/core/AppDialogs.h"
#include "editors/frmInplaceEdit.h"
#include "editors/frmSelectLabels.h"

void RegisterDialogs(TAppDialogs& dialogs)
{
    dialogs.ShowInplaceEdit = [](TDGObject* control, const QString& linkText, const QString& initialText,
                                 const TAppDialogs::TInplaceWrite& write) {
        ShowInplaceEdit(control, linkText, initialText, write);
    };
    dialogs.ShowSelectLabels = [](TBRNNamedObjectsList& labels, QStringList& names, const QString& info) {
        return ShowSelectLabels(labels, names, info);
    };
}
