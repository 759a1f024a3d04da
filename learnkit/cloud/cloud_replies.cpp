#include "learnkit/cloud/cloud_replies.hpp"

#include "learnkit/support/json.hpp"
#include "learnkit/support/json_stream_reader.hpp"
#include "learnkit/support/study_error.hpp"

namespace learnkit::cloudreply {

namespace {

struct Failure {
    std::string code;
    std::string message;
};
template <class V>
void fields(V& v, Failure& f)
{
    v("code", f.code);
    v("message", f.message);
}

struct OK {
    bool ok = false;
};
template <class V>
void fields(V& v, OK& o)
{
    v("ok", o.ok);
}

struct List {
    std::vector<CloudBackup> backups;
};
template <class V>
void fields(V& v, List& l)
{
    v("backups", l.backups);
}

} // namespace

CloudSession login(std::string_view body) { return json::decode<CloudSession>(body); }

void logout(std::string_view body) { json::decode<OK>(body); }

CloudRevision pull(std::string_view body)
{
    // Streamed: a large member's snapshot as a document would cost many times its size.
    auto reply = json::decodeStream<CloudRevision>(body);
    const bool paired = reply.revision >= 0 && reply.snapshot.has_value() == (reply.revision != 0);
    if (!paired) throw StudyError::storage("云端同步版本无效。");
    if (reply.snapshot) reply.snapshot->validated();
    return reply;
}

CloudRevision push(std::string_view body) { return json::decodeStream<CloudRevision>(body); }

std::vector<CloudBackup> backups(std::string_view body) { return json::decode<List>(body).backups; }

CloudServices services(std::string_view body) { return json::decode<CloudServices>(body); }

CloudAPIError failure(long status, std::string_view body)
{
    try {
        auto failure = json::decode<Failure>(body);
        return {status, std::move(failure.code), std::move(failure.message)};
    } catch (const json::Error&) {
        return {status, "http_error", "云端请求失败（" + std::to_string(status) + "），本地记录仍保留。"};
    }
}

} // namespace learnkit::cloudreply
