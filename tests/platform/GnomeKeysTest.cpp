// What GNOME's key bindings are written with, and when GNOME gets them instead of the portal.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/Backend.h"
#include "platform/gnome/CustomKeybindings.h"

namespace {

namespace fs = std::filesystem;
using brisko::gnome::TriggerCommand;

TEST(GnomeKeys, TheCommandKeepsBlanksAndQuotesOfTheProgramsPath) {
    EXPECT_EQ(TriggerCommand("/usr/bin/BRZ", 5), "'/usr/bin/BRZ' --trigger F5");
    // GLib's shell parser, which gnome-settings-daemon uses, reads this back as one argument.
    EXPECT_EQ(TriggerCommand("/opt/my apps/it's/BRZ", 11),
              "'/opt/my apps/it'\\''s/BRZ' --trigger F11");
    EXPECT_EQ(brisko::gnome::EntryPath(5),
              "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/brisko-f5/");
    EXPECT_TRUE(brisko::gnome::IsOwnEntry(brisko::gnome::EntryPath(11)));
    EXPECT_FALSE(brisko::gnome::IsOwnEntry(
        "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/custom0/"));
}

TEST(GnomeKeys, OnlyAGnomePortalWithGlobalShortcutsTakesTheKeys) {
    const fs::path dir = fs::temp_directory_path() / ("brisko-portals-" + std::to_string(getpid()));
    fs::create_directories(dir);
    auto portal = [&](const std::string& name, const std::string& interfaces,
                      const std::string& useIn) {
        std::ofstream(dir / name) << "[portal]\nDBusName=org.example\nInterfaces=" << interfaces
                                  << "\nUseIn=" << useIn << "\n";
    };
    // Debian 12: GNOME 43's portal has no global shortcuts; KDE's, meant for Plasma, does.
    portal("gnome.portal", "org.freedesktop.impl.portal.Access;org.freedesktop.impl.portal.Print",
           "gnome");
    portal("kde.portal", "org.freedesktop.impl.portal.GlobalShortcuts", "KDE");
    EXPECT_FALSE(brisko::platform::GnomePortalOffersGlobalShortcuts(dir.string()));
    // GNOME 48.
    portal("gnome.portal",
           "org.freedesktop.impl.portal.Access;org.freedesktop.impl.portal.GlobalShortcuts",
           "gnome");
    EXPECT_TRUE(brisko::platform::GnomePortalOffersGlobalShortcuts(dir.string()));
    EXPECT_FALSE(brisko::platform::GnomePortalOffersGlobalShortcuts((dir / "missing").string()));
    fs::remove_all(dir);
}

}  // namespace
