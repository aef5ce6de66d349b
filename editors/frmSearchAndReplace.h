// "Search & replace": the search text, the replacement, the options and a
// scope tree of the properties searched per object kind; and the results
// window that lists the hits with their found pieces in bold.
#pragma once

#include "editors/core/SearchReplaceCore.h"
#include "ui/frmSimple.h"

#include <QStyledItemDelegate>

class QCheckBox;
class QLineEdit;
class QPainter;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TBRNDatabaseSettings;

class TFormSearchAndReplace : public TFormSTD {
public:
    TFormSearchAndReplace(QWidget* owner, bool searchOnly, const TBRNDatabaseSettings* target,
                          TSearchSettings& settings);

    QTabWidget* pcPages = nullptr;
    QLineEdit* eSearch = nullptr;
    QLineEdit* eReplace = nullptr;
    QCheckBox* chCaseSensitive = nullptr;
    QCheckBox* chWholeWords = nullptr;
    QCheckBox* chRegEx = nullptr;
    QTreeWidget* tvScope = nullptr;
    QPushButton* bSelectAll = nullptr;
    QPushButton* bDeselectAll = nullptr;

    void SetAllChecked(bool checked);
    // The property node of a key (nullptr when the target has none).
    QTreeWidgetItem* ScopeNode(const QString& key) const;
    void ApplyOK() override;

private:
    TSearchSettings& m_settings;
};

// Paints a text whose "<BOLD>" pieces are bold, piece by piece from the left.
void PaintBoldPieces(QPainter& painter, const QRect& rect, const QFont& font, const QString& tagged,
                     const QColor& color);

class TBoldPiecesDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The results window of a search and replace: the hits to tick.
class TFormSearchResults : public TFormSTD {
public:
    TFormSearchResults(QWidget* owner, TSearchHits& hits, const QString& caption, const QString& info,
                       bool textColumns);

    QTreeWidget* grid = nullptr;
    QPushButton* bSelectAll = nullptr;
    QPushButton* bDeselectAll = nullptr;

    void SetAllSelected(bool selected);
    // Sorts by a column: ascending, or descending when it was sorted ascending.
    void SortByColumn(int column);
    void ApplyOK() override;

private:
    void fillRows();
    TSearchHits& m_hits;
    bool m_textColumns;
    int m_sortColumn = -1;
    bool m_sortDescending = false;
};

// The results window for a text search; true when closed with "&Replace".
bool ShowSearchResults(TSearchHits& hits);

// "Search" (searchOnly) or "Search & replace"; true on OK, with the settings stored.
bool ShowSearchAndReplaceDialog(bool searchOnly, const TBRNDatabaseSettings* target, TSearchSettings& settings);
