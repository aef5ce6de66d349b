/*
 * Lists the packages of one target database and adds, edits and deletes them through a store that
 * the form owns. Choosing a target runs SetTargetName, which switches the store and rebuilds the
 * grid. The grid holds only texts, so FocusedPackage finds its way back to the package by the name
 * in the first column. Work is done on the store while the dialog is open; what ShowPackages hands
 * back are the lists of renamed packages, kept for the target the dialog was opened with.
 */
#include "editors/frmPackages.h"

#include "editors/DialogSteps.h"
#include "editors/frmAttributePackage.h"
#include "foundation/BRNException.h"
#include "foundation/Services.h"
#include "model/TargetDatabases.h"
#include "model/zPackages.h"
#include "ui/DialogRunner.h"
#include "ui/UIServices.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

TFormPackages::TFormPackages(QWidget* owner, const QString& dbid)
    : TFormSTD(owner), m_store(std::make_unique<TBRNPackages>(nullptr)), m_firstDBID(dbid)
{
    setObjectName(QStringLiteral("FormPackages"));
    setWindowTitle(QStringLiteral("Packages"));
    HelpTopic = QStringLiteral("Attributepackages");
    resize(480, 400);
    // Changes take effect as they are made, so there is nothing to confirm and only a Close button
    // remains. ArrangeButtons is called after both changes so that it works on the final set of
    // buttons.
    bOK->hide();
    bCancel->setText(QStringLiteral("Close"));
    ArrangeButtons();

    auto* layout = new QVBoxLayout(Panel1);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(new QLabel(QStringLiteral("Show packages for the following target DBMS:"), Panel1));
    cbTargetDBMS = new QComboBox(Panel1);
    cbTargetDBMS->setObjectName(QStringLiteral("cbTargetDBMS"));
    QStringList names;
    TargetDatabases().GetAllNames(names);
    cbTargetDBMS->addItems(names);
    layout->addWidget(cbTargetDBMS);
    const QString name = TargetDatabases().GetNameById(dbid);
    // Covers an empty id, an id without a name and a name the combo box does not offer. Grid is
    // still null at this point, but C++ does not run the destructor of an object whose constructor
    // throws, so the saving of column widths is not reached.
    if (dbid.isEmpty() || name.isEmpty() || cbTargetDBMS->findText(name) < 0)
        throw EBRNException(QStringLiteral("Unable to find target DBMS with id \"%1\".").arg(dbid));

    auto* row = new QHBoxLayout;
    auto* buttons = new QVBoxLayout;
    bAdd = new QToolButton(Panel1);
    bAdd->setObjectName(QStringLiteral("bAdd"));
    bAdd->setText(QStringLiteral("+"));
    bAdd->setToolTip(QStringLiteral("Add package (CTRL-Insert)"));
    bAdd->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Insert));
    bDelete = new QToolButton(Panel1);
    bDelete->setObjectName(QStringLiteral("bDelete"));
    bDelete->setText(QStringLiteral("\u2212"));
    bDelete->setToolTip(QStringLiteral("Delete package (CTRL-Del)"));
    bDelete->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    for (QToolButton* b : {bAdd, bDelete}) {
        b->setFixedWidth(28);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    row->addLayout(buttons);
    Grid = new QTableWidget(0, 2, Panel1);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setHorizontalHeaderLabels({QStringLiteral("Package name"), QStringLiteral("Description")});
    Grid->setColumnWidth(0, 140);
    Grid->setColumnWidth(1, 190);
    // Comes after the two default widths so that loaded widths can replace them. The section and
    // column keys must match those in the destructor.
    LoadTableColumnWidths(*Grid, QStringLiteral("grids\\packages"), {QStringLiteral("NAME"), QStringLiteral("DESCR")});
    Grid->horizontalHeader()->setStretchLastSection(true);
    Grid->verticalHeader()->hide();
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setSortingEnabled(true);
    row->addWidget(Grid, 1);
    layout->addLayout(row, 1);

    // The combo box is set before its signal is connected, so this does not trigger SetTargetName.
    // The explicit call is needed to fill the grid for the first time.
    cbTargetDBMS->setCurrentText(name);
    SetTargetName(name);
    // Must follow SetTargetName, when the store stands on the first target. It runs once, so a
    // later change of target does not replace these names.
    m_names.Fill(*m_store);

    connect(cbTargetDBMS, &QComboBox::currentTextChanged, this,
            [this](const QString& text) { RunDialogStep(*this, [this, text] { SetTargetName(text); }); });
    connect(Grid, &QTableWidget::cellDoubleClicked, this, [this] { RunDialogStep(*this, [this] { EditFocused(); }); });
    connect(bAdd, &QToolButton::clicked, this, [this] { RunDialogStep(*this, [this] { AddPackage(); }); });
    connect(bDelete, &QToolButton::clicked, this, [this] { RunDialogStep(*this, [this] { DeletePackage(); }); });
}

