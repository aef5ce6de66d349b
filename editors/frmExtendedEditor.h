// The editor window ("Editor"): a full code editor with its tool bar above
// OK, Cancel and Help, and the text windows of the main window built on it.
#pragma once

#include "ui/frmSimple.h"

#include <QString>

class TBRNEditor;

class TFormExtendedEditor : public TFormSTD {
public:
    explicit TFormExtendedEditor(QWidget* owner = nullptr);
    TBRNEditor* Editor = nullptr;
};

// The text in the editor window with the caption; the edited text on OK,
// the given one otherwise.
QString EditTextInWindow(const QString& text, const QString& caption);
// EditTextInWindow with the caption "Text editor".
QString EditText(const QString& text);
// The whole text of the file (lines joined with CR LF) in the window with the
// caption "File : " and the name; nothing is written back. Raises EFileError
// for a file that cannot be read.
void ViewFileText(const QString& fileName);
// The same with the caption "Text editor".
void ViewTextFile(const QString& fileName);
