// The check-list dialog: any number of texts picked from a list, each with a
// check box; the model check uses it to choose the target DBMSs against
// which a database-independent model is checked.
#pragma once

#include "ui/frmSimple.h"

#include <QStringList>

class QLabel;
class QListWidget;

class TFormCheckBoxList : public TFormSTD {
public:
    explicit TFormCheckBoxList(QWidget* owner = nullptr);
    QLabel* lInfo = nullptr;
    QListWidget* lbItems = nullptr;
    // The items, none checked; an empty info text hides the info line.
    void SetItems(const QString& info, const QStringList& items);
    // The checked items in list order.
    QStringList CheckedItems() const;
};

// Shows the dialog (main form as owner). On OK, checked receives the checked
// items in list order and true is returned; Cancel returns false and leaves
// checked as it was.
bool SelectFromCheckList(const QString& caption, const QString& info, const QStringList& items,
                         QStringList& checked);
