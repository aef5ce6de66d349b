/*
 * Draws a data model entity as a box with a title, attribute rows and index rows, and answers link
 * lookups on it. Changed rebuilds the row texts from the model, measure turns them into unzoomed
 * column widths and block heights, and NeededWidth and NeededHeight add those up to the control's
 * size. PaintContent and GetLinkAt work from the same rows and measures and scale them by the
 * zoom, so a layout change has to be made in all of these places. Row strings carry their flags
 * and colour in a fixed prefix. WriteProperties and ReadProperties store hidden attributes and
 * attribute colours by ID.
 */
#include "diagram/core/DGEntityControl.h"

#include "diagram/core/DGMath.h"
#include "diagram/core/DiagramOptions.h"
#include "diagram/core/dgbase.h"
#include "foundation/StringUtils.h"
#include "foundation/TaggedText.h"
#include "foundation/gfx/Colors.h"
#include "foundation/gfx/Geometry.h"
#include "foundation/gfx/Shapes.h"
#include "model/DataDictionaryHelpers.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zLabel.h"
#include "model/zRelationship.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QSet>

#include <algorithm>

namespace {

// Text of the markup language: angle brackets as "&lt;" and "&gt;".
QString dgentity_markupText(const QString& text)
{
    QString t = text;
    t.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    t.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    return t;
}

// A link: the target is escaped (quotes and brackets cannot end it), the
// shown text cannot open a tag.
QString dgentity_link(const QString& name)
{
    return QStringLiteral("<A HREF=\"OBJECT:") + XMLEscape(name) + QStringLiteral("\">") + dgentity_markupText(name) +
           QStringLiteral("</A>");
}

// Shows at most six names as bracketed links. With eight names the result is six links followed by
// " and more...". Both callers pass a list that is not empty.
QString dgentity_side(const QStringList& names)
{
    QString side;
    for (int i = 0; i < names.size() && i < 6; ++i)
        side += QLatin1Char('[') + dgentity_link(names[i]) + QStringLiteral("] ");
    // Drops the blank after the last bracket, so neither the separator nor " and more..." gets a
    // second one.
    side.chop(1);
    if (names.size() > 6)
        side += QStringLiteral(" and more...");
    return side;
}

// Comma text: items joined by ","; an item holding a blank, comma or quote
// in double quotes (quotes doubled).
QString dgentity_commaText(const QStringList& items)
{
    QStringList out;
    for (const QString& item : items) {
        if (item.contains(QLatin1Char(' ')) || item.contains(QLatin1Char(',')) || item.contains(QLatin1Char('"'))) {
            QString q = item;
            q.replace(QLatin1String("\""), QLatin1String("\"\""));
            out << QLatin1Char('"') + q + QLatin1Char('"');
        } else {
            out << item;
        }
    }
    return out.join(QLatin1Char(','));
}

// Reads the text written by dgentity_commaText: a,"b ""c""" gives the items a and b "c". Items are
// trimmed, and blank ones are dropped, so an empty text gives an empty list. A quote that is not
// closed runs to the end of the text.
QStringList dgentity_fromCommaText(const QString& text)
{
    QStringList items;
    int i = 0;
    const int n = int(text.size());
    while (i < n) {
        QString item;
        if (text[i] == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (text[i] == QLatin1Char('"')) {
                    // A doubled quote inside a quoted item stands for one quote character. This
                    // has to be tested before the closing quote, or the item would end at the
                    // first half of the pair.
                    if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
                        item += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text[i++];
            }
            // Anything between the closing quote and the next comma is skipped.
            while (i < n && text[i] != QLatin1Char(','))
                ++i;
        } else {
            while (i < n && text[i] != QLatin1Char(','))
                item += text[i++];
        }
        ++i;   // the comma
        if (!item.trimmed().isEmpty())
            items << item.trimmed();
    }
    return items;
}

} // namespace

namespace {
// The innermost live scope of this thread. Being thread_local, a scope opened on one thread has no
// effect on layouts done on another.
thread_local const TDGRelationsScope* dgentity_scope = nullptr;

void dgentity_relations(const TBRNDataDictionary* dictionary, const QString& id, QList<TBRNNamedObject*>& asChild,
                        QList<TBRNNamedObject*>& asParent)
{
    // This runs for every change of a drawn table: the dictionary's index of
    // its connections by their ends answers it.
    dictionary->GetRelationshipsOfEnd(id, &asChild, &asParent);
}
} // namespace

// Groups the dictionary's relationships by entity once, so that laying out many tables can look
// them up here. The result is a snapshot holding plain pointers: relationships added while the
// scope lives are not found through it, and deleted ones would leave dangling pointers.
TDGRelationsScope::TDGRelationsScope(const TBRNDataDictionary* dictionary)
    : m_dictionary(dictionary), m_previous(dgentity_scope)
{
    if (dictionary) {
        QList<TBRNNamedObject*> relationships;
        dictionary->GetRelationships(relationships);
        for (TBRNNamedObject* o : relationships) {
            const QString parentID = ConnectionParentID(o);
            const QString childID = ConnectionChildID(o);
            m_byEntity[childID].first << o;
            // A relationship from an entity to itself is filed once, on the child side. Its entity
            // then shows up among its own parents on the relations line, not also among its
            // children.
            if (parentID != childID)
                m_byEntity[parentID].second << o;
        }
    }
    dgentity_scope = this;
}

// Puts the enclosing scope back, which makes nesting work. Scopes must therefore end in the
// reverse order of their creation, as local variables do.
TDGRelationsScope::~TDGRelationsScope()
{
    dgentity_scope = m_previous;
}

const TDGRelationsScope* TDGRelationsScope::Current()
{
    return dgentity_scope;
}

// Leaves both lists as they are when the entity has no relationships, so the caller has to pass
// empty lists.
void TDGRelationsScope::Get(const QString& entityID, QList<TBRNNamedObject*>& asChild,
                            QList<TBRNNamedObject*>& asParent) const
{
    const auto it = m_byEntity.constFind(entityID);
    if (it == m_byEntity.constEnd())
        return;
    asChild = it->first;
    asParent = it->second;
}

