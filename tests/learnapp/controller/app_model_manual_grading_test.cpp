/*
 * Checks the marking of written answers by hand. A call to grade either updates one attempt and
 * appends a revision holding the values before and after, or throws and leaves the store as it
 * was. Review supplies the state in which marking is allowed: an ended session of the current
 * student and an open review sheet. Tests put attempts straight into the store, grade them, and
 * read accepted grades back through attempt(), while refusals go through thrownText().
 */
#include "learnkit/support/study_error.hpp"
#include "support/app_model_test_bed.hpp"
#include "support/question_fixtures.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace learnkit;
using learnapp::AppModel;
using testsupport::AppModelTestBed;

namespace {

// One text serves for bad marks and for attempts that may not be marked, so comparing it shows
// that a grade was refused but not which rule refused it.
const std::string refused = "评分无效，或答案已批改、已作废。";
const std::string noteNeeded = "修改评分请填写说明。";

// An award of 0 carries an empty text in the third field; only awards above 0 get one there.
CriterionAward award(std::string id, double marks) { return {std::move(id), marks, marks > 0 ? "写出了关键步骤" : "", "反馈"}; }

// The review sheet open over one finished session of the current student.
struct Review {
    AppModelTestBed bed;
    std::unique_ptr<AppModel> model;
    SessionRecord session;

    Review()
    {
        // Set before launch(), which builds the controller from the bed.
        bed.curriculumEnabled = false;
        model = bed.launch();
        session = SessionRecord({"cambridge-2027-0580-1"}, "Cambridge", "focus", std::nullopt);
        session.endedAt = session.startedAt + 600;
        // Marking is limited to the current student's answers, and an attempt is tied to a student
        // only through its session, so the session needs this id.
        session.studentID = model->views().student().id;
        model->records().change([&](learnapp::RecordsEdit& s) { s.sessions.push_back(session); });
        // Grading is refused while this sheet is closed.
        model->navigation().present(AppModel::Sheet::review);
    }

    // Goes around the controller's own checks, so a test can store an attempt in a state such as
    // voided or already graded by AI. The new attempt is the last in the store.
    Uuid add(Attempt attempt)
    {
        model->records().change([&](learnapp::RecordsEdit& s) { s.attempts.push_back(attempt); });
        return attempt.id;
    }
    // A written answer to the generated 3-mark question, waiting for marking.
    Uuid pending() { return add(Attempt::typed(session.id, testsupport::generatedQuestion(), "2+3+5+7=17", Date(1000))); }

    // The reference points into the store's list. Look the attempt up again after a change, as the
    // tests do, because a change may move or replace the elements.
    const Attempt& attempt(const Uuid& id) const
    {
        for (const auto& a : model->records().store().attempts)
            if (a.id == id) return a;
        throw std::logic_error("no such attempt");
    }

    // Returns the error text of the action and checks that the refusal changed nothing. If the
    // action succeeds, the fixed text at the end is returned, which matches no expected error and
    // so fails the caller's comparison.
    std::string thrownText(const std::function<void()>& action) const
    {
        // The whole store is compared as text, so a stray change to another attempt or to the
        // revisions is noticed too.
        const auto before = writeLearningStore(model->records().store());
        try {
            action();
        } catch (const std::exception& e) {
            EXPECT_EQ(writeLearningStore(model->records().store()), before) << "a refusal changed the store";
            return e.what();
        }
        return "(nothing thrown)";
    }
};

} // namespace

