/*
 * Covers which snapshots validation accepts, in what order its checks run, and how the cloud
 * records are read from and written to JSON. The validation table edits a fresh fixture per row
 * and compares a verdict string that joins the error's kind with its message, so a failure from
 * the wrong check is noticed even if something was rejected. The JSON tests fix which keys are
 * required, which values are refused and how the output is laid out.
 */
#include "learnkit/cloud/cloud_records.hpp"
#include "learnkit/cloud/cloud_session.hpp"
#include "learnkit/curriculum/exam_paper_check.hpp"
#include "learnkit/records/calibration.hpp"
#include "learnkit/support/json.hpp"
#include "learnkit/support/study_error.hpp"
#include "support/cloud_fixtures.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace learnkit {
namespace {

using testsupport::cloudSnapshot;
using testsupport::fixedID;

// Expected for a schema version on either side of the supported one: both 0 and 2 are refused.
const std::string versionMessage = "云端资料版本不兼容，请更新客户端。";
const std::string repeatedMessage = "同步记录 ID 重复，未替换本地资料。";
const std::string ownershipMessage = "同步资料的归属、题目或分值无效，未替换本地记录。";

// "ok", or the kind and text of the StudyError.
std::string verdict(const CloudSnapshot& snapshot)
{
    try {
        // Validation must hand back the very object it was called on, so addresses are compared.
        // If it returned a copy, the reference would keep that copy alive and the address would
        // differ.
        const auto& same = snapshot.validated();
        return &same == &snapshot ? "ok" : "not the same snapshot";
    } catch (const StudyError& e) {
        // Indexed by the numeric value of StudyError::Kind, so the entries have to stay in the
        // enum's order, and a new kind needs an entry here.
        const char* kinds[] = {"invalidBank: ", "service: ", "storage: "};
        return kinds[static_cast<int>(e.kind())] + e.message();
    }
}

// Captures the text a check really produces, so expected values for papers and banks follow the
// wording of those checks and need no second copy here.
std::string messageOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const StudyError& e) {
        return e.message();
    }
    return "(no error)";
}

