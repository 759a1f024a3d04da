/*
 * Builds one week's study report from the stored attempts, time spans and goals, and draws from
 * random_ what it does not take from them: evidence on knowledge points, mock scores and an
 * occasional explanation. report() totals the week, then addCourse() handles each course that has
 * both a goal and a daily target. Each course's insight stays in courses_ and grows from one call
 * to the next, so weeks must be reported once each and in order. Progress and new coverage are the
 * difference between the insight before and after the week.
 */
#include "bench/weekly_reports.hpp"

#include "learnkit/insights/answer_selection.hpp"
#include "learnkit/insights/course_mastery.hpp"
#include "learnkit/insights/practice_planner.hpp"
#include "learnkit/insights/report_parts.hpp"

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <utility>

namespace benchfixture {

using namespace learnkit;

namespace {

constexpr std::array suggestions{
    "先把错题按知识点归类，每天抽十分钟重做其中一类，比一次做很多新题更有效。",
    "做题前先用一句话写出题目在考什么，再动笔，能减少审题失误。",
    "书面题的得分点常在结论句上，答完后对照评分要点检查是否写明了结论。",
    "保持现在的节奏，把周末的整卷当作检查，而不是新的学习内容。",
    "复习到期的知识点时先不看笔记，凭记忆写出要点后再核对。",
    "遇到没有把握的题目先标记，做完整卷后回头处理，避免时间分配失衡。",
};

constexpr double day = 86400;

// An attempt without a purpose counts as independent; a voided one never does.
bool independent(const Attempt& a) { return !a.isVoided() && a.purpose.value_or("independent") == "independent"; }

// The chapter rows, score and flag that follow from the evidence, as course mastery derives them.
void summarise(CourseInsight& insight, const std::vector<KnowledgePoint>& targets)
{
    // The goal's course must be in the curriculum, as the result is used without a check.
    const auto* course = CambridgeCurriculum::courseWithID(insight.goal.courseCode);
    insight.chapters = LearningInsights::chapterInsights(*course, insight.goal, targets, insight.points);
    insight.score = LearningInsights::courseScore(insight.chapters);
    // A single provisional point makes the whole course provisional; a course without points is
    // not.
    insight.provisional
        = std::any_of(insight.points.begin(), insight.points.end(), [](const PointEvidence& p) { return p.provisional; });
}

} // namespace

// A few points a week are met for the first time and some known ones are practised again.
void WeeklyReports::observe(Course& course, const DateInterval& week)
{
    auto& points = course.insight.points;
    // Records a new result for a point and sets its next review by score: below 60 it is due after
    // 1 day, from 60 to below 80 after 3, and from 80 after 7. A result of 75 answered on Monday
    // is due on Thursday.
    const auto answered = [&](PointEvidence& p, double percentage) {
        p.percentage = std::clamp(percentage, 0.0, 100.0);
        p.independentCount += random_.between(1, 4);
        p.lastAnsweredAt = week.start + random_.uniform(0, week.duration());
        p.dueAt = p.lastAnsweredAt + day * (p.percentage < 60 ? 1 : p.percentage < 80 ? 3 : 7);
        p.provisional = random_.chance(0.3);
    };
    for (const auto& target : course.targets) {
        const auto key = target.coverageKey();
        // Searched anew for each target, since adding a point below may move the others. A known
        // point at 50 is pulled to 52 and then shifted by up to 12 either way, so it lands between
        // 40 and 64.
        const auto known = std::find_if(points.begin(), points.end(), [&](const PointEvidence& p) { return p.id == key; });
        if (known != points.end()) {
            // Drifts toward a typical 70 rather than wandering off to 0 or 100.
            if (random_.chance(0.35))
                answered(*known, known->percentage + 0.1 * (70 - known->percentage) + random_.uniform(-12, 12));
        } else if (random_.chance(0.03)) {
            // Starts with no score, count or dates; answered() fills these in before the point is
            // stored.
            PointEvidence p{key, target.chapterID(), target.syllabusID + " · " + target.title, 0, 0, {}, {}, false};
            answered(p, random_.uniform(35, 95));
            points.push_back(std::move(p));
        }
    }
}

void WeeklyReports::addCourse(StudyReport& report, const LearningStore& store, const StudyGoal& goal, std::int64_t dailyTarget,
                              const std::vector<const Attempt*>& answers, const DateInterval& week)
{
    // Only the first week of a course creates its entry and sets its targets, so a later goal
    // changes the insight's goal but not the list of points being met.
    auto [known, added] = courses_.try_emplace(goal.courseCode);
    auto& course = known->second;
    if (added) {
        course.targets = goal.targets();
        course.insight.title = CambridgeCurriculum::courseWithID(goal.courseCode)->title;
        course.insight.mappedAnswers = 0;
    }
    // A copy, taken before anything changes, because the week's coverage and progress are measured
    // against it.
    const auto start = course.insight;
    auto& insight = course.insight;
    insight.goal = goal;

    ReportCourseSummary s;
    double earned = 0;
    double possible = 0;
    // Keyed by whole 86400-second days from the week's start: an answer 100000 seconds in belongs
    // to day 1. Days without an independent answer have no entry.
    std::map<int, std::int64_t> independentPerDay;
    for (const auto* a : answers) {
        if (!LearningInsights::matches(*a, goal)) continue;
        if (a->isVoided()) {
            ++insight.voided;
            continue;
        }
        ++s.submitted;
        if (a->isGraded()) {
            ++s.graded;
            earned += a->earned();
            possible += a->points;
        } else {
            ++s.pending;
        }
        if (independent(*a))
            ++independentPerDay[static_cast<int>((a->date - week.start) / day)];
        else
            ++insight.corrections;
    }
    // Weighted by points, not averaged per answer: 12 earned of 20 possible gives 60. Left unset
    // when nothing is graded or no points were possible.
    if (s.graded > 0 && possible > 0) s.rawPercentage = 100 * earned / possible;
    *insight.mappedAnswers += s.submitted / 2;
    // Takes the remainder so that the two halves add up to the total: 7 submitted gives 3 mapped
    // and 4 unmapped.
    insight.unmapped += s.submitted - s.submitted / 2;
    insight.pending = s.pending;
    insight.learningDays += static_cast<std::int64_t>(independentPerDay.size());
    DailyCourseProgress daily{goal.courseCode, dailyTarget, 0, 0};
    // With a daily target of 4, days of 3 and 5 answers give 8 independent answers and 1 completed
    // day.
    for (const auto& [_, count] : independentPerDay) {
        daily.independentCount += count;
        if (count >= dailyTarget) ++daily.completedDays;
    }
    insight.independentAnswers += daily.independentCount;
    // Takes only mocks of this course completed within the week, leaving out daily practice. The
    // score is drawn, not worked out from the session.
    for (const auto& session : store.sessions) {
        if (!session.mock || !session.mock->completedAt || !week.contains(*session.mock->completedAt)) continue;
        const auto& blueprint = session.mock->paper.blueprint;
        if (blueprint.isDailyPractice() || blueprint.courseCode != goal.courseCode) continue;
        insight.mockScores.push_back({session.id, blueprint.title, *session.mock->completedAt, random_.uniform(35, 95), false});
    }
    // A week without submissions leaves the evidence as it was.
    if (s.submitted > 0) observe(course, week);
    // Must follow observe(), since chapters and score derive from the points, and come before the
    // insight is copied into the report.
    summarise(insight, course.targets);

    s.insight = insight;
    s.newCoverage = LearningReports::newCoverage(start, insight);
    s.progress = LearningReports::progressRows(start, insight);
    report.courses.push_back(std::move(s));
    report.dailyCourseProgress->push_back(std::move(daily));
}

void WeeklyReports::explain(StudyReport& report)
{
    // Facts are read from the report as it stands, so the report must be otherwise complete by
    // now. Each fact has a 60% chance of a paragraph until the maximum is reached, and its
    // suggestion is picked without regard to the fact.
    const auto facts = report.facts();
    ReportNarrative narrative;
    for (const auto& fact : facts)
        if (narrative.paragraphs.size() < ReportNarrative::maxParagraphs && random_.chance(0.6))
            narrative.paragraphs.push_back({fact.id, random_.pick(suggestions)});
    report.aiExplanation = narrative.rendered(facts);
    report.aiModel = "gpt-5.2-mini";
    report.aiExplainedAt = report.generatedAt + random_.uniform(30, 600);
}

StudyReport WeeklyReports::report(const LearningStore& store, const StudentProfile& student, const DateInterval& week,
                                  Date generatedAt)
{
    StudyReport r;
    r.id = random_.uuid();
    r.studentID = student.id;
    r.period = ReportPeriod::week;
    r.start = week.start;
    r.end = week.end;
    r.timeZoneID = student.timeZoneID;
    r.generatedAt = generatedAt;
    // Random hexadecimal digits in place of a digest computed from the answers.
    for (int i = 0; i < 64; ++i) r.sourceDigest.push_back("0123456789abcdef"[random_.between(0, 15)]);
    r.dailyTarget = student.totalDailyCourseTarget();
    r.weeklyDays = student.weeklyDays;

    std::vector<const Attempt*> answers;
    std::set<int> days;
    for (const auto& a : store.attempts) {
        if (!week.contains(a.date)) continue;
        // Voided attempts are passed on too, because addCourse() counts them per course. The
        // pointers refer into the store and are used only during this call.
        answers.push_back(&a);
        if (a.isVoided()) {
            ++r.voided;
            continue;
        }
        ++r.submitted;
        if (a.isGraded())
            ++r.graded;
        else
            ++r.pending;
        if (!independent(a)) ++r.corrections;
        // Corrections count toward the report's learning days, whereas a course's learning days
        // need an independent answer.
        days.insert(static_cast<int>((a.date - week.start) / day));
    }
    r.learningDays = static_cast<std::int64_t>(days.size());
    for (const auto& span : store.timeSpans) {
        if (!week.contains(span.startedAt)) continue;
        auto& seconds = span.phase == StudyPhase::answering   ? r.answerSeconds
                        : span.phase == StudyPhase::reviewing ? r.reviewSeconds
                        : span.phase == StudyPhase::waiting   ? r.waitingSeconds
                                                              : r.pauseSeconds;
        seconds += span.seconds;
    }

    // Must exist before the loop, as addCourse() appends to it without checking.
    r.dailyCourseProgress.emplace();
    std::vector<std::vector<PracticeRecommendation>> perCourse;
    for (const auto& course : CambridgeCurriculum::courses()) {
        // The goal is looked up as of the week's end; a course lacking a goal or a daily target
        // gets no entry at all.
        const auto* goal = store.goal(student.id, course.id, week.end);
        const auto target = student.courseTargets().find(course.id);
        if (!goal || target == student.courseTargets().end()) continue;
        addCourse(r, store, *goal, target->second, answers, week);
        perCourse.push_back(PracticePlanner::recommendations(r.courses.back().insight, generatedAt));
    }
    r.recommendations = LearningReports::combinedRecommendations(std::move(perCourse), generatedAt);
    r.encouragement = LearningReports::encouragement(r.courses, r.submitted, r.independentCount());
    if (random_.chance(0.5)) explain(r);
    return r;
}

} // namespace benchfixture
