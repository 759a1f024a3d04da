/*
 * Drives the knowledge coverage card by object name and checks the counts it writes against a
 * small, fixed set of practice. The fixture loads four answers into the model: two graded, one
 * voided and one still unmarked. A test opens a card, changes records or selection through the
 * model, lets things settle and reads the labels. One test keeps a long-lived card beside freshly
 * built ones, so that a missed update shows up as a difference in text.
 */
#include "learnapp/screens/ai/knowledge_coverage_view.hpp"

#include "learnapp/screens/screen_fixture.hpp"
#include "support/insight_fixtures.hpp"

#include <QLabel>

#include <functional>
#include <utility>
#include <vector>

namespace {

using namespace testsupport;
using namespace insightfixtures;
using learnapp::AppModel;
using learnapp::KnowledgeCoverageView;

// The order of the stored answers matters: tests reach the types answer as front() and the pending
// one as back(), so a further answer has to go between those two.
class KnowledgeCoverageViewTest : public ScreenTest {
protected:
    KnowledgeCoverageViewTest()
    {
        // Practice of the current course, tier 0580 Extended (the test catalogue).
        const auto typesQuestion = mathsWritten("types", {criterion("M1", 2, std::nullopt)}, {"0580-1.1"}, typesExtended2);
        const auto setsQuestion = mathsWritten("sets", {criterion("M1", 2, std::nullopt)}, {sets});
        const auto voidedQuestion = mathsWritten("void", {criterion("M1", 2, std::nullopt)}, {"0580-2.13"}, differentiation);
        const auto pendingQuestion = mathsWritten("pending", {criterion("M1", 2, std::nullopt)}, {"0580-2.1"});
        records.written(typesQuestion, Date(1000), {award("M1", 1)});
        records.written(setsQuestion, Date(1001), {award("M1", 2)});
        records.written(voidedQuestion, Date(1002), {award("M1", 2)}).voidedAt = Date(1003);
        // An empty award list, then no points, grading time or status: the answer is handed in but
        // unmarked. The reference is finished with before anything else is added to the records.
        auto& pending = records.written(pendingQuestion, Date(1004), {});
        pending.earnedPoints.reset();
        pending.gradedAt.reset();
        pending.gradingStatus.reset();
        model->records().load(records.store);
        settle();
    }

    std::unique_ptr<KnowledgeCoverageView> open()
    {
        auto panel = std::make_unique<KnowledgeCoverageView>(learnapp::dashboardPartsOf(*model));
        panel->show();
        settle();
        return panel;
    }
    // Pairs titles with counts by position and stops at the shorter list, so a mismatch gives
    // fewer lines and not a read past the end. A card without built rows gives an empty result.
    static QStringList rows(const QWidget& panel)
    {
        QStringList lines;
        const auto titles = all<QLabel>(panel, "coverage.pointTitle");
        const auto counts = all<QLabel>(panel, "coverage.pointCount");
        for (std::size_t i = 0; i < titles.size() && i < counts.size(); ++i)
            lines << titles[i]->text() + " | " + counts[i]->text();
        return lines;
    }

