/*
 * Decides which properties of a model object a target database cannot take, and strips them from
 * property lists and mappings. IsPropertyUnsupported lower-cases the name and puts it through up
 * to four checks; the first that reports it hidden ends the search, and a name that no check knows
 * is kept. TBRNTargetCapabilities loads a target's definition and data types once and holds them
 * for repeated questions. Both Remove functions build one such object and walk their list with it.
 */
#include "reports/core/BRNReportLists.h"

#include "model/BRNDatabaseSettings.h"
#include "model/DefinitionFiles.h"
#include "model/ObjectKinds.h"
#include "model/SLDatatypes.h"

namespace {

// Data-type properties of domains and columns and the capability each needs.
struct TDataTypeProperty {
    const char* Name;
    unsigned Capability;
};
// Names are in lower case because they are compared with the lower-cased property name; an entry
// with capitals would never match.
const TDataTypeProperty reportlists_DataTypeProperties[] = {
    {"length", dtcLength},           {"precision", dtcPrecision},   {"items", dtcItems},
    {"expression", dtcExpression},   {"characterset", dtcCharacterSet}, {"subtype", dtcSubType},
    {"segmentsize", dtcSegmentSize}, {"increment", dtcIncrement},   {"seed", dtcSeed},
    {"unsigned", dtcUnsigned},       {"zerofill", dtcZeroFill},     {"autonumber", dtcAutoNumber},
};

// Step 1: a data-type property of a domain or column the target's types cannot take.
bool reportlists_DataTypeHidden(const QString& name, unsigned capabilities, int kind)
{
    // The kind matters because names are shared: "increment" of a sequence must pass here
    // untouched and be decided by the sequence check.
    if (kind != okDomain && kind != okAttribute)
        return false;
    // Capabilities is a set of bits. If it holds dtcLength but not dtcItems, "length" passes on to
    // the later checks and "items" is hidden.
    for (const TDataTypeProperty& p : reportlists_DataTypeProperties)
        if (name == QLatin1String(p.Name))
            return (capabilities & p.Capability) == 0;
    return false;
}

// Step 2: the target's switches, first matching line decides.
bool reportlists_SwitchHidden(const QString& name, const TBRNDatabaseSettings& s)
{
    // These tests run for every object kind. A matching line returns at once, even with false, so
    // the broader contains tests further down see only names not matched above them.
    if (name == QLatin1String("pkconstraintname"))
        return !s.enablepkconstraintnames;
    if (name == QLatin1String("fkconstraintname"))
        return !s.enablefkconstraintnames;
    // One name covers table and column checks, so it is hidden only when the target names neither.
    if (name == QLatin1String("checkconstraintname"))
        return !s.enablechecktableconstraintnames && !s.enablecheckcolumnconstraintnames;
    if (name == QLatin1String("notnullconstraintname"))
        return !s.enablenotnullconstraintnames;
    if (name == QLatin1String("defaultconstraintname"))
        return !s.enabledefaultconstraintnames;
    if (name == QLatin1String("uniqueconstraintname"))
        return !s.enableuniqueconstraintnames;
    // The contains test takes in every name with "qualifiedname" inside it, whatever stands before
    // or after.
    if (name == QLatin1String("schemaname") || name.contains(QLatin1String("qualifiedname")))
        return !s.enableschemas;
    if (name == QLatin1String("tableoptions"))
        return !s.enabletableoptions;
    if (name.contains(QLatin1String("domain")))
        return !s.enabledomains;
    if (name == QLatin1String("collate"))
        return !s.enablecolumncollate;
    if (name == QLatin1String("updaterule") || name == QLatin1String("deleterule"))
        return !s.enablerefint;
    return false;
}

// Step 3: index options offered only where the target has their codes; the
// index-level sort option only where columns have no order codes.
bool reportlists_IndexHidden(const QString& name, const TBRNDatabaseSettings& s)
{
    if (name == QLatin1String("caseprop"))
        return s.idxcasecodes.isEmpty();
    if (name == QLatin1String("compression"))
        return s.idxcompressioncodes.isEmpty();
    if (name == QLatin1String("clustering"))
        return s.idxclustering.isEmpty();
    // The reverse of the lines above: codes being present hides this one, so an index offers its
    // sort order either per column or as a whole.
    if (name == QLatin1String("indexsortoption"))
        return !s.idxcolumnordercodes.isEmpty();
    return false;
}

// Step 4: the sequence options of the target.
bool reportlists_SequenceHidden(const QString& name, const TBRNDatabaseSettings& s)
{
    // Some options follow a switch, others the presence of codes. "cache" and "cachecode" are
    // judged separately, so a target may take one without the other.
    if (name == QLatin1String("increment"))
        return !s.EnableSeqIncrement;
    if (name == QLatin1String("min"))
        return !s.EnableSeqMin;
    if (name == QLatin1String("max"))
        return !s.EnableSeqMax;
    if (name == QLatin1String("cycle"))
        return s.seqcyclecodes.isEmpty();
    if (name == QLatin1String("order"))
        return s.seqordercodes.isEmpty();
    if (name == QLatin1String("cache"))
        return !s.EnableSeqCache;
    if (name == QLatin1String("cachecode"))
        return s.seqcachecodes.isEmpty();
    return false;
}

} // namespace

