#include "learnkit/insights/report_digest_input.hpp"

#include "learnkit/support/crypto.hpp"
#include "learnkit/support/json.hpp"
#include "learnkit/support/parallel_for.hpp"
#include "learnkit/support/sha256_stream.hpp"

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

void AnswerTexts::follow(const std::vector<Attempt>& list, const RecordChanges& changes)
{
    const auto mark = changes.mark();
    if (mark.identity != seen_.identity) {
        entries_.clear();
        order_.clear();
        states_.clear();
    } else if (const auto* field = changes.field("attempts"); field && field->latest > seen_.stamp) {
        const auto n = std::min(entries_.size(), list.size());
        for (std::size_t j = 0; j < n; ++j)
            if (field->of(j) > seen_.stamp) entries_[j] = {};
    }
    entries_.resize(list.size());
    base_ = list.data();
    seen_ = mark;
}

std::uint32_t AnswerTexts::indexOf(const Attempt& answer) const
{
    const auto* end = base_ + entries_.size();
    if (!base_ || std::less<const Attempt*>{}(&answer, base_) || !std::less<const Attempt*>{}(&answer, end)) return elsewhere;
    return static_cast<std::uint32_t>(&answer - base_);
}

std::string_view AnswerTexts::text(const Attempt& answer)
{
    const auto index = indexOf(answer);
    if (index == elsewhere) {
        ++encoded_;
        scratch_ = json::encode(answer, json::Form::fingerprint);
        return scratch_;
    }
    auto& entry = entries_[index];
    if (!entry.valid) {
        entry.text = json::encode(answer, json::Form::fingerprint);
        entry.valid = true;
        ++encoded_;
    }
    return entry.text;
}

std::size_t AnswerTexts::encodeAhead(const std::vector<const Attempt*>& list, std::size_t from, std::stop_token stop)
{
    std::vector<std::uint32_t> missing;
    for (std::size_t i = from; i < list.size(); ++i)
        if (const auto index = indexOf(*list[i]); index != elsewhere && !entries_[index].valid) missing.push_back(index);
    std::sort(missing.begin(), missing.end()); // each entry once, and neighbours to one thread
    missing.erase(std::unique(missing.begin(), missing.end()), missing.end());
    forEachOnThreads(missing.size(), answersPerThread, [&](std::size_t k) {
        // One writer per thread, its text copied out at its size: no growth of each answer's text
        // and no room left over in it (the texts stay in memory between reports).
        if (stop.stop_requested()) return;
        thread_local json::Writer writer(json::Form::fingerprint);
        auto& entry = entries_[missing[k]];
        try {
            writer.restart();
            json::write(writer, base_[missing[k]]);
            entry.text.assign(writer.text());
        } catch (...) {
            return; // left to text(), which throws on the caller's thread
        }
        entry.valid = true;
    });
    return static_cast<std::size_t>(
        std::count_if(missing.begin(), missing.end(), [&](std::uint32_t index) { return entries_[index].valid; }));
}

namespace {

// Feeds bytes to the hash in pieces of about a megabyte; long ones go straight through.
class HashFeed {
public:
    explicit HashFeed(Sha256Stream& hash) : hash_(hash) {}

    void append(std::string_view bytes)
    {
        if (bytes.size() >= largePiece) {
            // A kept answer's bytes: hashed where they are rather than copied first.
            flush();
            hash_.update(bytes);
            return;
        }
        pending_ += bytes;
        if (pending_.size() >= (std::size_t{1} << 20)) flush();
    }
    void flush()
    {
        hash_.update(pending_);
        pending_.clear();
    }
    Sha256Stream& hash() { return hash_; }

private:
    static constexpr std::size_t largePiece = 512;

    Sha256Stream& hash_;
    std::string pending_;
};

} // namespace

