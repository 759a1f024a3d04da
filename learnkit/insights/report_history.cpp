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

const StudyReport* storedEqual(const std::vector<StudyReport>& stored, const StudyReport& made)
{
    const auto found = std::find_if(stored.rbegin(), stored.rend(), [&](const StudyReport& r) {
        return sameIdentity(r, made) && r.sourceDigest == made.sourceDigest;
    });
    return found == stored.rend() ? nullptr : &*found;
}

std::vector<const StudyReport*> versions(const std::vector<StudyReport>& stored, const StudyReport& report)
{
    std::vector<const StudyReport*> result;
    for (auto it = stored.rbegin(); it != stored.rend(); ++it)
        if (sameIdentity(*it, report)) result.push_back(&*it);
    return result;
}

std::vector<const StudyReport*> ofStudent(const std::vector<StudyReport>& stored, const Uuid& studentID)
{
    std::vector<const StudyReport*> result;
    for (auto it = stored.rbegin(); it != stored.rend(); ++it)
        if (it->studentID == studentID) result.push_back(&*it);
    return result;
}

const StudyReport* find(const std::vector<StudyReport>& stored, const Uuid& id, const Uuid& studentID)
{
    const auto found = std::find_if(stored.begin(), stored.end(),
                                    [&](const StudyReport& r) { return r.id == id && r.studentID == studentID; });
    return found == stored.end() ? nullptr : &*found;
}

std::string exportFileName(const StudyReport& report)
{
    return "FocusDesk-" + std::string(rawValue(report.period)) + "-v" + numbers::integer(report.version) + ".json";
}

} // namespace learnkit::LearningReports
