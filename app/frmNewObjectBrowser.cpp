/*
 * Lists a project's diagrams and model objects in folders by kind, or the matches of a search text
 * without folders, and reorders diagrams by drag and drop. It also holds steps shared with the
 * label browser: filling entity folders, offering entity parts and comparing by position. In the
 * window, the combo box and the search box set the tree's diagram restriction and its Filter, and
 * the tree is rebuilt. FillTree makes the folders before it offers objects, FindFolderNodes picks
 * a folder by kind, and AcceptObject applies the restriction and the filter.
 */
#include "app/frmNewObjectBrowser.h"

#include "foundation/BRNException.h"
#include "foundation/Services.h"
#include "model/BRNDatabaseSettings.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "project/BRNDiagrams.h"

#include <QComboBox>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

// --- Shared steps of the browser trees ------------------------------------------------

void AddEntityFolders(TBRNTreeOfObjects* tree, TBRNTreeOfObjects::TNode* node, TBRNEntity* entity,
                      bool withTriggers)
{
    if (!node || !entity)
        return;
    // The first folder stands for all three: if AddNode gives none, the others are not tried.
    TBRNTreeOfObjects::TNode* folder = tree->AddNode(node, QStringLiteral("Attributes"), nullptr, 1, okAttribute);
    if (!folder)
        return; // filtered: no folders
    // The parent is known here, so AddObjectNode is called directly and FindFolderNodes is not
    // asked.
    for (int i = 0; i < entity->Attributes.Count(); ++i)
        tree->AddObjectNode(folder, entity->Attributes.GetObject(i));
    folder = tree->AddNode(node, QStringLiteral("Indexes"), nullptr, 2, okIndex);
    for (int i = 0; i < entity->Indexes.Count(); ++i)
        tree->AddObjectNode(folder, entity->Indexes.GetObject(i));
    // Attributes and Indexes get their folders even when empty; the Triggers folder depends on the
    // caller's database settings.
    if (!withTriggers)
        return;
    folder = tree->AddNode(node, QStringLiteral("Triggers"), nullptr, 2, okTrigger);
    for (int i = 0; i < entity->Triggers.Count(); ++i)
        tree->AddObjectNode(folder, entity->Triggers.GetObject(i));
}

void OfferEntityParts(TBRNTreeOfObjects* tree, TBRNEntity* entity)
{
    // AddObject leaves it to the tree whether and where a part appears, while AddEntityFolders
    // places it under a given node. Triggers are offered here without regard to the setting that
    // hides their folder. The entity must not be null.
    for (int k = 0; k < entity->Attributes.Count(); ++k)
        tree->AddObject(entity->Attributes.GetObject(k));
    for (int k = 0; k < entity->Indexes.Count(); ++k)
        tree->AddObject(entity->Indexes.GetObject(k));
    for (int k = 0; k < entity->Triggers.Count(); ++k)
        tree->AddObject(entity->Triggers.GetObject(k));
}

// Decides only between two attributes or two diagrams, and sets result only then. On false the
// caller has to fall back on another order.
bool CompareByPosition(const TBRNPersistent* a, const TBRNPersistent* b, const TBRNDiagrams* diagrams,
                       int& result)
{
    const auto* attrA = dynamic_cast<const TBRNAttribute*>(a);
    const auto* attrB = dynamic_cast<const TBRNAttribute*>(b);
    if (attrA && attrB) {
        const TBRNEntity* ea = attrA->GetEntity();
        const TBRNEntity* eb = attrB->GetEntity();
        // An attribute without an entity gets -1 and so sorts first. Only the index counts, even
        // across entities: positions 1 and 4 give -1.
        const int pa = ea ? ea->Attributes.IndexOf(attrA) : -1;
        const int pb = eb ? eb->Attributes.IndexOf(attrB) : -1;
        result = pa < pb ? -1 : pa > pb ? 1 : 0;
        return true;
    }
    TBRNDiagram* da = TBRNDiagramItems::DiagramOf(a, diagrams);
    TBRNDiagram* db = TBRNDiagramItems::DiagramOf(b, diagrams);
    if (da && db) {
        const auto& items = diagrams->Items();
        // A diagram that is not in the list gets the position past its end and sorts last. In the
        // list Main, A, B, comparing B with A sets 2 against 1 and gives 1.
        const auto pa = std::find(items.begin(), items.end(), da) - items.begin();
        const auto pb = std::find(items.begin(), items.end(), db) - items.begin();
        result = pa < pb ? -1 : pa > pb ? 1 : 0;
        return true;
    }
    return false;
}

