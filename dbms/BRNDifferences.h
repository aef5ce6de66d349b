// What an alter run needs of a comparison's result: the differences found
// between a model and a database, each for one model object ID, with its
// status and whether the user kept it selected. The comparison fills a list of
// this class (or derives its own); the alter run only looks differences up.
#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

// Status of a difference.
enum TBRNDifferenceStatus : int { dsLeftOnly = 1, dsUnchanged = 2, dsChanged = 3, dsRightOnly = 4 };

class TBRNDifference {
public:
    TBRNDifference() = default;
    TBRNDifference(const QString& objectID, int status, bool selected)
        : ObjectID(objectID), Status(status), Selected(selected)
    {
    }
    virtual ~TBRNDifference() = default;

    QString ObjectID;
    int Status = dsUnchanged;
    // The user's choice to apply the difference.
    bool Selected = true;
};

class TBRNDifferences {
public:
    TBRNDifferences() = default;
    virtual ~TBRNDifferences() = default;
    TBRNDifferences(const TBRNDifferences&) = delete;
    TBRNDifferences& operator=(const TBRNDifferences&) = delete;

    // The difference whose object ID equals the text exactly; nullptr when none.
    virtual TBRNDifference* FindByObjectID(const QString& id) const;

    // Takes the difference over; a later one for the same ID hides an earlier one.
    TBRNDifference* Add(std::unique_ptr<TBRNDifference> difference);
    TBRNDifference* Add(const QString& objectID, int status, bool selected = true);
    int Count() const { return static_cast<int>(m_items.size()); }
    TBRNDifference* Item(int index) const { return m_items.at(static_cast<size_t>(index)).get(); }
    void Clear();

private:
    std::vector<std::unique_ptr<TBRNDifference>> m_items;
    QHash<QString, TBRNDifference*> m_byID;
};
