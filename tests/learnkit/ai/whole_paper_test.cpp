/*
 * Drives whole-paper generation through an engine whose model service is a fake, and checks order,
 * concurrency, retries, failure and cancellation by the requests the service saw and the events
 * the engine sent. The bench answers author requests per slot and stores the events, so a test can
 * compare both sides afterwards. Tests about slots in flight hold the service first, start the run
 * on another thread, wait for a known number of pending requests and only then release or stop it.
 * That order makes the counts repeatable without sleeps.
 */
#include "learnkit/ai/generation_prompts.hpp"
#include "learnkit/ai/insert_material.hpp"
#include "learnkit/ai/insert_prompts.hpp"
#include "learnkit/curriculum/exam_blueprints.hpp"
#include "learnkit/support/cancellation.hpp"
#include "learnkit/support/study_error.hpp"
#include "support/model_engine_fixture.hpp"
#include "support/paper_author.hpp"
#include "support/question_fixtures.hpp"

#include <gtest/gtest.h>

#include <future>
#include <map>
#include <mutex>

namespace learnkit {
namespace {

using testsupport::FakeModelService;
using Stage = PaperGenerationEvent::Stage;

using testsupport::authorRequest;
using testsupport::between;
using testsupport::businessCase;
using testsupport::requestedSlot;
using testsupport::slotDraft;

// An unknown id records a non-fatal failure and yields an empty blueprint, so the calling test
// runs on with no slots.
PaperBlueprint component(const std::string& course, const std::string& id, CourseTier tier = CourseTier::core)
{
    for (auto& b : ExamBlueprints::papers(course, tier))
        if (b.id == id) return b;
    ADD_FAILURE() << id;
    return {};
}

// An engine on the fake service whose authors write a fresh task for each request, unless a test
// scripts the first reply for a slot. Events are recorded from every thread.
class PaperBench : public testsupport::ModelEngineFixture {
public:
    using Script = std::function<FakeModelService::Reply(const FakeModelService::Request&)>;

    PaperBench()
    {
        // The state outlives this object: the server may still answer while the fixture goes.
        service.respond([authors = authors_](const FakeModelService::Request& request) {
            // Requests that are not for an author skip the counter, so the number below counts
            // drafts of a slot and not its reviews.
            if (!authorRequest(request)) return testsupport::paperAuthorReply(request);
            const auto slot = requestedSlot(request);
            int number = 0;
            Script scripted;
            {
                // The lock covers only the count and the lookup. The script is copied out and
                // called after the lock is gone, so a slow script for one slot does not hold up
                // the answers for others.
                const std::lock_guard lock(authors->mutex);
                number = ++authors->written[slot.id];
                if (const auto found = authors->scripts.find(slot.id); found != authors->scripts.end() && number == 1)
                    scripted = found->second;
            }
            if (scripted) return scripted(request);
            return testsupport::paperAuthorReply(request, number);
        });
    }

    // Call this before the run starts: a script is looked up only for the slot's first author
    // request, and one set later is ignored.
    void script(const std::string& slotID, Script reply)
    {
        const std::lock_guard lock(authors_->mutex);
        authors_->scripts[slotID] = std::move(reply);
    }

    // Blocks until the paper is made or an exception leaves the engine. Events of repeated runs on
    // one bench add up, since nothing clears them.
    ExamPaper run(AIServiceKind kind, const PaperBlueprint& blueprint, std::stop_token stop = {})
    {
        const StudyAIEngine::Updates record = [this](const PaperGenerationEvent& e) {
            const std::lock_guard lock(mutex_);
            events_.push_back(e);
        };
        return engine(configuration(kind)).paper(blueprint, CourseTier::core, record, std::move(stop));
    }

