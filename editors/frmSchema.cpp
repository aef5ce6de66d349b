/*
 * Edits the schemas of dictionary objects and the list of schema names in a two-page dialog,
 * holding the changes in Work until OK. Shown contains indexes into Work.Rows in display order and
 * each grid item carries its index, so filtering and sorting rearrange Shown while Work.Rows stays
 * in place. Ticks and schema combos write straight into Work.Rows, and the buttons of the second
 * page change the names through Work. The controls are then refilled from Work; RebuildFilter has
 * to come before RebuildShown, which reads the filter box.
 */
#include "editors/frmSchema.h"

#include "foundation/Services.h"
#include "model/ObjectKinds.h"
#include "ui/DialogRunner.h"
#include "ui/UIServices.h"
#include "ui/frmDialog.h"

#include <QComboBox>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>

namespace {

// A one-line question in the input dialog; "" on Cancel.
QString schema_Ask(const QString& caption, const QString& question, const QString& value)
{
    TFormInputDialog dialog(AppMainForm());
    dialog.setObjectName(QStringLiteral("FormInputDialog"));
    dialog.setWindowTitle(caption);
    dialog.lQuestion->setText(question + QLatin1Char(':'));
    dialog.lQuestion->adjustSize();
    dialog.eAnswer->setText(value);
    if (RunModal(dialog, QDialog::Rejected) != QDialog::Accepted)
        return QString();
    // An answer of blanks is trimmed to "" and so looks like Cancel to the callers.
    return dialog.eAnswer->text().trimmed();
}

// A button's command: an error is reported, never passed to the event loop.
template <class F>
void schema_Guarded(F f)
{
    // Only std::exception and its descendants are caught, and their text is taken as UTF-8.
    try {
        f();
    } catch (const std::exception& error) {
        ShowErrorMessage(QString::fromUtf8(error.what()));
    }
}

} // namespace

// The dictionary is dereferenced to build Work, so it must not be null; ShowManageSchemas checks
// that first.
TFormSchema::TFormSchema(QWidget* owner, TBRNDataDictionary* dictionary, TBRNUndoList* undo)
    : TFormSTD(owner), Work(*dictionary), m_undo(undo)
{
    setObjectName(QStringLiteral("FormSchema"));
    setWindowTitle(QStringLiteral("Manage schemas/owners"));
    HelpTopic = QStringLiteral("Workingwithschemas");
    resize(560, 480);
    auto* layout = new QVBoxLayout(Panel1);
    layout->setContentsMargins(4, 4, 4, 4);
    pcPages = new QTabWidget(Panel1);
    pcPages->setObjectName(QStringLiteral("pcPages"));
    layout->addWidget(pcPages);

    auto* assign = new QWidget;
    auto* assignLayout = new QVBoxLayout(assign);
    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(new QLabel(QStringLiteral("Filter by schema:"), assign));
    cbFilter = new QComboBox(assign);
    cbFilter->setObjectName(QStringLiteral("cbFilter"));
    filterRow->addWidget(cbFilter, 1);
    assignLayout->addLayout(filterRow);
    Grid = new QTreeWidget(assign);
    Grid->setObjectName(QStringLiteral("grdSchemas"));
    Grid->setRootIsDecorated(false);
    Grid->setColumnCount(4);
    Grid->setHeaderLabels({QString(), QStringLiteral("object type"), QStringLiteral("Schema/owner"),
                           QStringLiteral("Name")});
    Grid->setColumnWidth(0, 30);
    Grid->setColumnWidth(1, 85);
    Grid->setColumnWidth(2, 130);
    Grid->setColumnWidth(3, 140);
    Grid->header()->setSectionResizeMode(0, QHeaderView::Fixed);
    Grid->setSortingEnabled(false);
    // Only the check box column counts. The row is the index stored in the item and not its
    // position: after a filter or sort the third line may well be Work.Rows[7].
    QObject::connect(Grid, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        if (column != 0)
            return;
        const int row = item->data(0, Qt::UserRole).toInt();
        Work.Rows[row].Marked = item->checkState(0) == Qt::Checked;
        updateButtons();
    });
    assignLayout->addWidget(Grid, 1);
    auto* buttons = new QHBoxLayout;
    auto button = [&](QPushButton*& b, const char* name, const char* caption, QWidget* parent, QHBoxLayout* row) {
        b = new QPushButton(QLatin1String(caption), parent);
        b->setObjectName(QLatin1String(name));
        row->addWidget(b);
    };
    button(bSelectAll, "bSelectAll", "Select &all", assign, buttons);
    button(bDeselectAll, "bDeselectAll", "&Deselect all", assign, buttons);
    button(bInvert, "bInvert", "&Invert selection", assign, buttons);
    buttons->addStretch(1);
    button(bChangeSchema, "bChangeSchema", "&Change schema for selection", assign, buttons);
    assignLayout->addLayout(buttons);
    pcPages->addTab(assign, QStringLiteral("Assigning schemas/owners"));

    auto* edit = new QWidget;
    auto* editLayout = new QHBoxLayout(edit);
    lbSchemas = new QListWidget(edit);
    lbSchemas->setObjectName(QStringLiteral("lbSchemas"));
    editLayout->addWidget(lbSchemas, 1);
    auto* column = new QVBoxLayout;
    // Each tuple holds the address of a member pointer, so the loop can store the new button in
    // the member.
    for (auto [b, name, caption] : {std::tuple{&bNew, "bNew", "New..."}, std::tuple{&bRename, "bRename", "Rename..."},
                                    std::tuple{&bDelete, "bDelete", "Delete"}}) {
        *b = new QPushButton(QLatin1String(caption), edit);
        (*b)->setObjectName(QLatin1String(name));
        column->addWidget(*b);
    }
    column->addStretch(1);
    editLayout->addLayout(column);
    pcPages->addTab(edit, QStringLiteral("Edit schemas/owners"));

    QObject::connect(bSelectAll, &QPushButton::clicked, this, [this] { SetMarks(1); });
    QObject::connect(bDeselectAll, &QPushButton::clicked, this, [this] { SetMarks(0); });
    QObject::connect(bInvert, &QPushButton::clicked, this, [this] { SetMarks(2); });
    QObject::connect(bChangeSchema, &QPushButton::clicked, this, [this] { schema_Guarded([this] { ChangeSchemaClick(); }); });
    QObject::connect(bNew, &QPushButton::clicked, this, [this] { schema_Guarded([this] { NewClick(); }); });
    QObject::connect(bRename, &QPushButton::clicked, this, [this] { schema_Guarded([this] { RenameClick(); }); });
    QObject::connect(bDelete, &QPushButton::clicked, this, [this] { schema_Guarded([this] { DeleteClick(); }); });
    QObject::connect(lbSchemas, &QListWidget::itemDoubleClicked, this, [this] { schema_Guarded([this] { RenameClick(); }); });
    // The activated signal fires only for a choice by the user, so RebuildFilter can empty and
    // refill the box without filtering the rows on the way.
    QObject::connect(cbFilter, &QComboBox::activated, this, [this] { RebuildShown(); });
    Grid->header()->setSectionsClickable(true);
    QObject::connect(Grid->header(), &QHeaderView::sectionClicked, this, [this](int column) { SortBy(column); });
    // Connected after both addTab calls, because adding the first tab already changes the current
    // page. Returning to the first page rebuilds it, as the names may have changed on the other
    // one; this also puts the filter back to <ALL>.
    QObject::connect(pcPages, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == 0) {
            RebuildFilter();
            RebuildShown();
            Grid->setFocus();
        } else {
            // Gives Rename and Delete a row to work on, since both return at once without a
            // current one.
            if (lbSchemas->currentRow() < 0 && lbSchemas->count() > 0)
                lbSchemas->setCurrentRow(0);
            lbSchemas->setFocus();
        }
    });
    fillSchemaList();
    RebuildFilter();
    RebuildShown();
}

