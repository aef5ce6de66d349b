// The diagram properties dialog: name, description and labels of a diagram
// and, for a diagram other than the main one, which entities and
// subcategories it shows.
#pragma once

#include "ui/frmSimple.h"

#include <QSet>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class TBRNDiagram;
class TBRNFilteredListBox;
class TBRNLabeledFilterComboBox;
class TBRNLabelsButton;
class TBRNLabelsGraphicControl;
class TBRNProject;
class TBRNUndoList;

class TFormDiagramProperties : public TFormSTD {
public:
    // Undo (may be null) receives the removed and added controls. With
    // TicksFromActive the object ticks start from the active diagram (a new
    // diagram is filled from it); otherwise from the diagram's own objects.
    TFormDiagramProperties(TBRNProject* project, TBRNDiagram* diagram, TBRNUndoList* undo, bool ticksFromActive,
                           QWidget* owner = nullptr);

    QTabWidget* PageControl = nullptr;
    QLineEdit* eName = nullptr;
    QPlainTextEdit* memDescription = nullptr;
    TBRNLabelsGraphicControl* LabelStrip = nullptr;
    TBRNLabelsButton* bLabels = nullptr;
    QWidget* tsObjects = nullptr;
    TBRNFilteredListBox* lbObjects = nullptr;
    TBRNLabeledFilterComboBox* cbFilter = nullptr;
    QLabel* lSelected = nullptr;
    QLabel* lFilter = nullptr;
    QPushButton* bSelectAll = nullptr;
    QPushButton* bDeselectAll = nullptr;
    QPushButton* bSelectActive = nullptr;
    QPushButton* bFilter = nullptr;

    // Set by OK when the diagram changed.
    bool Changed = false;

    void SetPage(int index);
    void PrepareShow() override;
    void AfterShow() override;
    void ApplyOK() override;

    // The buttons of the object page.
    void SelectAllClick();
    void DeselectAllClick();
    void SelectActiveClick();
    void FilterClick();

private:
    void restoreTicks();
    void noteTicks();
    TBRNProject* m_project;
    TBRNDiagram* m_diagram;
    TBRNUndoList* m_undo;
    bool m_ticksFromActive;
    QSet<QString> m_ticked; // IDs of the ticked objects, also of those the filter hides
};

// With an undo action "edit diagram" of its own on Undo (nullptr: none); on
// OK the labels shown elsewhere are for the caller to refresh.
bool EditDiagramProperties(TBRNDiagram* diagram, int page, TBRNUndoList* undo);
// The same dialog for a new diagram, without undo; the ticks start from the
// active diagram.
bool ShowDiagramProperties(TBRNDiagram* diagram, int page);
