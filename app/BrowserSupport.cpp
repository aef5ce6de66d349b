/*
 * Supplies the browser trees with icons, names, owners and drag data. An icon goes from a node to
 * a picture number in BrowserImageIndex and from there to a 16 by 16 drawing in
 * BrowserObjectImage, which paints it on first use and keeps it. Diagrams enter the trees through
 * wrapper items held in a map, and DiagramOf leads back from such an item to a diagram that is
 * still listed. A drag carries the object's ID in a format of its own, by which the drop side
 * recognizes it.
 */
#include "app/BrowserSupport.h"

#include "model/zAttribute.h"
#include "model/zDatabaseObject.h"
#include "model/zEntity.h"
#include "project/BRNDiagrams.h"

#include <QDrag>
#include <QDropEvent>
#include <QFont>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>

#include <array>

// Keeps one wrapper per diagram, so repeated calls give the same pointer and tree nodes can be
// compared by it. The map owns the wrapper; callers must not delete it. A null diagram returns
// before the map is touched.
TBRNDiagramItem* TBRNDiagramItems::ItemOf(TBRNDiagram* diagram)
{
    if (!diagram)
        return nullptr;
    // operator[] adds an empty slot for a new diagram, and the reference lets the next step fill
    // it without a second lookup.
    auto& slot = m_items[diagram];
    if (!slot)
        slot = std::make_unique<TBRNDiagramItem>(diagram);
    return slot.get();
}

// The item's diagram pointer is compared with the listed diagrams and not followed, so an item
// whose diagram has left the list gives nullptr without touching the old address.
TBRNDiagram* TBRNDiagramItems::DiagramOf(const TBRNPersistent* object, const TBRNDiagrams* diagrams)
{
    const auto* item = dynamic_cast<const TBRNDiagramItem*>(object);
    if (!item || !diagrams)
        return nullptr;
    for (TBRNDiagram* d : diagrams->Items())
        if (d == item->Diagram)
            return d;
    return nullptr;
}

namespace {

// Pictures are kept as images: a pixmap may not outlive the application
// object, and static ones would.
QImage browser_paint(const std::function<void(QPainter&)>& draw)
{
    QImage img(16, 16, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        // The painter lives in its own block so that it has finished with the image before the
        // image is returned.
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        draw(p);
    }
    return img;
}

// Takes x and y as the top left corner of the round bow. The shaft runs from x + 6 to x + 13 with
// one tooth at x + 11, so a key at x = 1.5 ends at 14.5 and fits the 16 pixel picture.
void browser_key(QPainter& p, const QColor& color, qreal x, qreal y)
{
    p.setPen(QPen(color.darker(160), 1));
    p.setBrush(color);
    p.drawEllipse(QRectF(x, y, 6, 6));
    p.setPen(QPen(color.darker(160), 2));
    p.drawLine(QPointF(x + 6, y + 3), QPointF(x + 13, y + 3));
    p.drawLine(QPointF(x + 11, y + 3), QPointF(x + 11, y + 6));
}

void browser_letter(QPainter& p, const QColor& fill, const QString& letter)
{
    p.setPen(QPen(fill.darker(150), 1));
    p.setBrush(fill);
    // The half coordinates centre the 1 wide outline on a pixel: the left edge at 1.5 covers 1 to
    // 2, where a whole number would spread it over two pixels.
    p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 3, 3);
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(10);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(1, 1, 14, 14), Qt::AlignCenter, letter);
}

