/*
 * Gives a label its colour, tree flag and parent link on top of the common named-object fields,
 * and draws it as a tag. Callers see the parent as a name while the label stores its ID, so the
 * owning list is searched in both directions. The text form is read and written by the base class
 * first and then extended with the label's own fields. Tree walks and colour look-ups scan a list
 * by those IDs and names and keep no state between calls.
 */
#include "model/zLabel.h"

#include "foundation/BRNException.h"
#include "foundation/gfx/Canvas.h"
#include "foundation/gfx/Colors.h"
#include "model/ModelPersistence.h"
#include "model/zDatabaseObject.h"

#include <QSet>

namespace {

bool label_IsYes(const QString& text)
{
    return DbObjSameTextAscii(text, QStringLiteral("YES"));
}

// Rounds to the nearest whole unit: 4 at 150 percent gives 6, and 2 at 25 percent gives 1.
int label_Scaled(int value, int percent)
{
    return qRound(double(value) * percent / 100.0);
}

// The seen set is shared by the whole recursion. With B under A and C under B, a walk from A
// appends B and then C before it goes on to the next child of A.
void label_AddSubLabels(const TBRNNamedObjectsList& list, const TBRNLabel* label,
                        QList<TBRNLabel*>& result, bool treeOnly, QSet<const TBRNLabel*>& seen)
{
    for (TBRNNamedObject* object : list) {
        auto* child = dynamic_cast<TBRNLabel*>(object);
        if (!child || seen.contains(child) || !DbObjSameTextAscii(child->ParentLabelID, label->ID))
            continue;
        // A label skipped here hides its descendants too, since the recursion is not reached for
        // it.
        if (treeOnly && !child->IsTreeLabel)
            continue;
        seen.insert(child);
        result.append(child);
        label_AddSubLabels(list, child, result, treeOnly, seen);
    }
}

} // namespace

TBRNLabel::TBRNLabel(TBRNPersistent* owner) : TBRNNamedObject(owner)
{
    Kind = okLabel;
}

// Gives nullptr when the owner is missing or is no object list, so each caller tests the result
// before searching.
const TBRNNamedObjectsList* TBRNLabel::OwningList() const
{
    return dynamic_cast<const TBRNNamedObjectsList*>(Owner);
}

void TBRNLabel::Assign(const TBRNPersistent* source)
{
    TBRNNamedObject::Assign(source);
    // The base call throws for a source that is no named object. A named object of another class
    // passes, and the label fields then keep their values.
    if (const auto* other = dynamic_cast<const TBRNLabel*>(source)) {
        LabelColor = other->LabelColor;
        IsTreeLabel = other->IsTreeLabel;
        ParentLabelID = other->ParentLabelID;
    }
}

QString TBRNLabel::GetPropertyValue(const QString& propertyName) const
{
    const QString name = DbObjUpperAscii(propertyName);
    if (name == QLatin1String("LABELCOLOR"))
        return LabelColor;
    if (name == QLatin1String("ISTREELABEL"))
        return IsTreeLabel ? QStringLiteral("Yes") : QStringLiteral("No");
    if (name == QLatin1String("PARENTLABEL")) {
        // The name is looked up on each read, so renaming the parent needs no update here.
        if (const TBRNNamedObjectsList* list = OwningList())
            for (TBRNNamedObject* object : *list)
                if (!ParentLabelID.isEmpty() && DbObjSameTextAscii(object->ID, ParentLabelID))
                    return object->GetName();
        return QString();
    }
    // The base gets the original spelling because it tests the ep_ and udp_ prefixes with case.
    return TBRNNamedObject::GetPropertyValue(propertyName);
}

void TBRNLabel::SetPropertyValue(const QString& propertyName, const QString& value)
{
    TBRNNamedObject::SetPropertyValue(propertyName, value);
    const QString name = DbObjUpperAscii(propertyName);
    if (name == QLatin1String("LABELCOLOR")) {
        LabelColor = value;
    } else if (name == QLatin1String("ISTREELABEL")) {
        IsTreeLabel = label_IsYes(value);
    } else if (name == QLatin1String("PARENTLABEL")) {
        // Cleared before the look-up, so a name that is not found leaves the label without a
        // parent.
        ParentLabelID.clear();
        if (const TBRNNamedObjectsList* list = OwningList())
            if (TBRNNamedObject* parent = list->FindByName(value))
                ParentLabelID = parent->ID;
    }
}

int TBRNLabel::GetPropertyAccess(const QString& propertyName) const
{
    if (DbObjSameTextAscii(propertyName, QStringLiteral("ParentLabel")) && !IsTreeLabel)
        return 1;
    return 0;
}

void TBRNLabel::ValidatePropertyValue(const QString& propertyName, const QString& value)
{
    TBRNNamedObject::ValidatePropertyValue(propertyName, value);
    if (!DbObjSameTextAscii(propertyName, QStringLiteral("ObjectName")))
        return;
    // Tested in trimmed form because SetName stores the name trimmed: " Red " would end up as a
    // second "Red".
    const QString name = value.trimmed();
    if (name.isEmpty())
        throw EBRNException(QStringLiteral("Label name may not be empty."));
    if (const TBRNNamedObjectsList* list = OwningList())
        for (TBRNNamedObject* object : *list)
            if (object != this && DbObjSameTextAscii(object->GetName(), name))
                throw EBRNException(QStringLiteral("Label name \"%1\" is not unique.").arg(name));
}

