#include "learnkit/insights/report_digest_input.hpp"

#include "learnkit/support/crypto.hpp"
#include "learnkit/support/json.hpp"
#include "learnkit/support/parallel_for.hpp"
#include "learnkit/support/sha256_stream.hpp"

#include <algorithm>
#include <functional>
#include <future>
#include <map>
#include <thread>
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

namespace {

// The values a session is written as; they live while it is written.
struct SessionValues {
    Uuid id;
    Date startedAt;
    std::optional<Date> endedAt;
    std::optional<Date> lastSeenAt;
    std::optional<MockInput> mock;
};

template <class V>
void fields(V& v, SessionValues& s)
{
    v("id", s.id);
    v("startedAt", s.startedAt);
    v("endedAt", s.endedAt);
    v("lastSeenAt", s.lastSeenAt);
    v("mock", s.mock);
}

MockInput mockInput(const MockSession& mock)
{
    // The sets iterate in ascending order already.
    MockInput input{&mock.paper.blueprint,
                    mock.completedAt,
                    mock.abandoned,
                    {mock.selectedOptions.begin(), mock.selectedOptions.end()},
                    {mock.voidedSlots.begin(), mock.voidedSlots.end()},
                    {}};
    for (const auto& [slot, question] : mock.paper.questions) input.questionIDs.emplace(slot, question.id);
    return input;
}

} // namespace

void SessionInput::writeJSON(json::Writer& w) const
{
    SessionValues values{record->id, record->startedAt, record->endedAt, record->lastSeenAt, std::nullopt};
    if (record->mock) values.mock = mockInput(*record->mock);
    json::write(w, values);
}

std::string encoded(const Inputs& inputs) { return json::encode(inputs, json::Form::fingerprint); }

void AnswerStates::follow(const std::vector<Attempt>& list, const RecordChanges& changes)
{
    if (!places_.follow(list, changes, "attempts")) {
        order_.clear();
        states_.clear();
    }
}

void SessionBytes::follow(const std::vector<SessionRecord>& list, const RecordChanges& changes)
{
    if (!places_.follow(list, changes, "sessions")) bytes_.clear();
    bytes_.resize(list.size());
}

namespace {

// A mock's paper makes a session long: a few sessions to a thread.
constexpr std::size_t sessionsPerRun = 16;
// A time span or a goal is a few dozen bytes: a thread started for a few of them costs more than
// encoding them, and a week's spans in short runs started dozens of threads.
constexpr std::size_t smallElementsPerRun = 512;

// Feeds bytes to the hash in pieces of about a megabyte; long ones go straight through.
class HashFeed {
public:
    explicit HashFeed(Sha256Stream& hash) : hash_(hash) {}

