/*
 * Obtains a paper's insert by asking the model, checking the reply in code and asking again with
 * feedback on what was wrong. A rejected reply is kept as the draft and decides the next request:
 * a draft that fails on length alone has its longest passage rewritten, anything else is requested
 * again in full. Both kinds of request draw on one counter, so switching between them never gains
 * an extra try. Exceptions from the transport or from decoding a reply are not caught here and end
 * the run at once.
 */
#include "learnkit/ai/insert_material.hpp"

#include "learnkit/ai/insert_prompts.hpp"
#include "learnkit/ai/model_call.hpp"
#include "learnkit/curriculum/body_words.hpp"
#include "learnkit/support/study_error.hpp"

#include <algorithm>
#include <set>

namespace learnkit {

namespace {

// Full inserts and single-passage repairs count together against this limit.
constexpr int requests = 3;
// Far above any real insert, and small enough that the aim arithmetic cannot overflow.
constexpr std::int64_t largestBound = 1'000'000;

struct WordRange {
    std::int64_t lower;
    std::int64_t upper;
};

// nullopt means the blueprint sets no length rule, so any total passes. A range that is present
// must be two ordered, non-negative bounds: {1250, 1550} is accepted, {1550, 1250} throws. This
// runs in the InsertPhase constructor, so a bad blueprint fails before any request is sent.
std::optional<WordRange> wordRange(const PaperBlueprint& b)
{
    if (!b.materialWordRange) return std::nullopt;
    const auto& r = *b.materialWordRange;
    if (r.size() != 2 || r[0] < 0 || r[0] > r[1] || r[1] > largestBound) throw StudyError::service("模拟卷材料字数范围无效。");
    return WordRange{r[0], r[1]};
}

bool allValid(const std::vector<Stimulus>& stimuli)
{
    return std::ranges::all_of(stimuli, [](const Stimulus& s) { return s.valid(); });
}

// Compared as a set, so the order of the passages does not matter. Other papers may use whatever
// ids they like.
bool readingTextIDs(const PaperBlueprint& b, const std::vector<Stimulus>& stimuli)
{
    if (b.id != "0500-P1") return true;
    std::set<std::string> ids;
    for (const auto& s : stimuli) ids.insert(s.id);
    return ids == std::set<std::string>{"A", "B", "C"};
}

// Counts stimuli that have a table, not tables in total, which is why the prompt asks for each
// table in a separate stimulus.
bool caseTables(const PaperBlueprint& b, const std::vector<Stimulus>& stimuli)
{
    if (b.courseCode != "0264") return true;
    return std::ranges::count_if(stimuli, [](const Stimulus& s) { return !s.table.empty(); }) >= 2;
}

// Only a draft rejected for its length alone is worth repairing one passage at a time.
bool repairable(const PaperBlueprint& b, const std::optional<WordRange>& range, const std::vector<Stimulus>& draft)
{
    return b.courseCode == "0500" && range && !draft.empty() && allValid(draft) && readingTextIDs(b, draft);
}

// The longest passage; the earliest among equals.
std::size_t longestPassage(const std::vector<Stimulus>& draft)
{
    // Starting from index 0 needs a non-empty draft, which repairable() has already established.
    std::size_t chosen = 0;
    for (std::size_t i = 1; i < draft.size(); ++i)
        if (wordCount(draft[i].text) > wordCount(draft[chosen].text)) chosen = i;
    return chosen;
}

// One run of the request loop. It stores references to its arguments, so they must outlive it;
// insertMaterial uses it as a temporary within a single expression.
class InsertPhase {
public:
    InsertPhase(const PaperBlueprint& blueprint, const std::string& assessment, const AIConfiguration& config,
                const AITransport& transport, const StudyAIEngine::Updates& updates, const std::stop_token& stop)
        : b_(blueprint), assessment_(assessment), config_(config), transport_(transport), updates_(updates), stop_(stop),
          range_(wordRange(blueprint))
    {
    }

