/*
 * Checks that the start panel's main button and cancel control follow the model, that strict mode
 * rewrites its caption lines, and that a metric card prints its value untouched. The panel stays
 * on screen while a test changes the model beneath it, and the checks read its widgets by string
 * name.
 */
#include "learnapp/screens/dashboard/metric_card.hpp"
#include "learnapp/screens/dashboard/start_panel.hpp"

#include "screen_fixture.hpp"

namespace {

using namespace testsupport;
using learnapp::AppModel;

class StartPanelTest : public testsupport::ScreenTest {
protected:
    StartPanelTest() { panel.show(); }
    learnapp::StartPanel panel{learnapp::dashboardPartsOf(*model)};
};

TEST_F(StartPanelTest, TheStartButtonFollowsSelectionStartingAndBusy)
{
    const auto expect = [&](const char* where, const char* label, bool startEnabled, bool cancelShown) {
        EXPECT_EQ(text(panel, "start.start"), QString::fromUtf8(label)) << where;
        EXPECT_EQ(enabled(panel, "start.start"), startEnabled) << where;
        EXPECT_EQ(shown(panel, "start.cancel"), cancelShown) << where;
    };
    // Kept so the selection can be put back after the empty one. Without that the busy check would
    // find the button disabled for lack of chapters and prove nothing.
    const auto chapters = model->selection().selected();
    expect("idle", "开始专注刷题", true, false);
    model->selection().chooseChapters({});
    settle();
    expect("no chapters", "开始专注刷题", false, false);
    model->selection().chooseChapters(chapters);
    settle();

    {
        // The server lives only inside this block, so the wait for the session to leave the busy
        // state starts after it is destroyed.
        const testsupport::SilentServer server;
        testsupport::holdBankFetch(*model, server);
        settle();
        expect("busy", "开始专注刷题", false, false);
    }
    ASSERT_TRUE(waitUntil([&] { return !model->session().busy(); }, 20000));
    dismissMessage();

    startAwaitingLock();
    expect("starting", "正在启动…", false, true);
}

TEST_F(StartPanelTest, StrictModeChangesBothCaptionLines)
{
    EXPECT_EQ(text(panel, "start.modeTitle"), "专注模式 · 密码结束");
    EXPECT_EQ(text(panel, "start.modeDescription"), "切换与中断如实记录，保留题目和答案，无需管理员恢复。提前结束需密码。");
    saveStrictMode(true);
    EXPECT_EQ(text(panel, "start.modeTitle"), "正式评估模式");
    EXPECT_EQ(text(panel, "start.modeDescription"), "需要系统自动评估模式（Linux 不提供）；中断后自行重试恢复。提前结束需密码。");
}

TEST(MetricCard, ShowsItsValueUnchangedAlsoWithoutAUnit)
{
    // A dash, a letter and a number: the card must also accept text that is no number.
    for (const char* value : {"—", "B", "17"}) {
        learnapp::MetricCard card(QStringLiteral("最近一次成绩"), QString::fromUtf8(value), QString(),
                                  QStringLiteral("chart.bar.xaxis"));
        EXPECT_EQ(testsupport::text(card, "metric.value"), QString::fromUtf8(value));
        EXPECT_EQ(testsupport::text(card, "metric.title"), "最近一次成绩");
        EXPECT_EQ(testsupport::text(card, "metric.unit"), "");
    }
}

} // namespace
