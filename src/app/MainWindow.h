#pragma once

#include <QMainWindow>
#include <array>
#include <functional>
#include <memory>

#include "SlotRow.h"
#include "dialogs/Look.h"
#include "hotkeys/HotkeySlot.h"

class QAction;
class QLabel;
class QMenu;
class QPushButton;

namespace brisko {

class ImageButton;
class PictureLabel;
class SettingsStore;
class UserPrompts;

/// The main window "Orvalde - Brisko": menus, the navigation of the three interface styles,
/// the welcome page and the slot page with its eleven rows. It edits the slot model; whoever
/// learns of a slot's change has syncSlot() bring its row in line with the model.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    /// The window's pictures come from the data directory (or the "Path" setting's folder).
    MainWindow(SlotModel& model, SettingsStore& store, UserPrompts& prompts,
               const QString& dataDirectory);
    ~MainWindow() override;

    /// Reads "Style" (and for "Luna" "Lang") and applies the interface style.
    void applyInterfaceStyle();
    /// The first start-up tick: in the plain styles the header pictures give way to the bar.
    void fixUpStylePictures();
    InterfaceStyle style() const { return style_; }

    /// The page switches; designed = the variant of the designed look, which also swaps the
    /// header pictures.
    void showWelcomePage(bool designed);
    void showSlotPage(bool designed);
    bool welcomePageShown() const;

    /// Sets every control of the rows and the menus again and names the controls anew (after
    /// texts were replaced).
    void refreshAll();

signals:
    // What the window asks of the rest of the program.
    void hideToTrayRequested();
    void quitRequested();
    /// The window is being closed: the program's close handling runs now.
    void closing();
    void optionsRequested();
    /// The desktop's own settings of the program's keys (offered where the desktop has them).
    void desktopShortcutsRequested();
    void updateRequested();
    void infoRequested();
    void helpRequested();
    void textEditorRequested(int slot);

public slots:
    /// Slot n changed: its row's layout, check marks and hints follow the model.
    void syncSlot(int slot);
    /// Every row and the page's menu commands follow the model.
    void syncAll();
    /// The style that the options dialog has chosen; the menu's page switches use the
    /// designed variant only for "Blue".
    void setPageSwitchStyle(InterfaceStyle style) { pageSwitchStyle_ = style; }
    /// Lets go of the window on the screen's side (its image included) while hidden; showing
    /// the window again creates it anew.
    void releaseNativeWindow() { destroy(); }

    // Menu commands.
    void loadDistribution();
    void saveDistribution();
    void deleteAll();
    /// Texts of the delete-all confirmation (from the language file).
    void setDeleteAllTexts(const QString& title, const QString& text);
    /// The language's texts added after its fixed lines: the rows' key marks and accessible
    /// names, the file dialogs' filters. Kept by reference; German until set.
    /// Answers, each time the Extras menu opens, whether the desktop offers its own settings
    /// of the program's keys; the menu item shows only then.
    void setDesktopShortcutsOffered(std::function<bool()> offered) {
        desktopShortcutsOffered_ = std::move(offered);
    }

    void setExtraTexts(const ExtraTexts& texts);
    /// The folders of the desktop's applications, offered when browsing for a program.
    void setApplicationFolders(QStringList folders) { applicationFolders_ = std::move(folders); }

public:
    // Row commands.
    void browse(int slot);
    void editWebAddress(int slot);
    void popupOpenMode(int slot);

    SlotRow& row(int slot) { return *rows_.at(slot - 1); }
    QAction* action(const char* name) const;
    QWidget* welcomePage() const { return welcomePage_; }
    /// Where the open-mode menus pop up; the cursor position unless replaced.
    void setCursorSource(std::function<QPoint()> source) { cursorPos_ = std::move(source); }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildMenus();
    void buildHeader();
    void buildWelcomePage();
    void buildSlotPage();
    void buildNavigation();
    void orderTabStops();
    /// Accessible names that do not follow a visible text by themselves.
    void nameControls();
    void applyWin95();
    void applyLuna();
    void pageSwitchFromMenu(bool welcome);
    void welcomeFromMenu() { pageSwitchFromMenu(true); }
    void slotsFromMenu() { pageSwitchFromMenu(false); }
    /// The file commands work on the slot page, "Hot Key setzen" on the welcome page.
    void enableMenusForPage();
    void markNavigation(QLabel* red);
    /// Raises and activates the open modal dialog, if any.
    void bringDialogForward();
    void setLabelColour(QLabel* label, const QColor& colour);
    QColor labelColour(QLabel* label) const;
    QPixmap picture(const QString& name) const { return ShippedPicture(dataDirectory_, name); }
    QString picturePath(const QString& name) const {
        return ShippedPicturePath(dataDirectory_, name);
    }

    SlotModel& slots_;
    SettingsStore& store_;
    UserPrompts& prompts_;
    const QString dataDirectory_;
    InterfaceStyle style_ = InterfaceStyle::Blue;
    InterfaceStyle pageSwitchStyle_ = InterfaceStyle::Blue;
    std::function<QPoint()> cursorPos_;

    QWidget* central_ = nullptr;
    QWidget* welcomePage_ = nullptr;
    QWidget* slotPage_ = nullptr;      // holds the slot page's background, introduction and rows
    PictureLabel* image1_ = nullptr;   // header, welcome page
    PictureLabel* image9_ = nullptr;   // header, slot page
    PictureLabel* image10_ = nullptr;  // bar of the plain styles
    PictureLabel* image2_ = nullptr;   // welcome background
    PictureLabel* image4_ = nullptr;   // slot page background
    std::array<PictureLabel*, 4> bullets_{};
    std::array<QLabel*, 4> points_{};
    QList<QLabel*> welcomeTexts_;
    QLabel* intro_ = nullptr;  // Label1
    QLabel* goTo_ = nullptr;   // Label26
    std::array<QLabel*, 4> navTexts_{};
    std::array<ImageButton*, 4> hotSpots_{};
    std::array<QPushButton*, 4> speedButtons_{};
    std::array<ImageButton*, 4> lunaGerman_{};
    std::array<ImageButton*, 4> lunaEnglish_{};
    std::array<std::unique_ptr<SlotRow>, kSlotCount> rows_{};

    QString extraText(ExtraText which) const {
        return QString::fromStdString((*extraTexts_)[which]);
    }

    const ExtraTexts* extraTexts_;
    QString deleteAllTitle_;
    QString deleteAllText_;
    QString lastBrowsed_;
    QStringList applicationFolders_;
    QString lastDistribution_;  // the last .hkv file loaded or saved: its folder comes next

    bool shownWelcome_ = true;
    std::function<bool()> desktopShortcutsOffered_;
};

}  // namespace brisko
