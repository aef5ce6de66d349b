// Labels: coloured tags that any model object can carry by name. The project
// owns the list of label definitions; tree labels form a tree through the ID
// of their parent label.
#pragma once

#include "foundation/gfx/GfxTypes.h"
#include "model/zNamedObject.h"

#include <QList>
#include <QString>

class TCanvas;
class TBRNLabels;

class TBRNLabel : public TBRNNamedObject {
    TBRN_MODEL_CLASS(TBRNLabel)

    explicit TBRNLabel(TBRNPersistent* owner);

    // A colour identifier or number (element LABCOL).
    QString LabelColor;
    // Only tree labels take part in the label tree.
    bool IsTreeLabel = true;
    // "" for a top label.
    QString ParentLabelID;

    void Assign(const TBRNPersistent* source) override;
    // Adds "LabelColor", "IsTreeLabel" ("Yes"/"No") and "ParentLabel" (the
    // name of the parent label in the owning list).
    QString GetPropertyValue(const QString& propertyName) const override;
    void SetPropertyValue(const QString& propertyName, const QString& value) override;
    // "ParentLabel" is read-only for a label outside the tree.
    int GetPropertyAccess(const QString& propertyName) const override;
    // "ObjectName" must be non-empty and unique in the owning list.
    void ValidatePropertyValue(const QString& propertyName, const QString& value) override;

    QString WriteProperties() const override;
    bool ReadProperties(const QString& text) override;

    // The colour of LabelColor; medium grey when it is empty or unreadable.
    TColor GetColor() const;

private:
    const TBRNNamedObjectsList* OwningList() const;
};

class TBRNLabels : public TBRNNamedObjectsList {
public:
    QString ClassName() const override { return QStringLiteral("TBRNLabels"); }

    TBRNLabels();

    TBRNLabel* GetLabel(int index) const;
    TBRNLabel* FindLabelByName(const QString& name) const;
    // The label whose ID equals the label's ParentLabelID (ignoring case);
    // nullptr when it has none.
    TBRNLabel* FindParentLabel(const TBRNLabel* label) const;
};

// Appends the descendants of `label` depth first, each followed by its own.
// With treeOnly only tree labels are followed (nothing when `label` is not
// one). Parent IDs that form a cycle end the walk: no label is added twice
// and `label` itself never.
void GetSubLabels(const TBRNNamedObjectsList& list, const TBRNLabel* label, QList<TBRNLabel*>& result,
                  bool treeOnly);
// The colour of the label of that name; medium grey when there is none.
TColor GetLabelColor(const TBRNNamedObjectsList& list, const QString& name);
// Draws a label tag at (x, y) at the zoom `percent`: a filled box in the
// colour holding the text, or a square without a text. rect is the tag's
// rectangle; it is left alone when nothing is drawn (maxRight > 0 and left of x).
void DrawLabelTag(TCanvas& canvas, int x, int y, TRect& rect, TColor color, const QString& text,
                  int percent, int maxRight);
