// The items of the "Manage data types" menu.
#include "app/TFormMain.h"
#include "app/core/AppDialogs.h"
#include "model/zDataDictionary.h"
#include "project/BRNProject.h"

void TFormMain::DataTypesMenuClick(const QString& dbmsId)
{
    if (AppDialogs().ManageDataTypes)
        AppDialogs().ManageDataTypes(dbmsId);
    UpdateCommandState();
}
