/*
 * Turns graded answers to generated questions into earned and possible marks per knowledge key.
 * Mapper numbers the distinct coverage keys of a goal's targets and makes a small table per
 * answer, from key number to marks. AnswerMarks makes these tables ahead for one target list and
 * course; observe() takes them when they fit, makes the others itself, and groups the results by
 * key. The ready-made tables hold pointers to the answers and to the target list, so both must
 * outlive them.
 */
#include "learnkit/insights/knowledge_observations.hpp"

#include "learnkit/insights/stored_words.hpp"

#include <algorithm>
#include <optional>
#include <set>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace learnkit::LearningInsights {

namespace {

// Sums over the criteria of one answer that lead to the same key.
struct Marks {
    double earned = 0;
    double possible = 0;
};

// The criterion marks that count: the recorded ones, else the AI grade's unless an administrator
// has since replaced that total with one of their own.
const std::vector<CriterionAward>& awardsOf(const Attempt& attempt)
{
    // Returned by reference, so the empty list has to outlive the call.
    static const std::vector<CriterionAward> none;
    if (attempt.criterionMarks) return *attempt.criterionMarks;
    const auto& grade = attempt.aiGrade;
    // A reviewed total equal to the AI's keeps the AI's split: with 4 marks from the AI, a
    // reviewed 4 still uses its awards, while a reviewed 5 leaves no criterion marks.
    if (attempt.gradingStatus == GradingStatus::humanReviewed && (!grade || grade->earned() != attempt.earned())) return none;
    return grade ? grade->awards : none;
}

// Null when the criterion was given no award; the first match wins if there are several.
const CriterionAward* awardFor(const std::vector<CriterionAward>& awards, const MarkCriterion& criterion)
{
    const auto it
        = std::find_if(awards.begin(), awards.end(), [&](const CriterionAward& a) { return a.criterionID == criterion.id; });
    return it == awards.end() ? nullptr : &*it;
}

class Mapper {
public:
    Mapper(const std::vector<KnowledgePoint>& targets, std::string_view courseCode)
        : english_(courseCode == words::firstLanguageEnglish)
    {
        keyNames_.reserve(targets.size());
        for (const auto& target : targets) {
            auto key = target.coverageKey();
            if (!keys_.contains(key)) {
                // The string is stored first and the map then views the stored one: a view of the
                // local `key` would dangle after this pass. Targets that share a coverage key
                // share one index.
                keyNames_.push_back(std::move(key));
                keys_.emplace(keyNames_.back(), keyNames_.size() - 1);
            }
            ids_.insert(target.id);
        }
    }

    Mapper(const Mapper&) = delete; // keys_ views the strings of keyNames_
    Mapper& operator=(const Mapper&) = delete;

    std::size_t keyCount() const { return keyNames_.size(); }
    const std::string& keyName(std::size_t index) const { return keyNames_[index]; }

    // Target keys (by index) and their marks, in the order first met; a few per answer.
    using Table = std::vector<std::pair<std::size_t, Marks>>;

    // Clears and refills `result`, so a caller can reuse one table for many answers.
    void table(const Attempt& attempt, const GeneratedSpecification& generated, Table& result) const
    {
        result.clear();
        const auto& awards = awardsOf(attempt);
        for (const auto& criterion : generated.rubric) {
            const auto* award = awardFor(awards, criterion);
            // A criterion without an award adds nothing to the possible marks either, so it does
            // not count as a zero.
            if (!award) continue;
            forEachKey(criterion, generated, [&](const std::string& key) {
                if (auto* marks = marksFor(result, focused(key, generated))) {
                    // A criterion that leads to several keys gives each its full marks: 2 of 3 on
                    // two keys is 2 of 3 for both, not a share.
                    marks->earned += award->marks;
                    marks->possible += criterion.marks;
                }
            });
        }
        // Reached only when no criterion led to a target. The whole answer then counts for the
        // question's own key, if that is a target; First Language English has no such fallback.
        if (result.empty() && !english_) {
            if (const auto key = generated.pointKey(); key)
                if (auto* marks = marksFor(result, *key)) *marks = {attempt.earned(), attempt.points};
        }
    }

private:
    // The entry of a target key, added when new; none for a key outside the targets.
    Marks* marksFor(Table& table, const std::string& key) const
    {
        const auto target = keys_.find(key);
        if (target == keys_.end()) return nullptr;
        // A linear search is enough for the few keys of an answer. The pointer returned holds only
        // until the next call, since adding an entry may move the table.
        for (auto& [k, marks] : table)
            if (k == target->second) return &marks;
        return &table.emplace_back(target->second, Marks{}).second;
    }

