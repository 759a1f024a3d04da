// Calibration: case files are outside input (size cap, strict decoding, checked cases), runs mark
// every case against the fake model service and keep a report only when they ran to the end.
#include "learnkit/support/json.hpp"
#include "support/ai_test_bed.hpp"
#include "support/grade_replies.hpp"
#include "support/question_fixtures.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using namespace learnkit;
using testsupport::FakeModelService;
using testsupport::gradeReply;
using testsupport::waitUntil;

// Upper limit for each wait. A wait ends as soon as its condition holds, so a large value costs
// time only when a test fails.
constexpr int patience = 60000;

// Builds a case that differs from its siblings only in identifier, expected marks and tolerance.
// With the default tolerance of 0 the awarded marks must equal the expected ones exactly.
CalibrationCase sample(std::string id, double expected, double tolerance = 0)
{
    return {std::move(id), testsupport::generatedQuestion(), "2+3+5+7 = 17", expected, tolerance, "teacher marked"};
}

struct Calibration : ::testing::Test {
    testsupport::AITestBed bed;
    // Derived from the bed's own file, so the bed has to be declared first.
    std::filesystem::path caseFile = bed.file.parent_path() / "cases.json";

    // The temporary stream closes at the end of its statement, so the text is complete on disk
    // before the chooser offers the file. Binary mode keeps the byte count exact, which the size
    // limit test depends on.
    void writeCases(const std::string& text)
    {
        std::ofstream(caseFile, std::ios::binary) << text;
        bed.chooser.answer = caseFile;
    }
    // Runs a whole import and returns the status it leaves, which is how both success and refusal
    // are reported.
    std::string imported(const std::string& text)
    {
        writeCases(text);
        bed.ai.importCalibrationCases();
        return bed.ai.status();
    }
    // Replaces the stored cases as a whole and bypasses the import checks.
    void store(std::vector<CalibrationCase> cases)
    {
        bed.change([&](learnapp::RecordsEdit& s) { s.calibrationCases = std::move(cases); });
    }
    // False means the run was still going when the time limit passed.
    bool finished()
    {
        return waitUntil([&] { return !bed.ai.calibrating(); }, patience);
    }
};

TEST_F(Calibration, CaseFilesAreCheckedWholeBeforeAnythingIsReplaced)
{
    store({sample("kept", 3)});
    const auto one = json::encode(std::vector{sample("a", 3)});
    std::vector<CalibrationCase> many;
    // 201 cases are one more than allowed. Dropping the last one further down gives the largest
    // accepted file.
    for (int i = 0; i < 201; ++i) many.push_back(sample("case-" + std::to_string(i), 3));
    auto invalid = sample("b", 3);
    // A note made of a single space counts as missing.
    invalid.referenceNote = " ";
    const std::string countMessage = "导入校准样本失败：校准样本须有 1–200 项且 ID 唯一。";

    // Padding brings the file to 5,000,001 bytes, one over the limit. Trailing spaces are valid
    // JSON, so only the size can cause the refusal. The same content padded to exactly 5,000,000
    // bytes is accepted below.
    EXPECT_EQ(imported(one + std::string(5'000'000 - one.size() + 1, ' ')), "导入校准样本失败：校准文件不能超过 5 MB。");
    EXPECT_EQ(imported("[]"), countMessage);
    EXPECT_EQ(imported(json::encode(many)), countMessage);
    // The two cases differ in expected marks but share an identifier, which is enough to refuse
    // the file.
    EXPECT_EQ(imported(json::encode(std::vector{sample("a", 3), sample("a", 2)})), countMessage);
    // One bad case refuses the whole file, although the case before it is valid.
    EXPECT_EQ(imported(json::encode(std::vector{sample("a", 3), invalid})),
              "导入校准样本失败：校准样本须包含有效题目、答案、人工参考分数、容差与来源说明。");
    EXPECT_TRUE(imported(R"([{"id":"a"}])").starts_with("导入校准样本失败：")) << "a case without its fields";
    EXPECT_TRUE(imported(one + " trailing").starts_with("导入校准样本失败：")) << "nothing after the array";
    // After seven refused imports the earlier case is still the only one stored, so a file
    // replaces nothing until it has passed every check.
    ASSERT_EQ(bed.records.calibrationCases.size(), 1u);
    EXPECT_EQ(bed.records.calibrationCases[0].id, "kept");

    EXPECT_EQ(imported(one + std::string(5'000'000 - one.size(), ' ')), "已导入 1 项人工参考校准样本。");
    many.pop_back();
    EXPECT_EQ(imported(json::encode(many)), "已导入 200 项人工参考校准样本。");
    EXPECT_EQ(bed.onDisk().calibrationCases.size(), 200u);
}

