/*
 * Shows the proposals of a relationship search in a table and lets the user tick the ones to add.
 * The proposals in Search hold the state: the table keeps only texts, the delegate reads each Add
 * flag while painting, and a press on the last column flips the flag and asks for a repaint. Table
 * row r stands for Search.Proposals[r], so FillGrid has to run again after a new search.
 * FindCandidates comes first, PrepareShow then fills the table, and AddSelectedRelationships hands
 * the naming templates to the search.
 */
#include "editors/frmSmartRelationshipFinder.h"

#include "model/zEntity.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Zero-based index of the last of the five columns. The delegate, the press handler and the width
// calculation single the column out by this value, so it must move with the header labels.
constexpr int finder_AddColumn = 4;

// The "Add Relationship" cell: light grey with a check box drawn by the style.
class finder_CheckDelegate : public QStyledItemDelegate {
public:
    finder_CheckDelegate(QObject* parent, TFormSmartRelationshipFinder* form)
        : QStyledItemDelegate(parent), m_form(form)
    {
    }
    // The tick comes from the proposal's Add flag and not from a check state in the table item, so
    // no item data has to be kept in step with the flag.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (index.column() != finder_AddColumn) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        painter->fillRect(option.rect, QColor(224, 224, 224));
        const int row = index.row();
        // The range test comes before the indexing, so a row left over from an earlier, longer
        // result is painted unticked instead of reading past the end.
        const bool checked = row >= 0 && row < int(m_form->Search.Proposals.size()) &&
                             m_form->Search.Proposals[size_t(row)]->Add;
        QStyleOptionButton box;
        const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
        // Asked only for the size of the indicator, since the box has no rectangle yet. The next
        // statement centres it: a 14 by 14 indicator in a cell centred on (50, 10) starts at (43,
        // 3).
        const QRect indicator = style->subElementRect(QStyle::SE_CheckBoxIndicator, &box, option.widget);
        box.rect = QRect(option.rect.center() - QPoint(indicator.width() / 2, indicator.height() / 2),
                         indicator.size());
        box.state = QStyle::State_Enabled | (checked ? QStyle::State_On : QStyle::State_Off);
        style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, option.widget);
    }

private:
    // Not owned. The delegate belongs to the form's own table, so the form must exist whenever
    // that table paints.
    TFormSmartRelationshipFinder* m_form;
};

} // namespace

// Builds the controls only: no search runs here and the table starts with no rows.
TFormSmartRelationshipFinder::TFormSmartRelationshipFinder(QWidget* owner, TBRNDataDictionary* dictionary)
    : TFormSTD(owner), Search(dictionary)
{
    setObjectName(QStringLiteral("FormSmartRelationshipFinder"));
    setWindowTitle(QStringLiteral("Smart relationship finder"));
    HelpTopic = QStringLiteral("Smartrelationshipfinder");
    bOK->setText(QStringLiteral("&Continue"));
    resize(760, 460);

    auto* layout = new QVBoxLayout(Panel1);
    layout->setContentsMargins(8, 8, 8, 8);
    auto* info = new QLabel(QStringLiteral("The Smart Relationship Finder found some potential relationships. You can "
                                           "find the relationships in the list below.\nCheck/Uncheck the "
                                           "relationships. Checked relationships will be added to your data model."),
                            Panel1);
    info->setObjectName(QStringLiteral("lInfo"));
    info->setWordWrap(true);
    layout->addWidget(info);
    Grid = new QTableWidget(0, 5, Panel1);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setHorizontalHeaderLabels(
        {QStringLiteral("Parent"), QStringLiteral("Parent Attributes"), QStringLiteral("Child"),
         QStringLiteral("Child Attributes"), QStringLiteral("Add Relationship")});
    Grid->verticalHeader()->hide();
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setSelectionMode(QAbstractItemView::NoSelection);
    // A view does not take ownership of its delegate, so the table is passed as the parent to have
    // it deleted along with it.
    Grid->setItemDelegate(new finder_CheckDelegate(Grid, this));
    // Reacts to the press itself, not to a finished click; presses in the four text columns change
    // nothing.
    QObject::connect(Grid, &QTableWidget::cellPressed, Grid, [this](int row, int column) {
        if (column == finder_AddColumn)
            ToggleRow(row);
    });
    layout->addWidget(Grid, 1);
    auto* row = new QHBoxLayout;
    sbSelectAll = new QPushButton(QStringLiteral("Select All"), Panel1);
    sbSelectAll->setObjectName(QStringLiteral("sbSelectAll"));
    sbUnselectAll = new QPushButton(QStringLiteral("Unselect All"), Panel1);
    sbUnselectAll->setObjectName(QStringLiteral("sbUnselectAll"));
    QObject::connect(sbSelectAll, &QPushButton::clicked, this, [this] { SetAll(true); });
    QObject::connect(sbUnselectAll, &QPushButton::clicked, this, [this] { SetAll(false); });
    lCount = new QLabel(Panel1);
    lCount->setObjectName(QStringLiteral("lCount"));
    row->addWidget(sbSelectAll);
    row->addWidget(sbUnselectAll);
    row->addStretch(1);
    row->addWidget(lCount);
    layout->addLayout(row);
}

