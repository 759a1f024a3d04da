#pragma once

#include "learnkit/records/mock_session.hpp"
#include "learnkit/records/practice_checkpoint.hpp"
#include "learnkit/support/date.hpp"
#include "learnkit/support/uuid.hpp"

#include <optional>
#include <string>
#include <vector>

namespace learnkit {

// The durable trace of one supervised practice session, mock exam or daily paper. It stays open
// (no endedAt) until the session is closed; one found open at launch ended unexpectedly.
struct SessionRecord {
    Uuid id;
    Date startedAt;
    std::optional<Date> endedAt;
    std::vector<std::string> chapterIDs;
    std::string source; // the question source's label; for a mock "模拟考试 · " or "每日小卷 · " and the blueprint id
    std::string mode;   // "assessment" inside an operating-system assessment session, else "focus"
    bool interrupted = false;
    std::optional<MockSession> mock;
    std::optional<PracticeCheckpoint> practiceCheckpoint;
    std::optional<Date> lastSeenAt;
    std::optional<Uuid> studentID;
    std::optional<Uuid> goalID;
    std::optional<std::string> bootSessionID;

    SessionRecord() = default;
    // A new open record started now; the caller fills in the student, goal and mock before saving.
    SessionRecord(std::vector<std::string> chapterIDs, std::string source, std::string mode,
                  std::optional<std::string> bootSessionID);
};

template <class V>
void fields(V& v, SessionRecord& r)
{
    v("id", r.id);
    v("startedAt", r.startedAt);
    v("endedAt", r.endedAt);
    v("chapterIDs", r.chapterIDs);
    v("source", r.source);
    v("mode", r.mode);
    v("interrupted", r.interrupted);
    v("mock", r.mock);
    v("practiceCheckpoint", r.practiceCheckpoint);
    v("lastSeenAt", r.lastSeenAt);
    v("studentID", r.studentID);
    v("goalID", r.goalID);
    v("bootSessionID", r.bootSessionID);
}

} // namespace learnkit