bool IsPropertyUnsupported(const QString& property, const TSLDatatypes& dataTypes, int kind,
                           const TBRNDatabaseSettings& databaseSettings)
{
    // The helpers compare case-sensitively with lower-case names, so "SchemaName" has to become
    // "schemaname" first.
    const QString name = property.toLower();
    // A comment is documented on every target.
    if (name == QLatin1String("comment"))
        return false;
    if (reportlists_DataTypeHidden(name, dataTypes.Capabilities, kind))
        return true;
    if (reportlists_SwitchHidden(name, databaseSettings))
        return true;
    // The kind is tested first, so a "compression" or "order" property of another object kind is
    // not hidden by index or sequence settings.
    if (kind == okIndex && reportlists_IndexHidden(name, databaseSettings))
        return true;
    if (kind == okSequence && reportlists_SequenceHidden(name, databaseSettings))
        return true;
    return false;
}

TBRNTargetCapabilities::TBRNTargetCapabilities(const QString& dbid)
    : m_settings(std::make_unique<TBRNDatabaseSettings>()), m_dataTypes(std::make_unique<TSLDatatypes>())
{
    // LoadDefinition takes no argument, so the ID has to be set before the call.
    m_settings->ID = dbid;
    m_settings->LoadDefinition();
    const QString typeFile = FindTargetFile(dbid, QStringLiteral(".typ"));
    // Without a type file the data types stay as constructed, and the data-type check works with
    // the Capabilities they start with.
    if (!typeFile.isEmpty())
        m_dataTypes->LoadFromFile(typeFile);
}

// Defined here, where both held types are complete, as unique_ptr needs in order to delete them.
TBRNTargetCapabilities::~TBRNTargetCapabilities() = default;

bool TBRNTargetCapabilities::IsUnsupported(const QString& property, int kind) const
{
    return IsPropertyUnsupported(property, *m_dataTypes, kind, *m_settings);
}

void RemoveUnsupportedProperties(QStringList& list, const QString& dbid, int kind)
{
    // With no target chosen there is nothing to check against, so the list stays whole.
    if (dbid.isEmpty())
        return;
    // Built once before the loop, since its constructor loads the definition and data types.
    const TBRNTargetCapabilities target(dbid);
    // Goes backwards because a removal shifts the later entries down: taking out index 1 of three
    // moves the last entry to 1, and that one has already been checked.
    for (int i = list.size() - 1; i >= 0; --i)
        if (target.IsUnsupported(list[i], kind))
            list.removeAt(i);
}

void RemoveUnsupportedMappings(TBRNStringMappingList& mapping, const QString& dbid, int kind)
{
    if (dbid.isEmpty())
        return;
    const TBRNTargetCapabilities target(dbid);
    // The texts are fetched anew on each pass, so index i still fits the mapping after a Delete.
    for (int i = mapping.GetCount() - 1; i >= 0; --i)
        if (target.IsUnsupported(mapping.ToTexts()[i], kind))
            mapping.Delete(i);
}
