/*
 * Checks what the model derives from its records for display: the current student with their
 * sessions, attempts and goal, the answers waiting for a mark, the score and grade texts, and
 * whether an answer can be submitted. The tests write records straight through change() of the
 * Views fixture and then read model.views() again, so the expectations follow from the edit just
 * made. Where a question or session has to be on screen, the practice state is filled by hand
 * instead of playing through a session. The last test covers the signal that tells listeners to
 * read the views again.
 */
#include "learnkit/curriculum/exam_blueprints.hpp"
#include "support/app_model_test_bed.hpp"
#include "support/question_fixtures.hpp"

#include <gtest/gtest.h>

using namespace learnkit;
using learnapp::AppModel;
using testsupport::AppModelTestBed;

namespace {

// Stands where a score or grade would be while there is none to show.
const std::string emDash = "\u2014";

// Uses the same topic as closedSession(), so questions and sessions in a test fit together.
Question choiceQuestion(std::string id) { return testsupport::choiceQuestion(std::move(id), "math-algebra"); }

// Starts from a choice question and takes away what could be graded by itself: without options and
// with -1 as the correct index, the answer has to wait for a mark.
Question writtenQuestion(std::string id)
{
    auto question = choiceQuestion(std::move(id));
    question.options.clear();
    question.correctIndex = -1;
    question.response = testsupport::writtenResponse();
    return question;
}

// A session that ended 60 seconds after it started. Passing no student gives a record without an
// owner, the case that SessionsWithoutAStudentBelongToTheFirst is about.
SessionRecord closedSession(std::optional<Uuid> student)
{
    SessionRecord record({"math-algebra"}, "内置演示题库", "focus", std::nullopt);
    record.endedAt = record.startedAt + 60;
    record.studentID = student;
    return record;
}

struct Views {
    AppModelTestBed bed;
    // Declared after the bed, so it is destroyed first, while the bed that launched it still
    // exists.
    std::unique_ptr<AppModel> model;

    Views()
    {
        // Set before launch(), so the model is built with the curriculum already off.
        bed.curriculumEnabled = false;
        model = bed.launch();
    }
    void change(const std::function<void(learnapp::RecordsEdit&)>& edit) { model->records().change(edit); }
};

} // namespace

TEST(AppModelViews, NothingOnScreen)
{
    Views views;
    auto& model = *views.model;
    EXPECT_TRUE(model.views().sessionAttempts().empty());
    EXPECT_EQ(model.views().gradeText(), emDash);
    EXPECT_EQ(model.views().lastScoreText(), emDash);
    EXPECT_EQ(model.views().currentSessionIndex(), std::nullopt);
    EXPECT_EQ(model.mockExam().mockSession(), std::nullopt);
    EXPECT_FALSE(model.practice().canSubmit());
}

TEST(AppModelViews, SessionsWithoutAStudentBelongToTheFirst)
{
    Views views;
    auto& model = *views.model;
    // A freshly launched model already holds one student, which several tests here rely on when
    // they index the list.
    const auto first = model.records().store().students[0].id;
    // A copy that differs from the first student in nothing but its id, so the id alone decides
    // who owns a session.
    auto second = model.records().store().students[0];
    second.id = Uuid::random();
    const auto question = writtenQuestion("w1");
    // The first session names no student and should fall to the first one; the second names its
    // owner.
    SessionRecord mine = closedSession(std::nullopt), theirs = closedSession(second.id);
    views.change([&](learnapp::RecordsEdit& s) {
        s.students.push_back(second);
        s.sessions = {mine, theirs};
        s.attempts = {Attempt::typed(mine.id, question, "An answer", Date(1)),
                      Attempt::choice(theirs.id, choiceQuestion("c1"), 1, Date(2))};
    });

    EXPECT_EQ(model.views().student().id, first);
    ASSERT_EQ(model.views().studentSessions().size(), 1u);
    EXPECT_EQ(model.views().studentSessions()[0]->id, mine.id);
    ASSERT_EQ(model.views().studentAttempts().size(), 1u);
    EXPECT_EQ(model.views().pendingAnswers().size(), 1u);
    EXPECT_EQ(model.views().lastScoreText(), emDash); // the written answer waits for a mark

    // The records stay as they are and only the active student changes, so every difference below
    // comes from that switch.
    views.change([&](learnapp::RecordsEdit& s) { s.activeStudentID = second.id; });
    EXPECT_EQ(model.views().student().id, second.id);
    ASSERT_EQ(model.views().studentSessions().size(), 1u);
    EXPECT_EQ(model.views().studentSessions()[0]->id, theirs.id);
    EXPECT_TRUE(model.views().pendingAnswers().empty());
    // One correct choice out of one gives 100.0. The same score reads as A once the grade style is
    // letters.
    EXPECT_EQ(model.views().lastScoreText(), "100.0");
    testsupport::saveGradeStyle(model, GradeStyle::letters);
    EXPECT_EQ(model.views().lastScoreText(), "A");
}

