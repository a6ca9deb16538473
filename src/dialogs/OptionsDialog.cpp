/*
 * Builds the fixed-size "Optionen" window with four tab pages over picture backgrounds and a
 * picture bar holding "Speichern". The constructor paints the designed look first. It then reads
 * "Willkommen" and the autostart entry and applies the stored style, which may repaint texts,
 * choices, pictures and the tab bar. save() writes only autostart and "Willkommen"; the style and
 * language choices leave through signals and accessors. Every close request is turned into save(),
 * so a failed write keeps the window up.
 */
#include "OptionsDialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "ProgramDialog.h"
#include "UserPrompts.h"
#include "storage/SettingNames.h"
#include "storage/SettingsStore.h"
#include "widgets/FocusWheelComboBox.h"
#include "widgets/PictureLabel.h"
#include "widgets/WrappingCheckBox.h"

namespace brisko {

namespace {
// Shown at the foot of both the style and the language page.
const char* const kRestartNote =
    "Hinweis: Sie müssen Brisko neustarten, damit die Änderungen wirksam werden.";
// The ground of every check box and radio button in the designed look; Win95 and Luna replace it.
const QColor kDesignedControlBackground{182, 182, 254};
// The tab bar in each style: text, tab, border, chosen tab.
const OptionsDialog::TabColours kDesignedTab{
    Qt::white, {40, 62, 150}, {24, 44, 110}, {92, 112, 214}};
// The chosen plain tab has the same colour as the window ground that Win95 paints,
// kPlainBackground.
const OptionsDialog::TabColours kPlainTab{
    Qt::black, {224, 223, 215}, {160, 160, 160}, kPlainBackground};
const OptionsDialog::TabColours kLunaTab{kNavy, {215, 221, 243}, {127, 157, 185}, {245, 247, 253}};

// With a valid background, a style sheet sets both ground and text. Without one, only the
// palette's WindowText and ButtonText change. The default QColor() is invalid, so a two-argument
// call takes the palette path. Each widget here always takes the same path, so a later call
// replaces an earlier one.
void SetColours(QWidget* w, const QColor& text, const QColor& background = QColor()) {
    if (background.isValid()) {
        // A check box or radio button: its own ground behind text and mark.
        w->setStyleSheet(QString("background-color: %1; color: %2;")
                             .arg(background.name(), QColor(text).name()));
        return;
    }
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::ButtonText, text);
    w->setPalette(p);
}
}  // namespace

