// The target-capability rule of reports and the CSV export: which documented
// properties a target DBMS cannot have, decided from the target's definition
// and the union of its data types' capabilities.
#pragma once

#include "foundation/BRNStringMappingList.h"

#include <QString>
#include <QStringList>

#include <memory>

class TBRNDatabaseSettings;
class TSLDatatypes;

// True when the target (settings and data types) cannot have the property
// for objects of `kind` (property names compared without regard to case).
bool IsPropertyUnsupported(const QString& property, const TSLDatatypes& dataTypes, int kind,
                           const TBRNDatabaseSettings& databaseSettings);
// Removes from `list` each property the target `dbid` cannot have for `kind`.
// An empty id removes nothing. The target's definition is read first (a
// missing one raises the loader's error and leaves the list unchanged); a
// missing ".typ" file leaves the data types without capabilities.
void RemoveUnsupportedProperties(QStringList& list, const QString& dbid, int kind);
// The same for a caption-to-property mapping, testing the property side.
void RemoveUnsupportedMappings(TBRNStringMappingList& mapping, const QString& dbid, int kind);

// The target of `dbid` loaded as the rule reads it: its definition and, when
// the file exists, its data types.
class TBRNTargetCapabilities {
public:
    explicit TBRNTargetCapabilities(const QString& dbid);
    ~TBRNTargetCapabilities();
    TBRNTargetCapabilities(const TBRNTargetCapabilities&) = delete;
    TBRNTargetCapabilities& operator=(const TBRNTargetCapabilities&) = delete;
    bool IsUnsupported(const QString& property, int kind) const;
    const TBRNDatabaseSettings& Settings() const { return *m_settings; }

private:
    std::unique_ptr<TBRNDatabaseSettings> m_settings;
    std::unique_ptr<TSLDatatypes> m_dataTypes;
};
