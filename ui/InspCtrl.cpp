/*
 * Implements a two-column property list with live editors laid over the value cell of the current
 * row. The rows are painted by hand from getters such as GetName and GetValue, while placeEditors
 * moves a line edit, a check box and a button onto the current row, and a popup list offers values
 * to pick. Input goes back through SetValue, and a refused value arrives as an exception that
 * Guarded or currentChanged turns into an OnError call. m_currentRow is the row the editors belong
 * to; it can differ from the list's own current row while a change of row is still being decided.
 */
#include "ui/InspCtrl.h"

#include "foundation/BRNException.h"
#include "ui/brennholtutils.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <exception>

namespace {

// Every row, and every popup entry, is as high as the inspector's rows.
class TInspectorRowDelegate : public QStyledItemDelegate {
public:
    // The inspector is kept as a pointer and asked on each size query, so a new font changes the
    // height without a new delegate.
    TInspectorRowDelegate(QObject* parent, const TCustomInspector* inspector)
        : QStyledItemDelegate(parent), m_inspector(inspector) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        s.setHeight(m_inspector->RowHeight());
        return s;
    }
private:
    const TCustomInspector* m_inspector;
};

// Draws the 9 x 9 expand or collapse box. A one-pixel pen makes drawRect(0, 0, 8, 8) cover pixels
// 0 to 8, so the strokes from 2 to 6 are centred on pixel 4.
QPixmap insp_boxGlyph(bool plus)
{
    QPixmap pm(9, 9);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QColor(128, 128, 128));
    p.setBrush(QGuiApplication::palette().color(QPalette::Base));
    p.drawRect(0, 0, 8, 8);
    p.setPen(Qt::black);
    p.drawLine(2, 4, 6, 4);
    if (plus)
        p.drawLine(4, 2, 4, 6);
    return pm;
}


} // namespace

// --- Popup -------------------------------------------------------------------------

TInspectorPopup::TInspectorPopup(TCustomInspector* inspector)
    : QListWidget(inspector), m_inspector(inspector)
{
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    setFrameShape(QFrame::Box);
    setLineWidth(1);
    setUniformItemSizes(true);
    // setItemDelegate takes no ownership; the parent passed here deletes the delegate.
    setItemDelegate(new TInspectorRowDelegate(this, inspector));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

// Hides the popup and reports to the inspector once. hide() triggers hideEvent, which would report
// a second time if m_closing were not set around it.
void TInspectorPopup::ClosePopup(bool chosen)
{
    if (m_closing)
        return;
    m_closing = true;
    hide();
    m_closing = false;
    m_inspector->PopupClosed(chosen);
}

void TInspectorPopup::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        ClosePopup(true);
        return;
    case Qt::Key_Escape:
    case Qt::Key_Tab:
        ClosePopup(false);
        return;
    default:
        QListWidget::keyPressEvent(e);
    }
}

void TInspectorPopup::mouseReleaseEvent(QMouseEvent* e)
{
    // The base class finishes its own handling of the release first, because closing the popup
    // makes the inspector read the selection.
    QListWidget::mouseReleaseEvent(e);
    ClosePopup(rect().contains(e->position().toPoint()));
}

void TInspectorPopup::hideEvent(QHideEvent* e)
{
    QListWidget::hideEvent(e);
    // Closed by a click elsewhere or the application going to the background.
    if (!m_closing) {
        m_closing = true;
        m_inspector->PopupClosed(false);
        m_closing = false;
    }
}

// --- Inspector -----------------------------------------------------------------------

