/*
 * Asks for a search text, options and scope, and shows the resulting hits in a list where the user
 * ticks the ones to replace. The first dialog loads its controls from the settings and writes them
 * back in ApplyOK, after the search text has been checked. The results window has no such final
 * step: ticks and sorting go into the hit list at once, and row n of the grid must stay hit n.
 * Found text is marked by tags in the hit's text, which TBoldPiecesDelegate turns into bold type
 * through PaintBoldPieces.
 */
#include "editors/frmSearchAndReplace.h"

#include "foundation/BRNException.h"
#include "ui/DialogRunner.h"
#include "ui/UIServices.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QTextLayout>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

namespace {
// Extra data on the scope items: the key identifies a property in the settings and for ScopeNode,
// the caption is its readable name including the kind.
constexpr int searchform_KeyRole = Qt::UserRole + 1;
constexpr int searchform_CaptionRole = Qt::UserRole + 2;
} // namespace

TFormSearchAndReplace::TFormSearchAndReplace(QWidget* owner, bool searchOnly, const TBRNDatabaseSettings* target,
                                             TSearchSettings& settings)
    : TFormSTD(owner), m_settings(settings)
{
    setObjectName(QStringLiteral("FormSearchAndReplace"));
    HelpTopic = QStringLiteral("Searchinginmodel");
    setWindowTitle(searchOnly ? QStringLiteral("Search") : QStringLiteral("Search & replace"));
    // A button reads a single ampersand as the mark of a shortcut key, so it is doubled here; the
    // window title takes it as it is.
    bOK->setText(searchOnly ? QStringLiteral("Search") : QStringLiteral("Search && replace..."));
    if (!searchOnly)
        bOK->setFixedWidth(120);
    resize(400, 420);

    auto* layout = new QVBoxLayout(Panel1);
    layout->setContentsMargins(4, 4, 4, 4);
    pcPages = new QTabWidget(Panel1);
    pcPages->setObjectName(QStringLiteral("pcPages"));
    layout->addWidget(pcPages);

    // Text and options.
    auto* page = new QWidget(pcPages);
    page->setObjectName(QStringLiteral("tsSearch"));
    auto* pageLayout = new QVBoxLayout(page);
    auto* texts = new QGroupBox(QStringLiteral("Text: "), page);
    texts->setObjectName(QStringLiteral("gbText"));
    texts->setFixedWidth(340);
    auto* form = new QFormLayout(texts);
    eSearch = new QLineEdit(texts);
    eSearch->setObjectName(QStringLiteral("eSearch"));
    form->addRow(QStringLiteral("Search for:"), eSearch);
    eReplace = new QLineEdit(texts);
    eReplace->setObjectName(QStringLiteral("eReplace"));
    form->addRow(QStringLiteral("Replace with:"), eReplace);
    if (searchOnly) {
        // Hides the label along with the field. The field itself still exists, so loading and
        // ApplyOK work alike in both modes, and a stored replacement text survives a plain search.
        form->setRowVisible(eReplace, false);
    }
    // One width for the labels lines them up; rows without a label widget are passed over.
    for (int row = 0; row < form->rowCount(); ++row)
        if (QLayoutItem* label = form->itemAt(row, QFormLayout::LabelRole))
            if (label->widget())
                label->widget()->setFixedWidth(98);
    pageLayout->addWidget(texts);
    pageLayout->addSpacing(16);
    auto* options = new QGroupBox(QStringLiteral("Options: "), page);
    options->setObjectName(QStringLiteral("gbOptions"));
    options->setFixedWidth(340);
    auto* optionsLayout = new QVBoxLayout(options);
    chCaseSensitive = new QCheckBox(QStringLiteral("Case sensitive"), options);
    chCaseSensitive->setObjectName(QStringLiteral("chCaseSensitive"));
    chWholeWords = new QCheckBox(QStringLiteral("Whole words only"), options);
    chWholeWords->setObjectName(QStringLiteral("chWholeWords"));
    chRegEx = new QCheckBox(QStringLiteral("Regular expression"), options);
    chRegEx->setObjectName(QStringLiteral("chRegEx"));
    optionsLayout->addWidget(chCaseSensitive);
    optionsLayout->addWidget(chWholeWords);
    optionsLayout->addWidget(chRegEx);
    pageLayout->addWidget(options);
    pageLayout->addStretch(1);
    pcPages->addTab(page, QStringLiteral("Search"));

    // Scope.
    auto* scopePage = new QWidget(pcPages);
    scopePage->setObjectName(QStringLiteral("tsScope"));
    auto* scopeLayout = new QVBoxLayout(scopePage);
    tvScope = new QTreeWidget(scopePage);
    tvScope->setObjectName(QStringLiteral("tvScope"));
    tvScope->setHeaderHidden(true);
    scopeLayout->addWidget(tvScope);
    auto* scopeButtons = new QHBoxLayout;
    bSelectAll = new QPushButton(QStringLiteral("Select all"), scopePage);
    bSelectAll->setObjectName(QStringLiteral("bSelectAll"));
    bDeselectAll = new QPushButton(QStringLiteral("Deselect all"), scopePage);
    bDeselectAll->setObjectName(QStringLiteral("bDeselectAll"));
    scopeButtons->addWidget(bSelectAll);
    scopeButtons->addWidget(bDeselectAll);
    scopeButtons->addStretch(1);
    scopeLayout->addLayout(scopeButtons);
    pcPages->addTab(scopePage, QStringLiteral("Scope"));
    connect(bSelectAll, &QPushButton::clicked, this, [this] { SetAllChecked(true); });
    connect(bDeselectAll, &QPushButton::clicked, this, [this] { SetAllChecked(false); });

    // The settings store the keys that are switched off, not those switched on, so a property that
    // is new to the settings starts out ticked.
    const QStringList unselected = settings.UnselectedScope.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const TSearchScopeKind& kind : BuildSearchScope(target)) {
        auto* top = new QTreeWidgetItem(tvScope, QStringList(kind.Caption));
        // With the automatic tristate a kind follows its properties: all ticked shows a tick, some
        // ticked a partial mark. Ticking the kind passes the state down to them.
        top->setFlags(top->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
        top->setCheckState(0, Qt::Checked);
        for (const TSearchScopeProperty& property : kind.Properties) {
            auto* child = new QTreeWidgetItem(top, QStringList(property.Caption));
            child->setFlags(child->flags() | Qt::ItemIsUserCheckable);
            child->setData(0, searchform_KeyRole, property.Key);
            // Property captions can repeat under different kinds, so the kind is put in front:
            // kind A with property B gives "A - B".
            child->setData(0, searchform_CaptionRole, QString(kind.Caption + QStringLiteral(" - ") + property.Caption));
            child->setCheckState(0, unselected.contains(property.Key.trimmed()) ? Qt::Unchecked : Qt::Checked);
        }
    }
    tvScope->expandAll();

    eSearch->setText(settings.SearchText);
    eReplace->setText(settings.ReplaceText);
    chCaseSensitive->setChecked(settings.CaseSensitive);
    chWholeWords->setChecked(settings.WholeWords);
    chRegEx->setChecked(settings.RegEx);
    ArrangeButtons();
    eSearch->setFocus();
}

