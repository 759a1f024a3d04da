#pragma once

#include "learnkit/records/chapter.hpp"
#include "learnkit/support/json_fields.hpp"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace learnkit {

enum class CourseTier { core, extended };

template <>
struct json::EnumNames<CourseTier> {
    static constexpr std::array values{std::pair{CourseTier::core, std::string_view("Core")},
                                       std::pair{CourseTier::extended, std::string_view("Extended")}};
};

inline constexpr std::array<CourseTier, 2> allCourseTiers{CourseTier::core, CourseTier::extended};
inline std::string_view rawValue(CourseTier tier) { return json::enumName(tier); }
inline std::optional<CourseTier> courseTier(std::string_view raw) { return json::enumFromName<CourseTier>(raw); }

struct CurriculumUnit {
    std::string id;
    std::string title;
    std::vector<std::string> topics;

    bool operator==(const CurriculumUnit&) const = default;
};

struct CambridgeCourse {
    std::string id;
    std::string title;
    std::string syllabus;
    std::string source; // HTTPS address of the official syllabus PDF
    bool tiered = false;
    std::vector<CurriculumUnit> units;

    std::vector<Chapter> chapters() const;
    CourseTier defaultTier() const;

    bool operator==(const CambridgeCourse&) const = default;
};

// The six 2027 courses, built once on first use and constant afterwards.
namespace CambridgeCurriculum {

inline constexpr int examYear = 2027;
// The exam board's website, which serves every course's syllabus PDF over HTTPS.
inline constexpr std::string_view syllabusHost = "www.cambridgeinternational.org";

const std::vector<CambridgeCourse>& courses();
// Every course's chapters, course by course in table order.
const std::vector<Chapter>& chapters();
// The course owning a chapter with exactly this id.
const CambridgeCourse* course(std::string_view chapterID);
// The course with this id.
const CambridgeCourse* courseWithID(std::string_view courseID);

std::string chapterID(std::string_view courseID, std::string_view unitID);

} // namespace CambridgeCurriculum

} // namespace learnkit
