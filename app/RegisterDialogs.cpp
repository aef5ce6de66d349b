// The dialogs the main window opens through the opener table. A dialog's
// library adds its line here when the dialog is built; until then its entry
// stays empty and the main window treats it as missing (the command state
// disables what would only open it).
#include "app/RegisterDialogs.h"

#include "app/SearchCommands.h"
#include "app/TFormMain.h"
#include "app/core/AppDialogs.h"
#include "editors/frmCheckBoxList.h"
#include "editors/frmDCREdit.h"
#include "editors/frmDataTypes.h"
#include "editors/frmGenerate.h"
#include "editors/frmInplaceEdit.h"
#include "editors/frmSelectLabels.h"
#include "editors/frmUpdateKeyIndexes.h"
#include "diagram/frmGroupBox.h"
#include "diagram/frmTextArea.h"
#include "model/zDataDictionary.h"
#include "model/zNamedObject.h"
#include "project/BRNProject.h"
#include "project/BRNUndo.h"
#include "ui/UIServices.h"

#include <functional>

namespace {

// A dialog that changes one model object, recorded in one undo action of the
// main window: kept when the user confirmed, dropped otherwise.
bool registerdialogs_Recorded(TBRNNamedObject* object, const QString& caption, const std::function<bool()>& open)
{
    auto* window = dynamic_cast<TFormMain*>(AppMainForm());
    TBRNUndoList* undo = window ? window->UndoList() : nullptr;
    if (!undo || undo->Recording)
        return open();
    undo->BeginAction();
    undo->RecordChange(object);
    bool ok = false;
    try {
        ok = open();
    } catch (...) {
        undo->EndAction(caption, false);
        throw;
    }
    undo->EndAction(caption, ok);
    return ok;
}

} // namespace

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
    dialogs.ShowTextAreaDialog = [](TBRNNamedObject* textArea) {
        return registerdialogs_Recorded(textArea, QStringLiteral("edit text area"),
                                        [textArea] { return ShowTextAreaDialog(textArea); });
    };
    dialogs.ShowGroupBoxDialog = [](TBRNNamedObject* groupBox) {
        return registerdialogs_Recorded(groupBox, QStringLiteral("edit group box"),
                                        [groupBox] { return ShowGroupBoxDialog(groupBox); });
    };
    dialogs.ShowInplaceEdit = [](TDGObject* control, const QString& linkText, const QString& initialText,
                                 const TAppDialogs::TInplaceWrite& write) {
        ShowInplaceEdit(control, linkText, initialText, write);
    };
    dialogs.ShowSelectLabels = [](TBRNNamedObjectsList& labels, QStringList& names, const QString& info) {
        return ShowSelectLabels(labels, names, info);
    };
    dialogs.ShowSearchAndReplace = RunSearchAndReplace;
    dialogs.ShowSearchReplaceDataTypes = RunReplaceDataTypes;
    dialogs.ShowConversionRules = [](TBRNProject*) { return EditConversionRules(); };
    dialogs.ManageDataTypes = [](const QString& dbmsId) {
        TBRNDataDictionary* dictionary = GetActiveDataDictionary();
        return ::ManageDataTypes(dbmsId, dictionary ? dictionary->GetDBID() : QString());
    };
}
