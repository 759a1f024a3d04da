#include "learnkit/cloud/cloud_merge.hpp"

#include "learnkit/cloud/snapshot_normal_form.hpp"
#include "learnkit/support/json.hpp"
#include "learnkit/support/json_stream_reader.hpp"
#include "learnkit/support/study_error.hpp"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>

// The snapshots are merged and compared as records, one record's JSON at a time: a whole snapshot as a JSON
// document costs many times its text, and a member's history is large.
namespace learnkit::CloudMerge {

namespace {

// One side's version of a record (or the bank), its JSON made once when a comparison needs it.
template <class T>
class Version {
public:
    explicit Version(const T* record) : record_(record) {}
    const T* record() const { return record_; }
    const std::string& text() const
    {
        if (!text_) text_ = json::encode(*record_);
        return *text_;
    }

private:
    const T* record_;
    mutable std::optional<std::string> text_;
};

template <class T>
bool equal(const Version<T>& a, const Version<T>& b)
{
    if (!a.record() || !b.record()) return !a.record() && !b.record();
    if (a.record() == b.record() || a.text() == b.text()) return true;
    return normalizedSnapshotValue(json::parse(a.text())) == normalizedSnapshotValue(json::parse(b.text()));
}

// The one version of a record (or the bank) that survives; throws `conflict` when both sides changed it.
template <class T>
const T* decide(const T* base, const T* local, const T* remote, const std::string& conflict)
{
    const Version<T> b(base), l(local), r(remote);
    if (equal(l, r) || equal(r, b)) return local;
    if (equal(l, b)) return remote;
    throw StudyError::storage(conflict);
}

template <class T>
using IdOf = std::remove_cvref_t<decltype(std::declval<T>().id)>;

// Records by id, in list order.
template <class T>
struct Index {
    std::vector<const T*> order;
    std::unordered_map<IdOf<T>, const T*> byID;

    explicit Index(const std::vector<T>& records)
    {
        order.reserve(records.size());
        byID.reserve(records.size());
        for (const auto& record : records) {
            if (!byID.emplace(record.id, &record).second) throw StudyError::storage("同步记录 ID 无效或重复。");
            order.push_back(&record);
        }
    }

