/*
 * Models the result of a comparison as a list of differences, each with a status, a selection flag
 * and its own detail items. Status travels as a number inside the objects and as a name in
 * property values and saved text, with one pair of functions converting between the two. The list
 * fills its counters only when a count method runs, so they must be run again after statuses,
 * selection or contents change. Lookup by ID goes through a hash built on demand and rebuilt once
 * the list's change stamp moves.
 */
#include "dbms/BRNDifferences.h"

#include "foundation/TaggedText.h"

namespace {

bool diffs_SameText(const QString& a, const char* b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

} // namespace

// These names are also data: SaveToText writes them and StatusFromText matches against them, so
// rewording one changes both the saved text and what is recognised on input. An unknown status
// gives a null string.
QString DifferenceStatusName(int status)
{
    switch (status) {
    case dsLeftOnly: return QStringLiteral("Left only");
    case dsUnchanged: return QStringLiteral("Unchanged");
    case dsChanged: return QStringLiteral("Changed");
    case dsRightOnly: return QStringLiteral("Right only");
    default: return QString();
    }
}

// ---------------------------------------------------------------------------
// TBRNDiffDetailsItem

QString TBRNDiffDetailsItem::SaveToText() const
{
    return WriteXMLBlock(QStringLiteral("DIFFITEM"), WriteXMLTag(QStringLiteral("RIGHTSTRING"), RightString)
                                                         + WriteXMLTag(QStringLiteral("LEFTSTRING"), LeftString)
                                                         + WriteXMLTag(QStringLiteral("STATUS"),
                                                                       DifferenceStatusName(Status)));
}

// ---------------------------------------------------------------------------
// TBRNDifference

TBRNDifference::TBRNDifference(TBRNPersistent* owner) : TBRNNamedObject(owner) {}

TBRNDifference::TBRNDifference(const QString& objectID, int status, bool selected) : TBRNNamedObject(nullptr)
{
    ObjectID = objectID;
    Status = static_cast<quint8>(status);
    Selected = selected;
}

TBRNDifference::~TBRNDifference() = default;

// Details keeps ownership through its unique_ptr; the caller gets a plain pointer for filling in
// the item and must not delete it.
TBRNDiffDetailsItem* TBRNDifference::AddDetail(quint8 status)
{
    Details.push_back(std::make_unique<TBRNDiffDetailsItem>(status));
    return Details.back().get();
}

// Tries each status from dsLeftOnly to dsRightOnly, so it relies on the four named values lying in
// that range. Case is ignored: "CHANGED" gives dsChanged, while empty or unknown text gives
// dsNone.
quint8 TBRNDifference::StatusFromText(const QString& text)
{
    for (quint8 status = dsLeftOnly; status <= dsRightOnly; ++status)
        if (text.compare(DifferenceStatusName(status), Qt::CaseInsensitive) == 0)
            return status;
    return dsNone;
}

QString TBRNDifference::GetPropertyValue(const QString& propertyName) const
{
    if (diffs_SameText(propertyName, "Status"))
        return DifferenceStatusName(Status);
    if (diffs_SameText(propertyName, "RightName"))
        return RightName;
    if (diffs_SameText(propertyName, "LeftName"))
        return LeftName;
    if (diffs_SameText(propertyName, "Description"))
        return Description;
    if (diffs_SameText(propertyName, "ObjectClassName"))
        return ObjectClassName;
    return TBRNNamedObject::GetPropertyValue(propertyName);
}

// Only Status and Description are handled here. RightName, LeftName and ObjectClassName, which
// GetPropertyValue answers itself, go to the base class when written.
void TBRNDifference::SetPropertyValue(const QString& propertyName, const QString& value)
{
    if (diffs_SameText(propertyName, "Status")) {
        Status = StatusFromText(value);
        return;
    }
    if (diffs_SameText(propertyName, "Description")) {
        Description = value;
        return;
    }
    TBRNNamedObject::SetPropertyValue(propertyName, value);
}

// The answer for "Selected" depends on the current status, so it can differ after Status is set.
int TBRNDifference::GetPropertyAccess(const QString& propertyName) const
{
    if (Status == dsUnchanged && diffs_SameText(propertyName, "Selected"))
        return 1;
    return TBRNNamedObject::GetPropertyAccess(propertyName);
}

// ---------------------------------------------------------------------------
// TBRNDifferences

TBRNDifference* TBRNDifferences::Add(const QString& objectID, int status, bool selected)
{
    auto* difference = new TBRNDifference(objectID, status, selected);
    difference->Owner = this;
    Add(difference);
    return difference;
}

namespace {

// Counts the differences that pass into the four counters by status; other
// status values are not counted.
template <class Pass>
void diffs_Count(const QList<TBRNNamedObject*>& items, qint32& leftOnly, qint32& rightOnly, qint32& unchanged,
                 qint32& changed, Pass pass)
{
    // Zeroing first makes a repeated count replace the old totals instead of adding to them, and
    // leaves zeros for an empty list.
    leftOnly = rightOnly = unchanged = changed = 0;
    for (TBRNNamedObject* object : items) {
        if (!pass(object))
            continue;
        // The unchecked cast requires every item in the list to be a TBRNDifference; the other
        // loops over m_items rely on this too.
        switch (static_cast<TBRNDifference*>(object)->Status) {
        case dsLeftOnly: ++leftOnly; break;
        case dsRightOnly: ++rightOnly; break;
        case dsUnchanged: ++unchanged; break;
        case dsChanged: ++changed; break;
        default: break;
        }
    }
}

} // namespace

void TBRNDifferences::CountByStatus()
{
    diffs_Count(m_items, LeftOnlyCount, RightOnlyCount, UnchangedCount, ChangedCount,
                [](const TBRNNamedObject*) { return true; });
}

void TBRNDifferences::CountSelectedByStatus()
{
    diffs_Count(m_items, SelectedLeftOnlyCount, SelectedRightOnlyCount, SelectedUnchangedCount, SelectedChangedCount,
                [](const TBRNNamedObject* object) { return object->Selected; });
}

// Overwrites every selection flag: unchanged items are deselected, and all others are selected,
// including those whose status is dsNone.
void TBRNDifferences::SelectAllChanged()
{
    for (TBRNNamedObject* object : m_items)
        object->Selected = static_cast<TBRNDifference*>(object)->Status != dsUnchanged;
}

TBRNDifference* TBRNDifferences::FindByObjectID(const QString& id) const
{
    // The flag forces the first build whatever the stamp holds; afterwards a differing stamp
    // discards the whole index.
    if (!m_indexBuilt || m_indexStamp != ChangeStamp()) {
        m_byID.clear();
        m_byID.reserve(Count());
        // Backwards, so that the first of equal IDs is the one kept.
        for (int n = Count() - 1; n >= 0; --n) {
            auto* difference = static_cast<TBRNDifference*>(m_items.at(n));
            // Inserting an existing key replaces its value. With equal IDs at positions 0 and 2,
            // position 2 goes in first and position 0 then overwrites it.
            m_byID.insert(difference->ObjectID, difference);
        }
        m_indexStamp = ChangeStamp();
        m_indexBuilt = true;
    }
    TBRNDifference* found = m_byID.value(id, nullptr);
    // A hit is checked against the object's present ID. If an object indexed as "A" now has ID
    // "B", a search for "A" must not return it, but another object may still carry "A".
    if (!found || found->ObjectID == id)
        return found;
    // The ID changed behind the index's back: look through the list.
    for (TBRNNamedObject* object : m_items) {
        auto* difference = static_cast<TBRNDifference*>(object);
        if (difference->ObjectID == id)
            return difference;
    }
    return nullptr;
}

// Appends to the list without clearing it, so calls for several kinds or statuses can gather into
// one list, in list order within each call. The entries are the same objects, not copies.
void TBRNDifferences::CollectSelected(QList<TBRNNamedObject*>& list, int objectKind, int status) const
{
    for (TBRNNamedObject* object : m_items) {
        const auto* difference = static_cast<TBRNDifference*>(object);
        if (object->Selected && difference->ObjectKind == objectKind && difference->Status == status)
            list.append(object);
    }
}
