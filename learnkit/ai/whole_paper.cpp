/*
 * Builds a whole paper by preparing any shared material and one work item per slot, generating a
 * question for each, and validating the assembled result. An Ollama service is served slot by slot
 * on the calling thread; other services run several generations at once through SlotThreads.
 * Workers hand their results back through its queue, so the question map is touched by the calling
 * thread alone. The Progress form runs the Updates form and counts its ready events.
 */
#include "learnkit/ai/ai_study_engine.hpp"
#include "learnkit/ai/insert_material.hpp"
#include "learnkit/ai/paper_points.hpp"
#include "learnkit/curriculum/exam_paper_check.hpp"
#include "learnkit/support/cancellation.hpp"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

namespace learnkit {

namespace {

using Stage = PaperGenerationEvent::Stage;

// Slot generations on their own threads under one stop source: stopping the caller, or leaving
// this object for any reason, stops every generation still running and waits for all of them.
class SlotThreads {
public:
    // Holds either a question or an error, never both; index is the position in the list of works.
    struct Finished {
        std::size_t index = 0;
        std::optional<Question> question;
        std::exception_ptr error;
    };

    // If the caller has already stopped, the callback runs during this construction, which is why
    // stop_ is declared before link_.
    explicit SlotThreads(const std::stop_token& caller) : link_(caller, [this] { stop_.request_stop(); }) {}
    SlotThreads(const SlotThreads&) = delete;
    SlotThreads& operator=(const SlotThreads&) = delete;
    ~SlotThreads()
    {
        // The jobs watch stop_ and not their jthread's own token, so without this request the
        // joins below would wait for generations to run to their end.
        stop_.request_stop();
        threads_.clear();
    }

    std::stop_token token() const { return stop_.get_token(); }
    std::size_t running() const { return threads_.size(); }

    // Call from the owning thread only, as threads_ has no lock. The index must not belong to a
    // generation still held there.
    void start(std::size_t index, std::function<Question(std::stop_token)> job)
    {
        threads_.emplace(index, std::jthread([this, index, job = std::move(job)] {
                             Finished done{index, std::nullopt, nullptr};
                             try {
                                 done.question = job(stop_.get_token());
                             } catch (...) {
                                 // An exception leaving a thread function would terminate the
                                 // process, so it is stored for the owner to rethrow.
                                 done.error = std::current_exception();
                             }
                             {
                                 const std::lock_guard lock(mutex_);
                                 finished_.push_back(std::move(done));
                             }
                             changed_.notify_all();
                         }));
    }

    // The next generation to end, in completion order; its thread is joined.
    Finished next()
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return !finished_.empty(); });
        auto done = std::move(finished_.front());
        finished_.pop_front();
        lock.unlock();
        // Joins the thread, which has at most its notification left to do. Until this erase an
        // ended generation still counts in running(), so the caller's loop cannot miss a queued
        // result.
        threads_.erase(done.index);
        return done;
    }

private:
    std::stop_source stop_;
    std::stop_callback<std::function<void()>> link_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Finished> finished_;
    std::map<std::size_t, std::jthread> threads_; // last: joined before the rest goes
};

std::set<std::string> storedIDs(const std::map<std::string, Question>& questions)
{
    std::set<std::string> ids;
    for (const auto& [slot, question] : questions) ids.insert(question.id);
    return ids;
}

} // namespace

ExamPaper AIStudyEngine::paper(const PaperBlueprint& blueprint, CourseTier tier, const Updates& updates, std::stop_token stop)
{
    throwIfCancelled(stop);
    updates({Stage::syllabus, std::nullopt, 1});
    std::vector<Stimulus> shared;
    if (blueprint.materialInstructions) {
        const auto assessment = source_->assessment(blueprint.courseCode, stop);
        shared = insertMaterial(blueprint, assessment, config_, *transport_, updates, stop);
    }
    // Must outlive the slot threads, which keep references to its elements.
    const auto works = paperWorks(blueprint, tier, *source_, systemRandom(), stop);
    const auto generateSlot = [&](const PaperWork& work, const std::set<std::string>& avoiding, std::stop_token token) {
        return generateReviewed(work.point, tier, work.slot, blueprint, shared, avoiding, work.reference, updates,
                                std::move(token));
    };

    std::map<std::string, Question> questions;
    const auto store = [&](const ExamSlot& slot, Question question) {
        questions.insert_or_assign(slot.id, std::move(question));
        updates({Stage::ready, slot.id, 1});
    };
    if (config_.kind == AIServiceKind::ollama) {
        // A local server answers one request at a time; each slot avoids every question before it.
        for (const auto& work : works) {
            throwIfCancelled(stop);
            store(work.slot, generateSlot(work, storedIDs(questions), stop));
        }
    } else {
        // Declared after everything the jobs refer to, so that it is destroyed first: an exception
        // in this block stops and joins the workers while those objects still exist.
        SlotThreads slots(stop);
        std::size_t next = 0;
        const auto startNext = [&] {
            const auto& work = works[next++];
            // Starts with an empty avoiding set, because the other questions are still being
            // written; repeats are caught when results are collected.
            slots.start(next - 1,
                        [&generateSlot, &work](std::stop_token token) { return generateSlot(work, {}, std::move(token)); });
        };
        while (next < works.size() && next < static_cast<std::size_t>(remotePaperConcurrency)) startNext();
        while (slots.running() > 0) {
            auto done = slots.next();
            // The first failure in completion order ends the whole paper.
            if (done.error) std::rethrow_exception(done.error);
            throwIfCancelled(stop);
            const auto& work = works[done.index];
            auto question = std::move(*done.question);
            if (storedIDs(questions).contains(question.id)) {
                updates({Stage::retrying, work.slot.id, 2});
                // Runs on this thread in the place of the generation just joined, and before the
                // next one starts, so the concurrency limit still holds. No question can be stored
                // meanwhile, so the avoided IDs stay complete.
                question = generateSlot(work, storedIDs(questions), slots.token());
            }
            store(work.slot, std::move(question));
            if (next < works.size()) startNext();
        }
    }

    throwIfCancelled(stop);
    updates({Stage::validating, std::nullopt, 1});
    ExamPaper paper{Uuid::random(), blueprint, shared, std::move(questions), Date::now()};
    validatedPaper(paper);
    return paper;
}

ExamPaper AIStudyEngine::paper(const PaperBlueprint& blueprint, CourseTier tier, const Progress& progress, std::stop_token stop)
{
    std::set<std::string> ready;
    const auto total = static_cast<int>(blueprint.slots.size());
    // Ready events come from this thread only, so the set needs no lock.
    const Updates adapter = [&](const PaperGenerationEvent& event) {
        // A slot reported ready twice is counted once, so the count rises by one at each call.
        if (event.stage == Stage::ready && event.slotID && ready.insert(*event.slotID).second)
            progress(static_cast<int>(ready.size()), total);
    };
    return paper(blueprint, tier, adapter, std::move(stop));
}

} // namespace learnkit
