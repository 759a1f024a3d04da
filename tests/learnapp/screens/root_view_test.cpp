/*
 * Runs the root window on a real AppModel and checks which screen, sheet, alert or banner it shows
 * for a given controller state. Tests change the controllers or press widgets, let the event loop
 * settle, and then compare the window with the controllers, since closing something in the window
 * must also clear the state that opened it. Layers matter throughout: an open sheet disables the
 * screen beneath it, and an alert disables the sheet. The two login tests build their own window
 * because they need a different launch state from the fixture's.
 */
#include "learnapp/controller/reports_controller.hpp"
#include "learnapp/screens/common/sheet_host.hpp"
#include "learnapp/shell/root_view.hpp"

#include "login_first_root.hpp"
#include "screen_fixture.hpp"
#include "support/held_grading.hpp"
#include "support/member_cloud.hpp"
#include "support/question_fixtures.hpp"

#include <QKeyEvent>
#include <QLineEdit>

namespace {

using namespace testsupport;
using learnapp::AppModel;

// The window is shown at a fixed size before each test. It starts on the dashboard, because the
// fixture launches straight into local work.
class RootViewTest : public testsupport::ScreenTest {
protected:
    RootViewTest()
    {
        root.resize(1180, 830);
        root.show();
        settle();
    }

    // Identifies the screen by the object name of the stacked widget on top, so a test need not
    // know the screen's class.
    QString screen() const { return root.currentWidget()->objectName(); }
    // Null when no sheet is open. The pointer is fetched anew on each call because a sheet may be
    // replaced during a test.
    QWidget* sheet() { return root.sheets().currentSheet(); }
    QWidget* alert() { return root.sheets().currentAlert(); }
    // Sends the key straight to the target, so it does not depend on which window the platform has
    // made active. Qt passes an ignored key press on to the parent widgets, which is how Escape
    // sent to a field can reach its sheet. sendEvent() does not take ownership, so the event may
    // live on the stack.
    void pressEscape(QWidget* target)
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        settle();
    }

    // Built after the base has made the model it refers to, and destroyed before it.
    learnapp::RootView root{*model};
};

TEST_F(RootViewTest, ShowsTheScreenTheControllerStateCallsFor)
{
    // Launched on a folder of its own: local work.
    EXPECT_EQ(screen(), "root.dashboard");
    openSession(testsupport::choiceQuestion());
    EXPECT_EQ(screen(), "root.practice");
    auto store = model->records().store();
    // store is a copy. Marking its last session as a mock and loading it back is enough to move
    // the window from practice to the mock screen.
    store.sessions.back().mock = learnkit::MockSession{};
    model->records().load(store);
    settle();
    EXPECT_EQ(screen(), "root.mock");
    // Unlocking ends the locked session, so no session screen is called for any more.
    model->sessionGuard().didUnlock();
    settle();
    EXPECT_EQ(screen(), "root.dashboard");
}

// Not based on the fixture, which has already chosen local work by the time a test starts.
TEST(RootViewEntry, TheLoginScreenComesFirstUntilLocalWorkIsChosen)
{
    LoginFirstRoot window;
    // Binds references to the members of the window object, which stays their owner.
    auto& [server, bed, model, root] = window;
    settle();
    EXPECT_EQ(root.currentWidget()->objectName(), "root.login");
    EXPECT_EQ(text(root, "cloud.title"), "FocusDesk · 会员登录");
    // There is no screen behind the login to go back to, so closing is not offered.
    EXPECT_FALSE(shown(root, "cloud.close"));
    EXPECT_EQ(text(root, "cloud.status"), "尚未登录 · 当前资料保存在本机");
    {
        // Keeps a cloud operation under way for the length of this block. The settle() after the
        // block lets the window notice that it has ended.
        const HeldCloudOperation held(*model, server);
        settle();
        EXPECT_FALSE(enabled(root, "cloud.useLocal"));
    }
    settle();
    click(root, "cloud.useLocal");
    EXPECT_TRUE(model->cloud().cloudLocalMode());
    EXPECT_EQ(root.currentWidget()->objectName(), "root.dashboard");
}

