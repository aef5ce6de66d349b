/*
 * Asks which names a default name template should be applied to, then has ApplyNameTemplate do the
 * renaming. The form shows the template and collects a scope, and writes nothing to the project
 * itself. ShowApplyNameTemplates runs it modally, reads the scope while the form still exists, and
 * hands it on with the template value and the undo list.
 */
#include "editors/frmApplyNameTemplates.h"

#include "editors/core/NameTools.h"
#include "foundation/Services.h"
#include "project/BRNProject.h"
#include "ui/DialogRunner.h"
#include "ui/UIServices.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TFormApplyNameTemplates::TFormApplyNameTemplates(QWidget* owner, TBRNProject* project, const QString& templateKey)
    : TFormSTD(owner)
{
    setObjectName(QStringLiteral("FormApplyNameTemplates"));
    setWindowTitle(QStringLiteral("Apply name templates"));
    HelpTopic = QStringLiteral("Applyingnametemplates");
    bOK->setText(QStringLiteral("Apply"));
    resize(520, 250);

    const TNameTemplateKind* kind = FindNameTemplateKind(templateKey);
    // A key with no known kind stands in for the kind text in the message.
    const QString kindText = kind ? QLatin1String(kind->KindText) : templateKey;
    const QString value = project ? project->GetNameTemplates().GetValue(templateKey) : QString();

    auto* layout = new QVBoxLayout(Panel1);
    layout->setContentsMargins(8, 8, 8, 8);
    lInfo = new QLabel(Panel1);
    lInfo->setObjectName(QStringLiteral("lInfo"));
    lInfo->setWordWrap(true);
    // The three texts go in with one arg call, which replaces the markers in a single pass, so a
    // percent sign followed by a digit inside the template value stays as it is.
    lInfo->setText(QStringLiteral("Rename %1s to the name defined by the default %2 template (%3).")
                       .arg(kindText, kindText, value) +
                   QStringLiteral("\n\nNote: You can define the default name templates in the project options dialog."));
    layout->addWidget(lInfo);
    auto* group = new QGroupBox(QStringLiteral("Apply the name template to the following names: "), Panel1);
    group->setObjectName(QStringLiteral("rgScope"));
    auto* groupLayout = new QVBoxLayout(group);
    rgScope = new QButtonGroup(this);
    const char* const captions[] = {"All", "Empty names (name = '')"};
    for (int i = 0; i < 2; ++i) {
        auto* radio = new QRadioButton(QLatin1String(captions[i]), group);
        radio->setObjectName(QStringLiteral("rbScope%1").arg(i));
        // The button id is the number that Scope() returns, so the order of the captions matters.
        rgScope->addButton(radio, i);
        groupLayout->addWidget(radio);
    }
    rgScope->button(0)->setChecked(true);
    layout->addWidget(group);
    layout->addStretch(1);
}

// checkedId() gives -1 when no button is checked; max turns that into 0, all names.
int TFormApplyNameTemplates::Scope() const { return std::max(0, rgScope->checkedId()); }

bool ShowApplyNameTemplates(TBRNProject* project, TBRNUndoList* undo, const QString& templateKey)
{
    if (!project || !project->DataDictionary)
        return false;
    TFormApplyNameTemplates form(AppMainForm(), project, templateKey);
    if (RunModal(form, QDialog::Rejected) != QDialog::Accepted)
        return false;
    const int changed = ApplyNameTemplate(*project->DataDictionary, undo, templateKey,
                                          project->GetNameTemplates().GetValue(templateKey), form.Scope());
    ShowInfoMessage(QStringLiteral("%1 names changes.").arg(changed));
    return true;
}