TCustomInspector::TCustomInspector(QWidget* parent) : QListWidget(parent)
{
    setUniformItemSizes(true);
    setItemDelegate(new TInspectorRowDelegate(this, this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette pal = palette();
    // Since Base now holds the button colour, code that needs the normal field background asks the
    // application palette instead, as the check box does below.
    pal.setColor(QPalette::Base, pal.color(QPalette::Button)); // the control's colour is the button face
    setPalette(pal);
    m_edit = new QLineEdit(viewport());
    m_edit->setFrame(false);
    m_edit->hide();
    m_check = new QCheckBox(viewport());
    m_check->setAutoFillBackground(true);
    {
        QPalette cp = m_check->palette();
        cp.setColor(QPalette::Window, QGuiApplication::palette().color(QPalette::Base));
        m_check->setPalette(cp);
    }
    m_check->hide();
    m_button = new QToolButton(viewport());
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->hide();
    m_popup = new TInspectorPopup(this);
    m_popup->hide();
    m_expandGlyph = insp_boxGlyph(true);
    m_collapseGlyph = insp_boxGlyph(false);
    m_edit->installEventFilter(this);
    m_check->installEventFilter(this);
    m_button->installEventFilter(this);
    // For user input QLineEdit emits textEdited before textChanged, and for setText only
    // textChanged. The flag set here therefore tells the next handler whether the text was typed,
    // and that handler clears it again.
    connect(m_edit, &QLineEdit::textEdited, this, [this] { m_typed = true; });
    connect(m_edit, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (m_currentRow >= 0)
            EditTextChanged(m_currentRow, m_typed, text);
        m_typed = false;
    });
    // clicked comes from the user or from click(), not from setChecked, so loading a row into the
    // check box writes nothing. If SetValue refuses the new state, UpdateInspector puts the stored
    // one back.
    connect(m_check, &QCheckBox::clicked, this, [this](bool checked) {
        if (m_currentRow < 0)
            return;
        const bool stored = GetValue(m_currentRow) == u"True";
        if (checked != stored)
            Guarded([&] { SetValue(m_currentRow, checked ? QStringLiteral("True") : QStringLiteral("False")); });
        UpdateInspector();
    });
    // An up-down button does nothing here; eventFilter handles its mouse events before a click can
    // arise.
    connect(m_button, &QToolButton::clicked, this, [this] {
        const int kind = m_currentRow >= 0 ? GetButtonKind(m_currentRow) : bkNone;
        if (kind == bkDropDown)
            DropDown();
        else if (kind == bkDialog)
            Guarded([this] { Invoke(); });
    });
    // Rows inserted or removed above the current one shift its index.
    const auto sync = [this] { m_currentRow = currentIndex().isValid() ? currentIndex().row() : -1; };
    connect(model(), &QAbstractItemModel::rowsInserted, this, sync);
    connect(model(), &QAbstractItemModel::rowsRemoved, this, sync);
    connect(model(), &QAbstractItemModel::modelReset, this, sync);
    OnError = [this](const QString& message) { ShowUiError(this, message); };
}

TCustomInspector::~TCustomInspector()
{
    // The list's model outlives this part of the object while the base
    // classes are torn down; its row signals must not reach us any more.
    disconnect(model(), nullptr, this, nullptr);
}

int TCustomInspector::RowHeight() const
{
    // Multiplying before dividing keeps the half: a font height of 15 gives 45 / 2 = 22, not 15.
    return QFontMetrics(font()).height() * 3 / 2;
}

void TCustomInspector::SetSplitter(int value)
{
    const int clamped = std::clamp(value, 32, std::max(32, viewport()->width() - 48));
    if (clamped == m_splitter)
        return;
    m_splitter = value;
    placeEditors();
    viewport()->update();
}

void TCustomInspector::SetCheckBoxes(bool value)
{
    if (value == m_checkBoxes)
        return;
    m_checkBoxes = value;
    UpdateInspector();
}

// Brings painting and editors in line with the current values, and does nothing while
// m_updateCount is above zero. The popup closes first because closing it may store the selected
// entry, which the steps after it then show.
void TCustomInspector::UpdateInspector()
{
    if (m_updateCount > 0)
        return;
    if (m_popup->isVisible())
        m_popup->ClosePopup(false);
    viewport()->update();
    placeEditors();
    if (OnUpdate)
        OnUpdate();
}

// Rebuilds the list only if the number of rows differs. With an equal count it returns without
// repainting or reloading the editors; changed names still show at the next paint, since PaintName
// asks GetName rather than the items.
void TCustomInspector::SetRowCount(int n)
{
    m_rowCount = n;
    if (count() == n)
        return;
    // Holds back the list's own signals, such as currentRowChanged, during the rebuild. The
    // model's signals and OnRowChange are not affected.
    const QSignalBlocker block(this);
    clear();
    // With no current row, the SelectRow call below cannot write the editor's old text into a row
    // of the new list.
    m_currentRow = -1;
    for (int i = 0; i < n; ++i) {
        auto* it = new QListWidgetItem(GetName(i), this);
        it->setData(Qt::UserRole, i);
    }
    if (n > 0)
        SelectRow(GetDefaultRow());
}

// The row's rectangle in viewport coordinates, stretched over the full width whatever the item's
// own width is. A row that does not exist gives an empty rectangle.
QRect TCustomInspector::rowRect(int row) const
{
    const QListWidgetItem* it = item(row);
    if (!it)
        return {};
    QRect r = visualItemRect(it);
    r.setLeft(0);
    r.setRight(viewport()->width() - 1);
    return r;
}

// Moves the three editors onto the current row and loads its value, or hides them when there is no
// valid row. Text typed but not yet applied is replaced by GetValue's answer, so a caller that
// wants to keep it has to run ApplyEdit first.
void TCustomInspector::placeEditors()
{
    if (count() == 0 || m_currentRow < 0 || m_currentRow >= count()) {
        m_edit->hide();
        m_check->hide();
        m_button->hide();
        return;
    }
    // The focus is read before anything is hidden, because hiding a focused editor moves the focus
    // away. Only if it was inside the inspector is it set again at the end, so a refresh does not
    // take the keyboard from another widget.
    const QWidget* focus = QApplication::focusWidget();
    const bool hadFocus = focus && (focus == this || isAncestorOf(focus));
    const int row = m_currentRow;
    const QRect r = rowRect(row);
    const int side = r.height() - 1;
    const int kind = GetButtonKind(row);
    static const char* glyphs[] = {"", "\u25BE", "\u2195", "..."};
    // Example: with a viewport 300 wide, a row 24 high and the splitter at 120, side is 23 and the
    // button covers x 277 to 299. The editor then runs from 122 to 275.
    m_button->setGeometry(r.right() - side + 1, r.top(), side, side);
    m_button->setText(QString::fromUtf8(glyphs[std::clamp(kind, 0, 3)]));
    m_button->setVisible(kind != bkNone);
    QRect er(QPoint(m_splitter + 2, r.top() + 1), QPoint(r.right() - 1, r.bottom() - 2));
    if (kind != bkNone)
        er.setRight(er.right() - m_button->width());
    const bool readOnly = IsReadOnly(row);
    const int valueKind = GetValueKind(row);
    const QString value = GetValue(row);
    m_edit->setGeometry(er);
    {
        // Loading a value must not reach EditTextChanged as if the text had been edited.
        const QSignalBlocker block(m_edit);
        m_edit->setText(value);
    }
    m_edit->setReadOnly(readOnly);
    m_edit->setMaxLength(GetMaxLength(row) > 0 ? GetMaxLength(row) : 32767);
    m_edit->setEchoMode(GetPasswordChar(row).isNull() ? QLineEdit::Normal : QLineEdit::Password);
    m_edit->setVisible(valueKind == vkText);
    m_edit->selectAll();
    // Loaded text does not count as an edit; ApplyEdit writes only modified text.
    m_edit->setModified(false);
    m_check->setGeometry(er);
    m_check->setChecked(value == u"True");
    m_check->setEnabled(!readOnly);
    // With check boxes switched off, a boolean row has no editor of its own and the focus goes to
    // the list.
    m_check->setVisible(valueKind == vkBoolean && m_checkBoxes);
    if (hadFocus) {
        if (m_edit->isVisible())
            m_edit->setFocus();
        else if (m_check->isVisible())
            m_check->setFocus();
        else
            setFocus();
    }
}

// Gives the keyboard to the current row's editor even if the focus was elsewhere, unlike
// placeEditors. It does nothing while the inspector is hidden or the popup is open, since the
// popup needs the keyboard then.
void TCustomInspector::focusEditor()
{
    if (!isVisible() || m_popup->isVisible())
        return;
    if (m_currentRow < 0)
        return;
    const int kind = GetValueKind(m_currentRow);
    if (kind == vkText && m_edit->isEnabled() && m_edit->isVisible()) {
        m_edit->setFocus();
        m_edit->selectAll();
    } else if (kind == vkBoolean && m_check->isEnabled() && m_check->isVisible()) {
        m_check->setFocus();
    }
    if (m_button->isVisible())
        m_button->update();
}

// Writes the line edit's text to the current row if it is a text row and the text was modified.
// SetValue may throw; the modified flag is then still set, so the text counts as pending and a
// later call tries again.
void TCustomInspector::ApplyEdit()
{
    if (m_currentRow < 0 || GetValueKind(m_currentRow) != vkText || !m_edit->isModified())
        return;
    SetValue(m_currentRow, m_edit->text());
    m_edit->setModified(false);
}

void TCustomInspector::SetEditText(const QString& text)
{
    m_typed = true;
    m_edit->setText(text);
    // This has to follow setText, which clears the modified flag; without it ApplyEdit would skip
    // the new text.
    m_edit->setModified(true);
    m_edit->selectAll();
}

void TCustomInspector::RevertEdit()
{
    if (m_currentRow < 0)
        return;
    if (GetValueKind(m_currentRow) == vkText) {
        const QSignalBlocker block(m_edit);
        m_edit->setText(GetValue(m_currentRow));
        m_edit->selectAll();
    } else if (GetValueKind(m_currentRow) == vkBoolean) {
        m_check->setChecked(GetValue(m_currentRow) == u"True");
    }
}

// Runs an action that may throw and passes the message to OnError, so that no exception escapes
// into Qt's event handling. Without an OnError handler the failure is dropped silently.
void TCustomInspector::Guarded(const std::function<void()>& action)
{
    try {
        action();
    } catch (...) {
        // The message is fetched inside the handler, the only place where the exception is still
        // current.
        const QString message = CurrentExceptionMessage();
        if (OnError)
            OnError(message);
    }
}

// Applies pending text and then moves to the row; a row outside the list is ignored. A refused
// value throws before setCurrentRow, so callers wrap the call in Guarded, except SetRowCount,
// where no row is current and nothing can be applied. After a successful ApplyEdit the text is no
// longer modified, and currentChanged does not write it twice.
void TCustomInspector::SelectRow(int row)
{
    if (row < 0 || row >= count())
        return;
    if (row != m_currentRow && m_currentRow >= 0 && !IsReadOnly(m_currentRow) && AppliesOnLeave(m_currentRow))
        ApplyEdit(); // may raise: the row stays current
    setCurrentRow(row);
}

// Follows every change of the list's current row, including those that bypass SelectRow. Pending
// text is applied to the old row before m_currentRow moves on, because ApplyEdit writes to
// m_currentRow. A change to "no row" leaves m_currentRow as it is, so code that wants a full
// re-entry has to set it to -1 itself.
void TCustomInspector::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QListWidget::currentChanged(current, previous);
    if (m_reverting)
        return;
    const int newRow = current.isValid() ? current.row() : -1;
    if (previous.isValid())
        RowLeaving(previous.row());
    if (newRow != m_currentRow && newRow != -1) {
        if (m_currentRow >= 0 && m_currentRow < count() && !IsReadOnly(m_currentRow)
            && AppliesOnLeave(m_currentRow)) {
            try {
                ApplyEdit();
            } catch (...) {
                // The value was refused: the user stays on the row to correct it.
                const QString message = CurrentExceptionMessage();
                // Going back calls this method again; the flag makes that nested call stop after
                // the base class. The row is restored before OnError runs, so the handler already
                // finds the list on the refused row.
                m_reverting = true;
                setCurrentRow(m_currentRow);
                m_reverting = false;
                if (OnError)
                    OnError(message);
                return;
            }
        }
        m_currentRow = newRow;
        // The editors sit on the new row before OnRowChange is called. They are placed once more
        // below, which picks up whatever the handler changed.
        placeEditors();
        if (OnRowChange)
            OnRowChange(newRow);
    }
    viewport()->update();
    placeEditors();
    if (newRow >= 0)
        RowEntered(newRow);
}