// Rows that break two things at once fix the order: version first, then repeated ids, then
// ownership, then the records' own checks. The first failure decides the message.
TEST(CloudSnapshotValidation, ChecksRunInOrderAndStopAtTheFirstFailure)
{
    ExamPaper brokenPaper; // no blueprint, no questions
    const auto paperMessage = messageOf([&] { validatedPaper(brokenPaper); });
    // Stops early if the empty paper is accepted; otherwise the rows below would expect a message
    // built from "(no error)".
    ASSERT_NE(paperMessage, "(no error)");
    CalibrationCase calibration;
    calibration.id = "q1"; // the same text as an archived question's id

    struct Case {
        const char* name;
        std::function<void(CloudSnapshot&)> change;
        std::string expected;
    };
    // Boundaries differ by field: an attempt or archived question must be worth more than 0, while
    // a time span may be exactly 0 seconds and fails only below that. The NaN row matters because
    // NaN <= 0 is false, so a check written that way round would let it through.
    const std::vector<Case> cases = {
        {"the fixture", [](CloudSnapshot&) {}, "ok"},
        {"an empty store without bank", [](CloudSnapshot& s) { s = CloudSnapshot{}; }, "ok"},
        {"version 2 with broken records too",
         [](CloudSnapshot& s) {
             // Both the version and a student id are broken; the version message has to win, since
             // records of an unknown schema cannot be judged by this one's rules.
             s.schemaVersion = 2;
             s.learning.students.push_back(s.learning.students[0]);
         },
         "storage: " + versionMessage},
        {"version 0", [](CloudSnapshot& s) { s.schemaVersion = 0; }, "storage: " + versionMessage},
        {"two students with one id", [](CloudSnapshot& s) { s.learning.students.push_back(s.learning.students[0]); },
         "storage: " + repeatedMessage},
        {"an archived question id twice",
         [](CloudSnapshot& s) { s.learning.questionArchive.push_back(s.learning.questionArchive[0]); },
         "storage: " + repeatedMessage},
        {"one id in two collections",
         [&](CloudSnapshot& s) {
             // Ids are unique within a collection, not across collections: the calibration case
             // shares "q1" with an archived question, and the attempt takes over its session's id.
             s.learning.calibrationCases = {calibration};
             s.learning.attempts[0].id = s.learning.sessions[0].id;
         },
         "ok"},
        {"a repeated id beats a broken owner",
         [](CloudSnapshot& s) {
             // Student 99 does not exist, which alone would be an ownership error, but the
             // repeated time span is reported first.
             s.learning.activeStudentID = fixedID(99);
             s.learning.timeSpans.push_back(s.learning.timeSpans[0]);
         },
         "storage: " + repeatedMessage},
        {"active student who is only a goal's id",
         [](CloudSnapshot& s) {
             // The goal itself belongs to the known student 1. Its id exists in the snapshot but
             // names no student, so the active student has to be looked up among students only.
             s.learning.studyGoals = {testsupport::studyGoal(fixedID(1), "0580", CourseTier::extended)};
             s.learning.activeStudentID = s.learning.studyGoals[0].id;
         },
         "storage: " + ownershipMessage},
        {"a session without student", [](CloudSnapshot& s) { s.learning.sessions[0].studentID.reset(); }, "ok"},
        {"a session of an unknown student", [](CloudSnapshot& s) { s.learning.sessions[0].studentID = fixedID(2); },
         "storage: " + ownershipMessage},
        {"an attempt of an unknown session", [](CloudSnapshot& s) { s.learning.attempts[0].sessionID = fixedID(11); },
         "storage: " + ownershipMessage},
        {"an attempt worth 0 points", [](CloudSnapshot& s) { s.learning.attempts[0].points = 0; },
         "storage: " + ownershipMessage},
        {"an attempt worth NaN points", [](CloudSnapshot& s) { s.learning.attempts[0].points = std::nan(""); },
         "storage: " + ownershipMessage},
        {"a goal of an unknown student",
         [](CloudSnapshot& s) { s.learning.studyGoals = {testsupport::studyGoal(fixedID(2), "0580", CourseTier::extended)}; },
         "storage: " + ownershipMessage},
        {"a time span of -1 s", [](CloudSnapshot& s) { s.learning.timeSpans[0].seconds = -1; }, "storage: " + ownershipMessage},
        {"a time span of 0 s", [](CloudSnapshot& s) { s.learning.timeSpans[0].seconds = 0; }, "ok"},
        {"a time span of an unknown session", [](CloudSnapshot& s) { s.learning.timeSpans[0].sessionID = fixedID(11); },
         "storage: " + ownershipMessage},
        {"an archived question without prompt", [](CloudSnapshot& s) { s.learning.questionArchive[0].prompt.clear(); },
         "storage: " + ownershipMessage},
        {"an archived question worth 0", [](CloudSnapshot& s) { s.learning.questionArchive[0].points = 0; },
         "storage: " + ownershipMessage},
        {"an archived question with an answer out of its options",
         [](CloudSnapshot& s) { s.learning.questionArchive[0].correctIndex = 7; }, "storage: " + ownershipMessage},
        {"unknown references elsewhere are allowed",
         [](CloudSnapshot& s) {
             // Neither goal 77 nor question "gone" exists, and both are accepted: a session's goal
             // and an attempt's question are not required to resolve.
             s.learning.sessions[0].goalID = fixedID(77);
             s.learning.attempts[0].questionID = "gone";
         },
         "ok"},
        {"a student's own check", [](CloudSnapshot& s) { s.learning.students[0].name = "  "; },
         "service: 学生姓名、时区或学习目标不合法。"},
        {"a goal's own check",
         [](CloudSnapshot& s) {
             s.learning.studyGoals = {testsupport::studyGoal(fixedID(1), "0580", CourseTier::extended)};
             // Changed after the goal is built for a known student, so the ownership check passes
             // and the year alone causes the failure.
             s.learning.studyGoals[0].examYear = 2026;
         },
         "service: 考试目标须为当前 2027 科目、正确层级及有效章节。"},
        {"a stored paper's own check", [&](CloudSnapshot& s) { s.learning.examPapers = {brokenPaper}; },
         "service: " + paperMessage},
        {"a mock session's paper after all ownership checks",
         [&](CloudSnapshot& s) {
             auto mock = cloudSnapshot().learning.sessions[0];
             // A new id is needed because the copy otherwise repeats the fixture's session, and
             // the repeated id would be reported before the paper is looked at.
             mock.id = fixedID(12);
             mock.mock = MockSession{};
             mock.mock->paper = brokenPaper;
             s.learning.sessions.push_back(mock);
         },
         "service: " + paperMessage},
        {"a broken owner beats a broken mock paper",
         [&](CloudSnapshot& s) {
             s.learning.sessions[0].mock = MockSession{};
             s.learning.sessions[0].mock->paper = brokenPaper;
             // With -1 points the attempt fails the ownership stage, which runs before any mock
             // paper is checked, so the paper's message must not appear.
             s.learning.attempts[0].points = -1;
         },
         "storage: " + ownershipMessage},
        {"a broken bank", [](CloudSnapshot& s) { s.bank = QuestionBank{}; },
         "invalidBank: " + messageOf([] { QuestionBank{}.validated(); })},
    };
    for (const auto& c : cases) {
        auto snapshot = cloudSnapshot();
        c.change(snapshot);
        // Taken after the row's edit and before validation, so the comparison below covers
        // validation alone, for rejected snapshots as well.
        const auto before = json::encode(snapshot, json::Form::fingerprint);
        EXPECT_EQ(verdict(snapshot), c.expected) << c.name;
        EXPECT_EQ(json::encode(snapshot, json::Form::fingerprint), before) << c.name << ": validation changed the snapshot";
    }
}

