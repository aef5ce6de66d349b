/*
 * Provides the in-place editors of the grid cells and moves values between an editor and its cell.
 * PrepareEdit comes first: it picks a control by the cell kind, fills it and remembers its
 * starting text; SetBounds and BeginEdit do nothing until it has made a control. Apply compares
 * the control's text with that starting text and passes a real change to the grid. The event
 * filter turns keys and focus losses into grid actions, mostly queued with a zero timer because
 * they can close the editor while it is still handling the event.
 */
#include "ui/zGridEditors.h"

#include "ui/DialogRunner.h"
#include "ui/frmSimple.h"
#include "ui/zGrid.h"

#include "foundation/StringUtils.h"
#include "foundation/gfx/Colors.h"
#include "foundation/gfx/GfxTextForms.h"
#include "foundation/gfx/QtGfx.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QColorDialog>
#include <QFocusEvent>
#include <QFontDialog>
#include <QKeyEvent>
#include <QListWidget>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QToolButton>

#include <limits>

namespace {
// A QLineEdit cuts its text at 32767 characters by default, so a longer cell value would be
// shortened on opening and could be stored that way.
void keepWholeTexts(QLineEdit* edit) { edit->setMaxLength(std::numeric_limits<int>::max()); }

// Limited to the range of int: "2147483647" passes, "2147483648" does not.
bool isIntegerText(const QString& text)
{
    bool ok = false;
    text.toInt(&ok);
    return ok;
}
} // namespace

// --- TBRNIntegerEdit ---------------------------------------------------------------

TBRNIntegerEdit::TBRNIntegerEdit(QWidget* parent) : QLineEdit(QStringLiteral("0"), parent)
{
    // Catches what the key filter cannot, such as pasted text or a minus in the middle: with "12"
    // in the field, pasting "a" gives "12a" and the field goes back to "12". The setText call
    // enters this handler again with the good text, which is accepted, so the recursion ends
    // there. A lone "-" has to pass as the start of a negative number.
    QObject::connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
        // An empty text stays empty, so a cell without a value keeps none.
        if (text.isEmpty() || text == QLatin1String("-") || isIntegerText(text))
            m_lastGood = text;
        else
            setText(m_lastGood);
    });
}

void TBRNIntegerEdit::SetReadOnlyEx(bool value)
{
    setReadOnly(value);
    QPalette pal = palette();
    // The normal background is taken from the application palette, because this widget's own Base
    // colour may already have been replaced by an earlier read-only call.
    pal.setColor(QPalette::Base, value ? pal.color(QPalette::Button) : QApplication::palette().color(QPalette::Base));
    setPalette(pal);
}