// Performs the row's main action: its dialog if it has one, otherwise a step to the next value.
// The dialog is checked before IsReadOnly, so a read-only row can still open it. The inspector is
// refreshed only if something changed.
void TCustomInspector::Invoke()
{
    const int row = currentRow();
    if (row < 0 || row >= count())
        return;
    bool allow = true;
    if (OnInvoke)
        OnInvoke(row, allow);
    if (!allow)
        return;
    bool changed = false;
    if (HasDialog(row)) {
        changed = ButtonClick(row);
    } else if (!IsReadOnly(row)) {
        // A row without a next value keeps its value.
        const QString next = GetNextValue(row);
        if (!next.isEmpty()) {
            SetValue(row, next);
            changed = true;
        }
    }
    focusEditor();
    if (changed) {
        if (AppliesOnLeave(m_currentRow))
            ApplyEdit();
        UpdateInspector();
    }
}

// The width of the widest entry in pixels, 0 for an empty popup. PopupGeometry adds the borders
// and the scroll bar, so the entries must be in the popup before this is called.
int TCustomInspector::GetPopupWidth(int)
{
    const QFontMetrics fm(m_popup->font());
    int w = 0;
    for (int i = 0; i < m_popup->count(); ++i)
        w = std::max(w, fm.horizontalAdvance(m_popup->item(i)->text()));
    return w;
}