// Builds the line "parents --< entity --< children" in markup. A side without names is left out
// together with its separator, so an entity without relationships gives just its own bold link.
QString BuildRelationsText(const QString& entityName, const QStringList& parents, const QStringList& children)
{
    const QString separator = QStringLiteral(" <B>--&lt;</B> ");
    QString text;
    if (!parents.isEmpty())
        text += dgentity_side(parents) + separator;
    text += QStringLiteral("<B>") + dgentity_link(entityName) + QStringLiteral("</B>");
    if (!children.isEmpty())
        text += separator + dgentity_side(children);
    return text;
}

// Turns a link target back into the object name, undoing the prefix and the escaping of
// dgentity_link. A target without the prefix is just unescaped.
QString RelationsLinkName(const QString& target)
{
    QString t = target;
    if (t.startsWith(QLatin1String("OBJECT:")))
        t = t.mid(7);
    return XMLUnescape(t);
}

// Ready stays false while the defaults are set, so a call of Changed from a setter takes the short
// path there and does not lay out a half-built control.
TDGEntityControl::TDGEntityControl(TDGPanel* diagram) : TDGControl(diagram)
{
    Ready = false;
    NameFont.Name = PKFont.Name = FKFont.Name = Font.Name = QStringLiteral("Arial");
    SetAutoSize(true);
    Pen.Width = 1;
    Rounded = 8;
    TypeTag = QStringLiteral("ENTC");
    Ready = true;
}

TBRNEntity* TDGEntityControl::Entity() const
{
    return dynamic_cast<TBRNEntity*>(ModelObject());
}

void TDGEntityControl::SetNameFont(const TFont& font)
{
    NameFont = font;
    Changed();
}

void TDGEntityControl::SetPKFont(const TFont& font)
{
    PKFont = font;
    Changed();
}

void TDGEntityControl::SetFKFont(const TFont& font)
{
    FKFont = font;
    Changed();
}

// Stores the colour without a new layout. The rows carry a copy of it in their prefix, so it
// becomes visible with the next full run of Changed.
void TDGEntityControl::SetAttributeColorOf(const QString& attrID, TColor color)
{
    m_colors[attrID] = color;
}

std::optional<TColor> TDGEntityControl::FindAttributeColor(const QString& attrID) const
{
    const auto it = m_colors.find(attrID);
    if (it == m_colors.end())
        return std::nullopt;
    return it->second;
}

void TDGEntityControl::RemoveAttributeColor(const QString& attrID)
{
    m_colors.erase(attrID);
}

std::vector<TAttrColorSetting> TDGEntityControl::AttributeColors() const
{
    std::vector<TAttrColorSetting> list;
    for (const auto& [id, color] : m_colors)
        list.push_back(TAttrColorSetting{id, color});
    return list;
}

// Unzoomed height of a row in this font. An empty text is enough to get the height from the
// diagram; without a diagram a "W" is measured. In picture mode a row is at least 16 high, the
// size of the indicator pictures: a font of height 13 gives 16, one of height 18 gives 18.
int TDGEntityControl::rowHeight(const TFont& font) const
{
    const int h = Diagram ? Diagram->GetTextExtent(font, QString()).cy : DGMeasureText(font, QStringLiteral("W")).cy;
    return IndicatorBitmaps != 0 ? std::max(16, h) : h;
}

int TDGEntityControl::textWidth(const TFont& font, const QString& text) const
{
    return text.isEmpty() ? 0 : DGMeasureText(font, text).cx;
}

// Chooses the font by the row's flags. The primary key flag is tested first, so an attribute that
// is both primary and foreign key uses PKFont. Measuring and painting both ask here, which keeps
// widths and drawn text in step.
const TFont& TDGEntityControl::RowFont(const QString& row) const
{
    if (Notation == 1 || row.size() < 2)
        return Font;
    if (row[0] == QLatin1Char('P'))
        return PKFont;
    if (row[1] == QLatin1Char('F'))
        return FKFont;
    return Font;
}

// The shown text of an attribute row: the name after the 11 character prefix, plus a suffix. In
// notation 1 the foreign key flag adds " (FK)"; in the others the not null flag adds
// NotNullIndicator if that is switched on.
QString TDGEntityControl::RowText(const QString& row) const
{
    QString text = row.mid(11);
    if (Notation == 1) {
        if (row.size() > 1 && row[1] == QLatin1Char('F'))
            text += QStringLiteral(" (FK)");
    } else if (ShowNotNullIndicator && row.size() > 2 && row[2] != QLatin1Char(' ')) {
        text += NotNullIndicator;
    }
    return text;
}

// Text for the key flags of a row. A primary key that is also a foreign key gets the combined text
// if both indicators are shown, and falls back to the one that is shown otherwise. An empty result
// means no indicator.
QString TDGEntityControl::IndicatorText(const QString& row) const
{
    const bool p = row.size() > 0 && row[0] == QLatin1Char('P');
    const bool f = row.size() > 1 && row[1] == QLatin1Char('F');
    if (p && f) {
        if (ShowPKIndicator && ShowFKIndicator)
            return PFIndicator;
        if (ShowPKIndicator)
            return PKIndicator;
        if (ShowFKIndicator)
            return FKIndicator;
        return QString();
    }
    if (p)
        return ShowPKIndicator ? PKIndicator : QString();
    if (f)
        return ShowFKIndicator ? FKIndicator : QString();
    return QString();
}

// Name of the picture that stands for IndicatorText, in the form DGIndicatorPicture looks up. A
// row whose indicator text is empty gets no picture either, so the switches and texts govern both
// modes. Setting 2 selects the names ending in "2", for example "PK2".
QString TDGEntityControl::IndicatorPicture(const QString& row) const
{
    if (IndicatorBitmaps == 0 || IndicatorText(row).isEmpty())
        return QString();
    const bool p = row.size() > 0 && row[0] == QLatin1Char('P');
    const bool f = row.size() > 1 && row[1] == QLatin1Char('F');
    QString name;
    if (p && f)
        name = ShowPKIndicator && ShowFKIndicator ? QStringLiteral("PF")
               : ShowPKIndicator                  ? QStringLiteral("PK")
                                                  : QStringLiteral("FK");
    else
        name = p ? QStringLiteral("PK") : QStringLiteral("FK");
    return IndicatorBitmaps == 2 ? name + QLatin1Char('2') : name;
}

