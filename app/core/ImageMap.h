// The HTML image map of a report's diagram picture: one clickable area per
// entity and, when asked, per segment of each relationship line.
#pragma once

#include <QString>
#include <QStringList>

class TBRNDataDictionary;
class TBRNDiagram;

// The map text "<map name=\"TARVIK_MAP\">" ... "</map>" for an image of
// ImageWidth x ImageHeight pixels of the diagram's used area (shadows
// included). TableChoice "INCLUDEALL" takes every entity and relationship;
// "INCLUDESELECTED" only the entities whose schema-qualified name is in
// SelectedTables (and relationships with both ends there). The links are
// "<entfile>#name" and "<relfile>#name", names escaped for an HTML attribute;
// the report replaces the two placeholders.
QString BuildImageMap(TBRNDiagram* diagram, TBRNDataDictionary* dictionary, int imageWidth, int imageHeight,
                      bool withRelationships, const QStringList& selectedTables, const QString& tableChoice);
