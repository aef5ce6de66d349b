/*
 * Turns a snapshot of the program's state into the enabled, visible, checked and caption settings
 * of menu items and tool buttons, plus the title and status texts. FillCommandStateInput copies in
 * the part that comes from the project and its active diagram; the caller supplies the rest, and
 * ComputeCommandState derives a TCommandState from that input alone. Its rules run in a fixed
 * order and write to one entry per action name, so a later rule replaces an earlier one on the
 * same field. IsEnabled, IsVisible and CheckedOf read the result back by name, with the unbuilt
 * commands outranking the entries.
 */
#include "app/core/CommandState.h"

#include "app/core/UnbuiltCommands.h"

#include "app/core/AppDialogs.h"
#include "diagram/core/zDiagram.h"
#include "model/BRNDatabaseSettings.h"
#include "model/zDataDictionary.h"
#include "project/BRNProject.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>

namespace {

TActionState& cmdstate_Item(TCommandState& state, const QString& name)
{
    // operator[] adds an entry with every field unset when the name is new, so setting one field
    // says nothing about the others. The reference is good only until the next insertion, which
    // may rehash the table.
    return state.Actions[name];
}

void cmdstate_Enable(TCommandState& state, const QString& name, bool value)
{
    cmdstate_Item(state, name).Enabled = value;
}

void cmdstate_Show(TCommandState& state, const QString& name, bool value)
{
    cmdstate_Item(state, name).Visible = value;
}

void cmdstate_Check(TCommandState& state, const QString& name, bool value)
{
    cmdstate_Item(state, name).Checked = value;
}

// The date of "YYYY-MM-DD HH:NN:SS" in the system's short date form; the text
// as it stands when it is no such date.
QString cmdstate_ShortDate(const QString& text)
{
    // The whole text must match the pattern: a date without a time is invalid and comes back
    // unchanged, untrimmed.
    const QDateTime moment = QDateTime::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!moment.isValid())
        return text;
    return QLocale::system().toString(moment.date(), QLocale::ShortFormat);
}

} // namespace

// The list is built on the first call and shared afterwards, so callers may keep the reference.
// ComputeCommandState enables these names explicitly while AllEnabled is false; the rule for a
// missing repository connection can still switch the repository ones off again.
const QStringList& NoProjectCommands()
{
    static const QStringList names{
        QStringLiteral("mnuOpenProjectClick"),          QStringLiteral("mnuNewProjectClick"),
        QStringLiteral("mnuExitClick"),                 QStringLiteral("mnuOptionsClick"),
        QStringLiteral("mnuRepositorySetupClick"),      QStringLiteral("mnuRepositoryOpenProjectClick"),
        QStringLiteral("mnuRepositoryProjectsClick"),   QStringLiteral("mnuRepositoryChangePasswordClick"),
    };
    return names;
}

// Used only to disable: ComputeCommandState writes false for each name when a project is open
// without an active diagram. With a diagram the names fall back to AllEnabled unless another rule
// has an entry for them.
const QStringList& DiagramCommands()
{
    static const QStringList names{
        QStringLiteral("ToolButtonClick_0"), QStringLiteral("ToolButtonClick_1"), QStringLiteral("ToolButtonClick_2"),
        QStringLiteral("ToolButtonClick_3"), QStringLiteral("ToolButtonClick_4"), QStringLiteral("ToolButtonClick_5"),
        QStringLiteral("ToolButtonClick_6"), QStringLiteral("ToolButtonClick_7"), QStringLiteral("sbToolHand1Click"),
        QStringLiteral("mnuInsertPointerClick"), QStringLiteral("mnuInsertEntityClick"),
        QStringLiteral("mnuInsertIdentifyingRelationshipClick"), QStringLiteral("mnuInsertNonIdentifyingRelationshipClick"),
        QStringLiteral("mnuInsertManyToManyClick"), QStringLiteral("mnuInsertSubCategoryClick"),
        QStringLiteral("mnuInsertTextAreaClick"), QStringLiteral("mnuInsertGroupBoxClick"),
        QStringLiteral("mnuZoomInClick"), QStringLiteral("mnuZoomOutClick"), QStringLiteral("mnuZoomTo100Click"),
        QStringLiteral("mnuFittoviewClick"), QStringLiteral("mnuAttributeDisplayLevel"),
        QStringLiteral("mnuIndexDisplayLevel"), QStringLiteral("mnuDataTypeDisplay"),
        QStringLiteral("mnuEntityCaptionStyle"), QStringLiteral("mnuRelationshipCaptionStyle"),
        QStringLiteral("mnuLabelDisplayStyle"), QStringLiteral("mnuHighlightMode"), QStringLiteral("mnuNotation"),
        QStringLiteral("mnuIndicators"), QStringLiteral("mnuDiagramColorClick"), QStringLiteral("mnuAddStampClick"),
        QStringLiteral("cbDisplayLevel"), QStringLiteral("cbHighlightMode"),
        // Printing and the pictures of the diagram.
        QStringLiteral("mnuPrintClick"), QStringLiteral("mnuPageSetupClick"), QStringLiteral("mnuExportImageClick"),
        QStringLiteral("mnuCopyAsImageClick")};
    return names;
}