TEST(RootViewEntry, AMemberWaitingForTheFirstRestoreSeesTheAccountUntilASyncBringsTheRecords)
{
    FakeCloudServer server;
    // The token, the cloud settings and the saved session are in place before launch(), so the
    // model starts as a signed-in member whose records have not been restored.
    server.acceptToken("token");
    AppModelTestBed bed;
    useCloud(bed, server);
    bed.credentials->session
        = learnkit::CloudSession{{*learnkit::Uuid::parse(FakeCloudServer::accountID), FakeCloudServer::username}, "token", 1.9e9};
    const auto model = bed.launch();
    learnapp::RootView root(*model);
    root.show();
    settle();
    ASSERT_TRUE(model->cloud().cloudRestoring());
    // The same screen as for a visitor, but with the account title and the member area in it.
    EXPECT_EQ(root.currentWidget()->objectName(), "root.login");
    EXPECT_EQ(text(root, "cloud.title"), "会员账号与云端备份");
    EXPECT_TRUE(shown(root, "cloud.member"));
    EXPECT_FALSE(shown(root, "cloud.close"));

    ASSERT_TRUE(sync(*model));
    settle();
    // One successful sync ends the waiting state, and the window moves on without a click.
    EXPECT_FALSE(model->cloud().cloudRestoring());
    EXPECT_EQ(root.currentWidget()->objectName(), "root.dashboard");
}

TEST_F(RootViewTest, TheDashboardDoesNotReactWhileACloudOperationRuns)
{
    FakeCloudServer server(FakeCloudServer::Scheme::http);
    {
        const HeldCloudOperation held(*model, server);
        settle();
        EXPECT_EQ(screen(), "root.dashboard");
        EXPECT_TRUE(shown(root, "start.start"));
        // The controls stay visible and are merely disabled, so the dashboard does not jump while
        // the operation runs.
        EXPECT_FALSE(enabled(root, "start.start"));
        EXPECT_FALSE(enabled(root, "dashboard.guide"));
        EXPECT_FALSE(enabled(root, "dashboard.selectAll"));
    }
    settle();
    EXPECT_TRUE(enabled(root, "start.start"));
    EXPECT_TRUE(enabled(root, "dashboard.guide"));
}

TEST_F(RootViewTest, TheDashboardShowsWhatChangedWhileASessionHidIt)
{
    ASSERT_EQ(screen(), "root.dashboard");
    EXPECT_FALSE(shown(root, "dashboard.recentSessions"));

    openSession(testsupport::choiceQuestion());
    // The selection is emptied while the dashboard is hidden. On its return it has to show 0, not
    // the count from before the session.
    model->selection().chooseChapters({});
    settle();
    model->sessionGuard().didUnlock();
    settle();
    EXPECT_EQ(screen(), "root.dashboard");
    // The session just finished is the first one recorded, so the section that was hidden at the
    // start now has something to show.
    EXPECT_TRUE(shown(root, "dashboard.recentSessions"));
    EXPECT_EQ(text(*find(root, "dashboard.selectionMetric"), "metric.value"), "0");
}

TEST_F(RootViewTest, AFailedAuditWriteShowsTheBannerAboveTheLockedScreenUntilARetrySucceeds)
{
    openSession(testsupport::choiceQuestion());
    EXPECT_FALSE(shown(root, "root.auditBanner"));

    // Writes to the records file fail from here on, so the audit entry below cannot be saved.
    bed.breakWrites(bed.recordsFile());
    model->appendAudit(learnkit::AuditKind::focusLost, "窗口失去焦点");
    // Clears any message that came with the failure, so the checks concern the banner and not an
    // alert.
    model->navigation().dismissMessage();
    settle();
    ASSERT_TRUE(model->records().auditWriteFailure());
    EXPECT_TRUE(shown(root, "root.auditBanner"));
    EXPECT_EQ(text(root, "root.auditFailure"), QString::fromStdString(*model->records().auditWriteFailure()));
    EXPECT_EQ(screen(), "root.practice");
    // A position below 0 on the vertical axis of the window would mean overlap; a positive y shows
    // that the banner pushes the screen down.
    EXPECT_GT(root.currentWidget()->y(), 0) << "the screen sits below the banner";

    bed.repairWrites(bed.recordsFile());
    // Writing works again by now, so the retry saves the records and clears the failure.
    click(root, "root.retrySave");
    EXPECT_FALSE(model->records().auditWriteFailure());
    EXPECT_FALSE(shown(root, "root.auditBanner"));
    EXPECT_EQ(root.currentWidget()->y(), 0);
}

