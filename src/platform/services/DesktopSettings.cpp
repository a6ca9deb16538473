/*
 * Picks the desktop's own program for a settings page, a file search or the application menu.
 * CurrentDesktop reduces XDG_CURRENT_DESKTOP to a Desktop family; the command builders then walk
 * fixed candidate lists in order and return the first command whose program the caller's
 * IsInstalled predicate accepts, or nothing.
 */
#include "DesktopSettings.h"

#include <algorithm>
#include <cctype>

namespace brisko::desktop {

namespace {
std::string Lower(std::string text) {
    // The cast to unsigned char keeps tolower defined for bytes above 127.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::optional<std::vector<std::string>> FirstInstalled(
    const std::vector<std::vector<std::string>>& candidates, const IsInstalled& installed) {
    // Only the program, the command's first word, is checked; every candidate needs at least one
    // word.
    for (const auto& command : candidates)
        if (installed(command.front()))
            return command;
    return std::nullopt;
}
}  // namespace

Desktop CurrentDesktop(const std::string& xdgCurrentDesktop) {
    // Only the first entry of the colon-separated list counts, lower-cased: "X-Cinnamon:foo" gives
    // "x-cinnamon" and so Gnome; an empty value gives Other.
    std::string first = Lower(xdgCurrentDesktop.substr(0, xdgCurrentDesktop.find(':')));
    if (first == "gnome" || first == "unity" || first == "budgie" || first == "x-cinnamon" ||
        first == "cinnamon" || first == "gnome-classic" || first == "gnome-flashback")
        return Desktop::Gnome;
    if (first == "kde")
        return Desktop::Kde;
    if (first == "xfce")
        return Desktop::Xfce;
    return Desktop::Other;
}

const std::vector<SettingsPanel>& SettingsPanels() {
    using D = Desktop;
    using N = platform::SettingsPage;
    // Rows are searched in table order, so when SettingsCommand falls back to any desktop, a
    // page's Gnome row is tried before Kde, Xfce and Other.
    static const std::vector<SettingsPanel> table = {
        {N::Display, D::Gnome, {"gnome-control-center", "display"}},
        {N::Display, D::Kde, {"systemsettings", "kcm_kscreen"}},
        {N::Display, D::Xfce, {"xfce4-display-settings"}},
        {N::Display, D::Other, {"arandr"}},
        {N::DateTime, D::Gnome, {"gnome-control-center", "datetime"}},
        {N::DateTime, D::Kde, {"systemsettings", "kcm_clock"}},
        {N::DateTime, D::Xfce, {"time-admin"}},
        {N::Regional, D::Gnome, {"gnome-control-center", "region"}},
        {N::Regional, D::Kde, {"systemsettings", "kcm_regionandlang"}},
        {N::Regional, D::Xfce, {"xfce4-keyboard-settings"}},
        {N::Multimedia, D::Gnome, {"gnome-control-center", "sound"}},
        {N::Multimedia, D::Kde, {"systemsettings", "kcm_pulseaudio"}},
        {N::Multimedia, D::Xfce, {"pavucontrol"}},
        {N::Multimedia, D::Other, {"pavucontrol"}},
        {N::Software, D::Gnome, {"gnome-software"}},
        {N::Software, D::Kde, {"plasma-discover"}},
        {N::Software, D::Xfce, {"synaptic-pkexec"}},
        {N::Software, D::Other, {"synaptic-pkexec"}},
        {N::System, D::Gnome, {"gnome-control-center", "info-overview"}},
        {N::System, D::Kde, {"kinfocenter"}},
        {N::System, D::Xfce, {"xfce4-about"}},
        {N::System, D::Other, {"hardinfo"}},
        {N::Overview, D::Gnome, {"gnome-control-center"}},
        {N::Overview, D::Kde, {"systemsettings"}},
        {N::Overview, D::Xfce, {"xfce4-settings-manager"}},
        {N::Overview, D::Other, {"lxqt-config"}},
    };
    return table;
}

std::optional<std::vector<std::string>> SettingsCommand(platform::SettingsPage page,
                                                        Desktop desktop,
                                                        const IsInstalled& installed) {
    const auto& table = SettingsPanels();
    // First pass: the running desktop's own row for the page, if its program is installed.
    for (const auto& row : table)
        if (row.page == page && row.desktop == desktop && installed(row.command.front()))
            return row.command;
    // Second pass: any installed program for the page. DateTime has no Other row, so on Other
    // gnome-control-center, systemsettings and time-admin are tried in that order.
    for (const auto& row : table)
        if (row.page == page && installed(row.command.front()))
            return row.command;
    return std::nullopt;
}

std::optional<std::vector<std::string>> FileSearchCommand(Desktop desktop,
                                                          const std::string& folder,
                                                          const IsInstalled& installed) {
    const std::vector<std::string> catfish = {"catfish", "--path=" + folder};
    const std::vector<std::string> kfind = {"kfind", folder};
    const std::vector<std::string> nautilus = {"nautilus", "--new-window", folder};
    // Each desktop lists its own tool first; the switch covers all four Desktop values.
    std::vector<std::vector<std::string>> order;
    switch (desktop) {
        case Desktop::Gnome:
            order = {nautilus, catfish, kfind};
            break;
        case Desktop::Kde:
            order = {kfind, {"dolphin", "--new-window", folder}, catfish};
            break;
        case Desktop::Xfce:
            order = {catfish, {"thunar", folder}, kfind};
            break;
        case Desktop::Other:
            order = {catfish, kfind};
            break;
    }
    if (auto command = FirstInstalled(order, installed))
        return command;
    // With no search tool installed, the folder is only opened with xdg-open.
    if (installed("xdg-open"))
        return std::vector<std::string>{"xdg-open", folder};
    return std::nullopt;
}

std::optional<std::vector<std::string>> ApplicationMenuCommand(Desktop desktop,
                                                               const IsInstalled& installed) {
    std::vector<std::vector<std::string>> order;
    // Only Xfce and Other get candidates; Kde and Gnome get an empty list and so nothing.
    if (desktop == Desktop::Xfce)
        order = {{"xfce4-popup-whiskermenu"}, {"xfce4-popup-applicationsmenu"}};
    else if (desktop == Desktop::Other)
        order = {
            {"lxqt-runner"}, {"lxpanelctl", "menu"}, {"jgmenu_run"}, {"rofi", "-show", "drun"}};
    return FirstInstalled(order, installed);
}

}  // namespace brisko::desktop
