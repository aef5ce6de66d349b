/*
 * Checks which commands are enabled, visible, checked and captioned in a given situation of the
 * program. ComputeCommandState takes a TCommandStateInput and returns the complete state, so the
 * tests build an input, change a few fields and compute again without a window. Repository data,
 * clipboard and selection come in as plain values. The database target is held by pointer, so a
 * test that changes its target only has to compute again. Lists of commands whose feature or
 * dialog is not there are part of the input too and switch the names in them off.
 */
#include "app/core/CommandState.h"
#include "app/core/AppDialogs.h"
#include "app/core/UnbuiltCommands.h"
#include "model/BRNDatabaseSettings.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Describes a program without a project. The repository settings are not blank, so repository
// commands are not switched off for that reason alone.
TCommandStateInput cmdtest_Input()
{
    TCommandStateInput input;
    input.ProductName = QStringLiteral("Tarvik for Databases");
    input.ProductVersion = QStringLiteral("14.4.1");
    input.RepositorySettingsText = QStringLiteral("DBID=evalrepository");
    return input;
}

// A target with everything switched on unless a test turns it off.
void cmdtest_FullTarget(TBRNDatabaseSettings& t)
{
    // dbmsname is the text expected in the status bar; targettype decides whether updates from a
    // script are possible, and SQL allows them.
    t.dbmsname = QStringLiteral("PostgreSQL 15");
    t.targettype = QStringLiteral("SQL");
    t.enablesequences = t.enableprocedures = t.enableviews = t.enableschemas = true;
    t.enableupdatemodel = t.enableupdatedatabase = t.renativeimporteravailable = true;
    t.enablepkconstraintnames = t.enablefkconstraintnames = t.enablenotnullconstraintnames = true;
    t.enabledefaultconstraintnames = t.enableuniqueconstraintnames = true;
    t.enablechecktableconstraintnames = t.enablecheckcolumnconstraintnames = true;
}

// A sample from different menus, not the full list. It is built once and returned by reference.
const QStringList& cmdtest_ProjectCommands()
{
    static const QStringList names{
        QStringLiteral("mnuSaveProjectClick"),   QStringLiteral("mnuSaveProjectAsClick"),
        QStringLiteral("mnuCloseProjectClick"),  QStringLiteral("mnuGenerateDatabaseClick"),
        QStringLiteral("mnuCopyClick"),          QStringLiteral("mnuNewEntityClick"),
        QStringLiteral("mnuSwitchTargetDatabaseClick"), QStringLiteral("mnuUpdateModelFromSQLFileClick"),
        QStringLiteral("mnuViewLastGeneratedClick"), QStringLiteral("mnuRepositoryCommitClick")};
    return names;
}

} // namespace

TEST(CommandState, WithoutProjectOrWhileLoadingOnlyTheStartCommandsAreEnabled)
{
    TBRNDatabaseSettings target;
    cmdtest_FullTarget(target);
    // Turned off so that the menu item for sequences shows whether the target was looked at:
    // hidden while loading, shown when there is no project.
    target.enablesequences = false;
    for (bool loading : {false, true}) {
        TCommandStateInput input = cmdtest_Input();
        // The loading case has a project, a target and a file name, so the Loading flag is what
        // keeps its commands off.
        if (loading) {
            input.HasProject = true;
            input.Loading = true;
            input.Target = &target;
            input.ProjectFileName = QStringLiteral("/data/shop.tvk");
        }
        const TCommandState state = ComputeCommandState(input);
        EXPECT_FALSE(state.AllEnabled);
        // Takes the names from the program's own list, so a command added there is covered without
        // a change here.
        for (const QString& name : NoProjectCommands())
            EXPECT_TRUE(state.IsEnabled(name)) << name.toStdString();
        for (const QString& name : cmdtest_ProjectCommands())
            EXPECT_FALSE(state.IsEnabled(name)) << name.toStdString() << " loading " << loading;
        EXPECT_EQ(state.EnabledMenus, NoProjectMenus());
        EXPECT_EQ(state.StatusDBMS, QString());
        EXPECT_EQ(state.StatusZoom, QString());
        // While loading, the new project's target already decides what shows.
        EXPECT_EQ(state.IsVisible(QStringLiteral("mnuViewSequencesClick")), !loading);
    }
}

