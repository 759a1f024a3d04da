#include "learnkit/cloud/cloud_records.hpp"

#include "learnkit/curriculum/exam_paper_check.hpp"
#include "learnkit/support/distinct.hpp"
#include "learnkit/support/study_error.hpp"

#include <algorithm>
#include <cmath>
#include <set>

namespace learnkit {

namespace {

const char* const incompatibleVersion = "云端资料版本不兼容，请更新客户端。";
const char* const repeatedID = "同步记录 ID 重复，未替换本地资料。";
const char* const brokenOwnership = "同步资料的归属、题目或分值无效，未替换本地记录。";

std::string idOf(const Uuid& id) { return id.string(); }
const std::string& idOf(const std::string& id) { return id; }

template <class Record>
bool uniqueIDs(const std::vector<Record>& records)
{
    return allDistinct(records, [](const Record& r) -> std::string { return idOf(r.id); });
}

bool idsUnique(const LearningStore& s)
{
    return uniqueIDs(s.students) && uniqueIDs(s.sessions) && uniqueIDs(s.attempts) && uniqueIDs(s.auditEvents)
           && uniqueIDs(s.examPapers) && uniqueIDs(s.questionArchive) && uniqueIDs(s.studyGoals) && uniqueIDs(s.timeSpans)
           && uniqueIDs(s.reportSnapshots) && uniqueIDs(s.calibrationCases) && uniqueIDs(s.calibrationReports);
}

template <class Record>
std::set<Uuid> idSet(const std::vector<Record>& records)
{
    std::set<Uuid> ids;
    for (const auto& r : records) ids.insert(r.id);
    return ids;
}

bool positive(double value) { return std::isfinite(value) && value > 0; }

bool ownershipHolds(const LearningStore& s)
{
    const auto students = idSet(s.students);
    const auto sessions = idSet(s.sessions);
    const auto isStudent = [&](const Uuid& id) { return students.contains(id); };
    const auto isSession = [&](const Uuid& id) { return sessions.contains(id); };

    if (s.activeStudentID && !isStudent(*s.activeStudentID)) return false;
    if (!std::ranges::all_of(s.sessions, [&](const SessionRecord& r) { return !r.studentID || isStudent(*r.studentID); }))
        return false;
    if (!std::ranges::all_of(s.attempts, [&](const Attempt& a) { return isSession(a.sessionID) && positive(a.points); }))
        return false;
    if (!std::ranges::all_of(s.studyGoals, [&](const StudyGoal& g) { return isStudent(g.studentID); })) return false;
    if (!std::ranges::all_of(s.timeSpans, [&](const StudyTimeSpan& t) {
            return isSession(t.sessionID) && std::isfinite(t.seconds) && t.seconds >= 0;
        }))
        return false;
    return std::ranges::all_of(s.questionArchive, [](const Question& q) {
        return !q.prompt.empty() && positive(q.points) && q.validResponse() && q.validGenerated();
    });
}

} // namespace

const CloudSnapshot& CloudSnapshot::validated() const
{
    if (schemaVersion != 1) throw StudyError::storage(incompatibleVersion);
    if (!idsUnique(learning)) throw StudyError::storage(repeatedID);
    if (!ownershipHolds(learning)) throw StudyError::storage(brokenOwnership);
    for (const auto& student : learning.students) student.validated();
    for (const auto& goal : learning.studyGoals) goal.validated();
    for (const auto& paper : learning.examPapers) validatedPaper(paper);
    for (const auto& session : learning.sessions)
        if (session.mock) validatedPaper(session.mock->paper);
    if (bank) bank->validated();
    return *this;
}

} // namespace learnkit
