/*
 * Builds the relationship editor, its panel for linking parent columns to child columns, and a
 * small dialog for ordering those links. Attribute names fill two lists, while the links live in a
 * TLinkedPairs copy that clicks, drags and the order dialog change; Relayout then recalculates the
 * button and redraws the lines. The form reads the relationship once in its constructor, keeps
 * previews and dependent controls in step through signals, and collects its fields with Values.
 * The relationship is written only in ApplyOK, after the expanded name has been validated, so
 * Cancel simply drops the edits. The panel is empty until Load is called, which the form does
 * last.
 */
#include "editors/frmRelationship.h"

#include "diagram/core/zDiagram.h"
#include "foundation/BRNException.h"
#include "foundation/gfx/QtCanvas.h"
#include "model/BRNDatabaseSettings.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zRelationship.h"
#include "project/BRNProject.h"
#include "ui/DialogRunner.h"
#include "ui/UIServices.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The drag of a parent column inside the program.
const QString relform_Mime = QStringLiteral("application/x-tarvik-linked-attribute");

// Position in the result equals the attribute index, so the same call both fills a list and later
// finds the row of a linked attribute. A null entity gives an empty list.
QStringList relform_Names(const TBRNEntity* entity)
{
    QStringList names;
    if (entity)
        for (int i = 0; i < entity->AttributeCount(); ++i)
            names << entity->GetAttribute(i)->GetName();
    return names;
}

} // namespace

// --- Example -----------------------------------------------------------------

TBRNRelationshipExample::TBRNRelationshipExample(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Example"));
    setMinimumHeight(70);
}

// Draws into an image of the widget's size and then copies that to the screen. The inner block
// destroys the canvas before the image is read, so painting on it has ended by then.
void TBRNRelationshipExample::paintEvent(QPaintEvent*)
{
    QImage image(size(), QImage::Format_ARGB32_Premultiplied);
    {
        TQtCanvas canvas(&image);
        PaintRelationshipExample(canvas, width(), height(), Data);
    }
    QPainter painter(this);
    painter.drawImage(0, 0, image);
}

// --- Scroll list box ------------------------------------------------------------

TScrollListBox::TScrollListBox(QWidget* parent) : QListWidget(parent) {}

// The base class scrolls first, so the callback already sees the new scroll bar value, which
// RowCentre depends on. Sideways scrolling is ignored because link lines depend only on vertical
// positions.
void TScrollListBox::scrollContentsBy(int dx, int dy)
{
    QListWidget::scrollContentsBy(dx, dy);
    if (dy != 0 && OnScroll)
        OnScroll();
}

// --- Linked attributes panel ----------------------------------------------------

class relform_PaintBox : public QWidget {
public:
    relform_PaintBox(QWidget* parent, std::function<void(QWidget*)> paint) : QWidget(parent), m_paint(std::move(paint)) {}
protected:
    void paintEvent(QPaintEvent*) override { m_paint(this); }
private:
    std::function<void(QWidget*)> m_paint;
};

// Either end may be something other than a TBRNEntity; its pointer is then null, its caption is
// just a colon and its list stays empty. The lists and Pairs are filled by Load, not here.
TBRNLinkedAttributesPanel::TBRNLinkedAttributesPanel(QWidget* owner, TBRNRelationship* relationship)
    : QWidget(owner), m_relationship(relationship)
{
    setObjectName(QStringLiteral("LinkedAttributes"));
    m_parent = dynamic_cast<TBRNEntity*>(relationship->GetParentEntity());
    m_child = dynamic_cast<TBRNEntity*>(relationship->GetChildEntity());
    lParent = new QLabel(this);
    lChild = new QLabel(this);
    lParent->setText((m_parent ? m_parent->GetName() : QString()) + QLatin1Char(':'));
    lChild->setText((m_child ? m_child->GetName() : QString()) + QLatin1Char(':'));
    lbParent = new TScrollListBox(this);
    lbParent->setObjectName(QStringLiteral("lbParent"));
    lbChild = new TScrollListBox(this);
    lbChild->setObjectName(QStringLiteral("lbChild"));
    lbChild->setAcceptDrops(true);
    // Mouse and drop events of an item view arrive at its viewport, so that must accept drops as
    // well as the list itself.
    lbChild->viewport()->setAcceptDrops(true);
    PaintBox = new relform_PaintBox(this, [this](QWidget* box) { paintLines(box); });
    PaintBox->setObjectName(QStringLiteral("PaintBox"));
    bLink = new QPushButton(QStringLiteral("Unlinked"), this);
    bLink->setObjectName(QStringLiteral("bLink"));
    bLink->setFixedWidth(90);
    connect(bLink, &QPushButton::clicked, this, [this] { ButtonClick(); });
    // Relayout uses the button and the paint box, so the hooks that call it are installed only
    // after those exist.
    for (TScrollListBox* list : {lbParent, lbChild}) {
        list->OnScroll = [this] { Relayout(); };
        list->viewport()->installEventFilter(this);
        list->installEventFilter(this);
        connect(list, &QListWidget::currentRowChanged, this, [this] { Relayout(); });
    }
}

