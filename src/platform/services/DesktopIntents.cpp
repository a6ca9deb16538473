/*
 * Turns the program's intents into actions on a Linux desktop. Launches keep one order:
 * launches_.begin yields a startup id before anything starts, the id goes into the child's
 * environment, and on failure launches_.cancel withdraws it, while on success windows_.place gets
 * what identifies the new window together with the wanted state. Settings pages, file search and
 * the application menu use commands from the DesktopSettings tables, checked against programs
 * found on PATH. Keys and text go to input_, ends of the session to SessionControl.
 */
#include "DesktopIntents.h"

#include <QClipboard>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QGuiApplication>

#include <cctype>
#include <cstdlib>

#include "DesktopEntry.h"
#include "DesktopSettings.h"
#include "Launcher.h"
#include "SessionControl.h"
#include "WebSearch.h"

namespace brisko::desktop {

namespace {
bool OnPath(const std::string& program) {
    return !FindProgram(program).empty();
}

Desktop RunningDesktop() {
    const char* value = std::getenv("XDG_CURRENT_DESKTOP");
    return CurrentDesktop(value ? value : "");
}

// The scheme of an address ("https" of "https://..."), lower case; empty for anything else.
// One letter before the colon is a drive, not a scheme.
std::string UriScheme(const std::string& target) {
    const auto colon = target.find(':');
    if (colon == std::string::npos || colon < 2 ||
        !std::isalpha(static_cast<unsigned char>(target[0])))
        return {};
    std::string scheme = target.substr(0, colon);
    for (char& c : scheme) {
        const auto u = static_cast<unsigned char>(c);
        if (!std::isalnum(u) && c != '+' && c != '-' && c != '.')
            return {};
        c = static_cast<char>(std::tolower(u));
    }
    return scheme;
}

std::string FileName(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
}  // namespace

DesktopIntents::DesktopIntents(platform::Input& input, platform::WindowPlacement& windows,
                               platform::LaunchFeedback& launches, UserRequests& requests)
    : input_(input),
      windows_(windows),
      launches_(launches),
      requests_(requests),
      launcher_(std::make_unique<Launcher>()),
      session_(std::make_unique<SessionControl>()) {}

DesktopIntents::~DesktopIntents() = default;

bool DesktopIntents::startProgram(const std::string& program,
                                  const std::vector<std::string>& arguments,
                                  platform::WindowState state) {
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const std::string name = FileName(program);
    // A launcher script hands its startup id on to the program that opens the window.
    const StartupId startupId = launches_.begin({name, name, {}, {}, {}});
    const pid_t pid = launcher_->start(argv, StartupEnvironment(startupId));
    // A start without a pid withdraws the announced launch so the desktop stops waiting for it.
    if (pid <= 0) {
        launches_.cancel(startupId);
        return false;
    }
    // The file name is the only window class known for a bare program.
    windows_.place({pid, startupId.value, {name}}, state);
    return true;
}

bool DesktopIntents::startApplication(const std::string& entry, platform::WindowState state) {
    const auto application = DesktopEntry::Load(entry);
    // An entry that does not load fails like a failed launch.
    return application && launch(*application, state, {});
}

bool DesktopIntents::launch(const DesktopEntry& application, platform::WindowState state,
                            const std::vector<std::string>& uris) {
    const StartupId startupId =
        launches_.begin({application.name(), application.binary(), application.iconName(),
                         application.startupWindowClass(), application.path()});
    const auto started = application.launch(startupId, uris);
    if (!started) {
        launches_.cancel(startupId);
        return false;
    }
    // DesktopEntry::launch leaves its child unreaped; a D-Bus activation reports pid 0 and has no
    // child to reap.
    if (started->pid > 0)
        launcher_->reapWhenDone(started->pid);
    windows_.place(*started, state);
    return true;
}

bool DesktopIntents::open(const std::string& target, platform::WindowState state) {
    // An address goes to the user's application for its scheme, started as any application
    // so that its window gets the state; a browser that shows the page in a window it already
    // has keeps that window as it is. Files and the rest are the opener's.
    const std::string scheme = UriScheme(target);
    // No scheme, a drive letter or "file" skips this; a scheme with no default application falls
    // through to the opener too.
    if (!scheme.empty() && scheme != "file") {
        if (const auto handler = DesktopEntry::DefaultForScheme(scheme))
            return launch(*handler, state, {target});
    }
    // The opener gets only the variables of the activation token, not a startup id from a new
    // launch.
    return launcher_->openWithDesktop(target, StartupEnvironment(launches_.activationToken()));
}

bool DesktopIntents::showDesktop() {
    if (windows_.toggleShowingDesktop())
        return true;
    // The user is told when the desktop could not be toggled.
    requests_.showNotice(DesktopNotice::NoMinimiseAll);
    return false;
}

bool DesktopIntents::openSettings(platform::SettingsPage page) {
    auto command = SettingsCommand(page, RunningDesktop(), OnPath);
    // No command for the page, or a start without a pid, counts as failure.
    return command && launcher_->start(*command) > 0;
}

bool DesktopIntents::searchFiles(const std::string& folder) {
    auto command = FileSearchCommand(RunningDesktop(), folder, OnPath);
    return command && launcher_->start(*command) > 0;
}

bool DesktopIntents::openApplicationMenu() {
    const Desktop desktop = RunningDesktop();
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The shells' own menus are asked without waiting: the answer changes nothing here, and a
    // shell that is not running is never started by asking.
    QDBusMessage call;
    // Plasma opens its launcher menu; GNOME Shell shows its overview when OverviewActive is set to
    // true through Properties.Set.
    if (desktop == Desktop::Kde && bus.isConnected()) {
        call = QDBusMessage::createMethodCall("org.kde.plasmashell", "/PlasmaShell",
                                              "org.kde.PlasmaShell", "activateLauncherMenu");
    } else if (desktop == Desktop::Gnome && bus.isConnected()) {
        call = QDBusMessage::createMethodCall("org.gnome.Shell", "/org/gnome/Shell",
                                              "org.freedesktop.DBus.Properties", "Set");
        call << QString("org.gnome.Shell") << QString("OverviewActive")
             << QVariant::fromValue(QDBusVariant(true));
    }
    // A default-constructed message is invalid, so this holds only when a branch above built a
    // call; send's result only says the message was queued.
    if (call.type() == QDBusMessage::MethodCallMessage) {
        call.setAutoStartService(false);
        return bus.send(call);
    }
    // Kde and Gnome have no fallback commands, so with the bus disconnected they end in false.
    auto command = ApplicationMenuCommand(desktop, OnPath);
    return command && launcher_->start(*command) > 0;
}

void DesktopIntents::searchWeb(SearchService service) {
    // The search opens only once the term arrives; the callback holds this, so it must not run
    // after this object is gone.
    requests_.askSearchTerm(service, [this, service](const std::string& term) {
        open(SearchUrl(service, term), platform::WindowState::AsItOpens);
    });
}

void DesktopIntents::key(platform::Keysym keysym, bool down) {
    input_.key(keysym, down);
}

void DesktopIntents::prepareKeys() {
    input_.prepare();
}

bool DesktopIntents::putText(const std::string& text) {
    // The clipboard gets the text first, and only in a GUI application; typing follows once
    // pending input is flushed, and empty text returns false without typing.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        app->clipboard()->setText(QString::fromUtf8(text));
    input_.flush();
    return !text.empty() && input_.typeText(text);
}

void DesktopIntents::endSession(platform::SessionEnd how,
                                std::function<void(bool accepted)> answered) {
    // Each case hands the callback on to the matching SessionControl request.
    switch (how) {
        case platform::SessionEnd::PowerOff:
            return session_->powerOff(std::move(answered));
        case platform::SessionEnd::Reboot:
            return session_->reboot(std::move(answered));
        case platform::SessionEnd::LogOff:
            return session_->logOff(std::move(answered));
    }
}

void DesktopIntents::showMessage(const std::string& text) {
    requests_.showMessage(text);
}

void DesktopIntents::flush() {
    // Pending input goes out before queued session requests.
    input_.flush();
    session_->sendRequests();
}

}  // namespace brisko::desktop
