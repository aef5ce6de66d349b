// The object kinds of the model: every model object carries a kind number that
// chooses its element and list tags, its names in the user interface and the
// class made when an element of the kind is read.
#pragma once

#include <QString>
#include <QStringList>

class TBRNObjectClass;
using TBRNNamedObjectClass = const TBRNObjectClass*;

enum TBRNObjectKind : int {
    okNone = 0,
    okEntity = 1,
    okTextArea = 2,
    okSubCategory = 3,
    okRelationship = 4,
    okDomain = 5,
    okGroupbox = 6,
    okTrigger = 7,
    okSequence = 8,
    okIndex = 9,
    okAttribute = 10,
    okSubCategoryConnection = 11,
    okStamp = 12,
    okDiagram = 13,
    okProcedure = 14,
    okView = 15,
    okConstraint = 16,
    okTableConstraint = 17,
    okColumnConstraint = 18,
    okUserDefinedProperty = 19,
    okLabel = 20,
    okDataDictionary = 21,
};

inline constexpr int ObjectKindCount = 22;  // kinds 0..21

// One row of the kind table. Texts are "" where the kind has none.
struct TBRNObjectKindInfo {
    const char* ClassName;       // class made when an element of the kind is read
    const char* ElementTag;      // "ENT"
    const char* ListTag;         // "ENTITIES"
    const char* DisplayName;     // "Entity" (names new objects: Entity1, Entity2 ...)
    const char* PluralName;      // "Entities"
    const char* DatabaseTerm;    // "table"
    const char* DatabasePlural;  // "Tables" (the plural in database terms)
    const char* ProjectFolder;   // "data dictionary/entities" (folder-based projects)
    const char* ControlTag;      // "ENTC" (type tag of the diagram control)
};

// The row of a kind; a number outside 0..21 gives the empty row of kind 0.
const TBRNObjectKindInfo& ObjectKindInfo(int kind);

QString ObjectKindClassName(int kind);
QString ObjectKindTag(int kind);
QString ObjectKindListTag(int kind);
QString ObjectKindDisplayName(int kind);
QString ObjectKindPluralName(int kind);
QString ObjectKindDatabaseTerm(int kind);
QString ObjectKindDatabasePlural(int kind);
QString ObjectKindProjectFolder(int kind);
QString ObjectKindControlTag(int kind);

// Fills `strings` (cleared first) with the relative folders of a folder-based
// project: the kinds' project folders in kind order, then the diagram and
// archive folders, ordered so that every folder comes after the folders that
// contain it (fewest "/" first; of equal depth the earlier entry first).
void GetProjectFolderList(QStringList& strings);

// The class made for a kind when elements of that kind are read. Each model
// class registers itself for its kinds (RegisterObjectKindClass) before models
// are read; nullptr when no class is registered for the kind.
void RegisterObjectKindClass(int kind, TBRNNamedObjectClass cls);
TBRNNamedObjectClass GetObjectKindClass(int kind);
