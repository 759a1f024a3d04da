#include "learnapp/platform/full_screen_buffer.hpp"

#include <QBackingStore>
#include <QPainter>
#include <QScreen>
#include <QWidget>

namespace learnapp {
namespace {

qint64 area(QSize size) { return qint64(size.width()) * size.height(); }

} // namespace

void reserveFullScreenBuffer(QWidget& window)
{
    QBackingStore* store = window.backingStore();
    const QScreen* screen = window.screen();
    if (!store || !screen) return;
    const QSize full = screen->geometry().size();
    const QSize own = window.size();
    if (own.expandedTo(full) == own || 2 * area(own) <= area(full)) return;

    store->resize(full);
    const QRect whole(QPoint(0, 0), full);
    store->beginPaint(whole);
    if (QPaintDevice* device = store->paintDevice()) {
        QPainter painter(device);
        painter.fillRect(whole, window.palette().window());
    }
    store->endPaint();
    // Back to the window's own size, as its first frame expects; the memory stays.
    store->resize(own);
}

} // namespace learnapp
