#pragma once

#include "learnkit/ai/generation_prompts.hpp"
#include "learnkit/ai/insert_material.hpp"
#include "learnkit/ai/insert_prompts.hpp"
#include "learnkit/support/json.hpp"
#include "support/fake_model_service.hpp"
#include "support/question_fixtures.hpp"

#include <string>
#include <vector>

// A model service that writes whole papers: every author request gets a task that fits its slot,
// every review passes and every insert request gets the same business case.
namespace testsupport {

inline std::string between(const std::string& text, const std::string& before, const std::string& after)
{
    const auto start = text.find(before);
    if (start == std::string::npos) return {};
    const auto from = start + before.size();
    return text.substr(from, text.find(after, from) - from);
}

// The slot an author or reviewer request is about.
inline learnkit::ExamSlot requestedSlot(const FakeModelService::Request& request)
{
    const auto user = request.userText();
    auto text = between(user, "Exact slot requirements (if null, generate one 4–8 mark structured practice task): ", "\n");
    if (text.empty()) text = between(user, ". SLOT ", ". PAPER ");
    return learnkit::json::decode<learnkit::ExamSlot>(text);
}

inline bool authorRequest(const FakeModelService::Request& request)
{
    return request.systemText() == learnkit::authorSystemPrompt();
}

// A draft that fits the requested slot exactly; `prompt` makes it distinct.
inline learnkit::GeneratedDraft slotDraft(const FakeModelService::Request& request, std::string prompt)
{
    const auto slot = requestedSlot(request);
    learnkit::GeneratedDraft d;
    d.prompt = std::move(prompt);
    d.kind = slot.kind;
    d.explanation = "Worked answer.";
    d.points = slot.marks;
    d.knowledgeIDs = {between(request.userText(), R"("knowledgeIDs":[")", "\"")};
    for (const auto& [objective, marks] : slot.objectiveMarks)
        d.rubric.push_back({"C" + std::to_string(d.rubric.size() + 1), objective.size() == 1 ? objective + "1" : objective, marks,
                            "Shows the skill", "A sound answer", std::nullopt});
    if (slot.kind == "multipleChoice") {
        d.options = {"A answer", "B answer", "C answer", "D answer"};
        d.correctIndex = 0;
    }
    return d;
}

inline learnkit::Material businessCase()
{
    const std::vector<std::vector<std::string>> table{{"Year", "Sales"}, {"2025", "10"}};
    return {{{"S1", "The firm", "A small bakery grows.", table, {}, "", ""}, {"S2", "Costs", "Costs rise.", table, {}, "", ""}}};
}

// The reply to any request of a whole-paper generation; `take` numbers the author's drafts.
inline FakeModelService::Reply paperAuthorReply(const FakeModelService::Request& request, int take = 1)
{
    using learnkit::json::encode;
    if (request.systemText() == learnkit::insertSystemPrompt()) return FakeModelService::content(encode(businessCase()));
    if (!authorRequest(request)) return FakeModelService::content(encode(passingReview()));
    const auto slot = requestedSlot(request);
    return FakeModelService::content(encode(slotDraft(request, "Task " + slot.id + " take " + std::to_string(take) + ".")));
}

} // namespace testsupport
