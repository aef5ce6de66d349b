// The list selection dialog: one or more lines picked from a list (the
// index column picker of the entity editor).
#pragma once

#include "ui/frmSimple.h"

#include <QStringList>

class QListWidget;

class TFormSelectFromStringList : public TFormSTD {
public:
    explicit TFormSelectFromStringList(QWidget* owner = nullptr);
    QListWidget* lbItems = nullptr;
    // The lines; the one equal to Preselect selected, else the first.
    void SetLines(const QStringList& lines, const QString& preselect);
    QStringList SelectedLines() const;

protected:
    void AfterShow() override;
};

// Result is cleared; on OK (or a double click on a line) every selected line
// is added in list order and true is returned.
bool SelectFromStringList(const QString& caption, const QString& preselect, const QStringList& source,
                          QStringList& result);
