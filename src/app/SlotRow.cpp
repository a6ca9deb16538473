/*
 * Builds one row of controls for a hotkey slot and keeps it in step with the SlotModel. The
 * constructor creates the key label and mark, action list, path field, hidden show-mode field,
 * four picture buttons and open-mode menu, and wires them up. User edits write the model; button
 * clicks call the Commands callbacks. sync() reads the model back and changes a control only where
 * it differs, chooses which buttons show for the action, then applies the lock. Key-mark tooltips
 * and accessible names come from keyMarkTexts_, so setKeyMarkTexts can redo them in another
 * language.
 */
#include "SlotRow.h"

#include <QAction>
#include <QActionGroup>
#include <QBuffer>
#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>

#include "dialogs/Look.h"
#include "hotkeys/HotkeySlot.h"
#include "platform/services/DesktopEntry.h"
#include "widgets/FocusWheelComboBox.h"
#include "widgets/ImageButton.h"
#include "widgets/Pictures.h"

namespace brisko {

namespace {
// Browse, web-address and text buttons all sit at kButtonX; sync shows at most one of them, since
// each needs a different action. The open-mode button sits beside them at kOpenModeX.
constexpr int kButtonHeight = 22;
constexpr int kButtonX = 560;
constexpr int kOpenModeX = 620;
// Face widths in pixels: the three picture-only buttons use kNarrow, the captioned text button
// kWide.
constexpr int kNarrow = 59;
constexpr int kWide = 119;

// A default-built ExtraTexts, created once and kept to the program's end, so keyMarkTexts_ may
// point at it until setKeyMarkTexts replaces it.
const ExtraTexts& GermanTexts() {
    static const ExtraTexts texts;
    return texts;
}

// "%1" is the key, "%2" the desktop's trigger. In one pass, so that neither is read again as a
// placeholder, and without complaint when a translation leaves one out.
QString FillKeyText(const QString& text, const QString& key, const QString& trigger) {
    // Example: "%1 über %2" with key "F5" and trigger "Ctrl" gives "F5 über Ctrl". Output is never
    // rescanned, so a "%2" inside the key stays literal. A trailing "%" or "%3" is copied
    // unchanged.
    QString result;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size() && (text[i + 1] == '1' || text[i + 1] == '2')) {
            result += text[i + 1] == '1' ? key : trigger;
            ++i;
        } else {
            result += text[i];
        }
    }
    return result;
}

// State 1 gets an orange border and a light yellow panel; states 0 and 2 get a blue border. State
// 2 also moves picture and caption one pixel down and right.
QPixmap PaintButtonFace(const QPixmap& pic, const QString& caption, int width, int state) {
    QPixmap face(width, kButtonHeight);
    face.fill(Qt::transparent);
    QPainter p(&face);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor base = state == 0   ? QColor(236, 240, 250)
                        : state == 1 ? QColor(255, 250, 230)
                                     : QColor(200, 210, 235);
    p.setPen(state == 1 ? QColor(230, 140, 30) : QColor(60, 80, 140));
    p.setBrush(base);
    // The half-pixel offset lays the one-pixel antialiased border on whole pixels.
    p.drawRoundedRect(QRectF(0.5, 0.5, width - 1, kButtonHeight - 1), 3, 3);
    const int shift = state == 2 ? 1 : 0;
    QFont font = WindowFont();
    p.setFont(font);
    const int textWidth = caption.isEmpty() ? 0 : p.fontMetrics().horizontalAdvance(caption) + 4;
    const int total = (pic.isNull() ? 0 : 16) + textWidth;
    // Centres picture plus caption. Example: a 59-wide face with only a picture gives total 16 and
    // x = 21; the caption, when present, starts 4 pixels after the picture.
    int x = (width - total) / 2 + shift;
    if (!pic.isNull()) {
        p.drawPixmap(x, 3 + shift, 16, 16, pic);
        x += 16;
    }
    if (!caption.isEmpty()) {
        p.setPen(QColor(0, 0, 90));
        p.drawText(QRect(x + 4, shift, textWidth, kButtonHeight), Qt::AlignVCenter, caption);
    }
    return face;
}

