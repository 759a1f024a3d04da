#include "learnkit/cloud/cloud_merge.hpp"

#include "learnkit/cloud/snapshot_normal_form.hpp"
#include "learnkit/support/json.hpp"
#include "learnkit/support/study_error.hpp"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace learnkit::CloudMerge {

namespace {

using Json = nlohmann::json;
using Version = const Json*; // null: the side has no such record

std::string canonical(const Json& object)
{
    json::Writer writer(json::Form::canonical);
    writer.raw(normalizedSnapshotValue(object));
    return writer.take();
}

Json objectOf(const CloudSnapshot& snapshot) { return json::parse(json::encode(snapshot)); }

std::optional<Json> objectOf(const std::optional<CloudSnapshot>& snapshot)
{
    if (!snapshot) return std::nullopt;
    return objectOf(*snapshot);
}

const Json& learningOf(const Json& top)
{
    static const Json none = Json::object();
    const auto learning = top.find("learning");
    return learning != top.end() && learning->is_object() ? *learning : none;
}

bool arrayOfObjects(const Json* value)
{
    return value && value->is_array()
           && std::all_of(value->begin(), value->end(), [](const Json& element) { return element.is_object(); });
}

const Json* member(const Json& object, const std::string& key)
{
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

// Records by id, in array order.
struct Index {
    std::vector<std::string> order;
    std::unordered_map<std::string, const Json*> byID;

    Version find(const std::string& id) const
    {
        const auto found = byID.find(id);
        return found == byID.end() ? nullptr : found->second;
    }
};

Index index(const Json& records)
{
    Index result;
    for (const auto& record : records) {
        const auto id = record.find("id");
        if (id == record.end() || !id->is_string() || !result.byID.emplace(id->get<std::string>(), &record).second)
            throw StudyError::storage("同步记录 ID 无效或重复。");
        result.order.push_back(id->get<std::string>());
    }
    return result;
}

struct Ordering {
    const char* field = nullptr; // nullptr: first-appearance order
    const char* label = "学习记录";
};

Ordering orderingOf(const std::string& key)
{
    static const std::map<std::string, Ordering, std::less<>> table = {
        {"students", {"createdAt", "学生资料"}},      {"sessions", {"startedAt", "学习会话或答卷"}},
        {"attempts", {"date", "答案或评分"}},         {"auditEvents", {"recordedAt", "学习记录"}},
        {"examPapers", {"createdAt", "学习记录"}},    {"questionArchive", {nullptr, "题目"}},
        {"calibrationCases", {nullptr, "学习记录"}},  {"calibrationReports", {nullptr, "学习记录"}},
        {"studyGoals", {"createdAt", "考试目标"}},    {"timeSpans", {"startedAt", "学习记录"}},
        {"reportSnapshots", {"generatedAt", "报告"}},
    };
    const auto found = table.find(key);
    return found == table.end() ? Ordering{} : found->second;
}

// The one version of a record (or the bank) that survives; throws `conflict` when both sides changed it.
Version decide(Version base, Version local, Version remote, const std::string& conflict)
{
    if (equalSnapshotValues(local, remote) || equalSnapshotValues(remote, base)) return local;
    if (equalSnapshotValues(local, base)) return remote;
    throw StudyError::storage(conflict);
}

double sortValue(const Json& record, const char* field)
{
    const auto value = record.find(field);
    return value != record.end() && value->is_number() ? value->get<double>() : 0;
}

Json mergeCollection(const std::string& key, const Json* base, const Json& local, const Json& remote)
{
    static const Json none = Json::array();
    const Json& baseRecords = arrayOfObjects(base) ? *base : none;
    const auto baseIndex = index(baseRecords);
    const auto localIndex = index(local);
    const auto remoteIndex = index(remote);

    const auto ordering = orderingOf(key);
    const std::string conflict
        = std::string("两台电脑同时修改了同一条") + ordering.label + "，已保留双方副本并暂停同步。请在账号页面选择要保留的版本。";
    auto merged = Json::array();
    std::unordered_set<std::string> seen;
    for (const auto* side : {&baseIndex, &localIndex, &remoteIndex}) {
        for (const auto& id : side->order) {
            if (!seen.insert(id).second) continue;
            const auto kept = decide(baseIndex.find(id), localIndex.find(id), remoteIndex.find(id), conflict);
            if (kept) merged.push_back(*kept);
        }
    }
    if (ordering.field) {
        std::stable_sort(merged.begin(), merged.end(), [field = ordering.field](const Json& a, const Json& b) {
            const auto x = sortValue(a, field), y = sortValue(b, field);
            if (x != y) return x < y;
            return a["id"].get_ref<const std::string&>() < b["id"].get_ref<const std::string&>();
        });
    }
    return merged;
}

Version optionalMember(const Json& object, const std::string& key)
{
    const auto* value = member(object, key);
    return value && !value->is_null() ? value : nullptr;
}

// The three-way merge over the snapshots' object forms.
CloudSnapshot mergeObjects(const std::optional<Json>& base, Json local, const std::optional<Json>& remote)
{
    if (!remote) {
        if (base) throw StudyError::storage("云端历史版本意外消失，已暂停同步。");
        auto snapshot = json::fromValue<CloudSnapshot>(local);
        snapshot.validated();
        return snapshot;
    }
    static const Json noBase = Json::object();
    const Json& baseTop = base ? *base : noBase;
    Json result = std::move(local);
    const Json& remoteTop = *remote;
    const Json& baseLearning = learningOf(baseTop);
    const Json& localLearning = learningOf(result);
    const Json& remoteLearning = learningOf(remoteTop);

    std::set<std::string> keys;
    for (const auto* learning : {&localLearning, &remoteLearning})
        for (const auto& [key, value] : learning->items())
            if (key != "activeStudentID") keys.insert(key);

    // Every key of the local records is merged below, so none needs copying first.
    Json merged = Json::object();
    for (const auto& key : keys) {
        const auto* localRecords = member(localLearning, key);
        const auto* remoteRecords = member(remoteLearning, key);
        if (!arrayOfObjects(localRecords) || !arrayOfObjects(remoteRecords)) throw StudyError::storage("同步资料格式无效。");
        merged[key] = mergeCollection(key, member(baseLearning, key), *localRecords, *remoteRecords);
    }

    merged.erase("activeStudentID");
    if (auto active = optionalMember(localLearning, "activeStudentID"))
        merged["activeStudentID"] = *active;
    else if (auto theirs = optionalMember(remoteLearning, "activeStudentID"))
        merged["activeStudentID"] = *theirs;
    result["learning"] = std::move(merged);

    const auto* localBank = optionalMember(result, "bank");
    const auto* bank = decide(optionalMember(baseTop, "bank"), localBank, optionalMember(remoteTop, "bank"),
                              "两台电脑同时修改了题库，已保留双方副本并暂停同步。");
    if (bank != localBank) {
        if (bank)
            result["bank"] = *bank;
        else
            result.erase("bank");
    }

    auto snapshot = json::fromValue<CloudSnapshot>(result);
    snapshot.validated();
    return snapshot;
}

} // namespace

bool same(const std::optional<CloudSnapshot>& a, const std::optional<CloudSnapshot>& b)
{
    if (!a || !b) return !a && !b;
    return same(json::encode(*a), b);
}

bool same(std::string_view aText, const std::optional<CloudSnapshot>& b)
{
    if (!b) return false;
    // Equal stored forms are equal in every respect; only different ones need the normal form.
    const auto bText = json::encode(*b);
    return aText == bText || canonical(json::parse(aText)) == canonical(json::parse(bText));
}

CloudSnapshot merge(const std::optional<CloudSnapshot>& base, const CloudSnapshot& local,
                    const std::optional<CloudSnapshot>& remote)
{
    return mergeObjects(objectOf(base), objectOf(local), objectOf(remote));
}

CloudSnapshot merge(const std::optional<CloudSnapshot>& base, std::string_view localText,
                    const std::optional<CloudSnapshot>& remote)
{
    return mergeObjects(objectOf(base), json::parse(localText), objectOf(remote));
}

CloudSnapshot merge(std::string_view baseText, std::string_view localText, const std::optional<CloudSnapshot>& remote)
{
    return mergeObjects(json::parse(baseText), json::parse(localText), objectOf(remote));
}

} // namespace learnkit::CloudMerge