// The banner may still be on screen after its cause is gone. Pressing its button then must not
// start a write.
TEST_F(RootViewTest, RetryingAfterTheFailureWasResolvedWritesNothing)
{
    bed.breakWrites(bed.recordsFile());
    model->appendAudit(learnkit::AuditKind::focusLost, "窗口失去焦点");
    model->navigation().dismissMessage();
    settle();
    ASSERT_TRUE(shown(root, "root.auditBanner"));

    // Resolved elsewhere before the banner was redrawn; writes would fail again.
    bed.repairWrites(bed.recordsFile());
    // Resolves the failure behind the window's back. There is no settle() here, so the banner and
    // its button are still the old ones.
    model->records().saveWhole();
    // Makes a needless write visible: if the button saved anyway, the save would fail and set the
    // failure again.
    bed.breakWrites(bed.recordsFile());
    find<QAbstractButton>(root, "root.retrySave")->click();
    EXPECT_FALSE(model->records().auditWriteFailure());
}

TEST_F(RootViewTest, ThePasswordSheetCoversTheScreenAndGoesWithTheGate)
{
    openSession(testsupport::choiceQuestion());
    model->sessionGuard().requestExit(false);
    settle();
    ASSERT_NE(sheet(), nullptr);
    EXPECT_EQ(sheet()->objectName(), "gate");
    EXPECT_EQ(sheet()->width(), 420);
    // Integer rectangles of odd and even size have centres that differ by rounding, so a distance
    // of up to 2 passes as centred.
    EXPECT_LE((sheet()->geometry().center() - root.sheets().rect().center()).manhattanLength(), 2) << "centred";
    EXPECT_FALSE(root.currentWidget()->isEnabled()) << "nothing under a sheet reacts";
    // Typing can start at once, without a click into the password field.
    EXPECT_EQ(root.window()->focusWidget(), find(*sheet(), "gate.password"));

    click(*sheet(), "gate.cancel");
    EXPECT_FALSE(model->gateController().gate());
    EXPECT_EQ(sheet(), nullptr);
    EXPECT_TRUE(root.currentWidget()->isEnabled());

    // Closed by the controller just the same.
    openGate(AppModel::Gate::settings);
    ASSERT_NE(sheet(), nullptr);
    // Here the state changes first and the sheet has to follow, the reverse of the cancel button
    // above.
    model->gateController().close();
    settle();
    EXPECT_EQ(sheet(), nullptr);
}

TEST_F(RootViewTest, AnotherGatePurposeGetsAFreshSheet)
{
    openGate(AppModel::Gate::settings);
    // Text typed for one purpose must not be found in the field when the gate asks for another.
    find<QLineEdit>(*sheet(), "gate.password")->setText("typed");
    openGate(AppModel::Gate::review);
    EXPECT_EQ(text(*sheet(), "gate.explanation"), "输入统一管理员密码，复核已保存的书面答案。");
    EXPECT_EQ(find<QLineEdit>(*sheet(), "gate.password")->text(), "");
}

