#pragma once

#include "learnkit/cloud/cloud_records.hpp"

#include <optional>
#include <string_view>

// Snapshot comparison and three-way merge by record id, over the snapshots' JSON form so that every field of every
// record takes part. Pure functions: no state, any thread.
namespace learnkit::CloudMerge {

// Both absent, or both present with the same canonical form (set-like lists and collections in id order, keys
// sorted).
bool same(const std::optional<CloudSnapshot>& a, const std::optional<CloudSnapshot>& b);

// Keeps every change only one side made since `base`; a record or the bank changed differently on both sides (or
// changed on one and deleted on the other) is a conflict. The active student prefers this machine. The result has
// passed CloudSnapshot::validated(). Throws StudyError::storage for conflicts and malformed input, and passes on
// decoding and validation errors.
CloudSnapshot merge(const std::optional<CloudSnapshot>& base, const CloudSnapshot& local,
                    const std::optional<CloudSnapshot>& remote);

// The same with a side already in its stored JSON form (encodeCloudSnapshot()), so that records encoded
// where they live need not be copied into a snapshot first.
bool same(std::string_view aText, const std::optional<CloudSnapshot>& b);
CloudSnapshot merge(const std::optional<CloudSnapshot>& base, std::string_view localText,
                    const std::optional<CloudSnapshot>& remote);
CloudSnapshot merge(std::string_view baseText, std::string_view localText, const std::optional<CloudSnapshot>& remote);

} // namespace learnkit::CloudMerge
