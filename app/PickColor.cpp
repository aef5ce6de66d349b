/*
 * Runs Qt's colour dialog on a TColor and moves the custom colours between the options store and
 * QColorDialog. Both pick functions load the custom colours before the dialog runs and save them
 * only after it is accepted. They differ only in what cancelling returns. Colours are stored as
 * hexadecimal text with red in the lowest byte.
 */
#include "app/PickColor.h"

#include "app/core/AppOptions.h"
#include "app/core/CustomColors.h"
#include "foundation/gfx/Colors.h"
#include "foundation/gfx/QtGfx.h"
#include "ui/DialogRunner.h"
#include "ui/UIServices.h"

#include <QColorDialog>

namespace {

// Six hexadecimal digits of a colour value (blue, green, red from the top).
QColor entryColor(const QString& hex)
{
    // "0000FF" gives 255, which is pure red; text that is not hexadecimal or overflows an int
    // gives black.
    bool ok = false;
    const int value = hex.toInt(&ok, 16);
    return ok ? ToQColor(TColor(value & 0xFFFFFF)) : QColor(Qt::black);
}

QString colorEntry(const QColor& color)
{
    const TColor value = RGBToColor(color.red(), color.green(), color.blue());
    return QStringLiteral("%1").arg(value, 6, 16, QLatin1Char('0')).toUpper();
}

} // namespace

void LoadCustomColors(QColorDialog& dialog)
{
    // The custom colours are static in QColorDialog, so they belong to no single dialog.
    Q_UNUSED(dialog)
    const QStringList entries = LoadCustomColors(AppOptions().Store());
    // Entries fill the slots by position; the name before the equals sign is ignored.
    for (int i = 0; i < entries.size() && i < QColorDialog::customCount(); ++i)
        QColorDialog::setCustomColor(i, entryColor(entries[i].section(QLatin1Char('='), 1)));
}

void SaveCustomColors(QColorDialog& dialog)
{
    Q_UNUSED(dialog)
    QStringList entries;
    // Slots 0 to 15 become ColorA to ColorP.
    for (int i = 0; i < 16 && i < QColorDialog::customCount(); ++i)
        entries << QStringLiteral("Color") + QLatin1Char(char('A' + i)) + QLatin1Char('=') +
                       colorEntry(QColorDialog::customColor(i));
    SaveCustomColors(AppOptions().Store(), entries);
}

TColor PickColor(TColor color)
{
    QColorDialog dialog(ToQColor(color), AppMainForm());
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    LoadCustomColors(dialog);
    if (RunModal(dialog, QDialog::Rejected) != QDialog::Accepted)
        return color;
    SaveCustomColors(dialog);
    const QColor chosen = dialog.selectedColor().isValid() ? dialog.selectedColor() : dialog.currentColor();
    return RGBToColor(chosen.red(), chosen.green(), chosen.blue());
}

std::optional<TColor> PickColorOrCancel(TColor color)
{
    QColorDialog dialog(ToQColor(color), AppMainForm());
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    LoadCustomColors(dialog);
    if (RunModal(dialog, QDialog::Rejected) != QDialog::Accepted)
        return std::nullopt;
    SaveCustomColors(dialog);
    const QColor chosen = dialog.selectedColor().isValid() ? dialog.selectedColor() : dialog.currentColor();
    return RGBToColor(chosen.red(), chosen.green(), chosen.blue());
}
