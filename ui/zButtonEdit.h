// One-line edits with a small button glued to their right: the plain button
// edit (its owner handles the button), the file picker and the folder picker.
#pragma once

#include "ui/brennholtctrls.h"

#include <QLineEdit>
#include <QPointer>

class TBRNButtonEdit : public QLineEdit {
public:
    explicit TBRNButtonEdit(QWidget* parent = nullptr);
    ~TBRNButtonEdit() override;
    TBRNBoundButton* BoundButton() const { return m_button; }
    void setVisible(bool visible) override;
protected:
    bool event(QEvent* e) override;
    QPointer<TBRNBoundButton> m_button;
};

class TBRNFilePicker : public TBRNButtonEdit {
public:
    explicit TBRNFilePicker(QWidget* parent = nullptr);
    QString Filter;
    QString DefaultExt;
};

class TBRNDirectoryPicker : public TBRNButtonEdit {
public:
    explicit TBRNDirectoryPicker(QWidget* parent = nullptr);
};
