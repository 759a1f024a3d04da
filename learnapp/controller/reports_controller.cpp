#include "learnapp/controller/reports_controller.hpp"

#include "learnapp/controller/students_controller.hpp"
#include "learnapp/platform/atomic_file.hpp"
#include "learnapp/platform/file_chooser.hpp"
#include "learnkit/insights/learning_reports.hpp"
#include "learnkit/insights/report_history.hpp"
#include "learnkit/insights/report_selection.hpp"
#include "learnkit/records/learning_store.hpp"
#include "learnkit/support/background_priority.hpp"
#include "learnkit/support/cancellation.hpp"
#include "learnkit/support/json.hpp"
#include "learnkit/support/study_error.hpp"
#include "learnkit/support/text.hpp"

#include <QPointer>

#include <algorithm>

namespace learnapp {

using namespace learnkit;

ReportsController::ReportsController(RecordsAccess& records, const StudentsController& students, Host& host, QObject* parent)
    : QObject(parent), records_(records), students_(students), host_(host)
{
}

ReportsController::~ReportsController()
{
    records_.stopReaders(); // the work ahead writes memory_
    if (explanationTask_) explanationTask_->cancel();
}

void ReportsController::recordsChanged()
{
    hashDigestAhead();
    Q_EMIT changed();
}

void ReportsController::hashDigestAhead()
{
    // The first report of a student after the records were read encodes and hashes every answer and
    // session of theirs for its digest and goes through each course's history, and one after new
    // answers hashes again from the first of them: most of a report's time with a long history. Done
    // in the background as soon as the records are there or have changed; a change stops it and it
    // goes on from where it stopped. Not while practising: no report can be made then, and each
    // answer would start it again.
    const auto a = host_.activity();
    if (!records_.storageHealthy() || a.active || a.starting) return;
    const auto& store = records_.store();
    const auto student = students_.student();
    const auto key = DigestAhead{store.changes.mark(), student.id};
    if (digestAhead_ == key) return;
    digestAhead_ = key;
    memory_.digestStates().follow(store.attempts, store.changes);
    memory_.sessionBytes().follow(store.sessions, store.changes);
    records_.readInBackground([this, student = student.id, now = records_.now()](std::stop_token stop) {
        runBehindTheWindow(); // its threads too
        memory_.prepare(records_.store(), student, now, stop);
    });
}

void ReportsController::openReports(std::optional<Uuid> id)
{
    const auto a = host_.activity();
    // While the records are read there is no student to report on yet, nor a storage problem.
    if (a.active || a.starting || a.recordsLoading) return;
    if (id && !LearningReports::find(records_.store().reportSnapshots, *id, students_.student().id)) return;
    reportToOpenID_ = id;
    reportsVisible_ = true;
    Q_EMIT changed();
}

void ReportsController::closeReports()
{
    reportsVisible_ = false;
    Q_EMIT changed();
}

void ReportsController::studentSwitched()
{
    reportsVisible_ = false;
    reportToOpenID_ = std::nullopt;
    Q_EMIT changed();
}

StudyReport ReportsController::report(ReportPeriod period, Date date, std::optional<Date> endDate, Date now)
{
    const auto a = host_.activity();
    if (!records_.storageHealthy() || a.active || a.starting)
        throw StudyError::service("请先修复存储问题，并结束练习后查看报告。");
    const auto student = students_.student();
    const auto interval = LearningReports::interval(period, date, endDate, student.calendar());
    records_.stopReaders(); // what the reports keep is this thread's again
    auto made = LearningReports::make(records_.store(), student, period, interval, now, &memory_);
    if (const auto* stored = LearningReports::storedEqual(records_.store().reportSnapshots, made)) return *stored;
    records_.change([&](RecordsEdit& s) { s.reportSnapshots.push_back(made); });
    Q_EMIT changed();
    return made;
}

void ReportsController::explainReport(const Uuid& id)
{
    const auto a = host_.activity();
    if (a.active || a.starting || explainingReportID_) return;
    if (!host_.aiConfiguration().enabled) return;
    const auto* found = LearningReports::find(records_.store().reportSnapshots, id, students_.student().id);
    if (!found) return;
    const auto report = *found; // the store may change before the explanation comes

    explainingReportID_ = id;
    explanationToken_ = Uuid::random();
    Q_EMIT changed();

    std::shared_ptr<ReportExplainer> explainer;
    try {
        explainer = host_.explainer();
    } catch (const std::exception& e) {
        explanationFailed(e.what());
        return;
    }
    const auto token = explanationToken_;
    explanationTask_ = runInBackground<ReportNarrative>(
        this, [explainer, report](std::stop_token stop) { return explainer->explain(report, stop); },
        [this, token, report](TaskResult<ReportNarrative> result) { explanationArrived(token, report, std::move(result)); });
}

void ReportsController::explanationArrived(const Uuid& token, const StudyReport& report, TaskResult<ReportNarrative> result)
{
    // A cancelled run ended when it was cancelled; its late answer changes nothing.
    if (token != explanationToken_ || !explainingReportID_) return;
    try {
        const auto facts = report.facts();
        const auto narrative = result.get().validated(facts);
        const auto& stored = records_.store().reportSnapshots;
        const bool present = std::any_of(stored.begin(), stored.end(), [&](const StudyReport& r) { return r.id == report.id; });
        if (present) {
            const auto model = host_.aiConfiguration().model;
            const auto at = records_.now();
            records_.change([&](RecordsEdit& s) {
                const auto& list = s.reportSnapshots();
                const auto index = std::find_if(list.begin(), list.end(), [&](const StudyReport& r) { return r.id == report.id; })
                                   - list.begin();
                auto& target = s.reportSnapshots[static_cast<std::size_t>(index)];
                target.aiExplanation = narrative.rendered(facts);
                target.aiModel = model;
                target.aiExplainedAt = at;
            });
        }
        endExplanation();
    } catch (const Cancelled&) {
        endExplanation();
    } catch (const std::exception& e) {
        explanationFailed(e.what());
    }
}

void ReportsController::explanationFailed(const std::string& description)
{
    host_.showMessage("报告建议生成失败：" + learnkit::text::insideSentence(description) + "。本地统计和鼓励仍可使用。");
    endExplanation();
}

void ReportsController::endExplanation()
{
    explainingReportID_ = std::nullopt;
    explanationTask_ = std::nullopt;
    explanationToken_ = Uuid::random();
    Q_EMIT changed();
}

void ReportsController::cancelExplanation()
{
    if (!explanationTask_ && !explainingReportID_) return;
    if (explanationTask_) explanationTask_->cancel();
    endExplanation();
}

void ReportsController::exportReport(const StudyReport& report)
{
    const auto a = host_.activity();
    if (a.active || a.starting) return;
    host_.files().chooseSaveFile(LearningReports::exportFileName(report),
                                 [guard = QPointer<ReportsController>(this), report](std::optional<std::filesystem::path> file) {
                                     if (!guard || !file) return;
                                     try {
                                         writeFileAtomically(*file, json::encode(report, json::Form::exported));
                                     } catch (const std::exception& e) {
                                         guard->host_.showMessage(e.what());
                                     }
                                 });
}

} // namespace learnapp
