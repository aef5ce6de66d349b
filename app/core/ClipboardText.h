// Diagram objects on the clipboard as text: the header, then the elements of
// the copied model objects, then the elements of their controls on the
// source diagram, then a line break. The text crosses projects and running
// copies of the program, so it is read as untrusted input: a text that fails
// to read leaves the project as it was. No widgets here: the window puts the
// text on the clipboard and reads it back.
#pragma once

#include <QList>
#include <QString>

class TBRNDiagram;
class TBRNNamedObject;
class TBRNProject;
class TBRNUndoList;
class TDGObject;

// The first 40 characters of every clipboard text of objects (the number is
// the project file-format version).
inline constexpr const char* ClipboardHeader = "***TARVIK CLIPBOARD FORMATVERSION:140***";
QString ClipboardHeaderText();

// The model objects to copy: the object of the control, or without one the
// objects of the diagram's selection (its controls and connectors, and every
// connector between two selected controls).
QList<TBRNNamedObject*> ObjectsToCopy(TBRNDiagram* diagram, TDGObject* control);

// The copy buffer's text: the elements of the objects to copy and of their
// controls on the diagram, then a carriage return and line feed.
QString CopyObjectsToText(TBRNProject& project, TBRNDiagram* diagram, TDGObject* control);

// What goes on the clipboard for a buffer: the header and the buffer.
QString ClipboardTextOf(const QString& buffer);

// Whether a clipboard text carries objects (it begins with the header,
// letter case included).
bool HasClipboardObjects(const QString& clipboardText);

// The objects' part of a clipboard text: "" unless it begins with the header,
// else the text from its first "<" to the end.
QString GetClipboardObjectsText(const QString& clipboardText);

// The paste run on the project's active diagram: one undo action "paste
// objects" (the caller's recording of new objects fills it). Objects get new
// IDs and unique names; a copied relationship whose two ends were copied too
// joins the pasted ends. A text that fails to read is taken back whole (the
// action is undone and dropped) and the reader's message raised. False when
// the text holds no objects' part (nothing is recorded then).
bool PasteObjectsText(TBRNProject& project, TBRNUndoList* undo, const QString& objectsText);

// The duplicate run: the objects of the buffer pasted again on the active
// diagram, without relationships; recorded as "duplicate object(s)". The
// clipboard is not touched. A failure is taken back as in a paste. The
// copies lie DuplicateOffset pixels right of and below their originals.
inline constexpr int DuplicateOffset = 20;
void DuplicateObjectsText(TBRNProject& project, TBRNUndoList* undo, const QString& buffer);
