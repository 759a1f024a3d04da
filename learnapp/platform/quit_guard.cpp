#include "learnapp/platform/quit_guard.hpp"

#include "learnapp/platform/lock_port.hpp"

#include <QSessionManager>

namespace learnapp {

QuitGuard::QuitGuard(LockClient& model, std::function<const LockPort*()> lock, std::function<void()> terminate, QObject* parent)
    : QObject(parent), model_(model), lock_(std::move(lock)), terminate_(std::move(terminate))
{
}

bool QuitGuard::isProtected() const
{
    const LockPort* lock = lock_();
    return lock && lock->isProtected();
}

void QuitGuard::closeRequested()
{
    if (isProtected())
        model_.requestExit(false);
    else
        quitRequested();
}

void QuitGuard::quitRequested()
{
    if (isProtected())
        model_.requestExit(true);
    else
        terminate_();
}

void QuitGuard::sessionEnding(QSessionManager& manager)
{
    if (!isProtected()) return;
    if (manager.allowsInteraction()) manager.cancel();
    model_.requestExit(true);
}

} // namespace learnapp
