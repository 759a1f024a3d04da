/*
 * Carries an AI-written question through three records: the draft as proposed, the verdict on it,
 * and the specification kept with the finished question. Each record has a fields function that
 * hands its members to a visitor under their JSON names, so one list serves every visitor. The
 * conversion code tests a draft together with its review, then copies the knowledge ids, rubric,
 * stimuli and drawing flag into the specification.
 */
#pragma once

#include "learnkit/records/rubric.hpp"
#include "learnkit/support/date.hpp"
#include "learnkit/support/json_fields.hpp"

#include <optional>
#include <string>
#include <vector>

namespace learnkit {

// The reviewer model's verdict on one draft.
struct ContentReview {
    // The flags start false, so a review that was never filled in does not pass.
    bool accepted = false;
    bool syllabusAligned = false;
    bool answerVerified = false;
    bool examDemandAppropriate = false;
    bool rubricVerified = false;
    std::vector<std::string> concerns;
    std::string rationale;

    // One false flag, one listed concern or an empty rationale is enough to fail. A review with
    // all five flags true and a single concern does not pass, although accepted is true.
    bool passed() const
    {
        return accepted && syllabusAligned && answerVerified && examDemandAppropriate && rubricVerified && concerns.empty()
               && !rationale.empty();
    }

    bool operator==(const ContentReview&) const = default;
};

template <class V>
void fields(V& v, ContentReview& r)
{
    v("accepted", r.accepted);
    v("syllabusAligned", r.syllabusAligned);
    v("answerVerified", r.answerVerified);
    v("examDemandAppropriate", r.examDemandAppropriate);
    v("rubricVerified", r.rubricVerified);
    v("concerns", r.concerns);
    v("rationale", r.rationale);
}

// Provenance and marking contract of an AI-written question.
struct GeneratedSpecification {
    std::vector<std::string> knowledgeIDs;
    std::vector<MarkCriterion> rubric;
    std::vector<Stimulus> stimuli;
    // The conversion stores the point's coverage key here, so the value begins with the point id
    // and can stand alone as a key.
    std::optional<std::string> requirementID;
    std::optional<std::string> componentID;
    std::string model;
    std::string reviewerModel;
    ContentReview review;
    Date createdAt;
    // Hex SHA-256 of the reference text given to the conversion; the text itself is not kept.
    std::string referenceDigest;
    bool drawingAllowed = false;

    // The knowledge key of the whole question: its requirement when it targets one, else its first point.
    std::optional<std::string> pointKey() const
    {
        if (requirementID) return requirementID;
        // The conversion accepts only a draft with exactly one knowledge id, so for its questions
        // the first id is the whole list.
        if (!knowledgeIDs.empty()) return knowledgeIDs.front();
        return std::nullopt;
    }

    bool operator==(const GeneratedSpecification&) const = default;
};

// Kept once per file: a question in the archive and in every answer to it.
template <>
inline constexpr bool json::keptOnceWhenRead<GeneratedSpecification> = true;

template <class V>
void fields(V& v, GeneratedSpecification& g)
{
    v("knowledgeIDs", g.knowledgeIDs);
    v("rubric", g.rubric);
    v("stimuli", g.stimuli);
    v("requirementID", g.requirementID);
    v("componentID", g.componentID);
    v("model", g.model);
    v("reviewerModel", g.reviewerModel);
    v("review", g.review);
    v("createdAt", g.createdAt);
    v("referenceDigest", g.referenceDigest);
    v("drawingAllowed", g.drawingAllowed);
}

// The author model's proposed question, before it becomes a Question.
struct GeneratedDraft {
    std::string prompt;
    std::string kind; // "multipleChoice", "numeric" or "written"
    std::vector<std::string> options;
    // -1 is no valid index, so a draft that leaves this unset does not point at the first option
    // by accident.
    std::int64_t correctIndex = -1;
    // Answer, tolerance and unit belong to numeric drafts: the conversion refuses a draft of
    // another kind that sets even one of them.
    std::optional<double> answer;
    std::optional<double> tolerance;
    std::optional<std::string> unit;
    std::string explanation;
    // Held as a double, but the conversion demands a whole number from 1 to 40.
    double points = 0;
    std::vector<std::string> knowledgeIDs;
    std::vector<MarkCriterion> rubric;
    std::vector<Stimulus> stimuli;
    bool drawingAllowed = false;

    bool operator==(const GeneratedDraft&) const = default;
};

template <class V>
void fields(V& v, GeneratedDraft& d)
{
    v("prompt", d.prompt);
    v("kind", d.kind);
    v("options", d.options);
    v("correctIndex", d.correctIndex);
    v("answer", d.answer);
    v("tolerance", d.tolerance);
    v("unit", d.unit);
    v("explanation", d.explanation);
    v("points", d.points);
    v("knowledgeIDs", d.knowledgeIDs);
    v("rubric", d.rubric);
    v("stimuli", d.stimuli);
    v("drawingAllowed", d.drawingAllowed);
}

} // namespace learnkit
