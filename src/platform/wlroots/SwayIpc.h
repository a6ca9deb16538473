#pragma once

#include <QByteArray>

#include <cstdint>
#include <optional>
#include <string>

// Sway's IPC as i3 defined it: each message is the magic "i3-ipc", the payload's length and the
// message type (both 32 bits in the machine's byte order), then the payload (JSON).

namespace brisko::wlroots::sway {

inline constexpr std::uint32_t kRunCommand = 0;
inline constexpr std::uint32_t kSubscribe = 2;
inline constexpr std::uint32_t kGetConfig = 9;
/// Events carry the high bit; the rest is the event's number.
inline constexpr std::uint32_t kEventBit = 0x80000000u;
inline constexpr std::uint32_t kWorkspaceEvent = kEventBit | 0;
inline constexpr std::uint32_t kBindingEvent = kEventBit | 5;
inline constexpr std::uint32_t kShutdownEvent = kEventBit | 6;

struct Message {
    std::uint32_t type = 0;
    QByteArray payload;
};

QByteArray Encode(std::uint32_t type, const QByteArray& payload);

/// Cuts the stream from the compositor into messages.
class MessageReader {
public:
    void feed(const QByteArray& bytes);
    /// The next complete message, if one has arrived.
    std::optional<Message> next();
    /// The stream held something that is no message (a wrong magic, an absurd length); nothing
    /// more is read from it.
    bool corrupt() const { return corrupt_; }

private:
    QByteArray buffer_;
    bool corrupt_ = false;
};

/// What RUN_COMMAND answered: success only when every command succeeded; otherwise the first
/// error that Sway gave (or a note that the answer made no sense).
struct CommandOutcome {
    bool success = false;
    std::string error;
};
CommandOutcome ParseCommandReply(const QByteArray& payload);

/// The configuration text out of GET_CONFIG's answer; empty when it holds none.
std::string ConfigText(const QByteArray& payload);

/// The line of the configuration that binds bare function key n in the default mode (bindsym
/// with the key's name in any case, or bindcode with its keycode), trimmed; empty when none
/// does. Sway lets a later binding of the same key replace the user's silently, and unbinding
/// it would then take the user's away too.
std::string BareKeyBinding(const std::string& config, int functionKey);

/// The command of Brisko's binding of function key n: a no-op that names the key, so that the
/// binding event Sway sends when it runs tells which key was pressed.
std::string PressCommand(int functionKey);
/// The function key whose binding a binding event's payload tells of; 0 for any other binding.
int PressedKey(const QByteArray& bindingEvent);

/// Whether a workspace event's payload tells of a reload of the configuration, after which
/// bindings made at run time are gone.
bool IsReload(const QByteArray& workspaceEvent);

}  // namespace brisko::wlroots::sway
