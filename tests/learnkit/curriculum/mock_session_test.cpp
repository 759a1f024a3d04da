/*
 * Follows a mock exam from its start through hand-in to its score and its stored form. A session
 * owns the paper, the chosen options and the voided slots, while attempts are kept apart and
 * passed to score together with the session's id. The score is a percentage of the marks, and it
 * is absent whenever the set of attempts does not settle it. The scoring tests spoil a complete
 * session one step at a time, and the last test fixes the JSON.
 */
#include "learnkit/curriculum/exam_blueprints.hpp"
#include "learnkit/records/mock_session.hpp"
#include "learnkit/support/json.hpp"
#include "support/exam_paper_fixtures.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace learnkit {
namespace {

// parse returns an optional. A malformed literal would be dereferenced empty during static
// initialisation, before a test could report it.
const Uuid session = *Uuid::parse("11111111-2222-4333-8444-555555555555");
const Uuid otherSession = *Uuid::parse("99999999-2222-4333-8444-555555555555");
constexpr Date tenOClock(800000000);

ExamPaper paper(std::string_view course, std::string_view id)
{
    for (const auto& b : ExamBlueprints::papers(course, CourseTier::core))
        if (b.id == id) return testsupport::filledPaper(b);
    ADD_FAILURE() << "no component " << id;
    return {};
}

// Builds a written answer given ten minutes into the exam and marks it at once. at() throws for a
// slot the paper lacks, so a mistyped slot cannot add an empty question.
Attempt marked(const MockSession& mock, const char* slot, double earned, Uuid in = session)
{
    auto attempt = Attempt::typed(in, mock.paper.questions.at(slot), "An answer.", tenOClock + 600);
    attempt.earnedPoints = earned;
    return attempt;
}

TEST(MockSession, StartsRunningOnTheFirstSlot)
{
    const auto mock = MockSession(paper("0580", "0580-P1"), tenOClock);
    // Subtracting two dates gives seconds: 90 minutes are 5400.
    EXPECT_EQ(mock.deadline - tenOClock, 90 * 60);
    EXPECT_EQ(mock.currentSlot, "Q1");
    EXPECT_TRUE(mock.selectedOptions.empty() && mock.answers.empty() && mock.voidedSlots.empty());
    EXPECT_FALSE(mock.completedAt);
    EXPECT_FALSE(mock.abandoned);
    EXPECT_EQ(mock.answerSlots().size(), 20u);
}

// A handed-in 0455-P2 with Q2, Q3 and Q4 chosen; one marked attempt of the session for each.
struct Economics {
    MockSession mock;
    std::vector<Attempt> attempts;

