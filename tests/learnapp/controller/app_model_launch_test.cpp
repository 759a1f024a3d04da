/*
 * Launches AppModel on a prepared folder, settings store and credentials, and checks what the
 * start alone reads, repairs, writes and refuses. Everything is put in place before launch(),
 * because the constructor does the loading. It takes the instance lock on the root folder, picks
 * the local or the member folder, loads and repairs the learning data, marks sessions left open
 * and settles the question source with its chapters. A failure on the way leaves storageHealthy()
 * false with a message, and the steps after it are not done. Two models cannot share a folder, so
 * a test that launches twice releases the first model in between. The last test covers the naming
 * of member folders on its own.
 */
#include "learnapp/controller/account_directory.hpp"
#include "learnapp/controller/cloud/cloud_account_controller.hpp"
#include "learnkit/curriculum/bank_source.hpp"
#include "learnkit/curriculum/curriculum_source.hpp"
#include "learnkit/curriculum/demo_source.hpp"
#include "learnkit/support/study_error.hpp"
#include "support/app_model_test_bed.hpp"
#include "support/question_fixtures.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <stdexcept>
#include <utility>
#include <vector>

using namespace learnkit;
using learnapp::AppModel;
using testsupport::AppModelTestBed;

namespace {

const std::string unexpectedExit = "启动时发现上次会话没有管理员正常结束记录。可能涉及强退、崩溃、断电或重启，具体原因未知。";
const std::string reboot
    = "会话开始时与当前的 Linux 启动标识不同，确认设备在此期间重新启动；无法据此判定是正常重启还是强制重启。";

std::set<std::string> idsOf(const std::vector<Chapter>& chapters)
{
    std::set<std::string> ids;
    for (const auto& chapter : chapters) ids.insert(chapter.id);
    return ids;
}

// A store the bootstrap has nothing left to do for.
LearningStore repairedStore()
{
    LearningStore store;
    // Done here so that the launch changes nothing but what a test puts into the store.
    store.bootstrapInsights();
    return store;
}

// Builds a session last seen 120 seconds after its start. An open one has no end, which is what
// the launch takes for an unfinished session; a closed one ended after 600 seconds.
SessionRecord session(Date startedAt, std::optional<std::string> boot, bool open = true)
{
    SessionRecord record({"math-algebra"}, "内置演示题库", "focus", std::move(boot));
    record.startedAt = startedAt;
    record.lastSeenAt = startedAt + 120;
    if (!open) record.endedAt = startedAt + 600;
    return record;
}

// The smallest bank that passes validation: one chapter and one question that refers to it.
// Pointing the question at another chapter is enough to make it invalid.
QuestionBank smallBank() { return {1, {{"c1", "数学", "代数"}}, {testsupport::choiceQuestion("q1", "c1")}}; }

// The fixed account id makes the name of the member folder predictable.
CloudSession member() { return {{*Uuid::parse("5E0C61A0-1C2B-4D3E-8F40-123456789ABC"), "mei"}, "token", 1.9e9}; }

unsigned modeOf(const std::filesystem::path& path)
{
    // Zeroed, so a failed stat() yields mode 0 and not leftover memory.
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    // Drops the file type bits and keeps the permissions: a regular file with mode 0100600 gives
    // 0600.
    return info.st_mode & 0777;
}

// Tells the kind of question source by its dynamic type. The cast gives null for another type and
// for an empty pointer, so both count as not serving.
template <class Source>
bool serves(const AppModel& model)
{
    return dynamic_cast<const Source*>(model.selection().provider().get()) != nullptr;
}

// A source that is never asked here.
class FixedSource final : public QuestionProvider {
public:
    Question next(const std::set<std::string>&, const std::optional<std::string>&, std::stop_token) const override
    {
        return testsupport::choiceQuestion();
    }
};

} // namespace

