// The portal mechanisms against the real xdg-desktop-portal frontend and a mocked desktop.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QThread>

#include "PortalDesktop.h"
#include "platform/wayland/PortalKeyboard.h"
#include "platform/wayland/PortalShortcuts.h"
#include "settings/IniSettingsStore.h"
#include "storage/SettingNames.h"

namespace brisko::testing {
namespace {

using namespace std::chrono_literals;
using wayland::PortalKeyboard;
using wayland::PortalShortcuts;

bool Spin(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 15s) {
    return X11Session::waitUntil(
        [&] {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            return condition();
        },
        timeout);
}

class PortalBackendTest : public ::testing::Test {
protected:
    void start(bool globalShortcuts = true,
               PortalDesktop::Frontend frontend = PortalDesktop::Frontend::Installed) {
        desktop_ = std::make_unique<PortalDesktop>(globalShortcuts, frontend);
        static int counter = 0;
        const QString name = QString("portal-test-%1").arg(++counter);
        bus_ = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(QString::fromStdString(desktop_->busAddress()), name));
        ASSERT_TRUE(bus_->isConnected());
        backend_ =
            std::make_unique<PortalShortcuts>(*bus_, PortalShortcuts::Timing{100, 5000, 5000});
        QObject::connect(backend_.get(), &PortalShortcuts::pressed,
                         [this](int key) { pressed_.push_back(key); });
        keyboard_ = std::make_unique<PortalKeyboard>(*bus_, nullptr, 5000);
    }
    void TearDown() override {
        keyboard_.reset();
        backend_.reset();
        if (bus_)
            QDBusConnection::disconnectFromBus(bus_->name());
    }
    KeyMark mark(int key) { return backend_->state(key).mark; }

