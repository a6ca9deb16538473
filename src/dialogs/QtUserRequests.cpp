/*
 * Shows the engine's messages, notices and search-term questions as Qt boxes without waiting for
 * them. Every box is created on the heap, deletes itself when closed and opens without a local
 * event loop. Each box belongs to the window set with setParentWindow, but only while that window
 * exists and is visible. Texts come from the language file set with setTexts, or from a built-in
 * German set until one is set.
 */
#include "QtUserRequests.h"

#include <QInputDialog>
#include <QMessageBox>

#include "ProgramNames.h"

namespace brisko {

namespace {
// The box deletes itself on close, and open() returns at once, so the caller never waits for the
// user.
void ShowBox(QWidget* parent, const QString& text) {
    auto* box = new QMessageBox(QMessageBox::NoIcon, QString::fromLatin1(names::kProgram), text,
                                QMessageBox::Ok, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}
}  // namespace

QString QtUserRequests::text(ExtraText which) const {
    // Built once on first use and shared by every instance; used whenever setTexts has not been
    // called or was given null.
    static const ExtraTexts german;
    return QString::fromStdString((texts_ ? *texts_ : german)[which]);
}

QWidget* QtUserRequests::parent() const {
    // QPointer becomes null once the window is destroyed, so a destroyed or hidden window gives a
    // box with no parent.
    return parent_ && parent_->isVisible() ? parent_.data() : nullptr;
}

void QtUserRequests::showMessage(const std::string& text) {
    ShowBox(parent(), QString::fromStdString(text));
}

void QtUserRequests::showNotice(DesktopNotice notice) {
    switch (notice) {
        case DesktopNotice::NoMinimiseAll:
            ShowBox(parent(), text(ExtraText::NoMinimiseAll));
            break;
    }
}

void QtUserRequests::askSearchTerm(SearchService service,
                                   std::function<void(const std::string& term)> answer) {
    auto* dialog = new QInputDialog(parent());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(text(service == SearchService::Google ? ExtraText::GoogleSearchTitle
                                                                 : ExtraText::EbaySearchTitle));
    dialog->setLabelText(text(ExtraText::SearchPrompt));
    // Using the dialog as the connection's context ends the connection when the dialog deletes
    // itself. textValueSelected is emitted only on OK, so cancelling never calls answer.
    QObject::connect(dialog, &QInputDialog::textValueSelected, dialog,
                     [answer = std::move(answer)](const QString& value) {
                         const std::string term = value.trimmed().toStdString();
                         // A term that is empty after trimming, such as "   ", is dropped and
                         // answer is not called.
                         if (!term.empty())
                             answer(term);
                     });
    dialog->open();
}

}  // namespace brisko
