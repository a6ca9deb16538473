#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <array>
#include <bitset>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "HeldErrorPrompts.h"
#include "KeyRetry.h"
#include "LanguageStep.h"
#include "PendingSave.h"
#include "SlotSignals.h"
#include "dialogs/Look.h"
#include "hotkeys/HotkeySlot.h"
#include "hotkeys/SystemControl.h"
#include "storage/LanguageFile.h"
#include "storage/SlotSettings.h"
#include "widgets/NotifyIconHost.h"

class QMenu;
class QTranslator;

namespace brisko {

class HotkeyDispatcher;
class KeyBindings;
class InfoDialog;
class MainWindow;
class NotifyIconHost;
class OptionsDialog;
class SettingsStore;
class SplashWindow;
class SystemControl;
class TextEditorDialog;
class TrayIcon;
class UpdateDialog;
class UrlOpener;
class UserPrompts;

/// The program: its windows, the start-up timers, the lifecycle (hiding into the notification
/// area, quitting, the end of the session), and everything that follows a change of a slot or
/// of a key at the desktop: the registration, the rows, the key marks and the saving.
class Application : public QObject {
    Q_OBJECT
public:
    /// What the program runs on.
    struct Environment {
        SystemControl& system;
        SettingsStore& store;
        UserPrompts& prompts;
        QStringList arguments;  // without the program name
        /// The notification area; null uses the desktop's through QSystemTrayIcon.
        std::unique_ptr<NotifyIconHost> trayHost;
        /// Whether the desktop has a notification area; QSystemTrayIcon's answer when empty.
        std::function<bool()> trayAvailable;
        /// The executable name whose processes end with the session.
        std::string ownExecutableName = "BRZ";
        /// Where the program's pictures, language files and help lie.
        QString dataDirectory;
        /// How the keys stand with the desktop, for the rows' marks; null shows none.
        KeyBindings* keyBindings = nullptr;
        /// Opens the help and the download in the user's browser; null uses the desktop's.
        UrlOpener* opener = nullptr;
        /// The maker's web site for the update check.
        QString updateSite;
        /// Where the fetched version file is kept; empty: $XDG_CACHE_HOME/brisko/version.nfo.
        QString versionCopy;
        /// The folders of the desktop's applications, offered when browsing for a program.
        QStringList applicationFolders = {};
        /// The update check's http module (see HttpGet.h); empty: every check fails.
        QString httpModule = {};
        /// The slots the administrator locked (element n - 1 for slot n): they keep their
        /// stored values whatever is done to them.
        std::array<bool, kSlotCount> lockedSlots = {};
        /// The folder of Qt's own translations (qtbase_de.qm, qtbase_en.qm), which give the
        /// buttons of message boxes and file dialogs their words; empty leaves Qt's texts as
        /// they are.
        QString qtTranslations = {};
        /// Hands the activation token of a press to what the press starts ("" when the press
        /// is done); empty: tokens are dropped.
        std::function<void(const std::string&)> handOnToken = {};
        /// Hands the token of a later start, whose launcher waits for it, to the desktop once
        /// the main window (its native id) came forward instead; empty: dropped.
        std::function<void(const std::string&, std::uintptr_t)> launchArrived = {};
    };

    explicit Application(Environment environment);
    ~Application() override;

    /// Creates the windows in order, restores the slots and starts the timers. Started into the
    /// notification area ("-autostart"), the program builds the main window and its dialogs
    /// only when they are first needed, usually when the user first shows the window.
    void start();

    // Lifecycle operations.
    void hideToTray();
    void showFromTray();
    /// A later start asked for the main window (over the session bus): shown, raised and
    /// focused as from the tray, with the activation token that start was given ("" for none).
    void showOnRequest(const QString& activationToken);
    void quitProgram();
    /// The end of the desktop session: saves the slots, then ends every process of the
    /// program's executable name, this one included. "Lang" and "Style" are not written.
    void endSession();
    /// The main window's close handling: "Lang", "Style", the slots, then the end of the loop.
    void closeHandling();
    /// The desktop asks for the user's data (also at a mere checkpoint): the slots are saved,
    /// nothing ends.
    void commitData();
    /// The connection to the display is gone and the program is about to end: what is not
    /// yet written is written, without any box.
    void saveBeforeLosingTheDisplay();
    /// True while a change is waiting to be written.
    bool savePending() const { return pendingSave_.pending(); }
    /// Opens the manual in the chosen language (German otherwise) in the user's browser.
    void showHelp();
    /// The manual's address for the chosen language.
    QUrl helpUrl() const;

    /// Slot n's key was pressed. Presses are performed one after the other, each to its end,
    /// in the order pressed: one that arrives while an action still waits (a box it shows)
    /// follows when it is done.
    void onKeyPressed(int slot, const QString& activationToken = QString());
    /// The desktop's answer for slot n's key changed (see KeyBindings).
    void onKeyStateChanged(int slot);

    /// The texts added to the language files, in the chosen language.
    const ExtraTexts& languageTexts() const { return languageTexts_; }
    /// Each key's action and what the desktop made of it, F1..F11: "ACTION\tMARK\tTRIGGER".
    QStringList keyStatus() const;

    /// The stored slots were changed from outside (an import): they replace the slots now, so
    /// that the next save keeps them.
    void reloadSlots();

