// The dual list (available items left, chosen items right, with move
// buttons) and its descendant bound to a table's columns and an ID list,
// the column picker of unique table constraints.
#pragma once

#include <QFrame>
#include <QStringList>

#include <functional>

class QLabel;
class QListWidget;
class QToolButton;
class TBRNAttributeIDs;
class TBRNEntity;

class TBRNDualListPanel : public QFrame {
public:
    explicit TBRNDualListPanel(QWidget* parent = nullptr);

    QListWidget* ListLeft = nullptr;
    QListWidget* ListRight = nullptr;
    QLabel* Caption1 = nullptr;
    QLabel* Caption2 = nullptr;
    QToolButton* bRight = nullptr;     // ">"
    QToolButton* bLeft = nullptr;      // "<"
    QToolButton* bAllRight = nullptr;  // ">>"
    QToolButton* bAllLeft = nullptr;   // "<<"

    // An item moved: its text, the direction (0 to the right list, 1 to the
    // left list) and its index in the list it left.
    std::function<void(TBRNDualListPanel* sender, const QString& text, int direction, int index)> OnChangeItem;

    void SetCaption1(const QString& text);
    void SetCaption2(const QString& text);
    QStringList LeftItems() const;
    QStringList RightItems() const;

    // The batch moves: every selected (or every) item, walking the list
    // from its last item to its first.
    void MoveSelectedRight();
    void MoveSelectedLeft();
    void MoveAllRight();
    void MoveAllLeft();
    // One item by text to the end of the other list.
    virtual void MoveItemLeft(const QString& text);
    virtual void MoveItemRight(const QString& text);

    void Relayout();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void moveBatch(QListWidget* from, bool selectedOnly, bool toRight);
    void moveOne(QListWidget* from, QListWidget* to, const QString& text, int direction);
};

class TBRNAttributesSelector : public TBRNDualListPanel {
public:
    explicit TBRNAttributesSelector(QWidget* parent = nullptr);

    TBRNEntity* Entity = nullptr;
    TBRNAttributeIDs* AttributeIDs = nullptr;
    // Moves write into the ID list; off when created.
    bool WriteThrough = false;

    // Right: the columns of the ID list in its order; left: the table's
    // other columns in column order.
    void Reload();
    void MoveItemLeft(const QString& text) override;
    void MoveItemRight(const QString& text) override;
};
