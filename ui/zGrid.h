// The object grid: the table control of the dialogs. TBRNBaseGrid types every
// cell by a cell kind, paints check boxes, colour swatches, fonts and label
// chips, opens the in-place editor when the focus moves and keeps column
// widths in the registry; its subclasses supply and store the cell values.
// TBRNGrid binds rows to the objects of a list and columns to property names;
// TBRNSortGrid sorts by a header click.
#pragma once

#include "foundation/gfx/GfxTypes.h"
#include "model/zNamedObject.h"

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QTreeView>
#include <QVector>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class RegistryStore;
class TBRNBaseGrid;
class TGridEditLink;

// Cell kinds: how a cell is shown and which editor it gets.
enum TGridCellKind : int {
    gckReadOnlyText = 0, gckText = 1, gckCombo = 2, gckList = 3, gckInteger = 4,
    gckCheckBox = 5, gckButtonEdit = 6, gckLabels = 7, gckColor = 8, gckFont = 9
};

// A three-way comparison of two cell values that never raises: in an integer
// column numbers compare by value (without subtracting) and come before texts;
// every other pair compares as texts ignoring case.
int CompareCellValues(int cellKind, const QString& a, const QString& b);

class TBRNGridModel : public QAbstractTableModel {
public:
    explicit TBRNGridModel(TBRNBaseGrid* grid);
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void Reset();
    void BeginReset() { beginResetModel(); }
    void EndReset() { endResetModel(); }
    void RowsChanged();
    void ColumnAdded(int column);
private:
    TBRNBaseGrid* m_grid;
};

class TBRNGridDelegate : public QStyledItemDelegate {
public:
    explicit TBRNGridDelegate(TBRNBaseGrid* grid);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
private:
    TBRNBaseGrid* m_grid;
};

class TBRNBaseGrid : public QTreeView {
public:
    explicit TBRNBaseGrid(QWidget* parent = nullptr);
    ~TBRNBaseGrid() override;

    // The size of one check box as the style draws it.
    int CheckWidth = 13;
    int CheckHeight = 13;
    TColor FocusedSelectionColor = 0xF9E9D8;

    std::function<void(TBRNBaseGrid* sender)> OnValueChange;
    std::function<void(TBRNBaseGrid* sender, int row, const QString& newValue, const QString& oldValue, int column)>
        OnCellValueChanged;
    std::function<void(TGridEditLink* sender)> OnEditorChange;
    // The colour of one label chip; it comes in as medium grey.
    std::function<void(TBRNBaseGrid* sender, const QString& label, TColor& color)> OnGetLabelColor;

    // --- Values (subclasses answer) -------------------------------------------
    virtual QString GetCellValue(int row, int column) const { return QString(); }
    // Before a changed value is stored; raising keeps the old value.
    virtual void CellValueChanging(int row, int column, const QString& newValue) {}
    virtual void SetCellValue(int row, int column, const QString& value) {}
    // Fires OnValueChange, then OnCellValueChanged.
    virtual void CellValueChanged(int row, int column, const QString& oldValue, const QString& newValue);
    virtual bool HasRowObject(int row) const { return true; }
    virtual int GetCellKind(int row, int column) const { return gckReadOnlyText; }
    // The comma-separated choices of a combo-box or check-list cell.
    virtual QString GetCellItems(int row, int column) const { return QString(); }
    virtual bool IsCellReadOnly(int row, int column) const { return false; }
    virtual bool IsColumnEditable(int row, int column) const { return true; }
    virtual int RowCount() const { return m_rowCount; }
    // The column colour behind a cell (clNone for none).
    virtual TColor GetColumnColor(int column) const;

    // Rows of a grid whose subclass keeps no list of its own.
    void SetRowCount(int count);
    // Rebuilds the view from the values (rows, texts); the update is one repaint.
    void RefreshView();

    // --- Columns ----------------------------------------------------------------
    int AddHeaderColumn(const QString& caption, int width);
    int ColumnCount() const { return int(m_captions.size()); }
    QString ColumnCaption(int column) const { return m_captions.value(column); }
    int ColumnWidth(int column) const { return columnWidth(column); }