    std::vector<Stimulus> run()
    {
        announce();
        // The loop has no exit condition of its own: it ends by returning an accepted insert, or
        // by the throw in check() or repair() on the third request.
        for (;;) {
            // draft_ starts empty, so the first pass always asks for a complete insert.
            if (repairable(b_, range_, draft_)) {
                if (repair()) return draft_;
            } else {
                auto insert = request(insertSystemPrompt(), insertUserText(b_, assessment_, counter_ + 1, feedback_));
                if (check(insert)) return insert;
            }
        }
    }

private:
    std::vector<Stimulus> request(const std::string& system, const std::string& user) const
    {
        const auto reply = callModel(transport_, {system, user, config_.model, std::nullopt, AIOutputShape::material}, stop_);
        return json::decode<Material>(reply).stimuli;
    }

    void announce() const
    {
        // Cancellation is tested before the update, so a stopped run reports no further attempt.
        throwIfCancelled(stop_);
        updates_({PaperGenerationEvent::Stage::materials, std::nullopt, counter_ + 1});
    }

    // True when accepted; otherwise the insert becomes the draft for the next request.
    bool check(std::vector<Stimulus> insert)
    {
        const auto total = bodyWords(insert);
        const bool inRange = !range_ || (range_->lower <= total && total <= range_->upper);
        const bool ids = readingTextIDs(b_, insert);
        const bool tables = caseTables(b_, insert);
        const bool valid = allValid(insert);
        if (!insert.empty() && valid && inRange && ids && tables) {
            draft_ = std::move(insert);
            return true;
        }
        // Tested before the counter moves: with counter_ at 2 this was the third request, and no
        // draft is handed out in place of an accepted insert.
        if (counter_ + 1 == requests) throw StudyError::service("模拟卷材料未通过长度/完整性检查，未生成残缺试卷。");
        draft_ = std::move(insert);
        retryWith(rejectionFeedback(total, b_, ids, tables, valid));
        return false;
    }

    bool repair()
    {
        // With passages of 300, 300 and 500 words and a range of 1250 to 1550, the total is 1100
        // and the third passage is chosen for rewriting.
        const auto index = longestPassage(draft_);
        const auto id = draft_[index].id;
        // range_ can be dereferenced because run() calls repair() only when repairable() found a
        // range.
        const PassageRepair values{draft_[index], bodyWords(draft_), range_->lower, range_->upper};
        auto reply = request(repairSystemPrompt(), repairUserText(values, feedback_));
        if (reply.size() == 1 && reply.front().id == id) {
            // The reply is put into a copy at the same index and the whole insert is checked
            // again. If the total is still out of range, check() stores the merged version as the
            // draft, so the next repair builds on this one.
            auto merged = draft_;
            merged[index] = std::move(reply.front());
            return check(std::move(merged));
        }
        if (counter_ + 1 == requests) throw StudyError::service("阅读材料修正未返回指定段落，未生成残缺试卷。");
        // draft_ is left untouched, so the next request repairs the same passage.
        retryWith(missedRepairFeedback(id));
        return false;
    }

    void retryWith(std::string feedback)
    {
        // The counter must rise before announce(), which reports counter_ + 1 as the number of the
        // request about to start.
        ++counter_;
        feedback_ = std::move(feedback);
        announce();
    }

    const PaperBlueprint& b_;
    const std::string& assessment_;
    const AIConfiguration& config_;
    const AITransport& transport_;
    const StudyAIEngine::Updates& updates_;
    const std::stop_token& stop_;
    std::optional<WordRange> range_;
    std::vector<Stimulus> draft_;
    std::string feedback_;
    int counter_ = 0;
};

} // namespace

std::vector<Stimulus> insertMaterial(const PaperBlueprint& blueprint, const std::string& assessment,
                                     const AIConfiguration& config, const AITransport& transport,
                                     const StudyAIEngine::Updates& updates, const std::stop_token& stop)
{
    return InsertPhase(blueprint, assessment, config, transport, updates, stop).run();
}

} // namespace learnkit
