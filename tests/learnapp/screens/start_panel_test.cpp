#include "learnapp/screens/dashboard/metric_card.hpp"
#include "learnapp/screens/dashboard/start_panel.hpp"

#include "screen_fixture.hpp"

namespace {

using namespace testsupport;
using learnapp::AppModel;

class StartPanelTest : public testsupport::ScreenTest {
protected:
    StartPanelTest() { panel.show(); }
    learnapp::StartPanel panel{*model};
};

TEST_F(StartPanelTest, TheStartButtonFollowsSelectionStartingAndBusy)
{
    struct Case {
        bool chapters, starting, busy;
        const char* label;
        bool startEnabled, cancelShown;
    };
    for (const auto& c : {Case{true, false, false, "开始专注刷题", true, false}, Case{false, false, false, "开始专注刷题", false, false},
                          Case{true, false, true, "开始专注刷题", false, false}, Case{true, true, false, "正在启动…", false, true},
                          Case{true, true, true, "正在启动…", false, true}}) {
        model->set(&AppModel::selected, c.chapters ? std::set<std::string>{"c1"} : std::set<std::string>{});
        model->set(&AppModel::starting, c.starting);
        set(&AppModel::busy, c.busy);
        const auto where = testing::Message() << c.chapters << c.starting << c.busy;
        EXPECT_EQ(text(panel, "start.start"), QString::fromUtf8(c.label)) << where;
        EXPECT_EQ(enabled(panel, "start.start"), c.startEnabled) << where;
        EXPECT_EQ(shown(panel, "start.cancel"), c.cancelShown) << where;
    }
}

TEST_F(StartPanelTest, StrictModeChangesBothCaptionLines)
{
    EXPECT_EQ(text(panel, "start.modeTitle"), "专注模式 · 密码结束");
    EXPECT_EQ(text(panel, "start.modeDescription"), "切换与中断如实记录，保留题目和答案，无需管理员恢复。提前结束需密码。");
    set(&AppModel::strictMode, true);
    EXPECT_EQ(text(panel, "start.modeTitle"), "正式评估模式");
    EXPECT_EQ(text(panel, "start.modeDescription"), "需要系统自动评估模式（Linux 不提供）；中断后自行重试恢复。提前结束需密码。");
}

TEST(MetricCard, ShowsItsValueUnchangedAlsoWithoutAUnit)
{
    for (const char* value : {"—", "B", "17"}) {
        learnapp::MetricCard card(QStringLiteral("最近一次成绩"), QString::fromUtf8(value), QString(), QStringLiteral("chart.bar.xaxis"));
        EXPECT_EQ(testsupport::text(card, "metric.value"), QString::fromUtf8(value));
        EXPECT_EQ(testsupport::text(card, "metric.title"), "最近一次成绩");
        EXPECT_EQ(testsupport::text(card, "metric.unit"), "");
    }
}

} // namespace
