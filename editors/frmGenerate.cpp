/*
 * Runs the dialog that gathers the choices for generating a database: a target with its
 * parameters, the option switches and the objects to include. The constructor builds the three
 * pages and then loads the project's stored settings into them. The options shown depend on the
 * target chosen on the first page, so they are filtered again when their page is opened, while the
 * object tree is filled once, on first need. Accepting validates the input, marks the chosen
 * objects in the dictionary and stores the choices in the project settings; the generating itself
 * is not done here.
 */
#include "editors/frmGenerate.h"

#include "editors/core/GenerateOptions.h"
#include "foundation/BRNException.h"
#include "model/BRNDatabaseSettings.h"
#include "model/TargetDatabases.h"
#include "model/zDataDictionary.h"
#include "project/BRNProject.h"
#include "ui/DialogRunner.h"
#include "ui/UIServices.h"
#include "ui/brennholtctrls.h"
#include "ui/framLoadDatabase.h"
#include "ui/framObjectsCheckListBox.h"
#include "ui/zSettingsListInspector.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

// The project is borrowed, and the dictionary pointer with it, so both must outlive the dialog. A
// null project is allowed: the pages are still built, but Prepare and ApplyOK return at once.
TFormGenerate::TFormGenerate(QWidget* owner, TBRNProject* project)
    : TFormSTD(owner), m_project(project), m_dictionary(project ? project->DataDictionary.get() : nullptr)
{
    setObjectName(QStringLiteral("FormGenerate"));
    setWindowTitle(QStringLiteral("Generate database"));
    HelpTopic = QStringLiteral("Generatingdatabases");
    bOK->setText(QStringLiteral("Generate"));
    resize(680, 500 + 41);

    auto* layout = new QVBoxLayout(Panel1);
    layout->setContentsMargins(4, 4, 4, 4);
    pcPages = new QTabWidget(Panel1);
    pcPages->setObjectName(QStringLiteral("pcPages"));
    layout->addWidget(pcPages);

    // General: the target and its parameters, the directive, archiving.
    tsGeneral = new QWidget;
    tsGeneral->setObjectName(QStringLiteral("tsGeneral"));
    auto* general = new QVBoxLayout(tsGeneral);
    general->setContentsMargins(8, 8, 8, 8);
    framLoadDatabase = new TFrameLoadDatabase(tsGeneral);
    framLoadDatabase->SetCaptionWidth(130);
    framLoadDatabase->SetTargetDatabases(&TargetDatabases());
    framLoadDatabase->SetInfoVisible(false);
    framLoadDatabase->SetTestConnectionVisible(false);
    framLoadDatabase->SetConnectionPurpose(TFrameLoadDatabase::cpGenerate);
    general->addWidget(framLoadDatabase, 1);
    auto* directiveRow = new QWidget(tsGeneral);
    directiveRow->setFixedHeight(30);
    cbDirective = new TBRNLabeledComboBox(directiveRow);
    cbDirective->setObjectName(QStringLiteral("cbDirective"));
    cbDirective->setEditable(true);
    cbDirective->setInsertPolicy(QComboBox::NoInsert);
    cbDirective->SetCaption(QStringLiteral("Generation directive:"));
    cbDirective->SetCaptionWidth(130);
    // The caption takes the 130 pixels left of the box and follows it.
    auto* directiveLayout = new QHBoxLayout(directiveRow);
    directiveLayout->setContentsMargins(138, 4, 10, 4);
    directiveLayout->addWidget(cbDirective);
    general->addWidget(directiveRow);
    chArchiveModel = new QCheckBox(QStringLiteral("Archive current model"), tsGeneral);
    chArchiveModel->setObjectName(QStringLiteral("chArchiveModel"));
    general->addWidget(chArchiveModel);
    pcPages->addTab(tsGeneral, QStringLiteral("General"));

    // Options: the switches that apply to the chosen target.
    tsOptions = new QWidget;
    tsOptions->setObjectName(QStringLiteral("tsOptions"));
    auto* options = new QVBoxLayout(tsOptions);
    options->setContentsMargins(4, 4, 4, 4);
    Options = new TBRNSettingsListInspector(tsOptions);
    Options->setObjectName(QStringLiteral("Options"));
    Options->SetCheckBoxes(true);
    // At least 210 pixels, and wide enough that no caption is cut.
    int widest = 0;
    // Headers are measured too, since they share the caption column. With a row height of 18, a
    // caption 200 pixels wide needs 200 + 36 + 8 = 244 as an option but 200 + 18 + 8 = 226 as a
    // header, so the option sets the splitter to 244.
    for (const TGenerateOptionRow& row : GenerateOptionRows()) {
        const int text = Options->fontMetrics().horizontalAdvance(QLatin1String(row.Caption));
        // Headers follow their glyph, options are indented one level more.
        widest = std::max(widest, text + (*row.Key ? 2 * Options->RowHeight() : Options->RowHeight()) + 8);
    }
    Options->SetSplitter(std::max(210, widest));
    // The filter asks for the current target on each call instead of keeping the one known here,
    // so a later ShowItems follows a changed target.
    Options->OnFilterItem = [this](TBRNSettingsListInspector*, const QString& name, bool& accept) {
        accept = IsOptionApplicable(name);
    };
    options->addWidget(Options);
    pcPages->addTab(tsOptions, QStringLiteral("Options"));

    // Selection: the objects to generate.
    tsSelection = new QWidget;
    tsSelection->setObjectName(QStringLiteral("tsSelection"));
    auto* selection = new QVBoxLayout(tsSelection);
    selection->setContentsMargins(4, 4, 4, 4);
    framObjects = new TFrameObjectsCheckListBox(tsSelection);
    framObjects->SetDataDictionary(m_dictionary);
    selection->addWidget(framObjects, 1);
    auto* buttons = new QHBoxLayout;
    sbCheckAll = new QPushButton(QStringLiteral("Select all"), tsSelection);
    sbCheckAll->setObjectName(QStringLiteral("sbCheckAll"));
    sbUncheckAll = new QPushButton(QStringLiteral("Deselect all"), tsSelection);
    sbUncheckAll->setObjectName(QStringLiteral("sbUncheckAll"));
    sbCheckAllInActiveDiagram = new QPushButton(QStringLiteral("Select all objects of your active diagram"), tsSelection);
    sbCheckAllInActiveDiagram->setObjectName(QStringLiteral("sbCheckAllInActiveDiagram"));
    buttons->addWidget(sbCheckAll);
    buttons->addWidget(sbUncheckAll);
    buttons->addWidget(sbCheckAllInActiveDiagram);
    buttons->addStretch(1);
    selection->addLayout(buttons);
    pcPages->addTab(tsSelection, QStringLiteral("Selection"));
    connect(sbCheckAll, &QPushButton::clicked, this, [this] { framObjects->SetAllChecked(true); });
    connect(sbUncheckAll, &QPushButton::clicked, this, [this] { framObjects->SetAllChecked(false); });
    connect(sbCheckAllInActiveDiagram, &QPushButton::clicked, this, [this] { SelectActiveDiagramObjects(); });

    connect(pcPages, &QTabWidget::currentChanged, this, [this](int index) { PageChanged(index); });
    pcPages->setCurrentWidget(tsGeneral);
    // Comes last because it fills controls on all three pages.
    Prepare();
}

