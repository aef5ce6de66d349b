/*
 * Moves texts between two list widgets and, in the descendant, mirrors the moves in an ID list.
 * Buttons and double clicks start a batch in moveBatch, which calls the virtual MoveItemLeft or
 * MoveItemRight once per item; these go through moveOne, which changes the lists and fires
 * OnChangeItem. TBRNAttributesSelector overrides the two single moves, so batch moves write
 * through as well. Its Reload fills the lists directly and so neither fires the callback nor
 * alters the chosen IDs.
 */
#include "editors/zAttributesSelector.h"

#include "editors/core/EntityPagesCore.h"
#include "model/zAttributeIDs.h"
#include "model/zEntity.h"

#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QToolButton>

TBRNDualListPanel::TBRNDualListPanel(QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);
    Caption1 = new QLabel(this);
    Caption2 = new QLabel(this);
    ListLeft = new QListWidget(this);
    ListRight = new QListWidget(this);
    ListLeft->setObjectName(QStringLiteral("ListLeft"));
    ListRight->setObjectName(QStringLiteral("ListRight"));
    for (QListWidget* list : {ListLeft, ListRight})
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto button = [this](const char* text, const char* name) {
        auto* b = new QToolButton(this);
        b->setText(QString::fromLatin1(text));
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoRaise(true);
        b->setFixedSize(23, 22);
        return b;
    };
    bRight = button(">", "bRight");
    bLeft = button("<", "bLeft");
    bAllRight = button(">>", "bAllRight");
    bAllLeft = button("<<", "bAllLeft");
    connect(bRight, &QToolButton::clicked, this, [this] { MoveSelectedRight(); });
    connect(bLeft, &QToolButton::clicked, this, [this] { MoveSelectedLeft(); });
    connect(bAllRight, &QToolButton::clicked, this, [this] { MoveAllRight(); });
    connect(bAllLeft, &QToolButton::clicked, this, [this] { MoveAllLeft(); });
    // A double click selects the item first, so the batch move of the selection covers it, along
    // with other items still selected.
    connect(ListLeft, &QListWidget::itemDoubleClicked, this, [this] { MoveSelectedRight(); });
    connect(ListRight, &QListWidget::itemDoubleClicked, this, [this] { MoveSelectedLeft(); });
}

void TBRNDualListPanel::SetCaption1(const QString& text) { Caption1->setText(text); }
void TBRNDualListPanel::SetCaption2(const QString& text) { Caption2->setText(text); }

static QStringList duallist_items(const QListWidget* list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->item(i)->text();
    return items;
}

QStringList TBRNDualListPanel::LeftItems() const { return duallist_items(ListLeft); }
QStringList TBRNDualListPanel::RightItems() const { return duallist_items(ListRight); }

void TBRNDualListPanel::moveBatch(QListWidget* from, bool selectedOnly, bool toRight)
{
    // Rows are turned into texts before the first move, because a move shifts the rows behind it.
    // DualListMoveOrder settles the sequence, and with it the order in which items arrive at the
    // end of the other list.
    QList<int> rows;
    for (int i = 0; i < from->count(); ++i)
        if (!selectedOnly || from->item(i)->isSelected())
            rows << i;
    const QStringList order = DualListMoveOrder(duallist_items(from), rows);
    ListLeft->setUpdatesEnabled(false);
    ListRight->setUpdatesEnabled(false);
    // The virtual single moves are called, not moveOne, so that a descendant's override sees each
    // item.
    for (const QString& text : order) {
        if (toRight)
            MoveItemRight(text);
        else
            MoveItemLeft(text);
    }
    ListLeft->setUpdatesEnabled(true);
    ListRight->setUpdatesEnabled(true);
}

void TBRNDualListPanel::MoveSelectedRight() { moveBatch(ListLeft, true, true); }
void TBRNDualListPanel::MoveSelectedLeft() { moveBatch(ListRight, true, false); }
void TBRNDualListPanel::MoveAllRight() { moveBatch(ListLeft, false, true); }
void TBRNDualListPanel::MoveAllLeft() { moveBatch(ListRight, false, false); }