namespace {
bool objectbrowser_triggers(const TBRNDataDictionary* dd)
{
    return dd && dd->DatabaseSettings && dd->DatabaseSettings->enabletriggers;
}
} // namespace

// --- Tree --------------------------------------------------------------------------------

TBRNObjectBrowserTree::TBRNObjectBrowserTree(QWidget* parent) : TBRNTreeOfObjects(parent)
{
    setAcceptDrops(true);
    setDropIndicatorShown(true);
}

void TBRNObjectBrowserTree::SetActiveDiagramOnly(bool value)
{
    // Setting the present value again does not rebuild the tree.
    if (m_activeDiagramOnly == value)
        return;
    m_activeDiagramOnly = value;
    Rebuild();
}

void TBRNObjectBrowserTree::GetObjectLabels(const TBRNPersistent* object, QStringList& list) const
{
    list.clear();
    if (const auto* named = dynamic_cast<const TBRNNamedObject*>(object))
        list = named->Labels;
    else if (TBRNDiagram* d = GetDiagram(object))
        list = d->Labels;
}

TBRNDiagram* TBRNObjectBrowserTree::GetDiagram(const TBRNPersistent* object) const
{
    return TBRNDiagramItems::DiagramOf(object, Diagrams);
}

void TBRNObjectBrowserTree::ClearTree()
{
    setCurrentIndex({});
    TreeModel()->Clear();
}

void TBRNObjectBrowserTree::FindFolderNodes(TBRNPersistent* object, QList<TNode*>& list) const
{
    // The kind folders are the top-level nodes; the folders under entities
    // are filled by the entity's own node.
    const quint8 kind = GetObjectKind(object);
    // A kind without a top-level folder adds nothing to the list, for instance attributes, or
    // sequences when the settings turn them off.
    for (const auto& c : TreeModel()->Root().Children)
        if (c->IsFolder() && c->Kind == kind)
            list.append(c.get());
}

quint8 TBRNObjectBrowserTree::GetObjectKind(const TBRNPersistent* object) const
{
    if (const auto* named = dynamic_cast<const TBRNNamedObject*>(object))
        return named->Kind;
    return dynamic_cast<const TBRNDiagramItem*>(object) ? quint8(okDiagram) : quint8(0);
}

int TBRNObjectBrowserTree::CompareObjects(const TBRNPersistent* a, const TBRNPersistent* b, int sortMode) const
{
    int result = 0;
    if (sortMode == 1 && CompareByPosition(a, b, Diagrams, result))
        return result;
    return TBRNTreeOfObjects::CompareObjects(a, b, sortMode);
}

QString TBRNObjectBrowserTree::GetFilterText(const TBRNPersistent* object) const
{
    // A diagram has none.
    const auto* named = dynamic_cast<const TBRNNamedObject*>(object);
    return named ? named->GetName() : QString();
}

