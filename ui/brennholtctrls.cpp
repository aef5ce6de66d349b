/*
 * Equips edits, combo boxes, spin boxes and buttons with a caption, and some with a button at the
 * right. These companions are siblings of the control, not children, so they do not follow it by
 * themselves: HandleEvent and FollowVisible pass on moves, parent changes, enabling and
 * visibility, and the Extras methods do the same for the button. The pickers build on this and run
 * their dialogs through the shared PickerDialogs table, writing a result back only when one was
 * chosen.
 */
#include "ui/brennholtctrls.h"

#include "foundation/StringUtils.h"
#include "ui/brennholtutils.h"
#include "ui/zFilteredListBox.h"

#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QGuiApplication>
#include <QStyle>
#include <QPainter>
#include <QStyleOptionFocusRect>

#include <limits>

// --- Bound label and button --------------------------------------------------

TBRNBoundLabel::TBRNBoundLabel(TBRNLabeledControl* owner, QWidget* control)
    : QLabel(control->parentWidget()), m_owner(owner)
{
    setObjectName(QStringLiteral("BoundLabel"));
    setAttribute(Qt::WA_TranslucentBackground);
    setBuddy(control);
    // The first caption is whatever object name the control has at this moment; later renaming
    // does not change it.
    setText(control->objectName());
    adjustSize();
}

void TBRNBoundLabel::SetCaption(const QString& caption)
{
    setText(caption);
    // The size must be settled before placing, because positions above and to the left are
    // computed from it.
    adjustSize();
    if (m_owner)
        m_owner->PlaceBoundLabel();
}

void TBRNBoundLabel::resizeEvent(QResizeEvent* e)
{
    QLabel::resizeEvent(e);
    // Covers size changes that do not come through SetCaption.
    if (m_owner)
        m_owner->PlaceBoundLabel();
}

TBRNBoundButton::TBRNBoundButton(QWidget* parent) : QToolButton(parent)
{
    setObjectName(QStringLiteral("BoundButton"));
    setAutoRaise(true);
    setText(QStringLiteral("..."));
    // Keeps the button out of the tab order.
    setFocusPolicy(Qt::NoFocus);
}

// Works in the coordinates of the common parent. For a control at (100, 50) sized 200 by 20, a
// label 40 by 14 and spacing 3, the results are (100, 33) above, (100, 73) below, (57, 53) left
// and (303, 53) right.
QPoint BoundLabelPosition(const QRect& c, const QSize& l, int spacing, TLabelPosition position, int captionWidth)
{
    // "/" truncates toward zero, as the caption rules round halves.
    const int middle = c.top() + (c.height() - l.height()) / 2;
    // A caption width puts the label's left edge at a fixed distance from the control, so labels
    // of different lengths line up. The spacing is not used then, and other positions ignore the
    // width.
    if (captionWidth > 0 && position == lpLeft)
        return {c.left() - captionWidth, middle};
    switch (position) {
    case lpAbove:
        return {c.left(), c.top() - l.height() - spacing};
    case lpBelow:
        return {c.left(), c.top() + c.height() + spacing};
    case lpLeft:
        return {c.left() - l.width() - spacing, middle};
    case lpRight:
        return {c.left() + c.width() + spacing, middle};
    }
    // Reached only with a value outside the four positions.
    return c.topLeft();
}

QRect BoundButtonRect(const QRect& edit)
{
    // Adds left and width because QRect::right() is one less. An edit at (100, 50) sized 200 by 20
    // gives a button at (302, 50) sized 20 by 20.
    return {edit.left() + edit.width() + 2, edit.top(), 20, edit.height()};
}

// The button shares the edit's parent and therefore its coordinates. It stays hidden until
// FollowEditButtonVisible or a parent change shows it.
TBRNBoundButton* MakeEditButton(QWidget* edit)
{
    auto* button = new TBRNBoundButton(edit->parentWidget());
    button->setVisible(false);
    button->setGeometry(BoundButtonRect(edit->geometry()));
    return button;
}

