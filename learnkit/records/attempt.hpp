#pragma once

#include "learnkit/records/ai_grade.hpp"
#include "learnkit/records/question.hpp"
#include "learnkit/support/boxed.hpp"
#include "learnkit/support/date.hpp"
#include "learnkit/support/json.hpp"
#include "learnkit/support/shared.hpp"
#include "learnkit/support/uuid.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace learnkit {

// Words stored in Attempt::gradingStatus.
namespace GradingStatus {
inline constexpr std::string_view aiProvisional = "aiProvisional";
inline constexpr std::string_view needsReview = "needsReview";
inline constexpr std::string_view serviceFailed = "serviceFailed";
inline constexpr std::string_view humanReviewed = "humanReviewed";
inline constexpr std::string_view unanswered = "unanswered";
} // namespace GradingStatus

// One submitted answer to one question in one session.
struct Attempt {
    Uuid id;
    Uuid sessionID;
    std::string questionID;
    std::string chapterID;
    std::int64_t selectedIndex = -1;
    bool correct = false;
    double points = 0;
    Date date;
    std::optional<Date> voidedAt;
    Boxed<std::string> voidReason;
    std::optional<std::string> responseText;
    std::optional<Question> questionSnapshot;
    std::optional<double> earnedPoints;
    std::optional<Date> gradedAt;
    Boxed<std::string> gradingNote;
    Shared<AIGrade> aiGrade;
    std::optional<std::string> gradingStatus;
    Boxed<json::Bytes> drawingPNG;
    Boxed<std::vector<GradeRevision>> gradeRevisions;
    std::optional<std::string> purpose; // "independent", "correction" or "retest"
    std::optional<Date> shownAt;
    std::optional<double> answerSeconds;
    Shared<std::vector<CriterionAward>> criterionMarks;

    // A multiple-choice answer, graded at once. The index is the caller's to keep in range.
    static Attempt choice(Uuid sessionID, const Question& question, std::int64_t selectedIndex, Date date);
    // A typed answer: numeric ones are graded at once, written ones wait for marking.
    // Throws StudyError::service when the text does not suit the question.
    static Attempt typed(Uuid sessionID, const Question& question, std::string_view responseText, Date date);

    bool isVoided() const { return voidedAt.has_value(); }
    bool isUnanswered() const;
    bool isGraded() const { return !responseText || earnedPoints; }
    double earned() const;

    bool operator==(const Attempt&) const = default;
};

template <class V>
void fields(V& v, Attempt& a)
{
    v("id", a.id);
    v("sessionID", a.sessionID);
    v("questionID", a.questionID);
    v("chapterID", a.chapterID);
    v("selectedIndex", a.selectedIndex);
    v("correct", a.correct);
    v("points", a.points);
    v("date", a.date);
    v("voidedAt", a.voidedAt);
    v("voidReason", a.voidReason);
    v("responseText", a.responseText);
    v("questionSnapshot", a.questionSnapshot);
    v("earnedPoints", a.earnedPoints);
    v("gradedAt", a.gradedAt);
    v("gradingNote", a.gradingNote);
    v("aiGrade", a.aiGrade);
    v("gradingStatus", a.gradingStatus);
    v("drawingPNG", a.drawingPNG);
    v("gradeRevisions", a.gradeRevisions);
    v("purpose", a.purpose);
    v("shownAt", a.shownAt);
    v("answerSeconds", a.answerSeconds);
    v("criterionMarks", a.criterionMarks);
}

// Marks taken unchanged from the AI grade's awards (most written answers) are kept once, with the grade.
void shareEqualParts(Attempt& attempt);

// The attempts read in place: the lists queries take and return (a history is never copied).
std::vector<const Attempt*> pointersTo(const std::vector<Attempt>& attempts);

// The earliest attempt at each question among those given, earliest first; equal dates keep their
// order. Scores and coverage count only this one, so a retry never improves a result.
std::vector<const Attempt*> earliestPerQuestion(std::vector<const Attempt*> attempts);

} // namespace learnkit