TEST(CommandState, CaptionTitleAndRepositoryStatus)
{
    TCommandStateInput input = cmdtest_Input();
    // The caption keeps its separators when there is no file name and no version: the empty name
    // between the two dashes leaves two blanks.
    EXPECT_EQ(ComputeCommandState(input).Caption, QStringLiteral("Tarvik for Databases 14.4.1 -  -"));
    EXPECT_EQ(ComputeCommandState(input).ApplicationTitle, QStringLiteral("Tarvik for Databases"));
    EXPECT_EQ(ComputeCommandState(input).DiagramButtonText, QStringLiteral("No active diagram"));

    TBRNDatabaseSettings target;
    cmdtest_FullTarget(target);
    input.HasProject = true;
    input.Target = &target;
    input.ProjectFileName = QStringLiteral("/home/u/Documents/shop.tvk");
    TCommandState state = ComputeCommandState(input);
    EXPECT_EQ(state.Caption, QStringLiteral("Tarvik for Databases 14.4.1 - /home/u/Documents/shop.tvk -"));
    // The title has the file name without its folder, the caption the full path.
    EXPECT_EQ(state.ApplicationTitle, QStringLiteral("shop.tvk - Tarvik for Databases"));
    EXPECT_EQ(state.StatusDBMS, QStringLiteral("PostgreSQL 15"));
    EXPECT_EQ(state.StatusRepository, QString());

    // A version that is not negative makes it a repository project: 7 adds [Version: 7] to both
    // texts. The blanks around the permission are trimmed before it is shown.
    input.RepositoryVersion = 7;
    input.RepositoryPermission = QStringLiteral(" Read only ");
    state = ComputeCommandState(input);
    EXPECT_EQ(state.Caption, QStringLiteral("Tarvik for Databases 14.4.1 - /home/u/Documents/shop.tvk - [Version: 7]"));
    EXPECT_EQ(state.StatusRepository,
              QStringLiteral("  *Repository project* [Version: 7] - [Permission(s): Read only]"));
}

TEST(CommandState, RepositoryPermissionDecidesSaving)
{
    TBRNDatabaseSettings target;
    cmdtest_FullTarget(target);
    struct Case {
        int version;
        const char* permission;
        bool save;
        bool versions;
        bool commit;
    };
    // Version -1 is a project outside any repository, which may be saved with an empty permission.
    // From 0 upwards the permission decides: read and update, in either letter case and with
    // blanks around it, allows saving; Read alone or an empty text does not. Commit stays on even
    // without the right to save.
    const Case cases[] = {{-1, "", true, true, false},
                          {3, "Read and update", true, false, true},
                          {3, " READ AND UPDATE ", true, false, true},
                          {3, "Read", false, false, true},
                          {0, "", false, false, true}};
    for (const Case& c : cases) {
        TCommandStateInput input = cmdtest_Input();
        input.HasProject = true;
        input.Target = &target;
        input.RepositoryVersion = c.version;
        input.RepositoryPermission = QString::fromLatin1(c.permission);
        const TCommandState state = ComputeCommandState(input);
        EXPECT_EQ(state.IsEnabled(QStringLiteral("mnuSaveProjectClick")), c.save) << c.permission;
        EXPECT_EQ(state.IsEnabled(QStringLiteral("mnuSaveProjectAsClick")), c.save) << c.permission;
        EXPECT_EQ(state.IsEnabled(QStringLiteral("mnuVersionsClick")), c.versions);
        EXPECT_EQ(state.IsEnabled(QStringLiteral("mnuRepositoryCommitClick")), c.commit);
        EXPECT_EQ(state.IsEnabled(QStringLiteral("mnuRepositoryAddProjectClick")), c.version < 0);
    }
    // Without repository settings none of its project commands.
    TCommandStateInput input = cmdtest_Input();
    input.HasProject = true;
    input.Target = &target;
    input.RepositoryVersion = 3;
    // Blanks count as no settings, although the project itself carries version 3.
    input.RepositorySettingsText = QStringLiteral("  ");
    const TCommandState state = ComputeCommandState(input);
    EXPECT_FALSE(state.IsEnabled(QStringLiteral("mnuRepositoryCommitClick")));
    EXPECT_FALSE(state.IsEnabled(QStringLiteral("mnuRepositoryOpenProjectClick")));
}

