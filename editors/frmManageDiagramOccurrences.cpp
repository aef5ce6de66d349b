/*
 * Lets the user tick the diagrams in which an object should occur and hands the ticked names back.
 * ShowManageOccurrences finds the diagrams that hold a control of the object, Fill turns them into
 * ticks, and CheckedNames reads the ticks after OK. No diagram is changed here; acting on the
 * names is left to the caller. Diagrams are matched by name, so a tick identifies one diagram only
 * where names are distinct.
 */
#include "editors/frmManageDiagramOccurrences.h"

#include "diagram/core/zDiagram.h"
#include "model/zNamedObject.h"
#include "project/BRNDiagrams.h"
#include "project/BRNProject.h"
#include "ui/DialogRunner.h"
#include "ui/UIServices.h"

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

TFormManageOccurrencesInDiagrams::TFormManageOccurrencesInDiagrams(TBRNProject* project, TBRNNamedObject* object,
                                                                   QWidget* owner)
    : TFormSTD(owner), m_project(project)
{
    setObjectName(QStringLiteral("FormManageOccurrencesInDiagrams"));
    setWindowTitle(QStringLiteral("Manage occurrences in diagrams"));
    HelpTopic = QStringLiteral("Hidingattributes");
    auto* layout = new QVBoxLayout(Panel1);
    layout->setContentsMargins(8, 8, 8, 8);
    auto* info = new QLabel(QStringLiteral("Diagrams that show %1:").arg(object ? object->GetName() : QString()),
                            Panel1);
    info->setObjectName(QStringLiteral("lInfo"));
    info->setWordWrap(true);
    layout->addWidget(info);
    lb = new QListWidget(Panel1);
    lb->setObjectName(QStringLiteral("lb"));
    layout->addWidget(lb, 1);
    resize(320, 320);
}

void TFormManageOccurrencesInDiagrams::Fill(const QStringList& shown)
{
    lb->clear();
    if (!m_project)
        return;
    for (TBRNDiagram* d : m_project->Diagrams->Items()) {
        auto* item = new QListWidgetItem(d->Name(), lb);
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
        // The main diagram's entry is greyed and its tick can't be changed by the user, but the
        // tick still shows the current state.
        if (d->IsMainDiagram)
            flags &= ~(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setFlags(flags);
        item->setCheckState(shown.contains(d->Name()) ? Qt::Checked : Qt::Unchecked);
    }
}

// Names come in list order and include the main diagram's if it is ticked. With A as main diagram
// and the object in A and C, ticking B and unticking C gives A and B.
QStringList TFormManageOccurrencesInDiagrams::CheckedNames() const
{
    QStringList names;
    for (int i = 0; i < lb->count(); ++i)
        if (lb->item(i)->checkState() == Qt::Checked)
            names << lb->item(i)->text();
    return names;
}

bool ShowManageOccurrences(TBRNNamedObject* object, QStringList& diagramNames)
{
    TBRNProject* project = GetActiveProject();
    if (!project || !object)
        return false;
    TFormManageOccurrencesInDiagrams form(project, object, AppMainForm());
    // Ticked as the diagrams stand: an entry for each diagram with a control of the object.
    QStringList shown;
    for (TBRNDiagram* d : project->Diagrams->Items())
        if (d->FindObjectByID(object->ID))
            shown << d->Name();
    form.Fill(shown);
    if (RunModal(form, QDialog::Rejected) != QDialog::Accepted)
        return false;
    // Assigned on OK alone, so a cancelled dialog leaves the caller's list as it was. An empty
    // list after OK means that nothing was ticked.
    diagramNames = form.CheckedNames();
    return true;
}
