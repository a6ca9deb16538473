#pragma once

#include <QDBusConnection>
#include <QObject>

#include "platform/Mechanisms.h"

namespace brisko::wayland {

/// Window placement on Plasma's Wayland session: a client cannot place another client's
/// window, but KWin's own "Show Desktop" shortcut toggles the desktop, while KWin's shortcuts
/// service is on the bus (a daemon of its own on Plasma 5, KWin itself on Plasma 6). The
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

}  // namespace brisko::wayland
