/*
 * Shows the options of a project on tabbed pages and stores them on OK. The constructor loads the
 * values and uses the target's database settings to decide which fields are visible; Values reads
 * all fields back, hidden ones included, and ApplyOK stores them. The template edits share the
 * list TemplateEdits, whose order ties each edit to its template. The two apply buttons work on
 * the data dictionary at once, apart from OK. ShowProjectProperties remembers the options from
 * before the dialog, so that changed name templates can be applied to the model afterwards.
 */
#include "editors/frmProjectProperties.h"

#include "diagram/core/zDiagram.h"
#include "foundation/Services.h"
#include "model/BRNDatabaseSettings.h"
#include "model/zDataDictionary.h"
#include "project/BRNDiagrams.h"
#include "project/BRNProject.h"
#include "ui/DialogRunner.h"
#include "ui/UIServices.h"

#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// Creating the layout with the group as its parent also installs it there, so callers only add
// rows.
QFormLayout* projectprops_Form(QGroupBox* group)
{
    auto* form = new QFormLayout(group);
    form->setLabelAlignment(Qt::AlignLeft);
    return form;
}
// Captions of the naming groups are at least 174 pixels wide, so that the
// edits of all groups line up.
QLabel* projectprops_Caption(const QString& caption, QWidget* parent)
{
    auto* label = new QLabel(caption, parent);
    label->setMinimumWidth(174);
    return label;
}
} // namespace