TEST(CommandState, TargetFeaturesHideAndEnableTheirCommands)
{
    TBRNDatabaseSettings target;
    cmdtest_FullTarget(target);
    TCommandStateInput input = cmdtest_Input();
    input.HasProject = true;
    input.Target = &target;

    // The target can name its sequences differently. Its label plus three dots becomes the
    // caption; once the label is cleared below, the built-in word Sequences is used.
    target.seqslabel = QStringLiteral("Generators");
    TCommandState state = ComputeCommandState(input);
    EXPECT_TRUE(state.IsVisible(QStringLiteral("mnuViewSequencesClick")));
    EXPECT_EQ(*state.Actions.value(QStringLiteral("mnuViewSequencesClick")).Caption, QStringLiteral("Generators..."));

    target.enablesequences = target.enableprocedures = target.enableviews = target.enableschemas = false;
    // Hides the template item with suffix 1, while the items with 0 and 7 stay visible.
    target.enablefkconstraintnames = false;
    target.seqslabel.clear();
    state = ComputeCommandState(input);
    for (const char* name : {"mnuViewSequencesClick", "mnuViewProceduresClick", "mnuViewViewsClick",
                             "mnuManageSchemasownersClick", "mnuCreateSchemaDiagramsClick", "sepUpdateIndexes",
                             "mnuApplyNameTemplateClick_1", "mnuModelValidationClick"})
        EXPECT_FALSE(state.IsVisible(QString::fromLatin1(name))) << name;
    EXPECT_TRUE(state.IsVisible(QStringLiteral("mnuApplyNameTemplateClick_0")));
    EXPECT_TRUE(state.IsVisible(QStringLiteral("mnuApplyNameTemplateClick_7")));
    EXPECT_EQ(*state.Actions.value(QStringLiteral("mnuViewSequencesClick")).Caption, QStringLiteral("Sequences..."));

    // Updates from a script need a script target; from a database a native
    // importer, except for a database-independent model.
    struct Case {
        const char* type;
        bool importer;
        bool fromFile;
        bool fromDatabase;
    };
    // Read the rows as type, importer, from file, from database. SQL without an importer can
    // update from a file only; with one, both ways. The independent model needs no importer. dBase
    // has an importer but is not a script target, so only the database way is left.
    for (const Case c : {Case{"SQL", false, true, false}, Case{"SQL", true, true, true},
                         Case{"Database Independent", false, true, true}, Case{"dBase", true, false, true}}) {
        // Changes the target that input points to, so the input itself need not be touched.
        target.targettype = QString::fromLatin1(c.type);
        target.renativeimporteravailable = c.importer;
        state = ComputeCommandState(input);
        EXPECT_EQ(state.IsEnabled(QStringLiteral("mnuUpdateModelFromSQLFileClick")), c.fromFile) << c.type;
        EXPECT_EQ(state.IsEnabled(QStringLiteral("mnuUpdateModelFromDatabaseClick")), c.fromDatabase) << c.type;
        EXPECT_EQ(state.IsEnabled(QStringLiteral("mnuUpdateDatabaseFromSQLFileClick")), c.fromFile) << c.type;
    }
    // The last row left dBase with an importer, for which the update from a database was on. That
    // it goes off here is therefore due to this flag alone.
    target.enableupdatemodel = false;
    state = ComputeCommandState(input);
    EXPECT_FALSE(state.IsEnabled(QStringLiteral("mnuUpdateModel")));
    EXPECT_FALSE(state.IsEnabled(QStringLiteral("mnuUpdateModelFromDatabaseClick")));
}