// The controller builds no platform object: a missing facility is refused, never replaced by the
// real one.
TEST(AppModelLaunch, EveryRequiredFacilityMustBeGiven)
{
    const AppModelTestBed bed;
    using Environment = AppModel::Environment;
    // Each entry takes one facility out of a complete environment; the name only labels a failure.
    const std::vector<std::pair<const char*, std::function<void(Environment&)>>> removals{
        {"data directory", [](Environment& e) { e.dataDirectory.clear(); }},
        {"settings", [](Environment& e) { e.preferences.reset(); }},
        {"instance lock", [](Environment& e) { e.instanceLock = nullptr; }},
        {"member credentials", [](Environment& e) { e.cloudCredentials.reset(); }},
        {"model keys", [](Environment& e) { e.modelKeys.reset(); }},
        {"clock", [](Environment& e) { e.clock.reset(); }},
        {"terminate", [](Environment& e) { e.terminate = nullptr; }},
        {"administrator record", [](Environment& e) { e.administratorRecord = nullptr; }},
        {"file chooser", [](Environment& e) { e.files.reset(); }},
    };
    for (const auto& [name, remove] : removals) {
        // A fresh environment for each case. With a shared one, later cases would throw because of
        // an earlier removal and prove nothing.
        auto environment = bed.environment();
        remove(environment);
        // The braces matter: with parentheses the statement would declare a variable called
        // `environment` instead of building a model from it.
        EXPECT_THROW(AppModel{environment}, std::invalid_argument) << name;
    }
    // The counterpart: the complete environment is accepted, so the refusals above do come from
    // the removals.
    EXPECT_NO_THROW(AppModel{bed.environment()});
}

TEST(AppModelLaunch, FieldDefaultsWithoutTheCurriculum)
{
    AppModelTestBed bed;
    // Set before the launch, which then falls back to the demo chapters although the course code
    // and tier keep their defaults.
    bed.curriculumEnabled = false;
    const auto model = bed.launch();

    EXPECT_EQ(model->selection().chapters(), Chapter::demo());
    EXPECT_EQ(model->selection().selected(), (std::set<std::string>{"math-algebra", "math-geometry"}));
    EXPECT_EQ(model->selection().source(), "内置演示题库");
    EXPECT_FALSE(model->selection().usingCambridge());
    EXPECT_TRUE(serves<DemoQuestionProvider>(*model));
    EXPECT_EQ(model->selection().courseCode(), "0580");
    EXPECT_EQ(model->selection().courseTier(), CourseTier::extended);
    EXPECT_EQ(model->settings().gradeStyle(), GradeStyle::percentage);
    EXPECT_EQ(model->settings().gradeScale(), (GradeScale{{{"A", 80}, {"B", 70}, {"C", 60}, {"D", 50}, {"E", 0}}}));
    EXPECT_EQ(model->aiConfiguration(), AIConfiguration::remotePreset());
    EXPECT_EQ(model->cloud().cloudStatus(), "尚未登录 · 当前资料保存在本机");
    EXPECT_EQ(AppModel::rawValue(AppModel::Gate::exit), "exit");
    EXPECT_EQ(AppModel::rawValue(AppModel::Gate::review), "review");
}

TEST(AppModelLaunch, FirstRunOnAnEmptyFolder)
{
    AppModelTestBed bed;
    const auto model = bed.launch();

    EXPECT_TRUE(model->storageHealthy());
    EXPECT_EQ(model->message(), std::nullopt);
    EXPECT_TRUE(model->cloudLocalMode());
    // Only the owner may enter the folder or read the records file checked below.
    EXPECT_EQ(modeOf(bed.root), 0700u);
    EXPECT_TRUE(std::filesystem::exists(bed.root / "session.lock"));
    EXPECT_TRUE(model->holdsInstanceLock());

    // The default student and one goal per course, on disk.
    const auto saved = bed.readRecords();
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->students.size(), 1u);
    EXPECT_EQ(saved->students[0].name, "默认学生");
    EXPECT_EQ(saved->studyGoals.size(), 6u);
    // Comparing the encoded forms covers every field that gets written, so memory and file hold
    // the same data after the first run.
    EXPECT_EQ(json::encode(*saved), json::encode(model->store()));
    EXPECT_EQ(modeOf(bed.recordsFile()), 0600u);

    // Curriculum practice of 0580 with every chapter selected.
    const auto* course = CambridgeCurriculum::courseWithID("0580");
    // Stops here if the course is missing, since the pointer is dereferenced below.
    ASSERT_TRUE(course);
    EXPECT_TRUE(model->selection().usingCambridge());
    // Compares pointers: the selection refers to the curriculum's own entry, not to a copy.
    EXPECT_EQ(model->selection().course(), course);
    EXPECT_EQ(model->selection().chapters(), course->chapters());
    EXPECT_EQ(model->selection().selected(), idsOf(course->chapters()));
    EXPECT_EQ(model->selection().source(), "Cambridge IGCSE · 2027 · " + course->title + " 0580 · 原创练习（难度待校准）");
    EXPECT_TRUE(serves<CambridgeQuestionProvider>(*model));
    EXPECT_FALSE(model->selection().bank());
    EXPECT_EQ(model->cloud().cloudStatus(), "尚未登录 · 当前资料保存在本机");
}