TEST(AppModelViews, PendingAnswersAreUnmarkedTypedOnes)
{
    Views views;
    auto& model = *views.model;
    const auto session = closedSession(model.records().store().students[0].id);
    auto marked = Attempt::typed(session.id, writtenQuestion("w2"), "Marked", Date(2));
    marked.earnedPoints = 1;
    auto voided = Attempt::typed(session.id, writtenQuestion("w3"), "Voided", Date(3));
    voided.voidedAt = Date(4);
    const auto waiting = Attempt::typed(session.id, writtenQuestion("w1"), "Waiting", Date(1));
    // Three of the four attempts each miss one condition: the marked one has points, the voided
    // one has a void date, and the choice was never typed. That leaves the waiting one.
    views.change([&](learnapp::RecordsEdit& s) {
        s.sessions = {session};
        s.attempts = {waiting, marked, voided, Attempt::choice(session.id, choiceQuestion("c1"), 0, Date(5))};
    });
    ASSERT_EQ(model.views().pendingAnswers().size(), 1u);
    EXPECT_EQ(model.views().pendingAnswers()[0]->id, waiting.id);
}

TEST(AppModelViews, LastScoreOfAMockIsTheMockScore)
{
    Views views;
    auto& model = *views.model;
    // at() throws when the list of papers is empty, where operator[] would be undefined.
    const auto blueprint = ExamBlueprints::papers("0580", CourseTier::extended).at(0);
    ExamPaper paper;
    paper.id = Uuid::random();
    paper.blueprint = blueprint;
    MockSession mock(paper, Date(0));
    mock.completedAt = Date(10);
    // With every slot voided the mock can earn nothing, whatever attempts its session holds.
    for (const auto& slot : blueprint.slots) mock.voidedSlots.insert(slot.id);
    auto session = closedSession(model.records().store().students[0].id);
    session.mock = mock;
    views.change([&](learnapp::RecordsEdit& s) {
        s.sessions = {session};
        s.attempts = {Attempt::choice(session.id, choiceQuestion("c1"), 1, Date(5))};
    });
    // The single correct attempt evaluates to 100 while the mock comes to 0. The two differ, so
    // the next line shows which of them the last score is taken from.
    EXPECT_EQ(model.views().lastEvaluation().percentage, 100.0);
    EXPECT_EQ(model.views().lastScore(), 0.0); // every slot voided: nothing earned of the full marks
    EXPECT_EQ(model.views().lastScoreText(), "0.0");
}

TEST(AppModelViews, GradeOfTheRunningSession)
{
    Views views;
    auto& model = *views.model;
    const auto session = closedSession(model.records().store().students[0].id);
    views.change([&](learnapp::RecordsEdit& s) {
        // Two records share one id, the first ended and the second still open, so a lookup by id
        // has to choose between them.
        s.sessions = {session, session};
        s.sessions[1].endedAt.reset();
        // Choice 1 is correct and 0 is wrong, which makes two right out of three: 66.7 percent,
        // shown as 67 and as a C in letters.
        s.attempts = {Attempt::choice(session.id, choiceQuestion("c1"), 1, Date(1)),
                      Attempt::choice(session.id, choiceQuestion("c2"), 0, Date(2)),
                      Attempt::choice(session.id, choiceQuestion("c3"), 1, Date(3))};
    });
    model.practice().open(session.id, std::nullopt);
    EXPECT_EQ(model.views().currentSessionIndex(), 1u); // the newest record with the id
    EXPECT_EQ(model.views().sessionAttempts().size(), 3u);
    EXPECT_EQ(model.views().gradeText(), "67");
    testsupport::saveGradeStyle(model, GradeStyle::letters);
    EXPECT_EQ(model.views().gradeText(), "C");
}

