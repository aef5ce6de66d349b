// The small file list window "Generated files": a list of file names; a
// double click opens the file with the desktop in its folder.
#pragma once

#include "ui/frmSimple.h"

#include <QStringList>

class QListWidget;

class TFormFiles : public TFormSimple {
public:
    explicit TFormFiles(QWidget* owner = nullptr);

    QListWidget* lbFiles = nullptr;

    void SetFiles(const QStringList& files);
    // Opens the selected line's file in its folder; nothing without a selection.
    // The desktop's answer (see OpenWithShell), 0 when nothing was opened.
    int OpenSelectedFile();
};

// The "Generated files" window with the file names, modally.
void ShowFileList(const QStringList& files);
