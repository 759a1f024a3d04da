#pragma once

#include "learnkit/records/course_catalog.hpp"
#include "learnkit/records/question.hpp"
#include "learnkit/support/random.hpp"

#include <stop_token>

namespace learnkit::CambridgeCurriculum {

// One curriculum practice question for every catalogue chapter, in chapter order, as a checked
// schema-2 bank (for content review). The first failure ends it; no partial bank is returned.
QuestionBank sampleBank(CourseTier tier, std::stop_token stop, RandomSource& random = systemRandom());

} // namespace learnkit::CambridgeCurriculum