namespace {

// A key lying left to right: a ring at the left, a shaft with two teeth.
void dgentity_drawKey(QPainter& painter, const QColor& fill, const QColor& outline, bool gradient, qreal dx, qreal dy,
                      qreal scale)
{
    painter.save();
    painter.translate(dx, dy);
    painter.scale(scale, scale);
    // The shapes are laid out for a 16 by 16 picture and span 0.5 to 15.5 across and 4.5 to 12.5
    // down.
    QPainterPath key;
    key.addEllipse(QRectF(0.5, 4.5, 7, 7));
    key.addRect(QRectF(7, 6.5, 8.5, 3));
    key.addRect(QRectF(12, 9.5, 1.5, 2.5));
    key.addRect(QRectF(14, 9.5, 1.5, 3));
    // Merges the overlapping parts into one outline; without it the pen would also draw the edges
    // where ring, shaft and teeth meet. The hole is cut afterwards, so that it stays open.
    key = key.simplified();
    QPainterPath hole;
    hole.addEllipse(QRectF(2.5, 6.5, 3, 3));
    key = key.subtracted(hole);
    if (gradient) {
        QLinearGradient g(0, 4, 0, 12);
        g.setColorAt(0, fill.lighter(150));
        g.setColorAt(1, fill.darker(130));
        painter.setBrush(g);
    } else {
        painter.setBrush(fill);
    }
    // The painter's scale also applies to the pen, so the width is divided by it. At scale 0.75 a
    // pen of 1.33 comes out one pixel wide.
    painter.setPen(QPen(outline, 1.0 / scale));
    painter.drawPath(key);
    painter.restore();
}

// Draws one indicator picture. A name ending in "2" selects the smooth variant with gradients, the
// plain name the one in flat standard colours. Unknown kinds give a null image.
QImage dgentity_indicatorPicture(const QString& name)
{
    const bool full = name.endsWith(QLatin1Char('2'));
    const QString kind = full ? name.left(2) : name;
    if (kind != QLatin1String("PK") && kind != QLatin1String("FK") && kind != QLatin1String("PF"))
        return QImage();
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it must be cleared before painting on it.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, full);
    // Primary keys golden, foreign keys blue; in the 16 standard colours
    // yellow / olive and blue / navy.
    const QColor gold = full ? QColor(0xE8, 0xB4, 0x20) : QColor(0xFF, 0xFF, 0x00);
    const QColor goldLine = full ? QColor(0x8A, 0x5A, 0x00) : QColor(0x80, 0x80, 0x00);
    const QColor blue = full ? QColor(0x4A, 0x8A, 0xE0) : QColor(0x00, 0x00, 0xFF);
    const QColor blueLine = full ? QColor(0x1C, 0x3C, 0x80) : QColor(0x00, 0x00, 0x80);
    if (kind == QLatin1String("PF")) {
        // At scale 0.75 a key is 6 pixels high. Shifted by 4 the blue one covers about 7.4 to 13.4
        // down, and shifted by -3 the golden one about 0.4 to 6.4, so the two keys lie one above
        // the other without touching.
        dgentity_drawKey(painter, blue, blueLine, full, 0, 4, 0.75);
        dgentity_drawKey(painter, gold, goldLine, full, 4, -3, 0.75);
    } else if (kind == QLatin1String("PK")) {
        dgentity_drawKey(painter, gold, goldLine, full, 0, 0, 1);
    } else {
        dgentity_drawKey(painter, blue, blueLine, full, 0, 0, 1);
    }
    return image;
}

} // namespace

// The six pictures are drawn at the first call and kept for the life of the program, so the
// returned reference stays valid. An unknown or empty name gives a null image.
const QImage& DGIndicatorPicture(const QString& name)
{
    static const QHash<QString, QImage> pictures = [] {
        QHash<QString, QImage> all;
        for (const char* n : {"PK", "FK", "PF", "PK2", "FK2", "PF2"})
            all.insert(QLatin1String(n), dgentity_indicatorPicture(QLatin1String(n)));
        return all;
    }();
    static const QImage none;
    const auto it = pictures.constFind(name);
    return it != pictures.constEnd() ? *it : none;
}

// Returns the bare names without flags or suffixes, in stored order. If the list was cut by the
// display level, the "..." row is among them.
void TDGEntityControl::GetRowNames(QStringList& list) const
{
    list.clear();
    for (const QString& row : AttributeRows)
        list << row.mid(11);
}

