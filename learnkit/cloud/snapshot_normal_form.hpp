#pragma once

#include <nlohmann/json.hpp>

#include <string_view>

namespace learnkit {

// The keys of the learning store's record collections.
bool isCloudCollectionKey(std::string_view key);

// A JSON value with its unordered lists put in order: "chapterIDs" string lists sorted, record collections sorted by
// id (stable); every other list keeps its order. `key` is the member name the value stands under (empty at the top
// and for array elements).
nlohmann::json normalizedSnapshotValue(const nlohmann::json& value, std::string_view key = {});

// Equality of two optional (null: absent) JSON values in normal form: numbers by value, members in any order.
bool equalSnapshotValues(const nlohmann::json* a, const nlohmann::json* b);

} // namespace learnkit
