#pragma once

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <optional>

namespace brisko {

/// The running copy's object on the session bus (names in ControlBus.h). What later starts of
/// the program ask of it arrives here and leaves as signals.
class ControlService : public QDBusVirtualObject {
    Q_OBJECT
public:
    explicit ControlService(QObject* parent = nullptr);
    ~ControlService() override;

    /// Exports the object and claims the well-known name; false when the bus refuses either
    /// (no session bus, or another copy holds the name).
    bool registerOn(QDBusConnection bus);

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

signals:
    /// ReloadSlots: the stored slots were changed from outside; the program takes them now.
    void reloadSlotsRequested();

private:
    std::optional<QDBusConnection> bus_;
};

}  // namespace brisko
