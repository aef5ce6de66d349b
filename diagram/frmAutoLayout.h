// The layout dialog: the automatic layout's method, options and grouping,
// and a preview of a hidden working copy of the diagram. "Generate new
// layout" lays the copy out; OK stores the settings and, when a layout was
// generated, gives the copy's positions and routes to the diagram.
#pragma once

#include "ui/frmSimple.h"

#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QPushButton;
class QSpinBox;
class QWidget;
class TBRNDiagram;
class TBRNProject;
class TBRNSettingsList;
class TCanvas;
class TDGControl;

class TFormAutolayout : public TFormSTD {
public:
    TFormAutolayout(TBRNProject* project, TBRNDiagram* diagram, QWidget* owner = nullptr);
    ~TFormAutolayout() override;

    QGroupBox* rgLayoutMethod = nullptr;
    QButtonGroup* LayoutMethodButtons = nullptr;
    QGroupBox* gpLayoutOptions = nullptr;
    QCheckBox* chStraightenLines = nullptr;
    QCheckBox* chAutosizeControls = nullptr;
    QPushButton* bRegenerateLayout = nullptr;
    QGroupBox* rgGrouping = nullptr;
    QButtonGroup* GroupingButtons = nullptr;
    QGroupBox* gpGroupingOptions = nullptr;
    QSpinBox* eMinControlsPerGroup = nullptr;
    QSpinBox* eMaxControlsPerGroup = nullptr;
    QGroupBox* gpHierarchicalLayoutMethodOptions = nullptr;
    QComboBox* cbDirection = nullptr;
    QWidget* pPaintBox = nullptr;
    QWidget* pbdiagram = nullptr;

    TBRNDiagram* Diagram = nullptr;
    // The hidden working copy and the controls of it that are laid out.
    TBRNDiagram* Copy = nullptr;
    std::vector<TDGControl*> Controls;
    bool LayoutGenerated = false;

    // The grouping texts offered (all four with schemas, else those without).
    QStringList GroupingItems() const;
    int SelectedMethod() const;
    QString SelectedGrouping() const;
    // Checks the values and writes them into Settings; raises on a bad value.
    void WriteValues(TBRNSettingsList& settings) const;
    // Lays the working copy out with the shown values.
    void GenerateLayout();
    // Paints the working copy on the preview at its scale.
    void PaintPreview(TCanvas& canvas);
    // The preview's scale and size for the panel it lies on.
    void UpdatePreviewGeometry();
    double PreviewScale() const { return m_scale; }

    void PrepareShow() override;
    void AfterShow() override;
    void ApplyOK() override;

private:
    void methodChanged();
    void previewExtent(int& left, int& top, int& right, int& bottom) const;
    TBRNProject* m_project = nullptr;
    bool m_painting = false;
    double m_scale = 0.7;
    int m_left = 0;
    int m_top = 0;
};

// The layout dialog for a diagram of the project; true when closed with OK.
bool ShowLayoutDialog(TBRNProject* project, TBRNDiagram* diagram);
