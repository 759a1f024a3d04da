#include "learnapp/screens/root_view.hpp"
#include "learnapp/controller/reports_controller.hpp"
#include "learnapp/screens/common/sheet_host.hpp"

#include "screen_fixture.hpp"
#include "support/held_grading.hpp"
#include "support/question_fixtures.hpp"

#include <QKeyEvent>
#include <QLineEdit>

namespace {

using namespace testsupport;
using learnapp::AppModel;

class RootViewTest : public testsupport::ScreenTest {
protected:
    RootViewTest()
    {
        root.resize(1180, 830);
        root.show();
        settle();
    }

    QString screen() const { return root.currentWidget()->objectName(); }
    QWidget* sheet() { return root.sheets().currentSheet(); }
    QWidget* alert() { return root.sheets().currentAlert(); }
    void pressEscape(QWidget* target)
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        settle();
    }

    learnapp::RootView root{*model};
};

TEST_F(RootViewTest, ShowsTheScreenTheControllerStateCallsFor)
{
    learnkit::CloudSession member;
    member.account.username = "lin";
    set(&AppModel::cloudLocalMode, false);
    EXPECT_EQ(screen(), "root.login");
    set(&AppModel::cloudLocalMode, true);
    EXPECT_EQ(screen(), "root.dashboard");
    set(&AppModel::cloudLocalMode, false);
    set(&AppModel::cloudSession, member);
    EXPECT_EQ(screen(), "root.dashboard");
    // A member's records still being restored: the login screen, signed in or not.
    set(&AppModel::cloudRestoring, true);
    EXPECT_EQ(screen(), "root.login");

    openSession(testsupport::choiceQuestion());
    EXPECT_EQ(screen(), "root.practice");
    auto store = model->store();
    store.sessions.back().mock = learnkit::MockSession{};
    model->records().load(store);
    settle();
    EXPECT_EQ(screen(), "root.mock");
    set(&AppModel::active, false);
    EXPECT_EQ(screen(), "root.login");
}

TEST_F(RootViewTest, ChoosingLocalWorkOnTheEntryScreenOpensTheDashboard)
{
    set(&AppModel::cloudLocalMode, false);
    set(&AppModel::cloudVisible, true);
    set(&AppModel::cloudBusy, true);
    EXPECT_FALSE(enabled(root, "entry.useLocal"));
    set(&AppModel::cloudBusy, false);
    set(&AppModel::cloudVisible, false);
    EXPECT_EQ(text(root, "entry.title"), "FocusDesk · 会员登录");
    EXPECT_EQ(text(root, "entry.status"), QString::fromStdString(model->cloudStatus()));

    click(root, "entry.useLocal");
    EXPECT_TRUE(model->cloudLocalMode());
    EXPECT_FALSE(model->cloudVisible());
    EXPECT_EQ(screen(), "root.dashboard");
}

TEST_F(RootViewTest, TheDashboardDoesNotReactWhileACloudOperationRuns)
{
    set(&AppModel::cloudBusy, true);
    EXPECT_EQ(screen(), "root.dashboard");
    EXPECT_TRUE(shown(root, "start.start"));
    EXPECT_FALSE(enabled(root, "start.start"));
    EXPECT_FALSE(enabled(root, "dashboard.guide"));
    EXPECT_FALSE(enabled(root, "dashboard.selectAll"));
    set(&AppModel::cloudBusy, false);
    EXPECT_TRUE(enabled(root, "start.start"));
    EXPECT_TRUE(enabled(root, "dashboard.guide"));
}

TEST_F(RootViewTest, TheDashboardShowsWhatChangedWhileASessionHidIt)
{
    set(&AppModel::cloudLocalMode, true);
    ASSERT_EQ(screen(), "root.dashboard");
    EXPECT_FALSE(shown(root, "dashboard.recentSessions"));

    openSession(testsupport::choiceQuestion());
    set(&AppModel::selected, {});
    set(&AppModel::active, false);
    EXPECT_EQ(screen(), "root.dashboard");
    EXPECT_TRUE(shown(root, "dashboard.recentSessions"));
    EXPECT_EQ(text(*find(root, "dashboard.selectionMetric"), "metric.value"), "0");
}

TEST_F(RootViewTest, AFailedAuditWriteShowsTheBannerAboveTheLockedScreenUntilARetrySucceeds)
{
    openSession(testsupport::choiceQuestion());
    EXPECT_FALSE(shown(root, "root.auditBanner"));

    bed.breakWrites(bed.recordsFile());
    model->appendAudit(learnkit::AuditKind::focusLost, "窗口失去焦点");
    model->set(&AppModel::message, std::nullopt);
    settle();
    ASSERT_TRUE(model->auditWriteFailure());
    EXPECT_TRUE(shown(root, "root.auditBanner"));
    EXPECT_EQ(text(root, "root.auditFailure"), QString::fromStdString(*model->auditWriteFailure()));
    EXPECT_EQ(screen(), "root.practice");
    EXPECT_GT(root.currentWidget()->y(), 0) << "the screen sits below the banner";

    bed.repairWrites(bed.recordsFile());
    click(root, "root.retrySave");
    EXPECT_FALSE(model->auditWriteFailure());
    EXPECT_FALSE(shown(root, "root.auditBanner"));
    EXPECT_EQ(root.currentWidget()->y(), 0);
}

