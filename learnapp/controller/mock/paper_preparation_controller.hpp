#pragma once

#include "learnapp/controller/background_task.hpp"
#include "learnapp/controller/mock/paper_preparation_state.hpp"
#include "learnapp/controller/records_access.hpp"
#include "learnkit/ai/ai_configuration.hpp"
#include "learnkit/curriculum/study_schedule.hpp"
#include "learnkit/records/course_catalog.hpp"
#include "learnkit/records/exam_paper.hpp"
#include "learnkit/records/student_profile.hpp"

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace learnkit {
class StudyAIEngine;
} // namespace learnkit

namespace learnapp {

class FileChooser;

// Papers for mock exams: the AI preparation of a full component or the daily mini paper with its
// visible state, the paper ready to run, the saved papers (load, export, import) and the student's
// daily-paper settings. Main thread only; the engine runs on a pool thread and its progress is
// posted back here.
class PaperPreparationController final : public QObject {
    Q_OBJECT

public:
    // The engine for the AI settings in force; throws when they cannot make one.
    using EngineSource = std::function<std::shared_ptr<learnkit::StudyAIEngine>()>;

    // What the component needs of the rest of the controller.
    class Host {
    public:
        virtual ~Host() = default;

        virtual Activity activity() const = 0;
        // Marks the long operation that blocks the others (true while a preparation runs).
        virtual void setBusy(bool busy) = 0;
        virtual bool usingCambridge() const = 0;
        virtual std::string courseCode() const = 0;
        virtual learnkit::CourseTier courseTier() const = 0;
        virtual std::set<std::string> selectedChapters() const = 0;
        virtual learnkit::AIConfiguration aiConfiguration() const = 0;
        virtual learnkit::StudentProfile student() const = 0;
        // The administrator settings are open.
        virtual bool settingsOpen() const = 0;
        virtual FileChooser& files() = 0;
        virtual void showMessage(const std::string& text) = 0;
        virtual void showAIStatus(const std::string& text) = 0;
        // Practice switches to the curriculum, this course and the student's exam goal for it.
        virtual void practiseGoalCourse(const std::string& courseCode) = 0;
    };

    PaperPreparationController(RecordsAccess& records, Host& host, EngineSource engine, QObject* parent = nullptr);
    ~PaperPreparationController() override;

    // ---------------------------------------------------------------- read side
    const std::optional<PaperPreparationState>& paperPreparation() const { return preparation_; }
    const std::optional<learnkit::ExamPaper>& preparedPaper() const { return prepared_; }
    const std::string& selectedPaperID() const { return selectedPaperID_; }
    const std::string& generationProgress() const { return progress_; }
    bool preparing() const { return task_.has_value(); }
    // The preparation of the current course's full or daily paper, if that is what the state shows.
    std::optional<PaperPreparationState> fullPaperPreparation() const { return preparationOf(false); }
    std::optional<PaperPreparationState> dailyPaperPreparation() const { return preparationOf(true); }
    // The weighted score of the latest handed-in mock of every component of the current course.
    std::optional<double> latestQualificationScore(const std::vector<const learnkit::SessionRecord*>& studentSessions) const;

    // ---------------------------------------------------------------- write side
    // Refusals and failures go to the controller's message; outcomes of a preparation to its state.
    void selectPaper(const std::string& blueprintID);
    void prepareMock();
    void prepareDailyPaper();
    // The paper of a study-schedule task, on the course and goal it was planned for.
    void prepareScheduled(const learnkit::ScheduledPaperTask& task);
    void cancelMockPreparation();
    void setDailyMinutes(std::int64_t minutes);
    void setWeekendReplacement(bool replace);
    void useSavedPaper(const learnkit::Uuid& paperID);
    void exportPreparedPaper();
    void importMockPaper();
    // The course, tier, student or AI settings changed: the prepared paper no longer applies.
    void dropPreparedPaper();
    // A daily length changed: only a prepared daily paper goes.
    void dropPreparedDailyPaper();
    // Another record set became live: neither the paper nor the preparation applies.
    void forgetPapers();
    // Teardown: the running preparation is cancelled and its result dropped.
    void cancelTask();

Q_SIGNALS:
    void changed();

private:
    void preparePaper(const learnkit::PaperBlueprint& blueprint);
    void progressArrived(const learnkit::Uuid& preparationID, const learnkit::PaperGenerationEvent& event);
    void paperArrived(const learnkit::PaperBlueprint& blueprint, TaskResult<learnkit::ExamPaper> result);
    void finishPreparation(PaperPreparationState::Status status, std::string text);
    void importPaper(const std::filesystem::path& file);
    void changeStudent(const std::function<void(learnkit::StudentProfile&)>& apply);
    bool mayChangeSettings() const;
    std::optional<PaperPreparationState> preparationOf(bool daily) const;
    void showProgress();

    RecordsAccess& records_;
    Host& host_;
    EngineSource engine_;

    std::optional<PaperPreparationState> preparation_;
    std::optional<learnkit::ExamPaper> prepared_;
    std::string selectedPaperID_;
    std::string progress_;
    std::optional<TaskHandle> task_;
};

} // namespace learnapp
