#pragma once

#include "learnkit/records/chapter.hpp"
#include "learnkit/records/generated.hpp"
#include "learnkit/records/response.hpp"
#include "learnkit/support/shared.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace learnkit {

// One multiple-choice, numeric or written task with its marks.
struct Question {
    std::string id;
    std::string chapterID;
    std::string prompt;
    std::vector<std::string> options;
    std::int64_t correctIndex = -1;
    std::string explanation;
    double points = 0;
    std::optional<ResponseSpecification> response;
    std::optional<CurriculumContext> context;
    Shared<GeneratedSpecification> generated; // only AI-written questions have one

    // "单选题", "计算填空" or "书面作答".
    std::string typeLabel() const;
    // Answer form and curriculum placement are consistent.
    bool validResponse() const;
    // No generation record, or one that meets every rule for stored generated questions.
    bool validGenerated() const;

    bool operator==(const Question&) const = default;
};

template <class V>
void fields(V& v, Question& q)
{
    v("id", q.id);
    v("chapterID", q.chapterID);
    v("prompt", q.prompt);
    v("options", q.options);
    v("correctIndex", q.correctIndex);
    v("explanation", q.explanation);
    v("points", q.points);
    v("response", q.response);
    v("context", q.context);
    v("generated", q.generated);
}

// A self-contained, versioned set of chapters and questions: the exchange format for questions.
struct QuestionBank {
    std::int64_t schemaVersion = 1;
    std::vector<Chapter> chapters;
    std::vector<Question> questions;

    // Returns the bank unchanged, or throws StudyError::invalidBank with the first failing rule's message.
    const QuestionBank& validated() const;
};

template <class V>
void fields(V& v, QuestionBank& b)
{
    v("schemaVersion", b.schemaVersion);
    v("chapters", b.chapters);
    v("questions", b.questions);
}

} // namespace learnkit
