/*
 * Ranks a course's mastery evidence by weakness and by due date, then turns the rankings into
 * practice choices. Both entry points share the same filter-and-sort helpers, which pass around
 * pointers into the caller's evidence instead of copies, so that evidence must stay in place
 * during a call. One entry point lists up to three suggestions with their reasons; the other picks
 * a single point, letting the turn number decide which ranking applies.
 */
#include "learnkit/insights/practice_planner.hpp"

#include "learnkit/insights/report_numbers.hpp"

#include <algorithm>
#include <set>

namespace learnkit::PracticePlanner {

namespace {

using Evidence = std::vector<const PointEvidence*>;

// The stable sort leaves equal percentages in input order, so the same evidence gives the same
// front element. A score of 69.9 is kept, 70 is not.
Evidence weakestFirst(const Evidence& evidence)
{
    Evidence weak;
    std::copy_if(evidence.begin(), evidence.end(), std::back_inserter(weak),
                 [](const PointEvidence* e) { return e->percentage < weaknessThreshold; });
    std::stable_sort(weak.begin(), weak.end(), [](const auto* a, const auto* b) { return a->percentage < b->percentage; });
    return weak;
}

Evidence earliestDueFirst(const Evidence& evidence, Date now)
{
    Evidence due;
    // Inclusive: a review due exactly at `now` already counts.
    std::copy_if(evidence.begin(), evidence.end(), std::back_inserter(due),
                 [&](const PointEvidence* e) { return e->dueAt <= now; });
    std::stable_sort(due.begin(), due.end(), [](const auto* a, const auto* b) { return a->dueAt < b->dueAt; });
    return due;
}

Evidence pointersTo(const std::vector<PointEvidence>& evidence)
{
    Evidence result;
    for (const auto& e : evidence) result.push_back(&e);
    return result;
}

} // namespace

std::vector<PracticeRecommendation> recommendations(const CourseInsight& insight, Date now)
{
    const auto& goal = insight.goal;
    const auto all = pointersTo(insight.points);
    const auto weak = weakestFirst(all);
    const auto due = earliestDueFirst(all, now);
    std::set<std::string> assessed;
    // Having evidence is enough to count as assessed, whatever the score.
    for (const auto& p : insight.points) assessed.insert(p.id);

    std::vector<PracticeRecommendation> result;
    // Looks at `result` as it stands at the time of the call, so the order of the steps below
    // decides which reason a point gets.
    const auto recommended = [&](const std::string& key) {
        return std::any_of(result.begin(), result.end(), [&](const auto& r) { return r.knowledgeID == key; });
    };
    const auto add = [&](std::string key, std::string title, std::string reason) {
        if (!recommended(key)) result.push_back({goal.id, goal.courseCode, std::move(key), std::move(title), std::move(reason)});
    };

    if (!weak.empty())
        add(weak.front()->id, weak.front()->title,
            "薄弱点 · 已测得分 " + wholeNumberText(weak.front()->percentage) + " / 100，做一道新题检查失分步骤");
    // The weakest point is often due as well. With A weakest and A, B due in that order, A is
    // passed over and B becomes the review.
    const auto review = std::find_if(due.begin(), due.end(), [&](const PointEvidence* e) { return !recommended(e->id); });
    if (review != due.end()) add((*review)->id, (*review)->title, "间隔复习到期 · 用一道独立新题重新检查");
    for (const auto& target : goal.targets()) {
        if (assessed.contains(target.coverageKey())) continue;
        add(target.coverageKey(), target.syllabusID + " · " + target.title, "尚未测评 · 拓展考试范围");
        break;
    }
    return result;
}

KnowledgePoint next(const std::vector<KnowledgePoint>& points, const std::vector<PointEvidence>& evidence, std::int64_t sequence,
                    const std::map<std::string, std::int64_t>& counts, Date now, RandomSource& random)
{
    // Evidence ids and coverage keys share one key space, which lets the two lists be joined here.
    std::set<std::string> keys;
    for (const auto& p : points) keys.insert(p.coverageKey());
    Evidence candidates;
    for (const auto& e : evidence)
        if (keys.contains(e.id)) candidates.push_back(&e);

    const PointEvidence* chosen = nullptr;
    // No fall-back between the rules: an empty list leaves the turn to the catalogue pick.
    switch (sequence % rotation) {
    // Sequence 6 gives 0 and 7 gives 1; 8 gives 2 and goes to `default`, as does a negative
    // remainder. `chosen` outlives the local list because it points into `evidence`.
    case 0:
        if (const auto weak = weakestFirst(candidates); !weak.empty()) chosen = weak.front();
        break;
    case 1:
        if (const auto due = earliestDueFirst(candidates, now); !due.empty()) chosen = due.front();
        break;
    default: break;
    }
    if (chosen) {
        const auto match
            = std::find_if(points.begin(), points.end(), [&](const KnowledgePoint& p) { return p.coverageKey() == chosen->id; });
        if (match != points.end()) return *match;
    }
    // Also reached on every turn when `points` is empty, since no evidence then passes the key
    // filter.
    return KnowledgeCatalog::next(points, counts, {}, random);
}

} // namespace learnkit::PracticePlanner