TEST(AppModelLaunch, ReadsTheSavedSettings)
{
    struct Case {
        std::optional<std::string> code, tier;
        std::string expectedCode;
        CourseTier expectedTier;
    };
    // An unknown or absent code falls back to 0580. An absent tier takes the course's default,
    // which is extended for 0580 and core for 0500. Tiers are matched with their case: for 0653
    // "Extended" is accepted, while "extended" is unknown and gives core.
    const Case courses[] = {
        {std::nullopt, std::nullopt, "0580", CourseTier::extended}, {"9999", std::nullopt, "0580", CourseTier::extended},
        {"0500", std::nullopt, "0500", CourseTier::core},           {"0580", "Core", "0580", CourseTier::core},
        {"0653", "Extended", "0653", CourseTier::extended},         {"0653", "extended", "0653", CourseTier::core},
    };
    for (const auto& c : courses) {
        AppModelTestBed bed;
        if (c.code) bed.settings->setText("courseCode", *c.code);
        if (c.tier) bed.settings->setText("courseTier", *c.tier);
        const auto model = bed.launch();
        EXPECT_EQ(model->selection().courseCode(), c.expectedCode);
        EXPECT_EQ(model->selection().courseTier(), c.expectedTier) << c.expectedCode;
        EXPECT_EQ(model->selection().chapters(), CambridgeCurriculum::courseWithID(c.expectedCode)->chapters());
    }

    // The saved form is the label shown to the user, not the name of the enumerator, so "letters"
    // is unknown and falls back to percentages.
    const std::pair<std::optional<std::string>, GradeStyle> styles[] = {{"A–E 等级", GradeStyle::letters},
                                                                        {"百分制", GradeStyle::percentage},
                                                                        {"letters", GradeStyle::percentage},
                                                                        {std::nullopt, GradeStyle::percentage}};
    for (const auto& [saved, expected] : styles) {
        AppModelTestBed bed;
        if (saved) bed.settings->setText("gradeStyle", *saved);
        // The temporary model lives to the end of the statement and gives up its lock there.
        EXPECT_EQ(bed.launch()->settings().gradeStyle(), expected);
    }

    AppModelTestBed bed;
    const GradeScale scale{{{"A", 90}, {"B", 75}, {"C", 60}, {"D", 40}, {"E", 0}}};
    auto configuration = AIConfiguration::remotePreset();
    configuration.enabled = true;
    configuration.model = "local-model";
    bed.settings->setText("cloudEndpoint", "https://example.test/api/");
    bed.settings->setBoolean("strictMode", true);
    bed.settings->setText("endpoint", "https://bank.example.test/questions");
    bed.settings->setBytes("gradeScale", json::encode(scale));
    bed.settings->setBytes("aiConfiguration", json::encode(configuration));
    auto model = bed.launch();
    // Kept as it was typed, with its trailing slash.
    EXPECT_EQ(model->cloud().cloudEndpoint(), "https://example.test/api/");
    EXPECT_TRUE(model->settings().strictMode());
    EXPECT_EQ(model->settings().bankEndpoint(), "https://bank.example.test/questions");
    EXPECT_EQ(model->settings().gradeScale(), scale);
    EXPECT_EQ(model->aiConfiguration(), configuration);
    // Frees the instance lock for the next launch on the same folder.
    model.reset();

    // Unusable saved values are ignored without a word.
    configuration.endpoint.clear();
    configuration.model.clear();
    // Decodes as well, but A at 50 lies below B at 70, so the order of the grades is broken and
    // the default scale is used.
    bed.settings->setBytes("gradeScale", json::encode(GradeScale{{{"A", 50}, {"B", 70}, {"C", 60}, {"D", 40}, {"E", 0}}}));
    bed.settings->setBytes("aiConfiguration", json::encode(configuration));
    model = bed.launch();
    EXPECT_EQ(model->settings().gradeScale(), learnapp::SettingsController::defaultGradeScale());
    EXPECT_EQ(model->aiConfiguration(), AIConfiguration::remotePreset());
    EXPECT_EQ(model->message(), std::nullopt);
    model.reset();

    // The other kind of unusable value: text that is no JSON at all, and JSON that lacks required
    // fields.
    bed.settings->setBytes("gradeScale", "not json");
    bed.settings->setBytes("aiConfiguration", "{\"enabled\":true}");
    model = bed.launch();
    EXPECT_EQ(model->settings().gradeScale(), learnapp::SettingsController::defaultGradeScale());
    EXPECT_EQ(model->aiConfiguration(), AIConfiguration::remotePreset());
    // Bad settings do not count as damaged learning data, so practice stays available.
    EXPECT_TRUE(model->storageHealthy());
}