void TBRNIntegerEdit::keyPressEvent(QKeyEvent* event)
{
    const QString t = event->text();
    // Keys without printable text, such as Backspace and the arrows, and Ctrl shortcuts go on to
    // the line edit. A refused character is accepted as an event so that it does not travel up to
    // the parent widget.
    if (!t.isEmpty() && t[0].isPrint() && !(event->modifiers() & Qt::ControlModifier)) {
        const QChar c = t[0];
        if (!(c.isDigit() || c == QLatin1Char('-'))) {
            event->accept();  // dropped
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

// --- TBRNButtonEditEx --------------------------------------------------------------

TBRNButtonEditEx::TBRNButtonEditEx(QWidget* parent) : QLineEdit(parent)
{
    keepWholeTexts(this);
    m_button = new QToolButton(this);
    m_button->setText(QStringLiteral("..."));
    // A click on the button must leave the focus in the edit; otherwise the grid's editor would
    // see a focus loss and start to close.
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->setCursor(Qt::ArrowCursor);
    QObject::connect(m_button, &QToolButton::clicked, this, [this] { ButtonClick(); });
}

// The callback runs before text() is read, so a text it sets is what the memo dialog starts with.
// The edit changes only when the dialog function returns true.
void TBRNButtonEditEx::ButtonClick()
{
    if (OnButtonClick)
        OnButtonClick(this);
    QString result;
    if (EditTextInMemoDialog(text(), result))
        setText(result);
    setFocus();
}

void TBRNButtonEditEx::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    const int h = height();
    // The button is a square as high as the edit, at its right end: in an edit of 100 x 20 it
    // starts at x = 80. The equal right margin keeps the text from running under it.
    m_button->setGeometry(width() - h, 0, h, h);
    setTextMargins(0, 0, h, 0);
}

void TBRNButtonEditEx::changeEvent(QEvent* event)
{
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        m_button->setEnabled(isEnabled());
}

// --- TBRNColorPickerEx -----------------------------------------------------------

TBRNColorPickerEx::TBRNColorPickerEx(QWidget* parent) : TBRNButtonEditEx(parent) {}

// The colour is shown as the background of the edit, while m_color holds the value; the text plays
// no part in it.
void TBRNColorPickerEx::SetColor(TColor color)
{
    m_color = color;
    QPalette pal = palette();
    pal.setColor(QPalette::Base, ToQColor(color));
    setPalette(pal);
}

void TBRNColorPickerEx::ButtonClick()
{
    QColorDialog dialog(ToQColor(m_color), this);
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (RunModal(dialog, QDialog::Rejected) == QDialog::Accepted) {
        const QColor c = dialog.selectedColor();
        SetColor(RGBToColor(c.red(), c.green(), c.blue()));
    }
    setFocus();
}

// --- TBRNFontPickerEx ---------------------------------------------------------------

TBRNFontPickerEx::TBRNFontPickerEx(QWidget* parent) : QPushButton(parent)
{
    QObject::connect(this, &QPushButton::clicked, this, [this] { Pick(); });
}

// The button previews the font by using it for its own caption. The value itself is kept in
// m_font, so a caller may replace the caption without changing the picked font.
void TBRNFontPickerEx::SetPickedFont(const TFont& font)
{
    m_font = font;
    setFont(ToQFont(font));
    setText(FontToText(font));
}

void TBRNFontPickerEx::Pick()
{
    QFontDialog dialog(ToQFont(m_font), this);
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    if (RunModal(dialog, QDialog::Rejected) == QDialog::Accepted) {
        const QFont f = dialog.selectedFont();
        // Starting from the current font keeps the fields the dialog does not supply. A QFont
        // sized in pixels reports a point size of -1, in which case the old size stays.
        TFont t = m_font;
        t.Name = f.family();
        t.Size = f.pointSize() > 0 ? f.pointSize() : t.Size;
        t.Style = (f.bold() ? fsBold : 0) | (f.italic() ? fsItalic : 0) | (f.underline() ? fsUnderline : 0) |
                  (f.strikeOut() ? fsStrikeOut : 0);
        SetPickedFont(t);
    }
    setFocus();
}

// --- TBRNCheckListEdit -----------------------------------------------------------

TBRNCheckListEdit::TBRNCheckListEdit(QWidget* parent) : TBRNButtonEditEx(parent) { setReadOnly(true); }

// The popup list is created without a parent, so Qt does not delete it along with this edit.
TBRNCheckListEdit::~TBRNCheckListEdit() { delete m_list; }

void TBRNCheckListEdit::SetItems(const QStringList& items)
{
    m_items = items;
    // The sorted order is also the order of the resulting text: with the items "b" and "A" both
    // ticked, the edit reads "A,b".
    m_items.sort(Qt::CaseInsensitive);
}

QStringList TBRNCheckListEdit::Items() const { return m_items; }

void TBRNCheckListEdit::ButtonClick()
{
    if (!m_list) {
        m_list = new QListWidget;
        m_list->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
        QObject::connect(m_list, &QListWidget::itemChanged, this, [this] { ChecksToText(); });
    }
    // Setting the check states emits itemChanged, and ChecksToText would then rewrite the text
    // from a half-filled list. With the signals blocked, opening the list leaves the text as it
    // is; the first tick by the user rebuilds it, dropping entries that are not among the items.
    const QSignalBlocker block(m_list);
    m_list->clear();
    QStringList chosen;
    SplitText(text(), chosen, QStringLiteral(","));
    for (const QString& item : m_items) {
        auto* it = new QListWidgetItem(item, m_list);
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        it->setCheckState(chosen.contains(item, Qt::CaseInsensitive) ? Qt::Checked : Qt::Unchecked);
    }
    m_list->setFont(font());
    // An empty list has no row to measure and reports -1, so the height of the font stands in.
    const int rowHeight = m_list->sizeHintForRow(0) > 0 ? m_list->sizeHintForRow(0) : fontMetrics().height() + 2;
    // At most ten rows are shown and the rest scroll: 12 items of 18 pixels give 10 * 18 + 4 =
    // 184.
    const int h = int(std::min<qsizetype>(m_items.size(), 10)) * rowHeight + 4;
    QPoint corner = mapToGlobal(QPoint(0, height()));
    const QRect screenRect = screen() ? screen()->geometry() : QRect(0, 0, 1 << 20, 1 << 20);
    // Keeps 20 pixels free at the bottom of the screen, else opens the list upwards. On a screen
    // from 0 to 1080 the limit is 1060: a list of 184 below an edit 20 high whose lower edge is at
    // 900 would end at 1084, so it starts at 696 and ends at 880, the top of the edit.
    if (corner.y() + h > screenRect.bottom() + 1 - 20)
        corner.setY(corner.y() - h - height());
    m_list->setGeometry(corner.x(), corner.y(), width(), h);
    m_list->show();
}

void TBRNCheckListEdit::ChecksToText()
{
    if (!m_list)
        return;
    QStringList checked;
    for (int i = 0; i < m_list->count(); ++i)
        if (m_list->item(i)->checkState() == Qt::Checked)
            checked << m_list->item(i)->text();
    setText(checked.join(QLatin1Char(',')));
}

// --- TGridEditLink ------------------------------------------------------------------

TGridEditLink::TGridEditLink() = default;

TGridEditLink::~TGridEditLink()
{
    if (Control) {
        // The filter goes first, so the focus change and the hiding below no longer call into a
        // link that is being destroyed.
        Control->removeEventFilter(this);
        // Hand the focus to the grid first: a focused editor that hides would
        // pass it on with a Tab, which moves the grid a cell.
        if (Grid && (Control->hasFocus() || Control->isAncestorOf(QApplication::focusWidget())))
            Grid->setFocus();
        Control->hide();
        // Closing can begin inside one of the control's own events, for example a Return key, so
        // the control must outlive the current call.
        Control->deleteLater();
    }
}

// Expects Grid and Kind to be set. The editor becomes a child of the viewport, so its geometry is
// in the same coordinates as the cells. Values are filled in before the signals are connected, so
// opening an editor does not fire OnEditorChange. A kind without an editor, such as
// gckReadOnlyText, gives nullptr.
QWidget* TGridEditLink::CreateEditorControl(const QString& value, const QString& items)
{
    QStringList choices;
    if (!items.isEmpty())
        SplitIntoStrings(choices, items, QStringLiteral(","));
    QWidget* parent = Grid->viewport();
    switch (Kind) {
    case gckText: {
        auto* e = new TGridEdit(parent);
        keepWholeTexts(e);
        e->setText(value);
        QObject::connect(e, &QLineEdit::textChanged, this, [this] {
            if (Grid->OnEditorChange)
                Grid->OnEditorChange(this);
        });
        return e;
    }
    case gckCombo:
    case gckList: {
        auto* c = new TGridCombobox(parent);
        c->addItems(choices);
        if (Kind == gckCombo) {
            c->setEditable(true);
            keepWholeTexts(c->lineEdit());
            c->setEditText(value);
        } else {
            // A value missing from the choices gives index -1 and an empty current text. That
            // empty text also becomes the starting text, so leaving the editor untouched keeps the
            // stored value.
            c->setCurrentIndex(int(choices.indexOf(value)));
        }
        QObject::connect(c, &QComboBox::currentTextChanged, this, [this] {
            if (Grid->OnEditorChange)
                Grid->OnEditorChange(this);
        });
        QObject::connect(c, &QComboBox::activated, this, [this] {
            // A chosen item is written back at once.
            QPointer<TBRNBaseGrid> grid(Grid);
            // Queued until the combo box has finished its signal; by then the grid or the link may
            // be gone, hence the two guarded pointers. The exception is caught here because it
            // must not escape into Qt's event loop.
            QTimer::singleShot(0, Grid, [grid, link = QPointer<TGridEditLink>(this)] {
                if (grid && link)
                    try {
                        link->Apply();
                    } catch (const std::exception&) {
                        grid->EndEditNode();  // reports and keeps the editor
                    }
            });
        });
        // A filter on the combo box does not see events sent to its inner line edit, so that needs
        // one of its own.
        if (c->lineEdit())
            c->lineEdit()->installEventFilter(this);
        return c;
    }
    case gckInteger: {
        auto* e = new TGridIntegerEdit(parent);
        e->setText(value);
        return e;
    }
    case gckCheckBox: {
        auto* b = new TGridCheckBox(parent);
        b->setChecked(IsYes(value));
        b->resize(20, b->height());
        return b;
    }
    case gckButtonEdit: {
        auto* e = new TGridButtonEdit(parent);
        e->setText(value);
        return e;
    }
    case gckLabels: {
        auto* e = new TGridCheckListEdit(parent);
        e->SetItems(choices);
        QPalette pal = e->palette();
        pal.setColor(QPalette::Base, pal.color(QPalette::Button));
        e->setPalette(pal);
        e->setText(value);
        return e;
    }
    case gckColor: {
        auto* e = new TGridColorPicker(parent);
        e->setText(QString());
        e->SetColor(TextToColorDef(value));
        e->setReadOnly(true);
        return e;
    }
    case gckFont: {
        auto* f = new TGridFontPicker(parent);
        TFont font;
        // A text that cannot be read as a font must not keep the editor from opening.
        try {
            TextToFont(value, font);
        } catch (const std::exception&) {
        }
        f->SetPickedFont(font);
        // Shows the cell's own text in place of the normalised one that SetPickedFont has just
        // set.
        f->setText(value);
        return f;
    }
    default:
        return nullptr;
    }
}

bool TGridEditLink::PrepareEdit(TBRNBaseGrid* grid, int node, int column)
{
    Grid = grid;
    Node = node;
    Column = column;
    if (Control) {
        Control->deleteLater();
        Control = nullptr;
    }
    Kind = grid->GetCellKind(node, column);
    const QString value = grid->GetCellValue(node, column);
    const QString items = grid->GetCellItems(node, column);
    Control = CreateEditorControl(value, items);
    if (!Control)
        return false;
    Control->hide();
    Control->installEventFilter(this);
    // Taken from the control and not from the cell, since the control may express the same value
    // differently, as with colours and fonts. Apply can then tell a change by the user from a mere
    // conversion.
    m_initialText = ControlText();
    return true;
}

bool TGridEditLink::BeginEdit()
{
    if (!Control)
        return false;
    Control->show();
    if (Control->focusPolicy() != Qt::NoFocus)
        Control->setFocus();
    // The text starts selected: typing replaces it.
    if (auto* e = qobject_cast<QLineEdit*>(Control))
        e->selectAll();
    else if (auto* c = qobject_cast<QComboBox*>(Control); c && c->lineEdit())
        c->lineEdit()->selectAll();
    return true;
}

QRect TGridEditLink::GetBounds() const { return Control ? Control->geometry() : QRect(); }

void TGridEditLink::SetBounds(QRect rect)
{
    if (!Control)
        return;
    if (Kind == gckCheckBox)
        rect = QRect(rect.left(), rect.top(), 0, 0);  // holds the focus; the grid paints the box
    Control->setGeometry(rect);
}

// The order of the tests matters: the colour picker is itself a QLineEdit, with an empty text, so
// it has to be recognised before the general line edit case.
QString TGridEditLink::ControlText() const
{
    if (auto* c = qobject_cast<QComboBox*>(Control))
        return c->currentText();
    if (auto* f = dynamic_cast<TBRNFontPickerEx*>(Control))
        return FontToText(f->PickedFont());
    if (auto* p = dynamic_cast<TBRNColorPickerEx*>(Control))
        return ColorToString(p->Color());
    if (auto* b = qobject_cast<QCheckBox*>(Control))
        return BoolToYesNo(b->isChecked());
    if (auto* e = qobject_cast<QLineEdit*>(Control))
        return e->text();  // whole, however long
    return QString();
}

// Writes a changed text to the cell and leaves the editor open. CellValueChanging may raise to
// refuse the value; the focus then returns to the editor and the exception goes on to the caller.
// The starting text is unchanged in that case, so the next call tries again.
void TGridEditLink::Apply()
{
    if (!Control || !Grid)
        return;
    try {
        const QString text = ControlText();
        if (!Grid->HasRowObject(Node))
            return;
        // An editor left as it opened writes nothing (a colour or font cell
        // would otherwise store its normalised text).
        if (text == m_initialText)
            return;
        const QString old = Grid->GetCellValue(Node, Column);
        if (text == old)
            return;
        Grid->CellValueChanging(Node, Column, text);
        Grid->SetCellValue(Node, Column, text);
        // Moved forward before the notification, so that a handler that leads back into Apply, or
        // raises, does not cause a second write. After "5" became "7", another call finds "7"
        // equal to the starting text and returns.
        m_initialText = text;
        Grid->CellValueChanged(Node, Column, old, text);
    } catch (...) {
        if (Control && Control->focusPolicy() != Qt::NoFocus)
            Control->setFocus();
        throw;
    }
}

// Tells whether a key leaves the cell, and rewrites Return and Enter to Down where they move to
// the next row.
bool TGridEditLink::KeyMovesGrid(int& key, Qt::KeyboardModifiers modifiers) const
{
    // Arrows and Enter on the numeric keypad carry this modifier and should count as plain keys.
    modifiers &= ~Qt::KeypadModifier;
    bool go = modifiers == Qt::NoModifier;
    const bool arrow = key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
    const bool isReturn = key == Qt::Key_Return || key == Qt::Key_Enter;
    auto editRules = [&](const QLineEdit* e) {
        if (key == Qt::Key_Left)
            go = go && e->cursorPosition() == 0;
        else if (key == Qt::Key_Right) {
            // A freshly opened text is wholly selected, and Right then moves on at once. Left does
            // not: selecting "abc" puts the cursor at 3, not 0, so the key goes to the text first.
            // Without a full selection, Right leaves "abc" from position 3 but not from 1.
            if (e->selectedText() == e->text())
                go = true;
            else
                go = go && e->cursorPosition() == e->text().size();
        }
    };
    switch (Kind) {
    case gckCheckBox:
        if (arrow)
            go = true;
        break;
    case gckText:
    case gckInteger:
    case gckButtonEdit:
    case gckLabels:
    case gckColor:
        // The cast is unchecked and relies on CreateEditorControl making a QLineEdit for each of
        // these kinds.
        editRules(static_cast<const QLineEdit*>(Control));
        if (isReturn) {
            key = Qt::Key_Down;
            go = true;
        }
        break;
    case gckCombo:
    case gckList: {
        const auto* c = static_cast<const QComboBox*>(Control);
        // While its list is open, the combo box needs the arrows and Return for choosing an item.
        go = go && !(c->view() && c->view()->isVisible());
        if (go && c->isEditable() && (key == Qt::Key_Left || key == Qt::Key_Right))
            editRules(c->lineEdit());
        if (go && isReturn)
            key = Qt::Key_Down;
        break;
    }
    default:
        break;  // the font picker: plain keys move
    }
    return go;
}

bool TGridEditLink::eventFilter(QObject* watched, QEvent* event)
{
    if (!Control || !Grid)
        return false;
    if (event->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        int key = ke->key();
        QPointer<TBRNBaseGrid> grid(Grid);
        switch (key) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab: {
            const Qt::KeyboardModifiers mods = ke->modifiers();
            // The key and modifiers are copied because the original event no longer exists when
            // the timer fires; the grid gets a new one.
            QTimer::singleShot(0, Grid, [grid, key, mods] {
                if (!grid)
                    return;
                QKeyEvent tab(QEvent::KeyPress, key, mods);
                QApplication::sendEvent(grid, &tab);
            });
            return true;
        }
        case Qt::Key_Escape:
            QTimer::singleShot(0, Grid, [grid] {
                if (grid)
                    grid->CancelEditNode();
            });
            return true;
        case Qt::Key_Space:
            if (Kind == gckCheckBox) {
                const int row = Node, column = Column;
                // The toggle goes through the grid, and the key is consumed so that the check box
                // does not also switch itself. Row and column are copied because the link may be
                // gone by then.
                QTimer::singleShot(0, Grid, [grid, row, column] {
                    if (grid)
                        grid->ToggleCheckBox(row, column);
                });
                return true;
            }
            return false;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down: {
            if (!KeyMovesGrid(key, ke->modifiers()))
                return false;
            // Write back now; the grid moves after this handler.
            if (!Grid->EndEditNode())
                return true;
            // A successful EndEditNode has closed the editor and can have destroyed this link, so
            // from here on just the local grid and key are used, no members. The modifiers are
            // dropped, since KeyMovesGrid has already judged them.
            QTimer::singleShot(0, grid, [grid, key] {
                if (!grid)
                    return;
                QKeyEvent move(QEvent::KeyPress, key, Qt::NoModifier);
                QApplication::sendEvent(grid, &move);
            });
            return true;
        }
        default:
            return false;
        }
    }
    if (event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // A popup, a menu or a switch to another window is a passing loss of focus, and the editor
        // stays open. The check list's popup has no parent widget, so OwnsFocus would not
        // recognise it.
        if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason || reason == Qt::MenuBarFocusReason)
            return false;
        if (OwnsFocus())
            return false;
        QPointer<TBRNBaseGrid> grid(Grid);
        QPointer<TGridEditLink> link(this);
        // When the timer fires, the grid may already have an editor for another cell; comparing
        // the links keeps this late call from closing that one.
        QTimer::singleShot(0, Grid, [grid, link] {
            // The focus may have come back meanwhile (a list closed).
            if (grid && link && grid->EditLink() == link && !link->OwnsFocus())
                grid->EndEditNode();
        });
    }
    return false;
}

bool TGridEditLink::OwnsFocus() const
{
    // The editor, its parts, or a window of its own (a combo box's list,
    // which is a window of its own whose parent is the combo box).
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (w == Control)
            return true;
    return false;
}

// Returns true when the list is open afterwards, including when it already was; other editors, a
// hidden combo box and one without items give false.
bool TGridEditLink::DropDown()
{
    auto* c = qobject_cast<QComboBox*>(Control);
    if (!c || !c->isVisible() || c->count() == 0)
        return false;
    if (!(c->view() && c->view()->isVisible()))
        c->showPopup();
    return true;
}