    SlotModel& model() { return slots_; }
    SplashWindow& splash() { return *splash_; }
    // The windows, built now if they have not been yet.
    MainWindow& mainWindow();
    OptionsDialog& options();
    TextEditorDialog& editor();
    InfoDialog& info();
    UpdateDialog& update();
    bool mainWindowBuilt() const { return mainWindow_ != nullptr; }
    TrayIcon& tray() { return *tray_; }
    QMenu& trayMenu() { return *trayMenu_; }
    const StoredSlotSettings& stored() const { return stored_; }
    /// True once the close handling or the session end has run.
    bool ending() const { return ending_; }

    /// A key is refused and will be tried again.
    bool retryPlanned() const { return keyRetry_.planned(); }

signals:
    /// The splash window was closed: the event loop ends.
    void finished();
    /// A value of slot n changed, however it was changed.
    void slotChanged(int slot);

private:
    /// Reads the stored slots and readies the dispatcher and the full restore.
    void restoreSlots();
    /// Builds the main window and its four dialogs, in the order of the start.
    void buildWindows();
    /// Gives the loaded language's texts to the windows named.
    void applyLanguage(const LanguageWindows& windows);
    /// The options dialog's choices; before it is built, those it would show.
    int languageChoice() const;
    InterfaceStyle styleChoice() const;
    /// Shows the main window, centred on the screen the first time.
    void showMainWindow();
    /// Closes the main window; one never built runs the close handling directly.
    void closeMainWindow();
    bool startsHidden() const;
    /// Hides into the notification area, waiting a while for one that is not there yet (a
    /// panel that starts later in the session).
    void hideIntoTrayOnceThere();
    void splashTimeout();
    void firstStartNotice();
    /// Gives the text slots their stored action and text now if the first tick has not yet.
    void finishTextStep();
    /// Plans one pass of followChanges() for this turn of the event loop.
    void scheduleFollow();
    /// Brings everything derived from the slots and the keys in line with what changed:
    /// texts of slots that no longer insert one, the registration, the rows, the text editor,
    /// the key marks and the retry of refused keys.
    void followChanges();
    /// Names the slots' actions to the desktop, shows how their keys stand and says once when
    /// the desktop offers no global shortcuts. True when a slot's key is held elsewhere.
    bool syncKeyBindings(std::bitset<kSlotCount> changed, bool retry);
    /// "Lang" and "Style" as chosen in the options dialog.
    void writeLanguageAndStyle();
    void writeSlots();
    void languageStep();
    /// Qt's own texts in the language of the language list's item (German for any other).
    void applyQtTexts(int languageItem);
    bool trayAvailable() const;

    Environment env_;
    // What the windows and the start-up steps report through: their error boxes wait until the
    // start-up or the building of the windows is done, each failure in one box.
    HeldErrorPrompts prompts_;
    SlotModel slots_;
    StoredSlotSettings stored_;
    std::unique_ptr<SplashWindow> splash_;
    std::unique_ptr<MainWindow> mainWindow_;
    std::unique_ptr<InfoDialog> info_;
    std::unique_ptr<OptionsDialog> options_;
    std::unique_ptr<TextEditorDialog> editor_;
    std::unique_ptr<UpdateDialog> update_;
    std::unique_ptr<UrlOpener> desktopOpener_;
    UrlOpener* opener_ = nullptr;
    std::unique_ptr<HotkeyDispatcher> dispatcher_;
    std::unique_ptr<QMenu> trayMenu_;
    TrayIcon* tray_ = nullptr;  // a child of this object

    QTimer splashTimer_;   // end of the splash, first-start notice
    QTimer firstTick_;     // style pictures, language, insert texts
    QTimer restoreTimer_;  // "-autostart" and the full restore
    QTimer trayWait_;      // "-autostart" before the panel's notification area is there
    int trayWaitMs_ = 0;
    QTimer followTimer_;  // one pass of followChanges() after a burst of changes
    SlotSignals slotSignals_{slots_};
    std::bitset<kSlotCount> changedSlots_;  // slot n at n - 1
    std::bitset<kSlotCount> changedKeys_;
    bool retryDue_ = false;  // the next pass tries the refused keys again
    bool retryFresh_ = false;
    KeyRetry keyRetry_;
    PendingSave pendingSave_;
    bool restoring_ = false;  // the slots take values that are stored already
    bool ending_ = false;
    std::array<QString, kSlotCount> describedActions_;
    bool noShortcutsNoticed_ = false;
    bool keysPrepared_ = false;
    bool textStepPending_ = false;           // stored text slots not yet given their action
    bool storedRead_ = false;                // the restore steps have a table to apply
    std::array<QString, 3> updateMessages_;  // from the language file, for the update dialog
    std::array<QString, kActionCount> actionNames_;  // as the action lists show them
    std::optional<LanguageLines> languageLines_;     // for windows built after the step
    int languageItem_ = -1;                          // the language list's item it chose
    std::deque<std::pair<int, QString>> pendingPresses_;
    bool performing_ = false;
    ExtraTexts languageTexts_;  // the rows' key marks keep a reference
    std::unique_ptr<QTranslator> qtTexts_;
    QString qtTextsLanguage_;      // "de" or "en" once loaded
    bool shownOnRequest_ = false;  // a later start asked for the window: "-autostart" keeps it
    bool firstTickDone_ = false;
    bool mainWindowPlaced_ = false;
};

}  // namespace brisko
