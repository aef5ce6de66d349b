/*
 * Shows a computed schema diagram plan in three lists and carries it out once the user accepts.
 * CreateDiagramsForEachSchema builds the plan from the project's data dictionary and diagrams, and
 * the form copies its texts into the lists on construction. After OK the same plan object goes to
 * ApplySchemaDiagramsCommand together with the state of the two check boxes, so what is applied is
 * what was shown.
 */
#include "diagram/frmCreateDiagramsForEachSchema.h"

#include "project/BRNProject.h"
#include "ui/DialogRunner.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

TFormCreateDiagramsForEachSchema::TFormCreateDiagramsForEachSchema(const TBRNSchemaDiagramPlan& plan,
                                                                   QWidget* owner)
    : TFormSTD(owner)
{
    setObjectName(QStringLiteral("FormCreateDiagramsForEachSchema"));
    setWindowTitle(QStringLiteral("Automatically create a diagram for each schema"));
    resize(480, 600);
    auto* layout = new QVBoxLayout(Panel1);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(8);
    auto* info = new QLabel(QStringLiteral("For each schema, a subdiagram will be created. If the subdiagram already "
                                           "exists, it will be updated. You can also choose to delete non linked "
                                           "subdiagrams automatically."),
                            Panel1);
    info->setObjectName(QStringLiteral("lInfo"));
    info->setWordWrap(true);
    layout->addWidget(info);
    // Takes the list pointer by reference so that the new widget lands in the form's member. The
    // inner layout is returned so that a check box can be added below the list. The equal stretch
    // of 1 shares spare height among the three boxes.
    auto group = [&](const QString& caption, QListWidget*& list, const char* name) {
        auto* box = new QGroupBox(caption, Panel1);
        auto* inner = new QVBoxLayout(box);
        inner->setContentsMargins(8, 4, 8, 8);
        list = new QListWidget(box);
        list->setObjectName(QLatin1String(name));
        inner->addWidget(list);
        layout->addWidget(box, 1);
        return inner;
    };
    group(QStringLiteral("The following diagrams will be created:"), lbNewDiagrams, "lbNewDiagrams");
    lbNewDiagrams->addItems(plan.DiagramsToCreate);
    QVBoxLayout* update =
        group(QStringLiteral("The following diagrams will be updated:"), lbDiagramsToUpdate, "lbDiagramsToUpdate");
    // The two text lists run parallel, one index per mapped pair. A To text "Sales" with a From
    // text "dbo" is shown as "Sales (dbo)".
    for (int i = 0; i < plan.Mapping.GetCount(); ++i)
        lbDiagramsToUpdate->addItem(plan.Mapping.ToTexts().at(i) + QStringLiteral(" (") +
                                    plan.Mapping.FromTexts().at(i) + QLatin1Char(')'));
    chRenameDiagrams = new QCheckBox(QStringLiteral("Rename diagram when name differs from schema name"), Panel1);
    chRenameDiagrams->setObjectName(QStringLiteral("chRenameDiagrams"));
    update->addWidget(chRenameDiagrams);
    QVBoxLayout* remove = group(QStringLiteral("The following diagrams are not linked to a schema:"),
                                lbDiagramsToDelete, "lbDiagramsToDelete");
    lbDiagramsToDelete->addItems(plan.DiagramsWithoutSchema);
    chDeleteNonLinkedDiagrams = new QCheckBox(QStringLiteral("Delete non linked diagrams"), Panel1);
    chDeleteNonLinkedDiagrams->setObjectName(QStringLiteral("chDeleteNonLinkedDiagrams"));
    remove->addWidget(chDeleteNonLinkedDiagrams);
}

bool CreateDiagramsForEachSchema(TBRNProject* project, TBRNUndoList* undo)
{
    // Without a project there is nothing to plan, and the dereferences below need one.
    if (!project)
        return false;
    TBRNSchemaDiagramPlan plan;
    PlanSchemaDiagrams(SchemaDiagramEntities(*project->DataDictionary), *project->Diagrams, plan);
    TFormCreateDiagramsForEachSchema form(plan);
    if (RunModal(form, QDialog::Rejected) != QDialog::Accepted)
        return false;
    // Both boxes start unchecked, so deleting and renaming are passed as false unless the user
    // ticks them.
    const bool deleteUnlinked = form.chDeleteNonLinkedDiagrams->isChecked();
    const bool rename = form.chRenameDiagrams->isChecked();
    // Takes the dialog off the screen before the command starts. Without processing events here,
    // its window could stay painted while the command keeps this thread busy.
    form.hide();
    QCoreApplication::processEvents();
    ApplySchemaDiagramsCommand(*project, plan, deleteUnlinked, rename, undo);
    return true;
}
