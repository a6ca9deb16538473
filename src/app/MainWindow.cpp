/*
 * Builds the main window's whole widget tree in the constructor and then changes it only by
 * showing, hiding, moving and recolouring those widgets. Creation order sets the stacking: the
 * welcome page is made after the slot page and covers it, and the header and navigation are made
 * last so they stay above both pages. The Blue, Win95 and Luna styles each get their own
 * navigation controls, and applying a style shows one set and hides the rest. Page switches swap
 * the two pages and keep the menu items enabled to match. Menu and row commands call prompts_
 * inside RunHandler and write the results to the slot model.
 */
#include "MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>

#include "dialogs/UserPrompts.h"
#include "storage/HotkeyDistribution.h"
#include "storage/LanguageFile.h"
#include "storage/SettingNames.h"
#include "storage/SettingsStore.h"
#include "widgets/ImageButton.h"
#include "widgets/PictureLabel.h"
#include "widgets/Pictures.h"

namespace brisko {

namespace {
// The client area's designed size in pixels. kHeight includes the kMenuBarHeight strip, so the
// holder below the menu bar is 492 - 24 = 468 pixels tall.
constexpr int kWidth = 687;
constexpr int kHeight = 492;
// Both pages start at y 66 and are 425 pixels tall, so they end at 491, inside the 492-pixel
// client area.
constexpr int kPageTop = 66;
constexpr int kPageHeight = 425;
constexpr int kMenuBarHeight = 24;
const QColor kRed{255, 0, 0};

// The new PictureLabel is owned by parent, so Qt deletes it along with the window.
PictureLabel* DesignedLabel(QWidget* parent, const char* name, const QString& path,
                            QRect geometry) {
    auto* label = new PictureLabel(parent);
    label->setObjectName(name);
    label->setGeometry(geometry);
    label->setDesignedPicture(path);
    return label;
}

// The label lets mouse events pass through to the widget below, so a hot spot or background
// picture under the text still gets hovers and clicks. The text is read as UTF-8 because the
// German literals contain umlauts.
QLabel* TextLabel(QWidget* parent, const QString& name, const char* text, QRect geometry,
                  bool wrap = true) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setObjectName(name);
    label->setGeometry(geometry);
    label->setWordWrap(wrap);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// Without a language file the confirmation shows the German file's texts for it.
QString GermanLine(int number) {
    // The number is 1-based: line n of the table is at index n - 1, and at() throws for a number
    // beyond the table.
    return QString::fromStdString(LanguageTable().at(number - 1).german);
}

// A function-local static, so the pointer that extraTexts_ holds to it stays valid for the whole
// run.
const ExtraTexts& GermanTexts() {
    static const ExtraTexts texts;
    return texts;
}
}  // namespace

// The flags leave out the maximize button. extraTexts_ and the delete-all texts start out German,
// so these commands work before any language file is applied.
MainWindow::MainWindow(SlotModel& model, SettingsStore& store, UserPrompts& prompts,
                       const QString& dataDirectory)
    : QMainWindow(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                               Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                               Qt::MSWindowsFixedSizeDialogHint),
      slots_(model),
      store_(store),
      prompts_(prompts),
      dataDirectory_(dataDirectory),
      extraTexts_(&GermanTexts()),
      deleteAllTitle_(GermanLine(103)),
      deleteAllText_(GermanLine(65)) {
    setObjectName("Form1");
    setWindowTitle("Orvalde - Brisko");
    setFont(WindowFont());
    // Every control is placed in the client area's own coordinates, which count the menu bar's
    // 24 pixels from the top. The canvas therefore sits that far above its holder, which
    // QMainWindow puts below the menu bar, so nothing appears twice as low.
    auto* holder = new QWidget(this);
    holder->setObjectName("ClientHolder");
    holder->setFixedSize(kWidth, kHeight - kMenuBarHeight);
    central_ = new QWidget(holder);
    central_->setObjectName("ClientArea");
    central_->setGeometry(0, -kMenuBarHeight, kWidth, kHeight);
    // The strip above the header takes the header's colour in the designed look.
    QPalette strip = central_->palette();
    strip.setColor(QPalette::Window, QColor(24, 44, 110));
    central_->setPalette(strip);
    central_->setAutoFillBackground(true);
    // QMainWindow takes ownership of the holder and places it below the menu bar.
    setCentralWidget(holder);
    // Order matters: the welcome page is created after the slot page so it stacks on top. Header
    // and navigation come after both pages so they stay above them. Tab order and accessible names
    // need every control to exist already.
    buildMenus();
    buildSlotPage();
    buildWelcomePage();
    buildHeader();
    buildNavigation();
    orderTabStops();
    nameControls();
    // The size is fixed only now, when the menu bar and every page are in place, so sizeHint
    // covers all of them.
    setFixedSize(sizeHint());
    // The first sync fills every row from the model and enables the menu items that match the page
    // shown.
    syncAll();
}

void MainWindow::orderTabStops() {
    // Reading order: the navigation of whichever style shows, then row by row the action list,
    // the path and the buttons. Hidden and disabled controls are passed over.
    QList<QWidget*> stops;
    // All four variants of a navigation entry are listed together. Only the variant of the current
    // style is visible, so Tab stops only there.
    for (int k = 0; k < 4; ++k)
        stops << hotSpots_[k] << speedButtons_[k] << lunaGerman_[k] << lunaEnglish_[k];
    for (const auto& row : rows_)
        stops << row->actionList() << row->pathField() << row->browseButton() << row->webButton()
              << row->openModeButton() << row->textButton();
    // Chaining each pair of neighbours gives one linear order, with one fewer setTabOrder call
    // than there are stops.
    for (qsizetype i = 0; i + 1 < stops.size(); ++i)
        setTabOrder(stops[i], stops[i + 1]);
}

void MainWindow::nameControls() {
    // The Luna pictures carry their words; screen readers get them from the navigation texts.
    for (int k = 0; k < 4; ++k) {
        // refreshAll calls this again, so the names follow the navigation texts after those texts
        // are replaced.
        lunaGerman_[k]->setAccessibleName(navTexts_[k]->text());
        lunaEnglish_[k]->setAccessibleName(navTexts_[k]->text());
    }
}

MainWindow::~MainWindow() = default;

void MainWindow::buildMenus() {
    // One menu entry: its object name (which action() looks up later), its caption with an &
    // mnemonic, its icon picture, and the member to run when it is triggered.
    struct Item {
        const char* name;
        const char* caption;
        const char* picture;
        void (MainWindow::*run)();
    };
    auto add = [this](QMenu* menu, const Item& item) {
        QAction* a = menu->addAction(QIcon(picture(item.picture)), QString::fromUtf8(item.caption));
        a->setObjectName(item.name);
        // Several run targets are signals such as quitRequested and optionsRequested, so
        // triggering the action emits them again. The triggered flag is dropped because each
        // target takes no arguments.
        connect(a, &QAction::triggered, this, item.run);
    };

    QMenu* file = menuBar()->addMenu("&Datei");
    file->setObjectName("Datei1");
    add(file, {"HotKeyVerteilungladen1", "Hot Key-Verteilung &laden ...", "menu/load.png",
               &MainWindow::loadDistribution});
    add(file, {"HotKeyVerteilungspeichern1", "Hot Key-Verteilung &speichern ...", "menu/save.png",
               &MainWindow::saveDistribution});
    file->addSeparator();
    add(file, {"Beenden1", "&Beenden", "menu/quit.png", &MainWindow::quitRequested});

    QMenu* edit = menuBar()->addMenu("&Bearbeiten");
    edit->setObjectName("Bearbeiten1");
    add(edit, {"AlleHotKeyslschen1", "Alle Hot Keys &löschen ...", "menu/delete-all.png",
               &MainWindow::deleteAll});

    QMenu* go = menuBar()->addMenu("&Wechseln zu");
    go->setObjectName("Wechselnzu1");
    add(go, {"Willkommen1", "&Willkommen", "menu/welcome.png", &MainWindow::welcomeFromMenu});
    add(go, {"HotKeysetzen1", "&Hot Key setzen", "menu/slots.png", &MainWindow::slotsFromMenu});

    QMenu* extras = menuBar()->addMenu("&Extras");
    extras->setObjectName("Extras1");
    add(extras, {"Optionen1", "&Optionen ...", "menu/options.png", &MainWindow::optionsRequested});
    add(extras, {"Briskoaktualisieren1", "Brisko &aktualisieren ...", "menu/update.png",
                 &MainWindow::updateRequested});
    // Starts with the German caption; setExtraTexts later replaces it with the language's text.
    add(extras, {"DesktopShortcuts1", GermanExtraText(ExtraText::DesktopShortcuts),
                 "menu/options.png", &MainWindow::desktopShortcutsRequested});
    QAction* desktopShortcuts = action("DesktopShortcuts1");
    // Hidden at first; the aboutToShow check decides its visibility each time the Extras menu
    // opens.
    desktopShortcuts->setVisible(false);
    connect(extras, &QMenu::aboutToShow, this, [this, desktopShortcuts] {
        // If no callback has been set, the item counts as not offered and stays hidden.
        desktopShortcuts->setVisible(desktopShortcutsOffered_ && desktopShortcutsOffered_());
    });

    QMenu* help = menuBar()->addMenu("&?");
    help->setObjectName("N1");
    add(help, {"Hilfe1", "&Hilfe", "menu/help.png", &MainWindow::helpRequested});
    add(help, {"Info1", "In&fo", "menu/info.png", &MainWindow::infoRequested});
}

// findChild returns null when no descendant QAction has this name.
QAction* MainWindow::action(const char* name) const {
    return findChild<QAction*>(QString::fromLatin1(name));
}

void MainWindow::buildSlotPage() {
    // The slot page's controls share one holder over the whole client area, which steps aside
    // while the welcome page covers them: Tab and screen readers then pass them over.
    slotPage_ = new QWidget(central_);
    slotPage_->setObjectName("SlotPage");
    slotPage_->setGeometry(0, 0, kWidth, kHeight);
    image4_ = DesignedLabel(slotPage_, "Image4", picturePath("slots-background.png"),
                            QRect(0, kPageTop, 689, kPageHeight));
    // The filter lets eventFilter clear the red navigation mark when the pointer enters this
    // background.
    image4_->installEventFilter(this);
    intro_ = TextLabel(slotPage_, "Label1",
                       "Hier ist nun der Hauptteil von Brisko: Der Teil zum Setzen Ihrer eigenen "
                       "Hot Keys. Um herauszufinden was ein Hot Key ist, oder wie man einen "
                       "solchen setzt, klicken Sie auf das entsprechende Hilfe-Thema.",
                       QRect(16, kPageTop + 6, 660, 36));  // wide enough for two lines
    // Each command receives the row's slot number. The fourth command is passed on as a signal.
    SlotRow::Commands commands{
        [this](int n) { browse(n); },
        [this](int n) { editWebAddress(n); },
        [this](int n) { popupOpenMode(n); },
        [this](int n) { emit textEditorRequested(n); },
    };
    for (int n = 1; n <= kSlotCount; ++n) {
        // Row n sits at y 66 + 46 + 32·(n - 1): row 1 at 112, row 2 at 144. Rows are stored at
        // index n - 1, which matches row(slot).
        rows_[n - 1] = std::make_unique<SlotRow>(slotPage_, n, kPageTop + 46 + 32 * (n - 1), slots_,
                                                 commands, dataDirectory_);
        setLabelColour(rows_[n - 1]->keyLabel(), kNavy);
    }
    setLabelColour(intro_, Qt::white);
}

void MainWindow::buildWelcomePage() {
    welcomePage_ = new QWidget(central_);
    welcomePage_->setObjectName("Panel1");
    // The page covers only the area below the header, so the header and navigation stay visible.
    // Auto-fill paints it from its own palette, which applyWin95 replaces.
    welcomePage_->setGeometry(0, kPageTop, kWidth, kPageHeight);
    welcomePage_->setAutoFillBackground(true);
    image2_ = DesignedLabel(welcomePage_, "Image2", picturePath("welcome-background.png"),
                            QRect(0, 0, 689, kPageHeight));
    // Same filter as the slot background: entering the picture clears the navigation mark.
    image2_->installEventFilter(this);

    QLabel* heading = TextLabel(welcomePage_, "Label29", "Herzlich willkommen bei Brisko !",
                                QRect(16, 16, 600, 33), false);
    QFont big = heading->font();
    big.setPointSize(20);
    big.setBold(true);
    heading->setFont(big);
    // welcomeTexts_ collects every text on the page, so a style change recolours them all in one
    // loop.
    welcomeTexts_ << heading;
    welcomeTexts_ << TextLabel(welcomePage_, "Label14",
                               "Mit diesem Program wird Ihr normaler Arbeitsalltag am Computer um "
                               "einiges erleichert, denn mit Brisko können Sie:",
                               QRect(40, 64, 460, 28));
    const char* points[4] = {
        "bequem die Tasten F1 bis F11 mit von Ihnen gewünschten Aktionen belegen",
        "die F-Tasten nicht nur mit Windows Aktionen belegen, sondern auch auf Knopfdruck Ihre "
        "Homepage oder Ihr Lieblingsprogramm starten",
        "Ihre persönliche Verteilung der Hot Keys speichern und gegebenenfalls wieder laden",
        "dadurch bei der Arbeit enorme Zeit sparen und diese schöneren Dingen widmen",
    };
    // Each bullet sits 3 pixels below its text's top, so the 8-pixel dot lines up with the first
    // line; for example, text at y 109 puts its bullet at 112.
    const int pointY[4] = {109, 157, 205, 245};
    for (int k = 0; k < 4; ++k) {
        bullets_[k] = DesignedLabel(welcomePage_, "", picturePath("bullet.png"),
                                    QRect(40, pointY[k] + 3, 8, 8));
        // The numbered name is set afterwards; k from 0 to 3 gives Image5 to Image8, just as the
        // texts get Label15 to Label18.
        bullets_[k]->setObjectName(QString("Image%1").arg(5 + k));
        // Only the second point wraps; the others run on one line.
        points_[k] = TextLabel(
            welcomePage_, QString("Label%1").arg(15 + k), points[k],
            k == 1 ? QRect(52, pointY[k], 428, 28) : QRect(52, pointY[k], 620, 16), k == 1);
        welcomeTexts_ << points_[k];
    }
    QLabel* closing =
        TextLabel(welcomePage_, "Label19", "Viel Spaß mit Brisko wünscht Ihnen Orvalde !",
                  QRect(360, 397, 320, 16), false);
    QFont bold = closing->font();
    bold.setBold(true);
    closing->setFont(bold);
    welcomeTexts_ << closing;
    // The Blue look's text colour; applyWin95 and applyLuna recolour the same list.
    for (QLabel* text : welcomeTexts_)
        setLabelColour(text, Qt::white);
}

void MainWindow::buildHeader() {
    // The plain styles' bar starts hidden; applyWin95, applyLuna and fixUpStylePictures show it.
    image10_ = DesignedLabel(central_, "Image10", picturePath("bar.png"), QRect(0, 24, kWidth, 41));
    image10_->hide();
    image1_ = DesignedLabel(central_, "Image1", picturePath("header-welcome.png"),
                            QRect(0, 24, kWidth, 43));
    image9_ = DesignedLabel(central_, "Image9", picturePath("header-slots.png"),
                            QRect(0, 24, kWidth, 43));
    // Both header pictures start hidden and appear only through a page switch with designed set.
    image1_->hide();
    image9_->hide();
    image1_->installEventFilter(this);
    image9_->installEventFilter(this);
}

void MainWindow::buildNavigation() {
    goTo_ = TextLabel(central_, "Label26", "Gehe zu", QRect(8, 40, 60, 16), false);
    QFont bold = goTo_->font();
    bold.setBold(true);
    goTo_->setFont(bold);
    setLabelColour(goTo_, Qt::white);

    // What one navigation entry needs in all three styles: the Blue text and its invisible hot
    // spot, the Win95 push button, and the German and English Luna buttons with their picture
    // stem.
    struct Nav {
        const char* text;
        const char* label;
        QPoint labelAt;
        const char* hotSpot;
        QRect hotSpotAt;
        const char* speedButton;
        int speedX;
        const char* icon;
        const char* german;
        const char* english;
        int lunaX;
        const char* lunaFile;
    };
    const Nav navs[4] = {
        {"Willkommen",
         "Label13",
         {144, 40},
         "ImageButton1",
         {128, 29, 105, 33},
         "SpeedButton4",
         112,
         "buttons/nav-welcome.png",
         "ImageButton25",
         "ImageButton42",
         62,
         "welcome"},
        {"Hot Key setzen",
         "Label20",
         {256, 40},
         "ImageButton38",
         {248, 29, 113, 33},
         "SpeedButton5",
         256,
         "buttons/nav-slots.png",
         "ImageButton39",
         "ImageButton43",
         202,
         "slots"},
        {"Verstecken",
         "Label28",
         {384, 40},
         "Imagebutton37",
         {360, 29, 105, 33},
         "SpeedButton6",
         408,
         "buttons/nav-hide.png",
         "ImageButton40",
         "ImageButton44",
         366,
         "hide"},
        {"Beenden",
         "Label24",
         {512, 40},
         "ImageButton13",
         {480, 29, 105, 33},
         "SpeedButton7",
         544,
         "buttons/nav-quit.png",
         "ImageButton41",
         "ImageButton67",
         504,
         "quit"},
    };
    // The index k picks the action. designed is true only for the hot spots, so only the Blue
    // navigation swaps the header pictures.
    auto command = [this](int k, bool designed) {
        switch (k) {
            case 0:
                showWelcomePage(designed);
                break;
            case 1:
                showSlotPage(designed);
                break;
            case 2:
                emit hideToTrayRequested();
                break;
            default:
                emit quitRequested();
                break;
        }
    };
    for (int k = 0; k < 4; ++k) {
        const Nav& nav = navs[k];
        navTexts_[k] =
            TextLabel(central_, nav.label, nav.text, QRect(nav.labelAt, QSize(100, 16)), false);
        navTexts_[k]->setFont(bold);
        setLabelColour(navTexts_[k], Qt::white);

        auto* spot = new ImageButton(central_);
        spot->setObjectName(nav.hotSpot);
        spot->setGeometry(nav.hotSpotAt);
        // The text over the invisible spot names it, in whichever language it shows.
        navTexts_[k]->setBuddy(spot);
        // command is copied into each lambda, so it stays usable after buildNavigation returns.
        connect(spot, &ImageButton::clicked, this, [command, k] { command(k, true); });
        // Hovering a hot spot turns its own text red and the other three white.
        connect(spot, &ImageButton::mouseEntered, this,
                [this, k] { markNavigation(navTexts_[k]); });
        // A menu or dialog that takes the pointer away sends the leave as well.
        connect(spot, &ImageButton::mouseLeft, this, [this] { markNavigation(nullptr); });
        // A press turns this entry's text white; only a new mouseEntered marks it red again.
        connect(spot, &ImageButton::mousePressed, this,
                [this, k](Qt::MouseButton) { setLabelColour(navTexts_[k], Qt::white); });
        hotSpots_[k] = spot;

        auto* speed =
            new QPushButton(QIcon(picture(nav.icon)), QString::fromUtf8(nav.text), central_);
        speed->setObjectName(nav.speedButton);
        speed->setGeometry(nav.speedX, 29, 137, 33);
        speed->setFlat(true);
        speed->hide();
        connect(speed, &QPushButton::clicked, this, [command, k] { command(k, false); });
        speedButtons_[k] = speed;

        // Their pictures are read only when "Luna" shows one of the two sets.
        for (int lang = 0; lang < 2; ++lang) {
            auto* button = new ImageButton(central_);
            button->setObjectName(lang == 0 ? nav.german : nav.english);
            // Stores the picture stem; applyLuna appends the state, so "luna/de-welcome-" becomes
            // "luna/de-welcome-normal.png", "...hover.png" and "...pressed.png".
            button->setProperty("picture",
                                QString("luna/%1-%2-").arg(lang == 0 ? "de" : "en", nav.lunaFile));
            // y 544 lies below the 492-pixel client area; applyLuna moves the chosen set up to y
            // 24.
            button->move(nav.lunaX, 544);
            button->hide();  // until "Luna" shows its set: no Tab stop outside the window
            connect(button, &ImageButton::clicked, this, [command, k] { command(k, false); });
            (lang == 0 ? lunaGerman_ : lunaEnglish_)[k] = button;
        }
    }
}

// Returns early when the label already has this colour, so loops such as markNavigation's over all
// four texts leave unchanged labels alone.
void MainWindow::setLabelColour(QLabel* label, const QColor& colour) {
    if (labelColour(label) == colour)
        return;
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
}

QColor MainWindow::labelColour(QLabel* label) const {
    return label->palette().color(QPalette::WindowText);
}

// Passing null makes all four texts white; passing one of navTexts_ turns that one kRed and the
// rest white.
void MainWindow::markNavigation(QLabel* red) {
    for (QLabel* text : navTexts_)
        setLabelColour(text, text == red ? kRed : QColor(Qt::white));
}

// Entering a header or background picture means the pointer has left the navigation, so the mark
// is cleared. The event is never consumed and always goes on to the base class.
bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Enter &&
        (watched == image1_ || watched == image9_ || watched == image2_ || watched == image4_))
        markNavigation(nullptr);
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::changeEvent(QEvent* event) {
    // Disabled by a dialog or left for another window, the pointer may never send its leave.
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::ActivationChange)
        markNavigation(nullptr);
    // Activated (a click on it, the taskbar) while a dialog is open: the dialog comes forward,
    // once the activation is through.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !isEnabled())
        QTimer::singleShot(0, this, &MainWindow::bringDialogForward);
    QMainWindow::changeEvent(event);
}

