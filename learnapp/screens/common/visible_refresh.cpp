#include "learnapp/screens/common/visible_refresh.hpp"

#include <QEvent>
#include <QMetaObject>
#include <QWidget>

namespace learnapp {

VisibleRefresh::VisibleRefresh(QWidget& owner, const char* name, std::function<void()> redraw)
    : QObject(&owner), owner_(owner), redraw_(std::move(redraw))
{
    setObjectName(QString::fromUtf8(name));
    owner_.installEventFilter(this);
}

void VisibleRefresh::markStale()
{
    stale_ = true;
    if (queued_ || !owner_.isVisible()) return;
    queued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            queued_ = false;
            redrawIfSeen();
        },
        Qt::QueuedConnection);
}

void VisibleRefresh::markStaleNow()
{
    stale_ = true;
    redrawIfSeen();
}

void VisibleRefresh::drawNow()
{
    stale_ = false;
    ++redraws_;
    redraw_();
}

void VisibleRefresh::redrawIfSeen()
{
    if (stale_ && owner_.isVisible()) drawNow();
}

bool VisibleRefresh::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &owner_ && event->type() == QEvent::Show) redrawIfSeen();
    return QObject::eventFilter(watched, event);
}

} // namespace learnapp
