#include "ShellOpen.h"

#include <sys/stat.h>

#include <cctype>
#include <regex>

#include "hotkeys/ActionNames.h"
#include "platform/services/DesktopEntry.h"
#include "platform/services/Launcher.h"

namespace brisko::platform {

using desktop::FindProgram;
using desktop::IsDesktopEntryName;
using desktop::IsExecutableFile;

namespace {
// Backslashes become slashes and trailing slashes go, but a lone "/" stays. So "C:\sys\" and
// "C:/sys" both become "C:/sys" and compare equal.
std::string TrimSlashes(std::string path) {
    for (char& c : path)
        if (c == '\\')
            c = '/';
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string Lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Any stat failure, including a missing file or a parent without search permission, counts as
// absent.
bool Exists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}
}  // namespace

std::string NativePath(const std::string& file) {
    // The file is kept as is when it is empty, relative, has no backslash, or exists as written.
    // "/sys\x" that does not exist becomes "/sys/x", whether or not that exists.
    if (file.empty() || file.front() != '/' || file.find('\\') == std::string::npos || Exists(file))
        return file;
    std::string native = file;
    for (char& c : native)
        if (c == '\\')
            c = '/';
    return native;
}

std::string AddressForOpener(const std::string& address) {
    std::string start = address.substr(0, 4);
    for (char& c : start)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return start == "www." ? "http://" + address : address;
}

OpenKind ClassifyOpen(const std::string& file, const std::string& systemDirectory) {
    if (file.empty())
        return OpenKind::Missing;
    // The last separator of either kind is taken, so a built-in name is found whether the engine
    // joined it with a backslash or a slash.
    const auto cut = file.find_last_of("\\/");
    if (cut != std::string::npos) {
        const std::string name = file.substr(cut + 1);
        if (TrimSlashes(file.substr(0, cut)) == TrimSlashes(systemDirectory)) {
            if (name == action_names::kShowDesktop)
                return OpenKind::ShowDesktop;
            if (name == action_names::kGoogleSearch)
                return OpenKind::GoogleSearch;
            if (name == action_names::kEbaySearch)
                return OpenKind::EbaySearch;
        }
    }
    const std::string lower = Lower(file);
    if (lower == action_names::kControlPanel)
        return OpenKind::ControlPanel;
    // At least two characters must come before the colon, so a drive path such as "C:\x" is never
    // taken for an address.
    static const std::regex scheme("^[A-Za-z][A-Za-z0-9+.-]+:.*");
    if (std::regex_match(file, scheme) || lower.rfind("www.", 0) == 0)
        return OpenKind::Address;
    if (IsDesktopEntryName(file))
        return OpenKind::Application;
    // A bare name that is not in the working directory is a program only if PATH has it.
    if (cut == std::string::npos && !Exists(file))
        return FindProgram(file).empty() ? OpenKind::Missing : OpenKind::Program;
    if (IsExecutableFile(file))
        return OpenKind::Program;
    return Exists(file) ? OpenKind::Document : OpenKind::Missing;
}

std::vector<std::string> SplitCommandLine(const std::string& commandLine) {
    std::vector<std::string> parts;
    std::string current;
    bool quoted = false;
    bool any = false;
    // Quotes toggle grouping and are dropped. `any` keeps an empty quoted part, so `a "" b` gives
    // "a", "", "b"; an unclosed quote groups the rest.
    for (char c : commandLine) {
        if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (any)
                parts.push_back(current);
            current.clear();
            any = false;
        } else {
            current += c;
            any = true;
        }
    }
    if (any)
        parts.push_back(current);
    return parts;
}

std::optional<SettingsPage> SettingsPageOfApplet(const std::string& applet) {
    namespace N = action_names;
    const std::string name = Lower(applet);
    for (const auto& [file, page] : {std::pair{N::kDisplayApplet, SettingsPage::Display},
                                     std::pair{N::kDateTimeApplet, SettingsPage::DateTime},
                                     std::pair{N::kRegionalApplet, SettingsPage::Regional},
                                     std::pair{N::kMultimediaApplet, SettingsPage::Multimedia},
                                     std::pair{N::kSoftwareApplet, SettingsPage::Software},
                                     std::pair{N::kSystemApplet, SettingsPage::System},
                                     std::pair{N::kControlPanel, SettingsPage::Overview}})
        if (name == file)
            return page;
    return std::nullopt;
}

std::optional<SettingsPage> SettingsPageOfCommandLine(const std::string& commandLine) {
    const auto parts = SplitCommandLine(commandLine);
    // Split once; the expected line must be a program and an entry, and a matching command line
    // must add exactly one applet.
    static const auto expected = SplitCommandLine(action_names::kAppletCommand);  // program, entry
    if (parts.size() != 3 || expected.size() != 2)
        return std::nullopt;
    // A program named without ".exe" still matches an expected name that has it.
    if (Lower(parts[0]) != Lower(expected[0]) && Lower(parts[0]) + ".exe" != Lower(expected[0]))
        return std::nullopt;
    if (Lower(parts[1]) != Lower(expected[1]))
        return std::nullopt;
    return SettingsPageOfApplet(parts[2]);
}

WindowState WindowStateOfShowCommand(int showCommand) {
    switch (showCommand) {
        case 1:
            return WindowState::Normal;
        case 3:
            return WindowState::Maximised;
        case 2:
        case 6:
        case 7:
            return WindowState::Minimised;
        // Every unlisted value, 0 and negatives included, leaves the state to the window.
        default:
            return WindowState::AsItOpens;
    }
}

}  // namespace brisko::platform
