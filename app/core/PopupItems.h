// Which items of the diagram's object popup show for the object under the
// mouse, and which of them are checked. The window builds the popup once
// with every item named after its handler and applies this by name.
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

class TBRNDatabaseSettings;
class TDGObject;

enum class TPopupObjectKind { None, Entity, TextArea, GroupBox, Stamp, SubCategory, Connector };

struct TPopupItemsInput {
    TPopupObjectKind Kind = TPopupObjectKind::None;
    bool TriggersEnabled = false;   // the target has triggers
    bool SizesItself = false;       // an entity control that sizes itself
    bool SameEnds = false;          // a connector from a control to itself
    bool AutoSize = false;
    bool Transparent = false;
    bool WordWrap = false;
    int Alignment = 0;        // text area: 0 left, 1 right, 2 centre
    int LineWidth = 1;
    int LineStyle = 0;        // 0 solid, 1 dash, 2 dot, 3 dash dot
    int Padding = 0;
    int Rounded = 0;
    int Routing = 0;          // 0 auto, 1 C-style, 2 U-style
};

struct TPopupItems {
    QSet<QString> Visible;   // item names (sub-menus by their menu's name)
    QSet<QString> Checked;
};

// The values of the "Padding" and "Rounded" sub-menus, in item order.
const QList<int>& PopupPaddingValues();
// Item names of the popup's value groups: "puPaddingClick_3" is the fourth
// padding value.
QString PopupPaddingItem(int position);
QString PopupRoundedItem(int position);
QString PopupLineWidthItem(int width);
QString PopupRoutingItem(int routing);
// The line style items by style number.
QString PopupLineStyleItem(int style);

TPopupItems ComputePopupItems(const TPopupItemsInput& input);
// Every item and sub-menu whose showing depends on the object; the items
// inside the value sub-menus (line widths, padding ...) always show with
// their sub-menu.
const QSet<QString>& PopupObjectItems();

// The input for a drawn object (nullptr: empty space).
TPopupItemsInput PopupItemsInputOf(const TDGObject* object, const TBRNDatabaseSettings* target);
