// "Define filter": an include and an exclude filter, each a name-mask
// expression (masks separated by ";"), with the recently used expressions of
// each to choose from.
#pragma once

#include "ui/frmSimple.h"

#include <QStringList>

class QLabel;
class TBRNLabeledComboBox;

class TFormDefineIncludeAndExcludeFilter : public TFormSTDDialog {
public:
    TFormDefineIncludeAndExcludeFilter(QWidget* owner, const QStringList& includeHistory,
                                       const QStringList& excludeHistory);

    TBRNLabeledComboBox* cbIncludeFilter = nullptr;
    TBRNLabeledComboBox* cbExcludeFilter = nullptr;
    QLabel* lInfo = nullptr;

    // Both filters blank: "No filter defined." and the dialog stays open.
    void ApplyOK() override;
    void AfterShow() override;
};

// Shows the dialog over the main window; on OK the two histories take the
// chosen filters first (see AddToFilterHistory) and true is returned. On
// Cancel the lists are left as they were.
bool ShowDefineFilter(QStringList& includeHistory, QStringList& excludeHistory);