// Rebuilds texts, measures and size from the model. The steps depend on each other: the row lists
// are filled first, measure reads them, and the needed size reads what measure stored. On the
// short path the old rows and sizes stay in place.
void TDGEntityControl::Changed()
{
    // While its diagram is being updated a table is laid out once, at the
    // end of the update (also one made during the update: a table built
    // column by column would otherwise be measured again for each column).
    if (!Ready || (Diagram && Diagram->InUpdate)) {
        TDGControl::Changed();
        return;
    }
    // AttributeRows and DataTypeTexts run in parallel. IndexIndicatorTexts, RowLabelNames and
    // RowLabelColours do too, and go on with the index rows, so index k is found at
    // AttributeRows.size() + k. A branch that adds a row must add to each of these lists, if need
    // be an empty string.
    RelationsText.clear();
    AttributeRows.clear();
    IndexRows.clear();
    DataTypeTexts.clear();
    IndexIndicatorTexts.clear();
    RowLabelNames.clear();
    RowLabelColours.clear();
    EntityLabelNames.clear();
    EntityLabelColours.clear();
    TBRNEntity* entity = Entity();
    if (entity)
        labelsOf(entity, EntityLabelNames, EntityLabelColours);
    // At display level 3 the row lists and the relations line stay empty, which leaves a box with
    // just the title and its labels.
    if (entity && DisplayLevel != 3) {
        // Relations line.
        QList<TBRNNamedObject*> asChild;
        QList<TBRNNamedObject*> asParent;
        // The current scope is used just for its own dictionary, as it knows nothing of the
        // relationships of another. Without a dictionary both lists stay empty, and no attribute
        // counts as a foreign key.
        if (auto* dictionary = dynamic_cast<TBRNDataDictionary*>(GetOwningDataDictionary(entity))) {
            const TDGRelationsScope* scope = TDGRelationsScope::Current();
            if (scope && scope->Dictionary() == dictionary)
                scope->Get(entity->ID, asChild, asParent);
            else
                dgentity_relations(dictionary, entity->ID, asChild, asParent);
        }
        QStringList parents;
        QStringList children;
        // Foreign key attributes of this entity and its key attributes that
        // children refer to, from the key pairs of its relationships.
        QSet<QString> foreignKeys;
        // Both sets hold attribute IDs, so an attribute taking part in several relationships is
        // counted once. The name lists are not sets: two relationships to the same parent list its
        // name twice.
        QSet<QString> parentKeys;
        for (TBRNNamedObject* o : asChild) {
            if (TBRNNamedObject* p = RelationshipParentEntity(o))
                parents << p->Name;
            if (const auto* rel = dynamic_cast<const TBRNRelationship*>(o))
                for (int i = 0; i < rel->PairCount(); ++i)
                    foreignKeys.insert(rel->GetPair(i)->ForeignKeyID);
        }
        for (TBRNNamedObject* o : asParent) {
            if (TBRNNamedObject* c = RelationshipChildEntity(o))
                children << c->Name;
            if (const auto* rel = dynamic_cast<const TBRNRelationship*>(o))
                for (int i = 0; i < rel->PairCount(); ++i)
                    parentKeys.insert(rel->GetPair(i)->KeyID);
        }
        RelationsText = BuildRelationsText(entity->Name, parents, children);

        // Displayed indexes.
        QList<TBRNIndex*> indexes;
        // Setting 1 takes all indexes of the entity, setting 2 those that are not a primary,
        // foreign or alternate key index. The order matters: the position in this list, counted
        // from 1, is the number shown in the index indicators.
        if (IndexesToDisplay == 1 || IndexesToDisplay == 2) {
            TBRNIndexList keys;
            if (IndexesToDisplay == 2) {
                GetAllPrimaryKeyIndexes(entity, keys);
                GetAllForeignKeyIndexes(entity, keys);
                GetAllAlternateKeyIndexes(entity, keys);
            }
            for (int i = 0; i < entity->Indexes.Count(); ++i) {
                TBRNIndex* index = entity->GetIndex(i);
                if (IndexesToDisplay == 1 || !keys.contains(index))
                    indexes << index;
            }
        }

        // Counts the rows accepted so far. Hidden attributes do not use up the limit: at display
        // level 4, with the first two attributes hidden, the third to the twelfth are shown.
        int shown = 0;
        for (int i = 0; i < entity->AttributeCount(); ++i) {
            TBRNAttribute* a = entity->GetAttribute(i);
            bool hidden = HiddenAttributes.contains(a->ID);
            // The hook is asked for attributes that are not in HiddenAttributes, so it can hide
            // further ones but cannot bring a listed one back.
            if (!hidden && OnIsAttributeHidden)
                OnIsAttributeHidden(a, hidden);
            if (hidden)
                continue;
            bool show = true;
            switch (DisplayLevel) {
            case 1: show = a->IsPrimaryKey() || foreignKeys.contains(a->ID) || parentKeys.contains(a->ID); break;
            case 2: show = a->IsPrimaryKey(); break;
            case 4: show = shown < 10; break;
            case 5: show = shown < 20; break;
            default: break;
            }
            if (!show)
                continue;
            ++shown;
            const auto colour = m_colors.find(a->ID);
            // The prefix has 11 characters: P, F and R or blanks at 0 to 2, then eight for the
            // colour, then the name. A not null primary key "ID" with colour 255 becomes "P
            // R00000255ID". RowFont, RowText, IndicatorText and paintRow read it by position, so
            // the widths must not change.
            QString row = QString(a->IsPrimaryKey() ? QLatin1Char('P') : QLatin1Char(' ')) +
                          (foreignKeys.contains(a->ID) ? QLatin1Char('F') : QLatin1Char(' ')) +
                          (a->IsNotNull() ? QLatin1Char('R') : QLatin1Char(' ')) +
                          (colour != m_colors.end() ? PadLeft(QString::number(colour->second), QLatin1Char('0'), 8)
                                                    : QStringLiteral("xxxxxxxx")) +
                          a->Name;
            // The hook runs before the row is stored. Whatever it leaves in the row must keep the
            // 11 character prefix, since the name is cut off at that position everywhere.
            if (OnRowText)
                OnRowText(this, row);
            AttributeRows << row;
            QString type;
            const TBRNDataType* dt = a->GetDataType();
            const QString domain = a->GetDomainName();
            // Settings 1 and 3 show the data type, by ListName or PhysNameCache. Settings 2 and 4
            // put the domain name first and fall back to the same two texts. An attribute without
            // a data type gives an empty text.
            switch (VisibleAttr) {
            case 1: type = dt ? dt->ListName : QString(); break;
            case 2: type = !domain.isEmpty() ? domain : (dt ? dt->ListName : QString()); break;
            case 3: type = dt ? dt->PhysNameCache : QString(); break;
            case 4: type = !domain.isEmpty() ? domain : (dt ? dt->PhysNameCache : QString()); break;
            default: break;
            }
            DataTypeTexts << type;
            QString indicator;
            if (ShowIndexIndicator && IndexesToDisplay != 0 && !indexes.isEmpty()) {
                // Collects the numbers of the shown indexes that contain this attribute. One in
                // the first and third index gets "<i1,3>". The break keeps an index from being
                // counted twice.
                QStringList positions;
                for (int k = 0; k < indexes.size(); ++k)
                    for (int c = 0; c < indexes[k]->ColumnCount(); ++c)
                        if (indexes[k]->GetColumn(c)->AttributeID == a->ID) {
                            positions << QString::number(k + 1);
                            break;
                        }
                if (!positions.isEmpty())
                    indicator = QStringLiteral("<i") + positions.join(QLatin1Char(',')) + QLatin1Char('>');
            }
            IndexIndicatorTexts << indicator;
            QString names, colours;
            labelsOf(a, names, colours);
            RowLabelNames << names;
            RowLabelColours << colours;
        }
        if ((DisplayLevel == 4 && entity->AttributeCount() > 10) || (DisplayLevel == 5 && entity->AttributeCount() > 20)) {
            // The row has a full prefix without flags or colour, so it passes through the same
            // code as an attribute row. The empty strings after it keep the parallel lists
            // aligned.
            AttributeRows << QStringLiteral("   xxxxxxxx...");
            DataTypeTexts << QString();
            IndexIndicatorTexts << QString();
            RowLabelNames << QString();
            RowLabelColours << QString();
        }
        // Index rows have a two character prefix instead of eleven; readers cut them with mid(2).
        // Their indicator shows the number that attribute rows refer to.
        for (int k = 0; k < indexes.size(); ++k) {
            IndexRows << QStringLiteral("IX") + indexes[k]->Name;
            IndexIndicatorTexts << (ShowIndexIndicator ? QStringLiteral("<i%1>").arg(k + 1) : QString());
            QString names, colours;
            labelsOf(indexes[k], names, colours);
            RowLabelNames << names;
            RowLabelColours << colours;
        }
    }
    // Invalidate is called on both sides of the size change, so that the old area and the new one
    // are both covered when the box shrinks or grows.
    const TRect before = GetBounds();
    Invalidate();
    measure();
    if (AutoSize && entity) {
        Height = NeededHeight();
        Width = NeededWidth();
    }
    Invalidate();
    // Connectors end at the box, so they are refreshed when its bounds differ, and spared the work
    // when just texts or colours changed.
    if (GetBounds() != before)
        RefreshConnectors();
    TDGControl::Changed();
}

