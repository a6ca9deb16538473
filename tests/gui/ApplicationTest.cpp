/*
 * Runs the whole Application over a fake system, settings store, prompts, URL opener and tray
 * host, with its start-up timers running for real, and checks what the user sees and what reaches
 * the store. Program builds one application per test; a test seeds the fakes, calls start(), and
 * mostly waits past the full restore (kAfterRestoreMs) before checking. The cases cover the first
 * start, autostart into the tray, the tray menu, the order of writes at close, session end, slot
 * restore and key dispatch, slots locked by a layered store, and the language file applied at the
 * first tick.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include "FakeNotifyIconHost.h"
#include "FakeSettingsStore.h"
#include "FakeSystemControl.h"
#include "FakeUrlOpener.h"
#include "FakeUserPrompts.h"
#include "app/Application.h"
#include "app/MainWindow.h"
#include "app/SplashWindow.h"
#include "dialogs/InfoDialog.h"
#include "dialogs/OptionsDialog.h"
#include "dialogs/TextEditorDialog.h"
#include "dialogs/UpdateDialog.h"
#include "storage/LanguageFile.h"
#include "storage/LayeredSettingsStore.h"
#include "widgets/ImageButton.h"
#include "widgets/TrayIcon.h"

namespace brisko {
namespace {

using testing::FakeNotifyIconHost;
using testing::FakeSettingsStore;
using testing::FakeSystemControl;
using testing::FakeUrlOpener;
using testing::FakeUserPrompts;

// One running program over fakes. The start-up timers run for real.
struct Program {
    // The raw tray pointer is taken before the host is moved into the Environment, so the test can
    // still drive the host that the application now owns. The tray lambda captures this and reads
    // trayThere at each call, so a test can make the notification area appear or vanish while the
    // program runs.
    explicit Program(QStringList arguments = {}, bool withTray = true) : trayThere(withTray) {
        auto host = std::make_unique<FakeNotifyIconHost>();
        tray = host.get();
        // The version file lies in this program's own temporary directory, so the programs built
        // side by side in one test each get their own.
        app = std::make_unique<Application>(
            Application::Environment{system,
                                     store,
                                     prompts,
                                     arguments,
                                     std::move(host),
                                     [this] { return trayThere; },
                                     "BRZ",
                                     BRISKO_TEST_DATA_DIR,
                                     nullptr,
                                     &opener,
                                     "http://127.0.0.1:1",
                                     cache.path() + "/version.nfo",
                                     {},
                                     {},
                                     {},
                                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)});
    }
    // Kept apart from construction so a test can fill the store and set the prompts' answers
    // before anything is read.
    void start() { app->start(); }

    bool trayThere;  // whether the desktop has a notification area right now
    FakeSystemControl system;
    FakeSettingsStore store;
    FakeUserPrompts prompts;
    FakeUrlOpener opener;
    QTemporaryDir cache;
    // Not owned: the object belongs to the application through the moved host, and it lives as
    // long as app.
    FakeNotifyIconHost* tray;
    // Declared last, so it is destroyed first, while the fakes it holds references to still exist.
    std::unique_ptr<Application> app;
};

// The restore replaces slot edits made in the first 2600 ms; waiting 2800 ms leaves a 200 ms
// margin after it.
constexpr int kAfterRestoreMs = 2800;

TEST(ApplicationTest, FirstStartWithNoSettings) {
    Program p;
    p.start();
    // An empty store gives every slot action 0.
    for (int n = 1; n <= kSlotCount; ++n)
        EXPECT_EQ(p.app->model().action(n), 0) << n;
    SplashWindow& splash = p.app->splash();
    EXPECT_TRUE(splash.isVisible());
    EXPECT_EQ(splash.size(), QSize(379, 252));
    EXPECT_TRUE(splash.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(splash.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(splash.geometry().center(), QGuiApplication::primaryScreen()->geometry().center());
    EXPECT_FALSE(p.app->mainWindow().isVisible()) << "kept out of sight behind the splash";
    EXPECT_TRUE(p.app->mainWindow().welcomePageShown());
    EXPECT_EQ(p.app->mainWindow().style(), InterfaceStyle::Blue);
    EXPECT_EQ(p.app->options().styleChoice(), InterfaceStyle::Blue);

    // 200 ms in, no box has appeared yet, and since every slot is free none is registered.
    QTest::qWait(200);
    EXPECT_TRUE(p.prompts.log.isEmpty());
    EXPECT_TRUE(p.system.registered().empty()) << "free slots are not registered";

    QTest::qWait(kAfterRestoreMs);
    EXPECT_FALSE(p.app->splash().isVisible());
    EXPECT_TRUE(p.app->mainWindow().isVisible());
    // Centred up to half the frame, which is not known before the window is first shown.
    const QPoint offCentre = p.app->mainWindow().frameGeometry().center() -
                             QGuiApplication::primaryScreen()->availableGeometry().center();
    // Three pixels either way allow for the frame, which is known only once the window has been
    // shown.
    EXPECT_LE(std::abs(offCentre.x()), 3) << offCentre.x();
    EXPECT_LE(std::abs(offCentre.y()), 3) << offCentre.y();
    // The beep comes first, then the first-start notice; the notice holds three blank-line breaks.
    ASSERT_EQ(p.prompts.log.size(), 2) << p.prompts.log.join("\n").toStdString();
    EXPECT_EQ(p.prompts.log[0], "Beep");
    EXPECT_TRUE(p.prompts.log[1].startsWith(
        "Information: Erster Start / First Start | Dies ist der erste Start von Brisko.\n\n"));
    EXPECT_EQ(p.prompts.log[1].count("\n\n"), 3);
    // Written only after the notice has been confirmed.
    EXPECT_EQ(p.store.get("FirstStart"), "Yes");
}

TEST(ApplicationTest, FirstStartNoticeOnlyWhileFirstStartIsEmpty) {
    // seen has a non-empty FirstStart and gets no notice; cancelled answers the notice with
    // Cancel, so FirstStart is not written; unwritable refuses writes.
    Program seen, cancelled, unwritable;
    seen.store.set("FirstStart", "irgendwas");
    cancelled.prompts.informationOk = false;
    seen.start();
    cancelled.start();
    unwritable.start();
    // Turned off after start() but before the timers fire, so only the write that follows the
    // notice fails, and the error box names the key.
    unwritable.store.writable = false;
    QTest::qWait(kAfterRestoreMs);
    EXPECT_TRUE(seen.prompts.log.isEmpty());
    EXPECT_EQ(cancelled.prompts.named("Information").size(), 1);
    EXPECT_FALSE(cancelled.store.has("FirstStart"));
    EXPECT_EQ(
        unwritable.prompts.named("Error"),
        QStringList{QString::fromUtf8("Error: Fehler beim Setzen der Daten für 'FirstStart'")});
    EXPECT_FALSE(unwritable.store.has("FirstStart"));
}

TEST(ApplicationTest, AutostartHidesIntoTheTrayOnlyForTheExactFirstArgument) {
    // Only the first program hides at start: the argument is compared case-sensitively and only in
    // first position; noTray has the argument but no notification area yet.
    Program autostart({"-autostart"}), capital({"-Autostart"}), second({"x", "-autostart"}),
        noTray({"-autostart"}, false);
    autostart.store.set("F4", "17");
    autostart.store.set("F4c", "Gruss");
    autostart.store.set("Lang", "English");
    for (Program* p : {&autostart, &capital, &second, &noTray})
        p->start();
    QTest::qWait(kAfterRestoreMs);
    EXPECT_FALSE(autostart.app->mainWindowBuilt()) << "hidden from the start: never built";
    EXPECT_TRUE(autostart.tray->shown);
    EXPECT_TRUE(autostart.app->tray().active());
    // The keys work without the window: registered, dispatched, and the slot rules applied.
    EXPECT_EQ(autostart.system.registered(), std::set<int>{258});
    autostart.app->onKeyPressed(4);
    EXPECT_EQ(autostart.system.callsNamed("SetClipboardText").size(), 1u);
    // Leaving the insert-text action drops the slot's text, while the registration stays because
    // the slot is still in use.
    autostart.app->model().setAction(4, 8);
    QTest::qWait(50);
    EXPECT_EQ(autostart.app->model().insertText(4), "") << "a text only for an insert-text slot";
    EXPECT_EQ(autostart.system.registered(), std::set<int>{258});
    EXPECT_TRUE(capital.app->mainWindow().isVisible());
    EXPECT_TRUE(second.app->mainWindow().isVisible());
    EXPECT_FALSE(capital.tray->shown || second.tray->shown);
    // A panel that comes later in the session: the program waits for its notification area
    // and goes there, its window never shown.
    EXPECT_FALSE(noTray.app->mainWindowBuilt() && noTray.app->mainWindow().isVisible());
    EXPECT_FALSE(noTray.tray->shown);
    // Once the area appears, the waiting program adds its icon within the ten seconds allowed,
    // still without showing the window.
    noTray.trayThere = true;
    EXPECT_TRUE(QTest::qWaitFor([&] { return noTray.tray->shown; }, 10000));
    EXPECT_FALSE(noTray.app->mainWindowBuilt() && noTray.app->mainWindow().isVisible());
    // Hidden where there is no notification area at all, the window is minimised instead: it
    // stays reachable.
    capital.trayThere = false;
    capital.app->hideToTray();
    EXPECT_TRUE(capital.app->mainWindow().isMinimized());
    EXPECT_FALSE(capital.tray->shown);

    // The double click builds the window on first use and removes the icon; a tolerance of 4 in
    // Manhattan length allows for rounding when it is centred.
    autostart.tray->send(WM_LBUTTONDBLCLK);
    ASSERT_TRUE(autostart.app->mainWindowBuilt());
    EXPECT_TRUE(autostart.app->mainWindow().isVisible());
    const QPoint offCentre = autostart.app->mainWindow().geometry().center() -
                             QGuiApplication::primaryScreen()->availableGeometry().center();
    EXPECT_LE(offCentre.manhattanLength(), 4) << "first shown in the middle of the screen";
    // The language loaded at the start reaches the windows built later.
    EXPECT_EQ(autostart.app->mainWindow().menuBar()->actions()[0]->text(), "&File");
    EXPECT_EQ(autostart.app->options().languageChoice(), LanguageListItem("English"));
    EXPECT_FALSE(autostart.tray->shown);
    EXPECT_FALSE(autostart.app->tray().active());
}

TEST(ApplicationTest, TrayMenuAndSingleActivation) {
    Program p;
    p.start();
    p.app->hideToTray();
    EXPECT_TRUE(p.tray->shown);
    ASSERT_EQ(p.tray->count(FakeNotifyIconHost::Op::Add), 1);
    EXPECT_EQ(p.tray->last().szTip, "Brisko");
    // A tray with double clicks: a single click leaves the window hidden.
    p.tray->send(WM_LBUTTONUP);
    QTest::qWait(QApplication::doubleClickInterval() + 100);
    EXPECT_FALSE(p.app->mainWindow().isVisible());
    EXPECT_TRUE(p.tray->shown);
    // A tray that sends single activations only: there the click shows it.
    p.tray->doubleClicks = false;
    p.tray->send(WM_LBUTTONUP);
    EXPECT_TRUE(p.app->mainWindow().isVisible());
    EXPECT_FALSE(p.tray->shown);

    QMenu& menu = p.app->trayMenu();
    ASSERT_EQ(menu.actions().size(), 3);
    EXPECT_EQ(menu.actions()[0]->text(), "Brisko &starten");
    EXPECT_TRUE(menu.actions()[1]->isSeparator());
    EXPECT_EQ(menu.actions()[2]->text(), "Brisko &beenden");

    // Ending from the tray menu emits finished once, removes the icon and writes the slots (free
    // slot 1 as "0").
    QSignalSpy finished(p.app.get(), &Application::finished);
    p.app->hideToTray();
    menu.actions()[2]->trigger();
    EXPECT_EQ(finished.size(), 1);
    EXPECT_FALSE(p.tray->shown);
    EXPECT_EQ(p.store.get("F1"), "0");
}

TEST(ApplicationTest, ClosingWritesLanguageStyleAndSlotsInOrder) {
    Program p;
    p.start();
    MainWindow& main = p.app->mainWindow();
    // Slot 1 is given action 2 with a program path and show mode "3"; language 1 is English and
    // RadioButton3 chooses the Luna style.
    p.app->model().setAction(1, 2);
    p.app->model().setProgramPath(1, "/usr/bin/xterm");
    p.app->model().setShowMode(1, "3");
    p.app->options().selectLanguage(1);
    p.app->options().findChild<QRadioButton*>("RadioButton3")->setChecked(true);
    // Cleared so that index 0 of the log is the first write made by the close.
    p.store.log.clear();
    QSignalSpy finished(p.app.get(), &Application::finished);
    main.close();
    EXPECT_EQ(finished.size(), 1);
    ASSERT_GE(p.store.log.size(), 3u);
    // The language is written first, then the style, then the slots.
    EXPECT_EQ(p.store.log[0], "Write(Lang, \"English\")");
    EXPECT_EQ(p.store.log[1], "Write(Style, \"Luna\")");
    EXPECT_EQ(p.store.log[2], "Write(F1, \"2\")");
    EXPECT_EQ(p.store.get("F1a"), "/usr/bin/xterm");
    EXPECT_EQ(p.store.get("F1aa"), "3");
    EXPECT_FALSE(p.app->splash().isVisible());
}

TEST(ApplicationTest, ClosingWithoutALanguageChoiceWritesNoLanguage) {
    Program p;
    // An unknown language name leaves the options without a language choice, so no language is
    // written; the stored name stays while the default style and the slots are written.
    p.store.set("Lang", "Klingonisch");
    p.start();
    QSignalSpy finished(p.app.get(), &Application::finished);
    p.app->splash().close();  // refused: it would end the program without saving
    EXPECT_EQ(finished.size(), 0);
    EXPECT_TRUE(p.app->splash().isVisible());
    p.app->quitProgram();
    EXPECT_EQ(finished.size(), 1);
    EXPECT_EQ(p.store.get("Lang"), "Klingonisch");
    EXPECT_EQ(p.store.get("Style"), "Blue");
    EXPECT_EQ(p.store.get("F11"), "0");
}

TEST(ApplicationTest, ARefusedWriteAtCloseIsShownAndTheSlotsAreStillTried) {
    Program p;
    p.start();
    // Every write fails from here on; the first failure shows an error box and ending() still
    // reports that the program ends.
    p.store.writable = false;
    p.app->quitProgram();
    EXPECT_GE(p.prompts.named("Error").size(), 1);
    EXPECT_TRUE(p.app->ending());
}

TEST(ApplicationTest, SessionEndSavesSlotsButNotStyleAndEndsEveryCopy) {
    Program p;
    // Only process 42 carries the program's name "BRZ" and it is the program's own, so the single
    // terminate call hits it; the fake signals that by throwing OwnProcessEnded.
    p.system.processes = {{0, 41, "/usr/bin/xterm"}, {0, 42, "BRZ"}};
    p.system.ownProcessId = 42;
    p.start();
    p.app->hideToTray();
    p.app->model().setAction(3, 8);
    p.app->options().selectLanguage(0);
    p.store.log.clear();
    EXPECT_THROW(p.app->endSession(), testing::OwnProcessEnded);
    // The slots are saved before the process ends, while language and style are not written at
    // all.
    EXPECT_EQ(p.store.get("F3"), "8");
    EXPECT_FALSE(p.store.has("Lang"));
    EXPECT_FALSE(p.store.has("Style"));
    EXPECT_EQ(p.system.callsNamed("TerminateProcess").size(), 1u);
}

TEST(ApplicationTest, EndingBeforeTheFirstTickKeepsTheStoredTextSlots) {
    // An error box during start-up, or a session that ends at once, can come before the first
    // tick has given the text slots their action.
    Program ended, closed;
    ended.system.processes = {{0, 42, "BRZ"}};
    ended.system.ownProcessId = 42;
    for (Program* p : {&ended, &closed}) {
        // A text slot whose action arrives only at the first tick; both programs end before that
        // tick, yet must write the stored action and text back unchanged, CRLF included.
        p->store.set("F3", "17");
        p->store.set("F3c", "Guten Tag\r\nWelt");
        p->start();
    }
    EXPECT_THROW(ended.app->endSession(), testing::OwnProcessEnded);
    closed.app->quitProgram();
    for (Program* p : {&ended, &closed}) {
        EXPECT_EQ(p->store.get("F3"), "17");
        EXPECT_EQ(p->store.get("F3c"), "Guten Tag\r\nWelt");
    }
}

TEST(ApplicationTest, StoredSlotsAreRestoredRegisteredAndDispatched) {
    Program p;
    p.store.set("F5", "2");
    p.store.set("F5a", "/usr/bin/xterm");
    p.store.set("F5aa", "3");
    p.store.set("F10", "17");
    p.store.set("F10c", "erste\r\nzweite");
    p.store.set("Willkommen", "Nein");
    p.start();
    // Creation already set the program slot; the text slot follows at the first tick.
    EXPECT_EQ(p.app->model().action(5), 2);
    EXPECT_EQ(p.app->model().showMode(5), "3");
    EXPECT_FALSE(p.app->mainWindow().welcomePageShown());
    QTest::qWait(100);
    // After the first tick the text slot has its action and its text, with CRLF turned into LF.
    EXPECT_EQ(p.app->model().action(10), 17);
    EXPECT_EQ(p.app->model().insertText(10), "erste\nzweite");
    // Slots 5 and 10 are registered and free slot 1 is not.
    EXPECT_TRUE(p.system.registered().count(259));
    EXPECT_TRUE(p.system.registered().count(264));
    EXPECT_FALSE(p.system.registered().count(255));
    EXPECT_TRUE(p.app->mainWindow().row(5).modeItem(1)->isChecked());

    p.system.clear();
    p.app->onKeyPressed(5);
    // The open call carries the stored path and the show mode 3 as its last argument.
    const auto opened = p.system.callsNamed("ShellExecuteA");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_NE(opened[0].find("/usr/bin/xterm"), std::string::npos);
    EXPECT_NE(opened[0].find(", 3)"), std::string::npos);

    // An edit in the first 2600 ms is replaced by the full restore.
    p.app->model().setAction(5, 8);
    QTest::qWait(kAfterRestoreMs);
    EXPECT_EQ(p.app->model().action(5), 2);
}

TEST(ApplicationTest, AHandlerErrorIsShownAndTheProgramGoesOn) {
    Program p;
    p.store.set("F2", "2");
    p.store.set("F2a", "/bin/true");
    // A show mode that is not a number makes the handler fail when the key is pressed; the error
    // is shown, nothing is opened, and the program keeps running.
    p.store.set("F2aa", "x");
    p.start();
    p.app->onKeyPressed(2);
    ASSERT_EQ(p.prompts.named("Error").size(), 1);
    EXPECT_TRUE(p.prompts.log.first().contains("'x' ist kein gültiger Integerwert"));
    EXPECT_TRUE(p.system.callsNamed("ShellExecuteA").empty());
}

TEST(ApplicationTest, AFailedStartUpStepShowsOneBoxWhileTheKeysWork) {
    // The installation's pictures with one broken, and a language file that cannot be read.
    QTemporaryDir install;
    ASSERT_TRUE(QDir(install.path()).mkpath("images"));
    // A directory named like the language file, so the file cannot be read; the second picture is
    // 64 zero bytes.
    ASSERT_TRUE(QDir(install.path()).mkpath("English.lang"));
    ASSERT_TRUE(
        QFile::copy(BRISKO_TEST_DATA_DIR "/images/01.JPG", install.path() + "/images/01.JPG"));
    QFile broken(install.path() + "/images/02.JPG");
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write(QByteArray(64, '\0'));
    broken.close();
    Program p;
    p.store.set("Style", "Luna");
    p.store.set("Lang", "English");
    p.store.set("Path", install.path().toStdString());
    p.store.set("FirstStart", "Yes");
    p.store.set("F4", "8");
    QStringList keysWhileShown;
    // Runs while each box is on screen: it waits up to 3 s for slot 4 to be registered, presses
    // the key and records whether it was registered and how many keyboard events were sent.
    p.prompts.whileShown = [&] {
        const bool registered =
            QTest::qWaitFor([&] { return p.system.registered().count(258) != 0; }, 3000);
        p.system.clear();
        p.app->onKeyPressed(4);
        keysWhileShown
            << QString("%1 %2").arg(registered).arg(p.system.callsNamed("keybd_event").size());
    };
    p.start();
    QTest::qWait(300);
    // The broken picture gives one error box and the unreadable language file one message; nothing
    // else is shown.
    EXPECT_EQ(p.prompts.named("Error").size(), 1) << p.prompts.log.join("\n").toStdString();
    EXPECT_EQ(p.prompts.named("Message").size(), 1) << p.prompts.log.join("\n").toStdString();
    EXPECT_EQ(keysWhileShown.join(", ").toStdString(), "1 4, 1 4")
        << "in front of each box the key is registered and types its Ctrl+C";
}

TEST(ApplicationTest, DialogsStayAboveTheMainWindowUntilClosed) {
    Program p;
    p.start();
    MainWindow& w = p.app->mainWindow();
    w.show();
    // Each dialog must be window-modal with the main window as its transient parent, and the main
    // window is disabled while it is open.
    const auto open = [&](const char* command, QWidget& dialog) {
        w.action(command)->trigger();
        EXPECT_FALSE(w.isEnabled()) << command;
        EXPECT_TRUE(dialog.isVisible()) << command;
        EXPECT_EQ(dialog.windowModality(), Qt::WindowModal) << command;
        ASSERT_NE(dialog.windowHandle(), nullptr);
        EXPECT_EQ(dialog.windowHandle()->transientParent(), w.windowHandle()) << command;
    };
    open("Optionen1", p.app->options());
    // Esc closes each dialog as its own way out does: the options save.
    QTest::keyClick(&p.app->options(), Qt::Key_Escape);
    EXPECT_FALSE(p.app->options().isVisible());
    EXPECT_TRUE(w.isEnabled());
    EXPECT_EQ(p.store.get("Willkommen"), "Ja");
    for (auto [command, dialog] : std::initializer_list<std::pair<const char*, QWidget*>>{
             {"Info1", &p.app->info()}, {"Briskoaktualisieren1", &p.app->update()}}) {
        open(command, *dialog);
        QTest::keyClick(dialog, Qt::Key_Escape);
        EXPECT_FALSE(dialog->isVisible()) << command;
        EXPECT_TRUE(w.isEnabled()) << command;
    }
    // The editor opens only for a slot with the insert-text action.
    p.app->model().setAction(4, 17);
    p.app->editor().openForSlot(4);
    EXPECT_EQ(p.app->editor().windowHandle()->transientParent(), w.windowHandle());
    QTest::keyClick(p.app->editor().buffer(4), Qt::Key_Escape);
    EXPECT_FALSE(p.app->editor().isVisible());
    EXPECT_TRUE(w.isEnabled());
}

TEST(ApplicationTest, EveryMenuCommandReachesItsWindow) {
    Program p;
    p.start();
    QTest::qWait(50);
    MainWindow& w = p.app->mainWindow();
    QSignalSpy finished(p.app.get(), &Application::finished);
    // Closes the dialog after checking it, so the next command starts with no dialog open.
    auto shown = [](QWidget& dialog) {
        const bool visible = dialog.isVisible();
        dialog.close();
        return visible;
    };
    // Clears the log so the next command's box is seen on its own.
    auto asked = [&p](const char* box) {
        const bool was = !p.prompts.named(box).isEmpty();
        p.prompts.log.clear();
        return was;
    };
    // What each command visibly does; a command missing here fails the test.
    const std::map<QString, std::function<bool()>> effects{
        {"HotKeyVerteilungladen1", [&] { return asked("Open:"); }},
        {"HotKeyVerteilungspeichern1", [&] { return asked("Save:"); }},
        {"AlleHotKeyslschen1", [&] { return asked("YesNo:"); }},
        {"Willkommen1", [&] { return w.welcomePageShown(); }},
        {"HotKeysetzen1", [&] { return !w.welcomePageShown(); }},
        {"Optionen1", [&] { return shown(p.app->options()); }},
        {"Briskoaktualisieren1", [&] { return shown(p.app->update()); }},
        {"Info1", [&] { return shown(p.app->info()); }},
        {"Hilfe1", [&] { return p.opener.opened == QStringList{p.app->helpUrl().toString()}; }},
        {"Beenden1", [&] { return finished.size() == 1; }},
        // Without the desktop's key settings nothing happens (KeyMarks tests the offer).
        {"DesktopShortcuts1", [] { return true; }},
    };
    QStringList order;
    for (QAction* menu : w.menuBar()->actions())
        for (QAction* item : menu->menu()->actions())
            if (!item->isSeparator())
                order << item->objectName();
    // Eleven commands, separators left out; the map above must name an effect for each of them.
    ASSERT_EQ(order.size(), 11);
    order.removeAll("Beenden1");
    // Triggered last because it emits finished and ends the program.
    order << "Beenden1";  // last: it ends the program
    for (const QString& name : order) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(effects.count(name)) << "a menu command without a known effect";
        // The file commands work on the slot page, the slot page's command on the welcome page.
        if (name == "HotKeysetzen1")
            w.showWelcomePage(true);
        else if (name != "Willkommen1" && w.welcomePageShown())
            w.showSlotPage(true);
        p.prompts.log.clear();
        w.action(name.toLatin1().constData())->trigger();
        EXPECT_TRUE(effects.at(name)());
    }
    // The help address points to the German help page, and that file exists in the test data.
    EXPECT_TRUE(p.app->helpUrl().toLocalFile().endsWith("/help/de/index.html"));
    EXPECT_TRUE(QFile::exists(p.app->helpUrl().toLocalFile()));
}

TEST(ApplicationTest, ACheckpointSavesTheSlotsAndEndsNothing) {
    Program p;
    p.system.processes = {{0, 42, "BRZ"}};
    p.system.ownProcessId = 42;
    p.start();
    // The checkpoint writes the changed slot, but the program does not end and no process is
    // terminated.
    p.app->model().setAction(2, 8);
    p.app->commitData();
    EXPECT_EQ(p.store.get("F2"), "8");
    EXPECT_FALSE(p.app->ending());
    EXPECT_TRUE(p.system.callsNamed("TerminateProcess").empty());
}

TEST(ApplicationTest, ALockedKeyKeepsTheAdministratorsValuesWhateverTheUserDoes) {
    FakeSettingsStore user, site;
    // The site layer locks F5 and gives a default for F6; the user's own values for F5 sit
    // underneath.
    site.set("Locked", "F5");
    site.set("F5", "18");
    site.set("F5a", "https://schule.example");
    site.set("F5aa", "3");
    site.set("F6", "8");
    user.set("F5", "2");
    user.set("F5a", "/usr/bin/xterm");
    LayeredSettingsStore store(user, {&site});
    FakeSystemControl system;
    FakeUserPrompts prompts;
    FakeUrlOpener opener;
    QTemporaryDir dir;
    Application app({system,
                     store,
                     prompts,
                     {},
                     std::make_unique<FakeNotifyIconHost>(),
                     [] { return true; },
                     "BRZ",
                     BRISKO_TEST_DATA_DIR,
                     nullptr,
                     &opener,
                     "http://127.0.0.1:1",
                     dir.path() + "/version.nfo",
                     {},
                     {},
                     store.lockedSlots()});
    app.start();
    SlotModel& model = app.model();
    MainWindow& window = app.mainWindow();
    // The locked slot shows the site's values, not the user's, and F6 takes the site default.
    EXPECT_EQ(model.action(5), 18);
    EXPECT_EQ(model.webAddress(5), "https://schule.example");
    EXPECT_EQ(model.action(6), 8);
    SlotRow& locked = window.row(5);
    // Every control of the locked row is disabled and its action list explains why.
    EXPECT_FALSE(locked.actionList()->isEnabled());
    EXPECT_EQ(locked.actionList()->toolTip().toStdString(),
              "Diese Taste hat der Administrator festgelegt.");
    EXPECT_FALSE(locked.webButton()->isEnabled());
    EXPECT_FALSE(locked.openModeButton()->isEnabled());
    EXPECT_TRUE(window.row(6).actionList()->isEnabled());
    app.commitData();
    // A value equal to the site default is not written into the user's layer.
    EXPECT_FALSE(user.has("F6")) << "a default is not copied into the user's file";

    // Neither a loaded distribution nor delete-all reaches it; nothing of it is written.
    const QString file = dir.filePath("other.hkv");
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        // A distribution file that, once loaded, gives slot 6 action 1.
        out.write("0\r\n0\r\n0\r\n0\r\n2\r\n/bin/other\r\n1\r\n0\r\n0\r\n0\r\n0\r\n0\r\n");
    }
    prompts.files = {file};
    window.loadDistribution();
    // The loaded file and delete-all change slot 6, while locked slot 5 keeps 18.
    EXPECT_EQ(model.action(5), 18);
    EXPECT_EQ(model.action(6), 1);
    window.deleteAll();
    EXPECT_EQ(model.action(5), 18);
    EXPECT_EQ(model.action(6), 0);
    app.commitData();
    // The user's values under the lock are never overwritten, while slot 6, now away from the site
    // default, is written as "0".
    EXPECT_EQ(user.get("F5"), "2");
    EXPECT_EQ(user.get("F5a"), "/usr/bin/xterm");
    EXPECT_EQ(user.get("F6"), "0");
}

}  // namespace
}  // namespace brisko

namespace brisko {
namespace {

TEST(LanguageStepTest, EnglishFileReplacesTextsAtTheFirstTick) {
    Program p;
    p.store.set("Lang", "English");
    p.store.set("F4", "18");
    p.store.set("F4a", "https://example.org");
    p.start();
    MainWindow& w = p.app->mainWindow();
    // Qt's own words on the buttons of its boxes and dialogs follow the language as well.
    const auto cancel = [] {
        QMessageBox box;
        box.setStandardButtons(QMessageBox::Cancel);
        return box.button(QMessageBox::Cancel)->text();
    };
    // Before the first tick the German texts are still in place, for the program and for Qt alike.
    EXPECT_EQ(w.menuBar()->actions()[0]->text(), "&Datei");
    EXPECT_EQ(cancel(), "Abbrechen");
    QTest::qWait(100);
    // After the first tick both the program's texts and Qt's are English.
    EXPECT_EQ(w.menuBar()->actions()[0]->text(), "&File");
    EXPECT_EQ(cancel(), "Cancel");
    EXPECT_EQ(w.findChild<QLabel*>("Label13")->text(), "Welcome");
    EXPECT_EQ(w.findChild<QPushButton*>("SpeedButton4")->text(), "Welcome");
    EXPECT_EQ(w.row(11).actionList()->itemText(0), "(Nothing)");
    EXPECT_EQ(w.row(11).actionList()->currentText(), "(Nothing)");
    // Slot 4's selection (18, from the store) survives the exchange of the list texts.
    EXPECT_EQ(w.row(4).actionList()->currentIndex(), 18) << "the selection stays";
    EXPECT_EQ(w.row(11).modeItem(0)->text(), "&Normal");
    EXPECT_EQ(p.app->trayMenu().actions()[0]->text(), "&Open Brisko");
    EXPECT_EQ(p.app->options().languageChoice(), 1);
    // The periodic hint refresh wins over the language file's hint text.
    EXPECT_EQ(w.row(4).webButton()->hint(),
              QString::fromUtf8("Webseite auswählen (Aktuelle Webseite: https://example.org)"));

    w.showSlotPage(true);
    // The confirmation is answered No, so nothing is deleted and only its English text is checked.
    p.prompts.yes = false;
    w.deleteAll();
    EXPECT_EQ(p.prompts.log.last(),
              "YesNo: Delete all hotkeys | Do you really want to delete all hotkeys?");
    // German chosen in the options: Qt's texts change at once, the program's at the next start.
    auto* languages = p.app->options().findChild<QComboBox*>("ComboBoxEx1");
    // Picking German installs Qt's German translation at once, while the program's own texts stay
    // English until the next start; the choice is written at quit.
    languages->setCurrentIndex(0);
    emit languages->activated(0);
    EXPECT_EQ(cancel(), "Abbrechen");
    EXPECT_EQ(w.menuBar()->actions()[0]->text(), "&File");
    p.app->quitProgram();
    EXPECT_EQ(p.store.get("Lang"), "German");
}

// Every target of the line table, found by its name in the windows the program builds.
TEST(LanguageStepTest, EveryLineReachesItsTargetsInGermanAndEnglish) {
    // Each language is checked in a program of its own, started fresh and given the first tick to
    // apply the file.
    for (const char* language : {"German", "English"}) {
        SCOPED_TRACE(language);
        Program p;
        p.store.set("Lang", language);
        p.start();
        QTest::qWait(100);
        const auto lines =
            ReadLanguageFile(JoinPath(BRISKO_TEST_DATA_DIR, "") + LanguageFileName(language));
        ASSERT_TRUE(lines.has_value());
        MainWindow& main = p.app->mainWindow();
        const std::map<std::string, QWidget*> windows{{"main", &main},
                                                      {"options", &p.app->options()},
                                                      {"editor", &p.app->editor()},
                                                      {"update", &p.app->update()},
                                                      {"tray", &p.app->trayMenu()}};
        for (const LanguageLine& line : LanguageTable()) {
            // Line numbers in the table count from 1, the vector from 0.
            const QString text = QString::fromStdString((*lines)[line.number - 1]);
            for (const LanguageTarget& target : line.targets) {
                SCOPED_TRACE("line " + std::to_string(line.number) + " " + target.component);
                ASSERT_TRUE(windows.count(target.window));
                QWidget* window = windows.at(target.window);
                const QString name = QString::fromStdString(target.component);
                switch (target.kind) {
                    case LanguageTargetKind::Caption: {
                        const QList<QObject*> found = window->findChildren<QObject*>(name);
                        ASSERT_FALSE(found.isEmpty()) << "no such target";
                        for (QObject* object : found) {
                            QString shown;
                            // A label, button or action shows its text directly; a bare widget is
                            // a tab page, whose text is the tab title of the QTabWidget two
                            // parents up.
                            if (auto* label = qobject_cast<QLabel*>(object))
                                shown = label->text();
                            else if (auto* button = qobject_cast<QAbstractButton*>(object))
                                shown = button->text();
                            else if (auto* action = qobject_cast<QAction*>(object))
                                shown = action->text();
                            else if (auto* page = qobject_cast<QWidget*>(object))
                                shown =
                                    page->parentWidget()
                                        ? qobject_cast<QTabWidget*>(
                                              page->parentWidget()->parentWidget())
                                              ->tabText(qobject_cast<QTabWidget*>(
                                                            page->parentWidget()->parentWidget())
                                                            ->indexOf(page))
                                        : QString();
                            EXPECT_EQ(shown, text);
                        }
                        break;
                    }
                    case LanguageTargetKind::Hint: {
                        const QList<QWidget*> found = window->findChildren<QWidget*>(name);
                        ASSERT_EQ(found.size(), 1) << "no such target";
                        if (line.number != 64) {  // refreshed with the address at every tick
                            EXPECT_EQ(found.first()->toolTip(), text);
                        }
                        break;
                    }
                    case LanguageTargetKind::MenuTitle:
                        ASSERT_LT(target.index, main.menuBar()->actions().size());
                        EXPECT_EQ(main.menuBar()->actions()[target.index]->text(), text);
                        break;
                    case LanguageTargetKind::ActionEntry:
                        // Entries of the action list and the open-mode items must change in every
                        // slot row, not just one.
                        for (int n = 1; n <= kSlotCount; ++n)
                            EXPECT_EQ(main.row(n).actionList()->itemText(target.index), text);
                        break;
                    case LanguageTargetKind::OpenModeEntry:
                        for (int n = 1; n <= kSlotCount; ++n)
                            EXPECT_EQ(main.row(n).modeItem(target.index)->text(), text);
                        break;
                    case LanguageTargetKind::WindowCaption:
                        EXPECT_EQ(window->windowTitle(), text);
                        break;
                    case LanguageTargetKind::UpdateMessage:
                        EXPECT_EQ(p.app->update().messages().at(target.index), text);
                        break;
                    case LanguageTargetKind::ConfirmText:
                    case LanguageTargetKind::ConfirmTitle:
                        break;  // shown by the delete-all confirmation, tested with it
                }
            }
        }
        // The update dialog's version field is never taken from the language file.
        EXPECT_EQ(p.app->update().findChild<QLineEdit*>("Edit1")->text(),
                  UpdateDialog::RunningVersion())
            << "the running version is never replaced";
    }
}

TEST(LanguageStepTest, MissingFileGivesOneMessageAndKeepsTheTexts) {
    QTemporaryDir empty;
    // missing names English but reads from an empty directory; none names a language the program
    // does not know.
    Program missing, none;
    missing.store.set("Lang", "English");
    missing.store.set("Path", empty.path().toStdString());
    none.store.set("Lang", "Englisch");
    missing.start();
    none.start();
    QTest::qWait(100);
    // Exactly one message names the file that was not found; the German texts stay and the options
    // show no language choice.
    EXPECT_EQ(missing.prompts.log,
              QStringList{"Message: Fehler beim Laden der Sprachdatei \"English.lang\"."});
    EXPECT_EQ(missing.app->mainWindow().menuBar()->actions()[0]->text(), "&Datei");
    EXPECT_EQ(missing.app->options().languageChoice(), -1);
    // An unknown name gives no message, and since no language is chosen, quitting leaves the
    // stored name as it was.
    EXPECT_TRUE(none.prompts.log.isEmpty());
    none.app->quitProgram();
    EXPECT_EQ(none.store.get("Lang"), "Englisch") << "no language chosen: none written";
}

}  // namespace
}  // namespace brisko
