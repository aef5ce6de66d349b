// Changes the structure of one existing Paradox or dBase table while keeping
// its rows.
//
// TRestructure reads the table's complete description (fields, validity
// checks, referential-integrity rules, indexes, security records) through a
// storage back end, lets the caller add, insert, move, change and delete
// fields, set validity checks, add and drop referential-integrity rules and
// set the primary key, and applies everything in one call of the back end.
// Every record kind is held as a list of records with a parallel list of
// operation codes (0 unchanged, 1 add, 3 modify, 4 drop), so the back end
// learns from a field record's original number where its rows come from.
//
// Values of validity checks are converted with the C locale, dates as ISO
// "YYYY-MM-DD", times as "HH:MM:SS[.zzz]" and time stamps as the two joined
// by a space or a "T"; a text that does not fit its fixed-width area is
// refused, never cut.
#pragma once

#include "dbms/DBDataSet.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QStringList>
#include <QVariant>
#include <QString>

#include <array>
#include <functional>
#include <memory>

enum TdBasePxFieldType {
    pxUnknown, pxAlpha, pxNumber, pxMoney, pxShort, pxLongInteger, pxBCD, pxDate, pxTime,
    pxTimestamp, pxMemo, pxFormattedMemo, pxGraphic, pxOLE, pxLogical, pxAutoincrement,
    pxBinary, pxBytes, dbCharacter, dbFloat, dbNumber, dbDate, dbMemo, dbLogical, dbOLE,
    dbBinary, dbLong, dbDateTime, dbDouble, dbAutoincrement, dbBytes, dbLock
};
enum TLookupType { ltCurrentField, ltAllCorresponding };
enum TLookupAccess { laFillNoHelp, laHelpAndFill };
enum TUpdateRule { urCascade, urRestrict };

enum TRestructureOp { roUnchanged = 0, roAdd = 1, roModify = 3, roDrop = 4 };

// Sizes of the fixed-width areas of the records.
constexpr int RestructureNameSize = 32;
constexpr int RestructureValueSize = 256;
constexpr int RestructurePictureSize = 176;
constexpr int RestructurePathSize = 261;
constexpr int RestructureMaxKeyFields = 16;

// What the caller fills before an operation.
struct TFieldDesc {
    QString Name;
    TdBasePxFieldType FieldType = pxUnknown;
    quint16 Length = 0;
    quint16 Precision = 0;
};

struct TValCheckDesc {
    bool Required = false;
    QString MinimumValue;
    QString MaximumValue;
    QString DefaultValue;
    QString Picture;
    QString LookupDatabaseName;
    QString LookupTableName;
    TLookupType LookupType = ltCurrentField;
    TLookupAccess LookupAccess = laHelpAndFill;
};

struct TRefIntDesc {
    QString MasterTableName;
    TUpdateRule ModifyOperation = urCascade;
    TUpdateRule DeleteOperation = urRestrict;
};

// The records of a table description.
struct TRSTableProps {
    QString TableType = QStringLiteral("PARADOX");   // "PARADOX" or "DBASE"
    int Level = 7;
    bool Protected = false;
};

struct TRSFieldRecord {
    quint16 FieldNum = 0;      // position in the table as read; 0 for a new field
    QString Name;
    quint16 PhysType = 0;
    quint16 SubType = 0;
    quint16 Units1 = 0;
    quint16 Units2 = 0;
};

// "has" words of a check's minimum, maximum and default.
enum TRSValueKind : quint16 { rvNone = 0, rvValue = 1, rvToday = 2, rvNow = 3 };

struct TRSValCheckRecord {
    quint16 FieldNum = 0;
    quint16 Required = 0;     // 0xFFFF when required
    quint16 HasMin = 0;
    quint16 HasMax = 0;
    quint16 HasDefault = 0;
    QByteArray MinValue = QByteArray(RestructureValueSize, '\0');
    QByteArray MaxValue = QByteArray(RestructureValueSize, '\0');
    QByteArray DefaultValue = QByteArray(RestructureValueSize, '\0');
    QString Picture;
    quint32 LookupType = 0;   // 0 none, 1..4
    QString LookupTable;
    // True when nothing but the field number is set.
    bool IsEmpty() const;
};

struct TRSRefIntRecord {
    quint16 Number = 0;
    QString Name;
    quint32 Type = 0;         // 1: this table depends on the master
    QString MasterTable;
    quint32 ModifyOp = 0;     // 1 cascade, 0 restrict
    quint32 DeleteOp = 0;
    quint16 FieldCount = 0;
    std::array<quint16, RestructureMaxKeyFields> Fields{};
    std::array<quint16, RestructureMaxKeyFields> MasterFields{};
};

struct TRSIndexRecord {
    QString Name;
    quint16 Id = 0;
    bool Primary = false;
    bool Unique = false;
    bool Descending = false;
    bool Maintained = false;
    bool Subset = false;
    bool Expression = false;
    quint16 KeyFieldCount = 0;
    std::array<quint16, RestructureMaxKeyFields> KeyFields{};
};

struct TRSSecurityRecord {
    QByteArray Data;
};

template <typename T>
struct TRSRecordList {
    QList<T> Records;
    QList<int> Ops;
    int Count() const { return int(Records.size()); }
    void Append(const T& record, int op) { Records.append(record); Ops.append(op); }
    void Clear() { Records.clear(); Ops.clear(); }
};

