/*
 * gather() queues one changed() for the whole turn, and announceNow() clears the flag they share,
 * so a call already queued stays silent unless gather() ran again.
 */
#include "learnapp/controller/turn_changes.hpp"

#include <QMetaObject>

#include <utility>

namespace learnapp {

void TurnChanges::gather()
{
    if (queued_) return;
    queued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (std::exchange(queued_, false)) Q_EMIT changed(); // else announced at once since
        },
        Qt::QueuedConnection);
}

void TurnChanges::announceNow()
{
    queued_ = false;
    Q_EMIT changed();
}

} // namespace learnapp
