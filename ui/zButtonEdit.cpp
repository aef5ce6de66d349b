/*
 * Ties a line edit to a separate tool button by passing on visibility changes and the type of each
 * event the edit handles. The pickers add an icon and a click handler that works on the edit.
 */
#include "ui/zButtonEdit.h"

TBRNButtonEdit::TBRNButtonEdit(QWidget* parent) : QLineEdit(parent)
{
    m_button = MakeEditButton(this);
    m_button->setText(QString());
}

TBRNButtonEdit::~TBRNButtonEdit()
{
    // The QPointer is null if the button is already gone, and deleting null does nothing.
    delete m_button.data();
}

void TBRNButtonEdit::setVisible(bool visible)
{
    QLineEdit::setVisible(visible);
    FollowEditButtonVisible(this, m_button, visible);
}

bool TBRNButtonEdit::event(QEvent* e)
{
    // The edit handles the event first, so the button follows its updated state.
    const bool r = QLineEdit::event(e);
    FollowEditButton(this, m_button, e->type());
    return r;
}

TBRNFilePicker::TBRNFilePicker(QWidget* parent) : TBRNButtonEdit(parent)
{
    m_button->setIcon(FileGlyph());
    connect(m_button, &QToolButton::clicked, this, [this] { RunFilePickerButton(this, Filter, DefaultExt); });
}

TBRNDirectoryPicker::TBRNDirectoryPicker(QWidget* parent) : TBRNButtonEdit(parent)
{
    m_button->setIcon(FileGlyph());
    connect(m_button, &QToolButton::clicked, this, [this] { RunDirectoryPickerButton(this); });
}