TEST(AppModelLaunch, RestoresTheSavedChapterSelection)
{
    const auto all = idsOf(CambridgeCurriculum::courseWithID("0580")->chapters());
    // The set is sorted, so this is some real chapter id of the course and does not depend on the
    // order of the curriculum.
    const auto first = *all.begin();
    struct Case {
        std::vector<std::string> saved;
        std::set<std::string> expected;
    };
    // A saved empty list and a list without one usable id are treated differently: the first is a
    // choice, the second falls back to all chapters.
    const Case cases[] = {
        {{}, {}},                           // an empty choice is kept
        {{"math-algebra", "c1"}, all},      // ids of another source are ignored
        {{first, "math-algebra"}, {first}}, // the offered ones stay
    };
    for (const auto& c : cases) {
        AppModelTestBed bed;
        // Writing an empty list is not the same as writing nothing: on a first run without this
        // key all chapters are selected.
        bed.settings->setTexts("selectedChapters", c.saved);
        EXPECT_EQ(bed.launch()->selection().selected(), c.expected);
    }
}

TEST(AppModelLaunch, OpenSessionsAreMarkedInterruptedWithTheirEvents)
{
    AppModelTestBed bed;
    auto store = repairedStore();
    // Differs from the boot identifier the test bed reports as current.
    const std::string earlierBoot = "99999999-2222-4333-8444-555555555555";
    // One closed session, then three open ones: with another boot identifier, with none, and with
    // another again.
    store.sessions = {session(Date(1000), earlierBoot, false), session(Date(2000), earlierBoot),
                      session(Date(3000), std::nullopt), session(Date(4000), earlierBoot)};
    bed.writeRecords(store);
    // Long after the last sign of life of any session, so the time of discovery cannot be mistaken
    // for it.
    bed.clock->date = Date(9000);

    const auto model = bed.launch();
    ASSERT_TRUE(model->storageHealthy());
    const auto& sessions = model->store().sessions;
    EXPECT_FALSE(sessions[0].interrupted);
    for (std::size_t i = 1; i < 4; ++i) {
        EXPECT_TRUE(sessions[i].interrupted);
        EXPECT_FALSE(sessions[i].endedAt); // recovery resumes them later
    }

    struct Expected {
        std::size_t session;
        AuditKind kind;
        std::string detail;
    };
    // Events come session by session, the exit before the reboot. The session without a boot
    // identifier gives only the first, which makes 2 + 1 + 2 = 5, and the closed one gives none.
    const Expected expected[] = {{1, AuditKind::unexpectedExitDetected, unexpectedExit},
                                 {1, AuditKind::deviceRebootDetected, reboot},
                                 {2, AuditKind::unexpectedExitDetected, unexpectedExit},
                                 {3, AuditKind::unexpectedExitDetected, unexpectedExit},
                                 {3, AuditKind::deviceRebootDetected, reboot}};
    const auto& events = model->store().auditEvents;
    ASSERT_EQ(events.size(), std::size(expected));
    // A set, so an id used twice would make it smaller than the list of events.
    std::set<Uuid> ids;
    for (std::size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].sessionID, sessions[expected[i].session].id);
        EXPECT_EQ(events[i].kind, expected[i].kind);
        EXPECT_EQ(events[i].detail, expected[i].detail);
        EXPECT_EQ(events[i].recordedAt, Date(9000));
        // The event keeps both ends of the uncertain period: for the session started at 2000 that
        // is 2120, when it was last seen, and 9000, when it was found open.
        EXPECT_EQ(events[i].lastKnownAliveAt, sessions[expected[i].session].lastSeenAt);
        EXPECT_FALSE(events[i].questionID || events[i].chapterID || events[i].attemptID);
        ids.insert(events[i].id);
    }
    EXPECT_EQ(ids.size(), events.size());
    // The events must be on disk before the launch is over, or a second crash would lose them.
    EXPECT_EQ(bed.readRecords()->auditEvents, events);
}