// Discards unsaved link edits and starts again from the relationship. Neither list has a current
// row afterwards, so both Selected functions return null until the user picks something.
void TBRNLinkedAttributesPanel::Load()
{
    lbParent->clear();
    lbChild->clear();
    lbParent->addItems(relform_Names(m_parent));
    lbChild->addItems(relform_Names(m_child));
    lbParent->setCurrentRow(-1);
    lbChild->setCurrentRow(-1);
    Pairs.Load(m_relationship);
    Relayout();
}

// Link edits stay in Pairs until written back. The form's ApplyOK does not come through here but
// hands Pairs to ApplyRelationshipValues.
void TBRNLinkedAttributesPanel::ApplyPairs() { Pairs.Apply(m_relationship); }

// A list can keep a current row that is not highlighted, so the item must also be selected. The
// attribute is looked up by its text, and null means there is no usable selection.
TBRNAttribute* TBRNLinkedAttributesPanel::SelectedParent() const
{
    const QListWidgetItem* item = lbParent->currentItem();
    return item && item->isSelected() && m_parent ? m_parent->FindAttributeByName(item->text()) : nullptr;
}

TBRNAttribute* TBRNLinkedAttributesPanel::SelectedChild() const
{
    const QListWidgetItem* item = lbChild->currentItem();
    return item && item->isSelected() && m_child ? m_child->FindAttributeByName(item->text()) : nullptr;
}

// Places all controls by hand, then derives the button state from the two selections and repaints
// the links. It is the common last step after resizing, scrolling, selecting and linking.
void TBRNLinkedAttributesPanel::Relayout()
{
    const int w = width();
    const int h = height();
    bLink->move((w - bLink->width()) / 2, 2);
    const int top = 2 + bLink->height() + 4;
    const int labelHeight = lParent->sizeHint().height();
    // The lists start below the button or the labels, whichever needs more room. With a button 24
    // high and labels 16 high, top is 30, the labels need 22, so the lists start at 30 and the
    // labels at 10.
    const int listTop = std::max(top, labelHeight + 4 + 2);
    // Leaves 100 pixels between the lists for the paint box. At width 400 each list is 150 wide,
    // the right one starts at 250 and the box fills 150 to 250. Below width 180 the minimum of 40
    // applies and the gap becomes narrower than the box.
    const int listWidth = std::max(40, w / 2 - 50);
    lbParent->setGeometry(0, listTop, listWidth, std::max(20, h - listTop));
    lbChild->setGeometry(w - listWidth, listTop, listWidth, std::max(20, h - listTop));
    lParent->setGeometry(0, listTop - 4 - labelHeight, listWidth, labelHeight);
    lChild->setGeometry(w - listWidth, listTop - 4 - labelHeight, listWidth, labelHeight);
    PaintBox->setGeometry(listWidth, listTop, 100, lbParent->height());

    // The enabled flag is more than appearance: DropOnChild tests it, so the default case blocks
    // linking by drag as well as by click.
    switch (Pairs.State(SelectedParent(), SelectedChild())) {
    case TLinkedPairs::lsDisconnect:
        bLink->setText(QStringLiteral("Disconnect"));
        bLink->setStyleSheet(QStringLiteral("color: green"));
        bLink->setEnabled(true);
        break;
    case TLinkedPairs::lsConnect:
        bLink->setText(QStringLiteral("Connect"));
        bLink->setStyleSheet(QStringLiteral("color: white; background: #3a6ea5"));
        bLink->setEnabled(true);
        break;
    default:
        bLink->setText(QStringLiteral("Unlinked"));
        bLink->setStyleSheet(QStringLiteral("color: red"));
        bLink->setEnabled(false);
        break;
    }
    PaintBox->update();
}

// Relayout must follow the toggle, since the caption and the lines both depend on the changed
// pairs.
void TBRNLinkedAttributesPanel::ButtonClick()
{
    Pairs.Toggle(SelectedParent(), SelectedChild());
    Relayout();
}

void TBRNLinkedAttributesPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Relayout();
}

// Gives the vertical middle of a row in list coordinates, taking the scroll bar value as the
// number of rows scrolled away, which holds while the list scrolls by item. With rows 18 high and
// 2 scrolled off, row 5 gives 18 * 3 + 9 = 63. Row 0 gives -27 and is clamped to 0, so links to
// hidden rows end at the list's edge.
int TBRNLinkedAttributesPanel::RowCentre(const QListWidget* list, int row)
{
    // Every row is assumed to be as high as the first. An empty list reports -1, which is raised
    // to 1.
    const int h = std::max(1, list->sizeHintForRow(0));
    const int top = list->verticalScrollBar() ? list->verticalScrollBar()->value() : 0;
    const int c = h * (row - top) + h / 2;
    return std::clamp(c, 0, list->height());
}

// Draws one connector for each pair. The fixed x values from 0 to 100 match the box width set in
// Relayout, and because the box shares the lists' top and height, a row centre plus the frame
// width can be used directly as y.
void TBRNLinkedAttributesPanel::paintLines(QWidget* box)
{
    QPainter painter(box);
    TQtCanvas canvas(painter);
    canvas.Pen.Color = 0;
    canvas.Pen.Style = psSolid;
    const QStringList parents = relform_Names(m_parent);
    const QStringList children = relform_Names(m_child);
    const int frame = lbParent->frameWidth();
    for (int i = 0; i < Pairs.Count(); ++i) {
        const int pr = int(parents.indexOf(Pairs.Parents[i]->GetName()));
        const int cr = int(children.indexOf(Pairs.Children[i]->GetName()));
        // A pair whose attribute name is not found among the entity's current attributes gets no
        // line.
        if (pr < 0 || cr < 0)
            continue;
        const int c = RowCentre(lbParent, pr) + frame;
        const int d = RowCentre(lbChild, cr) + frame;
        // A short level stub leaves each list and a slanted line joins the two stubs.
        canvas.MoveTo(0, c);
        canvas.LineTo(13, c);
        canvas.MoveTo(100, d);
        canvas.LineTo(88, d);
        canvas.MoveTo(88, d);
        canvas.LineTo(12, c);
        // Five vertical strokes form an arrowhead with its tip at the list. For c = 50 the stroke
        // at x = 0 runs from 50 to 51 and the one at x = 4 from 46 to 55; the right side mirrors
        // this.
        for (int k = 0; k <= 4; ++k) {
            canvas.MoveTo(k, c - k);
            canvas.LineTo(k, c + k + 1);
            canvas.MoveTo(100 - k, d - k);
            canvas.LineTo(100 - k, d + k + 1);
        }
    }
}

// Selects the row under the pointer so that the button shows, during the drag, what a drop would
// do. Over empty space the earlier selection stays.
void TBRNLinkedAttributesPanel::DragOverChild(const QPoint& at)
{
    lbChild->setFocus();
    if (QListWidgetItem* item = lbChild->itemAt(at)) {
        lbChild->setCurrentItem(item);
        item->setSelected(true);
    }
    Relayout();
}

// Selecting again at the final position brings the button up to date before it is tested. The drop
// then does the same as a click, so on a pair offering Disconnect it removes the link.
void TBRNLinkedAttributesPanel::DropOnChild(const QPoint& at)
{
    DragOverChild(at);
    if (bLink->isEnabled())
        ButtonClick();
}

