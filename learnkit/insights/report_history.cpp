#include "learnkit/insights/report_history.hpp"

#include "learnkit/support/numbers.hpp"

#include <algorithm>

namespace learnkit::LearningReports {

namespace {

bool sameIdentity(const StudyReport& a, const StudyReport& b)
{
    return a.studentID == b.studentID && a.period == b.period && a.start == b.start && a.end == b.end;
}

} // namespace

std::optional<StudyReport> storedEqual(const std::vector<StudyReport>& stored, const StudyReport& made)
{
    const auto found = std::find_if(stored.rbegin(), stored.rend(), [&](const StudyReport& r) {
        return sameIdentity(r, made) && r.sourceDigest == made.sourceDigest;
    });
    if (found == stored.rend()) return std::nullopt;
    return *found;
}

std::vector<StudyReport> versions(const std::vector<StudyReport>& stored, const StudyReport& report)
{
    std::vector<StudyReport> result;
    for (auto it = stored.rbegin(); it != stored.rend(); ++it)
        if (sameIdentity(*it, report)) result.push_back(*it);
    return result;
}

std::vector<StudyReport> ofStudent(const std::vector<StudyReport>& stored, const Uuid& studentID)
{
    std::vector<StudyReport> result;
    for (auto it = stored.rbegin(); it != stored.rend(); ++it)
        if (it->studentID == studentID) result.push_back(*it);
    return result;
}

std::optional<StudyReport> find(const std::vector<StudyReport>& stored, const Uuid& id, const Uuid& studentID)
{
    const auto found = std::find_if(stored.begin(), stored.end(),
                                    [&](const StudyReport& r) { return r.id == id && r.studentID == studentID; });
    if (found == stored.end()) return std::nullopt;
    return *found;
}

std::string exportFileName(const StudyReport& report)
{
    return "FocusDesk-" + std::string(rawValue(report.period)) + "-v" + numbers::integer(report.version) + ".json";
}

} // namespace learnkit::LearningReports