// Accepts a null button, and does nothing for event types other than those listed.
void FollowEditButton(QWidget* edit, TBRNBoundButton* button, QEvent::Type type)
{
    if (!button)
        return;
    switch (type) {
    case QEvent::Move:
    case QEvent::Resize:
        button->setGeometry(BoundButtonRect(edit->geometry()));
        break;
    case QEvent::ParentChange:
        // setParent hides a widget, so the visibility must be set again afterwards, and the
        // geometry now refers to the new parent.
        button->setParent(edit->parentWidget());
        button->setVisible(edit->parentWidget() && !edit->isHidden());
        button->setGeometry(BoundButtonRect(edit->geometry()));
        break;
    case QEvent::EnabledChange:
        button->setEnabled(edit->isEnabled());
        break;
    default:
        break;
    }
}

void FollowEditButtonVisible(QWidget* edit, TBRNBoundButton* button, bool visible)
{
    // Without a parent the button would appear as a window of its own.
    if (button)
        button->setVisible(visible && edit->parentWidget());
}

// --- Shared behaviour -----------------------------------------------------------

TBRNLabeledControl::TBRNLabeledControl(QWidget* self) : m_self(self)
{
    // The control must already be constructed as a QWidget, since the label's constructor reads
    // its parent and object name.
    m_label = new TBRNBoundLabel(this, self);
    m_label->setVisible(false);
}

TBRNLabeledControl::~TBRNLabeledControl()
{
    // The label belongs to the control's parent and would otherwise outlive the control and keep a
    // pointer to it.
    delete m_label.data();
}

void TBRNLabeledControl::SetCaption(const QString& caption)
{
    if (m_label)
        m_label->SetCaption(caption);
}

void TBRNLabeledControl::SetLabelPosition(TLabelPosition position)
{
    m_position = position;
    PlaceBoundLabel();
}

void TBRNLabeledControl::SetLabelSpacing(int spacing)
{
    m_spacing = spacing;
    PlaceBoundLabel();
}

void TBRNLabeledControl::SetCaptionWidth(int width)
{
    // Takes effect only above 0 and with the label at the left.
    m_captionWidth = width;
    PlaceBoundLabel();
}

// Only records the state; the derived classes apply it to their widget and call this first.
void TBRNLabeledControl::SetReadOnlyEx(bool readOnly)
{
    m_readOnly = readOnly;
}

void TBRNLabeledControl::SetFieldColour(QWidget* w, bool readOnly)
{
    QPalette p = w->palette();
    // The normal colour comes from the application palette, because the widget's own Base may
    // still hold the read-only colour from an earlier call.
    p.setColor(QPalette::Base, readOnly ? p.color(QPalette::Button) : QGuiApplication::palette().color(QPalette::Base));
    w->setPalette(p);
}

void TBRNLabeledControl::SetBounds(int left, int top, int width, int height)
{
    m_self->setGeometry(left, top, width, height);
    // Qt postpones move and resize events for a hidden widget, so the companions are placed
    // directly instead of waiting for HandleEvent.
    PlaceBoundLabel();
    PlaceExtras();
}

void TBRNLabeledControl::PlaceBoundLabel()
{
    if (!m_label)
        return;
    m_label->move(BoundLabelPosition(m_self->geometry(), m_label->size(), m_spacing, m_position, m_captionWidth));
}

void TBRNLabeledControl::HandleEvent(QEvent::Type type)
{
    switch (type) {
    case QEvent::Move:
    case QEvent::Resize:
        PlaceBoundLabel();
        PlaceExtras();
        break;
    case QEvent::ParentChange:
        if (m_label) {
            // The label changes parent before it is placed, as its position is meant in the new
            // parent's coordinates. setParent also hides it, hence the visibility on the next
            // line.
            m_label->setParent(m_self->parentWidget());
            m_label->setVisible(m_self->parentWidget() && !m_self->isHidden());
        }
        FollowParentExtras();
        PlaceBoundLabel();
        PlaceExtras();
        break;
    case QEvent::EnabledChange:
        FollowEnabledExtras();
        break;
    default:
        break;
    }
}

void TBRNLabeledControl::FollowVisible(bool visible)
{
    // A control without a parent keeps its caption hidden (it would be a window).
    if (m_label)
        m_label->setVisible(visible && m_self->parentWidget());
    FollowVisibleExtras(visible);
}

// --- The family -------------------------------------------------------------------

TBRNLabeledEdit::TBRNLabeledEdit(QWidget* parent) : TBRNLabeled<QLineEdit>(parent) {}

