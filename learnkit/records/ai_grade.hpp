#pragma once

#include "learnkit/support/date.hpp"
#include "learnkit/support/shared.hpp"

#include <optional>
#include <string>
#include <vector>

namespace learnkit {

struct Question;

// Marks given for one rubric criterion, with the evidence that earned them.
struct CriterionAward {
    std::string criterionID;
    double marks = 0;
    std::string evidence;
    std::string feedback;

    bool operator==(const CriterionAward&) const = default;
};

template <class V>
void fields(V& v, CriterionAward& a)
{
    v("criterionID", a.criterionID);
    v("marks", a.marks);
    v("evidence", a.evidence);
    v("feedback", a.feedback);
}

// One criterion-by-criterion marking of a written or drawn answer.
struct AIGrade {
    std::vector<CriterionAward> awards;
    std::string feedback;
    double confidence = 0;
    bool needsReview = false;
    std::string model;
    Date date;

    // The sum of the awarded marks.
    double earned() const;
    // Returns the grade unchanged, or throws StudyError::service when it does not fit the question's rubric.
    const AIGrade& validated(const Question& question) const;

    bool operator==(const AIGrade&) const = default;
};

template <class V>
void fields(V& v, AIGrade& g)
{
    v("awards", g.awards);
    v("feedback", g.feedback);
    v("confidence", g.confidence);
    v("needsReview", g.needsReview);
    v("model", g.model);
    v("date", g.date);
}

// One administrator grading change, keeping the state it replaced.
struct GradeRevision {
    std::optional<double> previousMarks;
    double newMarks = 0;
    std::string note;
    Date date;
    Shared<std::vector<CriterionAward>> previousCriteria;
    Shared<std::vector<CriterionAward>> newCriteria;
    std::optional<Date> previousDate;
    std::optional<std::string> previousStatus;

    bool operator==(const GradeRevision&) const = default;
};

template <class V>
void fields(V& v, GradeRevision& r)
{
    v("previousMarks", r.previousMarks);
    v("newMarks", r.newMarks);
    v("note", r.note);
    v("date", r.date);
    v("previousCriteria", r.previousCriteria);
    v("newCriteria", r.newCriteria);
    v("previousDate", r.previousDate);
    v("previousStatus", r.previousStatus);
}

} // namespace learnkit