TEST(AppModelViews, CanSubmit)
{
    Views views;
    auto& model = *views.model;
    const json::Bytes drawing{{0x89, 0x50}};
    struct Case {
        // Empty when no question is on screen.
        std::optional<Question> question;
        std::string text;
        std::optional<json::Bytes> drawing;
        std::optional<std::int64_t> choice;
        bool expected;
    };
    // A written question needs text that is more than white space, or a drawing; a choice does not
    // help it. A choice question needs a choice, and neither text nor a drawing replaces it.
    // Choice 0 counts as made, so the check is for presence and not for a value other than zero.
    const Case cases[] = {
        {writtenQuestion("w"), " \n\t", std::nullopt, std::nullopt, false},
        {writtenQuestion("w"), " \n\t", drawing, std::nullopt, true},
        {writtenQuestion("w"), " x ", std::nullopt, std::nullopt, true},
        {writtenQuestion("w"), "", std::nullopt, 1, false},
        {choiceQuestion("c"), "text", drawing, std::nullopt, false},
        {choiceQuestion("c"), "", std::nullopt, 0, true},
        {std::nullopt, "", std::nullopt, 0, true},
    };
    for (const auto& c : cases) {
        model.practice().showAnswer(c.question, learnkit::ExamAnswer(c.text, c.choice, c.drawing));
        EXPECT_EQ(model.practice().canSubmit(), c.expected) << c.text;
    }
}

TEST(AppModelViews, StudentAndGoal)
{
    Views views;
    auto& model = *views.model;
    const auto student = model.records().store().students[0];
    ASSERT_TRUE(model.views().currentGoal());
    EXPECT_EQ(model.views().currentGoal()->courseCode, "0580");

    // Copied from the present goal, then given its own id, a creation date 100 seconds after the
    // student's and another tier. It takes over as the current goal.
    auto later = *model.views().currentGoal();
    later.id = Uuid::random();
    later.createdAt = student.createdAt + 100;
    later.tier = CourseTier::core;
    views.change([&](learnapp::RecordsEdit& s) { s.studyGoals.push_back(later); });
    EXPECT_EQ(model.views().currentGoal()->id, later.id);

    // Without any stored profile a default one is shown, never stored.
    views.change([](learnapp::RecordsEdit& s) {
        // Both are cleared together, or the active id would name a student who is no longer in the
        // list.
        s.students.clear();
        s.activeStudentID = std::nullopt;
    });
    // The clock is moved before the profile is read, so its creation date shows that the profile
    // is made with the current time.
    views.bed.clock->date = Date(4242);
    const auto fallback = model.views().student();
    EXPECT_EQ(fallback.name, "默认学生");
    EXPECT_EQ(fallback.createdAt, Date(4242));
    EXPECT_EQ(fallback.dailyTarget, 60);
    EXPECT_EQ(fallback.weeklyDays, 7);
    EXPECT_EQ(fallback.dailyCourseTargets, StudentProfile::defaultDailyCourseTargets());
    // The zone depends on the machine running the test, so no particular value is expected.
    EXPECT_FALSE(fallback.timeZoneID.empty());
    EXPECT_TRUE(model.records().store().students.empty());
}

TEST(AppModelViews, AnnounceEveryChangeOfWhatTheyAreDerivedFrom)
{
    Views views;
    auto& model = *views.model;
    const auto chapter = model.selection().chapters().front().id;
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    // Each row touches one source of the views. The settings row flips strict mode rather than
    // setting a fixed value, so it is a real change whatever the mode was before.
    const Case cases[] = {
        {"records", [&] { views.change([&](learnapp::RecordsEdit& s) { s.sessions = {closedSession(std::nullopt)}; }); }},
        {"course choice", [&] { model.selection().toggleChapter(chapter); }},
        {"settings", [&] { model.settings().resumeStrictMode(!model.settings().strictMode()); }},
        {"practice session", [&] { model.practice().hideQuestion(); }},
    };
    for (const auto& c : cases) {
        int changed = 0;
        QObject::connect(&model.views(), &learnapp::CurrentStudentViews::changed, [&] { ++changed; });
        c.change();
        EXPECT_GE(changed, 1) << c.name;
    }
}
