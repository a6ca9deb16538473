#include "HotkeyDistribution.h"

#include <cstdio>

#include "SettingNames.h"
#include "TextFile.h"
#include "hotkeys/BriskoError.h"

namespace brisko {

namespace {

constexpr int kCustomProgram = static_cast<int>(ActionKind::CustomProgram);
constexpr int kWebPage = static_cast<int>(ActionKind::WebPage);
constexpr int kInsertText = static_cast<int>(ActionKind::InsertText);
constexpr const char* kDetailsHeading = "[WindowStatesAndTexts]";

// A line break inside a field would shift every following record, and a Ctrl+Z would end the
// file for the reader, so neither can be written.
std::string SingleLine(const std::string& text) {
    std::string line;
    line.reserve(text.size());
    for (char c : text) {
        if (c == '\r' || c == '\n' || c == '\x1A')
            continue;
        line += c;
    }
    return line;
}

// A text on one line: line breaks as "\n", backslashes doubled, other control characters
// (a CR, the Ctrl+Z that ends a file) as "\xHH".
std::string Escaped(const std::string& text) {
    std::string line;
    line.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\') {
            line += "\\\\";
        } else if (c == '\n') {
            line += "\\n";
        } else if (byte < 0x20 && c != '\t') {
            char code[5];
            std::snprintf(code, sizeof code, "\\x%02X", byte);
            line += code;
        } else {
            line += c;
        }
    }
    return line;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The reverse of Escaped; an unknown escape stands for itself.
std::string Unescaped(const std::string& line) {
    std::string text;
    text.reserve(line.size());
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] != '\\' || i + 1 == line.size()) {
            text += line[i];
        } else if (line[i + 1] == '\\' || line[i + 1] == 'n') {
            text += line[i + 1] == 'n' ? '\n' : '\\';
            ++i;
        } else if (line[i + 1] == 'x' && i + 3 < line.size() && HexDigit(line[i + 2]) >= 0 &&
                   HexDigit(line[i + 3]) >= 0) {
            text += static_cast<char>(HexDigit(line[i + 2]) * 16 + HexDigit(line[i + 3]));
            i += 3;
        } else {
            text += line[i];
        }
    }
    return text;
}

// A line "F5aa=3" or "F3c=..." of the details section; anything else is skipped, so a later
// program's additions do not keep the file from loading.
void ReadDetail(const std::string& line, SlotModel& slots) {
    const auto equals = line.find('=');
    if (equals == std::string::npos)
        return;
    const std::string name = line.substr(0, equals);
    const std::string value = line.substr(equals + 1);
    for (int n = 1; n <= kSlotCount; ++n) {
        if (name == SlotKeyName(n) + setting_names::kSlotShowMode) {
            if (value == ShowMode::Normal || value == ShowMode::Maximized ||
                value == ShowMode::Minimized)
                slots.setShowMode(n, value);
        } else if (name == SlotKeyName(n) + setting_names::kSlotInsertText) {
            slots.setInsertText(n, Unescaped(value));
        }
    }
}

}  // namespace

std::string FormatHotkeyDistribution(const SlotModel& slots, DistributionDetails details) {
    std::string text;
    for (int n = 1; n <= kSlotCount; ++n) {
        int action = slots.action(n);
        text += std::to_string(action) + "\r\n";
        if (action == kCustomProgram)
            text += SingleLine(slots.programPath(n)) + "\r\n";
        if (action == kWebPage)
            text += SingleLine(slots.webAddress(n)) + "\r\n";
    }
    if (details == DistributionDetails::None)
        return text;
    text += std::string(kDetailsHeading) + "\r\n";
    for (int n = 1; n <= kSlotCount; ++n) {
        const int action = slots.action(n);
        if (action == kCustomProgram || action == kWebPage)
            text += SlotKeyName(n) + setting_names::kSlotShowMode + "=" +
                    Escaped(slots.showMode(n)) + "\r\n";
        if (action == kInsertText)
            text += SlotKeyName(n) + setting_names::kSlotInsertText + "=" +
                    Escaped(slots.insertText(n)) + "\r\n";
    }
    return text;
}

void ReadHotkeyDistribution(std::string_view fileBytes, SlotModel& slots) {
    TextLineReader lines(DecodeFileText(fileBytes));
    for (int n = 1; n <= kSlotCount; ++n) {
        std::string index = lines.next();
        slots.setAction(n, StrToInt(index));
        // The text decides whether a second line follows: "02" selects action 2 without one.
        if (index == "2")
            slots.setProgramPath(n, lines.next());
        if (index == "18")
            slots.setWebAddress(n, lines.next());
    }
    if (lines.next() != kDetailsHeading)
        return;
    while (!lines.atEnd())
        ReadDetail(lines.next(), slots);
}

void SaveHotkeyDistribution(const std::string& path, const SlotModel& slots,
                            DistributionDetails details) {
    WriteFileAtomically(path, EncodeFileText(FormatHotkeyDistribution(slots, details)));
}

void LoadHotkeyDistribution(const std::string& path, SlotModel& slots) {
    ReadHotkeyDistribution(ReadTextFileStart(path, kTextFileReadLimit), slots);
}

void DeleteAllHotkeys(SlotModel& slots) {
    slots.deleteAll();
}

}  // namespace brisko
