#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QTimer>
#include <QVariantMap>

#include <map>
#include <memory>
#include <string>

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
class PortalShortcuts : public platform::KeySource {
    Q_OBJECT
public:
    struct Timing {
        int debounceMs = 200;   // from a change of the key set to the bind
        int answerMs = 120000;  // the desktop may ask the user before it answers
        int serviceMs = 10000;  // a probe or a call that needs no answer from the user
    };

    explicit PortalShortcuts(QDBusConnection bus);
    PortalShortcuts(QDBusConnection bus, Timing timing);
    ~PortalShortcuts() override;

    std::string name() const override { return "GlobalShortcuts portal"; }
    /// True until the portal turned out to offer no global shortcuts.
    bool available() const override;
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
    void serviceAppeared();
    void serviceVanished();
    void createSession();
    void scheduleBind();
    void bind();
    void applyShortcuts(const QVariant& shortcuts);
    void markAll(KeyMark mark);
    void setState(int functionKey, KeyState state);
    QDBusMessage portalCall(const char* method) const;

    QDBusConnection bus_;
    Timing timing_;
    QDBusServiceWatcher* watcher_ = nullptr;
    QTimer debounce_;
    Service service_ = Service::Unknown;
    QString session_;  // the session handle, once created
    bool creating_ = false;
    bool binding_ = false;
    bool bindAgain_ = false;   // the set changed while a bind was on its way
    unsigned generation_ = 0;  // bumped when the service goes away: late answers are dropped
    std::map<int, std::string> wanted_;    // the description, by function key
    std::map<int, std::string> describe_;  // by function key, also for keys not asked for yet
    std::map<int, KeyState> states_;       // by function key
};

/// The shortcut id of a function key: "F1".."F11"; 0 for an id that is none of them.
QString ShortcutId(int functionKey);
int FunctionKeyOfShortcut(const QString& id);

/// Whether the desktop's description of a trigger is the bare key itself.
bool IsBareKeyTrigger(const QString& trigger, int functionKey);

}  // namespace brisko::wayland