// Fills the layout fields from the row lists, in unzoomed units. Most blocks add 6 as padding, and
// a column or block without content keeps the width or height 0, which the painting code takes as
// "not there". Without an entity everything stays 0.
void TDGEntityControl::measure()
{
    TitleWidth = TitleHeight = IndicatorWidth = DataTypeWidth = NameWidth = AttributeBlockHeight = 0;
    IndexWidth = IndexBlockHeight = IndexIndicatorWidth = TitleLabelsWidth = TitleSeparator = IndexSeparator = 0;
    TBRNEntity* entity = Entity();
    if (!entity)
        return;
    const QString title = EntCaptStyle != 0 ? entity->GetUnquotedQualifiedName() : entity->Name;
    const TSize t = DGMeasureText(NameFont, title);
    TitleWidth = t.cx + 6;
    TitleHeight = rowHeight(NameFont) + 6;
    const int pen = GetPenWidth(Pen);
    TitleSeparator = AttributeRows.isEmpty() ? 0 : pen;
    IndexSeparator = IndexRows.isEmpty() ? 0 : pen;
    // Notation 1 has no indicator column; it marks foreign keys in the row text. For the others
    // the column is as wide as the widest indicator, with 16 for a picture, and fits "IX" if there
    // are index rows.
    if (Notation != 1) {
        for (const QString& row : AttributeRows)
            if (row.left(3) != QLatin1String("   "))
                IndicatorWidth = std::max(IndicatorWidth, IndicatorBitmaps != 0
                                                              ? (IndicatorPicture(row).isEmpty() ? 0 : 16)
                                                              : textWidth(RowFont(row), IndicatorText(row)));
        if (!IndexRows.isEmpty())
            IndicatorWidth = std::max(IndicatorWidth, textWidth(Font, QStringLiteral("IX")));
        if (IndicatorWidth > 0)
            IndicatorWidth += 6;
    }
    if (!DataTypeTexts.isEmpty() && !DataTypeTexts.first().isEmpty()) {
        for (int i = 0; i < DataTypeTexts.size(); ++i)
            DataTypeWidth = std::max(DataTypeWidth, textWidth(RowFont(AttributeRows[i]), DataTypeTexts[i]));
        if (DataTypeWidth > 0)
            DataTypeWidth += 6;
    }
    // A row takes its height plus 1 for the gap, and the block 6 more. Three rows of height 14
    // give 3 * 15 + 6 = 51. paintRow advances by the same steps.
    if (!AttributeRows.isEmpty()) {
        for (const QString& row : AttributeRows) {
            NameWidth = std::max(NameWidth, textWidth(RowFont(row), RowText(row)));
            AttributeBlockHeight += rowHeight(RowFont(row)) + 1;
        }
        NameWidth += 6;
        AttributeBlockHeight += 6;
    }
    if (!IndexRows.isEmpty()) {
        for (const QString& row : IndexRows) {
            IndexWidth = std::max(IndexWidth, textWidth(Font, row));
            IndexBlockHeight += rowHeight(Font) + 1;
        }
        IndexWidth += 6;
        IndexBlockHeight += 6;
    }
    for (int i = 0; i < IndexIndicatorTexts.size(); ++i) {
        // Entries past the attribute rows belong to index rows, which are drawn in the plain Font.
        const TFont& f = i < AttributeRows.size() ? RowFont(AttributeRows[i]) : Font;
        IndexIndicatorWidth = std::max(IndexIndicatorWidth, textWidth(f, IndexIndicatorTexts[i]));
    }
    if (IndexIndicatorWidth > 0)
        IndexIndicatorWidth += 6;
    TitleLabelsWidth = LabelsWidth(EntityLabelNames, EntityLabelColours);
    if (TitleLabelsWidth > 0)
        TitleLabelsWidth += 9;
}

// Fills two comma lists for an object's labels. Display types 1 and 2 give names and colours, 3
// and 4 colours alone, and any other value leaves both empty. Readers count the labels by the
// colours, so that list is filled whenever there is something to draw.
void TDGEntityControl::labelsOf(const TBRNNamedObject* object, QString& names, QString& colours) const
{
    names.clear();
    colours.clear();
    if (EntLabelDisplayType < 1 || EntLabelDisplayType > 4 || object->Labels.isEmpty())
        return;
    QStringList texts;
    for (const QString& label : object->Labels)
        texts << ColorToString(OnGetLabelColor ? OnGetLabelColor(label) : clMedGray);
    colours = texts.join(QLatin1Char(','));
    if (EntLabelDisplayType <= 2)
        names = object->Labels.join(QLatin1Char(','));
}

TFont TDGEntityControl::labelFont() const
{
    TFont font = Font;
    font.Size = std::max(1, font.Size - 1);
    font.Style = 0;
    return font;
}

// Unzoomed width of a run of labels. A label without a name takes 14; a named one takes its text
// plus 6, the last one plus 4. Names 20 and 30 wide give 26 + 34 = 60.
int TDGEntityControl::LabelsWidth(const QString& names, const QString& colours) const
{
    if (colours.isEmpty())
        return 0;
    const int count = int(colours.count(QLatin1Char(','))) + 1;
    const QStringList nameList = names.isEmpty() ? QStringList() : names.split(QLatin1Char(','));
    const TFont font = labelFont();
    int width = 0;
    for (int i = 0; i < count; ++i) {
        const QString name = nameList.value(i);
        width += name.isEmpty() ? 14 : textWidth(font, name) + (i == count - 1 ? 4 : 6);
    }
    return width;
}

