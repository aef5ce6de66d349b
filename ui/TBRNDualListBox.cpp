/*
 * Builds the two-list chooser and paints two kinds of label. Button clicks and double clicks in
 * the chooser end in the MoveSelected methods, which walk the selected rows and hand each text to
 * the virtual MoveItemLeft or MoveItemRight; the lists themselves hold the state, and Relayout
 * places everything from the current size. The information label measures its wrapped text with
 * the flags it paints with and fixes its own height from that. The link label switches colour
 * through a hover flag read while painting, and a click runs from mouseReleaseEvent through Click
 * and Link to ShellExecuteFile.
 */
#include "ui/TBRNDualListBox.h"

#include "ui/brennholtutils.h"

#include <QEnterEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

// --- Dual list box --------------------------------------------------------------

namespace {
// Fills a triangle on a transparent 12 by 12 pixmap, so the button's own background shows around
// it.
QIcon dual_arrowGlyph(bool up)
{
    QPixmap pm(12, 12);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 40, 40));
    if (up)
        p.drawPolygon(QPolygon({QPoint(6, 2), QPoint(11, 9), QPoint(1, 9)}));
    else
        p.drawPolygon(QPolygon({QPoint(1, 3), QPoint(11, 3), QPoint(6, 10)}));
    return QIcon(pm);
}
} // namespace

TBRNDualListBox::TBRNDualListBox(QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);
    m_list1 = new QListWidget(this);
    m_list2 = new QListWidget(this);
    // Extended selection lets the user mark several rows, which the MoveSelected methods then
    // treat in one go.
    for (QListWidget* l : {m_list1, m_list2})
        l->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_caption1 = new QLabel(this);
    m_caption2 = new QLabel(this);
    // The last two texts stay empty because those buttons carry arrow icons instead.
    const char* texts[] = {">", "<", ">>", "<<", "", ""};
    for (int i = 0; i < 6; ++i) {
        m_buttons[i] = new QToolButton(this);
        m_buttons[i]->setAutoRaise(true);
        m_buttons[i]->setText(QString::fromLatin1(texts[i]));
        m_buttons[i]->setFixedSize(25, 25);
    }
    m_buttons[4]->setIcon(dual_arrowGlyph(true));
    m_buttons[5]->setIcon(dual_arrowGlyph(false));
    // Hidden at first to agree with m_showUpDown, which starts false and decides how much width
    // Relayout reserves.
    m_buttons[4]->setVisible(false);
    m_buttons[5]->setVisible(false);
    connect(m_buttons[0], &QToolButton::clicked, this, [this] { MoveSelectedRight(); });
    connect(m_buttons[1], &QToolButton::clicked, this, [this] { MoveSelectedLeft(); });
    connect(m_buttons[2], &QToolButton::clicked, this, [this] { MoveAllRight(); });
    connect(m_buttons[3], &QToolButton::clicked, this, [this] { MoveAllLeft(); });
    connect(m_buttons[4], &QToolButton::clicked, this, [this] { MoveSelectedUp(); });
    connect(m_buttons[5], &QToolButton::clicked, this, [this] { MoveSelectedDown(); });
    // The signal's item is ignored: a double click moves whatever is selected at that moment.
    connect(m_list1, &QListWidget::itemDoubleClicked, this, [this] { MoveSelectedRight(); });
    connect(m_list2, &QListWidget::itemDoubleClicked, this, [this] { MoveSelectedLeft(); });
    Relayout();
}

QStringList TBRNDualListBox::Items1() const
{
    QStringList items;
    for (int i = 0; i < m_list1->count(); ++i)
        items.append(m_list1->item(i)->text());
    return items;
}

QStringList TBRNDualListBox::Items2() const
{
    QStringList items;
    for (int i = 0; i < m_list2->count(); ++i)
        items.append(m_list2->item(i)->text());
    return items;
}

void TBRNDualListBox::SetItems1(const QStringList& items)
{
    m_list1->clear();
    m_list1->addItems(items);
}

void TBRNDualListBox::SetItems2(const QStringList& items)
{
    m_list2->clear();
    m_list2->addItems(items);
}

void TBRNDualListBox::SetCaption1(const QString& caption)
{
    m_caption1->setText(caption);
    m_caption1->adjustSize();
}

void TBRNDualListBox::SetCaption2(const QString& caption)
{
    m_caption2->setText(caption);
    m_caption2->adjustSize();
}

// While sorting is on, the lists also put later additions in order. Turning it off keeps the rows
// as they then stand.
void TBRNDualListBox::SetSorted(bool sorted)
{
    for (QListWidget* l : {m_list1, m_list2}) {
        l->setSortingEnabled(sorted);
        if (sorted)
            l->sortItems();
    }
}

