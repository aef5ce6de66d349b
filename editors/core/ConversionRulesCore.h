// The rules of one source and destination pair of a destination's ".dcr"
// file: reading them apart from the rules of other sources, ordering and
// checking them, and writing the file back.
#pragma once

#include "model/SLConversionRules.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TConversionRulesEdit {
public:
    QString SourceDBID;
    QString DestinationDBID;
    std::vector<std::unique_ptr<TDCRLine>> Rules; // the pair's, edited
    QStringList KeptLines;                         // lines of other sources, as read

    // Reads the file when it exists (a missing file gives no rules).
    void Load(const QString& fileName, const QString& sourceDBID, const QString& destinationDBID);
    // A new rule with the first source type; returns its index.
    int AddRule(const QString& firstSourceType);
    void DeleteRule(int index);
    // By source data type, then the start and end of the length range; stable.
    void SortRules();
    // Sorts, then checks in order; raises the first failure's message with
    // FailedIndex set to the rule.
    void Validate();
    int FailedIndex = -1;
    // Header, the pair's rules, then the kept lines; written atomically.
    void Save(const QString& fileName);
};

// The sort value of a "Length range from" (or to) text: blank the largest
// integer, a non-numeric text one less.
int ConversionRangeValue(const QString& text);