// Start of the labels of row i, where index rows follow the attribute rows. They stand in a common
// column behind the others if an indicator or type column is in the way, or for display types 2
// and 4. Otherwise they follow the row's own text.
int TDGEntityControl::LabelsX(int i) const
{
    const int columnsEnd = std::max(NameWidth + DataTypeWidth, IndexWidth) + IndicatorWidth + IndexIndicatorWidth;
    if (IndicatorPosition == 1 || DataTypeWidth > 0 || EntLabelDisplayType == 2 || EntLabelDisplayType == 4)
        return columnsEnd;
    const bool attributeRow = i < AttributeRows.size();
    const TFont& font = attributeRow ? RowFont(AttributeRows[i]) : Font;
    const QString text = attributeRow ? RowText(AttributeRows[i]) : IndexRows.value(i - AttributeRows.size()).mid(2);
    int x = textWidth(font, text) + 3 + (Notation != 1 ? IndicatorWidth : 0);
    // An index indicator stands between the name and the labels, so they start behind it. With a
    // NameWidth of 80, a smaller IndexWidth, an indicator column of 20 and an indicator text of 15
    // this gives 80 + 20 + 15 + 3 = 118.
    if (const int w = textWidth(font, IndexIndicatorTexts.value(i)); w > 0)
        x = std::max(NameWidth, IndexWidth) + IndicatorWidth + w + 3;
    return x;
}

void TDGEntityControl::paintLabels(TCanvas& canvas, int x, int y, int zoom, const QString& names,
                                   const QString& colours, int right) const
{
    if (colours.isEmpty())
        return;
    const QStringList colourList = colours.split(QLatin1Char(','));
    const QStringList nameList = names.isEmpty() ? QStringList() : names.split(QLatin1Char(','));
    TFont font = labelFont();
    ZoomFont(font, zoom);
    const TFont saved = canvas.Font;
    canvas.Font = font;
    for (int i = 0; i < colourList.size(); ++i) {
        TRect tag;
        DrawLabelTag(canvas, x, y, tag, StringToColor(colourList[i]), nameList.value(i), zoom, right);
        // A tag that comes back without width means there was no room left before the right limit.
        // The next one would start at the same place, so the loop ends.
        if (tag.Right <= x)
            break;
        x = tag.Right + DGScale(2, zoom);
    }
    canvas.Font = saved;
}

// With a pen of 1, a title of 20, a separator of 1 and an attribute block of 51, and no indexes,
// the height is 20 + 1 + 51 + 3 + 2 = 77.
int TDGEntityControl::NeededHeight() const
{
    const int pen = GetPenWidth(Pen);
    return TitleHeight + TitleSeparator + AttributeBlockHeight + IndexSeparator + IndexBlockHeight + 3 + 2 * pen;
}

int TDGEntityControl::NeededWidth() const
{
    const int pen = GetPenWidth(Pen);
    const int columnsEnd = std::max(NameWidth + DataTypeWidth, IndexWidth) + IndicatorWidth + IndexIndicatorWidth;
    // In notation 1 the title starts at the left and the labels follow it, so they count once.
    // Elsewhere the title is centred with the labels to its right, and the same space is needed on
    // the left: a title of 60 with labels of 20 needs 100.
    const int titleNeed = Notation == 1 ? TitleWidth + TitleLabelsWidth : TitleWidth + 2 * TitleLabelsWidth;
    int rowsNeed = columnsEnd;
    for (int i = 0; i < RowLabelColours.size(); ++i)
        if (const int w = LabelsWidth(RowLabelNames.value(i), RowLabelColours[i]); w > 0)
            rowsNeed = std::max(rowsNeed, LabelsX(i) + w + 6);
    return std::max(titleNeed, rowsNeed) + 2 * pen;
}

// Sets the width even when AutoSize is off, a case in which Changed leaves the size alone.
void TDGEntityControl::RefreshAttributes()
{
    measure();
    Width = NeededWidth();
    Changed();
}

// Walks through all relationships of the dictionary at each call, which happens while painting in
// notation 1. Without an entity or a dictionary the answer is false.
bool TDGEntityControl::hasIdentifyingParent() const
{
    TBRNEntity* entity = Entity();
    auto* dictionary = entity ? dynamic_cast<TBRNDataDictionary*>(GetOwningDataDictionary(entity)) : nullptr;
    if (!dictionary)
        return false;
    QList<TBRNNamedObject*> relationships;
    dictionary->GetRelationships(relationships);
    for (TBRNNamedObject* o : relationships) {
        const auto* rel = dynamic_cast<const TBRNRelationship*>(o);
        if (rel && rel->RelType == rtIdentifying && rel->ChildObjectID == entity->ID)
            return true;
    }
    return false;
}