// The face of a row button: a raised panel with the button's small picture and caption. The
// eleven rows show the same faces, painted once and shared.
QPixmap ButtonFace(const QPixmap& pic, const QString& caption, int width, int state) {
    // The key joins the pixmap's cache key, caption, width and state. Entries are never removed,
    // so the hash holds one face per distinct combination painted.
    static QHash<QString, QPixmap> faces;
    const QString key =
        QString("%1|%2|%3|%4").arg(pic.cacheKey()).arg(caption).arg(width).arg(state);
    auto it = faces.constFind(key);
    if (it == faces.constEnd())
        it = faces.insert(key, PaintButtonFace(pic, caption, width, state));
    return *it;
}

// Buttons start hidden; sync decides which show.
ImageButton* RowButton(QWidget* page, const QString& name, const QPixmap& icon,
                       const QString& caption, int width, const QString& hint) {
    auto* button = new ImageButton(page);
    button->setObjectName(name);
    button->setPictures(ButtonFace(icon, caption, width, 0), ButtonFace(icon, caption, width, 1),
                        ButtonFace(icon, caption, width, 2));
    button->setHint(hint);
    button->hide();
    return button;
}

// Calls setVisible only when the hidden state disagrees, so repeated syncs send no needless show
// or hide events.
template <typename W, typename V>
void SetVisible(W* w, V visible) {
    if (w->isHidden() == bool(visible))
        w->setVisible(bool(visible));
}

// Same idea for position: move only when the widget is elsewhere.
void Place(QWidget* w, int x, int y) {
    if (w->pos() != QPoint(x, y))
        w->move(x, y);
}
}  // namespace

