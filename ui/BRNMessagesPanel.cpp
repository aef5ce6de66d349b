/*
 * Collects messages and shows them as lines in an owner-drawn list. The panel owns the message
 * vector; the model reads it directly, and the delegate hands painting and row sizes to the box
 * and panel. AddMessage builds the line, stores it, tells the model and then widens the common row
 * width if needed. Bold tags stay in the stored line and are split out by MessageLinePieces both
 * when drawing and when measuring, so the two must treat them alike. Changes that remove messages
 * go through a model reset.
 */
#include "ui/BRNMessagesPanel.h"

#include "foundation/BRNLogger.h"
#include "model/zNamedObject.h"
#include "model/zPackages.h"

#include <QPainter>

#include <algorithm>
#include <QScrollBar>

namespace {
// Climbs the Owner chain, starting above the object itself. The climb ends without a match at a
// null owner or at one that is not a named object, since only named objects are followed further.
bool ownedByPackage(const TBRNNamedObject* object)
{
    for (const TBRNPersistent* o = object->Owner; o;) {
        if (dynamic_cast<const TBRNPackage*>(o))
            return true;
        const auto* named = dynamic_cast<const TBRNNamedObject*>(o);
        o = named ? named->Owner : nullptr;
    }
    return false;
}
} // namespace

QList<std::pair<QString, bool>> MessageLinePieces(const QString& line)
{
    QList<std::pair<QString, bool>> out;
    // A line without an opening tag is returned whole, so a lone "</BOLD>" stays visible as text.
    if (!line.contains(QLatin1String("<BOLD>"), Qt::CaseInsensitive)) {
        out.append({line, false});
        return out;
    }
    QString s = line;
    // Each end tag becomes a "<B>" mark plus a split point, so a piece ending in "<B>" is one that
    // was closed and is bold. Example: "a<BOLD>b</BOLD>c" turns into "a<BOLD>b<B><BOLD>c" and
    // splits into "a", "b<B>" and "c", of which only b is bold. A tag at the very start gives an
    // empty first piece, which takes no width.
    s.replace(QLatin1String("</BOLD>"), QLatin1String("<B><BOLD>"), Qt::CaseInsensitive);
    const QStringList pieces = s.split(QLatin1String("<BOLD>"), Qt::KeepEmptyParts, Qt::CaseInsensitive);
    for (QString piece : pieces) {
        const bool bold = piece.endsWith(QLatin1String("<B>"), Qt::CaseInsensitive);
        if (bold)
            piece.remove(QLatin1String("<B>"), Qt::CaseInsensitive);
        out.append({piece, bold});
    }
    return out;
}

// --- Model and delegate -----------------------------------------------------

TBRNMessagesModel::TBRNMessagesModel(TBRNMessagesPanel* panel) : QAbstractListModel(panel), m_panel(panel) {}

int TBRNMessagesModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: only the invisible root has rows.
    return parent.isValid() ? 0 : int(m_panel->m_messages.size());
}

QVariant TBRNMessagesModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_panel->m_messages.size())
        return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return m_panel->m_messages[index.row()].Line;
    return {};
}

void TBRNMessagesModel::Appended()
{
    // The message must already be in the vector when this is called, so its row is the last index.
    const int row = int(m_panel->m_messages.size()) - 1;
    beginInsertRows(QModelIndex(), row, row);
    endInsertRows();
}

TBRNMessagesDelegate::TBRNMessagesDelegate(TBRNMessagesPanel* panel) : QStyledItemDelegate(panel), m_panel(panel) {}

void TBRNMessagesDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const
{
    m_panel->Box()->DrawItem(*painter, index.row(), option.rect, option.state & QStyle::State_Selected);
}

QSize TBRNMessagesDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    // Each row reports the width of the widest line, which gives the horizontal scroll bar its
    // range.
    return QSize(m_panel->MaxLineWidth() + 2, m_panel->Box()->ItemHeight());
}

// --- TBRNMessagesBox --------------------------------------------------------