// The numbers must agree with those BrowserImageIndex returns. Unused ones such as 1 or 5 give a
// null image, and a number above 18 also needs larger arrays in BrowserObjectImage.
QImage browser_make_object_image(int index)
{
    switch (index) {
    case 0: // relationship: two boxes and a line between them
        return browser_paint([](QPainter& p) {
            p.setPen(QPen(QColor(40, 40, 120), 1.5));
            // Drawn before the boxes, which then cover its ends: it runs between their centres,
            // (4, 12) and (12, 4).
            p.drawLine(QPointF(4, 12), QPointF(12, 4));
            p.setBrush(QColor(230, 230, 250));
            p.drawRect(QRectF(1.5, 9.5, 5, 5));
            p.drawRect(QRectF(9.5, 1.5, 5, 5));
        });
    case 2: // foreign key
        return browser_paint([](QPainter& p) { browser_key(p, QColor(90, 140, 220), 1.5, 5); });
    case 3: // primary key
        return browser_paint([](QPainter& p) { browser_key(p, QColor(235, 190, 40), 1.5, 5); });
    case 4: // attribute
        return browser_paint([](QPainter& p) {
            p.setPen(QPen(QColor(110, 110, 110), 1));
            p.setBrush(QColor(210, 210, 210));
            p.drawRoundedRect(QRectF(2.5, 5.5, 11, 5), 2, 2);
        });
    case 6: // primary and foreign key
        return browser_paint([](QPainter& p) {
            // One key above the other: the bows span 1.5 to 7.5 and 8.5 to 14.5 in height. The
            // colours are those of the single primary and foreign key pictures.
            browser_key(p, QColor(235, 190, 40), 1.5, 1.5);
            browser_key(p, QColor(90, 140, 220), 1.5, 8.5);
        });
    case 8: // domain
        return browser_paint([](QPainter& p) {
            p.setPen(QPen(QColor(90, 40, 120), 1));
            p.setBrush(QColor(170, 110, 210));
            p.drawPolygon(QPolygonF({QPointF(8, 1.5), QPointF(14.5, 8), QPointF(8, 14.5), QPointF(1.5, 8)}));
        });
    case 9: // diagram: a sheet with two linked boxes
        return browser_paint([](QPainter& p) {
            p.setPen(QPen(QColor(100, 100, 100), 1));
            p.setBrush(Qt::white);
            p.drawRect(QRectF(0.5, 1.5, 15, 13));
            p.setBrush(QColor(120, 160, 220));
            p.drawRect(QRectF(2.5, 3.5, 4, 3));
            p.drawRect(QRectF(9.5, 9.5, 4, 3));
            // Starts at the right edge of the first box, 2.5 + 4 = 6.5, and ends at the middle of
            // the second one's top edge, 9.5 + 2 = 11.5.
            p.drawLine(QPointF(6.5, 5), QPointF(11.5, 9.5));
        });
    case 10: // index: bars of falling length
        return browser_paint([](QPainter& p) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(60, 130, 80));
            p.drawRect(QRectF(2, 3, 12, 2));
            p.drawRect(QRectF(2, 7, 9, 2));
            p.drawRect(QRectF(2, 11, 6, 2));
        });
    case 11: // procedure
        return browser_paint([](QPainter& p) { browser_letter(p, QColor(60, 150, 90), QStringLiteral("P")); });
    case 12: // trigger: a lightning bolt
        return browser_paint([](QPainter& p) {
            p.setPen(QPen(QColor(160, 80, 0), 1));
            p.setBrush(QColor(250, 160, 40));
            p.drawPolygon(QPolygonF({QPointF(9, 0.5), QPointF(3, 9), QPointF(7.5, 9), QPointF(6, 15.5),
                                     QPointF(13, 6), QPointF(8.5, 6)}));
        });
    case 13: // entity: a table with its caption band
        return browser_paint([](QPainter& p) {
            p.setPen(QPen(QColor(40, 60, 110), 1));
            p.setBrush(Qt::white);
            p.drawRect(QRectF(1.5, 2.5, 13, 11));
            p.setBrush(QColor(60, 90, 160));
            // Painted over the white sheet with the same left, top and width, so it covers the
            // upper 3.5 of its height.
            p.drawRect(QRectF(1.5, 2.5, 13, 3.5));
            p.setPen(QPen(QColor(150, 160, 190), 1));
            p.drawLine(QPointF(3, 9), QPointF(13, 9));
            p.drawLine(QPointF(3, 11.5), QPointF(13, 11.5));
        });
    case 14: // sequence
        return browser_paint([](QPainter& p) { browser_letter(p, QColor(30, 140, 150), QStringLiteral("#")); });
    case 15: // folder
        return browser_paint([](QPainter& p) {
            p.setPen(QPen(QColor(170, 130, 30), 1));
            p.setBrush(QColor(245, 205, 90));
            QPainterPath path;
            // The outline starts with the tab: it is flat at 3.5 up to x = 6, then slopes down to
            // the folder's top edge at 5.
            path.moveTo(1.5, 3.5);
            path.lineTo(6, 3.5);
            path.lineTo(7.5, 5);
            path.lineTo(14.5, 5);
            path.lineTo(14.5, 13.5);
            path.lineTo(1.5, 13.5);
            path.closeSubpath();
            p.drawPath(path);
        });
    case 16: // view
        return browser_paint([](QPainter& p) { browser_letter(p, QColor(200, 70, 70), QStringLiteral("V")); });
    case 18: // label: a tag
        return browser_paint([](QPainter& p) {
            p.setPen(QPen(QColor(150, 120, 20), 1));
            p.setBrush(QColor(250, 220, 90));
            p.drawPolygon(QPolygonF({QPointF(1.5, 4.5), QPointF(10, 4.5), QPointF(14.5, 8), QPointF(10, 11.5),
                                     QPointF(1.5, 11.5)}));
            p.setBrush(Qt::white);
            p.drawEllipse(QRectF(9, 7, 2, 2));
        });
    default:
        return QImage();
    }
}

} // namespace