    Records records;
};

// Points 1.1 and 1.2 each have a graded answer, 2.13 has just the voided one and 2.1 just the
// unmarked one, which makes 2 of 4. Marking the last one later makes it 3 of 4.
TEST_F(KnowledgeCoverageViewTest, CountsGradedPracticeByPointAndByRequirement)
{
    const auto panel = open();
    // Voided and unmarked answers count in neither line.
    EXPECT_EQ(text(*panel, "coverage.points"), "细分考点练习 · 2 / 4");
    EXPECT_EQ(text(*panel, "coverage.requirements"), "大纲条目已评分覆盖：2 / 6");
    EXPECT_TRUE(text(*panel, "coverage.note").startsWith("优先出未练习或练习较少的考点。"));
    EXPECT_EQ(text(*panel, "coverage.toggle"), "查看考点");
    EXPECT_FALSE(shown(*panel, "coverage.list"));
    EXPECT_TRUE(rows(*panel).isEmpty()) << "built only when opened";

    click(*panel, "coverage.toggle");
    EXPECT_EQ(text(*panel, "coverage.toggle"), "收起");
    EXPECT_TRUE(shown(*panel, "coverage.list"));
    EXPECT_EQ(rows(*panel), (QStringList{"C1.1 · Types of number | 1 题", "C1.2 · Sets | 1 题", "E2.13 · Differentiation | 0 题",
                                         "C2.1 · Introduction to algebra | 0 题"}));

    // A newly marked answer shows at once, in the open list too.
    model->records().change([](learnapp::RecordsEdit& s) {
        auto& pending = s.attempts.whole().back();
        pending.earnedPoints = 1;
        pending.gradedAt = Date(1010);
    });
    settle();
    EXPECT_EQ(text(*panel, "coverage.points"), "细分考点练习 · 3 / 4");
    // Written for the point as a whole, it does not cover the point's one requirement entry.
    EXPECT_EQ(text(*panel, "coverage.requirements"), "大纲条目已评分覆盖：2 / 6");
    EXPECT_EQ(rows(*panel).last(), "C2.1 · Introduction to algebra | 1 题");

    click(*panel, "coverage.toggle");
    EXPECT_FALSE(shown(*panel, "coverage.list"));
    EXPECT_EQ(text(*panel, "coverage.toggle"), "查看考点");
}

TEST_F(KnowledgeCoverageViewTest, OtherCoursesAndTiersAndEmptySelectionsCountNothing)
{
    auto panel = open();
    click(*panel, "coverage.toggle");
    // The answers stay in the records. With the core tier chosen the total drops from 4 points to
    // 3, and none of them has an answer that counts.
    model->selection().selectTier(learnkit::CourseTier::core);
    settle();
    EXPECT_EQ(text(*panel, "coverage.points"), "细分考点练习 · 0 / 3");
    EXPECT_EQ(text(*panel, "coverage.requirements"), "大纲条目已评分覆盖：0 / 4");

    model->selection().chooseChapters({});
    settle();
    EXPECT_EQ(text(*panel, "coverage.points"), "细分考点练习 · 0 / 0");
    EXPECT_EQ(text(*panel, "coverage.requirements"), "大纲条目已评分覆盖：0 / 0");
    EXPECT_TRUE(rows(*panel).isEmpty());

    // Made again, the list starts closed.
    panel = open();
    EXPECT_FALSE(shown(*panel, "coverage.list"));
}

TEST_F(KnowledgeCoverageViewTest, AKeptCardShowsWhatACardMadeAfreshShowsThroughChanges)
{
    const auto shows = [](const QWidget& panel) {
        return (QStringList{text(panel, "coverage.points"), text(panel, "coverage.requirements")} + rows(panel))
            .join('\n')
            .toStdString();
    };
    // A new card starts with its list closed and would have no rows to compare, so it is opened
    // before it is read.
    const auto fresh = [&] {
        const auto panel = open();
        click(*panel, "coverage.toggle");
        return shows(*panel);
    };
    const auto kept = open();
    click(*kept, "coverage.toggle");

    // Each chapter left out in turn, then chosen again.
    const auto chapters = model->selection().selected();
    // The loop walks a list taken beforehand, because toggling changes the selection itself. The
    // second toggle restores the chapter before the next turn.
    for (const auto& chapter : chapters) {
        model->selection().toggleChapter(chapter);
        settle();
        EXPECT_EQ(shows(*kept), fresh()) << chapter;
        model->selection().toggleChapter(chapter);
        settle();
    }

    // The steps build on one another, and the last undoes the first two. The number of points
    // cannot show that: before the reload 1.2 and 2.1 count, after it 1.1 and 1.2, two either way.
    // The rows in the compared text have to show the move.
    const std::vector<std::pair<const char*, std::function<void()>>> changes{
        {"an answer marked",
         [&] {
             model->records().change([](learnapp::RecordsEdit& s) {
                 auto& pending = s.attempts.whole().back();
                 pending.earnedPoints = 1;
                 pending.gradedAt = Date(1010);
             });
         }},
        {"an answer voided",
         [&] { model->records().change([](learnapp::RecordsEdit& s) { s.attempts.whole().front().voidedAt = Date(1020); }); }},
        {"the core tier", [&] { model->selection().selectTier(learnkit::CourseTier::core); }},
        {"the extended tier again", [&] { model->selection().selectTier(learnkit::CourseTier::extended); }},
        {"the records read again", [&] { model->records().load(records.store); }},
    };
    auto before = shows(*kept);
    for (const auto& [what, change] : changes) {
        change();
        settle();
        const auto now = shows(*kept);
        EXPECT_EQ(now, fresh()) << what;
        EXPECT_NE(now, before) << what << ": each change moves what the card shows";
        before = now;
    }
}

TEST_F(KnowledgeCoverageViewTest, ExportsThroughTheController)
{
    const auto panel = open();
    // The list is still closed here, so exporting does not depend on its rows having been built.
    click(*panel, "coverage.export");
    EXPECT_EQ(bed.files->suggestedNames, std::vector<std::string>{"Cambridge-2027-0580-coverage.json"});
}

} // namespace
