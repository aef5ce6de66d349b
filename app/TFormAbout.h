// The about window of "About" in the Help menu.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

class TFormAbout : public QDialog {
public:
    explicit TFormAbout(QWidget* owner = nullptr);
    // Set by the caller before the window is shown.
    QString ProductName;
    QString Version;

    QLabel* IconImage = nullptr;
    QLabel* lProductName = nullptr;
    QLabel* lVersion = nullptr;
    QPushButton* bOK = nullptr;

    // The icon, the product name and, in the line under it, the version.
    void FormShow();

protected:
    void showEvent(QShowEvent* event) override;
};

// Creates the about window, gives it the product name and version, shows it
// modally and frees it.
void ShowAbout(QWidget* owner, const QString& productName, const QString& version);
