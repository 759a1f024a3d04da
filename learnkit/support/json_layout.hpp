#pragma once

#include <cstddef>
#include <type_traits>
#include <vector>

// Where the fields of a record's stored form lie in its text, and within its list fields each
// element: what lets a writer copy the bytes of unchanged records from the text last written
// instead of encoding them again.
namespace learnkit::json {

struct FieldPlace {
    bool list = false;
    bool present = false;
    std::size_t start = 0; // where the field would begin: right after the value of the field before
    std::size_t begin = 0; // its value's bytes: [begin, end)
    std::size_t end = 0;
    std::size_t count = 0;          // lists: elements
    std::vector<std::size_t> ends;  // lists: where each element ends, counted from begin + 1
};

// One place per field of the record, in the order of its field list; `size` is the text's length.
struct Layout {
    std::vector<FieldPlace> fields;
    std::size_t size = 0;
};

// Fields written element by element.
template <class F>
constexpr bool isListField = requires(const F& f)
{
    typename F::value_type;
    f.begin();
    f.size();
    requires std::is_same_v<F, std::vector<typename F::value_type>>;
};

} // namespace learnkit::json
