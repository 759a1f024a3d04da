/*
 * Checks that two direct text writers, one for a snapshot and one for the local cache around it,
 * give byte for byte what json::encode gives for the same records. json::encode serves as the
 * reference, so a field added to a record has to reach the direct writers too.
 */
#include "learnkit/cloud/cloud_snapshot_text.hpp"

#include "learnkit/support/cancellation.hpp"
#include "learnkit/support/json.hpp"
#include "support/cloud_fixtures.hpp"

#include <gtest/gtest.h>

namespace learnkit {
namespace {

using namespace testsupport;

QuestionBank smallBank()
{
    QuestionBank bank;
    bank.chapters = {Chapter{"c1", "数学", "代数"}};
    bank.questions = {choiceQuestion("q1")};
    return bank;
}

TEST(CloudSnapshotText, IsTheStoredFormOfTheSnapshotTheRecordsWouldMake)
{
    auto withAudit = cloudSnapshot();
    withAudit.learning.auditEvents.emplace_back(fixedID(10), AuditKind::focusLost, "切出窗口", Date(780000300));
    auto withBank = cloudSnapshot();
    withBank.bank = smallBank();
    for (const auto& snapshot : {CloudSnapshot{}, cloudSnapshot(), withAudit, withBank}) {
        // Starts non-empty to show that the call replaces the buffer and does not append to it.
        std::string text = "left from before";
        encodeCloudSnapshot(snapshot.learning, snapshot.bank, text);
        EXPECT_EQ(text, json::encode(snapshot));
    }
}

TEST(CloudSnapshotText, StopsWhenAsked)
{
    std::stop_source source;
    // Requested before the call, so encoding has to notice the stop by itself and throw instead of
    // finishing.
    source.request_stop();
    std::string text;
    EXPECT_THROW(encodeCloudSnapshot(cloudSnapshot().learning, std::nullopt, text, source.get_token()), Cancelled);
}

TEST(CloudSnapshotText, TheCacheAroundItIsTheCacheTheWriterWouldMake)
{
    const auto snapshot = cloudSnapshot();
    const auto records = json::encode(snapshot);
    CloudRevision base{7, cloudSnapshot(), "2026-12-18T08:00:00Z"};
    AIConfiguration ai;
    ai.model = "m";

    struct Case {
        const char* name;
        std::optional<CloudRevision> base;
        std::optional<Date> lastSync;
        std::optional<AIConfiguration> ai;
        std::optional<bool> conflicted;
    };
    // The last row separates a base that exists but has no snapshot from no base at all; the two
    // must be written differently.
    const Case cases[] = {
        {"nothing beside the records", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"everything", base, Date(780000500.25), ai, false},
        {"a base with no records", CloudRevision{0, std::nullopt, std::nullopt}, std::nullopt, std::nullopt, true},
    };
    for (const auto& c : cases) {
        CloudLocalCache whole{snapshot, c.base, c.lastSync, c.ai, c.conflicted};
        // Holds no records and no base, because those are passed separately: the records as ready
        // text, the base by pointer, null when absent.
        CloudLocalCache rest{{}, std::nullopt, c.lastSync, c.ai, c.conflicted};
        std::string written;
        // The writer hands over its output in pieces, so they are joined before comparing.
        writeCloudCache(records, c.base ? &*c.base : nullptr, rest, [&](std::string_view bytes) { written += bytes; });
        EXPECT_EQ(written, json::encode(whole)) << c.name;
    }
}

} // namespace
} // namespace learnkit
