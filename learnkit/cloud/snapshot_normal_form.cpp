#include "learnkit/cloud/snapshot_normal_form.hpp"

#include <algorithm>
#include <array>
#include <string>

namespace learnkit {

namespace {

std::string idText(const nlohmann::json& record)
{
    if (!record.is_object()) return {};
    const auto id = record.find("id");
    return id != record.end() && id->is_string() ? id->get<std::string>() : std::string();
}

bool arrayOf(const nlohmann::json& value, nlohmann::json::value_t type)
{
    return std::ranges::all_of(value, [type](const nlohmann::json& element) { return element.type() == type; });
}

} // namespace

bool isCloudCollectionKey(std::string_view key)
{
    static constexpr std::array<std::string_view, 11> keys = {
        "students",   "sessions",  "attempts",        "auditEvents",      "examPapers",         "questionArchive",
        "studyGoals", "timeSpans", "reportSnapshots", "calibrationCases", "calibrationReports",
    };
    return std::ranges::find(keys, key) != keys.end();
}

nlohmann::json normalizedSnapshotValue(const nlohmann::json& value, std::string_view key)
{
    if (value.is_object()) {
        auto result = nlohmann::json::object();
        for (const auto& [name, member] : value.items()) result[name] = normalizedSnapshotValue(member, name);
        return result;
    }
    if (!value.is_array()) return value;

    if (key == "chapterIDs" && arrayOf(value, nlohmann::json::value_t::string)) {
        auto sorted = value;
        std::sort(sorted.begin(), sorted.end(), [](const nlohmann::json& a, const nlohmann::json& b) {
            return a.get_ref<const std::string&>() < b.get_ref<const std::string&>();
        });
        return sorted;
    }
    auto result = nlohmann::json::array();
    for (const auto& element : value) result.push_back(normalizedSnapshotValue(element));
    if (isCloudCollectionKey(key) && arrayOf(value, nlohmann::json::value_t::object))
        std::stable_sort(result.begin(), result.end(),
                         [](const nlohmann::json& a, const nlohmann::json& b) { return idText(a) < idText(b); });
    return result;
}

bool equalSnapshotValues(const nlohmann::json* a, const nlohmann::json* b)
{
    if (!a || !b) return !a && !b;
    if (a == b) return true;
    return normalizedSnapshotValue(*a) == normalizedSnapshotValue(*b);
}

} // namespace learnkit
