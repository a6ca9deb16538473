#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QTimer>
#include <QVariantMap>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "ShortcutRecord.h"
#include "platform/Mechanisms.h"

class QDBusServiceWatcher;

namespace brisko::wayland {

/// Keys through the freedesktop GlobalShortcuts portal: one session; every key the engine asks for
/// is one shortcut with the id "F1".."F11", the action's name as description and the bare key as
/// preferred trigger. The set is bound again, debounced, whenever it or a description changes, and
/// again whenever the portal service (re)appears on the bus. What the desktop answers, and every
/// later ShortcutsChanged, becomes the keys' states. Only Activated signals of this session for a
/// key that is asked for are emitted as presses. Nothing here blocks: every call is asynchronous
/// and bounded in time.
///
/// Some desktops take the shortcuts only with the session (KDE Plasma 5): then a changed set
/// closes the session and creates one with the new list, under the same session token each
/// time, so that the desktop files the shortcuts under the same name from run to run. Where the
/// desktop keeps a record of its own behind the portal, a key counts as held only when that
/// record holds the bare key too; what the program no longer asks for is taken out of it, and a
/// change of the record asks again for keys that are not held.
class PortalShortcuts : public platform::KeySource {
    Q_OBJECT
public:
    struct Timing {
        int debounceMs = 200;   // from a change of the key set to the bind
        int answerMs = 120000;  // the desktop may ask the user before it answers
        int serviceMs = 10000;  // a probe or a call that needs no answer from the user
    };

    /// How the desktop behind the portal takes shortcuts.
    struct Desktop {
        bool shortcutsWithSession = false;       // in CreateSession's options, not BindShortcuts
        QString sessionToken;                    // the same for every session; empty: a fresh one
        std::unique_ptr<ShortcutRecord> record;  // the desktop's own record; may be null
    };

    explicit PortalShortcuts(QDBusConnection bus);
    PortalShortcuts(QDBusConnection bus, Timing timing);
    PortalShortcuts(QDBusConnection bus, Timing timing, Desktop desktop);
    ~PortalShortcuts() override;

    std::string name() const override { return "GlobalShortcuts portal"; }
    /// True until the portal turned out to offer no global shortcuts.
    bool available() const override;
    /// Version 2 of the portal: its ConfigureShortcuts, once there is a session.
    bool configurable() const override;
    void configure() override;
    bool take(int functionKey) override;
    bool release(int functionKey) override;
    void releaseAll() override;
    KeyState state(int functionKey) const override;
    void describe(int functionKey, const std::string& description) override;

private slots:
    void onActivated(const QDBusMessage& message);
    void onShortcutsChanged(const QDBusMessage& message);

private:
    enum class Service { Unknown, Probing, Offered, Absent };

    void probe();
    /// Sends a call to the portal; its answer reaches `then` unless the portal went away.
    void askPortal(const QDBusMessage& call, std::function<void(const QDBusMessage&)> then);
    void serviceAppeared();
    void serviceVanished();
    void createSession();
    void replaceSession();
    void scheduleBind();
    void bind();
    void applyShortcuts(const QVariant& shortcuts);
    void recordRead();
    void updateStates();
    QVariant shortcutList() const;
    void markAll(KeyMark mark);
    void setState(int functionKey, KeyState state);
    QDBusMessage portalCall(const char* method) const;

    QDBusConnection bus_;
    Timing timing_;
    Desktop desktop_;
    QDBusServiceWatcher* watcher_ = nullptr;
    QTimer debounce_;
    Service service_ = Service::Unknown;
    QString session_;       // the session handle, once created
    unsigned version_ = 0;  // the portal interface's version
    bool creating_ = false;
    bool binding_ = false;
    bool bindAgain_ = false;   // the set changed while a bind was on its way
    unsigned generation_ = 0;  // bumped when the service goes away: late answers are dropped
    std::map<int, std::string> wanted_;    // the description, by function key
    std::map<int, std::string> describe_;  // by function key, also for keys not asked for yet
    std::map<int, KeyState> states_;       // by function key
    std::map<int, KeyState> answered_;     // what the portal answered, by function key
    bool ownRead_ = false;                 // the record is read after the program's own change
    std::optional<std::map<int, ShortcutRecord::Keys>> seen_;  // the record as read then
};

/// The shortcut id of a function key: "F1".."F11"; 0 for an id that is none of them.
QString ShortcutId(int functionKey);
int FunctionKeyOfShortcut(const QString& id);

/// Whether the desktop's description of a trigger is the bare key itself.
bool IsBareKeyTrigger(const QString& trigger, int functionKey);

}  // namespace brisko::wayland
