/*
 * Answers questions about an object kind from two arrays indexed by the kind number: a fixed table
 * of texts and a table of class pointers filled at run time. The text getters share one
 * range-checked row lookup and turn a field of the row into a QString. The class pointers start as
 * null, so a kind's class has to be registered before a lookup can find it. The project folder
 * list joins the table's folder texts with fixed diagram and archive paths and is then ordered by
 * depth.
 */
#include "model/ObjectKinds.h"

#include <array>

namespace {

// A row's position is its kind number, so the rows must stand in the order of TBRNObjectKind: row
// 7 is okTrigger. The nine fields are plain texts, so swapped texts or rows still compile. Kinds
// 16 and 17 share the element tag CONSTRAINT, and 16 to 18 share a class name and list tag, so
// these don't lead back to a single kind.
const std::array<TBRNObjectKindInfo, ObjectKindCount> objkind_Table = {{
    {"", "", "", "", "", "", "", "", ""},
    {"TBRNEntity", "ENT", "ENTITIES", "Entity", "Entities", "table", "Tables",
     "data dictionary/entities", "ENTC"},
    {"TBRNTextArea", "TEXTAR", "TEXTAREAS", "Text Area", "Text Areas", "text area", "Text Areas",
     "data dictionary/textareas", "TEXTC"},
    {"TBRNSubCategory", "SUBCAT", "SUBCATEGORIES", "SubCategory", "SubCategories", "SubCategory",
     "SubCategories", "data dictionary/subcategories", "SUBCATC"},
    {"TBRNRelationship", "REL", "RELATIONSHIPS", "Relationship", "Relationships", "relationship",
     "Relationships", "data dictionary/relationships", "RELC"},
    {"TBRNDomain", "DOMAIN", "DOMAINS", "Domain", "Domains", "domain", "Domains",
     "data dictionary/domains", ""},
    {"TBRNGroupbox", "GROUPBOX", "GROUPBOXES", "Groupbox", "Groupboxes", "groupbox", "Groupboxes",
     "data dictionary/groupboxes", "GROUPBOXC"},
    {"TBRNTrigger", "TRIGGER", "TRIGGERS", "Trigger", "Triggers", "trigger", "Triggers", "", ""},
    {"TBRNSequence", "SEQUENCE", "SEQUENCES", "Sequence", "Sequences", "sequence/generator",
     "Sequences", "data dictionary/sequences", ""},
    {"TBRNIndex", "INDEX", "INDEXES", "Index", "Indexes", "index", "Indexes", "", ""},
    {"TBRNAttribute", "ATTR", "ATTRIBUTES", "Attribute", "Attributes", "column", "Columns", "", ""},
    {"TBRNSubCategoryConnection", "SUBCATEGORYCONNECTION", "SUBCATEGORYCONNECTIONS",
     "SubCategory Connection", "SubCategoryConnections", "SubCategoryConnection",
     "SubCategoryConnections", "data dictionary/subcategoryconnections", "SUBCATEGORYCONNECTOR"},
    {"TBRNStamp", "STAMP", "STAMPS", "Stamp", "Stamps", "stamp", "Stamps", "data dictionary/stamps",
     "STAMPC"},
    {"", "DIAGRAM", "DIAGRAMS", "Diagram", "Diagrams", "diagram", "Diagrams", "", ""},
    {"TBRNProcedure", "PROCEDURE", "PROCEDURES", "Procedure", "Procedures", "procedure",
     "Procedures", "data dictionary/procedures", ""},
    {"TBRNView", "VIEW", "VIEWS", "View", "Views", "view", "Views", "data dictionary/views", "VIEWC"},
    {"TBRNConstraint", "CONSTRAINT", "CONSTRAINTS", "Constraint", "Constraints", "constraint",
     "Constraints", "", ""},
    {"TBRNConstraint", "CONSTRAINT", "CONSTRAINTS", "Table constraint", "Table constraints",
     "table constraint", "Table constraints", "", ""},
    {"TBRNConstraint", "COLCON", "CONSTRAINTS", "Column constraint", "Column constraints",
     "column constraint", "Column constraints", "", ""},
    {"TBRNUserDefinedProperty", "USERDEFPROP", "USERDEFINEDPROPERTIES", "User defined property",
     "User defined properties", "User defined property", "User defined properties",
     "data dictionary/user defined properties", ""},
    {"TBRNLabel", "LABEL", "LABELS", "Label", "Labels", "Label", "Labels", "labels", ""},
    {"", "DATADICT", "DATADICTS", "Data dictionary", "Data dictionaries", "Data dictionary",
     "Data dictionaries", "data dictionary", ""},
}};

std::array<TBRNNamedObjectClass, ObjectKindCount>& objkind_Classes()
{
    // Made on the first call, so a class that registers during static initialization finds the
    // array ready, with null in each slot.
    static std::array<TBRNNamedObjectClass, ObjectKindCount> classes{};
    return classes;
}

} // namespace

