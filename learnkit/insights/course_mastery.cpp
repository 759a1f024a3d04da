/*
 * Turns a student's answers into mastery figures for one goal at a given moment. StudentAttempts
 * groups the answers by session and course, historyOf reduces the course's list to known,
 * independent, graded and finally observed answers, and the figures then rise from knowledge point
 * to chapter to course score. A full insight adds counts and mock scores, while scoreAt takes the
 * same path to the score alone. CourseHistory keeps the reduced answers so that courseEnds can
 * read a period's end and start from one pass; holdsAt must be true for the goal and moment before
 * it is reused.
 */
#include "learnkit/insights/course_mastery.hpp"

#include "learnkit/insights/answer_selection.hpp"
#include "learnkit/insights/knowledge_observations.hpp"
#include "learnkit/records/learning_store.hpp"
#include "learnkit/support/day_starts.hpp"

#include <algorithm>
#include <set>
#include <unordered_map>

namespace learnkit::LearningInsights {

namespace {

constexpr std::size_t weighedObservations = 5; // the newest, weighted 1 (oldest) to 5 (newest)

// Lower bounds are inclusive: 59.9 is due after 1 day, 60 after 3 and 80 after 7.
int reviewIntervalDays(double percentage)
{
    if (percentage < 60) return 1;
    if (percentage < 80) return 3;
    return 7;
}

// Needs a non-empty list, oldest first, with a positive total of possible marks. Newer answers
// weigh more: 1 of 2 followed by 2 of 2 gives (1×1 + 2×2) / (2×1 + 2×2) = 5/6, about 83.3 percent,
// so the next review falls 7 days after the second answer.
PointEvidence evidenceFor(const KnowledgePoint& target, const std::vector<Observation>& observations, const Calendar& calendar)
{
    // With fewer than five observations the weights run from 1 to their number; with seven, the
    // two oldest are left out.
    const auto used = std::min(observations.size(), weighedObservations);
    double earned = 0;
    double possible = 0;
    bool provisional = false;
    auto observation = observations.end() - static_cast<std::ptrdiff_t>(used);
    for (double weight = 1; observation != observations.end(); ++observation, ++weight) {
        earned += observation->earned * weight;
        possible += observation->possible * weight;
        // Looks only at the weighed observations, so a provisional mark stops counting once five
        // newer ones follow it. The observation count returned below still covers the whole list.
        provisional = provisional || observation->attempt->gradingStatus == GradingStatus::aiProvisional;
    }
    const double percentage = 100 * earned / possible;
    const Date last = observations.back().attempt->date;
    return {target.coverageKey(),
            target.chapterID(),
            target.syllabusID + " · " + target.title,
            percentage,
            static_cast<std::int64_t>(observations.size()),
            last,
            calendar.addingDays(last, reviewIntervalDays(percentage)),
            provisional};
}

// A target without observations gets no entry rather than a zero, so untested points do not pull a
// mean down. The result keeps the order of the targets.
std::vector<PointEvidence> pointEvidence(const std::vector<KnowledgePoint>& targets, const Observations& observed,
                                         const Calendar& calendar)
{
    std::vector<PointEvidence> result;
    for (const auto& target : targets) {
        const auto found = observed.byKey.find(target.coverageKey());
        if (found != observed.byKey.end()) result.push_back(evidenceFor(target, found->second, calendar));
    }
    return result;
}

std::optional<double> mean(const std::vector<double>& values)
{
    // No values means no score, which is distinct from a score of 0 and avoids dividing by zero.
    if (values.empty()) return std::nullopt;
    double sum = 0;
    for (const double v : values) sum += v;
    return sum / static_cast<double>(values.size());
}

} // namespace

// Follows the course's chapter order and keeps a goal chapter even when nothing in it was
// observed; its percentage is then empty. With four targets of which two stand at 50 and 100, the
// chapter reads 75, with counts 2 and 4.
std::vector<ChapterInsight> chapterInsights(const CambridgeCourse& course, const StudyGoal& goal,
                                            const std::vector<KnowledgePoint>& targets, const std::vector<PointEvidence>& points)
{
    std::vector<ChapterInsight> result;
    for (const auto& chapter : course.chapters()) {
        if (!goal.chapterIDs.contains(chapter.id)) continue;
        std::vector<double> percentages;
        for (const auto& point : points)
            if (point.chapterID == chapter.id) percentages.push_back(point.percentage);
        // Counts all targets of the chapter, tested or not, so that the mean can be read against
        // how much of the chapter it covers.
        const auto total
            = std::count_if(targets.begin(), targets.end(), [&](const KnowledgePoint& t) { return t.chapterID() == chapter.id; });
        result.push_back({chapter.id, chapter.title, mean(percentages), static_cast<std::int64_t>(percentages.size()),
                          static_cast<std::int64_t>(total)});
    }
    return result;
}

// Chapters weigh the same whatever their number of points: one at 80 from ten points and one at 40
// from a single point give 60. Chapters without a percentage are left out.
std::optional<double> courseScore(const std::vector<ChapterInsight>& chapters)
{
    std::vector<double> percentages;
    for (const auto& chapter : chapters)
        if (chapter.percentage) percentages.push_back(*chapter.percentage);
    return mean(percentages);
}

namespace {

// Lists the goal's mocks in the store's session order. The student attempts must have been
// selected with the same filter, or a kept mock could be scored without its answers.
std::vector<MockScoreRecord> mockScores(const LearningStore& store, const StudyGoal& goal, Date asOf, const RecordFilter& filter,
                                        const StudentAttempts& studentAttempts)
{
    std::vector<const SessionRecord*> mocks;
    for (const auto& session : store.sessions) {
        if (session.studentID != goal.studentID || !session.mock || !(session.startedAt <= asOf) || !filter.keeps(session))
            continue;
        const auto& mock = *session.mock;
        const auto& blueprint = mock.paper.blueprint;
        if (blueprint.isDailyPractice() || blueprint.courseCode != goal.courseCode || blueprint.tier != goal.tier) continue;
        // A mock started before the moment but finished after it does not count yet, and an
        // unfinished one has no completion date to report.
        if (!mock.completedAt || !(*mock.completedAt <= asOf)) continue;
        mocks.push_back(&session);
    }
    // Each mock's attempts: the mocks are among the student's sessions.
    std::vector<MockScoreRecord> result;
    for (const auto* session : mocks) {
        const auto& mock = *session->mock;
        // A completed mock without stored answers is scored from an empty list instead of being
        // dropped. Abandoned mocks stay in as well, carrying their flag.
        const auto found = studentAttempts.bySession.find(session->id);
        result.push_back({session->id, mock.paper.blueprint.title, *mock.completedAt,
                          mock.score(found == studentAttempts.bySession.end() ? std::vector<const Attempt*>{} : found->second),
                          mock.abandoned});
    }
    return result;
}

template <class Predicate>
std::int64_t countOf(const std::vector<const Attempt*>& attempts, Predicate predicate)
{
    return static_cast<std::int64_t>(std::count_if(attempts.begin(), attempts.end(), predicate));
}

} // namespace

// A goal's answers up to a moment, and what mastery reads of them.
struct History {
    // Owns the rewound copies that the lists below may point into, so they are valid only as long
    // as this member. Moving a History keeps them valid, because a moved deque hands over its
    // elements without relocating them.
    KnownAnswers known;
    std::vector<const Attempt*> independent; // in (date, id) order
    std::vector<const Attempt*> graded;      // of those, graded by the moment
    Observations observed;
};

// Has its own copies of the goal and targets, but its answers still point into the store.
struct CourseHistory::Parts {
    StudyGoal goal;
    std::vector<KnowledgePoint> targets;
    Date asOf;
    // The latest date an answer of the course was given or graded: the moments after it see the same.
    std::optional<Date> latest;
    History history;
};

namespace {

std::vector<const Attempt*> gradedBy(const std::vector<const Attempt*>& independentAnswers, Date asOf)
{
    std::vector<const Attempt*> graded;
    // An answer without a grading date counts as graded when it was given. Rewinding touches
    // written answers only, so an answer of another kind graded after the moment is dropped here.
    for (const auto* attempt : independentAnswers)
        if (attempt->isGraded() && attempt->gradedAt.value_or(attempt->date) <= asOf) graded.push_back(attempt);
    return graded;
}

// The observations of the answers dated before `cut`. Observing looks at each answer alone and keeps
// the given order, so this is what observing only those answers gives.
Observations observedBefore(const Observations& all, Date cut)
{
    Observations result;
    for (const auto& [key, observations] : all.byKey) {
        std::vector<Observation> kept;
        // The cut itself is excluded: an answer dated exactly at it belongs to the later side.
        for (const auto& o : observations)
            if (o.attempt->date < cut) kept.push_back(o);
        // A key with nothing left must go, because pointEvidence passes any list it finds to
        // evidenceFor, which reads the last element.
        if (kept.empty()) continue;
        // Ids are collected before the list is moved into the result. One answer may appear under
        // several keys; its id is counted once.
        for (const auto& o : kept) result.mapped.insert(o.attempt->id);
        result.byKey.emplace(key, std::move(kept));
    }
    return result;
}

// Everything but the mock scores.
CourseInsight insightOf(const History& h, const StudyGoal& goal, const std::vector<KnowledgePoint>& targets,
                        const Calendar& calendar)
{
    const auto& known = h.known;
    const auto& graded = h.graded;
    const auto& observed = h.observed;
    CourseInsight insight;
    insight.goal = goal;
    insight.points = pointEvidence(targets, observed, calendar);
    // An unknown course leaves the chapters empty, and so the score is empty too, while the points
    // and counts are still filled.
    if (const auto* curriculumCourse = CambridgeCurriculum::courseWithID(goal.courseCode)) {
        insight.title = curriculumCourse->title;
        insight.chapters = chapterInsights(*curriculumCourse, goal, targets, insight.points);
    } else {
        insight.title = goal.courseCode; // goals are validated against the curriculum; keep the code visible
    }
    insight.score = courseScore(insight.chapters);
    // Counts graded answers only; a first answer still waiting for marks appears under pending
    // instead.
    insight.independentAnswers = static_cast<std::int64_t>(graded.size());
    insight.mappedAnswers = static_cast<std::int64_t>(observed.mapped.size());
    // Genuine answers beyond the first per question, so repeats count as well as marked
    // corrections: 10 answered, of which 7 are independent, gives 3.
    insight.corrections = countOf(known.list, [](const Attempt* a) { return !a->isVoided() && !a->isUnanswered(); })
                          - static_cast<std::int64_t>(h.independent.size());
    // Taken over all known answers, repeats included, after rewinding: a written answer marked
    // only later is pending here if no earlier grade applies.
    insight.pending = countOf(known.list, [](const Attempt* a) { return !a->isVoided() && a->responseText && !a->earnedPoints; });
    insight.voided = countOf(known.list, [](const Attempt* a) { return a->isVoided(); });
    insight.unmapped = countOf(graded, [&](const Attempt* a) { return !observed.mapped.contains(a->id); });
    std::set<Date> days;
    // Dates are reduced to the start of their day in this calendar, so two mapped answers on the
    // same day add one learning day.
    DayStarts dayOf(calendar);
    for (const auto* attempt : graded)
        if (observed.mapped.contains(attempt->id)) days.insert(dayOf(attempt->date));
    insight.learningDays = static_cast<std::int64_t>(days.size());
    insight.provisional
        = std::any_of(insight.points.begin(), insight.points.end(), [](const PointEvidence& p) { return p.provisional; });
    return insight;
}

// The answers a goal can match: those of its course.
const std::vector<const Attempt*>& courseAttempts(const StudentAttempts& attempts, const StudyGoal& goal)
{
    // A lasting empty list lets the function return a reference in both cases. Answers without a
    // question context are in no course list, but the goal matcher would reject them anyway.
    static const std::vector<const Attempt*> none;
    const auto found = attempts.byCourse.find(goal.courseCode);
    return found == attempts.byCourse.end() ? none : found->second;
}

// The goal's answers as they were known at `asOf`, from the student's.
History historyOf(const StudentAttempts& attempts, const StudyGoal& goal, const std::vector<KnowledgePoint>& targets, Date asOf,
                  const AnswerMarks* marks = nullptr)
{
    History h{knownAnswers(courseAttempts(attempts, goal), goal, asOf), {}, {}, {}};
    // The first answer is chosen before grading is checked. If a question was answered on day 1
    // and is still pending, a graded repeat on day 3 does not take its place, and the question
    // adds no evidence.
    h.independent = independent(h.known.list);
    h.graded = gradedBy(h.independent, asOf);
    // The graded answers arrive in date order and observing keeps it, which the weights and the
    // last date in evidenceFor rely on.
    h.observed = observe(h.graded, targets, goal.courseCode, marks);
    return h;
}

// What a history compares with its moment: when each answer was given and graded.
std::optional<Date> latestDate(const std::vector<const Attempt*>& attempts)
{
    std::optional<Date> latest;
    for (const auto* a : attempts) {
        // Grading can come after the answer, so the later of the two dates decides from when the
        // answer reads the same.
        const auto date = std::max(a->date, a->gradedAt.value_or(a->date));
        if (!latest || *latest < date) latest = date;
    }
    return latest;
}

} // namespace

// Both groupings keep the given order within each list. The remembered list pointers require that
// the maps leave their values in place when keys are added.
StudentAttempts::StudentAttempts(std::vector<const Attempt*> attempts) : all(std::move(attempts))
{
    // A session's answers come one after another, mostly of one course: the list of the one before is
    // reused rather than looked up again.
    std::vector<const Attempt*>* sessionList = nullptr;
    std::vector<const Attempt*>* courseList = nullptr;
    const Uuid* session = nullptr;
    const std::string* course = nullptr;
    for (const auto* attempt : all) {
        if (!session || attempt->sessionID != *session) {
            session = &attempt->sessionID;
            sessionList = &bySession[*session];
        }
        sessionList->push_back(attempt);
        const auto& snapshot = attempt->questionSnapshot;
        // Such an answer stays in its session's list, where mock scoring finds it. The remembered
        // course is left as it is, so the run can continue after it.
        if (!snapshot || !snapshot->context) continue;
        const auto& code = snapshot->context->courseCode;
        if (!course || code != *course) {
            course = &code;
            courseList = &byCourse[code];
        }
        courseList->push_back(attempt);
    }
}

CourseInsight course(const LearningStore& store, const StudyGoal& goal, const Calendar& calendar, Date asOf,
                     const RecordFilter& filter)
{
    return course(store, goal, calendar, asOf, filter, StudentAttempts(attempts(store, goal.studentID, filter)));
}

// The attempts must be those of the goal's student under the same filter: here the filter is
// applied only to the mock sessions.
CourseInsight course(const LearningStore& store, const StudyGoal& goal, const Calendar& calendar, Date asOf,
                     const RecordFilter& filter, const StudentAttempts& studentAttempts)
{
    const auto& targets = goal.targets();
    const auto h = historyOf(studentAttempts, goal, targets, asOf);
    auto insight = insightOf(h, goal, targets, calendar);
    insight.mockScores = mockScores(store, goal, asOf, filter, studentAttempts);
    return insight;
}

// Takes the course's whole list without a moment, so one result can serve scoreAt at several
// moments.
AnswerMarks answerMarks(const StudyGoal& goal, const StudentAttempts& studentAttempts)
{
    return AnswerMarks(courseAttempts(studentAttempts, goal), goal.targets(), goal.courseCode);
}

// Gives the same score as a full insight at that moment but skips the counts and mock scores,
// which suits repeated calls along a timeline.
std::optional<double> scoreAt(const StudyGoal& goal, const Calendar& calendar, Date asOf, const StudentAttempts& studentAttempts,
                              const AnswerMarks* marks)
{
    const auto* curriculumCourse = CambridgeCurriculum::courseWithID(goal.courseCode);
    if (!curriculumCourse) return std::nullopt; // no chapters: no score, as insightOf gives
    const auto& targets = goal.targets();
    const auto h = historyOf(studentAttempts, goal, targets, asOf, marks);
    return courseScore(chapterInsights(*curriculumCourse, goal, targets, pointEvidence(targets, h.observed, calendar)));
}

// The latest date is taken over the whole course list, before goal matching, so an answer outside
// the goal can narrow reuse but never make it wrong. The history is filled in afterwards because
// it needs the stored targets.
CourseHistory::CourseHistory(const StudyGoal& goal, Date asOf, const StudentAttempts& studentAttempts)
    : parts_(std::make_unique<Parts>(Parts{goal, goal.targets(), asOf, latestDate(courseAttempts(studentAttempts, goal)), {}}))
{
    parts_->history = historyOf(studentAttempts, goal, parts_->targets, asOf);
}

// Defined here, where Parts is complete, as the unique_ptr needs the full type to delete it.
CourseHistory::~CourseHistory() = default;

// Taken on day 10 with a latest date of day 8, the history also holds on days 9 and 12 but not on
// day 7. With a latest date of day 11 it holds on day 10 alone.
bool CourseHistory::holdsAt(const StudyGoal& goal, Date asOf) const
{
    return goal == parts_->goal && seenAlikeAt(parts_->asOf, parts_->latest, asOf);
}

// The history is used without a check, so it must hold for this goal and moment; otherwise its
// answers would be combined with mock scores of another moment.
CourseEnds courseEnds(const LearningStore& store, const StudyGoal& goal, const Calendar& calendar, Date asOf,
                      const RecordFilter& filter, Date start, const StudentAttempts& studentAttempts,
                      const CourseHistory& history)
{
    const auto& targets = history.parts_->targets;
    const auto& h = history.parts_->history;
    // The start side filters the end's observations by answer date alone. An answer given before
    // the start therefore counts there with the grade known at the history's moment, even if it
    // was marked during the period.
    CourseEnds ends{insightOf(h, goal, targets, calendar), pointEvidence(targets, observedBefore(h.observed, start), calendar)};
    ends.end.mockScores = mockScores(store, goal, asOf, filter, studentAttempts);
    return ends;
}

} // namespace learnkit::LearningInsights