    void append(std::string_view bytes)
    {
        if (bytes.size() >= largePiece) {
            // An answer's bytes: hashed where they are rather than copied first.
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

template <class T>
const T& element(const T* pointer)
{
    return *pointer;
}

template <class T>
const T& element(const T& value)
{
    return value;
}

// A list's elements' bytes a window at a time, in list order: the next window is encoded on several
// threads while the caller hashes this one, and a long history's bytes never stand whole in memory.
// A run is the elements one thread encodes at once: more of the small ones.
template <class List>
class EncodedWindows {
public:
    // For bytes(from), bytes(from + 1)… in turn.
    EncodedWindows(const List& list, std::size_t from, std::size_t perRun)
        : list_(list), perRun_(perRun), first_(from), end_(from)
    {
        encodeAhead(from);
    }
    ~EncodedWindows()
    {
        if (encoding_.valid()) encoding_.wait(); // it writes spare_
    }
    EncodedWindows(const EncodedWindows&) = delete;
    EncodedWindows& operator=(const EncodedWindows&) = delete;

    std::string_view bytes(std::size_t i)
    {
        if (i == end_) {
            encoding_.get(); // rethrows what encoding threw
            std::swap(current_, spare_);
            first_ = i;
            end_ = std::min(i + runsPerWindow_ * perRun_, list_.size());
            encodeAhead(end_);
        }
        const auto& run = current_[(i - first_) / perRun_];
        const auto k = (i - first_) % perRun_;
        const auto from = k == 0 ? 0 : run.ends[k - 1];
        return std::string_view(run.text).substr(from, run.ends[k] - from);
    }

private:
    static constexpr std::size_t runsPerThread = 1;

    // Consecutive elements' bytes in one text, each ending where `ends` says; kept from window to
    // window, so their room is reused.
    struct Run {
        std::string text;
        std::vector<std::size_t> ends;
    };

    void encodeAhead(std::size_t from)
    {
        const auto count = std::min(runsPerWindow_ * perRun_, list_.size() - from);
        if (count == 0) return;
        spare_.resize(runsPerWindow_);
        encoding_ = std::async(std::launch::async, [this, from, count] {
            const auto runs = (count + perRun_ - 1) / perRun_;
            forEachOnThreads(runs, runsPerThread, [&](std::size_t r) {
                thread_local json::Writer writer(json::Form::fingerprint);
                auto& run = spare_[r];
                run.text.clear();
                run.ends.clear();
                for (auto i = from + r * perRun_; i < std::min(from + (r + 1) * perRun_, from + count); ++i) {
                    writer.restart();
                    json::write(writer, element(list_[i]));
                    run.text += writer.text();
                    run.ends.push_back(run.text.size());
                }
            });
        });
    }

    const List& list_;
    const std::size_t perRun_;
    // One processor is left to the hashing.
    const std::size_t runsPerWindow_ = runsPerThread * (std::max(std::thread::hardware_concurrency(), 2u) - 1);
    std::size_t first_;
    std::size_t end_;
    std::vector<Run> current_;
    std::vector<Run> spare_;
    std::future<void> encoding_;
};

} // namespace

// The answers' list of a digest when hash states are kept: from the last kept state before the
// first answer whose place or bytes changed since the last digest. `leading`: the list is the
// input's first member, so the bytes before it never change.
class AnswerListHashing {
public:
    static constexpr std::size_t answersPerRun = 128; // fewer are not worth a thread

    // A stop asked for leaves the states hashed so far, and a digest that must not be used.
    static void put(AnswerStates& t, const std::vector<const Attempt*>& list, HashFeed& feed, bool leading, std::stop_token stop)
    {
        feed.append("[");
        feed.flush();
        std::vector<std::uint32_t> order(list.size());
        for (std::size_t i = 0; i < list.size(); ++i) order[i] = t.places_.indexOf(*list[i]);
        std::size_t same = 0;
        if (leading)
            while (same < order.size() && same < t.order_.size() && order[same] == t.order_[same]
                   && t.places_.unchanged(order[same]))
                ++same;
        t.states_.resize(std::min(same / AnswerStates::answersPerState, t.states_.size()));
        const std::size_t start = t.states_.size() * AnswerStates::answersPerState;
        if (!t.states_.empty()) feed.hash() = t.states_.back();
        EncodedWindows windows(list, start, answersPerRun);
        std::size_t i = start;
        for (; i < list.size(); ++i) {
            if (i % AnswerStates::answersPerState == 0 && stop.stop_requested()) break;
            if (i > 0) feed.append(",");
            feed.append(windows.bytes(i));
            if (leading && (i + 1) % AnswerStates::answersPerState == 0) {
                feed.flush();
                t.states_.push_back(feed.hash());
            }
        }
        feed.append("]");
        // The states kept now are over the answers as they are: none of them counts as changed.
        t.places_.seenAll();
        if (leading)
            t.order_ = std::move(order);
        else
            t.order_.clear();
        t.hashedByLast_ = i - start;
    }
};

// The sessions' list of a digest when their bytes are kept: only those that changed since are
// encoded again.
class SessionListEncoding {
public:
    // Encodes the sessions of `list` whose bytes are not kept, on several threads, and keeps them
    // (until `stop` is asked). Those from elsewhere are given back, by their index in `list`.
    static std::map<std::size_t, std::string> fill(SessionBytes& kept, const std::vector<SessionInput>& list,
                                                   std::stop_token stop)
    {
        std::vector<std::uint32_t> places(list.size());
        std::vector<std::size_t> missing;
        for (std::size_t i = 0; i < list.size(); ++i) {
            places[i] = kept.places_.indexOf(*list[i].record);
            if (!kept.places_.unchanged(places[i])) missing.push_back(i);
        }
        std::vector<std::string> made(missing.size());
        forEachOnThreads(missing.size(), sessionsPerRun, [&](std::size_t m) {
            if (stop.stop_requested()) return;
            thread_local json::Writer writer(json::Form::fingerprint);
            writer.restart();
            json::write(writer, list[missing[m]]);
            made[m] = writer.text();
        });
        std::map<std::size_t, std::string> elsewhere;
        for (std::size_t m = 0; m < missing.size(); ++m) {
            if (made[m].empty()) continue; // stopped before it: never the bytes of a session
            const auto place = places[missing[m]];
            if (place == FollowedList<SessionRecord>::elsewhere) {
                elsewhere.emplace(missing[m], std::move(made[m]));
            } else {
                kept.bytes_[place] = std::move(made[m]);
                kept.places_.seen(place);
            }
        }
        kept.encodedByLast_ = missing.size();
        return elsewhere;
    }

    static void put(SessionBytes& kept, const std::vector<SessionInput>& list, HashFeed& feed)
    {
        const auto elsewhere = fill(kept, list, {});
        feed.append("[");
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (i > 0) feed.append(",");
            const auto place = kept.places_.indexOf(*list[i].record);
            feed.append(place == FollowedList<SessionRecord>::elsewhere ? elsewhere.at(i) : kept.bytes_[place]);
        }
        feed.append("]");
    }
};

namespace {

// The bytes of encoded(inputs), fed to the hash in pieces: a long history never stands whole in
// memory. The input's members are written in key order like the canonical form; lists element by
// element.
class StreamedEncoding {
public:
    StreamedEncoding(Sha256Stream& hash, AnswerStates* answers, SessionBytes* sessions, std::stop_token stop = {})
        : feed_(hash), answers_(answers), sessions_(sessions), stop_(std::move(stop))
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
        if constexpr (std::is_same_v<T, std::vector<SessionInput>>) {
            if (sessions_) {
                SessionListEncoding::put(*sessions_, value, feed_);
                return;
            }
        }
        if constexpr (requires {
                          typename T::value_type;
                          value.begin();
                          requires std::is_same_v<T, std::vector<typename T::value_type>>;
                      }) {
            // Any other list.
            constexpr bool sessions = std::is_same_v<T, std::vector<SessionInput>>;
            feed_.append("[");
            EncodedWindows windows(value, 0, sessions ? sessionsPerRun : smallElementsPerRun);
            for (std::size_t i = 0; i < value.size(); ++i) {
                if (i > 0) feed_.append(",");
                feed_.append(windows.bytes(i));
            }
            feed_.append("]");
        } else {
            feed_.append(json::encode(value, json::Form::fingerprint));
        }
    }