void TBRNDualListBox::SetShowUpDownArrows(bool show)
{
    m_showUpDown = show;
    m_buttons[4]->setVisible(show);
    m_buttons[5]->setVisible(show);
    // Both lists change width with the arrows, since Relayout sets aside 70 pixels instead of 50.
    Relayout();
}

void TBRNDualListBox::resizeEvent(QResizeEvent* e)
{
    QFrame::resizeEvent(e);
    Relayout();
}

void TBRNDualListBox::Relayout()
{
    const int w = width();
    const int h = height();
    // Both lists get the same width. At a width of 450 without arrows a is 200: the first list
    // starts at 8, the second at 242, and 8 pixels stay free at the right. The 34 pixels between
    // them hold the 25-pixel move buttons.
    const int a = std::max(0, (w - (m_showUpDown ? 70 : 50)) / 2);
    // The captions stand above the lists, at 12 - the height of "W"; a font
    // too tall for that room moves the lists down instead of cutting the
    // captions off at the top.
    const int textHeight = QFontMetrics(font()).boundingRect(QStringLiteral("W")).height();
    // With a text height of 10 the captions stand at 2 and the lists at 16. With 20 the captions
    // stand at 0 and the lists move down to 21.
    const int captionTop = std::max(0, 12 - textHeight);
    const int listTop = std::max(16, captionTop + textHeight + 1);
    const int lh = std::max(0, h - listTop - 16);
    m_list1->setGeometry(8, listTop, a, lh);
    m_list2->setGeometry(a + 42, listTop, a, lh);
    m_caption1->move(8, captionTop);
    m_caption2->move(a + 42, captionTop);
    const int bh = m_buttons[0]->height();
    // The column is centred on the lists, counting a gap of 4 after each of its buttons. With
    // buttons 25 high, listTop 16 and lh 200 it starts at 16 + 100 - 58 = 58, and the next ones
    // follow at 87, 116 and 145.
    int top = listTop + lh / 2 - (4 * bh + 16) / 2;
    for (int i = 0; i < 4; ++i) {
        m_buttons[i]->move(8 + a + 7, top);
        top += bh + 4;
    }
    // The same centring for two buttons: with those numbers they stand at 87 and 116, beside the
    // second list.
    top = listTop + lh / 2 - (2 * bh + 8) / 2;
    for (int i = 4; i < 6; ++i) {
        m_buttons[i]->move(a + 42 + a + 4, top);
        top += bh + 4;
    }
}

// Stops at the first match, so further equal texts stay; without a match nothing changes.
void TBRNDualListBox::removeFirst(QListWidget* list, const QString& text)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text().compare(text, Qt::CaseInsensitive) == 0) {
            // takeItem gives up the list's ownership of the item, so it has to be deleted here.
            delete list->takeItem(i);
            return;
        }
}

// Creates a new item from the text alone, so icons or data of the old item are not carried over.
// The text is added even when the other list has no match.
void TBRNDualListBox::MoveItemLeft(const QString& text)
{
    m_list1->addItem(text);
    removeFirst(m_list2, text);
}

void TBRNDualListBox::MoveItemRight(const QString& text)
{
    m_list2->addItem(text);
    removeFirst(m_list1, text);
}

// Goes from the last row up: with distinct texts each removal takes row i itself, and the rows
// still to be visited keep their numbers. In unsorted lists the lowest selected row is therefore
// appended first: from A, B, C with A and C selected, C arrives before A.
void TBRNDualListBox::MoveSelectedRight()
{
    for (int i = m_list1->count() - 1; i >= 0; --i)
        if (i < m_list1->count() && m_list1->item(i)->isSelected())
            MoveItemRight(m_list1->item(i)->text());
}

// Works through the selection so that each row takes the same path, including an overridden
// MoveItemRight.
void TBRNDualListBox::MoveAllRight()
{
    m_list1->selectAll();
    MoveSelectedRight();
}

// Mirror of MoveSelectedRight, with the same bottom-up walk and the same renewed check of the
// count.
void TBRNDualListBox::MoveSelectedLeft()
{
    for (int i = m_list2->count() - 1; i >= 0; --i)
        if (i < m_list2->count() && m_list2->item(i)->isSelected())
            MoveItemLeft(m_list2->item(i)->text());
}

void TBRNDualListBox::MoveAllLeft()
{
    m_list2->selectAll();
    MoveSelectedLeft();
}

void TBRNDualListBox::MoveSelectedUp()
{
    // Row 0 has no place above it. Going downward keeps a selected block together: A, B, C with B
    // and C selected becomes B, A, C and then B, C, A.
    for (int i = 1; i < m_list2->count(); ++i) {
        if (!m_list2->item(i)->isSelected())
            continue;
        QListWidgetItem* it = m_list2->takeItem(i);
        m_list2->insertItem(i - 1, it);
        // Taking the item out drops its selection; it is restored so that repeated clicks keep
        // moving the same rows.
        it->setSelected(true);
    }
}

