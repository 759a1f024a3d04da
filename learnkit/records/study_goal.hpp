#pragma once

#include "learnkit/records/course_catalog.hpp"
#include "learnkit/records/knowledge_catalog.hpp"
#include "learnkit/support/date.hpp"
#include "learnkit/support/uuid.hpp"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace learnkit {

// What one student prepares for in one course: the exam, the tier and the chapters that count.
struct StudyGoal {
    Uuid id;
    Uuid studentID;
    std::string courseCode;
    std::int64_t examYear = CambridgeCurriculum::examYear;
    std::optional<CourseTier> tier; // present exactly for tiered courses
    std::set<std::string> chapterIDs;
    Date createdAt;

    // The knowledge points the goal aims at; a goal without a tier counts as core.
    const std::vector<KnowledgePoint>& targets() const;

    // Returns the goal unchanged, or throws StudyError::service.
    const StudyGoal& validated() const;

    bool operator==(const StudyGoal&) const = default;
};

template <class V>
void fields(V& v, StudyGoal& g)
{
    v("id", g.id);
    v("studentID", g.studentID);
    v("courseCode", g.courseCode);
    v("examYear", g.examYear);
    v("tier", g.tier);
    v("chapterIDs", g.chapterIDs);
    v("createdAt", g.createdAt);
}

} // namespace learnkit
