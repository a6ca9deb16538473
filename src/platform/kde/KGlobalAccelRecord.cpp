/*
 * Follows kglobalaccel's record of one component over D-Bus. refresh reads all of the component's
 * shortcuts asynchronously into a map from function key to bound keys. forget unregisters
 * shortcuts, one message each, and flush waits until everything sent has arrived. A service
 * watcher tracks the owner, and change signals either start a new read or only report a change.
 * The optional is empty when the service is gone or answered nonsense, and holds an empty map when
 * the service runs without the component.
 */
#include "KGlobalAccelRecord.h"

#include <QDBusArgument>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>

#include "platform/wayland/PortalShortcuts.h"

namespace brisko::kde {

namespace {
constexpr const char* kRootPath = "/kglobalaccel";
constexpr const char* kRootInterface = "org.kde.KGlobalAccel";
constexpr const char* kComponentInterface = "org.kde.kglobalaccel.Component";
constexpr int kQtKeyF1 = 0x01000030;

// allShortcutInfos: a(ssssssaiai): the shortcut's unique and friendly name, the component's, the
// context's, then the keys and the default keys.
std::map<int, wayland::ShortcutRecord::Keys> ParseInfos(const QDBusArgument& arg) {
    std::map<int, wayland::ShortcutRecord::Keys> out;
    arg.beginArray();
    while (!arg.atEnd()) {
        QString fields[6];
        QList<int> keys, defaults;
        arg.beginStructure();
        for (QString& field : fields)
            arg >> field;
        arg >> keys >> defaults;
        arg.endStructure();
        // Shortcuts whose unique name is not a function-key id are skipped; the structure has
        // already been read fully, so the stream stays aligned.
        const int functionKey = wayland::FunctionKeyOfShortcut(fields[0]);
        if (functionKey == 0)
            continue;
        auto& held = out[functionKey];
        // Zero marks an unused slot; any other key is stored as its function key, and a modified
        // or non-function key is stored as 0.
        for (int key : keys)
            if (key != 0)
                held.push_back(FunctionKeyOfQtKey(key));
    }
    arg.endArray();
    return out;
}
}  // namespace

int FunctionKeyOfQtKey(int qtKey) {
    // Qt numbers F1 upward from 0x01000030, so F1 gives 1 and F11 gives 11. F12 gives 12, and
    // modifier bits add far more than 11, so both give 0.
    const int key = qtKey - kQtKeyF1 + 1;
    return key >= 1 && key <= 11 ? key : 0;
}

KGlobalAccelRecord::KGlobalAccelRecord(QDBusConnection bus, QString component, int answerMs)
    : bus_(std::move(bus)), component_(std::move(component)), answerMs_(answerMs) {
    if (!bus_.isConnected())
        return;
    auto* watcher =
        new QDBusServiceWatcher(kService, bus_, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& newOwner) {
                // Losing the owner drops the record, since whatever it held is gone.
                running_ = !newOwner.isEmpty();
                if (!running_)
                    shortcuts_.reset();
                emit changed();
            });
    // Both change signals of the root object go to one slot, which filters by component.
    for (const char* signal : {"yourShortcutGotChanged", "yourShortcutsChanged"})
        bus_.connect(kService, kRootPath, kRootInterface, signal, this,
                     SLOT(onShortcutChanged(QDBusMessage)));
}

QDBusMessage KGlobalAccelRecord::call(const QString& path, const QString& interface,
                                      const QString& method) const {
    auto message = QDBusMessage::createMethodCall(kService, path, interface, method);
    // With auto-start off, a call to a name that has no owner fails instead of starting
    // kglobalaccel.
    message.setAutoStartService(false);
    return message;
}

void KGlobalAccelRecord::refresh() {
    // Each read takes a ticket, and an answer that arrives after a newer read has started is
    // dropped.
    const unsigned ticket = ++reads_;
    auto message = call("/component/" + component_, kComponentInterface, "allShortcutInfos");
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(message, answerMs_), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, ticket](QDBusPendingCallWatcher* w) {
                w->deleteLater();
                if (ticket != reads_)
                    return;
                const QDBusMessage reply = w->reply();
                if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
                    reply.arguments().first().userType() == qMetaTypeId<QDBusArgument>()) {
                    running_ = true;
                    shortcuts_ = ParseInfos(reply.arguments().first().value<QDBusArgument>());
                } else if (reply.errorName() == "org.freedesktop.DBus.Error.UnknownObject" ||
                           reply.errorName() == "org.freedesktop.DBus.Error.UnknownMethod") {
                    running_ = true;  // no component yet: nothing is held
                    shortcuts_.emplace();
                } else {
                    shortcuts_.reset();  // not running, or an answer that makes no sense
                }
                // read is emitted for every current answer, whatever it held.
                emit read();
            });
}

void KGlobalAccelRecord::forget(const std::vector<int>& functionKeys) {
    for (int key : functionKeys) {
        auto message = call(kRootPath, kRootInterface, "unregister");
        message << component_ << wayland::ShortcutId(key);
        // Sent without waiting for a reply; the local copy is updated at once rather than after
        // kglobalaccel acts.
        bus_.send(message);
        if (shortcuts_)
            shortcuts_->erase(key);
    }
}

// Blocks for up to answerMs_; the ping's reply, error or timeout is discarded.
void KGlobalAccelRecord::flush() {
    // The bus delivers one connection's messages in order: an answer to this means that every
    // earlier call has reached kglobalaccel.
    bus_.call(call(kRootPath, "org.freedesktop.DBus.Peer", "Ping"), QDBus::Block, answerMs_);
}

void KGlobalAccelRecord::onShortcutChanged(const QDBusMessage& message) {
    const auto args = message.arguments();
    // The first string of the first argument is taken as the component name: a change to this
    // component re-reads it, and any other change only emits changed.
    if (!args.isEmpty() && args.first().toStringList().value(0) == component_)
        refresh();
    else
        emit changed();
}

}  // namespace brisko::kde
