/*
 * Pins down how a three-way merge of cloud snapshots treats each kind of record: one-sided changes
 * are kept, clashing ones stop the merge with an error. Most cases are table rows whose three
 * edits go through mergeOf, which builds base, local and remote from one fixture and turns a
 * StudyError into text, so a row can expect either an error or a merged result. The other tests
 * call CloudMerge directly for a missing base or remote, inputs given as JSON text, comparison
 * that ignores order, and inputs left unchanged. Errors are compared by their full wording, so the
 * constants below must match the merge's text exactly.
 */
#include "learnkit/cloud/cloud_merge.hpp"
#include "learnkit/support/json.hpp"
#include "learnkit/support/study_error.hpp"
#include "support/cloud_fixtures.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace learnkit {
namespace {

using testsupport::cloudAttempt;
using testsupport::cloudSnapshot;
using testsupport::cloudStudent;
using testsupport::fixedID;

// Builds the message for a clash on one record. Only the label varies with the kind of record:
// attempts, for instance, are expected under "答案或评分" and goals under "考试目标".
std::string conflict(const std::string& label)
{
    return "两台电脑同时修改了同一条" + label + "，已保留双方副本并暂停同步。请在账号页面选择要保留的版本。";
}
// The bank merges as one unit and has its own wording, without the label or the closing request to
// choose a version, so conflict() cannot produce it.
const std::string bankConflict = "两台电脑同时修改了题库，已保留双方副本并暂停同步。";
// Expected when a base exists but the remote side is absent.
const std::string vanished = "云端历史版本意外消失，已暂停同步。";
const std::string badID = "同步记录 ID 无效或重复。";
const std::string ownership = "同步资料的归属、题目或分值无效，未替换本地记录。";

using Change = std::function<void(CloudSnapshot&)>;
// Fills the place of a side that makes no edit; after mergeOf has copied the base, that side
// equals the base.
const Change unchanged = [](CloudSnapshot&) {};

// The prompt is the one thing callers vary, so banks built from the same text count as equal and
// banks built from different texts count as different changes.
QuestionBank bankWith(std::string prompt)
{
    QuestionBank bank;
    bank.chapters = {{"c1", "数学", "代数"}};
    bank.questions = {testsupport::choiceQuestion("b1", "c1")};
    bank.questions[0].prompt = std::move(prompt);
    return bank;
}

Uuid id(int n) { return fixedID(n); }

// What the merge of three edits of the fixture gives: the merged snapshot's JSON, or the error text.
struct Outcome {
    // Empty exactly when the merge threw a StudyError, in which case error holds its text; on
    // success error is the empty string.
    std::optional<CloudSnapshot> merged;
    std::string error;
};

// Runs one merge on fresh fixtures, so no row can affect another. The local and remote edits are
// applied on top of the base edit, not on the bare fixture.
Outcome mergeOf(const Change& base, const Change& local, const Change& remote)
{
    auto b = cloudSnapshot(), l = cloudSnapshot(), r = cloudSnapshot();
    base(b);
    // Both copies must be taken after base(b). Otherwise a row such as "bank changed there only"
    // would start with a local side that lacks the base's bank, and the merge would see a local
    // removal instead of no change.
    l = b;
    r = b;
    local(l);
    remote(r);
    try {
        return {CloudMerge::merge(b, l, r), ""};
    } catch (const StudyError& e) {
        // Whatever stops the merge has to be reported as a storage error, including the ownership
        // failure of the merged result. A non-fatal check is used because this function returns a
        // value, which a fatal gtest assertion does not allow.
        EXPECT_EQ(e.kind(), StudyError::Kind::storage);
        return {std::nullopt, e.message()};
    }
}

// Lists the attempts in stored order by the last byte of their ids, so one string comparison
// checks both which records survived and how they were sorted. Only byte 15 is read, so test ids
// have to differ there.
std::string attemptIDs(const CloudSnapshot& s)
{
    std::string ids;
    for (const auto& a : s.learning.attempts) ids += std::to_string(a.id.bytes()[15]) + " ";
    return ids;
}

// Each row states the edits for base, local and remote and the outcome. A side counts as changed
// when it differs from the base, not when it differs from the other side.
TEST(CloudMerge, ThreeWayCasesKeepOneSidedChangesAndStopAtConflicts)
{
    // Equal arguments give equal records, which serves the identical add on both sides; the same n
    // with different points gives the add/add conflict. The date is fixed, so two added attempts
    // tie on it and their ids decide the order.
    const auto addAttempt = [](int n, double points) {
        // Captured by value because the returned edit runs later, when the parameters of
        // addAttempt are gone.
        return [=](CloudSnapshot& s) { s.learning.attempts.push_back(cloudAttempt(n, 10, 780000200, points)); };
    };
    const auto scoreAttempt
        = [](double earned) { return [=](CloudSnapshot& s) { s.learning.attempts[0].earnedPoints = earned; }; };
    const Change dropAttempt = [](CloudSnapshot& s) { s.learning.attempts.clear(); };
    const auto renameStudent = [](std::string name) { return [=](CloudSnapshot& s) { s.learning.students[0].name = name; }; };
    const auto addGoal = [](int examYear) {
        return [=](CloudSnapshot& s) {
            auto goal = testsupport::studyGoal(id(1), "0580", CourseTier::extended);
            // A fixed id makes the goals added on both sides the same record, so 2027 against 2028
            // is a conflict and not two separate goals.
            goal.id = id(40);
            goal.examYear = examYear;
            s.learning.studyGoals.push_back(goal);
        };
    };
    const auto editQuestion = [](std::string explanation) {
        return [=](CloudSnapshot& s) { s.learning.questionArchive[0].explanation = explanation; };
    };
    const auto interruptSession
        = [](bool value) { return [=](CloudSnapshot& s) { s.learning.sessions[0].interrupted = value; }; };
    const auto addAudit = [](std::string detail) {
        return [=](CloudSnapshot& s) {
            AuditEvent event;
            // Both sides add under this one id, so different details clash instead of giving two
            // events.
            event.id = id(50);
            event.detail = detail;
            s.learning.auditEvents.push_back(event);
        };
    };
    const auto addReport = [](std::int64_t version) {
        return [=](CloudSnapshot& s) {
            StudyReport report;
            report.id = id(60);
            // The owner is the fixture's own student, so the version conflict is not mixed up with
            // an unknown owner.
            report.studentID = id(1);
            report.version = version;
            s.learning.reportSnapshots.push_back(report);
        };
    };
    const auto setBank = [](std::string prompt) { return [=](CloudSnapshot& s) { s.bank = bankWith(prompt); }; };
    const Change dropBank = [](CloudSnapshot& s) { s.bank.reset(); };

    // One row of the table. A row that expects an error leaves check empty, since there is no
    // merged snapshot to look at.
    struct Case {
        const char* name;
        Change base, local, remote;
        std::string error;                                    // empty: the merge succeeds
        std::function<void(const CloudSnapshot&)> check = {}; // of the merged snapshot
    };
    // For example, in "different changes" local sets 1 and remote 0.5, both away from the base, so
    // the merge stops; with only the remote edit, 0.5 is taken. The active student does not follow
    // this rule: the local value wins whenever there is one. With local still at 1 and remote
    // moved to 2 the result is 1, and when local has none, the remote's 1 returns even though the
    // base also had it.
    const std::vector<Case> cases = {
        {"nothing changed", unchanged, unchanged, unchanged, "",
         [](const CloudSnapshot& m) { EXPECT_TRUE(CloudMerge::same(m, cloudSnapshot())); }},
        {"add/add, same record", unchanged, addAttempt(21, 2), addAttempt(21, 2), "",
         [](const CloudSnapshot& m) { EXPECT_EQ(attemptIDs(m), "20 21 "); }},
        {"add/add, different records", unchanged, addAttempt(21, 2), addAttempt(21, 3), conflict("答案或评分")},
        {"local and remote add different ids", unchanged, addAttempt(22, 2), addAttempt(21, 2), "",
         [](const CloudSnapshot& m) { EXPECT_EQ(attemptIDs(m), "20 21 22 "); }}, // same date: by id
        {"change here only", unchanged, scoreAttempt(1), unchanged, "",
         [](const CloudSnapshot& m) { EXPECT_EQ(m.learning.attempts[0].earnedPoints, 1); }},
        {"change there only", unchanged, unchanged, scoreAttempt(0.5), "",
         [](const CloudSnapshot& m) { EXPECT_EQ(m.learning.attempts[0].earnedPoints, 0.5); }},
        {"same change on both sides", unchanged, scoreAttempt(1), scoreAttempt(1), "",
         [](const CloudSnapshot& m) { EXPECT_EQ(m.learning.attempts[0].earnedPoints, 1); }},
        {"different changes", unchanged, scoreAttempt(1), scoreAttempt(0.5), conflict("答案或评分")},
        {"delete here, unchanged there", unchanged, dropAttempt, unchanged, "",
         [](const CloudSnapshot& m) { EXPECT_TRUE(m.learning.attempts.empty()); }},
        {"delete on both sides", unchanged, dropAttempt, dropAttempt, "",
         [](const CloudSnapshot& m) { EXPECT_TRUE(m.learning.attempts.empty()); }},
        {"change/delete", unchanged, dropAttempt, scoreAttempt(1), conflict("答案或评分")},
        {"delete/change", unchanged, scoreAttempt(1), dropAttempt, conflict("答案或评分")},
        {"student", unchanged, renameStudent("甲"), renameStudent("乙"), conflict("学生资料")},
        {"session", unchanged, interruptSession(true), [](CloudSnapshot& s) { s.learning.sessions[0].mode = "assessment"; },
         conflict("学习会话或答卷")},
        {"goal", unchanged, addGoal(2027), addGoal(2028), conflict("考试目标")},
        {"archived question", unchanged, editQuestion("甲"), editQuestion("乙"), conflict("题目")},
        {"audit event", unchanged, addAudit("甲"), addAudit("乙"), conflict("学习记录")},
        {"report", unchanged, addReport(1), addReport(2), conflict("报告")},
        {"kept attempt whose session the other side deleted", unchanged,
         [](CloudSnapshot& s) {
             // The attempts and time spans go together with their session, so the local side is
             // consistent by itself. Remote meanwhile adds attempt 21 to session 10. No single
             // record is changed on both sides, so there is no conflict, but the merge would keep
             // attempt 21 and drop its session; the ownership check on the result catches that.
             s.learning.attempts.clear();
             s.learning.timeSpans.clear();
             s.learning.sessions.clear();
         },
         addAttempt(21, 2), ownership},
        {"bank changed on both sides", setBank("基"), setBank("甲"), setBank("乙"), bankConflict},
        {"bank added on both sides differently", unchanged, setBank("甲"), setBank("乙"), bankConflict},
        {"bank changed there only", setBank("基"), unchanged, setBank("乙"), "",
         [](const CloudSnapshot& m) { EXPECT_EQ(json::encode(m.bank), json::encode(bankWith("乙"))); }},
        {"bank removed there only", setBank("基"), unchanged, dropBank, "", [](const CloudSnapshot& m) { EXPECT_FALSE(m.bank); }},
        {"bank removed here only", setBank("基"), dropBank, unchanged, "", [](const CloudSnapshot& m) { EXPECT_FALSE(m.bank); }},
        {"bank changed here, removed there", setBank("基"), setBank("甲"), dropBank, bankConflict},
        {"active student absent here", unchanged, [](CloudSnapshot& s) { s.learning.activeStudentID.reset(); }, unchanged, "",
         [](const CloudSnapshot& m) { EXPECT_EQ(m.learning.activeStudentID, id(1)); }},
        {"active student set here wins", [](CloudSnapshot& s) { s.learning.students.push_back(cloudStudent(2, 780000001)); },
         unchanged, [](CloudSnapshot& s) { s.learning.activeStudentID = id(2); }, "",
         [](const CloudSnapshot& m) { EXPECT_EQ(m.learning.activeStudentID, id(1)); }},
        {"an id twice on one side", unchanged, [](CloudSnapshot& s) { s.learning.attempts.push_back(s.learning.attempts[0]); },
         unchanged, badID},
    };
    for (const auto& c : cases) {
        const auto outcome = mergeOf(c.base, c.local, c.remote);
        EXPECT_EQ(outcome.error, c.error) << c.name;
        // When a merge fails unexpectedly there is nothing to check, and the comparison of the
        // error texts has already reported the row.
        if (outcome.merged && c.check) c.check(*outcome.merged);
    }
}

// With no base and an empty local store, nothing can count as deleted, so each remote record is
// new. The input is deliberately out of order to show that the merge sorts it.
TEST(CloudMerge, WithoutBaseTakesEveryRemoteRecordInTheTableOrders)
{
    auto remote = cloudSnapshot();
    // Placed first although it was created later than the fixture's student, so keeping the input
    // order would fail the check below.
    remote.learning.students.insert(remote.learning.students.begin(), cloudStudent(3, 790000000));
    // Attempts sort by date, then id: 21 and 22 share 780000100 and come out by id, then 23 at
    // 780000300 follows.
    remote.learning.attempts
        = {cloudAttempt(23, 10, 780000300), cloudAttempt(22, 10, 780000100), cloudAttempt(21, 10, 780000100)};
    // The archive is not sorted by id, so "z" stays ahead of "a".
    remote.learning.questionArchive = {testsupport::choiceQuestion("z"), testsupport::choiceQuestion("a")};

    const auto merged = CloudMerge::merge(std::nullopt, CloudSnapshot{}, remote);
    EXPECT_EQ(attemptIDs(merged), "21 22 23 ");
    ASSERT_EQ(merged.learning.students.size(), 2u);
    EXPECT_EQ(merged.learning.students[0].id, id(1)); // by creation time
    ASSERT_EQ(merged.learning.questionArchive.size(), 2u);
    EXPECT_EQ(merged.learning.questionArchive[0].id, "z"); // first appearance
    // The empty local store has no active student, so the remote's choice is used.
    EXPECT_EQ(merged.learning.activeStudentID, id(1));
}

// Archived questions keep a stable order across merges: m and b from the base, then the local
// addition, then the remote one.
TEST(CloudMerge, ArchiveKeepsBaseOrderThenNewLocalThenNewRemote)
{
    const auto merged = mergeOf(
        [](CloudSnapshot& s) {
            s.learning.questionArchive = {testsupport::choiceQuestion("m"), testsupport::choiceQuestion("b")};
        },
        [](CloudSnapshot& s) { s.learning.questionArchive.push_back(testsupport::choiceQuestion("local")); },
        [](CloudSnapshot& s) {
            // Inserted at the front on the remote side, yet expected last: the position a new
            // question had on its own side does not carry over.
            s.learning.questionArchive.insert(s.learning.questionArchive.begin(), testsupport::choiceQuestion("a"));
        });
    // Stops here on failure, because the loop below dereferences the optional.
    ASSERT_TRUE(merged.merged) << merged.error;
    std::string order;
    for (const auto& q : merged.merged->learning.questionArchive) order += q.id + " ";
    EXPECT_EQ(order, "m b local a ");
}

TEST(CloudMerge, VanishedRemoteHistory)
{
    const auto local = cloudSnapshot();
    try {
        // Local equals the base, so there is nothing unsynced, and the missing remote is still an
        // error: it must not be read as a deletion of all records.
        CloudMerge::merge(local, local, std::nullopt);
        ADD_FAILURE() << "no error";
    } catch (const StudyError& e) {
        EXPECT_EQ(e.message(), vanished);
    }
    // With neither base nor remote there is no history that could have vanished, and the local
    // records come back as they are.
    EXPECT_TRUE(CloudMerge::same(CloudMerge::merge(std::nullopt, local, std::nullopt), local));

    auto broken = local;
    // Even with nothing to merge against, the local side is validated: an attempt worth 0 points
    // is rejected.
    broken.learning.attempts[0].points = 0;
    EXPECT_THROW(CloudMerge::merge(std::nullopt, broken, std::nullopt), StudyError);
}

TEST(CloudMerge, SameIgnoresSetAndCollectionOrder)
{
    // Two absent snapshots are the same, but an absent one differs from an empty one.
    EXPECT_TRUE(CloudMerge::same(std::nullopt, std::nullopt));
    EXPECT_FALSE(CloudMerge::same(std::nullopt, CloudSnapshot{}));
    EXPECT_TRUE(CloudMerge::same(CloudSnapshot{}, CloudSnapshot{}));

    auto a = cloudSnapshot(), b = cloudSnapshot();
    b.learning.sessions[0].chapterIDs = {"c2", "c1"};
    EXPECT_TRUE(CloudMerge::same(a, b));
    // Attempt 21 is last in a and first in b, so the comparison has to pair records by id and not
    // by position.
    a.learning.attempts.push_back(cloudAttempt(21, 10, 780000200));
    b.learning.attempts.insert(b.learning.attempts.begin(), cloudAttempt(21, 10, 780000200));
    EXPECT_TRUE(CloudMerge::same(a, b));
    // Index 0 in b is the attempt 21 inserted just above; one differing field is enough to make
    // the snapshots unequal.
    b.learning.attempts[0].points = 2;
    EXPECT_FALSE(CloudMerge::same(a, b));

    // A reordered set is no change, so it merges against any one-sided change.
    const auto merged = mergeOf(
        unchanged,
        [](CloudSnapshot& s) {
            s.learning.sessions[0].chapterIDs = {"c2", "c1"};
        },
        [](CloudSnapshot& s) { s.learning.attempts[0].earnedPoints = 1; });
    EXPECT_EQ(merged.error, "");
}

// A side may be passed as its JSON text instead of as records. Both forms have to give the same
// bytes after a merge and the same answer from same().
TEST(CloudMerge, RecordsInTheirStoredFormMergeAndCompareAsTheRecordsDo)
{
    // Local changes a score and remote adds an attempt, so the expected result draws on both sides
    // and a side that was ignored would show.
    auto base = cloudSnapshot(), local = cloudSnapshot(), remote = cloudSnapshot();
    local.learning.attempts[0].earnedPoints = 1;
    remote.learning.attempts.push_back(cloudAttempt(21, 10, 780000050));
    const auto merged = json::encode(CloudMerge::merge(base, local, remote));
    EXPECT_EQ(json::encode(CloudMerge::merge(base, json::encode(local), remote)), merged);
    EXPECT_EQ(json::encode(CloudMerge::merge(json::encode(base), json::encode(local), remote)), merged);
    EXPECT_EQ(json::encode(CloudMerge::merge(std::nullopt, json::encode(local), std::nullopt)), json::encode(local));

    // The text is compared by meaning: the same chapter ids in another order still match, although
    // the two sides hold different forms.
    auto reordered = local;
    reordered.learning.sessions[0].chapterIDs = {"c2", "c1"};
    EXPECT_TRUE(CloudMerge::same(json::encode(local), reordered));
    EXPECT_FALSE(CloudMerge::same(json::encode(local), remote));
    EXPECT_FALSE(CloudMerge::same(json::encode(local), std::nullopt));
}

TEST(CloudMerge, NeverChangesItsInputs)
{
    auto base = cloudSnapshot(), local = cloudSnapshot(), remote = cloudSnapshot();
    local.learning.attempts[0].earnedPoints = 1;
    remote.learning.attempts.push_back(cloudAttempt(21, 10, 780000050));
    const auto before = json::encode(local) + json::encode(remote) + json::encode(base);
    // The result is dropped because only the effect on the three arguments matters here.
    CloudMerge::merge(base, local, remote);
    EXPECT_EQ(json::encode(local) + json::encode(remote) + json::encode(base), before);
}

} // namespace
} // namespace learnkit