// Setting the top items is enough, because their automatic tristate hands the state to the
// children.
void TFormSearchAndReplace::SetAllChecked(bool checked)
{
    for (int i = 0; i < tvScope->topLevelItemCount(); ++i)
        tvScope->topLevelItem(i)->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

// Looks at the second level only, since just the properties carry a key. Null means the current
// scope has no such property, which ApplyOK uses to recognise keys it must carry over.
QTreeWidgetItem* TFormSearchAndReplace::ScopeNode(const QString& key) const
{
    for (int i = 0; i < tvScope->topLevelItemCount(); ++i) {
        QTreeWidgetItem* top = tvScope->topLevelItem(i);
        for (int j = 0; j < top->childCount(); ++j)
            if (top->child(j)->data(0, searchform_KeyRole).toString() == key)
                return top->child(j);
    }
    return nullptr;
}

void TFormSearchAndReplace::ApplyOK()
{
    // Checked before anything is written, so a refused OK leaves the settings as they were. The
    // first page is brought up so that the focused field can be seen. Blanks count as a text, as
    // nothing is trimmed.
    if (eSearch->text().isEmpty()) {
        pcPages->setCurrentIndex(0);
        eSearch->setFocus();
        throw EBRNException(QStringLiteral("Please enter a text to find."));
    }
    m_settings.SearchText = eSearch->text();
    m_settings.ReplaceText = eReplace->text();
    m_settings.CaseSensitive = chCaseSensitive->isChecked();
    m_settings.WholeWords = chWholeWords->isChecked();
    m_settings.RegEx = chRegEx->isChecked();
    QStringList unselected;
    // The selected lists are built anew on each OK; without clearing them, keys from an earlier
    // search would remain. Keys and captions are added in pairs, so equal positions belong
    // together.
    m_settings.SelectedKeys.clear();
    m_settings.SelectedCaptions.clear();
    for (int i = 0; i < tvScope->topLevelItemCount(); ++i) {
        QTreeWidgetItem* top = tvScope->topLevelItem(i);
        for (int j = 0; j < top->childCount(); ++j) {
            QTreeWidgetItem* child = top->child(j);
            const QString key = child->data(0, searchform_KeyRole).toString();
            // Only properties are asked. A partly ticked kind needs no case of its own, as its
            // ticked children are collected one by one.
            if (child->checkState(0) == Qt::Checked) {
                m_settings.SelectedKeys << key;
                m_settings.SelectedCaptions << child->data(0, searchform_CaptionRole).toString();
            } else {
                unselected << key;
            }
        }
    }
    // Keys of kinds this target does not show stay unselected as they were.
    for (const QString& key : m_settings.UnselectedScope.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!ScopeNode(key) && !unselected.contains(key))
            unselected << key;
    // Say the old list is "a,b,c" and the tree shows only a and b. If the user ticks a and leaves
    // b off, the loops give b, then c is added because it has no node, and "b,c" is stored.
    m_settings.UnselectedScope = unselected.join(QLatin1Char(','));
}

// False means Cancel; the settings are then unchanged, because only ApplyOK writes them.
bool ShowSearchAndReplaceDialog(bool searchOnly, const TBRNDatabaseSettings* target, TSearchSettings& settings)
{
    TFormSearchAndReplace form(AppMainForm(), searchOnly, target, settings);
    return RunModal(form, QDialog::Rejected) == QDialog::Accepted;
}

// --- Results ---------------------------------------------------------------------------------

namespace {
// The plain and bold metrics of the last font painted with; made again when
// the font changes.
struct searchform_Fonts {
    // Members are initialised in the order they are declared, so the fonts have to stand before
    // the metrics made from them.
    QFont Plain;
    QFont Bold;
    QFontMetrics PlainMetrics;
    QFontMetrics BoldMetrics;
    explicit searchform_Fonts(const QFont& font)
        : Plain(font), Bold(searchform_BoldOf(font)), PlainMetrics(Plain), BoldMetrics(Bold)
    {
    }
    static QFont searchform_BoldOf(QFont font)
    {
        font.setBold(true);
        return font;
    }
};
// Holds one font at a time, which suits a grid that paints many cells in the same font. The
// reference is good until a call with a different font replaces the object.
const searchform_Fonts& searchform_FontsFor(const QFont& font)
{
    static std::unique_ptr<searchform_Fonts> fonts;
    if (!fonts || fonts->Plain != font)
        fonts = std::make_unique<searchform_Fonts>(font);
    return *fonts;
}
} // namespace

// Draws a tagged text on one line, centred vertically, with the tagged pieces in bold. The tags do
// not take part in the layout: the pieces are joined into plain text, and the bold parts are kept
// as ranges of positions in it.
void PaintBoldPieces(QPainter& painter, const QRect& rect, const QFont& font, const QString& tagged,
                     const QColor& color)
{
    const searchform_Fonts& fonts = searchform_FontsFor(font);
    // One layout for the whole cell: the pieces are shaped once, the found
    // ones in bold, left to right.
    QString text;
    text.reserve(tagged.size());
    QList<QTextLayout::FormatRange> ranges;
    for (const auto& piece : SplitBoldPieces(tagged)) {
        if (piece.second) {
            QTextLayout::FormatRange range;
            // Taken before the piece is appended, so it is the position where the piece will
            // begin. For "ab", bold "cd" and "ef" the text becomes "abcdef" with one range, start
            // 2 and length 2.
            range.start = int(text.size());
            range.length = int(piece.first.size());
            range.format.setFontWeight(QFont::Bold);
            ranges << range;
        }
        text += piece.first;
    }
    // One line per cell: line breaks of the text show as blanks.
    for (QChar& c : text)
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
    // Each line break was exchanged for exactly one blank, so the ranges still point at the right
    // characters.
    QTextLayout layout(text, fonts.Plain);
    layout.setFormats(ranges);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // The width is far beyond a normal cell, so the line is laid out in full and the clip
    // rectangle cuts off what does not fit.
    if (line.isValid())
        line.setLineWidth(1e6);
    layout.endLayout();
    // Half of the spare height goes above the text: a cell 20 high with a font 16 high starts 2
    // below the top edge.
    const int top = rect.top() + (rect.height() - fonts.PlainMetrics.height()) / 2;
    painter.save();
    // Intersected with the clip already set, so a long text neither runs into the next cell nor
    // paints outside the area being updated. The save and restore around it keep the clip and pen
    // from reaching later cells.
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.setPen(color);
    layout.draw(&painter, QPointF(rect.left() + 2, top));
    painter.restore();
}

void TBoldPiecesDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const
{
    const QString text = index.data(Qt::DisplayRole).toString();
    // Cells without a tag, the check box column among them, keep the standard drawing.
    if (!text.contains(QLatin1String("<BOLD>"))) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem plain = option;
    initStyleOption(&plain, index);
    // The style still draws background, selection and the other parts of the item, but no text,
    // which would otherwise show the raw tags under the bold version.
    plain.text.clear();
    QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &plain, painter, option.widget);
    // The style no longer draws the text, so the colour for selected rows has to be picked here.
    const QColor color = option.state & QStyle::State_Selected ? option.palette.highlightedText().color()
                                                               : option.palette.text().color();
    PaintBoldPieces(*painter, option.rect, option.font, text, color);
}