OptionsDialog::OptionsDialog(SettingsStore& store, UserPrompts& prompts, const StartPage& startPage,
                             const QString& dataDirectory)
    // A title bar without any buttons: "Speichern" is the way out.
    : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::MSWindowsFixedSizeDialogHint),
      store_(store),
      prompts_(prompts),
      dataDirectory_(dataDirectory) {
    setObjectName("Form3");
    setWindowTitle("Optionen");
    setFont(WindowFont());
    // 391 is the tab area's 345 plus the 46-pixel button bar placed at y 345.
    setFixedSize(313, 391);

    auto* tabs = new QTabWidget(this);
    tabs->setObjectName("PageControl1");
    tabs->setGeometry(0, 0, 313, 345);
    QFont tabFont = tabs->font();
    // Only the tab bar shrinks to 7 points; the pages keep the window font.
    tabFont.setPointSizeF(7);
    tabs->tabBar()->setFont(tabFont);
    // tabBar_ must be set before styleTabBar, which uses it; applyStoredStyle may restyle it
    // later.
    tabBar_ = tabs->tabBar();
    styleTabBar(kDesignedTab);
    // Every page gets its own background picture recorded in pictures_, so the Win95 style can
    // hide them all and Luna can replace them all.
    auto tab = [&](const char* name, const char* caption) {
        auto* page = new QWidget;
        page->setObjectName(name);
        auto* picture = new PictureLabel(page);
        picture->setObjectName(QString(name) + "Background");
        picture->setGeometry(0, 0, 305, 317);
        picture->setDesignedPicture(ShippedPicturePath(dataDirectory_, "options-background.png"));
        pictures_.push_back(picture);
        tabs->addTab(page, QString::fromUtf8(caption));
        return page;
    };
    // Each explanatory text goes through here into texts_, the list the style code recolours.
    auto text = [&](QWidget* page, const char* name, const char* caption) {
        auto* label = new QLabel(QString::fromUtf8(caption), page);
        label->setObjectName(name);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        texts_.push_back(label);
        return label;
    };
    // Icons are kept in no list, so no style changes them.
    auto icon = [&](QWidget* page, const char* file) {
        auto* label = new QLabel(page);
        label->setFixedSize(32, 32);
        label->setPixmap(DesignedPicture(dataDirectory_, file, QSize(32, 32)));
        return label;
    };
    // Each page holds its texts and choices one under another and its note at the foot, each
    // as high as its words need in the chosen language and font.
    auto column = [](QWidget* page) {
        auto* layout = new QVBoxLayout(page);
        layout->setContentsMargins(16, 16, 16, 16);
        layout->setSpacing(8);
        return layout;
    };
    // The icon sits at top left and its texts stack in a column taking all spare width (stretch
    // 1), followed by 12 pixels before the choices.
    auto head = [](QVBoxLayout* layout, QLabel* picture, std::initializer_list<QLabel*> texts) {
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        row->addWidget(picture, 0, Qt::AlignTop);
        auto* words = new QVBoxLayout;
        words->setSpacing(8);
        for (QLabel* label : texts)
            words->addWidget(label);
        row->addLayout(words, 1);
        layout->addLayout(row);
        layout->addSpacing(12);
    };

    // Pages are added in the order the tab bar shows; their object names do not follow that order.
    QWidget* autostartTab = tab("TabSheet1", "Autostart");
    QVBoxLayout* autostartColumn = column(autostartTab);
    head(autostartColumn, icon(autostartTab, "icon-autostart.png"),
         {text(autostartTab, "Label1",
               "Wenn Sie möchten, dass Brisko immer mit Windows gestartet wird, so klicken Sie "
               "hier:"),
          text(autostartTab, "Label5", "Brisko platziert sich dann automatisch in der Taskbar")});
    autostart_ = new WrappingCheckBox("Brisko immer mit Windows starten", autostartTab);
    autostart_->setObjectName("CheckBox1");
    autostartColumn->addWidget(autostart_);
    // The stretch pushes the note to the page's foot however far the texts above wrap.
    autostartColumn->addStretch();
    autostartColumn->addWidget(text(
        autostartTab, "Label2",
        "Hinweis: Ihre gesetzten Hot Keys sind nur dann gültig, wenn auch Brisko gestartet ist."));

    QWidget* styleTab = tab("TabSheet3", "Oberfläche");
    QVBoxLayout* styleColumn = column(styleTab);
    head(styleColumn, icon(styleTab, "icon-style.png"),
         {text(styleTab, "Label3",
               "Hier haben Sie nun die Möglichkeit die Programm- Oberfläche anzupassen:")});
    blue_ = new QRadioButton("Blue Style", styleTab);
    blue_->setObjectName("RadioButton1");
    win95_ = new QRadioButton("Windows 95 Style (Grau)", styleTab);
    win95_->setObjectName("RadioButton2");
    luna_ = new QRadioButton("Luna Style", styleTab);
    luna_->setObjectName("RadioButton3");
    for (QRadioButton* b : {blue_, win95_, luna_}) {
        b->setMinimumHeight(22);
        styleColumn->addWidget(b);
    }
    // Checked before the toggled connections exist, so this default emits no styleChoiceChanged;
    // applyStoredStyle may move the check.
    blue_->setChecked(true);
    styleColumn->addStretch();
    styleColumn->addWidget(text(styleTab, "Label6", kRestartNote));

    QWidget* languageTab = tab("TabSheet4", "Sprache");
    QVBoxLayout* languageColumn = column(languageTab);
    QLabel* languagePrompt =
        text(languageTab, "Label7", "Bitte wählen Sie die gewünschte Sprache aus:");
    languageColumn->addWidget(languagePrompt);
    language_ = new FocusWheelComboBox(languageTab);
    languagePrompt->setBuddy(language_);  // names the list for screen readers
    language_->setObjectName("ComboBoxEx1");
    language_->addItem(QIcon(DesignedPicture(dataDirectory_, "flag-german.png", QSize(16, 16))),
                       "German");
    language_->addItem(QIcon(DesignedPicture(dataDirectory_, "flag-english.png", QSize(16, 16))),
                       "English");
    // No language is selected until a caller uses selectLanguage; languageChoice reports -1 until
    // then.
    language_->setCurrentIndex(-1);
    language_->setMinimumWidth(180);
    languageColumn->addWidget(language_, 0, Qt::AlignLeft);
    languageColumn->addStretch();
    languageColumn->addWidget(text(languageTab, "Label9", kRestartNote));

    QWidget* welcomeTab = tab("TabSheet2", "Willkommen-Bildschirm");
    QVBoxLayout* welcomeColumn = column(welcomeTab);
    head(welcomeColumn, icon(welcomeTab, "icon-welcome.png"),
         {text(welcomeTab, "Label4",
               "Wenn Sie möchten, dass bei jedem Programmstart der Willkommen-Bildschirm "
               "angezeigt wird klicken Sie hier:")});
    welcome_ =
        new WrappingCheckBox("Willkommen-Bildschirm immer beim Programmstart anzeigen", welcomeTab);
    welcome_->setObjectName("CheckBox2");
    welcomeColumn->addWidget(welcome_);
    // This page has no note; the stretch keeps the choice right under its text.
    welcomeColumn->addStretch();

    auto* bar = new PictureLabel(this);
    bar->setObjectName("OptionsButtonBar");
    bar->setGeometry(0, 345, 313, 46);
    bar->setDesignedPicture(ShippedPicturePath(dataDirectory_, "options-bar.png"));
    // The bar joins pictures_, so the style code treats it like the four page backgrounds (five
    // pictures in all).
    pictures_.push_back(bar);

    save_ =
        new QPushButton(QIcon(DesignedPicture(dataDirectory_, "buttons/save.png", QSize(16, 16))),
                        "Speichern", this);
    save_->setObjectName("Imagebutton1");
    // 216+89 leaves 8 pixels at the right of the 313-wide window, and 352+29 = 381 leaves 10
    // pixels above its bottom at 391, inside the bar.
    save_->setGeometry(216, 352, 89, 29);
    save_->setFlat(true);
    // The button is the only visible way out, since the title bar has no buttons.
    connect(save_, &QPushButton::clicked, this, &OptionsDialog::save);

    // The designed look: white texts, the choices on a light violet ground.
    for (QLabel* label : texts_)
        SetColours(label, Qt::white);
    // The push button takes the palette path because no background is given.
    SetColours(save_, Qt::white);
    for (QWidget* choice : choices())
        SetColours(choice, Qt::white, kDesignedControlBackground);

    // Each read runs in its own RunHandler call; unlike in save(), the returned bool is ignored
    // here.
    RunHandler(prompts_, [&] {
        // Only the exact value "Nein" turns the welcome page off; any other stored value turns it
        // on. This matches the "Ja"/"Nein" written by save().
        const bool welcomeOn = OpenSettingsKey(store_).read(setting_names::kWelcome) != "Nein";
        // Either switch may be an empty std::function and is then skipped; at most one of them
        // runs.
        if (welcomeOn && startPage.showWelcomePage)
            startPage.showWelcomePage();
        if (!welcomeOn && startPage.showSlotPage)
            startPage.showSlotPage();
        welcome_->setChecked(welcomeOn);
    });
    RunHandler(prompts_, [&] {
        SettingsKey run(store_, SettingsRoot::LocalMachine, kRunKeyPath, false);
        // Only the value's existence is checked; its content is not compared with this program's
        // path.
        autostart_->setChecked(run.exists(kRunValueName));
    });
    // Runs after the designed colours are set, so a stored Win95 or Luna style overrides them.
    applyStoredStyle();
    connect(language_, &QComboBox::activated, this, &OptionsDialog::languageChoiceChanged);
    // Connected only after applyStoredStyle, so checking the stored style emits nothing.
    for (QRadioButton* b : {blue_, win95_, luna_})
        connect(b, &QRadioButton::toggled, this, [this](bool on) {
            // toggled fires both for the button losing the check and the one gaining it; only the
            // gaining one emits, so each change is reported once.
            if (on)
                emit styleChoiceChanged(styleChoice());
        });
}