    HashFeed feed_;
    AnswerStates* answers_;
    SessionBytes* sessions_;
    std::stop_token stop_;
    std::vector<Member> members_;
};

void hashInto(Sha256Stream& hash, const Inputs& inputs, AnswerStates* answers, SessionBytes* sessions, std::stop_token stop = {})
{
    StreamedEncoding encoding(hash, answers, sessions, std::move(stop));
    fields(encoding, const_cast<Inputs&>(inputs)); // only read
    encoding.finish();
}

} // namespace

std::string digest(const Inputs& inputs, AnswerStates* answers, SessionBytes* sessions)
{
    Sha256Stream hash;
    hashInto(hash, inputs, answers, sessions);
    return hash.finishHex();
}

void hashAhead(AnswerStates& answers, std::vector<const Attempt*> list, std::stop_token stop)
{
    // The answers lead a digest's bytes, so the states over them are those of any digest over
    // the same answers, whatever else it holds.
    Inputs inputs;
    inputs.attempts = std::move(list);
    Sha256Stream hash;
    hashInto(hash, inputs, &answers, nullptr, std::move(stop));
}

void encodeAhead(SessionBytes& sessions, const std::vector<SessionInput>& list, std::stop_token stop)
{
    SessionListEncoding::fill(sessions, list, std::move(stop));
}

} // namespace learnkit::ReportDigest
