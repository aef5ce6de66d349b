/*
 * Keeps a list of settings as text and shows them as rows grouped under category headers. AddItem
 * only fills parallel lists; ShowItems then creates the header rows and expands them into option
 * rows. A row stores no index of its entry: its text, a caption for a header or a setting name for
 * an option, is looked up again when a row operation needs the entry. Edits come back through
 * SetValue, which stores them and reports them to OnValueChange.
 */
#include "ui/zSettingsListInspector.h"

#include "foundation/BRNException.h"
#include "foundation/gfx/Colors.h"
#include "foundation/gfx/GfxTextForms.h"
#include "foundation/gfx/QtGfx.h"

#include <QColorDialog>
#include <QFontDialog>
#include <QFontInfo>
#include <QPainter>

namespace {

// Packs red into the low byte and blue into the third, so (255, 128, 0) becomes 255 + 128 * 256 =
// 33023. Alpha is dropped.
TColor sli_fromQColor(const QColor& c)
{
    return TColor(c.red() | (c.green() << 8) | (c.blue() << 16));
}

TFont sli_fromQFont(const QFont& f)
{
    TFont font;
    font.Name = f.family();
    // pointSize() is -1 for a font sized in pixels; QFontInfo then supplies the point size of the
    // font really used.
    font.Size = f.pointSize() > 0 ? f.pointSize() : QFontInfo(f).pointSize();
    font.Style = (f.bold() ? fsBold : 0) | (f.italic() ? fsItalic : 0) | (f.underline() ? fsUnderline : 0)
                 | (f.strikeOut() ? fsStrikeOut : 0);
    return font;
}

} // namespace

TBRNSettingsListInspector::TBRNSettingsListInspector(QWidget* parent) : TCustomInspector(parent)
{
    PickColour = [](QColor& colour) {
        const QColor c = QColorDialog::getColor(colour);
        // A cancelled dialog returns an invalid colour; the caller's colour then stays as it was.
        if (!c.isValid())
            return false;
        colour = c;
        return true;
    };
    PickFont = [](QFont& font) {
        bool ok = false;
        const QFont f = QFontDialog::getFont(&ok, font);
        if (ok)
            font = f;
        return ok;
    };
}

void TBRNSettingsListInspector::AddItem(const QString& caption, const QString& name, const QString& value,
                                        int valueKind, int buttonKind, const QString& items, int dialogKind)
{
    // The seven lists share one index per entry, so they must grow together here and be emptied
    // together in ClearItems.
    m_captions.append(caption);
    m_names.append(name);
    m_values.append(value);
    m_valueKinds.append(valueKind);
    m_buttonKinds.append(buttonKind);
    m_itemLists.append(items);
    m_dialogKinds.append(dialogKind);
}

void TBRNSettingsListInspector::ClearItems()
{
    m_captions.clear();
    m_names.clear();
    m_values.clear();
    m_valueKinds.clear();
    m_buttonKinds.clear();
    m_itemLists.clear();
    m_dialogKinds.clear();
    clear();
}

// Without a filter handler the entry is accepted; a handler rejects it by setting accept to false.
bool TBRNSettingsListInspector::accepted(int entry)
{
    bool accept = true;
    if (OnFilterItem)
        OnFilterItem(this, m_names[entry], accept);
    return accept;
}

void TBRNSettingsListInspector::ShowItems()
{
    clear();
    // Keeps SetValue from reporting changes while the rows are built. The earlier state is back
    // before the first row is selected.
    const bool saved = m_suspendChange;
    m_suspendChange = true;
    for (qsizetype h = 0; h < m_names.size(); ++h) {
        if (!m_names[h].isEmpty())
            continue;
        // The options follow the first entry with this caption.
        qsizetype first = -1;
        // Entry h matches itself, so first ends up at h or before it. Taking the first match, as
        // headerEntry does, makes this test look at the same options that Expand will insert.
        for (qsizetype i = 0; i < m_captions.size() && first < 0; ++i)
            if (m_captions[i].compare(m_captions[h], Qt::CaseInsensitive) == 0)
                first = i;
        bool any = false;
        for (qsizetype i = first + 1; i < m_names.size() && !m_names[i].isEmpty() && !any; ++i)
            any = accepted(int(i));
        if (any)
            addItem(m_captions[h]);
    }
    // Expand inserts rows while this loop runs, so count() is read anew at each step. With header
    // A (two options) and header B, row 0 expands into rows 1 and 2, which are passed over as
    // options, and B is met at row 3.
    for (int i = 0; i < m_names.size(); ++i)
        if (i < count())
            Expand(i);
    m_suspendChange = saved;
    if (count() > 0)
        SelectRow(0);
    UpdateInspector();
}

