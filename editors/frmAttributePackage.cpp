/*
 * Edits a package's name, items, description and to-do text in one dialog. Item edits go straight
 * into the package as they are made, so a text snapshot of the items is taken when the form is
 * built and put back on every result but OK. Name, description and to-do text stay in their
 * widgets until ApplyOK checks them, writes them and saves the file. Grid row n stands for item n
 * of the package; after items are added, deleted or moved, fillRows must rebuild the grid to keep
 * that true.
 */
#include "editors/frmAttributePackage.h"

#include "editors/DialogSteps.h"
#include "editors/core/PackagesCore.h"
#include "foundation/BRNException.h"
#include "model/SLDatatypes.h"
#include "model/zPackages.h"
#include "ui/DialogRunner.h"
#include "ui/UIServices.h"
#include "ui/zPropertiesEditor.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Keys for the stored widths, in the order of the grid columns. Loading and saving both use this
// list, so a new or moved column needs the same change here.
const QStringList attrpkg_WidthNames{QStringLiteral("ObjectName"), QStringLiteral("DataType"), QStringLiteral("NotNull"),
                                     QStringLiteral("Comment")};

// The list is empty if the package has no store or the store has no data types; setRow still adds
// the type an item already has.
QStringList attrpkg_TypeNames(const TBRNPackage& package)
{
    QStringList names;
    if (const TSLDatatypes* types = package.GetStore() ? package.GetStore()->GetDataTypes() : nullptr)
        types->GetNonDomainOnlyNames(names);
    names.sort(Qt::CaseInsensitive);
    return names;
}

QPlainTextEdit* attrpkg_MemoPage(QTabWidget* tabs, const char* name, const QString& caption)
{
    auto* page = new QWidget(tabs);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(6, 6, 6, 6);
    auto* memo = new QPlainTextEdit(page);
    memo->setObjectName(QLatin1String(name));
    layout->addWidget(memo);
    tabs->addTab(page, caption);
    return memo;
}

} // namespace

