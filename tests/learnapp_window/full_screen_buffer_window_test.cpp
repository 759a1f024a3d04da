// The drawing buffer taken for the whole screen is never what the screen shows: the window's frames,
// at its own size and filling the screen, show its content.
#include "learnapp/platform/full_screen_buffer.hpp"

#include "support/qt_wait.hpp"

#include <QBackingStore>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

const QColor windowColour(0, 128, 0);  // what the reservation paints the buffer with
const QColor contentColour(200, 0, 0); // what the window's content paints

QColor shownAt(const QPoint& global)
{
    const QImage image = QGuiApplication::primaryScreen()->grabWindow(0, global.x(), global.y(), 1, 1).toImage();
    return image.isNull() ? QColor() : image.pixelColor(0, 0);
}

TEST(FullScreenBuffer, TheWindowShowsItsContentAtItsOwnSizeAndFillingTheScreen)
{
    ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under tests/support/with-x-session.sh";
    QWidget window;
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, windowColour);
    window.setPalette(palette);
    auto* content = new QWidget;
    content->setAutoFillBackground(true);
    QPalette contentPalette = content->palette();
    contentPalette.setColor(QPalette::Window, contentColour);
    content->setPalette(contentPalette);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    window.resize(1180, 830); // more than half the 1600x1000 screen: the buffer is kept

    window.show();
    learnapp::reserveFullScreenBuffer(window);
    ASSERT_NE(window.backingStore(), nullptr);
    EXPECT_EQ(window.backingStore()->size(), window.size()) << "the first frame finds the window's own size";

    const auto centre = [&] { return window.mapToGlobal(window.rect().center()); };
    EXPECT_TRUE(testsupport::waitUntil([&] { return shownAt(centre()) == contentColour; }, 10000))
        << "shown at its own size: " << shownAt(centre()).name().toStdString();

    window.showFullScreen();
    EXPECT_TRUE(testsupport::waitUntil(
        [&] {
            return window.geometry() == window.screen()->geometry() && shownAt(centre()) == contentColour
                   && shownAt(window.mapToGlobal(QPoint(window.width() - 2, window.height() - 2))) == contentColour;
        },
        10000))
        << "filling the screen: " << shownAt(centre()).name().toStdString();
}

} // namespace