// The lambda may not get to assign style, in which case it stays Blue. Blue needs no change here,
// because the widgets were built in that look.
void MainWindow::applyInterfaceStyle() {
    InterfaceStyle style = InterfaceStyle::Blue;
    RunHandler(prompts_, [&] { style = ReadInterfaceStyle(store_); });
    if (style == InterfaceStyle::Win95)
        applyWin95();
    else if (style == InterfaceStyle::Luna)
        applyLuna();
}

void MainWindow::applyWin95() {
    style_ = InterfaceStyle::Win95;
    QPalette p = central_->palette();
    p.setColor(QPalette::Window, kPlainBackground);
    central_->setPalette(p);
    central_->setAutoFillBackground(true);
    // The welcome page fills its own background, so it gets the same plain palette as the canvas.
    welcomePage_->setPalette(p);
    for (QWidget* w : {static_cast<QWidget*>(image1_), static_cast<QWidget*>(image9_),
                       static_cast<QWidget*>(image2_), static_cast<QWidget*>(image4_)})
        w->hide();
    for (QLabel* b : bullets_)
        b->hide();
    for (ImageButton* spot : hotSpots_)
        spot->hide();
    for (QLabel* text : navTexts_)
        text->hide();
    image10_->show();
    for (QPushButton* b : speedButtons_)
        b->show();
    // Moves from x 8 to 14 for the flat look; the y is kept.
    goTo_->move(14, goTo_->y());
    setLabelColour(goTo_, Qt::black);
    for (QLabel* text : welcomeTexts_)
        setLabelColour(text, Qt::black);
    setLabelColour(intro_, Qt::black);
    for (auto& row : rows_)
        setLabelColour(row->keyLabel(), Qt::black);
    // With the bullets hidden, the points move left from x 52 to 40, where the bullets stood.
    for (QLabel* point : points_)
        point->move(40, point->y());
}

