#pragma once

#include "learnkit/records/course_catalog.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace learnkit {

// One line of a marking rubric.
struct MarkCriterion {
    std::string id;
    std::string objective;
    double marks = 0;
    std::string requirement;
    std::string expected;
    std::optional<std::vector<std::string>> knowledgeIDs;

    // Whether the knowledge ids suit a question of this course and tier.
    bool validKnowledge(std::string_view course, CourseTier tier) const;

    bool operator==(const MarkCriterion&) const = default;
};

template <class V>
void fields(V& v, MarkCriterion& c)
{
    v("id", c.id);
    v("objective", c.objective);
    v("marks", c.marks);
    v("requirement", c.requirement);
    v("expected", c.expected);
    v("knowledgeIDs", c.knowledgeIDs);
}

struct PlotPoint {
    double x = 0;
    double y = 0;
    bool operator==(const PlotPoint&) const = default;
};

template <class V>
void fields(V& v, PlotPoint& p)
{
    v("x", p.x);
    v("y", p.y);
}

// Shared source material: a passage, a table, a plotted series, or a mix.
struct Stimulus {
    std::string id;
    std::string title;
    std::string text;
    std::vector<std::vector<std::string>> table; // first row holds the headings
    std::vector<PlotPoint> plot;
    std::string xLabel;
    std::string yLabel;

    // Within the size and shape limits, and not empty.
    bool valid() const;

    bool operator==(const Stimulus&) const = default;
};

template <class V>
void fields(V& v, Stimulus& s)
{
    v("id", s.id);
    v("title", s.title);
    v("text", s.text);
    v("table", s.table);
    v("plot", s.plot);
    v("xLabel", s.xLabel);
    v("yLabel", s.yLabel);
}

// Not empty, no id twice, every criterion filled in with positive whole marks, the marks adding up to `points`.
bool validRubric(const std::vector<MarkCriterion>& rubric, double points);
// Every stimulus valid, no id twice.
bool validStimuli(const std::vector<Stimulus>& stimuli);

} // namespace learnkit