void TBRNDualListPanel::moveOne(QListWidget* from, QListWidget* to, const QString& text, int direction)
{
    // Items are found by their text: of two equal texts the first is moved. A text that is not in
    // the list changes nothing and fires no callback.
    const QList<QListWidgetItem*> found = from->findItems(text, Qt::MatchExactly);
    if (found.isEmpty())
        return;
    // Taken before the removal, since OnChangeItem reports the index the item had in the list it
    // left.
    const int index = from->row(found.first());
    to->addItem(text);
    // takeItem hands the item over to the caller, so it has to be deleted here.
    delete from->takeItem(index);
    if (OnChangeItem)
        OnChangeItem(this, text, direction, index);
}

void TBRNDualListPanel::MoveItemLeft(const QString& text) { moveOne(ListRight, ListLeft, text, 1); }
void TBRNDualListPanel::MoveItemRight(const QString& text) { moveOne(ListLeft, ListRight, text, 0); }

void TBRNDualListPanel::Relayout()
{
    // The 50 pixels are two margins of 8 and a gap of 34 for the buttons. At a width of 450 the
    // lists are 200 wide, at 8 and 242, and the buttons, 23 wide, start at 215.
    const int listWidth = (width() - 50) / 2;
    const int top = 16;
    const int bottom = height() - 16;
    const int textHeight = QFontMetrics(Caption1->font()).height();
    ListLeft->setGeometry(8, top, listWidth, qMax(bottom - top, 1));
    ListRight->setGeometry(width() - 8 - listWidth, top, listWidth, qMax(bottom - top, 1));
    Caption1->setGeometry(8, top - 4 - textHeight, listWidth, textHeight);
    Caption2->setGeometry(width() - 8 - listWidth, top - 4 - textHeight, listWidth, textHeight);
    const int buttonHeight = bRight->height();
    // Starts the column of four buttons two and a half button heights above the middle. With
    // height 332 the middle is 166, and buttons 22 high stand at 111, 137, 163 and 189.
    int y = (top + bottom) / 2 - buttonHeight * 5 / 2;
    const int x = 8 + listWidth + 7;
    for (QToolButton* b : {bRight, bLeft, bAllRight, bAllLeft}) {
        b->move(x, y);
        y += buttonHeight + 4;
    }
}

void TBRNDualListPanel::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    Relayout();
}

TBRNAttributesSelector::TBRNAttributesSelector(QWidget* parent) : TBRNDualListPanel(parent) {}

void TBRNAttributesSelector::Reload()
{
    Relayout();
    ListLeft->setUpdatesEnabled(false);
    ListRight->setUpdatesEnabled(false);
    ListLeft->clear();
    ListRight->clear();
    // With either pointer unset both lists stay empty.
    if (Entity && AttributeIDs) {
        // The ID list is bound to the table before its names are asked for and its membership is
        // tested.
        AttributeIDs->Entity = Entity;
        QStringList chosen;
        AttributeIDs->GetAttributeNames(chosen);
        ListRight->addItems(chosen);
        for (int i = 0; i < Entity->Attributes.Count(); ++i)
            if (!AttributeIDs->ContainsAttribute(Entity->Attributes.GetObject(i)))
                ListLeft->addItem(Entity->Attributes.GetObject(i)->GetName());
    }
    ListLeft->setUpdatesEnabled(true);
    ListRight->setUpdatesEnabled(true);
}

void TBRNAttributesSelector::MoveItemLeft(const QString& text)
{
    // The lists change first, so OnChangeItem runs before the ID list is updated; a handler that
    // reads AttributeIDs still finds the state before this move.
    TBRNDualListPanel::MoveItemLeft(text);
    if (WriteThrough && AttributeIDs)
        MoveAttributeID(Entity, *AttributeIDs, text, false);
}

void TBRNAttributesSelector::MoveItemRight(const QString& text)
{
    // Same order as in MoveItemLeft: the lists and the callback first, then the ID list.
    TBRNDualListPanel::MoveItemRight(text);
    if (WriteThrough && AttributeIDs)
        MoveAttributeID(Entity, *AttributeIDs, text, true);
}