// Serves both lists and their viewports. Returning true consumes the event; anything else goes on
// to the list's normal handling.
bool TBRNLinkedAttributesPanel::eventFilter(QObject* watched, QEvent* event)
{
    const bool parentList = watched == lbParent || watched == lbParent->viewport();
    const bool childList = watched == lbChild || watched == lbChild->viewport();
    if (!parentList && !childList)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseMove:
        // A drag starts on the first move with the left button held, provided a parent row is
        // current. Consuming the move keeps the list from also treating it as a selection gesture.
        if (parentList && watched == lbParent->viewport() &&
            (static_cast<QMouseEvent*>(event)->buttons() & Qt::LeftButton) && lbParent->currentItem()) {
            auto* drag = new QDrag(this);
            auto* mime = new QMimeData;
            // The name is carried along, but the receiving side checks only the format; the parent
            // column to link is taken from the parent list's selection.
            mime->setData(relform_Mime, lbParent->currentItem()->text().toUtf8());
            drag->setMimeData(mime);
            // Blocks until the drag ends, so the drop on the child list is handled inside this
            // call. Only the link action is offered, which is why the receiving side sets that
            // action.
            drag->exec(Qt::LinkAction);
            return true;
        }
        break;
    case QEvent::DragEnter:
    case QEvent::DragMove:
        if (childList) {
            // The enter event derives from the move event in Qt, so one cast serves both cases.
            // Drags from elsewhere lack the private format and are left to the list.
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (!drag->mimeData() || !drag->mimeData()->hasFormat(relform_Mime))
                return false;
            drag->setDropAction(Qt::LinkAction);
            drag->accept();
            DragOverChild(drag->position().toPoint());
            return true;
        }
        break;
    case QEvent::Drop:
        if (childList) {
            auto* drop = static_cast<QDropEvent*>(event);
            if (!drop->mimeData() || !drop->mimeData()->hasFormat(relform_Mime))
                return false;
            drop->setDropAction(Qt::LinkAction);
            drop->accept();
            DropOnChild(drop->position().toPoint());
            return true;
        }
        break;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
        // The filter runs before the list has handled the event, so Relayout is queued to see the
        // resulting selection. This also catches a selection change that leaves the current row as
        // it was and so emits no currentRowChanged.
        QMetaObject::invokeMethod(this, [this] { Relayout(); }, Qt::QueuedConnection);
        break;
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}

// --- Arrange dialog ----------------------------------------------------------------

TFormArrangeLinkedAttributesOrder::TFormArrangeLinkedAttributesOrder(QWidget* owner, TBRNRelationship* relationship,
                                                                     const TLinkedPairs& pairs)
    : TFormSTD(owner), Working(pairs), m_relationship(relationship)
{
    // Working is a copy of the caller's pairs, so reordering here changes nothing outside until
    // the dialog is accepted.
    setObjectName(QStringLiteral("FormArrangeLinkedAttributesOrder"));
    setWindowTitle(QStringLiteral("Arrange linked attributes"));
    resize(520, 360);
    auto* layout = new QGridLayout(Panel1);
    layout->addWidget(new QLabel(QStringLiteral("Arrange linked attributes:"), Panel1), 0, 0);
    lbPairs = new QListWidget(Panel1);
    lbPairs->setObjectName(QStringLiteral("lbPairs"));
    // The list spans four rows, and the last one takes the spare height so that the buttons stay
    // together at the top.
    layout->addWidget(lbPairs, 1, 0, 4, 1);
    bUp = new QPushButton(QStringLiteral("Move Upwards"), Panel1);
    bDown = new QPushButton(QStringLiteral("Move Downwards"), Panel1);
    bAutoArrange = new QPushButton(QStringLiteral("Auto-arrange based on key order..."), Panel1);
    layout->addWidget(bUp, 1, 1);
    layout->addWidget(bDown, 2, 1);
    layout->addWidget(bAutoArrange, 3, 1);
    layout->setRowStretch(4, 1);
    connect(bUp, &QPushButton::clicked, this, [this] { MoveSelected(-1); });
    connect(bDown, &QPushButton::clicked, this, [this] { MoveSelected(1); });
    connect(bAutoArrange, &QPushButton::clicked, this, [this] { AutoArrange(); });
    fill(-1);
}

// Row i shows pair i, which lets MoveSelected use the list row as the pair index. Clearing loses
// the selection, so the caller names the row to restore, or -1 for none.
void TFormArrangeLinkedAttributesOrder::fill(int selected)
{
    lbPairs->clear();
    for (int i = 0; i < Working.Count(); ++i)
        lbPairs->addItem(Working.Parents[i]->GetName() + QStringLiteral(" <-> ") + Working.Children[i]->GetName());
    if (selected >= 0)
        lbPairs->setCurrentRow(selected);
}

// The selection follows the moved pair: moving row 2 up selects row 1, so repeated clicks carry
// the same pair along. With nothing selected the row is -1 and is passed on unchanged, leaving
// range checks to Move.
void TFormArrangeLinkedAttributesOrder::MoveSelected(int step)
{
    const int row = lbPairs->currentRow();
    if (Working.Move(row, step))
        fill(row + step);
}

// Without a parent entity there is no key order to follow and the pairs stay as they are. The
// selection is dropped because any pair may have changed position.
void TFormArrangeLinkedAttributesOrder::AutoArrange()
{
    if (auto* parent = dynamic_cast<TBRNEntity*>(m_relationship->GetParentEntity()))
        Working.ArrangeByKeyOrder(parent);
    fill(-1);
}

