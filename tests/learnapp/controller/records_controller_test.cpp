#include "learnapp/controller/records/records_controller.hpp"
#include "learnapp/platform/atomic_file.hpp"
#include "learnapp/platform/instance_lock.hpp"
#include "learnkit/records/learning_store_writer.hpp"
#include "learnkit/support/json.hpp"
#include "support/two_session_records.hpp"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using learnapp::RecordsController;
using learnapp::RecordsEdit;
using namespace learnkit;

LearningStore someRecords() { return testing_records::twoSessionRecords(); }

// A records component in a folder of its own whose writes fail while `failing` is set (the folder
// it writes into is gone).
struct Bench {
    QTemporaryDir folder;
    std::filesystem::path root = folder.path().toStdString();
    RecordsController records{learnapp::InstanceLock::take};
    bool failing = false;
    int written = 0;

    Bench()
    {
        records.setFolders(root, root);
        records.load(someRecords());
        QObject::connect(&records, &RecordsController::saved, [this] { ++written; });
    }
    void setFailing(bool fail)
    {
        failing = fail;
        records.setFolders(root, fail ? root / "gone" : root);
    }
    std::string encoded() const { return json::encode(records.store()); }
};

TEST(RecordsController, AFailedWriteUndoesEveryKindOfEdit)
{
    const std::vector<std::pair<std::string, std::function<void(RecordsEdit&)>>> edits{
        {"element", [](RecordsEdit& r) { r.sessions[0].endedAt = Date(700'000'100); }},
        {"back", [](RecordsEdit& r) { r.sessions.back().interrupted = true; }},
        {"append", [](RecordsEdit& r) { r.auditEvents.emplace_back(std::nullopt, AuditKind::focusLost, "x", Date(1)); }},
        {"whole list", [](RecordsEdit& r) { r.sessions.whole().erase(r.sessions.whole().begin()); }},
        {"clear", [](RecordsEdit& r) { r.studyGoals.clear(); }},
        {"value", [](RecordsEdit& r) { r.activeStudentID = Uuid::random(); }},
        {"the same element twice, then its list grows",
         [](RecordsEdit& r) {
             r.sessions[1].lastSeenAt = Date(1);
             r.sessions[1].lastSeenAt = Date(2);
             r.sessions.push_back(r.sessions.at(0));
         }},
        {"nested change and note",
         [](RecordsEdit& r) {
             r.timeSpans.emplace_back(Uuid::random(), std::nullopt, StudyPhase::answering, Date(1), Date(2), 1);
         }},
    };
    for (const auto& [name, edit] : edits) {
        Bench bench;
        const auto before = bench.encoded();
        bench.setFailing(true);
        EXPECT_THROW(bench.records.change([&](RecordsEdit& r) {
            edit(r);
            // Writes made on the way (a phase cut, an audit note) belong to the change.
            bench.records.note([](RecordsEdit& n) { n.sessions[0].interrupted = true; });
            bench.records.change([](RecordsEdit& n) { n.attempts.whole().clear(); });
        }),
                     std::runtime_error)
            << name;
        EXPECT_EQ(bench.encoded(), before) << name;

        // The same change goes through once the disk is back.
        bench.setFailing(false);
        bench.records.change(edit);
        EXPECT_NE(bench.encoded(), before) << name;
        EXPECT_EQ(bench.written, 1) << name;
    }
}

TEST(RecordsController, AnEditThatThrowsLeavesNothingAndWritesNothing)
{
    Bench bench;
    const auto before = bench.encoded();
    EXPECT_THROW(bench.records.change([](RecordsEdit& r) {
        r.sessions[0].endedAt = Date(5);
        throw std::logic_error("refused");
    }),
                 std::logic_error);
    EXPECT_EQ(bench.encoded(), before);
    EXPECT_EQ(bench.written, 0);
}