// Places the popup under the value cell in screen coordinates, showing 1 to 8 entries. With 12
// entries and rows 24 high it is 8 * 24 + 2 = 194 high and gets room for a scroll bar. It is at
// least as wide as the value column and moves left if it would pass the viewport's right edge.
QRect TCustomInspector::PopupGeometry(int entries, int popupWidth) const
{
    const int itemHeight = RowHeight();
    const int visible = std::clamp(entries, 1, 8);
    const int h = itemHeight * visible + 2;
    int w = popupWidth + 6;
    if (entries > visible)
        w += style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    w = std::max(w, viewport()->width() - m_splitter);
    const QRect r = rowRect(m_currentRow);
    // The popup starts two pixels above the row's lower edge, overlapping the row.
    QPoint topLeft = viewport()->mapToGlobal(QPoint(m_splitter, r.bottom() + 1 - 2));
    const int rightEdge = viewport()->mapToGlobal(QPoint(viewport()->width(), 0)).x();
    if (topLeft.x() + w > rightEdge)
        topLeft.setX(rightEdge - w);
    const QScreen* scr = screen() ? screen() : QGuiApplication::primaryScreen();
    if (scr && topLeft.y() + h > scr->geometry().bottom() + 1)
        topLeft.setY(topLeft.y() + 2 - itemHeight - h);
    return {topLeft, QSize(w, h)};
}