TFormGenerate::~TFormGenerate() = default;

// When the chosen target is the model's own (ids compared without regard to case), the model's
// settings win over those held by the frame. Otherwise, or when the model has none, the frame's
// settings apply. The result is a reference, so fetch it again after the target changes instead of
// keeping it.
const TBRNDatabaseSettings& TFormGenerate::GetTargetSettings() const
{
    if (m_dictionary && m_dictionary->DatabaseSettings
        && framLoadDatabase->DatabaseId().compare(m_dictionary->GetDBID(), Qt::CaseInsensitive) == 0)
        return *m_dictionary->DatabaseSettings;
    return framLoadDatabase->DatabaseSettings();
}

bool TFormGenerate::IsOptionApplicable(const QString& key) const
{
    return IsGenerateOptionApplicable(key, GetTargetSettings());
}

// Meant to run once, from the constructor: it appends option rows, directives and object kinds
// without clearing earlier ones.
void TFormGenerate::Prepare()
{
    if (!m_project || !m_dictionary)
        return;
    TBRNProjectSettings& settings = *m_project->ProjectSettings;
    // 1. The option rows with their stored values, filtered by the target
    //    (once it is chosen, below).
    for (const TGenerateOptionRow& row : GenerateOptionRows()) {
        // A row with an empty key is a heading: it gets no value and no editor. The others start
        // from the stored options and are edited as text or as a switch.
        if (!*row.Key)
            Options->AddItem(QLatin1String(row.Caption), QString(), QString(), TCustomInspector::vkNone);
        else
            Options->AddItem(QLatin1String(row.Caption), QLatin1String(row.Key),
                             GenerateOptionStartValue(row, settings.GenDB_Options),
                             row.Text ? TCustomInspector::vkText : TCustomInspector::vkBoolean);
    }
    // 2. A repository project never archives.
    if (m_project->IsRepositoryProject()) {
        // Written to the project's settings straight away, so the check box below reads 0 even if
        // an archive choice of 1 was stored before.
        settings.GenDB_Options.SetValue(QStringLiteral("ARCHIVEMODEL"), QStringLiteral("0"));
        chArchiveModel->hide();
    }
    chArchiveModel->setChecked(settings.GenDB_Options.GetValue(QStringLiteral("ARCHIVEMODEL")) == QLatin1String("1"));
    // 3. and 4. The targets and the parameters.
    framLoadDatabase->SetDatabaseTypes(GenerateTargetNames(TargetDatabases()));
    const TGenerateTargetStart start = ChooseGenerateTarget(*m_dictionary, settings.GenDB_DBParams, TargetDatabases());
    framLoadDatabase->SetDatabaseTypeEnabled(start.TypeEnabled);
    framLoadDatabase->SetDatabaseId(start.DBID);
    if (start.UseStoredParameters)
        framLoadDatabase->SetParameters(settings.GenDB_DBParams);
    // Must follow the choice of the target, because the filter reads the target to decide which
    // rows appear.
    Options->ShowItems();
    // 5. The directive and its history.
    m_previousDirectives = settings.GenerationDirectives;
    // Adding items to an empty combo box selects the first one and puts it in the edit field, so
    // the stored directive has to be set afterwards.
    cbDirective->addItems(m_previousDirectives);
    cbDirective->setEditText(settings.GenDB_Options.GetValue(QStringLiteral("GENERATIONDIRECTIVE")));
    // 6. and 7. The object kinds of the model's own target and the objects left out.
    if (m_dictionary->DatabaseSettings)
        for (const auto& [caption, className] : GenerateObjectKinds(*m_dictionary->DatabaseSettings))
            framObjects->AddObjectKind(caption, className);
    // Set before the tree exists; the tree is filled when the Selection page is first opened.
    framObjects->UnselectedKeys = FromCommaText(settings.GenDB_Options.GetValue(QStringLiteral("UNSELECTEDOBJECTS")));
}

