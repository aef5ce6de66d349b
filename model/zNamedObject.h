// The root of every model object and the list through which model objects are
// held, found, named, sorted, deleted and stored.
//
// Ownership: a list made with ownsObjects (the default) owns its objects: Delete,
// FreeAll, Clear and its destructor free them. A list made without it only
// refers to objects owned elsewhere (selections, search results).
#pragma once

#include "foundation/Event.h"
#include "foundation/zSettingsList.h"
#include "model/ObjectKinds.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <type_traits>

class TBRNNamedObject;
class TBRNNamedObjectsList;
class XMLTagList;

// Base of everything that can own a model object (lists, the data dictionary,
// other model objects, projects).
class TBRNPersistent {
public:
    virtual ~TBRNPersistent() = default;
    virtual QString ClassName() const { return QStringLiteral("TBRNPersistent"); }
};

// A model class as a value: makes objects of the class (its virtual
// constructor) and tests whether an object is of the class or a descendant.
class TBRNObjectClass {
public:
    QString Name;
    TBRNNamedObject* (*Make)(TBRNPersistent* owner) = nullptr;  // nullptr for an abstract class
    bool (*Test)(const TBRNPersistent* object) = nullptr;

    TBRNNamedObject* Create(TBRNPersistent* owner) const;
    bool IsInstance(const TBRNPersistent* object) const { return object && Test && Test(object); }
};

// The class value of a model class: ClassOf<TBRNEntity>().
template <class T>
TBRNNamedObjectClass ClassOf()
{
    static const TBRNObjectClass cls{
        T::StaticClassName(),
        [](TBRNPersistent* owner) -> TBRNNamedObject* {
            if constexpr (std::is_abstract_v<T>)
                return nullptr;
            else
                return new T(owner);
        },
        [](const TBRNPersistent* object) { return dynamic_cast<const T*>(object) != nullptr; }};
    return &cls;
}

