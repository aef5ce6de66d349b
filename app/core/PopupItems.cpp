/*
 * Works out which popup menu items a drawn object gets and which of them carry a check mark.
 * PopupItemsInputOf reads the drawn object and the database settings into a plain
 * TPopupItemsInput, and ComputePopupItems turns that input into two sets of item names, Visible
 * and Checked, without touching the diagram. PopupObjectItems runs the same computation over the
 * possible inputs to collect each name that can become visible. The name builders at the top are
 * shared by the rules, so a renamed item has to match the menu's own names.
 */
#include "app/core/PopupItems.h"

#include "diagram/core/DGConnector.h"
#include "diagram/core/DGEntityControl.h"
#include "diagram/core/DGGroupBoxControl.h"
#include "diagram/core/DGObject.h"
#include "diagram/core/DGSmallControls.h"
#include "model/BRNDatabaseSettings.h"

// The steps offered for both padding and rounding. Item names carry the position in this list and
// not the value, so inserting or reordering entries changes which item stands for which value.
const QList<int>& PopupPaddingValues()
{
    static const QList<int> values{0, 1, 2, 3, 4, 5, 10, 15, 20, 25};
    return values;
}

// Takes a position in PopupPaddingValues: a padding of 10 sits at position 6 and gives
// "puPaddingClick_6". The line width and routing builders below put the value itself into the
// name.
QString PopupPaddingItem(int position) { return QStringLiteral("puPaddingClick_%1").arg(position); }
QString PopupRoundedItem(int position) { return QStringLiteral("puRoundedClick_%1").arg(position); }
QString PopupLineWidthItem(int width) { return QStringLiteral("puLineWidthClick_%1").arg(width); }
QString PopupRoutingItem(int routing) { return QStringLiteral("puRoutingClick_%1").arg(routing); }

// An unknown style gives an empty name, which ComputePopupItems takes as "check nothing".
QString PopupLineStyleItem(int style)
{
    switch (style) {
    case 0: return QStringLiteral("puSolidClick");
    case 1: return QStringLiteral("puDashClick");
    case 2: return QStringLiteral("puDotClick");
    case 3: return QStringLiteral("puDashDotClick");
    default: return QString();
    }
}

namespace {

// Adds to what is already visible, so a case can call it several times; a name given twice stays
// one entry in the set.
void popupitems_Show(TPopupItems& items, std::initializer_list<const char*> names)
{
    for (const char* n : names)
        items.Visible.insert(QLatin1String(n));
}

// The common group of the small framed controls.
void popupitems_Common(TPopupItems& items)
{
    popupitems_Show(items, {"puSep1", "puCopyClick", "puCopyAsImageClick", "puDeleteClick", "puDuplicateClick",
                            "puSep3", "puFormat", "puAutoSizeClick", "puColorClick", "puLineColorClick",
                            "puLineStyle", "puLineWidth", "puFontClick", "puTransparencyClick"});
}


} // namespace

