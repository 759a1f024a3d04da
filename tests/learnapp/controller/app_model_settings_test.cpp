/*
 * Checks how course, tier, question source, grading and strict mode change, what each change
 * resets, and what reaches the stored settings. Every test launches a model on its own test bed;
 * files and credentials that the launch should find are put in place first. Course and tier
 * changes rebuild the provider and clear the prepared paper and practice target, but are ignored
 * during practice or while a bank is in use. Saving settings checks all thresholds before changing
 * anything, and a second launch on the same bed shows what was kept.
 */
#include "learnapp/controller/account_directory.hpp"
#include "learnapp/controller/mock/paper_preparation_controller.hpp"
#include "learnkit/curriculum/curriculum_source.hpp"
#include "learnkit/curriculum/exam_blueprints.hpp"
#include "learnkit/support/study_error.hpp"
#include "support/app_model_test_bed.hpp"
#include "support/exam_paper_fixtures.hpp"
#include "support/question_fixtures.hpp"
#include "support/student_fixtures.hpp"

#include <gtest/gtest.h>

using namespace learnkit;
using learnapp::AppModel;
using testsupport::AppModelTestBed;

namespace {

// The question refers to chapter c1, the only chapter of the bank, so the two ids must stay equal.
QuestionBank smallBank() { return {1, {{"c1", "数学", "代数"}}, {testsupport::choiceQuestion("q1", "c1")}}; }

// A saved paper of the current course loaded as the paper to run, and a practice target.
void prepareTargetedPractice(AppModel& model)
{
    // Built for 0580 Extended, so callers must have that course and tier selected when they come
    // here.
    const auto paper = testsupport::filledPaper(ExamBlueprints::papers("0580", CourseTier::extended).at(0));
    model.records().change([&](learnapp::RecordsEdit& s) { s.examPapers.push_back(paper); });
    model.papers().useSavedPaper(paper.id);
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_TRUE(model.papers().preparedPaper());
    model.selection().setPracticeTarget("0580-1.1");
}

// Works only while the curriculum source is in use: with another kind of provider the reference
// cast throws std::bad_cast.
CourseTier providerTier(const AppModel& model)
{
    return dynamic_cast<const CambridgeQuestionProvider&>(*model.selection().provider()).tier();
}

// Catches StudyError alone, so an exception of another type still fails the test. The fixed text
// at the end turns a missing exception into a readable mismatch.
std::string thrownText(const std::function<void()>& action)
{
    try {
        action();
    } catch (const StudyError& e) {
        return e.what();
    }
    return "(nothing thrown)";
}

} // namespace

TEST(AppModelSettings, ACourseTakesItsTierFromTheStudentsGoal)
{
    AppModelTestBed bed;
    const auto model = bed.launch();
    // Without goals: Extended for 0580, Core for every other course.
    model->records().change([](learnapp::RecordsEdit& s) { s.studyGoals.clear(); });
    // 0653 has no goal and isn't 0580, so it must fall to Core, and the chapter selection becomes
    // that course's full set.
    model->selection().selectCourse("0653");
    EXPECT_EQ(model->selection().courseCode(), "0653");
    EXPECT_EQ(model->selection().courseTier(), CourseTier::core);
    EXPECT_EQ(providerTier(*model), CourseTier::core);
    EXPECT_EQ(model->selection().selected(), testsupport::courseChapterIDs("0653"));
    model->selection().selectCourse("0580");
    EXPECT_EQ(model->selection().courseTier(), CourseTier::extended);

    // A goal with a tier wins.
    const auto goal = testsupport::studyGoal(model->views().student().id, "0580", CourseTier::core, bed.clock->date + 1);
    model->records().change([&](learnapp::RecordsEdit& s) { s.studyGoals.push_back(goal); });
    // Stores Extended explicitly, so that the goal's Core below has a different stored value to
    // leave alone.
    model->selection().selectTier(CourseTier::extended);
    prepareTargetedPractice(*model);
    model->selection().selectCourse("0580"); // the same course again still clears the paper and the target
    EXPECT_EQ(model->selection().courseTier(), CourseTier::core);
    // Both values have to be empty; either one left over makes the condition true.
    EXPECT_FALSE(model->papers().preparedPaper() || model->selection().practiceTargetKey());

    // Only the course is remembered; the tier keeps its stored value.
    EXPECT_EQ(bed.settings->text("courseCode"), "0580");
    EXPECT_EQ(bed.settings->text("courseTier"), "Extended");
}

TEST(AppModelSettings, ChangingTheTierKeepsTheChaptersAndTheLabel)
{
    AppModelTestBed bed;
    const auto model = bed.launch();
    // Takes a single chapter, so a tier change that reset the selection to the whole course would
    // show.
    const std::set<std::string> chosen{*model->selection().selected().begin()};
    model->selection().chooseChapters(chosen);
    const auto label = model->selection().source();
    // Has to come after the chapter choice and before the tier change, which must clear the paper
    // and target but leave the chapters.
    prepareTargetedPractice(*model);

    model->selection().selectTier(CourseTier::core);
    EXPECT_EQ(model->selection().courseTier(), CourseTier::core);
    EXPECT_EQ(providerTier(*model), CourseTier::core);
    EXPECT_EQ(model->selection().selected(), chosen);
    EXPECT_EQ(model->selection().source(), label);
    EXPECT_FALSE(model->papers().preparedPaper() || model->selection().practiceTargetKey());
    EXPECT_EQ(bed.settings->text("courseTier"), "Core");
}

