// The commands of the browser panels: the tree popup (new, properties,
// delete, labels, parts of a table) of the object and label browsers, the
// focus and double-click steps that reach the diagram and the editors, and
// the package popup of the package browser. What opens dialogs or changes
// the model through the main window goes through the handlers below, which
// the main window sets; an unset handler does nothing.
#pragma once

#include "foundation/gfx/GfxTypes.h"

#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QMenu;
class QWidget;
class TBRNDataDictionary;
class TBRNDiagram;
class TBRNDiagrams;
class TBRNEntity;
class TBRNLabelBrowserTree;
class TBRNLabels;
class TBRNNamedObject;
class TBRNPackage;
class TBRNPackageBrowserTree;
class TBRNPackageItem;
class TBRNPackages;
class TBRNPersistent;
class TBRNTreeOfObjects;

// Owned by its owner widget (a QObject child), as are its two popups.
class TBRNBrowserCommands : public QObject {
public:
    explicit TBRNBrowserCommands(QWidget* owner);
    // The packages folder of the store's target; raises for a target id that
    // is not a plain definition name (letters, digits, "_", "-", ".").
    static QString CheckedPackageFolder(const TBRNPackages* store);

    // The active project's parts (nullptr: no project).
    TBRNDataDictionary* DataDictionary = nullptr;
    TBRNDiagrams* Diagrams = nullptr;
    TBRNLabels* Labels = nullptr;
    // The trees rebuilt after label and package commands.
    TBRNLabelBrowserTree* LabelTree = nullptr;
    TBRNPackageBrowserTree* PackageTree = nullptr;
    // The tree last used (remembered on mouse-down, focus change, double click).
    TBRNTreeOfObjects* LastTree = nullptr;

    QMenu* PopupTreeview = nullptr;
    QMenu* PopupPackages = nullptr;
    QAction* Item(const QString& objectName) const;

    // --- Handlers of the main window ---------------------------------------------
    // The editor of a model object or a diagram, on a page.
    std::function<void(TBRNNamedObject* object, int page)> EditObject;
    std::function<void(TBRNDiagram* diagram, int page)> EditDiagram;
    std::function<void(int kind)> ShowObjectListEditor;
    // A new object of a kind (in Entity for attributes, indexes and
    // triggers) at a point of the active diagram.
    std::function<void(int kind, TBRNEntity* entity, TPoint at)> AddObjectOfKind;
    std::function<void()> AddDiagram;
    std::function<void()> AddRelationshipByDialog;
    // Deletes after asking; true when it was deleted.
    std::function<bool(TBRNNamedObject* object)> DeleteObject;
    std::function<bool(TBRNDiagram* diagram)> DeleteDiagram;
    // One undo action around a command: begun with its caption and the
    // object whose change is recorded, ended committed or dropped.
    std::function<void(const QString& caption, TBRNNamedObject* changed)> BeginUndoAction;
    std::function<void(bool commit)> EndUndoAction;
    std::function<void()> ManageLabels;
    // Fills "Related objects" and "In diagrams" for an entity.
    std::function<void(TBRNEntity* entity, QMenu* related, QMenu* inDiagrams)> BuildEntityMenus;
    // The diagram became the active one.
    std::function<void(TBRNDiagram* diagram)> ActiveDiagramChanged;
    // The attribute-package dialog on a package or one of its items; true on OK.
    std::function<bool(TBRNPackage* package, TBRNPackageItem* item)> EditPackage;

    // --- Tree popup and events ------------------------------------------------------
    // Right button down in the object or label browser: prepares PopupTreeview.
    void TreeMouseDown(TBRNTreeOfObjects* tree);
    void TreeFocusChanged(TBRNTreeOfObjects* tree);
    void TreeDblClick(TBRNTreeOfObjects* tree);
    void putvPropertiesClick() { if (LastTree) TreeDblClick(LastTree); }
    void putvNewClick();
    void putvNewAttributeClick();
    void putvNewIndexClick();
    void putvNewTriggerClick();
    void putvDeleteClick();
    void putvAddRemoveObjectsClick();
    void AddLabelClick(const QString& itemCaption) { changeLabel(itemCaption, true); }
    void RemoveLabelClick(const QString& itemCaption) { changeLabel(itemCaption, false); }

    // --- Package popup -------------------------------------------------------------
    void PackageTreeMouseDown();
    void PackageTreeDblClick();
    // One of the six items, by its object name.
    void PopupPackagesClick(const QString& itemName);

private:
    void prepareTreePopup(TBRNTreeOfObjects* tree);
    void enableByHandlers(TBRNTreeOfObjects* tree);
    TBRNDiagram* diagramOf(const TBRNPersistent* object) const;
    TBRNEntity* nodeEntity(bool folderNodesToo) const;
    void selectOnDiagram(TBRNTreeOfObjects* tree);
    void newPartOfEntity(int kind);
    void changeLabel(const QString& itemCaption, bool add);
    void editPackage(TBRNPackage* package, TBRNPackageItem* item, bool removeItemOnCancel,
                     bool removePackageOnCancel);
    void synchronize(const QStringList* newNames, const QStringList* oldNames);
    void rebuildPackages();
};

// Brings the attributes of the model's tables in line with the packages of
// `store` (renamed items from `oldNames` to `newNames`), asking first whether
// attributes of a package or item that no longer exists go.
void SynchronizePackageAttributes(TBRNPackages* store, const QStringList* newNames, const QStringList* oldNames);