void TCustomInspector::DropDown()
{
    const int row = m_currentRow;
    if (row < 0)
        return;
    m_popup->hide();
    m_popup->clear();
    m_popup->setFont(font());
    // Sorting is switched on or off before the entries go in, and the current value is searched
    // for only afterwards, since sorting changes the positions. Among equal entries the first is
    // taken; without a match none is selected.
    m_popup->setSortingEnabled(IsPickListSorted(row));
    QStringList entries;
    GetPickList(row, entries);
    m_popup->addItems(entries);
    m_popup->setGeometry(PopupGeometry(m_popup->count(), GetPopupWidth(row)));
    const QString pick = GetPickValue(row);
    m_popup->setCurrentRow(-1);
    for (int i = 0; i < m_popup->count(); ++i)
        if (m_popup->item(i)->text() == pick) {
            m_popup->setCurrentRow(i);
            break;
        }
    m_popup->show();
    m_popup->setFocus();
}

void TCustomInspector::PopupClosed(bool chosen)
{
    Q_UNUSED(chosen);
    // Whenever an entry is selected its text becomes the value.
    const QListWidgetItem* entry = m_popup->currentItem();
    // Being current is not enough: an item view that gains the focus can make its first entry
    // current without selecting it, and such an entry must not overwrite the value.
    if (entry && entry->isSelected() && m_currentRow >= 0) {
        const QString text = entry->text();
        Guarded([&] { SetValue(m_currentRow, text); });
        viewport()->update();
    }
    // Taking the focus back first lets placeEditors see it inside the inspector and hand it on to
    // the editor.
    setFocus();
    placeEditors();
    focusEditor();
}

// Expands or collapses a row; rows that are neither, or outside the list, change nothing beyond a
// refresh or an early return. The number of added rows is measured from count() before and after
// Expand.
void TCustomInspector::Toggle(int row)
{
    if (row < 0 || row >= count())
        return;
    const int state = GetExpandState(row);
    if (state == esCollapsed) {
        const int before = count();
        Expand(row);
        const int added = count() - before;
        const int visibleRows = std::max(1, viewport()->height() / std::max(1, RowHeight()));
        const int top = indexAt(QPoint(1, 1)).row();
        // The top row needed to see the last new row. Expanding row 5 by 6 rows with 8 visible
        // gives 5 + 6 - 8 + 1 = 4; if the list starts at row 0, it scrolls until row 11 is at the
        // bottom.
        const int wantedTop = row + added - visibleRows + 1;
        if (added > 0 && wantedTop > top)
            scrollToItem(item(std::min(count() - 1, row + added)), QAbstractItemView::PositionAtBottom);
    } else if (state == esExpanded) {
        Collapse(row);
        // currentChanged keeps m_currentRow when the row becomes -1, so it is cleared by hand.
        // Otherwise selecting the same row again would not count as a change, and pending text
        // could be applied to a different row that now has this index.
        m_currentRow = -1; // forced re-entry
        setCurrentRow(-1);
        setCurrentRow(std::min(row, count() - 1));
    }
    UpdateInspector();
}

QColor TCustomInspector::GetNameColor(int)
{
    return palette().color(QPalette::Base);
}

QColor TCustomInspector::GetValueColor(int)
{
    return palette().color(QPalette::Base);
}

