// Comparing two data dictionaries: every top-level object of both sides is
// rendered as text (the DDL its target generates, or labelled property
// lines), rewritten by the user's comparison rules, and the two texts are
// diffed line by line into a list of differences (dbms/BRNDifferences.h).
//
// Comparison rules are search-and-replace steps applied to both texts before
// they are compared; a set of rules is stored as one text, a line per rule.
#pragma once

#include "dbms/BRNDifferences.h"
#include "model/zNamedObject.h"

#include <QList>
#include <QSet>
#include <QStringList>
#include <QString>

#include <memory>
#include <vector>

class TBRNDataDictionary;
class TBRNEntity;
class TBRNRelationship;
class TBRNSettingsList;
class TBRNStringMappingList;
class TBRNModelSQLTextBuilder;

// ---------------------------------------------------------------------------
// Comparison rules

class TBRNComparisonRule : public TBRNNamedObject {
    TBRN_MODEL_CLASS(TBRNComparisonRule)
    explicit TBRNComparisonRule(TBRNPersistent* owner = nullptr);

    QString TextToFind;
    QString ReplaceText;
    bool WholeWordsOnly = false;
    bool CaseSensitive = false;
    bool IsRegularExpression = false;

    void Assign(const TBRNPersistent* source) override;
    // "TextToFind", "ReplaceText", "WholeWordsOnly", "CaseSensitive",
    // "IsRegularExpression" (flags "Yes"/"No"), after the inherited names.
    QString GetPropertyValue(const QString& propertyName) const override;
    void SetPropertyValue(const QString& propertyName, const QString& value) override;

    // The stored line of the rule: CRNAME, CRTTF, CRRT, CRWW, CRCS, CRREGEX,
    // one after another on one line.
    QString WriteProperties() const override;
    // Reads the six elements of a stored line in order; a missing flag is "No".
    bool ReadProperties(const QString& line) override;
};

using TBRNComparisonRules = std::vector<std::unique_ptr<TBRNComparisonRule>>;

// Appends a rule for every line of the text that is not blank.
void ParseComparisonRules(const QString& rulesText, TBRNComparisonRules& list);
// The stored lines of the rules in order, each followed by a line break.
QString ComparisonRulesToText(const TBRNComparisonRules& list);
// Raises EBRNException naming the rule whose regular expression is invalid.
void CheckComparisonRules(const TBRNComparisonRules& rules);

// ---------------------------------------------------------------------------
// The comparer

class TBRNDDComparer {
public:
    TBRNDDComparer();
    ~TBRNDDComparer();
    TBRNDDComparer(const TBRNDDComparer&) = delete;
    TBRNDDComparer& operator=(const TBRNDDComparer&) = delete;

    // Not owned.
    TBRNDifferences* Differences = nullptr;
    bool WithProgress = false;
    bool DescriptiveText = false;
    bool IgnoreCase = false;
    bool HighlightChangedWords = true;
    // Not owned.
    TBRNDataDictionary* Left = nullptr;
    TBRNDataDictionary* Right = nullptr;

    // Empties the list and fills it with one difference per selected
    // top-level object that is not a connection. Raises "Missing source
    // and/or reference data dictionary." without both dictionaries, and
    // names the rule whose regular expression is invalid.
    void Compare(TBRNDifferences* differences, bool ignoreCase, bool descriptiveText,
                 const QString& comparisonRules, bool highlightChangedWords, bool withProgress);

    // The comparison text of one object: its DDL or description, the rules
    // applied, upper-cased (a-z) with IgnoreCase.
    QString GetObjectText(TBRNNamedObject* object, const QString& comparisonRules);
    QString GetObjectDDL(TBRNNamedObject* object);
    QString GetObjectDescription(TBRNNamedObject* object);
    QString DescribeEntity(TBRNEntity* table);

    // The text with every rule of the rules text applied in order (parsed
    // anew; a blank rules text changes nothing).
    static QString ApplyComparisonRules(const QString& text, const QString& rulesText);
    static QString ApplyComparisonRules(const QString& text, const TBRNComparisonRules& rules);

private:
    void CompareObject(TBRNDifference* difference, TBRNNamedObject* left, TBRNNamedObject* right);
    void FillOneSide(TBRNDifference* difference, TBRNNamedObject* object, quint8 status);
    QString ObjectText(TBRNNamedObject* object);
    void HighlightWords(TBRNDiffDetailsItem* item);

    // The rules of the running comparison, parsed once.
    TBRNComparisonRules m_rules;
    std::unique_ptr<TBRNModelSQLTextBuilder> m_sqlText;
};

// Compares copies of the two dictionaries (which stay unchanged) prepared
// with the options; the differences list is emptied, filled and counted.
// SchemaMappings may be nullptr; the rules text may be empty.
void CompareDataDictionaries(const TBRNDataDictionary* left, const TBRNDataDictionary* right,
                             TBRNDifferences* differences, const TBRNSettingsList& options,
                             const TBRNStringMappingList* schemaMappings, const QString& comparisonRules,
                             bool ignoreCase, bool descriptiveText, bool highlightChangedWords,
                             bool withProgress);

// For each mapping (From, To): schema From of the first and To of the second
// become "From<>To", in object names and in code.
void ApplySchemaMappings(TBRNDataDictionary* first, TBRNDataDictionary* second,
                         const TBRNStringMappingList* schemaMappings);

