/*
 * Lays a line edit over a diagram row and writes its text to the model when the user leaves it.
 * ShowInplaceEdit resolves the link to an object and opens the editor; keys and loss of focus lead
 * to commit, which validates and writes, and then to closeEditor. A refused value makes commit
 * close this editor itself and open another with the same text. The m_closed flag guards the whole
 * path, since hiding a focused editor sends it a focus-out event that calls Leave again.
 */
#include "editors/frmInplaceEdit.h"

#include "diagram/DGPanelView.h"
#include "diagram/core/DGObject.h"
#include "diagram/core/dgbase.h"
#include "foundation/Services.h"
#include "model/zNamedObject.h"
#include "project/BRNProject.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>

#include <exception>

namespace {
// One editor per view at a time.
QList<QPointer<TFormInplaceEdit>>& inplace_editors()
{
    static QList<QPointer<TFormInplaceEdit>> list;
    return list;
}

// Null when the control is missing, belongs to no diagram, or its diagram's host is not a panel
// view.
TDGPanelView* inplace_viewOf(TDGObject* control)
{
    if (!control || !control->Diagram)
        return nullptr;
    return dynamic_cast<TDGPanelView*>(control->Diagram->Host());
}

QString inplace_message(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}
} // namespace

TFormInplaceEdit::TFormInplaceEdit(TDGPanelView* view, TDGObject* control, TBRNNamedObject* object,
                                   const TInplaceLink& link, const QString& linkText, const QString& initialText,
                                   TInplaceWriter writer)
    : QLineEdit(view->viewport()), m_view(view), m_control(control), m_object(object), m_link(link),
      m_linkText(linkText), m_initialText(initialText), m_writer(std::move(writer))
{
    setObjectName(QStringLiteral("InplaceEdit"));
    setFrame(false);
    // Over the text: the surface position less the scroll offset.
    TDGPanel* panel = view->Panel();
    // At least 20 wide, so that a short or empty name leaves room to type: a link from 100 to 112
    // would give 12 and becomes 20. With ScrollX at 40 the editor starts at 60 in the viewport.
    const int width = qMax(link.Right - link.Left, 20);
    setGeometry(link.Left - panel->ScrollX, link.Top - panel->ScrollY, width, sizeHint().height());
    inplace_editors().append(QPointer<TFormInplaceEdit>(this));
}

TFormInplaceEdit::~TFormInplaceEdit()
{
    // The pointer to this still compares equal here, as it is cleared later by the base class
    // destructors. The second call sweeps out entries whose editor is already gone.
    inplace_editors().removeAll(QPointer<TFormInplaceEdit>(this));
    inplace_editors().removeAll(QPointer<TFormInplaceEdit>());
}

TFormInplaceEdit* TFormInplaceEdit::ActiveEditor(const TDGPanelView* view)
{
    // A closed editor stays in the list until its deferred deletion, so m_closed has to be tested
    // as well.
    for (const QPointer<TFormInplaceEdit>& e : inplace_editors())
        if (e && !e->m_closed && e->m_view == view)
            return e;
    return nullptr;
}

bool TFormInplaceEdit::commit()
{
    if (m_cancelled || m_closed)
        return true;
    // The object and its control are looked up again: while the editor was
    // open the model may have been rebuilt (an undo) or closed.
    m_object = FindInplaceObject(GetActiveDataDictionary(), m_link);
    m_control = m_view ? m_view->Panel()->FindObjectByID(m_link.ObjectID) : nullptr;
    if (!m_object || !m_control)
        return true;
    const QString value = text();
    try {
        // Validation first, so that a refused value never reaches the model
        // (nor the undo list).
        ValidateInplaceValue(m_object, m_link.PropertyName, value);
        // An unchanged value counts as success but skips the writer, so no undoable change is made
        // for it.
        if (m_object->GetPropertyValue(m_link.PropertyName) == value)
            return true;
        // The lambda captures this, so a writer must run it while the editor exists and not keep
        // it for later.
        auto write = [this, value] { WriteInplaceValue(m_object, m_link.PropertyName, value); };
        if (m_writer)
            m_writer(m_object, write);
        else
            write();
        return true;
    } catch (const std::exception& e) {
        // Set before hide and the message, both of which can take the focus: the resulting Leave
        // then returns at once instead of committing the refused text again. It also keeps
        // ActiveEditor from finding this editor when the new one opens.
        m_closed = true;
        hide();
        ShowErrorMessage(inplace_message(e));
        // A fresh editor on the same row with the refused text.
        if (m_view)
            ShowInplaceEdit(m_control, m_linkText, value, m_writer);
        return false;
    }
}

void TFormInplaceEdit::closeEditor()
{
    if (m_closed)
        return;
    m_closed = true;
    // Read before hide, which takes the focus away. The view gets the focus back only if the
    // editor had it, so a click into another widget is respected.
    const bool hadFocus = hasFocus();
    hide();
    if (hadFocus && m_view)
        m_view->setFocus();
    deleteLater();
}

void TFormInplaceEdit::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        m_cancelled = true;
        closeEditor();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // After a refusal m_closed is already set and closeEditor would return early, so the
        // editor is deleted here directly.
        if (commit())
            closeEditor();
        else
            deleteLater();
        return;
    case Qt::Key_Up:
    case Qt::Key_Down: {
        if (!commit()) {
            deleteLater();
            return;
        }
        const bool down = event->key() == Qt::Key_Down;
        // Worked out after the commit, from the control and object that commit has just looked up
        // again.
        const QString next = InplaceNeighbourLink(m_control, m_object, down);
        TDGObject* control = m_control;
        TInplaceWriter writer = m_writer;
        m_cancelled = true;   // written already
        closeEditor();
        if (!next.isEmpty())
            ShowInplaceEdit(control, next, QStringLiteral("###"), writer);
        return;
    }
    default:
        QLineEdit::keyPressEvent(event);
    }
}

void TFormInplaceEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // The line edit's own context menu taking the focus for a moment is not leaving.
    if (event->reason() != Qt::PopupFocusReason)
        Leave();
}

void TFormInplaceEdit::Leave()
{
    if (m_closed)
        return;
    if (commit())
        closeEditor();
    else
        deleteLater();
}

TFormInplaceEdit* ShowInplaceEdit(TDGObject* control, const QString& linkText, const QString& initialText,
                                  TInplaceWriter writer)
{
    TDGPanelView* view = inplace_viewOf(control);
    const TInplaceLink link = ParseInplaceLink(linkText);
    TBRNNamedObject* object = FindInplaceObject(GetActiveDataDictionary(), link);
    if (!view || !object)
        return nullptr;
    // One editor at a time: an open one is left first (and writes its text).
    if (TFormInplaceEdit* open = TFormInplaceEdit::ActiveEditor(view))
        open->Leave();
    auto* editor = new TFormInplaceEdit(view, control, object, link, linkText,
                                        InplaceInitialText(object, link.PropertyName, initialText), std::move(writer));
    editor->setText(editor->InitialText());
    // With the whole text selected, the first typed character replaces the old name.
    editor->selectAll();
    editor->show();
    editor->raise();
    editor->setFocus(Qt::OtherFocusReason);
    return editor;
}
