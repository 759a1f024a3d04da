#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace testsupport {

// A model's marking reply for generatedQuestion()'s rubric (M1 up to 2 marks, A1 up to 1).
inline std::string gradeReply(double m1, double a1, double confidence = 0.95, bool needsReview = false,
                              std::string feedback = "Good work")
{
    const nlohmann::json reply = {{"awards",
                                   {{{"criterionID", "M1"}, {"marks", m1}, {"evidence", "lists 2, 3, 5, 7"}, {"feedback", "ok"}},
                                    {{"criterionID", "A1"}, {"marks", a1}, {"evidence", "writes 17"}, {"feedback", "ok"}}}},
                                  {"feedback", feedback},
                                  {"confidence", confidence},
                                  {"needsReview", needsReview}};
    return reply.dump();
}

} // namespace testsupport