void TCustomInspector::PaintName(QPainter& p, int row, const QRect& rect)
{
    p.fillRect(rect, GetNameColor(row));
    const int step = GetGlyphStep();
    const int level = GetLevel(row);
    const int state = GetExpandState(row);
    if (state == esCollapsed || state == esExpanded) {
        const QPixmap& g = state == esCollapsed ? m_expandGlyph : m_collapseGlyph;
        // At level 1 with a step of 10 the glyph starts at x 12 and the text at 24.
        // mousePressEvent accepts clicks from 10 to 22 for the same row, so both places must
        // change together.
        p.drawPixmap(rect.left() + level * step + 2, rect.top() + (rect.height() - g.height()) / 2, g);
    }
    const QRect tr(rect.left() + (level + 1) * step + 4, rect.top(), rect.width() - (level + 1) * step - 4,
                   rect.height());
    p.setPen(palette().color(QPalette::WindowText));
    const QString text = p.fontMetrics().elidedText(GetName(row), Qt::ElideRight, std::max(0, tr.width()),
                                                    Qt::TextShowMnemonic);
    p.drawText(tr, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine | Qt::TextShowMnemonic, text);
}

void TCustomInspector::PaintValue(QPainter& p, int row, const QRect& rect)
{
    p.fillRect(rect, GetValueColor(row));
    QString value = GetValue(row);
    const QChar password = GetPasswordChar(row);
    if (!password.isNull())
        value = QString(value.size(), password);
    p.setPen(QColor(0, 0, 128));
    if (GetValueKind(row) == vkBoolean) {
        const int side = style()->pixelMetric(QStyle::PM_IndicatorWidth);
        QStyleOptionButton o;
        o.rect = QRect(rect.left() + 1, rect.top() + (rect.height() - side) / 2, side, side);
        o.state = QStyle::State_Enabled | (value == u"True" ? QStyle::State_On : QStyle::State_Off);
        style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &o, &p, this);
        return;
    }
    const QRect tr = rect.adjusted(1, 0, 0, 0);
    p.drawText(tr, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
               p.fontMetrics().elidedText(value, Qt::ElideRight, std::max(0, tr.width())));
}

void TCustomInspector::paintRow(QPainter& p, int row)
{
    const QRect r = rowRect(row);
    p.setFont(font());
    // The cells leave out the columns where the divider is drawn later: the name cell is followed
    // by lines at m_splitter - 1 and m_splitter, and the value cell starts at m_splitter + 1.
    PaintName(p, row, QRect(QPoint(r.left(), r.top()), QPoint(m_splitter - 1, r.bottom())));
    const QRect valueRect(QPoint(m_splitter + 1, r.top()), r.bottomRight());
    const int kind = GetValueKind(row);
    // The current row's cell gets only a background, because the editor placed over it shows the
    // value.
    if (row == m_currentRow && (kind == vkText || kind == vkBoolean))
        p.fillRect(valueRect.adjusted(0, 0, 0, -1), QGuiApplication::palette().color(QPalette::Base));
    else
        PaintValue(p, row, valueRect);
    // Row line: a dotted line along the bottom.
    p.setPen(palette().color(QPalette::Dark));
    for (int x = r.left() + (r.left() & 1); x <= r.right(); x += 2)
        p.drawPoint(x, r.bottom());
    const int top = row == m_currentRow ? r.top() + 1 : r.top();
    p.setPen(palette().color(QPalette::Dark));
    p.drawLine(m_splitter - 1, top, m_splitter - 1, r.bottom());
    p.setPen(palette().color(QPalette::Light));
    p.drawLine(m_splitter, top, m_splitter, r.bottom());
    if (row == m_currentRow) {
        // A sunken frame from 2 pixels above the row to its bottom.
        const QRect f(QPoint(r.left(), r.top() - 2), r.bottomRight());
        p.setPen(Qt::black);
        p.drawLine(f.topLeft(), f.topRight());
        p.drawLine(f.topLeft(), f.bottomLeft());
        p.setPen(palette().color(QPalette::Light));
        p.drawLine(f.topRight(), f.bottomRight());
        p.drawLine(f.bottomLeft(), f.bottomRight());
        p.setPen(palette().color(QPalette::Dark));
        p.drawLine(f.left() + 1, f.top() + 1, f.right() - 1, f.top() + 1);
        p.drawLine(f.left() + 1, f.top() + 1, f.left() + 1, f.bottom() - 1);
        p.setPen(palette().color(QPalette::Midlight));
        p.drawLine(f.left() + 1, f.bottom() - 1, f.right() - 1, f.bottom() - 1);
    }
}

// Replaces the list's own painting entirely; the item delegate only supplies the row height. Rows
// outside the viewport are skipped, and the splitter's drag line comes last so that no row covers
// it.
void TCustomInspector::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), palette().color(QPalette::Base));
    for (int row = 0; row < count(); ++row) {
        const QRect r = rowRect(row);
        if (r.bottom() < 0 || r.top() > viewport()->height())
            continue;
        paintRow(p, row);
    }
    if (m_draggingSplitter) {
        p.setPen(QColor(192, 192, 192));
        p.drawLine(m_dragX, 0, m_dragX, viewport()->height());
    }
}