// Object names are built from the row number plus a fixed offset per control kind. This keeps
// every control's name distinct across the rows.
SlotRow::SlotRow(QWidget* page, int n, int y, SlotModel& model, const Commands& commands,
                 const QString& dataDirectory)
    : slot_(n),
      y_(y),
      slots_(model),
      textIcon_(ShippedPicture(dataDirectory, "buttons/text.png")),
      keyMarkTexts_(&GermanTexts()) {
    keyLabel_ = new QLabel(QString("F%1").arg(n), page);
    keyLabel_->setObjectName(QString("Label%1").arg(n + 1));
    keyLabel_->setGeometry(8, y + 3, 24, 16);
    QFont bold = keyLabel_->font();
    bold.setBold(true);
    keyLabel_->setFont(bold);
    keyMark_ = new QLabel(page);
    keyMark_->setObjectName(QString("KeyMark%1").arg(n));
    // The mark is an 8-pixel column left of the key label, which starts at x = 8.
    keyMark_->setGeometry(0, y + 3, 8, 16);
    keyMark_->hide();

    actionList_ = new FocusWheelComboBox(page);
    actionList_->setObjectName(QString("ComboBox%1").arg(n));
    actionList_->setGeometry(32, y, 241, kButtonHeight);
    actionList_->setMaxVisibleItems(8);  // opened below the field by the program's style
    // A combo index equals the action number. Item 0 gets a blank picture; item i loads a
    // two-digit zero-padded file, so i = 7 gives "actions/action-07.png".
    for (int i = 0; i < kActionCount; ++i) {
        // "(Nichts)" has no picture; an empty one keeps its text in line with the others.
        QPixmap picture(16, 16);
        picture.fill(Qt::transparent);
        if (i > 0)
            picture = ShippedPicture(dataDirectory,
                                     QString("actions/action-%1.png").arg(i, 2, 10, QChar('0')));
        const QIcon icon(picture);
        actionList_->addItem(icon, QString::fromUtf8(kActionCaptions[i]));
    }
    // No item is chosen until the first sync sets the model's action.
    actionList_->setCurrentIndex(-1);
    // activated fires only on user choices, not on sync's setCurrentIndex, so sync never writes
    // the model back. The comparison skips writes that would change nothing.
    connect(actionList_, &QComboBox::activated, this, [this](int index) {
        if (slots_.action(slot_) != index)
            slots_.setAction(slot_, index);
    });

    pathField_ = new QLineEdit(page);
    pathField_->setObjectName(QString("Edit%1").arg(n));
    pathField_->setGeometry(280, y, 273, kButtonHeight);
    pathField_->setToolTip(QString::fromUtf8(
        "Geben Sie hier den Pfad zum gewünschten Programm ein oder klicken Sie auf "
        "\"Durchsuchen\""));
    QPalette palette = pathField_->palette();
    palette.setColor(QPalette::Active, QPalette::Base, Qt::white);
    palette.setColor(QPalette::Inactive, QPalette::Base, Qt::white);
    palette.setColor(QPalette::Disabled, QPalette::Base, palette.color(QPalette::Button));
    pathField_->setPalette(palette);
    // Disabled until sync finds a custom-program action on an unlocked slot.
    pathField_->setEnabled(false);
    // textEdited, unlike textChanged, does not fire for sync's setText, so only typing reaches the
    // model.
    connect(pathField_, &QLineEdit::textEdited, this, [this](const QString& text) {
        std::string path = text.toStdString();
        if (slots_.programPath(slot_) != path)
            slots_.setProgramPath(slot_, std::move(path));
    });

    showModeField_ = new QLineEdit(QString::fromUtf8(ShowMode::Normal), page);
    showModeField_->setObjectName(QString("Edit%1").arg(11 + n));
    showModeField_->hide();

    browse_ =
        RowButton(page, QString("ImageButton%1").arg(13 + n),
                  ShippedPicture(dataDirectory, "buttons/browse.png"), {}, kNarrow, "Durchsuchen");
    web_ = RowButton(page, QString("ImageButton%1").arg(25 + n),
                     ShippedPicture(dataDirectory, "buttons/web.png"), {}, kNarrow,
                     "Webseite auswählen");
    openMode_ = RowButton(page, QString("ImageButton%1").arg(55 + n),
                          ShippedPicture(dataDirectory, "buttons/openmode.png"), {}, kNarrow,
                          QString::fromUtf8("Öffnungsart bestimmen"));
    text_ = RowButton(page, QString("ImageButton%1").arg(44 + n), textIcon_, "Text eingeben", kWide,
                      "Text eingeben");
    // Each lambda keeps its own copy of commands, so the caller's struct need not outlive the row.
    // Empty callbacks are skipped.
    connect(browse_, &ImageButton::clicked, this, [this, commands] {
        if (commands.browse)
            commands.browse(slot_);
    });
    connect(web_, &ImageButton::clicked, this, [this, commands] {
        if (commands.webAddress)
            commands.webAddress(slot_);
    });
    connect(openMode_, &ImageButton::clicked, this, [this, commands] {
        if (commands.openMode)
            commands.openMode(slot_);
    });
    connect(text_, &ImageButton::clicked, this, [this, commands] {
        if (commands.text)
            commands.text(slot_);
    });

    menu_ = new QMenu(page);
    menu_->setObjectName(QString("PopupMenu%1").arg(n + 2));
    auto* group = new QActionGroup(menu_);
    group->setExclusive(true);
    // Parallel arrays indexed by k. showShowMode maps a mode back to the same index.
    const char* captions[3] = {"&Normal", "M&aximiert", "M&inimiert"};
    const char* modes[3] = {ShowMode::Normal, ShowMode::Maximized, ShowMode::Minimized};
    const char* firstRowNames[3] = {"Normal1", "Maximiert1", "Minimiert1"};
    for (int k = 0; k < 3; ++k) {
        QAction* item = menu_->addAction(QString::fromUtf8(captions[k]));
        // Row 1 keeps its own item names. Other rows number on from 3n-5: row 2 gets MenuItem1 to
        // 3, row 3 MenuItem4 to 6.
        item->setObjectName(n == 1 ? QString(firstRowNames[k])
                                   : QString("MenuItem%1").arg(3 * n - 5 + k));
        item->setCheckable(true);
        group->addAction(item);
        const char* mode = modes[k];
        connect(item, &QAction::triggered, this, [this, mode] { chooseShowMode(mode); });
        modeItems_[k] = item;
    }
    // Matches the show-mode field's initial Normal text.
    modeItems_[0]->setChecked(true);
    nameControls();
}

// The trigger is empty here, so a "%2" in these texts is simply dropped.
void SlotRow::nameControls() {
    const QString key = QString("F%1").arg(slot_);
    const auto text = [&](ExtraText which) {
        return FillKeyText(QString::fromStdString((*keyMarkTexts_)[which]), key, QString());
    };
    actionList_->setAccessibleName(text(ExtraText::RowAction));
    actionList_->setAccessibleDescription(text(ExtraText::RowActionHelp));
    pathField_->setAccessibleName(text(ExtraText::RowPath));
    browse_->setAccessibleName(text(ExtraText::RowBrowse));
    web_->setAccessibleName(text(ExtraText::RowWebAddress));
    openMode_->setAccessibleName(text(ExtraText::RowOpenMode));
    menu_->setTitle(text(ExtraText::RowOpenMode));
    text_->setAccessibleName(text(ExtraText::RowText));
}

