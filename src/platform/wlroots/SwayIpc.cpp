/*
 * Encodes and decodes i3-style IPC messages and reads Sway's JSON answers. MessageReader buffers
 * the bytes it is fed and hands out whole messages. On a wrong magic or an oversized length it
 * marks the stream corrupt and discards it. The other functions parse RUN_COMMAND replies, take
 * the configuration text from GET_CONFIG and scan it for a bare function-key binding in the
 * default mode. They also build and recognise the nop command that lets binding events name the
 * pressed key.
 */
#include "SwayIpc.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <sstream>
#include <vector>

#include "TriggerCommand.h"

namespace brisko::wlroots::sway {

namespace {
constexpr char kMagic[] = {'i', '3', '-', 'i', 'p', 'c'};
// Header is 14 bytes: 6 of magic, 4 of length and 4 of type.
constexpr int kHeaderSize = sizeof(kMagic) + 8;
// A whole configuration is well below this; more is a broken stream.
constexpr std::uint32_t kMaxPayload = 16u * 1024 * 1024;

std::uint32_t ReadU32(const char* at) {
    std::uint32_t value = 0;
    // memcpy reads the 32 bits in host byte order from any alignment within the buffer.
    std::memcpy(&value, at, sizeof(value));
    return value;
}

std::string Trim(const std::string& s) {
    // Strips spaces, tabs and carriage returns at both ends; an all-blank line gives an empty
    // string.
    const auto begin = s.find_first_not_of(" \t\r");
    if (begin == std::string::npos)
        return {};
    return s.substr(begin, s.find_last_not_of(" \t\r") - begin + 1);
}

std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

bool SameLetters(const std::string& a, const std::string& b) {
    // Equal length and equal letters ignoring case, so "f5" matches "F5".
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The X keycode of function key n (evdev code + 8), as bindcode names it.
int Keycode(int functionKey) {
    // F1 gives 67 and F10 gives 76; any key above 10 gives 95.
    return functionKey <= 10 ? 66 + functionKey : 95;
}

// Whether the key of a binding (its first word that is no option) is the bare key.
bool NamesBareKey(const std::vector<std::string>& words, std::size_t from, bool byCode,
                  int functionKey) {
    for (std::size_t i = from; i < words.size(); ++i) {
        // Options such as --release are skipped; the first other word is the key, compared whole,
        // so "Mod4+F5" never matches a bare F5.
        if (words[i].rfind("--", 0) == 0)
            continue;
        return byCode ? words[i] == std::to_string(Keycode(functionKey))
                      : SameLetters(words[i], KeyName(functionKey));
    }
    return false;
}
}  // namespace

QByteArray Encode(std::uint32_t type, const QByteArray& payload) {
    QByteArray message(kMagic, sizeof(kMagic));
    const auto length = static_cast<std::uint32_t>(payload.size());
    // Length and type go out in host byte order, as the header describes.
    message.append(reinterpret_cast<const char*>(&length), sizeof(length));
    message.append(reinterpret_cast<const char*>(&type), sizeof(type));
    message.append(payload);
    return message;
}

void MessageReader::feed(const QByteArray& bytes) {
    // Once corrupt, further bytes are ignored and next returns nothing.
    if (!corrupt_)
        buffer_.append(bytes);
}

std::optional<Message> MessageReader::next() {
    if (corrupt_ || buffer_.size() < kHeaderSize)
        return std::nullopt;
    if (std::memcmp(buffer_.constData(), kMagic, sizeof(kMagic)) != 0) {
        corrupt_ = true;
        buffer_.clear();
        return std::nullopt;
    }
    const std::uint32_t length = ReadU32(buffer_.constData() + sizeof(kMagic));
    // A length over 16 MiB is treated as a broken stream instead of waiting for it.
    if (length > kMaxPayload) {
        corrupt_ = true;
        buffer_.clear();
        return std::nullopt;
    }
    // buffer_.size() is at least kHeaderSize here, so the subtraction cannot go negative.
    if (static_cast<std::uint32_t>(buffer_.size() - kHeaderSize) < length)
        return std::nullopt;
    Message message;
    message.type = ReadU32(buffer_.constData() + sizeof(kMagic) + 4);
    message.payload = buffer_.mid(kHeaderSize, static_cast<int>(length));
    // The consumed message is cut off, so the next call starts at the following header.
    buffer_.remove(0, kHeaderSize + static_cast<int>(length));
    return message;
}

CommandOutcome ParseCommandReply(const QByteArray& payload) {
    const QJsonDocument reply = QJsonDocument::fromJson(payload);
    // A reply that is not a non-empty array counts as failure.
    if (!reply.isArray() || reply.array().isEmpty())
        return {false, "Sway gave no answer to the command"};
    for (const auto& entry : reply.array()) {
        const QJsonObject result = entry.toObject();
        // The first failing entry decides the outcome; an entry without success counts as failed.
        if (!result.value("success").toBool()) {
            const QString error = result.value("error").toString();
            return {false, error.isEmpty() ? "Sway refused the command" : error.toStdString()};
        }
    }
    return {true, {}};
}

std::string ConfigText(const QByteArray& payload) {
    // A missing or non-JSON answer gives an empty string.
    return QJsonDocument::fromJson(payload).object().value("config").toString().toStdString();
}

std::string BareKeyBinding(const std::string& config, int functionKey) {
    std::istringstream lines(config);
    int modeDepth = 0;         // inside a mode's block: not the default mode
    bool inBindBlock = false;  // inside "bindsym {" or "bindcode {"
    bool blockByCode = false;
    for (std::string raw; std::getline(lines, raw);) {
        const std::string line = Trim(raw);
        if (line.empty() || line.front() == '#')
            continue;
        const auto words = Words(line);
        if (words.empty())
            continue;
        if (inBindBlock) {
            // Lines inside a bindsym or bindcode block carry no keyword, so matching starts at
            // word 0; blocks nested in a mode are skipped.
            if (line == "}")
                inBindBlock = false;
            else if (modeDepth == 0 && NamesBareKey(words, 0, blockByCode, functionKey))
                return line;
            continue;
        }
        // A "mode ... {" line opens a mode block; nothing inside it is the default mode.
        if (words.front() == "mode" && line.back() == '{') {
            ++modeDepth;
            continue;
        }
        if (modeDepth > 0) {
            // Inner braces are counted so that an inner closing brace does not end the mode.
            if (line.back() == '{')
                ++modeDepth;
            else if (line == "}")
                --modeDepth;
            // Bindings of a mode's block never clash with the default mode's.
            continue;
        }
        if (words.front() != "bindsym" && words.front() != "bindcode")
            continue;
        const bool byCode = words.front() == "bindcode";
        // "bindsym {" opens a block whose lines are bindings of the same kind.
        if (line.back() == '{') {
            inBindBlock = true;
            blockByCode = byCode;
            continue;
        }
        // With F5 as the key's name, "bindsym F5 exec foo" is returned for key 5, while "bindsym
        // Mod4+F5 exec foo" is not.
        if (NamesBareKey(words, 1, byCode, functionKey))
            return line;
    }
    return {};
}

std::string PressCommand(int functionKey) {
    // For key 5 named F5 this is "nop brisko F5"; Sway runs nothing, but the binding event carries
    // the text.
    return "nop brisko " + KeyName(functionKey);
}

int PressedKey(const QByteArray& bindingEvent) {
    const QJsonObject event = QJsonDocument::fromJson(bindingEvent).object();
    // Only the "run" change reports a binding being run.
    if (event.value("change").toString() != "run")
        return 0;
    const std::string command =
        event.value("binding").toObject().value("command").toString().toStdString();
    // Keys 1 to 11 are tried by rebuilding each key's command and comparing it whole.
    for (int key = 1; key <= 11; ++key) {
        if (command == PressCommand(key))
            return key;
    }
    return 0;
}

bool IsReload(const QByteArray& workspaceEvent) {
    // Missing or malformed JSON gives an empty change, so it is not a reload.
    return QJsonDocument::fromJson(workspaceEvent).object().value("change").toString() == "reload";
}

}  // namespace brisko::wlroots::sway
