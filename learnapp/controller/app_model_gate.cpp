// The administrator gate's wiring: a wrong password is audited, an accepted exit ends the session
// and an accepted settings or review check opens its sheet once the password sheet has gone.
#include "learnapp/controller/app_model.hpp"
#include "learnapp/platform/clock.hpp"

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
    connect(gate_.get(), &GateController::exitAccepted, this, &AppModel::endSessionByAdministrator);
}

void AppModel::authenticate(const std::string& password) { gate_->authenticate(password); }

void AppModel::gateDismissed()
{
    const auto destination = gate_->takeDestination();
    if (destination == Gate::review)
        sheet_ = Sheet::review;
    else if (destination == Gate::settings)
        sheet_ = Sheet::settings;
    publish();
}

void AppModel::endSessionByAdministrator()
{
    // A failed write keeps the session running, so its time accounting goes on as well.
    const auto running = practice_->phaseMark();
    try {
        records_->change([&](RecordsEdit& records) {
            enterPhase(std::nullopt);
            closeSessionRecords(records, AuditKind::administratorEnded,
                                recovering() ? "管理员验证通过，关闭未正常结束的会话；原异常记录保留。"
                                             : "管理员验证通过，正常结束本次练习。",
                                clock->now());
        });
    } catch (const std::exception& e) {
        practice_->restorePhase(running);
        gate_->refuse(std::string("记录保存失败，未结束会话：") + e.what());
        return;
    }
    practice_->hideQuestion();
    session_.interrupt(); // didUnlock() ends it
    gate_->close();
    publish();
    releaseLock();
}

} // namespace learnapp
