// The data type of a column, domain or package item: the name of a definition
// of the target's data types list and the values its templates are filled
// with. It turns itself into DDL text through the list, checks itself against
// its definition, answers which properties the target supports and is stored
// as the DT element inside its owner's element.
#pragma once

#include "model/SLDatatypes.h"
#include "model/zDatabaseObject.h"

#include <memory>

class TBRNDataType : public TBRNDatabaseObject {
    TBRN_MODEL_CLASS(TBRNDataType)

    explicit TBRNDataType(TBRNPersistent* owner);

    int Precision = 0;
    int Seed = 1;
    int Increment = 1;
    bool Unsigned = false;
    bool ZeroFill = false;
    bool AllowZeroLength = false;
    bool AutoNumber = false;
    // Text so that values such as "MAX" fit; "0" means no length.
    QString Length = QStringLiteral("0");
    // The ListName of the definition the data type names.
    QString ListName;
    // The definition's PhysName filled with the values; refreshed by DoChange.
    QString PhysNameCache;

    // The texts few data types use; each reads "" while unset. They live in
    // one block made on the first non-empty value, so that a column whose data
    // type sets none of them carries a single pointer for all.
    const QString& Items() const { return rare_texts().Items; }
    const QString& Expression() const { return rare_texts().Expression; }
    const QString& CharacterSet() const { return rare_texts().CharacterSet; }
    const QString& Collation() const { return rare_texts().Collation; }
    const QString& SubType() const { return rare_texts().SubType; }
    const QString& SegmentSize() const { return rare_texts().SegmentSize; }
    const QString& DTOptions() const { return rare_texts().DTOptions; }
    const QString& ArrayOptions() const { return rare_texts().ArrayOptions; }
    // Members of a record type; kept in memory only.
    const QString& RecordElements() const { return rare_texts().RecordElements; }

    void Assign(const TBRNPersistent* source) override;
    // As the root's, but the object named to the callback is the owner.
    void ReportMessage(int level, const QString& message, const TBRNModelMessageEvent& callback = {}) override;
    QString GetPropertyValue(const QString& propertyName) const override;
    void SetPropertyValue(const QString& propertyName, const QString& value) override;
    // 2 when no definition of the list takes the property, 1 when this one's
    // does not, else 0.
    int GetPropertyAccess(const QString& propertyName) const override;
    // Raises the first problem of a new value before it is set.
    void ValidatePropertyValue(const QString& propertyName, const QString& value) override;
    // Checks the values against the definition, correcting what the
    // definition cannot hold; always true.
    bool Check(int option, const TBRNModelMessageEvent& callback = {}) override;
    // Refreshes the cached physical name; fires no event.
    void DoChange() override;

    // The DT element (the tag argument is ignored).
    QString WriteElement(const QString& tag = QString()) const override;
    // out += WriteElement(), written in place.
    void AppendElementTo(QString& out) const;
    bool ReadProperties(const QString& text) override;
    // ReadProperties of this class from tags noted once (see ReadNamedFields).
    void ReadDataTypeFields(const XMLTagList& tags, qsizetype from, qsizetype limit);

    void SetDataType(const QString& name);
    void SetLength(const QString& value);
    void SetPrecision(int value);
    void SetSeed(int value);
    void SetIncrement(int value);
    void SetUnsigned(bool value);
    void SetZeroFill(bool value);
    void SetAutoNumber(bool value);
    void SetAllowZeroLength(bool value);
    void SetItems(const QString& value);
    void SetExpression(const QString& value);
    void SetCharacterSet(const QString& value);
    void SetCollation(const QString& value);
    void SetSubType(const QString& value);
    void SetSegmentSize(const QString& value);
    void SetDTOptions(const QString& value);
    void SetArrayOptions(const QString& value);
    void SetRecordElements(const QString& value);
    // Length and precision from the definition, every other value to its start.
    void ApplyDefinitionDefaults();

    bool GetDefinition(TDefRec& def) const;
    TDataTypeValues GetValues() const;
    QString GetPhysicalText() const;
    QString GetAutoNumberText() const;
    QString GetPhysicalName() const;
    bool HasLength() const;
    bool ShowsZeroPrecision() const;
    int GetTypeGroup() const;
    // Takes the definition whose match text equals the physical name.
    void MatchPhysicalText();
    void Refresh() { DoChange(); }

    // The leading sign and digits of a text as an integer; 0 when none.
    static int LeadingInteger(const QString& text);

private:
    struct TRareTexts {
        QString Items;
        QString Expression;
        QString CharacterSet;
        QString Collation;
        QString SubType;
        QString SegmentSize;
        QString DTOptions;
        QString ArrayOptions;
        QString RecordElements;
    };
    const TRareTexts& rare_texts() const;
    // Stores one text without firing; an empty value makes no block.
    // Returns false when the value was already there.
    bool set_rare_text(QString TRareTexts::*field, const QString& value);
    void SetRareField(QString TRareTexts::*field, const QString& value)
    {
        if (set_rare_text(field, value))
            DoChange();
    }
    std::unique_ptr<TRareTexts> m_rareTexts;

    void dt_AppendElement(QString& out) const;
    template <class T>
    void SetField(T& field, const T& value)
    {
        if (field == value)
            return;
        field = value;
        DoChange();
    }
};

// While one lives on this thread, the next data type made starts without its
// definition's defaults: for the data type of a column made to be read at
// once, whose reader sets every value the defaults would.
class TBRNDataTypeReadScope {
public:
    TBRNDataTypeReadScope();
    ~TBRNDataTypeReadScope();
    TBRNDataTypeReadScope(const TBRNDataTypeReadScope&) = delete;
    TBRNDataTypeReadScope& operator=(const TBRNDataTypeReadScope&) = delete;
};