QString TBRNObjectBrowserTree::GetObjectText(const TBRNPersistent* object) const
{
    QString text;
    if (const auto* named = dynamic_cast<const TBRNNamedObject*>(object)) {
        // Without a filter a part sits below its entity and its own name is enough. In filtered
        // results no entity node stands above it, so the display name is used.
        if (OwningEntityOf(named))
            text = IsFiltered() ? named->GetDisplayName() : named->GetName();
        else
            text = BrowserObjectName(named, DisplaySchemaNames);
    } else if (const auto* item = dynamic_cast<const TBRNDiagramItem*>(object)) {
        if (!GetDiagram(object))
            return QString();
        text = item->Diagram->Name();
    } else {
        return QString();
    }
    // A filtered tree has no folders to tell the kind, so it follows the name in brackets.
    if (IsFiltered())
        text += QStringLiteral(" (") + ObjectKindDisplayName(GetObjectKind(object)) + u')';
    return text;
}

void TBRNObjectBrowserTree::FillTree()
{
    if (!DataDictionary)
        return;
    // The folders have to exist before objects are added, because FindFolderNodes looks for them
    // among the top-level nodes.
    if (!IsFiltered()) {
        if (!m_activeDiagramOnly)
            AddNode(nullptr, QStringLiteral("Diagrams"), nullptr, 1, okDiagram);
        AddNode(nullptr, QStringLiteral("Entities"), nullptr, 2, okEntity);
        AddNode(nullptr, QStringLiteral("Relationships"), nullptr, 2, okRelationship);
        AddNode(nullptr, QStringLiteral("Domains"), nullptr, 2, okDomain);
        // Sequences, procedures and views get a folder only when the settings enable them; without
        // settings none of the three appears.
        if (const TBRNDatabaseSettings* s = DataDictionary->DatabaseSettings.get()) {
            if (s->enablesequences)
                AddNode(nullptr, s->seqslabel.isEmpty() ? QStringLiteral("Sequences") : s->seqslabel, nullptr, 2,
                        okSequence);
            if (s->enableprocedures)
                AddNode(nullptr, QStringLiteral("Procedures"), nullptr, 2, okProcedure);
            if (s->enableviews)
                AddNode(nullptr, QStringLiteral("Views"), nullptr, 2, okView);
        }
    }
    if (Diagrams)
        for (TBRNDiagram* d : Diagrams->Items())
            AddObject(m_diagramItems.ItemOf(d));
    const bool filtered = IsFiltered();
    for (int i = 0; i < DataDictionary->Count(); ++i) {
        TBRNNamedObject* o = DataDictionary->GetObject(i);
        AddObject(o);
        // Without a filter AddEntityFolders already shows the parts below their entity. With one
        // there are no folders, so the parts are offered separately and can match on their own.
        if (!filtered)
            continue;
        if (auto* e = dynamic_cast<TBRNEntity*>(o))
            OfferEntityParts(this, e);
    }
}

bool TBRNObjectBrowserTree::AcceptObject(TBRNPersistent* object) const
{
    // Only entities and relationships depend on the active diagram; domains, views and the rest
    // pass this step. With no active diagram nothing is held back.
    if (m_activeDiagramOnly) {
        const auto* named = dynamic_cast<const TBRNNamedObject*>(object);
        if (named && (named->Kind == okEntity || named->Kind == okRelationship)) {
            TBRNDiagram* active = Diagrams ? Diagrams->ActiveDiagram : nullptr;
            if (active && !active->ContainsObject(named->ID))
                return false;
        }
    }
    if (!IsFiltered())
        return true;
    // Labels are matched along with the name. A diagram goes in with an empty name, so its labels
    // are what can tell it apart.
    QStringList labels;
    GetObjectLabels(object, labels);
    try {
        const auto* named = dynamic_cast<const TBRNNamedObject*>(object);
        return MatchFilter(named ? named->GetName() : QString(), Filter, &labels) > 0;
    } catch (const EBRNException&) {
        return false; // a mask being typed matches nothing yet
    }
}