// Finds the current row again by its text after the refill. A name that has just been renamed or
// deleted is no longer found, and the loop then sets no row.
void TFormSchema::fillSchemaList()
{
    const QString current = lbSchemas->currentItem() ? lbSchemas->currentItem()->text() : QString();
    lbSchemas->clear();
    lbSchemas->addItems(Work.Schemas);
    for (int i = 0; i < lbSchemas->count(); ++i)
        if (lbSchemas->item(i)->text() == current)
            lbSchemas->setCurrentRow(i);
    updateButtons();
}

void TFormSchema::updateButtons()
{
    // Only marks on shown rows count, because ChangeSchemaClick applies the schema to Shown: a
    // marked row hidden by the filter does not enable the button.
    bool any = false;
    for (int i : Shown)
        any = any || Work.Rows[i].Marked;
    bChangeSchema->setEnabled(any);
    bRename->setEnabled(lbSchemas->count() > 0);
    bDelete->setEnabled(lbSchemas->count() > 0);
}

// Leaves the grid alone, so callers follow it with RebuildShown. The two fixed entries must stay
// at positions 0 and 1, where the bold font is set to tell them from schema names.
void TFormSchema::RebuildFilter()
{
    cbFilter->clear();
    cbFilter->addItem(QStringLiteral("<ALL>"));
    cbFilter->addItem(QStringLiteral("<EMPTY>"));
    QFont bold = cbFilter->font();
    bold.setBold(true);
    cbFilter->setItemData(0, bold, Qt::FontRole);
    cbFilter->setItemData(1, bold, Qt::FontRole);
    cbFilter->addItems(Work.Schemas);
    cbFilter->setCurrentIndex(0);
}

// Starts from Work.Filter again, so an order made by SortBy gives way to the order Filter returns.
void TFormSchema::RebuildShown()
{
    Shown = Work.Filter(cbFilter->currentText());
    fillRows();
}

