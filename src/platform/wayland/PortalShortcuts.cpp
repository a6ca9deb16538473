/*
 * Binds function keys as global shortcuts through the GlobalShortcuts portal and reports, for each
 * key, whether the desktop gave it. take(), release() and describe() change wanted_ and restart a
 * debounce timer whose timeout runs bind(). bind() sends BindShortcuts on the current session or,
 * where the desktop takes the shortcuts with CreateSession, closes the session and creates a new
 * one. Answers go through applyShortcuts() into answered_, and updateStates() checks them against
 * the desktop's record when there is one and writes states_, emitting stateChanged only on a real
 * change. A generation counter, raised when the portal's owner goes away, makes answers from an
 * older portal be ignored.
 */
#include "PortalShortcuts.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

#include <algorithm>

#include "PortalRequest.h"
#include "platform/services/BusCall.h"

namespace brisko::wayland {

namespace {
constexpr const char* kService = "org.freedesktop.portal.Desktop";
constexpr const char* kPath = "/org/freedesktop/portal/desktop";
constexpr const char* kShortcuts = "org.freedesktop.portal.GlobalShortcuts";

// The D-Bus struct (sa{sv}) that the portal uses for each shortcut: its id and its options.
struct PortalShortcut {
    QString id;
    QVariantMap options;
};

QDBusArgument& operator<<(QDBusArgument& arg, const PortalShortcut& shortcut) {
    arg.beginStructure();
    arg << shortcut.id << shortcut.options;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, PortalShortcut& shortcut) {
    arg.beginStructure();
    arg >> shortcut.id >> shortcut.options;
    arg.endStructure();
    return arg;
}

// The handle may arrive as an object path or as a plain string; both give the path text.
QString SessionHandle(const QVariant& value) {
    if (value.canConvert<QDBusObjectPath>() && value.userType() == qMetaTypeId<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    return value.toString();
}

// The triggers the desktop reports, by shortcut id; empty for a shortcut without one.
std::map<QString, QString> Triggers(const QVariant& shortcuts) {
    std::map<QString, QString> out;
    // Anything but a D-Bus argument still to be unmarshalled gives no triggers, so every wanted
    // key then counts as Refused.
    if (shortcuts.userType() != qMetaTypeId<QDBusArgument>())
        return out;
    const auto arg = shortcuts.value<QDBusArgument>();
    QList<PortalShortcut> list;
    arg >> list;
    // A shortcut listed twice keeps its last trigger.
    for (const auto& shortcut : list)
        out[shortcut.id] = shortcut.options.value("trigger_description").toString();
    return out;
}

// Errors meaning that the portal or its interface is not there, as opposed to a refusal; a
// CreateSession failing with one of these marks the service Absent.
bool MeansNoPortal(const QString& error) {
    return error == "org.freedesktop.DBus.Error.ServiceUnknown" ||
           error == "org.freedesktop.DBus.Error.UnknownInterface" ||
           error == "org.freedesktop.DBus.Error.UnknownMethod" ||
           error == "org.freedesktop.DBus.Error.UnknownObject" ||
           error == "org.freedesktop.DBus.Error.UnknownProperty" ||
           error == "org.freedesktop.DBus.Error.InvalidArgs" ||
           error == "org.freedesktop.DBus.Error.NameHasNoOwner";
}
}  // namespace
}  // namespace brisko::wayland

// Needed for QVariant::fromValue and for registering the struct and its list with D-Bus.
Q_DECLARE_METATYPE(brisko::wayland::PortalShortcut)

namespace brisko::wayland {

// Example: 5 gives "F5".
QString ShortcutId(int functionKey) {
    return QString("F%1").arg(functionKey);
}

// Only the canonical form counts: "F5" gives 5, while "F05", "F12" and "f5" give 0, because the id
// rebuilt from the number must match and the range is 1 to 11.
int FunctionKeyOfShortcut(const QString& id) {
    bool ok = false;
    const int key = id.startsWith('F') ? id.mid(1).toInt(&ok) : 0;
    return ok && key >= 1 && key <= 11 && ShortcutId(key) == id ? key : 0;
}

bool IsBareKeyTrigger(const QString& trigger, int functionKey) {
    // Case and surrounding spaces are ignored: " f5 " matches key 5, "Ctrl+F5" does not.
    return trigger.trimmed().compare(ShortcutId(functionKey), Qt::CaseInsensitive) == 0;
}

PortalShortcuts::PortalShortcuts(QDBusConnection bus) : PortalShortcuts(std::move(bus), Timing{}) {}

PortalShortcuts::PortalShortcuts(QDBusConnection bus, Timing timing)
    : PortalShortcuts(std::move(bus), timing, Desktop{}) {}

PortalShortcuts::PortalShortcuts(QDBusConnection bus, Timing timing, Desktop desktop)
    : bus_(std::move(bus)), timing_(timing), desktop_(std::move(desktop)) {
    // The types are registered before any shortcut list is marshalled or read.
    qDBusRegisterMetaType<PortalShortcut>();
    qDBusRegisterMetaType<QList<PortalShortcut>>();
    // The timer is single-shot, so a burst of take, release or describe calls restarts it and
    // leads to one bind().
    debounce_.setSingleShot(true);
    debounce_.setInterval(timing_.debounceMs);
    connect(&debounce_, &QTimer::timeout, this, [this] { bind(); });
    if (desktop_.record) {
        connect(desktop_.record.get(), &ShortcutRecord::read, this, [this] { recordRead(); });
        connect(desktop_.record.get(), &ShortcutRecord::changed, this, [this] {
            // Read without asking: whether to ask again depends on what changed.
            ownRead_ = false;
            desktop_.record->refresh();
        });
    }
    if (!bus_.isConnected()) {
        // Without a bus the portal counts as Absent from the start, and take() reports every key
        // as NoService.
        service_ = Service::Absent;
        return;
    }
    watcher_ =
        new QDBusServiceWatcher(kService, bus_, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString& oldOwner, const QString& newOwner) {
                if (!oldOwner.isEmpty())
                    serviceVanished();
                if (!newOwner.isEmpty())
                    serviceAppeared();
            });
    // The signals are subscribed on the portal object, and the handlers filter them by session.
    bus_.connect(kService, kPath, kShortcuts, "Activated", this, SLOT(onActivated(QDBusMessage)));
    bus_.connect(kService, kPath, kShortcuts, "ShortcutsChanged", this,
                 SLOT(onShortcutsChanged(QDBusMessage)));
    // The probe runs at once, without waiting for an owner change, since the portal may already be
    // running.
    probe();
}

PortalShortcuts::~PortalShortcuts() {
    releaseAll();
}

QDBusMessage PortalShortcuts::portalCall(const char* method) const {
    return QDBusMessage::createMethodCall(kService, kPath, kShortcuts, method);
}

void PortalShortcuts::probe() {
    // A probe already out is not repeated; the answer of one sent to an older portal is dropped by
    // askPortal.
    if (service_ == Service::Probing)
        return;
    service_ = Service::Probing;
    // Reading the interface's version property both checks that GlobalShortcuts exists and tells
    // whether ConfigureShortcuts (version 2) can be offered.
    auto call =
        QDBusMessage::createMethodCall(kService, kPath, "org.freedesktop.DBus.Properties", "Get");
    call << QString(kShortcuts) << QString("version");
    askPortal(call, [this](const QDBusMessage& reply) {
        // Any reply that is not a method return means no shortcuts portal.
        if (reply.type() != QDBusMessage::ReplyMessage) {
            service_ = Service::Absent;
            markAll(KeyMark::NoService);
            return;
        }
        service_ = Service::Offered;
        version_ = reply.arguments().value(0).value<QDBusVariant>().variant().toUInt();
        createSession();
    });
}

void PortalShortcuts::askPortal(const QDBusMessage& call,
                                std::function<void(const QDBusMessage&)> then) {
    // An answer from a portal that has gone away since belongs to nothing here.
    desktop::CallThen(
        bus_, call, timing_.serviceMs,
        [this, generation = generation_, then = std::move(then)](const QDBusMessage& reply) {
            if (generation == generation_)
                then(reply);
        },
        this);
}

void PortalShortcuts::serviceAppeared() {
    probe();
}

void PortalShortcuts::serviceVanished() {
    // The portal's sessions end with it; whatever comes back gets everything bound anew.
    ++generation_;
    session_.clear();
    // The flags are cleared here because the callbacks that would clear them now see a newer
    // generation and return early.
    creating_ = binding_ = bindAgain_ = false;
    service_ = Service::Unknown;
    // Keys go back to None until a new portal answers.
    markAll(KeyMark::None);
}

void PortalShortcuts::createSession() {
    if (creating_ || !session_.isEmpty() || service_ != Service::Offered)
        return;
    // With the shortcuts in the session, a pending change creates it once the set is complete.
    if (desktop_.shortcutsWithSession && (wanted_.empty() || debounce_.isActive()))
        return;
    creating_ = true;
    // A fixed session token from Desktop is reused for every session, which is why replaceSession
    // closes the old session first.
    QVariantMap options{{"session_handle_token", desktop_.sessionToken.isEmpty()
                                                     ? PortalRequest::nextToken()
                                                     : desktop_.sessionToken}};
    if (desktop_.shortcutsWithSession)
        options.insert("shortcuts", shortcutList());
    auto call = portalCall("CreateSession");
    call << options;
    const unsigned generation = generation_;
    PortalRequest::send(
        bus_, call, timing_.serviceMs, this,
        [this, generation](unsigned code, const QVariantMap& results, const QString& error) {
            if (generation != generation_)
                return;
            creating_ = false;
            if (code == 0)
                session_ = SessionHandle(results.value("session_handle"));
            if (session_.isEmpty()) {
                // Only errors meaning a missing portal make it Absent; any other failure keeps it
                // Offered and marks the keys Refused.
                if (code == PortalRequest::kCallFailed && MeansNoPortal(error))
                    service_ = Service::Absent;
                markAll(service_ == Service::Absent ? KeyMark::NoService : KeyMark::Refused);
                return;
            }
            if (desktop_.shortcutsWithSession) {
                // The session's own answer carries the binding; a change that came during the
                // creation binds once more.
                applyShortcuts(results.value("shortcuts"));
                if (bindAgain_) {
                    bindAgain_ = false;
                    bind();
                }
                return;
            }
            // A pending debounce binds the keys itself; binding now too would ask twice.
            if (!wanted_.empty() && !debounce_.isActive())
                bind();
        });
}

// Used only where the shortcuts go with the session: closing it and creating a new one is how a
// changed set reaches the desktop.
void PortalShortcuts::replaceSession() {
    if (session_.isEmpty()) {
        // With nothing wanted no session is created, but the record is still read so that stale
        // entries can be forgotten.
        if (wanted_.empty() && desktop_.record) {
            ownRead_ = true;
            desktop_.record->refresh();  // takes out of the record what is no longer asked for
        }
        createSession();
        return;
    }
    // The session's token is used again: the new session can only come once the old is gone.
    binding_ = true;
    auto call = QDBusMessage::createMethodCall(kService, session_, "org.freedesktop.portal.Session",
                                               "Close");
    // Whatever the Close reply, even an error, the session counts as gone. bindAgain_ is dropped
    // because the new session is built from the current wanted_.
    askPortal(call, [this](const QDBusMessage&) {
        binding_ = false;
        bindAgain_ = false;
        session_.clear();
        replaceSession();
    });
}

QVariant PortalShortcuts::shortcutList() const {
    QList<PortalShortcut> shortcuts;
    // Each wanted key asks for its own bare key as preferred trigger: key 3 gives id "F3" with
    // trigger "F3" and its description.
    for (const auto& [key, description] : wanted_)
        shortcuts.append({ShortcutId(key),
                          {{"description", QString::fromStdString(description)},
                           {"preferred_trigger", ShortcutId(key)}}});
    return QVariant::fromValue(shortcuts);
}

void PortalShortcuts::scheduleBind() {
    debounce_.start();
}

void PortalShortcuts::bind() {
    // Nothing is bound until the probe has found the portal; the session it then creates brings
    // the keys in.
    if (service_ != Service::Offered)
        return;
    if (desktop_.shortcutsWithSession) {
        // A change that comes during a close or a create is kept in bindAgain_ and applied once
        // that finishes.
        if (binding_ || creating_)
            bindAgain_ = true;
        else
            replaceSession();
        return;
    }
    if (session_.isEmpty()) {
        createSession();  // binds once the session exists
        return;
    }
    // Only one BindShortcuts is out at a time, and any changes made meanwhile lead to one more
    // bind after it.
    if (binding_) {
        bindAgain_ = true;
        return;
    }
    binding_ = true;
    auto call = portalCall("BindShortcuts");
    call << QVariant::fromValue(QDBusObjectPath(session_)) << shortcutList() << QString()
         << QVariantMap{};
    const unsigned generation = generation_;
    PortalRequest::send(
        bus_, call, timing_.answerMs, this,
        [this, generation](unsigned code, const QVariantMap& results, const QString&) {
            if (generation != generation_)
                return;
            binding_ = false;
            if (code == 0)
                applyShortcuts(results.value("shortcuts"));
            else
                markAll(KeyMark::Refused);
            if (bindAgain_) {
                bindAgain_ = false;
                bind();
            }
        });
}

void PortalShortcuts::applyShortcuts(const QVariant& shortcuts) {
    // Example for a wanted F5: trigger "F5" gives Held, "" gives NoTrigger, "Ctrl+F5" gives
    // OtherTrigger named "Ctrl+F5", and no entry gives Refused.
    const auto triggers = Triggers(shortcuts);
    // Rebuilt from scratch for each answer, so keys released since then leave no entry.
    answered_.clear();
    for (const auto& [key, description] : wanted_) {
        const auto it = triggers.find(ShortcutId(key));
        if (it == triggers.end())
            answered_[key] = {KeyMark::Refused, {}};
        else if (it->second.trimmed().isEmpty())
            answered_[key] = {KeyMark::NoTrigger, {}};
        else if (IsBareKeyTrigger(it->second, key))
            answered_[key] = {KeyMark::Held, {}};
        else
            answered_[key] = {KeyMark::OtherTrigger, it->second.toStdString()};
    }
    if (!desktop_.record) {
        updateStates();
        return;
    }
    // Held only once the desktop's record confirms it.
    ownRead_ = true;
    desktop_.record->refresh();
}

void PortalShortcuts::recordRead() {
    const auto record = desktop_.record->shortcuts();
    // Entries for keys no longer wanted are forgotten, but only while no bind or session creation
    // is under way.
    if (record && !binding_ && !creating_) {
        std::vector<int> stale;
        for (const auto& [key, keys] : *record)
            if (!wanted_.count(key))
                stale.push_back(key);
        if (!stale.empty())
            desktop_.record->forget(stale);
    }
    updateStates();
    // A read is a change elsewhere only when it was not started here and the record differs from
    // the one last seen; then every key not Held is asked for again.
    const bool changedElsewhere = !ownRead_ && record != seen_;
    seen_ = desktop_.record->shortcuts();
    ownRead_ = false;
    if (!changedElsewhere)
        return;
    for (const auto& [key, description] : wanted_)
        if (state(key).mark != KeyMark::Held) {
            scheduleBind();  // the desktop changed: ask again for what it did not give
            return;
        }
}

void PortalShortcuts::updateStates() {
    const auto record = desktop_.record ? desktop_.record->shortcuts()
                                        : std::optional<std::map<int, ShortcutRecord::Keys>>{};
    for (const auto& [key, description] : wanted_) {
        const auto answer = answered_.find(key);
        KeyState state = answer == answered_.end() ? KeyState{} : answer->second;
        // With a record, Held is kept only when the record lists the key among its own keys. No
        // entry, or an empty one, gives Refused; otherwise it becomes OtherTrigger named by the
        // first key, so a record of F5 as {7} gives "F7".
        if (desktop_.record && state.mark == KeyMark::Held) {
            const auto held = record ? record->find(key) : decltype(record->find(key)){};
            if (!record || held == record->end() || held->second.empty())
                state = {KeyMark::Refused, {}};
            else if (std::find(held->second.begin(), held->second.end(), key) == held->second.end())
                state = {KeyMark::OtherTrigger, held->second.front()
                                                    ? ShortcutId(held->second.front()).toStdString()
                                                    : std::string()};
        }
        setState(key, state);
    }
}

void PortalShortcuts::markAll(KeyMark mark) {
    // answered_ is cleared so a later updateStates cannot bring back an older answer.
    answered_.clear();
    for (const auto& [key, description] : wanted_)
        setState(key, {mark, {}});
}

void PortalShortcuts::setState(int functionKey, KeyState state) {
    // operator[] makes a default entry for a new key, so a first setState to the default state
    // emits nothing.
    KeyState& current = states_[functionKey];
    if (current.mark == state.mark && current.trigger == state.trigger)
        return;
    current = std::move(state);
    emit stateChanged(functionKey);
}

void PortalShortcuts::onActivated(const QDBusMessage& message) {
    const auto args = message.arguments();
    // Only activations for the current session count; an older session's are ignored.
    if (args.size() < 2 || session_.isEmpty() || SessionHandle(args[0]) != session_)
        return;
    // Ids that are not F1 to F11 map to 0.
    const int key = FunctionKeyOfShortcut(args[1].toString());
    if (!wanted_.count(key))
        return;
    // Version 2 of the interface hands a token for the focus with the activation.
    QString token;
    // With fewer than four arguments the token stays empty.
    if (args.size() >= 4)
        token = qdbus_cast<QVariantMap>(args[3]).value("activation_token").toString();
    emit pressed(key, token);
}

void PortalShortcuts::onShortcutsChanged(const QDBusMessage& message) {
    const auto args = message.arguments();
    if (args.size() < 2 || session_.isEmpty() || SessionHandle(args[0]) != session_)
        return;
    // The desktop changed the bindings on its own, and the new list is applied like the answer to
    // a bind.
    applyShortcuts(args[1]);
}

bool PortalShortcuts::configurable() const {
    return version_ >= 2 && !session_.isEmpty();
}

void PortalShortcuts::configure() {
    if (!configurable())
        return;
    // The desktop shows its own window; nothing here waits for it.
    auto call = QDBusMessage::createMethodCall(kService, kPath, kShortcuts, "ConfigureShortcuts");
    call << QVariant::fromValue(QDBusObjectPath(session_)) << QString() << QVariantMap{};
    // Not auto-started, so a configure request never brings up a portal that is not running.
    call.setAutoStartService(false);
    bus_.send(call);
}

bool PortalShortcuts::available() const {
    return service_ != Service::Absent;
}

bool PortalShortcuts::take(int functionKey) {
    if (wanted_.count(functionKey))
        return false;  // asked for already: the desktop's answer is the key's state
    const auto described = describe_.find(functionKey);
    // The description comes from an earlier describe() if there was one, else it is "Brisko F<n>".
    wanted_[functionKey] = described != describe_.end()
                               ? described->second
                               : "Brisko " + ShortcutId(functionKey).toStdString();
    setState(functionKey, {service_ == Service::Absent ? KeyMark::NoService : KeyMark::None, {}});
    if (service_ != Service::Absent)
        scheduleBind();
    // Returns false when the portal is known to be absent, yet the key stays in wanted_ as
    // NoService and is bound if the portal appears.
    return service_ != Service::Absent;
}

bool PortalShortcuts::release(int functionKey) {
    // An unknown key returns false and changes nothing.
    if (!wanted_.erase(functionKey))
        return false;
    states_.erase(functionKey);
    // Emitted without comparing states, since the key no longer has one.
    emit stateChanged(functionKey);
    if (service_ != Service::Absent)
        scheduleBind();
    return true;
}

void PortalShortcuts::releaseAll() {
    std::vector<int> released;
    for (const auto& [key, description] : wanted_)
        released.push_back(key);
    wanted_.clear();
    states_.clear();
    answered_.clear();
    debounce_.stop();
    const bool hadSession = !session_.isEmpty();
    if (hadSession) {
        // Close is sent without waiting for its answer, since this also runs from the destructor.
        bus_.asyncCall(QDBusMessage::createMethodCall(kService, session_,
                                                      "org.freedesktop.portal.Session", "Close"));
        session_.clear();
    }
    // The desktop's record outlives the session: what stays in it keeps its key from others.
    if (desktop_.record) {
        // The released keys and every key in the record are forgotten, and the record is flushed
        // at once.
        std::vector<int> forget = released;
        if (const auto record = desktop_.record->shortcuts())
            for (const auto& [key, keys] : *record)
                if (std::find(forget.begin(), forget.end(), key) == forget.end())
                    forget.push_back(key);
        if (!forget.empty()) {
            desktop_.record->forget(forget);
            desktop_.record->flush();
        }
    }
    // Listeners hear of each released key after the maps are emptied, so state() then gives the
    // default.
    for (int key : released)
        emit stateChanged(key);
}

KeyState PortalShortcuts::state(int functionKey) const {
    const auto it = states_.find(functionKey);
    return it == states_.end() ? KeyState{} : it->second;
}

void PortalShortcuts::describe(int functionKey, const std::string& description) {
    describe_[functionKey] = description;
    auto it = wanted_.find(functionKey);
    // A new description for a wanted key rebinds; the same description, or one for a key not
    // wanted, is only stored for a later take().
    if (it != wanted_.end() && it->second != description) {
        it->second = description;
        scheduleBind();
    }
}

}  // namespace brisko::wayland