QString TBRNLabel::WriteProperties() const
{
    QString result = TBRNNamedObject::WriteProperties();
    if (!LabelColor.isEmpty())
        result += WriteFieldValue(QStringLiteral("LABCOL"), LabelColor);
    result += WriteFieldValue(QStringLiteral("ISTREELABEL"), IsTreeLabel ? QStringLiteral("1") : QStringLiteral("0"));
    result += WriteFieldValue(QStringLiteral("PARENTLABELID"), ParentLabelID);
    return result;
}

bool TBRNLabel::ReadProperties(const QString& text)
{
    const bool result = TBRNNamedObject::ReadProperties(text);
    int position = 1;
    ReadFieldValue(QStringLiteral("LABCOL"), position, text, LabelColor);
    // Set back to the start before each field, so the fields may stand in any order in the text.
    position = 1;
    QString value;
    ReadFieldValue(QStringLiteral("ISTREELABEL"), position, text, value, QStringLiteral("1"));
    // Takes the "1" that WriteProperties writes as well as a yes in either case.
    IsTreeLabel = value == QLatin1String("1") || label_IsYes(value);
    position = 1;
    ReadFieldValue(QStringLiteral("PARENTLABELID"), position, text, ParentLabelID);
    return result;
}

TColor TBRNLabel::GetColor() const
{
    return TextToColorDef(LabelColor);
}

// ---------------------------------------------------------------------------
// TBRNLabels

TBRNLabels::TBRNLabels()
{
    Kind = okLabel;
}

TBRNLabel* TBRNLabels::GetLabel(int index) const
{
    return dynamic_cast<TBRNLabel*>(GetObject(index));
}

TBRNLabel* TBRNLabels::FindLabelByName(const QString& name) const
{
    return dynamic_cast<TBRNLabel*>(FindByName(name));
}

TBRNLabel* TBRNLabels::FindParentLabel(const TBRNLabel* label) const
{
    if (!label || label->ParentLabelID.trimmed().isEmpty())
        return nullptr;
    // The first object with the ID decides: if it is no label the answer is nullptr and the search
    // does not go on.
    for (TBRNNamedObject* object : m_items)
        if (DbObjSameTextAscii(object->ID, label->ParentLabelID))
            return dynamic_cast<TBRNLabel*>(object);
    return nullptr;
}

void GetSubLabels(const TBRNNamedObjectsList& list, const TBRNLabel* label, QList<TBRNLabel*>& result,
                  bool treeOnly)
{
    if (!label || (treeOnly && !label->IsTreeLabel))
        return;
    QSet<const TBRNLabel*> seen{label};
    label_AddSubLabels(list, label, result, treeOnly, seen);
}

TColor GetLabelColor(const TBRNNamedObjectsList& list, const QString& name)
{
    if (const auto* label = dynamic_cast<const TBRNLabel*>(list.FindByName(name)))
        return label->GetColor();
    return clMedGray;
}

void DrawLabelTag(TCanvas& canvas, int x, int y, TRect& rect, TColor color, const QString& text,
                  int percent, int maxRight)
{
    // A maxRight of 0 or less means no limit. The test has to come before rect is cleared.
    if (maxRight > 0 && maxRight < x)
        return;
    rect = TRect{};
    TCanvasSaver saver(canvas);
    const TColor shadow = GetShadowColor(color);
    // The font is set before the text is measured below, since the measured width decides the
    // width of the tag.
    canvas.Font.Style = 0;
    canvas.Font.Color = shadow;
    canvas.Pen.Color = shadow;
    canvas.Pen.Style = psSolid;
    canvas.Pen.Width = 1;
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = color;

    TRect tag;
    if (!text.isEmpty()) {
        // At 100 percent, a text 30 wide at x = 10 ends at 10 + 30 + 4 = 44, and the inset of 2 on
        // both sides leaves the text its 30. The height comes from a "W", so it does not depend on
        // the text.
        tag = TRect{x, y, x + canvas.TextWidth(text) + label_Scaled(4, percent), y + canvas.TextHeight(QStringLiteral("W"))};
    } else {
        const int side = label_Scaled(12, percent);
        tag = TRect{x, y, x + side, y + side};
    }
    if (maxRight > 0 && maxRight < tag.Right)
        tag.Right = maxRight;

    canvas.FillRect(tag);
    // With the brush cleared, Rectangle adds the outline in the shadow colour without painting
    // over the filled box.
    canvas.Brush.Style = bsClear;
    canvas.Rectangle(tag);
    if (!text.isEmpty()) {
        const int inset = label_Scaled(2, percent);
        canvas.TextRect(TRect{tag.Left + inset, tag.Top, tag.Right - inset, tag.Bottom}, tag.Left + inset, tag.Top,
                        text);
    }
    rect = tag;
}