// Replaces the caller's pairs as a whole, and only on acceptance; on false they are untouched.
bool ArrangeLinkedAttributesOrder(TBRNRelationship* relationship, TLinkedPairs& pairs)
{
    TFormArrangeLinkedAttributesOrder form(AppMainForm(), relationship, pairs);
    if (RunModal(form, QDialog::Rejected) != QDialog::Accepted)
        return false;
    pairs = form.Working;
    return true;
}

// --- Relationship editor -------------------------------------------------------------

TFormRelationship::TFormRelationship(QWidget* owner, TBRNRelationship* relationship, bool hideLinkedAttributes)
    : TFormSTD(owner), m_relationship(relationship)
{
    setObjectName(QStringLiteral("FormRelationship"));
    setWindowTitle(QStringLiteral("Edit relationship : ") + relationship->GetName());
    HelpTopic = QStringLiteral("Settingrelationshipproperties");
    resize(640, 600);
    // Settings, project and both entities may be null. The fields that depend on them are then
    // hidden, left without suggestions or shown empty.
    const TBRNDatabaseSettings* s = relationship->GetDatabaseSettings();
    TBRNProject* project = GetActiveProject();
    const bool subcategory = relationship->RelType == rtSubCategory;
    auto* parent = dynamic_cast<TBRNEntity*>(relationship->GetParentEntity());
    auto* child = dynamic_cast<TBRNEntity*>(relationship->GetChildEntity());

    auto* layout = new QVBoxLayout(Panel1);
    layout->setContentsMargins(4, 4, 4, 4);
    Pages = new QTabWidget(Panel1);
    Pages->setObjectName(QStringLiteral("pcRelationship"));
    layout->addWidget(Pages);

    // General.
    auto* general = new QWidget;
    general->setObjectName(QStringLiteral("tsGeneral"));
    auto* grid = new QGridLayout(general);
    grid->setColumnMinimumWidth(0, 130);
    grid->setColumnStretch(1, 1);
    int row = 0;
    // Puts the label in the current row without advancing it; adding the field with row++ moves
    // on. A label must therefore be created before its field is placed.
    auto label = [&](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, general);
        l->setBuddy(buddy);
        grid->addWidget(l, row, 0);
        return l;
    };
    cbType = new QComboBox(general);
    cbType->setObjectName(QStringLiteral("cbType"));
    // For ordinary relationships the combo index is the type number. A subcategory has a single
    // fixed entry at index 0, so its kind must be read from the relationship instead.
    if (subcategory) {
        cbType->addItem(QStringLiteral("Subcategory"));
        cbType->setEnabled(false);
    } else {
        cbType->addItems({QStringLiteral("Identifying"), QStringLiteral("Non Identifying")});
    }
    label(QStringLiteral("Relationship type:"), cbType);
    grid->addWidget(cbType, row++, 1);
    rgCardinality = new QGroupBox(QStringLiteral("Cardinality: "), general);
    rgCardinality->setObjectName(QStringLiteral("rgCardinality"));
    auto* cardLayout = new QHBoxLayout(rgCardinality);
    Cardinality = new QButtonGroup(this);
    // The position of each caption becomes its button id and is stored as the Cardinality value,
    // so this order must not change on its own.
    const char* const cards[] = {"Zero Or More", "One Or More", "Zero Or One", "Exactly One"};
    for (int i = 0; i < 4; ++i) {
        auto* radio = new QRadioButton(QLatin1String(cards[i]), rgCardinality);
        Cardinality->addButton(radio, i);
        cardLayout->addWidget(radio);
    }
    rgCardinality->setEnabled(!subcategory);
    grid->addWidget(rgCardinality, row++, 0, 1, 2);
    chMandatoryParent = new QCheckBox(QStringLiteral("Mandatory parent"), general);
    chMandatoryParent->setObjectName(QStringLiteral("chMandatoryParent"));
    grid->addWidget(chMandatoryParent, row++, 0, 1, 2);
    cbName = new QComboBox(general);
    cbName->setObjectName(QStringLiteral("cbName"));
    cbName->setEditable(true);
    // Typed templates are kept as text only and do not join the drop-down, which offers just the
    // project's default.
    cbName->setInsertPolicy(QComboBox::NoInsert);
    if (project)
        cbName->addItem(project->GetNameTemplates().GetValue(QStringLiteral("RELNAMETEMPLATE")));
    label(QStringLiteral("Relationship name:"), cbName);
    grid->addWidget(cbName, row++, 1);
    eExpandedName = new QLineEdit(general);
    eExpandedName->setObjectName(QStringLiteral("eExpandedName"));
    eExpandedName->setReadOnly(true);
    eExpandedName->setFocusPolicy(Qt::NoFocus);
    grid->addWidget(eExpandedName, row++, 1);
    cbFKName = new QComboBox(general);
    cbFKName->setObjectName(QStringLiteral("cbFKName"));
    cbFKName->setEditable(true);
    cbFKName->setInsertPolicy(QComboBox::NoInsert);
    if (project)
        cbFKName->addItem(project->GetNameTemplates().GetValue(QStringLiteral("FKCONNAMETEMPLATE")));
    lFKName = label(QStringLiteral("FK constraint name:"), cbFKName);
    grid->addWidget(cbFKName, row++, 1);
    eExpandedFKName = new QLineEdit(general);
    eExpandedFKName->setObjectName(QStringLiteral("eExpandedFKName"));
    eExpandedFKName->setReadOnly(true);
    eExpandedFKName->setFocusPolicy(Qt::NoFocus);
    grid->addWidget(eExpandedFKName, row++, 1);
    // Hidden fields are still filled below, so Values returns the stored constraint template even
    // when the user cannot see it.
    const bool fkNames = s && s->enablefkconstraintnames;
    lFKName->setVisible(fkNames);
    cbFKName->setVisible(fkNames);
    eExpandedFKName->setVisible(fkNames);
    eVerbPhrase = new QLineEdit(general);
    eVerbPhrase->setObjectName(QStringLiteral("eVerbPhrase"));
    QLabel* lVerb = label(QStringLiteral("Verb phrase:"), eVerbPhrase);
    grid->addWidget(eVerbPhrase, row++, 1);
    eInversePhrase = new QLineEdit(general);
    eInversePhrase->setObjectName(QStringLiteral("eInversePhrase"));
    QLabel* lInverse = label(QStringLiteral("Inverse phrase"), eInversePhrase);
    grid->addWidget(eInversePhrase, row++, 1);
    for (QWidget* w : std::initializer_list<QWidget*>{lVerb, eVerbPhrase, lInverse, eInversePhrase})
        w->setVisible(!subcategory);
    Example = new TBRNRelationshipExample(general);
    Example->setMinimumHeight(90);
    grid->addWidget(Example, row++, 0, 1, 2);
    gbIntegrity = new QGroupBox(QStringLiteral("Integrity: "), general);
    gbIntegrity->setObjectName(QStringLiteral("gbIntegrity"));
    auto* integrity = new QGridLayout(gbIntegrity);
    cbOnUpdate = new QComboBox(gbIntegrity);
    cbOnUpdate->setObjectName(QStringLiteral("cbOnUpdate"));
    cbOnDelete = new QComboBox(gbIntegrity);
    cbOnDelete->setObjectName(QStringLiteral("cbOnDelete"));
    integrity->addWidget(new QLabel(QStringLiteral("On update behaviour:"), gbIntegrity), 0, 0);
    integrity->addWidget(cbOnUpdate, 0, 1);
    integrity->addWidget(new QLabel(QStringLiteral("On delete behaviour:"), gbIntegrity), 1, 0);
    integrity->addWidget(cbOnDelete, 1, 1);
    integrity->setColumnStretch(1, 1);
    cbOnUpdate->addItems(AllowedReferentialActions(s ? s->refintonupdate : 0));
    cbOnDelete->addItems(AllowedReferentialActions(s ? s->refintondelete : 0));
    // The rule is selected by name because the list holds only the allowed actions, so positions
    // need not match rule numbers. A rule that is not offered leaves the box blank, and Values
    // then returns an empty text for it.
    cbOnUpdate->setCurrentIndex(cbOnUpdate->findText(ReferentialActionNames().value(relationship->UpdateRule)));
    cbOnDelete->setCurrentIndex(cbOnDelete->findText(ReferentialActionNames().value(relationship->DeleteRule)));
    gbIntegrity->setVisible(s && s->enablerefint);
    grid->addWidget(gbIntegrity, row++, 0, 1, 2);
    grid->setRowStretch(row, 1);
    m_pages[pgGeneral] = general;

    // Linked attributes.
    auto* linked = new QWidget;
    linked->setObjectName(QStringLiteral("tsLinkedAttributes"));
    auto* linkedLayout = new QVBoxLayout(linked);
    LinkedAttributes = new TBRNLinkedAttributesPanel(linked, relationship);
    linkedLayout->addWidget(LinkedAttributes, 1);
    bArrange = new QPushButton(QStringLiteral("&Arrange linked attributes order..."), linked);
    bArrange->setObjectName(QStringLiteral("bArrange"));
    linkedLayout->addWidget(bArrange, 0, Qt::AlignLeft);
    // Works on the panel's pairs, including links not yet saved, and redraws only if the new order
    // was accepted.
    connect(bArrange, &QPushButton::clicked, this, [this] {
        if (ArrangeLinkedAttributesOrder(m_relationship, LinkedAttributes->Pairs))
            LinkedAttributes->Relayout();
    });
    m_pages[pgLinkedAttributes] = linked;

    // Stores the new editor in the member passed by reference and returns the page that holds it.
    auto memoPage = [](QPlainTextEdit*& memo, const char* name, const char* page) {
        auto* w = new QWidget;
        w->setObjectName(QLatin1String(page));
        auto* l = new QVBoxLayout(w);
        memo = new QPlainTextEdit(w);
        memo->setObjectName(QLatin1String(name));
        l->addWidget(memo);
        return w;
    };
    m_pages[pgConstraintOptions] = memoPage(memFKOptions, "memFKOptions", "tsConstraintOptions");
    m_pages[pgNote] = memoPage(memNote, "memNote", "tsNote");
    m_pages[pgToDo] = memoPage(memToDo, "memToDo", "tsToDo");
    // Tab index, page constant and caption position must agree, because ShowPage, the focus
    // handler and the visibility calls all use the constants as tab indexes.
    const char* const captions[] = {"&General", "&Linked attributes", "Constraint options", "&Note", "&To do"};
    for (int i = 0; i < pgCount; ++i)
        Pages->addTab(m_pages[i], QLatin1String(captions[i]));
    // Tabs are hidden rather than left out, which keeps those indexes valid. Linking needs an
    // entity at both ends; ApplyOK later uses this visibility to decide whether to pass on the
    // pairs.
    Pages->setTabVisible(pgLinkedAttributes, !hideLinkedAttributes && parent && child);
    Pages->setTabVisible(pgConstraintOptions, s && s->enablefkconstraintoptions);

    // Values.
    m_typeAtOpening = relationship->RelType;
    // The opening type and flag are kept so that ApplyRelationshipValues receives them next to the
    // new values.
    m_mandatoryAtOpening = relationship->MandatoryParent;
    TBRNConstraint* fk = relationship->ForeignKeyConstraint.get();
    cbName->setCurrentText(relationship->NameTemplate);
    cbFKName->setCurrentText(fk ? fk->NameTemplate : QString());
    // An unknown cardinality has no button and leaves the group unchecked, which is later read as
    // 0.
    if (QAbstractButton* b = Cardinality->button(relationship->Cardinality))
        b->setChecked(true);
    chMandatoryParent->setChecked(relationship->MandatoryParent);
    cbType->setCurrentIndex(subcategory ? 0 : std::clamp(int(relationship->RelType), 0, 1));
    eVerbPhrase->setText(relationship->ParentPhrase);
    eInversePhrase->setText(relationship->ChildPhrase);
    memNote->setPlainText(relationship->Note);
    memToDo->setPlainText(relationship->ToDo);
    memFKOptions->setPlainText(fk ? fk->ConstraintOptions : QString());
    Example->Data.ParentName = parent ? parent->GetName() : QString();
    Example->Data.ChildName = child ? child->GetName() : QString();
    if (TBRNDiagram* diagram = project ? project->GetActiveDiagram() : nullptr)
        Example->Data.Notation = diagram->Notation;
    RefreshNames();

    // Signals are connected after the fields are filled, so loading does not trigger the handlers;
    // the previews are refreshed by explicit calls instead.
    connect(cbType, &QComboBox::currentIndexChanged, this, [this] { MandatoryParentRule(); });
    connect(cbName, &QComboBox::editTextChanged, this, [this] { RefreshNames(); });
    connect(cbFKName, &QComboBox::editTextChanged, this, [this] { RefreshNames(); });
    connect(Cardinality, &QButtonGroup::idClicked, this, [this] { MandatoryParentRule(); });
    // The clicked signal reports user actions only, so the setChecked call in MandatoryParentRule
    // does not call the rule again.
    connect(chMandatoryParent, &QCheckBox::clicked, this, [this] { MandatoryParentRule(); });
    connect(eVerbPhrase, &QLineEdit::editingFinished, this, [this] { RefreshExample(); });
    connect(eInversePhrase, &QLineEdit::editingFinished, this, [this] { RefreshExample(); });
    connect(Pages, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == pgGeneral)
            cbName->setFocus();
        else if (index == pgNote)
            memNote->setFocus();
        else if (index == pgToDo)
            memToDo->setFocus();
    });
    // Applies the rule to the loaded type, which may tick the box at once, and draws the first
    // example through RefreshExample.
    MandatoryParentRule();
    LinkedAttributes->Load();
}