TFormSmartRelationshipFinder::~TFormSmartRelationshipFinder() = default;

// Runs the search and counts its result without touching the table, so the caller can learn that
// nothing was found before any window is shown.
int TFormSmartRelationshipFinder::FindCandidates()
{
    Search.FindCandidates();
    return int(Search.Proposals.size());
}

// May run repeatedly: setItem deletes the item it replaces, and setRowCount drops surplus rows.
void TFormSmartRelationshipFinder::FillGrid()
{
    Grid->setRowCount(int(Search.Proposals.size()));
    int r = 0;
    for (const auto& p : Search.Proposals) {
        // In column order. The last text is empty because the delegate paints that cell itself.
        const QString texts[] = {p->ParentEntity()->GetName(), p->ParentAttributesText(), p->ChildEntity()->GetName(),
                                 p->ChildAttributesText(), QString()};
        for (int c = 0; c < 5; ++c)
            Grid->setItem(r, c, new QTableWidgetItem(texts[c]));
        ++r;
    }
    // Each column becomes as wide as its widest text, header included, plus a margin. A header of
    // 40 pixels over a widest cell of 95 gives 95 + 12 + 8 = 115; the check column counts its
    // header only, so 90 gives 102.
    const QFontMetrics metrics(Grid->font());
    for (int c = 0; c < 5; ++c) {
        int width = metrics.horizontalAdvance(Grid->horizontalHeaderItem(c)->text());
        if (c < finder_AddColumn)
            for (int i = 0; i < Grid->rowCount(); ++i)
                width = std::max(width, metrics.horizontalAdvance(Grid->item(i, c)->text()));
        Grid->setColumnWidth(c, width + 12 + (c == finder_AddColumn ? 0 : 8));
    }
    lCount->setText(QString::number(Search.Proposals.size()) + QStringLiteral(" potential relationships found."));
}

void TFormSmartRelationshipFinder::ToggleRow(int row)
{
    if (row < 0 || row >= int(Search.Proposals.size()))
        return;
    // The flag lives outside the table's model, so no change signal reaches the view and the
    // repaint has to be requested by hand.
    Search.Proposals[size_t(row)]->Add = !Search.Proposals[size_t(row)]->Add;
    Grid->viewport()->update();
}

void TFormSmartRelationshipFinder::SetAll(bool add)
{
    for (const auto& p : Search.Proposals)
        p->Add = add;
    // One repaint after the loop covers all the rows.
    Grid->viewport()->update();
}

QList<TBRNNamedObject*> TFormSmartRelationshipFinder::AddSelectedRelationships(const QString& relationshipTemplate,
                                                                               const QString& foreignKeyTemplate)
{
    return Search.AddSelectedRelationships(relationshipTemplate, foreignKeyTemplate);
}
