// A grid over a list held as tagged text: every element with the row tag
// becomes a row holding the element's text, every column shows the value of
// one inner element. Rows can be filtered by element values, nested under
// parent rows chosen by the owner, sorted by a header click, read back by tag
// and written back as tagged text. Not editable in place; up to five row
// buttons beside it report their clicks.
#pragma once

#include "ui/zGrid.h"

#include <QAbstractItemModel>
#include <QStringList>
#include <QToolButton>
#include <QTreeView>

#include <functional>
#include <memory>
#include <vector>

class RegistryStore;
class TBRNXMLGrid;

// One row: the raw (still escaped) text between the row element's tags.
struct TXMLGridRow {
    QString Text;
    TXMLGridRow* Parent = nullptr;
    std::vector<std::unique_ptr<TXMLGridRow>> Children;
};

class TBRNXMLGridModel : public QAbstractItemModel {
public:
    explicit TBRNXMLGridModel(TBRNXMLGrid* grid);
    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    QModelIndex IndexOf(const TXMLGridRow* row, int column = 0) const;
    void BeginReset() { beginResetModel(); }
    void EndReset() { endResetModel(); }
    void ColumnAdded(int column);
    void RowChanged(const TXMLGridRow* row);
private:
    TBRNXMLGrid* m_grid;
};

class TBoundXMLGridButton : public TBoundGridButton {
public:
    using TBoundGridButton::TBoundGridButton;
};

class TBRNXMLGrid : public QTreeView {
public:
    explicit TBRNXMLGrid(QWidget* parent = nullptr);
    ~TBRNXMLGrid() override;

    QString RowTag;
    QString XMLText;
    // "name=value" pairs; a row loads only when each named element's value
    // equals the value ignoring case (the first pair of a name counts).
    QStringList Filters;
    QStringList ColumnTags;
    QList<int> ColumnShowValue;
    bool SortEnabled = false;
    int VisibleButtons = 0;  // 1 up, 2 down, 4 add, 8 insert, 16 delete

    TBoundXMLGridButton* AddButton = nullptr;
    TBoundXMLGridButton* InsertButton = nullptr;
    TBoundXMLGridButton* DeleteButton = nullptr;
    TBoundXMLGridButton* UpButton = nullptr;
    TBoundXMLGridButton* DownButton = nullptr;

    std::function<void(QObject* sender)> OnButtonClick;
    std::function<void(TBRNXMLGrid* sender)> OnBeforeLoad;
    // The owner may name a parent row (it comes in as nullptr: top level).
    std::function<void(TBRNXMLGrid* sender, const QString& rowText, TXMLGridRow*& parentRow)> OnAddRow;

    void AddColumn(const QString& caption, const QString& tagName, bool showValue, int width);
    int ColumnCount() const { return int(m_captions.size()); }
    QString ColumnCaption(int column) const { return m_captions.value(column); }

    // Rebuilds all rows from XMLText; nothing when RowTag is empty.
    void LoadRows();
    // Adds a top-level row per row element of Text (no filters, no OnAddRow);
    // the last row added, nullptr for none.
    TXMLGridRow* AppendRows(const QString& text);
    QString GetCellText(const TXMLGridRow* row, int column) const;
    // The texts of one column for all rows in tree order, joined by CR LF.
    QString GetColumnText(int column) const;
    // The unescaped value of an element of the focused row ("" for none).
    QString GetFocusedValue(const QString& tagName) const;
    // The focused row's text becomes Text.
    void SetFocusedRowXML(TXMLGridRow* row, const QString& text);
    // Sets the value of an element of the focused row (escaped as stored).
    void SetFocusedValue(const QString& tagName, const QString& value);
    // The rows in tree order, each written as a row element.
    QString GetRowsXML() const;
    void SortByColumn(int column, Qt::SortOrder order);
    // The header click: nothing unless SortEnabled.
    void HeaderClick(int column);
    int SortColumn() const { return m_sortColumn; }
    Qt::SortOrder SortDirection() const { return m_sortOrder; }
    // Three-way comparison ignoring case of the rows' values of a column.
    int CompareRows(const TXMLGridRow* a, const TXMLGridRow* b, int column) const;

    void SetVisibleButtons(int bits);
    void SetAddButtonHint(const QString& text);
    void SetDeleteButtonHint(const QString& text);
    void SetBounds(const QRect& bounds);
    // Widths as "<tag>_width" under the key.
    void SaveColumnWidths(const QString& key, RegistryStore* store = nullptr);
    void LoadColumnWidths(const QString& key, RegistryStore* store = nullptr);

    TXMLGridRow* FocusedRow() const;
    void FocusRow(const TXMLGridRow* row);
    const TXMLGridRow& Root() const { return m_root; }
    TXMLGridRow& Root() { return m_root; }
    QList<const TXMLGridRow*> RowsInTreeOrder() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    bool Accepts(const QString& rowText) const;
    QList<QToolButton*> ButtonsInLayoutOrder() const;
    TBRNXMLGridModel* m_model = nullptr;
    TXMLGridRow m_root;
    QStringList m_captions;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    friend class TBRNXMLGridModel;
};