void TCustomInspector::resizeEvent(QResizeEvent* e)
{
    QListWidget::resizeEvent(e);
    UpdateInspector();
}

// The popup was placed for the old scroll position, so it closes, and the editors follow their
// row.
void TCustomInspector::scrollContentsBy(int dx, int dy)
{
    QListWidget::scrollContentsBy(dx, dy);
    if (m_popup->isVisible())
        m_popup->ClosePopup(false);
    placeEditors();
    viewport()->update();
}

void TCustomInspector::changeEvent(QEvent* e)
{
    QListWidget::changeEvent(e);
    if (e->type() == QEvent::FontChange) {
        doItemsLayout();
        // The row height depends on the font, so the current row is left and entered again to
        // place its editors anew. m_currentRow is cleared first, for otherwise currentChanged
        // would see no change of row.
        if (m_currentRow >= 0) {
            const int row = m_currentRow;
            m_currentRow = -1;
            m_reverting = false;
            setCurrentRow(-1);
            setCurrentRow(row);
        }
    }
}

// Handles, in this order, an open popup, the splitter and the rows. The splitter is caught within
// 2 pixels, so at 120 a press from 118 to 122 starts a drag. Presses on a row do not reach the
// base class, which therefore does not select by itself.
void TCustomInspector::mousePressEvent(QMouseEvent* e)
{
    if (m_popup->isVisible())
        m_popup->ClosePopup(false);
    const QPoint pos = e->position().toPoint();
    if (e->button() == Qt::LeftButton && std::abs(pos.x() - m_splitter) <= 2) {
        m_draggingSplitter = true;
        m_dragX = pos.x();
        viewport()->update();
        return;
    }
    const int row = indexAt(pos).row();
    if (row >= 0 && (e->button() == Qt::LeftButton || e->button() == Qt::RightButton)) {
        Guarded([&] { SelectRow(row); });
        const int step = GetGlyphStep();
        const int level = GetLevel(row);
        // If the old row's value was refused, m_currentRow is not the clicked row, and nothing is
        // expanded or collapsed.
        if (e->button() == Qt::LeftButton && m_currentRow == row && GetExpandState(row) != esNone
            && pos.x() >= level * step && pos.x() <= (level + 1) * step + 2)
            Toggle(row);
        focusEditor();
        return;
    }
    QListWidget::mousePressEvent(e);
}

void TCustomInspector::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint pos = e->position().toPoint();
    viewport()->setCursor(std::abs(pos.x() - m_splitter) <= 2 || m_draggingSplitter ? Qt::SplitHCursor
                                                                                      : Qt::ArrowCursor);
    if (m_draggingSplitter) {
        // Keeps 32 pixels for the names and 48 for the values. In a viewport 60 wide the upper
        // limit would be 12; max raises it to 32, as std::clamp needs a lower bound no greater
        // than the upper one. Only the drag line moves until the button is released.
        m_dragX = std::clamp(pos.x(), 32, std::max(32, viewport()->width() - 48));
        viewport()->update();
        return;
    }
    // Dragging with the left button selects the rows passed over. Above or below the viewport it
    // goes one row further with each move event, and in the empty space under the rows it takes
    // the last row.
    if (e->buttons() & Qt::LeftButton) {
        int row = indexAt(pos).row();
        if (pos.y() < 0)
            row = std::max(0, m_currentRow - 1);
        else if (pos.y() >= viewport()->height())
            row = std::min(count() - 1, m_currentRow + 1);
        else if (row < 0)
            row = count() - 1;
        if (row >= 0 && row != m_currentRow)
            Guarded([&] { SelectRow(row); });
    }
}

void TCustomInspector::mouseReleaseEvent(QMouseEvent* e)
{
    if (m_draggingSplitter) {
        m_draggingSplitter = false;
        SetSplitter(m_dragX);
        viewport()->update();
        return;
    }
    // One click on another row's check box selects the row and toggles it.
    const QPoint pos = e->position().toPoint();
    if (e->button() == Qt::LeftButton && m_check->isVisible() && m_check->geometry().contains(pos))
        m_check->click();
}

void TCustomInspector::mouseDoubleClickEvent(QMouseEvent* e)
{
    // Toggle itself ignores an invalid row and rows that cannot be expanded.
    if (e->button() == Qt::LeftButton && e->position().x() < m_splitter)
        Toggle(m_currentRow);
}

