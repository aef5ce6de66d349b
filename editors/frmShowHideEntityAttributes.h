// "Show/hide attributes": the attributes hidden in one entity control. An
// attribute that a hiding rule hides is shown unticked and cannot be changed.
#pragma once

#include "ui/frmSimple.h"

#include <QSet>
#include <QStringList>

class QLabel;
class QPushButton;
class TBRNFilteredListBox;
class TBRNLabeledFilterComboBox;
class TBRNProject;
class TDGEntityControl;
class TDGObject;

class TFormShowHideEntityAttributes : public TFormSTD {
public:
    // Diagram: the diagram whose rules apply (the active one).
    TFormShowHideEntityAttributes(TBRNProject* project, TDGEntityControl* control, QWidget* owner = nullptr);

    TBRNFilteredListBox* lbAttributes = nullptr;
    TBRNLabeledFilterComboBox* cbFilter = nullptr;
    QLabel* lSelected = nullptr;
    QLabel* lFilter = nullptr;
    QPushButton* bSelectAll = nullptr;
    QPushButton* bDeselectAll = nullptr;
    QPushButton* bFilter = nullptr;

    void PrepareShow() override;
    void ApplyOK() override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void restoreTicks();
    void noteTicks();
    TBRNProject* m_project;
    TDGEntityControl* m_control;
    QStringList m_ruleHidden; // item names hidden by a rule
    QSet<QString> m_unticked; // attribute IDs the user hides
};

bool ShowHideEntityAttributes(TDGObject* entityControl);
