#include "support/screenshots.hpp"

#include <QDir>
#include <QPixmap>
#include <QWidget>

#include <cstdlib>

namespace testsupport {

void saveScreenshot(QWidget& window, const char* state)
{
    const char* folder = std::getenv("FOCUSDESK_SCREENSHOT_DIR");
    if (!folder || !*folder) return;
    QDir().mkpath(QString::fromLocal8Bit(folder));
    const QString file = QDir(QString::fromLocal8Bit(folder)).filePath(QString::fromUtf8(state) + ".png");
    if (!window.grab().save(file)) qWarning("could not save the screenshot %s", qPrintable(file));
}

} // namespace testsupport
