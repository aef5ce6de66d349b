/*
 * Shows the properties of one object as labelled editors and writes the user's input back by
 * property name. AddProperty creates an editor and a label for each declaration, and one index
 * addresses both in the parallel lists. SetObject leads to UpdateLayout, which places the visible
 * editors and fills them through LoadValue. When an editor loses the focus or a combo entry is
 * picked, userWriteBack calls WriteBack, which reads EditorValue, stores it in the object and lays
 * out again if the value changed. Two flags steer this: m_adding holds off layouts during a
 * declaration, and m_loading keeps loaded values from counting as user input.
 */
#include "ui/zPropertiesEditor.h"

#include "foundation/BRNException.h"
#include "foundation/StringUtils.h"
#include "model/zNamedObject.h"
#include "ui/brennholtctrls.h"
#include "ui/brennholtutils.h"
#include "ui/zButtonEdit.h"
#include "ui/zGridEditors.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSpinBox>

#include <exception>

namespace {


// UpdateLayout makes the editors of these kinds 24 pixels narrower than their share, which leaves
// room for a button beside them.
bool pe_hasButton(int kind)
{
    return kind == TPropertiesEditor::ekFile || kind == TPropertiesEditor::ekDirectory
           || kind == TPropertiesEditor::ekButtonEdit;
}

// A spin edit whose text may hold what is not a number.
class TSpinText : public QSpinBox {
public:
    using QSpinBox::QSpinBox;
    using QSpinBox::lineEdit;
};

// The paint box is drawn, not a windowed control.
class TPaintBox : public QWidget {
public:
    using QWidget::QWidget;
};


} // namespace

TPropertiesEditor::TPropertiesEditor(QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);
    OnError = [this](const QString& message) { ShowUiError(this, message); };
}

// The editors and labels are children of the panel, so Qt deletes them with it. The edited object
// is not owned and is left alone.
TPropertiesEditor::~TPropertiesEditor() = default;