TPopupItems ComputePopupItems(const TPopupItemsInput& in)
{
    TPopupItems items;
    // Empty names are dropped here, so callers can pass QString() for a value without a menu item.
    const auto check = [&](const QString& name) {
        if (!name.isEmpty())
            items.Checked.insert(name);
    };
    // Maps a value to its position before building the name. A value that isn't in the list, such
    // as 7, gives -1 and leaves the whole group unchecked.
    const auto checkIndex = [&](QString (*item)(int), int value) {
        const int position = int(PopupPaddingValues().indexOf(value));
        if (position >= 0)
            check(item(position));
    };
    switch (in.Kind) {
    case TPopupObjectKind::None:
        return items;
    case TPopupObjectKind::Entity:
        popupitems_Show(items, {"puPropertiesClick", "puAttributesClick", "puIndexesClick", "puSep1", "puCopyClick",
                                "puCopyAsImageClick", "puDeleteClick", "puDuplicateClick", "puCopyAttributesClick",
                                "puSep2", "puTableSQL", "puSep3", "puFormat", "puColorClick", "puLineColorClick",
                                "puAttributeDisplaySettingsClick", "puShowhideattributesClick", "puSelect",
                                "puHighlight", "puSep4", "puRelatedObjects", "puInDiagrams"});
        if (in.TriggersEnabled)
            popupitems_Show(items, {"puTriggersClick"});
        // Recalculating the size is offered only while the entity doesn't size itself.
        if (!in.SizesItself)
            popupitems_Show(items, {"puRecalculateSizeClick"});
        break;
    case TPopupObjectKind::TextArea:
        popupitems_Show(items, {"puEditTextClick", "puWordWrapClick", "puPadding", "puRounded", "puAlignment"});
        popupitems_Common(items);
        if (in.AutoSize)
            check(QStringLiteral("puAutoSizeClick"));
        if (in.Transparent)
            check(QStringLiteral("puTransparencyClick"));
        if (in.WordWrap)
            check(QStringLiteral("puWordWrapClick"));
        // The alignment codes run left, right, center, so 2 and not 1 is the centered one; other
        // codes check nothing.
        check(in.Alignment == 0 ? QStringLiteral("puLeftClick")
              : in.Alignment == 1 ? QStringLiteral("puRightClick")
              : in.Alignment == 2 ? QStringLiteral("puCenterClick") : QString());
        // Only widths 0 to 4 have an item; a wider pen leaves the line width group without a check
        // mark.
        check(in.LineWidth >= 0 && in.LineWidth <= 4 ? PopupLineWidthItem(in.LineWidth) : QString());
        checkIndex(&PopupPaddingItem, in.Padding);
        checkIndex(&PopupRoundedItem, in.Rounded);
        check(PopupLineStyleItem(in.LineStyle));
        break;
    case TPopupObjectKind::GroupBox:
        popupitems_Show(items, {"puEditTextClick", "puSep1", "puCopyClick", "puCopyAsImageClick", "puDeleteClick",
                                "puDuplicateClick", "puSep3", "puFormat", "puColorClick", "puLineColorClick",
                                "puLineStyle", "puLineWidth", "puFontClick", "puGroupBoxAlignment"});
        check(in.LineWidth >= 0 && in.LineWidth <= 4 ? PopupLineWidthItem(in.LineWidth) : QString());
        check(PopupLineStyleItem(in.LineStyle));
        break;
    case TPopupObjectKind::Stamp:
        popupitems_Show(items, {"puPropertiesClick"});
        popupitems_Common(items);
        if (in.AutoSize)
            check(QStringLiteral("puAutoSizeClick"));
        if (in.Transparent)
            check(QStringLiteral("puTransparencyClick"));
        break;
    // Both kinds share the basic line items; the inner test adds what only a connector gets.
    case TPopupObjectKind::SubCategory:
    case TPopupObjectKind::Connector:
        popupitems_Show(items, {"puPropertiesClick", "puSep1", "puDeleteClick", "puSep3", "puFormat",
                                "puLineColorClick"});
        if (in.Kind == TPopupObjectKind::Connector) {
            popupitems_Show(items, {"puHideRelationshipClick", "puSep4", "puRelatedObjects"});
            // A connector that starts and ends at the same control gets neither straightening nor
            // routing.
            if (!in.SameEnds) {
                popupitems_Show(items, {"puStraightenClick", "puRouting"});
                check(in.Routing >= 0 && in.Routing <= 2 ? PopupRoutingItem(in.Routing) : QString());
            }
        }
        break;
    }
    // "Level" goes with "Format" on controls.
    if (in.Kind != TPopupObjectKind::Connector && items.Visible.contains(QStringLiteral("puFormat")))
        popupitems_Show(items, {"puLevel"});
    return items;
}

// Null, or an object that is neither a connector nor a control, returns with Kind still at its
// default. Fields that don't apply to the object's kind also keep their defaults.
TPopupItemsInput PopupItemsInputOf(const TDGObject* object, const TBRNDatabaseSettings* target)
{
    TPopupItemsInput in;
    if (!object)
        return in;
    in.LineWidth = object->Pen.Width;
    in.LineStyle = int(object->Pen.Style);
    // Connectors are finished here, before the control fields are read; of the settings, only the
    // pen, the ends and the routing count for them.
    if (const auto* k = dynamic_cast<const TDGConnector*>(object)) {
        in.Kind = TPopupObjectKind::Connector;
        in.SameEnds = k->FromControl() == k->ToControl();
        in.Routing = k->Routing;
        return in;
    }
    const auto* c = dynamic_cast<const TDGControl*>(object);
    if (!c)
        return in;
    in.AutoSize = c->AutoSize;
    in.Transparent = c->IsTransparent();
    in.Rounded = c->Rounded;
    if (const auto* e = dynamic_cast<const TDGEntityControl*>(object)) {
        in.Kind = TPopupObjectKind::Entity;
        in.SizesItself = e->AutoSize;
        // Without a target database the triggers item stays hidden.
        in.TriggersEnabled = target && target->enabletriggers;
    } else if (const auto* t = dynamic_cast<const TDGTextAreaControl*>(object)) {
        in.Kind = TPopupObjectKind::TextArea;
        in.WordWrap = t->WordWrap;
        in.Alignment = t->Alignment;
        in.Padding = t->Padding;
    } else if (dynamic_cast<const TDGGroupBoxControl*>(object)) {
        in.Kind = TPopupObjectKind::GroupBox;
    } else if (dynamic_cast<const TDGStampControl*>(object)) {
        in.Kind = TPopupObjectKind::Stamp;
    } else if (dynamic_cast<const TDGSubCategoryControl*>(object)) {
        in.Kind = TPopupObjectKind::SubCategory;
    }
    return in;
}

// The union of Visible over all kinds and flag combinations, built on the first call and kept from
// then on.
const QSet<QString>& PopupObjectItems()
{
    static const QSet<QString> names = [] {
        QSet<QString> all;
        // Relies on None being the first and Connector the last enumerator, with no gaps; a kind
        // added after Connector would be left out.
        for (int kind = int(TPopupObjectKind::None); kind <= int(TPopupObjectKind::Connector); ++kind)
            for (int flags = 0; flags < 8; ++flags) {
                TPopupItemsInput in;
                in.Kind = TPopupObjectKind(kind);
                in.TriggersEnabled = flags & 1;
                in.SizesItself = flags & 2;
                in.SameEnds = flags & 4;
                all.unite(ComputePopupItems(in).Visible);
            }
        return all;
    }();
    return names;
}