TEST(AppModelLaunch, RebootIsOnlyClaimedWhenBothIdentifiersDiffer)
{
    struct Case {
        std::optional<std::string> stored, current;
        std::size_t events;
    };
    const std::string a = "AAAAAAAA-2222-4333-8444-555555555555";
    const std::string b = "BBBBBBBB-2222-4333-8444-555555555555";
    // Two events only when both identifiers are known and differ. With equal ones, or with either
    // missing, a reboot cannot be shown and just the unexpected exit is recorded.
    const Case cases[] = {{a, b, 2}, {a, a, 1}, {std::nullopt, b, 1}, {a, std::nullopt, 1}};
    for (const auto& c : cases) {
        AppModelTestBed bed;
        auto store = repairedStore();
        store.sessions = {session(Date(1000), c.stored)};
        bed.writeRecords(store);
        bed.bootIdentifier = c.current;
        EXPECT_EQ(bed.launch()->store().auditEvents.size(), c.events);
    }
}

TEST(AppModelLaunch, EarlierDataIsLoadedAndRepaired)
{
    AppModelTestBed bed;
    // Left without the repair on purpose: this store has no student, and its session belongs to
    // none.
    LearningStore store;
    store.sessions = {session(Date(500), std::nullopt, false)};
    bed.writeRecords(store);

    const auto model = bed.launch();
    ASSERT_TRUE(model->storageHealthy());
    ASSERT_EQ(model->store().students.size(), 1u);
    EXPECT_EQ(model->store().sessions[0].studentID, model->store().students[0].id);
    // The student made up for older data dates from the start of that session, not from the
    // launch, so the session does not come before its owner.
    EXPECT_EQ(model->store().students[0].createdAt, Date(500));
    // The link to the new student is saved too; otherwise it would exist only in memory.
    EXPECT_EQ(json::encode(bed.readRecords()->sessions), json::encode(model->store().sessions));
}

TEST(AppModelLaunch, SecondInstanceIsRefusedAndWritesNothing)
{
    AppModelTestBed bed;
    auto first = bed.launch();
    // Read after the first launch has written its data, so a later difference could only come from
    // the second model.
    const auto before = learnapp::readFileIfPresent(bed.recordsFile());

    const auto second = bed.launch();
    EXPECT_FALSE(second->storageHealthy());
    EXPECT_EQ(second->message(),
              "初始化失败：另一个 FocusDesk 实例正在使用学习数据，请返回已打开的应用。修复数据后重新打开，刷题暂不可启动。");
    EXPECT_FALSE(second->holdsInstanceLock());
    // Refused before the records are loaded, so there is nothing in memory that could be written
    // over the first model's file.
    EXPECT_TRUE(second->store().students.empty());
    EXPECT_EQ(learnapp::readFileIfPresent(bed.recordsFile()), before);
    EXPECT_TRUE(first->storageHealthy());

    // Releasing the first controller gives up the lock.
    first.reset();
    EXPECT_TRUE(bed.launch()->storageHealthy());
}

