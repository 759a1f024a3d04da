#pragma once

#include "learnkit/records/course_catalog.hpp"
#include "learnkit/records/exam_paper.hpp"
#include "support/question_fixtures.hpp"

#include <string>
#include <vector>

// Papers whose every question fits its slot, to break one rule at a time in tests.
// Each course's unit has a knowledge point in tests/fixtures/catalog.json.
namespace testsupport {

inline std::string fixtureUnit(const std::string& course)
{
    if (course == "0653") return "B1";
    if (course == "0500") return "R";
    return "1";
}

inline std::string fixtureChapter(const std::string& course)
{
    return learnkit::CambridgeCurriculum::chapterID(course, fixtureUnit(course));
}

inline std::string fixturePoint(const std::string& course)
{
    return course + "-" + fixtureUnit(course) + (course == "0500" ? "1" : ".1");
}

inline learnkit::Question slotQuestion(const learnkit::PaperBlueprint& b, const learnkit::ExamSlot& slot)
{
    const auto* course = learnkit::CambridgeCurriculum::courseWithID(b.courseCode);
    learnkit::GeneratedSpecification g;
    g.knowledgeIDs = {fixturePoint(b.courseCode)};
    for (const auto& [objective, marks] : slot.objectiveMarks) {
        const auto id = "C" + std::to_string(g.rubric.size() + 1);
        g.rubric.push_back(
            {id, objective.size() == 1 ? objective + "1" : objective, marks, "Shows the skill", "A sound answer", std::nullopt});
    }
    g.componentID = b.id;
    g.model = "author-model";
    g.reviewerModel = "reviewer-model";
    g.review = passingReview();
    g.createdAt = learnkit::Date(780000000);
    g.referenceDigest = std::string(64, 'b');

    learnkit::Question q;
    q.id = b.id + "-" + slot.id;
    q.chapterID = fixtureChapter(b.courseCode);
    q.prompt = "Answer the question.";
    q.points = slot.marks;
    if (slot.kind == "multipleChoice") {
        q.options = {"A", "B", "C", "D"};
        q.correctIndex = 2;
    } else {
        q.response = writtenResponse();
    }
    q.context = learnkit::CurriculumContext(b.courseCode, course->syllabus,
                                            course->tiered ? b.tier.value_or(learnkit::CourseTier::core)
                                                           : std::optional<learnkit::CourseTier>(),
                                            fixtureUnit(b.courseCode), "原创练习");
    q.generated = g;
    return q;
}

inline learnkit::ExamPaper filledPaper(const learnkit::PaperBlueprint& b, std::vector<learnkit::Stimulus> shared = {})
{
    learnkit::ExamPaper paper;
    paper.id = *learnkit::Uuid::parse("6B0F3A52-1C0D-4E55-9A1B-2F6C7D8E9A01");
    paper.blueprint = b;
    paper.sharedStimuli = std::move(shared);
    for (const auto& slot : b.slots) paper.questions[slot.id] = slotQuestion(b, slot);
    paper.createdAt = learnkit::Date(780000000);
    return paper;
}

// A shared text of `words` words.
inline learnkit::Stimulus textOfWords(std::string id, std::size_t words)
{
    std::string text;
    for (std::size_t i = 0; i < words; ++i) text += i == 0 ? "word" : " word";
    return {std::move(id), "Text", std::move(text), {}, {}, "", ""};
}

} // namespace testsupport
