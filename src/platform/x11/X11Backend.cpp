/*
 * Builds the X11 mechanisms on the xcb connection of Qt's X11 application and stores them in the
 * backend; without such a connection nothing is changed. The key grabber comes first because the
 * synthetic keys use its keymap and the startup notifier takes its last press time. The window
 * states get the notifier so that found windows end their announcements.
 */
#include "X11Backend.h"

#include <QGuiApplication>

#include "KeyGrabber.h"
#include "Keymap.h"
#include "StartupNotifier.h"
#include "SyntheticKeys.h"
#include "WindowStates.h"

namespace brisko::x11 {

bool AddX11Mechanisms(platform::Backend& backend) {
    xcb_connection_t* connection = nullptr;
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        if (auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>())
            connection = x11->connection();
    }
    if (!connection)
        return false;
    // The root of the first screen in the setup, which is why the notifier is told screen 0.
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    auto keys =
        std::make_unique<KeyGrabber>(connection, root, std::make_unique<Keymap>(connection));
    // The raw grabber pointer, used for the keymap reference and the lambda, relies on
    // backend.keys keeping the grabber alive.
    KeyGrabber* grabber = keys.get();
    backend.input = std::make_unique<SyntheticKeys>(connection, grabber->keymap());
    auto notifier = std::make_unique<StartupNotifier>(
        connection, root, 0, [grabber] { return grabber->lastPressTime(); });
    // WindowStates keeps a raw pointer to the notifier that backend.launches owns after the move
    // below.
    backend.windows = std::make_unique<WindowStates>(connection, root, notifier.get());
    backend.launches = std::move(notifier);
    backend.keys = std::move(keys);
    return true;
}

}  // namespace brisko::x11
