/*
 * Builds one flat list of category and member rows and shows it as a grid of names and values.
 * Both concrete grids turn their source, the dictionary's definitions or the lists filled by
 * AddOption, into members for buildRows, which replaces m_rows. A row keeps just a definition
 * pointer or an option name, and the cell functions look the value up through it on each call. A
 * changed value therefore needs a repaint but no new rows, while a changed set of properties or
 * options needs LoadProperties or FillRows again.
 */
#include "ui/zUserDefinedPropertiesEditor.h"

#include "foundation/gfx/Colors.h"
#include "foundation/gfx/QtGfx.h"
#include "model/zDataDictionary.h"
#include "model/zUserDefinedProperty.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QPainter>

#include <algorithm>

// --- Rows with categories --------------------------------------------------------------

TBRNCategoryGrid::TBRNCategoryGrid(QWidget* parent) : TBRNBaseGrid(parent)
{
    header()->hide();
}

int TBRNCategoryGrid::FindCategoryNode(const QString& caption) const
{
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        if (!m_rows[i].Category.isEmpty() && m_rows[i].Category == caption)
            return int(i);
    return -1;
}

bool TBRNCategoryGrid::IsCategoryRow(int row) const
{
    return row >= 0 && row < m_rows.size() && !m_rows[row].Category.isEmpty();
}

bool TBRNCategoryGrid::IsCellReadOnly(int row, int column) const
{
    return column == 0 || IsCategoryRow(row);
}

// With the categories Size, size, Look and members in the groups size, Look and none, the rows
// become Size, its member, Look, its member, then the ungrouped one. A member whose group is
// missing from the categories gets no row, so callers pass the group of every member along.
void TBRNCategoryGrid::buildRows(const QStringList& categories, const QList<TMember>& members)
{
    // The distinct categories, first spelling kept.
    QStringList distinct;
    for (const QString& c : categories)
        if (!c.isEmpty() && !distinct.contains(c, Qt::CaseInsensitive))
            distinct.append(c);
    m_indent = distinct.isEmpty() ? 0 : 40;
    const QFontMetrics fm(font());
    int nameWidth = QFontMetrics(header()->font()).horizontalAdvance(ColumnCaption(0)) + 26;
    m_rows.clear();
    // A member whose group differs from its category's first spelling only in
    // letter case still belongs to it (and keeps its row).
    for (const QString& category : distinct) {
        m_rows.append({category, nullptr, QString(), false});
        for (const TMember& m : members)
            if (!m.Group.isEmpty() && m.Group.compare(category, Qt::CaseInsensitive) == 0) {
                m_rows.append(m.Record);
                m_rows.last().InCategory = true;
            }
    }
    for (const TMember& m : members)
        if (m.Group.isEmpty())
            m_rows.append(m.Record);
    // The indent is counted for ungrouped members too. Columns are widened here but not narrowed,
    // so a column the user has made wider keeps its width.
    for (const TMember& m : members)
        nameWidth = std::max(nameWidth, fm.horizontalAdvance(m.Name) + m_indent + 26);
    for (const QString& category : distinct)
        nameWidth = std::max(nameWidth, fm.horizontalAdvance(category) + 26);
    if (columnWidth(1) < 120)
        setColumnWidth(1, 120);
    if (columnWidth(0) < nameWidth)
        setColumnWidth(0, nameWidth);
    RefreshView();
}

