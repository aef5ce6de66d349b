// The result of comparing two data dictionaries: one difference per compared
// top-level object with its status, both names, both comparison texts and the
// line-by-line details, and counters per status. The differences window lets
// the user select them; the merger, the alter run (through FindByObjectID),
// the differences report and the repository merge read them.
#pragma once

#include "model/zNamedObject.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// Status of a difference and of a detail line.
enum TBRNDifferenceStatus : quint8 {
    dsNone = 0,
    // Only in the left dictionary (text).
    dsLeftOnly = 1,
    dsUnchanged = 2,
    // The texts differ (the line was replaced).
    dsChanged = 3,
    dsRightOnly = 4,
};

// "", "Left only", "Unchanged", "Changed", "Right only"; "" for any other value.
QString DifferenceStatusName(int status);

// One line of the details: the two sides of a line step. Either string may
// enclose the changed words in "<BOLD>" and "</BOLD>".
class TBRNDiffDetailsItem {
public:
    explicit TBRNDiffDetailsItem(quint8 status = dsNone) : Status(status) {}

    QString RightString;
    QString LeftString;
    quint8 Status = dsNone;

    // The DIFFITEM element with RIGHTSTRING, LEFTSTRING and STATUS (the status name).
    QString SaveToText() const;
};

class TBRNDifference : public TBRNNamedObject {
    TBRN_MODEL_CLASS(TBRNDifference)
    explicit TBRNDifference(TBRNPersistent* owner);
    TBRNDifference(const QString& objectID, int status, bool selected);
    ~TBRNDifference() override;

    // The comparison texts, one entry per line; a side the object is missing
    // from has as many empty lines as the other side.
    QStringList LeftLines;
    QStringList RightLines;
    // One item per line step, in order.
    std::vector<std::unique_ptr<TBRNDiffDetailsItem>> Details;
    // The unquoted qualified names; empty on the side the object is missing from.
    QString LeftName;
    QString RightName;
    // The compared object's ID (the same on both sides after matching).
    QString ObjectID;
    quint8 ObjectKind = 0;
    // The class name of the compared model object ("TBRNEntity" ...).
    QString ObjectClassName;
    quint8 Status = dsNone;
    // (The inherited Description holds the planned action of a tool; Selected
    // tells which differences are to be applied or reported.)

    TBRNDiffDetailsItem* AddDetail(quint8 status);

    // "Status" (its name), "RightName", "LeftName", "Description",
    // "ObjectClassName"; anything else as a named object answers.
    QString GetPropertyValue(const QString& propertyName) const override;
    // "Status" (a status name), "Description"; anything else as a named object.
    void SetPropertyValue(const QString& propertyName, const QString& value) override;
    // "Selected" is read-only for an unchanged difference.
    int GetPropertyAccess(const QString& propertyName) const override;

    // 1..4 for a status name compared without regard to case; 0 for any other text.
    static quint8 StatusFromText(const QString& text);
};

class TBRNDifferences : public TBRNNamedObjectsList {
public:
    QString ClassName() const override { return QStringLiteral("TBRNDifferences"); }

    TBRNDifferences() : TBRNNamedObjectsList(true) {}

    qint32 LeftOnlyCount = 0;
    qint32 RightOnlyCount = 0;
    qint32 UnchangedCount = 0;
    qint32 ChangedCount = 0;
    qint32 SelectedLeftOnlyCount = 0;
    qint32 SelectedRightOnlyCount = 0;
    qint32 SelectedUnchangedCount = 0;
    qint32 SelectedChangedCount = 0;

    using TBRNNamedObjectsList::Add;
    // A new difference owned by the list, appended.
    TBRNDifference* Add(const QString& objectID, int status, bool selected = true);
    TBRNDifference* Item(int index) const { return static_cast<TBRNDifference*>(GetObject(index)); }

    void CountByStatus();
    void CountSelectedByStatus();
    // Selects every difference that is not unchanged and unselects the others.
    void SelectAllChanged();
    // The first difference whose ObjectID equals the text exactly; nullptr
    // when none. Found through an index rebuilt whenever the list changed (a
    // difference whose ObjectID changes after it was looked up wants Touch()).
    TBRNDifference* FindByObjectID(const QString& id) const;
    // Appends every selected difference of that kind and status, in list order.
    void CollectSelected(QList<TBRNNamedObject*>& list, int objectKind, int status) const;

private:
    mutable QHash<QString, TBRNDifference*> m_byID;
    mutable quint64 m_indexStamp = 0;
    mutable bool m_indexBuilt = false;
};
