/*
 * Stores each Run value as a desktop entry "<name>.desktop" in the autostart folder. write renders
 * the command twice: as an Exec line quoted and escaped for launchers, and as a private key
 * holding the command with string escapes only. read prefers that key so the exact text comes
 * back, and falls back to the first Exec line in a file without it. Names that are empty, "." or
 * "..", or contain '/' or line breaks are treated as absent.
 */
#include "XdgAutostart.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string_view>
#include <vector>

#include "hotkeys/BriskoError.h"
#include "storage/TextFile.h"

namespace brisko {

namespace {

// A command ending in this switch is split so the switch becomes its own Exec argument.
constexpr std::string_view kSwitch = " -autostart";
constexpr std::string_view kValueKey = "X-Brisko-Command=";

// The escapes of a desktop entry string value.
std::string EscapeString(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            case ' ':
                // Only a leading space becomes "\s", so it survives trimming of the value; later
                // spaces stay literal.
                out += i == 0 ? "\\s" : " ";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string UnescapeString(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A lone trailing backslash is kept; an unknown escape drops its backslash, so "\q" reads
        // as "q".
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        char c = text[++i];
        out += c == 's' ? ' ' : c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
    }
    return out;
}

// One argument of an Exec line, quoted when it holds a reserved character.
std::string QuoteArgument(const std::string& arg) {
    constexpr std::string_view reserved = " \t\n\"'\\><~|&;$*?#()`";
    std::string out;
    // An empty argument is quoted too, so it stays an argument instead of vanishing.
    bool quote = arg.empty() || arg.find_first_of(reserved) != std::string::npos;
    if (quote)
        out += '"';
    for (char c : arg) {
        if (c == '%') {
            out += "%%";
            continue;
        }
        if (quote && (c == '"' || c == '`' || c == '$' || c == '\\'))
            out += '\\';
        out += c;
    }
    if (quote)
        out += '"';
    return out;
}

bool ValidName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\n\r") == std::string::npos;
}

}  // namespace

bool XdgAutostart::openFolder(bool create) const {
    std::error_code error;
    if (std::filesystem::is_directory(directory_, error))
        return true;
    if (!create)
        return false;
    std::filesystem::create_directories(directory_, error);
    // Succeeds only if the folder exists after the attempt.
    return !error && std::filesystem::is_directory(directory_, error);
}

std::string XdgAutostart::fileOf(const std::string& name) const {
    return directory_ + "/" + name + ".desktop";
}

bool XdgAutostart::exists(const std::string& name) const {
    struct stat st {};
    return ValidName(name) && ::stat(fileOf(name).c_str(), &st) == 0;
}

std::string XdgAutostart::read(const std::string& name) const {
    if (!ValidName(name))
        return {};
    std::string text;
    try {
        text = DecodeFileText(ReadFileBytes(fileOf(name)));
    } catch (const BriskoError&) {
        return {};
    }
    TextLineReader lines(text);
    std::string exec;
    while (!lines.atEnd()) {
        std::string line = lines.next();
        // The private key wins wherever it appears; of the Exec lines only the first counts.
        if (line.rfind(kValueKey, 0) == 0)
            return UnescapeString(line.substr(kValueKey.size()));
        if (line.rfind("Exec=", 0) == 0 && exec.empty())
            exec = UnescapeString(line.substr(5));
    }
    return exec;
}

void XdgAutostart::write(const std::string& name, const std::string& command) const {
    try {
        if (!ValidName(name))
            throw BriskoError("invalid name");
        // Any failure, including a bad name, is rethrown as the same write error naming the value.
        WriteFileAtomically(fileOf(name), DesktopEntry(command));
    } catch (const BriskoError&) {
        throw BriskoError(FormatMessage("Fehler beim Setzen der Daten für '%s'", name));
    }
}

void XdgAutostart::remove(const std::string& name) const {
    // The unlink result is ignored, so removing a missing entry is no error.
    if (ValidName(name))
        ::unlink(fileOf(name).c_str());
}

std::string XdgAutostart::ExecValue(const std::string& command) {
    std::vector<std::string> args;
    // "size >" keeps a command that is only " -autostart" as a single argument. Example:
    // "/opt/tool/run -autostart" gives the arguments "/opt/tool/run" and "-autostart", written as
    // /opt/tool/run -autostart.
    if (command.size() > kSwitch.size() &&
        command.compare(command.size() - kSwitch.size(), kSwitch.size(), kSwitch) == 0) {
        args = {command.substr(0, command.size() - kSwitch.size()), "-autostart"};
    } else {
        args = {command};
    }
    std::string exec;
    for (const std::string& arg : args) {
        if (!exec.empty())
            exec += ' ';
        exec += QuoteArgument(arg);
    }
    return exec;
}

// The Exec value is escaped twice, first as arguments, then as a string, so a backslash added by
// QuoteArgument appears doubled in the file.
std::string XdgAutostart::DesktopEntry(const std::string& command) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Brisko\n"
           "Comment=Function keys F1 to F11 as hotkeys\n"
           "Exec=" +
           EscapeString(ExecValue(command)) +
           "\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n" +
           std::string(kValueKey) + EscapeString(command) + "\n";
}

}  // namespace brisko