const QStringList& NoProjectMenus()
{
    // "&Reopen" with every recent-file entry, "Resources", the sub-items of
    // "Restore", "&Import database", the import popup and "&Help"; and
    // "Manage data types": the data types of a project's own target can be
    // managed only while no project is open, so that is when the menu works.
    static const QStringList names{QStringLiteral("mnuReopen"),         QStringLiteral("mnuResources"),
                                   QStringLiteral("mnuRestore"),        QStringLiteral("mnuImportDatabase"),
                                   QStringLiteral("PopupImport"),       QStringLiteral("mnuHelp"),
                                   QStringLiteral("mnuManageDataTypes")};
    return names;
}

bool TCommandState::IsEnabled(const QString& name) const
{
    // Tested before the entries, so an unbuilt command stays disabled even where a rule wrote true
    // for it.
    if (MatchesCommandList(Unbuilt, name))
        return false;
    const auto it = Actions.constFind(name);
    // An entry may exist just for a check mark or a caption. Its Enabled is then unset and the
    // general AllEnabled decides.
    if (it != Actions.constEnd() && it->Enabled)
        return *it->Enabled;
    return AllEnabled;
}

bool TCommandState::IsVisible(const QString& name) const
{
    const auto it = Actions.constFind(name);
    // Hidden takes an explicit false. No entry, or an entry whose Visible is unset, counts as
    // visible.
    return it == Actions.constEnd() || !it->Visible || *it->Visible;
}

// Gives nullopt both for a name without an entry and for an entry that never had its check mark
// set, so a caller can tell "unchecked" from "not decided here".
std::optional<bool> TCommandState::CheckedOf(const QString& name) const
{
    const auto it = Actions.constFind(name);
    if (it == Actions.constEnd())
        return std::nullopt;
    return it->Checked;
}

QString MakeMainCaption(const TCommandStateInput& input)
{
    QString caption = input.ProductName + QLatin1Char(' ') + input.ProductVersion + QStringLiteral(" - ");
    if (input.HasProject)
        caption += input.ProjectFileName;
    // The closing dash is added with or without a project, and the version follows it: path "a.x"
    // with version 3 ends in "a.x - [Version: 3]". Version 0 is a repository version too; only
    // negative numbers mean a local project.
    caption += QStringLiteral(" -");
    if (input.HasProject && input.RepositoryVersion >= 0)
        caption += QStringLiteral(" [Version: %1]").arg(input.RepositoryVersion);
    return caption;
}

QString MakeApplicationTitle(const TCommandStateInput& input)
{
    if (!input.HasProject)
        return input.ProductName;
    // "C:/models/shop.x" gives "shop.x" before the product name. "New project" has no folder part
    // and stays whole.
    return QFileInfo(input.ProjectFileName).fileName() + QStringLiteral(" - ") + input.ProductName;
}

