/*
 * Drives a DashboardView over a test model and checks what it shows and what its clicks ask of the
 * controllers. The fixture gives each test a new view, already shown. A test changes records or
 * controllers, lets queued work run with settle(), and then reads labels and buttons by object
 * name, so those names and the literal texts are a contract with the view. Several tests put the
 * model into a locked, starting or fetching state first, because the view has to turn the same
 * click away there.
 */
#include "learnapp/screens/common/date_text.hpp"
#include "learnapp/screens/dashboard/dashboard_view.hpp"

#include "screen_fixture.hpp"
#include "support/member_cloud.hpp"
#include "support/question_fixtures.hpp"
#include "support/student_fixtures.hpp"

#include <QComboBox>
#include <QDesktopServices>
#include <QPointer>
#include <QTableView>
#include <QUrl>

#include <functional>

namespace {

using namespace testsupport;
using learnapp::AppModel;
using learnkit::Attempt;
using learnkit::Chapter;
using learnkit::CourseTier;
using learnkit::Date;
using learnkit::LearningStore;
using learnkit::SessionRecord;

// Receives the addresses the application asks the desktop to open.
class UrlCatcher : public QObject {
    Q_OBJECT

public:
    QList<QUrl> opened;

public Q_SLOTS:
    // QDesktopServices finds this by the name given to setUrlHandler, so it has to stay a slot
    // that takes one QUrl.
    void open(const QUrl& url) { opened.push_back(url); }
};

class DashboardTest : public ScreenTest {
protected:
    DashboardTest()
    {
        // The size is set before showing, and settle() lets the first layout and draw finish, so a
        // test begins with a view at rest.
        view.resize(1180, 830);
        view.show();
        settle();
    }

    // Edits the records through the model and settles, so the view has caught up on return and a
    // test can read its labels straight away.
    void change(const std::function<void(learnapp::RecordsEdit&)>& edit)
    {
        model->records().change(edit);
        settle();
    }

    // Makes a session of the current student that ended 600 after its start. Its chapters are
    // numbered from zero: a chapterCount of 3 gives chapter-0, chapter-1 and chapter-2. Tests that
    // need an open, interrupted or foreign session alter the returned record.
    SessionRecord closedSession(Date startedAt, std::size_t chapterCount = 1) const
    {
        SessionRecord record;
        record.id = learnkit::Uuid::random();
        record.startedAt = startedAt;
        record.endedAt = startedAt + 600;
        for (std::size_t i = 0; i < chapterCount; ++i) record.chapterIDs.push_back("chapter-" + std::to_string(i));
        record.mode = "focus";
        record.studentID = model->views().student().id;
        return record;
    }

    QWidget* tile(const char* name) { return find(view, name); }
    // The tile is found first and the label inside it, because the tiles share the inner names
    // metric.value and metric.unit and a search of the whole view could not tell them apart.
    QString metric(const char* name) { return text(*tile(name), "metric.value"); }
    QString unit(const char* name) { return text(*tile(name), "metric.unit"); }

    // The chapter rows in screen order.
    std::vector<QAbstractButton*> rows() { return all<QAbstractButton>(view, "dashboard.chapter"); }
    // Looks the row up by its chapterID property, not by title or position. A missing row is
    // recorded as a failure and gives null; ADD_FAILURE does not end the test.
    QAbstractButton* row(const std::string& chapterID)
    {
        for (auto* candidate : rows())
            if (candidate->property("chapterID").toString() == QString::fromStdString(chapterID)) return candidate;
        ADD_FAILURE() << "no row for " << chapterID;
        return nullptr;
    }

    // Each subject group's heading and its chapter titles, in screen order.
    std::vector<std::pair<QString, QStringList>> groups()
    {
        std::vector<std::pair<QString, QStringList>> result;
        for (auto* group : all(view, "dashboard.subjectGroup")) {
            QStringList titles;
            for (auto* title : all<QLabel>(*group, "dashboard.chapterTitle")) titles << title->text();
            result.emplace_back(text(*group, "dashboard.subject"), titles);
        }
        return result;
    }

    // isVisibleTo() asks whether a label would show if the view did, so a hidden parent inside the
    // view counts as hidden while the state of the window itself does not matter.
    std::vector<QLabel*> shownLabels(const char* name)
    {
        std::vector<QLabel*> shownOnes;
        for (auto* label : all<QLabel>(view, name))
            if (label->isVisibleTo(&view)) shownOnes.push_back(label);
        return shownOnes;
    }