// item() gives null outside the list, so callers may ask for row + 1 past the end and get -1. The
// first match wins: names must be unique regardless of case and differ from the header captions.
int TBRNSettingsListInspector::optionEntry(int row) const
{
    const QListWidgetItem* it = item(row);
    if (!it)
        return -1;
    for (qsizetype i = 0; i < m_names.size(); ++i)
        if (!m_names[i].isEmpty() && m_names[i].compare(it->text(), Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

int TBRNSettingsListInspector::headerEntry(int row) const
{
    const QListWidgetItem* it = item(row);
    if (!it)
        return -1;
    for (qsizetype i = 0; i < m_captions.size(); ++i)
        if (m_captions[i].compare(it->text(), Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

QString TBRNSettingsListInspector::GetValue(const QString& name) const
{
    // Headers have empty names and are skipped, so asking for an empty name yields an empty
    // string, not a header's value.
    for (qsizetype i = 0; i < m_names.size(); ++i)
        if (!m_names[i].isEmpty() && m_names[i].compare(name, Qt::CaseInsensitive) == 0)
            return m_values[i];
    return {};
}

void TBRNSettingsListInspector::PaintValue(QPainter& p, int row, const QRect& rect)
{
    TCustomInspector::PaintValue(p, row, rect);
    const int e = optionEntry(row);
    if (e < 0 || m_dialogKinds[e] != dkColour)
        return;
    p.fillRect(rect, GetValueColor(row));
    const QRect inner = rect.adjusted(2, 2, -2, -2);
    // drawRect with a one-pixel pen covers side + 1 pixels: a cell 20 high leaves 16 inside the
    // margins, side is 15 and the square fills those 16.
    const int side = inner.height() - 1;
    p.setPen(palette().color(QPalette::WindowText));
    p.setBrush(ToQColor(TextToColorDef(m_values[e])));
    p.drawRect(inner.left(), inner.top(), side, side);
}

QString TBRNSettingsListInspector::GetName(int row)
{
    const int e = optionEntry(row);
    // The row's own text is the setting name, the key for the lookup; the user sees the caption
    // instead.
    if (e >= 0)
        return m_captions[e];
    return item(row) ? item(row)->text() : QString();
}

QString TBRNSettingsListInspector::GetValue(int row)
{
    const int e = optionEntry(row);
    if (e < 0)
        return {};
    // Only "1" reads as True; an empty value reads as False.
    if (m_valueKinds[e] == vkBoolean)
        return m_values[e] == u"1" ? QStringLiteral("True") : QStringLiteral("False");
    return m_values[e];
}

void TBRNSettingsListInspector::SetValue(int row, const QString& value)
{
    const int e = optionEntry(row);
    if (e < 0)
        return;
    const QString old = m_values[e];
    QString stored = value;
    if (m_valueKinds[e] == vkBoolean) {
        if (value.compare(u"True", Qt::CaseInsensitive) == 0)
            stored = QStringLiteral("1");
        else if (value.compare(u"False", Qt::CaseInsensitive) == 0)
            stored = QStringLiteral("0");
        m_values[e] = stored;
        // Going from empty to "0" is not reported, as both read as False. The value is stored
        // before the call, so a handler that reads it back gets the new one.
        if (stored != old && !(old.isEmpty() && stored == u"0") && OnValueChange && !m_suspendChange)
            OnValueChange(this, m_names[e]);
        return;
    }
    // Runs before the assignment, so a rejected value leaves the old one in place. The parts are
    // compared ignoring case but not trimmed, and the text is stored as given.
    if (!m_itemLists[e].isEmpty()) {
        const QStringList allowed = m_itemLists[e].split(u',');
        if (!allowed.contains(value, Qt::CaseInsensitive))
            throw EBRNException(QStringLiteral("Invalid value."));
    }
    m_values[e] = stored;
    if (stored != old && OnValueChange && !m_suspendChange)
        OnValueChange(this, m_names[e]);
}

void TBRNSettingsListInspector::IncrementValue(int row, int delta)
{
    const int e = optionEntry(row);
    if (e < 0)
        return;
    // Text that is no whole number counts as 0, so "abc" with delta 1 gives "1". The result goes
    // to the editor, not into m_values.
    bool ok = false;
    int v = m_values[e].trimmed().toInt(&ok);
    if (!ok)
        v = 0;
    SetEditText(QString::number(v + delta));
}

int TBRNSettingsListInspector::GetButtonKind(int row)
{
    const int e = optionEntry(row);
    return e < 0 ? bkNone : m_buttonKinds[e];
}

int TBRNSettingsListInspector::GetValueKind(int row)
{
    const int e = optionEntry(row);
    return e < 0 ? vkNone : m_valueKinds[e];
}

bool TBRNSettingsListInspector::HasDialog(int row)
{
    const int e = optionEntry(row);
    return e >= 0 && m_dialogKinds[e] != dkNone;
}

bool TBRNSettingsListInspector::IsReadOnly(int row)
{
    return optionEntry(row) < 0;
}

int TBRNSettingsListInspector::GetExpandState(int row)
{
    if (optionEntry(row) >= 0)
        return esNone;
    // No expand flag is kept: a header counts as expanded when the row below it is an option. One
    // without accepted options therefore stays collapsed.
    return row + 1 < count() && optionEntry(row + 1) >= 0 ? esExpanded : esCollapsed;
}

int TBRNSettingsListInspector::GetLevel(int row)
{
    return optionEntry(row) >= 0 ? 1 : 0;
}

void TBRNSettingsListInspector::GetPickList(int row, QStringList& list)
{
    const int e = optionEntry(row);
    if (e >= 0 && !m_itemLists[e].isEmpty())
        list = m_itemLists[e].split(u',');
}

bool TBRNSettingsListInspector::AppliesOnLeave(int row)
{
    return optionEntry(row) >= 0;
}

bool TBRNSettingsListInspector::ButtonClick(int row)
{
    const int e = optionEntry(row);
    if (e < 0)
        return false;
    switch (m_dialogKinds[e]) {
    case dkColour: {
        QColor c = ToQColor(TextToColorDef(m_values[e]));
        if (PickColour && PickColour(c)) {
            // Going through SetValue makes a picked value subject to the same check and change
            // report as a typed one.
            SetValue(row, ColorToString(sli_fromQColor(c)));
            UpdateInspector();
        }
        break;
    }
    case dkFont: {
        QFont f = font();
        try {
            TFont tf;
            TextToFont(m_values[e], tf);
            f = ToQFont(tf);
        } catch (const std::exception&) {
            f = font(); // an unreadable font text starts with the inspector's font
        }
        if (PickFont && PickFont(f)) {
            SetValue(row, FontToText(sli_fromQFont(f)));
            UpdateInspector();
        }
        break;
    }
    case dkOwner:
        if (OnEditValue) {
            // The handler gets the displayed form, "True" or "False" for a Boolean; SetValue turns
            // it back into "1" or "0".
            QString value = GetValue(row);
            OnEditValue(this, m_names[e], value);
            SetValue(row, value);
            UpdateInspector();
        }
        break;
    default:
        break;
    }
    return false;
}

void TBRNSettingsListInspector::Expand(int row)
{
    if (GetExpandState(row) != esCollapsed)
        return;
    const int h = headerEntry(row);
    if (h < 0)
        return;
    // The options are inserted in declared order and end at the next header. The filter is asked
    // again, so reopening a category can list other options than before.
    int at = row + 1;
    for (qsizetype i = h + 1; i < m_names.size() && !m_names[i].isEmpty(); ++i)
        if (accepted(int(i)))
            insertItem(at++, m_names[i]);
    viewport()->update();
}

void TBRNSettingsListInspector::Collapse(int row)
{
    if (GetExpandState(row) != esExpanded)
        return;
    // takeItem hands the item over to the caller, hence the delete. The next row moves up into row
    // + 1 each time, until a header or the end is reached.
    while (row + 1 < count() && optionEntry(row + 1) >= 0)
        delete takeItem(row + 1);
}