// Every model class states its name and class value with this macro at the top
// of its class body (it leaves the access public):
//   class TBRNEntity : public TBRNDatabaseObject { TBRN_MODEL_CLASS(TBRNEntity) ... };
#define TBRN_MODEL_CLASS(ClassName_)                                                     \
public:                                                                                  \
    static QString StaticClassName() { return QStringLiteral(#ClassName_); }             \
    QString ClassName() const override { return StaticClassName(); }                    \
    TBRNNamedObjectClass ClassType() const override { return ClassOf<ClassName_>(); }

// Makes an object of the class through its virtual constructor; nullptr for
// no class or an abstract one.
TBRNNamedObject* CreateObjectOfClass(TBRNNamedObjectClass cls, TBRNPersistent* owner);

// Message levels of model checks and conversions.
enum TBRNMessageLevel : int {
    mlFound = 0,
    mlHint = 1,
    mlWarning = 2,
    mlError = 3,
    mlInfo = 4,
    mlSuggestion = 5,
};

// The message callback of model checks, validations and conversions.
using TBRNModelMessageEvent = std::function<void(TBRNPersistent* sender, int level,
                                                 TBRNNamedObject* object, const QString& message)>;

class TBRNNamedObject : public TBRNPersistent {
public:
    static QString StaticClassName() { return QStringLiteral("TBRNNamedObject"); }
    QString ClassName() const override { return StaticClassName(); }
    virtual TBRNNamedObjectClass ClassType() const { return ClassOf<TBRNNamedObject>(); }

    using TNotifyEvent = std::function<void(TBRNNamedObject* sender)>;

    explicit TBRNNamedObject(TBRNPersistent* owner);
    ~TBRNNamedObject() override;
    TBRNNamedObject(const TBRNNamedObject&) = delete;
    TBRNNamedObject& operator=(const TBRNNamedObject&) = delete;

    // When on, the name is the expansion of NameTemplate. Not stored.
    bool UseNameTemplate = false;
    // (The small fields stand together: a model holds millions of objects.)
    // -1: unset.
    int PosNR = -1;
    // Not owned.
    TBRNPersistent* Owner = nullptr;
    QString Name;
    QString NameTemplate;
    QString Description;
    QString ID;
    // Extended properties; every name begins with "ep_".
    TBRNSettingsList ExtraProperties;
    // Values of user-defined properties; every name is "udp_" + the definition's ID.
    TBRNSettingsList UserDefinedProperties;
    // Label names: not sorted, duplicates allowed, look-ups ignore case.
    QStringList Labels;
    // Object kind 0..21; each model class sets its own.
    quint8 Kind = okNone;
    // Deleting the object also deletes the objects whose AOID is its ID.
    bool OwnsAttachedObjects = false;
    // Set when the deletion of the object has begun.
    bool Deleting = false;
    bool Marked = false;
    bool Selected = false;
    // Deleted as soon as no connection has the object as its parent (child) end.
    bool RequiresConnectionAsParent = false;
    bool RequiresConnectionAsChild = false;
    // The ID the object had when it was last read.
    QString LoadedID;
    QString ToDo;
    // The ID of the object this one is attached to; "" when not attached.
    QString AOID;

    // Kept behind a pointer: most objects of a model (the constraints and
    // data types of columns) never get a handler.
    TBRNCompactCallback<TNotifyEvent> OnNameChange;
    TBRNCompactCallback<TNotifyEvent> OnChange;

    // --- Virtual operations -------------------------------------------------
    // Copies the shared fields of another named object (not the owner, the
    // template flag, OwnsAttachedObjects or the events); no event fires. Any
    // other source raises.
    virtual void Assign(const TBRNPersistent* source);
    // The name produced by the template; the root answers NameTemplate.
    virtual QString GetTemplatedName() const;
    // Trims and stores the name when the given text differs from Name, then
    // fires the name-change and change events.
    virtual void SetName(const QString& name);
    virtual QString GetName() const;
    // Stores the ID when it differs; no event, no trimming.
    virtual void SetID(const QString& id);
    // With a callback: calls it with (this, level, this, message). Without one:
    // an error (level 3) raises EBRNException(message); other levels are dropped.
    virtual void ReportMessage(int level, const QString& message,
                               const TBRNModelMessageEvent& callback = {});
    // Property access by name ("ObjectName", "Description", "NameTemplate",
    // "PosNR", "ID", "ToDo", "Labels", "Marked", "Selected", "ep_*", "udp_*").
    virtual QString GetPropertyValue(const QString& propertyName) const;
    virtual void SetPropertyValue(const QString& propertyName, const QString& value);
    // 0 editable, 1 read-only, 2 not available for the target DBMS.
    virtual int GetPropertyAccess(const QString& propertyName) const;
    virtual int GetPosNR() const;
    virtual QString GetDescription() const;
    virtual void SetDescription(const QString& text);
    // Passed up the chain of named owners; 0 at the top.
    virtual int QueryOwner(int query);
    // Raises to refuse a value before it is set from an editor; the root accepts all.
    virtual void ValidatePropertyValue(const QString& propertyName, const QString& value);
    virtual QString GetDisplayName() const;
    // Texts that show the object in a list; the root adds nothing.
    virtual void GetColumnTexts(QStringList& strings) const;
    // The model check of the object; the root answers true.
    virtual bool Check(int option, const TBRNModelMessageEvent& callback = {});
    virtual void DoChange();
    virtual void DoNameChange();
    // ReadProperties, then DoChange.
    virtual void LoadFromText(const QString& text);
    // Whether the object may be deleted now; the root answers true.
    virtual bool CanDelete();

    // A connection (relationship, subcategory connection) answers true and gives
    // the IDs of its two ends; other objects answer false.
    virtual bool GetConnectionEnds(QString& parentID, QString& childID) const;

    // --- Persistence ----------------------------------------------------------
    // The element of the object: `tag`, or the element tag of its kind when empty.
    virtual QString WriteElement(const QString& tag = QString()) const;
    // Appends WriteElement() to `out`; a class that can write its element
    // straight into `out` does so without building it apart first.
    virtual void AppendElement(QString& out) const;
    // The value elements: NAME, [NAMETEMPLATE], ID, [TODO], [AOID], [POSNR],
    // [DESCRIPTION], [EXTRAPROPS], [USERDEFPROPS], [OBJLABELS]; subclasses
    // append theirs after calling this one.
    virtual QString WriteProperties() const;
    // WriteProperties of this class, appended to out.
    void AppendNamedProperties(QString& out) const;
    // Reads the values from an element's inner text (each tag from the start of
    // the text); subclasses call this one first. Raises EConvertError for a
    // POSNR that is not an integer.
    virtual bool ReadProperties(const QString& text);
    // ReadProperties of this class, its fields looked up in the tags of an
    // element's text noted once for the readers of all its parts; read from
    // the list's text[from, limit).
    void ReadNamedFields(const XMLTagList& tags, qsizetype from, qsizetype limit);

    // --- Plain operations -----------------------------------------------------
    void SetNameTemplate(const QString& text);
    // The first owner up the chain that is not a named object.
    TBRNPersistent* GetRootOwner() const;
    bool AddLabel(const QString& label);
    bool RemoveLabel(const QString& label);
    // True when one of the ","-separated pieces (untrimmed) is one of the labels.
    bool HasAnyLabel(const QString& labels) const;
    bool IsClass(TBRNNamedObjectClass cls) const { return cls && cls->IsInstance(this); }
};

// Sort comparison of names (GetName) ignoring the case of a-z: <0, 0, >0.
int CompareNamedObjectsByName(const TBRNNamedObject* a, const TBRNNamedObject* b);
// True when a character of `chars` occurs in `text`.
bool ContainsAnyCharOf(const QString& text, const QString& chars);

class TBRNNamedObjectsList : public TBRNPersistent {
public:
    QString ClassName() const override { return QStringLiteral("TBRNNamedObjectsList"); }

    using TObjectEvent = std::function<void(TBRNNamedObject* object)>;
    using TDeleteEvent = std::function<void(TBRNNamedObjectsList* sender, TBRNNamedObject* object)>;
    using TProgressEvent = TEvent<TBRNPersistent* /*sender*/, qint64 /*step*/>;

    explicit TBRNNamedObjectsList(bool ownsObjects = true);
    // An owning list frees the objects it still holds (no events).
    ~TBRNNamedObjectsList() override;
    TBRNNamedObjectsList(const TBRNNamedObjectsList&) = delete;
    TBRNNamedObjectsList& operator=(const TBRNNamedObjectsList&) = delete;

    // Fired by DoRemoved after an object was deleted from the list.
    TObjectEvent OnRemoved;
    // Fired when Delete begins.
    TDeleteEvent OnBeforeDelete;
    // Fired after the object has left the list.
    TDeleteEvent OnAfterDelete;
    // The kind the list holds (0: none); chooses tags and the class of objects read.
    quint8 Kind = okNone;
    // Fired while objects are read.
    TProgressEvent OnProgress;

    bool OwnsObjects() const { return m_ownsObjects; }

    // --- Plain list access ------------------------------------------------------
    int Count() const { return static_cast<int>(m_items.size()); }
    bool IsEmpty() const { return m_items.isEmpty(); }
    TBRNNamedObject* GetObject(int index) const { return m_items.at(index); }
    TBRNNamedObject* operator[](int index) const { return m_items.at(index); }
    int IndexOf(const TBRNNamedObject* object) const;
    bool Contains(const TBRNNamedObject* object) const { return IndexOf(object) >= 0; }
    // Appends an object; an owning list takes it over.
    void Add(TBRNNamedObject* object);
    void Insert(int index, TBRNNamedObject* object);
    // Takes the object out of the list without freeing it (the caller takes it
    // over); no event. Answers whether it was in the list.
    bool Extract(TBRNNamedObject* object);
    void Exchange(int i, int j)
    {
        m_items.swapItemsAt(i, j);
        ++m_changeStamp;
        ++m_orderStamp;
    }
    void Move(int from, int to)
    {
        m_items.move(from, to);
        ++m_changeStamp;
        ++m_orderStamp;
    }
    // Empties the list; an owning list frees the objects (FreeAll).
    void Clear();
    const QList<TBRNNamedObject*>& Items() const { return m_items; }
    QList<TBRNNamedObject*>::const_iterator begin() const { return m_items.cbegin(); }
    QList<TBRNNamedObject*>::const_iterator end() const { return m_items.cend(); }

    // --- Virtual operations -----------------------------------------------------
    virtual void DoRemoved(TBRNNamedObject* object);
    // Every element of the kind's element tag becomes a new object (appended).
    virtual void LoadFromText(const QString& text);
    // The kind's list block around every object's element; "" for kind 0.
    virtual QString SaveToText() const;
    // Appends this class's SaveToText() to `out` (an owner writing its lists
    // into its own text copies nothing).
    void AppendListText(QString& out) const;
    // Writes every object of the kind to a file of its own in `folder`.
    virtual void SaveToFolder(int kind, const QString& folder, QStringList* fileList = nullptr);
    // Makes an object of the class with `owner` (this list when nullptr); with
    // assignIDAndName it gets a new ID and the name display name of its kind
    // plus a number. Appended and answered; nullptr when no object was made.
    virtual TBRNNamedObject* AddNew(TBRNNamedObjectClass cls, bool assignIDAndName = true,
                                    TBRNPersistent* owner = nullptr);
    // Deletes the object with everything that depends on it (connections,
    // attached objects, objects left without a required connection).
    virtual void Delete(TBRNNamedObject* object);
    // Deletes the last object until the list is empty: the same deletions and
    // events as calling Delete on the last one in a loop, with the searches
    // for connections and attached objects answered from an index built once
    // (each Delete alone scans the whole list).
    void DeleteAll();
    // While DeleteAll runs: the connections still in the list that have the
    // object `id` as an end, in list order, and true. False at any other time
    // (the caller looks through the list itself).
    bool ConnectionsOfDuringDeleteAll(const QString& id, QList<TBRNNamedObject*>& connections) const;
    virtual bool IsNameUnique(const QString& name, const TBRNNamedObject* except = nullptr) const;
    // The first object whose ID equals `id` ignoring case.
    virtual TBRNNamedObject* FindByID(const QString& id) const;
    virtual QString SaveClassToText(TBRNNamedObjectClass cls, const QString& tag) const;
    // 0 nothing; 1 upper, 2 lower, 3 first upper, 4 first and after "_" upper.
    virtual void ConvertNameCase(int mode);

    // --- Reading from a folder --------------------------------------------------
    // Reads every "*.xml" file of `folder` holding an element of the kind's tag
    // as a new object. A file that fails is entered in errorList and leaves no
    // object behind; files read are entered in loadedList.
    void LoadFromFolder(int kind, const QString& folder, QStringList* errorList = nullptr,
                        QStringList* loadedList = nullptr);

    // --- Finding ----------------------------------------------------------------
    void DeleteByID(const QString& id);
    // Removes and frees every object from the last to the first; no events.
    void FreeAll();
    bool IDExists(const QString& id) const { return FindByID(id) != nullptr; }
    QString NewID() const;
    // Exact (case-sensitive) comparison.
    bool IsIDUnique(const QString& id, const TBRNNamedObject* except = nullptr) const;
    TBRNNamedObject* FindByOriginalID(const QString& id) const;
    void ClearLoadedIDs();
    TBRNNamedObject* FindByName(const QString& name) const;
    int IndexOfName(const QString& name) const;
    bool NameExists(const QString& name) const { return FindByName(name) != nullptr; }
    QString GetUniqueName(const QString& base, bool forceNumber = false,
                          const TBRNNamedObject* except = nullptr) const;
    QString GetUniqueNameMaxLen(const QString& base, int maxLength, bool forceNumber = false,
                                const TBRNNamedObject* except = nullptr) const;
    TBRNNamedObject* FindFirstOfClass(TBRNNamedObjectClass cls) const;
    TBRNNamedObject* FindNextOfClass(int start, TBRNNamedObjectClass cls) const;
    TBRNNamedObject* FindByClassAndName(TBRNNamedObjectClass cls, const QString& name) const;
    int CountOfClass(TBRNNamedObjectClass cls) const;
    void AddObjectsOfClass(TBRNNamedObjectClass cls, QList<TBRNNamedObject*>& list) const;
    void GetNames(QStringList& strings) const;
    QString GetNamesCommaText() const;
    void AddPropertyValues(QStringList& strings, const QString& propertyName) const;
    // Clears `target`, then appends the objects ordered by the property value
    // ignoring case. Of equal values, ascending order gives the reverse of the
    // list order and descending order the list order.
    void GetSortedByProperty(QList<TBRNNamedObject*>& target, const QString& propertyName,
                             bool ascending = true) const;

    // --- Selection and marks ----------------------------------------------------
    void SelectAll();
    void DeselectAll();
    void GetSelected(QList<TBRNNamedObject*>& list) const;
    int SelectedCount() const;
    void SetAllMarked(bool value);

    // --- Caches over the list -----------------------------------------------------
    // Changes with every change of the list's members or of their order, and
    // when a connection of the list is given other ends (Touch): a cache built
    // over the list is good while the stamp it was built at is the current one.
    quint64 ChangeStamp() const { return m_changeStamp; }
    void Touch() { ++m_changeStamp; }
    // Changes whenever objects change places other than by being appended
    // or taken out (inserted inside the list, moved, exchanged, sorted).
    quint64 OrderStamp() const { return m_orderStamp; }
    // Told by an object of the list when its ID changed (SetID, Assign) and
    // by a connection when it was given other ends; the stamp changes and a
    // list that keeps indexes over its objects files the object again.
    void ObjectIDChanged(TBRNNamedObject* object, const QString& oldID) { DoObjectIDChanged(object, oldID); }
    // Told by an object of the list when its name or name template changed.
    void ObjectNameChanged(TBRNNamedObject* object) { DoObjectNameChanged(object); }
    void ConnectionEndsChanged(TBRNNamedObject* connection)
    {
        ++m_changeStamp;
        DoConnectionEndsChanged(connection);
    }
    // A cache that a model unit keeps over this list (the tables' index of
    // their relationships, zEntity.cpp); nullptr until one is built.
    struct TListCache {
        virtual ~TListCache() = default;
        quint64 Stamp = 0;
    };
    mutable std::unique_ptr<TListCache> RelationshipCache;

    // --- Sorting ----------------------------------------------------------------
    void SortByPosNR();
    void SortByName();
    void SelectionSortByName();
    void SortByID();

protected:
    // The file name (without folder and ".xml") an object gets in SaveToFolder:
    // its ID. The data dictionary names its files by display name.
    virtual QString FolderFileBaseName(const TBRNNamedObject* object) const;
    // Called after an object's file was written by SaveToFolder.
    virtual void DoObjectSavedToFolder(TBRNNamedObject* object);
    // The list's own members changed: an object came in (appended or
    // inserted) or went out. A list keeping indexes over its objects follows
    // here; the plain list does nothing.
    virtual void DoItemAdded(TBRNNamedObject*) {}
    virtual void DoItemRemoved(TBRNNamedObject*) {}
    virtual void DoObjectIDChanged(TBRNNamedObject*, const QString&) {}
    virtual void DoObjectNameChanged(TBRNNamedObject*) {}
    virtual void DoConnectionEndsChanged(TBRNNamedObject*) {}
    // Appends (the only way objects come in besides Insert).
    void AppendItem(TBRNNamedObject* object);

    QList<TBRNNamedObject*> m_items;

private:
    void SortByIDRange(int left, int right);
    TBRNNamedObject* FindConnectionOf(const TBRNNamedObject* object) const;

    // The index of DeleteAll; nullptr outside it, or once the list changed
    // other than by its deletions.
    struct TDeleteAllIndex;
    TDeleteAllIndex* m_deleteAll = nullptr;
    TDeleteAllIndex* ActiveDeleteAllIndex() const;

    bool m_ownsObjects = true;
    quint64 m_changeStamp = 0;
    quint64 m_orderStamp = 0;
};