    // Chooses a course as a user would. setCurrentIndex() alone does not emit activated, which Qt
    // keeps for a choice made by the user, so the signal is sent by hand after the index has
    // moved.
    void chooseCourse(const std::string& code)
    {
        auto* picker = find<QComboBox>(view, "dashboard.course");
        const int index = picker->findData(QString::fromStdString(code));
        // A failed ASSERT returns from this helper, not from the test that called it, so the
        // picker is left as it was and the test goes on.
        ASSERT_GE(index, 0) << code;
        picker->setCurrentIndex(index);
        Q_EMIT picker->activated(index);
        settle();
    }

    // Member initialisers run after the base class is built, so the model inherited from the
    // fixture is there when the view takes its parts from it.
    learnapp::DashboardView view{learnapp::dashboardPartsOf(*model)};
};

TEST_F(DashboardTest, SidebarEntriesOpenTheGuideAndPlanAlwaysAndTheOthersOnlyBetweenSessions)
{
    const std::string pausedError = "密码尝试过多，请 30 秒后重试。";
    struct Case {
        bool active, starting;
    };
    // Idle, locked and starting, one after the other on the same model and view; just the first is
    // a time between sessions.
    for (const auto& c : {Case{false, false}, Case{true, false}, Case{false, true}}) {
        const bool idle = !c.active && !c.starting;
        const auto where = testing::Message() << "active " << c.active << " starting " << c.starting;
        // The sheets that the preceding case opened would otherwise still be presented and make
        // this case's checks pass or fail for the wrong reason.
        model->navigation().dismiss(AppModel::Sheet::studyGuide);
        model->navigation().dismiss(AppModel::Sheet::studySchedule);
        model->navigation().dismiss(AppModel::Sheet::audit);
        model->navigation().dismiss(AppModel::Sheet::cloud);
        // A refused check leaves its text behind the closed sheet.
        pauseChecks(30);
        openGate(AppModel::Gate::settings);
        model->gateController().authenticate("x");
        model->gateController().close();
        // With the pause lifted, the text that remains is a leftover of the refused check and not
        // the result of a new one.
        bed.settings->remove("authLockedUntil");
        // Ends the lock that the preceding case may have left, before this case's own state is set
        // up.
        model->sessionGuard().didUnlock();
        if (c.active) model->sessionGuard().didLock();
        if (c.starting) startAwaitingLock();
        settle();

        click(view, "dashboard.guide");
        EXPECT_TRUE(model->navigation().presented(AppModel::Sheet::studyGuide)) << where;
        click(view, "dashboard.schedule"); // one sheet at a time: the plan replaces the guide
        EXPECT_TRUE(model->navigation().presented(AppModel::Sheet::studySchedule)) << where;
        model->navigation().dismiss(AppModel::Sheet::studySchedule);

        click(view, "dashboard.account"); // the controller refuses it itself
        EXPECT_EQ(model->navigation().presented(AppModel::Sheet::cloud), idle) << where;

        click(view, "dashboard.audit");
        EXPECT_EQ(model->navigation().presented(AppModel::Sheet::audit), idle) << where;

        click(view, "dashboard.review");
        EXPECT_EQ(model->gateController().gate(), idle ? std::optional(AppModel::Gate::review) : std::nullopt) << where;
        // Opening the gate clears the leftover text. When the click is turned away the text is
        // still there, which shows that the gate was not touched at all, rather than opened and
        // closed again.
        EXPECT_EQ(model->gateController().error(), idle ? "" : pausedError) << where;

        // A refused check leaves its text behind the closed sheet.
        pauseChecks(30);
        // In the idle case the review click has just cleared the text, so the settings button
        // needs a fresh one to show that it clears it too.
        openGate(AppModel::Gate::settings);
        model->gateController().authenticate("x");
        model->gateController().close();
        bed.settings->remove("authLockedUntil");
        click(view, "dashboard.settings");
        EXPECT_EQ(model->gateController().gate(), idle ? std::optional(AppModel::Gate::settings) : std::nullopt) << where;
        EXPECT_EQ(model->gateController().error(), idle ? "" : pausedError) << where;
    }
}

TEST_F(DashboardTest, SidebarTitlesFollowTheMemberTheAnomaliesAndTheReviewableAnswers)
{
    EXPECT_EQ(text(view, "dashboard.account"), "会员登录与云端备份");
    {
        // A member needs a model of its own, apart from the fixture's. Server, bed, model and view
        // are declared in the order they depend on each other, so they are destroyed in reverse
        // and none outlives what it uses.
        testsupport::FakeCloudServer server;
        testsupport::AppModelTestBed memberBed;
        // The cloud is set up before launch() so that the model starts with the server already in
        // place.
        testsupport::useCloud(memberBed, server);
        auto member = memberBed.launch();
        learnapp::DashboardView memberView(learnapp::dashboardPartsOf(*member));
        memberView.show();
        ASSERT_TRUE(testsupport::login(*member, server));
        settle();
        EXPECT_EQ(text(memberView, "dashboard.account"), testsupport::FakeCloudServer::username);
        EXPECT_EQ(text(memberView, "dashboard.cloudStatus"), "已同步 · 云端备份版本 1");
    }

    EXPECT_EQ(text(view, "dashboard.audit"), "异常记录 · 0");
    EXPECT_EQ(text(view, "dashboard.review"), "批改与复核 · 0");

    const auto session = closedSession(bed.clock->date);
    auto written = testsupport::choiceQuestion("w1", "math-algebra");
    // Turns the choice fixture into a written question: no options, no correct index, and a
    // response description in their place.
    written.options.clear();
    written.correctIndex = -1;
    written.response = testsupport::writtenResponse();
    auto marked = Attempt::typed(session.id, written, "Marked answer", bed.clock->date);
    marked.earnedPoints = 1;
    change([&](learnapp::RecordsEdit& s) {
        s.sessions.push_back(session);
        s.attempts.push_back(Attempt::typed(session.id, written, "Waiting answer", bed.clock->date));
        s.attempts.push_back(marked);
        s.attempts.push_back(Attempt::choice(session.id, testsupport::choiceQuestion("c1", "math-algebra"), 1, bed.clock->date));
    });
    model->appendAudit(learnkit::AuditKind::focusLost, "窗口失去焦点");
    model->appendAudit(learnkit::AuditKind::sessionStarted, "开始");
    // appendAudit() does not go through change(), so the view needs its turn here before the
    // titles are read.
    settle();
    // Two events were added but one is counted: the start of a session is no anomaly.
    EXPECT_EQ(text(view, "dashboard.audit"), "异常记录 · 1");
    // Of the three answers the two typed ones count, one waiting and one marked. The choice answer
    // needs no review and stays out.
    EXPECT_EQ(text(view, "dashboard.review"), "批改与复核 · 2") << "marked answers stay in the list";
}

TEST_F(DashboardTest, GradedAnswersCountOnlyMarkedAnswersThatStand)
{
    const auto mine = closedSession(bed.clock->date);
    auto theirs = closedSession(bed.clock->date);
    theirs.studentID = learnkit::Uuid::random();
    auto written = testsupport::choiceQuestion("w1", "math-algebra");
    written.options.clear();
    written.correctIndex = -1;
    written.response = testsupport::writtenResponse();
    const auto choice = testsupport::choiceQuestion("c1", "math-algebra");

    auto marked = Attempt::typed(mine.id, written, "Marked", bed.clock->date);
    marked.earnedPoints = 2;
    auto voided = Attempt::choice(mine.id, choice, 1, bed.clock->date);
    voided.voidedAt = bed.clock->date;
    change([&](learnapp::RecordsEdit& s) {
        // Both lists are replaced whole, so the expected number rests on the six answers below and
        // on nothing that was there before.
        s.sessions = {mine, theirs};
        s.attempts = {Attempt::choice(mine.id, choice, 0, bed.clock->date),
                      marked,
                      Attempt::typed(mine.id, written, "Waiting for a mark", bed.clock->date),
                      voided,
                      Attempt::choice(mine.id, choice, -1, bed.clock->date), // unanswered
                      Attempt::choice(theirs.id, choice, 1, bed.clock->date)};
    });
    // Two of the six count: the first choice answer, which is wrong but stands, and the typed
    // answer with points. The others are waiting for a mark, voided, unanswered (index -1) or from
    // another student's session.
    EXPECT_EQ(metric("dashboard.gradedMetric"), "2");
    EXPECT_EQ(unit("dashboard.gradedMetric"), "题");
}

TEST_F(DashboardTest, TheScoreAndSelectionTilesShowTheLastScoreAndEverySelectedID)
{
    // With no answers added yet, the tile is compared with the model's own text, so the test does
    // not fix what an empty score looks like.
    EXPECT_EQ(metric("dashboard.scoreMetric"), QString::fromStdString(model->views().lastScoreText()));
    EXPECT_EQ(unit("dashboard.scoreMetric"), "/ 100");

    const auto session = closedSession(bed.clock->date);
    change([&](learnapp::RecordsEdit& s) {
        s.sessions.push_back(session);
        s.attempts.push_back(Attempt::choice(session.id, testsupport::choiceQuestion("c1", "chapter-0"), 1, bed.clock->date));
    });
    // One answer, and it is the right one, makes 100.0. After the change of grade style the same
    // score reads A, and the unit changes along with it.
    EXPECT_EQ(metric("dashboard.scoreMetric"), "100.0");
    saveGradeStyle(learnkit::GradeStyle::letters);
    EXPECT_EQ(metric("dashboard.scoreMetric"), "A");
    EXPECT_EQ(unit("dashboard.scoreMetric"), "练习等级");

    // An id without a row still counts; only "全选" removes it.
    auto selection = model->selection().selected();
    selection.insert("not-a-chapter");
    model->selection().chooseChapters(selection);
    settle();
    // All chapters are selected at this point, so the unknown id makes the number one more than
    // there are chapters. A tile that counted rows would miss it.
    EXPECT_EQ(metric("dashboard.selectionMetric"), QString::number(model->selection().chapters().size() + 1));
    EXPECT_EQ(unit("dashboard.selectionMetric"), "个章节");
    click(view, "dashboard.selectAll");
    EXPECT_EQ(metric("dashboard.selectionMetric"), QString::number(model->selection().chapters().size()));
    EXPECT_FALSE(model->selection().selected().contains("not-a-chapter"));
}

TEST_F(DashboardTest, WithNoChaptersSelectAllEmptiesTheSelectionAndStartingIsImpossible)
{
    model->selection().useBank({}, "本地题库");
    settle();
    EXPECT_TRUE(all(view, "dashboard.subjectGroup").empty());
    // With no chapters, all of them is the empty set, so the click also drops ids left from an
    // earlier bank, and an empty selection leaves nothing to start.
    click(view, "dashboard.selectAll");
    EXPECT_TRUE(model->selection().selected().empty());
    EXPECT_EQ(metric("dashboard.selectionMetric"), "0");
    EXPECT_FALSE(enabled(view, "start.start"));
}

TEST_F(DashboardTest, ChaptersAreGroupedBySubjectInPlainOrderKeepingTheSourceOrderWithin)
{
    // The two 数学 chapters are kept apart by a biology one, so grouping has to gather them, with 代数
    // still before 几何. Plain order compares character codes: Latin letters come before Chinese
    // ones, and 数 (U+6570) before 物 (U+7269). The heading is put in capitals, the chapter title is
    // not.
    model->selection().useBank({1,
                                {Chapter{"p1", "物理", "力与运动"}, Chapter{"m1", "数学", "代数"},
                                 Chapter{"b1", "biology", "Cells"}, Chapter{"m2", "数学", "几何"}},
                                {}},
                               "本地题库");
    settle();
    const std::vector<std::pair<QString, QStringList>> expected{
        {"BIOLOGY", {"Cells"}}, {"数学", {"代数", "几何"}}, {"物理", {"力与运动"}}};
    EXPECT_EQ(groups(), expected);
    EXPECT_TRUE(shownLabels("dashboard.unitDetail").empty()) << "details only for curriculum chapters";
}

TEST_F(DashboardTest, AChapterRowSwitchesItsChapterAndOnlyTheMarkFollows)
{
    model->selection().useBank({1, {Chapter{"m1", "数学", "代数"}, Chapter{"m2", "数学", "几何"}}, {}}, "本地题库");
    model->selection().chooseChapters({"m1"});
    settle();
    // A QPointer turns null when its widget is destroyed, which lets the test tell a row that was
    // updated from one that was rebuilt.
    QPointer<QAbstractButton> second = row("m2");
    EXPECT_TRUE(row("m1")->isChecked());
    EXPECT_FALSE(second->isChecked());
    // A row holds both marks and shows one of them, so each check of one is paired with a check
    // that the other is hidden.
    EXPECT_TRUE(shown(*second, "dashboard.chapterUnchecked"));
    EXPECT_FALSE(shown(*second, "dashboard.chapterChecked"));

    // click() takes the first widget of that name, here m1. It was the one selected chapter, so
    // the selection becomes empty before m2 is switched on.
    click(view, "dashboard.chapter"); // the first row
    EXPECT_EQ(model->selection().selected(), std::set<std::string>{});
    second->click();
    settle();
    EXPECT_EQ(model->selection().selected(), std::set<std::string>{"m2"});
    ASSERT_FALSE(second.isNull()) << "a selection change does not rebuild the rows";
    EXPECT_TRUE(second->isChecked());
    EXPECT_TRUE(shown(*second, "dashboard.chapterChecked"));
    EXPECT_FALSE(row("m1")->isChecked());
}

TEST_F(DashboardTest, CurriculumChaptersShowTheTopicsOfTheirUnit)
{
    // These are ASSERTs because course() is dereferenced next and the rest of the test relies on
    // this course being the one at launch.
    ASSERT_TRUE(model->selection().usingCambridge());
    ASSERT_EQ(model->selection().courseCode(), "0580");
    const auto& course = *model->selection().course();

    const auto details = shownLabels("dashboard.unitDetail");
    ASSERT_EQ(details.size(), course.units.size());
    QStringList firstTopics;
    for (const auto& topic : course.units.front().topics) firstTopics << QString::fromStdString(topic);
    EXPECT_EQ(details.front()->text(), firstTopics.join(" · "));

    // The same chapters come back under a local bank. Their ids and titles are unchanged, so the
    // details must depend on the source in use and not on the chapters.
    model->selection().useBank({1, model->selection().chapters(), {}}, "本地题库");
    settle();
    EXPECT_TRUE(shownLabels("dashboard.unitDetail").empty());
}

TEST_F(DashboardTest, WithoutTheCurriculumTheCourseBlockAndItsPanelsAreAbsent)
{
    const char* curriculumOnly[]
        = {"dashboard.courseBlock", "dashboard.knowledgeCoverage", "dashboard.dailyPaper", "dashboard.mockSetup"};
    // Checked as present first; without that, a misspelt or removed name could pass as absent
    // further down.
    for (const char* name : curriculumOnly) EXPECT_TRUE(shown(view, name)) << name;
    EXPECT_TRUE(shown(view, "dashboard.learningOverview"));
    EXPECT_EQ(text(view, "dashboard.source"), QString::fromStdString(model->selection().source()));

    model->selection().useBank({}, "本地题库 · bank.json");
    settle();
    for (const char* name : curriculumOnly) EXPECT_FALSE(shown(view, name)) << name;
    EXPECT_TRUE(shown(view, "dashboard.learningOverview"));
    EXPECT_EQ(text(view, "dashboard.source"), "本地题库 · bank.json");
}

TEST_F(DashboardTest, TheCoursePickerAsksTheControllerAndKeepsShowingItsChoice)
{
    auto* picker = find<QComboBox>(view, "dashboard.course");
    const auto& courses = learnkit::CambridgeCurriculum::courses();
    // The picker lists the courses in curriculum order, which the check of item 0 relies on.
    ASSERT_EQ(picker->count(), static_cast<int>(courses.size()));
    EXPECT_EQ(picker->itemText(0), QString::fromStdString(courses[0].title + " · " + courses[0].id));
    EXPECT_EQ(picker->currentData().toString(), "0580");
    EXPECT_TRUE(shown(view, "dashboard.tierPicker"));
    EXPECT_FALSE(shown(view, "dashboard.readingNote"));
    EXPECT_EQ(text(view, "dashboard.syllabus"), "查看官方适用大纲 · 2025–2027");

    chooseCourse("0500");
    EXPECT_EQ(model->selection().courseCode(), "0500");
    EXPECT_EQ(picker->currentData().toString(), "0500");
    EXPECT_FALSE(shown(view, "dashboard.tierPicker")) << "English has no tiers";
    EXPECT_TRUE(shown(view, "dashboard.readingNote"));
    EXPECT_EQ(text(view, "dashboard.readingNote"), "当前为笔试阅读与写作练习；课程作业、口语听力未接入。");
    EXPECT_EQ(text(view, "dashboard.syllabus"), "查看官方适用大纲 · 2027–2029");

    // While a bank fetch is held the controller refuses a new course or tier, which is how the
    // refusal is brought about here.
    testsupport::holdBankFetch(*model);
    settle();
    chooseCourse("0580");
    EXPECT_EQ(model->selection().courseCode(), "0500");
    // chooseCourse() has already moved the picker to 0580, so this holds only if the view sets it
    // back to the controller's course after the refusal.
    EXPECT_EQ(picker->currentData().toString(), "0500") << "a refused choice shows the unchanged course";
}

TEST_F(DashboardTest, TheTierPickerAsksTheControllerAndKeepsShowingItsChoice)
{
    // The test needs to start on Extended, or the click on Core would change nothing.
    ASSERT_EQ(model->selection().courseTier(), CourseTier::extended);
    auto* core = find<QAbstractButton>(view, "dashboard.tierCore");
    auto* extended = find<QAbstractButton>(view, "dashboard.tierExtended");
    EXPECT_EQ(core->text(), "Core");
    EXPECT_TRUE(extended->isChecked());

    click(view, "dashboard.tierCore");
    EXPECT_EQ(model->selection().courseTier(), CourseTier::core);
    EXPECT_TRUE(core->isChecked());
    EXPECT_FALSE(extended->isChecked());

    testsupport::holdBankFetch(*model);
    settle();
    click(view, "dashboard.tierExtended");
    EXPECT_EQ(model->selection().courseTier(), CourseTier::core);
    // A click checks a checkable button by itself, before the controller has answered. The view
    // therefore has to restore both buttons after a refusal, not merely leave them alone.
    EXPECT_TRUE(core->isChecked());
    EXPECT_FALSE(extended->isChecked()) << "a refused choice shows the unchanged tier";
}

TEST_F(DashboardTest, TheGoalLineNamesTheSavedGoalAndWarnsWhenTheTierDiffers)
{
    struct Case {
        const char* course;
        std::optional<CourseTier> goalTier;
        CourseTier practised;
        const char* line;
        bool warning;
    };
    const auto student = model->views().student().id;
    // A goal without a tier differs from a practised Extended, so the first case warns. The last
    // has no goal tier either and Core practised, yet does not warn, because 0500 has no tiers to
    // differ in.
    for (const auto& c : {Case{"0580", std::nullopt, CourseTier::extended, "已保存考试目标：无分层 · 9 个章节", true},
                          Case{"0580", CourseTier::extended, CourseTier::extended, "已保存考试目标：Extended · 9 个章节", false},
                          Case{"0580", CourseTier::core, CourseTier::extended, "已保存考试目标：Core · 9 个章节", true},
                          Case{"0500", std::nullopt, CourseTier::core, "已保存考试目标：无分层 · 2 个章节", false}}) {
        const auto where = testing::Message() << c.line << " practised " << learnkit::rawValue(c.practised);
        chooseCourse(c.course);
        // The tier is set after the course, so the case's own value stands whatever choosing the
        // course did to it.
        model->selection().selectTier(c.practised);
        // Replaces the whole list, so each case has one goal and the line cannot come from the one
        // before.
        change([&](learnapp::RecordsEdit& s) { s.studyGoals.whole() = {testsupport::studyGoal(student, c.course, c.goalTier)}; });
        EXPECT_TRUE(shown(view, "dashboard.goalRow")) << where;
        EXPECT_EQ(text(view, "dashboard.goal"), QString::fromUtf8(c.line)) << where;
        EXPECT_EQ(shown(view, "dashboard.tierWarning"), c.warning) << where;
    }
    EXPECT_EQ(text(view, "dashboard.tierWarning"), "当前练习层级与目标不同；记录会保留，但不计入该目标的累计掌握分。");

    // With no goal the row goes, and the warning with it, although the last case had already
    // hidden the warning.
    change([](learnapp::RecordsEdit& s) { s.studyGoals.clear(); });
    EXPECT_FALSE(shown(view, "dashboard.goalRow"));
    EXPECT_FALSE(shown(view, "dashboard.tierWarning"));
}

TEST_F(DashboardTest, TheGoalButtonPractisesTheSavedGoalAndTheNoteRowExportsTheRecords)
{
    auto goal = testsupport::studyGoal(model->views().student().id, "0580", CourseTier::core);
    // Two chapters and Core differ from the selection and tier at launch, and a practice target is
    // set as well, so each of the three has something to change when the goal is used.
    goal.chapterIDs = {"cambridge-2027-0580-2", "cambridge-2027-0580-5"};
    change([&](learnapp::RecordsEdit& s) { s.studyGoals.whole() = {goal}; });
    model->selection().setPracticeTarget("0580-1.1");
    settle();
    click(view, "dashboard.useGoal");
    EXPECT_EQ(model->selection().selected(), goal.chapterIDs);
    EXPECT_EQ(model->selection().courseTier(), CourseTier::core);
    EXPECT_FALSE(model->selection().practiceTargetKey());
    EXPECT_EQ(metric("dashboard.selectionMetric"), "2");

    click(view, "dashboard.exportRecords");
    // The export ends at the file chooser of the test bed, which notes the name it was offered;
    // one entry means that it was asked once.
    EXPECT_EQ(bed.files->suggestedNames, std::vector<std::string>{"FocusDesk-records.json"});
}

TEST_F(DashboardTest, TheAINoteFollowsTheServiceAndTheSyllabusLinkOpensTheCourseSource)
{
    auto configuration = model->ai().configuration();
    // Switched off and then on explicitly, so neither text depends on how the service is
    // configured at launch.
    configuration.enabled = false;
    model->ai().useConfiguration(configuration);
    settle();
    EXPECT_EQ(text(view, "dashboard.aiNote"), "启用管理员设置中的模型服务，可按细分考点出题并自动批改；当前使用本地首批模板。");
    configuration.enabled = true;
    model->ai().useConfiguration(configuration);
    settle();
    EXPECT_EQ(text(view, "dashboard.aiNote"),
              "按细分考点与官方大纲生成原创题，采用模型审核和分项评分。模型审核结果仍可由管理员复核。");

    UrlCatcher catcher;
    // The handler is global to the application and keeps a pointer to the catcher. It is removed
    // before the ASSERT, because a failed one returns at once and would leave it pointing at a
    // destroyed object.
    QDesktopServices::setUrlHandler("https", &catcher, "open");
    click(view, "dashboard.syllabus");
    QDesktopServices::unsetUrlHandler("https");
    ASSERT_EQ(catcher.opened.size(), 1);
    EXPECT_EQ(catcher.opened[0], QUrl(QString::fromStdString(model->selection().course()->source)));
}

TEST_F(DashboardTest, RestoringChapterRotationClearsTheRecommendedPointOnlyBetweenSessions)
{
    EXPECT_FALSE(shown(view, "dashboard.practiceTarget"));
    model->selection().setPracticeTarget("0580-1.1");
    settle();
    EXPECT_TRUE(shown(view, "dashboard.practiceTarget"));

    model->sessionGuard().didLock();
    settle();
    // The click during a session has to be ignored: the target is still set afterwards. The same
    // click after the unlock clears it, so the difference lies in the session and not in the
    // button.
    click(view, "dashboard.restoreRotation");
    EXPECT_EQ(model->selection().practiceTargetKey(), "0580-1.1");

    model->sessionGuard().didUnlock();
    settle();
    click(view, "dashboard.restoreRotation");
    EXPECT_FALSE(model->selection().practiceTargetKey());
    EXPECT_FALSE(shown(view, "dashboard.practiceTarget"));
}

TEST_F(DashboardTest, WhileStartingTheScrollAreaIsOffAndTheSidebarAndStartPanelStayLive)
{
    // The start stays pending until the lock reports back, so the view can be examined halfway
    // through it.
    startAwaitingLock();
    EXPECT_FALSE(enabled(view, "dashboard.scroll"));
    // Not switched off by itself: in Qt a widget is disabled along with a parent that is, here the
    // scroll area.
    EXPECT_FALSE(find(view, "dashboard.selectAll")->isEnabled());
    EXPECT_TRUE(enabled(view, "dashboard.guide"));
    EXPECT_TRUE(shown(view, "start.cancel"));
    EXPECT_TRUE(enabled(view, "start.cancel"));
    // A failed lock ends the start, and the scroll area has to come back without a session having
    // run.
    lock.reportFailedToBegin("测试");
    settle();
    EXPECT_TRUE(enabled(view, "dashboard.scroll"));
}

TEST_F(DashboardTest, RecentSessionsShowTheLastFiveOldestFirstWithTheirState)
{
    // Begins from no sessions at all, since the whole panel is hidden then and not shown with an
    // empty list.
    change([](learnapp::RecordsEdit& s) { s.sessions.clear(); });
    EXPECT_FALSE(shown(view, "dashboard.recentSessions"));

    std::vector<SessionRecord> sessions;
    // Session i starts i days after the first and has i + 1 chapters, so both the date and the
    // number of chapters tell which session a row shows.
    for (int i = 0; i < 7; ++i) sessions.push_back(closedSession(bed.clock->date + i * 86400.0, static_cast<std::size_t>(i + 1)));
    sessions[2].interrupted = true; // ended and interrupted
    sessions[3].interrupted = true;
    sessions[3].endedAt = std::nullopt;
    sessions[4].endedAt = std::nullopt;
    change([&](learnapp::RecordsEdit& s) { s.sessions.whole() = sessions; });

    ASSERT_TRUE(shown(view, "dashboard.recentSessions"));
    const auto* list = find<QTableView>(view, "dashboard.recentSessionList")->model();
    ASSERT_EQ(list->rowCount(), 5);
    const auto cell = [&](int row, int column, int role = Qt::DisplayRole) { return list->index(row, column).data(role); };
    // Interrupted is decided before ended: sessions 2 and 3 read the same although one has an end
    // and the other has none. Session 4 has neither an end nor an interruption, and 5 and 6 are
    // left as they were made.
    const char* states[] = {"中断记录", "中断记录", "未结束", "已结束", "已结束"};
    for (int i = 0; i < 5; ++i) {
        // Seven sessions less the five shown skips two, so row i is session i + 2 with i + 3
        // chapters: row 0 is session 2 with 3 chapters, row 4 is session 6 with 7.
        const auto& session = sessions[static_cast<std::size_t>(i) + 2];
        EXPECT_EQ(cell(i, 0).toString(), learnapp::dateTimeText(session.startedAt, learnapp::TimeStyle::shortened)) << i;
        EXPECT_EQ(cell(i, 1).toString(), QStringLiteral("%1 个章节").arg(i + 3)) << i;
        EXPECT_EQ(cell(i, 2).toString(), QString::fromUtf8(states[i])) << i;
    }
    const auto stateColour = [&](int i) { return cell(i, 2, Qt::ForegroundRole).value<QColor>(); };
    EXPECT_NE(stateColour(0), stateColour(2)) << "an interrupted session is marked in orange";
}

} // namespace

