/*
 * Checks how stored answers are picked and read: collecting one student's attempts, reducing them
 * to the first genuine answer per question, testing an answer against a study goal, and rebuilding
 * the grading that was known at an earlier moment. Apart from the first test, each test runs a
 * table whose rows fill or alter a fresh Records and state the result, with the row's text naming
 * a failure. Answers get their ids in the order they are added, so orderedID(3) means the third
 * one, and the expectations depend on that order.
 */
#include "learnkit/insights/answer_selection.hpp"

#include "learnkit/records/learning_store.hpp"
#include "support/insight_fixtures.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace learnkit {
namespace {

using namespace insightfixtures;

// Comparing ids instead of pointers lets one EXPECT_EQ check both which attempts were chosen and
// their order.
std::vector<Uuid> idsOf(const std::vector<const Attempt*>& attempts)
{
    std::vector<Uuid> ids;
    for (const auto* a : attempts) ids.push_back(a->id);
    return ids;
}

TEST(AnswerSelection, AttemptsOfTheStudentsSessionsInStoredOrder)
{
    Records records;
    const auto other = records.addSession(testsupport::fixedID(2), Date(0));
    // A session without a student belongs to nobody: its answer, the third one added, appears in
    // none of the lists below.
    const auto nobody = records.addSession(std::nullopt, Date(0));
    const auto q = mathsChoice("q");
    // The dates run against the order of adding: the student's answers are dated 30 and 5, yet the
    // expected list is 1 then 4, so no sorting by date may happen at this stage.
    records.choice(q, Date(30));
    records.choice(q, Date(10), true, other);
    records.choice(q, Date(20), true, nobody);
    records.choice(q, Date(5));

    EXPECT_EQ(idsOf(attempts(records.store, records.student.id)), (std::vector<Uuid>{orderedID(1), orderedID(4)}));
    EXPECT_EQ(idsOf(attempts(records.store, testsupport::fixedID(2))), std::vector<Uuid>{orderedID(2)});
    EXPECT_TRUE(attempts(records.store, testsupport::fixedID(3)).empty());
}

TEST(AnswerSelection, IndependentKeepsTheFirstGenuineAnswerPerQuestion)
{
    struct Case {
        const char* what;
        std::function<void(Records&)> answers;
        // A row that sets ids itself, as the equal-dates row does, must list the numbers it
        // assigned.
        std::vector<int> expected; // orderedID numbers, in result order
    };
    const auto q1 = mathsChoice("q1");
    const auto q2 = mathsChoice("q2");
    const std::vector<Case> cases = {
        {"date order, later repetitions dropped",
         [&](Records& r) {
             // The ids are 1 for q1 at 300, 2 for q2 at 100 and 3 for q1 at 200. Answer 3 is the
             // earlier one for q1, so 1 is dropped, and the rest sort by date to 2, 3.
             r.choice(q1, Date(300));
             r.choice(q2, Date(100));
             r.choice(q1, Date(200));
         },
         {2, 3}},
        {"equal dates: the smaller id wins",
         [&](Records& r) {
             // The smaller id is stored second, so a result that merely kept the first stored
             // answer would give 9 and fail.
             r.choice(q1, Date(100)).id = orderedID(9);
             r.choice(q1, Date(100)).id = orderedID(8);
         },
         {8}},
        {"a correction gives way to the later ordinary answer",
         [&](Records& r) {
             // The earlier date does not help a correction. A retest counts as an ordinary answer,
             // so the second one is kept.
             r.choice(q1, Date(100)).purpose = "correction";
             r.choice(q1, Date(200)).purpose = "retest";
         },
         {2}},
        {"a voided first answer gives way",
         [&](Records& r) {
             r.choice(q1, Date(100)).voidedAt = Date(150);
             r.choice(q1, Date(200));
         },
         {2}},
        {"unanswered answers are skipped",
         [&](Records& r) {
             // Two separate signs of an unanswered question: the grading status, and an index of
             // -1 with neither text nor drawing. Both must be passed over even though q1 then has
             // no answer in the result.
             r.choice(q1, Date(100)).gradingStatus = "unanswered";
             r.choice(q1, Date(200)).selectedIndex = -1;
             r.choice(q2, Date(300));
         },
         {3}},
        {"an empty text or a drawing is an answer",
         [&](Records& r) {
             auto& typed = r.choice(q1, Date(100));
             // An index of -1 alone would make this unanswered, as in the row above. A text that
             // is present, or a drawing, makes it an answer all the same.
             typed.selectedIndex = -1;
             typed.responseText = "";
             auto& drawn = r.choice(q2, Date(200));
             drawn.selectedIndex = -1;
             drawn.drawingPNG = json::Bytes{{1, 2}};
         },
         {1, 2}},
    };
    for (const auto& c : cases) {
        Records records;
        c.answers(records);
        std::vector<Uuid> expected;
        for (const int n : c.expected) expected.push_back(orderedID(n));
        EXPECT_EQ(idsOf(LearningInsights::independent(pointersTo(records.store.attempts))), expected) << c.what;
    }
}

TEST(AnswerSelection, GoalMatching)
{
    struct Case {
        const char* what;
        std::function<void(Attempt&, StudyGoal&)> change;
        bool matches;
    };
    // Moves the answer to the algebra chapter, which the goal of this test does not list, so that
    // a match can come only from the rubric. It replaces the whole snapshot and therefore has to
    // run before any change to the snapshot's context.
    auto outside = [](Attempt& a, std::vector<MarkCriterion> rubric, std::vector<std::string> questionIDs = {}) {
        a.chapterID = algebraChapter;
        a.questionSnapshot = mathsWritten("w", std::move(rubric), std::move(questionIDs), std::nullopt, algebraChapter);
    };
    // Turns both sides to course 0500, so that course and tier still agree and the row tests the
    // criterion keys alone. It writes through the snapshot and its context, which must both be
    // present, and is called after outside, which would otherwise overwrite its changes.
    auto english = [](Attempt& a, StudyGoal& g) {
        g.courseCode = "0500";
        g.tier.reset();
        g.chapterIDs = {"cambridge-2027-0500-R"};
        a.questionSnapshot->context->courseCode = "0500";
        a.questionSnapshot->context->tier.reset();
    };
    const std::vector<Case> cases = {
        {"chapter in the goal", [](Attempt&, StudyGoal&) {}, true},
        {"no snapshot", [](Attempt& a, StudyGoal&) { a.questionSnapshot.reset(); }, false},
        {"no curriculum context", [](Attempt& a, StudyGoal&) { a.questionSnapshot->context.reset(); }, false},
        {"another course", [](Attempt& a, StudyGoal&) { a.questionSnapshot->context->courseCode = "0455"; }, false},
        {"another exam year", [](Attempt& a, StudyGoal&) { a.questionSnapshot->context->examYear = 2026; }, false},
        {"Core answer, Extended goal", [](Attempt& a, StudyGoal&) { a.questionSnapshot->context->tier = CourseTier::core; },
         false},
        {"Core answer, goal without tier",
         [](Attempt& a, StudyGoal& g) {
             // A goal without a tier is not a wildcard: the two tiers have to be equal, and a
             // missing one equals only another missing one. The next row checks the opposite
             // direction.
             a.questionSnapshot->context->tier = CourseTier::core;
             g.tier.reset();
         },
         false},
        {"answer without tier, Core goal",
         [](Attempt& a, StudyGoal& g) {
             a.questionSnapshot->context->tier.reset();
             g.tier = CourseTier::core;
         },
         false},
        {"outside the chapters, no generation record", [](Attempt& a, StudyGoal&) { a.chapterID = algebraChapter; }, false},
        {"outside the chapters, a criterion names a target",
         [&](Attempt& a, StudyGoal&) {
             // One criterion that names a target is enough. The unknown id of criterion A neither
             // matches nor spoils the match made by B.
             outside(a, {criterion("A", 1, {{"0580-9.9"}}), criterion("B", 1, {{typesCore1}})});
         },
         true},
        {"a point id with requirements is no target key",
         [&](Attempt& a, StudyGoal&) { outside(a, {criterion("A", 1, {{"0580-1.1"}})}); }, false},
        {"question-level ids are not consulted",
         [&](Attempt& a, StudyGoal&) { outside(a, {criterion("A", 1, std::nullopt)}, {sets}); }, false},
        {"an objective is no key outside 0500",
         [&](Attempt& a, StudyGoal&) { outside(a, {criterion("A", 1, std::nullopt, "1.2")}); }, false},
        {"0500: an objective names its point",
         [&](Attempt& a, StudyGoal& g) {
             // The objective R1 stands for the key 0500-R1, which lies in the goal's chapter. The
             // same kind of field gave no match for 0580 in the row before.
             outside(a, {criterion("A", 1, std::nullopt, "R1")});
             english(a, g);
         },
         true},
        {"0500: an empty list gives no key",
         [&](Attempt& a, StudyGoal& g) {
             // A list that is present but empty differs from an absent one: it says the criterion
             // has no key, so the objective R1 is not used in its place.
             outside(a, {criterion("A", 1, std::vector<std::string>{}, "R1")});
             english(a, g);
         },
         false},
    };
    for (const auto& c : cases) {
        Records records;
        // A copy, so the row alters this attempt and not the one in the store. Unaltered, it
        // matches the goal, as the first row shows; each later row therefore tests just its own
        // change.
        auto attempt = records.choice(mathsChoice("q"), Date(100));
        auto goal = mathsGoal({numberChapter});
        c.change(attempt, goal);
        EXPECT_EQ(LearningInsights::matches(attempt, goal), c.matches) << c.what;
    }
}

TEST(AnswerSelection, GradingAsKnownAtAPastMoment)
{
    const Date at(10000);
    const auto question = mathsWritten("w", {criterion("M1", 2, {{typesCore1}}), criterion("A1", 1, {{typesCore1}})});
    // The three award sets total 3, 1 and 2 marks of 3, so the criteria in a result reveal which
    // source the grading was taken from.
    const std::vector<CriterionAward> final{award("M1", 2), award("A1", 1)};
    const std::vector<CriterionAward> earlier{award("M1", 1), award("A1", 0)};
    const std::vector<CriterionAward> aiAwards{award("M1", 2), award("A1", 0)};
    auto aiGrade = [&](double confidence, Date date, bool needsReview = false) {
        return AIGrade{aiAwards, "feedback", confidence, needsReview, "model", date};
    };
    // The arguments give the state before the revision and the one after it. The criteria before
    // it are left absent here; a row that needs them sets previousCriteria afterwards.
    auto revision = [](std::optional<double> previous, double marks, Date date, std::optional<Date> previousDate,
                       std::optional<std::string> previousStatus, std::vector<CriterionAward> criteria) {
        return GradeRevision{previous, marks, "note", date, std::nullopt, criteria, previousDate, std::move(previousStatus)};
    };

    // The five fields that going back in time may rewrite. The rest of the attempt has to stay as
    // it was.
    struct Expected {
        std::optional<double> earned;
        std::optional<Date> gradedAt;
        std::optional<std::string> status;
        bool correct;
        std::optional<std::vector<CriterionAward>> criteria;
    };
    struct Case {
        const char* what;
        std::function<void(Attempt&)> change;
        std::optional<Expected> expected; // absent: returned unchanged
    };
    // Each row starts from an answer given at 9000 and graded at 10100, which is after the moment
    // 10000. Without an earlier revision or a usable AI grade, such an answer goes back to pending
    // with no marks.
    const std::vector<Case> cases = {
        {"graded at the moment itself", [&](Attempt& a) { a.gradedAt = at; }, std::nullopt},
        {"graded before", [&](Attempt& a) { a.gradedAt = at - 1; }, std::nullopt},
        {"not graded yet",
         [&](Attempt& a) {
             a.gradedAt.reset();
             a.earnedPoints.reset();
         },
         std::nullopt},
        {"a numeric answer graded later", [&](Attempt& a) { a.questionSnapshot->response = testsupport::numericResponse(); },
         std::nullopt},
        {"a choice answer graded later", [&](Attempt& a) { a.questionSnapshot->response.reset(); }, std::nullopt},
        {"the latest revision by then",
         [&](Attempt& a) {
             // Two revisions share the date at - 100, and the one stored first wins: 2 marks with
             // aiAwards, not 0 marks with none. The revision at at + 100 is still in the future.
             a.gradeRevisions = {revision(std::nullopt, 1, at - 500, std::nullopt, std::nullopt, earlier),
                                 revision(1, 2, at - 100, at - 500, "humanReviewed", aiAwards),
                                 revision(2, 0, at - 100, at - 100, "humanReviewed", {}),
                                 revision(2, 3, at + 100, at - 100, "humanReviewed", final)};
         },
         Expected{2, at - 100, "humanReviewed", false, aiAwards}},
        {"only later revisions: the state the first replaced",
         [&](Attempt& a) {
             // Stored out of date order on purpose. The earliest revision is the second in the
             // list, and what it replaced, 1 mark given at at - 50, was the state at the moment.
             a.gradeRevisions = {revision(3, 2, at + 200, at + 100, "humanReviewed", aiAwards),
                                 revision(1, 3, at + 100, at - 50, "aiProvisional", final)};
             a.gradeRevisions->back().previousCriteria = earlier;
         },
         Expected{1, at - 50, "aiProvisional", false, earlier}},
        {"a replaced state without status reads as reviewed",
         [&](Attempt& a) { a.gradeRevisions = {revision(3, 3, at + 100, at - 50, std::nullopt, final)}; },
         Expected{3, at - 50, "humanReviewed", true, std::nullopt}},
        {"a replaced state without marks leaves it to the AI grade",
         [&](Attempt& a) {
             // The replaced state has a date but no marks, so it counts as ungraded and the AI
             // grade is used, with the sum of its awards, 2 + 0, as the marks.
             a.gradeRevisions = {revision(std::nullopt, 3, at + 100, at - 50, "pending", final)};
             a.aiGrade = aiGrade(0.9, at - 20);
         },
         Expected{2, at - 20, "aiProvisional", false, aiAwards}},
        {"a replaced state dated later is not known",
         [&](Attempt& a) { a.gradeRevisions = {revision(1, 3, at + 100, at + 50, "humanReviewed", final)}; },
         Expected{std::nullopt, std::nullopt, "pending", false, std::nullopt}},
        {"a confident AI grade at 0.85", [&](Attempt& a) { a.aiGrade = aiGrade(0.85, at - 20); },
         Expected{2, at - 20, "aiProvisional", false, aiAwards}},
        {"an empty revision list leaves it to the AI grade",
         [&](Attempt& a) {
             // An empty list must act like an absent one. The AI grade is dated exactly at the
             // moment, which still counts as known, and its 3 of 3 marks make the answer correct.
             a.gradeRevisions = std::vector<GradeRevision>{};
             a.aiGrade = AIGrade{final, "feedback", 1, false, "model", at};
         },
         Expected{3, at, "aiProvisional", true, final}},
        {"an AI grade at 0.84 is not known", [&](Attempt& a) { a.aiGrade = aiGrade(0.84, at - 20); },
         Expected{std::nullopt, std::nullopt, "pending", false, std::nullopt}},
        {"an AI grade flagged for review is not known", [&](Attempt& a) { a.aiGrade = aiGrade(0.95, at - 20, true); },
         Expected{std::nullopt, std::nullopt, "pending", false, std::nullopt}},
        {"an AI grade given later is not known", [&](Attempt& a) { a.aiGrade = aiGrade(0.95, at + 1); },
         Expected{std::nullopt, std::nullopt, "pending", false, std::nullopt}},
    };
    for (const auto& c : cases) {
        Records records;
        auto attempt = records.written(question, at - 1000, final, at + 100);
        c.change(attempt);
        const auto known = gradingKnown(attempt, at);
        // gradedAfter has to agree with gradingKnown: it is true for exactly those rows in which
        // the grading is rewritten.
        EXPECT_EQ(gradedAfter(attempt, at), c.expected.has_value()) << c.what;
        if (!c.expected) {
            EXPECT_EQ(known, attempt) << c.what;
            continue;
        }
        // Built from the altered attempt rather than from the baseline, so that the revisions and
        // the AI grade a row added are expected to survive unchanged.
        auto expected = attempt;
        expected.earnedPoints = c.expected->earned;
        expected.gradedAt = c.expected->gradedAt;
        expected.gradingStatus = c.expected->status;
        expected.correct = c.expected->correct;
        expected.criterionMarks = c.expected->criteria;
        EXPECT_EQ(known, expected) << c.what;
    }
}

} // namespace
} // namespace learnkit