// Replaces the whole tab bar style sheet, so each call fully overrides the previous colours.
// Unselected tabs sit 2 pixels lower than the chosen one.
void OptionsDialog::styleTabBar(const TabColours& colours) {
    tabBar_->setStyleSheet(
        QString("QTabBar::tab { padding: 3px 4px; color: %1; background: %2;"
                " border: 1px solid %3; border-bottom: none; margin-right: 1px; }"
                " QTabBar::tab:selected { background: %4; }"
                " QTabBar::tab:!selected { margin-top: 2px; }")
            .arg(colours.text.name(), colours.tab.name(), colours.border.name(),
                 colours.selected.name()));
}

std::vector<QWidget*> OptionsDialog::choices() const {
    // The five widgets with a ground of their own; the language list and the push button are not
    // among them.
    return {autostart_, welcome_, blue_, win95_, luna_};
}

void OptionsDialog::applyStoredStyle() {
    RunHandler(prompts_, [&] {
        const InterfaceStyle style = ReadInterfaceStyle(store_);
        if (style == InterfaceStyle::Blue) {
            // Blue needs only its check, because the constructor already painted the designed
            // look.
            blue_->setChecked(true);
        } else if (style == InterfaceStyle::Win95) {
            QPalette p = palette();
            p.setColor(QPalette::Window, kPlainBackground);
            setPalette(p);
            // The window paints kPlainBackground where the hidden pictures were.
            setAutoFillBackground(true);
            for (PictureLabel* picture : pictures_)
                picture->hide();
            SetColours(save_, Qt::black);
            for (QWidget* choice : choices())
                SetColours(choice, Qt::black, kPlainBackground);
            for (QLabel* label : texts_)
                SetColours(label, Qt::black);
            styleTabBar(kPlainTab);
            win95_->setChecked(true);
        } else if (style == InterfaceStyle::Luna) {
            // The pictures come first: one that fails leaves the designed look and "Blue".
            for (PictureLabel* picture : pictures_)
                picture->setPictureFile(
                    LunaPicturePath(store_, dataDirectory_, LunaPicture::Background));
            // Each Luna choice gets its own slightly different light ground, while all texts turn
            // navy.
            SetColours(save_, kNavy);
            SetColours(autostart_, kNavy, QColor(224, 229, 248));
            SetColours(welcome_, kNavy, QColor(217, 223, 245));
            SetColours(blue_, kNavy, QColor(215, 221, 243));
            SetColours(win95_, kNavy, QColor(220, 227, 246));
            SetColours(luna_, kNavy, QColor(225, 230, 249));
            for (QLabel* label : texts_)
                SetColours(label, kNavy);
            styleTabBar(kLunaTab);
            luna_->setChecked(true);
        }
    });
}

