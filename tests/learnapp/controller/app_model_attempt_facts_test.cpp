/*
 * Checks the facts written onto an answer (its purpose, when its question was shown, how long
 * answering took) and which answers are queued for AI marking. The fixture gives the store one
 * session of the student's own and one of somebody else's. The tests then store earlier attempts
 * or time spans, build a new attempt outside the store and pass it to decorateAttempt, which fills
 * in the facts from what is stored, so the history has to be there before that call. The marking
 * test goes through a real submit instead and then compares the grading queue with the set of ids.
 */
#include "support/practice_fixture.hpp"

#include <gtest/gtest.h>

#include <functional>

using namespace learnkit;
using learnapp::AppModel;
using testsupport::PracticeFixture;

namespace {

// Questions made here share the knowledge point of generatedQuestion() and differ in id and
// requirement. That is why "g2" can be a retest of "g1" although it is another question.
Question onPoint(std::string id, std::optional<std::string> requirement = std::nullopt)
{
    auto question = testsupport::generatedQuestion();
    question.id = std::move(id);
    question.generated.edit().requirementID = std::move(requirement);
    return question;
}

// A store with one student in Shanghai, a session of hers and one of somebody else's.
struct Records : PracticeFixture {
    Uuid mine = Uuid::random();
    Uuid theirs = Uuid::random();

    Records()
    {
        model->records().change([&](learnapp::RecordsEdit& s) {
            // The student's time zone decides where one day ends and the next begins, which the
            // retest cases depend on.
            s.students.front().timeZoneID = "Asia/Shanghai";
            SessionRecord own({"math-algebra"}, "内置演示题库", "focus", std::nullopt);
            own.id = mine;
            own.studentID = s.students.front().id;
            own.endedAt = Date(1);
            // Copied from the student's own session, so the two differ only in id and owner and
            // nothing else can explain a different result.
            SessionRecord other = own;
            other.id = theirs;
            other.studentID = Uuid::random();
            s.sessions = {own, other};
        });
    }

    // Builds an attempt without storing it. The snapshot carries the question's generation record,
    // from which its knowledge point and requirement can be read later.
    Attempt answer(const Question& question, Date date, const Uuid& session) const
    {
        Attempt attempt;
        attempt.id = Uuid::random();
        attempt.sessionID = session;
        attempt.questionID = question.id;
        attempt.chapterID = question.chapterID;
        attempt.selectedIndex = 0;
        attempt.date = date;
        attempt.questionSnapshot = question;
        return attempt;
    }

    void store(Attempt attempt)
    {
        model->records().change([&](learnapp::RecordsEdit& s) { s.attempts.push_back(std::move(attempt)); });
    }

    // The new attempt is never stored, so it cannot be taken for an earlier answer to its own
    // question. A purpose left unset becomes an empty string and fails the comparison.
    std::string purposeOf(const Question& question, Date date)
    {
        auto attempt = answer(question, date, mine);
        model->sessionFlow().decorateAttempt(attempt);
        return attempt.purpose.value_or("");
    }
};

} // namespace

TEST(AppModelAttemptFacts, PurposeTellsFirstAnswersCorrectionsAndRetests)
{
    struct Case {
        std::string name;
        // A function and not a ready attempt, because the session ids it needs exist only once the
        // case has its own Records.
        std::function<void(Records&)> earlier;
        Question answered;
        std::string purpose;
    };
    // 23:30 and, an hour later, 00:30 of the next day in Shanghai (the same day in UTC).
    const auto lateEvening = Calendar("Asia/Shanghai").date(2025, 3, 10, 23, 30);
    // 23:30 in Shanghai is 15:30 UTC, so code that counted days in UTC would see no new day here
    // and miss the retest.
    const auto nextMorning = lateEvening + 3600;
    const auto sameEvening = lateEvening + 600;
    // Everything is captured by value, because the returned function runs later, in the loop over
    // the cases. The optional change alters the attempt just before it is stored.
    const auto earlierOn = [&](Question q, Date at, std::function<void(Attempt&)> change = {}) {
        return [q = std::move(q), at, change](Records& r) {
            auto attempt = r.answer(q, at, r.mine);
            if (change) change(attempt);
            r.store(attempt);
        };
    };
    // Answering the same question again is a correction even on the next day. Another question on
    // the same point is a retest only from the next calendar day on. Voided and unanswered
    // attempts and those of other students do not count as earlier answers, and a requirement,
    // where there is one, is compared instead of the point.
    const std::vector<Case> cases{
        {"first", [](Records&) {}, onPoint("g1"), "independent"},
        {"again", earlierOn(onPoint("g1"), lateEvening), onPoint("g1"), "correction"},
        {"again, plain", earlierOn(testsupport::demoChoice(), lateEvening), testsupport::demoChoice(), "correction"},
        {"voided", earlierOn(onPoint("g1"), lateEvening, [](Attempt& a) { a.voidedAt = Date(5); }), onPoint("g1"), "independent"},
        {"unanswered", earlierOn(onPoint("g1"), lateEvening, [](Attempt& a) { a.gradingStatus = "unanswered"; }), onPoint("g1"),
         "independent"},
        {"point next day", earlierOn(onPoint("g1"), lateEvening), onPoint("g2"), "retest"},
        {"point same day", earlierOn(onPoint("g1"), lateEvening - 3600 * 20), onPoint("g2"), "independent"},
        {"requirement is its own key", earlierOn(onPoint("g1", "0580-1.1:Core:Content:1"), lateEvening), onPoint("g2"),
         "independent"},
        {"same requirement", earlierOn(onPoint("g1", "0580-1.1:Core:Content:1"), lateEvening),
         onPoint("g2", "0580-1.1:Core:Content:1"), "retest"},
        {"no generation record", earlierOn(testsupport::demoChoice("d1"), lateEvening), testsupport::demoChoice("d2"),
         "independent"},
        {"another student's", [](Records& r) { r.store(r.answer(onPoint("g1"), Date(0), r.theirs)); }, onPoint("g1"),
         "independent"},
    };
    for (const auto& c : cases) {
        // New records for each case, so attempts stored for one case are not history for the next.
        Records records;
        c.earlier(records);
        // In this case the earlier answer is at 03:30 and the new one at 23:40 of the same day.
        // More than 20 hours apart they are still no retest, while one hour across midnight is:
        // the calendar day decides, not the time passed.
        const auto at = c.name == "point same day" ? sameEvening : nextMorning;
        EXPECT_EQ(records.purposeOf(c.answered, at), c.purpose) << c.name;
    }
}