// Serves two kinds of hits: with textColumns there is a fourth column for the found text and the
// OK button reads Replace, without it only type and name are listed.
TFormSearchResults::TFormSearchResults(QWidget* owner, TSearchHits& hits, const QString& caption,
                                       const QString& info, bool textColumns)
    : TFormSTD(owner), m_hits(hits), m_textColumns(textColumns)
{
    setObjectName(textColumns ? QStringLiteral("FormSearchResults") : QStringLiteral("FormDataTypeResults"));
    setWindowTitle(caption);
    resize(760, 420);
    auto* layout = new QVBoxLayout(Panel1);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* lInfo = new QLabel(info, Panel1);
    lInfo->setObjectName(QStringLiteral("lInfo"));
    lInfo->setWordWrap(true);
    layout->addWidget(lInfo);
    grid = new QTreeWidget(Panel1);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setRootIsDecorated(false);
    // Lets the view measure one row and use that height for the others, which matters with long
    // hit lists.
    grid->setUniformRowHeights(true);
    // A view does not own its delegate, so the grid is given as parent to have it deleted along
    // with the grid.
    grid->setItemDelegate(new TBoldPiecesDelegate(grid));
    if (textColumns) {
        grid->setHeaderLabels({QStringLiteral("Select"), QStringLiteral("Object type"), QStringLiteral("Found in"),
                               QStringLiteral("Details")});
        grid->setColumnWidth(0, 45);
        grid->setColumnWidth(1, 87);
        grid->setColumnWidth(2, 300);
        grid->setColumnWidth(3, 1000);
    } else {
        grid->setHeaderLabels({QStringLiteral("Select"), QStringLiteral("Type"), QStringLiteral("Name")});
        grid->setColumnWidth(0, 45);
        grid->setColumnWidth(1, 70);
        grid->setColumnWidth(2, 300);
    }
    // The header is made clickable without the tree's own sorting, which would move rows and break
    // their match with the hits. SortByColumn sorts the hits instead.
    grid->header()->setSectionsClickable(true);
    connect(grid->header(), &QHeaderView::sectionClicked, this, [this](int column) { SortByColumn(column); });
    layout->addWidget(grid, 1);
    auto* buttons = new QHBoxLayout;
    bSelectAll = new QPushButton(QStringLiteral("Select all"), Panel1);
    bSelectAll->setObjectName(QStringLiteral("bSelectAll"));
    bDeselectAll = new QPushButton(QStringLiteral("Deselect all"), Panel1);
    bDeselectAll->setObjectName(QStringLiteral("bDeselectAll"));
    buttons->addWidget(bSelectAll);
    buttons->addWidget(bDeselectAll);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    connect(bSelectAll, &QPushButton::clicked, this, [this] { SetAllSelected(true); });
    connect(bDeselectAll, &QPushButton::clicked, this, [this] { SetAllSelected(false); });
    connect(grid, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        if (column != 0)
            return;
        // The position of the item is the index of its hit. The range check skips an item that is
        // not a top-level one, for which the position is -1.
        const int row = grid->indexOfTopLevelItem(item);
        if (row >= 0 && size_t(row) < m_hits.size())
            m_hits[size_t(row)].Selected = item->checkState(0) == Qt::Checked;
    });
    if (textColumns)
        bOK->setText(QStringLiteral("&Replace"));
    fillRows();
    ArrangeButtons();
}

