// The list of messages of model checks, conversions, generation and imports:
// one line per message with its level and the object it concerns (kept by ID,
// so a line never points at an object that is gone); parts of a line between
// "<BOLD>" and "</BOLD>" are drawn bold.
#pragma once

#include "ui/BRNHotSpotPanel.h"

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>
#include <QVector>

#include <QFontMetrics>

#include <functional>
#include <memory>
#include <utility>

class TBRNNamedObject;
class TBRNMessagesPanel;

struct TBRNMessage {
    quint8 Kind = 0;          // 0 Found, 1 Hint, 2 Warning, 3 Error, 4 Info, 5 Suggestion
    QString ObjectID;         // "" when the message concerns no object
    QString ObjectName;       // the object's display name when the message was added
    QString Text;
    QString Line;             // the line shown
};

// The pieces of a line: the text between "<BOLD>" and "</BOLD>" bold, the
// tags themselves left out; "<BOLD>" without its end makes the rest normal.
QList<std::pair<QString, bool>> MessageLinePieces(const QString& line);

class TBRNMessagesModel : public QAbstractListModel {
public:
    explicit TBRNMessagesModel(TBRNMessagesPanel* panel);
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    void Appended();
    void BeginReset() { beginResetModel(); }
    void EndReset() { endResetModel(); }
private:
    TBRNMessagesPanel* m_panel;
};

class TBRNMessagesDelegate : public QStyledItemDelegate {
public:
    explicit TBRNMessagesDelegate(TBRNMessagesPanel* panel);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
private:
    TBRNMessagesPanel* m_panel;
};

// The owner-drawn list box of the lines.
class TBRNMessagesBox : public QListView {
public:
    explicit TBRNMessagesBox(QWidget* parent = nullptr);
    int ItemHeight() const;
    // Paints one line: the text from x = 25, bold pieces bold, and for a
    // selected line a triangle in the left margin.
    void DrawItem(QPainter& painter, int index, const QRect& rect, bool selected) const;
    QStringList Items;  // the line texts
};

class TBRNMessagesPanel : public TBRNHotSpotPanel {
public:
    explicit TBRNMessagesPanel(QWidget* parent = nullptr);

    // Appends a message; an object owned by an attribute package is not kept.
    // Returns the new line's index.
    int AddMessage(int kind, const TBRNNamedObject* object, const QString& text);
    int AddMessage(int kind, const QString& objectID, const QString& objectName, const QString& text);
    int GetSelectedIndex() const;
    // Clears the object of every message about the object with this ID.
    void ForgetObject(const QString& objectID);
    void DeleteMessagesOfKind(int kind);
    void Clear();
    void MarkFirstNewMessage();
    void ShowFirstNewMessage();

    const QVector<TBRNMessage>& Messages() const { return m_messages; }
    TBRNMessagesBox* Box() const { return m_box; }
    int MaxLineWidth() const { return m_maxLineWidth; }
    bool MarkPending() const { return m_markPending; }
    int FirstNewIndex() const { return m_firstNewIndex; }

    std::function<void(TBRNMessagesPanel* sender)> OnMessageAdded;
    std::function<void(TBRNMessagesBox* sender)> OnMessageClick;
    std::function<void(TBRNMessagesBox* sender)> OnMessageDblClick;

    // The line of a message.
    static QString MessageLine(int kind, const QString& objectName, bool withObject, const QString& text);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QVector<TBRNMessage> m_messages;
    TBRNMessagesBox* m_box = nullptr;
    TBRNMessagesModel* m_model = nullptr;
    int m_maxLineWidth = 100;
    bool m_markPending = false;
    int m_firstNewIndex = 0;
    // Metrics of the box's font, normal and bold, made again when it changes.
    QFont m_metricsFont;
    std::unique_ptr<QFontMetrics> m_metrics;
    std::unique_ptr<QFontMetrics> m_boldMetrics;
    friend class TBRNMessagesModel;
};
