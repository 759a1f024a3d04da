/*
 * Checks how reports are made, stored, reused, opened, explained by an engine and exported. The
 * fixture builds records with one student and one answered session, loads them into a test bed and
 * sets the clock to that evening, so a day report starts from known inputs. Most tests call
 * today() first, which makes and stores a report, then change a condition on the bed and look at
 * the records, the write count and the messages. Explanations finish later: a test starts one,
 * lets a scripted engine answer or fail, and waits until explainingReportID() is empty before
 * judging the result.
 */
#include "learnapp/controller/reports_controller.hpp"

#include "learnkit/insights/learning_reports.hpp"
#include "learnkit/insights/report_history.hpp"
#include "learnkit/support/study_error.hpp"
#include "support/cloud_check.hpp"
#include "support/learning_test_bed.hpp"
#include "support/qt_wait.hpp"
#include "support/report_store_fixture.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using namespace testsupport;
using learnkit::ReportPeriod;
using learnkit::StudyReport;

class ReportsControllerTest : public testing::Test {
protected:
    ReportsControllerTest()
    {
        // The store is filled completely before load() hands it to the bed. The answer at 9:05
        // lies inside the session from 9 to 10, and the clock stands at 20:00 on the same day, so
        // a day report has one answer to count.
        fixture.store.students = {fixture.student};
        fixture.store.activeStudentID = fixture.student.id;
        fixture.goal();
        const auto& s = fixture.session(fixture.at(10, 9), fixture.at(10, 10));
        fixture.answer(s.id, "q1", knowledgeKey(), fixture.at(10, 9, 5));
        bed.clock = fixture.at(10, 20);
        bed.load(fixture.store);
    }

    static std::string knowledgeKey() { return "0580-1.2"; }

    // The clock goes in twice: first as the moment that picks the day, last as the time of making.
    // The empty argument between them is the range's other end, which only a custom period needs
    // here.
    StudyReport today() { return bed.reports.report(ReportPeriod::day, bed.clock, std::nullopt, bed.clock); }

    learnkit::ReportNarrative narrative(const StudyReport& report)
    {
        // The advice cites the id of the report's own first fact, so the controller accepts it.
        // The report must have at least one fact, as front() on an empty list is undefined.
        return {{{report.facts().front().id, "每天先复习一道错题。"}}};
    }

    ReportStore fixture;
    LearningTestBed bed;
    // Declared after bed because members are built in this order and the reference is bound into
    // it.
    learnapp::ReportsController& reports = bed.reports;
};

TEST_F(ReportsControllerTest, AnUnchangedPeriodReusesTheStoredReport)
{
    const auto first = today();
    const auto again = today();
    EXPECT_EQ(again.id, first.id);
    EXPECT_EQ(again.version, 1);
    // Two calls, one write: the second found the stored report and left the disk alone.
    EXPECT_EQ(bed.writes, 1);
    EXPECT_EQ(bed.onDisk().reportSnapshots.size(), 1u);
    EXPECT_EQ(cloudCheckFailure(bed.onDisk()), "");
}

TEST_F(ReportsControllerTest, ChangedInputsStoreTheNextVersionAndKeepTheOld)
{
    const auto first = today();
    bed.change([&](learnapp::RecordsEdit& r) { // regraded, as the records component changes an answer
        auto& answer = r.attempts[0];
        answer.correct = false;
        answer.earnedPoints = 0;
        answer.gradedAt = bed.clock;
    });
    // Same day and same clock, yet the regraded answer alters the inputs, so a new report with its
    // own id is stored as version 2.
    const auto second = today();
    EXPECT_NE(second.id, first.id);
    EXPECT_EQ(second.version, 2);
    const auto stored = bed.onDisk().reportSnapshots;
    ASSERT_EQ(stored.size(), 2u);
    // Looking up the versions from the second report finds both, which shows the first was kept
    // beside it and not overwritten.
    EXPECT_EQ(learnkit::LearningReports::versions(stored, second).size(), 2u);
}

