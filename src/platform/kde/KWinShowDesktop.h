#pragma once

#include <QDBusConnection>
#include <QObject>

#include "platform/Mechanisms.h"

namespace brisko::kde {

/// Window placement on Plasma's Wayland session: a client cannot place another client's
/// window, but KWin's own "Show Desktop" shortcut toggles the desktop, while KWin's shortcuts
/// service (kglobalaccel, which KWin runs) is on the bus. The
/// service is watched, never started by asking.
class KWinShowDesktop : public QObject, public platform::WindowPlacement {
public:
    explicit KWinShowDesktop(QDBusConnection bus);

    std::string name() const override { return "KWin's Show Desktop"; }
    /// Started programs open as they like.
    void place(const desktop::StartedApplication&, platform::WindowState) override {}
    bool toggleShowingDesktop() override;

private:
    QDBusConnection bus_;
    bool running_ = false;  // the shortcuts service has an owner
};

}  // namespace brisko::kde
