/*
 * Checks the record of which elements of a named field changed after a given stamp. The random
 * test makes changes through a tracker and mirrors them in a plain array of stamps plus one stamp
 * for the whole field, then puts the same questions to both after each step. The second test
 * covers a visit that its callback ends early.
 */
#include "learnkit/support/record_changes.hpp"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using learnkit::RecordChanges;
using Stamp = RecordChanges::Stamp;

// A field's stamps kept only from the first element told of must answer as one stamp per element:
// checked against that dense picture after every change of a random run.
TEST(RecordChanges, AFieldAnswersAsIfEveryElementHadItsStamp)
{
    // The fixed seed gives the same sequence of changes on each run, so a failure can be repeated.
    std::mt19937 random(7);
    for (int run = 0; run < 40; ++run) {
        RecordChanges changes;
        auto tracker = changes.tracker("attempts");
        std::vector<Stamp> dense(60, 0);
        Stamp whole = 0;
        std::vector<Stamp> seen{0};
        for (int step = 0; step < 30; ++step) {
            if (random() % 10 == 0) {
                tracker.whole();
                whole = changes.mark().stamp;
            } else {
                // Mostly near the end, as appends and answers are; now and then far before it.
                const std::size_t index = random() % 3 == 0 ? random() % 60 : 40 + random() % 20;
                tracker.element(index);
                // mark() has to be read after the change: its stamp is then the one this change
                // received.
                dense[index] = changes.mark().stamp;
            }
            seen.push_back(changes.mark().stamp);

            const auto* field = changes.field("attempts");
            ASSERT_NE(field, nullptr);
            for (std::size_t i = 0; i < dense.size(); ++i) ASSERT_EQ(field->of(i), std::max(whole, dense[i])) << i;
            for (const Stamp since : seen) {
                for (const std::size_t count : {std::size_t{0}, std::size_t{25}, std::size_t{60}, std::size_t{80}}) {
                    std::vector<std::size_t> expected;
                    // Elements from 60 on have no stamp of their own and count as changed only
                    // through the whole-field stamp. With whole = 5, dense[3] = 7 and the rest
                    // lower, since = 5 gives just index 3, while since = 4 gives each index below
                    // count.
                    for (std::size_t i = 0; i < count; ++i)
                        if (std::max(whole, i < dense.size() ? dense[i] : 0) > since) expected.push_back(i);
                    std::vector<std::size_t> visited;
                    EXPECT_TRUE(field->forEachChanged(since, count, [&](std::size_t i) {
                        visited.push_back(i);
                        return true;
                    }));
                    ASSERT_EQ(visited, expected) << "since " << since << ", below " << count;
                    // When nothing changed, the answer is count itself, one past the last index
                    // asked about.
                    ASSERT_EQ(field->firstChanged(since, count), expected.empty() ? count : expected.front());
                }
            }
        }
    }
}

TEST(RecordChanges, AVisitThatStopsEndsTheWalk)
{
    RecordChanges changes;
    auto tracker = changes.tracker("sessions");
    for (const std::size_t index : {500u, 502u, 503u}) tracker.element(index);
    std::vector<std::size_t> visited;
    EXPECT_FALSE(changes.field("sessions")->forEachChanged(0, 1000, [&](std::size_t i) {
        visited.push_back(i);
        // Returning false at 502 ends the walk after that element was visited: 501 has no stamp
        // and is skipped, and 503 is not reached.
        return i != 502;
    }));
    EXPECT_EQ(visited, (std::vector<std::size_t>{500, 502}));
}

} // namespace