    Economics() : mock(paper("0455", "0455-P2"), tenOClock)
    {
        mock.selectedOptions = {"Q2", "Q3", "Q4"};
        mock.completedAt = tenOClock + 3600;
        // The order matters, because the cases below reach for attempts by position: index 0 is
        // Q1, 2 is Q3 and 3 is Q4.
        attempts = {marked(mock, "Q1", 12), marked(mock, "Q2", 15), marked(mock, "Q3", 20), marked(mock, "Q4", 10)};
    }
};

// The four attempts earn 12 + 15 + 20 + 10 = 57 of 80 marks, which is 71.25 percent. Attempts that
// are voided, belong to another session or answer an unchosen slot are ignored. A scored slot
// needs exactly one attempt left after that, and it must be marked; two attempts make the score
// absent and are not added up.
TEST(MockSession, ScoreCountsOneMarkedAttemptPerScoredQuestion)
{
    const struct {
        const char* what;
        std::function<void(Economics&)> change;
        std::optional<double> score;
    } cases[] = {
        {"all four marked", [](Economics&) {}, 57 * 100.0 / 80},
        {"too few optional questions chosen",
         [](Economics& e) {
             e.mock.selectedOptions = {"Q2", "Q3"};
         },
         std::nullopt},
        {"a compulsory slot chosen", [](Economics& e) { e.mock.selectedOptions.insert("Q1"); }, std::nullopt},
        {"Q3 voided, its attempt gone",
         [](Economics& e) {
             // Voiding Q3 takes away its 20 earned marks but leaves the total at 80: 37 of 80 is
             // 46.25 percent. The result is the same whether or not the attempt is still there.
             e.mock.voidedSlots = {"Q3"};
             e.attempts.erase(e.attempts.begin() + 2);
         },
         46.25},
        {"Q3 voided, its attempt still there", [](Economics& e) { e.mock.voidedSlots = {"Q3"}; }, 46.25},
        {"an attempt of another session as well",
         [](Economics& e) { e.attempts.push_back(marked(e.mock, "Q1", 20, otherSession)); }, 71.25},
        {"the only Q1 attempt in another session", [](Economics& e) { e.attempts[0].sessionID = otherSession; }, std::nullopt},
        {"a second attempt at Q2", [](Economics& e) { e.attempts.push_back(marked(e.mock, "Q2", 0)); }, std::nullopt},
        {"Q4 waiting for marking", [](Economics& e) { e.attempts[3].earnedPoints.reset(); }, std::nullopt},
        {"the only Q1 attempt voided", [](Economics& e) { e.attempts[0].voidedAt = tenOClock + 4000; }, std::nullopt},
        {"a voided Q1 attempt beside a counted one",
         [](Economics& e) {
             auto voided = marked(e.mock, "Q1", 20);
             voided.voidedAt = tenOClock + 4000;
             e.attempts.push_back(voided);
         },
         71.25},
        {"an unchosen slot's attempt is not counted", [](Economics& e) { e.attempts.push_back(marked(e.mock, "Q5", 20)); },
         71.25},
        {"not handed in", [](Economics& e) { e.mock.completedAt.reset(); }, std::nullopt},
        {"abandoned after hand-in", [](Economics& e) { e.mock.abandoned = true; }, std::nullopt},
        {"every scored slot voided, no attempt counted",
         [](Economics& e) {
             // With nothing left to count the score is 0, not absent, because voided slots need no
             // attempt.
             e.mock.voidedSlots = {"Q1", "Q2", "Q3", "Q4"};
         },
         0},
    };
    for (const auto& c : cases) {
        Economics e;
        c.change(e);
        // Exact comparison of the doubles works because 71.25 and 46.25 have exact binary forms.
        EXPECT_EQ(e.mock.score(e.attempts, session), c.score) << c.what;
    }
}

TEST(MockSession, ChoiceAttemptsEarnTheirPointsWhenCorrect)
{
    auto mock = MockSession(paper("0455", "0455-P1"), tenOClock);
    mock.completedAt = tenOClock + 1800;
    std::vector<Attempt> attempts;
    // Answers each question correctly except Q7, which gets option 0. The test sets no earned
    // points, so they have to follow from the choice.
    for (const auto& [slot, question] : mock.paper.questions)
        attempts.push_back(Attempt::choice(session, question, slot == "Q7" ? 0 : question.correctIndex, tenOClock));
    // One wrong answer among 40 single marks gives 97.5 percent.
    EXPECT_EQ(mock.score(attempts, session), 39 * 100.0 / 40);

    // An unmarked written answer makes the whole score absent.
    auto written = Attempt::typed(session, testsupport::generatedQuestion(), "x", tenOClock);
    written.questionID = mock.paper.questions.at("Q7").id;
    attempts[6] = written;
    EXPECT_EQ(mock.score(attempts, session), std::nullopt);
}

TEST(MockSession, JsonForm)
{
    auto mock = MockSession(paper("0455", "0455-P2"), tenOClock);
    // Inserted out of order on purpose: the options are a set and are written sorted, so equal
    // sessions give equal text.
    mock.selectedOptions = {"Q5", "Q2", "Q3"};
    mock.answers["Q1"] = ExamAnswer("Demand falls.");
    mock.voidedSlots = {"Q4"};
    const auto text = json::encode(mock);
    // The deadline is the start plus 7200 seconds, the two hours of this component.
    EXPECT_NE(text.find(R"(,"selectedOptions":["Q2","Q3","Q5"],"answers":{"Q1":{"text":"Demand falls."}},"deadline":800007200,)"
                        R"("abandoned":false,"currentSlot":"Q1","voidedSlots":["Q4"]})"),
              std::string::npos)
        << text.substr(text.find(",\"selectedOptions\""));

    const auto running = json::decode<MockSession>(text);
    EXPECT_FALSE(running.completedAt);
    EXPECT_EQ(running.selectedOptions, mock.selectedOptions);
    // Encoding the decoded session again must give the same text, which also covers fields the
    // other checks do not name.
    EXPECT_EQ(json::encode(running), text);

    auto document = nlohmann::json::parse(text);
    document["completedAt"] = 800003600.5;
    // Order and repetition in a stored list are lost on reading, so this equals the original
    // choice of Q2, Q3 and Q5.
    document["selectedOptions"] = {"Q3", "Q2", "Q2", "Q5"};
    const auto handedIn = json::decode<MockSession>(document.dump());
    EXPECT_EQ(handedIn.completedAt, Date(800003600.5));
    EXPECT_EQ(handedIn.selectedOptions, mock.selectedOptions);

    // The voided slots must be present in a stored session, unlike the hand-in time, whose absence
    // means the exam is still running.
    document.erase("voidedSlots");
    EXPECT_THROW(json::decode<MockSession>(document.dump()), json::Error);
}

} // namespace
} // namespace learnkit
