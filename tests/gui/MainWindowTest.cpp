/*
 * Tests for MainWindow over a SlotModel, a fake settings store and fake prompts that log each
 * dialog and hand out queued answers. create builds a fresh window, sets how pages switch, applies
 * the interface style and records which slot's text editor was requested, so values put in the
 * store before create take effect. Most tests change the model, call syncAll or tick so the rows
 * pick up the change, and then check the row widgets' visibility, geometry and texts, or check the
 * model after user-like edits. Others cover the Style, Lang and Path settings, commands enabled
 * per page, confirmation and file dialogs through the logged prompts, hover marks, keyboard
 * navigation and wheel handling.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <cstdlib>

#include "FakeSettingsStore.h"
#include "FakeUserPrompts.h"
#include "app/MainWindow.h"
#include "dialogs/QtUserPrompts.h"
#include "widgets/BitmapStyle.h"
#include "widgets/ImageButton.h"

namespace brisko {
namespace {

using testing::FakeSettingsStore;
using testing::FakeUserPrompts;

class MainWindowTest : public ::testing::Test {
protected:
    void create(InterfaceStyle choice = InterfaceStyle::Blue) {
        // Replaces any earlier window, so a test may change the store and call create again.
        window = std::make_unique<MainWindow>(model, store, prompts, BRISKO_TEST_DATA_DIR);
        window->setPageSwitchStyle(choice);
        QObject::connect(window.get(), &MainWindow::textEditorRequested,
                         [this](int n) { openedEditor = n; });
        window->applyInterfaceStyle();
    }
    template <typename T = QWidget>
    T* child(const QString& name) {
        // A missing name is reported with that name and null is returned.
        T* w = window->findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }
    QLabel* label(const QString& name) { return child<QLabel>(name); }
    QColor colour(const QString& name) {
        // The text colour the designed and plain looks set.
        return label(name)->palette().color(QPalette::WindowText);
    }

    FakeSettingsStore store;
    FakeUserPrompts prompts;
    SlotModel model;
    std::unique_ptr<MainWindow> window;
    int openedEditor = 0;
};

// For action 2, browse sits at x 560 and open mode at 620, each 59 wide. Action 18 swaps browse
// for the web button at 560. Action 17 shows only the text button, 119 wide (59 + 1 + 59), so it
// covers the same span.
TEST_F(MainWindowTest, RowLayoutFollowsTheActionWithinOneTick) {
    create();
    SlotRow& row = window->row(4);
    // The path is set before the action changes, so the test can check it is kept when the field
    // is disabled.
    model.setProgramPath(4, "/usr/bin/xterm");

    model.setAction(4, 2);
    window->syncAll();
    EXPECT_TRUE(row.pathField()->isEnabled());
    EXPECT_FALSE(row.browseButton()->isHidden());
    EXPECT_EQ(row.browseButton()->x(), 560);
    EXPECT_EQ(row.browseButton()->width(), 59);
    EXPECT_FALSE(row.openModeButton()->isHidden());
    EXPECT_EQ(row.openModeButton()->x(), 620);
    EXPECT_EQ(row.openModeButton()->width(), 59);
    EXPECT_TRUE(row.webButton()->isHidden());
    EXPECT_TRUE(row.textButton()->isHidden());
    EXPECT_EQ(row.actionList()->currentIndex(), 2);

    model.setAction(4, 18);
    window->syncAll();
    EXPECT_FALSE(row.pathField()->isEnabled());
    EXPECT_EQ(row.pathField()->text(), "/usr/bin/xterm") << "a disabled path keeps its text";
    EXPECT_FALSE(row.webButton()->isHidden());
    EXPECT_EQ(row.webButton()->x(), 560);
    EXPECT_FALSE(row.openModeButton()->isHidden());
    EXPECT_TRUE(row.browseButton()->isHidden());

    model.setAction(4, 17);
    window->syncAll();
    EXPECT_FALSE(row.textButton()->isHidden());
    EXPECT_EQ(row.textButton()->x(), 560);
    EXPECT_EQ(row.textButton()->width(), 119);
    EXPECT_TRUE(row.openModeButton()->isHidden());
    EXPECT_TRUE(row.webButton()->isHidden());

    // Every other action, including kNoAction, disables the path and hides all four buttons.
    for (int other : {0, 6, 21, kNoAction}) {
        model.setAction(4, other);
        window->syncAll();
        EXPECT_FALSE(row.pathField()->isEnabled()) << other;
        EXPECT_TRUE(row.browseButton()->isHidden() && row.webButton()->isHidden() &&
                    row.openModeButton()->isHidden() && row.textButton()->isHidden())
            << other;
        EXPECT_EQ(row.actionList()->currentIndex(), other);
    }
}

TEST_F(MainWindowTest, RowsFollowTheDesign) {
    create();
    for (int n : {1, 11}) {
        SlotRow& row = window->row(n);
        // Row n's top is 112 + 32 * (n - 1): row 1 sits at 112, row 11 at 432.
        const int y = 112 + 32 * (n - 1);
        EXPECT_EQ(row.keyLabel()->x(), 8);
        EXPECT_EQ(row.keyLabel()->text(), QString("F%1").arg(n));
        EXPECT_EQ(row.keyLabel()->palette().color(QPalette::WindowText), QColor(0, 0, 128));
        EXPECT_EQ(row.actionList()->geometry(), QRect(32, y, 241, 22));
        EXPECT_EQ(row.actionList()->maxVisibleItems(), 8);
        // 22 entries, so valid indices run from 0 to 21.
        EXPECT_EQ(row.actionList()->count(), 22);
        EXPECT_EQ(row.pathField()->geometry().topLeft(), QPoint(280, y));
        EXPECT_EQ(row.pathField()->width(), 273);
        EXPECT_EQ(row.pathField()->toolTip(),
                  QString::fromUtf8("Geben Sie hier den Pfad zum gewünschten Programm ein oder "
                                    "klicken Sie auf \"Durchsuchen\""));
        EXPECT_EQ(row.showModeField()->text(), "1");
        // Holds the show mode, "1" by default, and is never visible.
        EXPECT_TRUE(row.showModeField()->isHidden());
    }
}

TEST_F(MainWindowTest, AnOpenActionListShowsEightEntries) {
    // The program's style opens the list below its field, eight entries high.
    QApplication::setStyle(
        new BitmapStyle(BitmapStyle::Set::Luna, QStringLiteral(BRISKO_TEST_DATA_DIR "/images")));
    create();
    window->show();
    QComboBox* list = window->row(6).actionList();
    list->showPopup();
    QAbstractItemView* view = list->view();
    int rows = 0;
    // Counts the entries whose rectangle lies wholly inside the open list's viewport.
    for (int i = 0; i < list->count(); ++i)
        if (view->viewport()->rect().contains(view->visualRect(view->model()->index(i, 0))))
            ++rows;
    EXPECT_EQ(rows, 8);
    // Saves a picture of the open list when BRISKO_GRAB_DIR is set, for a visual check.
    if (const char* dir = std::getenv("BRISKO_GRAB_DIR"))
        view->window()->grab().save(QString::fromLocal8Bit(dir) + "/action-list.png");
    list->hidePopup();
}

TEST_F(MainWindowTest, UserEditsReachTheModel) {
    create();
    SlotRow& row = window->row(3);
    row.actionList()->setCurrentIndex(2);
    // setCurrentIndex does not emit activated, which Qt sends only for user choices, so the test
    // emits it to stand in for the user.
    emit row.actionList()->activated(2);
    EXPECT_EQ(model.action(3), 2);
    // syncAll enables the path field for action 2 before the path is typed.
    window->syncAll();
    row.pathField()->setText("/bin/true");
    // textEdited is also a user-only signal, emitted here the same way.
    emit row.pathField()->textEdited("/bin/true");
    EXPECT_EQ(model.programPath(3), "/bin/true");
    // Mode item 2 stores show mode "2".
    row.modeItem(2)->trigger();
    EXPECT_EQ(model.showMode(3), "2");
    EXPECT_EQ(row.showModeField()->text(), "2");
}

TEST_F(MainWindowTest, WebButtonHintShowsTheAddress) {
    create();
    SlotRow& row = window->row(2);
    window->syncAll();
    EXPECT_EQ(row.webButton()->hint(), QString::fromUtf8("Webseite auswählen"));
    // Each queued answer serves one input prompt: a text means OK, nullopt means Cancel, and an
    // empty QString means OK with the field cleared.
    prompts.inputs = {QString("x")};
    window->editWebAddress(2);
    EXPECT_EQ(model.webAddress(2), "x");
    window->syncAll();
    EXPECT_EQ(row.webButton()->hint(),
              QString::fromUtf8("Webseite auswählen (Aktuelle Webseite: x)"));

    prompts.inputs = {std::nullopt};  // Cancel keeps the address
    window->editWebAddress(2);
    EXPECT_EQ(model.webAddress(2), "x");
    EXPECT_TRUE(prompts.log.last().endsWith("| x")) << "the current address is the preset";

    prompts.inputs = {QString()};
    window->editWebAddress(2);
    window->syncAll();
    EXPECT_EQ(model.webAddress(2), "");
    EXPECT_EQ(row.webButton()->hint(), QString::fromUtf8("Webseite auswählen"));
}

TEST_F(MainWindowTest, CheckMarksFollowARestoredShowMode) {
    create();
    SlotRow& row = window->row(5);
    EXPECT_TRUE(row.modeItem(0)->isChecked());
    // "3" checks item 1. Items map to modes as item 0 "1", item 1 "3" and item 2 "2", so the item
    // index is not the mode value.
    model.setShowMode(5, "3");
    window->syncAll();
    EXPECT_TRUE(row.modeItem(1)->isChecked());
    EXPECT_FALSE(row.modeItem(0)->isChecked());
    EXPECT_EQ(row.modeItem(1)->objectName(), "MenuItem11");
    EXPECT_EQ(row.showModeField()->text(), "3");

    model.setShowMode(5, "7");  // unknown: field and marks stay
    window->syncAll();
    EXPECT_TRUE(row.modeItem(1)->isChecked());
    EXPECT_EQ(model.showMode(5), "7");
}

TEST_F(MainWindowTest, MenuCommandsAreEnabledByPage) {
    create();
    // These four commands are enabled only on the slot page, and HotKeysetzen1 only on the welcome
    // page.
    const char* slotCommands[] = {"HotKeyVerteilungspeichern1", "HotKeyVerteilungladen1",
                                  "AlleHotKeyslschen1", "Willkommen1"};
    window->showWelcomePage(true);
    window->syncAll();
    for (const char* name : slotCommands)
        EXPECT_FALSE(window->action(name)->isEnabled()) << name;
    EXPECT_TRUE(window->action("HotKeysetzen1")->isEnabled());

    window->showSlotPage(true);
    window->syncAll();
    for (const char* name : slotCommands)
        EXPECT_TRUE(window->action(name)->isEnabled()) << name;
    EXPECT_FALSE(window->action("HotKeysetzen1")->isEnabled());
}

TEST_F(MainWindowTest, PageSwitchVariantsDependOnTheCaller) {
    // With Blue, triggering Willkommen1 also swaps the pictures Image1 and Image9.
    create(InterfaceStyle::Blue);
    window->showSlotPage(true);
    EXPECT_TRUE(label("Image1")->isHidden());
    EXPECT_FALSE(label("Image9")->isHidden());
    window->action("Willkommen1")->trigger();  // designed look chosen: designed variant
    EXPECT_FALSE(window->welcomePage()->isHidden());
    EXPECT_FALSE(label("Image1")->isHidden());
    EXPECT_TRUE(label("Image9")->isHidden());

    // A new window with Win95: switching pages there leaves the pictures as they were.
    create(InterfaceStyle::Win95);
    window->showWelcomePage(true);
    window->action("HotKeysetzen1")->trigger();  // plain variant: pictures untouched
    EXPECT_TRUE(window->welcomePage()->isHidden());
    EXPECT_FALSE(label("Image1")->isHidden());
    EXPECT_TRUE(label("Image9")->isHidden());

    child<QPushButton>("SpeedButton4")->click();  // plain navigation
    EXPECT_FALSE(window->welcomePage()->isHidden());
    // ImageButton38 switches back to the slot page and shows Image9 again.
    emit child<ImageButton>("ImageButton38")->clicked();  // designed hot spot
    EXPECT_TRUE(window->welcomePage()->isHidden());
    EXPECT_FALSE(label("Image9")->isHidden());
}

TEST_F(MainWindowTest, Win95StyleIsPlain) {
    // Only the exact text "Win95" selects the plain look.
    store.set("Style", "Win95");
    create();
    window->fixUpStylePictures();
    EXPECT_FALSE(label("Image10")->isHidden());
    for (const char* hidden : {"Image1", "Image9", "Image2", "Image4", "Image5", "Label13"})
        EXPECT_TRUE(label(hidden)->isHidden()) << hidden;
    EXPECT_TRUE(child("ImageButton1")->isHidden());
    EXPECT_FALSE(child("SpeedButton7")->isHidden());
    EXPECT_EQ(label("Label26")->x(), 14);
    EXPECT_EQ(colour("Label26"), QColor(Qt::black));
    EXPECT_EQ(colour("Label2"), QColor(Qt::black)) << "key label F1";
    EXPECT_EQ(label("Label15")->x(), 40);
    EXPECT_EQ(window->style(), InterfaceStyle::Win95);
}

TEST_F(MainWindowTest, UnknownStyleKeepsTheDesignedLook) {
    // Matching is exact: a lower-case name or a trailing space falls back to Blue, as do "Blue"
    // itself and an empty value.
    for (const char* value : {"Blue", "", "win95", "Luna "}) {
        store.set("Style", value);
        create();
        EXPECT_EQ(window->style(), InterfaceStyle::Blue) << value;
        EXPECT_TRUE(label("Image10")->isHidden()) << value;
        EXPECT_EQ(colour("Label26"), QColor(Qt::white)) << value;
        EXPECT_FALSE(child("ImageButton1")->isHidden()) << value;
    }
}

TEST_F(MainWindowTest, LunaNavigationFollowsTheLanguage) {
    store.set("Style", "Luna");
    struct Case {
        const char* lang;
        int germanY;
        int englishY;
    };
    // Without Lang, or with "German", ImageButton25 and 41 sit at y 24 and ImageButton42 and 67 at
    // 544; "English" swaps them. "Deutsch" is not recognised and puts all four at 544.
    for (Case c : {Case{nullptr, 24, 544}, Case{"English", 544, 24}, Case{"German", 24, 544},
                   Case{"Deutsch", 544, 544}}) {
        if (c.lang)
            store.set("Lang", c.lang);
        create();
        const char* lang = c.lang ? c.lang : "(missing)";
        EXPECT_EQ(child("ImageButton25")->y(), c.germanY) << lang;
        EXPECT_EQ(child("ImageButton41")->y(), c.germanY) << lang;
        EXPECT_EQ(child("ImageButton42")->y(), c.englishY) << lang;
        EXPECT_EQ(child("ImageButton67")->y(), c.englishY) << lang;
    }
    EXPECT_TRUE(prompts.named("Error").isEmpty()) << prompts.log.join("\n").toStdString();
    // The checks below use the last window built. The welcome page starts at y 59, right under
    // Image10, which spans 24 to 24 + 35.
    EXPECT_EQ(window->welcomePage()->geometry(), QRect(0, 59, 687, 430));
    EXPECT_EQ(label("Image10")->geometry(), QRect(0, 24, 687, 35));
    EXPECT_EQ(colour("Label1"), QColor(0, 0, 128));
    EXPECT_TRUE(label("Image1")->isHidden());
}

TEST_F(MainWindowTest, LunaWithAMissingPictureShowsTheErrorAndStops) {
    QTemporaryDir empty;
    store.set("Style", "Luna");
    // The picture folder is empty, so the first picture, 01.JPG, cannot be found.
    store.set("Path", empty.path().toStdString());
    create();
    ASSERT_EQ(prompts.named("Error").size(), 1) << prompts.log.join("\n").toStdString();
    EXPECT_TRUE(prompts.log.first().contains("01.JPG"));
    // The steps before the pictures are done, those after are not.
    EXPECT_EQ(child("ImageButton25")->y(), 24);
    EXPECT_EQ(colour("Label26"), QColor(Qt::white));
    // Done after the pictures, so this step never runs.
    EXPECT_NE(window->welcomePage()->y(), 59);
}

TEST_F(MainWindowTest, LunaFindsPicturesWithOrWithoutATrailingSeparator) {
    store.set("Style", "Luna");
    for (QString path :
         {QStringLiteral(BRISKO_TEST_DATA_DIR), QStringLiteral(BRISKO_TEST_DATA_DIR) + "/"}) {
        // Both forms of the folder must find every picture without any prompt.
        store.set("Path", path.toStdString());
        create();
        EXPECT_TRUE(prompts.log.isEmpty()) << prompts.log.join("\n").toStdString();
    }
}

TEST_F(MainWindowTest, DeleteAllAskedNoChangesNothingYesClearsAll) {
    create();
    for (int n = 1; n <= kSlotCount; ++n) {
        // Odd slots get action 2 and even ones 18; slots divisible by 3 get show mode "3", the
        // rest "2".
        model.setAction(n, n % 2 ? 2 : 18);
        model.setProgramPath(n, "/p");
        model.setWebAddress(n, "w");
        model.setShowMode(n, n % 3 == 0 ? "3" : "2");
    }
    model.setAction(4, 17);
    model.setInsertText(4, "text");

    // No: exactly one confirmation is logged and nothing changes.
    prompts.yes = false;
    window->deleteAll();
    ASSERT_EQ(prompts.named("YesNo").size(), 1);
    EXPECT_EQ(prompts.log.first(),
              QString::fromUtf8("YesNo: Alle Hot Keys löschen | Wollen Sie wirklich alle Hot Keys "
                                "löschen?"))
        << "the German texts when no file set them";
    EXPECT_EQ(model.action(1), 2);
    EXPECT_EQ(model.insertText(4), "text");

    prompts.yes = true;
    window->deleteAll();
    EmptyUnusedInsertTexts(model);  // what the program does after the change
    for (int n = 1; n <= kSlotCount; ++n) {
        EXPECT_EQ(model.action(n), 0);
        EXPECT_EQ(model.programPath(n), "");
        EXPECT_EQ(model.webAddress(n), "");
        // Deleting all resets actions, paths and addresses but keeps every show mode.
        EXPECT_EQ(model.showMode(n), n % 3 == 0 ? "3" : "2");
        EXPECT_EQ(model.insertText(n), "");
    }
}

TEST_F(MainWindowTest, BrowseRemembersTheLastFileAndCancelChangesNothing) {
    create();
    // These folders appear as the dialog's places in the logged prompt.
    window->setApplicationFolders({"/usr/share/applications"});
    prompts.files = {QString("/usr/bin/xterm")};
    window->browse(1);
    EXPECT_EQ(model.programPath(1), "/usr/bin/xterm");
    // Cancel leaves slot 2's path empty. The dialog starts at the last file chosen, with all files
    // first, must exist and the given places.
    prompts.files = {std::nullopt};
    window->browse(2);
    EXPECT_EQ(model.programPath(2), "");
    EXPECT_EQ(prompts.log.last(),
              QString::fromUtf8("Open: Öffnen | Alle Dateien (*);;Anwendungen (*.desktop) | "
                                "/usr/bin/xterm | must exist | places /usr/share/applications"));
}

TEST_F(MainWindowTest, DesktopEntryPathShowsTheApplicationsNameAndIcon) {
    create();
    QTemporaryDir dir;
    const QString entry = dir.filePath("probe.desktop");
    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The name holds "&" so the tooltip check can show it is escaped as HTML.
    file.write(("[Desktop Entry]\nType=Application\nName=Probe & Co\nExec=sh\nIcon=" +
                QFileInfo(BRISKO_TEST_DATA_DIR "/images/brisko.png").absoluteFilePath() + "\n")
                   .toUtf8());
    file.close();
    QLineEdit* field = window->row(1).pathField();
    const QString plainHint = field->toolTip();
    model.setAction(1, 2);
    model.setProgramPath(1, entry.toStdString());
    window->syncAll();
    EXPECT_TRUE(field->toolTip().contains("<b>Probe &amp; Co</b>"))
        << field->toolTip().toStdString();
    EXPECT_TRUE(field->toolTip().contains("<img src=\"data:image/png"));
    // A desktop entry adds exactly one action carrying the entry's icon to the field.
    ASSERT_EQ(field->actions().size(), 1);
    EXPECT_FALSE(field->actions().first()->icon().isNull());

    // A path that is no desktop entry brings back the plain hint and removes the action.
    model.setProgramPath(1, "/usr/bin/xterm");
    window->syncAll();
    EXPECT_EQ(field->toolTip(), plainHint);
    EXPECT_TRUE(field->actions().isEmpty());
}

TEST_F(MainWindowTest, DistributionSaveAndLoadRoundTrip) {
    create();
    QTemporaryDir dir;
    model.setAction(1, 2);
    model.setProgramPath(1, "/usr/bin/xterm");
    model.setAction(2, 18);
    model.setWebAddress(2, "https://example.org");
    for (int n = 3; n <= kSlotCount; ++n)
        model.setAction(n, 0);
    const QString file = dir.filePath("mine.hkv");
    prompts.files = {file};
    window->saveDistribution();
    // The save dialog gets the distribution filter and hkv as its default suffix.
    EXPECT_TRUE(prompts.log.last().startsWith("Save: Hot Key-Verteilungen (*.hkv) | hkv"));

    // A copy kept so the loaded values can be compared.
    SlotModel before = model;
    model.deleteAll();
    prompts.files = {file};
    window->loadDistribution();
    // The distributions first, all files second; the dialog opens where the last one was.
    EXPECT_EQ(prompts.log.last(),
              "Open:  | Hot Key-Verteilungen (*.hkv);;Alle Dateien (*) | " + file);
    EXPECT_EQ(model.programPath(1), before.programPath(1));
    EXPECT_EQ(model.webAddress(2), before.webAddress(2));
    EXPECT_EQ(model.action(2), 18);

    // The open dialog does not require the file to exist, so the missing file is reported by the
    // load itself, and the model keeps its values.
    prompts.files = {dir.filePath("missing.hkv")};
    window->loadDistribution();
    EXPECT_EQ(prompts.named("Error"), QStringList{"Error: Datei nicht gefunden"});
    EXPECT_EQ(model.action(2), 18) << "a failed load changes nothing";
    EXPECT_FALSE(prompts.log.filter("Open:").last().endsWith("must exist"));
}

// Qt's own file dialog as the program sets it up: the filters in their order, the suffix.
TEST(FileDialogs, TheDistributionFilterComesFirstAndSavingAddsItsSuffix) {
    // An earlier test's program may have ended the event loop; a stale end would return the
    // dialog's own loop at once. The application's loop, run once, clears it.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    // Returns when the queued exit runs, after which the dialogs below start their own loops
    // fresh.
    QCoreApplication::exec();
    QtUserPrompts prompts;
    QTemporaryDir dir;
    struct Seen {
        QStringList filters;
        QString selected, suffix, folder;
    } seen;
    // Queues a callback that runs inside the next dialog's event loop, records its settings and
    // rejects it. It must be called before each dialog opens; the ASSERT inside only leaves the
    // callback.
    const auto answer = [&] {
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            seen = {dialog->nameFilters(), dialog->selectedNameFilter(), dialog->defaultSuffix(),
                    dialog->directory().absolutePath()};
            dialog->reject();
        });
    };
    answer();
    // The dialog is rejected, so no file is returned.
    EXPECT_FALSE(
        prompts.ChooseSaveFile("Hot Key-Verteilungen (*.hkv)", "hkv", dir.filePath("mine.hkv")));
    EXPECT_EQ(seen.suffix, "hkv");
    // The dialog opens in the folder of the file path it was given.
    EXPECT_EQ(seen.folder, dir.path()) << "the last file's folder";
    answer();
    prompts.ChooseOpenFile(QString(), "Hot Key-Verteilungen (*.hkv);;Alle Dateien (*)", QString(),
                           false, {});
    EXPECT_EQ(seen.filters, (QStringList{"Hot Key-Verteilungen (*.hkv)", "Alle Dateien (*)"}));
    EXPECT_EQ(seen.selected, "Hot Key-Verteilungen (*.hkv)");
}

TEST_F(MainWindowTest, HoverMarksOfTheDesignedNavigation) {
    create();
    auto enter = [](QWidget* w) {
        QEnterEvent event(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QCoreApplication::sendEvent(w, &event);
    };
    // The object name is spelled with a lower-case b.
    auto* hide = child<ImageButton>("Imagebutton37");
    enter(hide);
    // Hovering this button marks Label28 red and leaves the other navigation labels white.
    EXPECT_EQ(colour("Label28"), QColor(255, 0, 0));
    for (const char* other : {"Label13", "Label20", "Label24"})
        EXPECT_EQ(colour(other), QColor(Qt::white)) << other;
    // Pressing the button clears its mark.
    QTest::mousePress(hide, Qt::LeftButton);
    EXPECT_EQ(colour("Label28"), QColor(Qt::white));
    enter(child<ImageButton>("ImageButton13"));
    QEvent plain(QEvent::Enter);
    // A plain Enter event on Image4, not a QEnterEvent, must not mark Label24.
    QCoreApplication::sendEvent(label("Image4"), &plain);
    EXPECT_EQ(colour("Label24"), QColor(Qt::white));

    // The mark goes out when the pointer leaves, and when a dialog disables the window.
    enter(hide);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(hide, &leave);
    EXPECT_EQ(colour("Label28"), QColor(Qt::white));
    enter(hide);
    // Disabling the window clears the mark even though the pointer never left.
    window->setEnabled(false);
    EXPECT_EQ(colour("Label28"), QColor(Qt::white));
}

TEST_F(MainWindowTest, RowButtonsOpenTheirTools) {
    create();
    model.setAction(9, 17);
    window->syncAll();
    // The text button emits textEditorRequested with its slot, which create's handler records.
    emit window->row(9).textButton()->clicked();
    EXPECT_EQ(openedEditor, 9);
    EXPECT_EQ(window->row(9).textButton()->objectName(), "ImageButton53");
    EXPECT_EQ(window->row(11).openModeMenu()->objectName(), "PopupMenu13");
    EXPECT_EQ(window->row(11).modeItem(2)->objectName(), "MenuItem30");
    EXPECT_EQ(window->row(1).modeItem(0)->objectName(), "Normal1");
}

// Tab in reading order from the navigation through the rows, a list chosen with the arrow keys,
// the browse button pressed with Space: a program for F5 without the mouse.
TEST_F(MainWindowTest, TheKeyboardAloneChoosesAProgramForF5) {
    create();
    window->showSlotPage(true);
    // tick brings the rows up to date before the window is shown.
    window->tick();
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    prompts.files = {QString("/usr/bin/xterm")};
    child("ImageButton1")->setFocus();  // "Willkommen" of the designed navigation
    const auto tab = [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); };
    // Four Tab presses lead from ImageButton1 to row 1's list.
    for (int k = 0; k < 4; ++k)
        tab();
    EXPECT_EQ(QApplication::focusWidget(), window->row(1).actionList()) << "after the navigation";
    // Rows 1 to 4 have no action, so each is one stop: its list.
    for (int n = 1; n < 5; ++n)
        tab();  // a row without an action has nothing else to stop at
    QComboBox* list = window->row(5).actionList();
    ASSERT_EQ(QApplication::focusWidget(), list);
    // Steps down until the custom program is chosen, and also stops at the last entry so the loop
    // always ends.
    while (model.action(5) != static_cast<int>(ActionKind::CustomProgram) &&
           list->currentIndex() < list->count() - 1)
        QTest::keyClick(list, Qt::Key_Down);
    ASSERT_EQ(model.action(5), static_cast<int>(ActionKind::CustomProgram));
    // After the action changes, tick enables the path field and shows the buttons, which makes
    // them Tab stops.
    window->tick();
    tab();
    EXPECT_EQ(QApplication::focusWidget(), window->row(5).pathField());
    tab();
    ASSERT_EQ(QApplication::focusWidget(), window->row(5).browseButton());
    // Space on the browse button opens the file prompt, which returns the queued path.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(model.programPath(5), "/usr/bin/xterm");
    tab();
    EXPECT_EQ(QApplication::focusWidget(), window->row(5).openModeButton());
    tab();
    EXPECT_EQ(QApplication::focusWidget(), window->row(6).actionList());

    // Covered by the welcome page, the rows are no Tab stops.
    window->showWelcomePage(true);
    EXPECT_FALSE(window->row(5).actionList()->isVisible());
}

TEST_F(MainWindowTest, TheWheelChangesAnActionListOnlyWithTheFocus) {
    create();
    window->showSlotPage(true);
    model.setAction(3, 4);
    window->tick();
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QComboBox* list = window->row(3).actionList();
    const auto wheel = [&] {
        // An angle delta of (0, -120) is one wheel notch downward.
        QWheelEvent event(QPointF(5, 5), list->mapToGlobal(QPointF(5, 5)), QPoint(),
                          QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(list, &event);
        return event.isAccepted();
    };
    window->row(1).actionList()->setFocus();
    // A list without focus ignores the wheel, so the event goes unaccepted and the index and focus
    // stay.
    EXPECT_FALSE(wheel()) << "left to what is around the list";
    EXPECT_EQ(list->currentIndex(), 4);
    EXPECT_EQ(QApplication::focusWidget(), window->row(1).actionList());
    list->setFocus();
    wheel();
    // With focus, one notch moves the list from 4 to 5, and the model follows.
    EXPECT_EQ(list->currentIndex(), 5);
    EXPECT_EQ(model.action(3), 5);
}

}  // namespace
}  // namespace brisko
