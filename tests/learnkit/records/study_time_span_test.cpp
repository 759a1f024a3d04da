#include "learnkit/records/study_time_span.hpp"
#include "learnkit/support/json.hpp"
#include "support/student_fixtures.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace learnkit {
namespace {

using testsupport::fixedID;

constexpr double minute = 60;
const Date ten = Date(800000000); // stands for 10:00

TEST(StudyTimeSpan, SharesItsSecondsInProportionToTheWallClockOverlap)
{
    const auto span = StudyTimeSpan(fixedID(1), "q1", StudyPhase::answering, ten, ten + 10 * minute, 100);
    const struct {
        const char* name;
        DateInterval interval;
        double seconds;
    } cases[] = {
        {"second half", {ten + 5 * minute, ten + 60 * minute}, 50},       {"ends at the start", {ten - 60 * minute, ten}, 0},
        {"starts at the end", {ten + 10 * minute, ten + 20 * minute}, 0}, {"covers it", {ten - minute, ten + 11 * minute}, 100},
        {"inside it", {ten + 1 * minute, ten + 2 * minute}, 10},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(span.secondsIn(c.interval), c.seconds) << c.name;

    auto instant = span;
    instant.endedAt = instant.startedAt;
    EXPECT_EQ(instant.secondsIn({ten - minute, ten + minute}), 0);
    auto backwards = span;
    backwards.endedAt = ten - minute;
    EXPECT_EQ(backwards.secondsIn({ten - 60 * minute, ten + 60 * minute}), 0);
}

TEST(StudyTimeSpan, CreationDrawsAnIdAndStoresOnlyUsableSeconds)
{
    const struct {
        double given;
        double stored;
    } cases[] = {{12.5, 12.5}, {0, 0}, {-5, 0}, {std::nan(""), 0}, {std::numeric_limits<double>::infinity(), 0}};
    for (const auto& c : cases)
        EXPECT_EQ(StudyTimeSpan(fixedID(1), std::nullopt, StudyPhase::paused, ten, ten + 1, c.given).seconds, c.stored)
            << c.given;
    EXPECT_NE(StudyTimeSpan(fixedID(1), std::nullopt, StudyPhase::paused, ten, ten, 0).id,
              StudyTimeSpan(fixedID(1), std::nullopt, StudyPhase::paused, ten, ten, 0).id);
}

TEST(StudyTimeSpan, JsonForm)
{
    StudyTimeSpan span(fixedID(1), std::nullopt, StudyPhase::reviewing, ten, ten + 90, 87.25);
    span.id = fixedID(2);
    const auto text = json::encode(span);
    EXPECT_EQ(text, R"({"id":"00000000-0000-0000-0000-000000000002","sessionID":"00000000-0000-0000-0000-000000000001",)"
                    R"("phase":"reviewing","startedAt":800000000,"endedAt":800000090,"seconds":87.25})");
    EXPECT_EQ(json::decode<StudyTimeSpan>(text), span);
    span.questionID = "q7";
    span.phase = StudyPhase::waiting;
    EXPECT_EQ(json::decode<StudyTimeSpan>(json::encode(span)), span);

    for (const auto& [key, value] : std::vector<std::pair<std::string, nlohmann::json>>{
             {"phase", "Answering"}, {"phase", "idle"}, {"seconds", "5"}, {"endedAt", nullptr}}) {
        auto bad = nlohmann::json::parse(text);
        bad[key] = value;
        EXPECT_THROW(json::decode<StudyTimeSpan>(bad.dump()), json::Error) << key << " " << value.dump();
    }
}

} // namespace
} // namespace learnkit
