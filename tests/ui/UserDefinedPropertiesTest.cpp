/*
 * Checks two grids that show a name in column 0 and a value in column 1 below category rows. The
 * first takes its rows from definitions in a data dictionary and keeps the values in a bound
 * object; it needs DataDictionary before LoadProperties, and SetObject before a value can be
 * stored. The second holds options declared in code and keeps their values itself.
 */
#include <gtest/gtest.h>

#include "model/ObjectKinds.h"
#include "model/zDataDictionary.h"
#include "model/zUserDefinedProperty.h"
#include "tests/ui/UiShots.h"
#include "ui/zUserDefinedPropertiesEditor.h"

namespace {

// Includes the category rows, so a position in the result is also the row number for the cell
// calls.
QStringList udp_column(const TBRNBaseGrid& grid, int column)
{
    QStringList texts;
    for (int r = 0; r < grid.RowCount(); ++r)
        texts.append(grid.GetCellValue(r, column));
    return texts;
}

class UdpFixture : public ::testing::Test {
protected:
    TBRNUserDefinedProperty* define(const QString& name, const QString& id, const QString& group, const QString& type,
                                    const QString& defaultValue = QString(), const QString& list = QString())
    {
        auto* d = static_cast<TBRNUserDefinedProperty*>(dd.AddNew(ClassOf<TBRNUserDefinedProperty>(), false));
        d->Name = name;
        d->ID = id;
        d->Group = group;
        d->PropertyType = type;
        d->DefaultValue = defaultValue;
        d->ListValues = list;
        // Ties each definition to entities, the kind the tests load.
        d->ObjectTypes = ObjectKindDisplayName(okEntity);
        dd.UpdateUserDefinedPropertyCounts();
        return d;
    }
    TBRNDataDictionary dd;
};

TEST_F(UdpFixture, RowsCategoriesAndKinds)
{
    define("Owner", "u1", "Audit", "Text");
    define("audit", "u2", "AUDIT", " yes/No ");  // same as its group but for case: keeps its row
    define("Size", "u3", "", "NUMBER");
    define("Tier", "u4", "Sales", "Value from list", "", "Gold\nSilver");
    define("Odd", "u5", "", "Picture");
    TBRNUserDefinedPropertiesEditor grid;
    grid.DataDictionary = &dd;
    grid.LoadProperties(okEntity);
    // Sorted by name, the first spelling of a group names its category; Owner
    // (group "Audit") still stands under it.
    EXPECT_EQ(udp_column(grid, 0), QStringList({"AUDIT", "audit", "Owner", "Sales", "Tier", "Odd", "Size"}));
    EXPECT_EQ(grid.Indent(), 40);
    EXPECT_EQ(grid.FindCategoryNode("AUDIT"), 0);
    // The category is searched by its exact spelling, although grouping ignores case.
    EXPECT_EQ(grid.FindCategoryNode("Audit"), -1);
    EXPECT_EQ(grid.FindCategoryNode("audit"), -1); // a definition row is no category
    EXPECT_EQ(grid.FindCategoryNode("Sales"), 3);
    struct {
        int row;
        // Blanks and case in the type text do not matter: " yes/No " gives a check box. "Picture"
        // falls back to read-only text. Row 3 is the category "Sales".
        int kind;
    } kinds[] = {{0, gckReadOnlyText}, {1, gckCheckBox}, {2, gckText}, {4, gckCombo}, {5, gckReadOnlyText}, {6, gckInteger}};
    for (const auto& k : kinds)
        EXPECT_EQ(grid.GetCellKind(k.row, 1), k.kind) << k.row;
    // The definition separates its values by line breaks, the cell by commas.
    EXPECT_EQ(grid.GetCellItems(4, 1), QStringLiteral("Gold,Silver"));
    EXPECT_TRUE(grid.IsCellReadOnly(0, 1)); // category rows cannot be edited
    EXPECT_TRUE(grid.IsCellReadOnly(2, 0)); // nor the name column
    EXPECT_FALSE(grid.IsCellReadOnly(2, 1));
    // The name column must hold the text plus the indent of 40 and another 26 pixels.
    EXPECT_GE(grid.columnWidth(0), QFontMetrics(grid.font()).horizontalAdvance("Owner") + 40 + 26);

    grid.resize(300, 200);
    grid.show();
    const QImage img = uishots::Save(&grid, "user-defined-properties");
    EXPECT_GT(uishots::InkPixels(img, grid.visualRect(grid.model()->index(2, 0)).translated(grid.viewport()->pos()),
                                 grid.palette().color(QPalette::Base)),
              10);

    // Without groups: top level, no indent.
    TBRNUserDefinedPropertiesEditor flat;
    flat.DataDictionary = &dd;
    dd.DeleteAllObjects();
    define("B", "u7", "", "Text");
    define("A", "u6", "", "Text");
    flat.LoadProperties(okEntity);
    EXPECT_EQ(udp_column(flat, 0), QStringList({"A", "B"}));
    EXPECT_EQ(flat.Indent(), 0);
}

TEST_F(UdpFixture, DefaultValueRemovesTheStoredValue)
{
    TBRNUserDefinedProperty* d = define("Owner", "u1", "", "Text", "nobody");
    TBRNUserDefinedPropertiesEditor grid;
    grid.DataDictionary = &dd;
    grid.LoadProperties(okEntity);
    grid.SetCellValue(0, 1, "x"); // without an object nothing is stored
    // The cell stays empty and does not show the default "nobody".
    EXPECT_EQ(grid.GetCellValue(0, 1), QString());
    TBRNNamedObject object(nullptr);
    grid.SetObject(&object);
    grid.SetCellValue(0, 1, "alice");
    EXPECT_EQ(object.UserDefinedProperties.GetValue(d->GetValueKey()), QStringLiteral("alice"));
    EXPECT_EQ(grid.GetCellValue(0, 1), QStringLiteral("alice"));
    grid.SetCellValue(0, 1, "nobody");
    // Writing the default deletes the entry instead of storing a copy, so the object holds only
    // values that differ from it.
    EXPECT_EQ(object.UserDefinedProperties.IndexOf(d->GetValueKey()), -1);
    EXPECT_EQ(grid.GetCellValue(0, 1), QString());
}

TEST(OptionsList, DeclaredOptionsReadBackByName)
{
    TBRNOptionsList list;
    list.AddOption("General", "Language", "Lang", "en", gckList, "en,de");
    list.AddOption("", "Autosave", "Autosave", "Yes", gckCheckBox);
    // Joins "General" in spite of the case, and so stands above "Autosave", which has no category.
    list.AddOption("general", "Backup files", "Backups", "3", gckInteger);
    // "LANG" and "Lang" are the same key. The second declaration replaces value and list but keeps
    // the row, which is why only three values are counted below.
    list.AddOption("General", "Language", "LANG", "de", gckList, "en,de,fr"); // declared again
    list.FillRows();
    EXPECT_EQ(udp_column(list, 0), QStringList({"General", "Language", "Backup files", "Autosave"}));
    EXPECT_EQ(udp_column(list, 1), QStringList({"", "de", "3", "Yes"}));
    EXPECT_EQ(list.GetCellItems(1, 1), QStringLiteral("en,de,fr"));
    EXPECT_EQ(list.GetCellKind(3, 1), gckCheckBox);
    // A check box option holds text, so toggling turns "Yes" into "No".
    list.ToggleCheckBox(3, 1);
    list.SetCellValue(0, 1, "ignored"); // a category row
    list.SetCellValue(2, 1, "5");
    EXPECT_EQ(list.Values.GetValue("autosave"), QStringLiteral("No"));
    EXPECT_EQ(list.Values.GetValue("Backups"), QStringLiteral("5"));
    EXPECT_EQ(list.Values.GetCount(), 3);
    list.resize(300, 140);
    list.show();
    uishots::Save(&list, "options-list");
}

} // namespace