const TBRNObjectKindInfo& ObjectKindInfo(int kind)
{
    // Tested before the cast to size_t, where -1 would become a huge index.
    if (kind < 0 || kind >= ObjectKindCount)
        kind = 0;
    return objkind_Table[static_cast<size_t>(kind)];
}

// An unknown kind yields an empty text, not an error: kind 99 falls back to row 0.
QString ObjectKindClassName(int kind) { return QString::fromLatin1(ObjectKindInfo(kind).ClassName); }
QString ObjectKindTag(int kind) { return QString::fromLatin1(ObjectKindInfo(kind).ElementTag); }
QString ObjectKindListTag(int kind) { return QString::fromLatin1(ObjectKindInfo(kind).ListTag); }
QString ObjectKindDisplayName(int kind) { return QString::fromLatin1(ObjectKindInfo(kind).DisplayName); }
QString ObjectKindPluralName(int kind) { return QString::fromLatin1(ObjectKindInfo(kind).PluralName); }
QString ObjectKindDatabaseTerm(int kind) { return QString::fromLatin1(ObjectKindInfo(kind).DatabaseTerm); }
QString ObjectKindDatabasePlural(int kind) { return QString::fromLatin1(ObjectKindInfo(kind).DatabasePlural); }
QString ObjectKindProjectFolder(int kind) { return QString::fromLatin1(ObjectKindInfo(kind).ProjectFolder); }
QString ObjectKindControlTag(int kind) { return QString::fromLatin1(ObjectKindInfo(kind).ControlTag); }

void GetProjectFolderList(QStringList& strings)
{
    strings.clear();
    for (int kind = 0; kind < ObjectKindCount; ++kind) {
        const QString folder = ObjectKindProjectFolder(kind);
        // Kinds without a folder of their own, such as okTrigger, add nothing.
        if (!folder.isEmpty())
            strings.append(folder);
    }
    strings << QStringLiteral("diagrams")
            << QStringLiteral("diagrams/diagramobjects/entitycontrols")
            << QStringLiteral("diagrams/diagramobjects/subcategorycontrols")
            << QStringLiteral("diagrams/diagramobjects/textareacontrols")
            << QStringLiteral("diagrams/diagramobjects/stampcontrols")
            << QStringLiteral("diagrams/diagramobjects/groupboxcontrols")
            << QStringLiteral("diagrams/diagramobjects/relationshipconnectors")
            << QStringLiteral("diagrams/diagramobjects/subcategoryconnectors")
            << QStringLiteral("archived versions");
    // Selection sort by depth: the first entry with the fewest separators among
    // the rest is exchanged into each position.
    for (int i = 0; i < strings.size(); ++i) {
        // "labels" has no separator and "data dictionary/entities" has one, so the first pass
        // exchanges "labels" at index 12 with that entry at index 0.
        int best = i;
        for (int j = i + 1; j < strings.size(); ++j) {
            // With <= the last of equally shallow entries would win.
            if (strings[j].count(QLatin1Char('/')) < strings[best].count(QLatin1Char('/')))
                best = j;
        }
        if (best != i)
            strings.swapItemsAt(i, best);
    }
}

void RegisterObjectKindClass(int kind, TBRNNamedObjectClass cls)
{
    if (kind < 0 || kind >= ObjectKindCount)
        return;
    // A second registration for a kind replaces the first. The pointer alone is kept, so the class
    // object must outlive its use.
    objkind_Classes()[static_cast<size_t>(kind)] = cls;
}

TBRNNamedObjectClass GetObjectKindClass(int kind)
{
    // No fallback to kind 0 as in ObjectKindInfo: a class registered for kind 0 would then answer
    // for a bad number.
    if (kind < 0 || kind >= ObjectKindCount)
        return nullptr;
    return objkind_Classes()[static_cast<size_t>(kind)];
}
