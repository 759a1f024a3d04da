// The audit log is append-only, and an event is never lost: when its write fails it stays in the
// store in memory and goes out with the next write of any kind.
#include "learnapp/controller/app_model.hpp"
#include "learnapp/platform/clock.hpp"
#include "learnkit/records/record_queries.hpp"

namespace learnapp {

using namespace learnkit;

void AppModel::appendAudit(AuditKind kind, const std::string& detail)
{
    records_->appendAudit(practice_->sessionID(), kind, detail, clock->now());
}

std::vector<AuditEvent> AppModel::visibleAuditEvents() const
{
    return recordQueries::visibleAuditEvents(store(), recordQueries::sessionIDsOf(store(), student().id));
}

std::int64_t AppModel::anomalyCount() const { return recordQueries::anomalyCount(visibleAuditEvents()); }

std::int64_t AppModel::focusWarningCount() const
{
    return recordQueries::eventCount(store(), AuditKind::focusLost, practice_->sessionID());
}

std::set<std::string> AppModel::voidedQuestionIDs() const
{
    return recordQueries::voidedQuestionIDs(store(), practice_->sessionID());
}

std::int64_t AppModel::displayedQuestionNumber() const
{
    return static_cast<std::int64_t>(sessionAttempts().size())
           + recordQueries::voidedUnansweredCount(store(), practice_->sessionID()) + (practice_->submitted() ? 0 : 1);
}

} // namespace learnapp