void TFormGenerate::PageChanged(int index)
{
    QWidget* page = pcPages->widget(index);
    // Filling only once keeps the checks the user has made when they leave the page and come back.
    if (page == tsSelection && !framObjects->IsFilled()) {
        framObjects->FillTree();
        framObjects->FocusFirstNode();
    } else if (page == tsOptions) {
        // The target may have changed on the General page since the rows were last shown.
        Options->ShowItems();
    }
}

void TFormGenerate::SelectActiveDiagramObjects()
{
    if (!m_project || !m_project->GetActiveDiagram())
        return;
    // CheckObjects works on the tree, so the tree has to be filled first.
    if (!framObjects->IsFilled())
        framObjects->FillTree();
    framObjects->CheckObjects(DiagramGenerateObjects(*m_project->GetActiveDiagram()));
}

// Validates first and changes the dictionary's selection flags only after that. Everything is
// selected and the frame's selection is then applied on top; if no object is left to generate, an
// exception is raised. Once this succeeds the new flags stay in the dictionary.
void TFormGenerate::ApplyOK()
{
    if (!m_project || !m_dictionary)
        return;
    // A refused apply leaves the objects as they were.
    const TSelectedFlags before(*m_dictionary);
    try {
        framLoadDatabase->ValidateParameters();
        m_dictionary->SelectAll();
        framObjects->ApplySelection();
        if (!HasObjectToGenerate(*m_dictionary))
            throw EBRNException(QLatin1String(NoObjectsToGenerateText));
    } catch (...) {
        before.Restore();
        // Rethrown so that the caller still learns why the apply was refused.
        throw;
    }
    TBRNSettingsList parameters;
    framLoadDatabase->GetParameters(parameters, true);
    TGenerateChoices choices;
    choices.DBID = framLoadDatabase->DatabaseId();
    // Points at a local list, so the choices must be used before this method returns.
    choices.Parameters = &parameters;
    choices.UnselectedKeys = framObjects->UnselectedKeys;
    choices.OptionValue = [this](const QString& key) { return Options->GetValue(key); };
    choices.Directive = cbDirective->currentText();
    choices.PreviousDirectives = m_previousDirectives;
    choices.ArchiveChecked = chArchiveModel->isChecked();
    // Tests isHidden and not isVisible: the box sits on the General page, so isVisible would be
    // false whenever another page is in front, even though archiving is offered.
    choices.ArchiveVisible = !chArchiveModel->isHidden();
    // Reached only when the checks above have passed, so a refused apply stores none of these
    // choices.
    StoreGenerateChoices(*m_project->ProjectSettings, choices, GetTargetSettings());
}

// Works only for the dictionary of the active project. A null or different dictionary gives false
// without showing the dialog, which the caller cannot tell from Cancel.
bool ShowGenerateDialog(TBRNDataDictionary* dictionary)
{
    TBRNProject* project = GetActiveProject();
    if (!project || !dictionary || project->DataDictionary.get() != dictionary)
        return false;
    TFormGenerate form(AppMainForm(), project);
    return RunModal(form, QDialog::Rejected) == QDialog::Accepted;
}
