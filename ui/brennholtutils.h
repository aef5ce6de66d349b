// Layout helpers for dialogs: column layouts of labeled controls in group
// boxes and panels, a row of controls along an edge, tab order, the folder
// picker and opening a file or link through the desktop.
#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QGroupBox;

// Tab order as a number per control (the "TabOrder" property; a control
// without one takes its index among its parent's children). Numbers compare
// as 16-bit signed values.
int TabOrderOf(const QWidget* control);
void SetTabOrder(QWidget* control, int order);

// The visible windowed children of Container in tab order, without bound
// labels, information labels and bound buttons; on a tie the later child in
// child order comes first. Plain labels are not windowed controls.
void CollectControlsInTabOrder(QWidget* container, QList<QWidget*>& list);
// Selection sort by tab order; on a tie the later one goes first.
void SortControlsByTabOrder(QList<QWidget*>& list);
// Visible children other than bound labels and bound buttons, in child order.
int CountVisibleControls(QWidget* groupBox);
void CollectVisibleControls(QWidget* groupBox, QList<QWidget*>& list);
// The widest caption of the list's labeled edits, button edits, bit buttons,
// combo boxes and integer edits in each control's font; memos are not
// measured; 0 when none.
int MaxCaptionWidth(const QList<QWidget*>& list);
// One column inside a group box; returns the box's new height. Options:
// "bottomoffset=<n>" adds n to the height.
int LayoutGroupBox(QGroupBox* groupBox, int width, int minCaptionWidth, const QString& options = QString());
// One column on a panel between Left and Right from Top.
void LayoutLabeledControls(QWidget* panel, int left, int top, int minCaptionWidth, int right);
// Controls side by side along an edge (placements 0 to 5); a Margin or
// Offset of -1 means 10. The controls keep their place relative to the edges
// they are anchored to when the container is resized.
void ArrangeControlRow(QWidget* container, QList<QWidget*> controls, int placement, int margin, int offset,
                       int gap);

// The folder picker: True and Folder := the chosen folder when confirmed.
bool BrowseForFolder(const QString& title, const QString& root, QString& folder);
// Replaces the folder picker (tests); an empty hook restores Qt's dialog.
void SetBrowseForFolderHook(std::function<bool(const QString& title, const QString& root, QString& folder)> hook);

// Opens FileName with the desktop's default action; above 32 on success.
// Only http, https and mailto links and local files that are not executable
// are opened (2: not found or refused, 5: executable refused); nothing is run,
// so Parameters and Directory are not used. The name is passed whole.
int ShellExecuteFile(const QString& fileName, const QString& parameters = QString(),
                     const QString& directory = QString(), int showCommand = 1);
// Replaces the desktop opener (tests); an empty hook restores QDesktopServices.
void SetShellOpenHook(std::function<bool(const QString& target)> hook);

// Shows the message of a refused user action: a message box, or a warning on
// standard error on a platform without a display.
void ShowUiError(QWidget* parent, const QString& message);
// The message of the exception being handled (call inside a catch block).
QString CurrentExceptionMessage();
