/*
 * Types keys into the desktop through the RemoteDesktop portal. Keys that arrive before a session
 * is ready wait in queued_. The first key, or prepare(), starts the chain CreateSession,
 * SelectDevices (with the stored restore token), Start, and ready() then replays the queue. Once
 * Ready, keys go through notify() into sending_, and sendNext() keeps at most one D-Bus call out
 * at a time. A failed step sets Declined for the rest of the run; a closed session or a restarted
 * portal returns to Idle and starts anew when prepared.
 */
#include "PortalKeyboard.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QTimer>

#include "PortalRequest.h"
#include "storage/SettingNames.h"
#include "storage/SettingsStore.h"

namespace brisko::wayland {

namespace {
constexpr const char* kService = "org.freedesktop.portal.Desktop";
constexpr const char* kPath = "/org/freedesktop/portal/desktop";
constexpr const char* kRemoteDesktop = "org.freedesktop.portal.RemoteDesktop";
// The keyboard bit of the portal's device-type mask, both in what SelectDevices asks for and in
// the devices that Start reports.
constexpr unsigned kKeyboard = 1;
// Persist mode asking the portal to keep the permission until it is revoked, which makes Start
// hand back a restore token.
constexpr unsigned kPersistUntilRevoked = 2;
// Queued keys beyond this count, before the session is ready, are dropped.
constexpr std::size_t kMaxQueued = 4096;
// The left Shift keysym, sent as a first key that changes nothing.
constexpr std::uint32_t kShift = 0xffe1;

constexpr const char* kSessionInterface = "org.freedesktop.portal.Session";

QDBusMessage Call(const char* method) {
    return QDBusMessage::createMethodCall(kService, kPath, kRemoteDesktop, method);
}
}  // namespace

// Example: 'A' (0x41) gives 0x41 and 'é' (0xe9) gives 0xe9, while '€' (U+20AC) gives 0x010020ac.
// 0x7f and 0x80 to 0x9f also take the Unicode form.
std::uint32_t KeysymOfCharacter(char32_t c) {
    if (c == '\n')
        return 0xff0d;
    if (c == '\t')
        return 0xff09;
    if ((c >= 0x20 && c <= 0x7e) || (c >= 0xa0 && c <= 0xff))
        return static_cast<std::uint32_t>(c);
    return 0x01000000u | static_cast<std::uint32_t>(c);
}

PortalKeyboard::PortalKeyboard(QDBusConnection bus, SettingsStore* store, int answerMs,
                               int firstKeyMs, bool byKeycode)
    : bus_(std::move(bus)),
      store_(store),
      answerMs_(answerMs),
      firstKeyMs_(firstKeyMs),
      byKeycode_(byKeycode) {
    // Without a bus there is nothing to watch; start() is still tried at the first key.
    if (!bus_.isConnected())
        return;
    auto* watcher =
        new QDBusServiceWatcher(kService, bus_, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString& oldOwner, const QString& newOwner) {
                if (!oldOwner.isEmpty())
                    lost();
                if (!newOwner.isEmpty() && prepared_)
                    start();
            });
}

bool PortalKeyboard::typeText(const std::string& text) {
    type(QString::fromStdString(text));
    // Always reports success: the keys are queued or sent asynchronously, and some may still be
    // dropped later.
    return true;
}

void PortalKeyboard::prepare() {
    if (byKeycode_ && !keycodes_)
        keycodes_ = std::make_unique<KeycodeMap>();
    prepared_ = true;
    start();
}

void PortalKeyboard::lost() {
    // A declined session stays declined for the run; anything else starts anew.
    if (state_ == State::Declined || state_ == State::Idle)
        return;
    // The Closed subscription of the old path is removed. inFlight_ stays set, and the call still
    // out clears it when its answer comes, finding sending_ empty.
    if (!session_.isEmpty())
        bus_.disconnect(kService, session_, kSessionInterface, "Closed", this,
                        SLOT(onSessionClosed()));
    state_ = State::Idle;
    session_.clear();
    sending_.clear();
}

void PortalKeyboard::onSessionClosed() {
    // The portal closed the session: a new one starts at once when prepared, else at the next key
    // through send().
    lost();
    if (prepared_)
        start();
}

void PortalKeyboard::send(std::uint32_t keysym, bool pressed) {
    if (state_ == State::Ready) {
        notify(keysym, pressed);
        return;
    }
    // Every key is dropped once Declined, and so is any key past kMaxQueued. Each queued key calls
    // start(), which does nothing unless Idle.
    if (state_ == State::Declined || queued_.size() >= kMaxQueued)
        return;
    queued_.emplace_back(keysym, pressed);
    start();
}

void PortalKeyboard::type(const QString& text) {
    for (const char32_t c : text.toUcs4()) {
        // A CR is skipped, so CR LF types a single Return.
        if (c == '\r')
            continue;
        // Each character is a press and then a release of its keysym; only the key-code path adds
        // Shift.
        send(KeysymOfCharacter(c), true);
        send(KeysymOfCharacter(c), false);
    }
}