// The project may be null: the fields then start empty, and whatever depends on the target stays
// hidden.
TFormProjectProperties::TFormProjectProperties(QWidget* owner, TBRNProject* project, TBRNUndoList* undo)
    : TFormSTD(owner), m_project(project), m_undo(undo)
{
    setObjectName(QStringLiteral("FormProjectProperties"));
    setWindowTitle(QStringLiteral("Project options"));
    HelpTopic = QStringLiteral("Settingprojectpropertiesand");
    resize(560, 520);
    // Null without a project, a dictionary or settings. That is why each use of a target flag
    // below tests target first, and a missing target counts as one that supports none of these
    // features.
    const TBRNDatabaseSettings* target =
        project && project->DataDictionary ? project->DataDictionary->DatabaseSettings.get() : nullptr;
    const TProjectOptionsValues v = project ? LoadProjectOptions(*project) : TProjectOptionsValues();

    auto* layout = new QVBoxLayout(Panel1);
    layout->setContentsMargins(4, 4, 4, 4);
    pcPages = new QTabWidget(Panel1);
    pcPages->setObjectName(QStringLiteral("pcPages"));
    layout->addWidget(pcPages);

    // General
    auto* general = new QWidget;
    general->setObjectName(QStringLiteral("tsGeneral"));
    auto* generalLayout = new QVBoxLayout(general);
    auto* fields = new QFormLayout;
    auto edit = [&](const char* name, const QString& text, bool readOnly) {
        auto* e = new QLineEdit(text, general);
        e->setObjectName(QLatin1String(name));
        e->setReadOnly(readOnly);
        return e;
    };
    // completeBaseName drops the folder and only the last extension, so "orders.v2.xyz" gives
    // "orders.v2". The field is read-only because the name comes from the file.
    eProjectName = edit("eProjectName", project ? QFileInfo(project->FileName()).completeBaseName() : QString(), true);
    eAuthor = edit("eAuthor", v.Author, false);
    eCopyRight = edit("eCopyRight", v.CopyRight, false);
    eTargetDatabase = edit("eTargetDatabase", target ? target->dbmsname : QString(), true);
    fields->addRow(QStringLiteral("Project name:"), eProjectName);
    fields->addRow(QStringLiteral("Author:"), eAuthor);
    fields->addRow(QStringLiteral("Copyright:"), eCopyRight);
    fields->addRow(QStringLiteral("Target DBMS:"), eTargetDatabase);
    generalLayout->addLayout(fields);
    auto* about = new QLabel(QStringLiteral("<B>About the project name</B><BR><BR>The project name can be changed in "
                                            "the \"Save project as\" dialog.<BR><BR>The project name is the "
                                            "project's file name without extension."),
                             general);
    about->setWordWrap(true);
    generalLayout->addWidget(about);
    generalLayout->addStretch(1);
    pcPages->addTab(general, QStringLiteral("General"));

    // Description
    memDescription = new QPlainTextEdit(v.Description);
    memDescription->setObjectName(QStringLiteral("memDescription"));
    pcPages->addTab(memDescription, QStringLiteral("Description"));

    // Object naming
    auto* naming = new QWidget;
    naming->setObjectName(QStringLiteral("tsObjectNaming"));
    auto* namingLayout = new QVBoxLayout(naming);
    namingLayout->setSpacing(16);
    gbConstraints = new QGroupBox(QStringLiteral("Default constraint name templates: "), naming);
    gbConstraints->setObjectName(QStringLiteral("gbConstraints"));
    QFormLayout* constraintForm = projectprops_Form(gbConstraints);
    const QStringList& keys = ProjectOptionTemplateKeys();
    // Creates one edit per template key, in key order, so index i means the same template in
    // TemplateEdits, in the keys and in the values. If fewer templates were loaded, value(i) gives
    // an empty text instead of failing. The parent set here is provisional; the edits move into
    // their groups below.
    for (int i = 0; i < keys.size(); ++i) {
        auto* e = new QLineEdit(v.Templates.value(i), naming);
        TemplateEdits << e;
    }
    struct Row {
        // Index into TemplateEdits, which is not the position of the row on the page.
        int key;
        const char* name;
        const char* caption;
        bool shown;
    };
    // Listed in display order, so the keys run 0, 1, 6, 5, 2, 4, 3; keys 7 and 8 get groups of
    // their own further down. The key list must therefore have at least nine entries. Reordering
    // these rows changes only the page, while changing a key number ties a caption to another
    // template.
    const Row rows[] = {
        {0, "ePrimaryKeyConstraintName", "Primary key constraint name:", target && target->enablepkconstraintnames},
        {1, "eForeignKeyConstraintName", "Foreign key constraint name:", target && target->enablefkconstraintnames},
        {6, "eTableUniqueConstraintName", "Unique table constraint name:",
         target && target->enableuniqueconstraintnames},
        {5, "eTableCheckConstraintName", "Check table constraint name:",
         target && target->enablechecktableconstraintnames},
        {2, "eColumnCheckConstraintName", "Check column constraint name:",
         target && target->enablecheckcolumnconstraintnames},
        {4, "eColumnDefaultConstraintName", "Constraint name for defaults:",
         target && target->enabledefaultconstraintnames},
        {3, "eColumnNotNullConstraintName", "Not null constraint name:",
         target && target->enablenotnullconstraintnames},
    };
    int shownConstraints = 0;
    for (const Row& r : rows) {
        QLineEdit* e = TemplateEdits[r.key];
        e->setObjectName(QLatin1String(r.name));
        e->setParent(gbConstraints);
        if (r.shown) {
            constraintForm->addRow(projectprops_Caption(QLatin1String(r.caption), gbConstraints), e);
            ++shownConstraints;
        } else {
            // An edit without a row would otherwise lie loose over the group. It stays in
            // TemplateEdits with its loaded text, so Values returns that template unchanged and
            // the later ones keep their index.
            e->hide();
        }
    }
    // When the target supports no constraint names, the whole group disappears instead of showing
    // an empty frame, and it takes no place in the layout.
    gbConstraints->setVisible(shownConstraints > 0);
    if (shownConstraints > 0)
        namingLayout->addWidget(gbConstraints);
    // Puts one edit into a group box of its own. setParent moves the edit into the group, which
    // then owns it; the group is returned so that the caller can hide it.
    auto addGroup = [&](const char* caption, const char* rowCaption, QLineEdit* e, const char* name) {
        auto* g = new QGroupBox(QLatin1String(caption), naming);
        e->setObjectName(QLatin1String(name));
        e->setParent(g);
        projectprops_Form(g)->addRow(projectprops_Caption(QLatin1String(rowCaption), g), e);
        namingLayout->addWidget(g);
        return g;
    };
    addGroup("Default relationship name template: ", "Relationship name template:", TemplateEdits[7],
             "eRelationshipName");
    addGroup("Default index name template: ", "Index name template:", TemplateEdits[8], "eIndexName");
    // Created without a parent, as addGroup gives it one right away.
    eDefaultSchemaName = new QLineEdit(v.DefaultSchemaName);
    gbSchema = addGroup("Default schema/owner name: ", "Default schema/owner name:", eDefaultSchemaName,
                        "eDefaultSchemaName");
    // Hidden for targets without schemas. The edit keeps its text, so a stored name survives OK
    // even while it cannot be seen.
    gbSchema->setVisible(target && target->enableschemas);
    namingLayout->addStretch(1);
    pcPages->addTab(naming, QStringLiteral("Object naming"));

    // Default object options
    auto* options = new QWidget;
    options->setObjectName(QStringLiteral("tsObjectOptions"));
    auto* optionsLayout = new QVBoxLayout(options);
    const bool tableOptions = target && target->enabletableoptions;
    auto* tableCaption = new QLabel(QStringLiteral("Default table options:"), options);
    memTableOptions = new QPlainTextEdit(v.DefaultTableOptions, options);
    memTableOptions->setObjectName(QStringLiteral("memTableOptions"));
    bApplyTableOptions = new QPushButton(QStringLiteral("Apply table options to all entities"), options);
    bApplyTableOptions->setObjectName(QStringLiteral("bApplyTableOptions"));
    // Caption, memo and button show or hide together, depending on whether the target has table
    // options. The casts give the list one element type, which the loop needs. The index options
    // below do not depend on the target.
    for (QWidget* w : {static_cast<QWidget*>(tableCaption), static_cast<QWidget*>(memTableOptions),
                       static_cast<QWidget*>(bApplyTableOptions)}) {
        optionsLayout->addWidget(w);
        w->setVisible(tableOptions);
    }
    optionsLayout->addWidget(new QLabel(QStringLiteral("Default index options:"), options));
    memIndexOptions = new QPlainTextEdit(v.DefaultIndexOptions, options);
    memIndexOptions->setObjectName(QStringLiteral("memIndexOptions"));
    optionsLayout->addWidget(memIndexOptions);
    bApplyIndexOptions = new QPushButton(QStringLiteral("Apply index options to all indexes"), options);
    bApplyIndexOptions->setObjectName(QStringLiteral("bApplyIndexOptions"));
    optionsLayout->addWidget(bApplyIndexOptions);
    // Maximum keeps each button from growing beyond the width its text needs; the layout would
    // otherwise stretch it over the page.
    for (QPushButton* b : {bApplyTableOptions, bApplyIndexOptions})
        b->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    QObject::connect(bApplyTableOptions, &QPushButton::clicked, this, [this] { ApplyTableOptionsClick(); });
    QObject::connect(bApplyIndexOptions, &QPushButton::clicked, this, [this] { ApplyIndexOptionsClick(); });
    pcPages->addTab(options, QStringLiteral("Default object options"));
    pcPages->setCurrentIndex(0);
}