TFormAttributePackage::TFormAttributePackage(QWidget* owner, TBRNPackage& package)
    : TFormSTD(owner), m_package(package)
{
    setObjectName(QStringLiteral("FormAttributePackage"));
    setWindowTitle(QStringLiteral("Edit package : ") + package.GetName());
    HelpTopic = QStringLiteral("SettAttributepackageproperties");
    resize(940, 480);

    auto* layout = new QVBoxLayout(Panel1);
    layout->setContentsMargins(6, 6, 6, 6);
    PageControl = new QTabWidget(Panel1);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    layout->addWidget(PageControl);

    // General
    auto* general = new QWidget(PageControl);
    auto* form = new QFormLayout(general);
    eName = new QLineEdit(package.GetName(), general);
    eName->setObjectName(QStringLiteral("eName"));
    form->addRow(QStringLiteral("Package name:"), eName);
    PageControl->addTab(general, QStringLiteral("&General"));

    // Attributes: the grid with its row buttons, the focused item's properties beside it.
    auto* attributes = new QWidget(PageControl);
    auto* row = new QHBoxLayout(attributes);
    row->setContentsMargins(6, 6, 6, 6);
    auto* buttons = new QVBoxLayout;
    // The buttons appear from top to bottom in the order of the calls.
    const auto makeButton = [attributes, buttons](const char* name, const QString& text, const QString& hint) {
        auto* b = new QToolButton(attributes);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        b->setToolTip(hint);
        b->setFixedWidth(28);
        buttons->addWidget(b);
        return b;
    };
    bUp = makeButton("bUp", QStringLiteral("\u25B2"), QStringLiteral("Move attribute upwards"));
    bDown = makeButton("bDown", QStringLiteral("\u25BC"), QStringLiteral("Move attribute downwards"));
    bAdd = makeButton("bAdd", QStringLiteral("+"), QStringLiteral("Add attribute (CTRL-Insert)"));
    bDelete = makeButton("bDelete", QStringLiteral("\u2212"), QStringLiteral("Delete attribute (CTRL-Del)"));
    buttons->addStretch(1);
    row->addLayout(buttons);
    Grid = new QTableWidget(0, 4, attributes);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setHorizontalHeaderLabels({QStringLiteral("Attribute name"), QStringLiteral("Data type"),
                                     QStringLiteral("Not null"), QStringLiteral("Description")});
    const int widths[] = {140, 130, 60, 120};
    for (int c = 0; c < 4; ++c)
        Grid->setColumnWidth(c, widths[c]);
    // The default widths are set before this, so that stored ones can replace them.
    LoadTableColumnWidths(*Grid, QStringLiteral("grids\\packageitems"), attrpkg_WidthNames);
    Grid->verticalHeader()->hide();
    Grid->horizontalHeader()->setStretchLastSection(true);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    row->addWidget(Grid, 3);
    pcProperties = new QTabWidget(attributes);
    pcProperties->setObjectName(QStringLiteral("pcProperties"));
    peGeneral = new TPropertiesEditor(pcProperties);
    peGeneral->setObjectName(QStringLiteral("peGeneral"));
    peConstraints = new TPropertiesEditor(pcProperties);
    peConstraints->setObjectName(QStringLiteral("peConstraints"));
    for (TPropertiesEditor* editor : {peGeneral, peConstraints}) {
        editor->EmptyText = QStringLiteral("No attribute selected.");
        editor->OnPropertyChanging = [this](TPropertiesEditor*, TBRNNamedObject* object, const QString& name,
                                            const QString& value) {
            // Editing also ends when the user goes to Cancel. A bad value must not hold them up
            // there, as the items are restored anyway.
            if (object && !bCancel->hasFocus())
                object->ValidatePropertyValue(name, value);
        };
    }
    // One column: the panel beside the grid is narrow.
    peGeneral->AddProperty(1, 1, 0, QStringLiteral("Length"), QStringLiteral("Length"), 1);
    peGeneral->AddProperty(1, 1, 0, QStringLiteral("Precision"), QStringLiteral("Precision"), 1);
    peGeneral->AddProperty(1, 2, 0, QStringLiteral("Items"), QStringLiteral("Items"), 1);
    peGeneral->AddProperty(1, 3, 0, QStringLiteral("Expression"), QStringLiteral("Expression"), 1);
    peGeneral->AddProperty(1, 4, 0, QStringLiteral("Characterset"), QStringLiteral("Characterset"), 1);
    peGeneral->AddProperty(1, 5, 0, QStringLiteral("Zerofill"), QStringLiteral("Zerofill"), 3, QStringLiteral("Yes,No"));
    peGeneral->AddProperty(1, 6, 0, QStringLiteral("Unsigned"), QStringLiteral("Unsigned"), 3, QStringLiteral("Yes,No"));
    peGeneral->AddProperty(1, 7, 0, QStringLiteral("Autoincrement"), QStringLiteral("Autonumber"), 3,
                           QStringLiteral("Yes,No"));
    peGeneral->AddProperty(1, 8, 0, QStringLiteral("Seed"), QStringLiteral("Seed"), 1);
    peGeneral->AddProperty(1, 8, 0, QStringLiteral("Increment"), QStringLiteral("Increment"), 1);
    peConstraints->AddProperty(1, 1, 0, QStringLiteral("Check constraint"), QStringLiteral("CheckConstraint"), 1);
    peConstraints->AddProperty(1, 2, 0, QStringLiteral("Default value"), QStringLiteral("DefaultValue"), 1);
    pcProperties->addTab(peGeneral, QStringLiteral("General"));
    pcProperties->addTab(peConstraints, QStringLiteral("Constraints"));
    pcProperties->setMinimumWidth(330);
    row->addWidget(pcProperties, 2);
    PageControl->addTab(attributes, QStringLiteral("&Attributes"));

    memDescription = attrpkg_MemoPage(PageControl, "memDescription", QStringLiteral("&Description"));
    memDescription->setPlainText(package.GetDescription());
    memToDo = attrpkg_MemoPage(PageControl, "memToDo", QStringLiteral("&To Do"));
    memToDo->setPlainText(package.ToDo);

    // Taken before the handlers are connected, so no edit can get into the snapshot.
    m_keptItems = PackageItemsText(package);

    // Turns a member function into a slot that runs it inside RunDialogStep, the same wrapper that
    // cell and data type edits use. The pointer is captured by value, so the slot stays valid
    // after the constructor returns.
    const auto guarded = [this](void (TFormAttributePackage::*step)()) {
        return [this, step] { RunDialogStep(*this, [this, step] { (this->*step)(); }); };
    };
    connect(bAdd, &QToolButton::clicked, this, guarded(&TFormAttributePackage::AddItem));
    connect(bDelete, &QToolButton::clicked, this, guarded(&TFormAttributePackage::DeleteItem));
    connect(bUp, &QToolButton::clicked, this, [this] { MoveItem(-1); });
    connect(bDown, &QToolButton::clicked, this, [this] { MoveItem(1); });
    // Ctrl+Insert and Ctrl+Delete act as the row buttons on the attributes page.
    auto* addAction = new QAction(this);
    addAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Insert));
    connect(addAction, &QAction::triggered, this, [this, guarded] {
        // The shortcuts belong to the whole window, so the page has to be tested. Index 1 is the
        // attributes page, by the order of the addTab calls; ShowPage relies on the same number.
        if (PageControl->currentIndex() == 1)
            guarded(&TFormAttributePackage::AddItem)();
    });
    auto* deleteAction = new QAction(this);
    deleteAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    connect(deleteAction, &QAction::triggered, this, [this, guarded] {
        if (PageControl->currentIndex() == 1)
            guarded(&TFormAttributePackage::DeleteItem)();
    });
    addActions({addAction, deleteAction});
    connect(Grid, &QTableWidget::currentCellChanged, this, [this] { focusChanged(); });
    connect(Grid, &QTableWidget::cellChanged, this, [this](int r, int c) { cellChanged(r, c); });
    // Comes after the connections, with row 0 as the focus. A package without items ends up with
    // no current cell.
    fillRows(0);
}