    // The text of a cell: empty for check boxes, colours and rows without object.
    QString GetCellDisplayText(int row, int column) const;

    // Each column's width as "<caption>_width" under the key.
    void SaveColumnWidths(const QString& key, RegistryStore* store = nullptr);
    // Widths back from the key; a missing value keeps the column's width.
    void LoadColumnWidths(const QString& key, RegistryStore* store = nullptr);

    // --- Focus and editing -------------------------------------------------------
    int FocusedRow() const;
    int FocusedColumn() const;
    void SetFocusedCell(int row, int column);
    // Opens the editor of the row at the focused column (when it can be edited).
    void EditCell(int row);
    TGridEditLink* EditLink() const { return m_link.get(); }
    bool IsEditing() const { return m_link != nullptr; }
    // Writes the open editor's value back and closes it; false when writing
    // back failed: the message is reported and the editor stays with its text.
    bool EndEditNode();
    // Closes the open editor without writing back.
    void CancelEditNode();
    // The check-box toggle of a click or the space bar.
    void ToggleCheckBox(int row, int column);
    // The message of the last failed write-back.
    QString LastErrorMessage;

    // Paints one cell (the delegate calls it).
    virtual void PaintCell(QPainter& painter, const QRect& rect, int row, int column) const;

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    // Rows without the style's focus frame: the grid colours the focused row itself.
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // Runs the function after the current event, unless the grid is gone.
    void Post(std::function<void()> step);

    TBRNGridModel* m_model = nullptr;
    std::unique_ptr<TGridEditLink> m_link;
    QStringList m_captions;
    int m_rowCount = 0;
    bool m_revertingFocus = false;
    friend class TBRNGridModel;
    friend class TGridEditLink;
};

// A row button beside a grid: flat, 20 x 20, no caption.
class TBoundGridButton : public QToolButton {
public:
    explicit TBoundGridButton(QWidget* parent, const QString& name);
};

// Places the visible buttons in one column right of a grid: the grid takes
// the bounds less 25 pixels of width; the first button 8 below its top, each
// further one 28 lower, 4 right of its edge. Without a visible button the
// grid takes the bounds.
void LayoutRowButtons(QWidget* grid, const QRect& bounds, const QList<QToolButton*>& buttonsInOrder);
// Shows exactly the buttons whose bits are set: bit 1 << i for button i.
void ShowRowButtonsByBits(int bits, const QList<QToolButton*>& buttonsInBitOrder);
// The row buttons follow the grid to its new parent, hidden.
void ReparentRowButtons(QWidget* grid, const QList<QToolButton*>& buttons);
// Deletes the row buttons that live beside the grid.
void DeleteRowButtons(QWidget* grid, const QList<QToolButton*>& buttons);
// Each column's width as "<name>_width" under the key; reading keeps a
// column's width when its value is missing.
void SaveHeaderWidths(const QTreeView& view, const QStringList& names, const QString& key, RegistryStore* store);
void LoadHeaderWidths(QTreeView& view, const QStringList& names, const QString& key, RegistryStore* store);

class TBRNGrid : public TBRNBaseGrid {
public:
    explicit TBRNGrid(QWidget* parent = nullptr);
    ~TBRNGrid() override;

    QList<int> CellKinds;
    QStringList ColumnItems;
    QStringList PropertyNames;
    QList<int> ColumnEditable;
    QStringList ColumnColors;
    // The objects that become rows (not owned); nullptr gives no rows.
    QList<TBRNNamedObject*>* ObjectList = nullptr;
    // Only objects of this class or its descendants get rows; nullptr admits all.
    TBRNNamedObjectClass ItemClass = nullptr;
    int VisibleButtons = 0;  // 1 up, 2 down, 4 add, 8 insert, 16 delete, 32 duplicate

