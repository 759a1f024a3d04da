#pragma once

#include "learnkit/records/exam_blueprint.hpp"
#include "learnkit/records/question.hpp"
#include "learnkit/records/rubric.hpp"
#include "learnkit/support/date.hpp"
#include "learnkit/support/json.hpp"
#include "learnkit/support/uuid.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace learnkit {

// A complete mock paper: one question per blueprint slot and the shared material they refer to.
struct ExamPaper {
    Uuid id;
    PaperBlueprint blueprint;
    std::vector<Stimulus> sharedStimuli;
    std::map<std::string, Question> questions; // keyed by slot id
    Date createdAt;

    bool operator==(const ExamPaper&) const = default;
};

template <class V>
void fields(V& v, ExamPaper& p)
{
    v("id", p.id);
    v("blueprint", p.blueprint);
    v("sharedStimuli", p.sharedStimuli);
    v("questions", p.questions);
    v("createdAt", p.createdAt);
}

// The candidate's answer to one slot, saved while the mock runs.
struct ExamAnswer {
    std::string text;
    std::optional<std::int64_t> choice;
    std::optional<json::Bytes> drawingPNG;

    ExamAnswer() = default;
    explicit ExamAnswer(std::string text, std::optional<std::int64_t> choice = std::nullopt,
                        std::optional<json::Bytes> drawingPNG = std::nullopt)
        : text(std::move(text)), choice(choice), drawingPNG(std::move(drawingPNG))
    {
    }

    bool operator==(const ExamAnswer&) const = default;
};

template <class V>
void fields(V& v, ExamAnswer& a)
{
    v("text", a.text);
    v("choice", a.choice);
    v("drawingPNG", a.drawingPNG);
}

} // namespace learnkit