void OptionsDialog::open() {
    // Disables the main window before showing; save() enables it again.
    OpenOver(this, mainWindow_);
}

void OptionsDialog::save() {
    // Autostart and "Willkommen" are written in one RunHandler block. If it reports failure,
    // nothing after the check runs: the dialog stays shown and the main window stays disabled.
    const bool saved = RunHandler(prompts_, [&] {
        if (autostart_->isChecked()) {
            SettingsKey run(store_, SettingsRoot::LocalMachine, kRunKeyPath, true);
            // The run value is the program's own path followed by " -autostart".
            run.write(kRunValueName,
                      QCoreApplication::applicationFilePath().toStdString() + " -autostart");
            run.close();
        } else {
            SettingsKey run(store_, SettingsRoot::LocalMachine, kRunKeyPath, false);
            // Removed only when present, so unchecking an entry that was never written does
            // nothing.
            if (run.exists(kRunValueName))
                run.remove(kRunValueName);
        }
        SettingsKey key = OpenSettingsKey(store_);
        key.write(setting_names::kWelcome, welcome_->isChecked() ? "Ja" : "Nein");
        key.close();
    });
    if (!saved)
        return;
    // This class is not a ProgramDialog, so it enables the main window itself.
    if (mainWindow_)
        mainWindow_->setEnabled(true);
    // hide rather than close, because close would enter closeEvent and call save again.
    hide();
    // this-> picks the signal, not the local bool of the same name.
    emit this->saved();
}

void OptionsDialog::keyPressEvent(QKeyEvent* event) {
    // Esc leads to close(), which closeEvent turns into save().
    if (!ClosesOnEscape(this, event))
        QWidget::keyPressEvent(event);
}

void OptionsDialog::closeEvent(QCloseEvent* event) {
    // Ignored so the window stays up; save() hides it only when the write succeeds.
    event->ignore();
    save();
}

// Blue is returned whenever neither Win95 nor Luna is checked.
InterfaceStyle OptionsDialog::styleChoice() const {
    if (win95_->isChecked())
        return InterfaceStyle::Win95;
    if (luna_->isChecked())
        return InterfaceStyle::Luna;
    return InterfaceStyle::Blue;
}

int OptionsDialog::languageChoice() const {
    return language_->currentIndex();
}

void OptionsDialog::selectLanguage(int item) {
    // setCurrentIndex does not emit activated, so a programmatic selection emits no
    // languageChoiceChanged; only the user's choice does.
    language_->setCurrentIndex(item);
}

}  // namespace brisko