QWidget* TPropertiesEditor::makeEditor(const TEditItem& item)
{
    const QStringList choices = item.Items.isEmpty() ? QStringList() : item.Items.split(u',');
    switch (item.EditorKind) {
    case ekEdit:
        return new QLineEdit(this);
    case ekCheckListEdit: {
        auto* e = new TBRNCheckListEdit(this);
        e->SetItems(choices);
        return e;
    }
    case ekComboEdit:
    case ekComboList: {
        auto* c = new QComboBox(this);
        c->setEditable(item.EditorKind == ekComboEdit);
        c->addItems(choices);
        return c;
    }
    case ekComboTree: {
        auto* c = new QComboBox(this);
        for (const QString& entry : choices) {
            // The caption is the part after the last dot, without "*", and each dot indents it by
            // two spaces. "Root.Sub.*Leaf" is listed as "Leaf" behind four spaces, while the item
            // data holds the bare "Leaf" that LoadValue searches for and EditorValue returns.
            QString caption = entry.mid(entry.lastIndexOf(u'.') + 1);
            caption.remove(u'*');
            const int indent = 2 * int(entry.count(u'.'));
            c->addItem(QString(indent, u' ') + caption, caption);
        }
        return c;
    }
    case ekSpin: {
        auto* s = new TSpinText(this);
        s->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        return s;
    }
    case ekMemo: {
        auto* m = new QPlainTextEdit(this);
        m->resize(m->width(), 60);
        return m;
    }
    case ekFile:
        return new TBRNFilePicker(this);
    case ekDirectory:
        return new TBRNDirectoryPicker(this);
    case ekButtonEditEx:
        return new TBRNButtonEditEx(this);
    case ekButtonEdit: {
        auto* b = new TBRNButtonEdit(this);
        b->BoundButton()->setText(QStringLiteral("..."));
        b->BoundButton()->setObjectName(QStringLiteral("btn") + item.PropertyName);
        // The lambda outlives this call, so it keeps its own copy of the name and looks the item
        // up at each click. A pointer into m_items would not do, because later declarations can
        // move the vector's elements.
        const QString name = item.PropertyName;
        connect(b->BoundButton(), &QToolButton::clicked, this, [this, name] {
            if (!OnButtonClick)
                return;
            const TEditItem* found = FindItem(name);
            OnButtonClick(this, name, found ? found->Caption : QString(), m_object);
        });
        return b;
    }
    case ekCheckBox:
        return new QCheckBox(item.Caption, this);
    case ekDateTime:
    case ekDate:
    case ekTime: {
        QDateTimeEdit* d = item.EditorKind == ekDate ? new QDateEdit(this)
                           : item.EditorKind == ekTime ? static_cast<QDateTimeEdit*>(new QTimeEdit(this))
                                                       : new QDateTimeEdit(this);
        d->setDisplayFormat(item.EditorKind == ekDate   ? QStringLiteral("yyyy-MM-dd")
                            : item.EditorKind == ekTime ? QStringLiteral("HH:mm:ss")
                                                        : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        return d;
    }
    case ekPaintBox: {
        auto* p = new TPaintBox(this);
        p->resize(p->width(), 24);
        return p;
    }
    case ekCheckList: {
        auto* l = new QListWidget(this);
        for (const QString& c : choices) {
            auto* it = new QListWidgetItem(c, l);
            it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
            it->setCheckState(Qt::Unchecked);
        }
        l->resize(l->width(), 80);
        return l;
    }
    default:
        throw EBRNException(QStringLiteral("Unknown editor kind %1.").arg(item.EditorKind));
    }
}

void TPropertiesEditor::AddProperty(int column, int row, int extra, const QString& caption,
                                    const QString& propertyName, int editorKind, const QString& items)
{
    // The guard clears the flag on each way out, including the exception makeEditor raises for an
    // unknown kind; a flag left set would make UpdateLayout return at once from then on.
    m_adding = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{m_adding};
    TEditItem item{caption, propertyName, items, row, column, editorKind, extra};
    // The editor is made before any list grows, so a refused kind leaves the lists at equal
    // length.
    QWidget* editor = makeEditor(item);
    const int index = int(m_items.size());
    editor->hide();
    editor->installEventFilter(this);
    // eventFilter reads this property to find which item an editor belongs to. It equals the
    // position in m_items, m_editors, m_labels and m_dateEdited, so the four must be extended
    // together and keep the same order.
    editor->setProperty("PropertyIndex", index);
    auto* label = new QLabel(this);
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->hide();
    m_items.push_back(item);
    m_editors.append(editor);
    m_labels.append(label);
    m_dateEdited.append(false);
    // Qt sends activated only for a choice made by the user, not for setCurrentIndex, so loading a
    // value does not write it back.
    if (auto* c = qobject_cast<QComboBox*>(editor))
        connect(c, &QComboBox::activated, this, [this, index](int) { userWriteBack(index); });
    // Marks a date as edited only for changes outside of loading. EditorValue depends on this mark
    // to tell a date the user entered from one that was merely displayed.
    if (auto* d = qobject_cast<QDateTimeEdit*>(editor))
        connect(d, &QDateTimeEdit::dateTimeChanged, this, [this, index] {
            if (!m_loading)
                m_dateEdited[index] = true;
        });
}

void TPropertiesEditor::SetObject(TBRNNamedObject* object)
{
    // Setting the same object again reloads nothing. The pointer is kept without ownership, so
    // call SetObject with another object or nullptr before the current one is destroyed.
    if (object == m_object)
        return;
    m_object = object;
    UpdateLayout(true);
}

int TPropertiesEditor::GetColumnCount() const
{
    // Starts at 1 so that the column width in UpdateLayout can be divided by the result even with
    // nothing declared.
    int n = 1;
    for (const TEditItem& i : m_items)
        n = std::max(n, i.Column);
    return n;
}

QWidget* TPropertiesEditor::FindEditor(const QString& propertyName) const
{
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].PropertyName.compare(propertyName, Qt::CaseInsensitive) == 0)
            return m_editors[qsizetype(i)];
    return nullptr;
}

