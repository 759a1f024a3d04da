/*
 * Each transition that depends on the current state tests it first and leaves everything untouched
 * when it does not fit; the write itself goes through moveTo, which sets the state and the
 * reopened flag together. The background work is kept apart from the state, and changed() fires
 * only when a value really differs, so repeated calls cost the listeners nothing.
 */
#include "learnapp/controller/session/session_lifecycle.hpp"

namespace learnapp {

void SessionLifecycle::moveTo(SessionState state, bool reopened)
{
    if (state == state_ && reopened == reopened_) return;
    state_ = state;
    reopened_ = reopened;
    Q_EMIT changed();
}

void SessionLifecycle::setWork(std::optional<BackgroundWork> work)
{
    if (work == work_) return;
    work_ = work;
    Q_EMIT changed();
}

void SessionLifecycle::endWork(BackgroundWork work)
{
    if (work_ == work) setWork(std::nullopt);
}

bool SessionLifecycle::beginStart()
{
    if (!idle()) return false;
    moveTo(SessionState::starting, reopened_);
    return true;
}

void SessionLifecycle::abandonStart()
{
    if (starting()) moveTo(SessionState::idle, reopened_);
}

bool SessionLifecycle::lockedDown()
{
    if (running()) return false;
    moveTo(SessionState::active, false);
    return true;
}

void SessionLifecycle::lockRefused() { moveTo(SessionState::idle, false); }

void SessionLifecycle::reopen()
{
    if (idle()) moveTo(SessionState::interrupted, true);
}

// Also takes a resume under way back to interrupted, after which a late resumed() returns false.
void SessionLifecycle::interrupt()
{
    if (running()) moveTo(SessionState::interrupted, reopened_);
}

bool SessionLifecycle::beginResume()
{
    if (state_ != SessionState::interrupted) return false;
    moveTo(SessionState::resuming, reopened_);
    return true;
}

void SessionLifecycle::resumeFailed()
{
    if (resuming()) moveTo(SessionState::interrupted, reopened_);
}

// The reopened flag survives, unlike in lockedDown(), so a session reopened at launch still
// reports it once active.
bool SessionLifecycle::resumed()
{
    if (!resuming()) return false;
    moveTo(SessionState::active, reopened_);
    return true;
}

void SessionLifecycle::end() { moveTo(SessionState::idle, false); }

} // namespace learnapp
