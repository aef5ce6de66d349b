// The dialogs the main window opens through the opener table. A dialog's
// library adds its line here when the dialog is built; until then its entry
// stays empty and the main window treats it as missing (the command state
// disables what would only open it).
#include "app/RegisterDialogs.h"

#include "app/BrowserCommands.h"
#include "app/SearchCommands.h"
#include "app/TFormMain.h"
#include "app/frmFiles.h"
#include "app/core/AppDialogs.h"
#include "app/core/AppOptions.h"
#include "app/core/ObjectCommands.h"
#include "diagram/core/DGEntityControl.h"
#include "editors/DialogSteps.h"
#include "editors/frmApplyNameTemplates.h"
#include "editors/frmAttributeColorSettings.h"
#include "editors/frmCopyAttributes.h"
#include "editors/frmSortAttributes.h"
#include "editors/frmCheckBoxList.h"
#include "editors/frmDiagramProperties.h"
#include "editors/frmEntity.h"
#include "editors/frmRelationship.h"
#include "editors/frmDCREdit.h"
#include "editors/frmDataTypes.h"
#include "editors/frmGenerate.h"
#include "editors/frmHiddenAttributes.h"
#include "editors/frmHiddenRelationships.h"
#include "editors/frmInplaceEdit.h"
#include "editors/frmManageDiagramOccurrences.h"
#include "editors/frmNamingTools.h"
#include "editors/frmNewRelationship.h"
#include "editors/frmObjectList.h"
#include "editors/frmProjectProperties.h"
#include "editors/frmSchema.h"
#include "editors/frmSelectLabels.h"
#include "editors/frmShowHideEntityAttributes.h"
#include "editors/frmSmartRelationshipFinder.h"
#include "editors/frmStampProperties.h"
#include "editors/frmSubCategory.h"
#include "editors/frmUpdateKeyIndexes.h"
#include "editors/frmAttributePackage.h"
#include "editors/frmDisplayPreferences.h"
#include "editors/frmOptions.h"
#include "editors/frmPackages.h"
#include "editors/frmToDoList.h"
#include "editors/frmVersions.h"
#include "diagram/frmGroupBox.h"
#include "import/frmImportDatabase.h"
#include "import/frmSelectObjectsToAddToProject.h"
#include "diagram/frmTextArea.h"
#include "model/TargetDatabases.h"
#include "model/zDataDictionary.h"
#include "model/zPackages.h"
#include "model/zNamedObject.h"
#include "project/BRNProject.h"
#include "project/BRNUndo.h"
#include "reports/frmExportToCSV.h"
#include "ui/DialogRunner.h"
#include "ui/UIServices.h"

#include <functional>

namespace {

// A dialog that changes one model object, recorded in one undo action of the
// main window: kept when the user confirmed, dropped otherwise.
bool registerdialogs_Recorded(TBRNNamedObject* object, const QString& caption, const std::function<bool()>& open)
{
    auto* window = dynamic_cast<TFormMain*>(AppMainForm());
    TBRNUndoList* undo = window ? window->UndoList() : nullptr;
    // With no undo list there is nothing to record into, and with an action already recording the
    // change belongs to that outer action. In both cases the dialog just runs, and whoever began
    // the outer action ends it.
    if (!undo || undo->Recording)
        return open();
    undo->BeginAction();
    // The object is recorded before the dialog opens, while it still holds its old values.
    undo->RecordChange(object);
    bool ok = false;
    try {
        ok = open();
    } catch (...) {
        // An exception must not leave the action begun, so it is dropped before the exception
        // travels on.
        undo->EndAction(caption, false);
        throw;
    }
    undo->EndAction(caption, ok);
    return ok;
}

// Gives null when the main form is missing or is not a TFormMain. The openers below pass that null
// on to their dialogs without testing it.
TBRNUndoList* registerdialogs_UndoList()
{
    auto* window = dynamic_cast<TFormMain*>(AppMainForm());
    return window ? window->UndoList() : nullptr;
}

// The finder's window behind the main window's interface: search, show, add.
class registerdialogs_Finder : public TSmartRelationshipFinder {
public:
    // The form is created here and kept as long as this object lives, so the search, the modal run
    // and the adding all work on the same form and its ticks.
    explicit registerdialogs_Finder(TBRNDataDictionary* dictionary)
        : m_form(std::make_unique<TFormSmartRelationshipFinder>(AppMainForm(), dictionary))
    {
    }
    int CollectProposals() override { return m_form->FindCandidates(); }
    bool ShowModal() override { return RunModal(*m_form, QDialog::Rejected) == QDialog::Accepted; }
    // The name templates come from the project that is active when the relationships are added,
    // not from the dictionary given to the constructor. Without an active project both templates
    // are empty strings.
    void AddTickedRelationships() override
    {
        TBRNProject* project = GetActiveProject();
        const QString rel = project ? project->GetNameTemplates().GetValue(QStringLiteral("RELNAMETEMPLATE")) : QString();
        const QString fk = project ? project->GetNameTemplates().GetValue(QStringLiteral("FKCONNAMETEMPLATE")) : QString();
        m_form->AddSelectedRelationships(rel, fk);
    }

private:
    std::unique_ptr<TFormSmartRelationshipFinder> m_form;
};

} // namespace