const TEditItem* TPropertiesEditor::FindItem(const QString& propertyName) const
{
    // Compares with exact case, unlike FindEditor and LabelOf, which ignore it. The returned
    // pointer leads into m_items and may dangle after the next AddProperty.
    for (const TEditItem& i : m_items)
        if (i.PropertyName == propertyName)
            return &i;
    return nullptr;
}

QLabel* TPropertiesEditor::LabelOf(const QString& propertyName) const
{
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].PropertyName.compare(propertyName, Qt::CaseInsensitive) == 0)
            return m_labels[qsizetype(i)];
    return nullptr;
}

bool TPropertiesEditor::IsPropertyVisible(const TEditItem& item) const
{
    // Access 2 hides a property, while access 1 leaves it visible and is handled in
    // setAccessEnabled. Without an object everything counts as visible.
    return !m_object || m_object->GetPropertyAccess(item.PropertyName) != 2;
}

namespace {
// Row values of a column in the order of their first declaration.
QList<int> pe_rowsOf(const std::vector<TEditItem>& items, int column)
{
    // The order of declaration, not the row number, decides the order on screen: rows declared as
    // 2, 1, 2 give 2, 1.
    QList<int> rows;
    for (const TEditItem& i : items)
        if (i.Column == column && !rows.contains(i.Row))
            rows.append(i.Row);
    return rows;
}
} // namespace

int TPropertiesEditor::GetRequiredHeight()
{
    if (!m_object)
        return EmptyHeight;
    int most = 0;
    for (int c = 1; c <= GetColumnCount(); ++c) {
        int sum = 0;
        // Each row adds the height of its first visible editor plus the gap of 2, and a row
        // without a visible editor adds nothing. The tallest column wins, but never below
        // EmptyHeight: editors of 21 and 60 pixels make 23 + 62 = 85, so the default 100 is
        // returned.
        for (int r : pe_rowsOf(m_items, c))
            for (size_t i = 0; i < m_items.size(); ++i)
                if (m_items[i].Column == c && m_items[i].Row == r && IsPropertyVisible(m_items[i])) {
                    sum += m_editors[qsizetype(i)]->height() + 2;
                    break;
                }
        most = std::max(most, sum);
    }
    return std::max(EmptyHeight, most);
}

