/*
 * Tests a LayeredSettingsStore that puts a user store over a list of default stores. A value is
 * read from the user store first, then from the first default that holds it. Writes reach only the
 * user store, and only when the value differs from what the defaults give. Slots named in the
 * defaults' "Locked" value read only the defaults and are never written.
 */
#include <gtest/gtest.h>

#include "FakeSettingsStore.h"
#include "hotkeys/BriskoError.h"
#include "storage/LayeredSettingsStore.h"
#include "storage/SlotSettings.h"

using namespace brisko;
using brisko::testing::FakeSettingsStore;

namespace {

struct Layers {
    FakeSettingsStore user, site, vendor;
    // The defaults are listed site before vendor, so a site value hides a vendor value of the same
    // name.
    LayeredSettingsStore store{user, {&site, &vendor}};
};

}  // namespace

// Trace: "Style" is only in vendor and gives Luna. "Lang" is in site and vendor, so site's English
// wins. "F1" is in user and site, so user's 1 wins.
TEST(LayeredSettings, TheUsersValuesOverTheFirstDefaultHoldingOne) {
    Layers l;
    l.vendor.set("Style", "Luna");
    l.vendor.set("Lang", "German");
    l.site.set("Lang", "English");
    l.site.set("F1", "8");
    l.user.set("F1", "1");
    SettingsKey key(l.store, SettingsRoot::CurrentUser, kSettingsKeyPath, false);
    EXPECT_EQ(key.read("Style"), "Luna");
    EXPECT_EQ(key.read("Lang"), "English");
    EXPECT_EQ(key.read("F1"), "1");
    EXPECT_TRUE(key.exists("Style"));
    EXPECT_FALSE(key.exists("F2"));
    // Deleting the user's value uncovers the default again.
    key.remove("F1");
    EXPECT_EQ(key.read("F1"), "8");
}

// The site defaults give slot 1 the show mode "3". Saving mode "1" differs from that, so only F1aa
// reaches the user store. F1 and F1a equal their defaults and stay out.
TEST(LayeredSettings, OnlyValuesThatDifferFromTheDefaultsReachTheUser) {
    Layers l;
    l.site.set("F1", "2");
    l.site.set("F1a", "/usr/bin/firefox");
    l.site.set("F1aa", "3");
    l.site.set("FirstStart", "Yes");
    SlotModel slots;
    ReadSlotSettings(l.store, slots);
    slots.setShowMode(1, "1");
    SaveSlotSettings(l.store, slots);
    EXPECT_FALSE(l.user.has("F1"));
    EXPECT_FALSE(l.user.has("F1a"));
    EXPECT_EQ(l.user.get("F1aa"), "1");
    {
        SettingsKey key = OpenSettingsKey(l.store);
        // Writing a value equal to its default leaves the user store untouched.
        key.write("FirstStart", "Yes");
    }
    EXPECT_FALSE(l.user.has("FirstStart"));

    // Back to the default's value: the user's own goes, and the default holds again.
    slots.setShowMode(1, "3");
    SaveSlotSettings(l.store, slots);
    EXPECT_FALSE(l.user.has("F1aa"));
    EXPECT_EQ(l.site.size(), 4u) << "the defaults are only read";
}

TEST(LayeredSettings, LockedSlotsReadOnlyTheDefaultsAndAreNeverWritten) {
    Layers l;
    // Only slots 5 and 7 come out locked. Site's list wins over vendor's "F1", and the entries F0,
    // F05 and F7x lock nothing.
    l.site.set("Locked", "f5, F7 F12,F0,F05,F7x");
    l.vendor.set("Locked", "F1");
    l.site.set("F5", "18");
    l.vendor.set("F5a", "https://schule.example");
    l.user.set("F5", "2");
    l.user.set("F5a", "/usr/bin/xterm");
    l.user.set("F7c", "mine");
    l.user.set("Locked", "");
    const auto& locked = l.store.lockedSlots();
    for (int n = 1; n <= kSlotCount; ++n)
        EXPECT_EQ(locked[n - 1], n == 5 || n == 7) << n;

    SlotModel slots;
    ReadSlotSettings(l.store, slots);
    // Slot 5 is locked, so the user's "2" and "/usr/bin/xterm" are ignored. Its action comes from
    // site and its address from vendor.
    EXPECT_EQ(slots.action(5), 18);
    EXPECT_EQ(slots.webAddress(5), "https://schule.example");
    {
        SettingsKey key = OpenSettingsKey(l.store);
        // F7c reads empty because slot 7 is locked and no default holds it.
        EXPECT_EQ(key.read("F7c"), "");
        EXPECT_EQ(key.read("Locked"), "f5, F7 F12,F0,F05,F7x");
        key.write("F5", "0");
        key.write("F7", "17");
        key.write("Locked", "");
        key.remove("F5a");
    }
    // The writes and the removal above left the locked slots' user values as they were.
    EXPECT_EQ(l.user.get("F5"), "2");
    EXPECT_EQ(l.user.get("F5a"), "/usr/bin/xterm");
    EXPECT_FALSE(l.user.has("F7"));
    // A value name maps to its slot number. "F1x" has a suffix the parser doesn't accept, so it
    // gives 0.
    EXPECT_EQ(SlotOfValueName("F10aa"), 10);
    EXPECT_EQ(SlotOfValueName("F1x"), 0);
}