// The answers' digest is prepared in the background whenever the records changed, except while a
// session runs (no report can be made then); the report's digest is the one taken from scratch.
TEST_F(ReportsControllerTest, AnswersAreHashedAheadAfterChangesButNotWhilePractising)
{
    reports.recordsChanged();
    EXPECT_EQ(bed.backgroundReads, 1);
    bed.running.active = true;
    const auto& s = fixture.session(fixture.at(10, 11), fixture.at(10, 12));
    bed.change([&](learnapp::RecordsEdit& r) {
        r.sessions.push_back(s);
        r.attempts.push_back(fixture.answer(s.id, "q2", knowledgeKey(), fixture.at(10, 11, 5)));
    });
    // The records did change here, but a session is active, so the count must stay at 1.
    reports.recordsChanged();
    EXPECT_EQ(bed.backgroundReads, 1) << "not while practising";
    bed.running.active = false;
    // Once the session is over, the next notice reads the answers added meanwhile, taking the
    // count from 1 to 2.
    reports.recordsChanged();
    EXPECT_EQ(bed.backgroundReads, 2);

    // The digest decides whether a stored report is reused, so the one prepared ahead must equal
    // the one make() works out directly from the records; a difference would make an unchanged day
    // look changed.
    const auto made = today();
    const auto student = bed.students.student();
    const auto interval = learnkit::LearningReports::interval(ReportPeriod::day, bed.clock, std::nullopt, student.calendar());
    EXPECT_EQ(made.sourceDigest,
              learnkit::LearningReports::make(bed.records, student, ReportPeriod::day, interval, bed.clock).sourceDigest);
}

TEST_F(ReportsControllerTest, ACustomRangeCoversTheSameDaysEitherWayRound)
{
    // Both ranges widen to whole days and are put in order: day 8 at 12:00 to day 10 at 3:00, and
    // day 10 at 23:00 back to day 8 at 1:00, each become day 8 at 0:00 up to day 11 at 0:00. The
    // second call therefore returns the first one's report.
    const auto forward = reports.report(ReportPeriod::custom, fixture.at(8, 12), fixture.at(10, 3), bed.clock);
    const auto backward = reports.report(ReportPeriod::custom, fixture.at(10, 23), fixture.at(8, 1), bed.clock);
    EXPECT_EQ(forward.interval(), backward.interval());
    EXPECT_EQ(backward.id, forward.id);
    EXPECT_EQ(forward.start, fixture.at(8, 0));
    EXPECT_EQ(forward.end, fixture.at(11, 0));
}

TEST_F(ReportsControllerTest, ReportsAreRefusedWhileASessionRunsOrStorageIsBroken)
{
    for (auto breakIt : std::vector<std::function<void()>>{[&] { bed.running.active = true; },
                                                           [&] { bed.running.starting = true; }, [&] { bed.healthy = false; }}) {
        // Each round starts from a healthy, idle bed, so the one condition set by breakIt() is the
        // sole reason for the refusal.
        bed.running = {};
        bed.healthy = true;
        breakIt();
        try {
            today();
            FAIL();
        } catch (const learnkit::StudyError& e) {
            EXPECT_STREQ(e.what(), "请先修复存储问题，并结束练习后查看报告。");
        }
    }
    EXPECT_EQ(bed.writes, 0);
}

TEST_F(ReportsControllerTest, AFailedWriteStoresNothing)
{
    bed.breakWrites();
    EXPECT_ANY_THROW(today());
    // The new report must not stay in memory when it could not be written, or the records would
    // hold something the disk lacks.
    EXPECT_TRUE(bed.records.reportSnapshots.empty());
}

