// Searching attributes and domains by data type, and giving the chosen ones
// another data type or a domain, without widgets.
#pragma once

#include "editors/core/SearchReplaceCore.h"

#include <QString>
#include <QStringList>

#include <functional>

class TBRNDataDictionary;
class TBRNNamedObject;
class TSLDatatypes;

struct TDataTypeCriteria {
    QString SearchType; // a list name, or "@" and a domain name
    int SearchLength = 0;
    int SearchPrecision = 0;
    bool IgnoreLength = true;
    bool IgnorePrecision = true;
    QString ReplaceType; // a list name, or "@" and a domain name
    int ReplaceLength = 0;
    int ReplacePrecision = 0;
    bool PreserveLength = true;
    bool PreservePrecision = true;
    bool SearchDomains = true;
};

// The choices of both combo boxes: the list names sorted, then "@" and each
// domain name, sorted.
QStringList DataTypeChoices(const TBRNDataDictionary& dictionary);
// The capability bits of a choice ("@" domain: its own data type's).
unsigned DataTypeChoiceCapabilities(const TBRNDataDictionary& dictionary, const QString& choice);

bool MatchesDataType(const TBRNNamedObject* object, const TDataTypeCriteria& criteria);
// Every matching attribute (and domain, when asked) of the dictionary, in order.
TSearchHits CollectDataTypeHits(const TBRNDataDictionary& dictionary, const TDataTypeCriteria& criteria);

// Replaces the data type of one object when it still matches; "" when done or
// not matching, else why it was skipped.
QString ReplaceDataType(TBRNNamedObject* object, const TBRNDataDictionary& dictionary,
                        const TDataTypeCriteria& criteria);

struct TDataTypeReplaceOutcome {
    int Changed = 0;
    QStringList Skipped; // "<name>: <why>"
};
// ReplaceDataType for every selected hit in order; BeforeChange gets each
// object before it changes (undo).
TDataTypeReplaceOutcome ReplaceDataTypes(TSearchHits& hits, const TBRNDataDictionary& dictionary,
                                         const TDataTypeCriteria& criteria,
                                         const std::function<void(TBRNNamedObject*)>& beforeChange);
