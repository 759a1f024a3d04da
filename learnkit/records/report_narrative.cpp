/*
 * Checks an AI narrative against the program's own facts and turns it into report text.
 * `validated` accepts or rejects the reply as a whole, while `rendered` looks up each cited fact
 * again and puts its text before the suggestion. Both need the same fact list, since paragraphs
 * carry only fact ids.
 */
#include "learnkit/records/report_narrative.hpp"

#include "learnkit/support/study_error.hpp"
#include "learnkit/support/text.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <set>
#include <string_view>

namespace learnkit {

namespace {

// Any script's decimal digits (ASCII, full-width, Arabic-Indic...); Chinese numerals are letters.
bool containsDecimalDigit(std::string_view utf8)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(utf8.data());
    const auto length = static_cast<std::int32_t>(utf8.size());
    std::int32_t i = 0;
    while (i < length) {
        UChar32 c = 0;
        U8_NEXT(bytes, i, length, c);
        // U8_NEXT advances `i` and gives a negative code point for malformed UTF-8, which is
        // passed over here rather than counted as a digit.
        if (c >= 0 && u_charType(c) == U_DECIMAL_DIGIT_NUMBER) return true;
    }
    return false;
}

bool statesNumberOrTrend(std::string_view suggestion)
{
    // Matched as plain substrings anywhere in the text, so "提高了" is refused even without a figure
    // beside it.
    static constexpr std::string_view refused[] = {"%", "提高了", "下降了"};
    return containsDecimalDigit(suggestion) || std::any_of(std::begin(refused), std::end(refused), [&](std::string_view word) {
               return suggestion.find(word) != std::string_view::npos;
           });
}

bool acceptable(const NarrativeParagraph& p, const std::set<std::string>& factIDs)
{
    return factIDs.contains(p.factID) && !text::isBlank(p.suggestion)
           && text::hasAtMostGraphemes(p.suggestion, ReportNarrative::suggestionLimit) && !statesNumberOrTrend(p.suggestion);
}

const ReportFact* fact(const std::vector<ReportFact>& facts, const std::string& id)
{
    const auto found = std::find_if(facts.begin(), facts.end(), [&](const ReportFact& f) { return f.id == id; });
    return found == facts.end() ? nullptr : &*found;
}

} // namespace

const ReportNarrative& ReportNarrative::validated(const std::vector<ReportFact>& facts) const
{
    std::set<std::string> factIDs;
    for (const auto& f : facts) factIDs.insert(f.id);
    std::set<std::string> cited;
    bool valid = !paragraphs.empty() && paragraphs.size() <= maxParagraphs;
    // `insert` reports false for an id already present, so citing "activity" twice makes the
    // narrative invalid.
    for (const auto& p : paragraphs) valid = valid && cited.insert(p.factID).second;
    for (const auto& p : paragraphs) valid = valid && acceptable(p, factIDs);
    if (!valid) throw StudyError::service("报告建议未通过事实引用校验，保留本地报告。");
    return *this;
}

std::string ReportNarrative::rendered(const std::vector<ReportFact>& facts) const
{
    std::string result;
    for (const auto& p : paragraphs) {
        const auto* cited = fact(facts, p.factID);
        // Does not rely on `validated` having run: an unknown id is skipped before the separator
        // is added, so no stray blank lines appear.
        if (!cited) continue;
        if (!result.empty()) result += "\n\n";
        result += cited->text + "\n" + p.suggestion;
    }
    return result;
}

} // namespace learnkit
