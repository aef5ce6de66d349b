// The custom colours of the colour dialog in the registry.
#include "app/core/CustomColors.h"
#include "foundation/RegistryStore.h"
#include "foundation/zTarvikGlobals.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

TEST(CustomColorsTest, SixteenEntriesInLetterOrderWithBlackForMissingOnes)
{
    testsupport::TempDir dir;
    RegistryStore store(dir.file(QStringLiteral("registry")));
    const QString key = AppRegistryKey + QStringLiteral("\\CustomColors");
    store.writeString(key, QStringLiteral("ColorC"), QStringLiteral("FF8000"));
    store.writeInteger(key, QStringLiteral("ColorD"), 5);  // another type: read as missing
    const QStringList entries = LoadCustomColors(store);
    // An entry's place is its letter's distance from A: ColorA is 0, ColorC 2, ColorP 15. The key
    // holds just two values here, so the other entries show the default 000000.
    ASSERT_EQ(entries.size(), 16);
    EXPECT_EQ(entries.first(), QStringLiteral("ColorA=000000"));
    EXPECT_EQ(entries[2], QStringLiteral("ColorC=FF8000"));
    EXPECT_EQ(entries[3], QStringLiteral("ColorD=000000"));
    EXPECT_EQ(entries.last(), QStringLiteral("ColorP=000000"));

    SaveCustomColors(store, {QStringLiteral("ColorB=00FF00"), QStringLiteral("broken"), QStringLiteral("ColorP=123456")});
    EXPECT_EQ(store.readString(key, QStringLiteral("ColorB")), QStringLiteral("00FF00"));
    EXPECT_EQ(store.readString(key, QStringLiteral("ColorP")), QStringLiteral("123456"));
    // ColorC and ColorD from the start plus the new ColorB and ColorP make four: saving leaves
    // values it was not given in place, and "broken", which has no equals sign, adds none.
    EXPECT_EQ(store.valueNames(key).size(), 4);
}
