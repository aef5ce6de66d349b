/*
 * Pins the lookups that turn an object kind number into tags, display names, database terms,
 * project folders and class names, together with the registry that holds a class for a kind. A
 * number without an entry gives an empty string, or null from the registry, so callers need no
 * range check first. The folder list is checked for exact order as well as for parents preceding
 * children. The string lookups are read without any setup, while the registry is shared state that
 * the last test changes.
 */
#include "support/TestSupport.h"

#include "model/ObjectKinds.h"

#include <gtest/gtest.h>

TEST(ObjectKinds, Table)
{
    // Each row gives the expected answer of six lookups for one kind. The numbers 0, 22 and -1
    // must give empty strings throughout. Kinds 17 and 18 have different tags but share the list
    // tag CONSTRAINTS, so a list tag alone does not identify a kind.
    struct Row {
        int kind;
        const char* tag;
        const char* listTag;
        const char* display;
        const char* term;
        const char* folder;
        const char* control;
    } rows[] = {
        {0, "", "", "", "", "", ""},
        {1, "ENT", "ENTITIES", "Entity", "table", "data dictionary/entities", "ENTC"},
        {8, "SEQUENCE", "SEQUENCES", "Sequence", "sequence/generator", "data dictionary/sequences", ""},
        {11, "SUBCATEGORYCONNECTION", "SUBCATEGORYCONNECTIONS", "SubCategory Connection",
         "SubCategoryConnection", "data dictionary/subcategoryconnections", "SUBCATEGORYCONNECTOR"},
        {17, "CONSTRAINT", "CONSTRAINTS", "Table constraint", "table constraint", "", ""},
        {18, "COLCON", "CONSTRAINTS", "Column constraint", "column constraint", "", ""},
        {19, "USERDEFPROP", "USERDEFINEDPROPERTIES", "User defined property", "User defined property",
         "data dictionary/user defined properties", ""},
        {21, "DATADICT", "DATADICTS", "Data dictionary", "Data dictionary", "data dictionary", ""},
        {22, "", "", "", "", "", ""},
        {-1, "", "", "", "", "", ""},
    };
    // The kind is streamed into each check because a failure would otherwise not tell which row it
    // came from.
    for (const Row& r : rows) {
        EXPECT_EQ(ObjectKindTag(r.kind), QString::fromLatin1(r.tag)) << r.kind;
        EXPECT_EQ(ObjectKindListTag(r.kind), QString::fromLatin1(r.listTag)) << r.kind;
        EXPECT_EQ(ObjectKindDisplayName(r.kind), QString::fromLatin1(r.display)) << r.kind;
        EXPECT_EQ(ObjectKindDatabaseTerm(r.kind), QString::fromLatin1(r.term)) << r.kind;
        EXPECT_EQ(ObjectKindProjectFolder(r.kind), QString::fromLatin1(r.folder)) << r.kind;
        EXPECT_EQ(ObjectKindControlTag(r.kind), QString::fromLatin1(r.control)) << r.kind;
    }
    EXPECT_EQ(ObjectKindPluralName(okSubCategoryConnection), QStringLiteral("SubCategoryConnections"));
    EXPECT_EQ(ObjectKindDatabasePlural(okAttribute), QStringLiteral("Columns"));
    EXPECT_EQ(ObjectKindClassName(okGroupbox), QStringLiteral("TBRNGroupbox"));
    // A kind can be valid and still have no class name; a null QString compares equal to an empty
    // one.
    EXPECT_EQ(ObjectKindClassName(okDiagram), QString());
}

TEST(ObjectKinds, ProjectFoldersComeAfterTheirParents)
{
    // The leftover entry shows that the call replaces the list's contents and does not append to
    // them.
    QStringList folders{QStringLiteral("stale")};
    GetProjectFolderList(folders);
    const QStringList expected{
        "labels",
        "data dictionary",
        "diagrams",
        "archived versions",
        "data dictionary/domains",
        "data dictionary/groupboxes",
        "data dictionary/sequences",
        "data dictionary/subcategoryconnections",
        "data dictionary/stamps",
        "data dictionary/procedures",
        "data dictionary/views",
        "data dictionary/user defined properties",
        "data dictionary/entities",
        "data dictionary/textareas",
        "data dictionary/subcategories",
        "data dictionary/relationships",
        "diagrams/diagramobjects/subcategorycontrols",
        "diagrams/diagramobjects/textareacontrols",
        "diagrams/diagramobjects/stampcontrols",
        "diagrams/diagramobjects/groupboxcontrols",
        "diagrams/diagramobjects/relationshipconnectors",
        "diagrams/diagramobjects/subcategoryconnectors",
        "diagrams/diagramobjects/entitycontrols",
    };
    EXPECT_EQ(folders, expected);
    // The parent is the text before the last slash. For "data dictionary/domains" the slash is at
    // 15, the parent is at index 1 and the folder at 4, so the check holds.
    // "diagrams/diagramobjects" is not itself listed, so the folders below it skip this check.
    for (int i = 0; i < folders.size(); ++i) {
        const int slash = folders[i].lastIndexOf(QLatin1Char('/'));
        if (slash > 0 && folders.contains(folders[i].left(slash))) {
            EXPECT_LT(folders.indexOf(folders[i].left(slash)), i) << folders[i].toStdString();
        }
    }
}

TEST(ObjectKinds, ClassRegistration)
{
    EXPECT_EQ(GetObjectKindClass(99), nullptr);
    EXPECT_EQ(GetObjectKindClass(-1), nullptr);
    // Null is accepted as a registration and clears the kind. It outlasts this test, so a test
    // that needs a trigger class has to register one itself.
    RegisterObjectKindClass(okTrigger, nullptr);
    EXPECT_EQ(GetObjectKindClass(okTrigger), nullptr);
}