// The rectangle comes in zoomed pixels, while the measured fields are unzoomed and go through
// scaled. A dimmed control is drawn without gradient and row colours, and its texts take the dim
// line colour; -1 stands for keeping the colour of the font.
void TDGEntityControl::PaintContent(TCanvas& canvas, const TRect& rect, int zoom)
{
    TBRNEntity* entity = Entity();
    const bool gradient = Gradient && !Dimmed;
    const TColor textColour = Dimmed ? GetDimLineColor() : TColor(-1);
    auto scaled = [zoom](int v) { return DGScale(v, zoom); };
    auto zoomed = [&](const TFont& f) {
        TFont z = f;
        ZoomFont(z, zoom);
        if (textColour != -1)
            z.Color = textColour;
        return z;
    };
    TRect box = rect;
    // Notation 1 puts the name above the box, so the frame starts below it, with rounded corners
    // if the entity has an identifying parent. Without an entity nothing is drawn here, while the
    // other notations still draw an empty frame.
    if (Notation == 1) {
        if (!entity)
            return;
        const TFont nameFont = zoomed(NameFont);
        canvas.Font = nameFont;
        const int nameHeight = canvas.TextHeight(entity->Name);
        // The name is written with a clear brush. The real one must be back before DrawShapeFrame,
        // or the box would not be filled.
        const TBrush brush = canvas.Brush;
        canvas.Brush.Style = bsClear;
        canvas.TextRect(TRect{rect.Left + scaled(3), rect.Top + scaled(3), rect.Right - scaled(6),
                              rect.Top + scaled(6) + nameHeight},
                        rect.Left + scaled(3), rect.Top + scaled(3),
                        EntCaptStyle != 0 ? entity->GetUnquotedQualifiedName() : entity->Name);
        canvas.Brush = brush;
        paintLabels(canvas, rect.Left + scaled(3) + scaled(TitleWidth), rect.Top + 3, zoom, EntityLabelNames,
                    EntityLabelColours, rect.Right);
        box.Top = rect.Top + scaled(6) + nameHeight;
        DrawShapeFrame(canvas, canvas.Pen, box, hasIdentifyingParent() ? scaled(20) : 0, gradient);
    } else {
        DrawShapeFrame(canvas, canvas.Pen, box, scaled(8), gradient);
        if (!entity)
            return;
    }
    const TRect inner = InsetRectForPen(box, canvas.Pen);
    // From here on texts are drawn with a clear brush, so that they do not paint over the fill or
    // the row colours. The brush is given back to the caller at the end.
    const TBrush fill = canvas.Brush;
    canvas.Brush.Style = bsClear;
    // Draws one cell. Mind the units: x is an unzoomed column offset, while y and h are already
    // scaled pixels counted from the top of the inner box. The cell is cut at the inner bottom, so
    // a box too low for its rows does not draw outside its frame.
    auto column = [&](int x, int y, int h, const QString& text, const TFont& font) {
        if (text.isEmpty())
            return;
        canvas.Font = font;
        const int top = inner.Top + y;
        const TRect r{inner.Left + scaled(x) + scaled(3), top, inner.Right, std::min(inner.Bottom, top + h)};
        canvas.TextRect(r, r.Left, r.Top, text);
    };
    auto separators = [&](int y, int count) {
        for (int i = 0; i < count; ++i) {
            canvas.MoveTo(inner.Left, inner.Top + y + scaled(i));
            canvas.LineTo(inner.Right, inner.Top + y + scaled(i));
        }
    };
    // The indicator of an attribute row: its picture in picture mode, else its text.
    auto indicator = [&](int x, int y, int h, const QString& row, const TFont& font) {
        if (IndicatorBitmaps == 0) {
            column(x, y, h, IndicatorText(row), font);
            return;
        }
        const QString picture = IndicatorPicture(row);
        if (picture.isEmpty())
            return;
        const int left = inner.Left + scaled(x) + scaled(3);
        canvas.StretchDraw(TRect{left, inner.Top + y, left + scaled(16), inner.Top + y + scaled(16)},
                           DGIndicatorPicture(picture));
    };
    auto rowLabels = [&](int i, int y) {
        if (!RowLabelColours.value(i).isEmpty())
            paintLabels(canvas, inner.Left + scaled(LabelsX(i)) + scaled(3), inner.Top + y + 1, zoom,
                        RowLabelNames.value(i), RowLabelColours[i], inner.Right);
    };
    // Column offsets are counted from the start of the name column. The index column lies behind
    // the wider of name plus type and index name, the same sum that NeededWidth uses.
    const int typeColumn = NameWidth;
    const int indexColumn = std::max(IndexWidth, NameWidth + DataTypeWidth);
    // Draws attribute row i and moves y on to the next row, which is why y is passed by reference.
    // The labels come last, over the colour band.
    auto paintRow = [&](int i, int& y, int x0) {
        const QString& row = AttributeRows[i];
        const TFont font = zoomed(RowFont(row));
        const int h = scaled(rowHeight(RowFont(row)));
        // "xxxxxxxx" marks a row without a colour. Otherwise the eight digits are read as decimal,
        // so "00000255" is 255. The band also covers the gap below the row, which lets
        // neighbouring coloured rows join. The clear brush is put back for the texts.
        if (const QString c = row.mid(3, 8); c != QLatin1String("xxxxxxxx") && !Dimmed) {
            const TBrush saved = canvas.Brush;
            canvas.Brush = TBrush{bsSolid, TColor(c.toInt())};
            canvas.FillRect(TRect{inner.Left + 1, inner.Top + y, inner.Right - 1,
                                  std::min(inner.Bottom, inner.Top + y + h + scaled(1))});
            canvas.Brush = saved;
        }
        if (Notation != 1 && IndicatorWidth >= 1 && IndicatorPosition == 0)
            indicator(0, y, h, row, font);
        column(x0, y, h, RowText(row), font);
        column(x0 + typeColumn, y, h, DataTypeTexts.value(i), font);
        column(x0 + indexColumn, y, h, IndexIndicatorTexts.value(i), font);
        if (Notation != 1 && IndicatorWidth > 0 && IndicatorPosition == 1)
            indicator(indexColumn + IndexIndicatorWidth, y, h, row, font);
        rowLabels(i, y);
        y += h + scaled(1);
    };
    const int x0 = (Notation != 1 && IndicatorWidth >= 1 && IndicatorPosition == 0) ? IndicatorWidth : 0;
    // Two passes put the primary key rows above the dividing line and the others below it, each
    // group in stored order. The "..." row starts with a blank and so comes in the lower part. y
    // runs on through both passes.
    if (Notation == 1) {
        int y = scaled(3);
        for (int i = 0; i < AttributeRows.size(); ++i)
            if (AttributeRows[i].startsWith(QLatin1Char('P')))
                paintRow(i, y, 0);
        y += scaled(3);
        canvas.MoveTo(inner.Left - 1, inner.Top + y - 1);
        canvas.LineTo(inner.Right, inner.Top + y - 1);
        y += scaled(1);
        for (int i = 0; i < AttributeRows.size(); ++i)
            if (!AttributeRows[i].startsWith(QLatin1Char('P')))
                paintRow(i, y, 0);
    } else {
        const TFont nameFont = zoomed(NameFont);
        canvas.Font = nameFont;
        const QString title = EntCaptStyle != 0 ? entity->GetUnquotedQualifiedName() : entity->Name;
        const TRect titleRect{inner.Left + scaled(3), inner.Top + scaled(3), inner.Right - scaled(3),
                              inner.Top + scaled(TitleHeight + 6)};
        // Measured with the zoomed title font, which has to be set on the canvas before this.
        const int tw = canvas.TextWidth(title);
        canvas.TextRect(titleRect, titleRect.Left + (titleRect.Width() - tw) / 2, titleRect.Top, title);
        // Half the box plus half the title width is where the centred title ends; the labels start
        // just behind it.
        paintLabels(canvas, inner.Left + scaled(3) + inner.Width() / 2 + scaled(TitleWidth) / 2 + scaled(3),
                    inner.Top + 3, zoom, EntityLabelNames, EntityLabelColours, inner.Right);
        if (!AttributeRows.isEmpty())
            separators(scaled(TitleHeight), TitleSeparator);
        int y = scaled(TitleHeight + TitleSeparator + 3);
        for (int i = 0; i < AttributeRows.size(); ++i)
            paintRow(i, y, x0);
    }
    if (!IndexRows.isEmpty()) {
        // In notation 1 the inner box begins below the name, so TitleHeight is left out of the
        // offset.
        int y = Notation == 1 ? scaled(TitleSeparator + AttributeBlockHeight + IndexSeparator)
                              : scaled(TitleHeight + TitleSeparator + AttributeBlockHeight + IndexSeparator);
        separators(y, IndexSeparator);
        y += scaled(3);
        TFont font = Font;
        ZoomFont(font, zoom);
        const int h = scaled(rowHeight(Font));
        const int ix0 = Notation == 1 ? 0 : x0;
        for (int k = 0; k < IndexRows.size(); ++k) {
            if (Notation != 1 && IndicatorWidth >= 1 && IndicatorPosition == 0)
                column(0, y, h, QStringLiteral("IX"), font);
            column(ix0, y, h, IndexRows[k].mid(2), font);
            column(ix0 + indexColumn, y, h, IndexIndicatorTexts.value(AttributeRows.size() + k), font);
            rowLabels(int(AttributeRows.size()) + k, y);
            y += h + scaled(1);
        }
    }
    // The line separates the indicator column from the rest: behind it when it stands at the left,
    // before it when it stands at the right. It starts below the title.
    if (Notation != 1 && UseIndicatorLine && IndicatorWidth > 0) {
        const int x = IndicatorPosition == 0 ? IndicatorWidth : indexColumn + IndexIndicatorWidth;
        canvas.MoveTo(inner.Left + scaled(x), inner.Top + scaled(TitleHeight));
        canvas.LineTo(inner.Left + scaled(x), inner.Bottom);
    }
    canvas.Brush = fill;
}