TEST(AppModelSettings, SelectionsAreRefusedSilentlyWhilePractisingOrUsingABank)
{
    // Each entry brings a fresh model into one state that blocks selection. The lambdas capture
    // nothing, which lets them convert to plain function pointers.
    const std::vector<std::pair<const char*, void (*)(AppModel&)>> states = {
        {"active", [](AppModel& m) { m.sessionGuard().didLock(); }},
        {"starting", [](AppModel& m) { m.sessionFlow().start(); }},
        {"busy", [](AppModel& m) { testsupport::holdBankFetch(m); }},
        {"bank in use", [](AppModel& m) { m.selection().useDemo(); }},
    };
    for (const auto& [name, arrange] : states) {
        AppModelTestBed bed;
        const auto model = bed.launch();
        // Prepared before the blocking state begins, so a selection that got through would be seen
        // by the loss of the paper.
        prepareTargetedPractice(*model);
        arrange(*model);
        model->selection().selectCourse("0653");
        model->selection().selectTier(CourseTier::core);
        EXPECT_EQ(model->selection().courseCode(), "0580") << name;
        EXPECT_EQ(model->selection().courseTier(), CourseTier::extended) << name;
        EXPECT_TRUE(model->papers().preparedPaper()) << name;
        // The course and tier seen above are defaults; a refused change must not write either key.
        EXPECT_FALSE(bed.settings->text("courseCode") || bed.settings->text("courseTier")) << name;
    }
    // An idle model on the curriculum source, so here the refusal comes from the unknown course
    // code alone.
    AppModelTestBed bed;
    const auto model = bed.launch();
    model->selection().selectCourse("9999");
    EXPECT_EQ(model->selection().courseCode(), "0580");
}

TEST(AppModelSettings, RestoringTheCurriculumDropsTheBankFile)
{
    AppModelTestBed bed;
    // Written before the launch, which picks the bank up and starts with it instead of the
    // curriculum.
    AppModelTestBed::writeFile(bed.root / "bank.json", json::encode(smallBank()));
    const auto model = bed.launch();
    ASSERT_FALSE(model->selection().usingCambridge());

    model->questionBank().restoreCambridge();
    EXPECT_FALSE(std::filesystem::exists(bed.root / "bank.json"));
    EXPECT_TRUE(model->selection().usingCambridge());
    EXPECT_FALSE(model->selection().bank());
    EXPECT_EQ(model->selection().selected(), testsupport::courseChapterIDs("0580"));
    EXPECT_FALSE(model->navigation().message());

    // Without a bank file it still returns to the curriculum.
    model->selection().useDemo();
    model->questionBank().restoreCambridge();
    EXPECT_TRUE(model->selection().usingCambridge());
}

TEST(AppModelSettings, ABankFileThatCannotBeDeletedStaysInUse)
{
    AppModelTestBed bed;
    AppModelTestBed::writeFile(bed.root / "bank.json", json::encode(smallBank()));
    const auto model = bed.launch();
    // A directory with something in it takes the place of the file. std::filesystem::remove fails
    // on a directory that isn't empty, which gives a deletion error without changing permissions.
    std::filesystem::remove(bed.root / "bank.json");
    std::filesystem::create_directories(bed.root / "bank.json" / "blocker");

    model->questionBank().restoreCambridge();
    ASSERT_TRUE(model->navigation().message());
    EXPECT_NE(model->navigation().message()->find("bank.json"), std::string::npos) << *model->navigation().message();
    // The source may change only after the file is gone; otherwise the next launch would return to
    // a bank that the user had just left.
    EXPECT_FALSE(model->selection().usingCambridge());
    EXPECT_TRUE(model->selection().bank());

    // Clears the earlier error, so a message found at the end could only come from the refused
    // call.
    model->navigation().dismissMessage();
    testsupport::holdBankFetch(*model);
    model->questionBank().restoreCambridge(); // refused silently
    EXPECT_FALSE(model->navigation().message());
}

TEST(AppModelSettings, SignedInTheMemberCacheLosesTheBank)
{
    AppModelTestBed bed;
    bed.credentials = std::make_shared<testsupport::ScriptedCredentials>();
    bed.credentials->session = CloudSession{{Uuid::random(), "mei"}, "token", 1.9e9};
    // Must use the same endpoint and account as the launch will, or the cache would lie in a
    // folder that the model doesn't read.
    const auto folder = learnapp::accountDirectory(bed.root, learnapp::CloudAccountController::builtInEndpoint(),
                                                   bed.credentials->session->account);
    CloudLocalCache cache;
    cache.snapshot.learning.bootstrapInsights();
    cache.snapshot.bank = smallBank();
    AppModelTestBed::writeFile(folder / "account.json", json::encode(cache));
    const auto model = bed.launch();
    ASSERT_FALSE(model->selection().usingCambridge());

    model->questionBank().restoreCambridge();
    EXPECT_TRUE(model->selection().usingCambridge());
    // The cache file also carries the learning records, so it is rewritten without its bank rather
    // than deleted.
    const auto written = json::decode<CloudLocalCache>(*learnapp::readFileIfPresent(folder / "account.json"));
    EXPECT_FALSE(written.snapshot.bank);
}

