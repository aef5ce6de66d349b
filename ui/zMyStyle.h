// The look of the main window's docked panels: flat light-grey captions 26
// pixels high with a bold black title, thin flat splitters of one colour.
#pragma once

#include <QFont>
#include <QWidget>

class QDockWidget;
class QMainWindow;

// The caption bar of a docked panel.
class TDockCaptionBar : public QWidget {
public:
    explicit TDockCaptionBar(QDockWidget* dock);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // What the last paint showed, and whether the whole title fitted.
    QString ShownText;
    bool TextFits = true;
protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
private:
    QDockWidget* m_dock;
};

class TMyStyle {
public:
    TMyStyle();
    static constexpr int kCaptionHeight = 26;
    static constexpr int kSplitterSize = 4;
    static constexpr int kCaptionSpacing = 2;
    static constexpr int kTabIndent = 10;

    // The font the caption font is made from; the main window copies its own into it.
    QFont BaseCaptionFont;
    // BaseCaptionFont, bold only, (drawn in black).
    QFont GetCaptionFont() const;
    // The height of "WJ" in the caption font.
    int CaptionButtonSize() const;
    // Gives the dock the caption bar and the main window the splitter look.
    void ApplyTo(QDockWidget* dock) const;
    void ApplyTo(QMainWindow* window) const;
    void ApplySettings(QMainWindow* window) const { ApplyTo(window); }

    // The text shortened to Width by dropping characters from its end and
    // adding "...", never below its first character and "..."; Fits is true
    // when the whole text fitted ("&" of a hot key ignored when measuring).
    static QString ShortenCaption(const QFontMetrics& metrics, const QString& text, int width, bool& fits);
};

// The one instance of the program.
TMyStyle& MyStyle();
