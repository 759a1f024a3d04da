// A member's records through the sync at a given size, end to end: generated records brought into an empty
// account by installation A and uploaded; installation B signs in and pulls them; A renames the student and B
// practises a session of one answer; A, B and A again sync. Both installations and the service must then hold
// the same records with both changes, and so must both member caches when the installations launch again. Each
// step prints its time and the process's memory (the service and both installations live in this one process).
// Ends non-zero, naming what differed, on failure.
//   member_sync_check <days of records>
#include "bench/atomic_write.hpp"
#include "bench/member_installation.hpp"
#include "bench/process_figures.hpp"
#include "bench/records_digest.hpp"
#include "bench/records_fixture.hpp"
#include "bench/walk_member.hpp"
#include "learnapp/controller/cloud/cloud_account_controller.hpp"
#include "learnapp/controller/records/records_edit.hpp"
#include "learnkit/cloud/cloud_replies.hpp"
#include "support/fake_cloud_server.hpp"

#include <QCoreApplication>

#include <malloc.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using benchfixture::MemberInstallation;
using benchfixture::WalkMember;
using learnkit::LearningStore;
using learnkit::Uuid;

constexpr double megabyte = 1e6;
constexpr const char* synced = "已同步";

// What the check found wrong so far.
struct Findings {
    std::vector<std::string> lines;
    void expect(bool holds, const std::string& what)
    {
        if (!holds) lines.push_back(what);
    }
};

// Runs one step, printing its time, the peak memory while it ran and the memory still held after it; returns the
// peak.
std::uint64_t step(const char* name, const std::function<void()>& work)
{
    benchfixture::resetPeakResident();
    const auto start = std::chrono::steady_clock::now();
    work();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    const auto peak = benchfixture::peakResidentBytes();
    // What the allocator kept of the step's passing copies goes back, so that the resident figure is what is held
    // (and the next step has the room).
    malloc_trim(0);
    std::printf("%9.2f s %7.0f MB %7.0f MB  %s\n", took.count(), static_cast<double>(peak) / megabyte,
                static_cast<double>(benchfixture::residentBytes()) / megabyte, name);
    std::fflush(stdout);
    return peak;
}

void expectSynced(Findings& findings, const std::string& who, const std::string& status)
{
    findings.expect(status.starts_with(synced), who + " ended with \"" + status + "\"");
}

void expectSame(Findings& findings, const benchfixture::RecordsDigest& a, const std::string& nameOfA,
                const benchfixture::RecordsDigest& b, const std::string& nameOfB, const std::string& when)
{
    for (const auto& line : benchfixture::differences(a, b, nameOfA, nameOfB))
        findings.expect(false, when + ": " + nameOfA + " and " + nameOfB + " differ in " + line);
}

// A's change: the student's profile renamed.
struct Rename {
    Uuid student;
    std::string name = "改名后的学生";

    static Rename on(learnapp::AppModel& model)
    {
        Rename rename{model.records().store().students.front().id};
        model.records().change([&](learnapp::RecordsEdit& records) {
            for (std::size_t i = 0; i < records.students.size(); ++i)
                if (records.students.at(i).id == rename.student) records.students[i].name = rename.name;
        });
        return rename;
    }
    bool heldBy(const LearningStore& records) const
    {
        return std::ranges::any_of(records.students, [&](const auto& s) { return s.id == student && s.name == name; });
    }
};

// B's change: a practice session on the curriculum with one multiple-choice answer, ended.
struct Practice {
    Uuid session;
    Uuid answer;

    static Practice on(learnapp::AppModel& model)
    {
        const auto& store = model.records().store();
        const auto now = learnkit::Date::now();
        const auto practised = std::ranges::find_if(store.sessions.rbegin(), store.sessions.rend(),
                                                    [](const auto& s) { return !s.mock && s.studentID; });
        const auto choice = std::ranges::find_if(store.attempts.rbegin(), store.attempts.rend(), [](const auto& a) {
            return a.questionSnapshot && !a.questionSnapshot->response && !a.questionSnapshot->options.empty();
        });
        if (practised == store.sessions.rend() || choice == store.attempts.rend())
            throw std::runtime_error("the records hold no practice session or multiple-choice answer to repeat");
        learnkit::SessionRecord session(practised->chapterIDs, practised->source, practised->mode, practised->bootSessionID);
        session.startedAt = now - 120;
        session.studentID = practised->studentID;
        session.goalID = practised->goalID;
        auto answer = learnkit::Attempt::choice(session.id, *choice->questionSnapshot, 0, now - 60);
        session.lastSeenAt = now - 30;
        session.endedAt = now - 25;
        model.records().change([&](learnapp::RecordsEdit& records) {
            records.sessions.push_back(session);
            records.attempts.push_back(answer);
        });
        return {session.id, answer.id};
    }
    bool heldBy(const LearningStore& records) const
    {
        return std::ranges::any_of(records.sessions, [&](const auto& s) { return s.id == session; })
               && std::ranges::any_of(records.attempts, [&](const auto& a) { return a.id == answer; });
    }
};

