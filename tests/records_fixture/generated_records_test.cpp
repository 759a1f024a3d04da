// The benchmark's generated history holds only records the application itself could make, so the member
// path can be tried with it: the records file it writes passes the cloud snapshot's own check.
#include "bench/records_fixture.hpp"
#include "learnkit/cloud/cloud_records.hpp"
#include "learnkit/records/learning_store_writer.hpp"

#include <gtest/gtest.h>

#include <algorithm>

using namespace learnkit;

TEST(GeneratedRecords, TheWrittenFilePassesTheCloudSnapshotCheck)
{
    for (const std::uint64_t seed : {2027u, 7u}) {
        SCOPED_TRACE(seed);
        const auto records = readLearningStore(writeLearningStore(benchfixture::recordsOfDays(21, seed)));
        // The kinds the check looks into are all there: archived AI questions, papers and the papers of mock sessions.
        ASSERT_FALSE(records.questionArchive.empty());
        ASSERT_FALSE(records.examPapers.empty());
        ASSERT_TRUE(std::ranges::any_of(records.sessions, [](const SessionRecord& s) { return s.mock.has_value(); }));
        ASSERT_FALSE(records.reportSnapshots.empty());
        ASSERT_FALSE(records.calibrationCases.empty());
        try {
            CloudSnapshot{1, records, std::nullopt}.validated();
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
    }
}