void TPropertiesEditor::UpdateLayout(bool reload)
{
    // makeEditor runs while an item is not yet in the lists, so a layout asked for during a
    // declaration is skipped.
    if (m_adding)
        return;
    QList<bool> placed(m_editors.size(), false);
    QList<bool> labelPlaced(m_labels.size(), false);
    if (m_object) {
        const int n = GetColumnCount();
        // Columns share the width left after gaps of 32 pixels: 632 pixels and two columns give
        // 300 each, the second starting at 332.
        const int columnWidth = (width() - 32 * (n - 1)) / n;
        const QFontMetrics fm(font());
        int labelWidth = 0;
        for (int c = 1; c <= n; ++c)
            for (int r : pe_rowsOf(m_items, c)) {
                QStringList captions;
                // Hidden items count here too, and the widest row of any column sets the label
                // width for all. The editors therefore stay aligned and do not shift sideways when
                // a property is shown or hidden.
                for (const TEditItem& i : m_items)
                    if (i.Column == c && i.Row == r)
                        captions.append(i.Caption);
                labelWidth = std::max(labelWidth, fm.horizontalAdvance(captions.join(QStringLiteral(", "))));
            }
        const int editorWidth = columnWidth - labelWidth - 15;
        for (int c = 1; c <= n; ++c) {
            const int columnLeft = (c - 1) * (columnWidth + 32);
            int y = 0;
            for (int r : pe_rowsOf(m_items, c)) {
                QList<int> row;
                for (size_t i = 0; i < m_items.size(); ++i)
                    if (m_items[i].Column == c && m_items[i].Row == r && IsPropertyVisible(m_items[i]))
                        row.append(int(i));
                if (row.isEmpty())
                    continue;
                QLabel* label = m_labels[row[0]];
                QString text = m_items[size_t(row[0])].Caption;
                // Only the second visible caption is added, in lower case, so "Width" and "Height"
                // in one row read "Width, height:".
                if (row.size() > 1 && !m_items[size_t(row[1])].Caption.isEmpty())
                    text += QStringLiteral(", ") + m_items[size_t(row[1])].Caption.toLower();
                if (!text.isEmpty())
                    text += u':';
                label->setText(text);
                label->adjustSize();
                label->move(columnLeft, y + (24 - label->height()) / 2);
                bool hideLabel = false;
                const int k = int(row.size());
                // Side by side: each editor its share, none overlapping the next.
                const int share = editorWidth / k;
                int lastHeight = 24;
                for (int i = 0; i < k; ++i) {
                    const int index = row[i];
                    const int kind = m_items[size_t(index)].EditorKind;
                    QWidget* e = m_editors[index];
                    int w = share - (pe_hasButton(kind) ? 24 : 0);
                    // The editors are aligned to the right edge of the column. With a column of
                    // 300 and labels of 85, editorWidth is 200, so two editors get 100 each and
                    // start 100 and 200 pixels into the column.
                    int left = columnLeft + columnWidth - editorWidth + i * share;
                    if (kind == ekCheckBox) {
                        // From the column's left edge, so its caption has the room of the label.
                        left = columnLeft;
                        w = k == 1 ? columnWidth : share;
                        hideLabel = true;
                    }
                    // The editor keeps the height it already has, such as the 60 pixels makeEditor
                    // gives a memo; 21 is used only if it has none. The width is held at 0 or more
                    // for a panel too narrow for its labels.
                    e->setGeometry(left, y, std::max(0, w), e->height() > 0 ? e->height() : 21);
                    e->show();
                    placed[index] = true;
                    if (reload && m_object) {
                        // Filling the editor can set off its change signals, and the flag makes
                        // the date handler and userWriteBack ignore them.
                        m_loading = true;
                        LoadValue(index, m_object->GetPropertyValue(m_items[size_t(index)].PropertyName));
                        m_loading = false;
                    }
                    setAccessEnabled(index);
                    lastHeight = dynamic_cast<TPaintBox*>(e) ? 24 : e->height();
                }
                label->setVisible(!hideLabel);
                labelPlaced[row[0]] = !hideLabel;
                y += lastHeight + 2;
            }
        }
    }
    // What was not placed above is hidden: properties with access 2, labels of rows with a check
    // box, labels of the second and later editors in a row, and everything when there is no
    // object.
    for (qsizetype i = 0; i < m_editors.size(); ++i) {
        if (!placed[i])
            m_editors[i]->hide();
        if (!labelPlaced[i])
            m_labels[i]->hide();
    }
    update();
    if (m_object && OnLayoutChanged)
        OnLayoutChanged(this);
}

void TPropertiesEditor::setAccessEnabled(int index)
{
    const int kind = m_items[size_t(index)].EditorKind;
    switch (kind) {
    case ekEdit: case ekFile: case ekButtonEdit: case ekDirectory: case ekButtonEditEx:
    case ekSpin: case ekMemo: case ekComboEdit: case ekComboList: case ekCheckList:
        // Set again at each layout, so a write that changes another property's access shows up in
        // its editor straight away.
        m_editors[index]->setEnabled(!m_object || m_object->GetPropertyAccess(m_items[size_t(index)].PropertyName) != 1);
        break;
    default:
        break;
    }
}

