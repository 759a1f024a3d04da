#pragma once

#include "learnapp/controller/records_access.hpp"
#include "learnapp/controller/views/student_figures.hpp"
#include "learnapp/platform/clock.hpp"
#include "learnkit/ai/ai_configuration.hpp"
#include "learnkit/records/attempt.hpp"
#include "learnkit/records/course_catalog.hpp"
#include "learnkit/records/course_insight.hpp"
#include "learnkit/records/daily_course_progress.hpp"
#include "learnkit/records/grade_scale.hpp"
#include "learnkit/records/practice_recommendation.hpp"
#include "learnkit/records/session_record.hpp"
#include "learnkit/records/student_profile.hpp"
#include "learnkit/records/study_report.hpp"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace learnapp {

// The practice a recommendation asks for: one knowledge point of one course goal.
struct TargetedPractice {
    std::string courseCode;
    learnkit::CourseTier tier = learnkit::CourseTier::core;
    std::string chapterID;
    std::string coverageKey;
};

// Students and their exam goals: who the current student is, what their records say, and the
// operations that add, edit, switch profiles and record goals. Keeps no state of its own besides
// figures cached from the records; every change goes through the records, all or nothing. Main
// thread only.
class StudentsController final : public QObject {
    Q_OBJECT

public:
    // What the component needs of the rest of the controller.
    class Host {
    public:
        virtual ~Host() = default;

        virtual Activity activity() const = 0;
        // The administrator settings are open (only ever after the password).
        virtual bool settingsOpen() const = 0;
        // The student's own profile sheet is shown.
        virtual bool profileSheetOpen() const = 0;
        // Ends the mandatory entry step, then closes the profile sheet.
        virtual void closeProfileSheet() = 0;
        virtual learnkit::AIConfiguration aiConfiguration() const = 0;
        virtual learnkit::GradeStyle gradeStyle() const = 0;
        virtual learnkit::GradeScale gradeScale() const = 0;
        // Shows a failure to the user (the controller's message).
        virtual void showMessage(const std::string& text) = 0;
        // Another student became current: forget the practice target, the course detail and reports
        // sheets with the report to open and the prepared paper; take the tier from the new
        // student's goal; rebuild the curriculum question source when it is in use.
        virtual void studentChanged() = 0;
        // A new goal was recorded: forget the practice target.
        virtual void goalRecorded() = 0;
        // Switches practice to this point of the curriculum (source, course, tier, one chapter, the
        // target), closes the reports and course detail sheets and starts a session.
        virtual void practise(const TargetedPractice& target) = 0;
        // Calls `tick` every `milliseconds` until the ticker goes.
        virtual std::unique_ptr<Ticker> repeat(const std::string& name, int milliseconds, std::function<void()> tick) = 0;
    };

    // How often the student's day is looked at.
    static constexpr int dayWatchMilliseconds = 60'000;

    StudentsController(RecordsAccess& records, Host& host, QObject* parent = nullptr);
    ~StudentsController() override;

    // ---------------------------------------------------------------- read side
    learnkit::StudentProfile student() const;
    std::vector<const learnkit::SessionRecord*> studentSessions() const;
    std::vector<const learnkit::Attempt*> studentAttempts() const;
    std::vector<learnkit::CourseInsight> courseInsights() const;
    // Starts computing the course figures off the main thread, for the screens to find when they
    // first ask (right after launch, while the window draws the rest); courseInsightsComputed()
    // tells when that work ended.
    void computeCourseInsightsAhead();
    // Whether courseInsights() would answer without computing or waiting.
    bool courseInsightsAtHand() const;
    std::optional<learnkit::CourseInsight> insight(const std::string& courseCode, learnkit::Date asOf) const;
    // The course's score over the student's last 30 days.
    std::vector<learnkit::TrendPoint> courseTrend(const std::string& courseCode, learnkit::Date now) const;
    // The same when it is already known; else none, and it is computed off the main thread:
    // courseTrendKnown() tells when to ask again.
    std::optional<std::vector<learnkit::TrendPoint>> knownCourseTrend(const std::string& courseCode, learnkit::Date now);
    std::vector<learnkit::DailyCourseProgress> todayCourseProgress() const;
    learnkit::Date latestStudentGradingDate() const;
    std::optional<learnkit::StudyReport> latestReport() const;
    std::string scoreText(std::optional<double> score) const;
    // A course's score, marked provisional while its evidence is not sufficient.
    std::string courseScoreText(const learnkit::CourseInsight& insight) const;
    bool canManagePersonalProfile() const;
    learnkit::Date now() const { return records_.now(); }
    const learnkit::LearningStore& store() const { return records_.store(); }
    bool aiEnabled() const { return host_.aiConfiguration().enabled; }
    learnkit::GradeStyle gradeStyle() const { return host_.gradeStyle(); }
    learnkit::GradeScale gradeScale() const { return host_.gradeScale(); }
    Activity activity() const { return host_.activity(); }

    // ---------------------------------------------------------------- write side
    // Failures go to the controller's message; refused calls do nothing.
    void switchStudent(const learnkit::Uuid& id);
    void startTargeted(const learnkit::PracticeRecommendation& recommendation);
    // These throw StudyError (or the write's error) for the calling screen to show.
    void useStudentProfile(const learnkit::Uuid& id);
    void savePersonalProfile(const std::string& name, const std::string& timeZoneID,
                             const learnkit::CourseIntegers& dailyCourseTargets, std::int64_t weeklyDays, bool createNew);
    void saveStudent(const learnkit::StudentProfile& profile);
    void saveGoal(const std::string& courseCode, std::optional<learnkit::CourseTier> tier, const std::set<std::string>& chapters);

public Q_SLOTS:
    // The owner calls this whenever the records changed.
    void recordsChanged();

Q_SIGNALS:
    void changed();
    // The student's calendar day turned since the last look: the figures of "today" are others.
    void dayChanged();
    // A course trend asked for off the main thread is known, or its work was stopped.
    void courseTrendKnown();
    // The course figures computed ahead are there, or their work was stopped.
    void courseInsightsComputed();

private:
    void watchDay();
    void computeCourseTrend(StudentFigures::Inputs inputs, const std::string& courseCode, learnkit::Date now);
    void activateStudent(const learnkit::Uuid& id);
    void persistStudent(const learnkit::StudentProfile& profile);
    bool administratorMayEdit() const;

    RecordsAccess& records_;
    Host& host_;
    mutable StudentFigures figures_;
    std::optional<learnkit::Date> day_; // the start of the student's day at the last look
    std::unique_ptr<Ticker> dayWatch_;
    std::optional<StudentFigures::Inputs> trendComputing_; // a trend being computed off the main thread
};

} // namespace learnapp
