#pragma once

#include "learnkit/support/json_fields.hpp"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace learnkit {

// How scores are shown. The raw values are also the labels the user sees.
enum class GradeStyle { percentage, letters };

template <>
struct json::EnumNames<GradeStyle> {
    static constexpr std::array values{std::pair{GradeStyle::percentage, std::string_view("百分制")},
                                       std::pair{GradeStyle::letters, std::string_view("A–E 等级")}};
};

inline constexpr std::array<GradeStyle, 2> allGradeStyles{GradeStyle::percentage, GradeStyle::letters};
inline std::string_view rawValue(GradeStyle style) { return json::enumName(style); }
inline std::optional<GradeStyle> gradeStyle(std::string_view raw) { return json::enumFromName<GradeStyle>(raw); }

// The lowest percentage that earns a letter.
struct GradeBoundary {
    std::string letter;
    double minimum = 0;

    bool operator==(const GradeBoundary&) const = default;
};

template <class V>
void fields(V& v, GradeBoundary& b)
{
    v("letter", b.letter);
    v("minimum", b.minimum);
}

// Letter boundaries from the best letter to the worst.
struct GradeScale {
    std::vector<GradeBoundary> boundaries;

    // Returns the scale unchanged, or throws StudyError::service unless it reads 100 ≥ A > B > C > D > E = 0.
    const GradeScale& validated() const;
    // The letter of the first boundary the score reaches; "E" when it reaches none.
    std::string letter(double percentage) const;
    // How a score is shown in `style`: its letter, or the percentage to `decimals` places.
    std::string label(double percentage, GradeStyle style, int decimals) const;

    bool operator==(const GradeScale&) const = default;
};

template <class V>
void fields(V& v, GradeScale& s)
{
    v("boundaries", s.boundaries);
}

} // namespace learnkit
