/*
 * Lets the user give single attributes of an entity control their own colour. The form works on a
 * map from attribute ID to colour: the constructor fills it from the control, the buttons change
 * it for the selected rows, and the row delegate paints from it. The control's colours stay
 * untouched until ApplyOK replaces them with the map. ShowAttributeColors puts an undo action
 * around the whole dialog, so the control has to be recorded before the form can write to it.
 */
#include "editors/frmAttributeColorSettings.h"

#include "diagram/core/DGEntityControl.h"
#include "foundation/gfx/QtGfx.h"
#include "model/zAttribute.h"
#include "model/zEntity.h"
#include "project/BRNUndo.h"
#include "ui/DialogRunner.h"
#include "ui/UIServices.h"

#include <QColorDialog>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <QWidget>

// The low byte is red, then green, then blue: 0x0000FF is pure red and 0xFF0000 pure blue.
const TColor TformAttributeColorSettings::PaletteColors[16] = {
    0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0x808080,
    0xC0C0C0, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xF0CAA6};

namespace {

// A row: a swatch as high as the row and 5 pixels wider, then the name.
class attrcolors_Delegate : public QStyledItemDelegate {
public:
    attrcolors_Delegate(QObject* parent, TformAttributeColorSettings* form, TColor background)
        : QStyledItemDelegate(parent), m_form(form), m_background(background)
    {
    }
    // The colour is looked up in the form's map at each paint, so a change there needs a repaint
    // and no change to the item. An ID without an entry gets the background the control had when
    // the form was built.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        painter->save();
        if (option.state & QStyle::State_Selected)
            painter->fillRect(option.rect, option.palette.highlight());
        const QString id = index.data(Qt::UserRole).toString();
        const TColor color = m_form->Colors.value(id, m_background);
        const int h = option.rect.height();
        // In a row 18 high starting at x = 0, the swatch is 23 wide, 21 after the margin, and
        // covers x = 1 to 21. The text then starts at 27.
        QRect swatch(option.rect.left(), option.rect.top(), h + 5, h);
        swatch.adjust(1, 1, -1, -1);
        painter->setPen(Qt::black);
        painter->setBrush(ToQColor(color));
        // An outline drawn with a one pixel pen is one pixel larger than its rectangle, so the
        // rectangle is reduced to keep it inside the swatch.
        painter->drawRect(swatch.adjusted(0, 0, -1, -1));
        painter->setPen(option.state & QStyle::State_Selected ? option.palette.highlightedText().color()
                                                              : option.palette.text().color());
        painter->drawText(QRect(swatch.right() + 6, option.rect.top(), option.rect.width() - h - 10, h),
                          Qt::AlignVCenter | Qt::AlignLeft, index.data(Qt::DisplayRole).toString());
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        s.setHeight(std::max(s.height(), 18));
        return s;
    }

private:
    TformAttributeColorSettings* m_form;
    TColor m_background;
};

} // namespace