// Three parts belong together: the recorded flag, the read-only state of the Qt widget and the
// matching background.
void TBRNLabeledEdit::SetReadOnlyEx(bool readOnly)
{
    TBRNLabeledControl::SetReadOnlyEx(readOnly);
    setReadOnly(readOnly);
    SetFieldColour(this, readOnly);
}

TBRNLabeledMemo::TBRNLabeledMemo(QWidget* parent) : TBRNLabeled<QPlainTextEdit>(parent) {}

void TBRNLabeledMemo::SetReadOnlyEx(bool readOnly)
{
    TBRNLabeledControl::SetReadOnlyEx(readOnly);
    setReadOnly(readOnly);
    SetFieldColour(this, readOnly);
}

TBRNLabeledComboBox::TBRNLabeledComboBox(QWidget* parent) : TBRNLabeled<QComboBox>(parent) {}

void TBRNLabeledComboBox::SetReadOnlyEx(bool readOnly)
{
    TBRNLabeledControl::SetReadOnlyEx(readOnly);
    // QComboBox has no read-only state, so the control is disabled instead; switching back enables
    // it in any case.
    setEnabled(!readOnly);
    SetFieldColour(this, readOnly);
}

TBRNLabeledFilterComboBox::TBRNLabeledFilterComboBox(QWidget* parent) : TBRNLabeledComboBox(parent)
{
    setEditable(true);
    // Click adds new filters itself, with its own rules on duplicates and length, so Qt must not
    // insert them as well.
    setInsertPolicy(QComboBox::NoInsert);
    SetCaption(QStringLiteral("Filter:"));
    // activated comes from user choices only, so filling the list in code does not run the filter.
    QObject::connect(this, &QComboBox::activated, this, [this](int) { Click(); });
}

// Rebuilds the list from pieces separated by "|". The entry for no filter comes first and counts
// toward MaxItems, so at most MaxItems - 1 pieces fit and the rest are dropped.
void TBRNLabeledFilterComboBox::SetFilterHistory(const QString& text)
{
    clear();
    addItem(NoFilterText());
    QStringList pieces;
    SplitText(text, pieces, QStringLiteral("|"));
    for (const QString& piece : pieces) {
        if (count() >= MaxItems)
            break;
        addItem(piece);
    }
}

QString TBRNLabeledFilterComboBox::GetFilterHistory() const
{
    QStringList pieces;
    for (int i = 0; i < count(); ++i) {
        const QString item = itemText(i).trimmed();
        // The entry for no filter is left out because SetFilterHistory adds it again; blank
        // entries are skipped too.
        if (!item.isEmpty() && itemText(i) != NoFilterText())
            pieces.append(item);
    }
    return pieces.join(u'|');
}

// Turns the current text into the filter: records it in the list if it is new, then hands it to
// the connected list box.
void TBRNLabeledFilterComboBox::Click()
{
    QString filter = currentText().trimmed();
    // The entry for no filter stands for an empty filter, which is not recorded but still clears
    // the list box's filter.
    if (filter == NoFilterText())
        filter.clear();
    if (!filter.isEmpty()) {
        bool known = false;
        // Case is ignored, so "ABC" is not added beside "abc".
        for (int i = 0; i < count() && !known; ++i)
            known = itemText(i).compare(filter, Qt::CaseInsensitive) == 0;
        if (!known) {
            // Changing the entries and the index would otherwise emit signals in the middle of the
            // update.
            const QSignalBlocker block(this);
            insertItem(0, filter);
            // The new filter went in at the top, so the surplus is taken from the end.
            while (count() > MaxItems)
                removeItem(count() - 1);
            setCurrentIndex(0);
        }
    }
    // Filtering runs only when the text differs from the filter in force; this comparison does
    // respect case.
    if (FilteredListBox && FilteredListBox->FilterText != filter) {
        FilteredListBox->FilterText = filter;
        FilteredListBox->ApplyFilter();
    }
}

TBRNSpinEdit::TBRNSpinEdit(QWidget* parent) : QSpinBox(parent)
{
    // QSpinBox limits values to 0 to 99 by default, which would clamp other numbers.
    setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
}

void TBRNSpinEdit::SetReadOnlyEx(bool readOnly)
{
    setReadOnly(readOnly);
    QPalette p = palette();
    // The same colour rule as in SetFieldColour: the normal Base is taken from the application,
    // not from this widget.
    p.setColor(QPalette::Base, readOnly ? p.color(QPalette::Button) : QGuiApplication::palette().color(QPalette::Base));
    setPalette(p);
}

