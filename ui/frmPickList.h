// The pick list: choose one text from a sorted list by typing its beginning.
#pragma once

#include "ui/frmSimple.h"

#include <QLineEdit>
#include <QListWidget>

class TFormPickList : public TFormSimple {
public:
    TFormPickList(QWidget* owner, const QString& helpTopic, const QStringList& items);
    QLineEdit* eText = nullptr;
    QListWidget* ListBox = nullptr;
    QString HelpTopic;
    // The selected item; "" when none.
    QString Choice() const;
    // Selects the first item starting with the edit's text (ignoring case).
    void TypeAhead();
    // Puts the selected item into the edit, caret at its end, focus there.
    void TakeSelection();
    void bHelpClick();
protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* e) override;
};

// Shows the pick list (through RunModal); the chosen item, "" when cancelled
// or none selected.
QString ShowPickList(const QStringList& items, const QString& caption, const QString& helpTopic = QString());