// The answers' list of a digest when its bytes are kept: from the last kept state before the first
// answer whose place or bytes changed since the last digest. `leading`: the list is the input's
// first member, so the bytes before it never change.
class AnswerListHashing {
public:
    // A stop asked for leaves the states hashed so far, and a digest that must not be used.
    static void put(AnswerTexts& t, const std::vector<const Attempt*>& list, HashFeed& feed, bool leading,
                    std::stop_token stop)
    {
        feed.append("[");
        feed.flush();
        std::vector<std::uint32_t> order(list.size());
        for (std::size_t i = 0; i < list.size(); ++i) order[i] = t.indexOf(*list[i]);
        std::size_t same = 0;
        if (leading)
            while (same < order.size() && same < t.order_.size() && order[same] == t.order_[same]
                   && order[same] != AnswerTexts::elsewhere && t.entries_[order[same]].valid)
                ++same;
        t.states_.resize(std::min(same / AnswerTexts::answersPerState, t.states_.size()));
        const std::size_t start = t.states_.size() * AnswerTexts::answersPerState;
        if (!t.states_.empty()) feed.hash() = t.states_.back();
        t.encoded_ += t.encodeAhead(list, start, stop);
        std::size_t i = start;
        for (; i < list.size(); ++i) {
            if (i % AnswerTexts::answersPerState == 0 && stop.stop_requested()) break;
            if (i > 0) feed.append(",");
            feed.append(t.text(*list[i]));
            if (leading && (i + 1) % AnswerTexts::answersPerState == 0) {
                feed.flush();
                t.states_.push_back(feed.hash());
            }
        }
        feed.append("]");
        if (leading)
            t.order_ = std::move(order);
        else
            t.order_.clear();
        t.hashedByLast_ = i - start;
        t.encodedByLast_ = std::exchange(t.encoded_, 0);
    }
};

namespace {

// The bytes of encoded(inputs), fed to the hash in pieces: a long history never stands whole in
// memory. The input's members are written in key order like the canonical form; lists element by
// element.
class StreamedEncoding {
public:
    StreamedEncoding(Sha256Stream& hash, AnswerTexts* answers, std::stop_token stop = {})
        : feed_(hash), answers_(answers), stop_(std::move(stop))
    {
    }

    template <class T>
    void operator()(std::string_view name, const T& value)
    {
        if constexpr (requires { value.has_value(); }) {
            if (!value) return;
        }
        members_.push_back({name, [this, &value](bool leading) { put(value, leading); }});
    }

    void finish()
    {
        std::stable_sort(members_.begin(), members_.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
        feed_.append("{");
        for (std::size_t i = 0; i < members_.size(); ++i) {
            if (i > 0) feed_.append(",");
            feed_.append(json::encode(std::string(members_[i].name), json::Form::fingerprint));
            feed_.append(":");
            members_[i].write(i == 0);
        }
        feed_.append("}");
        feed_.flush();
    }

private:
    struct Member {
        std::string_view name;
        std::function<void(bool leading)> write;
    };

    template <class T>
    void put(const T& value, bool leading)
    {
        if constexpr (std::is_same_v<T, std::vector<const Attempt*>>) {
            if (answers_) {
                AnswerListHashing::put(*answers_, value, feed_, leading, stop_);
                return;
            }
        }
        if constexpr (requires {
                          typename T::value_type;
                          value.begin();
                          requires std::is_same_v<T, std::vector<typename T::value_type>>;
                      }) {
            feed_.append("[");
            for (std::size_t i = 0; i < value.size(); ++i) {
                if (i > 0) feed_.append(",");
                feed_.append(json::encode(value[i], json::Form::fingerprint));
            }
            feed_.append("]");
        } else {
            feed_.append(json::encode(value, json::Form::fingerprint));
        }
    }

    HashFeed feed_;
    AnswerTexts* answers_;
    std::stop_token stop_;
    std::vector<Member> members_;
};

void hashInto(Sha256Stream& hash, const Inputs& inputs, AnswerTexts* answers, std::stop_token stop = {})
{
    StreamedEncoding encoding(hash, answers, std::move(stop));
    fields(encoding, const_cast<Inputs&>(inputs)); // only read
    encoding.finish();
}

} // namespace

std::string digest(const Inputs& inputs, AnswerTexts* answers)
{
    Sha256Stream hash;
    hashInto(hash, inputs, answers);
    return hash.finishHex();
}

void hashAhead(AnswerTexts& answers, std::vector<const Attempt*> list, std::stop_token stop)
{
    // The answers lead a digest's bytes, so the states over them are those of any digest over
    // the same answers, whatever else it holds.
    Inputs inputs;
    inputs.attempts = std::move(list);
    Sha256Stream hash;
    hashInto(hash, inputs, &answers, std::move(stop));
}

} // namespace learnkit::ReportDigest