TEST_F(Calibration, ImportsAndRunsOnlyWhileTheSettingsAreOpenAndNothingRuns)
{
    writeCases(json::encode(std::vector{sample("a", 3)}));
    bed.settings = false;
    bed.ai.importCalibrationCases();
    bed.settings = true;
    bed.running.active = true;
    bed.ai.importCalibrationCases();
    // Both refusals come before the file chooser opens: first with the settings closed, then with
    // a session active.
    EXPECT_EQ(bed.chooser.openQuestions, 0);
    bed.running.active = false;

    bed.chooser.answer = std::nullopt; // cancelled
    bed.ai.importCalibrationCases();
    // Cancelling the chooser is not an error and leaves the status empty.
    EXPECT_EQ(bed.ai.status(), "");

    bed.ai.runCalibration(); // no samples
    EXPECT_FALSE(bed.ai.calibrating());
    store({sample("a", 3)});
    bed.ai.useConfiguration(AIConfiguration{}); // AI off
    bed.ai.runCalibration();
    EXPECT_FALSE(bed.ai.calibrating());
}

TEST_F(Calibration, ARunMarksEveryCaseAndKeepsItsReport)
{
    bed.useService();
    store({sample("pass-1", 3), sample("pass-2", 2, 1), sample("fail", 0), sample("broken", 3)});
    // The first three cases use two replies each, in stored order. Marks of 2 + 1 = 3 match the
    // expected 3, then lie within 1 of the expected 2. Marks of 2 + 0 = 2 miss the expected 0,
    // where no tolerance is given.
    bed.service.enqueue(
        {gradeReply(2, 1), gradeReply(2, 1), gradeReply(2, 0), gradeReply(2, 0), gradeReply(2, 1), gradeReply(2, 1)});
    FakeModelService::Reply refused;
    refused.status = 500;
    refused.body = "{}";
    // Queued last, so the refusal reaches the fourth case.
    bed.service.enqueue(refused);
    std::vector<std::string> statuses;
    // Keeps each new status once. The signal may fire again with an unchanged text, and empty
    // texts are skipped, so the list can be compared exactly.
    QObject::connect(&bed.ai, &learnapp::AIController::changed, [&] {
        if (!bed.ai.status().empty() && (statuses.empty() || statuses.back() != bed.ai.status()))
            statuses.push_back(bed.ai.status());
    });

    bed.ai.runCalibration();
    EXPECT_TRUE(bed.ai.calibrating());
    // The single report and the unbroken progress from 1 to 4 show that this call adds no second
    // run.
    bed.ai.runCalibration(); // one run at a time
    ASSERT_TRUE(finished());

    EXPECT_EQ(statuses, (std::vector<std::string>{"评分校准 1 / 4", "评分校准 2 / 4", "评分校准 3 / 4", "评分校准 4 / 4",
                                                  "校准完成 · 容差内且无需复核 50% · 4 项"}));
    // Two of the four cases pass, giving the 50% in the last status. Reading from disk proves that
    // the report was saved and not merely held in memory.
    ASSERT_EQ(bed.onDisk().calibrationReports.size(), 1u);
    const auto& report = bed.records.calibrationReports.front();
    EXPECT_EQ(report.model, "author-m");
    EXPECT_EQ(report.reviewer, "author-m") << "an empty reviewer model is the author model";
    ASSERT_EQ(report.outcomes.size(), 4u);
    EXPECT_EQ(report.outcomes[2].id, "fail");
    EXPECT_FALSE(report.outcomes[2].passed());
    // A service failure does not end the run. The case keeps an error in place of a grade and
    // still counts in the total.
    EXPECT_FALSE(report.outcomes[3].grade);
    ASSERT_TRUE(report.outcomes[3].error);
    EXPECT_TRUE(report.outcomes[3].error->starts_with("模型服务请求失败（500）"));
}