void MainWindow::applyLuna() {
    style_ = InterfaceStyle::Luna;
    std::string lang;
    RunHandler(prompts_, [&] { lang = OpenSettingsKey(store_).read(setting_names::kLanguage); });
    // An empty "Lang" counts as German. Any value other than German or English leaves shown null,
    // and no Luna button is shown.
    const std::array<ImageButton*, 4>* shown = lang == "German" || lang.empty() ? &lunaGerman_
                                               : lang == "English"              ? &lunaEnglish_
                                                                                : nullptr;
    // When shown is null, the loop runs over an array of nulls, and the check below skips each
    // entry.
    for (ImageButton* b : shown ? *shown : std::array<ImageButton*, 4>{}) {
        if (!b)
            continue;
        const QString stem = b->property("picture").toString();
        b->setPictures(picture(stem + "normal.png"), picture(stem + "hover.png"),
                       picture(stem + "pressed.png"));
        // Moving from y 544 to 24 brings the chosen set into the window, while the other set stays
        // below it.
        b->move(b->x(), 24);
        b->show();
    }
    // A picture that cannot be loaded ends the style here, with the steps done so far.
    const bool loaded = RunHandler(prompts_, [&] {
        image10_->setPictureFile(LunaPicturePath(store_, dataDirectory_, LunaPicture::Banner));
        for (PictureLabel* picture :
             {image2_, image4_, bullets_[0], bullets_[1], bullets_[2], bullets_[3]})
            picture->setPictureFile(
                LunaPicturePath(store_, dataDirectory_, LunaPicture::Background));
    });
    if (!loaded)
        return;
    image9_->hide();
    image1_->hide();
    // The Luna bar is 35 pixels tall, so the pages start at 24 + 35 = 59 and are 430 pixels tall,
    // ending at 489.
    image10_->setGeometry(0, 24, kWidth, 35);
    QPalette strip = central_->palette();
    strip.setColor(QPalette::Window, QColor(233, 239, 250));
    central_->setPalette(strip);
    image10_->show();
    welcomePage_->setGeometry(0, 59, kWidth, 430);
    image2_->setGeometry(0, 0, 689, 430);
    // image4_ lies in slotPage_, which spans the whole client area, so it needs y 59. image2_ lies
    // inside welcomePage_, which has already moved, so it stays at 0.
    image4_->setGeometry(0, 59, 689, 430);
    for (ImageButton* spot : hotSpots_)
        spot->hide();
    for (QLabel* b : bullets_)
        b->hide();
    for (QLabel* text : navTexts_)
        text->hide();
    goTo_->move(8, 34);
    setLabelColour(goTo_, kNavy);
    for (QLabel* text : welcomeTexts_)
        setLabelColour(text, kNavy);
    setLabelColour(intro_, kNavy);
    for (auto& row : rows_)
        setLabelColour(row->keyLabel(), kNavy);
    for (QLabel* point : points_)
        point->move(40, point->y());
}

