// The smart relationship finder's window: the proposals of the search, each
// with a check cell; the checked ones are added on "Continue".
#pragma once

#include "editors/core/SmartRelationshipFinderCore.h"
#include "ui/frmSimple.h"

class QLabel;
class QPushButton;
class QTableWidget;
class TBRNDataDictionary;

class TFormSmartRelationshipFinder : public TFormSTD {
public:
    TFormSmartRelationshipFinder(QWidget* owner, TBRNDataDictionary* dictionary);
    ~TFormSmartRelationshipFinder() override;

    TSmartRelationshipSearch Search;
    QTableWidget* Grid = nullptr;
    QLabel* lCount = nullptr;
    QPushButton* sbSelectAll = nullptr;
    QPushButton* sbUnselectAll = nullptr;

    // The number of proposals found.
    int FindCandidates();
    void FillGrid();
    // Flips the Add flag of a proposal (a press on its check cell).
    void ToggleRow(int row);
    void SetAll(bool add);
    // The relationships added, named by the templates.
    QList<TBRNNamedObject*> AddSelectedRelationships(const QString& relationshipTemplate,
                                                     const QString& foreignKeyTemplate);

protected:
    void PrepareShow() override { FillGrid(); }
};