// Only mark and trigger are compared; other differences in the state do not repaint. None and an
// empty translated text both leave `why` empty, which clears the tooltips and hides the dot.
// Unlisted marks keep the red default.
void SlotRow::setKeyState(const KeyState& state) {
    if (state.mark == shownKeyState_.mark && state.trigger == shownKeyState_.trigger)
        return;
    shownKeyState_ = state;
    QString colour = "#c0392b";
    QString why;
    const auto text = [&](ExtraText which) {
        return FillKeyText(QString::fromStdString((*keyMarkTexts_)[which]),
                           QString("F%1").arg(slot_), QString::fromStdString(state.trigger));
    };
    switch (state.mark) {
        case KeyMark::None:
            break;
        case KeyMark::Held:
            colour = "#2e8b57";
            why = text(ExtraText::KeyHeld);
            break;
        case KeyMark::OtherTrigger:
            colour = "#d68910";
            why = text(ExtraText::KeyOtherTrigger);
            break;
        case KeyMark::TakenElsewhere:
            why = text(ExtraText::KeyTakenElsewhere);
            break;
        case KeyMark::NoTrigger:
            why = text(ExtraText::KeyNoTrigger);
            break;
        case KeyMark::Refused:
            why = text(ExtraText::KeyRefused);
            break;
        case KeyMark::NoService:
            why = text(ExtraText::KeyNoService);
            break;
    }
    // A filled circle, coloured through the style sheet below.
    keyMark_->setText(why.isEmpty() ? QString() : QString::fromUtf8("\u25CF"));
    keyMark_->setStyleSheet(QString("color: %1; font-size: 7pt;").arg(colour));
    keyMark_->setToolTip(why);
    // The dot's words for those who cannot see its colour; a screen reader hears the change.
    keyMark_->setAccessibleName(why);
    keyLabel_->setToolTip(why);
    keyMark_->setVisible(!why.isEmpty());
}

// Resetting shownKeyState_ defeats setKeyState's equality check, so the current state is redrawn
// with the new texts. Re-naming the controls happens first.
void SlotRow::setKeyMarkTexts(const ExtraTexts& texts) {
    keyMarkTexts_ = &texts;
    nameControls();
    const KeyState shown = shownKeyState_;
    shownKeyState_ = KeyState{};
    setKeyState(shown);
}

// Faces for the new caption come from the shared cache, painted on first use.
void SlotRow::setTextButtonCaption(const QString& caption) {
    text_->setPictures(ButtonFace(textIcon_, caption, kWide, 0),
                       ButtonFace(textIcon_, caption, kWide, 1),
                       ButtonFace(textIcon_, caption, kWide, 2));
}

// Writes the model before updating the marks, so sync finds the same mode and leaves them alone.
void SlotRow::chooseShowMode(const char* mode) {
    slots_.setShowMode(slot_, mode);
    showShowMode(mode);
}

// Any text other than Normal or Maximized maps to the third item. sync passes only the three known
// modes.
void SlotRow::showShowMode(const char* mode) {
    const int index = std::string(mode) == ShowMode::Normal      ? 0
                      : std::string(mode) == ShowMode::Maximized ? 1
                                                                 : 2;
    if (!modeItems_[index]->isChecked())
        modeItems_[index]->setChecked(true);
    const QString text = QString::fromLatin1(mode);
    if (showModeField_->text() != text)
        showModeField_->setText(text);
}