TEST_F(ReportsControllerTest, OpeningAtAReportNeedsOneOfTheCurrentStudent)
{
    const auto own = today();
    StudyReport foreign = own;
    foreign.id = learnkit::Uuid::random();
    foreign.studentID = learnkit::Uuid::random();
    // The foreign report really is among the records, so the refusal below comes from its student
    // and not from an unknown id.
    bed.records.reportSnapshots.push_back(foreign);

    reports.openReports(foreign.id);
    EXPECT_FALSE(reports.reportsVisible());
    reports.openReports(own.id);
    EXPECT_TRUE(reports.reportsVisible());
    EXPECT_EQ(reports.reportToOpenID(), own.id);

    // Closed first, so that the next check sees the running session's refusal and not a view left
    // open.
    reports.closeReports();
    bed.running.active = true;
    reports.openReports(std::nullopt);
    EXPECT_FALSE(reports.reportsVisible());
    bed.running = {};
    reports.openReports(std::nullopt);
    EXPECT_TRUE(reports.reportsVisible());
    // Opening without an id names no report, although own.id was opened earlier.
    EXPECT_EQ(reports.reportToOpenID(), std::nullopt);
}

TEST_F(ReportsControllerTest, AnExplanationIsAddedToTheStoredReportOnly)
{
    const auto report = today();
    auto engine = std::make_shared<ScriptedExplainer>();
    bed.engine = engine;
    bed.ai.model = "advice-model";
    reports.explainReport(report.id);
    EXPECT_EQ(reports.explainingReportID(), report.id);
    // The id is set as soon as the first call returns, and while it is set a second call starts
    // nothing; the request count of 1 below confirms it.
    reports.explainReport(report.id); // one at a time
    engine->answer(narrative(report));
    ASSERT_TRUE(waitUntil([&] { return !reports.explainingReportID(); }, 30000));
    EXPECT_EQ(engine->requests, 1);

    const auto stored = bed.onDisk().reportSnapshots.front();
    EXPECT_EQ(stored.aiExplanation, narrative(report).rendered(report.facts()));
    EXPECT_EQ(stored.aiModel, "advice-model");
    EXPECT_EQ(stored.aiExplainedAt, bed.clock);
    // Clearing the three explanation fields must give back the original report exactly, so id,
    // version, digest and figures were not touched by the explanation.
    auto unchanged = stored;
    unchanged.aiExplanation = unchanged.aiModel = std::nullopt;
    unchanged.aiExplainedAt = std::nullopt;
    EXPECT_EQ(unchanged, report);
    EXPECT_TRUE(bed.messages.empty());
    // Its digest still matches: the explained report is the one shown again.
    EXPECT_EQ(today().aiExplanation, stored.aiExplanation);
}

TEST_F(ReportsControllerTest, EveryFailureKeepsTheLocalReportAndAllowsAnotherTry)
{
    const auto report = today();
    // The description is passed without its closing stop because the message adds one; the search
    // for two stops in a row catches a description inserted with its own. A failed ASSERT in here
    // leaves only the lambda, not the test.
    const auto expectFailure = [&](const std::string& description) {
        ASSERT_TRUE(waitUntil([&] { return !reports.explainingReportID(); }, 30000));
        ASSERT_FALSE(bed.messages.empty());
        EXPECT_EQ(bed.messages.back(), "报告建议生成失败：" + description + "。本地统计和鼓励仍可使用。");
        EXPECT_EQ(bed.messages.back().find("。。"), std::string::npos);
        EXPECT_EQ(bed.records.reportSnapshots.front(), report);
    };

    reports.explainReport(report.id);            // no engine for these settings
    expectFailure("当前模型实现不支持报告解释"); // its own closing stop is left to the sentence

    auto failing = std::make_shared<ScriptedExplainer>();
    bed.engine = failing;
    reports.explainReport(report.id);
    failing->fail(learnkit::StudyError::service("模型服务暂时不可用"));
    expectFailure("模型服务暂时不可用");

    auto inventing = std::make_shared<ScriptedExplainer>();
    bed.engine = inventing;
    reports.explainReport(report.id);
    // The engine succeeds this time, but its advice cites a fact the report does not have, so the
    // whole answer is turned down and handled as a failure.
    inventing->answer({{{"no-such-fact", "多练习。"}}});
    ASSERT_TRUE(waitUntil([&] { return !reports.explainingReportID(); }, 30000));
    // One message from each of the three attempts, so no failure was reported twice.
    EXPECT_EQ(bed.messages.size(), 3u);
    EXPECT_EQ(bed.records.reportSnapshots.front(), report);
}

