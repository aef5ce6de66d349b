/*
 * Lists the to-do texts found in a dictionary and lets the user edit, delete or export them. Row r
 * of the table shows m_items[r], so a removal has to take the same index from both, and reordering
 * only one of them would make the buttons act on the wrong entry. Edits and deletions are applied
 * through SetToDoText at once, which is why the dialog has a Close button and no OK.
 */
#include "editors/frmToDoList.h"

#include "editors/DialogSteps.h"
#include "foundation/BRNException.h"
#include "ui/DialogRunner.h"
#include "ui/UIServices.h"
#include "ui/frmDialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TFormToDoList::TFormToDoList(QWidget* owner, TBRNDataDictionary* dictionary)
    : TFormSTD(owner), m_dictionary(dictionary)
{
    setObjectName(QStringLiteral("FormToDoList"));
    setWindowTitle(QStringLiteral("To Do list"));
    HelpTopic = QStringLiteral("Usingthetodolist");
    resize(560, 380);
    bOK->hide();
    bCancel->setText(QStringLiteral("Close"));
    // Called after the OK button is hidden and the caption changed, so the arrangement starts from
    // the final state of the buttons.
    ArrangeButtons();

    auto* layout = new QHBoxLayout(Panel1);
    layout->setContentsMargins(8, 8, 8, 8);
    Grid = new QTableWidget(0, 2, Panel1);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setHorizontalHeaderLabels({QStringLiteral("To Do"), QStringLiteral("Object")});
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->verticalHeader()->hide();
    Grid->horizontalHeader()->setStretchLastSection(true);
    Grid->setColumnWidth(0, 260);
    // Loaded after the default width is set, so that stored widths can replace it. The key and
    // column names must match those in the destructor.
    LoadTableColumnWidths(*Grid, QStringLiteral("grids\\todolist"), {QStringLiteral("TODO"), QStringLiteral("OBJECT")});
    layout->addWidget(Grid, 1);

    auto* buttons = new QVBoxLayout;
    const auto makeButton = [this, buttons](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, Panel1);
        b->setObjectName(QLatin1String(name));
        buttons->addWidget(b);
        return b;
    };
    bEditView = makeButton("bEditView", QStringLiteral("&Edit/View"));
    bDeleteAttribute = makeButton("bDeleteAttribute", QStringLiteral("&Delete"));
    bSave = makeButton("bSave", QStringLiteral("Save to file..."));
    buttons->addStretch(1);
    layout->addLayout(buttons);

    connect(bEditView, &QPushButton::clicked, this, [this] { RunDialogStep(*this, [this] { EditView(); }); });
    connect(Grid, &QTableWidget::cellDoubleClicked, this,
            [this] { RunDialogStep(*this, [this] { EditView(); }); });
    connect(bDeleteAttribute, &QPushButton::clicked, this,
            [this] { RunDialogStep(*this, [this] { DeleteFocused(); }); });
    connect(bSave, &QPushButton::clicked, this, [this] { RunDialogStep(*this, [this] { SaveToFile(); }); });
    // Comes last because it fills the table, which must exist by then.
    Collect();
}

// Saving here covers every way of closing the dialog. The table still exists at this point, as
// child widgets are deleted later, by the base class destructor.
TFormToDoList::~TFormToDoList()
{
    SaveTableColumnWidths(*Grid, QStringLiteral("grids\\todolist"), {QStringLiteral("TODO"), QStringLiteral("OBJECT")});
}

// Reads everything anew from the dictionary; without one the list is empty.
void TFormToDoList::Collect()
{
    m_items = m_dictionary ? CollectToDoItems(*m_dictionary) : std::vector<TBRNToDoItem>();
    fillRows();
}

void TFormToDoList::fillRows()
{
    Grid->setRowCount(int(m_items.size()));
    for (int row = 0; row < int(m_items.size()); ++row)
        setRow(row);
    // Makes the first row current, so the buttons have an entry to work on straight away.
    if (!m_items.empty())
        Grid->setCurrentCell(0, 0);
}

void TFormToDoList::setRow(int row)
{
    const TBRNToDoItem& item = m_items[size_t(row)];
    // The grid shows each text on one line.
    QString shown = item.ToDo;
    // The pair is replaced before the single line feed, otherwise a carriage return would stay
    // behind. "a\r\nb\nc" becomes "a b c"; the full text remains in m_items.
    shown.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(QLatin1Char('\n'), QLatin1Char(' '));
    Grid->setItem(row, 0, new QTableWidgetItem(shown));
    Grid->setItem(row, 1, new QTableWidgetItem(item.ObjectText));
}

void TFormToDoList::EditView()
{
    const int row = Grid->currentRow();
    if (row < 0 || row >= int(m_items.size()))
        return;
    TFormMemoDialog editor(this);
    editor.setWindowTitle(QStringLiteral("Text editor"));
    // Taken from m_items and not from the cell, whose text has lost its line breaks.
    editor.memText->setPlainText(m_items[size_t(row)].ToDo);
    if (RunModal(editor, QDialog::Rejected) != QDialog::Accepted)
        return;
    const QString text = editor.memText->toPlainText();
    // A true result means the entry stays in the list and only its row needs refreshing; on false
    // it is dropped from both the list and the table below.
    if (SetToDoText(m_items[size_t(row)], text)) {
        setRow(row);
        return;
    }
    m_items.erase(m_items.begin() + row);
    Grid->removeRow(row);
}

void TFormToDoList::DeleteFocused()
{
    const int row = Grid->currentRow();
    if (row < 0 || row >= int(m_items.size()))
        return;
    // Deleting an entry means giving it an empty to-do text. The result is not needed, since the
    // row goes in either case.
    SetToDoText(m_items[size_t(row)], QString());
    m_items.erase(m_items.begin() + row);
    Grid->removeRow(row);
}

// Exports from the dictionary rather than from the table's rows. Cancelling either the delimiter
// question or the file selection ends it with nothing written.
void TFormToDoList::SaveToFile()
{
    if (!m_dictionary)
        return;
    TFormInputDialog input(this);
    input.setObjectName(QStringLiteral("FormToDoDelimiter"));
    input.setWindowTitle(QStringLiteral("Save to file..."));
    input.lQuestion->setText(QStringLiteral("Delimiter"));
    input.lQuestion->adjustSize();
    input.lInfo->clear();
    input.eAnswer->setText(QStringLiteral("|"));
    if (RunModal(input, QDialog::Rejected) != QDialog::Accepted)
        return;
    const QString delimiter = input.eAnswer->text();
    // Checked without trimming, so a space or a tab is accepted as delimiter. The exception comes
    // before a file name is asked for.
    if (delimiter.isEmpty())
        throw EBRNException(QStringLiteral("Delimiter required."));
    const QString fileName =
        SelectSaveFileName(QString(), QString(), QStringLiteral("Text files|*.txt|All files|*.*"), QStringLiteral(".txt"));
    if (fileName.isEmpty())
        return;
    ExportToDoList(*m_dictionary, delimiter, fileName);
}

void ShowToDoList(TBRNDataDictionary* dictionary)
{
    if (!dictionary)
        return;
    TFormToDoList form(AppMainForm(), dictionary);
    // The result is ignored because every change has already been applied by the time the dialog
    // closes.
    RunModal(form, QDialog::Rejected);
}