void MainWindow::fixUpStylePictures() {
    InterfaceStyle style = InterfaceStyle::Blue;
    RunHandler(prompts_, [&] { style = ReadInterfaceStyle(store_); });
    // Any style other than Blue replaces the header pictures with the bar, even if a page switch
    // showed one of them.
    if (style != InterfaceStyle::Blue) {
        image9_->hide();
        image1_->hide();
        image10_->show();
    }
}

void MainWindow::showWelcomePage(bool designed) {
    welcomePage_->show();
    welcomePage_->raise();
    slotPage_->hide();
    if (designed) {
        image9_->hide();
        image1_->show();
    }
    // The menu items follow the page now shown.
    enableMenusForPage();
}

void MainWindow::showSlotPage(bool designed) {
    welcomePage_->hide();
    slotPage_->show();
    if (designed) {
        image1_->hide();
        image9_->show();
    }
    // Same as for the welcome page: the slot page's file commands become available and "Hot Key
    // setzen" is turned off.
    enableMenusForPage();
}

bool MainWindow::welcomePageShown() const {
    // isHidden reflects the page's own state even while the window is hidden or not yet shown,
    // where isVisible would be false.
    return !welcomePage_->isHidden();
}

void MainWindow::pageSwitchFromMenu(bool welcome) {
    // Menu switches follow the style chosen in the options dialog, not style_; they use the
    // designed variant only when that style is Blue.
    const bool designed = pageSwitchStyle_ == InterfaceStyle::Blue;
    if (welcome)
        showWelcomePage(designed);
    else
        showSlotPage(designed);
}

