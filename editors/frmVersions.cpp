/*
 * Shows the project's versions in a grid with a comments memo below and applies the user's edits
 * to the working copy m_edit, which only ApplyOK saves. Grid rows and indexes in m_edit are the
 * same numbers, so a change in the set of versions goes through fillRows. The memo is not tied to
 * the grid: m_commentsRow remembers whose text it holds, and storeComments writes it back before
 * the focus moves, the rows are refilled or the copy is saved. m_filling keeps the code's own cell
 * writes from being taken for user edits.
 */
#include "editors/frmVersions.h"

#include "editors/DialogSteps.h"
#include "foundation/BRNException.h"
#include "foundation/Services.h"
#include "project/BRNProject.h"
#include "project/zVersions.h"
#include "ui/DialogRunner.h"
#include "ui/UIServices.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Indexed by grid column in fillRows and cellChanged, so the order must match the header labels;
// the width names below follow the same order.
const char* const versions_Properties[] = {"VersionNumber", "VersionLabel", "VersionType", "VersionDate"};
const QStringList versions_WidthNames{QStringLiteral("VersionNumber"), QStringLiteral("VersionLabel"),
                                      QStringLiteral("VersionType"), QStringLiteral("VersionDate")};
}

TFormVersions::TFormVersions(QWidget* owner, TBRNProject& project, std::function<void()> compare)
    : TFormSTD(owner), m_edit(project), m_compare(std::move(compare))
{
    setObjectName(QStringLiteral("FormVersions"));
    setWindowTitle(QStringLiteral("Manage versions"));
    HelpTopic = QStringLiteral("Manageversions");
    resize(940, 460);
    bOK->setText(QStringLiteral("Save changes"));
    bOK->setMinimumWidth(100);
    ArrangeButtons();

    auto* layout = new QHBoxLayout(Panel1);
    layout->setContentsMargins(8, 8, 8, 8);
    auto* left = new QVBoxLayout;
    Grid = new QTableWidget(0, 4, Panel1);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setHorizontalHeaderLabels({QStringLiteral("Versionnumber"), QStringLiteral("Label"), QStringLiteral("Type"),
                                     QStringLiteral("Date")});
    const int widths[] = {100, 200, 200, 200};
    // A column starts at least as wide as its header needs: a hint of 120 beats the 100 of the
    // first column. Stored widths are loaded after this, so that the defaults do not overwrite
    // them.
    for (int c = 0; c < 4; ++c)
        Grid->setColumnWidth(c, std::max(widths[c], Grid->horizontalHeader()->sectionSizeHint(c)));
    LoadTableColumnWidths(*Grid, QStringLiteral("grids\\versions2"), versions_WidthNames);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->verticalHeader()->hide();
    Grid->horizontalHeader()->setStretchLastSection(true);
    left->addWidget(Grid, 3);
    pcComments = new QTabWidget(Panel1);
    pcComments->setObjectName(QStringLiteral("pcComments"));
    auto* page = new QWidget(pcComments);
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(4, 4, 4, 4);
    memComments = new QPlainTextEdit(page);
    memComments->setObjectName(QStringLiteral("memComments"));
    pageLayout->addWidget(memComments);
    pcComments->addTab(page, QStringLiteral("Version comments"));
    left->addWidget(pcComments, 2);
    layout->addLayout(left, 1);

    auto* buttons = new QVBoxLayout;
    const auto makeButton = [this, buttons](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, Panel1);
        b->setObjectName(QLatin1String(name));
        buttons->addWidget(b);
        return b;
    };
    bDelete = makeButton("bDelete", QStringLiteral("&Delete version"));
    bArchive = makeButton("bArchive", QStringLiteral("&Archive current version..."));
    bSwitch = makeButton("bSwitch", QStringLiteral("&Switch to selected version"));
    bCompare = makeButton("bCompare", QStringLiteral("&Compare..."));
    // Calling an empty std::function throws, hence the disabled button and the second test in the
    // click handler.
    bCompare->setEnabled(bool(m_compare));
    buttons->addStretch(1);
    layout->addLayout(buttons);

    connect(bDelete, &QPushButton::clicked, this, [this] { RunDialogStep(*this, [this] { DeleteVersion(); }); });
    connect(bArchive, &QPushButton::clicked, this,
            [this] { RunDialogStep(*this, [this] { ArchiveCurrentVersion(); }); });
    connect(bSwitch, &QPushButton::clicked, this,
            [this] { RunDialogStep(*this, [this] { SwitchToSelectedVersion(); }); });
    connect(bCompare, &QPushButton::clicked, this, [this] {
        RunDialogStep(*this, [this] {
            if (m_compare)
                m_compare();
        });
    });
    connect(Grid, &QTableWidget::currentCellChanged, this, [this] { focusChanged(); });
    connect(Grid, &QTableWidget::cellChanged, this, [this](int row, int column) { cellChanged(row, column); });
    fillRows(-1);
}

TFormVersions::~TFormVersions()
{
    // Runs however the dialog was closed, Cancel included. The grid is still alive here, as child
    // widgets are destroyed later, by the QWidget base.
    SaveTableColumnWidths(*Grid, QStringLiteral("grids\\versions2"), versions_WidthNames);
}