    // Returns a copy made under the lock, so a test may call it while a run on another thread is
    // still adding events. Without a stage it returns them all, in the order of recording.
    std::vector<PaperGenerationEvent> events(std::optional<Stage> stage = std::nullopt)
    {
        const std::lock_guard lock(mutex_);
        std::vector<PaperGenerationEvent> found;
        std::ranges::copy_if(events_, std::back_inserter(found), [&](const auto& e) { return !stage || e.stage == stage; });
        return found;
    }

private:
    struct Authors {
        std::mutex mutex;
        std::map<std::string, int> written; // author requests per slot
        std::map<std::string, Script> scripts;
    };
    std::shared_ptr<Authors> authors_ = std::make_shared<Authors>();
    // Guards events_ only; the author state has its own mutex because the service's responder
    // shares it without holding the bench.
    std::mutex mutex_;
    std::vector<PaperGenerationEvent> events_;
};

std::vector<std::string> slotIDs(const std::vector<PaperGenerationEvent>& events)
{
    std::vector<std::string> ids;
    for (const auto& e : events) ids.push_back(e.slotID.value_or("-"));
    return ids;
}

TEST(WholePaperTest, SlotsInFlightFollowTheServiceKindAndEverySlotIsReadyOnce)
{
    struct Case {
        AIServiceKind kind;
        int inFlight;
    };
    const auto blueprint = component("0580", "0580-P1");
    // There must be more slots than may be in flight, or the slot count and not the limit would
    // set the maximum measured below.
    ASSERT_GT(blueprint.slots.size(), 7u);
    std::vector<std::string> slotOrder;
    for (const auto& slot : blueprint.slots) slotOrder.push_back(slot.id);

    for (const auto& c :
         {Case{AIServiceKind::compatible, AIStudyEngine::remotePaperConcurrency}, Case{AIServiceKind::ollama, 1}}) {
        SCOPED_TRACE(c.inFlight);
        PaperBench bench;
        // Holding replies lets requests pile up to the limit. With instant answers a slot could
        // finish before the next one starts, and the maximum would depend on timing.
        bench.service.hold();
        auto running = std::async(std::launch::async, [&] { return bench.run(c.kind, blueprint); });
        ASSERT_TRUE(bench.service.waitForInFlight(c.inFlight));
        bench.service.release();
        const auto paper = running.get();

        EXPECT_EQ(bench.service.maxInFlight(), c.inFlight);
        EXPECT_EQ(paper.questions.size(), blueprint.slots.size());
        EXPECT_EQ(bench.service.requestCount(), 2 * blueprint.slots.size()) << "one author and one reviewer request per slot";
        EXPECT_TRUE(paper.sharedStimuli.empty());
        const auto all = bench.events();
        EXPECT_EQ(all.front(), (PaperGenerationEvent{Stage::syllabus, std::nullopt, 1}));
        EXPECT_EQ(all.back(), (PaperGenerationEvent{Stage::validating, std::nullopt, 1}));
        EXPECT_TRUE(bench.events(Stage::materials).empty());
        auto ready = slotIDs(bench.events(Stage::ready));
        if (c.kind == AIServiceKind::ollama) {
            // One slot at a time must finish in blueprint order. Parallel slots may finish in any
            // order, so the check after this sorts both lists; a slot announced twice would still
            // show as an extra entry.
            EXPECT_EQ(ready, slotOrder);
        }
        std::ranges::sort(ready);
        auto sortedSlots = slotOrder;
        std::ranges::sort(sortedSlots);
        EXPECT_EQ(ready, sortedSlots);
        EXPECT_EQ(bench.events(Stage::writing).size(), blueprint.slots.size());
        EXPECT_EQ(bench.events(Stage::reviewing).size(), blueprint.slots.size());
    }
}

TEST(WholePaperTest, TheSeventhSlotStartsOnlyAfterAFinishedSlotIsAnnounced)
{
    PaperBench bench;
    const auto blueprint = component("0580", "0580-P1");
    bench.service.hold();
    auto running = std::async(std::launch::async, [&] { return bench.run(AIServiceKind::compatible, blueprint); });
    ASSERT_TRUE(bench.service.waitForInFlight(6));
    // All replies are held here, so no slot can have finished: a seventh request would mean the
    // limit was broken.
    EXPECT_EQ(bench.service.requestCount(), 6u);
    EXPECT_TRUE(bench.events(Stage::ready).empty());
    bench.service.release();
    running.get();
    // The six held requests were the first six slots' authors.
    const auto requests = bench.service.requests();
    // A set, because parallel authors reach the service in no fixed order.
    std::set<std::string> firstSix;
    for (std::size_t i = 0; i < 6; ++i) firstSix.insert(requestedSlot(requests[i]).id);
    EXPECT_EQ(firstSix, (std::set<std::string>{"Q1", "Q2", "Q3", "Q4", "Q5", "Q6"}));
}

TEST(WholePaperTest, AFailingSlotStopsItsSiblingsAndLeavesNoPaper)
{
    PaperBench bench;
    const auto blueprint = component("0580", "0580-P1");
    // Q3's author fails once all six are in flight; the others would answer only after ten minutes.
    bench.service.respond([&](const FakeModelService::Request& request) {
        if (requestedSlot(request).id == "Q3") {
            // Waiting inside the reply makes the final count exact. If Q3 failed at once, some of
            // the first six might not have sent their request yet.
            bench.service.waitForInFlight(6);
            FakeModelService::Reply failure;
            failure.status = 500;
            failure.body = "{}";
            return failure;
        }
        auto slow = FakeModelService::content(json::encode(slotDraft(request, "Slow task.")));
        // The delay is far longer than the test should take, so the run ends soon only if the
        // failure abandons the siblings' pending requests.
        slow.delay = std::chrono::minutes(10);
        return slow;
    });
    std::string failure;
    try {
        bench.run(AIServiceKind::compatible, blueprint);
        // This marker tells a normal return from an error; an exception other than StudyError
        // escapes and fails the test.
        failure = "paper made";
    } catch (const StudyError& e) {
        failure = e.message();
    }
    EXPECT_NE(failure, "paper made");
    EXPECT_FALSE(failure.empty());
    EXPECT_EQ(bench.service.requestCount(), 6u) << "no slot started after the failure";
    EXPECT_TRUE(bench.events(Stage::ready).empty());
    EXPECT_TRUE(bench.events(Stage::validating).empty());
}

TEST(WholePaperTest, ARepeatedQuestionIsWrittenAgainAvoidingTheStoredOnes)
{
    PaperBench bench;
    const auto blueprint = component("0580", "0580-P1");
    // Q1 and Q6 have the same layout; their first drafts are the same task, so the same question.
    const auto same = [](const FakeModelService::Request& request) {
        return FakeModelService::content(json::encode(slotDraft(request, "The same task.")));
    };
    bench.script("Q1", same);
    bench.script("Q6", same);
    const auto paper = bench.run(AIServiceKind::compatible, blueprint);

    std::set<std::string> ids;
    for (const auto& [slot, question] : paper.questions) ids.insert(question.id);
    EXPECT_EQ(ids.size(), blueprint.slots.size());
    const auto retries = bench.events(Stage::retrying);
    // Either slot may be the one that has to repeat, as both run in parallel. Its second author
    // request no longer meets the script, so one retry is enough.
    ASSERT_EQ(retries.size(), 1u);
    EXPECT_TRUE(retries[0].slotID == "Q1" || retries[0].slotID == "Q6");
    EXPECT_EQ(retries[0].attempt, 2);
    EXPECT_EQ(bench.events(Stage::ready).size(), blueprint.slots.size());
}

TEST(WholePaperTest, ASharedInsertComesFirstAndProgressCountsReadySlots)
{
    PaperBench bench;
    const auto blueprint = component("0264", "0264-P2");
    ASSERT_TRUE(blueprint.materialInstructions);
    std::vector<std::pair<int, int>> progress;
    // Calls the engine directly to use the overload that reports counts, so the bench records no
    // events here. The one-at-a-time service keeps the order of requests and counts fixed.
    const auto paper
        = bench.engine(bench.configuration(AIServiceKind::ollama))
              .paper(blueprint, CourseTier::core, [&](int done, int total) { progress.emplace_back(done, total); }, {});

    EXPECT_EQ(paper.sharedStimuli, businessCase().stimuli);
    const auto first = bench.service.requests().front();
    EXPECT_EQ(first.systemText(), insertSystemPrompt());
    // Finding the text at position 0 means the prompt starts with it; whatever follows is left
    // open.
    EXPECT_EQ(first.userText().find(*blueprint.materialInstructions
                                    + "\nOfficial assessment reference: " + bench.syllabus->assessmentText),
              0u);
    const auto total = static_cast<int>(blueprint.slots.size());
    ASSERT_EQ(progress.size(), blueprint.slots.size());
    // With three slots this would expect (1,3), (2,3), (3,3): no opening zero and no skipped or
    // repeated count.
    for (int i = 0; i < total; ++i) EXPECT_EQ(progress[static_cast<std::size_t>(i)], std::make_pair(i + 1, total));
}

TEST(WholePaperTest, StoppingDuringSlotsEndsWithCancelledAndNoPaper)
{
    PaperBench bench;
    std::stop_source stop;
    bench.service.hold();
    auto running = std::async(
        std::launch::async, [&] { return bench.run(AIServiceKind::compatible, component("0580", "0580-P1"), stop.get_token()); });
    ASSERT_TRUE(bench.service.waitForInFlight(6));
    stop.request_stop();
    // The result is awaited before the release on purpose: cancelling must end the run while all
    // six replies are still held back.
    EXPECT_THROW(running.get(), Cancelled);
    bench.service.release();
    EXPECT_TRUE(bench.events(Stage::validating).empty());
}

} // namespace
} // namespace learnkit
