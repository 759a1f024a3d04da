#pragma once

#include "learnkit/records/question.hpp"

#include <string>

// Small valid questions to mutate in tests. The knowledge ids come from tests/fixtures/catalog.json.
namespace testsupport {

inline learnkit::Question choiceQuestion(std::string id = "q1", std::string chapter = "c1")
{
    return {std::move(id), std::move(chapter), "2 + 2 = ?", {"3", "4", "5"}, 1, "", 1, std::nullopt, std::nullopt, std::nullopt};
}

inline learnkit::ResponseSpecification numericResponse(double answer = 12.5, double tolerance = 0)
{
    return {learnkit::ResponseKind::numeric, answer, tolerance, std::nullopt, {}};
}

inline learnkit::ResponseSpecification writtenResponse()
{
    return {learnkit::ResponseKind::written, std::nullopt, std::nullopt, std::nullopt, {"States the rule", "Applies it"}};
}

inline learnkit::CurriculumContext mathsContext(std::string topic = "1",
                                                learnkit::CourseTier tier = learnkit::CourseTier::extended)
{
    return {"0580", "2025\u20132027", tier, std::move(topic), "原创练习 · 考试难度待审核校准"};
}

inline learnkit::ContentReview passingReview() { return {true, true, true, true, true, {}, "Solved independently."}; }

// A written 0580 unit-1 question with a generation record meeting every stored-question rule.
inline learnkit::Question generatedQuestion()
{
    learnkit::GeneratedSpecification g;
    g.knowledgeIDs = {"0580-1.1"};
    g.rubric = {{"M1", "AO1", 2, "Identifies the primes", "2, 3, 5, 7", std::nullopt},
                {"A1", "AO2", 1, "Correct total", "17", std::vector<std::string>{"0580-1.1:Core:Content:1"}}};
    g.stimuli = {{"S1", "Numbers", "Consider 1 to 10.", {}, {}, "", ""}};
    g.model = "author-model";
    g.reviewerModel = "reviewer-model";
    g.review = passingReview();
    g.createdAt = learnkit::Date(780000000);
    g.referenceDigest = std::string(64, 'a');
    learnkit::Question q{"gen-1",
                         "cambridge-2027-0580-1",
                         "Find the sum of the primes below 10.",
                         {},
                         -1,
                         "2+3+5+7",
                         3,
                         writtenResponse(),
                         mathsContext(),
                         g};
    return q;
}

} // namespace testsupport