// Collects the current texts without changing the project. The template loop keeps the order of
// TemplateEdits, which must match the key order when the values are stored.
TProjectOptionsValues TFormProjectProperties::Values() const
{
    TProjectOptionsValues v;
    v.Author = eAuthor->text();
    v.CopyRight = eCopyRight->text();
    v.Description = memDescription->toPlainText();
    for (const QLineEdit* e : TemplateEdits)
        v.Templates << e->text();
    v.DefaultSchemaName = eDefaultSchemaName->text();
    v.DefaultTableOptions = memTableOptions->toPlainText();
    v.DefaultIndexOptions = memIndexOptions->toPlainText();
    return v;
}

// Stores the options only. Names already in the model are handled later by ShowProjectProperties,
// which has the old templates to compare with.
void TFormProjectProperties::ApplyOK()
{
    if (m_project)
        StoreProjectOptions(*m_project, Values());
}

// Uses the text now in the memo, whether or not it has been stored as the default. The change goes
// to the dictionary at once with the undo list; closing the dialog with Cancel does not take it
// back.
void TFormProjectProperties::ApplyTableOptionsClick()
{
    if (!m_project || !m_project->DataDictionary)
        return;
    ApplyTableOptionsToAll(*m_project->DataDictionary, m_undo, memTableOptions->toPlainText());
    ShowInfoMessage(QStringLiteral("All entities now have the table options you filled out in the memo "
                                   "Default table options: on tab \"Default object options\"."));
}

// Works like the table button, but on the indexes: it takes the memo's present text and changes
// the model before OK is pressed.
void TFormProjectProperties::ApplyIndexOptionsClick()
{
    if (!m_project || !m_project->DataDictionary)
        return;
    ApplyIndexOptionsToAll(*m_project->DataDictionary, m_undo, memIndexOptions->toPlainText());
    ShowInfoMessage(QStringLiteral("All indexes now have the index options you filled out in the memo "
                                   "Default index options: on tab \"Default object options\"."));
}

// Returns true only after OK. A missing project or dictionary gives false without opening the
// dialog, so the code below can use both unchecked.
bool ShowProjectProperties(TBRNProject* project, TBRNUndoList* undo)
{
    if (!project || !project->DataDictionary)
        return false;
    // Must be read before the dialog runs, because ApplyOK overwrites the project's options and
    // the former templates could no longer be compared with the new ones.
    const TProjectOptionsValues previous = LoadProjectOptions(*project);
    TFormProjectProperties form(AppMainForm(), project, undo);
    if (RunModal(form, QDialog::Rejected) != QDialog::Accepted)
        return false;
    // Runs after ApplyOK has stored the new options, so the project holds the new templates and
    // previous the old ones. The diagrams are refreshed only when the call reports true; otherwise
    // they are left alone.
    if (ApplyChangedNameTemplates(*project, undo, previous))
        for (TBRNDiagram* d : project->Diagrams->Items())
            RefreshDiagramControls(d);
    return true;
}