TBRNLabeledIntegerEdit::TBRNLabeledIntegerEdit(QWidget* parent) : TBRNLabeled<TBRNSpinEdit>(parent) {}

// Both bases are called: the first records the flag, the second changes the spin box.
void TBRNLabeledIntegerEdit::SetReadOnlyEx(bool readOnly)
{
    TBRNLabeledControl::SetReadOnlyEx(readOnly);
    TBRNSpinEdit::SetReadOnlyEx(readOnly);
}

TBRNLabeledButtonEdit::TBRNLabeledButtonEdit(QWidget* parent) : TBRNLabeledEdit(parent)
{
    m_button = MakeEditButton(this);
}

TBRNLabeledButtonEdit::~TBRNLabeledButtonEdit()
{
    // Like the label, the button is a child of the edit's parent and must be deleted here.
    delete m_button.data();
}

void TBRNLabeledButtonEdit::PlaceExtras()
{
    // No event is passed on here; Move merely selects the branch that sets the geometry.
    FollowEditButton(this, m_button, QEvent::Move);
}

void TBRNLabeledButtonEdit::FollowParentExtras()
{
    FollowEditButton(this, m_button, QEvent::ParentChange);
}

void TBRNLabeledButtonEdit::FollowVisibleExtras(bool visible)
{
    FollowEditButtonVisible(this, m_button, visible);
}

void TBRNLabeledButtonEdit::FollowEnabledExtras()
{
    FollowEditButton(this, m_button, QEvent::EnabledChange);
}

// --- Pickers ------------------------------------------------------------------------

TBRNPickerDialogs& PickerDialogs()
{
    // Created at the first call and returned by reference, so a caller can exchange single
    // dialogs. Each function returns false on cancel and then leaves its output argument
    // untouched.
    static TBRNPickerDialogs dialogs{
        [](const QString& startFile, const QString& startDir, const QString& filter, const QString& defaultExt,
           QString& chosen) {
            // An existing file takes precedence over the folder as the starting point.
            QFileDialog dlg(nullptr, QString(), startFile.isEmpty() ? startDir : startFile, filter);
            dlg.setFileMode(QFileDialog::ExistingFile);
            dlg.setDefaultSuffix(defaultExt);
            if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
                return false;
            chosen = dlg.selectedFiles().constFirst();
            return true;
        },
        [](QColor& colour) {
            const QColor c = QColorDialog::getColor(colour);
            // The colour dialog reports a cancel as an invalid colour.
            if (!c.isValid())
                return false;
            colour = c;
            return true;
        },
        [](QFont& font) {
            bool ok = false;
            const QFont f = QFontDialog::getFont(&ok, font);
            if (ok)
                font = f;
            return ok;
        }};
    return dialogs;
}

void RunFilePickerButton(QLineEdit* edit, const QString& filter, const QString& defaultExt)
{
    const QString text = edit->text();
    QString startFile;
    QString startDir;
    // An existing file is preselected. Otherwise its folder is used if it exists: for
    // "/data/new.txt" without that file the dialog starts in "/data". If neither exists, both
    // arguments stay empty.
    const QFileInfo info(text);
    if (!text.isEmpty() && info.isFile())
        startFile = info.absoluteFilePath();
    else if (!text.isEmpty() && info.absoluteDir().exists())
        startDir = info.absolutePath();
    QString chosen;
    // An empty function counts as a cancel, and the text stays as it was.
    if (PickerDialogs().OpenFile && PickerDialogs().OpenFile(startFile, startDir, filter, defaultExt, chosen))
        edit->setText(QFileInfo(chosen).absoluteFilePath());
    // The focus returns to the edit after a cancel too, provided the edit can take it.
    if (edit->isEnabled() && edit->isVisible())
        edit->setFocus();
}

void RunDirectoryPickerButton(QLineEdit* edit)
{
    // Serves as both the starting folder and the result.
    QString folder = edit->text();
    if (BrowseForFolder(QStringLiteral("Select Directory"), QString(), folder)) {
        // The text always ends in a separator after a choice: "/data" becomes "/data/", while a
        // folder already ending in either kind of slash is kept.
        if (!folder.endsWith(u'/') && !folder.endsWith(u'\\'))
            folder += u'/';
        edit->setText(folder);
    }
    if (edit->isEnabled() && edit->isVisible())
        edit->setFocus();
}

