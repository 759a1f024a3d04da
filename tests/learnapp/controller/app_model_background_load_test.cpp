// Launch reading the records off the main thread: until they are in, nothing that needs them runs
// and nothing is written over the file; then they are installed in one step and launch goes on.
#include "learnapp/controller/account_directory.hpp"
#include "learnapp/controller/cloud/cloud_account_controller.hpp"
#include "learnapp/controller/reports_controller.hpp"
#include "learnapp/controller/students_controller.hpp"
#include "learnapp/platform/bounded_secret_store.hpp"
#include "learnapp/platform/cloud_credential_store.hpp"
#include "learnapp/screens/learning/learning_overview_view.hpp"
#include "learnkit/support/study_error.hpp"
#include "support/app_model_test_bed.hpp"
#include "support/held_secret_store.hpp"
#include "support/left_open_session.hpp"

#include <QPushButton>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

using namespace learnkit;
using learnapp::AppModel;
using testsupport::AppModelTestBed;

namespace {

std::unique_ptr<AppModel> launchInBackground(const AppModelTestBed& bed)
{
    auto environment = bed.environment();
    environment.loadRecordsInBackground = true;
    return std::make_unique<AppModel>(environment);
}

// Each student's index came with the records from where they were read and followed launch's
// changes: it is as one made afresh.
void expectIndexAsMadeAfresh(AppModel& model)
{
    const auto& index = model.records().studentIndex();
    StudentIndex fresh;
    fresh.follow(model.store());
    ASSERT_FALSE(model.store().students.empty());
    for (const auto& student : model.store().students) {
        EXPECT_EQ(index.sessions(model.store(), student.id), fresh.sessions(model.store(), student.id));
        EXPECT_EQ(index.attempts(model.store(), student.id), fresh.attempts(model.store(), student.id));
        EXPECT_EQ(index.tally(student.id), fresh.tally(student.id));
    }
}

const CloudSession member{{*Uuid::parse("5E0C61A0-1C2B-4D3E-8F40-123456789ABC"), "mei"}, "token", 1.9e9};

// The keyring of the bed holds the member's session; returns the member's folder.
std::filesystem::path signInAsMember(AppModelTestBed& bed)
{
    bed.credentials = std::make_shared<testsupport::ScriptedCredentials>();
    bed.credentials->session = member;
    return learnapp::accountDirectory(bed.root, AppModel::builtInCloudEndpoint(), member.account);
}

// The result reaches the main thread only through the event loop: until then the load is under way.
bool loaded(const AppModel& model)
{
    return testsupport::waitUntil([&] { return !model.recordsLoading(); }, 60000);
}

TEST(AppModelBackgroundLoad, WhileReadingEverythingThatNeedsTheRecordsIsRefusedAndNothingIsWritten)
{
    AppModelTestBed bed;
    const auto open = testsupport::leaveSessionOpen(bed);
    const auto before = learnapp::readFileIfPresent(bed.recordsFile());
    const auto model = launchInBackground(bed);

    EXPECT_TRUE(model->recordsLoading());
    EXPECT_EQ(model->backgroundWork(), AppModel::BackgroundWork::recordsLoad);
    EXPECT_FALSE(model->canBeginWork());
    EXPECT_TRUE(model->storageHealthy());
    EXPECT_FALSE(model->recordsUsable());
    EXPECT_TRUE(model->holdsInstanceLock());
    EXPECT_TRUE(model->store().sessions.empty());

    model->start();
    EXPECT_FALSE(model->starting());
    model->recoverIfNeeded();
    EXPECT_FALSE(model->active());
    EXPECT_FALSE(model->heartbeatRunning());
    model->openGate(AppModel::Gate::settings);
    EXPECT_FALSE(model->gate());
    for (const auto sheet : {AppModel::Sheet::studySchedule, AppModel::Sheet::studentProfile, AppModel::Sheet::cloud}) {
        model->present(sheet);
        EXPECT_FALSE(model->presented(sheet));
    }
    model->exports().exportRecords();
    model->exports().exportKnowledgeCoverage();
    EXPECT_TRUE(bed.files->suggestedNames.empty());
    EXPECT_FALSE(model->canManagePersonalProfile());
    EXPECT_FALSE(model->cloud().canChangeCloudAccount());
    EXPECT_THROW(model->reports().report(ReportPeriod::week, model->now(), std::nullopt, model->now()), StudyError);
    model->prepareStudentEntry();
    EXPECT_FALSE(model->studentEntryRequired());

    // A change is refused whole; an audit event waits in memory.
    EXPECT_THROW(model->records().change([](learnapp::RecordsEdit& s) { s.students.emplace_back(); }), std::exception);
    model->appendAudit(AuditKind::displaysChanged, "waiting event");
    EXPECT_FALSE(model->auditWriteFailure());
    EXPECT_EQ(learnapp::readFileIfPresent(bed.recordsFile()), before);

    ASSERT_TRUE(loaded(*model));
    expectIndexAsMadeAfresh(*model);
    EXPECT_FALSE(model->busy());
    EXPECT_TRUE(model->canBeginWork());
    EXPECT_TRUE(model->recordsUsable());
    ASSERT_EQ(model->store().sessions.size(), 1u);
    EXPECT_EQ(model->store().sessions[0].id, open.id);
    EXPECT_TRUE(model->store().sessions[0].interrupted);
    // The waiting event joined the records read and went out with launch's own.
    const auto written = bed.readRecords();
    ASSERT_TRUE(written);
    std::vector<std::string> details;
    for (const auto& event : written->auditEvents) details.push_back(event.detail);
    ASSERT_EQ(details.size(), 2u);
    EXPECT_EQ(details[0], "waiting event");
    EXPECT_EQ(written->auditEvents[1].kind, AuditKind::unexpectedExitDetected);
    EXPECT_TRUE(written->sessions[0].interrupted);
}

// Records that launch leaves as they are: their index is made where they are read, not again on the
// main thread.
TEST(AppModelBackgroundLoad, TheIndexOfRecordsLeftAsTheyAreIsMadeWhereTheyAreRead)
{
    AppModelTestBed bed;
    testsupport::leaveSessionOpen(bed);
    bed.launch(); // repairs and marks what it finds, and writes it
    const auto model = launchInBackground(bed);
    EXPECT_EQ(model->records().studentIndex().rebuilds(), 1u); // the stand-in's, while the records are read
    ASSERT_TRUE(loaded(*model));
    expectIndexAsMadeAfresh(*model);
    EXPECT_EQ(model->records().studentIndex().rebuilds(), 1u);
}

TEST(AppModelBackgroundLoad, StepsAfterLoadingRunOnceTheRecordsAreInAndInTheirOrder)
{
    AppModelTestBed bed;
    testsupport::leaveSessionOpen(bed);
    const auto model = launchInBackground(bed);

    std::vector<std::string> seen;
    model->afterRecordsLoaded([&] {
        // Launch's own steps (the interrupted mark, the saved chapters) have run by now.
        seen.push_back(model->store().sessions.size() == 1 && model->store().sessions[0].interrupted ? "marked" : "unmarked");
        model->recoverIfNeeded();
    });
    model->afterRecordsLoaded([&] { seen.push_back(model->active() ? "recovered" : "not recovered"); });
    EXPECT_TRUE(seen.empty());

    ASSERT_TRUE(loaded(*model));
    EXPECT_EQ(seen, (std::vector<std::string>{"marked", "recovered"}));
    model->afterRecordsLoaded([&] { seen.push_back("at once"); });
    EXPECT_EQ(seen.back(), "at once");
}

TEST(AppModelBackgroundLoad, AFailedReadEndsAsOnTheMainThread)
{
    for (const std::string content : {"{", "[]"}) {
        AppModelTestBed bed;
        bed.settings->setTexts("selectedChapters", {});
        AppModelTestBed::writeFile(bed.recordsFile(), content);
        const auto inForeground = bed.launch()->message();
        const auto model = launchInBackground(bed);
        bool stepsRan = false;
        model->afterRecordsLoaded([&] { stepsRan = true; });

        ASSERT_TRUE(loaded(*model)) << content;
        EXPECT_TRUE(stepsRan);
        EXPECT_FALSE(model->storageHealthy());
        EXPECT_FALSE(model->busy());
        EXPECT_FALSE(model->canManagePersonalProfile());
        ASSERT_TRUE(model->message());
        EXPECT_TRUE(model->message()->starts_with("初始化失败：“learning.json”的内容无法读取（")) << *model->message();
        EXPECT_EQ(model->message(), inForeground);
        EXPECT_EQ(learnapp::readFileIfPresent(bed.recordsFile()), content); // nothing written
        EXPECT_FALSE(model->selection().selected().empty());                // the later steps were skipped
    }
}

TEST(AppModelBackgroundLoad, TheMemberCacheIsReadOffTheMainThreadToo)
{
    AppModelTestBed bed;
    const auto folder = signInAsMember(bed);
    CloudLocalCache cache;
    cache.snapshot.learning.students.emplace_back();
    cache.base = CloudRevision{7, std::nullopt, "2026-01-01"};
    AppModelTestBed::writeFile(folder / "account.json", json::encode(cache));

    const auto model = launchInBackground(bed);
    EXPECT_TRUE(model->store().students.empty());
    EXPECT_FALSE(model->cloud().cloudBase());
    ASSERT_TRUE(loaded(*model));
    EXPECT_TRUE(model->storageHealthy()) << model->message().value_or("");
    EXPECT_EQ(model->store().students.size(), 1u);
    EXPECT_EQ(model->cloud().cloudBase()->revision, 7);
    EXPECT_FALSE(model->cloudRestoring());
}

TEST(AppModelBackgroundLoad, TheReadFollowsTheKeyringWithoutWaitingForTheMainThread)
{
    // Launch builds the window on the main thread meanwhile: the member's folder is made (and the
    // records read) before the main thread takes in who is signed in.
    AppModelTestBed bed;
    const auto folder = signInAsMember(bed);

    const auto model = launchInBackground(bed);
    bool made = false;
    for (int waited = 0; !made && waited < 6000; ++waited) { // no turn of the event loop here
        made = std::filesystem::exists(folder);
        if (!made) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(made);
    EXPECT_FALSE(model->cloudSession());

    ASSERT_TRUE(loaded(*model));
    EXPECT_EQ(model->cloudSession(), member);
    EXPECT_EQ(model->directory(), folder);
    EXPECT_TRUE(model->holdsInstanceLock());
    EXPECT_TRUE(model->cloudRestoring()); // no member cache yet
}

TEST(AppModelBackgroundLoad, TheMemberSessionComesFromTheKeyringOffTheMainThreadWithinALimit)
{
    struct Case {
        const char* name;
        bool signedInBefore; // a member folder is there
        bool answers;        // the keyring answers before the limit
        std::optional<CloudSession> session;
        std::string status;
    };
    const Case cases[] = {
        {"never answers, member before", true, false, std::nullopt,
         "登录凭据读取失败，请重新登录：无法读取会员登录凭据（系统密钥环没有响应）。"},
        {"never answers, nobody signed in here", false, false, std::nullopt, "尚未登录 · 当前资料保存在本机"},
        {"answers late", true, true, member, "正在等待首次恢复会员资料，请联网同步后开始学习"},
    };
    for (const auto& c : cases) {
        AppModelTestBed bed;
        if (c.signedInBefore)
            std::filesystem::create_directories(
                learnapp::accountDirectory(bed.root, AppModel::builtInCloudEndpoint(), member.account));
        auto keyring = std::make_shared<testsupport::HeldSecretStore>();
        keyring->preset("com.focusdesk.mac.cloud", "member-session", json::encode(member));
        auto environment = bed.environment();
        environment.localRecords = false;
        environment.loadRecordsInBackground = true;
        environment.cloudCredentials = std::make_shared<learnapp::CloudCredentialStore>(
            "com.focusdesk.mac.cloud",
            std::make_shared<learnapp::BoundedSecretStore>(
                keyring, learnapp::BoundedSecretStore::Limits{std::chrono::milliseconds(c.answers ? 60000 : 200), {}}));

        const auto model = std::make_unique<AppModel>(environment);
        EXPECT_TRUE(model->recordsLoading()) << c.name;
        EXPECT_FALSE(model->canBeginWork()) << c.name;
        model->cloud().useLocalRecords(); // not before the keyring has said who is signed in, when it is asked
        EXPECT_EQ(model->cloudLocalMode(), !c.signedInBefore) << c.name;
        if (c.signedInBefore) {
            ASSERT_TRUE(testsupport::waitUntil([&] { return keyring->calls() == 1; }, 60000)) << c.name;
        }
        if (c.answers) keyring->release();
        ASSERT_TRUE(loaded(*model)) << c.name;
        keyring->release();
        EXPECT_TRUE(model->storageHealthy()) << c.name << model->message().value_or("");
        EXPECT_EQ(model->cloudSession(), c.session) << c.name;
        EXPECT_EQ(model->cloud().cloudStatus(), c.status) << c.name;
        EXPECT_EQ(model->directory(),
                  c.session ? learnapp::accountDirectory(bed.root, AppModel::builtInCloudEndpoint(), member.account) : bed.root)
            << c.name;
        EXPECT_TRUE(model->holdsInstanceLock()) << c.name;
        // Where nobody signed in the keyring (and the bus service that may start it) is left alone.
        EXPECT_EQ(keyring->calls(), c.signedInBefore ? 1 : 0) << c.name;
    }
}

TEST(AppModelBackgroundLoad, QuittingWhileTheReadRunsWritesNothing)
{
    AppModelTestBed bed;
    LearningStore store;
    store.students.emplace_back();
    for (int i = 0; i < 20000; ++i)
        store.timeSpans.emplace_back(Uuid::random(), std::nullopt, StudyPhase::answering, Date(i), Date(i + 1), 1);
    bed.writeRecords(store);
    const auto before = learnapp::readFileIfPresent(bed.recordsFile());

    bool stepsRan = false;
    {
        const auto model = launchInBackground(bed);
        model->afterRecordsLoaded([&] { stepsRan = true; });
        ASSERT_TRUE(model->recordsLoading());
    }
    // The read finishes for a controller that is gone.
    learnapp::backgroundPool().waitForDone(60000);
    testsupport::spin(50);
    EXPECT_FALSE(stepsRan);
    EXPECT_EQ(learnapp::readFileIfPresent(bed.recordsFile()), before);
    // The instance lock went with the controller.
    EXPECT_TRUE(bed.launch()->storageHealthy());
}

} // namespace

// While the records are read the reports do not open (there is no student yet, nor a storage
// problem): their button waits with the reading message.
TEST(AppModelBackgroundLoad, TheReportsWaitForTheRecordsWithTheReadingMessage)
{
    AppModelTestBed bed;
    testsupport::leaveSessionOpen(bed);
    const auto model = launchInBackground(bed);
    learnapp::LearningOverviewView overview(*model, model->students(), model->reports());
    overview.show();
    auto* entry = overview.findChild<QPushButton*>("overview.reports");
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(model->recordsLoading());
    EXPECT_TRUE(testsupport::waitUntil([&] { return entry->text() == QStringLiteral("正在读取学习记录…"); }));
    EXPECT_FALSE(entry->isEnabled());
    model->reports().openReports(std::nullopt);
    EXPECT_FALSE(model->reports().reportsVisible());

    ASSERT_TRUE(loaded(*model));
    EXPECT_TRUE(testsupport::waitUntil([&] { return entry->text() == QStringLiteral("学习日历与报告"); }));
    EXPECT_TRUE(entry->isEnabled());
    model->reports().openReports(std::nullopt);
    EXPECT_TRUE(model->reports().reportsVisible());
}
