/*
 * Plain data types for what answer a question expects and where it sits in the curriculum. Each
 * struct has a `fields` function that hands its members, with their key names, to a visitor, so
 * one list serves both reading and writing.
 */
#pragma once

#include "learnkit/records/course_catalog.hpp"
#include "learnkit/support/json_fields.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace learnkit {

enum class ResponseKind { numeric, written };

// Ties each kind to its text name; a new enumerator needs its own pair here.
template <>
struct json::EnumNames<ResponseKind> {
    static constexpr std::array values{std::pair{ResponseKind::numeric, std::string_view("numeric")},
                                       std::pair{ResponseKind::written, std::string_view("written")}};
};

// The expected response of a numeric or written question.
struct ResponseSpecification {
    ResponseKind kind = ResponseKind::numeric;
    std::optional<double> answer;
    std::optional<double> tolerance;
    std::optional<std::string> unit;
    std::vector<std::string> criteria;

    bool operator==(const ResponseSpecification&) const = default;
};

// The key strings belong to the stored form: changing one stops existing data from matching its
// member. The reference is non-const so a reading visitor can fill it in.
template <class V>
void fields(V& v, ResponseSpecification& r)
{
    v("kind", r.kind);
    v("answer", r.answer);
    v("tolerance", r.tolerance);
    v("unit", r.unit);
    v("criteria", r.criteria);
}

// Where a question sits in the curriculum.
struct CurriculumContext {
    std::string courseCode;
    std::int64_t examYear = CambridgeCurriculum::examYear;
    std::string syllabus;
    std::optional<CourseTier> tier;
    std::string topic; // a unit id, not a topic heading
    std::string quality;

    // Declared explicitly because the constructor below would otherwise suppress it.
    CurriculumContext() = default;
    // Takes no exam year, so `examYear` keeps its default until assigned separately.
    CurriculumContext(std::string courseCode, std::string syllabus, std::optional<CourseTier> tier, std::string topic,
                      std::string quality)
        : courseCode(std::move(courseCode)), syllabus(std::move(syllabus)), tier(tier), topic(std::move(topic)),
          quality(std::move(quality))
    {
    }

    bool operator==(const CurriculumContext&) const = default;
};

template <class V>
void fields(V& v, CurriculumContext& c)
{
    v("courseCode", c.courseCode);
    v("examYear", c.examYear);
    v("syllabus", c.syllabus);
    v("tier", c.tier);
    v("topic", c.topic);
    v("quality", c.quality);
}

} // namespace learnkit
