#pragma once

#include "learnkit/records/attempt.hpp"
#include "learnkit/records/knowledge_catalog.hpp"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// How often AI-written questions have been practised, per syllabus requirement and per point.
// Only the earliest answered attempt at a question counts, and only once it is marked.
namespace learnkit::KnowledgeCatalog {

// The generation records of the answers that count: one per question, pointing into the attempts.
std::vector<const GeneratedSpecification*> practised(const std::vector<const Attempt*>& attempts);

// Keyed by the requirement the question was written for (a coverage key), else by each knowledge id.
std::map<std::string, std::int64_t> requirementCounts(const std::vector<const GeneratedSpecification*>& counted);
std::map<std::string, std::int64_t> requirementCoverage(const std::vector<const Attempt*>& attempts);
// Keyed by point id, for the given points only.
std::map<std::string, std::int64_t> pointCounts(const std::vector<const GeneratedSpecification*>& counted,
                                                const std::vector<KnowledgePoint>& points);
std::map<std::string, std::int64_t> coverage(const std::vector<const Attempt*>& attempts,
                                             const std::vector<KnowledgePoint>& points);

} // namespace learnkit::KnowledgeCatalog