void MainWindow::syncSlot(int slot) {
    // IsSlot keeps row() from being called with a number that rows_.at would reject by throwing.
    if (IsSlot(slot))
        row(slot).sync();
}

void MainWindow::syncAll() {
    for (auto& row : rows_)
        row->sync();
    enableMenusForPage();
}

// On the welcome page the file, delete-all and "Willkommen" items are off and "Hot Key setzen" is
// on. On the slot page it is the other way round.
void MainWindow::enableMenusForPage() {
    const bool welcome = welcomePageShown();
    for (const char* name : {"HotKeyVerteilungspeichern1", "HotKeyVerteilungladen1",
                             "AlleHotKeyslschen1", "Willkommen1"}) {
        QAction* a = action(name);
        // A match means the state is wrong: on the welcome page an enabled item gives true == true
        // and is disabled.
        if (a->isEnabled() == welcome)
            a->setEnabled(!welcome);
    }
    QAction* slotsItem = action("HotKeysetzen1");
    if (slotsItem->isEnabled() != welcome)
        slotsItem->setEnabled(welcome);
}

void MainWindow::refreshAll() {
    // Order: the names come first, then each row forgets its hint, and then syncAll brings the
    // rows and menus in line with the model.
    nameControls();
    for (auto& row : rows_)
        row->forgetHint();
    syncAll();
}