// ---------------------------------------------------------------------------
// Matching: the objects of the right dictionary take the IDs of their left
// counterparts, found by qualified name, by name under the schema mappings,
// by characteristics (renamed tables), then the parts of matched tables and
// the relationships. The left dictionary is never changed. An ID a right
// object takes is never left on another right object (that one first gets a
// new ID, its references moved along), and each left object is taken once.

class TBRNDataDictionaryIDMatcher {
public:
    TBRNDataDictionaryIDMatcher(TBRNDataDictionary* left, TBRNDataDictionary* right);
    ~TBRNDataDictionaryIDMatcher();
    TBRNDataDictionaryIDMatcher(const TBRNDataDictionaryIDMatcher&) = delete;
    TBRNDataDictionaryIDMatcher& operator=(const TBRNDataDictionaryIDMatcher&) = delete;

    TBRNDataDictionary* Left = nullptr;
    TBRNDataDictionary* Right = nullptr;
    // The right dictionary's top-level objects matched so far.
    QList<TBRNNamedObject*> Matched;
    // From: a schema of the left dictionary; To: its schema on the right.
    std::unique_ptr<TBRNStringMappingList> SchemaMappings;
    bool WithProgress = false;

    void MatchAll();

    // A top-level right object takes the left object's ID; connections,
    // attached objects, columns using a domain or sequence follow.
    void AdoptObjectID(TBRNNamedObject* rightObject, TBRNNamedObject* leftObject);
    // A column of a right table takes the left column's ID; key pairs,
    // index columns and key constraints follow.
    void AdoptAttributeID(TBRNNamedObject* rightColumn, TBRNNamedObject* leftColumn,
                          const QList<TBRNNamedObject*>& relationshipsWhereParent,
                          const QList<TBRNNamedObject*>& relationshipsWhereChild);

    void MatchColumns(TBRNEntity* right, TBRNEntity* left);
    void MatchSubObjectsByName(TBRNNamedObjectsList& right, const TBRNNamedObjectsList& left);
    void MatchRelationships();

private:
    struct Indexes;
    std::unique_ptr<Indexes> m_ix;

    void BuildIndexes();
    void MatchByQualifiedName();
    void MatchByNameAndSchema();
    void MatchRenamedTablesByRelationships();
    void MatchTablesByColumnLists();
    void MatchTableParts();
    bool IsFreeInRight(const QString& id) const;
    TBRNNamedObject* RightEnd(TBRNRelationship* relationship, bool parent) const;
    bool IsTaken(const TBRNNamedObject* left) const;
    bool SchemasAgree(const TBRNNamedObject* left, const TBRNNamedObject* right) const;
    void SetObjectID(TBRNNamedObject* object, const QString& id);
    void SetColumnID(TBRNEntity* table, TBRNNamedObject* column, const QString& id,
                     const QList<TBRNNamedObject*>& whereParent, const QList<TBRNNamedObject*>& whereChild);
    void Progress(const QString& text);
};

// Matches the right dictionary's IDs to the left's; SchemaMappings may be nullptr.
void MatchDataDictionaryIDs(TBRNDataDictionary* left, TBRNDataDictionary* right,
                            const TBRNStringMappingList* schemaMappings, bool withProgress);

// ---------------------------------------------------------------------------
// Merging: the selected differences of a comparison of a target (left) with
// a source (right) are applied to the target: left-only objects deleted,
// right-only objects copied in, changed objects replaced by the source's
// version, connections following their child objects. Options decide which
// of the target's own properties survive an update.

class TBRNDDMerger {
public:
    TBRNDDMerger();
    ~TBRNDDMerger();
    TBRNDDMerger(const TBRNDDMerger&) = delete;
    TBRNDDMerger& operator=(const TBRNDDMerger&) = delete;

    // The target as it was when the merge began.
    std::unique_ptr<TBRNDataDictionary> Before;
    // Not owned.
    TBRNDifferences* Differences = nullptr;
    // The differences to apply, in the order applied (not owning).
    QList<TBRNDifference*> ChangeList;
    // From: a schema of the target; To: its schema in the source.
    std::unique_ptr<TBRNStringMappingList> SchemaMappings;
    QString LabelForNewObjects;
    QString LabelForChangedObjects;
    bool KeepComments = false;
    bool KeepModelProperties = true;
    bool KeepDomains = true;
    bool KeepRelationships = false;
    bool KeepPreserveBlocks = false;
    // Not owned.
    TBRNDataDictionary* Target = nullptr;
    TBRNDataDictionary* Source = nullptr;
    // One line per relationship that lost key pairs naming columns gone from its tables.
    QStringList Reports;

    // Raises EBRNException without a target, a source or a list.
    void Merge(TBRNDifferences* differences);

    static int MergePriority(const TBRNDifference* difference);
    void BuildChangeList();
    void ApplyChange(TBRNDifference* difference);
    void MergeEntity(TBRNEntity* target, TBRNEntity* source);
    void MergeConnections();

private:
    struct SavedProperties;
    void SaveModelProperties(const TBRNNamedObject* object, SavedProperties& saved) const;
    void RestoreModelProperties(TBRNNamedObject* object, const SavedProperties& saved) const;
    void CopyModelProperties(const TBRNNamedObject* from, TBRNNamedObject* to) const;
    void PlainUpdate(TBRNNamedObject* target, TBRNNamedObject* source);
    TBRNNamedObject* AddFromSource(TBRNNamedObject* source, bool label);
    void AddMergeLabel(TBRNNamedObject* object, bool isNew) const;
    void RenameTakenSchemas();
    void RemoveBrokenKeyPairs();
    // IDs (upper case) of the objects taken from the source.
    QSet<QString> m_taken;
};

