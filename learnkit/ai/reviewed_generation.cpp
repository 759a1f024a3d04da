/*
 * Turns a knowledge point into one exam question: a model drafts it, the draft's shape is checked,
 * and a review call must approve it before it is converted to a Question. generateReviewed runs
 * this as a loop in which a malformed, rejected or repeated draft becomes a Repair, whose feedback
 * and draft go into the next author request, until one passes or the attempts run out. Transport
 * failures and cancellation are not repaired but end the loop at once. generate takes the same
 * path without events or a ready excerpt.
 */
#include "learnkit/ai/ai_study_engine.hpp"
#include "learnkit/ai/generation_prompts.hpp"
#include "learnkit/ai/model_call.hpp"
#include "learnkit/records/generated_conversion.hpp"
#include "learnkit/support/random.hpp"
#include "learnkit/support/study_error.hpp"
#include "learnkit/support/text.hpp"

#include <algorithm>

namespace learnkit {

namespace {

// Counts the first draft too, so a question gets at most two repairs.
constexpr int attempts = 3;
// Shortens only the feedback quoted in the final error; the next author request is given it uncut.
constexpr std::size_t finalFeedbackCharacters = 1000;

// The point narrowed to one requirement that applies at the tier, chosen at random.
KnowledgePoint target(const KnowledgePoint& point, CourseTier tier)
{
    // A requirement already fixed on the point is kept; only an open point is narrowed at random.
    if (point.targetRequirement) return point;
    const auto targets = KnowledgeCatalog::targets({point}, tier);
    if (targets.empty()) return point;
    return targets[uniformIndex(systemRandom(), targets.size())];
}

// A course code the curriculum does not know gets the untiered label too, since the lookup is then
// null.
std::string tierLabel(const std::string& courseCode, CourseTier tier)
{
    const auto* course = CambridgeCurriculum::courseWithID(courseCode);
    if (course && course->tiered) return std::string(rawValue(tier));
    return "Untiered (no Core/Extended tier for this syllabus)";
}

// How an error reads inside the repair instruction.
std::string textForm(const std::exception& error)
{
    if (const auto* study = dynamic_cast<const StudyError*>(&error)) return "service(\"" + study->message() + "\")";
    return error.what();
}

std::string structuralFeedback(const std::exception& error)
{
    return "Previous output failed structural verification: " + textForm(error)
           + ". Correct the JSON/marks in the supplied draft if available; return the complete corrected task. IMPORTANT: "
             "answer/tolerance/unit must be null for written, the worked answer goes only in explanation.";
}

// Throws on the first mismatch. structuralFeedback wraps the message, so it also reaches the
// author model as part of the repair instruction.
void checkStructure(const GeneratedDraft& draft, const std::optional<ExamSlot>& slot)
{
    if (text::containsIgnoringCase(draft.prompt, "Native progress fixture"))
        throw StudyError::service("服务返回了界面测试占位题，未采用；请检查模型服务配置。");
    if (!slot) {
        // Both ends are allowed: 4 and 8 points pass, 3 and 9 are refused.
        if (draft.kind != "written" || draft.points < 4 || draft.points > 8)
            throw StudyError::service("逐题练习需要 4–8 分的完整书面结构题。");
        return;
    }
    if (draft.points != slot->marks || draft.kind != slot->kind || !slot->matchesRubric(draft.rubric))
        throw StudyError::service("生成题目未符合指定组件的题型或分值。");
}

// The accepted flag alone is not enough: a review that accepts but lists one concern, or gives no
// rationale, still counts as a rejection.
bool acceptedReview(const ContentReview& r)
{
    return r.accepted && r.syllabusAligned && r.answerVerified && r.examDemandAppropriate && r.rubricVerified
           && r.concerns.empty() && !r.rationale.empty();
}

std::string rejectionFeedback(const ContentReview& review)
{
    std::string text
        = "Repair every listed concern in the supplied unaccepted draft; keep its correct parts rather than inventing another "
          "unrelated task: ";
    for (std::size_t i = 0; i < review.concerns.size(); ++i) text += (i ? "; " : "") + review.concerns[i];
    return text;
}

// A failed attempt: what the next author request is told and shown.
struct Repair {
    std::string feedback;
    // Empty on the first attempt and after a repeated question, where the next draft has to start
    // afresh.
    std::optional<GeneratedDraft> priorDraft;
};

} // namespace

Question AIStudyEngine::generate(const KnowledgePoint& point, CourseTier tier, const std::optional<ExamSlot>& slot,
                                 const std::optional<PaperBlueprint>& paper, const std::vector<Stimulus>& shared,
                                 const std::set<std::string>& avoiding, std::stop_token stop)
{
    return generateReviewed(
        point, tier, slot, paper, shared, avoiding, std::nullopt, [](const PaperGenerationEvent&) {}, std::move(stop));
}

Question AIStudyEngine::generateReviewed(const KnowledgePoint& point, CourseTier tier, const std::optional<ExamSlot>& slot,
                                         const std::optional<PaperBlueprint>& paper, const std::vector<Stimulus>& shared,
                                         const std::set<std::string>& avoiding, const std::optional<std::string>& reference,
                                         const Updates& updates, std::stop_token stop) const
{
    using Stage = PaperGenerationEvent::Stage;
    if (!point.admits(tier)) throw StudyError::service("所选考点不适用当前考试层级。");
    // Chosen once before the loop, so every attempt works on the same requirement, excerpt and
    // seed.
    const auto aim = target(point, tier);
    const auto label = tierLabel(aim.courseCode, tier);
    const auto excerpt = reference ? *reference : source_->reference(aim, stop);
    const auto seed = Uuid::random().string();
    const GenerationPromptValues values{aim, label, excerpt, paper, slot, shared};
    const auto slotID = slot ? std::optional<std::string>(slot->id) : std::nullopt;
    const auto& reviewer = config_.reviewModel();

    Repair repair;
    for (int attempt = 1;; ++attempt) {
        throwIfCancelled(stop);
        updates({Stage::writing, slotID, attempt});
        const auto author = authorUserText(values, seed, repair.feedback, repair.priorDraft);
        std::optional<GeneratedDraft> candidate;
        try {
            try {
                const auto reply = callModel(
                    *transport_, {authorSystemPrompt(), author, config_.model, std::nullopt, AIOutputShape::question}, stop);
                candidate = json::decode<GeneratedDraft>(reply);
            } catch (const json::Error& e) {
                // This reply gave no draft, so the earlier one is carried on: if attempt 1 was
                // rejected and attempt 2 does not decode, attempt 3 still sees the first draft.
                throw Repair{structuralFeedback(e), repair.priorDraft};
            }
            try {
                // Comes before the review so that a draft of the wrong shape costs no second model
                // call.
                checkStructure(*candidate, slot);
                updates({Stage::reviewing, slotID, attempt});
                const auto user = reviewerUserText(values, *candidate);
                const auto reply
                    = callModel(*transport_, {reviewerSystemPrompt(), user, reviewer, std::nullopt, AIOutputShape::review}, stop);
                const auto review = json::decode<ContentReview>(reply);
                if (!acceptedReview(review)) throw Repair{rejectionFeedback(review), candidate};
                auto question
                    = learnkit::question(*candidate, aim, tier, paper ? std::optional<std::string>(paper->id) : std::nullopt,
                                         config_.model, reviewer, review, excerpt, shared);
                if (avoiding.contains(question.id))
                    throw Repair{"The prior draft repeated an already used/voided question. Create different actual content, not "
                                 "only an ID.",
                                 std::nullopt};
                return question;
            } catch (const Repair&) {
                // Handlers are tried in order, so these rethrows must stay ahead of the
                // std::exception one. It would otherwise be free to turn a stop or a transport
                // failure into feedback and spend another attempt on it.
                throw;
            } catch (const Cancelled&) {
                throw;
            } catch (const TransportFailure&) {
                throw;
            } catch (const std::exception& e) {
                // Also reached when the review reply does not decode or the conversion throws; the
                // decoded draft goes along to be corrected.
                throw Repair{structuralFeedback(e), candidate};
            }
        } catch (const Repair& failed) {
            repair = failed;
        } catch (const TransportFailure& failure) {
            failure.rethrowUnderlying();
        }
        if (attempt == attempts)
            throw StudyError::service("题目连续未通过内容审核或结构校验，未采用不合格题。请重试或更换模型。 "
                                      + text::graphemePrefix(repair.feedback, finalFeedbackCharacters));
        // After attempt 1 fails this reports 2, the number the following writing event repeats.
        updates({Stage::retrying, slotID, attempt + 1});
    }
}

} // namespace learnkit