TEST(AppModelManualGrading, FirstGradingNeedsNoNoteAndEveryRegradingKeepsTheHistory)
{
    Review review;
    auto& model = *review.model;
    const auto id = review.pending();
    // A copy, so it keeps the first grading time when the clock is moved later.
    const auto first = review.bed.clock->date;

    // The attempt has no grade yet, so an empty note is accepted. 2 of 3 marks is not full marks,
    // hence correct stays false.
    model.review().grade(id, {2, "", std::nullopt});
    const auto& graded = review.attempt(id);
    EXPECT_EQ(graded.earnedPoints, 2);
    EXPECT_FALSE(graded.correct);
    EXPECT_EQ(graded.gradingStatus, "humanReviewed");
    EXPECT_EQ(graded.gradedAt, first);
    EXPECT_EQ(graded.gradingNote, "");
    ASSERT_TRUE(graded.gradeRevisions);
    ASSERT_EQ(graded.gradeRevisions->size(), 1u);
    const auto& revision = graded.gradeRevisions->front();
    EXPECT_FALSE(revision.previousMarks || revision.previousDate || revision.previousStatus || revision.previousCriteria);
    EXPECT_EQ(revision.newMarks, 2);
    EXPECT_EQ(revision.date, first);

    // A note of only blanks counts as empty, including the full-width space U+3000. The refused
    // call adds no revision, which is why the next grading brings the count to two and not three.
    EXPECT_EQ(review.thrownText([&] { model.review().grade(id, {3, " \n\u3000", std::nullopt}); }), noteNeeded);

    // Moved on by 60 seconds so that the revision's previous date can be told from the new one.
    review.bed.clock->date = first + 60;
    model.review().grade(id, {3, "补给最后一步的分", std::nullopt});
    const auto& regraded = review.attempt(id);
    EXPECT_TRUE(regraded.correct); // full marks
    EXPECT_EQ(regraded.gradingNote, "补给最后一步的分");
    ASSERT_EQ(regraded.gradeRevisions->size(), 2u);
    const auto& second = regraded.gradeRevisions->back();
    EXPECT_EQ(second.previousMarks, 2);
    EXPECT_EQ(second.previousDate, first);
    EXPECT_EQ(second.previousStatus, "humanReviewed");
    EXPECT_EQ(second.newMarks, 3);
    EXPECT_EQ(second.note, "补给最后一步的分");

    const auto saved = review.bed.readRecords();
    EXPECT_EQ(saved->attempts.back(), regraded);
}

TEST(AppModelManualGrading, ConfirmingAnAIGradeNeedsANoteAndKeepsTheAIGrade)
{
    Review review;
    auto& model = *review.model;
    auto marked = Attempt::typed(review.session.id, testsupport::generatedQuestion(), "17", Date(1000));
    // The awards add up to the 2 points set below, as in a grade that was really applied.
    marked.aiGrade = AIGrade{{award("M1", 2), award("A1", 0)}, "基本正确", 0.8, false, "grader-model", Date(1100)};
    marked.earnedPoints = 2;
    marked.gradedAt = Date(1100);
    marked.gradingStatus = "aiProvisional";
    const auto id = review.add(marked);

    EXPECT_EQ(review.thrownText([&] { model.review().grade(id, {2, "", std::nullopt}); }), noteNeeded);
    model.review().grade(id, {2, "确认 AI 评分", std::nullopt});
    const auto& confirmed = review.attempt(id);
    const auto& revision = confirmed.gradeRevisions->back();
    // The test sets no criterion marks on the attempt itself, so the previous criteria have to
    // come from the awards of the AI grade.
    EXPECT_EQ(revision.previousCriteria, marked.aiGrade->awards);
    EXPECT_EQ(revision.previousStatus, "aiProvisional");
    EXPECT_EQ(revision.previousMarks, 2);
    EXPECT_EQ(revision.previousDate, Date(1100));
    EXPECT_EQ(confirmed.aiGrade, marked.aiGrade);
    EXPECT_EQ(confirmed.gradingStatus, "humanReviewed");

    // An AI grade that was never scored still counts as graded: a note is needed.
    auto flagged = marked;
    // The copy needs its own id; with a shared one, attempt() would find the first of the two.
    flagged.id = Uuid::random();
    flagged.earnedPoints.reset();
    flagged.gradingStatus = "needsReview";
    const auto flaggedID = review.add(flagged);
    EXPECT_EQ(review.thrownText([&] { model.review().grade(flaggedID, {1, "", std::nullopt}); }), noteNeeded);
}

TEST(AppModelManualGrading, CriterionMarksMustAddUpAndFitTheRubric)
{
    Review review;
    auto& model = *review.model;
    const auto id = review.pending();

    // The criteria give 2 + 0 = 2, but the total says 3.
    EXPECT_EQ(review.thrownText([&] {
        model.review().grade(id, {3, "", std::vector{award("M1", 2), award("A1", 0)}});
    }),
              "分项得分之和须与总分一致。");
    // Here the sum is right, 2 + 1 = 3, so the refusal comes from B9, which is not in the
    // question's rubric. The error speaks of AI marks although these were entered by hand.
    EXPECT_EQ(review.thrownText([&] {
        model.review().grade(id, {3, "", std::vector{award("M1", 2), award("B9", 1)}});
    }),
              "AI 分项评分不符合题目细则，保留为待批改。");

    const std::vector criteria{award("M1", 2), award("A1", 1)};
    model.review().grade(id, {3, "", criteria});
    EXPECT_EQ(review.attempt(id).criterionMarks, criteria);
    EXPECT_EQ(review.attempt(id).gradeRevisions->back().newCriteria, criteria);
    EXPECT_FALSE(review.attempt(id).aiGrade); // the check's grade is not stored

    // A later total without criteria drops them; the revision keeps them as the previous ones.
    model.review().grade(id, {2, "第二步不完整", std::nullopt});
    EXPECT_FALSE(review.attempt(id).criterionMarks);
    EXPECT_EQ(review.attempt(id).gradeRevisions->back().previousCriteria, criteria);
}