TEST(CommandState, DiagramToolsUndoAndLastGeneratedFiles)
{
    TBRNDatabaseSettings target;
    cmdtest_FullTarget(target);
    TCommandStateInput input = cmdtest_Input();
    input.HasProject = true;
    input.Target = &target;
    input.HasDiagram = true;
    input.DiagramName = QStringLiteral("Main Diagram");
    // The main diagram does not offer adding or removing objects; the same command is on once this
    // is false below.
    input.IsMainDiagram = true;
    input.HighlightMode = 3;
    input.AttributeDisplayLevel = 2;
    input.Zoom = 80;
    input.Notation = 1;
    input.ShowFKIndicator = true;
    // Lists the tools that are pressed; a tool not in it, such as the pointer, is reported as not
    // checked.
    input.ToolsDown = {QStringLiteral("mnuInsertEntityClick")};
    TCommandState state = ComputeCommandState(input);
    EXPECT_EQ(state.DiagramButtonText, QStringLiteral("Main Diagram"));
    // The input number is itself the position of the checked item, so mode 3 checks position 3.
    EXPECT_EQ(state.CheckedPosition.value(QStringLiteral("mnuHighlightMode")), 3);
    EXPECT_EQ(state.CheckedPosition.value(QStringLiteral("mnuAttributeDisplayLevel")), 2);
    EXPECT_EQ(state.CheckedPosition.value(QStringLiteral("mnuNotation")), 1);
    EXPECT_EQ(state.StatusZoom, QStringLiteral("80%"));
    EXPECT_FALSE(state.IsEnabled(QStringLiteral("mnuIndicators")));
    EXPECT_FALSE(state.IsEnabled(QStringLiteral("mnuAddRemoveobjectsClick")));
    EXPECT_EQ(state.CheckedOf(QStringLiteral("mnuShowForeignKeyIndicatorClick")), true);
    EXPECT_EQ(state.CheckedOf(QStringLiteral("mnuInsertEntityClick")), true);
    EXPECT_EQ(state.CheckedOf(QStringLiteral("mnuInsertPointerClick")), false);
    EXPECT_FALSE(state.IsEnabled(QStringLiteral("mnuUndoClick")));
    EXPECT_FALSE(state.IsEnabled(QStringLiteral("mnuViewLastGeneratedClick")));

    // One recorded action and one file name are enough to turn on the two commands that were off
    // above.
    input.UndoCount = 1;
    input.LastGeneratedFiles = QStringLiteral("/tmp/a.sql");
    input.IsMainDiagram = false;
    state = ComputeCommandState(input);
    EXPECT_TRUE(state.IsEnabled(QStringLiteral("mnuUndoClick")));
    EXPECT_TRUE(state.IsEnabled(QStringLiteral("mnuViewLastGeneratedClick")));
    EXPECT_TRUE(state.IsEnabled(QStringLiteral("mnuAddRemoveobjectsClick")));
}