TFormAttributePackage::~TFormAttributePackage()
{
    // Runs after OK and Cancel alike. The grid still exists here, because child widgets are
    // deleted later, by the base class destructor.
    SaveTableColumnWidths(*Grid, QStringLiteral("grids\\packageitems"), attrpkg_WidthNames);
}

// The row is also checked against the item count, since the grid and the package can differ for a
// moment while fillRows changes the number of rows.
TBRNPackageItem* TFormAttributePackage::FocusedItem() const
{
    const int row = Grid->currentRow();
    return row >= 0 && row < m_package.Items.Count() ? m_package.GetItem(row) : nullptr;
}

// An item takes precedence over the page number. If it is not in this package, the attributes page
// is shown and the current row stays. A page number out of range gives page 0.
void TFormAttributePackage::ShowPage(int page, TBRNPackageItem* item)
{
    if (item) {
        PageControl->setCurrentIndex(1);
        const int at = m_package.Items.IndexOf(item);
        if (at >= 0)
            Grid->setCurrentCell(at, 0);
        return;
    }
    PageControl->setCurrentIndex(page >= 0 && page < PageControl->count() ? page : 0);
    if (PageControl->currentIndex() == 0)
        eName->setFocus();
}

// Rebuilds every row from the package and makes the given row current; a focus out of range, such
// as -1, clears the current cell.
void TFormAttributePackage::fillRows(int focus)
{
    // Filling cells emits cellChanged; the flag stops that handler from writing the texts back
    // into the items.
    m_filling = true;
    Grid->setRowCount(m_package.Items.Count());
    for (int row = 0; row < m_package.Items.Count(); ++row)
        setRow(row);
    m_filling = false;
    if (focus >= 0 && focus < m_package.Items.Count())
        Grid->setCurrentCell(focus, 0);
    else
        Grid->setCurrentCell(-1, -1);
    // Needed even after setCurrentCell, which emits nothing if the cell was already current. When
    // item 1 of 3 is deleted, row 1 stays current but now stands for another item, and the
    // property editors would keep the old one.
    focusChanged();
}

void TFormAttributePackage::setRow(int row)
{
    // The flag is put back to its former value at the end, not to false: within fillRows it must
    // stay set for the rows that follow, while a call from cellChanged has to clear it again.
    const bool filling = m_filling;
    m_filling = true;
    TBRNPackageItem* item = m_package.GetItem(row);
    Grid->setItem(row, 0, new QTableWidgetItem(item->GetName()));
    auto* types = new QComboBox(Grid);
    types->addItems(attrpkg_TypeNames(m_package));
    // The current type may be absent from the store's list. It is added then, because a combo box
    // that is not editable ignores setCurrentText for a text it does not contain.
    if (types->findText(item->DataType->ListName) < 0)
        types->addItem(item->DataType->ListName);
    // Set before the signal is connected, so showing the present type does not count as an edit.
    types->setCurrentText(item->DataType->ListName);
    connect(types, &QComboBox::currentTextChanged, this, [this, types](const QString& text) {
        // Finds the row by its widget when the signal comes, so the handler does not depend on the
        // row number it was created with.
        for (int r = 0; r < Grid->rowCount(); ++r)
            if (Grid->cellWidget(r, 1) == types)
                RunDialogStep(*this, [this, r, text] {
                    TBRNPackageItem* it = m_package.GetItem(r);
                    // Validation comes first, so an exception from it leaves the item's type as it
                    // was.
                    it->ValidatePropertyValue(QStringLiteral("DataType"), text);
                    it->SetPropertyValue(QStringLiteral("DataType"), text);
                    // The property editors show this item, so they are given it again after the
                    // change of type.
                    if (FocusedItem() == it)
                        focusChanged();
                });
    });
    Grid->setCellWidget(row, 1, types);
    auto* notNull = new QTableWidgetItem;
    // There is no editable flag: the cell can be ticked but takes no text.
    notNull->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    notNull->setCheckState(item->NotNull ? Qt::Checked : Qt::Unchecked);
    Grid->setItem(row, 2, notNull);
    Grid->setItem(row, 3, new QTableWidgetItem(item->GetDescription()));
    m_filling = filling;
}

