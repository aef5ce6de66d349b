// The main window's layout commands: the layout dialog, aligning the
// selection and the diagrams per schema.
#include "app/TFormMain.h"

#include "diagram/DGPanelView.h"
#include "diagram/core/zDiagram.h"
#include "diagram/frmAlign.h"
#include "diagram/frmAutoLayout.h"
#include "diagram/frmCreateDiagramsForEachSchema.h"
#include "project/BRNProject.h"
#include "project/BRNUndo.h"

void TFormMain::mnuAutoLayOutClick()
{
    TBRNProject* project = m_projects->GetActiveProject();
    TBRNDiagram* diagram = project ? project->GetActiveDiagram() : nullptr;
    if (!diagram)
        return;
    if (ShowLayoutDialog(project, diagram)) {
        // Positions and routes changed outside the undo history: the
        // actions recorded before no longer fit.
        m_undo->Clear();
        if (m_activeView)
            m_activeView->viewport()->update();
    }
    BindPanels();
    UpdateCommandState();
}

void TFormMain::mnuAlignClick()
{
    TBRNProject* project = m_projects->GetActiveProject();
    TBRNDiagram* diagram = project ? project->GetActiveDiagram() : nullptr;
    if (!diagram)
        return;
    AlignSelection(diagram, m_undo.get());
    if (m_activeView)
        m_activeView->viewport()->update();
    UpdateCommandState();
}

void TFormMain::mnuCreateSchemaDiagramsClick()
{
    TBRNProject* project = m_projects->GetActiveProject();
    if (!project || !project->GetActiveDiagram())
        return;
    CreateDiagramsForEachSchema(project, m_undo.get());
    ShowActiveDiagram();
    BindPanels();
    UpdateCommandState();
}
