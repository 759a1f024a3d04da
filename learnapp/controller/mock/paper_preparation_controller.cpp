// Paper preparation runs the engine on a pool thread. Its progress events are posted to the main
// thread as they come (never waited on there) and applied only to the preparation they belong to;
// a cancelled or failed preparation stores nothing.
#include "learnapp/controller/mock/paper_preparation_controller.hpp"

#include "learnapp/platform/atomic_file.hpp"
#include "learnapp/platform/file_chooser.hpp"
#include "learnkit/ai/study_ai_engine.hpp"
#include "learnkit/curriculum/daily_papers.hpp"
#include "learnkit/curriculum/exam_blueprints.hpp"
#include "learnkit/curriculum/exam_paper_check.hpp"
#include "learnkit/support/cancellation.hpp"
#include "learnkit/support/json.hpp"
#include "learnkit/support/study_error.hpp"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <limits>

namespace learnapp {

using namespace learnkit;
using Status = PaperPreparationState::Status;

namespace {

// Decimal megabytes, matching the 10 MB named in importPaper's error text; change the two
// together.
constexpr std::size_t maxPaperFileBytes = 10'000'000;
// One text covers each refusal in prepareMock: a session or other work in progress, the model
// service switched off, or a selected paper that the course does not have.
const std::string mockRefused = "请启用模型服务并选择模拟卷组件。";
const std::string dailyRefused = "每日小卷需要启用远程模型服务。";

// Cuts the fraction off instead of rounding, so 79.9 is shown as 79. The value has to fit a 64-bit
// integer, as the conversion is undefined otherwise.
std::string wholeNumber(double value) { return std::to_string(static_cast<std::int64_t>(std::trunc(value))); }

} // namespace

PaperPreparationController::PaperPreparationController(RecordsAccess& records, Host& host, EngineSource engine, QObject* parent)
    : QObject(parent), records_(records), host_(host), engine_(std::move(engine))
{
}

PaperPreparationController::~PaperPreparationController() { cancelTask(); }

// Drops the handle as well as cancelling. cancelMockPreparation keeps it instead, because
// paperArrived still reads the cancelled flag from it.
void PaperPreparationController::cancelTask()
{
    if (task_) task_->cancel();
    task_ = std::nullopt;
}

// Gives the preparation only to the view of its own kind and course. Switching course hides it
// without ending it, and switching back shows it again.
std::optional<PaperPreparationState> PaperPreparationController::preparationOf(bool daily) const
{
    if (!preparation_ || preparation_->blueprint.isDailyPractice() != daily) return std::nullopt;
    if (preparation_->blueprint.courseCode != host_.courseCode()) return std::nullopt;
    return preparation_;
}

void PaperPreparationController::showProgress()
{
    progress_ = preparation_ ? preparation_->message() : "";
    Q_EMIT changed();
}

void PaperPreparationController::selectPaper(const std::string& blueprintID)
{
    // Stored without a check; prepareMock looks the id up among the papers of the course and tier
    // then selected.
    selectedPaperID_ = blueprintID;
    Q_EMIT changed();
}

void PaperPreparationController::prepareMock()
{
    const auto a = host_.activity();
    if (!host_.usingCambridge() || a.active || a.starting || a.busy || !host_.aiConfiguration().enabled) {
        host_.showMessage(mockRefused);
        return;
    }
    const auto papers = ExamBlueprints::papers(host_.courseCode(), host_.courseTier());
    const auto chosen
        = std::find_if(papers.begin(), papers.end(), [&](const PaperBlueprint& b) { return b.id == selectedPaperID_; });
    // An id left over from another course or tier is not found here and ends in the refusal.
    if (chosen == papers.end()) {
        host_.showMessage(mockRefused);
        return;
    }
    preparePaper(*chosen);
}

void PaperPreparationController::prepareDailyPaper()
{
    const auto a = host_.activity();
    if (!host_.usingCambridge() || a.active || a.starting || a.busy || !host_.aiConfiguration().enabled) {
        host_.showMessage(dailyRefused);
        return;
    }
    std::optional<PaperBlueprint> blueprint;
    // The blueprint is made before any state changes, so a throw costs only a message and leaves
    // an earlier prepared paper in place.
    try {
        const auto course = host_.courseCode();
        blueprint = DailyPaperBlueprints::make(course, host_.courseTier(), host_.student().dailyMinutes(course),
                                               host_.selectedChapters());
    } catch (const std::exception& e) {
        host_.showMessage(e.what());
        return;
    }
    preparePaper(*blueprint);
}

void PaperPreparationController::prepareScheduled(const ScheduledPaperTask& task)
{
    if (!mayChangeSettings()) return;
    const auto studentID = host_.student().id;
    if (task.goal.studentID != studentID) return;
    // The largest possible date is passed so that no goal lies beyond it. A task planned from a
    // goal that has since been replaced then fails the id comparison and is refused.
    const auto* latest = records_.store().goal(studentID, task.goal.courseCode, Date(std::numeric_limits<double>::max()));
    if (!latest || latest->id != task.goal.id) {
        host_.showMessage("考试目标已变化，请刷新计划后重新选择。");
        return;
    }
    if (!host_.aiConfiguration().enabled) {
        host_.showMessage("计划组卷需要启用远程模型服务。");
        return;
    }
    // The course must be switched first, since both prepare methods below read course and tier
    // from the host and not from the task.
    host_.practiseGoalCourse(task.goal.courseCode);
    if (task.kind == ScheduledPaperKind::daily) {
        prepareDailyPaper();
        return;
    }
    selectedPaperID_ = task.blueprint.id;
    prepareMock();
}

// Moves to a new preparation and starts the engine. Once busy is set, each outcome has to clear
// it: the catch below when no engine is available, paperArrived for the rest.
void PaperPreparationController::preparePaper(const PaperBlueprint& blueprint)
{
    preparation_ = PaperPreparationState::begin(blueprint, records_.now());
    // Copied into the event callback, so that events still queued from an earlier preparation can
    // be told apart and ignored.
    const auto preparationID = preparation_->id;
    prepared_ = std::nullopt;
    host_.setBusy(true);
    showProgress();

    std::shared_ptr<StudyAIEngine> engine;
    try {
        // An unset engine source and a source returning null end in the same error.
        engine = engine_ ? engine_() : nullptr;
        if (!engine) throw StudyError::service("尚未配置模型服务。");
    } catch (const std::exception& e) {
        finishPreparation(Status::failed, std::string("生成失败：") + e.what());
        host_.setBusy(false);
        Q_EMIT changed();
        return;
    }

    // Events come from the engine's slot workers; each is queued to the main thread like the
    // result, so they arrive in order and before it.
    StudyAIEngine::Updates updates
        = [guard = QPointer<PaperPreparationController>(this), preparationID](const PaperGenerationEvent& event) {
              // During shutdown the application object may already be gone; the event is then
              // dropped.
              auto* app = QCoreApplication::instance();
              if (!app) return;
              // The application is the target because this runs on a worker thread, where the
              // controller could be destroyed at any moment. The guard is tested only inside the
              // queued call, on the main thread.
              QMetaObject::invokeMethod(
                  app,
                  [guard, preparationID, event] {
                      if (guard) guard->progressArrived(preparationID, event);
                  },
                  Qt::QueuedConnection);
          };
    // The work captures the shared engine, the blueprint and the tier by value and never touches
    // the controller, so it can finish even after the controller is gone. The tier is read here,
    // on the main thread.
    task_ = runInBackground<ExamPaper>(
        this,
        [engine, blueprint, tier = host_.courseTier(), updates = std::move(updates)](std::stop_token stop) {
            return engine->paper(blueprint, tier, updates, stop);
        },
        [this, blueprint](TaskResult<ExamPaper> result) { paperArrived(blueprint, std::move(result)); });
}

void PaperPreparationController::progressArrived(const Uuid& preparationID, const PaperGenerationEvent& event)
{
    // Once cancelling has begun the status is no longer working, so late events cannot overwrite
    // the cancelling text.
    if (!preparation_ || preparation_->id != preparationID || preparation_->status != Status::working) return;
    preparation_->receive(event, records_.now());
    showProgress();
}

void PaperPreparationController::paperArrived(const PaperBlueprint& blueprint, TaskResult<ExamPaper> result)
{
    // Must be read before the handle is cleared on the next line. A missing handle counts as
    // cancelled too.
    const bool cancelled = !task_ || task_->cancelled();
    task_ = std::nullopt;
    try {
        auto paper = result.get();
        // A paper that comes back after the cancel is dropped whole.
        if (cancelled) throw Cancelled{};
        if (preparation_) preparation_->status = Status::saving;
        // Stores a copy, because the paper is moved into prepared_ only after the change succeeds.
        // If the change throws, the preparation ends as failed and prepared_ stays empty.
        records_.change([&](RecordsEdit& records) { records.examPapers.push_back(paper); });
        prepared_ = std::move(paper);
        finishPreparation(Status::completed, "已生成并保存 · " + std::to_string(blueprint.minutes) + " 分钟 · "
                                                 + wholeNumber(blueprint.marks) + " 分");
    } catch (const Cancelled&) {
        finishPreparation(Status::cancelled, "已取消生成，未保存残缺试卷。");
    } catch (const std::exception& e) {
        finishPreparation(Status::failed, std::string("生成失败：") + e.what());
    }
    // Reached after success, cancel and failure alike, since the handlers above do not rethrow.
    host_.setBusy(false);
    Q_EMIT changed();
}

// Sets only the end state and its text; the callers clear busy and emit changed.
void PaperPreparationController::finishPreparation(Status status, std::string text)
{
    if (preparation_) preparation_->finish(status, std::move(text), records_.now());
    progress_ = preparation_ ? preparation_->message() : "";
}

void PaperPreparationController::cancelMockPreparation()
{
    // Only requests the stop. Busy stays set and the state stays at cancelling until paperArrived
    // runs and closes the preparation.
    if (!preparation_ || !preparation_->isInFlight()) return;
    preparation_->status = Status::cancelling;
    if (task_) task_->cancel();
    showProgress();
}

bool PaperPreparationController::mayChangeSettings() const
{
    const auto a = host_.activity();
    return records_.storageHealthy() && !a.active && !a.starting && !a.busy;
}

void PaperPreparationController::changeStudent(const std::function<void(StudentProfile&)>& apply)
{
    const auto current = host_.student().id;
    const auto& students = records_.store().students;
    const auto found = std::find_if(students.begin(), students.end(), [&](const StudentProfile& p) { return p.id == current; });
    if (found == students.end()) return;
    // The edit works on its own student list, so the student is passed on by position and not by
    // the iterator into the store.
    const auto index = static_cast<std::size_t>(found - students.begin());
    try {
        records_.change([&](RecordsEdit& records) { apply(records.students[index]); });
    } catch (const std::exception& e) {
        host_.showMessage(e.what());
        // The message is already shown; rethrowing lets the callers skip what should follow only a
        // successful change.
        throw;
    }
}

void PaperPreparationController::setDailyMinutes(std::int64_t minutes)
{
    const auto& allowed = DailyPaperBlueprints::durations;
    if (!mayChangeSettings() || std::find(allowed.begin(), allowed.end(), minutes) == allowed.end()) return;
    try {
        changeStudent([&](StudentProfile& profile) {
            // Starts from the existing map so that the minutes chosen for other courses survive;
            // only the current course's entry is replaced.
            auto chosen = profile.dailyPaperMinutes.value_or(CourseIntegers{});
            chosen[host_.courseCode()] = minutes;
            profile.dailyPaperMinutes = std::move(chosen);
        });
    } catch (const std::exception&) {
        return;
    }
    // A daily paper already prepared has the old length. This call also emits changed, even when
    // there was nothing to drop.
    dropPreparedDailyPaper();
}

void PaperPreparationController::setWeekendReplacement(bool replace)
{
    if (!mayChangeSettings()) return;
    try {
        changeStudent([&](StudentProfile& profile) { profile.replaceWeekendMiniPapers = replace; });
    } catch (const std::exception&) {
        return;
    }
    Q_EMIT changed();
}

void PaperPreparationController::dropPreparedPaper()
{
    if (!prepared_) return;
    prepared_ = std::nullopt;
    Q_EMIT changed();
}

void PaperPreparationController::dropPreparedDailyPaper()
{
    if (prepared_ && prepared_->blueprint.isDailyPractice()) prepared_ = std::nullopt;
    Q_EMIT changed();
}

void PaperPreparationController::forgetPapers()
{
    prepared_ = std::nullopt;
    preparation_ = std::nullopt;
    Q_EMIT changed();
}

void PaperPreparationController::useSavedPaper(const Uuid& paperID)
{
    const auto a = host_.activity();
    if (a.active || a.starting || a.busy) return;
    const auto code = host_.courseCode();
    const auto tier = host_.courseTier();
    const auto& papers = records_.store().examPapers;
    const auto found = std::find_if(papers.begin(), papers.end(), [&](const ExamPaper& p) {
        // A paper without a tier fits either choice, while one with a tier must match the selected
        // tier exactly.
        return p.id == paperID && p.blueprint.courseCode == code && (!p.blueprint.tier || *p.blueprint.tier == tier);
    });
    if (found == papers.end()) return;
    try {
        // Checked again on loading. If the check throws, the assignment never happens and the
        // paper prepared before stays.
        prepared_ = validatedPaper(*found);
    } catch (const std::exception& e) {
        host_.showMessage(e.what());
        return;
    }
    preparation_ = std::nullopt;
    const bool daily = prepared_->blueprint.isDailyPractice();
    // Keeps the selection in step with the loaded full paper; a daily paper leaves it alone.
    if (!daily) selectedPaperID_ = prepared_->blueprint.id;
    progress_ = std::string("已加载保存的") + (daily ? "每日小卷" : "完整模拟卷") + "，可离线作答。";
    Q_EMIT changed();
}

void PaperPreparationController::exportPreparedPaper()
{
    const auto a = host_.activity();
    if (a.active || a.starting || !prepared_) return;
    // The callback holds a copy of the paper, so the file gets what was prepared at the request
    // even if it is dropped while the dialog is open.
    host_.files().chooseSaveFile(
        "Cambridge-2027-" + prepared_->blueprint.id + "-with-rubric.json",
        [guard = QPointer<PaperPreparationController>(this), paper = *prepared_](std::optional<std::filesystem::path> file) {
            if (!guard || !file) return;
            try {
                writeFileAtomically(*file, json::encode(paper, json::Form::exported));
            } catch (const std::exception& e) {
                guard->host_.showMessage(e.what());
            }
        });
}

void PaperPreparationController::importMockPaper()
{
    // Used before the dialog and again after it. It captures a bare this, so the callback has to
    // test the guard before calling it.
    const auto mayImport = [this] {
        const auto a = host_.activity();
        return host_.settingsOpen() && !a.active && !a.starting && !a.busy && !a.calibrating;
    };
    if (!mayImport()) return;
    host_.files().chooseOpenFile(
        [guard = QPointer<PaperPreparationController>(this), mayImport](std::optional<std::filesystem::path> file) {
            // The choice comes back later: the state may have changed meanwhile.
            if (!guard || !file || !mayImport()) return;
            guard->importPaper(*file);
        });
}

void PaperPreparationController::importPaper(const std::filesystem::path& file)
{
    try {
        const auto text = readFileUpTo(file, maxPaperFileBytes);
        if (!text) throw StudyError::service("模拟卷不能超过 10 MB。");
        const auto paper = validatedPaper(json::decode<ExamPaper>(*text));
        // Duplicates are recognised by id alone, and the saved paper is kept. The check comes
        // after validation and before anything is stored.
        const auto& papers = records_.store().examPapers;
        if (std::any_of(papers.begin(), papers.end(), [&](const ExamPaper& p) { return p.id == paper.id; }))
            throw StudyError::service("这份模拟卷已经保存。");
        // The import only saves the paper; useSavedPaper makes it the prepared one.
        records_.change([&](RecordsEdit& records) { records.examPapers.push_back(paper); });
        host_.showAIStatus("已导入完整模拟卷：" + paper.blueprint.title + "。回到对应科目加载后可离线作答。");
    } catch (const std::exception& e) {
        host_.showAIStatus(std::string("导入模拟卷失败：") + e.what());
    }
    Q_EMIT changed();
}

// Adds up each paper's latest score times its weight: weights of 0.4 and 0.6 with scores of 70 and
// 80 would give 28 + 48 = 76. One paper without a score leaves the whole result empty, so a
// partial sum is never returned.
std::optional<double>
PaperPreparationController::latestQualificationScore(const std::vector<const SessionRecord*>& studentSessions) const
{
    const auto blueprints = ExamBlueprints::papers(host_.courseCode(), host_.courseTier());
    if (blueprints.empty()) return std::nullopt;
    double sum = 0;
    for (const auto& blueprint : blueprints) {
        // Searches from the back, so the caller must pass the sessions oldest first. Abandoned and
        // unfinished mocks are passed over.
        const auto latest = std::find_if(studentSessions.rbegin(), studentSessions.rend(), [&](const SessionRecord* s) {
            return s->mock && s->mock->paper.blueprint.id == blueprint.id && s->mock->paper.blueprint.tier == blueprint.tier
                   && s->mock->completedAt && !s->mock->abandoned;
        });
        if (latest == studentSessions.rend()) return std::nullopt;
        const auto score = (*latest)->mock->score(records_.studentIndex().sessionAttempts(records_.store(), (*latest)->id));
        // If the latest mock has no score yet, the search does not fall back to an older one.
        if (!score) return std::nullopt;
        sum += blueprint.weight * *score;
    }
    return sum;
}

} // namespace learnapp
