#pragma once

#include "learnkit/support/uuid.hpp"

#include <string>

namespace learnkit {

// A knowledge point worth practising next, and why.
struct PracticeRecommendation {
    Uuid goalID;
    std::string courseCode;
    std::string knowledgeID; // coverage key
    std::string title;
    std::string reason;

    // The same point under two goals gives two entries.
    std::string id() const { return goalID.string() + ":" + knowledgeID; }

    bool operator==(const PracticeRecommendation&) const = default;
};

template <class V>
void fields(V& v, PracticeRecommendation& r)
{
    v("goalID", r.goalID);
    v("courseCode", r.courseCode);
    v("knowledgeID", r.knowledgeID);
    v("title", r.title);
    v("reason", r.reason);
}

} // namespace learnkit
