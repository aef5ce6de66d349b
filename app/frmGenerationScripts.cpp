/*
 * Edits a target's generation scripts one at a time in a single text box. AfterShow calls
 * FillScripts, which builds a new editing object, fills the combo box from its items and loads the
 * first script. On each later switch Select receives the text being left and returns the text to
 * show; ApplyOK hands over the last one. The settings and the target are held by reference and
 * must outlive the form.
 */
#include "app/frmGenerationScripts.h"

#include "model/zDataDictionary.h"
#include "project/BRNProject.h"
#include "ui/DialogRunner.h"
#include "ui/UIServices.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

// An editing object exists from construction on, so Editing() and ApplyOK have one to work on
// before FillScripts replaces it.
TFormGenerationScripts::TFormGenerationScripts(QWidget* owner, TBRNSettingsList& commonSettings,
                                               const TBRNDatabaseSettings& target)
    : TFormSTD(owner)
    , m_settings(commonSettings)
    , m_target(target)
    , m_editing(std::make_unique<TGenerationScriptsEditing>(commonSettings, target))
{
    setObjectName(QStringLiteral("FormGenerationScripts"));
    setWindowTitle(QStringLiteral("Pre/post generation scripts"));
    auto* layout = new QVBoxLayout(Panel1);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    lScriptType = new QLabel(QStringLiteral("Select script to edit:"), Panel1);
    lScriptType->setObjectName(QStringLiteral("lScriptType"));
    cbScriptType = new QComboBox(Panel1);
    cbScriptType->setObjectName(QStringLiteral("cbScriptType"));
    lScriptType->setBuddy(cbScriptType);
    auto* row = new QHBoxLayout;
    row->addWidget(lScriptType);
    row->addWidget(cbScriptType, 1);
    layout->addLayout(row);
    pDBScript = new QWidget(Panel1);
    pDBScript->setObjectName(QStringLiteral("pDBScript"));
    auto* scriptLayout = new QVBoxLayout(pDBScript);
    scriptLayout->setContentsMargins(0, 0, 0, 0);
    memScript = new QPlainTextEdit(pDBScript);
    memScript->setObjectName(QStringLiteral("memScript"));
    memScript->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    memScript->setLineWrapMode(QPlainTextEdit::NoWrap);
    scriptLayout->addWidget(memScript);
    layout->addWidget(pDBScript, 1);
    bCancel->hide();
    HelpTopic.clear();
    connect(cbScriptType, &QComboBox::currentIndexChanged, this, [this](int index) { cbScriptTypeClick(index); });
    // A fixed dialog border around a client area of 584 by 325.
    resize(584, 325);
    SetSizeable(false);
}

TFormGenerationScripts::~TFormGenerationScripts() = default;

void TFormGenerationScripts::FillScripts()
{
    // Clearing the combo box and adding its first item both change the current index and fire the
    // handler. The flag stops it from selecting a script while the list is incomplete.
    m_filling = true;
    m_editing = std::make_unique<TGenerationScriptsEditing>(m_settings, m_target);
    cbScriptType->clear();
    for (const TGenerationScriptItem& item : m_editing->Items)
        cbScriptType->addItem(item.Caption);
    m_filling = false;
    cbScriptType->setCurrentIndex(0);
    // The first added item is already current, so setting index 0 again sends no signal. This
    // direct call loads the script.
    cbScriptTypeClick(0);
}

void TFormGenerationScripts::cbScriptTypeClick(int index)
{
    // Skipping the script already shown also keeps its undo history, which setPlainText would
    // clear.
    if (m_filling || index == m_editing->ShownIndex())
        return;
    // The old text is read as an argument before setPlainText overwrites the box.
    memScript->setPlainText(m_editing->Select(index, memScript->toPlainText()));
}

void TFormGenerationScripts::ApplyOK() { m_editing->Apply(memScript->toPlainText()); }

void ShowGenerationScripts()
{
    TBRNProject* project = GetActiveProject();
    // The form takes references, so a missing project or missing settings must end here, before
    // they are dereferenced.
    if (!project || !project->DataDictionary->DatabaseSettings)
        return;
    TFormGenerationScripts form(AppMainForm(), project->GetCommonSettings(), *project->DataDictionary->DatabaseSettings);
    RunModal(form, QDialog::Accepted);
}