// An out-of-range or hidden page is ignored and the current tab stays.
void TFormRelationship::ShowPage(int page)
{
    if (page >= 0 && page < pgCount && Pages->isTabVisible(page))
        Pages->setCurrentIndex(page);
}

// The foreign key name is expanded with the relationship template as well, so editing either
// template refreshes both previews.
void TFormRelationship::RefreshNames()
{
    eExpandedName->setText(ExpandRelationshipName(m_relationship, cbName->currentText()));
    eExpandedFKName->setText(ExpandForeignKeyName(m_relationship, cbFKName->currentText(), cbName->currentText()));
}

// A type that does not allow the choice forces the box on and locks it. Switching back unlocks it
// but leaves it ticked, as the earlier state is not remembered. Subcategories skip the rule.
void TFormRelationship::MandatoryParentRule()
{
    if (m_relationship->RelType != rtSubCategory) {
        const bool editable = MandatoryParentEditable(cbType->currentIndex());
        if (!editable)
            chMandatoryParent->setChecked(true);
        chMandatoryParent->setEnabled(editable);
    }
    RefreshExample();
}

void TFormRelationship::RefreshExample()
{
    TRelationshipExampleData& d = Example->Data;
    d.Cardinality = std::max(0, Cardinality->checkedId());
    // The subcategory's combo index is 0, the same as the first ordinary type, so the example
    // needs the separate value 2.
    d.Kind = m_relationship->RelType == rtSubCategory ? 2 : cbType->currentIndex();
    d.MandatoryParent = chMandatoryParent->isChecked();
    d.VerbPhrase = eVerbPhrase->text();
    d.InversePhrase = eInversePhrase->text();
    Example->update();
}

