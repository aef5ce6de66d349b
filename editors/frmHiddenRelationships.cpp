/*
 * Shows the relationship connectors of one diagram as a grid of tick boxes, where a tick means
 * visible. PrepareShow builds the rows from the connectors and keeps the relationship's ID in the
 * tick cell; SetAll and the user change ticks in the grid alone. ApplyOK then goes from each row's
 * ID back to a connector and passes on the ticks that differ from its Hidden state. Until that
 * point the diagram is untouched, so cancelling needs no undoing.
 */
#include "editors/frmHiddenRelationships.h"

#include "diagram/core/DGConnector.h"
#include "diagram/core/zDiagram.h"
#include "model/zRelationship.h"
#include "ui/DialogRunner.h"
#include "ui/UIServices.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QTableWidgetItem* frmhiddenrels_TextItem(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    // Leaving out Qt::ItemIsEditable makes the cell read-only; a table item is editable by
    // default.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

// The check column sorts by its state.
class TFrmHiddenRelsCheckItem : public QTableWidgetItem {
public:
    // The tick cells have no text, so the inherited comparison would find them all equal.
    // Qt::Unchecked is less than Qt::Checked, so ascending order puts the hidden relationships
    // first.
    bool operator<(const QTableWidgetItem& other) const override { return checkState() < other.checkState(); }
};

} // namespace

TFormHiddenRelationships::TFormHiddenRelationships(TBRNDiagram* diagram, QWidget* owner)
    : TFormSTD(owner), m_diagram(diagram)
{
    setObjectName(QStringLiteral("FormHiddenRelationships"));
    setWindowTitle(QStringLiteral("Show/hide relationships"));
    HelpTopic = QStringLiteral("Hidingattributes");
    auto* layout = new QVBoxLayout(Panel1);
    layout->setContentsMargins(8, 8, 8, 8);
    Grid = new QTableWidget(0, 4, Panel1);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setHorizontalHeaderLabels(
        {QStringLiteral("Select"), QStringLiteral("Relationship"), QStringLiteral("Parent"), QStringLiteral("Child")});
    Grid->verticalHeader()->hide();
    Grid->setColumnWidth(colSelected, 45);
    Grid->setColumnWidth(colRelationship, 200);
    Grid->setColumnWidth(colParent, 130);
    Grid->setColumnWidth(colChild, 130);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // A click on a header sorts by it, ascending, then descending.
    Grid->horizontalHeader()->setSortIndicatorShown(false);
    Grid->horizontalHeader()->setSectionsClickable(true);
    // The first click on a column sorts ascending and a repeated click flips the order. From the
    // initial column -1, clicking column 1 twice gives ascending, then descending; clicking column
    // 2 next starts ascending again. Sorting runs on a click and is not left enabled on the table,
    // so rows stay put while they are filled or ticked.
    connect(Grid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        QHeaderView* header = Grid->horizontalHeader();
        const bool wasAscending = m_sortColumn == column && m_sortAscending;
        m_sortColumn = column;
        m_sortAscending = !wasAscending;
        Grid->sortItems(column, m_sortAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
        header->setSortIndicatorShown(true);
        header->setSortIndicator(column, m_sortAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
    });
    layout->addWidget(Grid, 1);
    auto* row = new QHBoxLayout;
    bSelectAll = new QPushButton(QStringLiteral("Select all"), Panel1);
    bSelectAll->setObjectName(QStringLiteral("bSelectAll"));
    bSelectAll->setAutoDefault(false);
    bDeselectAll = new QPushButton(QStringLiteral("Deselect all"), Panel1);
    bDeselectAll->setObjectName(QStringLiteral("bDeselectAll"));
    bDeselectAll->setAutoDefault(false);
    row->addWidget(bSelectAll);
    row->addWidget(bDeselectAll);
    row->addStretch(1);
    layout->addLayout(row);
    connect(bSelectAll, &QPushButton::clicked, this, [this] { SetAll(true); });
    connect(bDeselectAll, &QPushButton::clicked, this, [this] { SetAll(false); });
    resize(560, 400);
}

void TFormHiddenRelationships::PrepareShow()
{
    // Drops the rows of an earlier showing, which would otherwise be listed twice.
    Grid->setRowCount(0);
    if (!m_diagram)
        return;
    for (int i = 0; i < m_diagram->ConnectorCount(); ++i) {
        TDGConnector* connector = m_diagram->GetConnector(i);
        // Connectors that stand for something other than a relationship, or for no model object,
        // get no row.
        auto* rel = connector ? dynamic_cast<TBRNRelationship*>(connector->ModelObject()) : nullptr;
        if (!rel)
            continue;
        const int r = Grid->rowCount();
        Grid->insertRow(r);
        auto* check = new TFrmHiddenRelsCheckItem;
        check->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        check->setCheckState(connector->Hidden ? Qt::Unchecked : Qt::Checked);
        // Sorting moves rows, so a row number can't be used to find the connector again; the ID
        // travels with the cell.
        check->setData(Qt::UserRole, rel->ID);
        Grid->setItem(r, colSelected, check);
        Grid->setItem(r, colRelationship, frmhiddenrels_TextItem(rel->GetName()));
        TBRNNamedObject* parent = rel->GetParentObject();
        TBRNNamedObject* child = rel->GetChildObject();
        Grid->setItem(r, colParent, frmhiddenrels_TextItem(parent ? parent->GetName() : QString()));
        Grid->setItem(r, colChild, frmhiddenrels_TextItem(child ? child->GetName() : QString()));
    }
}

void TFormHiddenRelationships::SetAll(bool selected)
{
    // Relies on PrepareShow having put an item in the tick column of every row.
    for (int r = 0; r < Grid->rowCount(); ++r)
        Grid->item(r, colSelected)->setCheckState(selected ? Qt::Checked : Qt::Unchecked);
}

void TFormHiddenRelationships::ApplyOK()
{
    if (!m_diagram)
        return;
    for (int r = 0; r < Grid->rowCount(); ++r) {
        const QString id = Grid->item(r, colSelected)->data(Qt::UserRole).toString();
        // The cast rejects an object of another kind found under the ID, and a failed lookup gives
        // null as well; such a row is skipped.
        auto* connector = dynamic_cast<TDGConnector*>(m_diagram->FindObjectByID(id));
        if (!connector)
            continue;
        // The tick is the inverse of Hidden: an unticked row gives hidden = true. Connectors
        // already in the wanted state are not set again.
        const bool hidden = Grid->item(r, colSelected)->checkState() != Qt::Checked;
        if (connector->Hidden != hidden)
            connector->SetHidden(hidden);
    }
    m_diagram->Repaint();
}

bool ShowHiddenRelationships(TBRNDiagram* diagram)
{
    if (!diagram)
        return false;
    TFormHiddenRelationships form(diagram, AppMainForm());
    return RunModal(form, QDialog::Rejected) == QDialog::Accepted;
}