TEST(CommandState, CommandsWhoseFeatureIsNotBuiltEndDisabled)
{
    TBRNDatabaseSettings target;
    cmdtest_FullTarget(target);
    TCommandStateInput input = cmdtest_Input();
    input.HasProject = true;
    input.Target = &target;
    input.ProjectFileName = QStringLiteral("/data/shop.tvk");
    input.HasDiagram = true;
    // A plain entry matches one name exactly; an entry with a star at its end matches the names
    // that begin with the part before it.
    input.Unbuilt = {QStringLiteral("mnuCopyClick"), QStringLiteral("DisplayLevelClick_*"),
                     QStringLiteral("mnuUpdateModel")};
    // Makes paste available, so that it can serve below as a command that the list does not touch.
    input.ClipboardHasObjects = true;
    const TCommandState state = ComputeCommandState(input);
    // Names and "prefix*" patterns, whatever the rules would say.
    EXPECT_FALSE(state.IsEnabled(QStringLiteral("mnuCopyClick")));
    EXPECT_FALSE(state.IsEnabled(QStringLiteral("DisplayLevelClick_0")));
    EXPECT_FALSE(state.IsEnabled(QStringLiteral("DisplayLevelClick_5")));
    EXPECT_FALSE(state.IsEnabled(QStringLiteral("mnuUpdateModel")));
    // A name is not a prefix unless written as one.
    EXPECT_TRUE(state.IsEnabled(QStringLiteral("mnuUpdateModelFromSQLFileClick")));
    EXPECT_TRUE(state.IsEnabled(QStringLiteral("mnuPasteClick")));
    EXPECT_TRUE(state.IsEnabled(QStringLiteral("mnuSaveProjectClick")));

    // The program's own table: what the window ends with.
    EXPECT_TRUE(IsUnbuiltCommand(QStringLiteral("mnuModelValidationClick")));
    // Commands that work must not be in the table, or their items would end up disabled. The check
    // reads the program's real table and not the list given to the input above.
    for (const char* built : {"mnuOpenProjectClick", "mnuSaveProjectClick", "mnuCheckModelClick",
                              "mnuGenerateDatabaseClick", "mnuSwitchTargetDatabaseClick", "mnuExitClick",
                              "mnuCopyClick", "mnuPasteClick", "mnuDuplicateClick", "mnuFormatLineWidthClick_3",
                              "mnuFormatStraightenAllClick", "puColorClick", "puCopyAsImageClick"})
        EXPECT_FALSE(IsUnbuiltCommand(QString::fromLatin1(built))) << built;
}

TEST(CommandState, PasteFollowsTheClipboardAndTheDiagram)
{
    TBRNDatabaseSettings target;
    cmdtest_FullTarget(target);
    // Paste needs a project, a diagram and objects in the clipboard. The second and third rows
    // each take away one of these, and the last has neither project nor diagram.
    struct {
        bool project, diagram, objects, enabled;
    } cases[] = {{true, true, true, true}, {true, true, false, false}, {true, false, true, false},
                 {false, false, true, false}};
    for (const auto& c : cases) {
        TCommandStateInput input = cmdtest_Input();
        input.HasProject = c.project;
        // Without a project there is no target either; the state has to be computed with a null
        // one.
        input.Target = c.project ? &target : nullptr;
        input.ProjectFileName = QStringLiteral("/data/shop.tvk");
        input.HasDiagram = c.diagram;
        input.ClipboardHasObjects = c.objects;
        // Copy needs a selection, so one object is selected to make the check of copy below about
        // the clipboard alone.
        input.SelectedCount = 1;
        EXPECT_EQ(ComputeCommandState(input).IsEnabled(QStringLiteral("mnuPasteClick")), c.enabled)
            << c.project << c.diagram << c.objects;
        // Copy does not wait for the clipboard.
        if (c.project && c.diagram)
            EXPECT_TRUE(ComputeCommandState(input).IsEnabled(QStringLiteral("mnuCopyClick")));
    }
}