void MainWindow::loadDistribution() {
    RunHandler(prompts_, [&] {
        // The distributions first; "*" also shows files without a dot in their name.
        auto file = prompts_.ChooseOpenFile(
            QString(),
            extraText(ExtraText::DistributionFiles) + ";;" + extraText(ExtraText::AllFiles),
            lastDistribution_, false);
        if (!file)
            return;
        // Stored before loading, so the next dialog opens here even if the load fails.
        lastDistribution_ = *file;
        LoadHotkeyDistribution(file->toStdString(), slots_);
    });
}

void MainWindow::saveDistribution() {
    RunHandler(prompts_, [&] {
        // Saving offers only the distribution filter, and "hkv" is the suffix passed for the file
        // name.
        auto file = prompts_.ChooseSaveFile(extraText(ExtraText::DistributionFiles), "hkv",
                                            lastDistribution_);
        if (!file)
            return;
        // Stored before saving, so the next load or save starts in this file's folder.
        lastDistribution_ = *file;
        SaveHotkeyDistribution(file->toStdString(), slots_);
    });
}

void MainWindow::deleteAll() {
    RunHandler(prompts_, [&] {
        // Nothing is deleted unless the user answers yes. The texts stay German until
        // setDeleteAllTexts replaces them.
        if (prompts_.AskYesNo(deleteAllTitle_, deleteAllText_))
            slots_.deleteAll();
    });
}

