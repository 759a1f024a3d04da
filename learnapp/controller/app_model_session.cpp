// The practice session's flows live in the session components; the controller forwards its public
// names.
#include "learnapp/controller/app_model.hpp"
#include "learnapp/controller/cloud/cloud_account_controller.hpp"
#include "learnapp/controller/session/session_wiring.hpp"

namespace learnapp {

SessionFlowController& AppModel::sessionFlow() { return sessionWiring->flow(); }

SessionGuard& AppModel::sessionGuard() { return sessionWiring->guard(); }

const SessionEndController& AppModel::sessionEnd() const { return sessionWiring->end(); }

bool AppModel::heartbeatRunning() const { return sessionWiring->flow().heartbeatRunning(); }

bool AppModel::startPending() const { return sessionWiring->flow().startPending(); }

void AppModel::startHeartbeatTimer() { sessionFlow().startHeartbeat(); }

void AppModel::updateHeartbeat(learnkit::Date at) { sessionFlow().updateHeartbeat(at); }

void AppModel::saveCheckpoint() { sessionFlow().saveCheckpoint(); }

void AppModel::start() { sessionFlow().start(); }

void AppModel::cancelStarting() { sessionFlow().cancelStarting(); }

void AppModel::submit() { sessionFlow().submit(); }

void AppModel::next() { sessionFlow().next(); }

void AppModel::decorateAttempt(learnkit::Attempt& attempt) const { sessionWiring->flow().decorateAttempt(attempt); }

void AppModel::finishCompletedSession(bool quit) { sessionWiring->end().finishCompletedSession(quit); }

void AppModel::recoverIfNeeded()
{
    sessionGuard().recoverIfNeeded();
    // A session left open while signed out was on this machine's records: the student works with them
    // in this run, and the session ends on the dashboard as one started here does.
    if (active() && !cloudSession()) cloud_->startInLocalMode();
}

void AppModel::requestExit(bool quit) { sessionGuard().requestExit(quit); }

void AppModel::handleFocusLoss(const std::string& detail, learnkit::Date at) { sessionGuard().handleFocusLoss(detail, at); }

void AppModel::handleFocusReturn(learnkit::Date at) { sessionGuard().handleFocusReturn(at); }

void AppModel::recordRuntimeEvent(learnkit::AuditKind kind, const std::string& detail)
{
    sessionGuard().recordRuntimeEvent(kind, detail);
}

void AppModel::didLock() { sessionGuard().didLock(); }

void AppModel::lockFailed(const std::string& reason) { sessionGuard().lockFailed(reason); }

void AppModel::assessmentInterrupted(const std::string& reason) { sessionGuard().assessmentInterrupted(reason); }

void AppModel::requestResume() { sessionGuard().requestResume(); }

void AppModel::didUnlock() { sessionGuard().didUnlock(); }

} // namespace learnapp