void TPropertiesEditor::LoadValue(int index, const QString& value)
{
    QWidget* e = m_editors[index];
    const int kind = m_items[size_t(index)].EditorKind;
    switch (kind) {
    case ekComboEdit:
        static_cast<QComboBox*>(e)->setCurrentText(value);
        break;
    case ekComboList: {
        auto* c = static_cast<QComboBox*>(e);
        // The search ignores case and takes the first match. An unknown value leaves the combo
        // with no selection, which EditorValue reports as an empty string.
        int found = -1;
        for (int i = 0; i < c->count() && found < 0; ++i)
            if (c->itemText(i).compare(value, Qt::CaseInsensitive) == 0)
                found = i;
        c->setCurrentIndex(found);
        break;
    }
    case ekComboTree: {
        auto* c = static_cast<QComboBox*>(e);
        c->setCurrentIndex(c->findData(value, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive));
        break;
    }
    case ekSpin: {
        auto* s = static_cast<TSpinText*>(e);
        bool ok = false;
        const int v = value.trimmed().toInt(&ok);
        if (ok)
            s->setValue(v);
        else
            s->lineEdit()->setText(value); // the raw text when it is not a number
        break;
    }
    case ekMemo:
        static_cast<QPlainTextEdit*>(e)->setPlainText(QString(value).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        break;
    case ekCheckBox:
        static_cast<QCheckBox*>(e)->setChecked(IsOneOrYes(value));
        break;
    case ekDateTime:
    case ekDate:
    case ekTime: {
        auto* d = static_cast<QDateTimeEdit*>(e);
        // An empty or unreadable value shows the current time, because the control cannot be
        // blank. That time is only displayed: with the edited mark cleared below, EditorValue goes
        // on returning the object's own value.
        QDateTime dt = QDateTime::currentDateTime();
        if (!value.trimmed().isEmpty()) {
            try {
                dt = ISOTextToDateTime(value);
            } catch (const std::exception&) {
                dt = QDateTime::currentDateTime();
            }
        }
        d->setDateTime(dt);
        m_dateEdited[index] = false;
        break;
    }
    case ekPaintBox:
        break;
    case ekCheckList: {
        auto* l = static_cast<QListWidget*>(e);
        // The names are compared without case but not trimmed, so a blank after a comma prevents a
        // match. EditorValue joins the ticked items in list order with the list's spelling: "b,A"
        // over the items a and b comes back as "a,b".
        const QStringList ticked = value.split(u',', Qt::SkipEmptyParts);
        for (int i = 0; i < l->count(); ++i)
            l->item(i)->setCheckState(ticked.contains(l->item(i)->text(), Qt::CaseInsensitive) ? Qt::Checked
                                                                                                 : Qt::Unchecked);
        break;
    }
    default:
        // The remaining kinds are treated as line edits, here and in EditorValue. A new kind whose
        // editor is not a QLineEdit needs its own case in both, or the cast is invalid.
        static_cast<QLineEdit*>(e)->setText(value);
        break;
    }
}

QString TPropertiesEditor::EditorValue(int index) const
{
    const QWidget* e = m_editors[index];
    const int kind = m_items[size_t(index)].EditorKind;
    switch (kind) {
    case ekComboEdit:
        return static_cast<const QComboBox*>(e)->currentText();
    case ekComboList:
        return static_cast<const QComboBox*>(e)->currentIndex() < 0 ? QString()
                                                                    : static_cast<const QComboBox*>(e)->currentText();
    case ekComboTree:
        return static_cast<const QComboBox*>(e)->currentData().toString();
    case ekSpin: {
        const QString text = static_cast<const TSpinText*>(e)->lineEdit()->text().trimmed();
        bool ok = false;
        const int v = text.toInt(&ok);
        // A number is returned in plain form, so " 007 " gives "7". Other text is passed on as
        // typed, which leaves it to the object to accept or refuse it.
        return ok ? QString::number(v) : text;
    }
    case ekMemo: {
        QString out;
        for (const QString& line : static_cast<const QPlainTextEdit*>(e)->toPlainText().split(u'\n'))
            out += line + QStringLiteral("\r\n");
        return out;
    }
    case ekCheckBox:
        return static_cast<const QCheckBox*>(e)->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    case ekDateTime:
    case ekDate:
    case ekTime:
        // An empty date stays empty until the user edits it.
        if (!m_dateEdited[index] && m_object)
            return m_object->GetPropertyValue(m_items[size_t(index)].PropertyName);
        return DateTimeToISOText(static_cast<const QDateTimeEdit*>(e)->dateTime());
    case ekPaintBox:
        // A paint box has no input, so the object's own value is returned and a write-back finds
        // no change.
        return m_object ? m_object->GetPropertyValue(m_items[size_t(index)].PropertyName) : QString();
    case ekCheckList: {
        QStringList ticked;
        const auto* l = static_cast<const QListWidget*>(e);
        for (int i = 0; i < l->count(); ++i)
            if (l->item(i)->checkState() == Qt::Checked)
                ticked.append(l->item(i)->text());
        return ticked.join(u',');
    }
    default:
        return static_cast<const QLineEdit*>(e)->text();
    }
}

void TPropertiesEditor::WriteBack(int index)
{
    if (!m_object || index < 0 || index >= int(m_items.size()))
        return;
    const QString name = m_items[size_t(index)].PropertyName;
    // Read before the write, as the comparisons below need the value from before it.
    // OnPropertyChanging is called only for a difference and can veto by throwing, since it runs
    // ahead of SetPropertyValue; the set itself and OnPropertyChanged run for an equal value too.
    const QString oldValue = m_object->GetPropertyValue(name);
    const QString newValue = EditorValue(index);
    try {
        if (newValue != oldValue && OnPropertyChanging)
            OnPropertyChanging(this, m_object, name, newValue);
        m_object->SetPropertyValue(name, newValue);
        if (OnPropertyChanged)
            OnPropertyChanged(this, m_object, name, newValue);
    } catch (...) {
        // The focus goes back to the editor with the refused text so that the user can correct it,
        // provided it can take the focus. The exception then passes on to the caller.
        QWidget* e = m_editors[index];
        if (e->isVisible() && e->isEnabled() && e->focusPolicy() != Qt::NoFocus)
            e->setFocus();
        throw;
    }
    // One value can change the visibility, access or content of others, so all placed editors are
    // loaded again. An unchanged value skips this, which spares a full reload each time the focus
    // merely passes through an editor.
    if (newValue != oldValue)
        UpdateLayout(true);
}

void TPropertiesEditor::userWriteBack(int index)
{
    if (m_loading)
        return;
    // This runs from signals and the event filter, and Qt does not support exceptions thrown
    // through its event handling. The error therefore ends here and goes to OnError as a message;
    // callers that want the exception use WriteBack directly.
    try {
        WriteBack(index);
    } catch (...) {
        const QString message = CurrentExceptionMessage();
        if (OnError)
            OnError(message);
    }
}

bool TPropertiesEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        const QVariant index = watched->property("PropertyIndex");
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // A popup of the editor itself (a combo's list) is not leaving it.
        if (index.isValid() && reason != Qt::PopupFocusReason)
            userWriteBack(index.toInt());
    }
    // The event is passed on, so the editor still does its own work on losing the focus.
    return QFrame::eventFilter(watched, event);
}

void TPropertiesEditor::FocusFirstEditor()
{
    // Taking the focus to the panel first makes an editor that holds it lose it, and eventFilter
    // then writes that editor's value back before another one is chosen.
    setFocus();
    for (qsizetype i = 0; i < m_editors.size(); ++i) {
        QWidget* e = m_editors[i];
        if (e->isVisible() && !dynamic_cast<TPaintBox*>(e)) {
            if (e->isEnabled() && e->focusPolicy() != Qt::NoFocus)
                e->setFocus();
            return;
        }
    }
}

void TPropertiesEditor::resizeEvent(QResizeEvent* e)
{
    QFrame::resizeEvent(e);
    // Only the geometry is renewed. Reloading here would overwrite text the user has typed but not
    // yet written back.
    UpdateLayout(false);
}

void TPropertiesEditor::paintEvent(QPaintEvent* e)
{
    QFrame::paintEvent(e);
    // With an object the editors fill the panel; the centred EmptyText is drawn only without one,
    // when UpdateLayout has hidden them all.
    if (m_object)
        return;
    QPainter p(this);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(rect(), Qt::AlignCenter, EmptyText);
}