// Work reading the records in the background has ended before any change of them begins, whichever
// way they change; a reader that is not asked to stop runs on beside the thread that started it.
TEST(RecordsController, EveryChangeWaitsForTheReadersToStop)
{
    Bench bench;
    std::atomic<int> running = 0;
    // Two readers, each running beside this thread until asked to stop.
    const auto startReaders = [&] {
        for (int i = 0; i < 2; ++i)
            bench.records.readInBackground([&](std::stop_token stop) {
                ++running;
                while (!stop.stop_requested()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                --running;
            });
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (running < 2 && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
        ASSERT_EQ(running, 2);
    };
    const std::vector<std::function<void()>> changes{
        [&] {
            bench.records.change([&](RecordsEdit& r) {
                EXPECT_EQ(running, 0);
                r.sessions[0].endedAt = Date(5);
            });
        },
        [&] {
            bench.records.note([&](RecordsEdit& r) {
                EXPECT_EQ(running, 0);
                r.sessions[0].endedAt = Date(6);
            });
        },
        [&] { bench.records.load(someRecords()); },
    };
    for (const auto& change : changes) {
        startReaders();
        change();
        EXPECT_EQ(running, 0);
    }
}

// The member cache is written whole away from the main thread; it may take the records file's place
// only while the records are still those it holds, and the log then starts afresh behind it.
TEST(RecordsController, AFileWrittenElsewhereTakesThePlaceOnlyOfTheRecordsItHolds)
{
    Bench bench;
    const auto file = bench.root / "learning.json";
    const auto log = learnapp::RecordsStorage::logOf(file);
    const auto endAt = [&](double when) { bench.records.change([&](RecordsEdit& r) { r.sessions[0].endedAt = Date(when); }); };
    const auto written = [&](const LearningStore& records) {
        return learnapp::prepareFileReplacement(
            file, [&](int fd) { learnapp::writeBytes(fd, writeLearningStore(records), file); });
    };
    const auto relaunched = [&] {
        return json::encode(*learnapp::withLoggedChanges(file, readLearningStore(*learnapp::readFileIfPresent(file))));
    };
    endAt(5);
    endAt(6);
    ASSERT_TRUE(std::filesystem::exists(log));

    const auto before = bench.records.store().changes.mark();
    auto stale = written(bench.records.store());
    endAt(7);
    EXPECT_FALSE(bench.records.replaceFile(std::move(stale), before));
    EXPECT_TRUE(std::filesystem::exists(log));
    EXPECT_EQ(relaunched(), bench.encoded());

    EXPECT_TRUE(bench.records.replaceFile(written(bench.records.store()), bench.records.store().changes.mark()));
    EXPECT_FALSE(std::filesystem::exists(log));
    EXPECT_EQ(relaunched(), bench.encoded());

    auto other = someRecords();
    other.sessions[1].endedAt = Date(9);
    const auto otherText = json::encode(other);
    auto otherFile = written(other);
    EXPECT_TRUE(bench.records.replaceFile(std::move(otherFile), bench.records.store().changes.mark(), std::move(other)));
    EXPECT_EQ(bench.encoded(), otherText);
    endAt(10);
    EXPECT_EQ(relaunched(), bench.encoded());
}

TEST(RecordsController, NotesSurviveAFailedWriteAndAreReportedOnce)
{
    Bench bench;
    std::vector<std::string> reported;
    QObject::connect(&bench.records, &RecordsController::auditWriteFailed,
                     [&](const std::string& reason) { reported.push_back(reason); });
    bench.setFailing(true);
    for (int i = 0; i < 2; ++i) {
        bench.records.note([](RecordsEdit& r) { r.auditEvents.emplace_back(std::nullopt, AuditKind::focusLost, "x", Date(1)); });
        EXPECT_FALSE(bench.records.saveKeeping());
    }
    EXPECT_EQ(bench.records.store().auditEvents.size(), 3u);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0], "无法保存“learning.json”：No such file or directory");
    ASSERT_TRUE(bench.records.auditWriteFailure());

    // A failed change does not take the kept events with it; the next success clears the failure.
    EXPECT_THROW(bench.records.change([](RecordsEdit& r) { r.sessions[0].endedAt = Date(5); }), std::runtime_error);
    EXPECT_EQ(bench.records.store().auditEvents.size(), 3u);
    bench.setFailing(false);
    EXPECT_TRUE(bench.records.saveKeeping());
    EXPECT_FALSE(bench.records.auditWriteFailure());
}

