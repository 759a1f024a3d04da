// The audit log is append-only, and an event is never lost: when its write fails it stays in the
// store in memory and goes out with the next write of any kind.
#include "learnapp/controller/app_model.hpp"
#include "learnapp/platform/clock.hpp"

namespace learnapp {

using namespace learnkit;

void AppModel::appendAudit(AuditKind kind, const std::string& detail)
{
    records_->appendAudit(practice_->sessionID(), kind, detail, clock->now());
}

} // namespace learnapp
