// Everything derived from the slots follows their changes as they happen, with nothing ticking
// at idle, and every edit reaches the settings within a second.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include "FakeNotifyIconHost.h"
#include "FakeSettingsStore.h"
#include "FakeSystemControl.h"
#include "FakeUrlOpener.h"
#include "FakeUserPrompts.h"
#include "app/Application.h"
#include "app/MainWindow.h"
#include "app/SlotRow.h"
#include "dialogs/OptionsDialog.h"
#include "hotkeys/KeyBindings.h"
#include "storage/HotkeyDistribution.h"
#include "widgets/ImageButton.h"

namespace brisko {
namespace {

struct Bindings : KeyBindings {
    KeyState keyState(int slot) const override { return states[slot - 1]; }
    void describeKey(int, const std::string&) override {}
    std::array<KeyState, kSlotCount> states{};
};

struct Program {
    Program() {
        app = std::make_unique<Application>(
            Application::Environment{system,
                                     store,
                                     prompts,
                                     {},
                                     std::make_unique<testing::FakeNotifyIconHost>(),
                                     [] { return true; },
                                     "BRZ",
                                     BRISKO_TEST_DATA_DIR,
                                     &bindings,
                                     &opener,
                                     "http://127.0.0.1:1",
                                     dir.path() + "/version.nfo"});
        store.set("FirstStart", "Yes");
        app->start();
    }
    /// Writes of the value so far; of any value for "".
    int writesOf(const std::string& name) const {
        const std::string start = name.empty() ? "Write(" : "Write(" + name + ",";
        return static_cast<int>(std::count_if(store.log.begin(), store.log.end(), [&](auto& line) {
            return line.rfind(start, 0) == 0;
        }));
    }
    testing::FakeSystemControl system;
    testing::FakeSettingsStore store;
    testing::FakeUserPrompts prompts;
    testing::FakeUrlOpener opener;
    Bindings bindings;
    QTemporaryDir dir;
    std::unique_ptr<Application> app;
};

constexpr int kAfterRestoreMs = 2800;

// Runs the event loop until the condition holds; false after the timeout.
bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 2000) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QTest::qWait(10);
    }
    return true;
}

TEST(FollowChanges, RowsMarksHintsAndKeysFollowEveryKindOfChangeAndNothingTicksAtIdle) {
    Program p;
    MainWindow& window = p.app->mainWindow();
    QTest::qWait(kAfterRestoreMs);
    window.showSlotPage(true);

    // Through the window: the action list of F4.
    SlotRow& row4 = window.row(4);
    row4.actionList()->setCurrentIndex(18);
    emit row4.actionList()->activated(18);
    ASSERT_TRUE(WaitFor([&] { return p.system.registered().count(SlotHotkeyId(4)); }));
    EXPECT_FALSE(row4.webButton()->isHidden());
    EXPECT_FALSE(row4.openModeButton()->isHidden());
    EXPECT_FALSE(row4.pathField()->isEnabled());

    // Through a loaded distribution: F5 starts a program maximised, F4's address gives a hint.
    SlotModel file;
    for (int n = 1; n <= kSlotCount; ++n)
        file.setAction(n, 0);
    file.setAction(4, 18);
    file.setWebAddress(4, "x");
    file.setAction(5, 2);
    file.setProgramPath(5, "/usr/bin/xterm");
    file.setShowMode(5, ShowMode::Maximized);
    const QString hkv = p.dir.filePath("keys.hkv");
    SaveHotkeyDistribution(hkv.toStdString(), file, DistributionDetails::WindowStatesAndTexts);
    p.prompts.files.push_back(hkv);
    window.loadDistribution();
    ASSERT_TRUE(WaitFor([&] { return window.row(5).modeItem(1)->isChecked(); }));
    EXPECT_EQ(window.row(5).pathField()->text(), "/usr/bin/xterm");
    EXPECT_EQ(row4.webButton()->hint(),
              QString::fromUtf8("Webseite auswählen (Aktuelle Webseite: x)"));
    EXPECT_TRUE(p.system.registered().count(SlotHotkeyId(5)));

    // Through the desktop: another program holds F5. It is tried again on a growing pause, and
    // taken when it comes free.
    p.bindings.states[4] = {KeyMark::TakenElsewhere, {}};
    p.app->onKeyStateChanged(5);
    ASSERT_TRUE(WaitFor([&] { return !window.row(5).keyMark()->isHidden(); }));
    EXPECT_TRUE(p.app->retryPlanned());
    p.system.clear();
    QTest::qWait(1800);  // the pauses of 0.5 s and 1 s
    const auto tries = p.system.callsNamed("RegisterHotKey").size();
    EXPECT_GE(tries, 2u);
    EXPECT_LE(tries, 3u) << "retried on a growing pause, not at every turn";
    p.bindings.states[4] = {KeyMark::Held, {}};
    p.app->onKeyStateChanged(5);
    ASSERT_TRUE(WaitFor([&] { return !p.app->retryPlanned(); }));

    // Idle: not a single call to the system, nothing written.
    p.system.clear();
    p.store.log.clear();
    QTest::qWait(600);
    EXPECT_TRUE(p.system.calls().empty()) << p.system.calls().front();
    EXPECT_EQ(p.writesOf(""), 0);
}

TEST(FollowChanges, EditsAreWrittenWithinASecondOnceForABurst) {
    Program p;
    MainWindow& window = p.app->mainWindow();
    QTest::qWait(kAfterRestoreMs);
    EXPECT_EQ(p.writesOf(""), 0) << "the start writes nothing back";
    window.showSlotPage(true);
    p.app->model().setAction(3, 2);

    // A long path typed letter by letter is written once, half a second after the last letter.
    const std::string path = "/opt/ein/langer/pfad/zu/einem/programm/mit/vielen/ordnern/bin/x";
    QLineEdit* field = window.row(3).pathField();
    ASSERT_TRUE(WaitFor([&] { return field->isEnabled(); }));
    field->setFocus();
    QTest::keyClicks(field, QString::fromStdString(path));
    ASSERT_TRUE(WaitFor([&] { return p.store.get("F3a") == path; }, 1000));
    QTest::qWait(300);
    EXPECT_LE(p.writesOf("F3a"), 2) << "not once per letter";
    EXPECT_EQ(p.store.get("F3"), "2");

    // The options' choice, once saved in the dialog.
    p.app->options().open();
    p.app->options().findChild<QWidget*>("RadioButton3")->setProperty("checked", true);
    p.app->options().save();
    ASSERT_TRUE(WaitFor([&] { return p.store.get("Style") == "Luna"; }, 1000));

    // An edit still waiting when the display goes away is written then.
    p.app->model().setAction(7, 8);
    EXPECT_TRUE(p.app->savePending());
    p.app->saveBeforeLosingTheDisplay();
    EXPECT_EQ(p.store.get("F7"), "8");
}

}  // namespace
}  // namespace brisko