// Records launch could not read stay unwritten for the whole run, whatever is changed or reloaded
// meanwhile; a write that failed later in the run leaves the storage unhealthy but still written to.
TEST(RecordsController, RecordsNotReadRefuseEveryWriteWhileAFailedWriteOnlyMarksTheStorage)
{
    const auto event = [](RecordsEdit& r) { r.auditEvents.emplace_back(std::nullopt, AuditKind::focusLost, "x", Date(1)); };
    for (const bool whileLoading : {false, true}) {
        Bench bench;
        if (whileLoading) bench.records.beginLoading();
        bench.records.note(event);
        bench.records.markNotRead();
        EXPECT_FALSE(bench.records.loading());
        EXPECT_FALSE(bench.records.healthy());
        EXPECT_FALSE(bench.records.usable());
        EXPECT_EQ(bench.records.store().auditEvents.size(), 2u); // what was noted stays in memory

        const auto before = bench.encoded();
        try {
            bench.records.change([](RecordsEdit& r) { r.sessions[0].endedAt = Date(5); });
            ADD_FAILURE() << "a change was written";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "学习记录未能读取，暂不能保存");
        }
        EXPECT_EQ(bench.encoded(), before);
        bench.records.appendAudit(std::nullopt, AuditKind::authenticationFailed, "wrong", Date(2));
        EXPECT_TRUE(bench.records.auditWriteFailure());
        bench.records.load(someRecords());
        EXPECT_THROW(bench.records.save(), std::runtime_error);
        EXPECT_EQ(bench.written, 0);
    }

    Bench bench;
    bench.records.markUnhealthy();
    EXPECT_FALSE(bench.records.healthy());
    EXPECT_FALSE(bench.records.notRead());
    bench.records.change([](RecordsEdit& r) { r.sessions[0].endedAt = Date(5); });
    EXPECT_TRUE(bench.records.saveKeeping());
    EXPECT_EQ(bench.written, 2);
}

// An event marks the open record of its session alive; an ended one, or no session, stays as it was.
TEST(RecordsController, AnAuditEventKeepsItsOpenSessionAlive)
{
    Bench bench;
    const auto open = bench.records.store().sessions[0];
    bench.records.change([](RecordsEdit& r) { r.sessions[1].endedAt = Date(700'000'050); });
    const auto ended = bench.records.store().sessions[1];
    for (const auto& sessionID : {std::optional(open.id), std::optional(ended.id), std::optional<Uuid>()})
        bench.records.appendAudit(sessionID, AuditKind::systemWake, "", Date(800'000'000));
    EXPECT_EQ(bench.records.store().sessions[0].lastSeenAt, Date(800'000'000));
    EXPECT_EQ(bench.records.store().sessions[1].lastSeenAt, ended.lastSeenAt);
    ASSERT_EQ(bench.records.store().auditEvents.size(), 4u);
    EXPECT_EQ(bench.records.store().auditEvents.back().recordedAt, Date(800'000'000));
    EXPECT_EQ(bench.written, 4);
}

struct KeyCount {
    int count = 0;
    template <class... Rest>
    void operator()(const char*, Rest&&...)
    {
        ++count;
    }
};

// A list added to the records must be added to RecordsEdit too, or changes could not reach it.
TEST(RecordsController, TheEditReachesEveryListOfTheRecords)
{
    KeyCount keys;
    LearningStore records;
    fields(keys, records);
    EXPECT_EQ(keys.count, 12) << "update RecordsEdit for the new list";
}

} // namespace

struct KeyNames {
    std::vector<std::string> names;
    template <class... Rest>
    void operator()(const char* name, Rest&&...)
    {
        names.emplace_back(name);
    }
};

// Every list of the edit tells its changes under its name in the file, so a save can find them.
TEST(RecordsController, EveryListTellsItsChangesUnderItsNameInTheFile)
{
    Bench bench;
    auto& records = bench.records;
    records.change([](RecordsEdit& r) {
        r.sessions.whole(), r.attempts.whole(), r.auditEvents.whole(), r.examPapers.whole(), r.questionArchive.whole();
        r.calibrationCases.whole(), r.calibrationReports.whole(), r.students.whole(), r.studyGoals.whole();
        r.timeSpans.whole(), r.reportSnapshots.whole();
        r.activeStudentID = r.activeStudentID();
    });
    KeyNames keys;
    fields(keys, const_cast<LearningStore&>(records.store()));
    for (const auto& name : keys.names) EXPECT_TRUE(records.store().changes.field(name)) << name;
}
