/*
 * Keeps a table as separate value lists, one per column, so a row exists only as the same index in
 * each list. For reading, csv_Scan cuts text into records, csv_AddRecord decides what an empty one
 * means, and AddRow spreads the values over the columns. For writing, GetRowText and QuoteValue
 * feed GetText, whose result SaveToFile encodes. The first column's length counts as the row
 * count, so code that appends through the list AddColumn returns has to fill the columns evenly.
 */
#include "reports/core/BRNCSV.h"

#include "foundation/BRNException.h"
#include "foundation/FileUtils.h"

#include <QFile>
#include <QSaveFile>

QStringList& TBRNCSV::AddColumn(const QString& name)
{
    auto column = std::make_unique<TColumn>();
    column->Name = name;
    // Every column holds as many values as the others.
    for (int i = 0, n = GetRowCount(); i < n; ++i)
        column->Values.append(QString());
    // The column lives on the heap, so the returned list stays valid while m_columns grows; Clear
    // ends its life.
    m_columns.push_back(std::move(column));
    return m_columns.back()->Values;
}

QString TBRNCSV::GetColumnName(int column) const
{
    if (column < 0 || column >= GetColumnCount())
        return QString();
    return m_columns[column]->Name;
}

int TBRNCSV::IndexOfColumn(const QString& name) const
{
    for (int i = 0; i < GetColumnCount(); ++i)
        if (m_columns[i]->Name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// With headers on, {"id", "name"} given to an empty table makes two columns and no row; {"7"} then
// adds the row "7", "". With headers off, the first call makes two unnamed columns and falls
// through to the loop, which stores the values as row 0. A row that is too long raises before
// anything is appended.
void TBRNCSV::AddRow(const QStringList& values)
{
    if (m_columns.empty()) {
        for (const QString& value : values)
            AddColumn(IncludeHeaders ? value : QString());
        if (IncludeHeaders)
            return;
    } else if (values.size() > GetColumnCount())
        throw EBRNException(QStringLiteral("The row has %1 values but the table has %2 columns.")
                                .arg(values.size())
                                .arg(GetColumnCount()));
    for (int i = 0; i < GetColumnCount(); ++i)
        m_columns[i]->Values.append(i < values.size() ? values[i] : QString());
}

void TBRNCSV::GetRow(int index, QStringList& list) const
{
    list.clear();
    for (const auto& column : m_columns)
        list.append(column->Values.value(index));
}

QString TBRNCSV::GetRowText(int index) const
{
    QStringList quoted;
    for (const auto& column : m_columns)
        quoted.append(QuoteValue(column->Values.value(index)));
    return quoted.join(Separator);
}

QString TBRNCSV::GetValue(int column, int row) const
{
    if (column < 0 || column >= GetColumnCount())
        return QString();
    return m_columns[column]->Values.value(row);
}

// An unknown name becomes column -1, which GetValue answers with an empty string.
QString TBRNCSV::GetValueByName(const QString& name, int row) const
{
    return GetValue(IndexOfColumn(name), row);
}

void TBRNCSV::DeleteRow(int index)
{
    if (index < 0 || index >= GetRowCount())
        return;
    // The row count comes from the first column alone, so a shorter list is checked before its
    // value is removed.
    for (auto& column : m_columns)
        if (index < column->Values.size())
            column->Values.removeAt(index);
}

int TBRNCSV::GetRowCount() const
{
    return m_columns.empty() ? 0 : static_cast<int>(m_columns.front()->Values.size());
}

void TBRNCSV::Clear()
{
    while (!m_columns.empty())
        m_columns.pop_back();
}

QString TBRNCSV::QuoteValue(const QString& value) const
{
    // With "," as separator, a,b becomes "a,b" and say "hi" becomes "say ""hi""". A value holding
    // a quote is enclosed too, since the scanner undoes doubling only inside quotes.
    const bool quote = (!Separator.isEmpty() && value.contains(Separator)) || value.contains(QLatin1Char('"'))
                       || value.contains(QLatin1Char('\r')) || value.contains(QLatin1Char('\n'));
    QString text = value;
    text.replace(QLatin1String("\""), QLatin1String("\"\""));
    if (quote)
        return QLatin1Char('"') + text + QLatin1Char('"');
    return text;
}

QString TBRNCSV::GetText()
{
    QStringList lines;
    if (IncludeHeaders) {
        QStringList names;
        for (int i = 0; i < GetColumnCount(); ++i) {
            // The made-up name is stored in the column, so it outlasts this call: an unnamed third
            // column is Field2 from now on, also for IndexOfColumn.
            if (m_columns[i]->Name.isEmpty())
                m_columns[i]->Name = QStringLiteral("Field") + QString::number(i);
            names.append(QuoteValue(m_columns[i]->Name));
        }
        lines.append(names.join(Separator));
    }
    for (int row = 0, n = GetRowCount(); row < n; ++row)
        lines.append(GetRowText(row));
    QString text;
    for (const QString& line : lines)
        text += line + QLatin1String("\r\n");
    return text;
}

void TBRNCSV::SaveToFile(const QString& fileName)
{
    const QByteArray bytes = GetText().toUtf8();
    // QSaveFile writes to a temporary file and replaces the target only in commit. If a step
    // fails, the exception leaves without a commit and the old file stays.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw EFileError(QStringLiteral("Cannot write file \"%1\": %2").arg(fileName, file.errorString()));
}

// Blank lines that come before the first column exists are skipped, so they cannot use up the
// header row.
void TBRNCSV::csv_AddRecord(const QStringList& pieces, bool emptyLine)
{
    if (emptyLine) {
        // The writer gives an empty line for a row of one empty value.
        if (GetColumnCount() == 1)
            AddRow({QString()});
        return;
    }
    AddRow(pieces);
}

void TBRNCSV::LoadFromStrings(const QStringList& lines)
{
    Clear();
    for (const QString& line : lines)
        AddRowFromText(line);
}

void TBRNCSV::AddRowFromText(const QString& line)
{
    // Emptiness is judged on the raw line: a line holding just "" is not empty and passes one
    // empty value to AddRow.
    csv_AddRecord(SplitCSVLine(line, Separator.isEmpty() ? QChar(',') : Separator[0]), line.isEmpty());
}

// If a record is too long, AddRow raises and the records before it stay in the table; the former
// content is already gone.
void TBRNCSV::LoadFromText(const QString& text)
{
    Clear();
    const QList<QStringList> records = SplitCSVText(text, Separator.isEmpty() ? QChar(',') : Separator[0]);
    for (const QStringList& record : records)
        csv_AddRecord(record, record.isEmpty());
}

void TBRNCSV::LoadFromFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFileError(QStringLiteral("Cannot read file \"%1\": %2").arg(fileName, file.errorString()));
    // Reached only once the file is open, so a file that cannot be opened leaves the current table
    // as it was.
    LoadFromText(QString::fromUtf8(file.readAll()));
}

// The one CSV scanner: with breaksEndRecords, CR LF, LF or CR outside quotes
// end a record; otherwise the text is one record whatever it holds.
static QList<QStringList> csv_Scan(const QString& text, QChar separator, bool breaksEndRecords)
{
    QList<QStringList> records;
    QStringList record;
    QString piece;
    bool lineEmpty = true;   // nothing read on this line yet
    bool inQuotes = false;
    // A quote opens a quoted piece only here, as its first character; in 5"x the quote is plain
    // text.
    bool atPieceStart = true;
    const auto endRecord = [&]() {
        if (!lineEmpty)
            record.append(piece);
        records.append(record);
        record.clear();
        piece.clear();
        lineEmpty = true;
        atPieceStart = true;
    };
    const int n = static_cast<int>(text.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (inQuotes) {
            // Inside quotes, separators and line breaks are ordinary characters. Two quotes give
            // one, the second being skipped by ++i; a single one closes the quoted part, and text
            // after it still joins the piece, so "a"b reads as ab.
            if (c != QLatin1Char('"'))
                piece += c;
            else if (i + 1 < n && text[i + 1] == QLatin1Char('"'))
                piece += text[++i];
            else
                inQuotes = false;
            continue;
        }
        if (breaksEndRecords && (c == QLatin1Char('\r') || c == QLatin1Char('\n'))) {
            // CR LF is taken as one break; otherwise its LF would add an empty record.
            if (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n'))
                ++i;
            endRecord();
            continue;
        }
        lineEmpty = false;
        if (c == separator) {
            record.append(piece);
            piece.clear();
            atPieceStart = true;
        } else if (c == QLatin1Char('"') && atPieceStart) {
            inQuotes = true;
            atPieceStart = false;
        } else {
            atPieceStart = false;
            piece += c;
        }
    }
    // Ends a last record that has no line break. For a,b CR LF nothing is pending here, so no
    // extra record appears, while a, still gives "a" and an empty piece.
    if (!lineEmpty || inQuotes)
        endRecord();
    return records;
}

QList<QStringList> SplitCSVText(const QString& text, QChar separator)
{
    return csv_Scan(text, separator, true);
}

QStringList SplitCSVLine(const QString& line, QChar separator)
{
    // An empty line yields no record at all, and value(0) turns that into an empty list.
    return csv_Scan(line, separator, false).value(0);
}