TEST_F(RootViewTest, EscapeClosesTheSheetExceptDuringAPasswordCheck)
{
    openGate(AppModel::Gate::exit);
    // Leaves a password check running, during which Escape must not take the gate away.
    beginCheck("secret");
    pressEscape(find(*sheet(), "gate.password"));
    EXPECT_EQ(model->gateController().gate(), AppModel::Gate::exit);

    endCheck();
    // The same key on the same field now closes the gate, so it was the running check that held it
    // open.
    pressEscape(find(*sheet(), "gate.password"));
    EXPECT_FALSE(model->gateController().gate());
    EXPECT_EQ(sheet(), nullptr);
}

TEST_F(RootViewTest, TheAlertShowsTheMessageLiterallyAndClearsItHoweverItCloses)
{
    // The tags and the placeholder would vanish or change if the text were treated as rich text or
    // as a format string.
    showMessage("<b>导入失败：</b> 题库 %1");
    ASSERT_NE(alert(), nullptr);
    EXPECT_EQ(text(*alert(), "alert.title"), "FocusDesk");
    EXPECT_EQ(text(*alert(), "alert.text"), "<b>导入失败：</b> 题库 %1");
    EXPECT_EQ(find<QLabel>(*alert(), "alert.text")->textFormat(), Qt::PlainText);

    click(*alert(), "alert.ok");
    // The message is cleared in the controller as well, otherwise the window would still have a
    // reason to show the alert.
    EXPECT_FALSE(model->navigation().message());
    EXPECT_EQ(alert(), nullptr);

    showMessage("已导入 3 道题。");
    // The second way of closing, which has to clear the message just as the button does.
    pressEscape(alert());
    EXPECT_FALSE(model->navigation().message());
    EXPECT_EQ(alert(), nullptr);
}

TEST_F(RootViewTest, TheAlertStaysAboveAnOpenSheet)
{
    openGate(AppModel::Gate::exit);
    showMessage("请返回刷题窗口后点击继续。");
    ASSERT_NE(sheet(), nullptr);
    ASSERT_NE(alert(), nullptr);
    // The alert disables the sheet in the way a sheet disables the screen.
    EXPECT_FALSE(sheet()->isEnabled());
    pressEscape(alert());
    EXPECT_EQ(model->gateController().gate(), AppModel::Gate::exit) << "Escape closes the alert first";
    EXPECT_TRUE(sheet()->isEnabled());
    // Closing the alert gives the focus back to the password field, so the user can go on typing.
    EXPECT_EQ(root.window()->focusWidget(), find(*sheet(), "gate.password"));
}

TEST_F(RootViewTest, TheSettingsSheetStaysWhileALongOperationRunsAndIsFreshEachTime)
{
    present(AppModel::Sheet::settings);
    ASSERT_NE(sheet(), nullptr);
    EXPECT_EQ(sheet()->objectName(), "settings");
    EXPECT_EQ(sheet()->size(), QSize(610, 720));
    // An edit that is never saved; its absence from the second sheet shows that the form was built
    // anew.
    find<QLineEdit>(*sheet(), "settings.thresholdA")->setText("99");

    for (const auto& operation : longOperations()) {
        operation.begin();
        pressEscape(sheet());
        // Stops the test if the sheet has closed, since the next round would press Escape on a
        // null widget.
        ASSERT_TRUE(model->navigation().presented(AppModel::Sheet::settings)) << operation.name;
        operation.end();
    }
    // No operation is running now, so the same key closes the sheet.
    pressEscape(sheet());
    EXPECT_FALSE(model->navigation().presented(AppModel::Sheet::settings));
    EXPECT_EQ(sheet(), nullptr);

    present(AppModel::Sheet::settings);
    EXPECT_EQ(find<QLineEdit>(*sheet(), "settings.thresholdA")->text(), "80") << "the form starts again";
}

