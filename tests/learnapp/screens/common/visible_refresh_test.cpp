#include "learnapp/screens/common/visible_refresh.hpp"

#include "../screen_fixture.hpp"
#include "support/qt_wait.hpp"

#include <QStackedWidget>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace {

using learnapp::VisibleRefresh;
using testsupport::settle;

// A part of a screen on one page of a stack, drawn from a source that announces its changes.
struct Page {
    QStackedWidget stack;
    QWidget* other = new QWidget;
    QWidget* part = new QWidget;
    QObject source;
    int drawn = 0;
    QString seen; // the source's state at the last draw
    std::function<void()> whileDrawing = [] {};
    VisibleRefresh* refresh = nullptr;

    Page()
    {
        stack.addWidget(other);
        stack.addWidget(part);
        stack.setCurrentWidget(part);
        stack.resize(200, 200);
        refresh = new VisibleRefresh(*part, "part.refresh", [this] {
            ++drawn;
            seen = source.objectName();
            whileDrawing();
        });
        refresh->follow(source, &QObject::objectNameChanged);
    }

    void announce(const char* state) { source.setObjectName(QString::fromUtf8(state)); }
};

// The ways a part is out of sight, and how it comes back.
struct Hiding {
    const char* name;
    std::function<void(Page&)> hide, show;
};

const std::vector<Hiding> hidings{
    {"window not shown yet", [](Page&) {}, [](Page& p) { p.stack.show(); }},
    {"another page current",
     [](Page& p) {
         p.stack.show();
         p.stack.setCurrentWidget(p.other);
     },
     [](Page& p) { p.stack.setCurrentWidget(p.part); }},
    {"window hidden",
     [](Page& p) {
         p.stack.show();
         p.stack.hide();
     },
     [](Page& p) { p.stack.show(); }},
};

TEST(VisibleRefresh, AHiddenPartDoesNoWorkUntilShownThenDrawsOnceWhatIsCurrent)
{
    for (const auto& hiding : hidings) {
        Page page;
        hiding.hide(page);
        settle();
        const int before = page.drawn;
        for (const char* state : {"a", "b", "c"}) page.announce(state);
        settle();
        EXPECT_EQ(page.drawn, before) << hiding.name;

        hiding.show(page); // drawn during the show itself, before anything is painted
        EXPECT_EQ(page.drawn, before + 1) << hiding.name;
        EXPECT_EQ(page.seen, "c") << hiding.name;
        settle();
        EXPECT_EQ(page.drawn, before + 1) << hiding.name;

        // Shown again with nothing new: nothing to draw.
        hiding.hide(page);
        hiding.show(page);
        settle();
        EXPECT_EQ(page.drawn, before + 1) << hiding.name;
    }
}

TEST(VisibleRefresh, AVisiblePartRedrawsOnceOnTheNextTurnHoweverManyChangesCame)
{
    Page page;
    page.stack.show();
    settle();
    ASSERT_EQ(page.drawn, 1); // its first showing
    for (const char* state : {"a", "b", "c"}) page.announce(state);
    EXPECT_EQ(page.drawn, 1) << "not inside the announcing code";
    settle();
    EXPECT_EQ(page.drawn, 2);
    EXPECT_EQ(page.seen, "c");
    settle();
    EXPECT_EQ(page.drawn, 2);
}

// At once while the part can take input; under a sheet (disabled) it takes its turn like the rest.
TEST(VisibleRefresh, ASenderThatGathersItsTurnIsFollowedAtOnceWhileVisibleAndEnabled)
{
    Page page;
    QObject turns;
    page.refresh->followTurns(turns, &QObject::objectNameChanged);
    turns.setObjectName("hidden");
    EXPECT_EQ(page.drawn, 0);
    page.stack.show();
    settle();
    ASSERT_EQ(page.drawn, 1);
    turns.setObjectName("visible");
    EXPECT_EQ(page.drawn, 2) << "no turn later";

    page.stack.setEnabled(false);
    turns.setObjectName("covered");
    turns.setObjectName("covered again");
    EXPECT_EQ(page.drawn, 2) << "on its turn";
    settle();
    EXPECT_EQ(page.drawn, 3) << "once";
}

TEST(VisibleRefresh, APartHiddenBeforeItsTurnWaitsForItsNextShowing)
{
    Page page;
    page.stack.show();
    settle();
    page.announce("a");
    page.stack.setCurrentWidget(page.other);
    settle();
    EXPECT_EQ(page.drawn, 1);
    page.stack.setCurrentWidget(page.part);
    EXPECT_EQ(page.drawn, 2);
    EXPECT_EQ(page.seen, "a");
}

TEST(VisibleRefresh, DrawNowDrawsBeforeTheFirstShowingAndTheShowingDoesNotRepeatIt)
{
    Page page;
    page.announce("a");
    page.refresh->drawNow(); // a sheet sizes itself to its content before it is placed
    EXPECT_EQ(page.drawn, 1);
    page.stack.show();
    settle();
    EXPECT_EQ(page.drawn, 1);
    EXPECT_EQ(page.seen, "a");
}

void post(std::function<void()> work) { QMetaObject::invokeMethod(qApp, std::move(work), Qt::QueuedConnection); }

// Notes each paint of a widget.
struct PaintWatch : QObject {
    std::vector<std::string>& order;
    PaintWatch(QWidget& widget, std::vector<std::string>& order) : order(order) { widget.installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) order.push_back("painted");
        return QObject::eventFilter(watched, event);
    }
};

