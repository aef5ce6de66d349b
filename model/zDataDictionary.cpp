/*
 * Keeps a model's objects in one list and answers look-ups by ID, by name and by connection end
 * through an index, which is built at the first look-up and then kept current by the hooks for
 * added, removed and changed objects. Changes in the objects are relayed to the dictionary's
 * listeners. Loading a model text sets the target first, reads the objects kind by kind, and then
 * repairs attribute IDs before it settles the relationships, which depend on them. Pasting and
 * copying with new IDs also translate the ends of connections, so that copies refer to copies.
 */
#include "model/zDataDictionary.h"

#include "foundation/BRNException.h"
#include "foundation/FileUtils.h"
#include "foundation/StringUtils.h"
#include "foundation/TaggedText.h"
#include "foundation/TextWriteAhead.h"
#include "model/BRNDatabaseSettings.h"
#include "model/DefinitionFiles.h"
#include "model/ModelPersistence.h"
#include "model/SLDatatypes.h"
#include "model/zConnection.h"
#include "model/zEntity.h"
#include "model/zPackages.h"
#include "model/ViewCodeFormat.h"
#include "model/zRelationship.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <optional>
#include <unordered_map>
#include <vector>

namespace {

// Puts exactly one slash between the parts: "a/b" and "c" give "a/b/c", and so do "a/b/" and "c".
// An empty folder gives the bare name, which stays relative instead of turning into a path from
// the root.
QString datadict_JoinFolder(const QString& folder, const QString& name)
{
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

// Tests the kind and the class together, because callers go on to static_cast the object to
// TBRNObjectWithConnections. An object with the kind of a table but another class would make that
// cast invalid. A null object gives false.
bool datadict_IsEntity(const TBRNNamedObject* object)
{
    return object && object->Kind == okEntity && dynamic_cast<const TBRNObjectWithConnections*>(object);
}

bool datadict_IsConnectionKind(int kind)
{
    return kind == okRelationship || kind == okSubCategoryConnection;
}

// Turns a flag on for the lifetime of the guard, off again whatever happens.
class datadict_FlagGuard {
public:
    explicit datadict_FlagGuard(bool& flag) : m_flag(flag) { m_flag = true; }
    // Sets the flag to false, not back to its former value, so two guards on the same flag must
    // not overlap: the inner one would turn it off while the outer one still runs.
    ~datadict_FlagGuard() { m_flag = false; }
    // A copy would turn the flag off when it is destroyed, while the first guard is still alive.
    datadict_FlagGuard(const datadict_FlagGuard&) = delete;
    datadict_FlagGuard& operator=(const datadict_FlagGuard&) = delete;

private:
    bool& m_flag;
};

} // namespace

// ---------------------------------------------------------------------------
// The index of the objects by ID and of the connections by their ends

namespace {

// Folds the 26 plain letters only: 'a' (97) becomes 'A' (65), while a letter such as 'é' stays as
// it is. The hash and the comparison of the index must agree on this, or equal IDs would land in
// different buckets.
char16_t datadict_FoldAscii(char16_t c)
{
    return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c;
}

// True for an empty text too, as no character is found that is not a space.
bool datadict_Blank(const QString& text)
{
    for (const QChar c : text)
        if (!c.isSpace())
            return false;
    return true;
}

} // namespace

// A cache beside the list. Objects records under which keys an object was filed, and the maps lead
// from a key back to the objects. An object of the list is either filed, in Pending or in
// Unwatched. Since fields can be written without notice, the maps only supply candidates: the
// look-ups in the dictionary compare the object's present ID, name or ends before they accept it.
class TBRNDictionaryIndex {
public:
    // IDs as keys with the letter case of a-z ignored, without copies.
    struct TIDHash {
        // Folds each character before mixing it in, so that "ab1" and "AB1" get the same hash, as
        // a container with an equality that ignores case requires.
        size_t operator()(const QString& id) const noexcept
        {
            size_t h = 1469598103934665603ull;
            const QChar* c = id.constData();
            for (qsizetype i = 0, n = id.size(); i < n; ++i)
                h = (h ^ datadict_FoldAscii(c[i].unicode())) * 1099511628211ull;
            return h;
        }
    };
    struct TIDEqual {
        bool operator()(const QString& a, const QString& b) const noexcept { return DbObjSameTextAscii(a, b); }
    };

    // What the index knows of one object of the list.
    struct TFiled {
        // Order in the list: ascending with the position.
        quint64 Seq = 0;
        // Filed under this ID (ByID) once Filed is set.
        QString ID;
        // Filed under these ends (ByEnd) when End is set.
        QString Parent;
        QString Child;
        // Filed under this name (ByName), or under this name template
        // (Templates) when its name is made from one.
        QString Name;
        // These four flags tell which maps hold the object at present. Unfile and UnfileName look
        // only where a flag is set and clear it afterwards, so calling them twice does no harm.
        bool Filed = false;
        bool End = false;
        bool NameFiled = false;
        bool TemplateFiled = false;
    };

    // The objects whose names come from one name template. A name made from
    // it holds, in their order, the template's characters that are neither
    // "%" nor letters (placeholders are letters between two "%"): a name
    // without them cannot be one of these.
    struct TTemplateGroup {
        // The characters KeptOf leaves of the group's template, worked out once when the group
        // gets its first member.
        QString Kept;
        QList<TBRNNamedObject*> Members;
    };

    // References to the records stay valid while others are inserted, as unordered_map guarantees;
    // Add and File work on such references.
    std::unordered_map<const TBRNNamedObject*, TFiled> Objects;
    // A multimap, because two objects may carry the same ID, for instance in a damaged model.
    // FindByID then decides between them by their place in the list.
    std::unordered_multimap<QString, TBRNNamedObject*, TIDHash, TIDEqual> ByID;
    // Keyed by the exact text of the ID, unlike ByID: ends are compared with their letter case
    // throughout this code. A connection stands under both of its ends, or once when they are the
    // same.
    QHash<QString, QList<TBRNNamedObject*>> ByEnd;
    std::unordered_multimap<QString, TBRNNamedObject*, TIDHash, TIDEqual> ByName;
    QHash<QString, TTemplateGroup> Templates;
    // Added and not yet filed: an object's ID and ends are often written
    // after it was added, so they are read at the next look-up. An object
    // without an ID stays here until it has one.
    std::vector<TBRNNamedObject*> Pending;
    // Objects whose changes do not reach the dictionary (owned by another,
    // or a connection that is no TBRNConnection): always looked at directly.
    std::vector<TBRNNamedObject*> Unwatched;
    // The objects added last: their fields are often written straight after
    // they were added (and filed), so look-ups also ask them directly.
    std::array<TBRNNamedObject*, 8> Recent{};
    // Counts on without limit and is taken modulo the size of Recent, so the ninth object added
    // overwrites the first.
    size_t RecentNext = 0;
    quint64 NextSeq = 0;
    // The list's order stamp at the time the Seq numbers were given. When the list shows another
    // one, UpToDateIndex renumbers.
    quint64 OrderStamp = 0;

    // Whether changes of the object are reported to the dictionary, so that its filed keys can be
    // trusted to be renewed. That takes ownership by this dictionary and, for an object with
    // connection ends, the class TBRNConnection. Others go to Unwatched and are asked at each
    // look-up.
    static bool Watched(const TBRNDataDictionary* dd, const TBRNNamedObject* object)
    {
        if (object->Owner != dd)
            return false;
        QString parentID;
        QString childID;
        return !object->GetConnectionEnds(parentID, childID) || dynamic_cast<const TBRNConnection*>(object);
    }

    // Starts from nothing and adds the objects in list order, which is what makes Seq follow the
    // position. Filing comes last, in one go, after the maps have been given room for the whole
    // list.
    void Build(const TBRNDataDictionary* dd)
    {
        Objects.clear();
        ByID.clear();
        ByEnd.clear();
        ByName.clear();
        Templates.clear();
        Pending.clear();
        Unwatched.clear();
        Recent.fill(nullptr);
        NextSeq = 0;
        OrderStamp = dd->OrderStamp();
        Objects.reserve(size_t(dd->Count()));
        ByID.reserve(size_t(dd->Count()));
        for (TBRNNamedObject* object : *dd)
            Add(dd, object);
        FilePending();
    }

    void Add(const TBRNDataDictionary* dd, TBRNNamedObject* object)
    {
        TFiled& f = Objects[object];
        // The record is reset because the map may already hold one for this address; a stale flag
        // would make Unfile search for keys that do not belong to the object.
        f = TFiled();
        f.Seq = ++NextSeq;
        Recent[RecentNext++ % Recent.size()] = object;
        if (Watched(dd, object))
            Pending.push_back(object);
        else
            Unwatched.push_back(object);
    }