#include "dashboard_test.moc"

// Made ahead a part at a time, the dashboard ends as the one made at once, and draws the same.
TEST_F(DashboardTest, ADashboardMadeInPartsEndsAsOneMadeAtOnce)
{
    // Lists the objects below the root with class, name and parent's name. Children come in the
    // order they were added, so equal lists mean the same structure in the same order and not just
    // the same set of widgets.
    const auto tree = [](const QWidget& root) {
        std::vector<std::string> names;
        for (const auto* child : root.findChildren<QObject*>())
            names.push_back(std::string(child->metaObject()->className()) + "/" + child->objectName().toStdString() + " under "
                            + (child->parent() ? child->parent()->objectName().toStdString() : std::string()));
        return names;
    };
    // Takes visible labels only, because what is hidden may differ without the two dashboards
    // looking different.
    const auto texts = [](const QWidget& root) {
        std::vector<std::string> shown;
        for (const auto* label : root.findChildren<QLabel*>())
            if (label->isVisibleTo(&root))
                shown.push_back(label->objectName().toStdString() + ": " + label->text().toStdString());
        return shown;
    };
    { // gone before its parts are made, it leaves nothing behind (the leak checker's concern)
        learnapp::DashboardView unmade(learnapp::dashboardPartsOf(*model), nullptr, learnapp::DashboardView::Making::inParts);
    }
    learnapp::DashboardView atOnce(learnapp::dashboardPartsOf(*model));
    learnapp::DashboardView inParts(learnapp::dashboardPartsOf(*model), nullptr, learnapp::DashboardView::Making::inParts);
    int parts = 0;
    while (inParts.buildNextPart()) ++parts;
    // A single part would mean that the work was not divided at all, and the comparison below
    // would prove little.
    EXPECT_GT(parts, 1);
    EXPECT_FALSE(inParts.buildNextPart()) << "nothing left";
    // Compared before either is shown, so the parts must have made everything themselves and
    // nothing is left for the first showing. The texts wait until after settle(), when both have
    // been drawn.
    EXPECT_EQ(tree(inParts), tree(atOnce));

    atOnce.show();
    inParts.show();
    settle();
    EXPECT_EQ(texts(inParts), texts(atOnce));
}