TEST(VisibleRefresh, APartDrawnAfterShowingDrawsOnTheNextTurnAndIsNotPaintedBefore)
{
    for (const auto& hiding : hidings) {
        Page page;
        page.refresh->drawAfterShowing();
        hiding.hide(page);
        settle();
        page.announce("a");
        std::vector<std::string> order;
        page.whileDrawing = [&] { order.push_back("drawn"); };
        const PaintWatch watch(*page.part, order);
        const int before = page.drawn;
        // Shown in a turn that painting already waits behind.
        int drawnInTheShowingTurn = -1;
        post([&] {
            page.stack.update();
            post([&] {
                hiding.show(page);
                drawnInTheShowingTurn = page.drawn - before;
            });
        });
        ASSERT_TRUE(testsupport::waitUntil([&] { return !order.empty() && order.back() == "painted"; }, 60000)) << hiding.name;
        EXPECT_EQ(drawnInTheShowingTurn, 0) << hiding.name;
        EXPECT_EQ(order.front(), "drawn") << hiding.name;
        EXPECT_EQ(page.drawn, before + 1) << hiding.name;
        EXPECT_EQ(page.seen, "a") << hiding.name;
    }
}

// Under a sheet (taking no input) a part whose figures are still coming leaves its turns alone and
// draws when they come; taking input again it draws at once, figures there or not.
TEST(VisibleRefresh, APartWaitingForItsFiguresDrawsWhenTheyComeOrWhenItTakesInputAgain)
{
    Page page;
    bool atHand = false;
    QObject figures; // announces that they came
    page.refresh->waitWhileCovered([&] { return atHand; }, figures, &QObject::objectNameChanged);
    page.stack.show();
    settle();
    ASSERT_EQ(page.drawn, 1) << "a showing does not wait";

    page.part->setEnabled(false);
    page.announce("a");
    settle();
    EXPECT_EQ(page.drawn, 1) << "covered, the figures still coming";
    atHand = true;
    figures.setObjectName("came");
    settle();
    EXPECT_EQ(page.drawn, 2);
    EXPECT_EQ(page.seen, "a");
    figures.setObjectName("came again");
    settle();
    EXPECT_EQ(page.drawn, 2) << "nothing was stale";

    atHand = false;
    page.announce("b");
    settle();
    EXPECT_EQ(page.drawn, 2);
    page.part->setEnabled(true);
    EXPECT_EQ(page.drawn, 3) << "at once";
    EXPECT_EQ(page.seen, "b");
    page.announce("c");
    settle();
    EXPECT_EQ(page.drawn, 4) << "taking input, it does not wait";
    EXPECT_EQ(page.seen, "c");
}

// Longer than a turn may take before what waits behind it goes first, on any machine.
void workLong(std::chrono::milliseconds length = std::chrono::milliseconds(40))
{
    const auto until = std::chrono::steady_clock::now() + length;
    while (std::chrono::steady_clock::now() < until) {}
}

// Once a turn has run long, or the next part would make it so, or long work ran between the asking
// for a turn and the turn, what was posted meanwhile (input, painting) goes before the parts still
// waiting for their turn, which then draw.
TEST(VisibleRefresh, WaitingPartsLetWhatCameMeanwhileGoFirstOnceTheTurnRunsLong)
{
    enum class LongWork { none, inTheAnnouncingTurn, postedAfterIt };
    struct Case {
        const char* name;
        std::chrono::milliseconds firstDraws;
        LongWork longWork;
        std::vector<std::string> order;
    };
    const std::vector<Case> cases{
        {"a long part", std::chrono::milliseconds(40), LongWork::none, {"first", "posted meanwhile", "second"}},
        {"a part over half the turn", std::chrono::milliseconds(15), LongWork::none, {"first", "posted meanwhile", "second"}},
        {"long work before the turn",
         std::chrono::milliseconds(0),
         LongWork::inTheAnnouncingTurn,
         {"posted meanwhile", "first", "second"}},
        {"long work posted after the announcing",
         std::chrono::milliseconds(0),
         LongWork::postedAfterIt,
         {"posted meanwhile", "first", "second"}},
    };
    for (const auto& c : cases) {
        Page first;
        Page second;
        for (Page* page : {&first, &second}) page->stack.show();
        settle();
        std::vector<std::string> order;
        const auto postMeanwhile = [&] { post([&] { order.push_back("posted meanwhile"); }); };
        const auto workLongThenPost = [&] {
            workLong();
            postMeanwhile();
        };
        first.whileDrawing = [&] {
            order.push_back("first");
            workLong(c.firstDraws);
            if (c.longWork == LongWork::none) postMeanwhile();
        };
        second.whileDrawing = [&] { order.push_back("second"); };
        const auto announce = [&] {
            first.announce("a");
            second.announce("a");
            if (c.longWork == LongWork::inTheAnnouncingTurn) workLongThenPost();
            if (c.longWork == LongWork::postedAfterIt) post(workLongThenPost);
        };
        if (c.longWork == LongWork::none)
            announce();
        else
            post(announce);
        ASSERT_TRUE(testsupport::waitUntil([&] { return order.size() == 3; }, 60000)) << c.name;
        EXPECT_EQ(order, c.order) << c.name;
        EXPECT_EQ(first.seen, "a") << c.name;
        EXPECT_EQ(second.seen, "a") << c.name;
    }
}

} // namespace