void TFormVersions::fillRows(int focus)
{
    // Must come before the rows change, while m_commentsRow still tells whose text the memo holds.
    storeComments();
    // setItem emits cellChanged for each cell; the flag makes that handler ignore them.
    m_filling = true;
    Grid->setRowCount(m_edit.Count());
    for (int row = 0; row < m_edit.Count(); ++row) {
        const TBRNVersionInfo* version = m_edit.Get(row);
        for (int column = 0; column < 4; ++column) {
            auto* cell = new QTableWidgetItem(version->GetPropertyValue(QLatin1String(versions_Properties[column])));
            if (version->IsPropertyReadOnly(QLatin1String(versions_Properties[column])))
                cell->setFlags(cell->flags() & ~Qt::ItemIsEditable);
            Grid->setItem(row, column, cell);
        }
    }
    m_filling = false;
    // The memo now belongs to no row, so the focus change below cannot write its old text into
    // whichever version has that row after the refill.
    m_commentsRow = -1;
    if (focus >= 0 && focus < m_edit.Count())
        Grid->setCurrentCell(focus, 1);
    else
        Grid->setCurrentCell(-1, -1);
    // Called by hand because the grid sends no signal when the current cell stays the same, as
    // with -1 on the first fill. A second run after a signal does no harm: storeComments skips
    // equal text.
    focusChanged();
}

void TFormVersions::storeComments()
{
    // With m_commentsRow at -1 there is no version to write to. Unchanged text is not set again.
    if (TBRNVersionInfo* version = m_edit.Get(m_commentsRow)) {
        const QString text = memComments->toPlainText();
        if (text != version->Comments)
            version->SetPropertyValue(QStringLiteral("Comments"), text);
    }
}

void TFormVersions::focusChanged()
{
    // Stores under the old m_commentsRow first; once that is updated, the text of the row just
    // left would go to the new row.
    storeComments();
    const int row = Grid->currentRow();
    const TBRNVersionInfo* version = m_edit.Get(row);
    m_commentsRow = version ? row : -1;
    memComments->setVisible(version != nullptr);
    memComments->setPlainText(version ? version->Comments : QString());
}

void TFormVersions::cellChanged(int row, int column)
{
    TBRNVersionInfo* version = m_edit.Get(row);
    // Only columns 0 and 1, the number and the label, are taken from the grid.
    if (m_filling || !version || column < 0 || column > 1)
        return;
    const QString property = QLatin1String(versions_Properties[column]);
    const QString value = Grid->item(row, column)->text();
    if (value == version->GetPropertyValue(property))
        return;
    try {
        version->SetPropertyValue(property, value);
    } catch (const EBRNException& e) {
        // The rejected text is replaced by the version's own value; without the flag this setText
        // would enter cellChanged again.
        m_filling = true;
        Grid->item(row, column)->setText(version->GetPropertyValue(property));
        m_filling = false;
        // Leaving the dialog through Cancel is never blocked by the check.
        if (!bCancel->hasFocus()) {
            LastErrorMessage = e.Message();
            ShowErrorMessage(LastErrorMessage);
        }
    }
}

void TFormVersions::DeleteVersion()
{
    const int row = Grid->currentRow();
    const TBRNVersionInfo* version = m_edit.Get(row);
    if (!version)
        return;
    if (!EditorConfirmDelete(QStringLiteral("version with label \"") + version->VersionLabel + QLatin1Char('"')))
        return;
    // Delete runs before the body of fillRows. Were the row still remembered, storeComments would
    // put the deleted version's comments into the version that takes its place.
    m_commentsRow = -1;
    fillRows(m_edit.Delete(row));
}

void TFormVersions::ArchiveCurrentVersion()
{
    // AddNew returns the row that gets the focus.
    fillRows(m_edit.AddNew());
}

void TFormVersions::SwitchToSelectedVersion()
{
    const int row = Grid->currentRow();
    // The id stays in a local until the user says yes, so a refused question leaves m_switchID
    // empty.
    const QString id = m_edit.CheckSwitch(m_edit.Get(row) ? row : -1);
    if (!AskYesNo(m_edit.SwitchQuestion(row)))
        return;
    m_switchID = id;
    done(QDialog::Accepted);
    // If the dialog did not end as accepted it is still in use; clearing the id keeps a later
    // plain save from being reported as a switch.
    if (result() != QDialog::Accepted)
        m_switchID.clear();
}

void TFormVersions::ApplyOK()
{
    // Moving the focus closes an open cell editor, whose text then reaches m_edit through
    // cellChanged before Save.
    bOK->setFocus();
    storeComments();
    m_edit.Save();
}

bool ShowVersionsDialog(TBRNProject* project, QString& switchID, const std::function<void()>& compare)
{
    // Cleared first, so that a missing project or Cancel also leaves the caller with "".
    switchID.clear();
    if (!project)
        return false;
    TFormVersions form(AppMainForm(), *project, compare);
    if (RunModal(form, QDialog::Rejected) != QDialog::Accepted)
        return false;
    switchID = form.SwitchVersionID();
    return true;
}