    // Must run while the object is still alive or at least before its address is used again, since
    // the maps hold bare pointers. An object the index does not know is ignored.
    void Remove(TBRNNamedObject* object)
    {
        const auto it = Objects.find(object);
        if (it == Objects.end())
            return;
        Unfile(object, it->second);
        Objects.erase(it);
        for (TBRNNamedObject*& recent : Recent)
            if (recent == object)
                recent = nullptr;
        auto drop = [object](std::vector<TBRNNamedObject*>& list) {
            // Searched from the back, where objects added lately stand. A reverse iterator's
            // base() points one element further on, so std::next is needed to erase the element
            // that was found and not its neighbour.
            const auto at = std::find(list.rbegin(), list.rend(), object);
            if (at != list.rend())
                list.erase(std::next(at).base());
        };
        drop(Pending);
        drop(Unwatched);
    }

    // Takes the object out by the keys stored in its record, not by its present fields: by the
    // time this is called the ID or the ends may already have changed, and the old entries could
    // no longer be found through them.
    void Unfile(TBRNNamedObject* object, TFiled& f)
    {
        if (f.Filed) {
            auto [from, to] = ByID.equal_range(f.ID);
            for (auto it = from; it != to; ++it)
                if (it->second == object) {
                    ByID.erase(it);
                    break;
                }
            f.Filed = false;
        }
        if (f.End) {
            // With equal ends the second round finds nothing left to remove. Empty lists are
            // erased, so that the hash does not collect IDs that no connection uses any more.
            for (const QString& end : {f.Parent, f.Child}) {
                const auto it = ByEnd.find(end);
                if (it != ByEnd.end()) {
                    it->removeOne(object);
                    if (it->isEmpty())
                        ByEnd.erase(it);
                }
            }
            f.End = false;
        }
        UnfileName(object, f);
    }

    // A name is filed in ByName or in Templates, and f.Name is the key in either case, so it must
    // not be overwritten before this has run.
    void UnfileName(TBRNNamedObject* object, TFiled& f)
    {
        if (f.NameFiled) {
            auto [from, to] = ByName.equal_range(f.Name);
            for (auto it = from; it != to; ++it)
                if (it->second == object) {
                    ByName.erase(it);
                    break;
                }
            f.NameFiled = false;
        }
        if (f.TemplateFiled) {
            const auto it = Templates.find(f.Name);
            if (it != Templates.end()) {
                it->Members.removeOne(object);
                if (it->Members.isEmpty())
                    Templates.erase(it);
            }
            f.TemplateFiled = false;
        }
    }

    // For "%parent%_%child%_FK1" the result is "__1": the percent signs and the letters go, the
    // two underscores and the digit stay. Letters cannot be kept, since a placeholder's name
    // cannot be told from fixed text here and the case of letters does not count in name
    // comparisons.
    static QString KeptOf(const QString& nameTemplate)
    {
        QString kept;
        for (const QChar c : nameTemplate)
            if (c != u'%' && !c.isLetter())
                kept += c;
        return kept;
    }

    // Files the name anew after removing the old entry. An object with a fixed name goes to
    // ByName; one with a template is filed under the template, because its name can change with
    // the objects it refers to without a notice for this object.
    void FileName(TBRNNamedObject* object, TFiled& f)
    {
        UnfileName(object, f);
        if (object->UseNameTemplate) {
            // A relationship fills its template (placeholders replaced, the
            // rest kept); any other object is always asked for its name.
            const bool filled = dynamic_cast<const TBRNRelationship*>(object);
            // Objects other than relationships share the group of the empty template. Its kept
            // text is empty, which rules out no name, so the members are asked for their names
            // each time.
            f.Name = filled ? object->NameTemplate : QString();
            f.TemplateFiled = true;
            TTemplateGroup& group = Templates[f.Name];
            if (group.Members.isEmpty())
                group.Kept = KeptOf(f.Name);
            group.Members.append(object);
        } else {
            f.Name = object->GetName();
            f.NameFiled = true;
            ByName.emplace(f.Name, object);
        }
    }

    // Files the object under its current ID and ends; false when it has no ID yet.
    bool File(TBRNNamedObject* object, TFiled& f)
    {
        // The old entries go first, as File is also used to renew them; otherwise the object would
        // stay findable under its former ID.
        Unfile(object, f);
        if (object->ID.isEmpty())
            return false;
        f.ID = object->ID;
        f.Filed = true;
        ByID.emplace(f.ID, object);
        FileName(object, f);
        // GetConnectionEnds writes the ends straight into the record, where Unfile will need them.
        // It returns false for an object that is no connection, and then nothing is filed by ends.
        if (object->GetConnectionEnds(f.Parent, f.Child)) {
            f.End = true;
            ByEnd[f.Parent].append(object);
            if (f.Child != f.Parent)
                ByEnd[f.Child].append(object);
        }
        return true;
    }

    // Renews the entries after a change of ID or ends. An object that has lost its ID is unfiled
    // and goes back to Pending until it has one again.
    void Refile(TBRNNamedObject* object)
    {
        const auto it = Objects.find(object);
        if (it == Objects.end() || (!it->second.Filed && !it->second.End))
            return;  // pending or unwatched: read at the next look-up
        if (!File(object, it->second))
            Pending.push_back(object);
    }

    // Leaves the ID and the ends alone, which is cheaper than Refile. An object not yet filed is
    // skipped, as FilePending will read its name later.
    void RefileName(TBRNNamedObject* object)
    {
        const auto it = Objects.find(object);
        if (it != Objects.end() && it->second.Filed)
            FileName(object, it->second);
    }

    // Objects still without an ID are gathered in a second list and swapped in, so they are tried
    // again at the next look-up and the vector is not changed while it is being walked.
    void FilePending()
    {
        std::vector<TBRNNamedObject*> waiting;
        for (TBRNNamedObject* object : Pending)
            if (!File(object, Objects[object]))
                waiting.push_back(object);
        Pending.swap(waiting);
    }

    // Gives new positions after the list was reordered. The keys are untouched, since moving an
    // object changes neither its ID nor its name.
    void Renumber(const TBRNDataDictionary* dd)
    {
        NextSeq = 0;
        for (TBRNNamedObject* object : *dd)
            Objects[object].Seq = ++NextSeq;
        OrderStamp = dd->OrderStamp();
    }

    quint64 SeqOf(const TBRNNamedObject* object) const
    {
        const auto it = Objects.find(object);
        return it == Objects.end() ? 0 : it->second.Seq;
    }

