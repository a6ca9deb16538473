#pragma once

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QStringList>
#include <functional>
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

    /// What Status answers.
    struct Status {
        QString session;
        QString keyMechanism;
        QString inputMechanism;
        QStringList keys;  // "ACTION\tMARK\tTRIGGER" for F1..F11
    };
    /// Where Status finds its answer; without one, Status is not offered.
    void setStatusSource(std::function<Status()> source) { status_ = std::move(source); }

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

signals:
    /// Show: a later start asks for the main window, raised and focused; token is the
    /// activation token (or startup id) that start was given, "" for none.
    void showRequested(const QString& token);
    /// ReloadSlots: the stored slots were changed from outside; the program takes them now.
    void reloadSlotsRequested();
    /// Trigger: slot n's action is to be performed as a press would; token is the activation
    /// token (or startup id) the caller was started with, "" for none.
    void triggerRequested(int slot, const QString& token);

private:
    std::optional<QDBusConnection> bus_;
    std::function<Status()> status_;
};

}  // namespace brisko
