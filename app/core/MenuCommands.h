// The menu commands of the main window that need no widget: selecting and
// highlighting on the active diagram (related objects, filters, labels), the
// pick lists that edit or delete an object, new diagrams from the menus,
// moving a diagram's objects to its origin, labelling the selection, the key
// indexes and the filter histories kept with the project. The window lends
// the pick list and the filter dialog through hooks; the dialogs of other
// libraries come from the opener table (AppDialogs).
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class TBRNDiagram;
class TBRNNamedObject;
class TBRNProject;
class TBRNRelationship;
class TBRNSettingsList;
class TObjectCommands;
class TObjectCommandsHost;

// The settings group of the project that keeps the filter histories, and its keys.
inline constexpr const char* SelectIncludeFilterKey = "SELECTCOLLECTEDINCLUDEFILTER";
inline constexpr const char* SelectExcludeFilterKey = "SELECTCOLLECTEDEXCLUDEFILTER";
inline constexpr const char* HighlightIncludeFilterKey = "HIGHLIGHTINCLUDEFILTER";
inline constexpr const char* HighlightExcludeFilterKey = "HIGHLIGHTEXCLUDEFILTER";

class TMenuCommands {
public:
    TMenuCommands(TObjectCommandsHost& host, TObjectCommands& commands) : m_host(host), m_commands(commands) {}

    // The pick list: the chosen item, "" when cancelled.
    std::function<QString(const QStringList& items, const QString& caption, const QString& helpTopic,
                          const QString& preselected)>
        PickFromList;
    // The "Define filter" dialog over the two histories (newest first); true
    // on OK, the chosen filters then first in their lists.
    std::function<bool(QStringList& includeHistory, QStringList& excludeHistory)> DefineFilter;
    // The object is selected in the object browser.
    std::function<void(TBRNNamedObject* object)> SelectInBrowser;

    // --- Select and highlight on the active diagram ---------------------------------
    // Criteria 10 (highlighted), 3 (transitive), 0 (parents), 1 (children),
    // 2 (parents and children); the selection is cleared first. An empty
    // selection raises the diagram's message.
    void SelectRelated(int criterion);
    // Criteria 3, 0, 1, 2 and 5 (the selected objects): highlighted, and the
    // highlighted objects become the selection.
    void HighlightRelated(int criterion);
    void SelectAll();
    // The filter dialog over the select histories, the keep-or-clear
    // question when something is selected, then the objects whose names pass.
    void SelectUsingFilter();
    // The same over the highlight histories, without the question.
    void HighlightUsingFilter();
    // The label selection dialog, the question, then the labelled objects.
    void SelectByLabels();
    // "One or more objects are selected ...": true when the user clears it
    // (asked only when something is selected; nothing selected: false).
    bool AskClearSelection(TBRNDiagram& diagram);
    // The objects of the diagram (connections left out) whose names pass the
    // include filter (empty: everything) and not the exclude filter.
    static QList<TBRNNamedObject*> ObjectsPassingFilter(TBRNDiagram& diagram, const QString& include,
                                                        const QString& exclude);
    // The objects of the diagram carrying one of the labels (joined with ",").
    static QList<TBRNNamedObject*> ObjectsWithLabels(TBRNDiagram& diagram, const QString& labels);

    // --- Filter histories ---------------------------------------------------------------
    static QStringList ReadFilterHistory(const TBRNSettingsList& settings, const QString& key);
    static void WriteFilterHistory(TBRNSettingsList& settings, const QString& key, const QStringList& history);

    // --- Pick lists ------------------------------------------------------------------
    // The names of all objects of a kind (1 entities, 4 relationships, 13
    // diagrams in list order).
    QStringList ObjectNames(int kind) const;
    TBRNNamedObject* FindObjectByName(int kind, const QString& name) const;
    TBRNDiagram* FindDiagramByName(const QString& name) const;
    // The chosen object's ID, "" when cancelled.
    QString PickObjectID(int kind, const QString& caption, const QString& preselected,
                         const QString& helpTopic = QString());
    // "Available " + plural name, then the editor of the chosen one (kind 1:
    // also selected in the object browser and on the active diagram).
    TBRNNamedObject* PickAndEditObject(int kind);
    // "Select " + singular name + " to delete", then the deletion with its
    // question; recorded as Caption, committed only when deleted.
    bool PickAndDeleteObject(int kind, const QString& preselected, const QString& helpTopic,
                             const QString& caption);

    // --- Diagrams -------------------------------------------------------------------
    // The selected entities and subcategories of the active diagram on a new
    // diagram moved to 10, 10: one action "add diagram from selection".
    TBRNDiagram* NewDiagramFromSelection();
    // "Select a diagram": the chosen one becomes active; false when cancelled.
    bool SelectDiagramFromList();
    // Selection cleared; every control and connector point moved so that the
    // used area begins at 10, 10.
    static void MoveObjectsToOrigin(TBRNDiagram& diagram);

    // --- Model ----------------------------------------------------------------------
    // "New relationship...": the dialog's parent and child entities are
    // connected on the active diagram as one action "add relationship"; the
    // relationship's editor cancelled takes it and its action away again.
    TBRNRelationship* AddRelationshipByDialog();
    // Adds (or removes) the labels the label dialog gives to the selected
    // objects of the active diagram.
    void AddOrDeleteLabelsOfSelection(bool add);
    // "Update indexes on keys...": its dialog, the question, the indexes of
    // every entity, the notice; one action "update indexes on keys".
    void UpdateKeyIndexes();
    // "Smart relationship finder...": the proposals are collected; none is
    // said so; the window closed with OK adds the ticked ones (Cancel adds
    // nothing), the undo history is emptied before and after, and objects on
    // no diagram go on the main diagram.
    void SmartRelationshipFinder();
    // Adds each object's non-empty schema name once.
    static void CollectSchemaNames(const QList<TBRNNamedObject*>& objects, QStringList& names);

private:
    TBRNProject& project() const;
    TBRNDiagram& activeDiagram() const;
    void byFilter(bool select);

    TObjectCommandsHost& m_host;
    TObjectCommands& m_commands;
};