QPixmap BrowserObjectImage(int index)
{
    static std::array<QImage, 19> cache;
    // A separate flag is needed because a null image is a valid result for an unused number;
    // testing the image alone would run the drawing function for it again on later calls.
    static std::array<bool, 19> made{};
    // The -1 that BrowserImageIndex gives for a node without a picture ends here as an empty
    // pixmap.
    if (index < 0 || index >= int(cache.size()))
        return QPixmap();
    if (!made[size_t(index)]) {
        cache[size_t(index)] = browser_make_object_image(index);
        made[size_t(index)] = true;
    }
    return cache[size_t(index)].isNull() ? QPixmap() : QPixmap::fromImage(cache[size_t(index)]);
}

// Has its own numbering: 0 is the package box and 2 borrows the attribute picture. Other numbers
// give an empty pixmap.
QPixmap BrowserPackageImage(int index)
{
    if (index == 0) {
        static const QImage package = browser_paint([](QPainter& p) {
            p.setPen(QPen(QColor(120, 80, 30), 1));
            p.setBrush(QColor(200, 150, 90));
            p.drawRect(QRectF(1.5, 4.5, 13, 10));
            p.setBrush(QColor(225, 180, 120));
            p.drawRect(QRectF(0.5, 2.5, 15, 3));
            p.drawLine(QPointF(8, 2.5), QPointF(8, 14.5));
        });
        return QPixmap::fromImage(package);
    }
    if (index == 2)
        return BrowserObjectImage(4);
    return QPixmap();
}

int BrowserImageIndex(const TBRNTreeOfObjects::TNode* node)
{
    if (!node)
        return -1;
    // Tested before the object, so a folder node gets the folder picture whatever object it may
    // hold.
    if (node->IsFolder())
        return 15;
    if (dynamic_cast<const TBRNDiagramItem*>(node->Object))
        return 9;
    const auto* named = dynamic_cast<const TBRNNamedObject*>(node->Object);
    if (!named)
        return -1;
    switch (named->Kind) {
    case okEntity: return 13;
    case okAttribute: {
        const auto* a = dynamic_cast<const TBRNAttribute*>(named);
        const bool pk = a && a->IsPrimaryKey();
        const bool fk = a && a->IsForeignKey();
        // Both keys give 6, a primary key alone 3, a foreign key alone 2 and a plain attribute 4.
        // The case of both has to come first, or it would show as a primary key.
        return pk && fk ? 6 : pk ? 3 : fk ? 2 : 4;
    }
    case okRelationship: return 0;
    case okProcedure: return 11;
    case okView: return 16;
    case okSequence: return 14;
    case okDomain: return 8;
    case okTrigger: return 12;
    case okIndex: return 10;
    case okLabel: return 18;
    default: return -1;
    }
}