void PortalKeyboard::notify(std::uint32_t keysym, bool pressed) {
    if (!byKeycode_) {
        sending_.push_back({false, keysym, pressed});
    } else {
        // The map is made here when prepare() was never called.
        if (!keycodes_)
            keycodes_ = std::make_unique<KeycodeMap>();
        const auto key = keycodes_->find(keysym);
        if (!key)
            return;
        const auto code = static_cast<std::uint32_t>(key->evdevCode);
        constexpr std::uint32_t kLeftShift = 42;
        // Shift wraps the key: it is pressed before the key's press and released after its
        // release, so a second-level 'A' gives Shift down, key down, key up, Shift up.
        if (key->shift && pressed)
            sending_.push_back({true, kLeftShift, true});
        sending_.push_back({true, code, pressed});
        if (key->shift && !pressed)
            sending_.push_back({true, kLeftShift, false});
    }
    // The send is started only when no call is out; otherwise the pending answer's callback picks
    // this event up.
    if (!inFlight_)
        sendNext();
}

void PortalKeyboard::sendNext() {
    // The frontend may handle calls side by side: the next key goes out only once the previous
    // one has been answered, so that no key overtakes another.
    if (sending_.empty()) {
        inFlight_ = false;
        return;
    }
    inFlight_ = true;
    const Event event = sending_.front();
    sending_.pop_front();
    auto call = Call(event.keycode ? "NotifyKeyboardKeycode" : "NotifyKeyboardKeysym");
    call << QVariant::fromValue(QDBusObjectPath(session_)) << QVariantMap{}
         << static_cast<int>(event.value) << static_cast<uint>(event.pressed ? 1 : 0);
    // The watcher finishes on an answer, an error or the answerMs timeout alike, so a lost answer
    // only delays the next key by answerMs.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, answerMs_), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        sendNext();
    });
}

void PortalKeyboard::start() {
    // Only Idle starts a session, so a stream of queued keys opens one session, not several.
    if (state_ != State::Idle)
        return;
    state_ = State::Starting;
    auto call = Call("CreateSession");
    call << QVariantMap{{"session_handle_token", PortalRequest::nextToken()}};
    PortalRequest::send(bus_, call, answerMs_, this,
                        [this](unsigned code, const QVariantMap& results, const QString&) {
                            session_ =
                                code == 0 ? results.value("session_handle").toString() : QString();
                            if (session_.isEmpty())
                                return fail();
                            selectDevices();
                        });
}

QString PortalKeyboard::storedToken() const {
    if (!store_)
        return {};
    try {
        SettingsKey key = OpenSettingsKey(*store_);
        if (key.exists(setting_names::kPortalRestoreToken))
            return QString::fromStdString(key.read(setting_names::kPortalRestoreToken));
    } catch (const std::exception&) {
        // Without the token the desktop simply asks again.
    }
    return {};
}

void PortalKeyboard::keepToken(const QString& token) {
    // Writes only when the token has changed, so an unchanged restore token costs no write.
    if (!store_ || token.isEmpty() || token == storedToken())
        return;
    try {
        SettingsKey key = OpenSettingsKey(*store_);
        key.write(setting_names::kPortalRestoreToken, token.toStdString());
    } catch (const std::exception&) {
        // A settings file that cannot be written costs one more question next run.
    }
}

void PortalKeyboard::selectDevices(bool withToken) {
    QVariantMap options{{"types", kKeyboard}, {"persist_mode", kPersistUntilRevoked}};
    // withToken is false only on the retry after a refused token; the stored token stays in the
    // settings until Start hands a new one.
    const QString token = withToken ? storedToken() : QString();
    if (!token.isEmpty())
        options.insert("restore_token", token);
    auto call = Call("SelectDevices");
    call << QVariant::fromValue(QDBusObjectPath(session_)) << options;
    PortalRequest::send(
        bus_, call, answerMs_, this,
        [this, sentToken = !token.isEmpty()](unsigned code, const QVariantMap&, const QString&) {
            // A token the portal refuses outright (edited by hand, or from another portal)
            // must not cost the keys: ask again without it.
            if (code == PortalRequest::kCallFailed && sentToken)
                return selectDevices(false);
            if (code != 0)
                return fail();
            startSession();
        });
}

void PortalKeyboard::startSession() {
    auto call = Call("Start");
    call << QVariant::fromValue(QDBusObjectPath(session_)) << QString() << QVariantMap{};
    PortalRequest::send(bus_, call, answerMs_, this,
                        [this](unsigned code, const QVariantMap& results, const QString&) {
                            // The grant must include the keyboard; a session without it also
                            // declines for the run.
                            if (code != 0 || !(results.value("devices").toUInt() & kKeyboard))
                                return fail();
                            // The token that Start returns is kept for the next run, replacing a
                            // stored one that differs.
                            keepToken(results.value("restore_token").toString());
                            if (firstKeyMs_ <= 0)
                                return ready();
                            // A key that changes nothing is the one to lose.
                            notify(kShift, true);
                            notify(kShift, false);
                            // Keys queued meanwhile stay in queued_ until the timer runs ready(),
                            // while the Shift pair goes out first through sending_.
                            QTimer::singleShot(firstKeyMs_, this, [this] { ready(); });
                        });
}

void PortalKeyboard::ready() {
    state_ = State::Ready;
    // Closed is watched only from here on, and lost() removes the subscription.
    bus_.connect(kService, session_, kSessionInterface, "Closed", this, SLOT(onSessionClosed()));
    // The queued keys follow in their order, after the Shift pair when one was sent.
    for (const auto& [keysym, pressed] : std::exchange(queued_, {}))
        notify(keysym, pressed);
}

void PortalKeyboard::fail() {
    // Declined once: the desktop is not asked again in this run.
    state_ = State::Declined;
    // Only queued_ is dropped; events already in sending_ are left as they are.
    queued_.clear();
}

}  // namespace brisko::wayland
