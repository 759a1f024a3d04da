#pragma once

#include "learnkit/records/attempt.hpp"
#include "learnkit/records/knowledge_catalog.hpp"
#include "learnkit/support/uuid.hpp"

#include <map>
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

// Spreads each graded answer's criterion marks over the target points its rubric names, falling
// back to the whole question's requirement or first knowledge id when no criterion maps.
Observations observe(const std::vector<const Attempt*>& graded, const std::vector<KnowledgePoint>& targets,
                     std::string_view courseCode);

} // namespace learnkit::LearningInsights
