#include "learnkit/cloud/cloud_snapshot_text.hpp"

#include "learnkit/support/cancellation.hpp"
#include "learnkit/support/json_stream_writer.hpp"

#include <type_traits>
#include <vector>

namespace learnkit {

namespace {

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

// The stream writer's field visitor, with a look at the stop token every few list elements.
class StoppableFields {
public:
    StoppableFields(json::stream::Output& o, const std::stop_token& stop) : o_(o), stop_(stop) {}

    template <class T>
    void operator()(std::string_view name, const T& value)
    {
        if constexpr (requires { value.has_value(); }) {
            if (!value) return;
        }
        if (!first_) o_.raw(',');
        first_ = false;
        o_.fieldKey(name);
        if constexpr (IsVector<T>::value) {
            o_.raw('[');
            for (std::size_t i = 0; i < value.size(); ++i) {
                if (i % 64 == 0) throwIfCancelled(stop_);
                if (i) o_.raw(',');
                json::stream::write(o_, value[i]);
            }
            o_.raw(']');
        } else {
            json::stream::write(o_, value);
        }
    }
    template <class T>
    void operator()(std::string_view name, const T& value, json::OrDefault)
    {
        (*this)(name, value);
    }

private:
    json::stream::Output& o_;
    const std::stop_token& stop_;
    bool first_ = true;
};

// The cache's fields after the snapshot, which comes first in the declaration, as the writer writes them.
struct AfterSnapshot {
    json::stream::Output& o;
    const CloudRevision* base;
    template <class T>
    void operator()(std::string_view name, const T& value)
    {
        if (name == "snapshot") return;
        if constexpr (std::is_same_v<T, std::optional<CloudRevision>>) {
            if (!base) return;
            o.raw(',');
            o.fieldKey(name);
            json::stream::write(o, *base);
            return;
        } else if constexpr (requires { value.has_value(); }) {
            if (!value) return;
        }
        o.raw(',');
        o.fieldKey(name);
        json::stream::write(o, value);
    }
};

} // namespace

void encodeCloudSnapshot(const LearningStore& learning, const std::optional<QuestionBank>& bank, std::string& out,
                         const std::stop_token& stop)
{
    out.clear();
    json::stream::Output o(out);
    // CloudSnapshot's fields, by hand: the records are written where they are, not from a snapshot made of them.
    o.raw('{');
    o.fieldKey("schemaVersion");
    o.integer(CloudSnapshot{}.schemaVersion);
    o.raw(',');
    o.fieldKey("learning");
    o.raw('{');
    StoppableFields records(o, stop);
    fields(records, const_cast<LearningStore&>(learning)); // the visitor only reads
    o.raw('}');
    if (bank) {
        o.raw(',');
        o.fieldKey("bank");
        json::stream::write(o, *bank);
    }
    o.raw('}');
}

namespace detail {

std::string cloudCacheTail(const CloudRevision* base, const CloudLocalCache& rest)
{
    std::string out;
    json::stream::Output o(out);
    AfterSnapshot tail{o, base};
    fields(tail, const_cast<CloudLocalCache&>(rest)); // the visitor only reads
    o.raw('}');
    return out;
}

} // namespace detail

} // namespace learnkit
