#include <QApplication>
#include <QDBusConnection>
#include <QFileInfo>
#include <QIcon>
#include <QLibraryInfo>
#include <chrono>
#include <cstdlib>
#include <string_view>

#include "Application.h"
#include "BriskoVersion.h"
#include "CommandLine.h"
#include "ControlClient.h"
#include "ControlService.h"
#include "InstanceLock.h"
#include "ProgramNames.h"
#include "SessionSignals.h"
#include "dialogs/HttpGet.h"
#include "dialogs/Look.h"
#include "dialogs/QtUserPrompts.h"
#include "dialogs/QtUserRequests.h"
#include "platform/Backend.h"
#include "platform/DisplayLoss.h"
#include "platform/decoder/SystemControlDecoder.h"
#include "platform/services/DataDirectory.h"
#include "platform/services/DesktopEntry.h"
#include "platform/services/DesktopIntents.h"
#include "settings/SettingsWithDefaults.h"
#include "widgets/BitmapStyle.h"
#include "widgets/NotifyIconHost.h"
#include "widgets/Pictures.h"

namespace {
// How long a later start waits for the running copy's answer.
constexpr std::chrono::milliseconds kAskRunningCopy{3000};

// The maker's web site of the update check: the environment's choice over the built-in one.
QString UpdateSite() {
    const QByteArray site = qgetenv("BRISKO_UPDATE_SITE");
    return site.isEmpty() ? QStringLiteral(BRISKO_DEFAULT_UPDATE_SITE) : QString::fromUtf8(site);
}

// One of the program's private files: in its library folder when installed, else beside the
// executable (the build tree); "" when missing.
QString PrivateFile(const QString& name) {
    const QString dir = QApplication::applicationDirPath();
    for (const QString& candidate :
         {brisko::UnderDirectory(dir, "../" BRISKO_MODULE_DIR "/" + name),
          brisko::UnderDirectory(dir, name)}) {
        if (QFileInfo::exists(candidate))
            return QFileInfo(candidate).canonicalFilePath();
    }
    return {};
}

// What the desktop's key bindings start with "--trigger Fn": the light trigger client, which
// reaches this copy without loading Qt, else the program itself.
QString TriggerProgram() {
    const QString client = PrivateFile(QStringLiteral(BRISKO_TRIGGER_CLIENT_FILE));
    return client.isEmpty() ? QApplication::applicationFilePath() : client;
}

}  // namespace

