#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

namespace brisko {

/// The running copy's object on the session bus (names in ControlBus.h), through which later
/// starts of the program reach it. Each method only reports what was asked as a signal; the
/// program decides what follows. A method is a public slot of the interface's name.
class ControlService : public QObject {
    Q_OBJECT
public:
    explicit ControlService(QObject* parent = nullptr);

    /// Exports the object and takes the service name on the bus. False when the bus is not
    /// there or the name is another's; the program runs on without it then.
    bool publish(QDBusConnection bus);

public slots:
    /// Show(s activation_token): the caller asks for the main window, raised and focused.
    void Show(const QString& activationToken);

signals:
    void showRequested(const QString& activationToken);
};

}  // namespace brisko