QVariant BrowserNodeImage(const TBRNTreeOfObjects::TNode* node)
{
    const QPixmap image = BrowserObjectImage(BrowserImageIndex(node));
    // A node without a picture gives an invalid QVariant, which Qt's item views take as no icon,
    // instead of one holding an empty pixmap.
    return image.isNull() ? QVariant() : QVariant(image);
}

void SetWhiteBackground(QWidget* widget)
{
    QPalette pal = widget->palette();
    // Both roles are set because plain widgets fill with Window while text and list views use
    // Base. The automatic fill below is what makes a plain widget paint its background.
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::Base, Qt::white);
    widget->setPalette(pal);
    widget->setAutoFillBackground(true);
}

QString BrowserObjectName(const TBRNNamedObject* object, bool withSchema)
{
    if (!object)
        return {};
    // The schema applies to database objects; another named object falls through to its plain name
    // even when withSchema is set.
    if (withSchema)
        if (const auto* db = dynamic_cast<const TBRNDatabaseObject*>(object))
            return db->GetUnquotedQualifiedName();
    return object->GetName();
}

// Accepts null and objects without a name and gives nullptr for them, so tree code can pass a
// node's object unchecked.
TBRNNamedObject* OwningEntity(const TBRNPersistent* object)
{
    const auto* named = dynamic_cast<const TBRNNamedObject*>(object);
    return named ? OwningEntityOf(named) : nullptr;
}

// The object must not be null. A table gives nullptr, not itself, and callers build on that:
// selectOnDiagram then uses the object's own ID, and putvDeleteClick picks the undo caption by it.
// An owner that is no entity gives nullptr too.
TBRNNamedObject* OwningEntityOf(const TBRNNamedObject* object)
{
    // Only the parts of a table are owned by one; the kind says so cheaply.
    switch (object->Kind) {
    case okAttribute:
    case okIndex:
    case okTrigger:
    case okConstraint:
    case okTableConstraint:
    case okColumnConstraint:
        return dynamic_cast<TBRNEntity*>(object->Owner);
    default:
        return nullptr;
    }
}

void StartBrowserDrag(TBRNTreeOfObjects* tree)
{
    TBRNPersistent* object = tree->GetSelectedObject();
    if (!object)
        return;
    QString id;
    QString text;
    if (const auto* named = dynamic_cast<const TBRNNamedObject*>(object)) {
        id = named->ID;
        text = named->GetName();
    } else if (const auto* item = dynamic_cast<const TBRNDiagramItem*>(object)) {
        // A diagram item has no ID of its own to offer, so the ID and name come from the diagram
        // it wraps.
        id = item->Diagram->DiagramID;
        text = item->Diagram->Name();
    }
    // Qt deletes the drag object after the operation, and setMimeData hands it the mime data, so
    // neither is deleted here.
    auto* drag = new QDrag(tree);
    auto* mime = new QMimeData;
    // The ID in the private format is what BrowserDragSource checks for; the plain text lets other
    // drop targets take the name.
    mime->setData(QString::fromLatin1(BrowserDragMimeType), id.toUtf8());
    mime->setText(text);
    drag->setMimeData(mime);
    drag->exec(Qt::CopyAction | Qt::MoveAction);
}

TBRNTreeOfObjects* BrowserDragSource(QObject* source, const QMimeData* data)
{
    // The format is checked before the source, so a drag that starts in a tree but carries other
    // data is refused.
    if (!data || !data->hasFormat(QString::fromLatin1(BrowserDragMimeType)))
        return nullptr;
    // Qt reports a null source for a drag from another application, and the cast passes that on as
    // nullptr.
    return dynamic_cast<TBRNTreeOfObjects*>(source);
}

TBRNTreeOfObjects* BrowserDragSource(const QDropEvent* event)
{
    // A null event gives nullptr, the same answer as for a foreign drag.
    return event ? BrowserDragSource(event->source(), event->mimeData()) : nullptr;
}
