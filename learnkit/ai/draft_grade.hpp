#pragma once

#include "learnkit/records/ai_grade.hpp"

#include <string>
#include <vector>

namespace learnkit {

// One scoring as the model writes it.
struct DraftGrade {
    std::vector<CriterionAward> awards;
    std::string feedback;
    double confidence = 0;
    bool needsReview = false;
};

template <class V>
void fields(V& v, DraftGrade& g)
{
    v("awards", g.awards);
    v("feedback", g.feedback);
    v("confidence", g.confidence);
    v("needsReview", g.needsReview);
}

} // namespace learnkit
