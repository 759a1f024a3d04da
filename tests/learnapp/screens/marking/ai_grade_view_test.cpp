/*
 * Builds grade cards from hand-made grades and compares their label texts and header colour with
 * exact strings. The cards are never shown: their labels are read straight after construction or
 * display(), with no event loop in between. One test covers how status and review flag combine in
 * the header, the other covers the rows, the rounding of numbers and reuse of a card.
 */
#include "learnapp/screens/common/palette.hpp"
#include "learnapp/screens/marking/ai_grade_view.hpp"

#include "learnapp/screens/screen_fixture.hpp"

#include <QLabel>

namespace {

using namespace testsupport;
using learnkit::AIGrade;
using learnkit::Date;

QStringList gradeLines(const QWidget& card, const char* name)
{
    QStringList texts;
    for (auto* label : all<QLabel>(card, name)) texts << label->text();
    return texts;
}

TEST(AIGradeView, TheHeaderFollowsTheReviewStatusAndTheFlag)
{
    struct Case {
        std::optional<std::string> status;
        bool needsReview;
        const char* header;
        bool orange;
    };
    // The exact status "humanReviewed" decides the text whatever the flag says; "HumanReviewed"
    // with a capital does not count. For all other statuses the flag decides, so even
    // "needsReview" with a false flag reads as provisional. The colour follows the flag alone.
    for (const auto& c : {Case{"humanReviewed", false, "管理员已复核（下列保留原 AI 评分）", false},
                          Case{"humanReviewed", true, "管理员已复核（下列保留原 AI 评分）", true},
                          Case{"needsReview", false, "AI 暂定评分", false}, Case{"needsReview", true, "AI 评分 · 待复核", true},
                          Case{"HumanReviewed", false, "AI 暂定评分", false}, Case{std::nullopt, true, "AI 评分 · 待复核", true},
                          Case{"aiProvisional", false, "AI 暂定评分", false}}) {
        AIGrade grade;
        grade.needsReview = c.needsReview;
        const learnapp::AIGradeView card(grade, c.status);
        auto* header = find<QLabel>(card, "aiGrade.header");
        EXPECT_EQ(header->text(), QString::fromUtf8(c.header)) << c.status.value_or("none") << c.needsReview;
        EXPECT_EQ(header->palette().color(QPalette::WindowText),
                  c.orange ? learnapp::palette::orange() : learnapp::palette::accent());
    }
}

TEST(AIGradeView, ListsTheAwardsTheFeedbackAndTheModelsOwnConfidence)
{
    const AIGrade grade{{{"M1", 1.5, "2, 3, 5, 7", "找全质数"}, {"A1", 0, "", "结果缺失 %1"}},
                        "基本正确",
                        0.29,
                        false,
                        "author / review: reviewer",
                        Date(1100)};
    const learnapp::AIGradeView card(grade, "aiProvisional");
    // Marks are cut to whole numbers, so 1.5 appears as 1. The "%1" in the second reason has to
    // survive literally, which it would not if later arguments were substituted into text already
    // holding it.
    EXPECT_EQ(gradeLines(card, "aiGrade.award"), (QStringList{"M1 · 1 分 · 找全质数", "A1 · 0 分 · 结果缺失 %1"}));
    EXPECT_EQ(gradeLines(card, "aiGrade.evidence"), (QStringList{"依据：2, 3, 5, 7"})) << "empty evidence shows no line";
    EXPECT_EQ(text(card, "aiGrade.feedback"), "基本正确");
    // The percentage is truncated, not rounded: 0.29 * 100 is slightly below 29 in binary floating
    // point and so gives 28.
    EXPECT_EQ(text(card, "aiGrade.model"), "模型：author / review: reviewer · 模型自评置信度 28%（非校准准确率）");

    struct Case {
        double confidence;
        const char* percent;
    };
    // 0.57 falls just under 57 in the same way, and 0.999 must not be rounded up to a full 100.
    for (const auto& c : {Case{0.849, "84"}, Case{0.999, "99"}, Case{1.0, "100"}, Case{0.57, "56"}, Case{0, "0"}}) {
        auto other = grade;
        other.confidence = c.confidence;
        const learnapp::AIGradeView otherCard(other, std::nullopt);
        EXPECT_EQ(text(otherCard, "aiGrade.model"),
                  QStringLiteral("模型：author / review: reviewer · 模型自评置信度 %1%（非校准准确率）").arg(c.percent));
    }

    // No awards: the header, the feedback and the model line only.
    learnapp::AIGradeView bare(AIGrade{{}, "无分项", 1, false, "m", Date(0)}, std::nullopt);
    EXPECT_TRUE(all<QLabel>(bare, "aiGrade.award").empty());
    // Counts every label in the card, so an empty placeholder row would be noticed too.
    EXPECT_EQ(bare.findChildren<QLabel*>().size(), 3);

    // Shown again with another grade, the rows are those of the new grade alone.
    bare.display(grade, "humanReviewed");
    // Old rows must be gone as soon as display() returns; labels merely scheduled for deletion
    // would still be found as children.
    EXPECT_EQ(all<QLabel>(bare, "aiGrade.header").size(), 1u);
    EXPECT_EQ(gradeLines(bare, "aiGrade.award").size(), 2);
    EXPECT_EQ(text(bare, "aiGrade.header"), "管理员已复核（下列保留原 AI 评分）");
}

} // namespace