TEST(AppModelLaunch, MalformedRecordsLeaveStorageUnhealthy)
{
    // Cut off; valid but without the other fields; an attempt with a numeric id and nothing else;
    // and a list where an object is expected.
    const std::string files[] = {"{", "{\"sessions\":[]}", "{\"sessions\":[],\"attempts\":[{\"id\":1}]}", "[]"};
    for (const auto& content : files) {
        AppModelTestBed bed;
        // Makes the check on the selection below telling: had the saved choice been restored, the
        // selection would be empty.
        bed.settings->setTexts("selectedChapters", {});
        AppModelTestBed::writeFile(bed.recordsFile(), content);
        const auto model = bed.launch();

        EXPECT_FALSE(model->storageHealthy()) << content;
        ASSERT_TRUE(model->message());
        // Only the beginning and the end are fixed; between them stands the reason given by the
        // decoder.
        EXPECT_TRUE(model->message()->starts_with("初始化失败：“learning.json”的内容无法读取（")) << *model->message();
        EXPECT_TRUE(model->message()->ends_with("。修复数据后重新打开，刷题暂不可启动。"));
        EXPECT_EQ(learnapp::readFileIfPresent(bed.recordsFile()), content); // nothing written
        EXPECT_FALSE(model->selection().selected().empty());                // the later steps were skipped
        EXPECT_FALSE(model->cloud().cloudDirty());
    }
}

TEST(AppModelLaunch, BankFileReplacesTheCurriculumSource)
{
    AppModelTestBed bed;
    bed.writeRecords(repairedStore());
    AppModelTestBed::writeFile(bed.root / "bank.json", json::encode(smallBank()));
    // Only "c1" exists in the bank, so "other" has to disappear from the restored selection.
    bed.settings->setTexts("selectedChapters", {"c1", "other"});

    const auto model = bed.launch();
    EXPECT_TRUE(model->storageHealthy());
    EXPECT_FALSE(model->selection().usingCambridge());
    EXPECT_EQ(json::encode(model->selection().bank()), json::encode(smallBank()));
    EXPECT_EQ(model->selection().chapters(), smallBank().chapters);
    EXPECT_EQ(model->selection().selected(), std::set<std::string>{"c1"});
    EXPECT_EQ(model->selection().source(), "已接入题库");
    EXPECT_TRUE(serves<BankQuestionProvider>(*model));
}

TEST(AppModelLaunch, AGivenSourceIsUsedAndTheSavedCourseIgnored)
{
    AppModelTestBed bed;
    bed.settings->setText("courseCode", "0500");
    auto environment = bed.environment();
    environment.questionProvider = std::make_shared<FixedSource>();
    const AppModel model(environment);

    // The very object that was passed in is used, and not one of the same kind.
    EXPECT_EQ(model.selection().provider(), environment.questionProvider);
    // The saved 0500 is not read, so the field keeps its default.
    EXPECT_EQ(model.selection().courseCode(), "0580");
    EXPECT_FALSE(model.selection().usingCambridge());
    EXPECT_EQ(model.selection().chapters(), Chapter::demo());
}

TEST(AppModelLaunch, BadBankFileLeavesStorageUnhealthy)
{
    auto invalid = smallBank();
    // Decodes without trouble but points to a chapter the bank does not have, so it reaches the
    // validation and its own message.
    invalid.questions[0].chapterID = "missing";
    const std::pair<std::string, std::string> files[] = {
        {json::encode(invalid), "初始化失败：题目章节、选项、正确答案或分值不合法。修复数据后重新打开，刷题暂不可启动。"},
        {"{\"schemaVersion\":1}", ""},
    };
    for (const auto& [content, expected] : files) {
        AppModelTestBed bed;
        bed.writeRecords(repairedStore());
        AppModelTestBed::writeFile(bed.root / "bank.json", content);
        const auto model = bed.launch();
        EXPECT_FALSE(model->storageHealthy());
        // An empty expectation marks the case that fails in decoding, where just the beginning of
        // the message is fixed.
        if (!expected.empty())
            EXPECT_EQ(model->message(), expected);
        else
            EXPECT_TRUE(model->message()->starts_with("初始化失败：“bank.json”的内容无法读取（"));
        EXPECT_TRUE(model->selection().usingCambridge()); // the curriculum source chosen before stays
        EXPECT_FALSE(model->selection().bank());
    }
}

