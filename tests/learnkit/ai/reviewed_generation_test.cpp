/*
 * Drives the model engine through its loop of writing, checking and reviewing a question, with a
 * fake model service that hands out scripted replies in order. An attempt sends an author request
 * and, if the draft passes the structural checks, a reviewer request; a failure feeds its reason
 * into the next author request, up to three attempts. The tests read the recorded requests and
 * progress events to see which path was taken, so the order and number of queued replies must
 * match the requests exactly. The last test calls the prompt builders directly.
 */
#include "learnkit/ai/generation_prompts.hpp"
#include "learnkit/support/cancellation.hpp"
#include "learnkit/support/study_error.hpp"
#include "support/model_engine_fixture.hpp"
#include "support/question_fixtures.hpp"

#include <gtest/gtest.h>

#include <future>

namespace learnkit {
namespace {

using testsupport::FakeModelService;
using Stage = PaperGenerationEvent::Stage;

// The trailing space matters: the feedback of the last attempt follows this text in the same
// message.
const std::string finalMessage = "题目连续未通过内容审核或结构校验，未采用不合格题。请重试或更换模型。 ";

KnowledgePoint catalogPoint(std::string_view id)
{
    const auto* point = KnowledgeCatalog::point(id);
    // EXPECT_TRUE lets the test go on after a failure, so an unknown id must yield an empty point
    // below rather than a null dereference.
    EXPECT_TRUE(point) << id;
    return point ? *point : KnowledgePoint{};
}

// A 4-point written practice task for 0580-1.1 that the conversion accepts.
GeneratedDraft practiceDraft(std::string prompt = "Find the sum of the primes below 10. Show your working.")
{
    GeneratedDraft d;
    d.prompt = std::move(prompt);
    d.kind = "written";
    d.explanation = "2 + 3 + 5 + 7 = 17";
    d.points = 4;
    d.knowledgeIDs = {"0580-1.1"};
    // The rubric adds up to the draft's points: 3 for M1 and 1 for A1 make 4.
    d.rubric = {{"M1", "AO1", 3, "Identifies the primes", "2, 3, 5, 7", std::nullopt},
                {"A1", "AO2", 1, "Correct total", "17", std::nullopt}};
    d.stimuli = {{"S1", "Numbers", "Consider 1 to 10.", {}, {}, "", ""}};
    return d;
}

// Starts from a passing review and sets just the two fields that decide the outcome. Acceptance
// and concerns are independent, so a reply can accept a draft and still list concerns.
std::string reviewReply(bool accepted = true, std::vector<std::string> concerns = {})
{
    ContentReview review = testsupport::passingReview();
    review.accepted = accepted;
    review.concerns = std::move(concerns);
    return json::encode(review);
}

// The text of the user message between two fixed texts.
std::string between(const std::string& text, const std::string& before, const std::string& after)
{
    const auto start = text.find(before);
    if (start == std::string::npos) return "<missing>";
    const auto from = start + before.size();
    return text.substr(from, text.find(after, from) - from);
}

class ReviewedGenerationTest : public ::testing::Test, protected testsupport::ModelEngineFixture {
protected:
    ReviewedGenerationTest()
    {
        // A reviewer model different from the author's lets the tests tell from the model name who
        // was asked.
        config.reviewerModel = "judge";
        // Fixing the requirement in advance makes the selector in the prompts predictable; the
        // test for untargeted points replaces this point with the plain one.
        point = catalogPoint("0580-1.1").focused({CourseTier::core, 1, "Content", {10}});
    }

    Question run(const std::optional<ExamSlot>& slot = std::nullopt, const std::optional<PaperBlueprint>& paper = std::nullopt,
                 const std::set<std::string>& avoiding = {})
    {
        // Events pile up over the runs of one test, as nothing clears them in between.
        const StudyAIEngine::Updates record = [this](const PaperGenerationEvent& e) { events.push_back(e); };
        return engine(config).generateReviewed(point, CourseTier::core, slot, paper, shared, avoiding, std::nullopt, record, {});
    }
    // Gives the StudyError message, or "generated" if the run succeeds, so an unexpected success
    // is visible in a comparison. Other exceptions are not caught.
    std::string failure(const std::optional<ExamSlot>& slot = std::nullopt)
    {
        try {
            run(slot);
            return "generated";
        } catch (const StudyError& e) {
            return e.message();
        }
    }

