#include "learnapp/controller/session/session_lifecycle.hpp"

namespace learnapp {

bool SessionLifecycle::beginStart()
{
    if (!idle()) return false;
    state_ = SessionState::starting;
    return true;
}

void SessionLifecycle::abandonStart()
{
    if (starting()) state_ = SessionState::idle;
}

bool SessionLifecycle::lockedDown()
{
    if (running()) return false;
    state_ = SessionState::active;
    reopened_ = false;
    return true;
}

void SessionLifecycle::lockRefused()
{
    state_ = SessionState::idle;
    reopened_ = false;
}

void SessionLifecycle::reopen()
{
    if (!idle()) return;
    state_ = SessionState::interrupted;
    reopened_ = true;
}

void SessionLifecycle::interrupt()
{
    if (running()) state_ = SessionState::interrupted;
}

bool SessionLifecycle::beginResume()
{
    if (state_ != SessionState::interrupted) return false;
    state_ = SessionState::resuming;
    return true;
}

void SessionLifecycle::resumeFailed()
{
    if (resuming()) state_ = SessionState::interrupted;
}

bool SessionLifecycle::resumed()
{
    if (!resuming()) return false;
    state_ = SessionState::active;
    return true;
}

void SessionLifecycle::end()
{
    state_ = SessionState::idle;
    reopened_ = false;
}

} // namespace learnapp