void TBRNDualListBox::MoveSelectedDown()
{
    // Starts at the last row but one and goes upward, so a block stays together here too: A, B, C
    // with A and B selected becomes A, C, B and then C, A, B.
    for (int i = m_list2->count() - 2; i >= 0; --i) {
        if (!m_list2->item(i)->isSelected())
            continue;
        QListWidgetItem* it = m_list2->takeItem(i);
        m_list2->insertItem(i + 1, it);
        it->setSelected(true);
    }
}

// --- Information label ---------------------------------------------------------

TBRNInfoLabel::TBRNInfoLabel(QWidget* parent) : QLabel(parent)
{
    setWordWrap(true);
    setAttribute(Qt::WA_TranslucentBackground);
}

// The area for text, shared by measuring and painting. In a label 300 wide with a picture 32 wide
// it starts at 8 + 32 + 8 = 48 and is 244 wide.
QRect TBRNInfoLabel::textRect() const
{
    QRect r = rect().adjusted(8, 8, -8, -8);
    if (m_bitmap.width() > 0)
        r.setLeft(r.left() + m_bitmap.width() + 8);
    return r;
}

void TBRNInfoLabel::SetBitmap(const QPixmap& bitmap)
{
    m_bitmap = bitmap;
    // The picture narrows the text, which may then need more lines. The update is still needed
    // when the height comes out unchanged.
    AdjustHeight();
    update();
}

void TBRNInfoLabel::SetCaption(const QString& text)
{
    setText(text);
    AdjustHeight();
}

void TBRNInfoLabel::AdjustHeight()
{
    // setFixedHeight can resize the label at once, and resizeEvent calls this method again; the
    // flag ends that recursion.
    if (m_adjusting)
        return;
    m_adjusting = true;
    const QRect tr = textRect();
    // Alignment and text flags must match those in paintEvent, or the lines drawn could differ
    // from the lines measured. The width is kept at 1 or more for very narrow labels.
    const int textHeight =
        QFontMetrics(font()).boundingRect(QRect(0, 0, std::max(1, tr.width()), 100000),
                                          int(alignment()) | Qt::TextWordWrap | Qt::TextExpandTabs, text()).height();
    // The taller of text and picture decides: text 30 high beside a picture 32 high gives 56.
    const int h = std::max(textHeight, m_bitmap.height()) + 24;
    setFixedHeight(h);
    m_adjusting = false;
}

void TBRNInfoLabel::resizeEvent(QResizeEvent* e)
{
    QLabel::resizeEvent(e);
    // A new width can change the line breaks and with them the height.
    AdjustHeight();
}

void TBRNInfoLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (autoFillBackground())
        p.fillRect(rect(), palette().color(backgroundRole()));
    if (m_bitmap.width() > 0)
        p.drawPixmap(8, 8, m_bitmap);
    p.setPen(palette().color(foregroundRole()));
    p.drawText(textRect(), int(alignment()) | Qt::TextWordWrap | Qt::TextExpandTabs, text());
}

// --- Link label -------------------------------------------------------------------

TBRNURLLabel::TBRNURLLabel(QWidget* parent) : QLabel(parent)
{
    resize(65, 17);
    setCursor(Qt::PointingHandCursor);
    // Both colours are copied from the palette once; a later palette change does not reach them.
    ShadowColor = palette().color(QPalette::Light);
    m_fontColour = palette().color(QPalette::WindowText);
}

// The type is used as an index, so the table must keep the order of TURLType: utMailto is 5 and
// gives "mailto:".
QString TBRNURLLabel::SchemePrefix(TURLType type)
{
    static const char* prefixes[] = {"file://", "ftp://", "gopher://", "http://", "https://",
                                     "mailto:", "news:", "telnet:", "wais:"};
    return QString::fromLatin1(prefixes[type]);
}

void TBRNURLLabel::SetCaption(const QString& caption)
{
    setText(caption);
    if (AutoSize)
        AdjustBounds();
    update();
}

// ShowAccelChar is read only at this call; changing it later leaves the buddy as it is.
void TBRNURLLabel::SetFocusControl(QWidget* control)
{
    // The label forgets a control that goes away (the buddy is a guarded pointer).
    setBuddy(ShowAccelChar ? control : nullptr);
}

QString TBRNURLLabel::Link() const
{
    if (text().isEmpty() || !URLEnabled)
        return QString();
    // With the default settings a caption "info" gives "mailto:info". With URLTypeAdd off the
    // caption must bring its own scheme.
    return URLTypeAdd ? SchemePrefix(URLType) + text() : text();
}

