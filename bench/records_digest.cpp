/*
 * Hashes a store one top-level field at a time and compares two such results. digestOf hands a
 * visitor to learnkit::fields, which calls it with a name and a value; each call appends one
 * entry, so entries lie in visiting order, and differences relies on that order to pair them.
 */
#include "bench/records_digest.hpp"

#include "learnkit/support/crypto.hpp"
#include "learnkit/support/json.hpp"

#include <string_view>

namespace benchfixture {

namespace {

// Visits the records' fields as the records file's writer does.
struct ListDigests {
    template <class T, class... Options>
    void operator()(std::string_view name, const T& value, Options...)
    {
        // An empty optional counts 0 and a present one 1, even if the value inside has a size; a
        // value with neither test keeps 1.
        std::size_t length = 1;
        if constexpr (requires { value.has_value(); })
            length = value.has_value() ? 1 : 0;
        else if constexpr (requires { value.size(); })
            length = value.size();
        digest.lists.push_back({std::string(name), length, learnkit::sha256Hex(learnkit::json::encode(value))});
    }
    RecordsDigest digest;
};

} // namespace

RecordsDigest digestOf(const learnkit::LearningStore& records)
{
    ListDigests visitor;
    learnkit::fields(visitor, const_cast<learnkit::LearningStore&>(records)); // the visitor only reads
    return std::move(visitor.digest);
}

std::vector<std::string> differences(const RecordsDigest& a, const RecordsDigest& b, const std::string& nameOfA,
                                     const std::string& nameOfB)
{
    std::vector<std::string> found;
    // Pairs by position up to the shorter list. The hash decides, so changed content of equal
    // length is still reported, as "(A: 5, B: 5)".
    for (std::size_t i = 0; i < a.lists.size() && i < b.lists.size(); ++i) {
        const auto& x = a.lists[i];
        const auto& y = b.lists[i];
        if (x.sha256 != y.sha256)
            found.push_back(x.name + " (" + nameOfA + ": " + std::to_string(x.length) + ", " + nameOfB + ": "
                            + std::to_string(y.length) + ")");
    }
    if (a.lists.size() != b.lists.size()) found.push_back("the number of lists");
    return found;
}

} // namespace benchfixture