void TCustomInspector::keyPressEvent(QKeyEvent* e)
{
    if (m_popup->isVisible()) {
        // While the popup is open it gets the keys, so arrows and Enter act on its entries.
        QApplication::sendEvent(m_popup, e);
        return;
    }
    if ((e->key() >= Qt::Key_0 && e->key() <= Qt::Key_9) || (e->key() >= Qt::Key_A && e->key() <= Qt::Key_Z))
        return; // the list does not jump to rows by their first letter
    int row = m_currentRow;
    switch (e->key()) {
    case Qt::Key_Up:
        row = std::max(0, row - 1);
        break;
    case Qt::Key_Down:
        row = std::min(count() - 1, row + 1);
        break;
    case Qt::Key_Home:
        row = 0;
        break;
    case Qt::Key_End:
        row = count() - 1;
        break;
    default:
        QListWidget::keyPressEvent(e);
        return;
    }
    // In an empty list each of these keys yields a row outside the range, which SelectRow ignores.
    Guarded([&] { SelectRow(row); });
}

// Handles keys pressed in the line edit or the check box before they see them. True means the key
// is used up; false lets the editor process it as usual.
bool TCustomInspector::editorKey(QKeyEvent* e)
{
    if (m_popup->isVisible()) {
        QApplication::sendEvent(m_popup, e);
        return true;
    }
    const bool alt = e->modifiers() & Qt::AltModifier;
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    const int row = m_currentRow;
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (alt) {
            if (row >= 0 && GetButtonKind(row) == bkDropDown)
                DropDown();
        } else if (ctrl) {
            if (row >= 0 && GetButtonKind(row) == bkDialog)
                Guarded([this] { Invoke(); });
        } else {
            // Enter writes the text even if it was not changed, so the flag ApplyEdit checks is
            // forced on. It is cleared afterwards so that a refused text is not applied again when
            // the focus leaves.
            m_edit->setModified(true);
            Guarded([this] {
                ApplyEdit();
                UpdateInspector();
            });
            m_edit->setModified(false);
        }
        return true;
    case Qt::Key_Down:
        if (alt) {
            if (row >= 0 && GetButtonKind(row) == bkDropDown)
                DropDown();
            return true;
        }
        if (row + 1 < count())
            Guarded([&] { SelectRow(row + 1); });
        return true;
    case Qt::Key_Up:
        if (row > 0)
            Guarded([&] { SelectRow(row - 1); });
        return true;
    case Qt::Key_Escape:
        RevertEdit();
        UpdateInspector();
        return true;
    default:
        break;
    }
    // Only printable characters are checked, so Backspace and other control keys still reach the
    // editor.
    if (!e->text().isEmpty() && e->text().at(0).isPrint() && row >= 0 && !IsKeyAllowed(row, e->text().at(0))) {
        QApplication::beep();
        return true;
    }
    return false;
}

bool TCustomInspector::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edit || watched == m_check) {
        switch (event->type()) {
        case QEvent::KeyPress:
            if (editorKey(static_cast<QKeyEvent*>(event)))
                return true;
            break;
        case QEvent::FocusOut:
            // Leaving the line edit applies pending text whatever AppliesOnLeave says. If the
            // value is refused, UpdateInspector reloads the stored one.
            if (watched == m_edit && m_edit->isModified()) {
                Guarded([this] { ApplyEdit(); });
                UpdateInspector();
            }
            break;
        case QEvent::MouseButtonDblClick:
            if (watched == m_edit) {
                Guarded([this] { Invoke(); });
                return true;
            }
            break;
        default:
            break;
        }
    } else if (watched == m_button && m_currentRow >= 0 && GetButtonKind(m_currentRow) == bkUpDown) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            m_upDownCaptured = true;
            m_button->setDown(true);
            m_button->setCursor(Qt::SizeVerCursor);
            return true;
        case QEvent::MouseMove:
            if (m_upDownCaptured) {
                const int centre = m_button->mapToGlobal(m_button->rect().center()).y();
                // The distance from the button's centre, positive above it: with the centre at 300
                // and the pointer at 290, delta is 10. Each move passes the whole distance, not
                // the change since the last move.
                const int delta = centre - int(static_cast<QMouseEvent*>(event)->globalPosition().y());
                IncrementValue(m_currentRow, delta);
            }
            return true;
        case QEvent::MouseButtonRelease:
            if (m_upDownCaptured) {
                m_upDownCaptured = false;
                m_button->setDown(false);
                m_button->unsetCursor();
                // If the drag left modified text in the line edit, it is written once, at the
                // release.
                Guarded([this] { ApplyEdit(); });
                UpdateInspector();
            }
            return true;
        default:
            break;
        }
    }
    return QListWidget::eventFilter(watched, event);
}