TformAttributeColorSettings::TformAttributeColorSettings(QWidget* owner, TDGEntityControl* control)
    : TFormSTD(owner), m_control(control)
{
    setObjectName(QStringLiteral("formAttributeColorSettings"));
    auto* entity = dynamic_cast<TBRNEntity*>(control->ModelObject());
    setWindowTitle(QStringLiteral("Attribute color settings : %1").arg(entity ? entity->GetName() : QString()));
    resize(480, 360);
    auto* layout = new QHBoxLayout(Panel1);
    layout->setContentsMargins(8, 8, 8, 8);
    lbAttributeColors = new QListWidget(Panel1);
    lbAttributeColors->setObjectName(QStringLiteral("lbAttributeColors"));
    lbAttributeColors->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The view does not own its delegate; making the list its parent gets it deleted with the
    // list.
    lbAttributeColors->setItemDelegate(new attrcolors_Delegate(lbAttributeColors, this, control->Brush.Color));
    // If the model object is not an entity, the list stays empty and the two buttons below the
    // palette are disabled.
    if (entity)
        for (int i = 0; i < entity->AttributeCount(); ++i) {
            TBRNAttribute* a = entity->GetAttribute(i);
            auto* item = new QListWidgetItem(a->GetName(), lbAttributeColors);
            item->setData(Qt::UserRole, a->ID);
            // Only attributes with a colour of their own enter the map; the others keep following
            // the background.
            if (const std::optional<TColor> c = control->FindAttributeColor(a->ID))
                Colors.insert(a->ID, *c);
        }
    if (lbAttributeColors->count() > 0)
        lbAttributeColors->setCurrentRow(0);
    layout->addWidget(lbAttributeColors, 1);

    auto* right = new QVBoxLayout;
    auto* grid = new QWidget(Panel1);
    grid->setObjectName(QStringLiteral("pPalette"));
    grid->setFixedSize(4 + 4 * 40, 4 + 4 * 40);
    for (int i = 0; i < 16; ++i) {
        auto* b = new QPushButton(grid);
        b->setObjectName(QStringLiteral("btnColor%1").arg(i));
        // Four buttons to a row, 36 pixels wide at a pitch of 40: button 5 is in column 1 of row
        // 1, at (44, 44).
        b->setGeometry(4 + (i % 4) * 40, 4 + (i / 4) * 40, 36, 36);
        b->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid black;")
                             .arg(ToQColor(PaletteColors[i]).name()));
        const TColor color = PaletteColors[i];
        // The colour is captured by value, since the loop variable is gone when the click comes.
        QObject::connect(b, &QPushButton::clicked, this, [this, color] { SetSelectedColor(color); });
        Palette << b;
    }
    right->addWidget(grid);
    btnCustom = new QPushButton(QStringLiteral("Custom..."), Panel1);
    btnCustom->setObjectName(QStringLiteral("btnCustom"));
    btnBackground = new QPushButton(QStringLiteral("Background"), Panel1);
    btnBackground->setObjectName(QStringLiteral("btnBackground"));
    const bool any = lbAttributeColors->count() > 0;
    btnCustom->setEnabled(any);
    btnBackground->setEnabled(any);
    QObject::connect(btnCustom, &QPushButton::clicked, this, [this] { CustomClick(); });
    QObject::connect(btnBackground, &QPushButton::clicked, this, [this] { SetSelectedColor(std::nullopt); });
    right->addWidget(btnCustom);
    right->addWidget(btnBackground);
    right->addStretch(1);
    layout->addLayout(right);
}

// No colour means back to the background: the entry is removed, not set to the background's
// present value.
void TformAttributeColorSettings::SetSelectedColor(std::optional<TColor> color)
{
    for (QListWidgetItem* item : lbAttributeColors->selectedItems()) {
        const QString id = item->data(Qt::UserRole).toString();
        if (color)
            Colors.insert(id, *color);
        else
            Colors.remove(id);
    }
    // The map is not part of the list's data, so the view does not notice the change and must be
    // told to repaint.
    lbAttributeColors->viewport()->update();
}

void TformAttributeColorSettings::CustomClick()
{
    QColorDialog dialog(this);
    dialog.setObjectName(QStringLiteral("ColorDialog"));
    if (RunModal(dialog, QDialog::Rejected) != QDialog::Accepted)
        return;
    const QColor c = dialog.selectedColor();
    // Packs the colour with red in the low byte: red 255, green 128, blue 0 gives 0x0080FF.
    SetSelectedColor(TColor(c.red() | (c.green() << 8) | (c.blue() << 16)));
}

void TformAttributeColorSettings::ApplyOK()
{
    // Clearing comes first, because an attribute set back to the background has no entry in the
    // map and the loop would leave its old colour in place.
    m_control->ClearAttributeColors();
    for (auto it = Colors.cbegin(); it != Colors.cend(); ++it)
        m_control->SetAttributeColorOf(it.key(), it.value());
    m_control->Changed();
    m_control->Invalidate();
}

bool ShowAttributeColors(TDGEntityControl* control, TBRNUndoList* undo)
{
    if (!control)
        return false;
    if (undo)
        undo->BeginAction();
    bool ok = false;
    try {
        TformAttributeColorSettings form(AppMainForm(), control);
        // Recorded before the dialog runs, while the control still has its old colours; ApplyOK
        // writes the new ones during RunModal.
        if (undo)
            undo->RecordAttributeColors(control);
        ok = RunModal(form, QDialog::Rejected) == QDialog::Accepted;
    } catch (...) {
        // Closes the action opened above before the exception goes on, so that it does not stay
        // open.
        if (undo)
            undo->CancelAction();
        throw;
    }
    if (undo)
        undo->EndAction(QStringLiteral("change attribute colors"), ok);
    return ok;
}