TEST(AppModelAttemptFacts, ShownTimeAndAnsweringSecondsComeFromTheQuestionsSpans)
{
    Records records;
    const auto question = testsupport::demoChoice("q7");
    records.model->records().change([&](learnapp::RecordsEdit& s) {
        // Deliberately out of order and mixed with another question and another session, so that
        // neither the position in the list nor the question id alone gives the right result.
        s.timeSpans = {
            StudyTimeSpan(records.mine, std::string("q7"), StudyPhase::answering, Date(200), Date(210), 10),
            StudyTimeSpan(records.mine, std::string("q7"), StudyPhase::waiting, Date(150), Date(200), 50),
            StudyTimeSpan(records.mine, std::string("q7"), StudyPhase::paused, Date(210), Date(300), 90),
            StudyTimeSpan(records.mine, std::string("q7"), StudyPhase::answering, Date(300), Date(307), 7),
            StudyTimeSpan(records.mine, std::string("other"), StudyPhase::answering, Date(100), Date(140), 40),
            StudyTimeSpan(records.theirs, std::string("q7"), StudyPhase::answering, Date(90), Date(95), 5),
        };
    });
    auto attempt = records.answer(question, Date(307), records.mine);
    records.model->sessionFlow().decorateAttempt(attempt);
    // The earliest start among this session's q7 spans, in whatever phase: waiting began at 150,
    // before answering at 200. The span from 90 belongs to the other session and is ignored.
    EXPECT_EQ(attempt.shownAt, Date(150));
    // Only answering counts: 10 + 7 = 17. The 50 seconds of waiting and the 90 of pause are left
    // out.
    EXPECT_EQ(attempt.answerSeconds, 17);

    // No span of the question: the time it was put on screen, and no answering time.
    records.model->practice().markShown(std::optional(Date(444)));
    // The session has spans, but none for q8, so the time passed to markShown is the only source
    // left.
    auto unseen = records.answer(testsupport::demoChoice("q8"), Date(500), records.mine);
    records.model->sessionFlow().decorateAttempt(unseen);
    EXPECT_EQ(unseen.shownAt, Date(444));
    EXPECT_EQ(unseen.answerSeconds, 0);
}

TEST(AppModelAttemptFacts, OnlyPendingWrittenAnswersToGeneratedQuestionsAreQueuedForAIMarking)
{
    // Submits one answer in a fixture of its own and gives the length of the marking queue if the
    // answer is in it, otherwise 0.
    const auto queuedAfterSubmitting = [](const Question& question, bool autoGrade, std::function<void(AppModel&)> answer) {
        PracticeFixture practice;
        auto ai = practice->ai().configuration();
        ai.enabled = true;
        ai.autoGrade = autoGrade;
        practice->ai().useConfiguration(ai);
        // EXPECT and not ASSERT, because a failed ASSERT returns without a value and this lambda
        // has to return one.
        EXPECT_TRUE(practice.startWith(question));
        answer(*practice);
        practice->sessionFlow().submit();
        EXPECT_TRUE(practice->practice().submitted());
        const auto id = *practice->practice().currentAttemptID();
        practice->ai().enqueueAI(id); // a second hand-off of the same answer
        // The queue and the id set must stay the same size; an answer queued twice would lengthen
        // the queue but not the set.
        EXPECT_EQ(practice->ai().gradingQueue().size(), practice->ai().gradingIDs().size());
        EXPECT_EQ(practice->ai().gradingCount(), static_cast<std::int64_t>(practice->ai().gradingIDs().size()));
        return practice->ai().gradingIDs().contains(id) ? practice->ai().gradingQueue().size() : 0u;
    };
    const auto typed = [](AppModel& m) { m.practice().setAnswerText("2 + 3 + 5 + 7 = 17"); };
    const auto chosen = [](AppModel& m) { m.practice().setChoice(1); };

    // Since enqueueAI is also called directly for each answer, the zeros below show that it turns
    // such answers away itself and does not rely on submit() to filter them.
    EXPECT_EQ(queuedAfterSubmitting(testsupport::generatedQuestion(), true, typed), 1u);
    EXPECT_EQ(queuedAfterSubmitting(testsupport::generatedQuestion(), false, typed), 0u);
    EXPECT_EQ(queuedAfterSubmitting(testsupport::demoWritten(), true, typed), 0u);
    EXPECT_EQ(queuedAfterSubmitting(testsupport::demoChoice(), true, chosen), 0u);
    // The same generated question with a numeric response: typed, but not left pending, so there
    // is nothing for the model to mark.
    auto numeric = testsupport::generatedQuestion();
    numeric.response = testsupport::numericResponse(17);
    EXPECT_EQ(queuedAfterSubmitting(numeric, true, [](AppModel& m) { m.practice().setAnswerText("17"); }), 0u);
}
