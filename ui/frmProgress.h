// The one shared progress window: a small borderless window over the main
// window with an animated activity indicator and one line of status text.
// Every update processes the pending events, so the window repaints while the
// caller keeps running on the user-interface thread.
#pragma once

#include <QWidget>

class QTimer;
class TBRNHotSpotPanel;

// A ring of blocks in which one highlighted block moves one step at a time.
class TActivityIndicator : public QWidget {
public:
    explicit TActivityIndicator(QWidget* parent = nullptr);
    static constexpr int kBlocks = 12;
    int Position() const { return m_position; }
    void Step();
    // An enabled indicator moves on its own timer.
    void SetActive(bool active);
    bool IsActive() const;
protected:
    void paintEvent(QPaintEvent* event) override;
private:
    int m_position = 0;
    QTimer* m_timer = nullptr;
};

class TFormProgress : public QWidget {
public:
    explicit TFormProgress(QWidget* owner = nullptr);
    TActivityIndicator* ProgressBar = nullptr;
    TBRNHotSpotPanel* BRNHotSpotPanel1 = nullptr;
    // The text into the message panel, repainted at once; the indicator steps.
    void SetMessage(const QString& value);
    QString Message() const;
protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

// Creates the window when needed, sets a message that is not blank (a blank
// one keeps the previous text), shows it and processes pending events.
void ShowProgressWindow(const QString& message);
// Hides the window when it exists; it stays for the next ShowProgressWindow.
void HideProgressWindow();
// The window, or nullptr while none exists.
TFormProgress* ProgressForm();

inline void ShowProgress(const QString& message) { ShowProgressWindow(message); }
inline void HideProgress() { HideProgressWindow(); }
