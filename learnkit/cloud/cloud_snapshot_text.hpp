#pragma once

#include "learnkit/cloud/cloud_records.hpp"
#include "learnkit/records/learning_store.hpp"

#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

// The member's records in their stored JSON form, written without copying them first: the text of a
// snapshot can be made on another thread from the live records while their owner waits for nothing
// but a stop, and the member cache written around a snapshot already in text form.
namespace learnkit {

// Writes into `out` (cleared first) the bytes json::encode(CloudSnapshot{1, learning, bank}) gives.
// Notices `stop` between the elements of the long lists and throws Cancelled, so a thread that asks
// waits only for an element or two.
void encodeCloudSnapshot(const LearningStore& learning, const std::optional<QuestionBank>& bank, std::string& out,
                         const std::stop_token& stop = {});

// The member cache around a snapshot's text: what json::encode(CloudLocalCache) gives for a cache whose
// snapshot encodes to `snapshotText` and whose base is `base` (the rest as in `rest`, whose own snapshot
// and base are not looked at), given to `write` piece by piece.
template <class Write>
void writeCloudCache(std::string_view snapshotText, const CloudRevision* base, const CloudLocalCache& rest, Write&& write);

namespace detail {
// The cache's keys after "snapshot", each with its leading comma, then the closing brace.
std::string cloudCacheTail(const CloudRevision* base, const CloudLocalCache& rest);
} // namespace detail

template <class Write>
void writeCloudCache(std::string_view snapshotText, const CloudRevision* base, const CloudLocalCache& rest, Write&& write)
{
    write(std::string_view("{\"snapshot\":"));
    write(snapshotText);
    write(std::string_view(detail::cloudCacheTail(base, rest)));
}

} // namespace learnkit
