// A button of a dialog whose step may refuse: the refusal's message is shown
// (and kept in the form's LastErrorMessage) and the dialog stays as it is.
#pragma once

#include "ui/frmSimple.h"

#include <QStringList>

#include <functional>

void RunDialogStep(TFormSTD& form, const std::function<void()>& step);

// The main window's delete confirmation ("Are you sure that you want to
// delete <description>?" unless deletions go unconfirmed); the program sets
// the handler, without one the question is asked.
bool EditorConfirmDelete(const QString& description);
void SetEditorConfirmDeleteHandler(std::function<bool(const QString& description)> handler);

class QTableWidget;
// Column widths of a table as "<column name>_width" under the registry
// sub-key (e.g. "grids\todolist") of the program's key, in the store of the
// dialog positions; loading keeps a width that is not stored.
void LoadTableColumnWidths(QTableWidget& table, const QString& subKey, const QStringList& names);
void SaveTableColumnWidths(const QTableWidget& table, const QString& subKey, const QStringList& names);
