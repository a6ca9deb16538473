/*
 * Builds the fixed-size editor window with one memo per slot and keeps each memo in step with the
 * slot model. Slot 1's widgets sit on the window itself, and every later slot has its own page
 * laid over them, so hiding all pages shows slot 1. Only one memo, the one in filledSlot_, holds
 * text at a time. fillBuffer and emptyBuffer move text and caret between that memo and the model,
 * and syncing_ keeps those programmatic edits from being written back. User edits go straight to
 * the model and record its revision, which is how syncFromModel can tell them apart from changes
 * made elsewhere.
 */
#include "TextEditorDialog.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <algorithm>

#include "Look.h"
#include "ProgramDialog.h"
#include "UserPrompts.h"
#include "storage/LanguageFile.h"
#include "storage/SettingsStore.h"
#include "widgets/PictureLabel.h"

namespace brisko {

namespace {
const char* const kInstruction =
    "Hier können Sie nun einen beliebigen Text, z.B. Ihre Signatur, einen Smilie oder anderes "
    "eingeben. Auf Knopfdruck wird dann dieser Text eingefügt. Vermeiden Sie aber bitte eine zu "
    "sehr verschachtelte Formatierung.";
const char* const kNote =
    "Hinweis: Nach dem Einfügen eines Textes wird der Inhalt der Zwischenablage entfernt.";

void SetTextColour(QWidget* w, const QColor& colour) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, colour);
    p.setColor(QPalette::ButtonText, colour);
    w->setPalette(p);
}

void SetBackground(QWidget* w, const QColor& colour) {
    QPalette p = w->palette();
    p.setColor(QPalette::Window, colour);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}
}  // namespace

