#pragma once

#include "learnkit/records/learning_store.hpp"

namespace testing_records {

// Records with a student, two open sessions and the first one's start event.
inline learnkit::LearningStore twoSessionRecords()
{
    using namespace learnkit;
    LearningStore records;
    records.bootstrapInsights(Date(600'000'000), "Asia/Shanghai");
    SessionRecord session({"c1"}, "demo", "focus", std::nullopt);
    session.startedAt = Date(700'000'000);
    records.sessions = {session, session};
    records.sessions[1].id = Uuid::random();
    records.auditEvents.emplace_back(session.id, AuditKind::sessionStarted, "started", Date(700'000'001));
    return records;
}

} // namespace testing_records