QIcon FileGlyph()
{
    // The "FILE" glyph: a sheet with a folded corner.
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QColor(64, 64, 64));
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygon({QPoint(3, 1), QPoint(9, 1), QPoint(13, 5), QPoint(13, 14), QPoint(3, 14)}));
    p.drawPolyline(QPolygon({QPoint(9, 1), QPoint(9, 5), QPoint(13, 5)}));
    return QIcon(pm);
}

TBRNLabeledFilePicker::TBRNLabeledFilePicker(QWidget* parent) : TBRNLabeledButtonEdit(parent)
{
    m_button->setText(QString());
    m_button->setIcon(FileGlyph());
    // The filter and extension are read at the click, so values set after construction count.
    QObject::connect(m_button, &QToolButton::clicked, this,
                     [this] { RunFilePickerButton(this, FileFilter, DefaultExt); });
}

TBRNLabeledDirectoryPicker::TBRNLabeledDirectoryPicker(QWidget* parent) : TBRNLabeledButtonEdit(parent)
{
    m_button->setText(QString());
    m_button->setIcon(FileGlyph());
    QObject::connect(m_button, &QToolButton::clicked, this, [this] { RunDirectoryPickerButton(this); });
}

TBRNLabeledBitButton::TBRNLabeledBitButton(QWidget* parent) : TBRNLabeled<QPushButton>(parent)
{
    setFlat(true);
    // Starts with the palette's button colour, so the face looks ordinary until SetColor is
    // called.
    m_colour = palette().color(QPalette::Button);
}

void TBRNLabeledBitButton::SetReadOnlyEx(bool readOnly)
{
    TBRNLabeledControl::SetReadOnlyEx(readOnly);
    setEnabled(!readOnly);
}

void TBRNLabeledBitButton::SetColor(const QColor& colour)
{
    m_colour = colour;
    update();
}

void TBRNLabeledBitButton::paintEvent(QPaintEvent*)
{
    // A flat button: the colour as its face, a thin frame, the caption centred.
    QPainter p(this);
    // drawRect with a thin pen reaches one pixel past the width and height, so the rectangle is
    // reduced by one to keep the right and bottom lines inside.
    const QRect r = rect().adjusted(0, 0, -1, -1);
    p.fillRect(r, m_colour);
    // The darker frame is the only sign that the button is pressed.
    p.setPen(isDown() ? palette().color(QPalette::Dark) : palette().color(QPalette::Mid));
    p.drawRect(r);
    p.setPen(isEnabled() ? palette().color(QPalette::ButtonText)
                         : palette().color(QPalette::Disabled, QPalette::ButtonText));
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter | Qt::TextShowMnemonic, text());
    if (hasFocus()) {
        QStyleOptionFocusRect o;
        o.initFrom(this);
        o.rect = rect().adjusted(3, 3, -3, -3);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &o, &p, this);
    }
}

TBRNLabeledColorPicker::TBRNLabeledColorPicker(QWidget* parent) : TBRNLabeledBitButton(parent)
{
    setText(QString());
    QObject::connect(this, &QPushButton::clicked, this, [this] { Pick(); });
}

// The dialog works on a copy, so a cancel keeps the colour. OnPicked is called in both cases.
void TBRNLabeledColorPicker::Pick()
{
    QColor c = m_colour;
    if (PickerDialogs().PickColour && PickerDialogs().PickColour(c))
        SetColor(c);
    if (OnPicked)
        OnPicked(this);
}

TBRNLabeledFontPicker::TBRNLabeledFontPicker(QWidget* parent) : TBRNLabeledBitButton(parent)
{
    m_colour = Qt::white;
    setText(QStringLiteral("Font"));
    QObject::connect(this, &QPushButton::clicked, this, [this] { Pick(); });
}

// The button's own font is both the stored choice and its preview, since paintEvent draws the
// caption with it. OnPicked follows a cancel as well.
void TBRNLabeledFontPicker::Pick()
{
    QFont f = font();
    if (PickerDialogs().PickFont && PickerDialogs().PickFont(f))
        setFont(f);
    if (OnPicked)
        OnPicked(this);
}