int main(int argc, char* argv[]) {
    // Worked out once here; everyone who reads settings or data files is handed them.
    brisko::SettingsWithDefaults settings(
        {}, brisko::SystemConfigFolders(std::getenv("XDG_CONFIG_DIRS")));
    const std::string dataDirectory = brisko::desktop::DataDirectory();
    if (const auto status = brisko::RunCommandLine(argc, argv, {settings.store(), dataDirectory}))
        return *status;
    // One copy per user and display, decided before anything else exists.
    brisko::InstanceLock lock;
    if (lock.acquire() == brisko::InstanceLock::Result::HeldElsewhere) {
        // A later start brings the running copy forward; one with the session stays silent.
        if (argc < 2 || std::string_view(argv[1]) != "-autostart") {
            QCoreApplication bus(argc, argv);
            brisko::AskRunningCopyToShow(brisko::StartupActivationToken(), kAskRunningCopy);
        }
        return 0;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(brisko::names::kProgram);
    // Desktops and portals know the program by its desktop file.
    QGuiApplication::setDesktopFileName(brisko::names::kApplicationId);
    QApplication::setQuitOnLastWindowClosed(false);

    const QString dataFolder = QString::fromStdString(dataDirectory);
    QIcon icon;
    for (const char* name : {"brisko.png", "brisko-32.png", "brisko-16.png"}) {
        if (const QPixmap picture = brisko::ShippedPicture(dataFolder, name); !picture.isNull())
            icon.addPixmap(picture);
    }
    QApplication::setWindowIcon(icon);
    try {
        QApplication::setStyle(new brisko::BitmapStyle(
            brisko::BitmapStyle::Set::Luna, brisko::UnderDirectory(dataFolder, "images")));
    } catch (const std::exception&) {
        // Without its picture strips the program keeps the desktop's own look.
    }

    brisko::SettingsStore& store = settings.store();
    namespace platform = brisko::platform;
    const platform::Backend backend = platform::MakeBackend(
        platform::ChooseSession(std::getenv("BRISKO_BACKEND"), std::getenv("WAYLAND_DISPLAY"),
                                std::getenv("XDG_SESSION_TYPE")),
        &store, TriggerProgram().toStdString());
    brisko::QtUserRequests requests;
    brisko::desktop::DesktopIntents intents(*backend.input, *backend.windows, *backend.launches,
                                            requests);
    platform::SystemControlDecoder system(intents, *backend.keys, dataDirectory);
    brisko::QtUserPrompts prompts;

    // The session end ends every process of this executable's name ("BRZ" when installed).
    const QString ownName = QFileInfo(QApplication::applicationFilePath()).fileName();
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    QStringList applicationFolders;
    for (const auto& folder : brisko::desktop::ApplicationFolders())
        applicationFolders << QString::fromStdString(folder);
    brisko::Application brisko(
        {system, store, prompts, arguments, nullptr, nullptr, ownName.toStdString(), dataFolder,
         &system, nullptr, UpdateSite(), QString(), applicationFolders,
         PrivateFile(brisko::kHttpModuleFile), settings.store().lockedSlots(),
         QLibraryInfo::path(QLibraryInfo::TranslationsPath),
         [&backend](const std::string& token) { backend.launches->handOn(token); },
         [&backend](const std::string& token, std::uintptr_t window) {
             backend.launches->arrived(token, window);
         }});
    brisko::SessionSignals sessionSignals;
    QObject::connect(&sessionSignals, &brisko::SessionSignals::sessionEnding, &brisko,
                     [&brisko] { brisko.endSession(); });
    QObject::connect(&sessionSignals, &brisko::SessionSignals::interrupted, &brisko,
                     [&brisko] { brisko.quitProgram(); });
    // Also sent at a mere checkpoint: only the slots are saved. The session's real end
    // arrives as SIGTERM or SIGHUP.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &brisko,
                     [&brisko](QSessionManager&) { brisko.commitData(); });
    requests.setTexts(&brisko.languageTexts());
    QObject::connect(backend.keys.get(), &platform::KeySource::pressed, &brisko,
                     &brisko::Application::onKeyPressed);
    QObject::connect(backend.keys.get(), &platform::KeySource::stateChanged, &brisko,
                     &brisko::Application::onKeyStateChanged);
    // A display server that goes away takes the program with it; the edits stay.
    platform::OnDisplayLost([&brisko] { brisko.saveBeforeLosingTheDisplay(); });
    brisko.start();
    // Later starts of the program (a second start, "--import", "--trigger") reach this copy
    // over the session bus.
    brisko::ControlService control;
    QObject::connect(&control, &brisko::ControlService::showRequested, &brisko,
                     &brisko::Application::showOnRequest);
    QObject::connect(&control, &brisko::ControlService::reloadSlotsRequested, &brisko,
                     &brisko::Application::reloadSlots);
    QObject::connect(&control, &brisko::ControlService::triggerRequested, &brisko,
                     &brisko::Application::onKeyPressed);
    control.setStatusSource([&] {
        const bool x11 = backend.session == platform::SessionKind::X11;
        return brisko::ControlService::Status{
            x11 ? "x11" : "wayland", QString::fromStdString(backend.keys->name()),
            QString::fromStdString(backend.input->name()), brisko.keyStatus()};
    });
    control.registerOn(QDBusConnection::sessionBus());

    const int result = QApplication::exec();
    backend.keys->releaseAll();
    return result;
}
