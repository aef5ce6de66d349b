// What the browser panels share: the tree item that stands for a diagram, the
// pictures of the object and package image lists, the drag of a browser node
// inside the program (its own MIME type) and the texts of model objects.
#pragma once

#include "model/zNamedObject.h"
#include "ui/zTreeOfObjects.h"

#include <QPixmap>
#include <QString>
#include <QVariant>

#include <memory>
#include <unordered_map>

class QDropEvent;
class QMimeData;
class TBRNDiagram;
class TBRNDiagrams;

// The MIME type of a drag that starts in a browser tree. Drops are taken only
// when the drag carries it and comes from a browser tree of this program.
inline constexpr const char* BrowserDragMimeType = "application/x-tarvik-browser-object";

// A diagram as a tree object (diagrams are no model objects).
class TBRNDiagramItem : public TBRNPersistent {
public:
    explicit TBRNDiagramItem(TBRNDiagram* diagram) : Diagram(diagram) {}
    QString ClassName() const override { return QStringLiteral("TBRNDiagramItem"); }
    TBRNDiagram* const Diagram;
};

// The items of a tree's diagrams, one per diagram, made when first asked for.
class TBRNDiagramItems {
public:
    TBRNDiagramItem* ItemOf(TBRNDiagram* diagram);
    // The diagram of a tree object; nullptr for anything else and for a
    // diagram that is no longer in Diagrams.
    static TBRNDiagram* DiagramOf(const TBRNPersistent* object, const TBRNDiagrams* diagrams);
    void Clear() { m_items.clear(); }

private:
    std::unordered_map<const TBRNDiagram*, std::unique_ptr<TBRNDiagramItem>> m_items;
};

// Pictures of the main window's object image list (16 x 16, by index: 0
// relationship, 2 foreign key, 3 primary key, 4 attribute, 6 primary and
// foreign key, 8 domain, 9 diagram, 10 index, 11 procedure, 12 trigger, 13
// entity, 14 sequence, 15 folder, 16 view, 18 label) and of the package image
// list (0 package, 2 package item). A null pixmap for an index without one.
QPixmap BrowserObjectImage(int index);
QPixmap BrowserPackageImage(int index);

// The object-image index of a browser node: folder 15, diagram 9, and the
// model object's own picture; -1 when it has none.
int BrowserImageIndex(const TBRNTreeOfObjects::TNode* node);

// The picture of a browser node from the object image list, or none.
QVariant BrowserNodeImage(const TBRNTreeOfObjects::TNode* node);
// White window and base colours, filled.
void SetWhiteBackground(QWidget* widget);

// The name of a model object in a browser: schema, "." and name when
// withSchema is set and the object has a schema, else its name.
QString BrowserObjectName(const TBRNNamedObject* object, bool withSchema);

// The entity that owns an attribute, index, trigger or constraint; nullptr
// for other objects.
TBRNNamedObject* OwningEntity(const TBRNPersistent* object);
TBRNNamedObject* OwningEntityOf(const TBRNNamedObject* object);

// Starts the drag of the tree's selected object under BrowserDragMimeType.
void StartBrowserDrag(TBRNTreeOfObjects* tree);
// The browser tree a drop comes from when it carries BrowserDragMimeType
// and its source is a tree of this program; nullptr otherwise.
TBRNTreeOfObjects* BrowserDragSource(const QDropEvent* event);
TBRNTreeOfObjects* BrowserDragSource(QObject* source, const QMimeData* data);