TEST(AppModelManualGrading, OnlyAnOpenSheetMayGradeAWrittenAnswerOfTheStudentWithinItsPoints)
{
    // arrange brings a fresh Review into the state to be refused and returns the id to grade;
    // marks is the total then entered.
    struct Case {
        const char* name;
        std::function<Uuid(Review&)> arrange;
        double marks;
    };
    // The attempt itself names no student, so a session owned by a random id is what makes it
    // another student's.
    const auto otherStudentsSession = [](Review& r) {
        SessionRecord other({"c1"}, "x", "focus", std::nullopt);
        other.studentID = Uuid::random();
        r.model->records().change([&](learnapp::RecordsEdit& s) { s.sessions.push_back(other); });
        return other.id;
    };
    // The generated question is worth 3, so a mark of 1 is in range and 3.5 is just above it. NaN
    // needs its own case because it compares false with both limits: a test such as marks < 0 ||
    // marks > 3 would let it through.
    const Case cases[] = {
        {"sheet closed",
         [](Review& r) {
             r.model->navigation().dismiss(AppModel::Sheet::review);
             return r.pending();
         },
         1},
        {"practice running",
         [](Review& r) {
             r.model->sessionGuard().didLock();
             return r.pending();
         },
         1},
        {"practice starting",
         [](Review& r) {
             r.model->sessionFlow().start();
             return r.pending();
         },
         1},
        {"no such attempt", [](Review&) { return Uuid::random(); }, 1},
        {"voided",
         [](Review& r) {
             auto a = Attempt::typed(r.session.id, testsupport::generatedQuestion(), "17", Date(1000));
             a.voidedAt = Date(1200);
             return r.add(a);
         },
         1},
        {"another student's",
         [&](Review& r) {
             return r.add(Attempt::typed(otherStudentsSession(r), testsupport::generatedQuestion(), "17", Date(1000)));
         },
         1},
        {"multiple choice",
         [](Review& r) { return r.add(Attempt::choice(r.session.id, testsupport::choiceQuestion(), 1, Date(1000))); }, 1},
        {"numeric",
         [](Review& r) {
             // Graded with 0, which fits any number of points, so the range is not what refuses
             // it.
             auto q = testsupport::choiceQuestion();
             q.response = testsupport::numericResponse(12.5);
             return r.add(Attempt::typed(r.session.id, q, "12", Date(1000)));
         },
         0},
        {"no snapshot",
         [](Review& r) {
             auto a = Attempt::typed(r.session.id, testsupport::generatedQuestion(), "17", Date(1000));
             // The snapshot is the attempt's copy of the question; without it there are no points
             // or rubric to mark against.
             a.questionSnapshot.reset();
             return r.add(a);
         },
         1},
        {"not a number", [](Review& r) { return r.pending(); }, std::numeric_limits<double>::quiet_NaN()},
        {"infinite", [](Review& r) { return r.pending(); }, std::numeric_limits<double>::infinity()},
        {"negative", [](Review& r) { return r.pending(); }, -1},
        {"above the points", [](Review& r) { return r.pending(); }, 3.5},
    };
    for (const auto& c : cases) {
        Review review;
        // Runs outside thrownText(), so the changes made by the arrangement are already part of
        // the store it compares with.
        const auto id = c.arrange(review);
        EXPECT_EQ(review.thrownText([&] {
            // A note is given in every case, so a missing note cannot be the reason for the
            // refusal.
            review.model->review().grade(id, {c.marks, "说明", std::nullopt});
        }),
                  refused)
            << c.name;
    }
}

TEST(AppModelManualGrading, AFailedWriteLeavesTheStoreAsItWas)
{
    Review review;
    const auto id = review.pending();
    // Must follow pending(), whose own change to the records still has to succeed.
    review.bed.breakWrites(review.bed.recordsFile());
    const auto text = review.thrownText([&] { review.model->review().grade(id, {1, "", std::nullopt}); });
    // Only the file name is checked, as the rest of the text depends on the system.
    EXPECT_NE(text.find("learning.json"), std::string::npos) << text;
    EXPECT_FALSE(review.attempt(id).earnedPoints);
}
