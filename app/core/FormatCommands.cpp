/*
 * Carries out the formatting commands on one object or on the diagram's selection, each as a
 * single undoable action. Each command except FormatStraightenAll passes format_Run a caption, a
 * filter for the objects it applies to and the change itself. format_Run collects the targets,
 * records their old state, suspends the diagram's own before-change hooks and then runs the change
 * inside one update. FormatStraightenAll follows the same pattern by itself, because it works on
 * every connector regardless of the selection.
 */
#include "app/core/FormatCommands.h"

#include "app/core/ObjectCommands.h"
#include "diagram/core/DGConnector.h"
#include "diagram/core/DGEntityControl.h"
#include "diagram/core/DGGroupBoxControl.h"
#include "diagram/core/DGObject.h"
#include "diagram/core/DGSmallControls.h"
#include "diagram/core/zDiagram.h"
#include "project/BRNUndo.h"

#include <functional>

// A given object wins over the selection, even when it is not part of it. With neither an object
// nor a diagram the list is empty. The pointers are borrowed from the diagram.
std::vector<TDGObject*> FormatTargets(const TFormatTarget& target)
{
    std::vector<TDGObject*> list;
    if (target.Object)
        list.push_back(target.Object);
    else if (target.Diagram)
        target.Diagram->GetSelectedObjects(list);
    return list;
}

namespace {

// Stamps, text areas and group boxes.
bool format_IsFramed(TDGObject* o)
{
    return TBRNDiagram::IsFramedObject(o);
}

// One action: the state of every object the change may touch is recorded
// first, then the change runs; the action is ended with the caption also
// when the change raises. The diagram's own before-change hooks are held
// back meanwhile: the whole state is in the action already.
void format_Run(const TFormatTarget& target, const QString& caption, const std::function<bool(TDGObject*)>& applies,
                const std::function<void(const std::vector<TDGObject*>&)>& change)
{
    // The diagram is required even for a single object, since the hooks and the repainting belong
    // to it.
    TBRNDiagram* d = target.Diagram;
    if (!d)
        return;
    std::vector<TDGObject*> objects;
    for (TDGObject* o : FormatTargets(target))
        if (!applies || applies(o))
            objects.push_back(o);
    // Left before the action is opened, so a command that fits none of the targets adds no action
    // to the undo list.
    if (objects.empty())
        return;
    // Declared ahead of the two guards below and so destroyed after them: the update ends, the
    // hooks come back, and only then is the action closed. Undo may be null, in which case no
    // state is recorded.
    TUndoActionScope action(target.Undo, caption);
    if (TBRNUndoList* undo = target.Undo) {
        for (TDGObject* o : objects) {
            // A connector's state is recorded in two parts, route and pen; other objects are
            // recorded with a single call.
            if (TDGConnector* k = o->AsConnector()) {
                undo->RecordConnectorRoute(k);
                undo->RecordPen(k);
            } else {
                undo->RecordChange(o);
            }
        }
    }
    auto brush = std::move(d->OnBeforeBrushChange);
    auto font = std::move(d->OnBeforeFontChange);
    auto pen = std::move(d->OnBeforePenChange);
    // Holds references to the three locals above, so it must be declared after them. Its
    // destructor puts the hooks back on a normal end and on an exception alike.
    struct TRestore {
        TBRNDiagram* d;
        decltype(brush)& b;
        decltype(font)& f;
        decltype(pen)& p;
        ~TRestore()
        {
            d->OnBeforeBrushChange = std::move(b);
            d->OnBeforeFontChange = std::move(f);
            d->OnBeforePenChange = std::move(p);
        }
    } restore{d, brush, font, pen};
    // Moving from a hook need not leave it empty, so each one is cleared explicitly. Otherwise it
    // might still fire during the change.
    d->OnBeforeBrushChange = nullptr;
    d->OnBeforeFontChange = nullptr;
    d->OnBeforePenChange = nullptr;
    d->BeginUpdate();
    // Pairs with BeginUpdate even when the change raises, and repaints only after the update has
    // ended.
    struct TEndUpdate {
        TBRNDiagram* d;
        ~TEndUpdate()
        {
            d->EndUpdate();
            d->Repaint();
        }
    } endUpdate{d};
    change(objects);
}

// Also true for classes derived from T, and false for null. Commands that filter with it may use
// static_cast to T in their change.
template <class T>
bool format_Is(TDGObject* o)
{
    return dynamic_cast<T*>(o) != nullptr;
}

} // namespace