TEST(CloudRecords, DecodeAsTheServiceSendsThem)
{
    // Optional fields may be left out altogether: an account with no upload yet sends just its
    // revision.
    const auto empty = json::decode<CloudRevision>(R"({"revision":0})");
    EXPECT_EQ(empty.revision, 0);
    EXPECT_FALSE(empty.snapshot);
    EXPECT_FALSE(empty.updatedAt);

    // Here a null bank means no bank, and collections missing from learning are read as empty, so
    // the result still passes validation.
    const auto snapshot
        = json::decode<CloudSnapshot>(R"({"schemaVersion":1,"learning":{"sessions":[],"attempts":[]},"bank":null})");
    EXPECT_FALSE(snapshot.bank);
    EXPECT_NO_THROW(snapshot.validated());
    // The schema version has no fallback: leaving it out fails while decoding, before validation
    // could run.
    EXPECT_THROW(json::decode<CloudSnapshot>(R"({"learning":{"sessions":[],"attempts":[]}})"), json::Error);

    // The time is kept as plain text and not parsed, so "昨天" is accepted, but unlike in
    // CloudRevision it is required.
    EXPECT_EQ(json::decode<CloudBackup>(R"({"revision":4,"updatedAt":"昨天"})"), (CloudBackup{4, "昨天"}));
    EXPECT_THROW(json::decode<CloudBackup>(R"({"revision":4})"), json::Error);
    EXPECT_EQ(json::decode<CloudServices>(R"({"aiEnabled":true,"model":"m"})"), (CloudServices{true, "m"}));
    // The number 1 is not taken for true.
    EXPECT_THROW(json::decode<CloudServices>(R"({"aiEnabled":1,"model":"m"})"), json::Error);
}

TEST(CloudRecords, SessionIsWrittenCompactWithAnUpperCaseAccountID)
{
    // The id arrives in lower case and is written back in upper case, so one account has one
    // spelling however the service sends it.
    const auto session = json::decode<CloudSession>(
        R"({"account":{"id":"5c3e0d8a-7b41-4f2a-9e6d-1a2b3c4d5e6f","username":"mei"},"token":"t","expiresAt":1000})");
    EXPECT_EQ(json::encode(session),
              R"({"account":{"id":"5C3E0D8A-7B41-4F2A-9E6D-1A2B3C4D5E6F","username":"mei"},"token":"t","expiresAt":1000})");
    // An account id becomes part of a folder path, so only a UUID is accepted.
    for (const auto* id : {"../../etc", "", "5C3E0D8A-7B41-4F2A-9E6D-1A2B3C4D5E6F/..", "42"}) {
        // None of the ids contains a quote or backslash, so the JSON is well formed and the error
        // comes from the id itself. The third is a valid UUID with a tail, which a parser that
        // stops after 36 characters would accept.
        const auto text = std::string(R"({"account":{"id":")") + id + R"(","username":"mei"},"token":"t","expiresAt":1})";
        EXPECT_THROW(json::decode<CloudSession>(text), json::Error) << id;
    }
}

TEST(CloudRecords, SnapshotKeysInDeclarationOrder)
{
    CloudSnapshot snapshot;
    // Sets a bank so that its key holds an object and its place after learning can be checked.
    snapshot.bank = QuestionBank{};
    const auto text = json::encode(snapshot);
    // Empty collections are written out as [] and not skipped.
    EXPECT_TRUE(text.starts_with(R"({"schemaVersion":1,"learning":{"sessions":[],"attempts":[],"auditEvents":[])")) << text;
    EXPECT_NE(text.find(R"(},"bank":{)"), std::string::npos) << text;
}

} // namespace
} // namespace learnkit
