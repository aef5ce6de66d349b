#include "ui/zButtonEdit.h"

TBRNButtonEdit::TBRNButtonEdit(QWidget* parent) : QLineEdit(parent)
{
    m_button = new TBRNBoundButton(parentWidget());
    m_button->setText(QString());
    m_button->setVisible(false);
    placeButton();
}

TBRNButtonEdit::~TBRNButtonEdit()
{
    delete m_button.data();
}

void TBRNButtonEdit::placeButton()
{
    if (m_button)
        m_button->setGeometry(BoundButtonRect(geometry()));
}

void TBRNButtonEdit::setVisible(bool visible)
{
    QLineEdit::setVisible(visible);
    if (m_button)
        m_button->setVisible(visible && parentWidget());
}

bool TBRNButtonEdit::event(QEvent* e)
{
    const bool r = QLineEdit::event(e);
    if (!m_button)
        return r;
    switch (e->type()) {
    case QEvent::Move:
    case QEvent::Resize:
        placeButton();
        break;
    case QEvent::ParentChange:
        m_button->setParent(parentWidget());
        m_button->setVisible(parentWidget() && !isHidden());
        placeButton();
        break;
    case QEvent::EnabledChange:
        m_button->setEnabled(isEnabled());
        break;
    default:
        break;
    }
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