TEST_F(RootViewTest, RetryingAfterTheFailureWasResolvedWritesNothing)
{
    bed.breakWrites(bed.recordsFile());
    model->appendAudit(learnkit::AuditKind::focusLost, "窗口失去焦点");
    model->set(&AppModel::message, std::nullopt);
    settle();
    ASSERT_TRUE(shown(root, "root.auditBanner"));

    // Resolved elsewhere before the banner was redrawn; writes would fail again.
    bed.repairWrites(bed.recordsFile());
    model->persist();
    bed.breakWrites(bed.recordsFile());
    find<QAbstractButton>(root, "root.retrySave")->click();
    EXPECT_FALSE(model->auditWriteFailure());
}

TEST_F(RootViewTest, ThePasswordSheetCoversTheScreenAndGoesWithTheGate)
{
    openSession(testsupport::choiceQuestion());
    set(&AppModel::gate, AppModel::Gate::exit);
    ASSERT_NE(sheet(), nullptr);
    EXPECT_EQ(sheet()->objectName(), "gate");
    EXPECT_EQ(sheet()->width(), 420);
    EXPECT_LE((sheet()->geometry().center() - root.sheets().rect().center()).manhattanLength(), 2) << "centred";
    EXPECT_FALSE(root.currentWidget()->isEnabled()) << "nothing under a sheet reacts";
    EXPECT_EQ(root.window()->focusWidget(), find(*sheet(), "gate.password"));

    click(*sheet(), "gate.cancel");
    EXPECT_FALSE(model->gate());
    EXPECT_EQ(sheet(), nullptr);
    EXPECT_TRUE(root.currentWidget()->isEnabled());

    // Closed by the controller just the same.
    set(&AppModel::gate, AppModel::Gate::settings);
    ASSERT_NE(sheet(), nullptr);
    set(&AppModel::gate, std::nullopt);
    EXPECT_EQ(sheet(), nullptr);
}

TEST_F(RootViewTest, AnotherGatePurposeGetsAFreshSheet)
{
    set(&AppModel::gate, AppModel::Gate::settings);
    find<QLineEdit>(*sheet(), "gate.password")->setText("typed");
    set(&AppModel::gate, AppModel::Gate::review);
    EXPECT_EQ(text(*sheet(), "gate.explanation"), "输入统一管理员密码，复核已保存的书面答案。");
    EXPECT_EQ(find<QLineEdit>(*sheet(), "gate.password")->text(), "");
}

TEST_F(RootViewTest, EscapeClosesTheSheetExceptDuringAPasswordCheck)
{
    set(&AppModel::gate, AppModel::Gate::exit);
    set(&AppModel::verifying, true);
    pressEscape(find(*sheet(), "gate.password"));
    EXPECT_EQ(model->gate(), AppModel::Gate::exit);

    set(&AppModel::verifying, false);
    pressEscape(find(*sheet(), "gate.password"));
    EXPECT_FALSE(model->gate());
    EXPECT_EQ(sheet(), nullptr);
}

TEST_F(RootViewTest, TheAlertShowsTheMessageLiterallyAndClearsItHoweverItCloses)
{
    set(&AppModel::message, std::string("<b>导入失败：</b> 题库 %1"));
    ASSERT_NE(alert(), nullptr);
    EXPECT_EQ(text(*alert(), "alert.title"), "FocusDesk");
    EXPECT_EQ(text(*alert(), "alert.text"), "<b>导入失败：</b> 题库 %1");
    EXPECT_EQ(find<QLabel>(*alert(), "alert.text")->textFormat(), Qt::PlainText);

    click(*alert(), "alert.ok");
    EXPECT_FALSE(model->message());
    EXPECT_EQ(alert(), nullptr);

    set(&AppModel::message, std::string("已导入 3 道题。"));
    pressEscape(alert());
    EXPECT_FALSE(model->message());
    EXPECT_EQ(alert(), nullptr);
}

