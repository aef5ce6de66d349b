/*
 * Builds and runs the modal window where the user picks the key indexes to update, their name
 * templates and the update mode. The constructor fills the template fields from the project,
 * Choice reads the controls back into a TKeyIndexChoice, and ApplyOK checks that value before
 * storing it in the project's name templates. ShowUpdateKeyIndexesDialog wraps this and hands the
 * accepted choice to its caller; no index is touched here.
 */
#include "editors/frmUpdateKeyIndexes.h"

#include "project/BRNProject.h"
#include "ui/DialogRunner.h"
#include "ui/UIServices.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

TFormUpdateKeyIndexes::TFormUpdateKeyIndexes(QWidget* owner, TBRNProject* project) : TFormSTD(owner), m_project(project)
{
    setObjectName(QStringLiteral("FormUpdateKeyIndexes"));
    setWindowTitle(QStringLiteral("Update key indexes"));
    HelpTopic = QStringLiteral("Updatingindexesonkeys");
    resize(560, 330);

    auto* layout = new QVBoxLayout(Panel1);
    layout->setContentsMargins(8, 8, 8, 8);
    auto* keys = new QGroupBox(QStringLiteral("Key indexes to update: "), Panel1);
    keys->setObjectName(QStringLiteral("gbKeys"));
    auto* grid = new QGridLayout(keys);
    // The widget pointers come in by reference, so a call sets the two members passed as its last
    // arguments. The boxes start ticked.
    auto addRow = [&](int row, const char* caption, const char* checkName, const char* editName, QCheckBox*& check,
                      QLineEdit*& edit) {
        check = new QCheckBox(QLatin1String(caption), keys);
        check->setObjectName(QLatin1String(checkName));
        check->setChecked(true);
        edit = new QLineEdit(keys);
        edit->setObjectName(QLatin1String(editName));
        grid->addWidget(check, row, 0);
        grid->addWidget(edit, row, 1);
    };
    addRow(0, "Primary key index:", "chPK", "ePKIndexNameTemplate", chPK, ePKIndexNameTemplate);
    addRow(1, "Foreign key indexes:", "chFK", "eFKIndexNameTemplate", chFK, eFKIndexNameTemplate);
    addRow(2, "Alternate key indexes:", "chAK", "eAKIndexNameTemplate", chAK, eAKIndexNameTemplate);
    grid->setColumnStretch(1, 1);
    layout->addWidget(keys);

    auto* modes = new QGroupBox(QStringLiteral("Update mode: "), Panel1);
    modes->setObjectName(QStringLiteral("rgUpdateMode"));
    auto* modeLayout = new QVBoxLayout(modes);
    rgUpdateMode = new QButtonGroup(this);
    // A caption's position becomes its button id and so the value of UpdateMode: reordering the
    // captions would change what GetUpdateMode returns, for example 2 for deleting.
    const char* const captions[] = {
        "Add missing and rebuild existing indexes (preserve index names, options and clustering setting)",
        "Add missing and rebuild existing indexes", "Delete indexes"};
    for (int i = 0; i < 3; ++i) {
        auto* radio = new QRadioButton(QLatin1String(captions[i]), modes);
        radio->setObjectName(QStringLiteral("rbMode%1").arg(i));
        rgUpdateMode->addButton(radio, i);
        modeLayout->addWidget(radio);
    }
    rgUpdateMode->button(0)->setChecked(true);
    layout->addWidget(modes);
    layout->addStretch(1);

    // Without a project the fields show the templates of a default TKeyIndexChoice.
    TKeyIndexChoice start;
    if (m_project)
        LoadKeyIndexTemplates(m_project->GetNameTemplates(), start);
    ePKIndexNameTemplate->setText(start.PKTemplate);
    eFKIndexNameTemplate->setText(start.FKTemplate);
    eAKIndexNameTemplate->setText(start.AKTemplate);
}

// checkedId gives -1 when no button is checked; max turns that into 0, the mode that preserves
// names and options.
int TFormUpdateKeyIndexes::GetUpdateMode() const { return std::max(0, rgUpdateMode->checkedId()); }

TKeyIndexChoice TFormUpdateKeyIndexes::Choice() const
{
    TKeyIndexChoice choice;
    choice.PrimaryKeys = chPK->isChecked();
    choice.ForeignKeys = chFK->isChecked();
    choice.AlternateKeys = chAK->isChecked();
    choice.PKTemplate = ePKIndexNameTemplate->text();
    choice.FKTemplate = eFKIndexNameTemplate->text();
    choice.AKTemplate = eAKIndexNameTemplate->text();
    choice.UpdateMode = GetUpdateMode();
    return choice;
}

void TFormUpdateKeyIndexes::ApplyOK()
{
    // No result of the check is read, so only an exception from it can keep a choice out of the
    // project. It must stay ahead of the store.
    const TKeyIndexChoice choice = Choice();
    CheckKeyIndexChoice(choice);
    if (m_project)
        StoreKeyIndexTemplates(m_project->GetNameTemplates(), choice);
}

bool ShowUpdateKeyIndexesDialog(TBRNProject* project, TKeyIndexChoice& choice)
{
    if (!project)
        return false;
    TFormUpdateKeyIndexes form(AppMainForm(), project);
    if (RunModal(form, QDialog::Rejected) != QDialog::Accepted)
        return false;
    // Assigned only after acceptance: with no project or on Cancel the caller's value stays as it
    // was.
    choice = form.Choice();
    return true;
}