// Builds the text piece by piece, so a blank date or permission drops its own bracket and leaves
// the others. Version 3 with permission "Read and update" and no date gives "  *Repository
// project* [Version: 3] - [Permission(s): Read and update]".
QString MakeRepositoryStatus(const TCommandStateInput& input)
{
    if (!input.HasProject || input.RepositoryVersion < 0)
        return QString();
    QString text = QStringLiteral("  *Repository project*") + QStringLiteral(" [Version: %1]").arg(input.RepositoryVersion);
    if (!input.RepositoryDownloadDate.trimmed().isEmpty())
        text += QStringLiteral(" - [Download date: %1]").arg(cmdstate_ShortDate(input.RepositoryDownloadDate));
    const QString permission = input.RepositoryPermission.trimmed();
    if (!permission.isEmpty())
        text += QStringLiteral(" - [Permission(s): %1]").arg(permission);
    return text;
}

// Works through the numbered rules from general to particular; moving a block changes the result
// wherever two blocks write the same name. For example, mnuRepositoryOpenProjectClick is enabled
// in step 2 as a command that needs no project, then disabled in step 5 when the connection text
// is blank. Most of the later blocks only write false, so they narrow what the earlier ones
// allowed.
TCommandState ComputeCommandState(const TCommandStateInput& input)
{
    TCommandState state;

    // 1. Panel items follow their panels.
    cmdstate_Check(state, QStringLiteral("mnuObjectBrowserClick"), input.ObjectBrowserVisible);
    cmdstate_Check(state, QStringLiteral("mnuPackageBrowserClick"), input.PackageBrowserVisible);
    cmdstate_Check(state, QStringLiteral("mnuPanAndZoomClick"), input.PanAndZoomVisible);
    cmdstate_Check(state, QStringLiteral("mnuMessageListClick"), input.MessagesVisible);
    cmdstate_Check(state, QStringLiteral("mnuLabelBrowserClick"), input.LabelBrowserVisible);

    // A project that is still loading counts as none for the enabling rules. HasProject itself
    // stays true, so step 4 and the captions already use the project.
    const bool working = input.HasProject && !input.Loading;
    if (!working) {
        // 2. Only the commands that need no project.
        state.AllEnabled = false;
        for (const QString& name : NoProjectCommands())
            cmdstate_Enable(state, name, true);
        state.EnabledMenus = NoProjectMenus();
        // An empty string is a set value here, unlike an unset optional. In the other branch
        // StatusDBMS stays unset when there is no target.
        state.StatusDBMS = QString();
        state.StatusZoom = QString();
        cmdstate_Enable(state, QStringLiteral("mnuViewLastGeneratedClick"), false);
    } else {
        // 3. Everything, less what the repository state forbids.
        state.AllEnabled = true;
        if (input.Target)
            state.StatusDBMS = input.Target->dbmsname;
        cmdstate_Enable(state, QStringLiteral("mnuViewLastGeneratedClick"), !input.LastGeneratedFiles.isEmpty());
        // The same test as in the captions: -1 is a local project, 0 and above come from the
        // repository.
        const bool repository = input.RepositoryVersion >= 0;
        if (repository) {
            cmdstate_Enable(state, QStringLiteral("mnuRepositoryAddProjectClick"), false);
            // Saving needs exactly this permission, apart from case and outer blanks: " read and
            // update " passes, while an empty or any other text disables both save commands.
            if (input.RepositoryPermission.trimmed().compare(QLatin1String("Read and update"), Qt::CaseInsensitive)
                != 0) {
                cmdstate_Enable(state, QStringLiteral("mnuSaveProjectClick"), false);
                cmdstate_Enable(state, QStringLiteral("mnuSaveProjectAsClick"), false);
            }
        } else {
            // A local project has no repository version to commit, list or fetch.
            cmdstate_Enable(state, QStringLiteral("mnuRepositoryCommitClick"), false);
            cmdstate_Enable(state, QStringLiteral("mnuRepositoryHistoryClick"), false);
            cmdstate_Enable(state, QStringLiteral("mnuRepositoryGetLatestClick"), false);
        }
        // Written for both kinds of project, so it is the exact opposite of the repository test.
        cmdstate_Enable(state, QStringLiteral("mnuVersionsClick"), !repository);
    }

    // 4. What the target can do (also while the project loads).
    if (input.HasProject && input.Target) {
        // The target is only read here and is not owned. It must stay alive for the duration of
        // the call.
        const TBRNDatabaseSettings& t = *input.Target;
        // A target may bring its own word for sequences; an empty label falls back to "Sequences",
        // which makes the caption "Sequences...".
        const QString seqs = t.seqslabel.isEmpty() ? QStringLiteral("Sequences") : t.seqslabel;
        cmdstate_Show(state, QStringLiteral("mnuViewSequencesClick"), t.enablesequences);
        cmdstate_Item(state, QStringLiteral("mnuViewSequencesClick")).Caption = seqs + QStringLiteral("...");
        cmdstate_Show(state, QStringLiteral("mnuViewProceduresClick"), t.enableprocedures);
        cmdstate_Show(state, QStringLiteral("mnuViewViewsClick"), t.enableviews);
        // One flag governs three entries. They are hidden rather than disabled, and
        // mnuCreateSchemaDiagramsClick may also be disabled further down when no diagram is
        // active.
        cmdstate_Show(state, QStringLiteral("mnuManageSchemasownersClick"), t.enableschemas);
        cmdstate_Show(state, QStringLiteral("mnuCreateSchemaDiagramsClick"), t.enableschemas);
        cmdstate_Show(state, QStringLiteral("sepUpdateIndexes"), t.enableschemas);

        const TTargetType type = t.GetTargetType();
        // Script and connection are judged separately. A ttSQL target without a native importer,
        // with enableupdatemodel set, keeps mnuUpdateModel and its SQL file item enabled but loses
        // the database item. A ttDatabaseIndependent target passes both tests.
        const bool scriptTarget = type == ttSQL || type == ttDatabaseIndependent;
        const bool connectTarget = type == ttDatabaseIndependent || t.renativeimporteravailable;
        cmdstate_Enable(state, QStringLiteral("mnuUpdateModel"), t.enableupdatemodel);
        cmdstate_Enable(state, QStringLiteral("mnuUpdateModelFromSQLFileClick"), t.enableupdatemodel && scriptTarget);
        cmdstate_Enable(state, QStringLiteral("mnuUpdateModelFromDatabaseClick"), t.enableupdatemodel && connectTarget);
        cmdstate_Enable(state, QStringLiteral("mnuUpdateDatabase"), t.enableupdatedatabase);
        cmdstate_Enable(state, QStringLiteral("mnuUpdateDatabaseFromSQLFileClick"),
                        t.enableupdatedatabase && scriptTarget);
        cmdstate_Enable(state, QStringLiteral("mnuUpdateDatabaseFromDatabaseClick"),
                        t.enableupdatedatabase && connectTarget);
        // Depends on the update flag alone, not on the kind of target.
        cmdstate_Enable(state, QStringLiteral("mnuCompareArchivedModelsClick"), t.enableupdatedatabase);

        // "Apply name templates": one item per constraint kind, by position;
        // "Relationship names" (7) always.
        const bool names[] = {t.enablepkconstraintnames,         t.enablefkconstraintnames,
                              t.enablenotnullconstraintnames,    t.enabledefaultconstraintnames,
                              t.enableuniqueconstraintnames,     t.enablechecktableconstraintnames,
                              t.enablecheckcolumnconstraintnames, true};
        // The index ties the array to the item names: position 0 (primary key) drives
        // mnuApplyNameTemplateClick_0 and position 4 (unique) drives mnuApplyNameTemplateClick_4.
        // Reordering the array would move flags to the wrong items, and the bound must equal its
        // length.
        for (int i = 0; i < 8; ++i)
            cmdstate_Show(state, QStringLiteral("mnuApplyNameTemplateClick_%1").arg(i), names[i]);
    }
    // IsEnabled prefers an entry to AllEnabled, so a true written in step 4 would survive loading.
    // These are the names step 4 enables, and a name added there must be added here as well.
    if (!working) {
        // While a project loads, its target already decides what is visible,
        // but only the commands that need no project are enabled.
        for (const char* name : {"mnuUpdateModel", "mnuUpdateModelFromSQLFileClick", "mnuUpdateModelFromDatabaseClick",
                                 "mnuUpdateDatabase", "mnuUpdateDatabaseFromSQLFileClick",
                                 "mnuUpdateDatabaseFromDatabaseClick", "mnuCompareArchivedModelsClick"})
            cmdstate_Enable(state, QString::fromLatin1(name), false);
    }

    // 5. No repository connection: none of its project commands.
    if (input.RepositorySettingsText.trimmed().isEmpty())
        for (const char* name : {"mnuRepositoryCommitClick", "mnuRepositoryHistoryClick", "mnuRepositoryGetLatestClick",
                                 "mnuRepositoryProjectsClick", "mnuRepositoryOpenProjectClick",
                                 "mnuRepositoryChangePasswordClick", "mnuRepositoryAddProjectClick"})
            cmdstate_Enable(state, QString::fromLatin1(name), false);

    // 6. The active diagram's settings.
    if (input.HasDiagram && !input.Loading) {
        // The value is used directly as the item's position in the menu, so the order of the
        // menu's items must follow the diagram's setting. The highlight mode feeds the menu, the
        // popup and the combo, which keeps the three in step.
        state.CheckedPosition.insert(QStringLiteral("mnuHighlightMode"), input.HighlightMode);
        state.CheckedPosition.insert(QStringLiteral("PopupHighlightMode"), input.HighlightMode);
        state.CheckedPosition.insert(QStringLiteral("mnuAttributeDisplayLevel"), input.AttributeDisplayLevel);
        state.CheckedPosition.insert(QStringLiteral("mnuIndexDisplayLevel"), input.IndexDisplayLevel);
        state.CheckedPosition.insert(QStringLiteral("mnuDataTypeDisplay"), input.DataTypeDisplayLevel);
        state.CheckedPosition.insert(QStringLiteral("mnuEntityCaptionStyle"), input.EntityCaptionStyle);
        state.CheckedPosition.insert(QStringLiteral("mnuLabelDisplayStyle"), input.LabelDisplayStyle);
        state.CheckedPosition.insert(QStringLiteral("mnuRelationshipCaptionStyle"), input.RelationshipCaptionStyle);
        cmdstate_Check(state, QStringLiteral("mnuShowPrimaryKeyIndicatorClick"), input.ShowPKIndicator);
        cmdstate_Check(state, QStringLiteral("mnuShowForeignKeyIndicatorClick"), input.ShowFKIndicator);
        cmdstate_Check(state, QStringLiteral("mnuShowNotNullIndicatorClick"), input.ShowNotNullIndicator);
        cmdstate_Check(state, QStringLiteral("mnuShowIndexIndicatorClick"), input.ShowIndexIndicator);
        // Objects can be added to or removed from a diagram only when it is not the main one.
        cmdstate_Enable(state, QStringLiteral("mnuAddRemoveobjectsClick"), !input.IsMainDiagram);
        state.HighlightModeCombo = input.HighlightMode;
        // A level outside 0 to 5 leaves the combo unset, while the menu position above still
        // receives the raw value.
        if (input.AttributeDisplayLevel >= 0 && input.AttributeDisplayLevel <= 5)
            state.DisplayLevelCombo = input.AttributeDisplayLevel;
        state.StatusZoom = QString::number(input.Zoom) + QLatin1Char('%');
        state.CheckedPosition.insert(QStringLiteral("mnuNotation"), input.Notation);
        // Notation 1 has no choice of indicators, so the menu is disabled then. The check marks of
        // its items are still set above.
        cmdstate_Enable(state, QStringLiteral("mnuIndicators"), input.Notation != 1);
    }

    // 7. The drawing tools: the items of the tools that are down.
    for (const char* name : {"mnuInsertPointerClick", "mnuInsertEntityClick", "mnuInsertIdentifyingRelationshipClick",
                             "mnuInsertNonIdentifyingRelationshipClick", "mnuInsertSubCategoryClick",
                             "mnuInsertTextAreaClick", "mnuInsertGroupBoxClick"}) {
        const QString n = QString::fromLatin1(name);
        // Every listed item gets an explicit true or false. A tool that has been released
        // therefore loses its check mark instead of keeping the old one.
        cmdstate_Check(state, n, input.ToolsDown.contains(n));
    }
    // The many-to-many tool has no checked item; the hand tool has no item
    // at all (its button is left alone).
    cmdstate_Check(state, QStringLiteral("mnuInsertManyToManyClick"), false);

    // Without an active diagram: no tools, zoom or display settings.
    if (working && !input.HasDiagram)
        for (const QString& name : DiagramCommands())
            cmdstate_Enable(state, name, false);
    // Laying out, aligning and the schema diagrams act on the active diagram.
    if (working && !input.HasDiagram)
        for (const char* name : {"mnuAutoLayOutClick", "mnuAlignClick", "mnuCreateSchemaDiagramsClick"})
            cmdstate_Enable(state, QString::fromLatin1(name), false);
    // Commands whose only dialog is not built.
    for (const QString& name : input.UnbuiltDialogCommands)
        if (!name.endsWith(QLatin1Char('*')) && name.endsWith(QLatin1String("Click")))
            cmdstate_Enable(state, name, false);

    // What works on the selection waits for one: copying, deleting and
    // duplicating need an object, the relatives' commands a starting object,
    // colours a control, line widths, styles, fonts and transparency a stamp,
    // text area or group box.
    if (working && input.HasDiagram) {
        // With the focus in a browser's filter box or tree, Delete has something else to act on,
        // so it stays enabled even when nothing is selected.
        if (input.SelectedCount == 0 && !input.FocusTakesDelete)
            cmdstate_Enable(state, QStringLiteral("mnuDeleteClick"), false);
        for (const char* name : {"mnuCopyClick", "mnuDuplicateClick", "mnuFormatLineColorClick",
                                 "mnuSelectTransitiveClick", "mnuSelectParentsClick", "mnuSelectChildrenClick",
                                 "mnuSelectParentsAndChildrenClick", "mnuHighlightTransitiveClick",
                                 "mnuHighlightParentsClick", "mnuHighlightChildrenClick",
                                 "mnuHighlightParentsAndChildrenClick", "mnuHighlightSelectedClick"})
            if (input.SelectedCount == 0)
                cmdstate_Enable(state, QString::fromLatin1(name), false);
        // A selection of one connector has SelectedCount 1 and SelectedControls 0: the line colour
        // stays available, the fill colour and the picture copy do not.
        if (input.SelectedControls == 0) {
            cmdstate_Enable(state, QStringLiteral("mnuFormatColorClick"), false);
            cmdstate_Enable(state, QStringLiteral("mnuCopyAsImageClick"), false);
        }
        // Narrower again: a selected control that is no stamp, text area or group box leaves
        // SelectedFramed at 0, so these commands are disabled although the fill colour is allowed.
        if (input.SelectedFramed == 0) {
            for (const char* name : {"mnuFormatFontClick", "mnuFormatLineWidth", "mnuFormatLineStyle", "mnuTransparency",
                                     "mnuFormatSolidClick", "mnuFormatDashClick", "mnuFormatDotClick",
                                     "mnuFormatDashDotClick", "mnuTransparencyOnClick", "mnuTransparencyOffClick"})
                cmdstate_Enable(state, QString::fromLatin1(name), false);
            // The line width items are numbered 0 to 4, both ends included.
            for (int i = 0; i <= 4; ++i)
                cmdstate_Enable(state, QStringLiteral("mnuFormatLineWidthClick_%1").arg(i), false);
        }
        // Depends on what is highlighted, not on the selection.
        if (!input.Highlighting)
            cmdstate_Enable(state, QStringLiteral("mnuSelectHighlightedClick"), false);
    }

    // Paste only while the clipboard holds objects.
    if (working)
        cmdstate_Enable(state, QStringLiteral("mnuPasteClick"), input.HasDiagram && input.ClipboardHasObjects);

    // 8. Undo; 9. model validation stays hidden.
    cmdstate_Enable(state, QStringLiteral("mnuUndoClick"), input.UndoCount > 0);
    // The newest action's caption is appended, so "change color" reads "Undo change color". The
    // plain "Undo" is written back once the list is empty; otherwise the last caption would
    // linger.
    cmdstate_Item(state, QStringLiteral("mnuUndoClick")).Caption =
        input.UndoCount > 0 ? QStringLiteral("Undo ") + input.UndoCaption : QStringLiteral("Undo");
    cmdstate_Show(state, QStringLiteral("mnuModelValidationClick"), false);

    // What is not built yet does nothing: disabled.
    state.Unbuilt = input.Unbuilt;
    // Patterns and menus of commands whose dialog is missing go the same way.
    for (const QString& name : input.UnbuiltDialogCommands)
        if (name.endsWith(QLatin1Char('*')) || !name.endsWith(QLatin1String("Click")))
            state.Unbuilt << name;

    // 10. Caption and diagram button; 11. repository status.
    state.Caption = MakeMainCaption(input);
    // These texts go by HasProject and HasDiagram and not by the working flag, so the title
    // already names a project that is still loading.
    state.ApplicationTitle = MakeApplicationTitle(input);
    state.DiagramButtonText = input.HasDiagram ? input.DiagramName : QStringLiteral("No active diagram");
    state.StatusRepository = MakeRepositoryStatus(input);
    return state;
}

