#pragma once

#include "learnkit/records/learning_store.hpp"
#include "support/question_fixtures.hpp"
#include "support/student_fixtures.hpp"

#include <optional>
#include <string>
#include <vector>

// Small stores of one student's answers for the learning-measure tests. Knowledge ids come from
// tests/fixtures/catalog.json: the 0580 Extended targets are 0580-1.1 (three requirements), 0580-1.2
// in unit 1, and 0580-2.13 and 0580-2.1 (one requirement each) in unit 2.
namespace insightfixtures {

using namespace learnkit;

inline const std::string numberChapter = "cambridge-2027-0580-1";
inline const std::string algebraChapter = "cambridge-2027-0580-2";
inline const std::string typesCore1 = "0580-1.1:Core:Content:1";
inline const std::string typesExtended2 = "0580-1.1:Extended:Content:2";
inline const std::string typesCore3 = "0580-1.1:Core:Content:3";
inline const std::string sets = "0580-1.2";
inline const std::string differentiation = "0580-2.13:Extended:Content:1";

// Ids that sort in the order of n.
inline Uuid orderedID(int n)
{
    Uuid::Bytes bytes{};
    bytes[0] = static_cast<std::uint8_t>(n);
    bytes[15] = 0x5A;
    return Uuid(bytes);
}

inline StudyGoal mathsGoal(std::set<std::string> chapters = {numberChapter, algebraChapter},
                           std::optional<CourseTier> tier = CourseTier::extended)
{
    return {testsupport::fixedID(90), testsupport::fixedID(1), "0580", 2027, tier, std::move(chapters), Date(700000000)};
}

inline Question mathsChoice(std::string id, std::string chapter = numberChapter,
                            std::optional<CourseTier> tier = CourseTier::extended)
{
    auto q = testsupport::choiceQuestion(std::move(id), std::move(chapter));
    q.context = testsupport::mathsContext("1", CourseTier::extended);
    q.context->tier = tier;
    return q;
}

inline MarkCriterion criterion(std::string id, double marks, std::optional<std::vector<std::string>> keys,
                               std::string objective = "AO1")
{
    return {std::move(id), std::move(objective), marks, "Shows the step", "The step", std::move(keys)};
}

// A written AI-generated question whose full marks are the sum of its criteria.
inline Question mathsWritten(std::string id, std::vector<MarkCriterion> rubric, std::vector<std::string> knowledgeIDs = {},
                             std::optional<std::string> requirementID = std::nullopt, std::string chapter = numberChapter)
{
    auto q = testsupport::generatedQuestion();
    q.id = std::move(id);
    q.chapterID = std::move(chapter);
    q.points = 0;
    for (const auto& c : rubric) q.points += c.marks;
    q.generated.edit().rubric = std::move(rubric);
    q.generated.edit().knowledgeIDs = std::move(knowledgeIDs);
    q.generated.edit().requirementID = std::move(requirementID);
    return q;
}

inline CriterionAward award(std::string criterionID, double marks)
{
    return {std::move(criterionID), marks, "evidence", "feedback"};
}

// One student (in a given time zone) with one practice session, and helpers to add answers to it.
struct Records {
    LearningStore store;
    StudentProfile student;
    Uuid session;
    int nextID = 1;

    explicit Records(std::string timeZoneID = "Asia/Shanghai")
    {
        student = testsupport::studentProfile("小明", std::move(timeZoneID));
        store.students.push_back(student);
        session = addSession(student.id, Date(0));
    }

    Calendar calendar() const { return student.calendar(); }

    Uuid addSession(std::optional<Uuid> studentID, Date startedAt, std::optional<MockSession> mock = std::nullopt)
    {
        SessionRecord record;
        record.id = orderedID(200 + static_cast<int>(store.sessions.size()));
        record.startedAt = startedAt;
        record.source = "test";
        record.mode = "focus";
        record.studentID = studentID;
        record.mock = std::move(mock);
        store.sessions.push_back(std::move(record));
        return store.sessions.back().id;
    }

    // A choice answer, right or wrong, graded when given.
    Attempt& choice(const Question& q, Date date, bool correct = true, std::optional<Uuid> in = std::nullopt)
    {
        Attempt a;
        a.id = orderedID(nextID++);
        a.sessionID = in.value_or(session);
        a.questionID = q.id;
        a.chapterID = q.chapterID;
        a.selectedIndex = correct ? q.correctIndex : q.correctIndex + 1;
        a.correct = correct;
        a.points = q.points;
        a.date = date;
        a.questionSnapshot = q;
        store.attempts.push_back(std::move(a));
        return store.attempts.back();
    }

    // A written answer marked criterion by criterion at `gradedAt` (the answer's date when absent).
    Attempt& written(const Question& q, Date date, std::vector<CriterionAward> awards,
                     std::optional<Date> gradedAt = std::nullopt)
    {
        auto& a = choice(q, date, false);
        a.selectedIndex = -1;
        a.responseText = "answer";
        double total = 0;
        for (const auto& aw : awards) total += aw.marks;
        a.earnedPoints = total;
        a.correct = total == q.points;
        a.gradedAt = gradedAt.value_or(date);
        a.criterionMarks = std::move(awards);
        a.gradingStatus = std::string(GradingStatus::humanReviewed);
        return a;
    }
};

} // namespace insightfixtures
