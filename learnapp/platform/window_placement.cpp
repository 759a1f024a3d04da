#include "learnapp/platform/window_placement.hpp"

#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <utility>

namespace learnapp {
namespace {

// A title bar and thin borders, as most window managers draw them.
const QMargins assumedFrame(4, 36, 4, 4);

QMargins frameOf(const QWidget& window)
{
    const QWindow* handle = window.windowHandle();
    if (!handle || !window.isVisible()) return assumedFrame;
    const QMargins margins = handle->frameMargins();
    return margins.isNull() && !(window.windowFlags() & Qt::FramelessWindowHint) ? assumedFrame : margins;
}

QSize grownBy(QSize size, const QMargins& margins)
{
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

void apply(QWidget& window, QSize wanted, QSize minimum)
{
    const QScreen* screen = window.screen();
    if (!screen) return;
    const auto placement = placeWindow(wanted, minimum, frameOf(window), screen->availableGeometry());
    window.setMinimumSize(placement.minimum);
    window.resize(placement.client);
    window.move(placement.frame.topLeft()); // a top-level window's position is its frame's
}

// Corrects a placement once the window manager has framed the window, then goes away.
class FramedCorrection final : public QObject {
public:
    FramedCorrection(QWidget& window, std::function<void(QWidget&)> correct)
        : QObject(&window), window_(&window), handle_(window.windowHandle()), correct_(std::move(correct))
    {
        window.installEventFilter(this);
        if (handle_) handle_->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A frame put around a window that stays where it is moves nothing: its exposure or painting tells.
        const auto type = event->type();
        const bool telling = type == QEvent::Move || type == QEvent::Resize || type == QEvent::Expose || type == QEvent::Paint
                             || type == QEvent::WindowActivate;
        if (!window_ || (watched != window_ && watched != handle_) || !telling) return false;
        if (!window_->isVisible() || !window_->windowHandle()) return false;
        if (window_->windowHandle()->frameMargins().isNull()) return false; // not framed yet
        window_->removeEventFilter(this);
        if (handle_) handle_->removeEventFilter(this);
        // Not while the event is being handled (a paint, say).
        QMetaObject::invokeMethod(
            window_,
            [window = window_, correct = correct_] {
                if (window) correct(*window);
            },
            Qt::QueuedConnection);
        deleteLater();
        return false;
    }

private:
    QPointer<QWidget> window_;
    QPointer<QWindow> handle_;
    std::function<void(QWidget&)> correct_;
};

} // namespace

WindowPlacement placeWindow(QSize wanted, QSize minimum, QMargins frame, const QRect& available)
{
    const QSize room = available.size() - QSize(frame.left() + frame.right(), frame.top() + frame.bottom());
    WindowPlacement placement;
    placement.minimum = minimum.boundedTo(room).expandedTo(QSize(1, 1));
    placement.client = wanted.boundedTo(room).expandedTo(placement.minimum);
    const QSize outer = grownBy(placement.client, frame);
    // Centred; an area smaller than the minimum keeps the title bar in it.
    const QPoint topLeft(available.x() + std::max(0, (available.width() - outer.width()) / 2),
                         available.y() + std::max(0, (available.height() - outer.height()) / 2));
    placement.frame = QRect(topLeft, outer);
    return placement;
}

void fitOnScreen(QWidget& window, QSize wanted, QSize minimum)
{
    apply(window, wanted, minimum);
    if (!window.isVisible())
        new FramedCorrection(window, [wanted, minimum](QWidget& framed) {
            if (!fitsOnScreen(framed)) apply(framed, wanted, minimum);
        });
}

void placeFrame(QWidget& window, QPoint topLeft)
{
    window.move(topLeft);
    const QWindow* handle = window.windowHandle();
    if (handle && !handle->frameMargins().isNull()) return;
    // Without a frame yet the place is taken as the client's: once framed, the frame goes there.
    new FramedCorrection(window, [topLeft](QWidget& framed) {
        if (framed.frameGeometry().topLeft() != topLeft) framed.move(topLeft);
    });
}

bool fitsOnScreen(const QWidget& window)
{
    const QScreen* screen = window.screen();
    return !screen || screen->availableGeometry().contains(window.frameGeometry());
}

} // namespace learnapp