TEST(AppModelSettings, SavedSettingsAreKeptAndReadAtTheNextLaunch)
{
    AppModelTestBed bed;
    auto model = bed.launch();
    model->navigation().present(AppModel::Sheet::settings);
    // Four texts give the lower bounds of A to D; E isn't entered and gets 0. Fractions such as
    // 72.5 are allowed.
    model->settings().save({"85", "72.5", "60", "40"}, GradeStyle::letters, true, " https://bank.example.test/api ");

    const GradeScale expected{{{"A", 85}, {"B", 72.5}, {"C", 60}, {"D", 40}, {"E", 0}}};
    EXPECT_EQ(model->settings().gradeScale(), expected);
    EXPECT_EQ(model->settings().gradeStyle(), GradeStyle::letters);
    EXPECT_TRUE(model->settings().strictMode());
    // The spaces around the address are kept as typed, both in the model and after the next
    // launch.
    EXPECT_EQ(model->settings().bankEndpoint(), " https://bank.example.test/api ");
    EXPECT_FALSE(model->navigation().presented(AppModel::Sheet::settings));
    // The style is stored as its display text, so changing that wording would affect settings
    // already saved.
    EXPECT_EQ(bed.settings->text("gradeStyle"), "A–E 等级");
    EXPECT_EQ(bed.settings->boolean("strictMode"), true);
    EXPECT_EQ(json::decode<GradeScale>(*bed.settings->bytes("gradeScale")), expected);

    // The first model is gone before the second starts, so the values below can come only from
    // what the bed stored.
    model.reset();
    model = bed.launch();
    EXPECT_EQ(model->settings().gradeScale(), expected);
    EXPECT_EQ(model->settings().gradeStyle(), GradeStyle::letters);
    EXPECT_TRUE(model->settings().strictMode());
    EXPECT_EQ(model->settings().bankEndpoint(), " https://bank.example.test/api ");
}

TEST(AppModelSettings, InvalidThresholdsChangeNothing)
{
    struct Case {
        std::vector<std::string> thresholds;
        std::string error;
    };
    // The order of checks shows in the third case: it has three entries, yet reports the bad
    // number and not the missing boundary. So texts are parsed first and counted afterwards. A
    // leading space or an empty text is no number.
    const Case cases[] = {
        {{"80", "70", "60"}, "缺少等级边界。"},
        {{"80", "70", "60", "50", "40"}, "缺少等级边界。"},
        {{"80", "seventy", "60"}, "请输入有效的等级分数。"},
        {{"80", " 70", "60", "50"}, "请输入有效的等级分数。"},
        {{"80", "70", "", "50"}, "请输入有效的等级分数。"},
    };
    for (const auto& c : cases) {
        AppModelTestBed bed;
        const auto model = bed.launch();
        model->navigation().present(AppModel::Sheet::settings);
        EXPECT_EQ(thrownText([&] { model->settings().save(c.thresholds, GradeStyle::letters, true, "x"); }), c.error);
        EXPECT_EQ(model->settings().gradeScale(), learnapp::SettingsController::defaultGradeScale());
        EXPECT_EQ(model->settings().gradeStyle(), GradeStyle::percentage);
        EXPECT_FALSE(model->settings().strictMode());
        // The sheet stays open after an error, so the entries can be corrected.
        EXPECT_TRUE(model->navigation().presented(AppModel::Sheet::settings));
        EXPECT_FALSE(bed.settings->text("gradeStyle") || bed.settings->bytes("gradeScale"));
    }

    // Boundaries out of order fail the scale's own check.
    AppModelTestBed bed;
    const auto model = bed.launch();
    // Four valid numbers get past the parsing and the count, but A at 50 lies below B at 60.
    EXPECT_THROW(model->settings().save({"50", "60", "70", "80"}, GradeStyle::letters, false, ""), StudyError);
    EXPECT_EQ(model->settings().gradeScale(), learnapp::SettingsController::defaultGradeScale());

    // While practising nothing happens, not even an error.
    model->sessionGuard().didLock();
    // This input would throw on an idle model. That it doesn't shows the check for a running
    // session comes before the parsing; the valid input on the next line is ignored as well.
    model->settings().save({"x"}, GradeStyle::letters, true, "");
    model->settings().save({"90", "80", "70", "60"}, GradeStyle::letters, true, "");
    EXPECT_EQ(model->settings().gradeScale(), learnapp::SettingsController::defaultGradeScale());
    EXPECT_FALSE(model->settings().strictMode());
}