// Finds the link under a point in zoomed coordinates, or the link of a given part wherever the
// point is. The result has the form left|top|right|objectname|entity ID|attribute ID, with the
// last field empty for the title. If nothing matches, as for a point on an index row, it is an
// empty string.
QString TDGEntityControl::GetLinkAt(int x, int y, TBRNNamedObject* part)
{
    TBRNEntity* entity = Entity();
    if (!entity)
        return QString();
    const int zoom = GetZoom();
    const TRect inner = InsetRectForPen(GetZoomedBounds(), Pen);
    auto scaled = [zoom](int v) { return DGScale(v, zoom); };
    const TRect title{inner.Left + scaled(3), inner.Top + scaled(3), inner.Right - scaled(3),
                      inner.Top + scaled(TitleHeight + 6)};
    auto link = [&](const TRect& r, const QString& attrID) {
        return QStringList{QString::number(r.Left), QString::number(r.Top), QString::number(r.Right),
                           QStringLiteral("objectname"), entity->ID, attrID}
            .join(QLatin1Char('|'));
    };
    // The title is tested first and wins where its rectangle reaches into the first row: it ends
    // at TitleHeight + 6, while the rows start at TitleHeight + TitleSeparator + 3.
    if (PointInRect(x, y, title) || part == entity)
        return link(title, QString());
    int rowY = scaled(TitleHeight + TitleSeparator + 3);
    const int x0 = (Notation != 1 && IndicatorWidth >= 1 && IndicatorPosition == 0) ? IndicatorWidth : 0;
    for (const QString& row : AttributeRows) {
        const int h = scaled(rowHeight(RowFont(row)));
        const TRect r{inner.Left + scaled(x0) + scaled(3), inner.Top + rowY, inner.Right, inner.Top + rowY + h};
        TBRNAttribute* a = entity->FindAttributeByName(row.mid(11));
        // The test of part is needed because a row such as "..." may have no attribute. Two null
        // pointers would otherwise count as a match, and a call without a part would return the
        // first such row.
        if (PointInRect(x, y, r) || (part && a == part))
            return link(r, a ? a->ID : QString());
        rowY += h + scaled(1);
    }
    return QString();
}

// Entries whose attribute no longer exists in the entity are left out. If the entity itself cannot
// be found there is nothing to check against, so all entries are written and no setting is lost.
void TDGEntityControl::WriteProperties(QString& text) const
{
    TDGControl::WriteProperties(text);
    TBRNEntity* entity = Entity();
    QStringList hidden;
    for (const QString& id : HiddenAttributes)
        if (!entity || entity->FindAttributeByID(id))
            hidden << id;
    text += WriteXMLBlock(QStringLiteral("HIDDENATTR"), dgentity_commaText(hidden));
    QString colours;
    for (const auto& [id, colour] : m_colors) {
        if (entity && !entity->FindAttributeByID(id))
            continue;
        colours += WriteXMLBlock(QStringLiteral("ATTRC"), WriteXMLTag(QStringLiteral("ATTRID"), id) +
                                                             WriteXMLTag(QStringLiteral("COLOR"), QString::number(colour)));
    }
    if (!colours.isEmpty())
        text += WriteXMLBlock(QStringLiteral("ATTRCLIST"), colours);
}

void TDGEntityControl::ReadProperties(const QString& text)
{
    TDGNotReady notReady(this);
    TDGControl::ReadProperties(text);
    if (OnApplyPreferenceFonts)
        OnApplyPreferenceFonts(this);
    // The current option decides, whatever size mode the base class has read from the text.
    SetAutoSize(DiagramOptions().AutoSizeEntities);
    int position = 1;
    HiddenAttributes = dgentity_fromCommaText(GetXMLTagValue(QStringLiteral("HIDDENATTR"), position, text));
    int at = 1;
    QString element;
    // A re-read replaces the colour of an ID: the list holds one per attribute.
    while (FindXMLTagValue(QStringLiteral("ATTRC"), at, text, element))
        SetAttributeColorOf(ReadXMLTag(QStringLiteral("ATTRID"), element),
                            DGStrToInt(ReadXMLTag(QStringLiteral("COLOR"), element, QStringLiteral("0"))));
    // Set before the hook is called, so that a Changed made from OnLoaded can do the full layout.
    Ready = true;
    if (OnLoaded)
        OnLoaded(this);
}