TEST_F(Calibration, AStoppedRunKeepsNothing)
{
    bed.useService();
    store({sample("a", 3), sample("b", 3), sample("c", 3)});
    bed.service.respond([](const FakeModelService::Request&) { return FakeModelService::content(gradeReply(2, 1)); });
    bed.ai.runCalibration();
    // Waiting for the second case means the first has been marked, so there is a partial result
    // that stopping has to discard.
    ASSERT_TRUE(waitUntil([&] { return bed.ai.status() == "评分校准 2 / 3"; }, patience));
    bed.ai.stopCalibration();
    // Stopping takes effect at once, without waiting for the request under way.
    EXPECT_FALSE(bed.ai.calibrating());
    EXPECT_EQ(bed.ai.status(), "校准已停止，未保存不完整报告。");
    QCoreApplication::processEvents();
    testsupport::spin(200); // a late answer of the stopped run changes nothing
    EXPECT_EQ(bed.ai.status(), "校准已停止，未保存不完整报告。");
    EXPECT_TRUE(bed.records.calibrationReports.empty());
}

TEST_F(Calibration, AReportThatCannotBeSavedIsReported)
{
    bed.useService();
    store({sample("a", 3)});
    bed.service.respond([](const FakeModelService::Request&) { return FakeModelService::content(gradeReply(2, 1)); });
    // Writes are broken only after the samples are stored, so the run itself can proceed and the
    // failure falls on saving the report.
    bed.breakWrites();
    bed.ai.runCalibration();
    ASSERT_TRUE(finished());
    EXPECT_TRUE(bed.ai.status().starts_with("校准报告保存失败：")) << bed.ai.status();
    // The report is absent from memory too, so the records never show something that was not
    // saved.
    EXPECT_TRUE(bed.records.calibrationReports.empty());
}

TEST_F(Calibration, TheTemplateHoldsAReferenceAndAnIrrelevantAnswer)
{
    bed.chooser.answer = bed.file.parent_path() / "template.json";
    bed.ai.exportCalibrationCasesTemplate();
    EXPECT_EQ(bed.ai.status(), "请先生成一道书面题，再导出校准样本模板。");
    // Without an archived question the export is refused before a file name is asked for.
    EXPECT_TRUE(bed.chooser.suggestedNames.empty());

    const auto question = testsupport::generatedQuestion();
    bed.change([&](learnapp::RecordsEdit& s) { s.questionArchive.push_back(question); });
    bed.ai.exportCalibrationCasesTemplate();
    EXPECT_EQ(bed.chooser.suggestedNames, std::vector<std::string>{"FocusDesk-calibration-cases.json"});
    const auto text = *learnapp::readFileIfPresent(*bed.chooser.answer);
    EXPECT_NE(text.find("\n  "), std::string::npos) << "pretty-printed";
    const auto cases = json::decode<std::vector<CalibrationCase>>(text);
    // One question yields two cases: its own explanation, worth full points, and an irrelevant
    // answer worth 0. They check both ends of the scale.
    ASSERT_EQ(cases.size(), 2u);
    EXPECT_EQ(cases[0].id, "gen-1-reference");
    EXPECT_EQ(cases[0].answer, question.explanation);
    EXPECT_EQ(cases[0].expectedMarks, question.points);
    EXPECT_EQ(cases[1].id, "gen-1-irrelevant");
    EXPECT_EQ(cases[1].answer, "I did not answer the question.");
    EXPECT_EQ(cases[1].expectedMarks, 0);
    // Tolerances are not negative in a valid case, so a sum of 0 means that both are 0.
    EXPECT_EQ(cases[0].tolerance + cases[1].tolerance, 0);
    EXPECT_NO_THROW(cases[0].validated());
}

} // namespace