// The service's current snapshot as a pull brings it, decoded and checked by the client's own reply decoder.
LearningStore serviceRecords(testsupport::FakeCloudServer& service)
{
    const auto body
        = R"({"revision":)" + std::to_string(service.currentRevision()) + R"(,"snapshot":)" + service.currentSnapshot() + "}";
    auto revision = learnkit::cloudreply::pull(body);
    if (!revision.snapshot) throw std::runtime_error("the service holds no snapshot");
    return std::move(revision.snapshot->learning);
}

int run(int days)
{
    using testsupport::FakeCloudServer;
    FakeCloudServer service(FakeCloudServer::Scheme::http, "", {WalkMember::username, WalkMember::password, false});
    const auto endpoint = service.endpoint();
    MemberInstallation a, b;
    Findings findings;
    std::uint64_t peak = 0;
    const auto file = a.rootDirectory() / "learning.json";

    std::printf("     time  peak memory  held after (both installations and the service)\n");
    step("records generated (this machine's, for A)", [&] {
        benchfixture::writeAtomically(
            file, learnkit::writeLearningStore(benchfixture::recordsUntilYesterday(days, learnkit::Date::now())));
    });
    const auto fileSize = std::filesystem::file_size(file);
    std::printf("%d days of records: %.1f MB\n", days, static_cast<double>(fileSize) / megabyte);

    const auto measured = [&](const char* name, const std::function<void()>& work) { peak = std::max(peak, step(name, work)); };
    measured("A reads its records", [&] { a.launch(); });
    findings.expect(a.model().records().usable(), "A could not read the generated records");
    measured("A signs in with \"导入\": the records uploaded", [&] {
        expectSynced(findings, "A's sign-in", a.signIn(endpoint, WalkMember::username, WalkMember::password, true));
    });
    findings.expect(service.currentRevision() >= 1, "the service holds no revision after A's upload");
    measured("B signs in: the account's records pulled", [&] {
        b.launch();
        expectSynced(findings, "B's sign-in", b.signIn(endpoint, WalkMember::username, WalkMember::password, false));
    });
    using benchfixture::digestOf;
    expectSame(findings, digestOf(a.model().records().store()), "A", digestOf(b.model().records().store()), "B",
               "after B's sign-in");

    const auto rename = Rename::on(a.model());
    const auto practice = Practice::on(b.model());
    measured("A syncs: its rename sent", [&] { expectSynced(findings, "A's first sync", a.sync()); });
    measured("B syncs: the rename merged with its practice, sent", [&] { expectSynced(findings, "B's sync", b.sync()); });
    measured("A syncs: the practice brought in", [&] { expectSynced(findings, "A's second sync", a.sync()); });

    const std::array<std::pair<MemberInstallation*, std::string>, 2> both{{{&a, "A"}, {&b, "B"}}};
    for (const auto& [installation, who] : both) {
        const auto& records = installation->model().records().store();
        findings.expect(rename.heldBy(records), who + " lacks A's rename of the student");
        findings.expect(practice.heldBy(records), who + " lacks B's practice session and its answer");
    }
    const auto atTheEnd = digestOf(a.model().records().store());
    expectSame(findings, atTheEnd, "A", digestOf(b.model().records().store()), "B", "in the end");
    // The check's own reading: not the application's memory.
    step("the service's snapshot read as a pull reads it", [&] {
        const auto stored = serviceRecords(service);
        findings.expect(rename.heldBy(stored) && practice.heldBy(stored), "the service lacks a change");
        expectSame(findings, atTheEnd, "A", digestOf(stored), "the service", "in the end");
    });
    measured("A and B launched again: their member caches read", [&] {
        a.relaunch();
        b.relaunch();
    });
    for (const auto& [installation, who] : both) {
        const auto again = who + " launched again";
        findings.expect(installation->model().cloud().cloudSession().has_value(), again + " is signed out");
        expectSame(findings, atTheEnd, "A", digestOf(installation->model().records().store()), again, "from the member cache");
    }

    std::printf("peak memory over the steps: %.0f MB, %.2f times the records file (both installations and the service)\n",
                static_cast<double>(peak) / megabyte, static_cast<double>(peak) / static_cast<double>(fileSize));
    if (findings.lines.empty()) {
        std::printf("passed\n");
        return 0;
    }
    std::printf("failed:\n");
    for (const auto& line : findings.lines) std::printf("  %s\n", line.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 || std::atoi(argv[1]) < 1) {
        std::fprintf(stderr, "usage: member_sync_check <days of records>\n");
        return 2;
    }
    QCoreApplication application(argc, argv);
    try {
        const int status = run(std::atoi(argv[1]));
        std::fflush(stdout);
        return status;
    } catch (const std::exception& e) {
        std::printf("failed: %s\n", e.what());
        return 1;
    }
}