    template <class Visit>
    void forEachKey(const MarkCriterion& criterion, const GeneratedSpecification& generated, Visit visit) const
    {
        // The most specific source wins: the criterion's own ids, then for English the target its
        // objective names, then the ids of the whole question. An empty list counts as none.
        if (criterion.knowledgeIDs && !criterion.knowledgeIDs->empty()) {
            for (const auto& key : *criterion.knowledgeIDs) visit(key);
            return;
        }
        if (english_) {
            const auto key = words::objectiveKey(criterion.objective);
            if (ids_.contains(key)) {
                visit(key);
                return;
            }
        }
        for (const auto& key : generated.knowledgeIDs) visit(key);
    }

    // The question's own requirement stands in for its first knowledge id.
    static const std::string& focused(const std::string& key, const GeneratedSpecification& generated)
    {
        // With question ids A and B and requirement R, key A becomes R and B stays B. Without a
        // requirement both stay as they are.
        const auto& ids = generated.knowledgeIDs;
        if (!ids.empty() && key == ids.front() && generated.requirementID) return *generated.requirementID;
        return key;
    }

    bool english_;
    // Target coverage keys: looked up for every mark of every answer, so hashed rather than ordered.
    // Reserved ahead, so the views into keyNames_ stay valid.
    std::vector<std::string> keyNames_;
    std::unordered_map<std::string_view, std::size_t> keys_;
    std::set<std::string> ids_; // target point ids
};

} // namespace

struct AnswerMarks::Parts {
    Parts(const std::vector<KnowledgePoint>& targets, std::string_view courseCode)
        : targets(&targets), courseCode(courseCode), mapper(targets, courseCode)
    {
    }

    // observe() compares this address, not the contents, to tell whether the tables fit.
    const std::vector<KnowledgePoint>* targets;
    std::string courseCode;
    Mapper mapper;
    std::unordered_map<const Attempt*, Mapper::Table> tables; // answers with a generated question
};

AnswerMarks::AnswerMarks(const std::vector<const Attempt*>& answers, const std::vector<KnowledgePoint>& targets,
                         std::string_view courseCode)
    : parts_(std::make_unique<Parts>(targets, courseCode))
{
    parts_->tables.reserve(answers.size());
    for (const auto* answer : answers) {
        const auto& snapshot = answer->questionSnapshot;
        if (!snapshot || !snapshot->generated) continue;
        // An answer that leads to no target keeps an empty table, which observe() takes as a
        // finished result instead of working it out again.
        parts_->mapper.table(*answer, *snapshot->generated, parts_->tables[answer]);
    }
}

AnswerMarks::AnswerMarks(AnswerMarks&&) noexcept = default;
// Defined here because destroying parts_ needs the complete Parts, which the header only declares.
AnswerMarks::~AnswerMarks() = default;

Observations observe(const std::vector<const Attempt*>& graded, const std::vector<KnowledgePoint>& targets,
                     std::string_view courseCode, const AnswerMarks* known)
{
    // An equal copy of the target list does not match; the answers are then mapped afresh, with
    // the same result but more work.
    const AnswerMarks::Parts* marks
        = known && known->parts_->targets == &targets && known->parts_->courseCode == courseCode ? known->parts_.get() : nullptr;
    std::optional<Mapper> own;
    // Built in place, as a Mapper can be neither copied nor moved.
    if (!marks) own.emplace(targets, courseCode);
    const Mapper& mapper = marks ? marks->mapper : *own;
    // Gathered per target first: one map entry per key rather than a lookup per observation.
    std::vector<std::vector<Observation>> byTarget(mapper.keyCount());
    Observations result;
    result.mapped.reserve(graded.size());
    Mapper::Table table;
    for (const auto* attempt : graded) {
        const auto& snapshot = attempt->questionSnapshot;
        if (!snapshot || !snapshot->generated) continue;
        const Mapper::Table* made = nullptr;
        // The tables are keyed by the answer's address, so a copy of an answer is not found and is
        // mapped below. Key numbers agree either way, as the same mapper gives them.
        if (marks)
            if (const auto found = marks->tables.find(attempt); found != marks->tables.end()) made = &found->second;
        if (!made) {
            mapper.table(*attempt, *snapshot->generated, table);
            made = &table;
        }
        for (const auto& [key, earned] : *made) {
            // Keys with zero possible marks are left out, so an observation can be divided by its
            // possible marks.
            if (!(earned.possible > 0)) continue;
            byTarget[key].push_back({attempt, earned.earned, earned.possible});
            result.mapped.insert(attempt->id);
        }
    }
    // Keys without observations get no entry in byKey.
    for (std::size_t key = 0; key < byTarget.size(); ++key)
        if (!byTarget[key].empty()) result.byKey.emplace(mapper.keyName(key), std::move(byTarget[key]));
    return result;
}

} // namespace learnkit::LearningInsights
