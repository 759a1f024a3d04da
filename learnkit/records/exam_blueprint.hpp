#pragma once

#include "learnkit/records/course_catalog.hpp"
#include "learnkit/records/rubric.hpp"
#include "learnkit/support/json_fields.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace learnkit {

// One question place of a paper.
struct ExamSlot {
    std::string id; // "Q1", "Q2", ... in paper order
    double marks = 0;
    std::string kind; // "written" or "multipleChoice"
    std::string instructions;
    std::optional<std::string> choiceGroup; // present for an optional question
    std::map<std::string, double> objectiveMarks;

    // The rubric's marks per objective ("R…" and "W…" criteria pooled as "R" and "W") equal objectiveMarks exactly.
    bool matchesRubric(const std::vector<MarkCriterion>& rubric) const;

    bool operator==(const ExamSlot&) const = default;
};

template <class V>
void fields(V& v, ExamSlot& s)
{
    v("id", s.id);
    v("marks", s.marks);
    v("kind", s.kind);
    v("instructions", s.instructions);
    v("choiceGroup", s.choiceGroup);
    v("objectiveMarks", s.objectiveMarks);
}

// One paper component of a course, or a daily mini paper. Stored papers are compared with the
// constant tables field by field, so no value written here may change.
struct PaperBlueprint {
    std::string id;
    std::string courseCode;
    std::optional<CourseTier> tier;
    std::string title;
    std::int64_t minutes = 0;
    double marks = 0;
    double weight = 0;
    bool calculator = false;
    std::vector<ExamSlot> slots;
    std::map<std::string, std::int64_t> choicesRequired;
    std::optional<std::string> materialInstructions;
    std::optional<std::vector<std::int64_t>> materialWordRange;
    std::optional<std::vector<std::string>> dailyChapterIDs;

    bool isDailyPractice() const { return dailyChapterIDs.has_value(); }
    // Compulsory slots, in slot order.
    std::vector<ExamSlot> requiredSlots() const;
    // Only optional slots, and exactly the required number of each named group.
    bool validChoices(const std::set<std::string>& selected) const;
    // Compulsory slots and the selected optional ones, in slot order; the choice is not checked.
    std::vector<ExamSlot> answerSlots(const std::set<std::string>& selected) const;

    bool operator==(const PaperBlueprint&) const = default;
};

template <class V>
void fields(V& v, PaperBlueprint& b)
{
    v("id", b.id);
    v("courseCode", b.courseCode);
    v("tier", b.tier);
    v("title", b.title);
    v("minutes", b.minutes);
    v("marks", b.marks);
    v("weight", b.weight);
    v("calculator", b.calculator);
    v("slots", b.slots);
    v("choicesRequired", b.choicesRequired);
    v("materialInstructions", b.materialInstructions);
    v("materialWordRange", b.materialWordRange);
    v("dailyChapterIDs", b.dailyChapterIDs);
}

} // namespace learnkit
