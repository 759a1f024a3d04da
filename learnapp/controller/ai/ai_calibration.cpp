// Calibration: AI marking measured against teacher-marked samples. A run marks the stored cases one
// at a time off the main thread and keeps its report only when it ran to the end.
#include "learnapp/controller/ai/ai_controller.hpp"

#include "learnapp/platform/atomic_file.hpp"
#include "learnapp/platform/file_chooser.hpp"
#include "learnkit/ai/study_ai_engine.hpp"
#include "learnkit/records/learning_store.hpp"
#include "learnkit/support/cancellation.hpp"
#include "learnkit/support/json.hpp"
#include "learnkit/support/study_error.hpp"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace learnapp {

using namespace learnkit;

namespace {

constexpr std::size_t maxCaseFileBytes = 5'000'000;

// Takes the first match in archive order and returns a copy, so the result does not depend on the
// store afterwards.
std::optional<Question> firstWrittenQuestion(const LearningStore& store)
{
    for (const auto& question : store.questionArchive)
        if (question.response && question.response->kind == ResponseKind::written) return question;
    return std::nullopt;
}

// Builds one case that expects full points and one that expects zero. The suffixes keep the IDs
// apart, so an exported template passes the uniqueness check of readCalibrationCases: question
// "q7" gives "q7-reference" and "q7-irrelevant".
std::vector<CalibrationCase> templateCases(const Question& question)
{
    return {
        {question.id + "-reference", question, question.explanation, question.points, 0,
         "自动填充的模型参考答案，仅供检查流程；请教师复核并替换为独立人工样本，不用于宣称准确率。"},
        {question.id + "-irrelevant", question, "I did not answer the question.", 0, 0, "无关回答的零分检查"},
    };
}

} // namespace

void AIController::exportCalibrationCasesTemplate()
{
    const auto a = host_.activity();
    if (!host_.settingsOpen() || a.active || a.starting) return;
    const auto question = firstWrittenQuestion(records_.store());
    if (!question) {
        setStatus("请先生成一道书面题，再导出校准样本模板。");
        return;
    }
    // The cases are built now and captured by value, so later changes to the records do not alter
    // the file. The QPointer covers a controller destroyed while the dialog is open.
    host_.files().chooseSaveFile(
        "FocusDesk-calibration-cases.json",
        [guard = QPointer<AIController>(this), cases = templateCases(*question)](std::optional<std::filesystem::path> file) {
            if (!guard || !file) return;
            try {
                writeFileAtomically(*file, json::encode(cases, json::Form::exported));
            } catch (const std::exception& e) {
                guard->setStatus(e.what());
            }
        });
}

std::vector<CalibrationCase> AIController::readCalibrationCases(const std::filesystem::path& file)
{
    // The size is checked before the content is read, so a huge file is never loaded.
    const auto text = readFileUpTo(file, maxCaseFileBytes);
    if (!text) throw StudyError::service("校准文件不能超过 5 MB。");
    auto cases = json::decode<std::vector<CalibrationCase>>(*text);
    // Duplicate IDs collapse in the set: cases a, b, a leave two IDs for three cases, and the file
    // is refused.
    std::set<std::string> ids;
    for (const auto& c : cases) ids.insert(c.id);
    if (cases.empty() || cases.size() > 200 || ids.size() != cases.size())
        throw StudyError::service("校准样本须有 1–200 项且 ID 唯一。");
    // Called only for what it may throw. One bad case rejects the whole file, because the caller
    // stores nothing until this function has returned.
    for (const auto& c : cases) c.validated();
    return cases;
}

void AIController::importCalibrationCases()
{
    // Checked before the dialog opens and again when it answers. It holds a plain this, so the
    // callback must test its guard before calling it.
    const auto allowed = [this] {
        const auto a = host_.activity();
        return host_.settingsOpen() && !a.active && !a.starting && !calibrating();
    };
    if (!allowed()) return;
    host_.files().chooseOpenFile([guard = QPointer<AIController>(this), allowed](std::optional<std::filesystem::path> file) {
        // The choice comes back later: the state may have changed meanwhile.
        if (!guard || !file || !allowed()) return;
        try {
            auto cases = readCalibrationCases(*file);
            // Counted before the move below, which leaves the vector unspecified.
            const auto count = cases.size();
            // Replaces the stored cases as a whole; an import does not add to the earlier ones.
            guard->records_.change([&](RecordsEdit& s) { s.calibrationCases = std::move(cases); });
            guard->setStatus("已导入 " + std::to_string(count) + " 项人工参考校准样本。");
        } catch (const std::exception& e) {
            guard->setStatus(std::string("导入校准样本失败：") + e.what());
        }
    });
}