void TBRNURLLabel::Click()
{
    if (OnClick)
        OnClick(this);
    // Read after OnClick, so the handler can still change the caption or turn URLEnabled off for
    // this click. The handler must not delete the label, which is used further below.
    const QString link = Link();
    if (!link.isEmpty())
        ShellExecuteFile(link, QString(), QString(), 4);
    update();
}

QRect TBRNURLLabel::measureText(int width) const
{
    QString t = text();
    // A blank stands in for text that would measure as nothing, so the label keeps the height of a
    // line.
    if (t.isEmpty() || (ShowAccelChar && t == u"&"))
        t = QStringLiteral(" ");
    int flags = int(TextAlignment) | (WordWrap ? Qt::TextWordWrap : 0)
                | (ShowAccelChar ? Qt::TextShowMnemonic : 0);
    return QFontMetrics(font()).boundingRect(QRect(0, 0, std::max(1, width), 100000), flags, t);
}

void TBRNURLLabel::AdjustBounds()
{
    const QRect m = measureText(width() - 2);
    const int newWidth = m.width() + 2;
    const int right = x() + width();
    // Right-aligned text keeps its right edge: at x 100 and width 65, a text 40 wide gives width
    // 42 and x 123. The 2 extra pixels are the side margins of paintEvent.
    if (TextAlignment & Qt::AlignRight)
        setGeometry(right - newWidth, y(), newWidth, m.height());
    else
        resize(newWidth, m.height());
}

QSize TBRNURLLabel::sizeHint() const
{
    // A very large width, so that word wrap does not shape the hint.
    const QRect m = measureText(QWIDGETSIZE_MAX / 4);
    return {m.width() + 2, m.height()};
}

void TBRNURLLabel::drawText(QPainter& p, QRect r, const QColor& colour) const
{
    p.setPen(colour);
    int flags = int(TextAlignment) | (WordWrap ? Qt::TextWordWrap : 0)
                | (ShowAccelChar ? Qt::TextShowMnemonic : Qt::TextHideMnemonic);
    p.drawText(r, flags, text());
}

void TBRNURLLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setFont(font());
    if (autoFillBackground())
        p.fillRect(rect(), palette().color(backgroundRole()));
    QRect r = rect().adjusted(1, 0, -1, 0);
    if (Layout != tlTop) {
        // The unused height, for example 40 - 16 = 24, moves the text down by 12 when centred and
        // by 24 at the bottom.
        const int free = r.height() - measureText(r.width()).height();
        r.translate(0, Layout == tlCenter ? free / 2 : free);
    }
    QColor text = m_hover ? LinkColor : m_fontColour;
    QColor shadow = ShadowColor;
    int size = ShadowSize;
    TShadowPosition pos = ShadowPos;
    // A disabled label takes palette colours and always has a shadow: size 0 becomes 1 at the
    // lower right, while a larger size keeps its own position.
    if (!isEnabled()) {
        text = palette().color(QPalette::Disabled, QPalette::WindowText);
        shadow = palette().color(QPalette::Light);
        if (size == 0) {
            size = 1;
            pos = spRightBottom;
        }
    }
    if (size > 0) {
        QRect shadowRect = r;
        QRect textRect = r;
        // Text and shadow are moved only right or down, never left or up. A shadow at the upper
        // left therefore comes from moving the text instead.
        switch (pos) {
        case spLeftTop:
            textRect.translate(size, size);
            break;
        case spLeftBottom:
            textRect.translate(size, 0);
            shadowRect.translate(0, size);
            break;
        case spRightBottom:
            shadowRect.translate(size, size);
            break;
        case spRightTop:
            textRect.translate(0, size);
            shadowRect.translate(size, 0);
            break;
        }
        // The shadow goes first so that the text covers it where they overlap.
        drawText(p, shadowRect, shadow);
        r = textRect;
    }
    drawText(p, r, text);
}

void TBRNURLLabel::enterEvent(QEnterEvent* e)
{
    QLabel::enterEvent(e);
    m_savedColour = m_fontColour;
    // paintEvent uses LinkColor while this is set.
    m_hover = true;
    update();
}

void TBRNURLLabel::leaveEvent(QEvent* e)
{
    QLabel::leaveEvent(e);
    m_hover = false;
    m_fontColour = m_savedColour.isValid() ? m_savedColour : m_fontColour;
    update();
}

void TBRNURLLabel::mouseReleaseEvent(QMouseEvent* e)
{
    QLabel::mouseReleaseEvent(e);
    // The label receives the release even when the pointer was dragged off it, so leaving before
    // letting go cancels the click.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        Click();
}
