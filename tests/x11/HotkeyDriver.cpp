// Runs the hotkey engine on the X11 backend, the way the program does: registration at every
// 16 ms tick and the dispatcher for every press. Slots come from the command line:
//   --log FILE          report lines: "ready", "hotkey ID", "saved", "message: TEXT"
//   --own-name NAME     the executable name that shutdown and restart terminate
//   F5=2 F5.path=P F5.show=3 F5.url=U F5.text=T
#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "X11Session.h"
#include "dialogs/QtUserRequests.h"
#include "hotkeys/BriskoError.h"
#include "hotkeys/HotkeyDispatcher.h"
#include "hotkeys/HotkeyRegistration.h"
#include "hotkeys/SystemCommands.h"
#include "platform/Backend.h"
#include "platform/decoder/SystemControlDecoder.h"
#include "platform/services/DataDirectory.h"
#include "platform/services/DesktopIntents.h"

namespace {
std::string Unescape(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}
}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    std::string log = "/dev/null";
    std::string ownName;
    brisko::SlotModel model;
    for (int n = 1; n <= brisko::kSlotCount; ++n)
        model.setAction(n, 0);
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--log" && i + 1 < argc) {
            log = argv[++i];
        } else if (arg == "--own-name" && i + 1 < argc) {
            ownName = argv[++i];
        } else if (arg.size() > 1 && arg[0] == 'F' && arg.find('=') != std::string::npos) {
            const auto eq = arg.find('=');
            const auto dot = arg.find('.');
            const std::string key = arg.substr(1, std::min(eq, dot) - 1);
            const int slot = std::stoi(key);
            const std::string value = Unescape(arg.substr(eq + 1));
            const std::string field = dot < eq ? arg.substr(dot + 1, eq - dot - 1) : "";
            if (field.empty())
                model.setAction(slot, std::stoi(value));
            if (field == "path")
                model.setProgramPath(slot, value);
            if (field == "show")
                model.setShowMode(slot, value);
            if (field == "url")
                model.setWebAddress(slot, value);
            if (field == "text")
                model.setInsertText(slot, value);
        }
    }

    // The backend is chosen as the program chooses it, so that the portal tests drive it too.
    namespace platform = brisko::platform;
    const platform::Backend backend = platform::MakeBackend(
        platform::ChooseSession(std::getenv("BRISKO_BACKEND"), std::getenv("WAYLAND_DISPLAY"),
                                std::getenv("XDG_SESSION_TYPE")));
    if (!backend.keys->available()) {
        brisko::testing::AppendLine(log, "unavailable");
        return 3;
    }
    // Messages go to the log; the search prompt is the program's own input box.
    struct Requests : brisko::QtUserRequests {
        std::string log;
        void showMessage(const std::string& text) override {
            brisko::testing::AppendLine(log, "message: " + text);
        }
        void showNotice(brisko::DesktopNotice) override {
            showMessage(brisko::GermanExtraText(brisko::ExtraText::NoMinimiseAll));
        }
    } requests;
    requests.log = log;
    brisko::desktop::DesktopIntents intents(*backend.input, *backend.windows, *backend.launches,
                                            requests);
    platform::SystemControlDecoder system(intents, *backend.keys, brisko::desktop::DataDirectory());
    constexpr brisko::WindowHandle kMainWindow = 1;
    brisko::HotkeyDispatcher dispatcher(system, model, kMainWindow,
                                        brisko::SystemVersionName(system),
                                        [&] { brisko::testing::AppendLine(log, "saved"); });
    if (!ownName.empty())
        dispatcher.setOwnExecutableName(ownName);
    QObject::connect(backend.keys.get(), &platform::KeySource::pressed,
                     [&](int slot, const QString& token) {
                         const int id = brisko::SlotHotkeyId(slot);
                         backend.launches->handOn(token.toStdString());
                         brisko::testing::AppendLine(log, "hotkey " + std::to_string(id));
                         try {
                             dispatcher.OnHotkeyMessage(static_cast<std::uintptr_t>(id));
                         } catch (const brisko::BriskoError& error) {
                             system.MessageBoxA(error.what());
                         }
                         backend.launches->handOn({});
                         brisko::testing::AppendLine(log, "done " + std::to_string(id));
                     });

    // The slots are fixed for the run: registered once, again whenever the desktop's answer
    // for a key changes, and every half second while another client holds one, as the
    // program retries such a key.
    QTimer retry;
    retry.setInterval(500);
    const auto registerAll = [&] {
        brisko::SyncHotkeyRegistration(system, kMainWindow, model);
        bool refused = false;
        for (int n = 1; n <= brisko::kSlotCount; ++n)
            refused = refused || (model.action(n) != 0 &&
                                  system.keyState(n).mark == brisko::KeyMark::TakenElsewhere);
        if (refused && !retry.isActive())
            retry.start();
        else if (!refused)
            retry.stop();
    };
    QObject::connect(&retry, &QTimer::timeout, &app, registerAll);
    QObject::connect(backend.keys.get(), &platform::KeySource::stateChanged, &app, registerAll,
                     Qt::QueuedConnection);
    QTimer::singleShot(0, &app, [&] {
        registerAll();
        brisko::testing::AppendLine(log, "ready");
    });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [&] { backend.keys->releaseAll(); });
    return app.exec();
}
