#pragma once

#include "learnkit/records/study_goal.hpp"
#include "learnkit/support/date.hpp"
#include "learnkit/support/uuid.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace learnkit {

// The mastery of one knowledge point, keyed by its coverage key.
struct PointEvidence {
    std::string id;
    std::string chapterID;
    std::string title; // syllabus id · title
    double percentage = 0;
    std::int64_t independentCount = 0; // every observation, not only those weighed
    Date lastAnsweredAt;
    Date dueAt;
    bool provisional = false; // a weighed answer carries only a provisional AI grade

    bool operator==(const PointEvidence&) const = default;
};

template <class V>
void fields(V& v, PointEvidence& e)
{
    v("id", e.id);
    v("chapterID", e.chapterID);
    v("title", e.title);
    v("percentage", e.percentage);
    v("independentCount", e.independentCount);
    v("lastAnsweredAt", e.lastAnsweredAt);
    v("dueAt", e.dueAt);
    v("provisional", e.provisional);
}

struct ChapterInsight {
    std::string id;
    std::string title;
    std::optional<double> percentage; // absent until a point of the chapter has evidence
    std::int64_t assessed = 0;
    std::int64_t total = 0;

    bool operator==(const ChapterInsight&) const = default;
};

template <class V>
void fields(V& v, ChapterInsight& c)
{
    v("id", c.id);
    v("title", c.title);
    v("percentage", c.percentage);
    v("assessed", c.assessed);
    v("total", c.total);
}

// One handed-in mock exam of the course; `id` is the session that ran it.
struct MockScoreRecord {
    Uuid id;
    std::string component;
    Date date;
    std::optional<double> percentage;
    bool abandoned = false;

    bool operator==(const MockScoreRecord&) const = default;
};

template <class V>
void fields(V& v, MockScoreRecord& m)
{
    v("id", m.id);
    v("component", m.component);
    v("date", m.date);
    v("percentage", m.percentage);
    v("abandoned", m.abandoned);
}

// The mastery profile of one course goal at one moment.
struct CourseInsight {
    StudyGoal goal;
    std::string title;
    std::optional<double> score;
    std::vector<PointEvidence> points;
    std::vector<ChapterInsight> chapters;
    std::int64_t independentAnswers = 0;
    std::optional<std::int64_t> mappedAnswers; // absent only in reports stored before it existed
    std::int64_t corrections = 0;
    std::int64_t pending = 0;
    std::int64_t voided = 0;
    std::int64_t unmapped = 0;
    std::int64_t learningDays = 0;
    bool provisional = false;
    std::vector<MockScoreRecord> mockScores;

    static constexpr std::int64_t sufficientAnswers = 20;
    static constexpr std::int64_t sufficientDays = 3;
    static constexpr double sufficientCoverage = 0.6;

    const Uuid& id() const { return goal.id; }
    // The share of the goal's target points with evidence; 0 when the goal has no targets.
    double coverage() const;
    bool sufficient() const;
    std::string evidenceLabel() const;

    bool operator==(const CourseInsight&) const = default;
};

template <class V>
void fields(V& v, CourseInsight& i)
{
    v("goal", i.goal);
    v("title", i.title);
    v("score", i.score);
    v("points", i.points);
    v("chapters", i.chapters);
    v("independentAnswers", i.independentAnswers);
    v("mappedAnswers", i.mappedAnswers);
    v("corrections", i.corrections);
    v("pending", i.pending);
    v("voided", i.voided);
    v("unmapped", i.unmapped);
    v("learningDays", i.learningDays);
    v("provisional", i.provisional);
    v("mockScores", i.mockScores);
}

} // namespace learnkit
