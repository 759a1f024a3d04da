#pragma once

#include "learnkit/records/attempt.hpp"
#include "learnkit/records/knowledge_catalog.hpp"
#include "learnkit/support/uuid.hpp"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace learnkit::LearningInsights {

// One graded answer's marks on one knowledge key; only observations with possible marks exist.
struct Observation {
    const Attempt* attempt = nullptr;
    double earned = 0;
    double possible = 0;
};

struct Observations {
    std::map<std::string, std::vector<Observation>> byKey; // coverage key, answers in the given order
    std::unordered_set<Uuid> mapped;                       // answers that gave at least one observation
};

// How each answer of a course spreads its marks over a goal's targets, worked out once for observing
// the course at many moments (a trend's days), from several threads at once. An answer as it was
// graded at an earlier moment is a copy of its own and is worked out where it is observed.
class AnswerMarks {
public:
    AnswerMarks(const std::vector<const Attempt*>& answers, const std::vector<KnowledgePoint>& targets,
                std::string_view courseCode);
    AnswerMarks(AnswerMarks&&) noexcept;
    ~AnswerMarks();

private:
    friend Observations observe(const std::vector<const Attempt*>&, const std::vector<KnowledgePoint>&, std::string_view,
                                const AnswerMarks*);
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

// Spreads each graded answer's criterion marks over the target points its rubric names, falling
// back to the whole question's requirement or first knowledge id when no criterion maps. `known`
// serves when it was made for the same targets (the goal's own list) and course.
Observations observe(const std::vector<const Attempt*>& graded, const std::vector<KnowledgePoint>& targets,
                     std::string_view courseCode, const AnswerMarks* known = nullptr);

} // namespace learnkit::LearningInsights
