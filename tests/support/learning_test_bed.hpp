#pragma once

#include "learnapp/controller/reports_controller.hpp"
#include "learnapp/controller/students_controller.hpp"
#include "learnapp/platform/atomic_file.hpp"
#include "learnkit/records/learning_store.hpp"
#include "learnkit/support/cancellation.hpp"
#include "learnkit/support/study_error.hpp"
#include "support/manual_clock.hpp"
#include "support/records_file_change.hpp"
#include "support/scripted_file_chooser.hpp"

#include <QTemporaryDir>

#include <atomic>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <vector>

// The students and reports components over a real records file in a temporary folder, with the
// rest of the controller played by plain fields the test sets.
namespace testsupport {

// An engine whose answer the test gives, possibly after the request arrived.
struct ScriptedExplainer final : learnapp::ReportExplainer {
    std::promise<learnkit::ReportNarrative> reply;
    std::shared_future<learnkit::ReportNarrative> future = reply.get_future().share();
    std::atomic<int> requests = 0;

    learnkit::ReportNarrative explain(const learnkit::StudyReport&, std::stop_token stop) override
    {
        ++requests;
        while (future.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
            if (stop.stop_requested()) throw learnkit::Cancelled{};
        return future.get();
    }
    void answer(learnkit::ReportNarrative narrative) { reply.set_value(std::move(narrative)); }
    void fail(const learnkit::StudyError& error) { reply.set_exception(std::make_exception_ptr(error)); }
};

struct LearningTestBed final : learnapp::RecordsAccess, learnapp::StudentsController::Host, learnapp::ReportsController::Host {
    QTemporaryDir folder;
    std::filesystem::path file = std::filesystem::path(folder.path().toStdString()) / "learning.json";
    mutable learnkit::LearningStore records; // see studentIndex()
    bool healthy = true;
    learnkit::Date clock{800'000'000};
    mutable learnkit::StudentIndex index;

    learnapp::Activity running;
    bool settings = false;
    bool profileSheet = false;
    bool entryRequired = false;
    learnkit::AIConfiguration ai = [] {
        auto c = learnkit::AIConfiguration::remotePreset();
        c.enabled = true;
        return c;
    }();
    learnkit::GradeStyle style = learnkit::GradeStyle::percentage;
    learnkit::GradeScale scale{{{"A", 85}, {"B", 70}, {"C", 55}, {"D", 40}, {"E", 0}}};
    std::vector<std::string> messages;
    int writes = 0;
    int backgroundReads = 0;
    int studentChanges = 0;
    int goalRecords = 0;
    std::vector<learnapp::TargetedPractice> practised;
    std::shared_ptr<learnapp::ReportExplainer> engine;
    ScriptedFileChooser chooser;
    ManualClock tickers; // only its tickers: the records' time is `clock`

    learnapp::StudentsController students{*this, *this};
    learnapp::ReportsController reports{*this, students, *this};

    // The next writes fail as a full disk would: the folder of the file is gone.
    void breakWrites() { file = file.parent_path() / "gone" / "learning.json"; }
    learnkit::LearningStore onDisk() const { return learnkit::readLearningStore(*learnapp::readFileIfPresent(file)); }
    // Records set up without a write, as if loaded at launch.
    void load(learnkit::LearningStore store)
    {
        records = std::move(store);
        students.recordsChanged();
    }

    const learnkit::LearningStore& store() const override { return records; }
    // Tests write `records` directly, untold: every read takes them as changed.
    const learnkit::StudentIndex& studentIndex() const override
    {
        records.changes.everything();
        index.follow(records);
        return index;
    }
    bool storageHealthy() const override { return healthy; }
    void change(const std::function<void(learnapp::RecordsEdit&)>& apply) override
    {
        changeRecordsFile(records, file, apply);
        ++writes;
    }
    learnkit::Date now() const override { return clock; }
    // Tests change `records` directly: work that reads them runs at once, never beside them.
    learnapp::BackgroundJob readInBackground(std::function<void(std::stop_token)> work,
                                             learnapp::BackgroundExecutor::Pace) override
    {
        ++backgroundReads;
        work({});
        return {};
    }
    void stopReaders() override {}

    learnapp::Activity activity() const override { return running; }
    learnkit::AIConfiguration aiConfiguration() const override { return ai; }
    void showMessage(const std::string& text) override { messages.push_back(text); }

    bool settingsOpen() const override { return settings; }
    bool profileSheetOpen() const override { return profileSheet; }
    void closeProfileSheet() override
    {
        entryRequired = false;
        profileSheet = false;
    }
    learnkit::GradeStyle gradeStyle() const override { return style; }
    learnkit::GradeScale gradeScale() const override { return scale; }
    void studentChanged() override
    {
        ++studentChanges;
        reports.studentSwitched();
    }
    void goalRecorded() override { ++goalRecords; }
    void practise(const learnapp::TargetedPractice& target) override { practised.push_back(target); }
    std::unique_ptr<learnapp::Ticker> repeat(const std::string& name, int milliseconds, std::function<void()> tick) override
    {
        return tickers.repeat(name, milliseconds, std::move(tick));
    }

    std::shared_ptr<learnapp::ReportExplainer> explainer() override
    {
        if (!engine) throw learnkit::StudyError::service("当前模型实现不支持报告解释。");
        return engine;
    }
    learnapp::FileChooser& files() override { return chooser; }
};

} // namespace testsupport
