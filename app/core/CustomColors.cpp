/*
 * Reads and writes the colour dialog's custom colours as "name=value" entries in one registry
 * sub-key, going on with defaults when reading fails.
 */
#include "app/core/CustomColors.h"

#include "foundation/RegistryStore.h"
#include "foundation/zTarvikGlobals.h"

namespace {
QString customColorsKey()
{
    return AppRegistryKey + QStringLiteral("\\CustomColors");
}
} // namespace

QStringList LoadCustomColors(RegistryStore& store)
{
    QStringList entries;
    for (char letter = 'A'; letter <= 'P'; ++letter) {
        const QString name = QStringLiteral("Color") + QLatin1Char(letter);
        QString value = QStringLiteral("000000");
        try {
            value = store.tryReadString(customColorsKey(), name).value_or(value);
        } catch (const std::exception&) {
        }
        entries << name + QLatin1Char('=') + value;
    }
    return entries;
}

void SaveCustomColors(RegistryStore& store, const QStringList& entries)
{
    for (const QString& entry : entries) {
        const int eq = entry.indexOf(QLatin1Char('='));
        // Skips an entry without "=" or with an empty name.
        if (eq <= 0)
            continue;
        try {
            store.writeString(customColorsKey(), entry.left(eq), entry.mid(eq + 1));
        } catch (const std::exception&) {
            // The first failed write ends the saving; entries written before it stay in the
            // registry.
            return;
        }
    }
}