void TBRNCategoryGrid::PaintCell(QPainter& painter, const QRect& rect, int row, int column) const
{
    if (column != 0) {
        TBRNBaseGrid::PaintCell(painter, rect, row, column);
        return;
    }
    // The name column: category captions in bold, their members indented.
    painter.save();
    painter.fillRect(rect, palette().color(QPalette::Base));
    if (GetColumnColor(0) != clNone)
        painter.fillRect(rect, ToQColor(GetColumnColor(0)));
    if (row == FocusedRow())
        painter.fillRect(rect, ToQColor(FocusedSelectionColor));
    QFont f = font();
    const bool category = IsCategoryRow(row);
    f.setBold(category);
    painter.setFont(f);
    painter.setPen(palette().color(QPalette::Text));
    const bool member = row >= 0 && row < m_rows.size() && m_rows[row].InCategory;
    // A member under a category starts at 40 + 4 = 44 pixels, other text at 4. The elide width
    // takes off the same indent and the 2 pixels on the right: in a 120 pixel cell a member's name
    // has 120 - 44 - 2 = 74 pixels before it is shortened.
    const int indent = member ? m_indent + 4 : 4;
    painter.drawText(rect.adjusted(indent, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                     QFontMetrics(f).elidedText(GetCellValue(row, 0), Qt::ElideRight, rect.width() - indent - 2));
    painter.setPen(QColor(0xE0, 0xE0, 0xE0));
    painter.drawLine(rect.bottomLeft(), rect.bottomRight());
    painter.drawLine(rect.topRight(), rect.bottomRight());
    painter.restore();
}

// --- User-defined properties ------------------------------------------------------------

TBRNUserDefinedPropertiesEditor::TBRNUserDefinedPropertiesEditor(QWidget* parent) : TBRNCategoryGrid(parent)
{
    AddHeaderColumn(QStringLiteral("Property name"), 120);
    AddHeaderColumn(QStringLiteral("Property value"), 120);
}

void TBRNUserDefinedPropertiesEditor::LoadProperties(int objectKind)
{
    // The cell functions get nothing but a row number, and after the rows are replaced the same
    // number can mean another property.
    CancelEditNode();
    QList<TBRNNamedObject*> found;
    if (DataDictionary)
        DataDictionary->GetUserDefinedPropertiesForKind(objectKind, found);
    QList<TBRNUserDefinedProperty*> definitions;
    for (TBRNNamedObject* o : found)
        if (auto* d = dynamic_cast<TBRNUserDefinedProperty*>(o))
            definitions.append(d);
    // This order also places the categories: a category row stands where its first definition
    // sorts. Definitions with equal keys keep the order the dictionary gave.
    std::stable_sort(definitions.begin(), definitions.end(), [](const auto* a, const auto* b) {
        return TBRNDatabaseObjectsList::GetSortKey(a) < TBRNDatabaseObjectsList::GetSortKey(b);
    });
    QStringList categories;
    QList<TMember> members;
    for (TBRNUserDefinedProperty* d : definitions) {
        categories.append(d->Group);
        // The record's own Category stays empty, because a group name there would make
        // IsCategoryRow take the property for a category. The group travels beside the record
        // instead.
        members.append({d->Group, d->GetName(), {QString(), d, QString(), false}});
    }
    buildRows(categories, members);
}

// Works before or after LoadProperties, since rows hold definitions and not values. The object is
// not owned, so it must stay alive until another object or nullptr is set. With nullptr the rows
// remain, their values are blank and SetCellValue does nothing.
void TBRNUserDefinedPropertiesEditor::SetObject(TBRNNamedObject* object)
{
    CancelEditNode();
    m_object = object;
    viewport()->update();
}

TBRNUserDefinedProperty* TBRNUserDefinedPropertiesEditor::RowDefinition(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows[row].Definition : nullptr;
}

QString TBRNUserDefinedPropertiesEditor::GetCellValue(int row, int column) const
{
    if (IsCategoryRow(row))
        return column == 0 ? m_rows[row].Category : QString();
    const TBRNUserDefinedProperty* d = RowDefinition(row);
    if (!d)
        return {};
    if (column == 0)
        return d->GetName();
    return m_object ? m_object->GetPropertyValue(d->GetValueKey()) : QString();
}

// The comparison with the default includes letter case: if the default is Yes, entering yes stores
// a value, while entering Yes deletes the stored one.
void TBRNUserDefinedPropertiesEditor::SetCellValue(int row, int column, const QString& value)
{
    const TBRNUserDefinedProperty* d = RowDefinition(row);
    if (column != 1 || !d || !m_object)
        return;
    // A value equal to the default is not kept on the object.
    if (value == d->DefaultValue)
        m_object->UserDefinedProperties.Delete(d->GetValueKey());
    else
        m_object->SetPropertyValue(d->GetValueKey(), value);
}

int TBRNUserDefinedPropertiesEditor::GetCellKind(int row, int column) const
{
    const TBRNUserDefinedProperty* d = RowDefinition(row);
    if (column != 1 || !d)
        return gckReadOnlyText;
    // Spaces around the type and its letter case do not matter, so " Yes/No " gives a check box. A
    // type not listed below stays read-only.
    const QString type = d->PropertyType.trimmed().toUpper();
    if (type == u"TEXT")
        return gckText;
    if (type == u"VALUE FROM LIST")
        return gckCombo;
    if (type == u"YES/NO")
        return gckCheckBox;
    if (type == u"NUMBER")
        return gckInteger;
    return gckReadOnlyText;
}

QString TBRNUserDefinedPropertiesEditor::GetCellItems(int row, int) const
{
    const TBRNUserDefinedProperty* d = RowDefinition(row);
    return d ? d->GetListValuesText() : QString();
}

// --- Options list -------------------------------------------------------------------------

TBRNOptionsList::TBRNOptionsList(QWidget* parent) : TBRNCategoryGrid(parent)
{
    AddHeaderColumn(QString(), 120);
    AddHeaderColumn(QString(), 120);
    header()->setStretchLastSection(true);
}

// One option is spread over five lists with its name as the common key, so they must be changed
// together. FillRows walks Captions and finds the rest by name. The cell kind is kept as text,
// which GetCellKind turns back into a number.
void TBRNOptionsList::AddOption(const QString& category, const QString& caption, const QString& name,
                                const QString& value, int cellKind, const QString& items)
{
    Categories.SetValue(name, category);
    CellKinds.SetValue(name, QString::number(cellKind));
    Items.SetValue(name, items);
    Captions.SetValue(name, caption);
    Values.SetValue(name, value);
}

void TBRNOptionsList::FillRows()
{
    CancelEditNode();
    QStringList categories;
    QList<TMember> members;
    for (int i = 0; i < Captions.GetCount(); ++i) {
        const QString name = Captions.GetName(i);
        categories.append(Categories.GetValue(name));
        members.append({Categories.GetValue(name), Captions.GetValue(name), {QString(), nullptr, name, false}});
    }
    buildRows(categories, members);
    // Fitting to the contents can go below the minimum that buildRows applied, so it is applied
    // again: 80 pixels are raised to 120, 200 are left alone.
    resizeColumnToContents(1);
    if (columnWidth(1) < 120)
        setColumnWidth(1, 120);
}

QString TBRNOptionsList::GetCellValue(int row, int column) const
{
    if (row < 0 || row >= m_rows.size())
        return {};
    if (IsCategoryRow(row))
        return column == 0 ? m_rows[row].Category : QString();
    const QString& name = m_rows[row].Option;
    return column == 0 ? Captions.GetValue(name) : Values.GetValue(name);
}

void TBRNOptionsList::SetCellValue(int row, int column, const QString& value)
{
    if (column == 1 && row >= 0 && row < m_rows.size() && !IsCategoryRow(row))
        Values.SetValue(m_rows[row].Option, value);
}

int TBRNOptionsList::GetCellKind(int row, int column) const
{
    if (column != 1 || row < 0 || row >= m_rows.size() || IsCategoryRow(row))
        return gckReadOnlyText;
    return CellKinds.GetValue(m_rows[row].Option).toInt();
}

QString TBRNOptionsList::GetCellItems(int row, int) const
{
    if (row < 0 || row >= m_rows.size() || IsCategoryRow(row))
        return {};
    return Items.GetValue(m_rows[row].Option);
}

TColor TBRNOptionsList::GetColumnColor(int column) const
{
    return column == 0 ? clBtnFace : clNone;
}