TEST_F(RootViewTest, TheAlertStaysAboveAnOpenSheet)
{
    set(&AppModel::gate, AppModel::Gate::exit);
    set(&AppModel::message, std::string("请返回刷题窗口后点击继续。"));
    ASSERT_NE(sheet(), nullptr);
    ASSERT_NE(alert(), nullptr);
    EXPECT_FALSE(sheet()->isEnabled());
    pressEscape(alert());
    EXPECT_EQ(model->gate(), AppModel::Gate::exit) << "Escape closes the alert first";
    EXPECT_TRUE(sheet()->isEnabled());
    EXPECT_EQ(root.window()->focusWidget(), find(*sheet(), "gate.password"));
}

TEST_F(RootViewTest, TheSettingsSheetStaysWhileALongOperationRunsAndIsFreshEachTime)
{
    set(&AppModel::settingsVisible, true);
    ASSERT_NE(sheet(), nullptr);
    EXPECT_EQ(sheet()->objectName(), "settings");
    EXPECT_EQ(sheet()->size(), QSize(610, 720));
    find<QLineEdit>(*sheet(), "settings.thresholdA")->setText("99");

    set(&AppModel::busy, true);
    pressEscape(sheet());
    ASSERT_TRUE(model->settingsVisible());
    set(&AppModel::busy, false);
    for (auto work : {testsupport::AIWork::calibrating, testsupport::AIWork::testing}) {
        testsupport::startAIWork(*model, work);
        settle();
        pressEscape(sheet());
        ASSERT_TRUE(model->settingsVisible());
        testsupport::endAIWork(*model, work, *bed.engine);
        settle();
    }
    pressEscape(sheet());
    EXPECT_FALSE(model->settingsVisible());
    EXPECT_EQ(sheet(), nullptr);

    set(&AppModel::settingsVisible, true);
    EXPECT_EQ(find<QLineEdit>(*sheet(), "settings.thresholdA")->text(), "80") << "the form starts again";
}

TEST_F(RootViewTest, TheAuditLogOpensWithOnlyTheAnomalies)
{
    set(&AppModel::auditVisible, true);
    ASSERT_NE(sheet(), nullptr);
    EXPECT_EQ(sheet()->objectName(), "audit");
    EXPECT_EQ(sheet()->size(), QSize(700, 640));
    EXPECT_TRUE(find<QAbstractButton>(*sheet(), "audit.anomaliesOnly")->isChecked());
    find<QAbstractButton>(*sheet(), "audit.anomaliesOnly")->setChecked(false);
    pressEscape(sheet());
    EXPECT_FALSE(model->auditVisible());

    set(&AppModel::auditVisible, true);
    EXPECT_TRUE(find<QAbstractButton>(*sheet(), "audit.anomaliesOnly")->isChecked());
}

TEST_F(RootViewTest, SheetsOfOtherScreensOpenAndCloseThroughTheirFlags)
{
    struct Case {
        learnapp::Field<bool> AppModel::*flag;
        const char* sheet;
    };
    for (const auto& c : {Case{&AppModel::studyGuideVisible, "studyGuide"}, Case{&AppModel::studyScheduleVisible, "studySchedule"},
                          Case{&AppModel::cloudVisible, "cloud"}}) {
        set(c.flag, true);
        ASSERT_NE(sheet(), nullptr) << c.sheet;
        EXPECT_EQ(sheet()->objectName(), c.sheet);
        EXPECT_LE((sheet()->geometry().center() - root.sheets().rect().center()).manhattanLength(), 2) << c.sheet;
        click(*sheet(), "placeholder.close");
        EXPECT_FALSE(((*model).*c.flag)()) << c.sheet;
        EXPECT_EQ(sheet(), nullptr) << c.sheet;
    }

    set(&AppModel::detailCourseCode, std::string("0580"));
    ASSERT_NE(sheet(), nullptr);
    EXPECT_EQ(sheet()->objectName(), "detail");
    pressEscape(sheet());
    EXPECT_FALSE(model->detailCourseCode());
}

TEST_F(RootViewTest, TheLearningSheetsOpenAndCloseThroughTheirControllers)
{
    model->reports().openReports(std::nullopt);
    settle();
    ASSERT_NE(sheet(), nullptr);
    EXPECT_EQ(sheet()->objectName(), "reports");
    click(*sheet(), "reports.close");
    settle();
    EXPECT_FALSE(model->reports().reportsVisible());
    EXPECT_EQ(sheet(), nullptr);

    set(&AppModel::studentProfileVisible, true);
    ASSERT_NE(sheet(), nullptr);
    EXPECT_EQ(sheet()->objectName(), "profile");
    click(*sheet(), "profile.close");
    EXPECT_FALSE(model->studentProfileVisible());

    // The mandatory entry step cannot be dismissed.
    model->set(&AppModel::studentEntryRequired, true);
    set(&AppModel::studentProfileVisible, true);
    pressEscape(sheet());
    EXPECT_TRUE(model->studentProfileVisible());
    EXPECT_FALSE(shown(*sheet(), "profile.close"));
}

} // namespace