TRelationshipValues TFormRelationship::Values() const
{
    TRelationshipValues v;
    v.Type = cbType->currentIndex();
    // With no button checked the id is -1, which becomes 0.
    v.Cardinality = std::max(0, Cardinality->checkedId());
    v.MandatoryParent = chMandatoryParent->isChecked();
    v.NameTemplate = cbName->currentText();
    v.FKNameTemplate = cbFKName->currentText();
    v.FKOptions = memFKOptions->toPlainText();
    v.VerbPhrase = eVerbPhrase->text();
    v.InversePhrase = eInversePhrase->text();
    v.Note = memNote->toPlainText();
    v.ToDo = memToDo->toPlainText();
    v.UpdateRule = cbOnUpdate->currentText();
    v.DeleteRule = cbOnDelete->currentText();
    return v;
}

// Validation comes before any write, so a rejected name leaves the relationship unchanged. The
// handler shows the name field and rethrows, so the caller still learns of the failure.
void TFormRelationship::ApplyOK()
{
    const TRelationshipValues v = Values();
    try {
        // The expanded name is checked, not the template, since two different templates can
        // produce the same name.
        m_relationship->ValidateName(ExpandRelationshipName(m_relationship, v.NameTemplate),
                                     QStringLiteral("Relationship name"), false, false, {}, -1,
                                     dynamic_cast<const TBRNDatabaseObjectsList*>(m_relationship->Owner));
    } catch (...) {
        Pages->setCurrentIndex(pgGeneral);
        cbName->setFocus();
        throw;
    }
    // With the link tab hidden, null is passed in place of the pairs.
    ApplyRelationshipValues(m_relationship, v, Pages->isTabVisible(pgLinkedAttributes) ? &LinkedAttributes->Pairs
                                                                                         : nullptr,
                            m_typeAtOpening, m_mandatoryAtOpening);
}

// Returns false for a null relationship as well as for Cancel. If the requested page is hidden,
// the dialog opens on its first tab.
bool EditRelationship(TBRNRelationship* relationship, int page, bool hideLinkedAttributes)
{
    if (!relationship)
        return false;
    TFormRelationship form(AppMainForm(), relationship, hideLinkedAttributes);
    form.ShowPage(page);
    return RunModal(form, QDialog::Rejected) == QDialog::Accepted;
}
