#include "app/core/AppDialogs.h"

#include "model/ObjectKinds.h"

TAppDialogs& AppDialogs()
{
    static TAppDialogs dialogs;
    return dialogs;
}

const std::vector<TDialogCommand>& DialogCommands()
{
    static const std::vector<TDialogCommand> commands{
        {"mnuDiagramClick", [](const TAppDialogs& d) { return bool(d.EditDiagramProperties); }},
        {"mnuAddRemoveobjectsClick", [](const TAppDialogs& d) { return bool(d.EditDiagramProperties); }},
        {"mnuDomainsClick", [](const TAppDialogs& d) { return bool(d.ShowObjectListEditor); }},
        {"mnuViewSequencesClick", [](const TAppDialogs& d) { return bool(d.ShowObjectListEditor); }},
        {"mnuViewProceduresClick", [](const TAppDialogs& d) { return bool(d.ShowObjectListEditor); }},
        {"mnuViewViewsClick", [](const TAppDialogs& d) { return bool(d.ShowObjectListEditor); }},
        {"mnuViewUserDefinedPropertiesClick", [](const TAppDialogs& d) { return bool(d.ShowObjectListEditor); }},
        {"mnuManageLabelsClick", [](const TAppDialogs& d) { return bool(d.ShowObjectListEditor); }},
        {"puCopyAttributesClick", [](const TAppDialogs& d) { return bool(d.ShowCopyAttributesDialog); }},
        {"puAttributeDisplaySettingsClick", [](const TAppDialogs& d) { return bool(d.ShowAttributeColorsDialog); }},
        {"puShowhideattributesClick", [](const TAppDialogs& d) { return bool(d.ShowHideAttributesDialog); }},
        {"puManageDiagramOccurrencesClick", [](const TAppDialogs& d) { return bool(d.ManageDiagramOccurrences); }},
        {"mnuGloballyHiddenAttributesClick", [](const TAppDialogs& d) { return bool(d.ShowHiddenAttributeRules); }},
        {"mnuShowHideRelationshipsClick", [](const TAppDialogs& d) { return bool(d.ShowHiddenRelationships); }},
    };
    return commands;
}

QStringList UnbuiltDialogCommands(const TAppDialogs& dialogs)
{
    QStringList names;
    for (const TDialogCommand& command : DialogCommands())
        if (!command.Built(dialogs))
            names << QString::fromLatin1(command.ActionName);
    return names;
}

QString DialogNotBuiltMessage(const QString& what)
{
    return QStringLiteral("The %1 is not available in this version.").arg(what);
}