void TFormSchema::SortBy(int column)
{
    // Column 0 holds the check boxes and has no sort key.
    if (column < 1 || column > 3)
        return;
    // Needs the previous column and direction, so m_sortColumn is set afterwards. Clicks on column
    // 3 give ascending, descending, ascending; a click on column 2 after that starts ascending.
    m_sortAscending = !(column == m_sortColumn && m_sortAscending);
    m_sortColumn = column;
    auto key = [this, column](int row) {
        const TSchemaRow& r = Work.Rows[row];
        return column == 1 ? ObjectKindDisplayName(r.Kind) : column == 2 ? r.Schema : r.Name;
    };
    // Stable, so equal keys keep their order: sorting by name and then by schema lists the objects
    // of each schema by name. Descending turns the comparison round instead of reversing the list,
    // which keeps ties in order both ways.
    std::stable_sort(Shown.begin(), Shown.end(), [&](int x, int y) {
        const int c = QString::compare(key(x), key(y), Qt::CaseInsensitive);
        return m_sortAscending ? c < 0 : c > 0;
    });
    fillRows();
}

void TFormSchema::fillRows()
{
    // Setting data in column 0 would run the itemChanged handler, which writes Marked and
    // refreshes the buttons for each row being built.
    const QSignalBlocker block(Grid);
    Grid->clear();
    // The blank entry in front stands for an object without a schema.
    QStringList choices{QString()};
    choices << Work.Schemas;
    for (int i : Shown) {
        const TSchemaRow& r = Work.Rows[i];
        auto* item = new QTreeWidgetItem(Grid);
        item->setData(0, Qt::UserRole, i);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
        item->setText(1, ObjectKindDisplayName(r.Kind));
        item->setText(3, r.Name);
        auto* combo = new QComboBox;
        combo->addItems(choices);
        // With schemas a and b the choices are "", a, b, so b gives index 2. A schema missing from
        // the list gives -1, which is raised to 0, the blank entry.
        combo->setCurrentIndex(std::max<qsizetype>(0, choices.indexOf(r.Schema)));
        // Connected after the index is set, so building the combo writes nothing to Work. A row
        // whose schema is changed here stays in view until the next RebuildShown, even if it no
        // longer matches the filter.
        QObject::connect(combo, &QComboBox::currentTextChanged, this,
                         [this, i](const QString& text) { Work.Rows[i].Schema = text; });
        Grid->setItemWidget(item, 2, combo);
    }
    updateButtons();
}

// Walks the items of the grid, so rows outside the filter keep their marks. Signals are blocked
// because the mark is written here directly and one updateButtons at the end is enough.
void TFormSchema::SetMarks(int mode)
{
    const QSignalBlocker block(Grid);
    for (int n = 0; n < Grid->topLevelItemCount(); ++n) {
        QTreeWidgetItem* item = Grid->topLevelItem(n);
        TSchemaRow& r = Work.Rows[item->data(0, Qt::UserRole).toInt()];
        r.Marked = mode == 2 ? !r.Marked : mode == 1;
        item->setCheckState(0, r.Marked ? Qt::Checked : Qt::Unchecked);
    }
    updateButtons();
}

void TFormSchema::ChangeSchemaClick()
{
    // An empty answer ends the command, so clearing the schema needs an entry with a text of its
    // own.
    QStringList choices{QStringLiteral("<EMPTY>")};
    choices << Work.Schemas;
    const QString answer = InputDialog(QStringLiteral("Select schema to apply to selection"),
                                       QStringLiteral("Which schema must be applied to the selection?"), QString(),
                                       choices);
    if (answer.isEmpty())
        return;
    Work.SetSchemaOfMarked(Shown, answer);
    // Filters again, so rows that no longer match because of their new schema leave the grid.
    RebuildShown();
}

void TFormSchema::NewClick()
{
    const QString name = schema_Ask(QStringLiteral("New schema/owner"), QStringLiteral("Schema/owner name"),
                                    QStringLiteral("new_schema"));
    if (name.isEmpty())
        return;   // cancelled
    // An exception here goes to schema_Guarded and skips the refill, so the list box stays as it
    // was.
    Work.AddSchema(name);
    fillSchemaList();
    lbSchemas->setCurrentRow(lbSchemas->count() - 1);
}

void TFormSchema::RenameClick()
{
    // Possible even with the button enabled: updateButtons looks at the number of names, not at
    // the current row.
    if (!lbSchemas->currentItem())
        return;
    const QString old = lbSchemas->currentItem()->text();
    const QString name = schema_Ask(QStringLiteral("Rename schema/owner"), QStringLiteral("Rename/owner name"), old);
    Work.RenameSchema(old, name);
    fillSchemaList();
}

void TFormSchema::DeleteClick()
{
    if (!lbSchemas->currentItem())
        return;
    const QString name = lbSchemas->currentItem()->text();
    if (!AskYesNo(QStringLiteral("Are you sure that you want to delete Schema \"%1\"?").arg(name)))
        return;
    Work.DeleteSchema(name);
    fillSchemaList();
}

// The one place where the form writes Work back; after Cancel it is dropped together with the
// form.
void TFormSchema::ApplyOK() { Work.Apply(m_undo); }

bool ShowManageSchemas(TBRNDataDictionary* dictionary, TBRNUndoList* undo)
{
    // A missing dictionary gives the same result as Cancel, and no window opens.
    if (!dictionary)
        return false;
    TFormSchema form(AppMainForm(), dictionary, undo);
    return RunModal(form, QDialog::Rejected) == QDialog::Accepted;
}
