// The openers of the dialogs that the main window reaches but that other
// libraries build: one entry per opening routine, filled at start-up by
// RegisterDialogs (app/RegisterDialogs.cpp). An empty entry means the dialog
// is not built yet: a command that only opens it is disabled, a new object
// whose editor is missing stays as created, and a double click or a link that
// would open it says so. Tests replace entries with stand-ins. An opener
// records its own undo where its dialog changes the model.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TBRNDataDictionary;
class TBRNDiagram;
class TBRNEntity;
class TBRNNamedObject;
class TBRNPackage;
class TBRNPackageItem;
class TBRNProject;
class TBRNNamedObjectsList;
class TBRNRelationship;
class TBRNSettingsList;
class TDGObject;

// The smart relationship finder's window: it collects its proposals of new
// relationships, is shown modally, and adds the ticked ones.
class TSmartRelationshipFinder {
public:
    virtual ~TSmartRelationshipFinder() = default;
    // The number of proposals found.
    virtual int CollectProposals() = 0;
    // True when closed with OK.
    virtual bool ShowModal() = 0;
    virtual void AddTickedRelationships() = 0;
};

struct TAppDialogs {
    // The entity editor on Entity, showing Shown (the entity or one of its
    // parts, may be null) on Page (-1: the first page); AddKind (0: nothing)
    // adds a part of that kind. The entities the editor changed go into
    // Changed; true when it holds at least one afterwards.
    std::function<bool(TBRNEntity* entity, TBRNNamedObject* shown, QList<TBRNEntity*>& changed, int addKind,
                       int page)>
        EditEntity;
    // The relationship editor at a page (an invalid page is ignored); true on OK.
    std::function<bool(TBRNRelationship* relationship, int page, bool hideLinkedAttributes)> EditRelationship;
    std::function<bool(TBRNNamedObject* subCategory)> EditSubCategory;
    std::function<bool(TBRNNamedObject* stamp)> EditStamp;
    // Records the diagram's state in an undo action "edit diagram" of its own.
    std::function<bool(TBRNDiagram* diagram, int page)> EditDiagramProperties;
    // The same dialog for a diagram being created: no undo of its own, the
    // objects start from the active diagram.
    std::function<bool(TBRNDiagram* diagram, int page)> ShowDiagramProperties;
    // The list editor of a kind (domains, views, sequences, procedures, user
    // defined properties, labels) with the object of ID preselected, or a new
    // one at once with AddNew.
    std::function<bool(int kind, const QString& objectID, bool addNew)> ShowObjectListEditor;
    std::function<bool(TBRNNamedObject* textArea)> ShowTextAreaDialog;
    std::function<bool(TBRNNamedObject* groupBox)> ShowGroupBoxDialog;
    // "Select labels" on a label list: the names checked on entry, the
    // checked names on OK (true); Info stands above the list when not empty.
    std::function<bool(TBRNNamedObjectsList& labels, QStringList& names, const QString& info)> ShowSelectLabels;
    // The in-place editor over a control's text: the link text and the
    // initial text ("###": the property's current value). The editor stays
    // open after the call; each value it writes goes through Write, which
    // runs the change inside one undo action of the caller.
    using TInplaceWrite = std::function<void(TBRNNamedObject* object, const std::function<void()>& change)>;
    std::function<void(TDGObject* control, const QString& linkText, const QString& initialText,
                       const TInplaceWrite& write)>
        ShowInplaceEdit;
    // "Generate database" on the active project's model: true when it was
    // confirmed and the generation options and Selected flags are stored.
    std::function<bool(TBRNDataDictionary* dictionary)> ShowGenerateDialog;