TEST_F(RootViewTest, TheAuditLogOpensWithOnlyTheAnomalies)
{
    present(AppModel::Sheet::audit);
    ASSERT_NE(sheet(), nullptr);
    EXPECT_EQ(sheet()->objectName(), "audit");
    EXPECT_EQ(sheet()->size(), QSize(700, 640));
    EXPECT_TRUE(find<QAbstractButton>(*sheet(), "audit.anomaliesOnly")->isChecked());
    // Changes the filter from its starting state, so that the check after reopening can tell a
    // fresh sheet from a kept one.
    find<QAbstractButton>(*sheet(), "audit.anomaliesOnly")->setChecked(false);
    pressEscape(sheet());
    EXPECT_FALSE(model->navigation().presented(AppModel::Sheet::audit));

    present(AppModel::Sheet::audit);
    EXPECT_TRUE(find<QAbstractButton>(*sheet(), "audit.anomaliesOnly")->isChecked());
}

// For these sheets the controller's flag and the widget are compared in both directions: setting
// the flag opens the sheet, and its close button clears the flag.
TEST_F(RootViewTest, SheetsOfOtherScreensOpenAndCloseThroughTheirFlags)
{
    struct Case {
        AppModel::Sheet shown;
        const char* sheet;
        const char* close;
    };
    for (const auto& c : {Case{AppModel::Sheet::studyGuide, "guide", "guide.close"},
                          Case{AppModel::Sheet::studySchedule, "schedule", "schedule.close"}}) {
        present(c.shown);
        ASSERT_NE(sheet(), nullptr) << c.sheet;
        EXPECT_EQ(sheet()->objectName(), c.sheet);
        EXPECT_EQ(sheet()->size(), QSize(900, 690)) << c.sheet;
        EXPECT_LE((sheet()->geometry().center() - root.sheets().rect().center()).manhattanLength(), 2) << c.sheet;
        click(*sheet(), c.close);
        EXPECT_FALSE(model->navigation().presented(c.shown)) << c.sheet;
        EXPECT_EQ(sheet(), nullptr) << c.sheet;
    }

    // Presented through navigation, but whether it is open is read from the cloud controller.
    model->navigation().present(AppModel::Sheet::cloud);
    settle();
    ASSERT_NE(sheet(), nullptr);
    EXPECT_EQ(sheet()->objectName(), "cloud");
    // As a sheet it offers closing instead of local work, the opposite of the login screen.
    EXPECT_FALSE(shown(*sheet(), "cloud.useLocal"));
    click(*sheet(), "cloud.close");
    EXPECT_FALSE(model->cloud().cloudVisible());
    EXPECT_EQ(sheet(), nullptr);

    // This sheet has a course code in place of a flag, and closing it has to leave that code
    // empty.
    model->navigation().showCourseDetail("0580");
    settle();
    ASSERT_NE(sheet(), nullptr);
    EXPECT_EQ(sheet()->objectName(), "detail");
    pressEscape(sheet());
    EXPECT_FALSE(model->navigation().detailCourseCode());
}

TEST_F(RootViewTest, TheLearningSheetsOpenAndCloseThroughTheirControllers)
{
    // No report id is given, so the sheet opens without a particular stored report.
    model->reports().openReports(std::nullopt);
    settle();
    ASSERT_NE(sheet(), nullptr);
    EXPECT_EQ(sheet()->objectName(), "reports");
    click(*sheet(), "reports.close");
    settle();
    EXPECT_FALSE(model->reports().reportsVisible());
    EXPECT_EQ(sheet(), nullptr);

    present(AppModel::Sheet::studentProfile);
    ASSERT_NE(sheet(), nullptr);
    EXPECT_EQ(sheet()->objectName(), "profile");
    click(*sheet(), "profile.close");
    EXPECT_FALSE(model->navigation().presented(AppModel::Sheet::studentProfile));

    // The mandatory entry step cannot be dismissed.
    model->navigation().prepareStudentEntry();
    settle();
    ASSERT_TRUE(model->navigation().studentEntryRequired());
    // The sheet ignores Escape and shows no close button, so a required entry cannot be skipped by
    // either way.
    pressEscape(sheet());
    EXPECT_TRUE(model->navigation().presented(AppModel::Sheet::studentProfile));
    EXPECT_FALSE(shown(*sheet(), "profile.close"));
}

} // namespace
