// The session components live in their wiring; reopening a session left open at launch also decides
// where the records come from.
#include "learnapp/controller/app_model.hpp"
#include "learnapp/controller/cloud/cloud_account_controller.hpp"
#include "learnapp/controller/session/session_wiring.hpp"

namespace learnapp {

SessionFlowController& AppModel::sessionFlow() { return sessionWiring->flow(); }

SessionGuard& AppModel::sessionGuard() { return sessionWiring->guard(); }

SessionEndController& AppModel::sessionEnd() { return sessionWiring->end(); }

void AppModel::recoverIfNeeded()
{
    sessionGuard().recoverIfNeeded();
    // A session left open while signed out was on this machine's records: the student works with them
    // in this run, and the session ends on the dashboard as one started here does.
    if (session_.running() && !cloud_->cloudSession()) cloud_->startInLocalMode();
}

} // namespace learnapp
