// The editing commands of the main window without its widgets: the drawing
// tools' insert clicks and connections, opening the editor of any object,
// creating, deleting and dropping objects on the active diagram, zoom and the
// wheel, the object status line, links, and the undo recording of moves and
// format changes. The window lends a small host for what needs it
// (questions with buttons of their own, the browsers, the shell, the pointer
// tool); plain questions go through the user services.
#pragma once

#include "foundation/gfx/GfxTypes.h"

#include <QString>
#include <QStringList>

#include <functional>

class TBRNDataDictionary;
class TBRNDiagram;
class TBRNEntity;
class TBRNNamedObject;
class TBRNPackage;
class TBRNProject;
class TBRNRelationship;
class TBRNUndoList;
class TDGConnector;
class TDGControl;
class TDGObject;
class TDGSelection;

// The drawing tools in the order of their buttons.
enum TDrawingTool : int {
    dtPointer = 0,
    dtEntity = 1,
    dtIdentifying = 2,
    dtNonIdentifying = 3,
    dtManyToMany = 4,
    dtSubCategory = 5,
    dtTextArea = 6,
    dtGroupBox = 7,
    dtHand = 8,
};
inline constexpr int DrawingToolCount = 9;

class TObjectCommandsHost {
public:
    virtual ~TObjectCommandsHost() = default;
    virtual TBRNProject* ActiveProject() const = 0;
    virtual TBRNUndoList* UndoList() const = 0;
    // A question with buttons of its own ("mbYes,mbNo,mbCancel", "+&Inherit,C&opy,&Cancel");
    // the modal result of the button pressed (6 Yes, 7 No, 2 Cancel).
    virtual int AskButtons(const QString& kinds, const QString& captions, const QString& text) = 0;
    // The browser trees: a bulk update around an editor, refreshed after it.
    virtual void BeginBrowserUpdate() = 0;
    virtual void EndBrowserUpdate() = 0;
    virtual void RefreshBrowsers() = 0;
    // The project's active diagram was changed by a command.
    virtual void ActiveDiagramChanged() = 0;
    // Opens an outside link with the desktop; only safe targets are opened.
    virtual bool OpenExternalLink(const QString& link) = 0;
    // The pointer tool is selected (after an insert click or a connection).
    virtual void SelectPointerTool() = 0;
};

class TObjectCommands {
public:
    explicit TObjectCommands(TObjectCommandsHost& host) : m_host(host) {}

    // The tool that is down.
    TDrawingTool Tool = dtPointer;
    // The last mouse press on the active diagram, in surface pixels.
    TPoint LastPress;

    // --- Editors --------------------------------------------------------------
    // Opens the editor of any object; true when the user confirmed. A missing
    // editor is said so (false).
    bool EditObject(TBRNNamedObject* object, int page, int addKind = 0);
    // The object of a drawn object (page 1 for an entity control, else 0).
    bool EditDrawnObject(TDGObject* object);

    // --- Creating ---------------------------------------------------------------
    // A new object of a kind at the last press, edited; nullptr when none was
    // made or its editor was cancelled.
    TBRNNamedObject* AddObjectOfKind(int kind, TBRNNamedObject* parent = nullptr);
    // Kind 4: a relationship of the type from the source's object to the
    // target's; kind 11 a subcategory connection; else nothing.
    TBRNNamedObject* CreateConnectionObject(int kind, int relationshipType, TDGControl* source, TDGControl* target);
    TBRNRelationship* CreateRelationship(int type, TDGControl* source, TDGControl* target);
    // The diagram's insert click with the tool that is down.
    void InsertClick();
    // The diagram's connect event with the tool that is down: one undo action
    // "add relationship".
    void Connect(TDGControl* source, TDGControl* target);

