#include "support/screenshots.hpp"

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <cstdlib>

namespace testsupport {

namespace {

// Where the screenshot of `state` goes; nothing without FOCUSDESK_SCREENSHOT_DIR.
QString screenshotFile(const char* state)
{
    const char* folder = std::getenv("FOCUSDESK_SCREENSHOT_DIR");
    if (!folder || !*folder) return {};
    QDir().mkpath(QString::fromLocal8Bit(folder));
    return QDir(QString::fromLocal8Bit(folder)).filePath(QString::fromUtf8(state) + ".png");
}

void save(const QPixmap& image, const QString& file)
{
    if (!file.isEmpty() && !image.save(file)) qWarning("could not save the screenshot %s", qPrintable(file));
}

} // namespace

void saveScreenshot(QWidget& window, const char* state)
{
    const QString file = screenshotFile(state);
    if (!file.isEmpty()) save(window.grab(), file);
}

void saveScreenScreenshot(const char* state)
{
    const QString file = screenshotFile(state);
    if (!file.isEmpty()) save(QGuiApplication::primaryScreen()->grabWindow(0), file);
}

} // namespace testsupport
