// Three further dialog controls: the dual list box (available and chosen
// items with move buttons), the information label at the top of dialogs and
// the link label.
#pragma once

#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPointer>
#include <QToolButton>

#include <functional>

class TBRNDualListBox : public QFrame {
public:
    explicit TBRNDualListBox(QWidget* parent = nullptr);

    QListWidget* List1() const { return m_list1; } // available
    QListWidget* List2() const { return m_list2; } // chosen
    QStringList Items1() const;
    QStringList Items2() const;
    void SetItems1(const QStringList& items);
    void SetItems2(const QStringList& items);
    QString Caption1() const { return m_caption1->text(); }
    QString Caption2() const { return m_caption2->text(); }
    void SetCaption1(const QString& caption);
    void SetCaption2(const QString& caption);
    bool Sorted() const { return m_list1->isSortingEnabled(); }
    void SetSorted(bool sorted);
    bool ShowUpDownArrows() const { return m_showUpDown; }
    void SetShowUpDownArrows(bool show);

    void MoveAllRight();
    void MoveSelectedRight();
    void MoveAllLeft();
    void MoveSelectedLeft();
    void MoveSelectedUp();
    void MoveSelectedDown();
    // Appends Text to one list and deletes the first equal item (ignoring case)
    // of the other; a subclass may move more than the text.
    virtual void MoveItemLeft(const QString& text);
    virtual void MoveItemRight(const QString& text);

    QToolButton* Button(int index) const { return m_buttons[index]; } // ">", "<", ">>", "<<", up, down
    void Relayout();

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    static void removeFirst(QListWidget* list, const QString& text);
    QListWidget* m_list1;
    QListWidget* m_list2;
    QLabel* m_caption1;
    QLabel* m_caption2;
    QToolButton* m_buttons[6];
    bool m_showUpDown = false;
};

// A word-wrapping label with an optional picture at its left and 8-pixel
// margins, whose height follows its text.
class TBRNInfoLabel : public QLabel {
public:
    explicit TBRNInfoLabel(QWidget* parent = nullptr);
    QPixmap Bitmap() const { return m_bitmap; }
    void SetBitmap(const QPixmap& bitmap);
    void SetCaption(const QString& text);
    // Height for the current width: text (or bitmap) height + 24.
    void AdjustHeight();
protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
private:
    QRect textRect() const;
    QPixmap m_bitmap;
    bool m_adjusting = false;
};

enum TTextLayout { tlTop, tlCenter, tlBottom };
enum TShadowPosition { spLeftTop, spLeftBottom, spRightBottom, spRightTop };
enum TURLType { utFile, utFtp, utGopher, utHttp, utHttps, utMailto, utNews, utTelnet, utWais };

// A label that looks and acts like a link: its colour changes under the
// pointer and a click opens the caption with a scheme prefix.
class TBRNURLLabel : public QLabel {
public:
    explicit TBRNURLLabel(QWidget* parent = nullptr);
    static QString SchemePrefix(TURLType type);

    Qt::Alignment TextAlignment = Qt::AlignLeft;
    TTextLayout Layout = tlTop;
    bool WordWrap = false;
    bool ShowAccelChar = true;
    QColor ShadowColor;
    int ShadowSize = 1;
    TShadowPosition ShadowPos = spLeftTop;
    QColor LinkColor = Qt::blue;
    bool URLEnabled = true;
    bool URLTypeAdd = true;
    TURLType URLType = utMailto;
    bool AutoSize = true;
    std::function<void(TBRNURLLabel* sender)> OnClick;

    void SetCaption(const QString& caption);
    // The control that the caption's accelerator focuses (with ShowAccelChar).
    void SetFocusControl(QWidget* control);
    QWidget* FocusControl() const { return buddy(); }
    QColor FontColor() const { return m_fontColour; }
    // The link a click opens; "" when nothing is opened.
    QString Link() const;
    // Fires OnClick, then opens the link through ShellExecuteFile.
    void Click();
    void AdjustBounds();

protected:
    void paintEvent(QPaintEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    QSize sizeHint() const override;

private:
    QRect measureText(int width) const;
    void drawText(QPainter& p, QRect r, const QColor& colour) const;
    QColor m_fontColour;
    QColor m_savedColour;
    bool m_hover = false;
};
