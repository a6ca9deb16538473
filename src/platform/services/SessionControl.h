#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace brisko::desktop {

/// A desktop session manager's log-off call on the session bus.
struct SessionManagerCall {
    const char* service;
    const char* path;
    const char* interface;
    const char* method;
    enum class Args { None, UInt1, IntZeros, BoolFalseTrue } args;
};

/// The session managers asked for a log-off, in order (GNOME and Cinnamon, KDE Plasma 6/5.25+,
/// older Plasma, Xfce, MATE, LXQt).
const std::vector<SessionManagerCall>& SessionManagers();

/// Power and session requests: systemd-logind on the system bus, the desktop's session manager
/// on the session bus. Every request returns at once; its answer comes later from the event
/// loop (at most the timeout after it was made): false when there is no bus, the request is
/// refused or nobody answers.
class SessionControl {
public:
    using Answer = std::function<void(bool accepted)>;

    explicit SessionControl(int timeoutMs = 3000) : timeoutMs_(timeoutMs) {}

    void powerOff(Answer answer);
    void reboot(Answer answer);
    /// The running session manager's log-off; its refusal or silence is a failure. Only when
    /// no session manager with a log-off call is running does logind end this session
    /// (XDG_SESSION_ID, or the session that logind finds for this process).
    void logOff(Answer answer);
    /// For a program about to end at once: waits, without running events, until the requests
    /// made so far have left it.
    void sendRequests();

private:
    void logindManagerCall(const char* method, Answer answer);
    void tryManagers(std::vector<const SessionManagerCall*> running, std::size_t next,
                     Answer answer);
    void terminateOwnSession(Answer answer);

    int timeoutMs_;
    bool sent_ = false;
};

}  // namespace brisko::desktop