    // --- Deleting ---------------------------------------------------------------
    bool ConfirmDelete(const QString& description);
    // 6 Yes (from the diagram only), 7 No (from the project), 2 Cancel.
    int AskDeleteFromModelOrDiagram(const QString& description, const QString& diagramName);
    bool DeleteObject(TBRNNamedObject* object, bool ask);
    bool DeleteDiagram(TBRNDiagram* diagram, bool ask);
    // The given drawn object or the active diagram's selection.
    bool DeleteSelection(TDGObject* control);
    // DeleteSelection inside the undo action "delete object(s)".
    bool DeleteSelectionCommand(TDGObject* control);
    void AskDeleteOrphanRelationships();
    // "entity \"ORDERS\"".
    static QString DeletionDescription(const TBRNNamedObject* object);

    // --- Links and drops ----------------------------------------------------------
    void OpenObjectLink(const QString& link);
    // Whether an object of the browsers may be dropped on the active diagram
    // (an entity, a view or an attribute package, by ID).
    bool CanDrop(const QString& objectID) const;
    // A drop at a surface point of the active diagram.
    void Drop(const QString& objectID, int x, int y);

    // --- Zoom, wheel and status line ------------------------------------------------
    static int ZoomInValue(int zoom) { return zoom / 10 * 10 + 10; }
    static int ZoomOutValue(int zoom) { return zoom / 10 * 10 - 10; }
    // The zoom that fits the extent into the client; the current zoom for an
    // extent without area.
    static int FitZoom(int clientWidth, int clientHeight, int left, int top, int right, int bottom, int current);
    // The scroll step of a wheel turn: 12 x the scroll lines, with the sign of the delta.
    static int WheelStep(int delta, int scrollLines);
    void ZoomIn();
    void ZoomOut();
    void ZoomTo100();
    void FitToView();
    // The HTML of the object status line for a hot object ("" for nothing).
    static QString StatusText(const TDGObject* object);

    // --- Undo recording -------------------------------------------------------------
    // "Undo" or "Undo " + the newest action's caption.
    static QString UndoCaption(const TBRNUndoList& list);
    void SelectionMoved(TDGSelection* selection);
    void ConnectorMoved(TDGConnector* connector);
    void ConnectorMoveEnded(TDGConnector* connector);
    void BeforeStyleChange(TDGObject* object, int entryType);
    void RecordEntityChange(TBRNNamedObject* object);
    // A value typed on the diagram (the in-place editor): Change runs inside
    // one undo action "edit entity <name>" that records the object's table,
    // then the table's controls are refreshed.
    void WriteInPlace(TBRNNamedObject* object, const std::function<void()>& change);

private:
    TBRNProject& project() const;
    TBRNDataDictionary& dictionary() const;
    TBRNDiagram& activeDiagram() const;
    TPoint unzoomed(TPoint p) const;
    // -1: the editor is missing; else whether the user confirmed.
    int openEditor(TBRNNamedObject* object, int page, int addKind);
    void afterEntityEdit(const QList<TBRNEntity*>& changed);
    void finishRelationship(TBRNRelationship* relationship);
    void refreshConnector(const TBRNNamedObject* connection);
    // Records every drawn object, connection and touched table of a model
    // object that its deletion takes along.
    void recordDeletion(TBRNNamedObject* object);
    void deleteModelObjects(const QList<TBRNNamedObject*>& objects);
    void connectManyToMany(TDGControl* source, TDGControl* target);
    void connectSubCategory(TDGControl* source, TDGControl* target);
    void dropPackage(TBRNPackage* package, int x, int y, TDGObject* on);
    TBRNPackage* findPackage(const QString& id) const;

    TObjectCommandsHost& m_host;
    // Entities made by the entity tool that were not edited yet.
    QStringList m_newEntities;
};

// An undo action that is ended with its caption when the scope is left,
// committed also when a step raised (what was done before stays undoable).
class TUndoActionScope {
public:
    TUndoActionScope(TBRNUndoList* list, const QString& caption);
    ~TUndoActionScope();
    TUndoActionScope(const TUndoActionScope&) = delete;
    TUndoActionScope& operator=(const TUndoActionScope&) = delete;
    // Dropped instead of committed when nothing was done.
    void Drop() { m_commit = false; }
    void SetCaption(const QString& caption) { m_caption = caption; }

private:
    TBRNUndoList* m_list;
    QString m_caption;
    bool m_commit = true;
};
