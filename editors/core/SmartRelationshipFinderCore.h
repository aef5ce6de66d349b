// The smart relationship finder's search: for every table with a primary key
// it looks in every other table for columns (or an index) that look like a
// foreign key to that key, judged by data type and by the names of the
// columns and of the parent table, and proposes the relationships the model
// lacks. Adding the ticked proposals creates the relationships.
#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

class TBRNAttribute;
class TBRNDataDictionary;
class TBRNEntity;
class TBRNNamedObject;

struct TPotentialRelationship {
    QList<TBRNAttribute*> ParentAttributes;   // the parent's key, in key order
    QList<TBRNAttribute*> ChildAttributes;    // paired by position
    bool Add = false;

    TBRNEntity* ParentEntity() const;
    TBRNEntity* ChildEntity() const;
    // The names joined by ", ".
    QString ParentAttributesText() const;
    QString ChildAttributesText() const;
};

class TSmartRelationshipSearch {
public:
    explicit TSmartRelationshipSearch(TBRNDataDictionary* dictionary) : DataDictionary(dictionary) {}

    TBRNDataDictionary* DataDictionary;
    std::vector<std::unique_ptr<TPotentialRelationship>> Proposals;

    // Fills Proposals anew.
    void FindCandidates();
    // Adds one relationship per proposal whose Add flag is set, named after
    // the project's templates; returns the relationships added.
    QList<TBRNNamedObject*> AddSelectedRelationships(const QString& relationshipTemplate,
                                                     const QString& foreignKeyTemplate);

    // Whether candidate attribute C looks like a foreign key to parent key
    // attribute P.
    bool AttributesMatch(const TBRNAttribute* p, const TBRNAttribute* c) const;

private:
    struct TInfo {
        QString Name;          // upper case
        QString EntityName;    // upper case
        QString TypeName;
        int KeyCount = 0;      // primary key attributes of the owner
        bool PrimaryKey = false;
        bool ForeignKey = false;
    };
    // Upper-cased names and the other facts of every attribute, computed once.
    std::vector<TInfo> m_info;
    QHash<const TBRNAttribute*, int> m_index;
    const TInfo& info(const TBRNAttribute* a) const;
    bool listsMatch(const QList<TBRNAttribute*>& parents, const QList<TBRNAttribute*>& candidates) const;
};
