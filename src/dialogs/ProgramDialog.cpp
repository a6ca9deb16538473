#include "ProgramDialog.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QWindow>

#include "Look.h"

namespace brisko {

Qt::WindowFlags CloseButtonOnly() {
    return Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
           Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
}

void CentreOnScreen(QWidget* window) {
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

ProgramDialog::ProgramDialog(const QString& objectName, const QString& caption, QSize size,
                             Qt::WindowFlags flags)
    : QWidget(nullptr, flags) {
    setObjectName(objectName);
    setWindowTitle(caption);
    setFont(WindowFont());
    setFixedSize(size);
}

void KeepAbove(QWidget* dialog, QWidget* mainWindow) {
    if (dialog->isVisible())
        return;
    // Modal to the main window, with it as the transient parent (WM_TRANSIENT_FOR on X11,
    // xdg_toplevel's parent on Wayland): the desktop keeps the dialog above the main window
    // and lets a click on the main window bring the dialog forward.
    if (dialog->windowModality() != Qt::WindowModal)
        dialog->setWindowModality(Qt::WindowModal);
    // The main window's native window is made anew each time it comes back from the tray,
    // so the link is set at each opening.
    if (mainWindow && mainWindow->windowHandle()) {
        dialog->winId();
        dialog->windowHandle()->setTransientParent(mainWindow->windowHandle());
    }
}

void OpenOver(QWidget* dialog, QWidget* mainWindow) {
    if (mainWindow)
        mainWindow->setEnabled(false);
    if (!dialog->isVisible())
        CentreOnScreen(dialog);
    KeepAbove(dialog, mainWindow);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

bool ClosesOnEscape(QWidget* dialog, QKeyEvent* event) {
    if (event->key() != Qt::Key_Escape || event->modifiers() != Qt::NoModifier)
        return false;
    dialog->close();
    return true;
}

void ProgramDialog::keyPressEvent(QKeyEvent* event) {
    if (!ClosesOnEscape(this, event))
        QWidget::keyPressEvent(event);
}

void ProgramDialog::open() {
    OpenOver(this, mainWindow_);
}

void ProgramDialog::closeEvent(QCloseEvent* event) {
    if (mainWindow_)
        mainWindow_->setEnabled(true);
    event->accept();
}

}  // namespace brisko
