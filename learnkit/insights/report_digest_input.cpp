#include "learnkit/insights/report_digest_input.hpp"

#include "learnkit/support/crypto.hpp"
#include "learnkit/support/json.hpp"
#include "learnkit/support/sha256_stream.hpp"
#include "learnkit/support/value_hash.hpp"

#include <algorithm>
#include <functional>
#include <type_traits>
#include <utility>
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

std::string_view AnswerTexts::text(const Attempt& answer)
{
    const auto hash = json::valueHash(answer);
    auto [it, added] = entries_.try_emplace(answer.id);
    auto& entry = it->second;
    if (added || entry.hash != hash) {
        entry.text = json::encode(answer, json::Form::fingerprint);
        entry.hash = hash;
        ++encoded_;
    }
    entry.lastUsed = digests_ + 1;
    return entry.text;
}

void AnswerTexts::digestDone()
{
    ++digests_;
    encodedByLast_ = std::exchange(encoded_, 0);
    if (digests_ < keptFor) return;
    std::erase_if(entries_, [this](const auto& entry) { return entry.second.lastUsed + keptFor <= digests_; });
}

namespace {

// The bytes of encoded(inputs), fed to the hash in pieces: a long history never stands whole in
// memory. The input's members are written in key order like the canonical form; lists element by
// element.
class StreamedEncoding {
public:
    StreamedEncoding(Sha256Stream& hash, AnswerTexts* answers) : hash_(hash), answers_(answers) {}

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
        if constexpr (requires {
                          typename T::value_type;
                          value.begin();
                          requires std::is_same_v<T, std::vector<typename T::value_type>>;
                      }) {
            append("[");
            for (std::size_t i = 0; i < value.size(); ++i) {
                if (i > 0) append(",");
                if constexpr (std::is_same_v<T, std::vector<const Attempt*>>) {
                    if (answers_) {
                        append(answers_->text(*value[i]));
                        continue;
                    }
                }
                append(json::encode(value[i], json::Form::fingerprint));
            }
            append("]");
        } else {
            append(json::encode(value, json::Form::fingerprint));
        }
    }
    void append(std::string_view bytes)
    {
        if (bytes.size() >= largePiece) {
            // A kept answer's bytes: hashed where they are rather than copied first.
            hash_.update(pending_);
            pending_.clear();
            hash_.update(bytes);
            return;
        }
        pending_ += bytes;
        if (pending_.size() >= (std::size_t{1} << 20)) {
            hash_.update(pending_);
            pending_.clear();
        }
    }

    static constexpr std::size_t largePiece = 512;

    Sha256Stream& hash_;
    AnswerTexts* answers_;
    std::vector<Member> members_;
    std::string pending_;
};

} // namespace

std::string digest(const Inputs& inputs, AnswerTexts* answers)
{
    Sha256Stream hash;
    StreamedEncoding encoding(hash, answers);
    fields(encoding, const_cast<Inputs&>(inputs)); // only read
    encoding.finish();
    if (answers) answers->digestDone();
    return hash.finishHex();
}

} // namespace learnkit::ReportDigest
