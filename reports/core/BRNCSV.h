// A small column-wise CSV table: named columns, each holding one value per
// row. It writes a table as UTF-8 text (no byte order mark), one line per row
// ending in CR LF, the file replaced whole or not at all; it reads CSV text
// back, undoing its own quoting (doubled quotes, separators and line breaks
// inside quotes).
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TBRNCSV {
public:
    TBRNCSV() = default;
    ~TBRNCSV() { Clear(); }
    TBRNCSV(const TBRNCSV&) = delete;
    TBRNCSV& operator=(const TBRNCSV&) = delete;

    // The field separator, one character ("," by default).
    QString Separator = QStringLiteral(",");
    // When on, writing starts with the line of column names and the first row
    // added to a table without columns names the columns.
    bool IncludeHeaders = true;

    // Appends a column and returns its (empty) value list.
    QStringList& AddColumn(const QString& name);
    int GetColumnCount() const { return static_cast<int>(m_columns.size()); }
    QString GetColumnName(int column) const;
    // The position of a column (name compared without regard to case); -1 when none.
    int IndexOfColumn(const QString& name) const;

    // Adds one row: value i goes to column i. A table without columns takes the
    // values as column names (header switch on) or as unnamed columns holding
    // the values as their first row (header switch off). More values than
    // columns raise EBRNException; missing values are left empty.
    void AddRow(const QStringList& values);
    void GetRow(int index, QStringList& list) const;
    QString GetRowText(int index) const;
    QString GetValue(int column, int row) const;
    QString GetValueByName(const QString& name, int row) const;
    void DeleteRow(int index);
    int GetRowCount() const;
    void Clear();

    // The text of one value in a line: inner double quotes doubled; enclosed in
    // double quotes when it holds the separator, a double quote, CR or LF.
    QString QuoteValue(const QString& value) const;
    // The whole file text: the header line (header switch on; unnamed columns
    // are named "Field" + position first) and one line per row, each ending
    // in CR LF.
    QString GetText();
    // Writes GetText() as UTF-8 without a byte order mark; an existing file is
    // replaced only when the new one is complete. Raises EFileError.
    void SaveToFile(const QString& fileName);

    // Clear, then AddRowFromText for every line.
    void LoadFromStrings(const QStringList& lines);
    // One line cut at the separator (quotes undone) and added by AddRow. An
    // empty line adds an empty value to a table of one column and nothing
    // otherwise.
    void AddRowFromText(const QString& line);
    // Clear, then every record of CSV text (records may hold quoted line
    // breaks) added as by AddRowFromText.
    void LoadFromText(const QString& text);
    // LoadFromText of a file read as UTF-8. Raises EFileError when it cannot be read.
    void LoadFromFile(const QString& fileName);

private:
    struct TColumn {
        QString Name;
        QStringList Values;
    };
    std::vector<std::unique_ptr<TColumn>> m_columns;
    void csv_AddRecord(const QStringList& pieces, bool emptyLine);
};

// The pieces of one line cut at every separator outside double quotes; a
// quoted piece loses its enclosing quotes and doubled quotes become one. An
// empty line gives no piece.
QStringList SplitCSVLine(const QString& line, QChar separator);
// The records of CSV text: lines end at CR LF, LF or CR outside quotes; a line
// break inside quotes belongs to the value. Each record as SplitCSVLine gives
// it (an empty line: an empty list). A final line break ends the last record.
QList<QStringList> SplitCSVText(const QString& text, QChar separator);
