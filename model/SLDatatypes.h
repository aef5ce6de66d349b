// The data types of one target: the lines of its ".typ" file, one definition a
// line, with the look-ups, the DDL templates and the search for the type that a
// data type of another target becomes.
#pragma once

#include "foundation/BRNException.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

// Errors of data type lists (unknown names, bad indexes, unreadable files).
class EDataTypeError : public EBRNException {
public:
    using EBRNException::EBRNException;
};

// Capability bits of a definition: what its templates accept.
enum TDataTypeCapability : unsigned {
    dtcLength = 1,               // "%L" in PhysName
    dtcPrecision = 2,            // "%P" in PhysName
    dtcZeroFill = 4,             // "%ZEROFILL" in PhysExtra
    dtcUnsigned = 8,             // "%UNSIGNED" in PhysExtra
    dtcSeed = 16,                // "%S" in PhysAutoNumber
    dtcIncrement = 32,           // "%I" in PhysAutoNumber
    dtcItems = 64,               // "%ITEMS" in PhysName
    dtcAutoNumber = 128,         // EnableAutoNumber
    dtcAllowZeroLength = 1024,   // "%ALLOWZEROLENGTH" in PhysExtra
    dtcExpression = 2048,        // "%EXPRESSION" in PhysName or PhysExtra
    dtcCharacterSet = 4096,      // "%CHARACTERSET" in PhysExtra
    dtcSubType = 8192,           // "%SUBTYPE" in PhysExtra
    dtcSegmentSize = 16384,      // "%SEGMENTSIZE" in PhysExtra
    dtcDataTypeOptions = 32768,  // "%DTOPT" in PhysExtra
    dtcArrayOptions = 65536,     // "%ARRAYOPTIONS" in PhysExtra
    dtcCollation = 131072,       // "%COLLATION" in PhysExtra
};

// Type groups, by index (the index groups the lines of a file).
enum TDataTypeGroup {
    tgUnknown = 0,
    tgExactNumeric = 1,
    tgApproximateNumeric = 2,
    tgString = 3,
    tgDateAndTime = 4,
    tgBinary = 5,
    tgAutonumber = 6,
    tgSet = 7,
    tgBoolean = 8,
    tgOthers = 9,
    tgComputedBy = 10,
    tgRecord = 11,
};

// One definition, parsed from a line of the list.
struct TDefRec {
    QString ListName;
    QString PhysName;
    QString PhysExtra;
    QString PhysAutoNumber;
    QString TypeGroup;
    int DefLength = 0;
    int DefPrecision = 0;
    bool IsDefault = false;
    bool EnableAutoNumber = false;
    bool IsAutoNumber = false;
    QString FKPhysName;
    int MaxLength = 0;
    QString Synonyms;
    int DefinitionID = 0;
    bool ViewInDomainOnly = false;
    bool CreateAsType = false;
    QString MatchText; // read, never written
};

// The values with which the templates of a definition are filled.
struct TDataTypeValues {
    QString Length = QStringLiteral("0"); // "0" for none
    int Precision = 0;
    int Seed = 0;
    int Increment = 0;
    bool Unsigned = false;
    bool ZeroFill = false;
    bool AllowZeroLength = false;
    QString Items;
    QString Expression;
    QString CharacterSet;
    QString Collation;
    QString SubType;
    QString SegmentSize;
    QString DataTypeOptions;
    QString ArrayOptions;
    QString RecordElements;
};

class TSLDatatypes : public QStringList {
public:
    // The header line of a data type file.
    static const QString FileHeader;

    TSLDatatypes() = default;

    int DefaultIndex = -1;
    unsigned Capabilities = 0;
    QStringList NamesAndSynonyms;
    QStringList ListNameIndex; // compared without regard to case
    bool HasMatchTexts = false;

    // Loads the lines of a file (CR LF, LF or CR) and rebuilds the derived
    // fields. A file that cannot be read raises EDataTypeError and leaves the
    // list as it was. The first line is dropped when it begins with "L" (the
    // header); blank lines are dropped.
    void LoadFromFile(const QString& fileName);
    // Writes the header, then every definition in 16 columns with an empty line
    // before each change of type group, through a save file. A definition with
    // an unknown type group raises before anything is written.
    void SaveToFile(const QString& fileName) const;

