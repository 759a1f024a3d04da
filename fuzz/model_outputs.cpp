// The objects a model writes, decoded into records and checked as the engine does: a question draft and
// the question made of it, a content review, a marking of a written question, a report narrative.
#include "fuzz/fuzz_input.hpp"
#include "learnkit/ai/draft_grade.hpp"
#include "learnkit/records/generated_conversion.hpp"
#include "learnkit/records/knowledge_catalog.hpp"
#include "learnkit/records/report_narrative.hpp"
#include "learnkit/support/json.hpp"
#include "learnkit/support/study_error.hpp"

namespace {

using namespace learnkit;

Question converted(const GeneratedDraft& draft)
{
    static const KnowledgePoint point = *KnowledgeCatalog::point("0580-1.1");
    const ContentReview review{true, true, true, true, true, {}, "Solved independently."};
    return question(draft, point, CourseTier::extended, "0580-P2", "author-model", "reviewer-model", review,
                    "C1.1 Types of number", {});
}

// A written question with a two-criterion rubric, made the way the engine makes one.
const Question& writtenQuestion()
{
    static const Question question = [] {
        GeneratedDraft draft;
        draft.prompt = "Find the sum of the primes below 10.";
        draft.kind = "written";
        draft.explanation = "2 + 3 + 5 + 7 = 17";
        draft.points = 3;
        draft.knowledgeIDs = {"0580-1.1"};
        draft.rubric = {{"M1", "AO1", 2, "Identifies the primes", "2, 3, 5, 7", std::nullopt},
                        {"A1", "AO2", 1, "Correct total", "17", std::vector<std::string>{"0580-1.1:Core:Content:1"}}};
        draft.stimuli = {{"S1", "Numbers", "Consider 1 to 10.", {}, {}, "", ""}};
        return converted(draft);
    }();
    return question;
}

const std::vector<ReportFact> facts{{"activity", "本周练习 3 天。"}, {"0580", "数学：正确率 80%。"}};

} // namespace

int fuzzing::decode(const std::uint8_t* data, std::size_t size)
{
    const auto text = fuzzing::text(data, size);
    fuzzing::refusing<json::Error, StudyError>([&] { converted(json::decode<GeneratedDraft>(text)); });
    fuzzing::refusing<json::Error, StudyError>([&] { static_cast<void>(json::decode<ContentReview>(text).passed()); });
    fuzzing::refusing<json::Error, StudyError>([&] {
        const auto draft = json::decode<DraftGrade>(text);
        const AIGrade grade{draft.awards, draft.feedback, draft.confidence, draft.needsReview, "author-model", Date(0)};
        static_cast<void>(grade.validated(writtenQuestion()).earned());
    });
    fuzzing::refusing<json::Error, StudyError>([&] { json::decode<ReportNarrative>(text).validated(facts).rendered(facts); });
    return 0;
}
