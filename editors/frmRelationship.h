// The relationship editor: type, cardinality, mandatory parent, names with
// their live expansion, phrases, referential actions, FK constraint options,
// note and to-do text, the example picture and the linked attributes panel
// where parent key columns are paired with child columns.
#pragma once

#include "editors/core/RelationshipEditorCore.h"
#include "ui/frmSimple.h"

#include <QListWidget>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class TBRNAttribute;
class TBRNEntity;
class TBRNRelationship;

// The picture of the relationship in the active diagram's notation.
class TBRNRelationshipExample : public QWidget {
public:
    explicit TBRNRelationshipExample(QWidget* parent = nullptr);
    TRelationshipExampleData Data;
protected:
    void paintEvent(QPaintEvent* event) override;
};

// A list box that reports its vertical scrolling.
class TScrollListBox : public QListWidget {
public:
    explicit TScrollListBox(QWidget* parent = nullptr);
    std::function<void()> OnScroll;
protected:
    void scrollContentsBy(int dx, int dy) override;
};

class TBRNLinkedAttributesPanel : public QWidget {
public:
    TBRNLinkedAttributesPanel(QWidget* owner, TBRNRelationship* relationship);

    QLabel* lParent = nullptr;
    QLabel* lChild = nullptr;
    TScrollListBox* lbParent = nullptr;
    TScrollListBox* lbChild = nullptr;
    QWidget* PaintBox = nullptr;
    QPushButton* bLink = nullptr;
    // The working pairs: written into the relationship by ApplyPairs only.
    TLinkedPairs Pairs;

    void Load();
    void ApplyPairs();
    TBRNAttribute* SelectedParent() const;
    TBRNAttribute* SelectedChild() const;
    // Recomputes the button and repaints the lines.
    void Relayout();
    void ButtonClick();
    // The drop target's part: the child row under the point (list viewport
    // coordinates) becomes the selection; a drop then links as the button does.
    void DragOverChild(const QPoint& at);
    void DropOnChild(const QPoint& at);
    // The centre of a row in the paint box, clamped to the list.
    static int RowCentre(const QListWidget* list, int row);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void paintLines(QWidget* box);
    TBRNRelationship* m_relationship;
    TBRNEntity* m_parent = nullptr;
    TBRNEntity* m_child = nullptr;
};

// Reorders the pairs of the panel; OK writes the order back into them,
// Cancel leaves them as they were.
class TFormArrangeLinkedAttributesOrder : public TFormSTD {
public:
    TFormArrangeLinkedAttributesOrder(QWidget* owner, TBRNRelationship* relationship, const TLinkedPairs& pairs);
    QListWidget* lbPairs = nullptr;
    QPushButton* bUp = nullptr;
    QPushButton* bDown = nullptr;
    QPushButton* bAutoArrange = nullptr;
    TLinkedPairs Working;
    void MoveSelected(int step);
    void AutoArrange();
private:
    void fill(int selected);
    TBRNRelationship* m_relationship;
};
// Edits the panel's pairs in the arrange dialog; true on OK (pairs changed).
bool ArrangeLinkedAttributesOrder(TBRNRelationship* relationship, TLinkedPairs& pairs);

class TFormRelationship : public TFormSTD {
public:
    enum TPage { pgGeneral, pgLinkedAttributes, pgConstraintOptions, pgNote, pgToDo, pgCount };
    TFormRelationship(QWidget* owner, TBRNRelationship* relationship, bool hideLinkedAttributes);

    QTabWidget* Pages = nullptr;
    QComboBox* cbType = nullptr;
    QGroupBox* rgCardinality = nullptr;
    QButtonGroup* Cardinality = nullptr;
    QCheckBox* chMandatoryParent = nullptr;
    QComboBox* cbName = nullptr;
    QLineEdit* eExpandedName = nullptr;
    QLabel* lFKName = nullptr;
    QComboBox* cbFKName = nullptr;
    QLineEdit* eExpandedFKName = nullptr;
    QLineEdit* eVerbPhrase = nullptr;
    QLineEdit* eInversePhrase = nullptr;
    TBRNRelationshipExample* Example = nullptr;
    QGroupBox* gbIntegrity = nullptr;
    QComboBox* cbOnUpdate = nullptr;
    QComboBox* cbOnDelete = nullptr;
    TBRNLinkedAttributesPanel* LinkedAttributes = nullptr;
    QPushButton* bArrange = nullptr;
    QPlainTextEdit* memFKOptions = nullptr;
    QPlainTextEdit* memNote = nullptr;
    QPlainTextEdit* memToDo = nullptr;

    QWidget* PageWidget(TPage page) const { return m_pages[page]; }
    void ShowPage(int page);
    TRelationshipValues Values() const;
    void RefreshNames();
    void MandatoryParentRule();
    void RefreshExample();
    void ApplyOK() override;

private:
    QWidget* m_pages[pgCount] = {};
    TBRNRelationship* m_relationship;
    int m_typeAtOpening = 0;
    bool m_mandatoryAtOpening = false;
};

// Opens the editor at the page (an invalid one is ignored); true on OK.
bool EditRelationship(TBRNRelationship* relationship, int page, bool hideLinkedAttributes);