TextEditorDialog::TextEditorDialog(SlotModel& model, SettingsStore& store, UserPrompts& prompts,
                                   const QString& dataDirectory)
    : QWidget(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      slots_(model) {
    setObjectName("Form5");
    setWindowTitle("Editor");
    setFont(WindowFont());
    setFixedSize(394, 406);

    // Slots are numbered from 1. Slot n uses memos_[n-1] and backgrounds_[n-1], and pages_[n-2]
    // for n of 2 or more.
    for (int n = 1; n <= kSlotCount; ++n) {
        QWidget* host = this;
        if (n >= 2) {
            auto* page = new QWidget(this);
            page->setObjectName(QString("Panel%1").arg(n - 1));
            page->setGeometry(0, 0, 394, 361);
            page->hide();
            pages_[n - 2] = page;
            host = page;
        }
        auto* image = new PictureLabel(host);
        image->setObjectName(QString("EditorBackground%1").arg(n));
        image->setGeometry(0, 0, 394, 361);
        image->setDesignedPicture(ShippedPicturePath(dataDirectory, "editor-background.png"));
        backgrounds_[n - 1] = image;

        auto* instruction = new QLabel(QString::fromUtf8(kInstruction), host);
        // Each slot owns two labels, numbered 2n-1 and 2n: slot 2, for example, gets Label3 and
        // Label4 and texts_[2] and texts_[3]. setTexts relies on this even/odd order.
        instruction->setObjectName(QString("Label%1").arg(2 * n - 1));
        instruction->setGeometry(8, 6, 378, 46);
        instruction->setWordWrap(true);
        instruction->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        QFont small = instruction->font();
        small.setPointSizeF(7.5);
        instruction->setFont(small);
        auto* note = new QLabel(QString::fromUtf8(kNote), host);
        note->setObjectName(QString("Label%1").arg(2 * n));
        note->setGeometry(9, 328, 370, 26);
        note->setWordWrap(true);
        SetTextColour(instruction, Qt::white);
        SetTextColour(note, Qt::white);
        texts_[2 * n - 2] = instruction;
        texts_[2 * n - 1] = note;

        auto* memo = new QPlainTextEdit(host);
        memo->setObjectName(QString("Memo%1").arg(n));
        memo->setGeometry(8, 56, 377, 265);
        memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        memos_[n - 1] = memo;
        // Edits reach the model only for the filled slot and only when the user made them.
        // setPlainText during fill, empty or sync sets syncing_. The revision is read back after
        // the write, so syncFromModel does not mistake this edit for a change made elsewhere.
        connect(memo, &QPlainTextEdit::textChanged, this, [this, n, memo] {
            if (syncing_ || n != filledSlot_)
                return;
            slots_.setInsertText(n, memo->toPlainText().toStdString());
            filledRevision_ = slots_.revision(n);
        });
    }

    buttonBar_ = new PictureLabel(this);
    buttonBar_->setObjectName("EditorButtonBar");
    buttonBar_->setGeometry(0, 360, 394, 46);
    buttonBar_->setDesignedPicture(ShippedPicturePath(dataDirectory, "editor-bar.png"));

    saveButton_ = new QPushButton("Speichern", this);
    saveButton_->setObjectName("SpeedButton1");
    saveButton_->setGeometry(296, 368, 89, 29);
    saveButton_->setFlat(true);
    saveButton_->setIcon(QIcon(DesignedPicture(dataDirectory, "buttons/save.png", QSize(16, 16))));
    SetTextColour(saveButton_, Qt::white);
    connect(saveButton_, &QPushButton::clicked, this, &TextEditorDialog::save);

    applyStyle(store, prompts, dataDirectory);
    // Starts with the German pattern; a language file can replace it later through nameBuffers.
    nameBuffers(QString::fromUtf8(GermanExtraText(ExtraText::EditorText)));
}

void TextEditorDialog::nameBuffers(const QString& pattern) {
    for (int n = 1; n <= kSlotCount; ++n)
        memos_[n - 1]->setAccessibleName(QString(pattern).replace("%1", QString("F%1").arg(n)));
}

void TextEditorDialog::applyStyle(SettingsStore& store, UserPrompts& prompts,
                                  const QString& dataDirectory) {
    // Blue is the default. It changes nothing and keeps the shipped pictures and white text, and
    // it stays in effect unless the read inside RunHandler sets another style.
    InterfaceStyle style = InterfaceStyle::Blue;
    RunHandler(prompts, [&] { style = ReadInterfaceStyle(store); });
    // Win95 replaces the pictures with a plain background on the window and on every page, and
    // turns all text black.
    if (style == InterfaceStyle::Win95) {
        SetBackground(this, kPlainBackground);
        for (QWidget* page : pages_)
            SetBackground(page, kPlainBackground);
        for (QLabel* text : texts_)
            SetTextColour(text, Qt::black);
        SetTextColour(saveButton_, Qt::black);
        for (PictureLabel* image : backgrounds_)
            image->hide();
        buttonBar_->hide();
    } else if (style == InterfaceStyle::Luna) {
        for (QLabel* text : texts_)
            SetTextColour(text, kNavy);
        SetTextColour(saveButton_, kNavy);
        // Each picture is loaded in turn; the first that fails stops the styling there.
        RunHandler(prompts, [&] {
            for (PictureLabel* image : backgrounds_)
                image->setPictureFile(
                    LunaPicturePath(store, dataDirectory, LunaPicture::Background));
            buttonBar_->setPictureFile(
                LunaPicturePath(store, dataDirectory, LunaPicture::Background));
        });
    }
}

void TextEditorDialog::openForSlot(int slot) {
    // Slot numbers outside the model's range are ignored, and the window is not opened.
    if (!IsSlot(slot))
        return;
    // Centred on the screen each time it opens.
    OpenOver(this, mainWindow_);
    showBuffer(slot);
}

void TextEditorDialog::showBuffer(int slot) {
    // Reopening the slot that is already filled keeps its memo as it is. Switching slots first
    // stores the old slot's caret and clears its memo.
    if (filledSlot_ != slot) {
        if (filledSlot_)
            emptyBuffer(filledSlot_);
        fillBuffer(slot);
    }
    shownSlot_ = slot;
    // Page k belongs to slot k+2. Slot 3, for example, shows only pages_[1], and slot 1 shows no
    // page, which leaves the widgets on the window visible.
    for (int k = 0; k < kSlotCount - 1; ++k)
        pages_[k]->setVisible(k == slot - 2);
    memos_[slot - 1]->setFocus();
}

void TextEditorDialog::fillBuffer(int slot) {
    QPlainTextEdit* memo = memos_[slot - 1];
    syncing_ = true;
    memo->setPlainText(QString::fromStdString(slots_.insertText(slot)));
    syncing_ = false;
    const Caret caret = carets_[slot - 1];
    QTextCursor cursor = memo->textCursor();
    // characterCount counts the document's final paragraph separator, so subtracting 1 gives the
    // last caret position. For "abc" this is 4 - 1 = 3, and a stored caret of 10 is clamped to 3.
    const int end = memo->document()->characterCount() - 1;
    // The anchor is set first and the position is then moved with KeepAnchor, which restores a
    // selection as well as a plain caret.
    cursor.setPosition(std::min(caret.anchor, end));
    cursor.setPosition(std::min(caret.position, end), QTextCursor::KeepAnchor);
    memo->setTextCursor(cursor);
    filledSlot_ = slot;
    filledRevision_ = slots_.revision(slot);
}

void TextEditorDialog::emptyBuffer(int slot) {
    QPlainTextEdit* memo = memos_[slot - 1];
    const QTextCursor cursor = memo->textCursor();
    // The caret is saved before clearing, because setPlainText would reset it to 0.
    carets_[slot - 1] = {cursor.position(), cursor.anchor()};
    syncing_ = true;
    memo->setPlainText(QString());
    syncing_ = false;
    // filledSlot_ is reset only when the emptied slot was the filled one.
    if (filledSlot_ == slot)
        filledSlot_ = 0;
}

void TextEditorDialog::syncFromModel() {
    // A revision that still matches means no change since the last fill or user edit, or no slot
    // is filled at all.
    if (!filledSlot_ || slots_.revision(filledSlot_) == filledRevision_)
        return;
    const int slot = filledSlot_;
    // Another field of the slot may have changed; a text that did not keeps its caret.
    filledRevision_ = slots_.revision(slot);
    if (memos_[slot - 1]->toPlainText().toStdString() == slots_.insertText(slot))
        return;
    // The text differs, so the memo is refilled. Its caret is restored, clamped to the new text's
    // end.
    emptyBuffer(slot);
    fillBuffer(slot);
}

void TextEditorDialog::setTexts(const QString& instruction, const QString& note,
                                const QString& saveCaption) {
    for (int n = 0; n < kSlotCount; ++n) {
        // Every slot's page gets the same instruction and note.
        texts_[2 * n]->setText(instruction);
        texts_[2 * n + 1]->setText(note);
    }
    saveButton_->setText(saveCaption);
}

void TextEditorDialog::save() {
    leave();
}

void TextEditorDialog::leave() {
    // mainWindow_ is a QPointer, so a main window that has already been destroyed is skipped.
    if (mainWindow_)
        mainWindow_->setEnabled(true);
    hide();
    // Only the model keeps the text once the editor is hidden. The memo is emptied here and its
    // caret is kept for the next fill.
    if (filledSlot_)
        emptyBuffer(filledSlot_);
}

void TextEditorDialog::keyPressEvent(QKeyEvent* event) {
    // Keys that ClosesOnEscape does not take go to the normal QWidget handling.
    if (!ClosesOnEscape(this, event))
        QWidget::keyPressEvent(event);
}

void TextEditorDialog::closeEvent(QCloseEvent* event) {
    // Closing keeps every buffer as typed, like "Speichern": nothing typed is ever lost.
    event->ignore();
    // The event is ignored so the widget is never really closed; leave hides it and keeps it for
    // reuse.
    leave();
}

}  // namespace brisko
