/*
 * Turns a draft and its review into a question, throwing at the first check that fails. One
 * function drives the work: it looks up the course, runs the checks common to all kinds, picks the
 * answer form by kind, fills the specification, derives the id, and validates the finished
 * question in a one-chapter bank. The helpers share no changing state; besides the arguments, the
 * result depends on the course tables and on the clock read for createdAt.
 */
#include "learnkit/records/generated_conversion.hpp"

#include "learnkit/records/whole_marks.hpp"
#include "learnkit/support/crypto.hpp"
#include "learnkit/support/json.hpp"
#include "learnkit/support/study_error.hpp"
#include "learnkit/support/text.hpp"

#include <algorithm>

namespace learnkit {

namespace {

// Counted in graphemes, and applied to the prompt and the explanation separately.
constexpr std::size_t maximumTextLength = 30000;
constexpr double maximumPoints = 40;
constexpr std::size_t maximumCriteria = 30;

// Also thrown for an unknown course and for a chapter that cannot be found, so the message alone
// does not tell which check failed.
const char* const refused = "生成题目未通过结构、考点或内容审核，未进入题库。";

// What a student sees of a generated question: the input of its id.
struct StudentContent {
    std::string course;
    CourseTier tier = CourseTier::core;
    std::string prompt;
    std::vector<std::string> options;
    std::vector<Stimulus> stimuli;
    std::vector<Stimulus> shared;
    std::optional<std::string> unit;
};

template <class V>
void fields(V& v, StudentContent& c)
{
    v("course", c.course);
    v("tier", c.tier);
    v("prompt", c.prompt);
    v("options", c.options);
    v("stimuli", c.stimuli);
    v("shared", c.shared);
    v("unit", c.unit);
}

bool fitsLength(const std::string& text) { return !text.empty() && text::hasAtMostGraphemes(text, maximumTextLength); }

bool validDraftRubric(const GeneratedDraft& draft, std::string_view course, CourseTier tier)
{
    // The size is tested first, so a list of 31 criteria is refused before its marks are looked
    // at.
    if (draft.rubric.size() > maximumCriteria || !validRubric(draft.rubric, draft.points)) return false;
    return std::all_of(draft.rubric.begin(), draft.rubric.end(),
                       [&](const MarkCriterion& c) { return c.validKnowledge(course, tier); });
}

// The checks every kind of draft must pass, all refused with the same general message.
void checkGeneral(const GeneratedDraft& draft, const KnowledgePoint& point, CourseTier tier, const ContentReview& review)
{
    // Points must be whole and within 1 to 40, so 2.5 and 41 both fail. The knowledge list must
    // equal a list holding just the target's id: an empty list, a second id or the same id twice
    // is refused.
    const bool valid = fitsLength(draft.prompt) && !text::containsIgnoringCase(draft.prompt, "Native progress fixture")
                       && fitsLength(draft.explanation) && isWholeNumber(draft.points) && draft.points >= 1
                       && draft.points <= maximumPoints && draft.knowledgeIDs == std::vector<std::string>{point.id}
                       && validDraftRubric(draft, point.courseCode, tier) && validStimuli(draft.stimuli) && review.passed();
    if (!valid) throw StudyError::service(refused);
}

std::vector<std::string> requirements(const std::vector<MarkCriterion>& rubric)
{
    std::vector<std::string> texts;
    texts.reserve(rubric.size());
    for (const auto& criterion : rubric) texts.push_back(criterion.requirement);
    return texts;
}

// An optional counts as set whatever it holds, so an answer of 0 or an empty unit still makes this
// true.
bool hasAutomaticMarking(const GeneratedDraft& draft) { return draft.answer || draft.tolerance || draft.unit; }

// The answer form the draft's kind asks for; absent for multiple choice.
std::optional<ResponseSpecification> responseFor(const GeneratedDraft& draft)
{
    if (draft.kind == "multipleChoice") {
        // A choice question is worth exactly 1 point and has exactly 4 options; a draft with 5
        // options or 2 points is refused here even if it passed the general checks.
        if (draft.points != 1 || draft.options.size() != 4 || hasAutomaticMarking(draft) || draft.drawingAllowed)
            throw StudyError::service("选择题的答案格式无效。");
        return std::nullopt;
    }
    if (draft.kind == "numeric") {
        if (draft.drawingAllowed) throw StudyError::service("带步骤或作图的题须用书面作答。");
        // The three numeric fields are passed on as the draft has them, absent ones included; the
        // rubric's requirement texts follow in rubric order.
        return ResponseSpecification{ResponseKind::numeric, draft.answer, draft.tolerance, draft.unit,
                                     requirements(draft.rubric)};
    }
    if (draft.kind == "written") {
        if (hasAutomaticMarking(draft)) throw StudyError::service("书面题不能包含数字自动评分字段。");
        return ResponseSpecification{ResponseKind::written, std::nullopt, std::nullopt, std::nullopt, requirements(draft.rubric)};
    }
    // Kinds are compared exactly, letter case included, so "Written" ends here too.
    throw StudyError::service("生成题型不受支持。");
}

// Options compared as Unicode scalars of their composed form, so the id ignores option order.
std::vector<std::string> sortedOptions(const std::vector<std::string>& options)
{
    // The composed form serves only as the sort key; the text returned is the option as drafted.
    // Comparing UTF-8 strings byte by byte gives the same order as comparing their scalars.
    std::vector<std::pair<std::string, std::string>> keyed;
    keyed.reserve(options.size());
    for (const auto& option : options) keyed.emplace_back(text::nfc(option), option);
    // Only the keys are compared, and the sort is stable, so options with equal composed forms
    // keep their draft order.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> sorted;
    sorted.reserve(keyed.size());
    for (auto& [key, option] : keyed) sorted.push_back(std::move(option));
    return sorted;
}

// Stored ids depend on this exact text: keep the canonical form and the field list unchanged.
std::string questionID(const GeneratedDraft& draft, std::string_view course, CourseTier tier, const std::vector<Stimulus>& shared)
{
    // Values are matched to members by position, so their order must follow StudentContent.
    // Trimming keeps outer whitespace in the prompt from changing the id, while the question
    // itself keeps the prompt as drafted. The unit enters only for numeric drafts.
    StudentContent content{std::string(course),
                           tier,
                           text::trimmed(draft.prompt),
                           sortedOptions(draft.options),
                           draft.stimuli,
                           shared,
                           draft.kind == "numeric" ? draft.unit : std::nullopt};
    const auto digest = sha256Hex(json::encode(content, json::Form::canonical));
    // The digest has 64 hex digits; the first 24 keep 96 bits, and with the 8-character prefix an
    // id is 32 characters long.
    return "ai-2027-" + digest.substr(0, 24);
}

} // namespace

Question question(const GeneratedDraft& draft, const KnowledgePoint& point, CourseTier tier,
                  const std::optional<std::string>& component, const std::string& model, const std::string& reviewer,
                  const ContentReview& review, std::string_view reference, const std::vector<Stimulus>& shared)
{
    const auto* course = CambridgeCurriculum::courseWithID(point.courseCode);
    if (!course) throw StudyError::service(refused);
    // This runs before the answer form is chosen, so a draft that breaks both a general rule and a
    // rule of its kind gets the general message.
    checkGeneral(draft, point, tier, review);
    auto response = responseFor(draft);

    GeneratedSpecification generated;
    generated.knowledgeIDs = draft.knowledgeIDs;
    generated.rubric = draft.rubric;
    generated.stimuli = draft.stimuli;
    // The test is needed because coverageKey() falls back to the plain point id, which would
    // otherwise be stored as if it named a requirement.
    if (point.targetRequirement) generated.requirementID = point.coverageKey();
    generated.componentID = component;
    generated.model = model;
    generated.reviewerModel = reviewer;
    generated.review = review;
    generated.createdAt = Date::now();
    generated.referenceDigest = sha256Hex(reference);
    generated.drawingAllowed = draft.drawingAllowed;

    Question result;
    // The correct index, explanation, points and rubric are not part of the id: two drafts that
    // differ only in these get the same one. The creation time is left out as well, so converting
    // a draft again repeats its id.
    result.id = questionID(draft, course->id, tier, shared);
    result.chapterID = point.chapterID();
    result.prompt = draft.prompt;
    result.options = draft.options;
    result.correctIndex = draft.correctIndex;
    result.explanation = draft.explanation;
    result.points = draft.points;
    result.response = std::move(response);
    // The context names a tier only for a tiered course, but the id includes the tier either way,
    // so the same draft converted for two tiers gets two ids.
    result.context
        = CurriculumContext(course->id, course->syllabus, course->tiered ? std::optional<CourseTier>(tier) : std::nullopt,
                            point.unitID, "大纲约束原创题 · 模型审核通过");
    result.generated = std::move(generated);

    // A point whose unit is not one of its course's chapters cannot be placed: refuse rather than
    // let the bank check report a bank without chapters.
    const auto chapters = course->chapters();
    const auto chapter
        = std::find_if(chapters.begin(), chapters.end(), [&](const Chapter& c) { return c.id == result.chapterID; });
    if (chapter == chapters.end()) throw StudyError::service(refused);
    // The bank holds just this question and its chapter, so the check needs no other records. If
    // it throws, no question is returned.
    QuestionBank{3, {*chapter}, {result}}.validated();
    return result;
}

} // namespace learnkit
