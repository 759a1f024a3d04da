#pragma once

#include "learnkit/records/learning_store.hpp"
#include "learnkit/records/study_report.hpp"
#include "learnkit/support/calendar.hpp"
#include "support/student_fixtures.hpp"

#include <string>

// A learning store for report building: one student in Shanghai, sessions and answers added by
// the test (a returned reference lasts until the next addition). Every answer is a generated choice
// question of one course unit, worth 2 marks, whose whole-question evidence goes to one knowledge
// key of the catalogue fixture.
namespace testsupport {

struct CourseUnit {
    std::string course;
    std::optional<learnkit::CourseTier> tier;
    std::string chapter;
};

inline const CourseUnit mathsUnitOne{"0580", learnkit::CourseTier::core, "cambridge-2027-0580-1"};
inline const CourseUnit economicsUnitOne{"0455", std::nullopt, "cambridge-2027-0455-1"};

inline learnkit::Question keyedQuestion(std::string id, std::string key, const CourseUnit& unit = mathsUnitOne)
{
    learnkit::GeneratedSpecification g;
    g.knowledgeIDs = {std::move(key)};
    g.model = "author-model";
    g.createdAt = learnkit::Date(780000000);
    return {std::move(id),
            unit.chapter,
            "Which?",
            {"right", "wrong"},
            0,
            "",
            2,
            std::nullopt,
            learnkit::CurriculumContext{unit.course, "2027", unit.tier, "1", "q"},
            g};
}

// Ids with a recognisable last byte, so the tests can name records.
inline learnkit::Uuid numberedID(int group, int n)
{
    learnkit::Uuid::Bytes bytes{};
    bytes[0] = static_cast<std::uint8_t>(group);
    bytes[15] = static_cast<std::uint8_t>(n);
    return learnkit::Uuid(bytes);
}

struct ReportStore {
    learnkit::LearningStore store;
    learnkit::StudentProfile student = studentProfile();
    learnkit::Calendar calendar{"Asia/Shanghai"};
    int made = 0;

    learnkit::Date at(int day, int hour, int minute = 0) const { return calendar.date(2025, 3, day, hour, minute); }

    learnkit::StudyGoal& goal(std::optional<learnkit::Date> createdAt = std::nullopt, const CourseUnit& unit = mathsUnitOne)
    {
        learnkit::StudyGoal g{numberedID(3, ++made),
                              student.id,
                              unit.course,
                              2027,
                              unit.tier,
                              {unit.chapter},
                              createdAt.value_or(calendar.date(2025, 1, 1))};
        store.studyGoals.push_back(g);
        return store.studyGoals.back();
    }

    learnkit::SessionRecord& session(learnkit::Date startedAt, std::optional<learnkit::Date> endedAt,
                                     std::optional<learnkit::Uuid> owner = std::nullopt)
    {
        learnkit::SessionRecord s;
        s.id = numberedID(1, ++made);
        s.startedAt = startedAt;
        s.endedAt = endedAt;
        s.source = "practice";
        s.mode = "focus";
        s.studentID = owner.value_or(student.id);
        store.sessions.push_back(s);
        return store.sessions.back();
    }

    learnkit::Attempt& answer(const learnkit::Uuid& sessionID, const std::string& questionID, const std::string& key,
                              learnkit::Date date, bool correct = true, const CourseUnit& unit = mathsUnitOne)
    {
        auto a = learnkit::Attempt::choice(sessionID, keyedQuestion(questionID, key, unit), correct ? 0 : 1, date);
        a.id = numberedID(2, ++made);
        store.attempts.push_back(a);
        return store.attempts.back();
    }

    learnkit::StudyTimeSpan& span(const learnkit::Uuid& sessionID, learnkit::StudyPhase phase, learnkit::Date startedAt,
                                  learnkit::Date endedAt, double seconds)
    {
        learnkit::StudyTimeSpan s;
        s.id = numberedID(4, ++made);
        s.sessionID = sessionID;
        s.phase = phase;
        s.startedAt = startedAt;
        s.endedAt = endedAt;
        s.seconds = seconds;
        store.timeSpans.push_back(s);
        return store.timeSpans.back();
    }

    void keep(const learnkit::StudyReport& report) { store.reportSnapshots.push_back(report); }
};

} // namespace testsupport