// The commands that work on the selection wait for what they work on.
TEST(CommandState, SelectionCommandsWaitForTheirObjects)
{
    TBRNDatabaseSettings target;
    cmdtest_FullTarget(target);
    // selected counts all selected diagram objects, controls those that are not connectors, and
    // framed those whose line width and style can be set, such as a text area. A table with a
    // relationship is thus 2, 1, 0.
    const struct {
        int selected, controls, framed;
        bool highlighting;
        QStringList enabled, disabled;
    } cases[] = {
        {0, 0, 0, false, {"mnuSelectAllClick", "mnuSelectUsingFilterClick", "mnuHighlightUsingFilterClick"},
         {"mnuCopyClick", "mnuDeleteClick", "mnuDuplicateClick", "mnuSelectTransitiveClick",
          "mnuHighlightSelectedClick", "mnuSelectHighlightedClick", "mnuFormatColorClick", "mnuFormatLineColorClick",
          "mnuFormatFontClick", "mnuFormatLineWidth", "mnuFormatLineWidthClick_2", "mnuFormatDotClick",
          "mnuTransparencyOnClick"}},
        // A table and a relationship: no line widths, styles or transparency.
        {2, 1, 0, false, {"mnuCopyClick", "mnuDeleteClick", "mnuDuplicateClick", "mnuHighlightChildrenClick",
                          "mnuFormatColorClick", "mnuFormatLineColorClick"},
         {"mnuFormatLineWidthClick_0", "mnuFormatLineStyle", "mnuTransparencyOffClick", "mnuFormatFontClick",
          "mnuSelectHighlightedClick"}},
        // A text area, with something highlighted.
        {1, 1, 1, true, {"mnuFormatLineWidthClick_4", "mnuFormatDashDotClick", "mnuTransparencyOnClick",
                         "mnuFormatFontClick", "mnuSelectHighlightedClick"}, {}},
    };
    for (const auto& c : cases) {
        TCommandStateInput input = cmdtest_Input();
        input.HasProject = true;
        input.Target = &target;
        input.ProjectFileName = QStringLiteral("/data/shop.tvk");
        input.HasDiagram = true;
        input.SelectedCount = c.selected;
        input.SelectedControls = c.controls;
        input.SelectedFramed = c.framed;
        input.Highlighting = c.highlighting;
        const TCommandState state = ComputeCommandState(input);
        for (const QString& name : c.enabled)
            EXPECT_TRUE(state.IsEnabled(name)) << c.selected << " " << name.toStdString();
        for (const QString& name : c.disabled)
            EXPECT_FALSE(state.IsEnabled(name)) << c.selected << " " << name.toStdString();
    }
}

// Shows that a command is held back as long as no function for its dialog is registered, and that
// the names come from the dialogs object and not from a fixed list in the test.
TEST(CommandState, CommandsWaitingForTheirDialogFollowTheOpenerTable)
{
    TBRNDatabaseSettings target;
    cmdtest_FullTarget(target);
    TCommandStateInput input = cmdtest_Input();
    input.HasProject = true;
    input.Target = &target;
    input.ProjectFileName = QStringLiteral("/data/shop.tvk");
    input.HasDiagram = true;
    // Commands on the selection would be off without it, whatever their dialog.
    input.SelectedCount = 1;
    TAppDialogs dialogs;
    // The list is computed once: registering a dialog later does not change it, which is why it is
    // fetched again below before the state is computed.
    input.UnbuiltDialogCommands = UnbuiltDialogCommands(dialogs);
    TCommandState state = ComputeCommandState(input);
    // A name, a pattern of a group's items and a menu wait for their dialog.
    for (const char* waiting : {"mnuSelectByLabelsClick", "mnuUpdateIndexesClick", "mnuNewRelationshipClick",
                                "mnuApplyNameTemplateClick_3", "mnuApplyNameTemplates", "mnuSearchClick"})
        EXPECT_FALSE(state.IsEnabled(QString::fromLatin1(waiting))) << waiting;
    // The commands of their own are on.
    for (const char* built : {"mnuSelectTransitiveClick", "mnuHighlightUsingFilterClick", "mnuSelectUsingFilterClick",
                              "mnuEntitiesClick", "mnuNewDiagramFromSelectionClick", "popupMesSaveToFileClick"})
        EXPECT_TRUE(state.IsEnabled(QString::fromLatin1(built))) << built;
    // A dialog registered turns its commands on.
    dialogs.ShowSelectLabels = [](TBRNNamedObjectsList&, QStringList&, const QString&) { return false; };
    // Whether the function is set is what counts; its result plays no part in the checks. This one
    // opener turns on both mnuApplyNameTemplates and the numbered items that go with it.
    dialogs.ShowApplyNameTemplates = [](TBRNProject*, const QString&) { return false; };
    input.UnbuiltDialogCommands = UnbuiltDialogCommands(dialogs);
    state = ComputeCommandState(input);
    EXPECT_TRUE(state.IsEnabled(QStringLiteral("mnuSelectByLabelsClick")));
    EXPECT_TRUE(state.IsEnabled(QStringLiteral("mnuApplyNameTemplateClick_3")));
    EXPECT_TRUE(state.IsEnabled(QStringLiteral("mnuApplyNameTemplates")));
}
