/*
 * Scales the boxes and lines of a diagram to the size of its picture and writes them as HTML area
 * rectangles. The used area of the diagram gives the origin and the scale, which the two
 * coordinate lambdas apply to entities and connectors alike. Model objects are found for the drawn
 * ones, filtered by the table choice, and entity areas are written ahead of relationship areas.
 */
#include "app/core/ImageMap.h"

#include "diagram/core/DGConnector.h"
#include "diagram/core/DGMath.h"
#include "diagram/core/zDiagram.h"
#include "model/zDataDictionary.h"
#include "model/zDatabaseObject.h"
#include "model/zEntity.h"
#include "model/zRelationship.h"

#include <algorithm>

namespace {

// Escapes the name but inserts the file part raw: it is a placeholder in angle brackets that has
// to stay literal to be replaced later.
QString imagemap_area(int x1, int y1, int x2, int y2, const QString& file, const QString& name)
{
    return QStringLiteral("<area shape=\"rect\" coords=\"") + QString::number(x1) + QLatin1Char(',') +
           QString::number(y1) + QLatin1Char(',') + QString::number(x2) + QLatin1Char(',') + QString::number(y2) +
           QStringLiteral("\" href=\"") + file + QLatin1Char('#') + name.toHtmlEscaped() + QStringLiteral("\">");
}

// Gives the name that is compared with the selected tables: qualified and unquoted for a database
// object, the plain name for other objects, empty for null.
QString imagemap_tableName(const TBRNNamedObject* object)
{
    if (const auto* db = dynamic_cast<const TBRNDatabaseObject*>(object))
        return db->GetUnquotedQualifiedName();
    return object ? object->Name : QString();
}

} // namespace

QString BuildImageMap(TBRNDiagram* diagram, TBRNDataDictionary* dictionary, int imageWidth, int imageHeight,
                      bool withRelationships, const QStringList& selectedTables, const QString& tableChoice)
{
    QString map = QStringLiteral("<map name=\"TARVIK_MAP\">");
    if (!diagram) {
        map += QStringLiteral("</map>");
        return map;
    }
    const int left = diagram->GetObjectsLeft(false);
    const int top = diagram->GetObjectsTop(false);
    const int right = diagram->GetObjectsRight(false, true);
    const int bottom = diagram->GetObjectsBottom(false, true);
    // A used area without width or height takes the default scale, so
    // nothing divides by zero.
    double sx = imageWidth / 1280.0;
    double sy = imageHeight / 1024.0;
    if (right > 0 && bottom > 0 && right > left && bottom > top) {
        // With a used area from 100 to 740 and an image 320 wide, sx is 320 / 640 = 0.5, and a box
        // edge at 420 lands on 0.5 * (420 - 100) = 160.
        sx = double(imageWidth) / (right - left);
        sy = double(imageHeight) / (bottom - top);
    }
    auto x = [&](int value) { return DGRound(sx * (value - left)); };
    auto y = [&](int value) { return DGRound(sy * (value - top)); };
    const bool all = tableChoice.compare(QLatin1String("INCLUDEALL"), Qt::CaseInsensitive) == 0;
    const bool selected = tableChoice.compare(QLatin1String("INCLUDESELECTED"), Qt::CaseInsensitive) == 0;
    // A choice that is neither of the two words selects nothing. A null table passes under
    // INCLUDEALL but fails under INCLUDESELECTED.
    auto chosen = [&](const TBRNNamedObject* table) {
        return all || (selected && table && selectedTables.contains(imagemap_tableName(table), Qt::CaseInsensitive));
    };
    // The model object of a drawn object (looked up by ID when the control
    // holds none).
    auto modelOf = [&](TDGObject* o) -> TBRNNamedObject* {
        if (TBRNNamedObject* m = o->ModelObject())
            return m;
        return dictionary ? dictionary->FindByID(o->GetObjectID()) : nullptr;
    };

    for (int i = 0; i < diagram->ControlCount(); ++i) {
        TDGControl* c = diagram->GetControl(i);
        TBRNNamedObject* entity = modelOf(c);
        // The cast of a null model object is null too, so a control without an entity behind it is
        // skipped here.
        if (!dynamic_cast<TBRNEntity*>(entity) || !chosen(entity))
            continue;
        map += imagemap_area(x(c->Left), y(c->Top), x(c->GetRight()), y(c->GetBottom()), QStringLiteral("<entfile>"),
                             entity->Name);
    }
    // Comes after the entities because browsers give overlapping areas to the first one listed:
    // where a line touches a box, the entity's link wins.
    if (withRelationships) {
        for (int i = 0; i < diagram->ConnectorCount(); ++i) {
            TDGConnector* k = diagram->GetConnector(i);
            auto* relationship = dynamic_cast<TBRNRelationship*>(modelOf(k));
            if (!relationship)
                continue;
            if (!all && !(chosen(relationship->GetParentEntity()) && chosen(relationship->GetChildEntity())))
                continue;
            // Starts at 1 since each segment needs its predecessor point; a connector with fewer
            // than two points yields no area.
            for (size_t p = 1; p < k->Points.size(); ++p) {
                const int x1 = x(k->Points[p - 1].X), y1 = y(k->Points[p - 1].Y);
                const int x2 = x(k->Points[p].X), y2 = y(k->Points[p].Y);
                // Compared after scaling, in image pixels. A segment from (90,50) to (10,50)
                // becomes 10,48,90,52: min and max put the corners in order whichever way the line
                // runs, and the 2 pixels on either side make it wide enough to hit.
                if (y1 == y2)
                    map += imagemap_area(std::min(x1, x2), y2 - 2, std::max(x1, x2), y2 + 2,
                                         QStringLiteral("<relfile>"), relationship->Name);
                else
                    map += imagemap_area(x2 - 2, std::min(y1, y2), x2 + 2, std::max(y1, y2),
                                         QStringLiteral("<relfile>"), relationship->Name);
            }
        }
    }
    map += QStringLiteral("</map>");
    return map;
}
