/*
 * Carries diagram objects through text in both directions. Copying collects the model objects, has
 * the project write them as a buffer and puts the header in front for the clipboard. Pasting tests
 * for that header, cuts it off and hands the rest to the shared paste run, while duplicating gives
 * the buffer to the same run without a header. That run works on the project's active diagram and
 * wraps everything it adds in one undo action, so that a failure can be rolled back as a whole.
 */
#include "app/core/ClipboardText.h"

#include "diagram/core/DGObject.h"
#include "diagram/core/zDiagram.h"
#include "foundation/BRNException.h"
#include "model/zDataDictionary.h"
#include "project/BRNProject.h"
#include "project/BRNDiagrams.h"
#include "project/BRNUndo.h"

#include <QSet>

#include <unordered_set>
#include <vector>

QString ClipboardHeaderText() { return QString::fromLatin1(ClipboardHeader); }

QList<TBRNNamedObject*> ObjectsToCopy(TBRNDiagram* diagram, TDGObject* control)
{
    QList<TBRNNamedObject*> objects;
    // A given control decides alone: if it has no model object the list stays empty, and the
    // selection is not used instead.
    if (control) {
        if (TBRNNamedObject* m = control->ModelObject())
            objects.append(m);
        return objects;
    }
    if (!diagram)
        return objects;
    std::vector<TBRNNamedObject*> selected;
    diagram->GetSelectedModelObjects(selected, false);
    // The set drops repeats while the list keeps the order of first appearance, so an object
    // selected more than once is written once.
    std::unordered_set<const TBRNNamedObject*> seen;
    for (TBRNNamedObject* m : selected)
        if (m && seen.insert(m).second)
            objects.append(m);
    return objects;
}

QString CopyObjectsToText(TBRNProject& project, TBRNDiagram* diagram, TDGObject* control)
{
    QString text = project.CopyToText(ObjectsToCopy(diagram, control), diagram);
    text += QLatin1String("\r\n");
    return text;
}

QString ClipboardTextOf(const QString& buffer)
{
    QString text;
    text.reserve(40 + buffer.size());
    text += QLatin1String(ClipboardHeader);
    text += buffer;
    return text;
}

bool HasClipboardObjects(const QString& clipboardText)
{
    return clipboardText.startsWith(QLatin1String(ClipboardHeader), Qt::CaseSensitive);
}

QString GetClipboardObjectsText(const QString& clipboardText)
{
    if (!HasClipboardObjects(clipboardText))
        return QString();
    // The header itself has no "<", so searching from the start finds the first element: the
    // header followed by "<a>" gives "<a>". A header with no element after it gives an empty text,
    // which PasteObjectsText answers with false.
    const qsizetype at = clipboardText.indexOf(QLatin1Char('<'));
    return at < 0 ? QString() : clipboardText.mid(at);
}

namespace {

// Pastes in one undo action; a failure takes the whole action back before
// the reader's message goes on.
void clipboard_PasteRun(TBRNProject& project, TBRNUndoList* undo, const QString& text, bool withConnections,
                        const QString& caption, int offset = 0)
{
    TBRNDiagram* diagram = project.GetActiveDiagram();
    // Tested before BeginAction, so this raise leaves no undo action open.
    if (!diagram)
        throw EBRNException(QStringLiteral("There is no diagram to paste into."));
    if (undo)
        undo->BeginAction();
    // The objects the paste adds are recorded once it ran (their IDs and
    // names are only known then), also when it failed half-way.
    QList<TBRNNamedObject*> all;
    project.DataDictionary->GetAllObjects(all);
    // New objects are told apart by pointer: whatever the dictionary holds later and this snapshot
    // does not was added by the paste.
    const QSet<const TBRNNamedObject*> before(all.cbegin(), all.cend());
    const auto added = [&] {
        QList<TBRNNamedObject*> now;
        project.DataDictionary->GetAllObjects(now);
        now.removeIf([&](const TBRNNamedObject* o) { return before.contains(o); });
        return now;
    };
    // Records each added object and then its controls. Success and failure both go through here,
    // so undo knows about a half-finished paste too.
    const auto recordAdded = [&] {
        if (!undo)
            return;
        for (TBRNNamedObject* o : added()) {
            undo->RecordAdd(o);
            std::vector<TDGObject*> controls;
            project.Diagrams->GetControlsOfObject(o->ID, controls);
            for (TDGObject* control : controls)
                undo->RecordAdd(control);
        }
    };
    try {
        project.PasteFromText(text, diagram, withConnections);
        // Part of the try block, so an error while moving is rolled back like one from the reader.
        // With DuplicateOffset, a control read at Left 100, Top 50 ends at 120, 70; a paste passes
        // 0 and leaves positions alone.
        if (offset != 0) {
            // The new controls are moved off their originals.
            for (TBRNNamedObject* o : added()) {
                if (TDGObject* control = diagram->FindObjectByID(o->ID); control && control->AsControl()) {
                    TDGControl* c = control->AsControl();
                    c->Changed();
                    c->Left += offset;
                    c->Top += offset;
                    c->Changed();
                    c->RefreshConnectors();
                }
            }
        }
        recordAdded();
    } catch (...) {
        // The order matters: what was added so far is recorded, the action is closed, and only
        // then can Undo take it back.
        if (undo) {
            recordAdded();
            undo->EndAction(caption, true);
            try {
                undo->Undo(&project);
            } catch (...) {
                // The reader's message is the one the user needs.
            }
        }
        diagram->Repaint();
        // Rethrows the first exception; one raised by Undo has already been swallowed by the inner
        // handler.
        throw;
    }
    if (undo)
        undo->EndAction(caption, true);
    diagram->Repaint();
}

} // namespace

bool PasteObjectsText(TBRNProject& project, TBRNUndoList* undo, const QString& objectsText)
{
    if (objectsText.isEmpty())
        return false;
    clipboard_PasteRun(project, undo, objectsText, true, QStringLiteral("paste objects"));
    return true;
}

void DuplicateObjectsText(TBRNProject& project, TBRNUndoList* undo, const QString& buffer)
{
    clipboard_PasteRun(project, undo, buffer, false, QStringLiteral("duplicate object(s)"), DuplicateOffset);
}
