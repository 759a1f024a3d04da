// The rules that span several components: the guards' questions and the audit log, which is
// append-only and never loses an event (a failed write keeps it in memory for the next).
#include "learnapp/controller/app_model.hpp"
#include "learnapp/controller/cloud/cloud_account_controller.hpp"
#include "learnapp/platform/clock.hpp"
#include "learnkit/insights/student_records.hpp"

namespace learnapp {

using namespace learnkit;

bool AppModel::canManagePersonalProfile() const
{
    if (!records_->healthy() || cloud_->cloudBusy() || !session_.canBeginWork() || ai_->calibrating()) return false;
    return !StudentRecords::anySessionOpen(records_->store());
}

void AppModel::appendAudit(AuditKind kind, const std::string& detail)
{
    records_->appendAudit(practice_->sessionID(), kind, detail, clock_->now());
}

} // namespace learnapp