    static void ParseDefinition(const QString& line, TDefRec& def);
    static QString FormatDefinition(const TDefRec& def);

    void GetDefinitionAt(int index, TDefRec& def) const;
    int IndexOfListName(const QString& name) const;
    int IndexOfNameOrSynonym(const QString& text) const;
    QString FindListNameBySynonym(const QString& text) const;
    int IndexOfDefinitionID(int id) const;
    void GetDefinitionByListName(const QString& name, TDefRec& def) const;
    void GetDefinitionByName(const QString& name, TDefRec& def) const;
    void GetDefaultDefinition(TDefRec& def);
    void SetDefaultDataType(const QString& name);
    void GetListNames(QStringList& list) const;
    void GetNonDomainOnlyNames(QStringList& list) const;
    QString GetNamesText(bool all) const;
    QString GetAutoNumberTypeName() const;
    bool IsNumericType(const QString& name) const;
    bool IsCreateAsType(const QString& name) const;
    unsigned GetCapabilities(const QString& name) const;
    bool HasLength(const QString& name) const;
    bool ShowsZeroPrecision(const QString& name, const QString& length) const;
    QString BuildPhysicalText(bool withAutoNumber, const QString& name, const TDataTypeValues& values) const;
    QString BuildAutoNumberText(bool withAutoNumber, const QString& name, const TDataTypeValues& values) const;
    QString BuildPhysicalName(const QString& name, const TDataTypeValues& values) const;
    // Clears message; fills def with the definition that a type of another
    // target becomes (definitionId -1 when not known).
    void FindConversionTarget(int definitionId, const QString& sourceName, TDefRec& def, QString& message);
    QString GetDefinitionXML(int index) const;
    QString GetDefinitionsXML() const;
    void SetListNameAt(int index, const QString& name);
    void DeleteDefinition(int index);

    // The names of the twelve type groups, in index order.
    static const QStringList& TypeGroupNames();
    // The index of a type group name (compared exactly); raises EDataTypeError
    // "Unknown string for typegroup in data types file." otherwise.
    static int TypeGroupFromText(const QString& text);
    // Fills a template: optional groups "[...]" (nested; "~[" and "~]" are
    // literal brackets) disappear when none of their placeholders has a value.
    // Inserted values are never scanned again, so a value holding "%S" or a
    // bracket stays as written.
    static QString FillDataTypeTemplate(const QString& templ, const TDataTypeValues& values, bool nested);
    // Adds the names of the generic family of a type name (upper-cased) to the
    // list; false and nothing added when the name is in no family.
    static bool GetGenericTypeFamily(const QString& sourceName, QStringList& list);
    // The capability bits of one definition.
    static unsigned CapabilitiesOf(const TDefRec& def);

private:
    bool FindDefinition(const QString& name, TDefRec& def) const;

    // Hashed look-ups, made on first use. Each keeps a copy of the list it was
    // made from; the copy shares the list's data, so any write to the list
    // (even through ListNameIndex, which callers may change) detaches it and
    // the look-up is seen to be stale and made again. A made look-up is never
    // changed, so copies of this list share it, and concurrent readers may
    // swap in a fresh one.
    struct TNameLookup;
    struct TLineLookup;
    template<class T>
    class TLookupSlot {
    public:
        TLookupSlot() = default;
        TLookupSlot(const TLookupSlot& other) : m_Ptr(other.Load()) {}
        TLookupSlot& operator=(const TLookupSlot& other)
        {
            m_Ptr.store(other.Load());
            return *this;
        }
        std::shared_ptr<const T> Load() const { return m_Ptr.load(std::memory_order_acquire); }
        void Store(std::shared_ptr<const T> p) const { m_Ptr.store(std::move(p), std::memory_order_release); }

    private:
        mutable std::atomic<std::shared_ptr<const T>> m_Ptr;
    };
    TLookupSlot<TNameLookup> m_NameLookup;
    TLookupSlot<TLineLookup> m_LineLookup;
    std::shared_ptr<const TNameLookup> NameLookup() const;
    std::shared_ptr<const TLineLookup> LineLookup() const;
};