    TBoundGridButton* AddButton = nullptr;
    TBoundGridButton* InsertButton = nullptr;
    TBoundGridButton* DeleteButton = nullptr;
    TBoundGridButton* DuplicateButton = nullptr;
    TBoundGridButton* UpButton = nullptr;
    TBoundGridButton* DownButton = nullptr;
    QMenu* RowMenu = nullptr;
    QAction* AddItem = nullptr;
    QAction* InsertItem = nullptr;
    QAction* DeleteItem = nullptr;
    QAction* DuplicateItem = nullptr;

    std::function<void(TBRNNamedObject* object, bool& accept)> OnFilterObject;
    std::function<void(QObject* sender)> OnButtonClick;
    std::function<void(TBRNGrid* sender, TBRNNamedObject* object, const QString& newValue, const QString& propertyName)>
        OnCellValueChanging;
    std::function<void(TBRNGrid* sender, TBRNNamedObject* object, bool& readOnly, const QString& propertyName)>
        OnGetReadOnly;

    virtual void BeforeRefresh() {}
    virtual void AfterRefresh() {}
    virtual void FillRows();
    virtual bool AcceptObject(TBRNNamedObject* object);
    virtual void AddColumn(const QString& caption, const QString& propertyName, const QString& color,
                           const QString& items, int cellKind, int width);

    void RefreshRows();
    void SetItemClass(TBRNNamedObjectClass cls) { ItemClass = cls; }
    TBRNNamedObject* RowObject(int row) const { return m_rows.value(row, nullptr); }
    TBRNNamedObject* GetFocusedObject() const;
    // The first row holding the object, -1 for none.
    int FindObjectNode(const TBRNNamedObject* object) const;
    // Focuses and selects the object's row and opens its editor (no row focused
    // when the object has none).
    void FocusObject(const TBRNNamedObject* object);
    void SetVisibleButtons(int bits);
    void SetAddButtonHint(const QString& text);
    void SetInsertButtonHint(const QString& text);
    // Two kinds of addition told apart: the add and insert buttons show a
    // "+" with these short badges (a letter or two).
    void SetAddButtonBadges(const QString& add, const QString& insert);
    void SetDeleteButtonHint(const QString& text);
    void SetDuplicateButtonHint(const QString& text);
    void SetUpButtonHint(const QString& text);
    void SetDownButtonHint(const QString& text);
    void UpdatePopupMenu();
    int VisibleButtonCount() const;
    void RowButtonClick(QObject* sender);
    // Sets the grid's bounds and lays out the row buttons beside it.
    void SetBounds(const QRect& bounds);
    // Three-way comparison of two rows by a column; 0 where the column has no property.
    virtual int CompareRows(int row1, int row2, int column) const;

    QString GetCellValue(int row, int column) const override;
    void CellValueChanging(int row, int column, const QString& newValue) override;
    void SetCellValue(int row, int column, const QString& value) override;
    bool HasRowObject(int row) const override { return RowObject(row) != nullptr; }
    int GetCellKind(int row, int column) const override { return CellKinds.value(column, 0); }
    QString GetCellItems(int row, int column) const override { return ColumnItems.value(column); }
    bool IsCellReadOnly(int row, int column) const override;
    bool IsColumnEditable(int row, int column) const override { return ColumnEditable.value(column, 0) != 0; }
    int RowCount() const override { return int(m_rows.size()); }
    TColor GetColumnColor(int column) const override;

protected:
    void changeEvent(QEvent* event) override;
    QList<QToolButton*> ButtonsInLayoutOrder() const;
    QVector<TBRNNamedObject*> m_rows;
    // The header's sort column (-1 none) and direction.
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};

class TBRNSortGrid : public TBRNGrid {
public:
    explicit TBRNSortGrid(QWidget* parent = nullptr);
    int SortColumn() const { return m_sortColumn; }
    Qt::SortOrder SortDirection() const { return m_sortOrder; }
    // The header click: the sort column again turns ascending into descending.
    void HeaderClick(int column);
    void SortRows(int column, Qt::SortOrder order);
};
