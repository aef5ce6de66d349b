// The checks of the options dialog's OK and the display preferences applied
// to a project's diagrams, without windows.
#include "diagram/core/DGEntityControl.h"
#include "diagram/core/zDiagram.h"
#include "editors/core/DisplayPreferencesCore.h"
#include "editors/core/OptionsCore.h"
#include "foundation/BRNException.h"
#include "project/BRNDiagrams.h"
#include "project/ProjectFixture.h"

#include <map>

namespace {

// The options input as the dialog would hand it over from its rows.
struct preferencescore_Input {
    // Keyed by the exact row name, case included. A misspelt key in a test would add an entry and
    // leave the real option as it was.
    std::map<QString, QString> env;
    TOptionsInput input;
    // Starts from values as they stand, so a test changes only what it is about and the rest
    // passes the checks.
    explicit preferencescore_Input(const TProgramOptionValues& values)
    {
        for (const TOptionRow& row : EnvironmentOptionRows(values))
            env[row.Name] = row.Value;
        // Reads the map through this object's address. Don't copy the struct: the copy's function
        // would go on reading the first object's map. A name without a row gives an empty string.
        input.Environment = [this](const QString& name) { return env.count(name) ? env.at(name) : QString(); };
        // The folders and the template are not read from the environment rows, so they are carried
        // over one by one.
        input.DataDirectory = values.DataDirectory;
        input.PackagesDirectory = values.PackagesDirectory;
        input.LogFilesDirectory = values.LogFilesDirectory;
        input.FKColumnNameTemplate = values.FKColumnNameTemplate;
    }
};

// Gives the message of a refused input, or an empty string when it is accepted; the converted
// values are dropped.
QString preferencescore_Refusal(const TProgramOptionValues& old, const TOptionsInput& input)
{
    try {
        ApplyOptionsInput(old, input);
    } catch (const EBRNException& e) {
        return e.Message();
    }
    return QString();
}

TEST(OptionsCore, GridSizeAndTemplateAreCheckedAtTheEdges)
{
    const TProgramOptionValues old;
    // Both limits are themselves allowed: 10 and 200 pass, 9 and 201 don't. Text that is no number
    // gets a message of its own.
    const struct {
        const char* gridSize;
        const char* refusal;
    } cases[] = {
        {"9", "Minimum grid size is 10."}, {"10", ""}, {"200", ""}, {"201", "Maximum grid size is 200."},
        {"-5", "Minimum grid size is 10."}, {"ten", "'ten' is not a valid integer value."},
    };
    for (const auto& c : cases) {
        preferencescore_Input in(old);
        in.env[QStringLiteral("gridsize")] = QLatin1String(c.gridSize);
        EXPECT_EQ(preferencescore_Refusal(old, in.input), QLatin1String(c.refusal)) << c.gridSize;
    }
    preferencescore_Input blanks(old);
    // Blanks alone count as empty.
    blanks.input.FKColumnNameTemplate = QStringLiteral("   ");
    EXPECT_EQ(preferencescore_Refusal(old, blanks.input),
              QStringLiteral("Foreign key column name template: may not be empty."));
    preferencescore_Input colour(old);
    colour.env[QStringLiteral("linkcolor")] = QStringLiteral("clNoSuchColour");
    // Only the refusal matters here, not its wording.
    EXPECT_FALSE(preferencescore_Refusal(old, colour.input).isEmpty());
}

TEST(OptionsCore, ValuesComeBackConvertedWithFoldersEndingInASeparator)
{
    TProgramOptionValues old;
    // Starts as false so that the true expected below can only come from the input.
    old.UseAppFont = false;
    preferencescore_Input in(old);
    in.env[QStringLiteral("gridsize")] = QStringLiteral("45");
    in.env[QStringLiteral("displaygrid")] = QStringLiteral("YES");
    // A colour may be given by name or as a number; this name and the 255 below convert to the
    // same value.
    in.env[QStringLiteral("linkcolor")] = QStringLiteral("clRed");
    in.env[QStringLiteral("gridpointcolor")] = QStringLiteral("255");
    // The row says the opposite of the field: No here turns UseAppFont on.
    in.env[QStringLiteral("usedefaultfont")] = QStringLiteral("No");
    in.env[QStringLiteral("DisplaySchemaNamesInObjectBrowser")] = QStringLiteral("No");
    in.input.DataDirectory = QStringLiteral("/data");
    in.input.PackagesDirectory = QStringLiteral("/packages/");
    // An empty folder must stay empty. With a separator added it would become the root directory.
    // The other two folders show one gaining its missing slash and one not getting a second.
    in.input.LogFilesDirectory = QString();
    in.input.NameConflictResolution = 1;
    const TProgramOptionValues v = ApplyOptionsInput(old, in.input);
    EXPECT_EQ(v.GridSize, 45);
    EXPECT_TRUE(v.DisplayGrid);
    EXPECT_EQ(v.LinkColor, 255);
    EXPECT_EQ(v.GridPointColor, 255);
    EXPECT_TRUE(v.UseAppFont);
    EXPECT_FALSE(v.DisplaySchemaNamesInObjectBrowser);
    EXPECT_EQ(v.DataDirectory, QStringLiteral("/data/"));
    EXPECT_EQ(v.PackagesDirectory, QStringLiteral("/packages/"));
    EXPECT_EQ(v.LogFilesDirectory, QString());
    EXPECT_EQ(v.NameConflictResolution, 1);
}

class DisplayPreferencesCore : public ProjectTest {
protected:
    void SetUp() override
    {
        ProjectTest::SetUp();
        BuildSmallProject(p);
    }
    // Collects the entity controls of all diagrams, so an entity shown in several diagrams appears
    // once for each. The pointers belong to the diagrams.
    std::vector<TDGEntityControl*> entityControls() const
    {
        std::vector<TDGEntityControl*> result;
        for (TBRNDiagram* d : p.Diagrams->Items()) {
            std::vector<TDGObject*> all;
            d->GetAllObjects(all);
            for (TDGObject* o : all)
                if (auto* e = dynamic_cast<TDGEntityControl*>(o))
                    result.push_back(e);
        }
        return result;
    }
    TBRNProject p;
};

TEST_F(DisplayPreferencesCore, ANewDefaultColourRecoloursOnlyTheObjectsWithTheOldOne)
{
    std::vector<TDGEntityControl*> controls = entityControls();
    // One control gets a colour of its own, and at least two must be left to follow the default.
    ASSERT_GE(controls.size(), 3u);
    // Read before the change, since it decides which controls count as having the default colour.
    const int oldDefault = p.Diagrams->DisplayPreferences.GetValue(QStringLiteral("DefEntColor")).toInt();
    // Gives all controls the same known start, whatever colours the small project came with.
    for (TDGEntityControl* c : controls)
        c->Brush.Color = TColor(oldDefault);
    controls[0]->Brush.Color = TColor(255); // a colour of its own
    // Preferences travel as text in a map: read all, change one entry, hand the whole map back.
    TDisplayPreferenceValues values = ReadDisplayPreferenceValues(p.Diagrams->DisplayPreferences);
    EXPECT_TRUE(values.Warnings.isEmpty());
    values.Values[QStringLiteral("DefEntColor")] = QStringLiteral("65280");
    ApplyDisplayPreferenceValues(p, values.Values);
    EXPECT_EQ(p.Diagrams->DisplayPreferences.GetValue(QStringLiteral("DefEntColor")), QStringLiteral("65280"));
    EXPECT_EQ(int(controls[0]->Brush.Color), 255);
    // Starts at 1 because the first control has its own colour and was checked above.
    for (size_t i = 1; i < controls.size(); ++i)
        EXPECT_EQ(int(controls[i]->Brush.Color), 65280) << i;
}

TEST_F(DisplayPreferencesCore, APreferenceThatDoesNotConvertTakesItsDefaultWithAWarning)
{
    TBRNDisplayPreferences& prefs = p.Diagrams->DisplayPreferences;
    // Preferences are stored as text, so a colour can hold a word that is no colour.
    prefs.SetValue(QStringLiteral("DefEntColor"), QStringLiteral("green"));
    prefs.SetValue(QStringLiteral("IndicatorBitmaps"), QStringLiteral("2x"));
    prefs.SetValue(QStringLiteral("UseGradient"), QStringLiteral("YES"));
    const TDisplayPreferenceValues values = ReadDisplayPreferenceValues(prefs);
    // Three values were set but only two warn: YES converts and comes back as 1.
    ASSERT_EQ(values.Warnings.size(), 2);
    EXPECT_TRUE(values.Warnings[0].contains(QStringLiteral("DefEntColor"))) << values.Warnings[0].toStdString();
    EXPECT_EQ(values.Values.value(QStringLiteral("DefEntColor")), QStringLiteral("16119285"));
    // A leading digit isn't enough: "2x" is not read as 2 but falls back to the default.
    EXPECT_EQ(values.Values.value(QStringLiteral("IndicatorBitmaps")), QStringLiteral("0"));
    EXPECT_EQ(values.Values.value(QStringLiteral("UseGradient")), QStringLiteral("1"));
    // Without a stamp font the text area font stands in.
    EXPECT_EQ(values.Values.value(QStringLiteral("StampFont")), values.Values.value(QStringLiteral("TextAreaFont")));
    // The view group is read and written back as it is.
    EXPECT_EQ(values.Values.value(QStringLiteral("DefViewColor")), QStringLiteral("8377599"));
}

} // namespace