// With no focused item both editors get a null object, the case their EmptyText is meant for.
void TFormAttributePackage::focusChanged()
{
    TBRNPackageItem* item = FocusedItem();
    peGeneral->SetObject(item);
    peConstraints->SetObject(item);
}

// Carries an edit of the name, the not null box or the description into the item. Column 1 has no
// branch because its combo box has its own handler.
void TFormAttributePackage::cellChanged(int row, int column)
{
    if (m_filling || row < 0 || row >= m_package.Items.Count())
        return;
    TBRNPackageItem* item = m_package.GetItem(row);
    QTableWidgetItem* cell = Grid->item(row, column);
    if (!cell)
        return;
    RunDialogStep(*this, [&] {
        try {
            if (column == 0) {
                if (!bCancel->hasFocus())
                    item->ValidatePropertyValue(QStringLiteral("ObjectName"), cell->text());
                item->SetName(cell->text());
            } else if (column == 2) {
                item->NotNull = cell->checkState() == Qt::Checked;
            } else if (column == 3) {
                item->SetDescription(cell->text());
            }
        } catch (...) {
            // Puts the item's values back into the row, so a rejected name gives way to the old
            // one. This deletes the old cell objects: cell must not be used afterwards.
            setRow(row);
            throw;
        }
    });
}

void TFormAttributePackage::AddItem()
{
    TBRNPackageItem* item = m_package.AddItem();
    // The index is looked up, so the new item gets the focus wherever the package placed it.
    fillRows(m_package.Items.IndexOf(item));
}

void TFormAttributePackage::DeleteItem()
{
    TBRNPackageItem* item = FocusedItem();
    if (!item)
        return;
    if (!EditorConfirmDelete(QStringLiteral("item \"") + item->GetName() + QLatin1Char('"')))
        return;
    const int row = Grid->currentRow();
    m_package.Items.Delete(item);
    // The focus stays on the same row, now the next item. Deleting row 2 of 3 leaves two items, so
    // row 1 is taken; deleting the only item gives -1 and clears the focus.
    fillRows(row < m_package.Items.Count() ? row : m_package.Items.Count() - 1);
}

void TFormAttributePackage::MoveItem(int delta)
{
    const int from = Grid->currentRow();
    const int to = from + delta;
    // from needs its own test: with no current row it is -1, and moving down would give a valid
    // looking target of 0. At either end of the list nothing happens.
    if (from < 0 || to < 0 || to >= m_package.Items.Count())
        return;
    m_package.Items.Move(from, to);
    fillRows(to);
}

void TFormAttributePackage::ApplyOK()
{
    // Takes the focus from a cell or property still being edited, so that its value is committed
    // before the check and the save.
    bOK->setFocus();
    const QString newName = eName->text().trimmed();
    // Checked before anything is written; an exception here leaves the package untouched and the
    // dialog's input in place.
    CheckPackageEdit(m_package, newName);
    // The old values are kept because saving works on the package itself, which must already hold
    // the new ones.
    const QString oldName = m_package.GetName();
    const QString oldDescription = m_package.GetDescription();
    const QString oldToDo = m_package.ToDo;
    ApplyPackageEdit(m_package, newName, memDescription->toPlainText(), memToDo->toPlainText());
    try {
        m_package.SaveToFile();
    } catch (...) {
        // Nothing was replaced: the package keeps its name and file.
        ApplyPackageEdit(m_package, oldName, oldDescription, oldToDo);
        throw;
    }
    // Reached only after a successful save, so Renamed() does not report a name that was rolled
    // back.
    m_renamed = newName != oldName;
}

void TFormAttributePackage::done(int result)
{
    // Every way out but OK (Cancel, Escape, the window's close) restores the items.
    if (result != QDialog::Accepted)
        RestorePackageItems(m_package, m_keptItems);
    TFormSTD::done(result);
}

bool EditPackage(TBRNPackage* package, TBRNPackageItem* item, int page, bool& renamed)
{
    // Set at once, so the caller gets a defined value on every return.
    renamed = false;
    if (!package && item)
        package = item->GetPackage();
    if (!package)
        return false;
    TFormAttributePackage form(AppMainForm(), *package);
    form.ShowPage(page, item);
    if (RunModal(form, QDialog::Rejected) != QDialog::Accepted) {
        // done() has already restored the items when the dialog was rejected. Repeating it from
        // the same snapshot covers a run that ends as Rejected without passing through done().
        RestorePackageItems(*package, form.KeptItems());
        return false;
    }
    renamed = form.Renamed();
    return true;
}
