#include "learnapp/platform/window_placement.hpp"
#include "learnapp/platform/x11_event_watcher.hpp"
#include "learnapp/platform/x11_window_geometry.hpp"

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

// Names the placements still waiting for the window manager, so a newer one can drop them.
const QString pendingPlacementName = QStringLiteral("learnapp.pendingPlacement");

// A window manager that keeps the window elsewhere is not asked without end.
constexpr int placementRequests = 3;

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
        setObjectName(pendingPlacementName);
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
        // Not while the event is being handled (a paint, say); not at all once a newer placement dropped this one.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (window_) correct_(*window_);
                deleteLater();
            },
            Qt::QueuedConnection);
        return false;
    }

private:
    QPointer<QWidget> window_;
    QPointer<QWindow> handle_;
    std::function<void(QWidget&)> correct_;
};

// Asks for a frame place and client size once the window manager has framed the window, and asks
// again while the window system reports the window elsewhere. What Qt reports can lag behind the
// server (replies to earlier requests still on their way, a frame announced after the last move):
// a decision waits until both agree, so a stale report neither passes for the place asked for nor
// hides a late reply that moves the window away again.
class FramePlacement final : public QObject {
public:
    FramePlacement(QWidget& window, QPoint topLeft, QSize size)
        : QObject(&window), window_(&window), topLeft_(topLeft), size_(size)
    {
        setObjectName(pendingPlacementName);
        window.installEventFilter(this);
        // Also what changes on the server without changing Qt's report, such as the frame's extents.
        if (const QWindow* handle = window.windowHandle()) {
            auto* watcher = new x11::EventWatcher(unsigned(handle->winId()), {"_NET_FRAME_EXTENTS"}, true, this);
            connect(watcher, &x11::EventWatcher::happened, this, &FramePlacement::schedule, Qt::QueuedConnection);
        }
        check();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const auto type = event->type();
        if (watched == window_
            && (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show || type == QEvent::WindowStateChange))
            schedule();
        return false;
    }

private:
    // Not while Qt is still handling the event that told.
    void schedule()
    {
        if (scheduled_) return;
        scheduled_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                scheduled_ = false;
                check();
            },
            Qt::QueuedConnection);
    }

    void check()
    {
        QWidget* window = window_;
        if (!window) return;
        const QWindow* handle = window->windowHandle();
        if (!window->isVisible() || !handle
            || (window->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)))
            return;
        const QMargins frame = handle->frameMargins();
        if (const auto server = x11::serverGeometry(*handle)) {
            if (server->frame.isNull() && !(window->windowFlags() & Qt::FramelessWindowHint)) return; // not framed yet
            if (server->client != window->geometry() || server->frame != frame) return;               // Qt's report is behind
        }
        // In client coordinates with the frame as reported now: Qt's own frame offset of a widget can lag.
        const WindowPlacement wanted = placement(*window, frame);
        const QRect client(wanted.frame.topLeft() + QPoint(frame.left(), frame.top()), wanted.client);
        if (window->geometry() == client || requests_ == placementRequests) {
            deleteLater();
            return;
        }
        ++requests_;
        window->setMinimumSize(wanted.minimum);
        window->setGeometry(client);
    }

    // The place asked for; fitted to the screen's free area when the frame would leave it.
    WindowPlacement placement(const QWidget& window, QMargins frame) const
    {
        const QRect asked(topLeft_, grownBy(size_, frame));
        const QScreen* screen = window.screen();
        if (!screen || screen->availableGeometry().contains(asked)) return {asked, size_, window.minimumSize()};
        return placeWindow(size_, window.minimumSize(), frame, screen->availableGeometry());
    }

    QPointer<QWidget> window_;
    QPoint topLeft_;
    QSize size_;
    int requests_ = 0;
    bool scheduled_ = false;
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

void placeFrame(QWidget& window, QPoint topLeft, QSize size)
{
    stopPlacing(window);
    new FramePlacement(window, topLeft, size);
}

void stopPlacing(QWidget& window)
{
    for (QObject* pending : window.findChildren<QObject*>(pendingPlacementName, Qt::FindDirectChildrenOnly)) delete pending;
}

bool fitsOnScreen(const QWidget& window)
{
    const QScreen* screen = window.screen();
    return !screen || screen->availableGeometry().contains(window.frameGeometry());
}

} // namespace learnapp
