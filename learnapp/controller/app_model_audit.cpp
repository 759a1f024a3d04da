// The audit log is append-only, and an event is never lost: when its write fails it stays in the
// store in memory and goes out with the next write of any kind.
#include "learnapp/controller/app_model.hpp"
#include "learnapp/platform/clock.hpp"

namespace learnapp {

using namespace learnkit;

void AppModel::appendAudit(AuditKind kind, const std::string& detail)
{
    const auto now = clock->now();
    records_->note([&](RecordsEdit& records) {
        // Every event also proves the session was alive at that moment.
        if (const auto index = openSessionIndex()) records.sessions[*index].lastSeenAt = now;
        records.auditEvents.emplace_back(practice_->sessionID(), kind, detail, now);
    });
    persistAudit();
}

void AppModel::persistAudit() { records_->saveKeeping(); }

} // namespace learnapp