TBRNTreeOfObjects::TNode* TBRNObjectBrowserTree::AddObjectNode(TNode* parent, TBRNPersistent* object)
{
    TNode* node = AddNode(parent, QString(), object, 0, GetObjectKind(object));
    if (auto* e = dynamic_cast<TBRNEntity*>(object))
        AddEntityFolders(this, node, e, objectbrowser_triggers(DataDictionary));
    return node;
}

QVariant TBRNObjectBrowserTree::GetNodeImage(const TNode* node) const
{
    return BrowserNodeImage(node);
}

void TBRNObjectBrowserTree::DropFrom(TBRNTreeOfObjects* source, TNode* target)
{
    auto* sourceTree = dynamic_cast<TBRNObjectBrowserTree*>(source);
    if (!DataDictionary || !Diagrams || !sourceTree)
        return;
    TNode* draggedNode = sourceTree->FocusedNode();
    TBRNDiagram* dragged = GetDiagram(GetNodeObject(draggedNode));
    TBRNDiagram* onto = GetDiagram(GetNodeObject(target));
    // Both nodes have to stand for diagrams, and different ones; other drops end here without a
    // message.
    if (!dragged || !onto || dragged == onto)
        return;
    if (dragged->IsMainDiagram || dragged == Diagrams->GetMainDiagram()) {
        ShowInfoMessage(QStringLiteral("You cannot move the main diagram."));
        return;
    }
    // Both positions are taken before the move. In the list Main, A, B, C, dragging C onto A gives
    // from 3 and to 1. Position 0 is kept for the main diagram, so dropping onto it is refused.
    const auto& items = Diagrams->Items();
    const int from = int(std::find(items.begin(), items.end(), dragged) - items.begin());
    const int to = int(std::find(items.begin(), items.end(), onto) - items.begin());
    if (to == 0) {
        ShowInfoMessage(QStringLiteral("Main diagram will always be the first diagram in the list."));
        return;
    }
    Diagrams->MoveDiagram(from, to);
    // Only the order has changed, so the siblings are sorted again instead of rebuilding the tree.
    if (draggedNode && draggedNode->Parent)
        sourceTree->TreeModel()->SortChildren(draggedNode->Parent, false);
    // After a drag from another object browser this tree shows the old order too and is sorted as
    // well.
    if (sourceTree != this && target && target->Parent)
        TreeModel()->SortChildren(target->Parent, false);
}

void TBRNObjectBrowserTree::dragEnterEvent(QDragEnterEvent* event)
{
    dragMoveEvent(event);
}

