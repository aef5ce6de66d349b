// The diagrams of a project: exactly one main diagram and one active diagram,
// the display preferences they share, naming, copying controls between
// diagrams, keeping the other diagrams in step with the main one, and the
// DIAGRAMS element with every control and connector.
#pragma once

#include "diagram/core/zDiagram.h"
#include "foundation/Event.h"

#include <QSet>
#include <QString>

#include <functional>
#include <vector>

class TBRNNamedObject;
class TBRNDataDictionary;
class TBRNLabels;

class TBRNDiagrams {
public:
    TBRNDiagrams();
    ~TBRNDiagrams();
    TBRNDiagrams(const TBRNDiagrams&) = delete;
    TBRNDiagrams& operator=(const TBRNDiagrams&) = delete;

    TBRNDiagram* ActiveDiagram = nullptr;
    TBRNDiagram* PreviousActiveDiagram = nullptr;
    TBRNDisplayPreferences DisplayPreferences;
    TBRNLabels* Labels = nullptr;

    std::function<void(TBRNDiagram*)> OnDiagramAdded;
    std::function<void(TBRNDiagram*, const QString& newName, const QString& oldName)> OnDiagramNameChange;
    std::function<void(TBRNDiagram*)> OnActiveDiagramChange;
    std::function<void(TBRNDiagram*)> OnDiagramDeleted;
    std::function<void(TDGObject*)> OnObjectLoaded;
    std::function<void(TBRNDiagram*, TBRNAttribute*, bool&)> OnIsAttributeHidden;
    // The colour of a label tag drawn on a diagram (the project's label list).
    std::function<TColor(TBRNDiagram*, const QString&)> OnGetLabelColor;
    TEvent<qint64> OnLoadProgress;
    TEvent<qint64> OnSaveProgress;
    std::function<TBRNNamedObject*(const QString& id)> OnFindObject;
    std::function<TBRNNamedObject*(const QString& id)> OnFindObjectByLoadedID;

    int Count() const { return int(m_items.size()); }
    TBRNDiagram* Get(int index) const { return m_items[size_t(index)]; }
    const std::vector<TBRNDiagram*>& Items() const { return m_items; }

    TBRNDiagram* AddDiagram();
    TBRNDiagram* AddMainDiagram();
    // A working diagram sharing labels and preferences, named "tmpdiagram",
    // without an ID or events, appended but not made active.
    TBRNDiagram* AddTemporaryDiagram();
    void GetDiagramNames(QStringList& names) const;
    // Rebuilds the attribute rows of every entity control of the object.
    void RefreshObjectControls(const TBRNNamedObject* object);
    // Releases every diagram, last first; preferences back to their defaults.
    void Clear();
    TBRNDiagram* GetMainDiagram() const;
    // Moves the diagram at index From to index To (the ones between shift by
    // one) and renumbers every diagram's Position; nothing for a bad index.
    void MoveDiagram(int from, int to);
    void SetActiveDiagram(TBRNDiagram* diagram);
    TBRNDiagram* FindByName(const QString& name) const;
    TBRNDiagram* FindByID(const QString& id) const;
    bool IsNameUnique(const QString& name, const TBRNDiagram* diagram) const;
    QString MakeUniqueName(const QString& base, bool withNumber) const;
    void GetAllObjects(std::vector<TDGObject*>& list) const;
    int CountObjects() const;

    TDGObject* AddControlForObject(TBRNNamedObject* object, TBRNDiagram* diagram);
    TDGObject* CopyControlToDiagram(TDGObject* control, TBRNDiagram* diagram);
    void CopyControlsToDiagram(const std::vector<TDGObject*>& list, TBRNDiagram* diagram);
    TDGObject* CopyToMainDiagram(TDGObject* control);
    bool IsObjectOnAnyDiagram(const QString& id) const;
    void GetControlsOfObject(const QString& id, std::vector<TDGObject*>& list) const;
    TBRNNamedObject* FindModelObject(const QString& id) const;
    TBRNNamedObject* FindModelObjectByLoadedID(const QString& id) const;
    void SynchronizeWithMainDiagram(TBRNDataDictionary& dictionary);
    void ApplyDisplayPreferences();

    QString SaveToText() const;
    void LoadFromText(const QString& text);
    void LoadDiagramObjects(const QString& text, TBRNDiagram* diagram, bool select);
    TDGObject* LoadDiagramObject(const QString& element, TBRNDiagram* diagram, bool select);
    // The folder form: "<name>.ddp", "diagrams/<diagram ID>.xml" and one file
    // per drawn object under "diagrams/diagramobjects". Every file written
    // goes into written; a file that cannot be read goes into failed and the
    // load goes on.
    void SaveToFolder(const QString& folder, const QString& name, QStringList* written = nullptr);
    void LoadFromFolder(const QString& folder, const QString& name, QStringList* failed = nullptr,
                        QStringList* loaded = nullptr);

private:
    void released(TBRNDiagram* diagram);
    std::vector<TBRNDiagram*> m_items;
    bool m_clearing = false;
    bool m_loading = false;
};

// Copies, for every model object of objects that target does not show yet,
// source's control of that object onto target.
void CopyObjectsToDiagram(TBRNDiagrams& diagrams, const std::vector<TBRNNamedObject*>& objects,
                          TBRNDiagram* source, TBRNDiagram* target);
// The entities and subcategories selected on source go onto target; then
// every diagram is made consistent with the main diagram.
void CopySelectionToDiagram(TBRNDiagrams& diagrams, TBRNDataDictionary& dictionary, TBRNDiagram* source,
                            TBRNDiagram* target);

// The tags of the control groups of the DIAGRAMS element, in order.
const std::vector<std::pair<QString, QString>>& DiagramControlGroups();
// The folder (under "diagrams/diagramobjects") and file prefix of the drawn
// objects of a type tag, in the order of DiagramControlGroups.
struct TDiagramObjectFolder {
    QString TypeTag;
    QString Folder;
    QString Prefix;
};
const std::vector<TDiagramObjectFolder>& DiagramObjectFolders();
// An ID as part of a file name: every character other than letters, digits,
// "-", "_" and blanks becomes "_", so that no ID leads out of its folder.
QString SafeFileNamePart(const QString& id);
// base + ".xml", or base + "_2.xml", "_3.xml" ... when that name (ignoring
// case) is already in taken; the name returned is added to taken.
QString UniqueFolderFileName(const QString& base, QSet<QString>& taken);