    // ByEnd holds connections in the order they were filed, and refiling one moves it to the end
    // of its list. Sorting brings back the order of the dictionary's list.
    void SortBySeq(QList<TBRNNamedObject*>& list) const
    {
        std::sort(list.begin(), list.end(),
                  [this](const TBRNNamedObject* a, const TBRNNamedObject* b) { return SeqOf(a) < SeqOf(b); });
    }
};

// Used by both ways of loading as the value for a text that has no DBID field.
const QString TBRNDataDictionary::DefaultDBID = QStringLiteral("oracle12");

TBRNDataDictionary::TBRNDataDictionary()
    : TBRNDatabaseObjectsList(true),
      DatabaseSettings(std::make_unique<TBRNDatabaseSettings>()),
      DataTypes(std::make_unique<TSLDatatypes>())
{
    Kind = okDataDictionary;
    // The package store has to exist before SetDBID is called, which passes the ID on to it.
    PackageStore = std::make_unique<TBRNPackages>(this);
    SetDBID(QString());
    // Fills the table of counts with a zero for each kind, so that it can be indexed by kind from
    // the start.
    UpdateUserDefinedPropertyCounts();
}

TBRNDataDictionary::~TBRNDataDictionary()
{
    // With the index gone, the hooks for added, removed and renamed objects do nothing, so freeing
    // the objects cannot touch maps full of pointers to freed ones.
    IDIndex.reset();
    // Objects go without events: unbind the relays first, so that nothing an
    // object does while it is freed reaches a half-destroyed dictionary.
    for (TBRNNamedObject* object : std::as_const(m_items)) {
        object->OnChange = nullptr;
        object->OnNameChange = nullptr;
        if (auto* entity = dynamic_cast<TBRNObjectWithConnections*>(object)) {
            entity->OnChildAdded = nullptr;
            entity->OnAttributeRemoved = nullptr;
        }
        if (auto* rel = dynamic_cast<IBRNDictionaryRelationship*>(object)) {
            rel->BeforeObjectChangeEvent() = nullptr;
            rel->BeforeAttributeDeleteEvent() = nullptr;
        }
    }
    FreeAll();
}

// ---------------------------------------------------------------------------
// Target

void TBRNDataDictionary::SetDBID(const QString& id)
{
    // The ID is stored first, as LoadDefinition takes no argument and works on the settings' own
    // ID. When no type file is found, DataTypes keeps what it held before.
    DatabaseSettings->ID = id;
    if (!id.isEmpty())
        DatabaseSettings->LoadDefinition();
    const QString typeFile = FindTargetFile(id, QStringLiteral(".typ"));
    if (!typeFile.isEmpty())
        DataTypes->LoadFromFile(typeFile);
    PackageStore->SetDBID(id);
}

QString TBRNDataDictionary::GetDBID() const
{
    return DatabaseSettings->ID;
}

void TBRNDataDictionary::DeleteAllObjects()
{
    DeleteAll();
}

// Objects go first, while the target they were made for is still set.
void TBRNDataDictionary::Clear()
{
    DeleteAllObjects();
    SetDBID(QString());
}

// ---------------------------------------------------------------------------
// Adding and removing

void TBRNDataDictionary::BindEvents(TBRNNamedObject* object)
{
    // The relays capture the dictionary itself, so they must not outlive it; the destructor takes
    // them off again. A table gets two more, through which the dictionary hears of children that
    // are not in its own list.
    object->OnChange = [this](TBRNNamedObject* sender) { DoObjectChange(sender); };
    object->OnNameChange = [this](TBRNNamedObject* sender) { DoObjectNameChange(sender); };
    if (auto* entity = dynamic_cast<TBRNObjectWithConnections*>(object)) {
        entity->OnChildAdded = [this](TBRNNamedObject* child) { DoChildAdded(child); };
        entity->OnAttributeRemoved = [this](TBRNNamedObject* child) { DoAttributeRemoved(child); };
    }
}

TBRNNamedObject* TBRNDataDictionary::AddNew(TBRNNamedObjectClass cls, bool assignIDAndName, TBRNPersistent*)
{
    return datadict_AddNew(cls, assignIDAndName, nullptr);
}

TBRNNamedObject* TBRNDataDictionary::AddNewNamed(TBRNNamedObjectClass cls, const QString& name)
{
    return datadict_AddNew(cls, true, &name);
}

// The common way to make a new object. The object is in the list from the first call on, but its
// events are bound last: the ID, the name and the defaults are set without change events, and
// listeners get one OnObjectAdded for the finished object. With assignIDAndName false they get it
// still empty, and the caller fills it, as loading does.
TBRNNamedObject* TBRNDataDictionary::datadict_AddNew(TBRNNamedObjectClass cls, bool assignIDAndName,
                                                     const QString* name)
{
    TBRNNamedObject* object = TBRNDatabaseObjectsList::AddNew(cls, false, this);
    if (!object)
        return nullptr;
    if (assignIDAndName) {
        // A name handed in is taken as it is, without a test for uniqueness. Without one, a free
        // name is made from the display name of the kind; the object itself is passed along as the
        // exception, since it is already in the list.
        object->SetID(NewID());
        // The name is drawn once, among the objects already in the list.
        object->SetName(name ? *name : GetUniqueName(ObjectKindDisplayName(object->Kind), true, object));
        if (object->Kind == okSequence) {
            // The defaults are the first codes in the target's lists. A target without such a list
            // leaves the property as the object was created.
            const TBRNDatabaseSettings& s = *DatabaseSettings;
            if (!s.seqcyclecodes.isEmpty())
                object->SetPropertyValue(QStringLiteral("Cycle"), s.seqcyclecodes.first());
            if (!s.seqordercodes.isEmpty())
                object->SetPropertyValue(QStringLiteral("Order"), s.seqordercodes.first());
            if (!s.seqcachecodes.isEmpty())
                object->SetPropertyValue(QStringLiteral("CacheCode"), s.seqcachecodes.first());
            if (!s.seqintegertypes.isEmpty())
                object->SetPropertyValue(QStringLiteral("IntegerType"), s.seqintegertypes.first());
        } else if (auto* code = dynamic_cast<TBRNCodeObject*>(object)) {
            if (object->Kind == okView)
                code->Code = QString::fromLatin1(ViewCodeHead);
            else if (object->Kind == okProcedure)
                code->Code = QStringLiteral("CREATE PROCEDURE %procname%\r\n");
        }
    }
    BindEvents(object);
    OnObjectAdded.Emit(object);
    return object;
}

void TBRNDataDictionary::DoRemoved(TBRNNamedObject* object)
{
    TBRNDatabaseObjectsList::DoRemoved(object);
    // While Preparing is set, removing a relationship leaves its pairs as they are.
    if (Preparing)
        return;
    if (auto* rel = dynamic_cast<IBRNDictionaryRelationship*>(object)) {
        // Bound before RemoveAllPairs is called, so that an event raised while the pairs go still
        // reaches the OnBeforeObjectChange listeners.
        rel->BeforeAttributeDeleteEvent() = [this](TBRNNamedObject* o) { DoBeforeObjectChange(o); };
        rel->RemoveAllPairs();
    }
}

void TBRNDataDictionary::DoObjectChange(TBRNNamedObject* object)
{
    OnObjectChange.Emit(object);
}

// Tells the listeners, and for a table also has its connections and their foreign keys report a
// name change. Renaming ORDERS, for example, also changes a foreign key name that a template
// builds from the table's name. Without listeners nothing is passed on, as the calls serve only to
// inform them.
void TBRNDataDictionary::DoObjectNameChange(TBRNNamedObject* object)
{
    if (!OnObjectNameChange)
        return;
    OnObjectNameChange.Emit(object);
    // The test also ends the chain: a connection that reports its own change here is no table and
    // sets off nothing further.
    if (!datadict_IsEntity(object))
        return;
    // Templated names of connections and their foreign keys may hold the table's name.
    QList<TBRNNamedObject*> connections;
    GetConnectionsOf(object, connections);
    for (TBRNNamedObject* connection : std::as_const(connections)) {
        connection->DoNameChange();
        if (auto* rel = dynamic_cast<IBRNDictionaryRelationship*>(connection))
            if (TBRNNamedObject* fk = rel->GetForeignKeyConstraintObject())
                fk->DoNameChange();
    }
}

void TBRNDataDictionary::DoChildAdded(TBRNNamedObject* child)
{
    OnObjectAdded.Emit(child);
}

void TBRNDataDictionary::DoAttributeRemoved(TBRNNamedObject* attribute)
{
    if (OnRemoved)
        OnRemoved(attribute);
}

void TBRNDataDictionary::DoBeforeObjectChange(TBRNNamedObject* object)
{
    OnBeforeObjectChange.Emit(object);
}

void TBRNDataDictionary::DoConversionMessage(TBRNPersistent* sender, int level, TBRNNamedObject* object,
                                             const QString& message)
{
    if (OnMessage)
        OnMessage(sender, level, object, message);
}

// ---------------------------------------------------------------------------
// Finding

void TBRNDataDictionary::RebuildIDIndex() const
{
    // Only drops the index; the next look-up builds it again from the list.
    IDIndex.reset();
}

// Counts filed objects, so two objects with the same ID count as two, while objects without an ID
// and unwatched ones are left out.
int TBRNDataDictionary::IndexedIDCount() const
{
    return int(UpToDateIndex().ByID.size());
}

// The look-ups by ID, name and connection end get the index here. It is built on first use,
// renumbered when the list's order has changed, and completed with the pending objects. The
// reference must not be kept across changes of the dictionary, since RebuildIDIndex frees the
// index.
TBRNDictionaryIndex& TBRNDataDictionary::UpToDateIndex() const
{
    if (!IDIndex) {
        IDIndex = std::make_unique<TBRNDictionaryIndex>();
        IDIndex->Build(this);
        return *IDIndex;
    }
    TBRNDictionaryIndex& index = *IDIndex;
    if (index.OrderStamp != OrderStamp())
        index.Renumber(this);
    if (!index.Pending.empty())
        index.FilePending();
    return index;
}

void TBRNDataDictionary::DoItemAdded(TBRNNamedObject* object)
{
    // Without an index there is nothing to do, as a later Build reads the whole list. The same
    // holds for the hooks that follow.
    if (IDIndex)
        IDIndex->Add(this, object);
}

void TBRNDataDictionary::DoItemRemoved(TBRNNamedObject* object)
{
    if (IDIndex)
        IDIndex->Remove(object);
}

// The old ID is not needed: the index has stored the one it filed the object under and removes the
// entry by that.
void TBRNDataDictionary::DoObjectIDChanged(TBRNNamedObject* object, const QString&)
{
    if (IDIndex)
        IDIndex->Refile(object);
}

void TBRNDataDictionary::DoConnectionEndsChanged(TBRNNamedObject* connection)
{
    if (IDIndex)
        IDIndex->Refile(connection);
}

void TBRNDataDictionary::DoObjectNameChanged(TBRNNamedObject* object)
{
    if (IDIndex)
        IDIndex->RefileName(object);
}

// Compares with the letter case of a-z ignored and leaves out the object given as the exception.
// Candidates come from the fixed names, the template groups, the objects added last, the pending
// and the unwatched ones. Each is asked for its present name, so an outdated entry cannot report a
// clash that no longer exists.
bool TBRNDataDictionary::IsNameUnique(const QString& name, const TBRNNamedObject* except) const
{
    const TBRNDictionaryIndex& index = UpToDateIndex();
    auto takenBy = [&](const TBRNNamedObject* object) {
        return object != except && DbObjSameTextAscii(object->GetName(), name);
    };
    auto [from, to] = index.ByName.equal_range(name);
    for (auto it = from; it != to; ++it)
        if (takenBy(it->second))
            return false;
    // Whether a name made from a template could be the name: the kept text
    // of the template is a subsequence of it.
    auto couldGive = [&name](const QString& kept) {
        // Walks the name once, each search starting behind the last hit. The kept text "__1" fits
        // "ORDERS_ITEMS_FK1", with hits at 6, 12 and 15, but not "ORDERS_FK1", where no second
        // underscore follows the one at 6. Kept holds no letters, so the exact search agrees with
        // a comparison that ignores case.
        qsizetype at = 0;
        for (const QChar c : kept) {
            at = name.indexOf(c, at);
            if (at < 0)
                return false;
            ++at;
        }
        return true;
    };
    for (const TBRNDictionaryIndex::TTemplateGroup& group : index.Templates) {
        // Saves making the names of the whole group, which is the costly part for relationships.
        if (!couldGive(group.Kept))
            continue;
        for (const TBRNNamedObject* object : group.Members)
            if (takenBy(object))
                return false;
    }
    // A recent object may have got its name or template after it was filed, so the template is
    // read from the object here and not from its group.
    for (const TBRNNamedObject* object : index.Recent) {
        if (!object || (object->UseNameTemplate && dynamic_cast<const TBRNRelationship*>(object)
                        && !couldGive(TBRNDictionaryIndex::KeptOf(object->NameTemplate))))
            continue;
        if (takenBy(object))
            return false;
    }
    for (const TBRNNamedObject* object : index.Pending)
        if (takenBy(object))
            return false;
    for (const TBRNNamedObject* object : index.Unwatched)
        if (takenBy(object))
            return false;
    return true;
}

// When several objects share the ID, the one standing first in the list wins, as a walk through
// the list would give. A blank ID finds nothing.
TBRNNamedObject* TBRNDataDictionary::FindByID(const QString& id) const
{
    if (datadict_Blank(id))
        return nullptr;
    const TBRNDictionaryIndex& index = UpToDateIndex();
    TBRNNamedObject* found = nullptr;
    quint64 foundSeq = 0;
    auto consider = [&](TBRNNamedObject* object) {
        const quint64 seq = index.SeqOf(object);
        // The position is compared first, which is cheap, and then the object's present ID, as the
        // entry may have been filed under an older one.
        if ((!found || seq < foundSeq) && DbObjSameTextAscii(object->ID, id)) {
            found = object;
            foundSeq = seq;
        }
    };
    auto [from, to] = index.ByID.equal_range(id);
    for (auto it = from; it != to; ++it)
        consider(it->second);
    for (TBRNNamedObject* object : index.Unwatched)
        consider(object);
    for (TBRNNamedObject* object : index.Recent)
        if (object)
            consider(object);
#ifndef NDEBUG
    // Debug builds (the tests) check the index against the list: an object
    // of the dictionary whose ID was written straight into the field long
    // after it was added, instead of through SetID, is not found.
    if (!found)
        for (TBRNNamedObject* object : m_items)
            if (DbObjSameTextAscii(object->ID, id))
                qFatal("The data dictionary's ID index misses \"%s\": its ID was written without SetID.",
                       qPrintable(id));
#endif
    return found;
}

TBRNNamedObject* TBRNDataDictionary::FindEntity(const QString& name) const
{
    return FindByClassAndQualifiedName(GetObjectKindClass(okEntity), name);
}

TBRNNamedObject* TBRNDataDictionary::FindProcedure(const QString& name) const
{
    return FindByClassAndQualifiedName(GetObjectKindClass(okProcedure), name);
}

TBRNNamedObject* TBRNDataDictionary::FindView(const QString& name) const
{
    return FindByClassAndQualifiedName(GetObjectKindClass(okView), name);
}

TBRNNamedObject* TBRNDataDictionary::FindSequence(const QString& name) const
{
    return FindByClassAndQualifiedName(GetObjectKindClass(okSequence), name);
}

TBRNNamedObject* TBRNDataDictionary::FindDomain(const QString& name) const
{
    return FindByClassAndQualifiedName(GetObjectKindClass(okDomain), name);
}

// Searches by the name as given, without treating it as a qualified one, and returns nullptr while
// no class is registered for domains.
TBRNNamedObject* TBRNDataDictionary::FindDomainByName(const QString& name) const
{
    TBRNNamedObjectClass cls = GetObjectKindClass(okDomain);
    return cls ? FindByClassAndName(cls, name) : nullptr;
}

TBRNNamedObject* TBRNDataDictionary::FindRelationship(const QString& text) const
{
    TBRNNamedObjectClass cls = GetObjectKindClass(okRelationship);
    if (!cls)
        return nullptr;
    const QString plain = RemoveQuoteChars(text);
    // The part behind the last dot is the name: HR.FK_DEPT is looked up as FK_DEPT, and a text
    // without a dot as a whole.
    const int dot = plain.lastIndexOf(QLatin1Char('.'));
    return FindByClassAndName(cls, dot < 0 ? plain : plain.mid(dot + 1));
}

// Keys are "udp_" followed by the definition's ID, so the definition with the ID 7 answers to
// "udp_7". The comparison is exact, and the list is walked, as the index holds no such keys.
TBRNNamedObject* TBRNDataDictionary::FindUserDefinedProperty(const QString& key) const
{
    for (TBRNNamedObject* object : m_items)
        if (object->Kind == okUserDefinedProperty && QStringLiteral("udp_") + object->ID == key)
            return object;
    return nullptr;
}

// Appends to the list without clearing it. Kinds of the first group stand in the dictionary's own
// list; those of the second belong to tables and are gathered from them. A kind in neither group
// adds nothing.
void TBRNDataDictionary::GetObjectsOfKind(int kind, QList<TBRNNamedObject*>& list) const
{
    switch (kind) {
    case okEntity:
    case okSubCategory:
    case okRelationship:
    case okDomain:
    case okSequence:
    case okSubCategoryConnection:
    case okProcedure:
    case okView:
    case okUserDefinedProperty:
        GetListOfKind(kind, list);
        break;
    case okTrigger:
    case okIndex:
    case okAttribute:
    case okConstraint:
    case okTableConstraint:
        GetChildrenOfEntities(kind, list);
        break;
    default:
        break;
    }
}

// Finds the connections that have the ID as parent or child, in list order, and appends them. The
// ends are read again from each candidate, so a connection filed under ends it no longer has is
// left out. One that joins an object to itself appears once.
void TBRNDataDictionary::ConnectionsWithEnd(const QString& id, QList<TBRNNamedObject*>& list) const
{
    const TBRNDictionaryIndex& index = UpToDateIndex();
    QList<TBRNNamedObject*> found;
    QString parentID, childID;
    auto consider = [&](TBRNNamedObject* candidate) {
        if (candidate->GetConnectionEnds(parentID, childID) && (parentID == id || childID == id))
            found.append(candidate);
    };
    for (TBRNNamedObject* candidate : index.ByEnd.value(id))
        consider(candidate);
    for (TBRNNamedObject* candidate : index.Unwatched)
        consider(candidate);
    if (found.size() > 1)
        index.SortBySeq(found);
    list.append(found);
}

void TBRNDataDictionary::GetConnectionsOf(const TBRNNamedObject* object, QList<TBRNNamedObject*>& list) const
{
    if (!object)
        return;
    QList<TBRNNamedObject*> found;
    ConnectionsWithEnd(object->ID, found);
    // A connection whose own ID equals one of its ends is not reported as a connection of itself.
    for (TBRNNamedObject* candidate : std::as_const(found))
        if (candidate != object)
            list.append(candidate);
}

// Splits the relationships at an object by the side it stands on. The child side is tested first,
// so a relationship from a table to itself counts as asChild and not as asParent. Either list may
// be null when the caller has no use for it.
void TBRNDataDictionary::GetRelationshipsOfEnd(const QString& id, QList<TBRNNamedObject*>* asChild,
                                               QList<TBRNNamedObject*>* asParent) const
{
    QList<TBRNNamedObject*> found;
    ConnectionsWithEnd(id, found);
    QString parentID, childID;
    for (TBRNNamedObject* candidate : std::as_const(found)) {
        if (candidate->Kind != okRelationship)
            continue;
        candidate->GetConnectionEnds(parentID, childID);
        if (childID == id) {
            if (asChild)
                asChild->append(candidate);
        } else if (asParent) {
            asParent->append(candidate);
        }
    }
}

void TBRNDataDictionary::GetListOfKind(int kind, QList<TBRNNamedObject*>& list) const
{
    for (TBRNNamedObject* object : m_items)
        if (object->Kind == kind)
            list.append(object);
}

// The static_cast is sound only because datadict_IsEntity has tested the class.
void TBRNDataDictionary::GetChildrenOfEntities(int kind, QList<TBRNNamedObject*>& list) const
{
    for (TBRNNamedObject* object : m_items)
        if (datadict_IsEntity(object))
            static_cast<const TBRNObjectWithConnections*>(object)->GetChildObjects(kind, list);
}

void TBRNDataDictionary::GetConnections(QList<TBRNNamedObject*>& list) const
{
    for (TBRNNamedObject* object : m_items)
        if (datadict_IsConnectionKind(object->Kind))
            list.append(object);
}

// Unlike the other collecting methods it clears the list first. The kind of constraint is told by
// the text of its Type property, so that text must stay "Foreign Key". Returns whether there are
// any.
bool TBRNDataDictionary::GetForeignKeyConstraints(QList<TBRNNamedObject*>& list) const
{
    list.clear();
    QList<TBRNNamedObject*> constraints;
    GetAllConstraints(constraints);
    for (TBRNNamedObject* constraint : std::as_const(constraints))
        if (constraint->GetPropertyValue(QStringLiteral("Type")) == QLatin1String("Foreign Key"))
            list.append(constraint);
    return !list.isEmpty();
}

// Puts a table's attributes, triggers, constraints and indexes directly behind the table, in that
// order.
void TBRNDataDictionary::GetAllObjects(QList<TBRNNamedObject*>& list) const
{
    for (TBRNNamedObject* object : m_items) {
        list.append(object);
        if (datadict_IsEntity(object)) {
            const auto* entity = static_cast<const TBRNObjectWithConnections*>(object);
            entity->GetChildObjects(okAttribute, list);
            entity->GetChildObjects(okTrigger, list);
            entity->GetChildObjects(okConstraint, list);
            entity->GetChildObjects(okIndex, list);
        }
    }
}

void TBRNDataDictionary::GetAllCodeObjects(QList<TBRNNamedObject*>& list) const
{
    for (TBRNNamedObject* object : m_items)
        if (dynamic_cast<TBRNCodeObject*>(object))
            list.append(object);
    // Triggers belong to tables and are not in the dictionary's list, so the walk above does not
    // meet them.
    GetAllTriggers(list);
}

// Adds the schema names in use, each once and in the order they are met; names that differ in
// letter case count as different.
void TBRNDataDictionary::GetSchemaNames(QStringList& strings) const
{
    for (TBRNNamedObject* object : m_items) {
        switch (object->Kind) {
        case okRelationship:
        case okSubCategoryConnection:
        case okSubCategory:
        case okTextArea:
        case okStamp:
        case okGroupbox:
            // Goes on with the next object of the loop, not just past the switch: the kinds above
            // contribute no schema name.
            continue;
        default:
            break;
        }
        const auto* db = dynamic_cast<const TBRNDatabaseObject*>(object);
        if (db && !db->SchemaName.isEmpty() && !strings.contains(db->SchemaName))
            strings.append(db->SchemaName);
    }
}

void TBRNDataDictionary::SelectAll()
{
    QList<TBRNNamedObject*> all;
    GetAllObjects(all);
    // The field is written directly, so selecting raises no change event of its own here. Children
    // of tables are included.
    for (TBRNNamedObject* object : std::as_const(all))
        object->Selected = true;
}

void TBRNDataDictionary::UnselectAll()
{
    QList<TBRNNamedObject*> all;
    GetAllObjects(all);
    for (TBRNNamedObject* object : std::as_const(all))
        object->Selected = false;
}

// ---------------------------------------------------------------------------
// Copying

TBRNNamedObject* TBRNDataDictionary::AddCopy(const TBRNNamedObject* object)
{
    // The copy keeps the ID of its source, as nothing here assigns a new one.
    if (!object)
        return nullptr;
    TBRNNamedObject* copy = CreateObjectOfClass(object->ClassType(), this);
    if (!copy)
        return nullptr;
    try {
        // The copy joins the list only after Assign has succeeded. If that throws, the copy is
        // freed and the dictionary is as before.
        copy->Assign(object);
    } catch (...) {
        delete copy;
        throw;
    }
    Add(copy);
    return copy;
}

// The source must be another dictionary, since Clear empties this one before anything is read. The
// target is set before the objects come in, and the property counts are taken once they are there.
void TBRNDataDictionary::CopyFrom(const TBRNDataDictionary& other)
{
    Clear();
    SetDBID(other.GetDBID());
    for (TBRNNamedObject* object : other)
        AddCopy(object);
    UpdateUserDefinedPropertyCounts();
}

// Works on the source itself: the objects of other get new IDs and keep them afterwards, so it
// should be a dictionary the caller can spare. The new IDs have to be given in a pass of their
// own, because a connection may stand before its tables in the list and could not be translated
// yet.
void TBRNDataDictionary::AddCopiesWithNewIDs(TBRNDataDictionary& other)
{
    for (TBRNNamedObject* object : other) {
        // The former ID is kept here, so that references to it can still be resolved below.
        object->LoadedID = object->ID;
        object->SetID(other.NewID());
    }
    for (TBRNNamedObject* object : other) {
        QString parentID, childID;
        auto* connection = dynamic_cast<IBRNDictionaryConnection*>(object);
        if (!connection || !object->GetConnectionEnds(parentID, childID))
            continue;
        const TBRNNamedObject* parent = other.FindByOriginalID(parentID);
        const TBRNNamedObject* child = other.FindByOriginalID(childID);
        // An end that is not found keeps the ID it had. A domain that is not found is handled
        // differently further down: the attribute's reference to it is cleared.
        connection->SetConnectionEnds(parent ? parent->ID : parentID, child ? child->ID : childID);
    }
    QList<TBRNNamedObject*> attributes;
    other.GetAllAttributes(attributes);
    for (TBRNNamedObject* attribute : std::as_const(attributes)) {
        auto* user = dynamic_cast<IBRNDomainUser*>(attribute);
        if (!user || user->GetDomainID().isEmpty())
            continue;
        const TBRNNamedObject* domain = other.FindByOriginalID(user->GetDomainID());
        user->SetDomainID(domain ? domain->ID : QString());
    }
    for (TBRNNamedObject* object : other)
        AddCopy(object);
}

// ---------------------------------------------------------------------------
// User-defined properties

quint32 TBRNDataDictionary::GetUDPObjectKinds(const TBRNNamedObject* definition)
{
    // One bit for each kind a definition applies to, so kind numbers must stay below 32. If
    // ObjectTypes names the kinds with the numbers 2 and 5, the result is 4 + 32 = 36. The names
    // are compared whole and with their letter case, so the list must have no blanks around its
    // commas. A null definition gives 0.
    quint32 kinds = 0;
    if (!definition)
        return kinds;
    const QStringList items = definition->GetPropertyValue(QStringLiteral("ObjectTypes")).split(QLatin1Char(','));
    for (int kind = 0; kind < ObjectKindCount; ++kind) {
        const QString name = ObjectKindDisplayName(kind);
        if (!name.isEmpty() && items.contains(name, Qt::CaseSensitive))
            kinds |= 1u << kind;
    }
    return kinds;
}

// Counts for each kind how many definitions apply to it. It has to run again after definitions
// were added, removed or changed, because GetUserDefinedPropertiesForKind relies on the counts.
void TBRNDataDictionary::UpdateUserDefinedPropertyCounts()
{
    UDPCounts.Clear();
    for (int kind = 0; kind < ObjectKindCount; ++kind)
        UDPCounts.Add(0);
    for (TBRNNamedObject* object : m_items) {
        if (object->Kind != okUserDefinedProperty)
            continue;
        const quint32 kinds = GetUDPObjectKinds(object);
        for (int kind = 0; kind < ObjectKindCount; ++kind)
            if (kinds & (1u << kind))
                UDPCounts.SetItem(kind, UDPCounts.GetItem(kind) + 1);
    }
}

void TBRNDataDictionary::GetUserDefinedPropertiesForKind(int kind, QList<TBRNNamedObject*>& list) const
{
    list.clear();
    // The range test comes first, as it protects both the access to the counts and the shift
    // below. A count of zero spares the walk through the list.
    if (kind < 0 || kind >= UDPCounts.Count() || UDPCounts.GetItem(kind) <= 0)
        return;
    for (TBRNNamedObject* object : m_items)
        if (object->Kind == okUserDefinedProperty && (GetUDPObjectKinds(object) & (1u << kind)))
            list.append(object);
}

// Deletes the values of properties whose definition is gone or no longer applies to the object's
// kind. Children of tables are cleaned as well. The names are taken as a separate list beforehand,
// so deleting values does not disturb the loop.
void TBRNDataDictionary::RemoveObsoleteUserDefinedPropertyValues()
{
    QList<TBRNNamedObject*> definitions;
    GetUserDefinedProperties(definitions);
    QList<TBRNNamedObject*> all;
    GetAllObjects(all);
    for (TBRNNamedObject* object : std::as_const(all)) {
        const QStringList names = object->UserDefinedProperties.Names();
        for (int i = names.size() - 1; i >= 0; --i) {
            bool keep = false;
            for (TBRNNamedObject* def : std::as_const(definitions)) {
                if (QStringLiteral("udp_") + def->ID == names.at(i)
                    && (GetUDPObjectKinds(def) & (1u << object->Kind))) {
                    keep = true;
                    break;
                }
            }
            if (!keep)
                object->UserDefinedProperties.Delete(names.at(i));
        }
    }
}

// ---------------------------------------------------------------------------
// Repairs

namespace {

// Whether two of the objects share an ID, the letters a-z and A-Z taken as
// the same. The IDs are hashed so, without copies, and only IDs of equal
// hashes compared.
bool datadict_HasDuplicateID(const QList<TBRNNamedObject*>& objects)
{
    // Pointers to the IDs are kept, not copies, which holds as long as no ID changes before the
    // function returns.
    QVarLengthArray<std::pair<quint64, const QString*>, 64> keys;
    for (const TBRNNamedObject* object : objects) {
        quint64 h = 1469598103934665603ULL;
        for (const QChar c : object->ID) {
            const char16_t u = c.unicode();
            h = (h ^ ((u >= 'a' && u <= 'z') ? char16_t(u - 32) : u)) * 1099511628211ULL;
        }
        keys.append({h, &object->ID});
    }
    std::sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // After sorting, equal hashes stand side by side. Each run of them is compared pair by pair,
    // because different IDs can share a hash; a run of one needs no comparison.
    for (qsizetype run = 0; run < keys.size();) {
        qsizetype runEnd = run + 1;
        while (runEnd < keys.size() && keys[runEnd].first == keys[run].first)
            ++runEnd;
        for (qsizetype i = run; i < runEnd; ++i)
            for (qsizetype j = i + 1; j < runEnd; ++j)
                if (SameTextAZ(*keys[i].second, *keys[j].second))
                    return true;
        run = runEnd;
    }
    return false;
}

} // namespace

void TBRNDataDictionary::RepairDuplicateAttributeIDs()
{
    for (TBRNNamedObject* object : m_items) {
        if (!datadict_IsEntity(object))
            continue;
        QList<TBRNNamedObject*> attributes;
        static_cast<TBRNObjectWithConnections*>(object)->GetChildObjects(okAttribute, attributes);
        if (!datadict_HasDuplicateID(attributes))
            continue;
        // From the back, so that the first of several attributes keeps the ID. With the IDs 5, 7,
        // 5 the third gets a new one, and when the first is tested its 5 is already unique.
        // References by that ID then mean the first attribute.
        for (int i = attributes.size() - 1; i >= 0; --i) {
            TBRNNamedObject* attribute = attributes.at(i);
            bool unique = true;
            for (TBRNNamedObject* other : std::as_const(attributes))
                if (other != attribute && other->ID == attribute->ID)
                    unique = false;
            if (!unique)
                attribute->SetID(NewID());
        }
    }
}

// A group box without a caption gets its name as the caption and a generated name instead. The
// caption must be set first, as the old name is lost after SetName.
void TBRNDataDictionary::ConvertOldGroupboxes()
{
    const QString caption = QStringLiteral("ObjectCaption");
    for (TBRNNamedObject* object : m_items) {
        if (object->Kind != okGroupbox || !object->GetPropertyValue(caption).isEmpty())
            continue;
        object->SetPropertyValue(caption, object->GetName());
        object->SetName(GetUniqueName(QStringLiteral("Groupbox"), true, nullptr));
    }
}

// ---------------------------------------------------------------------------
// Relationships

void TBRNDataDictionary::RefreshRelationships()
{
    for (int i = Count() - 1; i >= 0; --i) {
        // Deleting a relationship can take further objects out of the list, so the index is tested
        // again before it is used.
        if (i >= Count())
            continue;
        TBRNNamedObject* object = m_items.at(i);
        auto* rel = dynamic_cast<IBRNDictionaryRelationship*>(object);
        if (!rel)
            continue;
        // A relationship that lacks its parent or child table cannot be synchronized and is
        // deleted.
        if (rel->GetParentEntity() && rel->GetChildEntity())
            rel->ClearPairsDropped();
        else
            Delete(object);
    }

    QList<TBRNNamedObject*> changed;
    QList<TBRNNamedObject*> relationships;
    for (TBRNNamedObject* object : m_items)
        if (dynamic_cast<IBRNDictionaryRelationship*>(object))
            relationships.append(object);
    // Every pass that changes something changes a key; a model whose keys
    // never settle (a broken cycle of identifying relationships) must not
    // hang the program, so the passes are bounded.
    const int maxPasses = (relationships.size() + 1) * 100;
    // Repeats until a pass changes nothing. A change to a child table's key may matter to
    // relationships for which that table is the parent, and these can stand earlier in the list,
    // so after a change the pass starts over. With 3 relationships at most 400 passes are made.
    for (int pass = 0; pass < maxPasses; ++pass) {
        bool changedAny = false;
        for (TBRNNamedObject* object : std::as_const(relationships)) {
            auto* rel = dynamic_cast<IBRNDictionaryRelationship*>(object);
            // The handler is replaced for the length of the call and put back on both ways out, so
            // an exception does not leave the temporary one bound.
            TBRNNamedObject::TNotifyEvent saved = rel->BeforeObjectChangeEvent();
            rel->BeforeObjectChangeEvent() = [this](TBRNNamedObject* o) { DoBeforeObjectChange(o); };
            bool result = false;
            try {
                result = rel->SynchronizePairs(changed);
            } catch (...) {
                rel->BeforeObjectChangeEvent() = saved;
                throw;
            }
            rel->BeforeObjectChangeEvent() = saved;
            if (result) {
                changedAny = true;
                break;
            }
        }
        if (!changedAny)
            break;
    }

    for (TBRNNamedObject* object : m_items)
        if (auto* entity = dynamic_cast<TBRNObjectWithConnections*>(object))
            entity->ClearKeyChangeRecord();

    QList<TBRNNamedObject*> done;
    for (TBRNNamedObject* entity : std::as_const(changed)) {
        // A table can be recorded in several passes but reports one change. One that has left the
        // dictionary in the meantime is skipped.
        if (!entity || done.contains(entity) || !Contains(entity))
            continue;
        done.append(entity);
        entity->DoChange();
    }
}

// Making the foreign keys not null alters child tables, so the relationships are settled again
// afterwards.
void TBRNDataDictionary::ApplyMandatoryParents()
{
    for (TBRNNamedObject* object : m_items)
        if (auto* rel = dynamic_cast<IBRNDictionaryRelationship*>(object))
            rel->MakeForeignKeyNotNull();
    RefreshRelationships();
}

// ---------------------------------------------------------------------------
// Names and counterparts

void TBRNDataDictionary::ConvertNameCase(int mode)
{
    // The inherited part runs first; what follows takes care of the objects that tables and
    // relationships own and that are not in the list. Mode 0 changes nothing here.
    TBRNDatabaseObjectsList::ConvertNameCase(mode);
    if (mode == 0)
        return;
    auto convertName = [mode](TBRNNamedObject* object) {
        object->SetName(ApplyCaseMode(mode, object->GetName()));
        object->SetNameTemplate(ApplyCaseMode(mode, object->NameTemplate));
    };
    auto convertTemplates = [mode](const TBRNNamedObject* owner) {
        QList<TBRNNamedObject*> owned;
        if (const auto* db = dynamic_cast<const TBRNDatabaseObject*>(owner))
            db->GetNameTemplateObjects(owned);
        for (TBRNNamedObject* object : std::as_const(owned))
            object->SetNameTemplate(ApplyCaseMode(mode, object->NameTemplate));
    };
    for (TBRNNamedObject* object : m_items) {
        if (datadict_IsEntity(object)) {
            const auto* entity = static_cast<const TBRNObjectWithConnections*>(object);
            QList<TBRNNamedObject*> children;
            entity->GetChildObjects(okAttribute, children);
            for (TBRNNamedObject* attribute : std::as_const(children)) {
                convertName(attribute);
                convertTemplates(attribute);
            }
            children.clear();
            entity->GetChildObjects(okTrigger, children);
            entity->GetChildObjects(okIndex, children);
            entity->GetChildObjects(okConstraint, children);
            for (TBRNNamedObject* child : std::as_const(children))
                convertName(child);
            convertTemplates(entity);
        } else if (auto* rel = dynamic_cast<IBRNDictionaryRelationship*>(object)) {
            // Only the template of the foreign key is converted, not a name of its own.
            if (TBRNNamedObject* fk = rel->GetForeignKeyConstraintObject())
                fk->SetNameTemplate(ApplyCaseMode(mode, fk->NameTemplate));
        }
    }
}

// Finds the object of this dictionary that corresponds to one from another. An owned object is
// looked up through its owner: first the owner's counterpart, then among that one's children the
// object with the same ID and class. The recursion ends at objects that no table or relationship
// owns, which the inherited search handles.
TBRNNamedObject* TBRNDataDictionary::FindCounterpart(const TBRNNamedObject* object) const
{
    if (!object)
        return nullptr;
    auto sameIn = [object](const QList<TBRNNamedObject*>& list) -> TBRNNamedObject* {
        for (TBRNNamedObject* candidate : list)
            if (candidate->ID == object->ID && candidate->ClassType() == object->ClassType())
                return candidate;
        return nullptr;
    };
    auto childrenOf = [](const TBRNNamedObject* entity, int kind) {
        QList<TBRNNamedObject*> list;
        if (const auto* e = dynamic_cast<const TBRNObjectWithConnections*>(entity))
            e->GetChildObjects(kind, list);
        return list;
    };

    const int kind = object->Kind;
    if (kind == okConstraint || kind == okTableConstraint || kind == okColumnConstraint) {
        // The table of a constraint: up the owners to a table; a relationship's
        // foreign key belongs to the child table.
        const TBRNNamedObject* entity = nullptr;
        for (const TBRNPersistent* owner = object->Owner; owner;) {
            const auto* named = dynamic_cast<const TBRNNamedObject*>(owner);
            // The chain of owners ends without a table here, and the constraint has no
            // counterpart.
            if (!named)
                break;
            if (dynamic_cast<const TBRNObjectWithConnections*>(named)) {
                entity = named;
                break;
            }
            if (const auto* rel = dynamic_cast<const IBRNDictionaryRelationship*>(named)) {
                entity = rel->GetChildEntity();
                break;
            }
            owner = named->Owner;
        }
        const TBRNNamedObject* entityCounterpart = entity ? FindCounterpart(entity) : nullptr;
        return entityCounterpart ? sameIn(childrenOf(entityCounterpart, okConstraint)) : nullptr;
    }

    const auto* ownerObject = dynamic_cast<const TBRNNamedObject*>(object->Owner);
    // A cast of a null pointer gives null, so an object without a named owner passes both tests as
    // false and goes to the inherited search.
    const bool ownerIsEntity = dynamic_cast<const TBRNObjectWithConnections*>(ownerObject) != nullptr;
    const bool ownerIsRelationship = dynamic_cast<const IBRNDictionaryRelationship*>(ownerObject) != nullptr;
    if (!ownerIsEntity && !ownerIsRelationship)
        return TBRNDatabaseObjectsList::FindCounterpart(object);

    const TBRNNamedObject* ownerCounterpart = FindCounterpart(ownerObject);
    if (!ownerCounterpart)
        return nullptr;
    if (ownerIsEntity) {
        if (kind == okAttribute || kind == okIndex || kind == okTrigger)
            return sameIn(childrenOf(ownerCounterpart, kind));
        return nullptr;
    }
    QList<TBRNNamedObject*> pairs;
    if (const auto* rel = dynamic_cast<const IBRNDictionaryRelationship*>(ownerCounterpart))
        rel->GetPairObjects(pairs);
    return sameIn(pairs);
}

// ---------------------------------------------------------------------------
// Persistence

QString TBRNDataDictionary::SaveClassToText(TBRNNamedObjectClass cls, const QString& tag) const
{
    QString out;
    AppendClassText(out, cls, tag);
    return out;
}

// Writes the objects of the class between the tags of the list, in list order. The tags are
// written even when there are no objects, so the list appears as an empty block, which reading
// accepts.
void TBRNDataDictionary::AppendClassText(QString& out, TBRNNamedObjectClass cls, const QString& tag,
                                         TextWriteAhead* ahead) const
{
    // The same text as WriteElementValue(tag, elements), written in place.
    AppendOpeningTag(out, tag);
    for (TBRNNamedObject* object : m_items) {
        if (!object->IsClass(cls))
            continue;
        if (ahead)
            ahead->Ahead();
        object->AppendElement(out);
        // The event wants a sender it may change, while saving is const; the cast serves only to
        // pass the sender.
        if (OnSaveProgress)
            OnSaveProgress.Emit(const_cast<TBRNDataDictionary*>(this), 1);
    }
    AppendClosingTag(out, tag);
}

void TBRNDataDictionary::AppendKindText(QString& out, int kind, TextWriteAhead* ahead) const
{
    // Objects are written by the class registered for their kind; while no
    // class is registered, by their kind number.
    const QString tag = ObjectKindListTag(kind);
    if (TBRNNamedObjectClass cls = GetObjectKindClass(kind)) {
        AppendClassText(out, cls, tag, ahead);
        return;
    }
    AppendOpeningTag(out, tag);
    for (TBRNNamedObject* object : m_items) {
        if (object->Kind != kind)
            continue;
        if (ahead)
            ahead->Ahead();
        object->AppendElement(out);
        if (OnSaveProgress)
            OnSaveProgress.Emit(const_cast<TBRNDataDictionary*>(this), 1);
    }
    AppendClosingTag(out, tag);
}

QString TBRNDataDictionary::SaveToText() const
{
    const QString tag = ObjectKindTag(okDataDictionary);
    QString out = QLatin1String("\r\n<") + tag + QLatin1Char('>');
    out += WriteFieldValue(QStringLiteral("DBID"), GetDBID());
    // Bound to the text being built and told before each object is written. It is shared by the
    // kinds, as they go into the same text.
    TextWriteAhead ahead(out);
    // The order of the kinds in the text may differ from KindOrder, by which they are read, as
    // reading finds each list block by its tag.
    for (int kind : SaveOrder)
        AppendKindText(out, kind, &ahead);
    AppendClosingTag(out, tag);
    return out;
}

// Reads a whole model. Nothing here removes objects already present, so a caller who wants only
// those of the text clears the dictionary first.
void TBRNDataDictionary::LoadFromText(const QString& text)
{
    // A text cut short or not a model at all is refused before anything of
    // it is read, so the model is never left holding part of it.
    // The same pass finds the list blocks of all kinds.
    // It also records where the objects' elements and the tables' children
    // end, so that the readers look those ends up instead of searching.
    QStringList indexedTags;
    for (int kind : KindOrder)
        indexedTags.append(ObjectKindListTag(kind));
    for (int kind : KindOrder)
        indexedTags.append(ObjectKindTag(kind));
    indexedTags += TBRNEntity::ChildElementTags();
    // The list tags were put in first, so the block of KindOrder[k] has the index k. The loop
    // below relies on this and on blocks having the same order as KindOrder.
    XMLElementIndex index(indexedTags);
    CheckXMLIntact(text, QStringLiteral("The model text"), ObjectKindTag(okDataDictionary), index);
    QList<XMLFirstElement> blocks;
    for (qsizetype k = 0; k < qsizetype(KindOrder.size()); ++k) {
        if (index.IsFilled() && index.NameIndex(indexedTags.at(k)) == k) {
            blocks.append(index.First(k, 0, text));
        } else {
            // If the index was not filled, or a tag is not at its expected place, the blocks are
            // searched for in the text instead; the result replaces what was gathered so far.
            blocks = FindFirstXMLElements(indexedTags.mid(0, qsizetype(KindOrder.size())), text);
            break;
        }
    }
    datadict_FlagGuard loading(Loading);
    int position = 1;
    QString dbid;
    ReadFieldValue(QStringLiteral("DBID"), position, text, dbid, DefaultDBID);
    SetDBID(dbid);
    datadict_LoadObjects(text, false, false, &blocks, index.IsFilled() ? &index : nullptr);
    // Comes before RefreshRelationships, which works on the attributes of the tables and needs
    // their IDs to be distinct. The property counts come last, when the definitions are loaded.
    RepairDuplicateAttributeIDs();
    ConvertOldGroupboxes();
    RefreshRelationships();
    UpdateUserDefinedPropertyCounts();
}

void TBRNDataDictionary::LoadObjects(const QString& text, bool asNew, bool keepMapping)
{
    datadict_LoadObjects(text, asNew, keepMapping, nullptr, nullptr);
}

// Reads the objects of a text into the dictionary. With asNew they get new names and IDs; with
// keepMapping the IDs read and given are recorded so that connections can follow. The blocks and
// the index are optional help from LoadFromText: without them the blocks are searched here and the
// ends of elements are found by scanning.
void TBRNDataDictionary::datadict_LoadObjects(const QString& text, bool asNew, bool keepMapping,
                                              const QList<XMLFirstElement>* knownBlocks,
                                              const XMLElementIndex* index)
{
    // Two parallel lists: the ID at place i in the first was replaced by the one at place i in the
    // second. While an object is being handled the first list is one longer.
    QStringList readIDs;
    QStringList givenIDs;
    // New objects get names unique in the model: the names in use are
    // gathered once (a name may be costly to make, as a relationship's
    // templated name is) and each name given is added.
    const auto upperAscii = [](QString text) {
        for (QChar& c : text)
            if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
                c = QChar(c.unicode() - 32);
        return text;
    };
    QSet<QString> namesInUse;
    if (asNew)
        for (int i = 0; i < Count(); ++i)
            namesInUse.insert(upperAscii(GetObject(i)->GetName()));
    // The list blocks of all kinds are found in one pass over the text.
    QList<XMLFirstElement> foundBlocks;
    if (!knownBlocks) {
        QStringList listTags;
        for (int kind : KindOrder)
            listTags.append(ObjectKindListTag(kind));
        foundBlocks = FindFirstXMLElements(listTags, text);
    }
    const QList<XMLFirstElement>& blocks = knownBlocks ? *knownBlocks : foundBlocks;
    for (qsizetype k = 0; k < qsizetype(KindOrder.size()); ++k) {
        const int kind = KindOrder[k];
        // Without a mapping, the ends of a copied connection would still carry the IDs of the
        // source, so connections are left out.
        if (asNew && !keepMapping && datadict_IsConnectionKind(kind))
            continue;
        // Elements are read inside the kind's list block when there is one, so
        // that an element of the same tag nested in another object is never
        // taken for a top-level object.
        // The block is read where it stands in the text, never copied whole.
        const QString tag = ObjectKindTag(kind);
        const XMLFirstElement& block = blocks.at(k);
        qsizetype sourceBegin = 0;
        qsizetype sourceEnd = text.size();
        if (block.Found && block.End > block.Begin) {
            // Neither case applies when the text has no list block for the kind; then the whole
            // text is searched for its elements.
            sourceBegin = block.Begin;
            sourceEnd = block.End;
        } else if (block.OpenTagAsGiven) {
            continue; // the kind's list block is empty
        }
        const TBRNNamedObjectClass cls = GetObjectKindClass(kind);
        qsizetype position = sourceBegin;
        qsizetype elementBegin = 0;
        qsizetype elementEnd = 0;
        QString element;
        // The positions in the index hold only for the text they were taken from. The size is
        // compared as a check, and -1 selects the plain search.
        const qsizetype indexed = index && index->TextSize() == text.size() ? index->NameIndex(tag) : -1;
        auto nextElement = [&] {
            return indexed >= 0 ? index->FindRange(indexed, 0, position, text, sourceEnd, elementBegin, elementEnd)
                                : FindXMLTagRange(tag, position, text, sourceEnd, elementBegin, elementEnd);
        };
        // Only blanks stand between the elements of a list block: an element
        // of another name there (a changed tag) is reported, never skipped.
        const bool checkGaps = block.Found && block.End > block.Begin;
        qsizetype gapFrom = sourceBegin;
        bool endedByEmpty = false;
        // An empty element ends the list, as a missing one does.
        while (nextElement()) {
            if (elementEnd <= elementBegin) {
                endedByEmpty = true;
                break;
            }
            if (checkGaps) {
                CheckXMLListGap(text, gapFrom, XMLOpeningTagBefore(text, elementBegin), QStringLiteral("The model text"),
                                ObjectKindListTag(kind), tag);
                // The next gap begins behind the element just found, where nextElement has left
                // the position.
                gapFrom = position;
            }
            // The element's buffer is reused from one object to the next.
            element.truncate(0);
            element.append(QStringView(text).mid(elementBegin, elementEnd - elementBegin));
            // Tested here and not before the loop, so that a kind without a class matters only if
            // the text really holds an object of it.
            if (!cls)
                throw EBRNException(QStringLiteral("Unable to read objects of the kind \"%1\": the kind has no class.")
                                        .arg(ObjectKindDisplayName(kind)));
            if (OnProgress)
                OnProgress.Emit(this, element.size());
            TBRNNamedObject* object = AddNew(cls, false);
            if (!object)
                throw EBRNException(QStringLiteral("Unable to create an object of the kind \"%1\".")
                                        .arg(ObjectKindDisplayName(kind)));
            try {
                // The object's readers find its children's ends in the index.
                std::optional<XMLElementIndexScope> scope;
                if (indexed >= 0)
                    scope.emplace(*index, element, elementBegin);
                object->ReadProperties(element);
            } catch (...) {
                // A half-read object is not left in the model.
                Delete(object);
                throw;
            }
            if (keepMapping) {
                readIDs.append(object->ID);
                QString parentID, childID;
                auto* connection = dynamic_cast<IBRNDictionaryConnection*>(object);
                if (connection && datadict_IsConnectionKind(kind) && object->GetConnectionEnds(parentID, childID)) {
                    const int pr = readIDs.indexOf(parentID);
                    const int c = readIDs.indexOf(childID);
                    // Tables read as 10 and 11 and given the IDs A and B leave [10, 11] and [A,
                    // B], so a connection from 10 to 11 becomes one from A to B. This needs the
                    // tables and subcategories to come before the connections in KindOrder. An end
                    // not in the lists leaves the connection unchanged.
                    if (pr >= 0 && c >= 0 && pr < givenIDs.size() && c < givenIDs.size()) {
                        const TBRNNamedObject* parent = FindByID(givenIDs.at(pr));
                        const TBRNNamedObject* child = FindByID(givenIDs.at(c));
                        auto isEnd = [](const TBRNNamedObject* o) {
                            return o && (o->Kind == okEntity || o->Kind == okSubCategory);
                        };
                        if (isEnd(parent) && isEnd(child))
                            connection->SetConnectionEnds(givenIDs.at(pr), givenIDs.at(c));
                    }
                }
                // A copied connection whose parent or child is not in this
                // model (text from another project) is left out, never left
                // pointing at nothing.
                if (asNew && connection && datadict_IsConnectionKind(kind) &&
                    (!object->GetConnectionEnds(parentID, childID) || !FindByID(parentID) || !FindByID(childID))) {
                    // Keeps the two lists in step, as the loop goes on without giving this object
                    // an entry in the second.
                    readIDs.removeLast();
                    // It still holds the copied ID, which may be one of ours:
                    // whatever its removal reaches by ID must not be ours.
                    object->SetID(NewID());
                    Delete(object);
                    continue;
                }
            }
            if (OnObjectLoaded)
                OnObjectLoaded(this, object, element);
            if (asNew) {
                // The lowest free number after the stored name, as GetUniqueName gives.
                const QString base = object->GetName();
                QString name = base;
                // If ORDERS and ORDERS2 are taken, the copy becomes ORDERS3. The comparison
                // ignores the case of a-z, so "orders" counts as taken too.
                for (int counter = 2; namesInUse.contains(upperAscii(name)); ++counter)
                    name = base + QString::number(counter);
                object->SetName(name);
                // The name is asked back from the object, since one that uses a template may not
                // answer with the name just set.
                namesInUse.insert(upperAscii(object->GetName()));
                object->SetID(NewID());
                OnNewObjectLoaded.Emit(object);
            }
            if (keepMapping)
                givenIDs.append(object->ID);
        }
        if (checkGaps && !endedByEmpty)
            CheckXMLListGap(text, gapFrom, sourceEnd, QStringLiteral("The model text"), ObjectKindListTag(kind), tag);
    }
    // A loaded model is put in the order of its IDs. New objects stay where they were added,
    // behind those already there.
    if (!asNew)
        SortByID();
}

void TBRNDataDictionary::SaveToFolder(int kind, const QString& folder, QStringList* fileList)
{
    // Files are named by object ID: a name can hold anything, an ID cannot
    // lead out of the folder, and two objects never share a file.
    TBRNDatabaseObjectsList::SaveToFolder(kind, folder, fileList);
}

void TBRNDataDictionary::DoObjectSavedToFolder(TBRNNamedObject*)
{
    if (OnSaveProgress)
        OnSaveProgress.Emit(this, 1);
}

namespace {

QString datadict_ProjectFileName(const QString& folder, const QString& name)
{
    // A name that leaves nothing but blanks after cleaning would give a file without a proper
    // name, so "_.dds" is used.
    QString base = RemoveInvalidFileNameChars(name);
    if (base.trimmed().isEmpty())
        base = QStringLiteral("_");
    return datadict_JoinFolder(folder, base + QStringLiteral(".dds"));
}

} // namespace

// The project file holds just the DBID; the objects go into one folder for each kind, which is
// made even if there are none of that kind.
void TBRNDataDictionary::SaveToFolderProject(const QString& folder, const QString& name, QStringList* fileList)
{
    const QString text = WriteElementValue(ObjectKindTag(okDataDictionary),
                                           WriteFieldValue(QStringLiteral("DBID"), GetDBID()));
    QDir().mkpath(folder);
    WriteXMLFile(text, datadict_ProjectFileName(folder, name), true, fileList);
    for (int kind : KindOrder) {
        const QString kindFolder = datadict_JoinFolder(folder, ObjectKindProjectFolder(kind));
        QDir().mkpath(kindFolder);
        SaveToFolder(kind, kindFolder, fileList);
    }
}

void TBRNDataDictionary::LoadFromFolderProject(const QString& folder, const QString& name, QStringList* errorList,
                                               QStringList* loadedList)
{
    const QString fileName = datadict_ProjectFileName(folder, name);
    // Without a project file the text is empty, so the DBID falls back to DefaultDBID and the
    // folders are read all the same.
    const QString text = QFileInfo(fileName).isFile() ? LoadTextFileExact(fileName) : QString();
    int position = 1;
    QString dbid;
    ReadFieldValue(QStringLiteral("DBID"), position, text, dbid, DefaultDBID);
    // The target is set before the objects are read, as in LoadFromText.
    SetDBID(dbid);
    if (loadedList)
        loadedList->append(fileName);
    for (int kind : KindOrder)
        LoadFromFolder(kind, datadict_JoinFolder(folder, ObjectKindProjectFolder(kind)), errorList, loadedList);
}