    // "Update key indexes": which key indexes (primary, foreign, alternate)
    // and the update mode (0 keep names and options, 1 rebuild, 2 delete); true on OK.
    std::function<bool(TBRNProject* project, bool& primary, bool& foreign, bool& alternate, int& mode)>
        ShowUpdateKeyIndexes;
    // The check-list dialog: on OK `checked` receives the ticked items in list
    // order; Cancel returns false and leaves it as it was.
    std::function<bool(const QString& caption, const QString& info, const QStringList& items, QStringList& checked)>
        SelectFromCheckList;
    // The entity control's dialogs of the object popup: copying attributes
    // into the entity, the attribute colours and the hidden attributes.
    std::function<bool(TBRNEntity* entity)> ShowCopyAttributesDialog;
    std::function<bool(TDGObject* entityControl)> ShowAttributeColorsDialog;
    std::function<bool(TDGObject* entityControl)> ShowHideAttributesDialog;
    // "Manage occurrences in diagrams": the names of the diagrams that shall
    // show the object (in: those that show it now); true on OK.
    std::function<bool(TBRNNamedObject* object, QStringList& diagramNames)> ManageDiagramOccurrences;
    // "New relationship": the parent and child entity; true on OK.
    std::function<bool(TBRNEntity*& parent, TBRNEntity*& child)> ShowNewRelationship;
    // The dialogs that a menu command only opens on the active project; each
    // records its own undo and answers true on OK.
    // "&Versions...": true when the changes were saved; switchID then names
    // the archived version to open ("" for none).
    std::function<bool(TBRNProject* project, QString& switchID)> ShowVersionsDialog;
    // "&Compare..." of the versions dialog: two archived models compared.
    std::function<bool(TBRNProject* project)> CompareArchivedVersions;
    std::function<bool(TBRNProject* project)> ShowArchiveVersionDialog;     // "&Archive current version..."
    std::function<bool(TBRNProject* project)> ShowReportDialog;             // "Repor&ts..."
    std::function<bool(TBRNProject* project)> ExportToCSV;                  // "Export data dictionary to CSV..."
    std::function<bool(TBRNProject* project, bool replaceMode)> ShowSearchAndReplace;
    std::function<bool(TBRNProject* project)> ShowSearchReplaceDataTypes;
    std::function<bool(TBRNProject* project)> ShowDisplayPreferences;
    std::function<bool(TBRNDiagram* diagram)> ShowHiddenRelationships;      // "Show/hide relationships..."
    std::function<bool(TBRNProject* project)> ShowGloballyHiddenAttributes;
    // "Attributes packages...": the packages of the project's target (of the
    // first target without a project); the model follows renames and deletions.
    std::function<bool(TBRNProject* project)> ShowAttributePackages;
    // The package editor on a package, or on the package of an item with the
    // item shown; true when saved.
    std::function<bool(TBRNPackage* package, TBRNPackageItem* item)> EditPackage;
    std::function<bool(TBRNProject* project)> ShowSchemasDialog;            // "Manage schemas/owners..."
    std::function<bool(TBRNProject* project)> ShowSortAttributes;
    std::function<bool(TBRNProject* project)> ShowToDoList;
    std::function<bool(TBRNProject* project, const QString& templateKey)> ShowApplyNameTemplates;
    std::function<bool(TBRNProject* project)> ShowChangeCaseOfNames;        // "Change case of names..."
    // The smart relationship finder's window over a data dictionary.
    std::function<std::unique_ptr<TSmartRelationshipFinder>(TBRNDataDictionary* dictionary)>
        CreateSmartRelationshipFinder;
    std::function<bool(TBRNProject* project)> ShowProjectOptions;
    std::function<bool()> ShowOptionsDialog;                                // "Options..."
    std::function<bool(TBRNProject* project)> ShowConversionRules;          // "Edit data type conversion rules..."
    // "Manage data types" of a target by its DBMS id; true when saved.
    std::function<bool(const QString& dbmsId)> ManageDataTypes;
    std::function<bool(TBRNProject* project)> ShowQueryBuilder;
    // The import dialog for a DBMS id and kind (0 database, 1 SQL file): the
    // connection parameters, the import options and the script file; true on OK.
    std::function<bool(const QString& dbmsId, int importKind, TBRNSettingsList& parameters, TBRNSettingsList& options,
                       QString& sqlFileName)>
        ShowImportDatabaseDialog;
    // "Select objects to add to your project": deletes what the user left out
    // of the imported dictionary; true on OK.
    std::function<bool(TBRNDataDictionary* dictionary)> ShowSelectObjectsToAddToProject;
};

// The program's one table.
TAppDialogs& AppDialogs();

// The commands that do nothing but open one dialog of the table, with the
// entry they need (the command state disables them while it is empty).
struct TDialogCommand {
    const char* ActionName;
    bool (*Built)(const TAppDialogs& dialogs);
};
const std::vector<TDialogCommand>& DialogCommands();
// The action names of DialogCommands whose dialog is missing.
QStringList UnbuiltDialogCommands(const TAppDialogs& dialogs);

// "The <what> is not available in this version." (said where a double
// click or a link would open a missing dialog).
QString DialogNotBuiltMessage(const QString& what);