void AIController::runCalibration()
{
    const auto a = host_.activity();
    if (!host_.settingsOpen() || a.active || a.starting || calibrating()) return;
    if (!configuration_.enabled || records_.store().calibrationCases.empty()) return;
    // The run works on its own copies of the cases and the configuration, and the report later
    // takes its model names from this copy.
    calibration_ = CalibrationRun{Uuid::random(), records_.store().calibrationCases, configuration_, {}};
    // The handle is set at once, so calibrating() is already true before the first case starts,
    // and a second run or an import is refused.
    calibrationTask_ = runOnMainThread(this, [this] { calibrateNext(0); });
    Q_EMIT changed();
}

void AIController::stopCalibration()
{
    if (!calibrationTask_) return;
    // Cancelling only asks the request to stop. What makes the stop final is endCalibration, which
    // clears calibration_, so a late result no longer finds its run.
    calibrationTask_->cancel();
    endCalibration("校准已停止，未保存不完整报告。");
}

// One step of a chain through calibrationArrived, which schedules the next index: three cases are
// marked at 0, 1 and 2, and index 3 finishes the run. Needs calibration_ to be set.
void AIController::calibrateNext(std::size_t index)
{
    const auto& cases = calibration_->cases;
    if (index == cases.size()) {
        finishCalibration();
        return;
    }
    status_ = "评分校准 " + std::to_string(index + 1) + " / " + std::to_string(cases.size());
    Q_EMIT changed();
    std::shared_ptr<StudyAIEngine> marker;
    try {
        marker = engine();
    } catch (...) {
        // An engine that cannot be built is treated like a failed request: it becomes this case's
        // error and the run goes on to the next case.
        calibrationArrived(calibration_->id, index, TaskResult<AIGrade>::failure(std::current_exception()));
        return;
    }
    // Replaces the handle of the step now running, so stopCalibration reaches the current request.
    // The background part gets copies and a share of the engine and does not touch the controller.
    calibrationTask_ = runInBackground<AIGrade>(
        this,
        [marker, question = cases[index].question, answer = cases[index].answer](std::stop_token stop) {
            return marker->grade(question, answer, std::nullopt, {}, stop);
        },
        [this, run = calibration_->id, index](TaskResult<AIGrade> result) { calibrationArrived(run, index, std::move(result)); });
}

void AIController::calibrationArrived(const Uuid& run, std::size_t index, TaskResult<AIGrade> result)
{
    // A stopped run ended when it was stopped; its late answer changes nothing.
    if (!calibration_ || calibration_->id != run) return;
    const auto& c = calibration_->cases[index];
    // Starts with neither grade nor error; the block below fills in one of them.
    CalibrationOutcome outcome{c.id, c.expectedMarks, c.tolerance, std::nullopt, std::nullopt};
    try {
        outcome.grade = result.get();
    } catch (const Cancelled&) {
        // Cancellation ends the whole run without a report, while other exceptions are recorded
        // against the one case.
        endCalibration("校准已停止，未保存不完整报告。");
        return;
    } catch (const std::exception& e) {
        outcome.error = e.what();
    }
    calibration_->outcomes.push_back(std::move(outcome));
    // Goes back through the event loop instead of calling directly. The new handle also keeps
    // calibrating() true between two cases.
    calibrationTask_ = runOnMainThread(this, [this, index] { calibrateNext(index + 1); });
}

void AIController::finishCalibration()
{
    const auto& used = calibration_->configuration;
    const CalibrationReport report{Uuid::random(), used.model, used.reviewModel(), records_.now(), calibration_->outcomes};
    try {
        records_.change([&](RecordsEdit& s) { s.calibrationReports.push_back(report); });
    } catch (const std::exception& e) {
        endCalibration(std::string("校准报告保存失败：") + e.what());
        return;
    }
    // Truncated, not rounded, so the figure never overstates the result: a pass rate of 0.667
    // shows as 66%, and 0.999 as 99%.
    const auto percent = static_cast<long long>(std::trunc(report.passRate() * 100));
    endCalibration("校准完成 · 容差内且无需复核 " + std::to_string(percent) + "% · " + std::to_string(report.outcomes.size())
                   + " 项");
}

void AIController::endCalibration(std::string text)
{
    // Both members are cleared before setStatus emits changed(), so listeners already see that no
    // run is active.
    calibrationTask_ = std::nullopt;
    calibration_ = std::nullopt;
    setStatus(std::move(text));
}

} // namespace learnapp