void FormatFillColor(const TFormatTarget& target, TColor color)
{
    format_Run(target, QStringLiteral("change color"), [](TDGObject* o) { return o->AsControl() != nullptr; },
               [&](const std::vector<TDGObject*>& list) {
                   for (TDGObject* o : list) {
                       // The brush is copied and put back with a new colour, so its other settings
                       // survive. The filter guarantees that AsControl is not null here.
                       TBrush brush = o->AsControl()->Brush;
                       brush.Color = color;
                       o->AsControl()->SetBrush(brush);
                   }
               });
}

void FormatLineColor(const TFormatTarget& target, TColor color)
{
    // The null filter lets every target through, connectors as well as controls.
    format_Run(target, QStringLiteral("change line color"), nullptr, [&](const std::vector<TDGObject*>& list) {
        for (TDGObject* o : list) {
            TPen pen = o->Pen;
            pen.Color = color;
            o->SetPen(pen);
        }
    });
}

// The change ignores the list and hands target.Object to the diagram, which is null when the
// selection is meant. The list still decides whether anything happens and what is recorded. The
// style is cast unchecked, so it must be a TPenStyle value.
void FormatLineStyle(const TFormatTarget& target, int style)
{
    format_Run(target, QStringLiteral("change line style"), format_IsFramed,
               [&](const std::vector<TDGObject*>&) { target.Diagram->SetLineStyle(target.Object, TPenStyle(style)); });
}

void FormatLineWidth(const TFormatTarget& target, int width)
{
    format_Run(target, QStringLiteral("change line width"), format_IsFramed,
               [&](const std::vector<TDGObject*>&) { target.Diagram->SetLineWidth(target.Object, width); });
}

void FormatFont(const TFormatTarget& target, const TFont& font)
{
    format_Run(target, QStringLiteral("change font"), format_IsFramed,
               [&](const std::vector<TDGObject*>&) { target.Diagram->SetObjectFont(target.Object, font); });
}

void FormatTransparency(const TFormatTarget& target, bool transparent)
{
    format_Run(target, QStringLiteral("change transparency"), format_IsFramed,
               [&](const std::vector<TDGObject*>&) { target.Diagram->SetTransparency(target.Object, transparent); });
}

// Each object is flipped by its own state: with one transparent and one opaque object selected,
// the two swap and the selection stays mixed.
void FormatToggleTransparency(const TFormatTarget& target)
{
    format_Run(target, QStringLiteral("change transparency"), format_IsFramed,
               [](const std::vector<TDGObject*>& list) {
                   for (TDGObject* o : list)
                       o->AsControl()->SetTransparent(!o->AsControl()->IsTransparent());
               });
}

void FormatToggleAutoSize(const TFormatTarget& target)
{
    format_Run(target, QStringLiteral("change auto size"), [](TDGObject* o) { return o->AsControl() != nullptr; },
               [](const std::vector<TDGObject*>& list) {
                   for (TDGObject* o : list) {
                       TDGControl* c = o->AsControl();
                       // Flips each control separately, as with transparency, and reports the
                       // change afterwards.
                       c->SetAutoSize(!c->AutoSize);
                       c->Changed();
                   }
               });
}

void FormatPadding(const TFormatTarget& target, int padding)
{
    format_Run(target, QStringLiteral("change padding"), format_Is<TDGTextAreaControl>,
               [&](const std::vector<TDGObject*>&) { target.Diagram->SetPadding(target.Object, padding); });
}

void FormatRounded(const TFormatTarget& target, int corner)
{
    format_Run(target, QStringLiteral("change rounding"),
               [](TDGObject* o) { return format_Is<TDGTextAreaControl>(o) || format_Is<TDGGroupBoxControl>(o); },
               [&](const std::vector<TDGObject*>&) { target.Diagram->SetRounded(target.Object, corner); });
}

void FormatToggleWordWrap(const TFormatTarget& target)
{
    format_Run(target, QStringLiteral("change word wrap"),
               [](TDGObject* o) { return format_Is<TDGTextAreaControl>(o) || format_Is<TDGGroupBoxControl>(o); },
               [](const std::vector<TDGObject*>& list) {
                   for (TDGObject* o : list) {
                       // A text area that wraps stops sizing itself.
                       if (auto* t = dynamic_cast<TDGTextAreaControl*>(o))
                           t->SetWordWrap(!t->WordWrap);
                       else if (auto* g = dynamic_cast<TDGGroupBoxControl*>(o))
                           g->SetWordWrap(!g->WordWrap);
                       // Called once for either kind, after the new wrap setting is in place.
                       o->Changed();
                   }
               });
}