// hintedPath_ is recorded before loading, so sync does not retry a path whose entry failed to
// load. plainPathHint_ is saved only when the icon is first added, so moving between two entries
// keeps the field's own hint.
void SlotRow::showApplicationHint(const std::string& path) {
    hintedPath_ = path;
    const auto entry =
        desktop::IsDesktopEntryName(path) ? desktop::DesktopEntry::Load(path) : std::nullopt;
    if (!entry) {
        // Nothing to undo unless an application icon is showing.
        if (applicationIcon_) {
            pathField_->setToolTip(plainPathHint_);
            delete applicationIcon_;
            applicationIcon_ = nullptr;
        }
        return;
    }
    const QString icon = QString::fromStdString(entry->iconName());
    // An absolute name is loaded as a file, any other as a theme icon name.
    const QIcon picture = icon.startsWith('/') ? QIcon(icon) : QIcon::fromTheme(icon);
    QString image;
    if (!picture.isNull()) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        // The icon goes into the rich-text tooltip as an inline base64 PNG, since a tooltip string
        // cannot reference a QIcon.
        picture.pixmap(32, 32).save(&buffer, "PNG");
        image = "<img src=\"data:image/png;base64," + QString::fromLatin1(png.toBase64()) +
                "\" width=\"32\" height=\"32\" style=\"vertical-align: middle\"> ";
    }
    if (!applicationIcon_) {
        plainPathHint_ = pathField_->toolTip();
        applicationIcon_ = pathField_->addAction(picture, QLineEdit::LeadingPosition);
    }
    applicationIcon_->setIcon(picture);
    // pre keeps the name on one line. Escaping keeps markup in an entry's name from being
    // rendered.
    pathField_->setToolTip("<p style=\"white-space: pre\">" + image + "<b>" +
                           QString::fromStdString(entry->name()).toHtmlEscaped() + "</b></p>");
}

// Called repeatedly; every step compares before it writes, so a sync with nothing new changes no
// widget.
void SlotRow::sync() {
    const HotkeySlot& s = slots_.slot(slot_);
    const int i = s.action;

    if (actionList_->currentIndex() != i)
        actionList_->setCurrentIndex(i);
    const QString path = QString::fromStdString(s.programPath);
    if (pathField_->text() != path)
        pathField_->setText(path);
    if (s.programPath != hintedPath_)
        showApplicationHint(s.programPath);

    // Row layout.
    const bool program = i == static_cast<int>(ActionKind::CustomProgram);
    const bool webPage = i == static_cast<int>(ActionKind::WebPage);
    const bool insertText = i == static_cast<int>(ActionKind::InsertText);
    SetVisible(openMode_, program || webPage);
    Place(openMode_, kOpenModeX, y_);
    // A locked slot keeps its path read-only even when it runs a program.
    const bool editable = program && !slots_.locked(slot_);
    if (pathField_->isEnabled() != editable)
        pathField_->setEnabled(editable);
    SetVisible(browse_, program);
    Place(browse_, kButtonX, y_);
    SetVisible(web_, webPage);
    Place(web_, kButtonX, y_);
    SetVisible(text_, insertText);
    Place(text_, kButtonX, y_);

    // Check marks follow the show mode; an unknown text leaves field and marks alone.
    const std::string& mode = slots_.slot(slot_).showMode;
    // Maps the stored string back to the ShowMode constant because showShowMode takes const char*.
    // Any other text is written to the field as it stands.
    if (mode == ShowMode::Normal || mode == ShowMode::Maximized || mode == ShowMode::Minimized)
        showShowMode(mode == ShowMode::Normal      ? ShowMode::Normal
                     : mode == ShowMode::Maximized ? ShowMode::Maximized
                                                   : ShowMode::Minimized);
    else if (showModeField_->text().toStdString() != mode)
        showModeField_->setText(QString::fromStdString(mode));

    // Hint of the web-address button.
    if (!hintShown_ || s.webAddress != shownWebAddress_) {
        hintShown_ = true;
        shownWebAddress_ = s.webAddress;
        web_->setHint(s.webAddress.empty()
                          ? QString::fromUtf8("Webseite auswählen")
                          : QString::fromUtf8("Webseite auswählen (Aktuelle Webseite: ") +
                                QString::fromStdString(s.webAddress) + ")");
    }
    showLock();
}

// Unlocked slots are left as they are. Once shown, later syncs skip the work until the lock text
// changes, for example after setKeyMarkTexts switches language.
void SlotRow::showLock() {
    if (!slots_.locked(slot_))
        return;
    const QString why = QString::fromStdString((*keyMarkTexts_)[ExtraText::KeyLocked]);
    if (why == shownLock_)
        return;
    shownLock_ = why;
    actionList_->setEnabled(false);
    actionList_->setToolTip(why);
    pathField_->setToolTip(why);
    for (ImageButton* button : {browse_, web_, openMode_, text_})
        button->setEnabled(false);
}

}  // namespace brisko