void MainWindow::setDeleteAllTexts(const QString& title, const QString& text) {
    deleteAllTitle_ = title;
    deleteAllText_ = text;
}

void MainWindow::setExtraTexts(const ExtraTexts& texts) {
    // Only the address is kept, so texts must stay alive for as long as the window uses them.
    extraTexts_ = &texts;
    // Checked because findChild returns null when no action has this name.
    if (QAction* desktopShortcuts = action("DesktopShortcuts1"))
        desktopShortcuts->setText(extraText(ExtraText::DesktopShortcuts));
    for (auto& row : rows_)
        row->setKeyMarkTexts(texts);
}

void MainWindow::browse(int slot) {
    RunHandler(prompts_, [&] {
        // Here the file must exist, and the desktop's application folders are offered as places in
        // the dialog.
        auto file = prompts_.ChooseOpenFile(
            extraText(ExtraText::BrowseTitle),
            extraText(ExtraText::AllFiles) + ";;" + extraText(ExtraText::ApplicationFiles),
            lastBrowsed_, true, applicationFolders_);
        if (!file)
            return;
        lastBrowsed_ = *file;
        slots_.setProgramPath(slot, file->toStdString());
    });
}

void MainWindow::editWebAddress(int slot) {
    RunHandler(prompts_, [&] {
        auto address = prompts_.InputText(
            "URL der Webseite eingeben",
            QString::fromUtf8("Geben Sie hier die gewünschte Internetadresse ein:"),
            QString::fromStdString(slots_.webAddress(slot)));
        // A cancelled input leaves the address unchanged. An accepted empty text is still stored.
        if (address)
            slots_.setWebAddress(slot, address->toStdString());
    });
}

void MainWindow::popupOpenMode(int slot) {
    // Falls back to QCursor::pos when setCursorSource has supplied no source.
    row(slot).openModeMenu()->popup(cursorPos_ ? cursorPos_() : QCursor::pos());
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // The desktop's close while a dialog is open would end the program behind the dialog and
    // drop what the user is doing there: the window and the dialog stay, the dialog in front.
    if (event->spontaneous() && (!isEnabled() || QApplication::activeModalWidget())) {
        event->ignore();
        bringDialogForward();
        return;
    }
    // closing is emitted before accept, so its handlers run while the window still exists.
    emit closing();
    event->accept();
}

void MainWindow::bringDialogForward() {
    QWidget* dialog = QApplication::activeModalWidget();
    // Does nothing when no modal widget exists, when the window itself is the modal widget, or
    // when the dialog is not visible.
    if (!dialog || dialog == this || !dialog->isVisible())
        return;
    dialog->raise();
    dialog->activateWindow();
}

}  // namespace brisko
