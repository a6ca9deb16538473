#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <cstdint>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

#include "KeycodeMap.h"
#include "platform/Mechanisms.h"

namespace brisko {
class SettingsStore;
}

namespace brisko::wayland {

/// Synthetic keys through the RemoteDesktop portal's keyboard. The session starts at the first
/// key or when prepared (the desktop may ask the user once; with the restore token kept in the
/// settings it does not ask again); keys wait for it and are dropped when the desktop declines
/// or does not answer in time. Where the desktop loses the first key of a session (GNOME: its
/// virtual keyboard appears with that key), a Shift press and release goes first and the keys wait
/// firstKeyMs more.
/// Where the desktop takes key codes only (Plasma 5), keys go as the key codes of the default
/// XKB layout, Shift added for a keysym on a key's second level.
/// A session the desktop closes, or loses with a restart of its portal, is started anew: at once
/// when prepared, else at the next key.
class PortalKeyboard : public QObject, public platform::Input {
    Q_OBJECT
public:
    static constexpr int kDefaultAnswerMs = 120000;  // the desktop may ask the user first
    static constexpr int kGnomeFirstKeyMs = 150;

    PortalKeyboard(QDBusConnection bus, SettingsStore* store, int answerMs = kDefaultAnswerMs,
                   int firstKeyMs = 0, bool byKeycode = false);

    std::string name() const override { return "RemoteDesktop portal"; }
    void key(platform::Keysym keysym, bool down) override { send(keysym, down); }
    /// A program without focus cannot hand the focused one its clipboard on Wayland: the text
    /// is typed instead.
    bool typeText(const std::string& text) override;
    /// Starts the session (and makes the key code map) now rather than at the first key.
    void prepare() override;

    /// One key-down or key-up of an X keysym.
    void send(std::uint32_t keysym, bool pressed);
    /// Types the text, character by character (line breaks as Return).
    void type(const QString& text);

private:
    enum class State { Idle, Starting, Ready, Declined };
    void start();
    void selectDevices(bool withToken = true);
    /// The restore token kept in the settings; empty when there is none.
    QString storedToken() const;
    void keepToken(const QString& token);
    void startSession();
    void ready();
    void fail();
    void notify(std::uint32_t keysym, bool pressed);
    void sendNext();
    /// The session is gone (closed by the desktop, or its portal ended).
    void lost();

private slots:
    void onSessionClosed();

private:
    QDBusConnection bus_;
    SettingsStore* store_;
    int answerMs_;
    int firstKeyMs_;
    State state_ = State::Idle;
    QString session_;
    std::vector<std::pair<std::uint32_t, bool>> queued_;  // waiting for the session
    struct Event {
        bool keycode;  // an evdev key code, else a keysym
        std::uint32_t value;
        bool pressed;
    };
    std::deque<Event> sending_;  // waiting for the previous key
    bool byKeycode_;
    std::unique_ptr<KeycodeMap> keycodes_;  // made at the first key
    bool inFlight_ = false;
    bool prepared_ = false;
};

/// The keysym that types a character: Latin-1 as itself, line breaks and tabs as their keys,
/// everything else as a Unicode keysym.
std::uint32_t KeysymOfCharacter(char32_t c);

}  // namespace brisko::wayland