// The grid is a child widget and is deleted by the base class destructor, which runs after this
// body, so its widths can still be read.
TFormPackages::~TFormPackages()
{
    SaveTableColumnWidths(*Grid, QStringLiteral("grids\\packages"), {QStringLiteral("NAME"), QStringLiteral("DESCR")});
}

void TFormPackages::SetTargetName(const QString& name)
{
    m_store->SetDBID(TargetDatabases().GetIdByName(name));
    fillRows(QString());
}

// Rebuilds the grid from the store and focuses the row named focusName. Without a match the first
// row is focused, and in an empty store none: the index stays -1 and FocusedPackage returns null.
void TFormPackages::fillRows(const QString& focusName)
{
    // With sorting on, setting the name could move the row at once, and the description would then
    // land in another package's row.
    Grid->setSortingEnabled(false);
    Grid->setRowCount(m_store->Packages.Count());
    int focus = m_store->Packages.Count() > 0 ? 0 : -1;
    for (int i = 0; i < m_store->Packages.Count(); ++i) {
        const TBRNPackage* package = m_store->GetPackage(i);
        Grid->setItem(i, 0, new QTableWidgetItem(package->GetName()));
        Grid->setItem(i, 1, new QTableWidgetItem(package->GetDescription()));
    }
    Grid->setSortingEnabled(true);
    // Sorting may have moved the rows, so the name is searched in the grid and not in the store.
    // With "b", "a" in the store and ascending order, "b" is found in row 1, not 0.
    for (int i = 0; i < Grid->rowCount(); ++i)
        if (Grid->item(i, 0)->text() == focusName)
            focus = i;
    Grid->setCurrentCell(focus, 0);
}

// Goes by name because a row number says nothing about the position in the store once the grid is
// sorted. This relies on names being unique within the store.
TBRNPackage* TFormPackages::FocusedPackage() const
{
    const int row = Grid->currentRow();
    const QTableWidgetItem* cell = row >= 0 ? Grid->item(row, 0) : nullptr;
    return cell ? m_store->FindPackage(cell->text()) : nullptr;
}

void TFormPackages::EditFocused()
{
    TBRNPackage* package = FocusedPackage();
    if (!package)
        return;
    // Read before the editor opens, since a rename overwrites it in the package.
    const QString oldName = package->GetName();
    bool renamed = false;
    if (!EditPackage(package, nullptr, 0, renamed))
        return;
    // Only renames in the target the dialog was opened with are recorded. After switching to
    // another target, a rename there changes the package but not the lists.
    if (renamed && m_store->DBID == m_firstDBID)
        m_names.Renamed(oldName, package->GetName());
    fillRows(package->GetName());
}

// The new package joins the store before its editor opens and is taken out again if the editor is
// cancelled or throws. The folder is settled first: answering no ends the method before a package
// is created.
void TFormPackages::AddPackage()
{
    if (!m_store->FolderExists()) {
        const QString folder = QDir::toNativeSeparators(m_store->GetFolder());
        if (!AskYesNo(QStringLiteral("Packages for this target DBMS will be saved in the following directory: "
                                     "\"%1\". \r\n\r\n")
                          .arg(folder)
                      + QStringLiteral("This directory does not exist. ") + QStringLiteral("Create this directory now?")))
            return;
        if (!m_store->ForceFolder())
            throw EBRNException(QStringLiteral("Unable to create directory \"%1\".").arg(folder));
    }
    auto* package = new TBRNPackage(m_store.get());
    package->Name = NewPackageName(*m_store);
    package->OnMessage = m_store->OnMessage;
    m_store->Packages.Add(package);
    bool renamed = false;
    bool ok = false;
    try {
        ok = EditPackage(package, nullptr, 0, renamed);
    } catch (...) {
        // Extract takes the package out of the list before it is deleted, so the store keeps no
        // pointer to freed memory. The exception then goes on to the caller.
        if (m_store->Packages.Extract(package))
            delete package;
        throw;
    }
    if (!ok) {
        if (m_store->Packages.Extract(package))
            delete package;
        fillRows(QString());
        return;
    }
    fillRows(package->GetName());
}

// The package pointer must not be used after the store's DeletePackage, so the rows are refilled
// without a name and the first one gets the focus.
void TFormPackages::DeletePackage()
{
    TBRNPackage* package = FocusedPackage();
    if (!package)
        return;
    m_store->DeletePackage(package);
    fillRows(QString());
}

bool ShowPackages(const QString& dbid, QStringList& oldNames, QStringList& newNames)
{
    TFormPackages form(AppMainForm(), dbid);
    // The result of the dialog is ignored because closing it is not a cancel: the lists are handed
    // over however it was closed.
    RunModal(form, QDialog::Rejected);
    form.GetOldNames(oldNames);
    form.GetNewNames(newNames);
    return true;
}
