// The box of one entity (table): its name as title, one row per shown
// attribute and per shown index, key and index indicators and data types, in
// the relational or the IDEF1X notation; also the relations line (parents,
// the entity, children) that the main window shows for it.
#pragma once

#include "diagram/core/DGObject.h"

#include <QHash>
#include <QImage>

#include <functional>
#include <map>
#include <optional>

class TBRNAttribute;
class TBRNEntity;
class TBRNIndex;

// Row colour of one attribute.
struct TAttrColorSetting {
    QString AttrID;
    TColor Color = 0;
};

class TDGEntityControl : public TDGControl {
public:
    explicit TDGEntityControl(TDGPanel* diagram);

    // Row strings: "P"/" ", "F"/" ", "R"/" ", 8 digits of colour or "xxxxxxxx", name.
    QStringList AttributeRows;
    QStringList DataTypeTexts;
    QStringList IndexRows;            // "IX" + index name
    QStringList IndexIndicatorTexts;  // attribute rows, then index rows
    // Label tags: per attribute row, then per index row, the label names and
    // their colours (colour texts), each joined by ","; the same for the entity.
    QStringList RowLabelNames;
    QStringList RowLabelColours;
    QString EntityLabelNames;
    QString EntityLabelColours;
    int DataTypeWidth = 0, IndexWidth = 0, IndexBlockHeight = 0, NameWidth = 0, AttributeBlockHeight = 0;
    int TitleWidth = 0, TitleHeight = 0, IndicatorWidth = 0, IndexIndicatorWidth = 0, TitleLabelsWidth = 0;
    int TitleSeparator = 0, IndexSeparator = 0;
    TFont NameFont;
    TFont PKFont;
    TFont FKFont;
    QStringList HiddenAttributes;
    QString RelationsText;
    bool ShowPKIndicator = true;
    bool ShowFKIndicator = true;
    bool ShowNotNullIndicator = false;
    bool ShowIndexIndicator = false;
    bool UseIndicatorLine = true;
    int IndicatorBitmaps = 0;
    QString PKIndicator = QStringLiteral("PK");
    QString FKIndicator = QStringLiteral("FK");
    QString PFIndicator = QStringLiteral("PF");
    QString NotNullIndicator = QStringLiteral("*");
    int IndicatorPosition = 0;
    int VisibleAttr = 0;
    int DisplayLevel = 0;
    int IndexesToDisplay = 0;
    int EntLabelDisplayType = 0;
    int EntCaptStyle = 0;
    std::function<void(TDGEntityControl*, QString& row)> OnRowText;
    std::function<void(TBRNAttribute*, bool& hidden)> OnIsAttributeHidden;
    // The colour of a project label by its name; unset: medium grey.
    std::function<TColor(const QString& name)> OnGetLabelColor;
    // The fonts a read element takes in place of the saved one (the
    // diagram's preferences); unset keeps the saved font.
    std::function<void(TDGEntityControl*)> OnApplyPreferenceFonts;

    TBRNEntity* Entity() const;
    void SetNameFont(const TFont& font);
    void SetPKFont(const TFont& font);
    void SetFKFont(const TFont& font);
    void RefreshAttributes();
    void GetRowNames(QStringList& list) const;
    // Needed size after the measure step.
    int NeededWidth() const;
    int NeededHeight() const;

    // Row colours, sorted by attribute ID without regard to case; one per ID.
    void ClearAttributeColors() { m_colors.clear(); }
    void SetAttributeColorOf(const QString& attrID, TColor color);
    std::optional<TColor> FindAttributeColor(const QString& attrID) const;
    void RemoveAttributeColor(const QString& attrID);
    int AttributeColorCount() const { return int(m_colors.size()); }
    std::vector<TAttrColorSetting> AttributeColors() const;

    QString GetLinkAt(int x, int y, TBRNNamedObject* part) override;
    void Changed() override;
    void PaintContent(TCanvas& canvas, const TRect& rect, int zoom) override;
    int GetRounded() const override { return Notation == 1 ? 0 : 8; }
    void WriteProperties(QString& text) const override;
    void ReadProperties(const QString& text) override;

    // The row text, indicator text and font of an attribute row.
    QString RowText(const QString& row) const;
    QString IndicatorText(const QString& row) const;
    // The width of the label tags of names and colours (as in RowLabelNames
    // and RowLabelColours), unscaled; 0 without labels.
    int LabelsWidth(const QString& names, const QString& colours) const;
    // Where the label tags of row I (attribute rows, then index rows) start,
    // unscaled, from the inner left edge.
    int LabelsX(int i) const;
    // The indicator picture of an attribute row ("PK", "FK2", ...); "" for none.
    QString IndicatorPicture(const QString& row) const;
    const TFont& RowFont(const QString& row) const;

private:
    void measure();
    int rowHeight(const TFont& font) const;
    int textWidth(const TFont& font, const QString& text) const;
    bool hasIdentifyingParent() const;
    void labelsOf(const TBRNNamedObject* object, QString& names, QString& colours) const;
    TFont labelFont() const;
    void paintLabels(TCanvas& canvas, int x, int y, int zoom, const QString& names, const QString& colours,
                     int right) const;
    struct TCaseless {
        bool operator()(const QString& a, const QString& b) const { return a.compare(b, Qt::CaseInsensitive) < 0; }
    };
    std::map<QString, TColor, TCaseless> m_colors;
};

class TBRNDataDictionary;

// For bulk recomputation of many entity controls (a whole diagram): the
// parents and children of every entity of a data dictionary, found once,
// instead of one walk over all relationships per entity. Only while no
// relationship is added, removed or reconnected.
class TDGRelationsScope {
public:
    explicit TDGRelationsScope(const TBRNDataDictionary* dictionary);
    ~TDGRelationsScope();
    TDGRelationsScope(const TDGRelationsScope&) = delete;
    TDGRelationsScope& operator=(const TDGRelationsScope&) = delete;
    static const TDGRelationsScope* Current();
    const TBRNDataDictionary* Dictionary() const { return m_dictionary; }
    // The relationships in which an entity is the child, and those in which
    // it is the parent (only), in relationship order.
    void Get(const QString& entityID, QList<TBRNNamedObject*>& asChild, QList<TBRNNamedObject*>& asParent) const;

private:
    const TBRNDataDictionary* m_dictionary;
    const TDGRelationsScope* m_previous;
    QHash<QString, std::pair<QList<TBRNNamedObject*>, QList<TBRNNamedObject*>>> m_byEntity;
};

// The 16 x 16 indicator pictures on a transparent ground: "PK", "FK", "PF" in
// the 16 standard colours, "PK2", "FK2", "PF2" in full colour; a null image
// for any other name.
const QImage& DGIndicatorPicture(const QString& name);

// The relations line of an entity: its parents, the entity and its children
// as "OBJECT:" links. Names are escaped, so that no name can break the line or
// add a link; RelationsLinkName turns a link target back into the name.
QString BuildRelationsText(const QString& entityName, const QStringList& parents, const QStringList& children);
QString RelationsLinkName(const QString& target);
