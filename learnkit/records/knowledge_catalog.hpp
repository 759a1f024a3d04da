#pragma once

#include "learnkit/records/course_catalog.hpp"
#include "learnkit/support/random.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace learnkit {

// One syllabus requirement of a knowledge point.
struct RequirementSelector {
    CourseTier scope = CourseTier::core;
    std::int64_t number = 0;
    std::string kind;
    std::vector<std::int64_t> referencePages;

    // "<scope>:<kind>:<number>"
    std::string key() const;

    bool operator==(const RequirementSelector&) const = default;
};

template <class V>
void fields(V& v, RequirementSelector& r)
{
    v("scope", r.scope);
    v("number", r.number);
    v("kind", r.kind);
    v("referencePages", r.referencePages);
}

struct KnowledgePoint {
    std::string id;
    std::string courseCode;
    std::string unitID;
    std::string syllabusID;
    std::string title;
    std::vector<CourseTier> tiers; // empty: every tier
    std::vector<std::int64_t> referencePages;
    std::optional<std::vector<RequirementSelector>> requirements;
    std::optional<RequirementSelector> targetRequirement;

    std::string chapterID() const;
    // The point id, plus ":" and the target requirement's key when it aims at one.
    std::string coverageKey() const;
    KnowledgePoint focused(const RequirementSelector& requirement) const;
    bool admits(CourseTier tier) const;

    bool operator==(const KnowledgePoint&) const = default;
};

template <class V>
void fields(V& v, KnowledgePoint& p)
{
    v("id", p.id);
    v("courseCode", p.courseCode);
    v("unitID", p.unitID);
    v("syllabusID", p.syllabusID);
    v("title", p.title);
    v("tiers", p.tiers);
    v("referencePages", p.referencePages);
    v("requirements", p.requirements);
    v("targetRequirement", p.targetRequirement);
}

// The syllabus knowledge points of the six courses, read once from the embedded catalogue.
namespace KnowledgeCatalog {

const std::vector<KnowledgePoint>& points();

// Reads catalogue text; anything that does not decode as a whole gives an empty catalogue.
std::vector<KnowledgePoint> load(std::string_view json);

std::vector<KnowledgePoint> eligible(std::string_view course, CourseTier tier, const std::set<std::string>& chapters);
std::vector<KnowledgePoint> targets(const std::vector<KnowledgePoint>& from, CourseTier tier);
// The least-practised candidate, chosen at random among ties; throws StudyError::service when none is left.
KnowledgePoint next(const std::vector<KnowledgePoint>& in, const std::map<std::string, std::int64_t>& counts,
                    const std::set<std::string>& excluding, RandomSource& random = systemRandom());

const KnowledgePoint* point(std::string_view id);

} // namespace KnowledgeCatalog

} // namespace learnkit
