// The administrator gate's wiring: a wrong password is audited, an accepted exit ends the session
// and an accepted settings or review check opens its sheet once the password sheet has gone.
#include "learnapp/controller/app_model.hpp"
#include "learnapp/controller/session/session_wiring.hpp"

namespace learnapp {

using namespace learnkit;

void AppModel::wireGate()
{
    gate_ = std::make_unique<GateController>(clock, defaults, administratorRecord);
    connect(gate_.get(), &GateController::changed, this, &AppModel::publish);
    connect(gate_.get(), &GateController::wrongPassword, this, [this](Gate asked) {
        appendAudit(AuditKind::authenticationFailed,
                    asked == Gate::exit ? "结束练习时管理员密码验证失败。" : "进入管理员界面时密码验证失败。");
    });
    connect(gate_.get(), &GateController::exitAccepted, this, [this] { sessionWiring->end().endSessionByAdministrator(); });
}

void AppModel::authenticate(const std::string& password) { gate_->authenticate(password); }

} // namespace learnapp
