// Conversion rules of a destination target: data type rules (".dcr") that map
// a data type of a source target with its length and precision to a data type
// of the destination, and function rules (".fcr") that rewrite default values.
// One file of each kind per destination holds the rules from every source; the
// lists below keep the rules of one source only.
#pragma once

#include "foundation/BRNException.h"
#include "model/zNamedObject.h"

#include <QString>
#include <QStringList>

class TSLDatatypes;

// Raised when a rules file exists but cannot be read.
class EConversionRulesError : public EBRNException {
public:
    using EBRNException::EBRNException;
};

class TSLDataTypeConversionRules : public QStringList {
public:
    // The header line the rule editor writes.
    static const QString FileHeader;

    // Loads the file, keeps the rules of the source id (ignoring case) and
    // sorts them. Raises EConversionRulesError when the file cannot be read.
    void LoadForSource(const QString& fileName, const QString& sourceDBID);
    // The first rule at or after start whose source data type is the name
    // (ignoring case); -1 when none.
    int FindRuleIndex(const QString& sourceDataType, int start) const;
    // The columns of a rule, trimmed except the range start text; a missing
    // column gives "" or -1 for the two numbers; an index outside the list
    // gives empty columns.
    void ParseRule(int index, QString& sourceID, QString& sourceDataType, QString& rangeFromText,
                   int& rangeFrom, int& rangeTo, QString& destDataType, QString& lengthConversion,
                   QString& precisionConversion) const;
    // Maps a source data type; false (outputs = inputs) when no rule applies.
    bool ApplyRule(const QString& sourceDataType, const QString& sourceLength, int sourcePrecision,
                   QString& destDataType, QString& destLength, int& destPrecision) const;
    static QString ConvertLength(const QString& sourceLength, const QString& conversion,
                                 int destPrecision);
    static int ConvertPrecision(int sourcePrecision, const QString& conversion);
    // Orders the rules by source data type, then by the start of their length
    // range (numbers first, then words, then the open range); stable.
    void SortRules();
};

class TSLFunctionConversionRules : public QStringList {
public:
    static const QString FileHeader;

    // Loads the file and keeps the rules of the source id, in file order.
    void LoadForSource(const QString& fileName, const QString& sourceDBID);
    // The rule whose source function is the default value, or else the last
    // rule whose source function begins it and is followed by "(", "[" or the
    // end of the text; -1 when none. Compared without blanks, a trailing "()"
    // or "[]" and case.
    int FindFunctionRuleIndex(const QString& defaultValue, int start) const;
    void ParseFunctionRule(int index, QString& sourceID, QString& sourceFunction,
                           QString& destFunction) const;
    // Rewrites a default value; an empty destination drops it. False and the
    // text unchanged when no rule applies.
    bool ApplyFunctionRule(const QString& defaultValue, QString& newText) const;

    // The normalised form used for the comparison.
    static QString NormalizeFunction(const QString& text);
};

// One data type rule as an object with named properties (the rule editor).
class TDCRLine : public TBRNNamedObject {
    TBRN_MODEL_CLASS(TDCRLine)
public:
    explicit TDCRLine(TBRNPersistent* owner = nullptr);

    // Not owned; set by the owner.
    const TSLDatatypes* SourceDataTypes = nullptr;
    QString SourceDBID;
    QString SourceDataType;
    QString SourceLengthRangeFrom;
    QString SourceLengthRangeTo;
    QString DestinationDataType;
    QString DestinationLengthConversion;
    QString DestinationPrecisionConversion;
    QString DestinationDBID;

    // Fills the column fields from a rule line (missing columns empty).
    void SetFromLine(const QString& line);
    // The rule as a line of its file.
    QString ToLine() const;
    // -1, 0 or 1: source data type (exact), then the start of the range.
    int Compare(const TDCRLine& other) const;

    // The eight column properties and the display texts "Source" and
    // "Destination"; any other name gives "".
    QString GetPropertyValue(const QString& propertyName) const override;
    void SetPropertyValue(const QString& propertyName, const QString& value) override;
    int GetPropertyAccess(const QString& propertyName) const override;
};