TEST_F(ReportsControllerTest, CancellingEndsAtOnceAndDropsTheLateAnswer)
{
    const auto report = today();
    auto engine = std::make_shared<ScriptedExplainer>();
    bed.engine = engine;
    reports.explainReport(report.id);
    // Waits until the engine holds the request, so the cancel meets work that is under way.
    ASSERT_TRUE(waitUntil([&] { return engine->requests == 1; }, 30000));
    reports.cancelExplanation();
    EXPECT_FALSE(reports.explainingReportID());
    engine->answer(narrative(report));
    // Gives the late answer time to arrive; without this the checks below could pass merely
    // because nothing had been delivered yet.
    spin(100);
    EXPECT_TRUE(bed.messages.empty());
    EXPECT_EQ(bed.records.reportSnapshots.front(), report);
}

TEST_F(ReportsControllerTest, AnExplanationForAReportThatWentAwayChangesNothing)
{
    const auto report = today();
    auto engine = std::make_shared<ScriptedExplainer>();
    bed.engine = engine;
    reports.explainReport(report.id);
    bed.records.reportSnapshots.clear(); // replaced by another copy of the records
    // Taken after today() has already written once, so the comparison covers only what the
    // explanation does.
    const auto writes = bed.writes;
    engine->answer(narrative(report));
    ASSERT_TRUE(waitUntil([&] { return !reports.explainingReportID(); }, 30000));
    EXPECT_TRUE(bed.messages.empty());
    EXPECT_EQ(bed.writes, writes);
}

TEST_F(ReportsControllerTest, ExplainingIsSilentlyRefusedWhenItMayNotRun)
{
    const auto report = today();
    bed.engine = std::make_shared<ScriptedExplainer>();
    bed.ai.enabled = false;
    reports.explainReport(report.id);
    // Switched on again so that the unknown id is the only obstacle for the next call, as the
    // running session is for the one after.
    bed.ai.enabled = true;
    reports.explainReport(learnkit::Uuid::random());
    bed.running.active = true;
    reports.explainReport(report.id);
    // A started explanation sets this id at once, so finding it empty shows that none of the three
    // calls began.
    EXPECT_FALSE(reports.explainingReportID());
    EXPECT_TRUE(bed.messages.empty());
}

TEST_F(ReportsControllerTest, ExportWritesThePrettySortedReportUnderItsVersionName)
{
    auto report = today();
    // Only this copy is altered. The suggested file name follows the report passed in: a week at
    // version 3 gives 周报 and v3, though the stored report is a day at version 1.
    report.period = ReportPeriod::week;
    report.version = 3;
    reports.exportReport(report); // cancelled
    EXPECT_EQ(bed.chooser.suggestedNames, std::vector<std::string>{"FocusDesk-周报-v3.json"});

    const auto target = std::filesystem::path(bed.folder.path().toStdString()) / "export.json";
    bed.chooser.answer = target;
    reports.exportReport(report);
    const auto text = learnapp::readFileIfPresent(target);
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, learnkit::json::encode(report, learnkit::json::Form::exported));
    // An explanation that was never made is left out of the file entirely, not written as null.
    EXPECT_EQ(text->find("\"aiExplanation\""), std::string::npos);
    EXPECT_LT(text->find("\"courses\""), text->find("\"dailyTarget\""));

    // The folder "gone" was not created, so the write fails. One message in total also shows that
    // the cancelled and the successful export stayed silent.
    bed.chooser.answer = std::filesystem::path(bed.folder.path().toStdString()) / "gone" / "export.json";
    reports.exportReport(report);
    EXPECT_EQ(bed.messages.size(), 1u);
}

} // namespace