// Rebuilds the grid in the order of m_hits with the ticks stored there, so the scroll position and
// the current row are lost. Signals are blocked, as the ticks come from the hits and need not be
// written back.
void TFormSearchResults::fillRows()
{
    const QSignalBlocker block(grid);
    grid->clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(qsizetype(m_hits.size()));
    for (const TBRNSearchReplaceObject& hit : m_hits) {
        QStringList texts{QString(), hit.ep_objecttype, hit.ep_objectname};
        if (m_textColumns)
            texts << hit.ep_displaytext;
        auto* item = new QTreeWidgetItem(texts);
        // Replaces the default flags, so that rows can be ticked and selected but not dragged or
        // dropped on.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(0, hit.Selected ? Qt::Checked : Qt::Unchecked);
        items << item;
    }
    // The items are created without a parent and added in one call, which spares the view an
    // update for each row.
    grid->addTopLevelItems(items);
}

// Changes the hits first and then refills, so the boxes cannot differ from the flags.
void TFormSearchResults::SetAllSelected(bool selected)
{
    for (TBRNSearchReplaceObject& hit : m_hits)
        hit.Selected = selected;
    fillRows();
}

void TFormSearchResults::SortByColumn(int column)
{
    // Only a repeated click on a column sorted ascending turns to descending. Three clicks on one
    // column give ascending, descending, ascending, and another column starts ascending again.
    m_sortDescending = column == m_sortColumn && !m_sortDescending;
    m_sortColumn = column;
    SortSearchHits(m_hits, m_textColumns ? column : (column == 2 ? 2 : column), m_sortDescending);
    // The ticks move with their hits, because the flag is part of the sorted object.
    fillRows();
}

// Nothing is left to do on OK, since each tick was stored in its hit when it was made.
void TFormSearchResults::ApplyOK() {}

// On Cancel the result is false, but ticks and order changed in the window remain in hits, so the
// caller has to go by the result before using them.
bool ShowSearchResults(TSearchHits& hits)
{
    TFormSearchResults form(AppMainForm(), hits, QStringLiteral("Search results"),
                            QStringLiteral("Below you find the search results. Please select the search results you "
                                           "would like to replace with the replacement text provided in the search "
                                           "& replace dialog."),
                            true);
    return RunModal(form, QDialog::Rejected) == QDialog::Accepted;
}