// Leaves the product names, panels, loading flag, connection text, tools, undo and clipboard
// fields to the caller. The selection counters are added to and not reset, so the input should be
// freshly constructed for each call.
void FillCommandStateInput(TCommandStateInput& input, TBRNProject* project)
{
    input.HasProject = project != nullptr;
    // Cleared before the early returns, so neither a missing project nor a missing diagram leaves
    // an old true behind.
    input.HasDiagram = false;
    // Filled ahead of the project test because ComputeCommandState applies these names without a
    // project too.
    input.UnbuiltDialogCommands = UnbuiltDialogCommands(AppDialogs());
    if (!project)
        return;
    input.ProjectFileName = project->FileName();
    input.RepositoryVersion = project->GetRepositoryVersionNumber();
    const TBRNSettingsList& repository = project->ProjectSettings->RepositorySettings;
    input.RepositoryPermission = repository.GetValue(QStringLiteral("REPOSITORYPROJECTPERMISSION"));
    input.RepositoryDownloadDate = repository.GetValue(QStringLiteral("REPOSITORYGETLATESTVERSIONDATE"));
    input.LastGeneratedFiles = project->ProjectSettings->CommonSettings.GetValue(QStringLiteral("LASTGENERATEDFILES"));
    // A borrowed pointer into the project's data dictionary: use the input before the dictionary
    // or its settings can go away. Without a dictionary it is null, and step 4 is skipped.
    input.Target = project->DataDictionary ? project->DataDictionary->DatabaseSettings.get() : nullptr;
    TBRNDiagram* diagram = project->GetActiveDiagram();
    if (!diagram)
        return;
    input.HasDiagram = true;
    input.DiagramName = diagram->Name();
    input.HighlightMode = diagram->HighlightMode;
    input.AttributeDisplayLevel = diagram->DisplayLevel;
    input.IndexDisplayLevel = diagram->IndexesToDisplay;
    input.DataTypeDisplayLevel = diagram->VisibleAttr;
    // The two caption styles are easily swapped: EntCaptStyle belongs to the entities, while the
    // plain CaptionStyle belongs to the relationships.
    input.EntityCaptionStyle = diagram->EntCaptStyle;
    input.LabelDisplayStyle = diagram->EntLabelDisplayType;
    input.RelationshipCaptionStyle = diagram->CaptionStyle;
    input.ShowPKIndicator = diagram->ShowPKIndicator;
    input.ShowFKIndicator = diagram->ShowFKIndicator;
    input.ShowNotNullIndicator = diagram->ShowNotNullIndicator;
    input.ShowIndexIndicator = diagram->ShowIndexIndicator;
    input.IsMainDiagram = diagram->IsMainDiagram;
    input.Zoom = diagram->Zoom();
    input.Notation = diagram->Notation;
    input.Highlighting = diagram->Highlighting;
    // The three tests are independent, so one object can raise several counters. One connector and
    // one text area selected give SelectedCount 2, SelectedControls 1 and SelectedFramed 1.
    for (TDGObject* o : diagram->Selection.Items()) {
        ++input.SelectedCount;
        if (o->AsControl())
            ++input.SelectedControls;
        if (TBRNDiagram::IsFramedObject(o))
            ++input.SelectedFramed;
    }
}