struct TRSTableDescription {
    TRSTableProps Props;
    TRSRecordList<TRSFieldRecord> Fields;
    TRSRecordList<TRSValCheckRecord> ValChecks;
    TRSRecordList<TRSRefIntRecord> RefInts;
    TRSRecordList<TRSIndexRecord> Indexes;
    TRSRecordList<TRSSecurityRecord> Security;
};

// The storage the component reads and writes tables through. Apply either
// rewrites the table completely, rows copied by the field records' original
// numbers, or throws and leaves it as it was.
class TRestructureStore {
public:
    virtual ~TRestructureStore() = default;
    // The description of a table; throws EDBError when it cannot be read.
    virtual TRSTableDescription Load(const QString& databaseName, const QString& tableName) = 0;
    virtual void Apply(const QString& databaseName, const QString& tableName,
                       const TRSTableDescription& description, bool pack) = 0;
    // The folder a database name stands for (a lookup table's location).
    virtual QString DatabaseFolder(const QString& databaseName) { return databaseName; }
};

class TRestructure {
public:
    explicit TRestructure(std::shared_ptr<TRestructureStore> store);

    const QString& DatabaseName() const { return m_databaseName; }
    void SetDatabaseName(const QString& name) { m_databaseName = name; }
    const QString& TableName() const { return m_tableName; }
    // Reads the table's description; throws when it cannot be read.
    void SetTableName(const QString& name);
    bool HasDescription() const { return m_hasDescription; }
    const TRSTableDescription& Description() const { return m_desc; }
    bool HasPrimaryIndex() const { return m_hasPrimaryIndex; }

    TFieldDesc Field;
    TValCheckDesc ValCheck;
    TRefIntDesc RefInt;
    int PrimaryIndexFieldCount = 0;
    bool PackTable = true;   // the Paradox files are always written packed
    std::function<void(TRestructure*, const TFieldDesc&)> OnFieldInappropriate;

    static quint16 SetPhysicalFieldType(TRSFieldRecord& record, TdBasePxFieldType type);
    static TdBasePxFieldType FieldTypeOfCode(quint16 code);
    bool FieldFitsTable() const;
    int FieldCount() const { return m_desc.Fields.Count(); }
    int FieldNumber(const QString& name) const;
    void AddField(bool withCheck);
    void InsertField(int position, bool withCheck);
    void MoveField(int oldPosition, int newPosition);
    void DeleteField(int position);
    void ChangeField(int position, bool withCheck);
    void AddValCheck(const QString& fieldName);
    void ChangeValCheck(const QString& fieldName);
    void DeleteValCheck(const QString& fieldName);
    void AddRefInt(const QString& ruleName, const QString& indexName);
    // The same over the given fields of this table (1-based) in place of an
    // index's key fields, for tables whose indexes the back end cannot write.
    void AddRefIntOnFields(const QString& ruleName, const QList<int>& fieldNumbers);
    void DeleteRefInt(const QString& ruleName);
    void GetField(int position);
    // Sets PrimaryIndexFieldCount for a key over the named fields; they must
    // be the table's leading fields in that order, otherwise it throws.
    void SetPrimaryKeyFields(const QStringList& names);
    void Execute();

    // A value text as the 256-byte value area of a check; returns the "has"
    // word (0 for an empty text). Throws EDBError on a text that does not
    // convert or does not fit.
    static quint16 TextToValue(TdBasePxFieldType type, const QString& text, int decimals,
                               QByteArray& value);
    static QString ValueToText(TdBasePxFieldType type, quint16 kind, const QByteArray& value,
                               int decimals);

private:
    bool WriteFieldRecord(TRSFieldRecord& record);
    bool CheckNeeded(TdBasePxFieldType type) const;
    int ValCheckIndexOf(int fieldNumber) const;
    void FillValCheck(TRSValCheckRecord& record, TdBasePxFieldType type, int decimals);
    void PreparePrimaryKey();
    void AppendRefInt(const QString& ruleName, quint16 count, const std::array<quint16, RestructureMaxKeyFields>& fields);
    void LoadStructure();
    void ExecuteOnce();

    std::shared_ptr<TRestructureStore> m_store;
    QString m_databaseName;
    QString m_tableName;
    bool m_hasDescription = false;
    bool m_hasPrimaryIndex = false;
    TRSTableDescription m_desc;
};

// The check expression of a column's minimum and maximum, the values quoted
// as texts for the alphanumeric, date and time types; "" without either.
QString RestructureCheckExpression(TdBasePxFieldType type, const QString& minimum,
                                   const QString& maximum);

// A table held in memory: its description and rows. Used by the tests and as
// the model of what a file back end must do.
struct TRSMemoryTable {
    TRSTableDescription Description;
    QList<QList<QVariant>> Rows;
};

class TRestructureMemoryStore : public TRestructureStore {
public:
    QMap<QString, TRSMemoryTable> Tables;   // by upper-case table name
    int ApplyCount = 0;
    // Set to make the next Apply fail (the table stays as it was).
    bool FailNextApply = false;

    TRSTableDescription Load(const QString& databaseName, const QString& tableName) override;
    void Apply(const QString& databaseName, const QString& tableName,
               const TRSTableDescription& description, bool pack) override;
};

// Copies the rows of a table into the layout of a new description: a field
// record with an original number takes that column, a new field is NULL.
QList<QList<QVariant>> RestructureCopyRows(const QList<QList<QVariant>>& rows,
                                           const TRSTableDescription& description);
// The description a back end writes after applying the operation codes:
// dropped records left out, empty checks left out, records numbered anew.
TRSTableDescription RestructureApplied(const TRSTableDescription& description);
