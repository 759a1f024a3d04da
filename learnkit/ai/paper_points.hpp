#pragma once

#include "learnkit/ai/syllabus_source.hpp"
#include "learnkit/records/exam_blueprint.hpp"
#include "learnkit/records/knowledge_catalog.hpp"
#include "learnkit/support/random.hpp"

#include <stop_token>
#include <string>
#include <vector>

namespace learnkit {

// One slot of a paper with its teaching target and that target's syllabus excerpt.
struct PaperWork {
    ExamSlot slot;
    KnowledgePoint point;
    std::string reference;
};

// The teaching targets a paper may draw from, in catalogue order. Throws StudyError::service when none is left.
std::vector<KnowledgePoint> paperPoints(const PaperBlueprint& blueprint, CourseTier tier);

// A point for every slot, units rotating in a random order and unused targets preferred, with each
// point's excerpt fetched in slot order.
std::vector<PaperWork> paperWorks(const PaperBlueprint& blueprint, CourseTier tier, SyllabusSource& source, RandomSource& random,
                                  const std::stop_token& stop);

} // namespace learnkit
