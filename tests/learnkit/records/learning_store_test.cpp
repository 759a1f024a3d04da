/*
 * Exercises saving and loading the whole learning store as one JSON text. The tests fill a store,
 * write it and read it back from a string, from a mapped file and through a parsed document; the
 * string and mapped routes must also report the same errors. A second writer, which builds on the
 * text saved before, is held to the whole writer's output after several kinds of change. It works
 * with the store's change trackers, and its calls run in the order plan, assemble, written. The
 * last test covers which study goal applies at a given date.
 */
#include "learnkit/curriculum/exam_blueprints.hpp"
#include "learnkit/records/learning_store_file.hpp"
#include "learnkit/records/learning_store_writer.hpp"
#include "learnkit/support/json_stream_reader.hpp"
#include "support/exam_paper_fixtures.hpp"
#include "support/question_fixtures.hpp"
#include "support/report_fixtures.hpp"
#include "support/student_fixtures.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>

namespace learnkit {
namespace {

using testsupport::fixedID;

// A saved week report of the goal with every optional field present, as after an AI explanation.
StudyReport explainedReport(const StudyGoal& goal)
{
    auto insight = testsupport::insightOf(goal, {testsupport::evidence("0580-1.2", 72.5, Date(800100000))});
    insight.score = 68.25;
    insight.chapters
        = {{"cambridge-2027-0580-1", "Number", 70.0, 1, 3}, {"cambridge-2027-0580-2", "Algebra", std::nullopt, 0, 2}};
    insight.mappedAnswers = 4;
    insight.mockScores
        = {{fixedID(11), "0580-P2", Date(800003700), 55.0, false}, {fixedID(12), "0580-P4", Date(800090000), std::nullopt, true}};

    StudyReport r;
    r.id = fixedID(30);
    r.studentID = goal.studentID;
    r.period = ReportPeriod::week;
    // The period is exactly seven days: 800582400 - 799977600 = 604800 seconds. The report is
    // generated 60.75 seconds after its end, so fractions of a second must survive saving.
    r.start = Date(799977600);
    r.end = Date(800582400);
    r.timeZoneID = "Asia/Shanghai";
    r.generatedAt = Date(800582460.75);
    r.version = 2;
    r.sourceDigest = std::string(64, 'a');
    r.dailyTarget = 20;
    r.dailyCourseProgress = std::vector<DailyCourseProgress>{{"0580", 20, 23, 4}};
    r.weeklyDays = 5;
    r.learningDays = 4;
    // The counts agree with each other: 12 submitted are 10 graded and 2 pending, and the course
    // entry below repeats these numbers.
    r.submitted = 12;
    r.graded = 10;
    r.pending = 2;
    r.corrections = 3;
    r.voided = 1;
    r.answerSeconds = 1234.5;
    r.reviewSeconds = 300.25;
    r.waitingSeconds = 12;
    r.pauseSeconds = 0.125;
    r.unmeasuredSessions = 1;
    r.courses = {{insight, 12, 10, 2, 62.5, 1, std::vector<PointProgress>{{"0580-1.2", "C1.2 · Sets", 55, 72.5}}}};
    r.recommendations = {{goal.id, "0580", "0580-1.2", "C1.2 · Sets", "掌握度偏低"}};
    r.encouragement = "本周坚持得很好，继续保持！";
    r.aiExplanation = "本周独立完成 9 题。\n建议先复习 \"集合\" 的符号 / 记法。";
    r.aiModel = "gpt-5.2";
    r.aiExplainedAt = Date(800590000);
    return r;
}

// The same period's first version, never explained: every optional field absent.
StudyReport plainReport(const StudyGoal& goal)
{
    // Starting from the filled report keeps the two alike in all but the id, the version and the
    // optional parts cleared here, so a difference after reading points to one of those.
    auto r = explainedReport(goal);
    r.id = fixedID(31);
    r.version = 1;
    r.dailyCourseProgress.reset();
    r.courses[0].insight.mappedAnswers.reset();
    r.courses[0].rawPercentage.reset();
    r.courses[0].progress.reset();
    r.aiExplanation.reset();
    r.aiModel.reset();
    r.aiExplainedAt.reset();
    return r;
}

// One record in every list, with optional fields filled in.
// The text as a mapped file (the file itself removed at once: the mapping keeps it).
MappedFile mapped(const std::string& text)
{
    // The process id in the name keeps test processes that run side by side apart. Within one
    // process the name can be used again, since a call removes its file before returning.
    const auto path = std::filesystem::temp_directory_path() / ("learning-store-test-" + std::to_string(::getpid()) + ".json");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes it,
    // so the mapping made next sees the full text.
    std::ofstream(path, std::ios::binary) << text;
    MappedFile file(path);
    std::filesystem::remove(path);
    return file;
}

// Fills all the lists, and other tests lean on the positions: attempts[0] is typed and carries an
// AI grade, attempts[1] is a choice answer, sessions[1] is the mock exam, and the plain report
// stands before the explained one. Reordering these records changes what those tests check.
LearningStore fullStore()
{
    LearningStore store;
    const auto paper = testsupport::filledPaper(ExamBlueprints::papers("0580", CourseTier::extended)[0]);

    SessionRecord practice({"cambridge-2027-0580-1"}, "课程练习", "focus", "BOOT-1");
    practice.id = fixedID(10);
    // The draft contains a newline and the checkpoint holds raw bytes, so both string escaping and
    // the encoding of bytes are part of the round trip.
    practice.practiceCheckpoint
        = PracticeCheckpoint{testsupport::generatedQuestion(), 1, "draft\nline", json::Bytes{{1, 2}}, false, std::nullopt};
    practice.studentID = fixedID(1);
    SessionRecord mock({}, "模拟考试 · 0580-P2", "assessment", std::nullopt);
    mock.id = fixedID(11);
    mock.mock = MockSession(paper, Date(800000000));
    // The exam is completed 3600.5 seconds after its start and the session ends 99.5 seconds
    // later, so the two end times cannot be mistaken for each other.
    mock.mock->completedAt = Date(800003600.5);
    mock.mock->answers["Q1"] = ExamAnswer("x = 3", 2);
    mock.endedAt = Date(800003700);
    store.sessions = {practice, mock};

    auto attempt = Attempt::typed(practice.id, testsupport::generatedQuestion(), "  2 + 3 + 5 + 7 = 17 ", Date(800000100.25));
    attempt.aiGrade = AIGrade{{{"M1", 2, "列出 2、3、5、7", "正确"}}, "很好", 0.9, false, "grader", Date(800000200)};
    attempt.earnedPoints = 2;
    attempt.gradingStatus = "aiProvisional";
    attempt.purpose = "independent";
    store.attempts = {attempt, Attempt::choice(practice.id, testsupport::choiceQuestion(), 1, Date(800000300))};

    store.auditEvents = {AuditEvent(practice.id, AuditKind::focusLost, "切换窗口", Date(800000150), Date(800000140), "gen-1")};
    store.examPapers = {paper};
    // The same question as in attempts[0], which is what lets a reader hold the two as one value.
    store.questionArchive = {testsupport::generatedQuestion()};
    store.calibrationCases = {{"case-1", testsupport::generatedQuestion(), "17", 3, 0.5, "教师样本"}};
    store.calibrationReports
        = {{fixedID(20), "grader", "reviewer", Date(800000400), {{"case-1", 3, 0.5, std::nullopt, "timeout"}}}};
    auto student = testsupport::studentProfile();
    student.dailyPaperMinutes = CourseIntegers{{"0580", 40}};
    store.students = {student};
    store.activeStudentID = student.id;
    store.studyGoals = {testsupport::studyGoal(student.id, "0580", CourseTier::extended)};
    store.timeSpans = {StudyTimeSpan(practice.id, "gen-1", StudyPhase::answering, Date(800000000), Date(800000090), 88.5)};
    store.reportSnapshots = {plainReport(store.studyGoals[0]), explainedReport(store.studyGoals[0])};
    return store;
}

// Fixes the key order of the stored form. The eleven lists are written even when empty, while
// activeStudentID is left out because it has no value.
const std::string emptyStoreText = R"({"sessions":[],"attempts":[],"auditEvents":[],"examPapers":[],"questionArchive":[],)"
                                   R"("calibrationCases":[],"calibrationReports":[],"students":[],"studyGoals":[],)"
                                   R"("timeSpans":[],"reportSnapshots":[]})";

TEST(LearningStore, WritesEveryListAndOmitsAnAbsentActiveStudent)
{
    EXPECT_EQ(writeLearningStore(LearningStore{}), emptyStoreText);
    EXPECT_EQ(writeLearningStore(readLearningStore(emptyStoreText)), emptyStoreText);

    auto store = LearningStore{};
    store.activeStudentID = fixedID(3);
    // The search text spans both neighbours of the id, so it checks the position between students
    // and studyGoals as well as the presence of the key.
    EXPECT_NE(
        writeLearningStore(store).find(R"("students":[],"activeStudentID":"00000000-0000-0000-0000-000000000003","studyGoals")"),
        std::string::npos);
}

TEST(LearningStore, SavesByteStableAndReadsBackTheSameRecords)
{
    const auto store = fullStore();
    const auto text = writeLearningStore(store);
    EXPECT_EQ(text, json::encode(store));                      // the records file is the stored form
    EXPECT_TRUE(json::stream::tryDecode<LearningStore>(text)); // read without building a document
    const auto read = readLearningStore(text);
    // Comparing the rewritten text also covers the lists that are not compared one by one below,
    // such as examPapers and calibrationCases.
    EXPECT_EQ(writeLearningStore(read), text);
    EXPECT_EQ(json::encode(json::decode<LearningStore>(text)), text); // the document reader agrees
    EXPECT_EQ(read.attempts, store.attempts);
    EXPECT_EQ(read.students, store.students);
    EXPECT_EQ(read.studyGoals, store.studyGoals);
    EXPECT_EQ(read.timeSpans, store.timeSpans);
    EXPECT_EQ(read.auditEvents, store.auditEvents);
    EXPECT_EQ(read.reportSnapshots, store.reportSnapshots); // field for field, absent optionals still absent
    EXPECT_EQ(read.sessions[1].mock->answers.at("Q1"), ExamAnswer("x = 3", 2));
}

TEST(LearningStore, ReadingToleratesTheMissingListsOfOlderFiles)
{
    // sessions and attempts are present in each case; the other lists may be absent or null and
    // then read as empty, and a null active student reads as absent. Unknown keys are skipped with
    // whatever is nested in them. Rewriting a case must therefore give the text of the empty
    // store.
    const struct {
        const char* name;
        const char* text;
    } cases[] = {
        {"only sessions and attempts", R"({"sessions":[],"attempts":[]})"},
        {"null lists and active student",
         R"({"sessions":[],"attempts":[],"auditEvents":null,"activeStudentID":null,"examPapers":null,"questionArchive":null,)"
         R"("calibrationCases":null,"calibrationReports":null,"students":null,"studyGoals":null,"timeSpans":null,"reportSnapshots":null})"},
        {"unknown keys", R"({"version":3,"sessions":[],"attempts":[],"extra":{"deep":[1,{"x":null}]}})"},
    };
    for (const auto& c : cases) EXPECT_EQ(writeLearningStore(readLearningStore(c.text)), emptyStoreText) << c.name;

    const auto text = writeLearningStore(fullStore());
    // nlohmann::json keeps object keys sorted, so the text dumped below has its keys in another
    // order than the writer's, and reading must not depend on that order.
    auto older = nlohmann::json::parse(text);
    for (const char* key : {"students", "activeStudentID", "studyGoals", "timeSpans", "reportSnapshots"}) older.erase(key);
    const auto read = readLearningStore(older.dump());
    EXPECT_EQ(read.attempts.size(), 2u);
    EXPECT_TRUE(read.students.empty() && read.studyGoals.empty() && read.timeSpans.empty() && read.reportSnapshots.empty());
    EXPECT_FALSE(read.activeStudentID);
}

TEST(LearningStore, ABrokenFileFailsWithTheFirstKeyInReadingOrder)
{
    const auto valid = nlohmann::json::parse(writeLearningStore(fullStore()));
    // Works on a copy of the valid document, so the damage done for one case does not reach the
    // next.
    const auto broken
        = [&](std::initializer_list<std::pair<const char*, nlohmann::json>> changes, std::vector<const char*> removed = {}) {
              auto object = valid;
              for (const auto& [key, value] : changes) object[key] = value;
              for (const auto* key : removed) object.erase(key);
              return object.dump();
          };
    auto badAttempt = valid["attempts"];
    badAttempt[1]["correct"] = "yes";
    auto badEvent = valid["auditEvents"];
    badEvent[0]["kind"] = "FocusLost";
    auto badReport = valid["reportSnapshots"];
    // The stored spelling of the week period is not the enumerator's name, so the reader does not
    // know this value.
    badReport[1]["period"] = "week";
    // Errors follow the reader's own order, not the position in the text. With auditEvents and
    // calibrationReports both damaged, calibrationReports is named although auditEvents comes
    // first in the sorted text; examPapers is also read before auditEvents, and auditEvents before
    // students. A required list that is null counts as a missing key. Errors inside a record carry
    // their path, as in attempts[1].correct. The last text is 15 characters long, so byte 16 is
    // the place just past its end.
    const struct {
        const char* name;
        std::string text;
        std::string error;
    } cases[] = {
        {"empty object", "{}", R"(missing key "sessions")"},
        {"no attempts", R"({"sessions":[]})", R"(missing key "attempts")"},
        {"null sessions", broken({{"sessions", nullptr}}), R"(missing key "sessions")"},
        {"sessions of the wrong type", broken({{"sessions", "[]"}}), "sessions: expected an array"},
        {"a malformed attempt", broken({{"attempts", badAttempt}}), "attempts[1].correct: expected a Boolean"},
        {"calibration before audit", broken({{"auditEvents", badEvent}, {"calibrationReports", 5}}),
         "calibrationReports: expected an array"},
        {"papers before audit", broken({{"auditEvents", badEvent}, {"examPapers", {1}}}), "examPapers[0]: expected an object"},
        {"audit before students", broken({{"auditEvents", badEvent}, {"students", {1}}}),
         "auditEvents[0].kind: unknown enumeration value"},
        {"a bad active student", broken({{"activeStudentID", "not-a-uuid"}, {"timeSpans", 1}}),
         "activeStudentID: malformed UUID"},
        {"a bad report list", broken({{"reportSnapshots", {{"a", 1}}}}), "reportSnapshots: expected an array"},
        {"a malformed report", broken({{"reportSnapshots", badReport}}), "reportSnapshots[1].period: unknown enumeration value"},
        {"not JSON", "{\"sessions\":[],", "malformed JSON at byte 16"},
    };
    for (const auto& c : cases) {
        try {
            readLearningStore(c.text);
            // Reached when no error was thrown; without this line a text that is wrongly accepted
            // would pass unnoticed.
            ADD_FAILURE() << c.name << " was read";
        } catch (const json::Error& e) {
            EXPECT_EQ(e.what(), c.error) << c.name;
        }
        // The mapped route must stop at the same place with the same message as the string route.
        try {
            auto file = mapped(c.text);
            readLearningStore(file);
            ADD_FAILURE() << c.name << " was read from the mapped file";
        } catch (const json::Error& e) {
            EXPECT_EQ(e.what(), c.error) << c.name << " mapped";
        }
    }
}

// The mapped file gives back its pages as the long lists are read; the records are the same.
TEST(LearningStore, ReadsTheMappedFileAsItsText)
{
    auto store = fullStore();
    for (int i = 0; i < 1100; ++i) { // past where a long list is reserved ahead
        // Copies the first two attempts by turns, so typed and choice answers alternate, giving
        // 1102 attempts and 1101 time spans in all. push_back copes with an argument from its own
        // vector even when it has to reallocate.
        store.attempts.push_back(store.attempts[static_cast<std::size_t>(i) % 2]);
        store.attempts.back().id = Uuid::random();
        // The time spans stay exact copies of one another, so a reader must keep repeated records
        // and not drop them as duplicates.
        store.timeSpans.push_back(store.timeSpans[0]);
    }
    const auto text = writeLearningStore(store);
    auto file = mapped(text);
    const auto read = readLearningStore(file);
    EXPECT_EQ(read.attempts, store.attempts);
    EXPECT_EQ(read.timeSpans, store.timeSpans);
    EXPECT_EQ(writeLearningStore(read), text);
}

// A question kept in the archive and in an answer to it, and marks taken from an AI grade, are held once.
TEST(LearningStore, RepeatedPartsAreReadIntoOneValue)
{
    auto store = fullStore();
    store.attempts[0].criterionMarks = store.attempts[0].aiGrade->awards; // a copy, as a grading makes it
    auto ownMarks = store.attempts[0];
    ownMarks.id = fixedID(30);
    // This award gives 1 point where the AI grade gives 2, so these marks cannot share the grade's
    // vector.
    ownMarks.criterionMarks = std::vector<CriterionAward>{{"M1", 1, "只列出 2、3", "不完整"}};
    store.attempts.push_back(ownMarks);
    const auto text = writeLearningStore(store);

    auto file = mapped(text);
    const auto read = readLearningStore(file);
    EXPECT_EQ(read.attempts, store.attempts);
    // Addresses are compared here, not values: equal addresses show that both holders refer to one
    // object, which equal contents alone would not prove.
    EXPECT_EQ(&*read.attempts[0].questionSnapshot->generated, &*read.questionArchive[0].generated);
    EXPECT_EQ(&*read.attempts[0].criterionMarks, &read.attempts[0].aiGrade->awards);
    EXPECT_NE(&*read.attempts[2].criterionMarks, &read.attempts[2].aiGrade->awards);
    const auto documentRead = json::decode<LearningStore>(text);
    EXPECT_EQ(&*documentRead.attempts[0].criterionMarks, &documentRead.attempts[0].aiGrade->awards);

    // Changing one holder leaves the others as read.
    auto changed = read;
    // edit() must give this holder a value of its own before the change, or the archived question
    // would change with it.
    changed.attempts[0].questionSnapshot->generated.edit().model = "another model";
    // In the store as read, the marks and the grade's awards are one vector. Emptying the awards
    // must leave the marks filled, both in this copy and in the store it was copied from.
    changed.attempts[0].aiGrade.edit().awards.clear();
    EXPECT_EQ(changed.questionArchive[0], store.questionArchive[0]);
    EXPECT_EQ(*changed.attempts[0].criterionMarks, *store.attempts[0].criterionMarks);
    EXPECT_EQ(read.attempts, store.attempts);
}

TEST(LearningStore, TheKeepingWriterWritesWhatTheWholeWriterWrites)
{
    // A heartbeat, an answer, a regraded old answer, a new student and a removed report, one after
    // another, each told to the store's changes; then the store read again.
    auto store = fullStore();
    LearningStoreWriter writer;
    std::string file; // the file last written
    // A save builds the new text from the plan and the text saved before, so file has to hold the
    // writer's last output when assemble runs. written() follows once the new text is in place.
    const auto save = [&](const LearningStore& s) {
        file = writer.plan(s).assemble(file);
        writer.written();
        return file;
    };
    EXPECT_EQ(save(store), writeLearningStore(store));
    // Marks one element of a named list as changed. After an append it is called with size() - 1,
    // the index of the new last element.
    const auto told = [](LearningStore& s, const char* field, std::size_t index) { s.changes.tracker(field).element(index); };
    const std::vector<std::pair<const char*, std::function<void(LearningStore&)>>> steps{
        {"heartbeat",
         [&](LearningStore& s) {
             s.sessions[0].lastSeenAt = Date(800000400.5);
             told(s, "sessions", 0);
             s.timeSpans.emplace_back(s.sessions[0].id, std::nullopt, StudyPhase::reviewing, Date(800000390), Date(800000400),
                                      10);
             told(s, "timeSpans", s.timeSpans.size() - 1);
         }},
        {"answer",
         [&](LearningStore& s) {
             s.attempts.push_back(s.attempts[1]);
             s.attempts.back().id = fixedID(40);
             told(s, "attempts", s.attempts.size() - 1);
             s.auditEvents.push_back(s.auditEvents[0]);
             told(s, "auditEvents", s.auditEvents.size() - 1);
         }},
        {"regrade", [&](LearningStore& s) { s.attempts[0].earnedPoints = 1, told(s, "attempts", 0); }},
        {"student",
         [&](LearningStore& s) {
             s.students.push_back(s.students[0]), s.students.back().id = fixedID(41);
             told(s, "students", s.students.size() - 1);
         }},
        {"no active student", [](LearningStore& s) { s.activeStudentID.reset(), s.changes.tracker("activeStudentID").whole(); }},
        {"report removed",
         [](LearningStore& s) {
             // Removing the first report shifts the later one down, so the list is marked as a
             // whole and not by element.
             s.reportSnapshots.erase(s.reportSnapshots.begin()), s.changes.tracker("reportSnapshots").whole();
         }},
        {"read again", [](LearningStore& s) { s = readLearningStore(writeLearningStore(s)), s.attempts[1].earnedPoints = 0; }},
    };
    // The steps build on each other: the store, the writer and the last text carry over, so a
    // stale part left by one step would also show in later comparisons.
    for (const auto& [name, change] : steps) {
        change(store);
        EXPECT_EQ(save(store), writeLearningStore(store)) << name;
        EXPECT_EQ(readLearningStore(file).attempts, store.attempts) << name;
    }
    // The last step puts a newly read store in place and edits an attempt without telling a
    // tracker, so the writer cannot rely on what it kept. The store has three attempts by now, and
    // the count for that save must be above three.
    EXPECT_GT(writer.encodedLastTime(), store.attempts.size()); // the store read again was written whole
}

TEST(LearningStore, WritingRefusesANonFiniteNumber)
{
    auto store = fullStore();
    // JSON has no notation for NaN, so writing throws instead of producing a text that could not
    // give the number back.
    store.timeSpans[0].seconds = std::nan("");
    EXPECT_THROW(writeLearningStore(store), std::domain_error);
}

TEST(LearningStore, TheGoalInForceIsTheLatestCreatedNotAfterTheDate)
{
    LearningStore store;
    const auto a = fixedID(1);
    // Adds a goal and returns its id by value, since a reference into studyGoals would dangle once
    // a later push_back reallocates the vector.
    const auto goal = [&](Uuid student, const char* course, double created) {
        store.studyGoals.push_back(testsupport::studyGoal(
            student, course, std::string(course) == "0580" ? std::optional(CourseTier::core) : std::nullopt, Date(created)));
        return store.studyGoals.back().id;
    };
    const auto first = goal(a, "0580", 100);
    const auto tiedFirst = goal(a, "0580", 200);
    goal(a, "0580", 200);
    const auto latest = goal(a, "0580", 300);
    goal(fixedID(2), "0580", 250);
    const auto other = goal(a, "0500", 50);
    // The creation date itself counts: 0580 has no goal at 99 and the first one at 100. At 250 two
    // goals dated 200 tie and the one added earlier wins, while the goal dated 250 belongs to
    // another student and is passed over. A course without goals gives none.
    const struct {
        const char* course;
        double at;
        std::optional<Uuid> expected;
    } cases[] = {
        {"0580", 99, std::nullopt}, {"0580", 100, first}, {"0580", 250, tiedFirst},    {"0580", 300, latest},
        {"0580", 1e9, latest},      {"0500", 60, other},  {"0264", 1e9, std::nullopt},
    };
    for (const auto& c : cases) {
        // goal() gives a null pointer when no goal applies, which becomes an empty optional here
        // so that both outcomes fit one comparison.
        const auto* found = store.goal(a, c.course, Date(c.at));
        EXPECT_EQ(found ? std::optional(found->id) : std::nullopt, c.expected) << c.course << " " << c.at;
    }
}

} // namespace
} // namespace learnkit
