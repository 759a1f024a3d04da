/*
 * Pins down how grade boundaries are checked, turned into letters and labels, and stored as JSON.
 * The scale tests start from one valid five-letter scale, and each validation case changes a fresh
 * copy of it. Checking happens when validated() is called: letter() still answers for an empty
 * scale, and decoding accepts a boundary list with a minimum of 500.
 */
#include "learnkit/records/grade_scale.hpp"
#include "learnkit/support/json.hpp"
#include "learnkit/support/study_error.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace learnkit {
namespace {

GradeScale standardScale() { return {{{"A", 80}, {"B", 70}, {"C", 60}, {"D", 50}, {"E", 0}}}; }

TEST(GradeStyle, RawValuesAreTheLabels)
{
    EXPECT_EQ(rawValue(GradeStyle::percentage), "百分制");
    EXPECT_EQ(rawValue(GradeStyle::letters), "A\u2013E 等级");
    EXPECT_EQ(gradeStyle("A–E 等级"), GradeStyle::letters);
    EXPECT_FALSE(gradeStyle("A-E 等级")) << "a hyphen is not the en dash";
    EXPECT_EQ(json::encode(GradeStyle::percentage), "\"百分制\"");
}

TEST(GradeScale, Validation)
{
    // Minimums must fall strictly from A to E, with A at most 100 and E at exactly 0, under the
    // five capital letters in order. So A at 100 passes, while A at 70 beside B at 70 fails, as
    // does NaN.
    const struct {
        const char* what;
        std::function<void(GradeScale&)> change;
        bool valid;
    } cases[] = {
        {"80/70/60/50/0", [](GradeScale&) {}, true},
        {"A at 100", [](GradeScale& s) { s.boundaries[0].minimum = 100; }, true},
        {"A equal to B", [](GradeScale& s) { s.boundaries[0].minimum = 70; }, false},
        {"B above A", [](GradeScale& s) { s.boundaries[1].minimum = 85; }, false},
        {"four boundaries", [](GradeScale& s) { s.boundaries.erase(s.boundaries.begin() + 3); }, false},
        {"six boundaries",
         [](GradeScale& s) {
             s.boundaries.push_back({"F", 0});
         },
         false},
        {"E at 5", [](GradeScale& s) { s.boundaries[4].minimum = 5; }, false},
        {"A at 101", [](GradeScale& s) { s.boundaries[0].minimum = 101; }, false},
        {"D below zero", [](GradeScale& s) { s.boundaries[3].minimum = -1; }, false},
        {"A not a number", [](GradeScale& s) { s.boundaries[0].minimum = NAN; }, false},
        {"lower-case letters", [](GradeScale& s) { s.boundaries[0].letter = "a"; }, false},
        {"letters out of order", [](GradeScale& s) { std::swap(s.boundaries[1].letter, s.boundaries[2].letter); }, false},
        {"empty", [](GradeScale& s) { s.boundaries.clear(); }, false},
    };
    for (const auto& c : cases) {
        auto scale = standardScale();
        c.change(scale);
        try {
            // A valid scale comes back unchanged. For an invalid one validated() throws, so the
            // next line is not reached and the handler checks the refusal instead.
            EXPECT_EQ(scale.validated(), scale);
            EXPECT_TRUE(c.valid) << c.what;
        } catch (const StudyError& e) {
            EXPECT_FALSE(c.valid) << c.what;
            EXPECT_EQ(e.kind(), StudyError::Kind::service);
            EXPECT_STREQ(e.what(), "等级边界应满足 100 ≥ A > B > C > D > E = 0。");
        }
    }
}

TEST(GradeScale, LetterForAScore)
{
    const auto scale = standardScale();
    // A minimum belongs to its own letter and scores are not rounded first: 79.9 stays B and 49.99
    // stays E. Negative scores and NaN also end at E.
    const std::pair<double, const char*> cases[]
        = {{80, "A"}, {95.5, "A"}, {79.9, "B"}, {50, "D"}, {49.99, "E"}, {0, "E"}, {-3, "E"}, {NAN, "E"}};
    for (const auto& [score, letter] : cases) EXPECT_EQ(scale.letter(score), letter) << score;
    EXPECT_EQ(GradeScale{}.letter(90), "E");
}

TEST(GradeScale, LabelInEachStyle)
{
    const auto scale = standardScale();
    // Letters use the unrounded score, so 79.95 is labelled 80.0 as a percentage but B as a
    // letter. Exact halves go to the even digit: with no decimals 66.5 gives 66 and 67.5 gives 68.
    const struct {
        double score;
        GradeStyle style;
        int decimals;
        const char* label;
    } cases[] = {
        {79.95, GradeStyle::percentage, 1, "80.0"}, {79.95, GradeStyle::letters, 1, "B"}, {66.5, GradeStyle::percentage, 0, "66"},
        {67.5, GradeStyle::percentage, 0, "68"},    {100, GradeStyle::letters, 0, "A"},   {0, GradeStyle::percentage, 1, "0.0"},
    };
    for (const auto& c : cases) EXPECT_EQ(scale.label(c.score, c.style, c.decimals), c.label) << c.score;
}

TEST(GradeScale, JsonForm)
{
    const auto scale = standardScale();
    const auto text = json::encode(scale);
    EXPECT_EQ(text.substr(0, 46), R"({"boundaries":[{"letter":"A","minimum":80},{"l)");
    EXPECT_EQ(json::decode<GradeScale>(text), scale);
    const auto unchecked = json::decode<GradeScale>(R"({"boundaries":[{"letter":"Z","minimum":500}]})");
    EXPECT_EQ(unchecked.boundaries.size(), 1u) << "reading does not validate";
    EXPECT_THROW(json::decode<GradeScale>(R"({"boundaries":[{"letter":"A"}]})"), json::Error);
}

} // namespace
} // namespace learnkit