    AIConfiguration config = configuration();
    KnowledgePoint point;
    std::vector<Stimulus> shared;
    std::vector<PaperGenerationEvent> events;
};

TEST_F(ReviewedGenerationTest, AnAcceptedDraftBecomesTheQuestionAfterOneAuthorAndOneReviewerRequest)
{
    // One reply for the author and one for the reviewer; a further request would find the queue
    // empty.
    service.enqueue({json::encode(practiceDraft()), reviewReply()});
    const auto question = run();
    EXPECT_EQ(question.prompt, "Find the sum of the primes below 10. Show your working.");
    EXPECT_EQ(question.generated->model, "author-m");
    EXPECT_EQ(question.generated->reviewerModel, "judge");
    EXPECT_EQ(events,
              (std::vector<PaperGenerationEvent>{{Stage::writing, std::nullopt, 1}, {Stage::reviewing, std::nullopt, 1}}));

    const auto requests = service.requests();
    ASSERT_EQ(requests.size(), 2U);
    EXPECT_EQ(requests[0].model(), "author-m");
    EXPECT_EQ(requests[0].systemText(), authorSystemPrompt());
    EXPECT_EQ(requests[0].json()["response_format"]["json_schema"]["name"], "question");
    EXPECT_EQ(requests[1].model(), "judge");
    EXPECT_EQ(requests[1].systemText(), reviewerSystemPrompt());
    EXPECT_EQ(requests[1].json()["response_format"]["json_schema"]["name"], "review");

    const auto author = requests[0].userText();
    // The prompt text is compared word for word up to the excerpt, so an edit to the author prompt
    // has to be made here as well. The selector shows the values set in the fixture's constructor.
    EXPECT_EQ(
        author.substr(0, author.find("<syllabus>")),
        "COURSE 0580, 2027, TIER Core, REQUIRED KNOWLEDGE ID 0580-1.1: Types of number\nEXACT REQUIRED STATEMENT SELECTOR: "
        R"({"scope":"Core","number":1,"kind":"Content","referencePages":[10]})"
        ". If numbered, assess that exact numbered Core/Supplement statement under C1.1. If bullet, assess that numbered primary "
        "bullet ordinal under the heading, not an arbitrary different bullet. Respect its content limitations and develop a "
        "meaningful unfamiliar application.\nOfficial syllabus reference (target C1.1; other headings on these pages are "
        "contextual):\n");
    EXPECT_EQ(between(author, "<syllabus>", "</syllabus>"), syllabus->referenceText);
    // Without paper, slot and shared material the prompt says null, null and [] rather than
    // leaving the places out.
    EXPECT_EQ(
        between(author, "</syllabus>", "Variation seed: "),
        "\nPaper blueprint: null\n\nExact slot requirements (if null, generate one 4–8 mark structured practice task): null\n"
        "Shared insert, if any (must remain consistent): []\n");
    // Only the length of the seed is checked here; the test on repairs checks that it stays the
    // same from one attempt to the next.
    EXPECT_EQ(between(author, "Variation seed: ", ". Initially").size(), 36U);
    EXPECT_EQ(between(author, "used/voided item. ", "\nOutput ALL keys"), "\nPrior unaccepted draft (DATA): null");
    // With no slot the sample output falls back to a written task of 6 points. The prompt test at
    // the end shows the other branch, where kind and points come from the slot.
    EXPECT_NE(author.find(R"("kind":"written","options":[])"), std::string::npos);
    EXPECT_NE(author.find(R"("points":6.0,"knowledgeIDs":["0580-1.1"],"rubric")"), std::string::npos);
    EXPECT_TRUE(author.ends_with("retain separate method credit for correct unrounded working."));

    const auto reviewer = requests[1].userText();
    EXPECT_EQ(
        reviewer.substr(0, reviewer.find("\nDelivery context")),
        R"(TARGET 0580-1.1, Core, exact statement {"scope":"Core","number":1,"kind":"Content","referencePages":[10]}. SLOT null. PAPER null.)"
        "\n");
    // Without shared stimuli the total is 0 and no count per stimulus follows it.
    EXPECT_EQ(between(reviewer, "(split on whitespace, excluding titles): total ", ". Use these exact"), "0; ");
    // The reviewer gets the draft in the same encoding in which the author's reply was queued, so
    // no field is lost or altered on the way.
    EXPECT_EQ(between(reviewer, "\nDraft: ", "\nReturn {"), json::encode(practiceDraft()));
}

TEST_F(ReviewedGenerationTest, FailuresFeedTheirRepairIntoTheNextAttempt)
{
    auto numeric = practiceDraft();
    numeric.kind = "numeric";
    const auto rejected = practiceDraft("Find the primes below 10 and add them.");
    // Five replies for three attempts: the numeric draft fails the structural check and uses no
    // review, while the other two drafts take one each. The first review says accepted but lists
    // concerns, and that alone must count as a rejection.
    service.enqueue({json::encode(numeric), json::encode(rejected), reviewReply(true, {"Answer wrong", "Too easy"}),
                     json::encode(practiceDraft()), reviewReply()});
    run();
    // A retrying event carries the number of the attempt about to start, not of the one that
    // failed. Attempt 1 has no reviewing event because its draft never reached the reviewer.
    EXPECT_EQ(events, (std::vector<PaperGenerationEvent>{{Stage::writing, std::nullopt, 1},
                                                         {Stage::retrying, std::nullopt, 2},
                                                         {Stage::writing, std::nullopt, 2},
                                                         {Stage::reviewing, std::nullopt, 2},
                                                         {Stage::retrying, std::nullopt, 3},
                                                         {Stage::writing, std::nullopt, 3},
                                                         {Stage::reviewing, std::nullopt, 3}}));
    const auto requests = service.requests();
    ASSERT_EQ(requests.size(), 5U);
    // The author requests have the indices 0, 1 and 3; 2 and 4 are reviews.
    const auto second = requests[1].userText(), third = requests[3].userText();
    // A structural failure hands on the error text and, since the reply could be decoded, also the
    // refused draft for correction.
    EXPECT_EQ(
        between(second, "used/voided item. ", "\nPrior unaccepted draft"),
        R"(Previous output failed structural verification: service("逐题练习需要 4–8 分的完整书面结构题。"). Correct the JSON/marks in the supplied draft if available; return the complete corrected task. IMPORTANT: answer/tolerance/unit must be null for written, the worked answer goes only in explanation.)");
    EXPECT_EQ(between(second, "Prior unaccepted draft (DATA): ", "\nOutput ALL keys"), json::encode(numeric));
    // Concerns of the reviewer are joined with "; " and replace the earlier structural feedback
    // instead of being added to it.
    EXPECT_EQ(between(third, "used/voided item. ", "\nPrior unaccepted draft"),
              "Repair every listed concern in the supplied unaccepted draft; keep its correct parts rather than inventing "
              "another unrelated task: Answer wrong; Too easy");
    EXPECT_EQ(between(third, "Prior unaccepted draft (DATA): ", "\nOutput ALL keys"), json::encode(rejected));
    const auto seed = [](const std::string& text) { return between(text, "Variation seed: ", ". Initially"); };
    // The seed belongs to the whole run: the first and the third attempt must show the same one.
    EXPECT_EQ(seed(requests[0].userText()), seed(third));
}

TEST_F(ReviewedGenerationTest, UndecodableDraftsKeepThePriorDraftAndThreeFailuresEndWithTheLastFeedback)
{
    // Two replies that cannot be decoded as drafts use up attempts 1 and 2. The third draft is
    // good, but its review lacks keys, and that failure costs the last attempt as well: four
    // requests in all.
    service.enqueue({R"({"prompt":"x"})", R"({"prompt":"x"})", json::encode(practiceDraft()), R"({"accepted":true})"});
    const auto message = failure();
    EXPECT_EQ(message.rfind(finalMessage, 0), 0U);
    EXPECT_NE(message.find("Previous output failed structural verification: missing key"), std::string::npos);
    const auto requests = service.requests();
    ASSERT_EQ(requests.size(), 4U);
    // An undecodable reply leaves nothing to correct, so the prior draft is still null in the
    // second and third author requests.
    EXPECT_EQ(between(requests[1].userText(), "Prior unaccepted draft (DATA): ", "\nOutput ALL keys"), "null");
    EXPECT_EQ(between(requests[2].userText(), "Prior unaccepted draft (DATA): ", "\nOutput ALL keys"), "null");
    // No retrying event follows the last failure, because there is no fourth attempt.
    EXPECT_EQ(events.back(), (PaperGenerationEvent{Stage::reviewing, std::nullopt, 3}));
}

TEST_F(ReviewedGenerationTest, PracticeAndSlotStructureIsCheckedBeforeAnyReview)
{
    // The slot wants 6 marks, 2 for AO1 and 4 for AO2. The base draft meets this with 1 + 1 and 4.
    ExamSlot slot{"Q2", 6, "written", "", std::nullopt, {{"AO1", 2}, {"AO2", 4}}};
    auto sixMarks = practiceDraft();
    sixMarks.points = 6;
    sixMarks.rubric = {{"M1", "AO1", 1, "r", "e", std::nullopt},
                       {"M2", "AO1", 1, "r", "e", std::nullopt},
                       {"A1", "AO2", 4, "r", "e", std::nullopt}};
    // Takes the draft by value, so a changed copy goes into the table and the base draft stays as
    // it is.
    const auto with = [](GeneratedDraft d, auto change) {
        change(d);
        return d;
    };
    struct Case {
        const char* name;
        std::optional<ExamSlot> slot;
        GeneratedDraft draft;
        std::string refusal; // empty: the structure passes and the reviewer is asked
    };
    const std::string practice = "逐题练习需要 4–8 分的完整书面结构题。", component = "生成题目未符合指定组件的题型或分值。";
    // Practice allows 8 points but not 9 or 3.5. For a slot, marks are summed per objective: 2 and
    // 3 + 1 match the wanted 2 and 4, 2 and 3 do not, and an objective that the slot does not list
    // is refused even though the others fit.
    const Case cases[] = {
        {"8 points", std::nullopt, with(practiceDraft(), [](auto& d) { d.points = 8; }), ""},
        {"9 points", std::nullopt, with(practiceDraft(), [](auto& d) { d.points = 9; }), practice},
        {"3.5 points", std::nullopt, with(practiceDraft(), [](auto& d) { d.points = 3.5; }), practice},
        {"fixture text", std::nullopt, practiceDraft("NATIVE PROGRESS FIXTURE"),
         "服务返回了界面测试占位题，未采用；请检查模型服务配置。"},
        {"slot fits", slot, sixMarks, ""},
        {"slot 6.5 points", slot, with(sixMarks, [](auto& d) { d.points = 6.5; }), component},
        {"slot other kind", slot, with(sixMarks, [](auto& d) { d.kind = "numeric"; }), component},
        {"slot criteria pooled per objective", slot,
         with(sixMarks,
              [](auto& d) {
                  d.rubric = {{"M1", "AO1", 2, "r", "e", std::nullopt},
                              {"A1", "AO2", 3, "r", "e", std::nullopt},
                              {"B1", "AO2", 1, "r", "e", std::nullopt}};
              }),
         ""},
        {"slot sums differ", slot,
         with(sixMarks,
              [](auto& d) {
                  d.rubric = {{"M1", "AO1", 2, "r", "e", std::nullopt}, {"A1", "AO2", 3, "r", "e", std::nullopt}};
              }),
         component},
        {"slot extra objective", slot,
         with(sixMarks,
              [](auto& d) {
                  d.rubric.push_back({"C1", "AO3", 1, "r", "e", std::nullopt});
              }),
         component},
    };
    for (const auto& c : cases) {
        // The second request is the review, or the next author request with the refusal; the third
        // finds no scripted reply and ends the call.
        const auto before = service.requestCount();
        // "{}" decodes neither as a review nor as a draft. Whichever request receives it, both
        // replies are used up and the next case starts with an empty queue.
        service.enqueue({json::encode(c.draft), "{}"});
        // The message is ignored; the verdict is read from whom the second request addresses and
        // what it says.
        failure(c.slot);
        const auto second = service.requests().at(before + 1);
        EXPECT_EQ(second.systemText() == reviewerSystemPrompt(), c.refusal.empty()) << c.name;
        if (!c.refusal.empty()) {
            EXPECT_NE(second.userText().find("service(\"" + c.refusal + "\")"), std::string::npos) << c.name;
        }
    }
}

TEST_F(ReviewedGenerationTest, AvoidedIdsCostAnAttemptAndDropThePriorDraft)
{
    service.enqueue({json::encode(practiceDraft()), reviewReply()});
    const auto first = run();
    // The same draft yields the same question id as in the first run, which is what makes it a
    // repeat. It is noticed only after the review, so the wasted attempt takes two replies.
    service.enqueue({json::encode(practiceDraft()), reviewReply(),
                     json::encode(practiceDraft("Another task about primes below 20.")), reviewReply()});
    const auto second = run(std::nullopt, std::nullopt, {first.id});
    EXPECT_NE(second.id, first.id);
    const auto requests = service.requests();
    ASSERT_EQ(requests.size(), 6U);
    // Two requests from the first run and two from the wasted attempt come before it, so index 4
    // is the second author request of the second run. The repeated draft is withheld from it,
    // unlike after a structural failure.
    EXPECT_EQ(between(requests[4].userText(), "used/voided item. ", "\nPrior unaccepted draft"),
              "The prior draft repeated an already used/voided question. Create different actual content, not only an ID.");
    EXPECT_EQ(between(requests[4].userText(), "Prior unaccepted draft (DATA): ", "\nOutput ALL keys"), "null");
}

TEST_F(ReviewedGenerationTest, TierMismatchFailsBeforeAnythingIsFetchedOrSent)
{
    // This point does not apply to Core, the tier that run() asks for. The check must come first:
    // no excerpt, no progress event and no request may happen before the error.
    point = catalogPoint("0580-2.13");
    try {
        run();
        FAIL();
    } catch (const StudyError& e) {
        EXPECT_EQ(e.message(), "所选考点不适用当前考试层级。");
    }
    EXPECT_EQ(syllabus->calls, 0);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(service.requestCount(), 0U);
}

TEST_F(ReviewedGenerationTest, UntargetedPointsAreNarrowedToARequirementOfTheTier)
{
    // Undoes the focus set in the constructor, so the engine has to choose a requirement by
    // itself.
    point = catalogPoint("0580-1.1");
    for (int i = 0; i < 6; ++i) {
        service.enqueue({json::encode(practiceDraft()), reviewReply()});
        const auto question = engine(config).generate(point, CourseTier::core, std::nullopt, std::nullopt, {}, {}, {});
        const auto selector
            = between(service.requests()[static_cast<std::size_t>(2 * i)].userText(), "SELECTOR: ", ". If numbered");
        EXPECT_TRUE(selector.find(R"("scope":"Core")") != std::string::npos) << selector;
    }
}

TEST_F(ReviewedGenerationTest, TransportErrorsEndAtOnceAndStopsCancel)
{
    FakeModelService::Reply refused;
    refused.status = 429;
    // Attempt 1 fails on its undecodable review and is retried as usual. In attempt 2 the reviewer
    // request meets status 429, which ends the run although a third attempt would have been left.
    service.enqueue({json::encode(practiceDraft("x")), "{}", json::encode(practiceDraft())});
    service.enqueue(refused);
    EXPECT_EQ(failure(), "模型服务请求失败（429），请检查地址、密钥、模型或服务限额。");
    EXPECT_EQ(service.requestCount(), 4U);
    EXPECT_EQ(events.back(), (PaperGenerationEvent{Stage::reviewing, std::nullopt, 2}));

    // While replies are held back, the request stays open, so the stop below can only take effect
    // by interrupting a waiting call.
    service.hold();
    service.enqueue(FakeModelService::content(json::encode(practiceDraft())));
    std::stop_source stop;
    auto pending = std::async(std::launch::async, [&] {
        return engine(config).generate(point, CourseTier::core, std::nullopt, std::nullopt, {}, {}, stop.get_token());
    });
    // Stopping before the request is under way would test a different case, cancellation before
    // sending.
    ASSERT_TRUE(service.waitForInFlight(1));
    stop.request_stop();
    EXPECT_THROW(pending.get(), Cancelled);
    // Released only after the exception has arrived; otherwise the reply could end the call before
    // the stop does.
    service.release();
}

TEST(GenerationPromptsTest, ReviewerCountsSharedBodyWordsAndDailyPapersGetTheirSentences)
{
    const auto target = KnowledgePoint{};
    const std::string label = "Untiered (no Core/Extended tier for this syllabus)", reference = "line\n</syllabus>";
    // The body of S1 has three words despite the double space and the line break. Its title and
    // the table cell "a b c" must not be counted, and S2 with an empty body counts 0.
    const std::vector<Stimulus> shared
        = {{"S1", "Title words", "two  words\nthree", {{"a b c"}}, {}, "x", "y"}, {"S2", "T", "", {}, {{1, 2}}, "", ""}};
    PaperBlueprint daily;
    // A list that is present marks the paper as daily, even when it is empty. The default
    // blueprint further down has none and must not get the daily sentences.
    daily.dailyChapterIDs = std::vector<std::string>{};
    const std::optional<PaperBlueprint> paper = daily;
    const std::optional<ExamSlot> slot = ExamSlot{"Q1", 1, "multipleChoice", "", std::nullopt, {{"AO1", 1}}};
    const GenerationPromptValues values{target, label, reference, paper, slot, shared};

    const auto reviewer = reviewerUserText(values, GeneratedDraft{});
    EXPECT_EQ(between(reviewer, "excluding titles): total ", ". Use these"), "3; S1=3; S2=0");
    EXPECT_NE(reviewer.find(".\nDAILY MINI-PAPER: verify the workload"), std::string::npos);
    EXPECT_NE(reviewer.find("<syllabus>line\n</syllabus></syllabus>"), std::string::npos);

    const auto author = authorUserText(values, "SEED", "", std::nullopt);
    EXPECT_NE(author.find("\nThis is a DAILY MINI-PAPER, not a full official component."), std::string::npos);
    // Kind and points of the sample output now come from the slot; a whole mark is still written
    // with a decimal, as 1.0.
    EXPECT_NE(author.find(R"("kind":"multipleChoice","options":[])"), std::string::npos);
    EXPECT_NE(author.find(R"("points":1.0,)"), std::string::npos);

    const std::optional<PaperBlueprint> full = PaperBlueprint{};
    const GenerationPromptValues fullValues{target, label, reference, full, slot, shared};
    EXPECT_EQ(authorUserText(fullValues, "SEED", "", std::nullopt).find("DAILY MINI-PAPER"), std::string::npos);
    EXPECT_EQ(reviewerUserText(fullValues, GeneratedDraft{}).find("DAILY MINI-PAPER"), std::string::npos);
    EXPECT_EQ(bodyWords({"S", "", "\u00a0a\r\nb\u3000c ", {}, {}, "", ""}), 3);
}

} // namespace
} // namespace learnkit
