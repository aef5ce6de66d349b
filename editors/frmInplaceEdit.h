// Renaming an entity or an attribute directly on the diagram: a frameless
// line edit laid over the text of the row on the diagram window's viewport.
// It writes the typed name when it loses the focus (or on Enter), Escape
// closes it without writing, and Up and Down write and move to the row above
// or below. A refused name shows the model's message and opens a fresh editor
// on the same row with the typed text.
#pragma once

#include "editors/core/InplaceEditCore.h"

#include <QLineEdit>
#include <QPointer>

#include <functional>

class TBRNNamedObject;
class TDGObject;
class TDGPanelView;

// Writes a new value as one undoable change of the object: the caller runs
// `write` inside its undo action and refreshes what shows the object.
// Unset: `write` runs alone.
using TInplaceWriter = std::function<void(TBRNNamedObject* object, const std::function<void()>& write)>;

class TFormInplaceEdit : public QLineEdit {
public:
    TFormInplaceEdit(TDGPanelView* view, TDGObject* control, TBRNNamedObject* object, const TInplaceLink& link,
                     const QString& linkText, const QString& initialText, TInplaceWriter writer);
    ~TFormInplaceEdit() override;

    TBRNNamedObject* Object() const { return m_object; }
    TDGObject* Control() const { return m_control; }
    QString PropertyName() const { return m_link.PropertyName; }
    QString LinkText() const { return m_linkText; }
    QString InitialText() const { return m_initialText; }
    bool Cancelled() const { return m_cancelled; }

    // Leaving the editor: the typed text is written unless cancelled, and
    // the editor closes (a refused text reopens a fresh one).
    void Leave();

    // The editor shown on a view now, if any.
    static TFormInplaceEdit* ActiveEditor(const TDGPanelView* view);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // Writes the typed text unless cancelled; false when it was refused (the
    // message is shown).
    bool commit();
    void closeEditor();

    QPointer<TDGPanelView> m_view;
    TDGObject* m_control;
    TBRNNamedObject* m_object;
    TInplaceLink m_link;
    QString m_linkText;
    QString m_initialText;
    TInplaceWriter m_writer;
    bool m_cancelled = false;
    bool m_closed = false;
};

// Opens the editor over the control's text for the link ("###" as the
// initial text stands for the property's current value); nullptr when the
// link names nothing the active data dictionary holds or the control has no
// diagram window.
TFormInplaceEdit* ShowInplaceEdit(TDGObject* control, const QString& linkText, const QString& initialText,
                                  TInplaceWriter writer = {});