TEST(AppModelLaunch, SignedInWithTheMemberCache)
{
    AppModelTestBed bed;
    bed.credentials = std::make_shared<testsupport::ScriptedCredentials>();
    bed.credentials->session = member();
    // Worked out with the built-in service address, since no other is saved in the settings.
    const auto folder = learnapp::accountDirectory(bed.root, learnapp::AppModel::builtInCloudEndpoint(), member().account);

    CloudLocalCache cache;
    cache.snapshot.learning = repairedStore();
    cache.snapshot.learning.sessions = {session(Date(100), std::nullopt)};
    // Linked by hand, so the repair finds nothing to do and the interruption is the only change to
    // the learning data.
    cache.snapshot.learning.sessions[0].studentID = cache.snapshot.learning.students[0].id;
    cache.snapshot.bank = smallBank();
    cache.base = CloudRevision{7, std::nullopt, "2026-01-01"};
    cache.lastSync = Date(50);
    AppModelTestBed::writeFile(folder / "account.json", json::encode(cache));
    // Neither the root's nor the member folder's bank file is read while signed in.
    AppModelTestBed::writeFile(bed.root / "bank.json", "broken");
    AppModelTestBed::writeFile(folder / "bank.json", "broken");

    const auto model = bed.launch();
    ASSERT_TRUE(model->storageHealthy()) << model->message().value_or("");
    EXPECT_FALSE(model->cloudLocalMode());
    EXPECT_EQ(model->cloudSession(), member());
    EXPECT_EQ(model->directory(), folder);
    EXPECT_EQ(model->rootDirectory(), bed.root);
    // The lock stays in the root folder even for a member, so one instance at a time uses the root
    // whichever account is signed in.
    EXPECT_TRUE(std::filesystem::exists(bed.root / "session.lock"));
    EXPECT_EQ(model->cloud().cloudBase()->revision, 7);
    EXPECT_EQ(model->cloud().cloudLastSync(), Date(50));
    EXPECT_FALSE(model->cloud().cloudConflict());
    EXPECT_TRUE(model->cloud().cloudDirty());
    EXPECT_EQ(model->selection().source(), "会员同步题库");
    EXPECT_EQ(json::encode(model->selection().bank()), json::encode(smallBank()));
    EXPECT_TRUE(model->store().sessions[0].interrupted);
    // A member's data goes to the member folder; no local records file appears beside it.
    EXPECT_FALSE(std::filesystem::exists(bed.recordsFile()));

    // The interrupted session was written into the member cache.
    const auto written = json::decode<CloudLocalCache>(*learnapp::readFileIfPresent(folder / "account.json"));
    // The session has no boot identifier, so the unexpected exit is its only event.
    EXPECT_EQ(written.snapshot.learning.auditEvents.size(), 1u);
    EXPECT_EQ(written.conflicted, false);
    // The cache above was stored without touching this field; the launch writes the configuration
    // in use along with the rest.
    EXPECT_EQ(written.aiConfiguration, AIConfiguration::remotePreset());
    EXPECT_EQ(modeOf(folder / "account.json"), 0600u);
}

TEST(AppModelLaunch, SignedInBeforeTheFirstRestore)
{
    AppModelTestBed bed;
    bed.credentials = std::make_shared<testsupport::ScriptedCredentials>();
    bed.credentials->session = member();
    // Signed in, but without a member cache on disk: there is nothing to load yet.
    const auto model = bed.launch();

    EXPECT_TRUE(model->storageHealthy());
    EXPECT_TRUE(model->cloudRestoring());
    EXPECT_EQ(model->cloud().cloudStatus(), "正在等待首次恢复会员资料，请联网同步后开始学习");
    EXPECT_TRUE(model->store().students.empty()); // not repaired until the first sync
    EXPECT_TRUE(model->cloud().cloudDirty());
    EXPECT_EQ(modeOf(model->directory()), 0700u);
    // No cache is written for the empty store, so it cannot pass for restored member data at the
    // next launch.
    EXPECT_FALSE(std::filesystem::exists(model->directory() / "account.json"));
}

