// "Custom comparison rules": edits a stored set of comparison rules in a
// grid, one row per rule (name, text to find, replacement and the three
// switches). The compare options dialog opens it for its rules text.
#pragma once

#include "compare/core/zIDMatcher.h"
#include "ui/frmSimple.h"
#include "ui/zGrid.h"

#include <QList>

class QLabel;

// The rules grid: the three text columns open an in-place editor, the check
// boxes toggle in place; the row buttons add and delete rules.
class TBRNComparisonRulesGrid : public TBRNGrid {
public:
    explicit TBRNComparisonRulesGrid(QWidget* parent = nullptr);
};

class TFormComparisonRules : public TFormSTD {
public:
    // Edits the rules of the list directly (the list stays the caller's).
    TFormComparisonRules(TBRNComparisonRules& rules, QWidget* owner = nullptr);
    ~TFormComparisonRules() override;

    QLabel* lInfo = nullptr;
    QWidget* pComparisonRules = nullptr;
    TBRNComparisonRulesGrid* Grid = nullptr;

    // A rule "New rule" finding "Text to find" and replacing it with
    // "Replace text", the switches off, focused in the grid.
    void AddRule();
    // Removes and frees the rule of the focused row, if any.
    void DeleteRule();
    // Rebuilds the rows from the list.
    void RebuildRows();
    void done(int result) override;

protected:
    void PrepareShow() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    TBRNComparisonRules& m_rules;
    QList<TBRNNamedObject*> m_rows;
};

// Edits a stored rules text in the dialog over the main window; true, with
// the new text, when the user confirms.
bool ShowComparisonRules(QString& rulesText);
