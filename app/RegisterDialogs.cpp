// The dialogs the main window opens through the opener table. A dialog's
// library adds its line here when the dialog is built; until then its entry
// stays empty and the main window treats it as missing (the command state
// disables what would only open it).
#include "app/RegisterDialogs.h"

#include "app/core/AppDialogs.h"
#include "editors/frmCheckBoxList.h"
#include "editors/frmGenerate.h"
#include "editors/frmUpdateKeyIndexes.h"

void RegisterDialogs(TAppDialogs& dialogs)
{
    dialogs.ShowGenerateDialog = ::ShowGenerateDialog;
    dialogs.ShowUpdateKeyIndexes = [](TBRNProject* project, bool& primaryKeys, bool& foreignKeys, bool& alternateKeys,
                                      int& mode) {
        TKeyIndexChoice choice;
        if (!ShowUpdateKeyIndexesDialog(project, choice))
            return false;
        primaryKeys = choice.PrimaryKeys;
        foreignKeys = choice.ForeignKeys;
        alternateKeys = choice.AlternateKeys;
        mode = choice.UpdateMode;
        return true;
    };
    dialogs.SelectFromCheckList = ::SelectFromCheckList;
}
