// The "Check for updates" dialog: the cached update page in an HTML view and
// the schedule of the automatic check.
#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class QTextBrowser;
class QUrl;
class RegistryStore;

class TFormCheckForUpdates : public QDialog {
public:
    TFormCheckForUpdates(RegistryStore& store, QWidget* owner = nullptr);

    QLabel* lProductName = nullptr;
    QLabel* lCurrentVersion = nullptr;
    QTextBrowser* Browser = nullptr;
    QComboBox* cbSchedule = nullptr;
    QPushButton* bClose = nullptr;

    // Shows the cached page when the file exists.
    void LoadPage(const QString& cacheFile);
    // A click on a link: "bhq" links stay in the view; http(s) links go to
    // the desktop; anything else is ignored. Returns whether it left the program.
    bool LinkClicked(const QUrl& link);
    // Stores the schedule shown in the combo (every way of closing).
    void StoreSchedule();

protected:
    void done(int result) override;

private:
    RegistryStore& m_store;
};

// Shows the dialog on the cached page modally; the schedule is stored when it closes.
void ShowCheckForUpdatesDialog(QWidget* owner, RegistryStore& store, const QString& cacheFile);
