// The slot rows' key marks and the one notice when the desktop offers no global shortcuts.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QTest>

#include <QMenu>
#include "FakeNotifyIconHost.h"
#include "FakeSettingsStore.h"
#include "FakeSystemControl.h"
#include "FakeUserPrompts.h"
#include "app/Application.h"
#include "app/MainWindow.h"
#include "app/SlotRow.h"

#include "hotkeys/KeyBindings.h"

namespace brisko {
namespace {

// keyState reads states with a 1-based slot, so states[4] is F5. describeKey logs "F<slot>=<text>"
// to count what reaches the desktop, and configureKeys counts the calls made to it.
struct FakeBindings : KeyBindings {
    KeyState keyState(int slot) const override { return states[slot - 1]; }
    void describeKey(int slot, const std::string& description) override {
        described.push_back("F" + std::to_string(slot) + "=" + description);
    }
    bool keysConfigurable() const override { return configurable; }
    void configureKeys() override { ++configured; }
    std::array<KeyState, kSlotCount> states{};
    std::vector<std::string> described;
    bool configurable = false;
    int configured = 0;
};

// The program with the fake tray and the fake key bindings.
struct Program {
    // tray is what the availability callback answers. The host pointer is taken before the
    // unique_ptr is moved into the Environment, so the test can still read the balloons the
    // Application's host collects.
    explicit Program(bool tray) {
        auto host = std::make_unique<testing::FakeNotifyIconHost>();
        trayHost = host.get();
        app = std::make_unique<Application>(Application::Environment{system,
                                                                     store,
                                                                     prompts,
                                                                     {},
                                                                     std::move(host),
                                                                     [tray] { return tray; },
                                                                     "BRZ",
                                                                     BRISKO_TEST_DATA_DIR,
                                                                     &bindings,
                                                                     nullptr,
                                                                     "http://127.0.0.1:1",
                                                                     QString()});
    }
    testing::FakeSystemControl system;
    testing::FakeSettingsStore store;
    testing::FakeUserPrompts prompts;
    FakeBindings bindings;
    // Not owning; it is valid while app lives.
    testing::FakeNotifyIconHost* trayHost = nullptr;
    std::unique_ptr<Application> app;
};

TEST(KeyMarks, RowsShowTheDesktopsAnswerInTheLanguageAndTheNoticeIsABalloonOnce) {
    Program p(true);
    // Set before start, so every text the test checks is English.
    p.store.set("Lang", "English");
    p.app->start();
    p.app->model().setAction(5, 2);
    // states[2] is F3: the desktop reports that it bound this action to Ctrl+F3 instead.
    p.bindings.states[2] = {KeyMark::OtherTrigger, "Ctrl+F3"};
    p.bindings.states[4] = {KeyMark::Held, {}};
    p.app->onKeyStateChanged(3);
    p.app->onKeyStateChanged(5);
    // Gives the queued updates time to reach the rows.
    QTest::qWait(100);

    SlotRow& row3 = p.app->mainWindow().row(3);
    EXPECT_EQ(row3.keyMark()->toolTip(), "The desktop put this action on Ctrl+F3 instead of F3.");
    EXPECT_FALSE(row3.keyMark()->isHidden());
    // F1's state is default-initialised, so it has no mark to show.
    EXPECT_TRUE(p.app->mainWindow().row(1).keyMark()->isHidden()) << "nothing asked, nothing shown";
    // Each slot's action name reaches the desktop once, and again when it changes.
    const auto count = [&](const std::string& entry) {
        return std::count(p.bindings.described.begin(), p.bindings.described.end(), entry);
    };
    // Exactly one entry for the custom program shows the name was sent once, not once per update.
    EXPECT_EQ(count("F5=Custom program"), 1);
    EXPECT_TRUE(p.trayHost->balloons.empty());

    // The desktop's own settings of the keys are offered in the Extras menu where it has them.
    auto* extras = p.app->mainWindow().findChild<QMenu*>("Extras1");
    QAction* desktopKeys = p.app->mainWindow().findChild<QAction*>("DesktopShortcuts1");
    ASSERT_TRUE(extras && desktopKeys);
    // Whether the item is visible is decided when the menu is about to show, so flipping
    // configurable and emitting aboutToShow again makes it appear.
    emit extras->aboutToShow();
    EXPECT_FALSE(desktopKeys->isVisible());
    p.bindings.configurable = true;
    emit extras->aboutToShow();
    EXPECT_TRUE(desktopKeys->isVisible());
    EXPECT_EQ(desktopKeys->text(), "Desktop &key settings ...");
    desktopKeys->trigger();
    EXPECT_EQ(p.bindings.configured, 1);

    // F5 and F7 both report NoService, yet only one balloon is expected.
    p.bindings.states[4] = {KeyMark::NoService, {}};
    p.bindings.states[6] = {KeyMark::NoService, {}};
    p.app->onKeyStateChanged(5);
    p.app->onKeyStateChanged(7);
    QTest::qWait(200);
    EXPECT_EQ(p.app->mainWindow().row(5).keyMark()->toolTip(),
              "This desktop offers programs no global shortcuts.");
    ASSERT_EQ(p.trayHost->balloons.size(), 1u);
    EXPECT_TRUE(p.trayHost->balloons.front().startsWith(
        "Brisko | This desktop offers programs no global shortcuts: "));
    EXPECT_TRUE(p.trayHost->balloons.front().contains("xdg-desktop-portal-kde"));
    // With a tray, the notice goes into the balloon only; no prompt is logged.
    EXPECT_TRUE(p.prompts.log.isEmpty()) << p.prompts.log.join("\n").toStdString();
}

// An index outside the catalogue names no action: the desktop is never handed another text.
TEST(KeyMarks, AnIndexOutsideTheCatalogueIsDescribedAsNoAction) {
    Program p(true);
    p.store.set("Lang", "English");
    // Each stored text is paired with the action it should load as. "-1", "22" and the lowest int
    // become kNoAction, while a number too big for int and a non-number become 0. 22 lies one past
    // the last list index, 21.
    const std::map<int, std::pair<std::string, int>> stored = {{1, {"-1", kNoAction}},
                                                               {2, {"22", kNoAction}},
                                                               {3, {"99999999999", 0}},
                                                               {4, {"zwölf", 0}},
                                                               {5, {"-2147483648", kNoAction}}};
    // Written under each slot's setting name before start, so start loads them.
    for (const auto& [slot, value] : stored)
        p.store.set(SlotKeyName(slot), value.first);
    p.app->start();
    QTest::qWait(100);
    for (const auto& [slot, value] : stored) {
        SCOPED_TRACE(value.first);
        EXPECT_EQ(p.app->model().action(slot), value.second);
        // The action list must show the same value the model holds.
        EXPECT_EQ(p.app->mainWindow().row(slot).actionList()->currentIndex(), value.second);
    }
    // Whatever was stored, the description sent to the desktop must be empty or the English
    // no-action name.
    for (const std::string& entry : p.bindings.described) {
        // The text after the first '=' is the action name.
        const auto name = entry.substr(entry.find('=') + 1);
        EXPECT_TRUE(name.empty() || name == "(Nothing)") << entry;
    }
}

TEST(KeyMarks, WithoutATrayTheNoticeIsABoxOnce) {
    // With no tray and no Lang set, the notice is expected as a single German message box.
    Program p(false);
    p.app->start();
    p.bindings.states[0] = {KeyMark::NoService, {}};
    p.app->onKeyStateChanged(1);
    QTest::qWait(200);
    EXPECT_TRUE(p.app->mainWindow().row(1).keyMark()->toolTip().contains("keine globalen"));
    EXPECT_TRUE(p.trayHost->balloons.empty());
    // Exactly one prompt, no matter how often the state is reported.
    ASSERT_EQ(p.prompts.log.size(), 1);
    EXPECT_TRUE(p.prompts.log.front().startsWith("Message: Dieser Desktop bietet"));
}

}  // namespace
}  // namespace brisko
