#include "ControlService.h"

#include "ControlBus.h"

namespace brisko {

ControlService::ControlService(QObject* parent) : QObject(parent) {}

bool ControlService::publish(QDBusConnection bus) {
    if (!bus.isConnected())
        return false;
    const bool exported = bus.registerObject(control_bus::kPath, control_bus::kInterface, this,
                                             QDBusConnection::ExportAllSlots);
    return exported && bus.registerService(control_bus::kService);
}

void ControlService::Show(const QString& activationToken) {
    emit showRequested(activationToken);
}

}  // namespace brisko