void TBRNObjectBrowserTree::dragMoveEvent(QDragMoveEvent* event)
{
    // A label browser is turned away as a source, since a drop here only reorders diagrams.
    if (dynamic_cast<TBRNObjectBrowserTree*>(BrowserDragSource(event)))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TBRNObjectBrowserTree::dropEvent(QDropEvent* event)
{
    TBRNTreeOfObjects* source = BrowserDragSource(event);
    if (!dynamic_cast<TBRNObjectBrowserTree*>(source)) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    DropFrom(source, TreeModel()->Node(indexAt(event->position().toPoint())));
}

// --- Window ------------------------------------------------------------------------------

namespace {
QIcon objectbrowser_clear_icon()
{
    QPixmap pm(12, 12);
    // A new pixmap has undefined content, so it is made transparent before the two crossing
    // strokes are drawn.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(90, 90, 90), 1.6));
    p.drawLine(QPointF(2.5, 2.5), QPointF(9.5, 9.5));
    p.drawLine(QPointF(9.5, 2.5), QPointF(2.5, 9.5));
    return QIcon(pm);
}
} // namespace

TFormNewObjectBrowser::TFormNewObjectBrowser(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TFormNewObjectBrowser"));
    setWindowTitle(QStringLiteral("Object browser"));
    SetWhiteBackground(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The bar has no layout of its own; LayoutFilterBar places the combo box, the edit and the
    // button in it.
    m_filterBar = new QWidget(this);
    m_filterBar->setObjectName(QStringLiteral("BRNHotSpotPanel2"));
    SetWhiteBackground(m_filterBar);
    m_cbObjectsToShow = new QComboBox(m_filterBar);
    m_cbObjectsToShow->setObjectName(QStringLiteral("cbObjectsToShow"));
    m_cbObjectsToShow->addItems({QStringLiteral("Show all objects"), QStringLiteral("Show objects in active diagram")});
    m_cbObjectsToShow->setCurrentIndex(0);
    m_eFilter = new QLineEdit(m_filterBar);
    m_eFilter->setObjectName(QStringLiteral("eObjectBrowserFilter"));
    m_eFilter->setToolTip(QStringLiteral("Enter a search text to filter the tree with objects"));
    SetWhiteBackground(m_eFilter);
    m_sbDelete = new QToolButton(m_filterBar);
    m_sbDelete->setObjectName(QStringLiteral("sbObjectBrowserSearchDelete"));
    m_sbDelete->setToolTip(QStringLiteral("Clear"));
    m_sbDelete->setIcon(objectbrowser_clear_icon());
    m_sbDelete->setAutoRaise(true);
    layout->addWidget(m_filterBar);

    m_pObjects = new QWidget(this);
    m_pObjects->setObjectName(QStringLiteral("pObjects"));
    SetWhiteBackground(m_pObjects);
    auto* inner = new QVBoxLayout(m_pObjects);
    inner->setContentsMargins(0, 0, 0, 0);
    m_tree = new TBRNObjectBrowserTree(m_pObjects);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu); // the main window's PopupTreeview
    inner->addWidget(m_tree);
    layout->addWidget(m_pObjects, 1);

    // The hint is real text in the edit, not the placeholder built into QLineEdit, so
    // filterChanged and eventFilter have to tell it from a search text.
    setEditText(SearchPlaceholder(), true);
    QObject::connect(m_eFilter, &QLineEdit::textChanged, this, [this] { filterChanged(); });
    QObject::connect(m_sbDelete, &QToolButton::clicked, this, [this] { m_eFilter->clear(); });
    // Index 0 shows all objects; the second entry limits the tree to the active diagram.
    QObject::connect(m_cbObjectsToShow, &QComboBox::currentIndexChanged, this,
                     [this](int index) { m_tree->SetActiveDiagramOnly(index != 0); });
    // The edit is watched for focus changes, which swap the hint in and out, and the bar for size
    // changes.
    m_eFilter->installEventFilter(this);
    m_filterBar->installEventFilter(this);
    resize(250, 400);
    LayoutFilterBar();
}

void TFormNewObjectBrowser::Bind(TBRNDataDictionary* dictionary, TBRNDiagrams* diagrams)
{
    // Nodes of the previous project go before the pointers change. With a null dictionary FillTree
    // adds nothing.
    m_tree->ClearTree();
    m_tree->DataDictionary = dictionary;
    m_tree->Diagrams = diagrams;
    m_tree->Rebuild();
}

void TFormNewObjectBrowser::ResetFilter()
{
    // AutoRefresh stays off while several settings change. Restore turns it on again on every way
    // out, exceptions included.
    m_tree->AutoRefresh = false;
    struct Restore {
        TBRNObjectBrowserTree* t;
        ~Restore() { t->AutoRefresh = true; }
    } restore{m_tree};
    // If this changes the index, the connected signal calls SetActiveDiagramOnly at once; the call
    // at the end covers an index that was already 0.
    m_cbObjectsToShow->setCurrentIndex(0);
    setEditText(m_eFilter->hasFocus() ? QString() : SearchPlaceholder(), !m_eFilter->hasFocus());
    // setEditText sends no signal, so filterChanged does not run and Filter has to be cleared by
    // hand.
    m_tree->Filter.clear();
    m_tree->SetActiveDiagramOnly(false);
}

void TFormNewObjectBrowser::ReapplyFilter()
{
    // Takes the same path as typing, so the tree is rebuilt even though the text is unchanged.
    filterChanged();
}

void TFormNewObjectBrowser::setEditText(const QString& text, bool gray)
{
    // Without the blocker, putting in or removing the hint would run filterChanged and rebuild the
    // tree.
    const QSignalBlocker block(m_eFilter);
    m_eFilter->setText(text);
    // Clearing is offered only while there is a search text.
    m_sbDelete->setEnabled(!gray && !text.isEmpty());
    QPalette pal = m_eFilter->palette();
    pal.setColor(QPalette::Text, gray ? QColor(128, 128, 128) : QColor(Qt::black));
    m_eFilter->setPalette(pal);
}

void TFormNewObjectBrowser::filterChanged()
{
    // A text change that arrives while this method is still running is ignored. Reattach resets
    // the flag on every way out, so an exception cannot block later changes.
    if (m_inFilterChange)
        return;
    m_inFilterChange = true;
    struct Reattach {
        bool& flag;
        ~Reattach() { flag = false; }
    } reattach{m_inFilterChange};
    QString text = m_eFilter->text().trimmed();
    if (text == SearchPlaceholder())
        text.clear();
    // The untrimmed text decides here, so spaces alone count as no filter but can still be cleared
    // with the button.
    m_sbDelete->setEnabled(!m_eFilter->text().isEmpty() && m_eFilter->text() != SearchPlaceholder());
    QPalette pal = m_eFilter->palette();
    pal.setColor(QPalette::Text, text.isEmpty() ? QColor(128, 128, 128) : QColor(Qt::black));
    m_eFilter->setPalette(pal);
    // The mask gets a star at each end that lacks one, so the text may stand anywhere in a name:
    // ord and *ord both become *ord*, and a lone * stays as it is. Empty text stays empty and
    // means no filter.
    if (!text.isEmpty()) {
        if (!text.startsWith(u'*'))
            text.prepend(u'*');
        if (!text.endsWith(u'*'))
            text.append(u'*');
    }
    m_tree->Filter = text;
    m_tree->Rebuild();
}

void TFormNewObjectBrowser::LayoutFilterBar()
{
    // With a bar 250 wide the edit takes 229 and the button the last 21. A combo box 22 high and
    // an edit 20 high put the edit at 32 and make the bar 57 high. On a bar narrower than the
    // button the edit shrinks to 0, not below.
    const int w = m_filterBar->width();
    const int comboHeight = m_cbObjectsToShow->sizeHint().height();
    m_cbObjectsToShow->setGeometry(0, 5, w, comboHeight);
    const int editTop = 5 + comboHeight + 5;
    const int editHeight = m_eFilter->sizeHint().height();
    m_eFilter->setGeometry(0, editTop, std::max(0, w - 21), editHeight);
    m_sbDelete->setGeometry(std::max(0, w - 21), editTop, 21, editHeight);
    const int height = editTop + editHeight + 5;
    // A new height resizes the bar, which leads back here through eventFilter; the test ends that
    // circle once the height fits.
    if (m_filterBar->height() != height)
        m_filterBar->setFixedHeight(height);
}

bool TFormNewObjectBrowser::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_filterBar && event->type() == QEvent::Resize) {
        LayoutFilterBar();
    } else if (watched == m_eFilter && event->type() == QEvent::FocusIn) {
        // Only the hint is taken out on focus; a search text stays. Leaving the edit empty puts
        // the hint back, and neither swap rebuilds the tree.
        if (m_eFilter->text() == SearchPlaceholder())
            setEditText(QString(), false);
    } else if (watched == m_eFilter && event->type() == QEvent::FocusOut) {
        if (m_eFilter->text().isEmpty())
            setEditText(SearchPlaceholder(), true);
    }
    // The event is passed on and not swallowed, so the edit and the bar still handle it
    // themselves.
    return QWidget::eventFilter(watched, event);
}
