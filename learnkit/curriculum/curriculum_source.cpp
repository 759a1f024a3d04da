#include "learnkit/curriculum/curriculum_source.hpp"

#include "learnkit/curriculum/practice_templates.hpp"
#include "learnkit/curriculum/random_draws.hpp"
#include "learnkit/curriculum/written_tasks.hpp"
#include "learnkit/support/cancellation.hpp"
#include "learnkit/support/crypto.hpp"
#include "learnkit/support/study_error.hpp"

namespace learnkit {

namespace {

const std::string quality = "原创练习 · 考试难度待审核校准";

std::string identity(const std::string& chapterID, CourseTier tier, const std::string& prompt)
{
    return "cambridge-practice-v1-" + sha256Hex(chapterID + std::string(rawValue(tier)) + prompt);
}

std::string replacedAll(std::string text, std::string_view placeholder, const std::string& value)
{
    for (auto at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + value.size()))
        text.replace(at, placeholder.size(), value);
    return text;
}

std::string writtenPrompt(const WrittenTask& task, const CambridgeCourse& course, const PracticeDraws& d,
                          const std::string& place)
{
    if (course.id == "0264" || course.id == "0455" || course.id == "0452")
        return "Scenario " + place + "-" + fmt(double(d.c)) + ": the values A, B and C are " + fmt(d.a) + ", " + fmt(d.b)
               + " and " + fmt(double(d.c)) + ". Use only values requested in the task.\n\n" + task.prompt;
    if (course.id == "0500") return replacedAll(task.prompt, "{place}", place);
    return replacedAll(replacedAll(task.prompt, "{a}", fmt(d.a)), "{b}", fmt(d.b));
}

} // namespace

Question CambridgeQuestionProvider::next(const std::set<std::string>& chapterIDs, const std::optional<std::string>& excluding,
                                         std::stop_token stop) const
{
    return next(chapterIDs, excluding, {}, stop);
}

Question CambridgeQuestionProvider::next(const std::set<std::string>& chapterIDs, const std::optional<std::string>& excluding,
                                         const std::set<std::string>& rejecting, std::stop_token stop) const
{
    std::vector<Chapter> candidates;
    for (const auto& chapter : CambridgeCurriculum::chapters())
        if (chapterIDs.contains(chapter.id)) candidates.push_back(chapter);
    if (candidates.empty()) throw StudyError::service("请选择 Cambridge 2027 课程章节。");

    std::optional<Question> fallback;
    for (int attempt = 0; attempt < 64; ++attempt) {
        throwIfCancelled(stop);
        auto question = generate(drawElement(*random_, candidates));
        if (rejecting.contains(question.id)) continue;
        if (excluding && *excluding == question.id) {
            fallback = std::move(question);
            continue;
        }
        return question;
    }
    if (fallback) return *std::move(fallback);
    throw StudyError::service("没有生成未作废的新题，请管理员结束后检查出题范围。");
}

Question CambridgeQuestionProvider::generate(const Chapter& chapter) const
{
    const CambridgeCourse* course = CambridgeCurriculum::course(chapter.id);
    const CurriculumUnit* unit = nullptr;
    if (course) {
        for (const auto& candidate : course->units)
            if (chapter.id.ends_with("-" + candidate.id)) {
                unit = &candidate;
                break;
            }
    }
    if (!unit) throw StudyError::service("章节不属于已配置的 2027 课程。");

    PracticeDraws draws;
    draws.a = double(drawInteger(*random_, 3, 24));
    draws.b = double(drawInteger(*random_, 4, 18));
    draws.c = drawInteger(*random_, 2, 7);

    Question question;
    question.chapterID = chapter.id;
    question.context = CurriculumContext(course->id, course->syllabus, course->tiered ? std::optional(tier_) : std::nullopt,
                                         unit->id, quality);
    auto task = numericTask(course->id, unit->id, tier_, draws);
    if (!task && course->id == "0580") throw StudyError::service("数学章节尚未配置。"); // mathematics is never written
    if (task) {
        question.prompt = std::move(task->prompt);
        question.explanation = std::move(task->explanation);
        question.points = task->marks;
        question.response
            = ResponseSpecification{ResponseKind::numeric, task->answer, task->tolerance, std::move(task->unit), {}};
    } else {
        std::string key = course->id + "-" + unit->id;
        if (key == "0500-W") {
            static const std::vector<std::string> variants{"0500-W", "0500-W-description", "0500-W-narrative"};
            key = drawElement(*random_, variants);
        }
        const auto& tasks = writtenTasks();
        const auto found = tasks.find(key);
        if (found == tasks.end()) throw StudyError::service("该章节的书面题尚未配置，未用其他科目替代。");
        static const std::vector<std::string> places{"Harbour", "Willow", "Summit", "Orion", "Riverside"};
        const WrittenTask& written = found->second;
        question.prompt = writtenPrompt(written, *course, draws, drawElement(*random_, places));
        question.explanation = written.guidance;
        question.points = written.marks;
        question.response
            = ResponseSpecification{ResponseKind::written, std::nullopt, std::nullopt, std::nullopt, written.criteria};
    }
    question.id = identity(chapter.id, tier_, question.prompt);
    return question;
}

} // namespace learnkit
