/*
 * Tests for ImageButton, a widget that shows one picture for each of its states. Each test drives
 * the button with hand-made enter and leave events, QTest mouse and key events, or its
 * accessibility interface, then checks the current state, the widget size, painted pixels and the
 * order of the signals it emits. The fixture gives every state a picture with its own size and
 * colour, so a size check or one pixel shows which picture is current. It also records each signal
 * as a word in events, so a whole emission sequence can be compared at once.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QEnterEvent>
#include <QTest>

#include <string>
#include <vector>

#include "widgets/ImageButton.h"

namespace brisko {
namespace {

// Fills the pixmap with one colour, so a single pixel is enough to tell which picture is shown.
QPixmap picture(int width, int height, QColor colour) {
    QPixmap pixmap(width, height);
    pixmap.fill(colour);
    return pixmap;
}

// Sends the event straight to the widget, so hovering is simulated without moving the real
// pointer; the local, scene and global positions are all (2, 2).
void enter(ImageButton& button) {
    QEnterEvent event(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QCoreApplication::sendEvent(&button, &event);
}

// A bare Leave event is enough to end the mouse-over state; it carries no position.
void leave(ImageButton& button) {
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(&button, &event);
}

class ImageButtonTest : public ::testing::Test {
protected:
    // The sizes 20x10, 30x12, 28x11, 26x14 and 18x9 all differ, so a size check alone proves which
    // state's picture is in use.
    void SetUp() override {
        button.setPicture(ImageButton::State::Normal, picture(20, 10, Qt::red));
        button.setPicture(ImageButton::State::MouseOver, picture(30, 12, Qt::green));
        button.setPicture(ImageButton::State::Pressed, picture(28, 11, Qt::blue));
        button.setPicture(ImageButton::State::Released, picture(26, 14, Qt::yellow));
        button.setPicture(ImageButton::State::Disabled, picture(18, 9, Qt::gray));
        // Each handler appends its word in emission order; the tests compare whole sequences, so
        // an extra or reordered signal fails them.
        QObject::connect(&button, &ImageButton::clicked, [this] { events.push_back("click"); });
        QObject::connect(&button, &ImageButton::mouseEntered,
                         [this] { events.push_back("enter"); });
        QObject::connect(&button, &ImageButton::mouseLeft, [this] { events.push_back("leave"); });
        QObject::connect(&button, &ImageButton::mousePressed,
                         [this](Qt::MouseButton) { events.push_back("down"); });
        QObject::connect(&button, &ImageButton::mouseReleased,
                         [this](Qt::MouseButton) { events.push_back("up"); });
        // Shown so that input events are delivered and grab() renders the real painting.
        button.show();
    }

    ImageButton button;
    std::vector<std::string> events;
};

// Walks Normal, MouseOver, Pressed, Released, back to Normal on leave, then Disabled, and expects
// the widget to resize to each picture.
TEST_F(ImageButtonTest, ShowsAndSizesToThePictureOfEachState) {
    EXPECT_EQ(button.state(), ImageButton::State::Normal);
    EXPECT_EQ(button.size(), QSize(20, 10));
    enter(button);
    EXPECT_EQ(button.state(), ImageButton::State::MouseOver);
    EXPECT_EQ(button.size(), QSize(30, 12));
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(button.state(), ImageButton::State::Pressed);
    EXPECT_EQ(button.size(), QSize(28, 11));
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(button.state(), ImageButton::State::Released);
    EXPECT_EQ(button.size(), QSize(26, 14));
    leave(button);
    EXPECT_EQ(button.state(), ImageButton::State::Normal);
    EXPECT_EQ(button.size(), QSize(20, 10));
    button.setEnabled(false);
    EXPECT_EQ(button.state(), ImageButton::State::Disabled);
    EXPECT_EQ(button.size(), QSize(18, 9));
    // The grabbed pixel matches the gray Disabled picture, so the button paints the same picture
    // it sizes itself to.
    EXPECT_EQ(button.grab().toImage().pixelColor(1, 1), QColor(Qt::gray));
}

TEST_F(ImageButtonTest, ClickNeedsPressAndReleaseOverTheButton) {
    enter(button);
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(events, (std::vector<std::string>{"enter", "down", "up", "click"}));

    events.clear();
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(2, 2));
    // (200, 200) lies far outside the 28x11 pressed picture, so the release still emits "up" but
    // no "click".
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(200, 200));  // dragged off
    EXPECT_EQ(events, (std::vector<std::string>{"down", "up"}));

    events.clear();
    // Only the left button clicks; a right click still emits press and release.
    QTest::mouseClick(&button, Qt::RightButton, {}, QPoint(2, 2));
    EXPECT_EQ(events, (std::vector<std::string>{"down", "up"}));
}

TEST_F(ImageButtonTest, KeyboardAndScreenReadersPressIt) {
    ASSERT_TRUE(button.focusPolicy() & Qt::TabFocus);
    // Key events reach only the focus widget of an active window, hence the wait before any key is
    // sent.
    button.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&button));
    button.setFocus();
    events.clear();
    QTest::keyPress(&button, Qt::Key_Space);
    EXPECT_EQ(button.state(), ImageButton::State::Pressed);
    // Space presses on key down and clicks on release, while Return clicks at once, which gives
    // two clicks in total.
    EXPECT_TRUE(events.empty()) << "Space acts on its release";
    QTest::keyRelease(&button, Qt::Key_Space);
    QTest::keyClick(&button, Qt::Key_Return);
    EXPECT_EQ(events, (std::vector<std::string>{"click", "click"}));
    // The ring shows the focus over the picture, once the keyboard moves the focus.
    const QColor picture = button.currentPicture().toImage().pixelColor(0, 0);
    EXPECT_EQ(button.grab().toImage().pixelColor(0, 0), picture);
    // Marks the last focus change as keyboard-driven, after which the corner pixel is expected to
    // differ from the picture's.
    button.setAttribute(Qt::WA_KeyboardFocusChange);
    EXPECT_NE(button.grab().toImage().pixelColor(0, 0), picture);

    button.setHint("Durchsuchen");
    // The accessible name falls back to the hint until an explicit name is set; the hint then
    // moves to the description.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&button);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Button);
    EXPECT_EQ(accessible->text(QAccessible::Name), "Durchsuchen") << "the hint names it";
    button.setAccessibleName("F5: Programm auswählen");
    EXPECT_EQ(accessible->text(QAccessible::Name), "F5: Programm auswählen");
    EXPECT_EQ(accessible->text(QAccessible::Description), "Durchsuchen");
    events.clear();
    // processEvents lets any queued handling of the press finish before the next step. The second
    // press, on a disabled button, must add no click.
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCoreApplication::processEvents();
    button.setEnabled(false);
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCoreApplication::processEvents();
    EXPECT_EQ(events, (std::vector<std::string>{"click"})) << "a disabled button does nothing";
}

// The clicked handler deletes its own button, and the code after the signal must cope with that.
// SUCCEED only records that the test got through.
TEST_F(ImageButtonTest, AHandlerMayDeleteTheButton) {
    auto* doomed = new ImageButton;
    doomed->setPicture(ImageButton::State::Normal, picture(10, 10, Qt::red));
    doomed->show();
    QObject::connect(doomed, &ImageButton::clicked, [doomed] { delete doomed; });
    QTest::mouseClick(doomed, Qt::LeftButton, {}, QPoint(2, 2));
    SUCCEED();
}

TEST(ImageButton, MissingStatePicturesBorrowAndNoPictureKeepsTheGivenSize) {
    ImageButton spot;
    // With no pictures, entering keeps the geometry set by hand and the current picture stays
    // null.
    spot.setGeometry(128, 29, 105, 33);
    enter(spot);
    EXPECT_EQ(spot.size(), QSize(105, 33));
    EXPECT_TRUE(spot.currentPicture().isNull());

    ImageButton nav;
    // Three pictures: white is shown when disabled, and cyan is the mouse-over picture.
    nav.setPictures(picture(114, 35, Qt::white), picture(114, 35, Qt::cyan),
                    picture(114, 35, Qt::darkBlue));
    enter(nav);
    QTest::mouseClick(&nav, Qt::LeftButton, {}, QPoint(2, 2));
    // No released picture: the mouse-over one stays while the mouse rests on it.
    EXPECT_EQ(nav.currentPicture().toImage().pixelColor(0, 0), QColor(Qt::cyan));
    nav.setEnabled(false);
    // There is no disabled picture, so the disabled button borrows the white one.
    EXPECT_EQ(nav.currentPicture().toImage().pixelColor(0, 0), QColor(Qt::white));
}

}  // namespace
}  // namespace brisko