TEST(AppModelLaunch, CredentialFailureOnlyTouchesTheCloudStatusOfSomeoneWhoSignedInHere)
{
    for (const bool signedInBefore : {true, false}) {
        AppModelTestBed bed;
        // The member folder is the trace by which the launch knows that someone signed in here
        // before.
        if (signedInBefore)
            std::filesystem::create_directories(
                learnapp::accountDirectory(bed.root, learnapp::AppModel::builtInCloudEndpoint(), member().account));
        bed.credentials = std::make_shared<testsupport::ScriptedCredentials>();
        bed.credentials->failure = "无法读取会员登录凭据（系统密钥环已锁定）。";
        const auto model = bed.launch();

        // The reason given by the credentials is appended for a former member. Anyone else sees
        // the ordinary status, as if nothing had failed.
        EXPECT_EQ(model->cloud().cloudStatus(), signedInBefore
                                                    ? "登录凭据读取失败，请重新登录：无法读取会员登录凭据（系统密钥环已锁定）。"
                                                    : "尚未登录 · 当前资料保存在本机")
            << signedInBefore;
        EXPECT_EQ(model->cloudSession(), std::nullopt);
        EXPECT_EQ(model->directory(), bed.root);
        // A failed read of the credentials is no storage failure: the launch goes on with the
        // local folder.
        EXPECT_TRUE(model->storageHealthy());
        EXPECT_EQ(model->message(), std::nullopt);
    }
}

TEST(AppModelLaunch, GivenCredentialsAreReadOnceAndOnlyWhereAMemberSignedInBefore)
{
    struct Case {
        const char* name;
        std::function<void(AppModelTestBed&)> prepare;
        int loads;
    };
    // Either a member folder or a saved service address is reason enough to ask for credentials.
    // The bare parent folder is not, since it names no member.
    const Case cases[] = {
        {"nobody signed in here", [](AppModelTestBed&) {}, 0},
        {"an empty folder of member folders",
         [](AppModelTestBed& bed) { std::filesystem::create_directories(bed.root / "accounts"); }, 0},
        {"a member folder",
         [](AppModelTestBed& bed) {
             // Belongs to another service than the built-in one and still counts: what matters is
             // that a member folder exists, not whose it is.
             std::filesystem::create_directories(
                 learnapp::accountDirectory(bed.root, "https://elsewhere.example.test", member().account));
         },
         1},
        {"a remembered service address",
         [](AppModelTestBed& bed) { bed.settings->setText("cloudEndpoint", "https://cloud.example.test"); }, 1},
    };
    for (const auto& c : cases) {
        AppModelTestBed bed;
        c.prepare(bed);
        bed.credentials = std::make_shared<testsupport::ScriptedCredentials>();
        const auto model = bed.launch();
        // Exactly one load where there is a reason, so the user is not asked twice for access to
        // the stored login.
        EXPECT_EQ(bed.credentials->loads, c.loads) << c.name;
        EXPECT_EQ(model->cloud().cloudStatus(), "尚未登录 · 当前资料保存在本机") << c.name;
        // Not local mode although nobody is signed in, because credentials were given; the first
        // run without them reports true.
        EXPECT_FALSE(model->cloudLocalMode()) << c.name;
        EXPECT_EQ(model->directory(), bed.root) << c.name;
    }
}

TEST(AccountDirectory, OneFolderPerServiceAndAccount)
{
    const auto account = member().account;
    const std::filesystem::path root = "/data/FocusDesk";
    const auto plain = learnapp::accountDirectory(root, "https://cloud.example.test/api", account);
    // Slashes at either end are trimmed before hashing, so different spellings of one address lead
    // to the same folder. Otherwise a member's data would seem to vanish after a harmless edit.
    EXPECT_EQ(learnapp::accountDirectory(root, "https://cloud.example.test/api/", account), plain);
    EXPECT_EQ(learnapp::accountDirectory(root, "//https://cloud.example.test/api//", account), plain);
    EXPECT_NE(learnapp::accountDirectory(root, "https://other.example.test", account), plain);

    EXPECT_EQ(plain.filename(), "5E0C61A0-1C2B-4D3E-8F40-123456789ABC");
    // The layout is the root, then "accounts", then the digest of the service, then the account
    // id. The same id on two services therefore gets two folders.
    EXPECT_EQ(plain.parent_path().parent_path(), root / "accounts");
    const auto digest = plain.parent_path().filename().string();
    EXPECT_EQ(digest, sha256Hex("https://cloud.example.test/api"));
    // SHA-256 gives 32 bytes, written as 64 hexadecimal digits, so the name has a fixed length and
    // none of the slashes of an address.
    EXPECT_EQ(digest.size(), 64u);
    // An address made only of slashes trims to nothing and is hashed like any other, so the folder
    // level is still there.
    EXPECT_EQ(learnapp::accountDirectory(root, "///", account).parent_path().filename(), sha256Hex(""));
}