void FormatTextAlignment(const TFormatTarget& target, int alignment)
{
    format_Run(target, QStringLiteral("change alignment"), format_Is<TDGTextAreaControl>,
               [&](const std::vector<TDGObject*>& list) {
                   for (TDGObject* o : list)
                       static_cast<TDGTextAreaControl*>(o)->SetAlignment(alignment);
               });
}

// The vertical value goes to SetAlignmentType and the horizontal one to SetAlignment; both are
// plain integers, so swapped arguments would compile unnoticed.
void FormatGroupBoxAlignment(const TFormatTarget& target, int vertical, int horizontal)
{
    format_Run(target, QStringLiteral("change alignment"), format_Is<TDGGroupBoxControl>,
               [&](const std::vector<TDGObject*>& list) {
                   for (TDGObject* o : list) {
                       auto* g = static_cast<TDGGroupBoxControl*>(o);
                       g->SetAlignmentType(vertical);
                       g->SetAlignment(horizontal);
                   }
               });
}

void FormatZOrder(const TFormatTarget& target, bool toFront)
{
    format_Run(target, QStringLiteral("change order"), [](TDGObject* o) { return o->AsControl() != nullptr; },
               [&](const std::vector<TDGObject*>&) { target.Diagram->ChangeZOrder(target.Object, toFront); });
}

// Limited to entities; other selected objects are neither recorded nor changed.
void FormatRecalculateSize(const TFormatTarget& target)
{
    format_Run(target, QStringLiteral("change size"), format_Is<TDGEntityControl>,
               [](const std::vector<TDGObject*>& list) {
                   for (TDGObject* o : list)
                       static_cast<TDGEntityControl*>(o)->RefreshAttributes();
               });
}

void FormatStraighten(const TFormatTarget& target)
{
    format_Run(target, QStringLiteral("straighten line"), [](TDGObject* o) { return o->AsConnector() != nullptr; },
               [](const std::vector<TDGObject*>& list) {
                   for (TDGObject* o : list)
                       o->AsConnector()->Straighten();
               });
}

void FormatRouting(const TFormatTarget& target, int routing)
{
    format_Run(target, QStringLiteral("change line routing"), [](TDGObject* o) { return o->AsConnector() != nullptr; },
               [&](const std::vector<TDGObject*>& list) {
                   for (TDGObject* o : list)
                       o->AsConnector()->SetRouting(routing);
               });
}

// Sets the hidden state and does not toggle it, so repeating the command on a hidden connector
// leaves it hidden.
void FormatHideRelationship(const TFormatTarget& target)
{
    format_Run(target, QStringLiteral("change relationship visibility"),
               [](TDGObject* o) { return o->AsConnector() != nullptr; },
               [](const std::vector<TDGObject*>& list) {
                   for (TDGObject* o : list)
                       o->AsConnector()->SetHidden(true);
               });
}

void FormatStraightenAll(TBRNDiagram* diagram, TBRNUndoList* undo)
{
    // Tested before the action is opened, so a diagram without connectors gets no action.
    if (!diagram || diagram->ConnectorCount() == 0)
        return;
    TUndoActionScope action(undo, QStringLiteral("straighten all"));
    // The press hook is held back here, since the routes are recorded in the loop instead. The
    // guard below restores it after the update has ended and before the action closes.
    auto press = std::move(diagram->OnConnectorPress);
    diagram->OnConnectorPress = nullptr;
    struct TRestore {
        TBRNDiagram* d;
        decltype(press)& p;
        ~TRestore() { d->OnConnectorPress = std::move(p); }
    } restore{diagram, press};
    diagram->BeginUpdate();
    struct TEndUpdate {
        TBRNDiagram* d;
        ~TEndUpdate()
        {
            d->EndUpdate();
            d->Repaint();
        }
    } endUpdate{diagram};
    for (int i = 0; i < diagram->ConnectorCount(); ++i) {
        TDGConnector* k = diagram->GetConnector(i);
        // The old route must be recorded before Straighten replaces it. Without an undo list the
        // connectors are straightened all the same.
        if (undo)
            undo->RecordConnectorRoute(k);
        k->Straighten();
    }
}