    const T* find(const IdOf<T>& id) const
    {
        const auto found = byID.find(id);
        return found == byID.end() ? nullptr : found->second;
    }
};

// How a merged collection is ordered (none: first appearance) and what its conflict names.
template <class T>
struct Collection {
    const char* label;
    Date (*orderedBy)(const T&) = nullptr;
};

template <class T>
std::vector<T> mergeCollection(const Collection<T>& kind, const std::vector<T>& base, const std::vector<T>& local,
                               const std::vector<T>& remote)
{
    const Index<T> baseIndex(base), localIndex(local), remoteIndex(remote);
    const std::string conflict
        = std::string("两台电脑同时修改了同一条") + kind.label + "，已保留双方副本并暂停同步。请在账号页面选择要保留的版本。";
    std::vector<const T*> kept;
    kept.reserve(std::max(local.size(), remote.size()));
    std::unordered_set<IdOf<T>> seen;
    for (const auto* side : {&baseIndex, &localIndex, &remoteIndex}) {
        for (const auto* record : side->order) {
            if (!seen.insert(record->id).second) continue;
            const auto* survivor
                = decide(baseIndex.find(record->id), localIndex.find(record->id), remoteIndex.find(record->id), conflict);
            if (survivor) kept.push_back(survivor);
        }
    }
    if (kind.orderedBy) {
        std::stable_sort(kept.begin(), kept.end(), [&kind](const T* a, const T* b) {
            const auto x = kind.orderedBy(*a), y = kind.orderedBy(*b);
            if (x != y) return x < y;
            return a->id < b->id;
        });
    }
    std::vector<T> merged;
    merged.reserve(kept.size());
    for (const auto* record : kept) merged.push_back(*record);
    return merged;
}

// Every record collection of the store with its merge rules, for `apply(collection, member)`.
template <class Apply>
void forEachCollection(Apply&& apply)
{
    apply(Collection<StudentProfile>{"学生资料", [](const StudentProfile& r) { return r.createdAt; }}, &LearningStore::students);
    apply(Collection<SessionRecord>{"学习会话或答卷", [](const SessionRecord& r) { return r.startedAt; }},
          &LearningStore::sessions);
    apply(Collection<Attempt>{"答案或评分", [](const Attempt& r) { return r.date; }}, &LearningStore::attempts);
    apply(Collection<AuditEvent>{"学习记录", [](const AuditEvent& r) { return r.recordedAt; }}, &LearningStore::auditEvents);
    apply(Collection<ExamPaper>{"学习记录", [](const ExamPaper& r) { return r.createdAt; }}, &LearningStore::examPapers);
    apply(Collection<Question>{"题目"}, &LearningStore::questionArchive);
    apply(Collection<CalibrationCase>{"学习记录"}, &LearningStore::calibrationCases);
    apply(Collection<CalibrationReport>{"学习记录"}, &LearningStore::calibrationReports);
    apply(Collection<StudyGoal>{"考试目标", [](const StudyGoal& r) { return r.createdAt; }}, &LearningStore::studyGoals);
    apply(Collection<StudyTimeSpan>{"学习记录", [](const StudyTimeSpan& r) { return r.startedAt; }}, &LearningStore::timeSpans);
    apply(Collection<StudyReport>{"报告", [](const StudyReport& r) { return r.generatedAt; }}, &LearningStore::reportSnapshots);
}

CloudSnapshot mergeSnapshots(const std::optional<CloudSnapshot>& base, const CloudSnapshot& local,
                             const std::optional<CloudSnapshot>& remote)
{
    if (!remote) {
        if (base) throw StudyError::storage("云端历史版本意外消失，已暂停同步。");
        local.validated();
        return local;
    }
    static const CloudSnapshot noBase;
    const auto& baseTop = base ? *base : noBase;
    CloudSnapshot result;
    result.schemaVersion = local.schemaVersion;
    forEachCollection([&](const auto& kind, auto member) {
        result.learning.*member = mergeCollection(kind, baseTop.learning.*member, local.learning.*member, remote->learning.*member);
    });
    result.learning.activeStudentID = local.learning.activeStudentID ? local.learning.activeStudentID
                                                                     : remote->learning.activeStudentID;
    const auto optionalBank = [](const CloudSnapshot& top) { return top.bank ? &*top.bank : nullptr; };
    if (const auto* bank = decide(optionalBank(baseTop), optionalBank(local), optionalBank(*remote),
                                  "两台电脑同时修改了题库，已保留双方副本并暂停同步。"))
        result.bank = *bank;
    result.validated();
    return result;
}

CloudSnapshot decoded(std::string_view text) { return json::decodeStream<CloudSnapshot>(text); }

bool hasDuplicateIDs(const LearningStore& store)
{
    bool duplicate = false;
    forEachCollection([&](const auto&, auto member) {
        const auto& records = store.*member;
        std::unordered_set<IdOf<typename std::remove_cvref_t<decltype(records)>::value_type>> ids;
        for (const auto& record : records) duplicate = duplicate || !ids.insert(record.id).second;
    });
    return duplicate;
}

// The normal form compared record by record: collections as sets by id, every other value as it stands.
bool sameRecords(const CloudSnapshot& a, const CloudSnapshot& b)
{
    if (a.schemaVersion != b.schemaVersion || a.learning.activeStudentID != b.learning.activeStudentID) return false;
    const auto optionalBank = [](const CloudSnapshot& top) { return top.bank ? &*top.bank : nullptr; };
    if (!equal(Version(optionalBank(a)), Version(optionalBank(b)))) return false;
    bool same = true;
    forEachCollection([&](const auto&, auto member) {
        const auto& left = a.learning.*member;
        const auto& right = b.learning.*member;
        if (!same || left.size() != right.size()) {
            same = false;
            return;
        }
        const Index rightIndex(right);
        for (const auto& record : left) {
            if (!equal(Version(&record), Version(rightIndex.find(record.id)))) {
                same = false;
                return;
            }
        }
    });
    return same;
}

std::string canonical(std::string_view text)
{
    json::Writer writer(json::Form::canonical);
    writer.raw(normalizedSnapshotValue(json::parse(text)));
    return writer.take();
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
    // Equal stored forms are equal in every respect; only different ones need comparing record by record.
    const auto bText = json::encode(*b);
    if (aText == bText) return true;
    const auto a = decoded(aText);
    // Records sharing an id have no set order to compare by: the whole normal form decides.
    if (hasDuplicateIDs(a.learning) || hasDuplicateIDs(b->learning)) return canonical(aText) == canonical(bText);
    return sameRecords(a, *b);
}

CloudSnapshot merge(const std::optional<CloudSnapshot>& base, const CloudSnapshot& local,
                    const std::optional<CloudSnapshot>& remote)
{
    return mergeSnapshots(base, local, remote);
}

CloudSnapshot merge(const std::optional<CloudSnapshot>& base, std::string_view localText,
                    const std::optional<CloudSnapshot>& remote)
{
    return mergeSnapshots(base, decoded(localText), remote);
}

CloudSnapshot merge(std::string_view baseText, std::string_view localText, const std::optional<CloudSnapshot>& remote)
{
    return mergeSnapshots(decoded(baseText), decoded(localText), remote);
}

} // namespace learnkit::CloudMerge