TBRNMessagesBox::TBRNMessagesBox(QWidget* parent) : QListView(parent)
{
    setFrameShape(QFrame::NoFrame);
    // Not uniform: the widest line sets the horizontal extent as lines come.
    setUniformItemSizes(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

// One pixel above the text and two below; DrawItem places the baseline to match.
int TBRNMessagesBox::ItemHeight() const { return fontMetrics().height() + 3; }

void TBRNMessagesBox::DrawItem(QPainter& painter, int index, const QRect& rect, bool selected) const
{
    const QColor selection = palette().color(QPalette::Highlight);
    const QColor box = palette().color(QPalette::Base);
    painter.save();
    painter.fillRect(rect, selected ? selection : box);
    QFont f = font();
    f.setBold(false);
    painter.setPen(palette().color(selected ? QPalette::HighlightedText : QPalette::Text));
    // The box must be a direct child of a TBRNMessagesPanel, as the cast is unchecked. An index
    // out of range yields an empty message and so a blank row.
    const QString line = static_cast<const TBRNMessagesPanel*>(parentWidget())->Messages().value(index).Line;
    const int baseline = rect.top() + 1 + QFontMetrics(f).ascent();
    int x = rect.left() + 25;
    for (const auto& [text, bold] : MessageLinePieces(line)) {
        f.setBold(bold);
        painter.setFont(f);
        painter.drawText(x, baseline, text);
        x += QFontMetrics(f).horizontalAdvance(text);
    }
    // Drawn after the text: the 25 pixel margin goes back to the normal background, and the
    // triangle is built from vertical lines that lose a pixel at each end per step. In a row from
    // y = 0 with height 16, the first line covers 1 to 14, the next 2 to 13, and the seventh and
    // last 7 to 8.
    if (selected) {
        painter.fillRect(QRect(rect.left(), rect.top(), 25 - rect.left() + rect.left(), rect.height()), box);
        painter.setPen(selection);
        int top = rect.top() + 1, bottom = rect.bottom();  // bottom - 1 in exclusive terms
        for (int x = rect.left() + 3; top < bottom; ++x, ++top, --bottom)
            painter.drawLine(x, top, x, bottom - 1);
    }
    painter.restore();
}

// --- TBRNMessagesPanel ------------------------------------------------------

TBRNMessagesPanel::TBRNMessagesPanel(QWidget* parent) : TBRNHotSpotPanel(parent)
{
    SetBorders(false, false, false, false);
    SetPaddings(0, 5, 0, 0);
    m_box = new TBRNMessagesBox(this);
    m_model = new TBRNMessagesModel(this);
    m_box->setModel(m_model);
    m_box->setItemDelegate(new TBRNMessagesDelegate(this));
    QObject::connect(m_box, &QListView::clicked, this, [this] {
        if (OnMessageClick)
            OnMessageClick(m_box);
    });
    QObject::connect(m_box, &QListView::doubleClicked, this, [this] {
        if (OnMessageDblClick)
            OnMessageDblClick(m_box);
    });
}

QString TBRNMessagesPanel::MessageLine(int kind, const QString& objectName, bool withObject, const QString& text)
{
    // With an object, the name has six spaces before it and five before the colon; without one,
    // five spaces separate the bracket from the colon.
    QString line = QLatin1Char('[') + TBRNLogger::LevelName(kind) + QStringLiteral("]   ");
    if (withObject)
        line += QStringLiteral("   ") + objectName + QStringLiteral("   ");
    return line + QStringLiteral("  : ") + text;
}

int TBRNMessagesPanel::AddMessage(int kind, const TBRNNamedObject* object, const QString& text)
{
    // A null object or one inside a package gives a message with an empty ID and name, so the line
    // shows text only.
    if (object && !ownedByPackage(object))
        return AddMessage(kind, object->ID, object->GetDisplayName(), text);
    return AddMessage(kind, QString(), QString(), text);
}

int TBRNMessagesPanel::AddMessage(int kind, const QString& objectID, const QString& objectName, const QString& text)
{
    TBRNMessage m;
    m.Kind = quint8(kind);
    m.ObjectID = objectID;
    m.ObjectName = objectID.isEmpty() ? QString() : objectName;
    m.Text = text;
    m.Line = MessageLine(kind, m.ObjectName, !objectID.isEmpty(), text);
    m_messages.append(m);
    m_model->Appended();
    const int index = int(m_messages.size()) - 1;
    // Only the first message after MarkFirstNewMessage sets the index. With five lines present at
    // the mark, the next message gets index 5, and later ones leave it there.
    if (m_markPending) {
        m_firstNewIndex = index;
        m_markPending = false;
    }
    if (OnMessageAdded)
        OnMessageAdded(this);
    // The width the line takes as drawn: the tags left out, bold parts bold.
    if (!m_metrics || m_metricsFont != m_box->font()) {
        m_metricsFont = m_box->font();
        QFont bold = m_metricsFont;
        bold.setBold(true);
        m_metrics = std::make_unique<QFontMetrics>(m_metricsFont);
        m_boldMetrics = std::make_unique<QFontMetrics>(bold);
    }
    int width = 0;
    if (m.Line.contains(QLatin1String("<BOLD>"), Qt::CaseInsensitive)) {
        for (const auto& [text, isBold] : MessageLinePieces(m.Line))
            width += (isBold ? m_boldMetrics : m_metrics)->horizontalAdvance(text);
    } else {
        width = m_metrics->horizontalAdvance(m.Line);
    }
    // The 40 covers the 25 pixel text margin and leaves 15 spare: a 300 pixel line gives 340. The
    // width only grows until Clear sets it back to 100.
    if (m_maxLineWidth < width + 40)
        m_maxLineWidth = width + 40;
    return index;
}

int TBRNMessagesPanel::GetSelectedIndex() const
{
    const QModelIndexList selected = m_box->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

void TBRNMessagesPanel::ForgetObject(const QString& objectID)
{
    if (objectID.isEmpty())
        return;
    // The name and the shown line remain; only the link to the object goes, so a later lookup by
    // ID finds nothing.
    for (TBRNMessage& m : m_messages)
        if (m.ObjectID == objectID)
            m.ObjectID.clear();  // the line stays as it was
}

void TBRNMessagesPanel::DeleteMessagesOfKind(int kind)
{
    // Matching messages can lie anywhere in the list, so the model is reset as a whole instead of
    // reporting single row ranges. The vector must change between the two calls.
    m_model->BeginReset();
    m_messages.erase(std::remove_if(m_messages.begin(), m_messages.end(),
                                    [kind](const TBRNMessage& m) { return m.Kind == kind; }),
                     m_messages.end());
    m_model->EndReset();
}

void TBRNMessagesPanel::Clear()
{
    m_model->BeginReset();
    m_messages.clear();
    m_model->EndReset();
    m_maxLineWidth = 100;
}

void TBRNMessagesPanel::MarkFirstNewMessage()
{
    // Index 0 holds until a message arrives, so showing the first new message before that goes to
    // the top line.
    m_firstNewIndex = 0;
    m_markPending = true;
}

void TBRNMessagesPanel::ShowFirstNewMessage()
{
    // The index can outlive its message, for example after Clear, so it is checked against the
    // current size.
    if (m_firstNewIndex < 0 || m_firstNewIndex >= m_messages.size())
        return;
    const QModelIndex index = m_model->index(m_firstNewIndex);
    m_box->scrollTo(index, QAbstractItemView::PositionAtTop);
    m_box->setCurrentIndex(index);
}

void TBRNMessagesPanel::resizeEvent(QResizeEvent* event)
{
    TBRNHotSpotPanel::resizeEvent(event);
    // No layout manages the box; it is fitted by hand into the area left by borders and paddings.
    const TRect c = GetContentRect();
    m_box->setGeometry(c.Left, c.Top, c.Width(), c.Height());
}