// Only fills the table and sets the delete question; no dialog opens here. The lambdas look up the
// main form, the active project and the options when they are called, so they follow whatever is
// open at that moment. They must not capture the dialogs reference, which is a parameter of this
// call.
void RegisterDialogs(TAppDialogs& dialogs)
{
    // Functions whose signature already fits the table are assigned directly; the lambdas adapt
    // the rest.
    dialogs.ShowGenerateDialog = ::ShowGenerateDialog;
    dialogs.ShowImportDatabaseDialog = ::ShowImportDatabaseDialog;
    dialogs.ShowSelectObjectsToAddToProject = ::ShowSelectObjectsToAddToProject;
    // The written files are listed in the "Generated files" window.
    dialogs.ExportToCSV = [](TBRNProject* project) {
        // When the export reports false, the file list is not shown, even if some names were
        // already gathered.
        QStringList files;
        if (!ExportDataDictionaryToCSV(project, files))
            return false;
        ShowFileList(files);
        return true;
    };
    // The entity editor records one undo action per table it changed.
    dialogs.EditEntity = [](TBRNEntity* entity, TBRNNamedObject* shown, QList<TBRNEntity*>& changed, int addKind,
                            int page) {
        auto* window = dynamic_cast<TFormMain*>(AppMainForm());
        return ::EditEntity(entity, shown, changed, addKind, page, window ? window->UndoList() : nullptr);
    };
    // The caller records the relationship's undo action.
    dialogs.EditRelationship = ::EditRelationship;
    dialogs.ShowUpdateKeyIndexes = [](TBRNProject* project, bool& primaryKeys, bool& foreignKeys, bool& alternateKeys,
                                      int& mode) {
        // The dialog works on its own choice object. The caller's values are not passed in as
        // defaults, and they stay untouched when the dialog is cancelled.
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
    // The dialog does no undo work of its own here; the wrapper records the text area around it.
    // The pointer is captured by value and used only while the wrapper runs.
    dialogs.ShowTextAreaDialog = [](TBRNNamedObject* textArea) {
        return registerdialogs_Recorded(textArea, QStringLiteral("edit text area"),
                                        [textArea] { return ShowTextAreaDialog(textArea); });
    };
    dialogs.ShowGroupBoxDialog = [](TBRNNamedObject* groupBox) {
        return registerdialogs_Recorded(groupBox, QStringLiteral("edit group box"),
                                        [groupBox] { return ShowGroupBoxDialog(groupBox); });
    };
    // This opener returns nothing, so the caller learns about the edit only through the write
    // callback it hands over.
    dialogs.ShowInplaceEdit = [](TDGObject* control, const QString& linkText, const QString& initialText,
                                 const TAppDialogs::TInplaceWrite& write) {
        ShowInplaceEdit(control, linkText, initialText, write);
    };
    dialogs.ShowSelectLabels = [](TBRNNamedObjectsList& labels, QStringList& names, const QString& info) {
        return ShowSelectLabels(labels, names, info);
    };
    dialogs.EditSubCategory = [](TBRNNamedObject* subCategory) {
        return registerdialogs_Recorded(subCategory, QStringLiteral("edit subcategory"), [subCategory] {
            // Lets the dialog open another object through the main window's own edit command. The
            // callback runs inside the wrapper's open call, so an undo action begun for the
            // subcategory is still recording at that time.
            return EditSubCategory(subCategory, [](TBRNNamedObject* object, int page) {
                if (auto* window = dynamic_cast<TFormMain*>(AppMainForm()))
                    window->Commands()->EditObject(object, page);
            });
        });
    };
    dialogs.EditStamp = [](TBRNNamedObject* stamp) {
        return registerdialogs_Recorded(stamp, QStringLiteral("edit stamp"), [stamp] { return EditStamp(stamp); });
    };
    // The undo list goes to the dialog itself instead of using the wrapper above. The panels are
    // bound again only after OK, so that they show the changed diagram.
    dialogs.EditDiagramProperties = [](TBRNDiagram* diagram, int page) {
        auto* window = dynamic_cast<TFormMain*>(AppMainForm());
        const bool ok = EditDiagramProperties(diagram, page, window ? window->UndoList() : nullptr);
        if (ok && window)
            window->BindPanels();
        return ok;
    };
    // Unlike EditDiagramProperties, this one gets no undo list and leaves the panels as they are.
    dialogs.ShowDiagramProperties = [](TBRNDiagram* diagram, int page) { return ShowDiagramProperties(diagram, page); };
    dialogs.ShowHideAttributesDialog = [](TDGObject* entityControl) { return ShowHideEntityAttributes(entityControl); };
    // The list of names is passed by reference, so what the dialog does to it reaches the caller.
    dialogs.ManageDiagramOccurrences = [](TBRNNamedObject* object, QStringList& diagramNames) {
        return ShowManageOccurrences(object, diagramNames);
    };
    // The project is not used, because the rules dialog is called without any model.
    dialogs.ShowGloballyHiddenAttributes = [](TBRNProject*) { return ShowHiddenAttributeRules(); };
    dialogs.ShowHiddenRelationships = [](TBRNDiagram* diagram) { return ShowHiddenRelationships(diagram); };
    // Dialogs that can change many objects get the undo list and record for themselves, since the
    // wrapper above records just one object known beforehand.
    dialogs.ShowApplyNameTemplates = [](TBRNProject* project, const QString& key) {
        return ShowApplyNameTemplates(project, registerdialogs_UndoList(), key);
    };
    dialogs.ShowChangeCaseOfNames = [](TBRNProject* project) {
        // The project is tested first, so a null project returns false before its dictionary is
        // reached.
        return project && ShowChangeCaseOfNames(project->DataDictionary.get(), registerdialogs_UndoList());
    };
    // Each call builds a new finder with its own form, and the caller owns it. Destroying the
    // finder destroys the form, so it must live until the ticked relationships have been added.
    dialogs.CreateSmartRelationshipFinder = [](TBRNDataDictionary* dictionary) -> std::unique_ptr<TSmartRelationshipFinder> {
        return std::make_unique<registerdialogs_Finder>(dictionary);
    };
    dialogs.ShowProjectOptions = [](TBRNProject* project) {
        return ShowProjectProperties(project, registerdialogs_UndoList());
    };
    dialogs.ShowSchemasDialog = [](TBRNProject* project) {
        return project && ShowManageSchemas(project->DataDictionary.get(), registerdialogs_UndoList());
    };
    dialogs.ShowSortAttributes = [](TBRNProject* project) {
        if (!project)
            return false;
        // The dialog changes a copy of the stored sort option. The option is written back only on
        // confirmation, and only in memory: the registry is not written here.
        QString option = AppOptions().SortAttributes;
        if (!ShowSortAttributes(project->DataDictionary.get(), registerdialogs_UndoList(), option))
            return false;
        AppOptions().SortAttributes = option;
        return true;
    };
    dialogs.ShowCopyAttributesDialog = [](TBRNEntity* entity) {
        return ShowCopyAttributes(entity, registerdialogs_UndoList());
    };
    dialogs.ShowAttributeColorsDialog = [](TDGObject* control) {
        // A control that is not an entity control becomes null in the cast, and the dialog is
        // called with that null.
        return ShowAttributeColors(dynamic_cast<TDGEntityControl*>(control), registerdialogs_UndoList());
    };
    // Both commands below come from the search commands, which handle their own undo action,
    // messages and progress display.
    dialogs.ShowSearchAndReplace = RunSearchAndReplace;
    dialogs.ShowSearchReplaceDataTypes = RunReplaceDataTypes;
    dialogs.ShowConversionRules = [](TBRNProject*) { return EditConversionRules(); };
    dialogs.ManageDataTypes = [](const QString& dbmsId) {
        TBRNDataDictionary* dictionary = GetActiveDataDictionary();
        // The second argument is the DBMS of the open model, or an empty string when no model is
        // open; it can differ from the DBMS whose types are managed.
        return ::ManageDataTypes(dbmsId, dictionary ? dictionary->GetDBID() : QString());
    };
    // The list editor records its own undo action on OK; afterwards the
    // browsers show the merged objects and labels.
    dialogs.ShowObjectListEditor = [](int kind, const QString& objectID, bool addNew) {
        TBRNProject* project = GetActiveProject();
        auto* window = dynamic_cast<TFormMain*>(AppMainForm());
        // The editor needs the project for its dictionary and the window for the undo list and the
        // delete question, so it does not open without both.
        if (!project || !window)
            return false;
        const bool ok = ::ShowObjectListEditor(project->DataDictionary.get(), kind, objectID, addNew, project,
                                               window->UndoList(), [window](const QString& description) {
                                                   return window->Commands()->ConfirmDelete(description);
                                               });
        if (ok)
            window->BindPanels();
        return ok;
    };
    dialogs.ShowNewRelationship = [](TBRNEntity*& parent, TBRNEntity*& child) {
        TBRNProject* project = GetActiveProject();
        // Parent and child are references to the caller's pointers, so the dialog can both read a
        // preset pair and replace it. Without an active project they stay unchanged and the result
        // is false.
        return project && ShowNewRelationship(project->GetActiveDiagram(), parent, child);
    };
    // Dialogs of the editors ask the main window's delete question.
    SetEditorConfirmDeleteHandler([](const QString& description) {
        // The option is read at each question, so a change in the options dialog takes effect at
        // once. With confirmation switched off the answer is yes without asking.
        if (!AppOptions().ConfirmDeletions)
            return true;
        return AskYesNo(QStringLiteral("Are you sure that you want to delete %1?").arg(description));
    });
    dialogs.ShowToDoList = [](TBRNProject* project) {
        // True means only that the list was shown for a project, not that anything in it was
        // changed.
        if (!project)
            return false;
        ::ShowToDoList(project->DataDictionary.get());
        return true;
    };
    dialogs.ShowVersionsDialog = [](TBRNProject* project, QString& switchID) {
        // The function stays empty when no opener for comparing is registered. The test is made
        // each time the dialog opens, so that opener may be registered later than this one.
        std::function<void()> compare;
        // Goes through AppDialogs() again rather than the dialogs parameter, whose reference is
        // gone by the time this runs.
        if (AppDialogs().CompareArchivedVersions)
            compare = [project] { AppDialogs().CompareArchivedVersions(project); };
        return ::ShowVersionsDialog(project, switchID, compare);
    };
    dialogs.EditPackage = [](TBRNPackage* package, TBRNPackageItem* item) {
        bool renamed = false;
        return ::EditPackage(package, item, 0, renamed);
    };
    dialogs.ShowAttributePackages = [](TBRNProject* project) {
        TBRNDataDictionary* dictionary = project ? project->DataDictionary.get() : nullptr;
        QString dbid = dictionary ? dictionary->GetDBID() : QString();
        // Without a model, or with a model that has no DBMS set, the first known target is used.
        // With no targets either, the dialog gets an empty id.
        if (dbid.isEmpty() && TargetDatabases().Count() > 0)
            dbid = TargetDatabases().GetInfo(0).Id;
        QStringList oldNames;
        QStringList newNames;
        // The two lists carry the renames out of the dialog, so that tables using a package under
        // its old name can be matched to the new one.
        if (!ShowPackages(dbid, oldNames, newNames))
            return false;
        TBRNPackages* store = dictionary ? dictionary->PackageStore.get() : nullptr;
        // Without an open model there are no tables to bring up to date, yet the dialog was
        // confirmed, so the result is still true.
        if (!store)
            return true;
        // The model's store reads the folder again and its tables follow.
        store->SetDBID(dictionary->GetDBID());
        // Must follow SetDBID, because the tables are matched against the packages just read. The
        // new names come before the old ones in this call.
        SynchronizePackageAttributes(store, &newNames, &oldNames);
        return true;
    };
    // The options are edited on a copy; OK stores them in the registry at once.
    dialogs.ShowOptionsDialog = [] {
        TAppOptions& options = AppOptions();
        // Every field has to appear in both copying blocks. One missing from the first would show
        // its default in the dialog, and the second block would then overwrite the user's setting
        // with it; one missing from the second would lose the edit.
        TProgramOptionValues values;
        values.DisplayGrid = options.DisplayGrid;
        values.GridSize = options.GridSize;
        values.SnapToGrid = options.SnapToGrid;
        values.DisplayPageDividers = options.DisplayPageDividers;
        values.GridPointColor = options.GridPointColor;
        values.LinkColor = options.LinkColor;
        values.EntityHint = options.EntityHint;
        values.RelationshipHint = options.RelationshipHint;
        values.AutoSizeEntities = options.AutoSizeEntities;
        values.DisplayShadows = options.DisplayShadows;
        values.ConfirmDeletions = options.ConfirmDeletions;
        values.AutoOpen = options.AutoOpen;
        values.DisplaySchemaNamesInObjectBrowser = options.DisplaySchemaNamesInObjectBrowser;
        values.UseAppFont = options.UseAppFont;
        values.AppFont = options.AppFont;
        values.DataDirectory = options.DataDirectory;
        values.PackagesDirectory = options.PackagesDirectory;
        values.LogFilesDirectory = options.LogFilesDirectory;
        // The names differ on the two sides: FKColumnNameTemplate in the dialog's values is
        // FKColumnNameGenerationOption3 in the options. The copy back below uses the same pair.
        values.FKColumnNameTemplate = options.FKColumnNameGenerationOption3;
        values.NameConflictResolution = options.NameConflictResolution;
        values.FKPropagateOnDelete = options.FKPropagateOnDelete;
        values.AutoCreateFK = options.AutoCreateFK;
        // On Cancel the copy is simply discarded, so the running options and the registry both
        // keep their values.
        if (!ShowOptions(values))
            return false;
        options.DisplayGrid = values.DisplayGrid;
        options.GridSize = values.GridSize;
        options.SnapToGrid = values.SnapToGrid;
        options.DisplayPageDividers = values.DisplayPageDividers;
        options.GridPointColor = values.GridPointColor;
        options.LinkColor = values.LinkColor;
        options.EntityHint = values.EntityHint;
        options.RelationshipHint = values.RelationshipHint;
        options.AutoSizeEntities = values.AutoSizeEntities;
        options.DisplayShadows = values.DisplayShadows;
        options.ConfirmDeletions = values.ConfirmDeletions;
        options.AutoOpen = values.AutoOpen;
        options.DisplaySchemaNamesInObjectBrowser = values.DisplaySchemaNamesInObjectBrowser;
        options.UseAppFont = values.UseAppFont;
        options.AppFont = values.AppFont;
        options.DataDirectory = values.DataDirectory;
        options.PackagesDirectory = values.PackagesDirectory;
        options.LogFilesDirectory = values.LogFilesDirectory;
        options.FKColumnNameGenerationOption3 = values.FKColumnNameTemplate;
        options.NameConflictResolution = values.NameConflictResolution;
        options.FKPropagateOnDelete = values.FKPropagateOnDelete;
        options.AutoCreateFK = values.AutoCreateFK;
        // Has to come after all the assignments, as it takes no values and writes what the options
        // object holds.
        options.WriteOptionsToRegistry();
        return true;
    };
    dialogs.ShowDisplayPreferences = [](TBRNProject* project) { return ::ShowDisplayPreferences(project); };
}
