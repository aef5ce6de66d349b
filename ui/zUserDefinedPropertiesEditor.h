// Two small grids of names and values with optional category rows: the
// editor of one object's user-defined property values and the options list
// of the program options dialog.
#pragma once

#include "foundation/zSettingsList.h"
#include "ui/zGrid.h"

#include <QList>

class TBRNDataDictionary;
class TBRNUserDefinedProperty;

// A name column, a value column and category rows above groups of rows.
class TBRNCategoryGrid : public TBRNBaseGrid {
public:
    explicit TBRNCategoryGrid(QWidget* parent = nullptr);
    // The first row whose category caption equals Caption exactly; -1 when none.
    int FindCategoryNode(const QString& caption) const;
    bool IsCategoryRow(int row) const;
    int Indent() const { return m_indent; }

    bool IsCellReadOnly(int row, int column) const override;
    bool IsColumnEditable(int row, int column) const override { return column == 1; }
    int RowCount() const override { return int(m_rows.size()); }
    void PaintCell(QPainter& painter, const QRect& rect, int row, int column) const override;

protected:
    struct TRowRecord {
        QString Category;                               // not empty: a category row
        TBRNUserDefinedProperty* Definition = nullptr;  // user-defined property rows
        QString Option;                                 // option rows
        bool InCategory = false;                        // listed under a category row
    };
    // Category rows in the order of Categories, each followed by its members
    // (a member belongs to the category its group names, ignoring case), then
    // the members without a group. Widens the name column to the widest name.
    struct TMember {
        QString Group;
        QString Name;
        TRowRecord Record;
    };
    void buildRows(const QStringList& categories, const QList<TMember>& members);
    QList<TRowRecord> m_rows;
    int m_indent = 0;
};

class TBRNUserDefinedPropertiesEditor : public TBRNCategoryGrid {
public:
    explicit TBRNUserDefinedPropertiesEditor(QWidget* parent = nullptr);
    TBRNDataDictionary* DataDictionary = nullptr; // not owned
    void LoadProperties(int objectKind);
    void SetObject(TBRNNamedObject* object);
    TBRNNamedObject* GetObject() const { return m_object; }
    // The definition of a row; nullptr for a category row.
    TBRNUserDefinedProperty* RowDefinition(int row) const;

    QString GetCellValue(int row, int column) const override;
    void SetCellValue(int row, int column, const QString& value) override;
    int GetCellKind(int row, int column) const override;
    QString GetCellItems(int row, int column) const override;

private:
    TBRNNamedObject* m_object = nullptr;
};

class TBRNOptionsList : public TBRNCategoryGrid {
public:
    explicit TBRNOptionsList(QWidget* parent = nullptr);
    // Records the option under Name (found ignoring case); adds no row.
    void AddOption(const QString& category, const QString& caption, const QString& name, const QString& value,
                   int cellKind, const QString& items = QString());
    void FillRows();
    TBRNSettingsList Categories;
    TBRNSettingsList CellKinds;
    TBRNSettingsList Items;
    TBRNSettingsList Captions;
    TBRNSettingsList Values;

    QString GetCellValue(int row, int column) const override;
    void SetCellValue(int row, int column, const QString& value) override;
    int GetCellKind(int row, int column) const override;
    QString GetCellItems(int row, int column) const override;
    TColor GetColumnColor(int column) const override;
};