    std::unique_ptr<PortalDesktop> desktop_;
    std::unique_ptr<QDBusConnection> bus_;
    std::unique_ptr<PortalShortcuts> backend_;
    std::unique_ptr<PortalKeyboard> keyboard_;
    std::vector<int> pressed_;
};

TEST_F(PortalBackendTest, BindsTheAssignedKeysOnceAndRebindsAnEditOnce) {
    start();
    backend_->describe(5, "Benutzerdefiniertes Programm");
    backend_->take(5);
    backend_->take(7);
    ASSERT_TRUE(Spin([&] { return mark(5) == KeyMark::Held && mark(7) == KeyMark::Held; }));
    EXPECT_EQ(desktop_->bindCalls(), 1u);
    EXPECT_EQ(desktop_->mock("LastBound"), "F5=Benutzerdefiniertes Programm@F5;F7=Brisko F7@F7");

    // Ticks that ask for the same keys cost the desktop nothing.
    for (int i = 0; i < 20; ++i)
        EXPECT_FALSE(backend_->take(5));

    // An edit of several rows in a row reaches the desktop as one bind; a free key is let go.
    backend_->release(7);
    backend_->describe(5, "Einfügen");
    backend_->take(10);
    ASSERT_TRUE(Spin([&] { return desktop_->bindCalls() == 2u && mark(10) == KeyMark::Held; }));
    EXPECT_EQ(desktop_->mock("LastBound"), "F5=Einfügen@F5;F10=Brisko F10@F10");
    EXPECT_EQ(mark(7), KeyMark::None);
    QThread::msleep(300);
    QCoreApplication::processEvents();
    EXPECT_EQ(desktop_->bindCalls(), 2u);

    // Activated reaches the engine for a bound key only.
    desktop_->mock("Activate", {"string:F10"});
    desktop_->mock("Activate", {"string:F7"});
    desktop_->mock("Activate", {"string:F5"});
    ASSERT_TRUE(Spin([&] { return pressed_.size() >= 2; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(pressed_, (std::vector<int>{10, 5}));
}

TEST_F(PortalBackendTest, TheDesktopsOwnAnswerBecomesTheKeysState) {
    start();
    desktop_->mock("SetTrigger", {"string:F3", "string:CTRL+ALT+F3"});
    desktop_->mock("SetTrigger", {"string:F4", "string:"});
    desktop_->mock("SetTrigger", {"string:F6", "string:-"});
    for (int key : {3, 4, 5, 6})
        backend_->take(key);
    ASSERT_TRUE(Spin([&] { return mark(5) == KeyMark::Held; }));
    EXPECT_EQ(mark(3), KeyMark::OtherTrigger);
    EXPECT_EQ(backend_->state(3).trigger, "CTRL+ALT+F3");
    EXPECT_EQ(mark(4), KeyMark::NoTrigger);
    EXPECT_EQ(mark(6), KeyMark::Refused);

    // The user gives F3 its bare key in the desktop's settings later.
    desktop_->mock("ChangeTrigger", {"string:F3", "string:F3"});
    EXPECT_TRUE(Spin([&] { return mark(3) == KeyMark::Held; }));

    // A refused bind leaves every asked-for key not held.
    desktop_->mock("SetBindResponse", {"uint32:2"});
    backend_->take(11);
    EXPECT_TRUE(Spin([&] { return mark(11) == KeyMark::Refused && mark(5) == KeyMark::Refused; }));
}

// A portal of version 2 shows its own settings of the program's shortcuts when asked; one of
// version 1 (Debian 12's) is never asked.
TEST_F(PortalBackendTest, AVersion2PortalShowsItsOwnSettingsOfTheKeys) {
    start(true, PortalDesktop::Frontend::ShortcutsVersion2);
    EXPECT_FALSE(backend_->configurable()) << "no session yet";
    backend_->take(5);
    ASSERT_TRUE(Spin([&] { return mark(5) == KeyMark::Held; }));
    ASSERT_TRUE(backend_->configurable());
    backend_->configure();
    EXPECT_TRUE(Spin([&] { return !desktop_->mock("Configured").empty(); }));
    EXPECT_NE(desktop_->mock("Configured").find("/session/"), std::string::npos);
}

TEST_F(PortalBackendTest, APortalRestartGetsEverythingBoundAgain) {
    start();
    backend_->take(5);
    keyboard_->key('a', true);
    ASSERT_TRUE(Spin([&] { return mark(5) == KeyMark::Held && desktop_->mock("Keys") == "61+"; }));
    EXPECT_FALSE(backend_->configurable()) << "version 1";
    desktop_->restartFrontend();
    ASSERT_TRUE(Spin([&] { return desktop_->bindCalls() == 2u && mark(5) == KeyMark::Held; }));
    desktop_->mock("Activate", {"string:F5"});
    EXPECT_TRUE(Spin([&] { return pressed_ == std::vector<int>{5}; }));
    // The keyboard's session went with the portal: the next key starts a new one.
    desktop_->mock("ClearKeys");
    keyboard_->key('a', false);
    EXPECT_TRUE(Spin([&] { return desktop_->mock("Keys") == "61-"; })) << desktop_->mock("Keys");
}

TEST_F(PortalBackendTest, SyntheticKeysAndTypedTextGoThroughTheRemoteDesktopKeyboard) {
    start();
    // Ctrl+C, as the copy action sends it: the keys wait for the session the first one starts.
    keyboard_->key(0xffe3, true);
    keyboard_->key('c', true);
    keyboard_->key(0xffe3, false);
    keyboard_->key('c', false);
    EXPECT_TRUE(keyboard_->typeText("a\n\xc3\xa4\xe2\x82\xac"));  // a, Return, ä, €
    const std::string expected =
        "ffe3+ 63+ ffe3- 63- 61+ 61- ff0d+ ff0d- e4+ e4- 10020ac+ 10020ac-";
    EXPECT_TRUE(Spin([&] { return desktop_->mock("Keys") == expected; })) << desktop_->mock("Keys");
}

TEST_F(PortalBackendTest, OnGnomeAShiftGoesFirstForTheKeyTheDesktopLoses) {
    start();
    PortalKeyboard keyboard(*bus_, nullptr, 5000, PortalKeyboard::kGnomeFirstKeyMs);
    keyboard.key('a', true);
    keyboard.key('a', false);
    EXPECT_TRUE(Spin([&] { return desktop_->mock("Keys") == "ffe1+ ffe1- 61+ 61-"; }))
        << desktop_->mock("Keys");
}

TEST_F(PortalBackendTest, TheDesktopAsksForTheKeyboardOnceAndTheGrantOutlivesTheRun) {
    // Debian 12's frontend carries no restore tokens for RemoteDesktop: a newer one's behaviour.
    start(true, PortalDesktop::Frontend::RestoringRemoteDesktop);
    IniSettingsStore store(desktop_->session().dir() + "/config");
    auto token = [&] {
        SettingsKey key = OpenSettingsKey(store);
        return key.exists(setting_names::kPortalRestoreToken)
                   ? key.read(setting_names::kPortalRestoreToken)
                   : std::string();
    };
    // One start of the program: its own connection and backend, one key through the portal.
    auto run = [&] {
        static int counter = 0;
        const QString name = QString("portal-run-%1").arg(++counter);
        QDBusConnection bus =
            QDBusConnection::connectToBus(QString::fromStdString(desktop_->busAddress()), name);
        desktop_->mock("ClearKeys");
        {
            PortalKeyboard keyboard(bus, &store, 5000);
            keyboard.key('a', true);
            keyboard.key('a', false);
            EXPECT_TRUE(Spin([&] { return desktop_->mock("Keys") == "61+ 61-"; }));
        }
        QDBusConnection::disconnectFromBus(name);
    };

    run();
    const std::string first = token();
    EXPECT_FALSE(first.empty());
    run();  // the token goes back: the desktop restores the grant without asking
    EXPECT_EQ(desktop_->mock("Restored"), "- grant1");
    EXPECT_EQ(desktop_->mock("Asked"), "1");

    // The user revoked the grant in the desktop's settings: asked again, the keys still go.
    desktop_->mock("RevokeGrants");
    run();
    EXPECT_EQ(desktop_->mock("Asked"), "2");
    EXPECT_FALSE(token().empty());

    // A token that the portal refuses outright is dropped for a fresh one.
    {
        SettingsKey key = OpenSettingsKey(store);
        key.write(setting_names::kPortalRestoreToken, "edited by hand");
    }
    run();
    EXPECT_EQ(desktop_->mock("Asked"), "3");
    const std::string fresh = token();
    EXPECT_FALSE(fresh.empty());
    EXPECT_NE(fresh, "edited by hand");
    run();
    EXPECT_EQ(desktop_->mock("Asked"), "3");
    EXPECT_EQ(token(), fresh);
}

TEST_F(PortalBackendTest, NoGlobalShortcutsMeansNoKeysAndSaysSo) {
    start(false);
    backend_->take(5);
    ASSERT_TRUE(Spin([&] { return !backend_->available(); }));
    EXPECT_EQ(mark(5), KeyMark::NoService);
    backend_->take(6);
    EXPECT_EQ(mark(6), KeyMark::NoService);
}

}  // namespace
}  // namespace brisko::testing

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
