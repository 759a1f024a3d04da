#include "learnkit/insights/report_digest_input.hpp"

#include "learnkit/support/crypto.hpp"
#include "learnkit/support/json.hpp"
#include "learnkit/support/sha256_stream.hpp"

#include <algorithm>
#include <functional>
#include <type_traits>
#include <vector>

namespace learnkit::ReportDigest {

std::string goalString(const StudyGoal& goal)
{
    std::string result = goal.id.string() + ":" + goal.courseCode + ":";
    if (goal.tier) result += rawValue(*goal.tier);
    result += ":";
    bool first = true;
    for (const auto& chapter : goal.chapterIDs) { // a std::set: already ascending
        if (!first) result += ",";
        first = false;
        result += chapter;
    }
    return result;
}

std::string encoded(const Inputs& inputs) { return json::encode(inputs, json::Form::fingerprint); }

namespace {

// The bytes of encoded(inputs), fed to the hash in pieces: a long history never stands whole in
// memory. The input's members are written in key order like the canonical form; lists element by
// element.
class StreamedEncoding {
public:
    explicit StreamedEncoding(Sha256Stream& hash) : hash_(hash) {}

    template <class T>
    void operator()(std::string_view name, const T& value)
    {
        if constexpr (requires { value.has_value(); }) {
            if (!value) return;
        }
        members_.push_back({name, [this, &value] { put(value); }});
    }

    void finish()
    {
        std::stable_sort(members_.begin(), members_.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
        append("{");
        for (std::size_t i = 0; i < members_.size(); ++i) {
            if (i > 0) append(",");
            append(json::encode(std::string(members_[i].name), json::Form::fingerprint));
            append(":");
            members_[i].write();
        }
        append("}");
        hash_.update(pending_);
        pending_.clear();
    }

private:
    struct Member {
        std::string_view name;
        std::function<void()> write;
    };

    template <class T>
    void put(const T& value)
    {
        if constexpr (requires { typename T::value_type; value.begin(); requires std::is_same_v<T, std::vector<typename T::value_type>>; }) {
            append("[");
            for (std::size_t i = 0; i < value.size(); ++i) {
                if (i > 0) append(",");
                append(json::encode(value[i], json::Form::fingerprint));
            }
            append("]");
        } else {
            append(json::encode(value, json::Form::fingerprint));
        }
    }
    void append(std::string_view bytes)
    {
        pending_ += bytes;
        if (pending_.size() >= (std::size_t{1} << 20)) {
            hash_.update(pending_);
            pending_.clear();
        }
    }

    Sha256Stream& hash_;
    std::vector<Member> members_;
    std::string pending_;
};

} // namespace

std::string digest(const Inputs& inputs)
{
    Sha256Stream hash;
    StreamedEncoding encoding(hash);
    fields(encoding, const_cast<Inputs&>(inputs)); // only read
    encoding.finish();
    return hash.finishHex();
}

} // namespace learnkit::ReportDigest
