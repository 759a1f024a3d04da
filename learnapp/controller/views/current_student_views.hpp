#pragma once

#include "learnkit/records/attempt.hpp"
#include "learnkit/records/audit_event.hpp"
#include "learnkit/records/course_insight.hpp"
#include "learnkit/records/evaluation.hpp"
#include "learnkit/records/grade_scale.hpp"
#include "learnkit/records/knowledge_catalog.hpp"
#include "learnkit/records/learning_store.hpp"
#include "learnkit/records/session_record.hpp"
#include "learnkit/records/student_index.hpp"
#include "learnkit/records/student_profile.hpp"
#include "learnkit/records/study_goal.hpp"
#include "learnkit/support/date.hpp"

#include <QObject>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace learnapp {

class Clock;
class CourseSelectionController;
class PracticeSessionController;
class RecordsController;
class SettingsController;

// The records as the screens show them for the current student, the chosen course and the session
// on screen, derived on every read. changed() follows every change of what they are derived from.
class CurrentStudentViews final : public QObject {
    Q_OBJECT

public:
    struct Sources {
        const RecordsController& records;
        const CourseSelectionController& selection;
        const PracticeSessionController& practice;
        const SettingsController& settings; // the grade style and scale
        const Clock& clock;
    };

    explicit CurrentStudentViews(const Sources& sources, QObject* parent = nullptr);

    learnkit::Date now() const;
    learnkit::StudentProfile student() const;
    std::vector<const learnkit::SessionRecord*> studentSessions() const;
    std::vector<const learnkit::Attempt*> studentAttempts() const;
    // The current student's latest goal for the chosen course, or for `courseCode`.
    std::optional<learnkit::StudyGoal> currentGoal() const;
    std::optional<learnkit::StudyGoal> goalFor(const std::string& courseCode) const;
    // The catalogue points of the chosen course and tier inside the chosen chapters.
    std::vector<learnkit::KnowledgePoint> knowledgePoints() const;
    // The student's attempts at questions of the chosen course and tier, and the mastery evidence
    // of the chosen course and chapters.
    std::vector<const learnkit::Attempt*> practiceAttempts() const;
    std::vector<learnkit::PointEvidence> practiceEvidence() const;

    // The student's last session: its result (the chosen chapters' empty result without one), score
    // and score as shown ("—" without one).
    learnkit::Evaluation lastEvaluation() const;
    std::optional<double> lastScore() const;
    std::string lastScoreText() const;
    // Written answers still waiting for marks, and those the administrator can mark.
    std::vector<const learnkit::Attempt*> pendingAnswers() const;
    std::vector<const learnkit::Attempt*> reviewableAnswers() const;
    // The student's answers counted (graded, pending, reviewable...), without listing them.
    learnkit::StudentIndex::Tally answerTally() const;

    // The session on screen: its attempts, its grade so far over the chosen chapters and its
    // newest record (while it is still open).
    std::vector<const learnkit::Attempt*> sessionAttempts() const;
    std::string gradeText() const;
    std::optional<std::size_t> currentSessionIndex() const;
    std::optional<std::size_t> openSessionIndex() const;
    std::int64_t displayedQuestionNumber() const;

    // The audit log of the current student's sessions and of no session, and the session's own counts.
    std::vector<learnkit::AuditEvent> visibleAuditEvents() const;
    std::int64_t anomalyCount() const;
    std::int64_t focusWarningCount() const;
    std::set<std::string> voidedQuestionIDs() const;

Q_SIGNALS:
    void changed();

private:
    const learnkit::LearningStore& store() const;
    const learnkit::StudentIndex& index() const;
    std::optional<std::size_t> lastSessionIndex(bool openOnly) const;
    learnkit::Evaluation evaluation(const learnkit::SessionRecord& session) const;
    std::string shownGrade(std::optional<double> percentage, int decimals) const;

    Sources sources_;
};

} // namespace learnapp
