#include "learnkit/records/attempt.hpp"

#include "learnkit/support/numbers.hpp"
#include "learnkit/support/study_error.hpp"
#include "learnkit/support/text.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <unordered_set>

namespace learnkit {

namespace {

constexpr std::size_t maximumAnswerLength = 20000;

// A decimal or hexadecimal literal with an optional sign, read the same whatever the process locale.
std::optional<double> typedNumber(std::string_view text)
{
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || text.front() == '+' || text.front() == '-') return std::nullopt;
    std::optional<double> value;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        const auto digits = text.substr(2);
        if (digits.front() == '+' || digits.front() == '-') return std::nullopt;
        double parsed = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), parsed, std::chars_format::hex);
        if (error == std::errc{} && end == digits.data() + digits.size()) value = parsed;
    } else {
        value = numbers::parseDouble(text);
    }
    if (value && negative) *value = -*value;
    return value;
}

Attempt answering(Uuid sessionID, const Question& question, Date date)
{
    Attempt attempt;
    attempt.id = Uuid::random();
    attempt.sessionID = sessionID;
    attempt.questionID = question.id;
    attempt.chapterID = question.chapterID;
    attempt.points = question.points;
    attempt.date = date;
    attempt.questionSnapshot = question;
    return attempt;
}

} // namespace

Attempt Attempt::choice(Uuid sessionID, const Question& question, std::int64_t selectedIndex, Date date)
{
    auto attempt = answering(sessionID, question, date);
    attempt.selectedIndex = selectedIndex;
    attempt.correct = selectedIndex == question.correctIndex;
    return attempt;
}

Attempt Attempt::typed(Uuid sessionID, const Question& question, std::string_view responseText, Date date)
{
    if (!question.response) throw StudyError::service("这道题需要选择选项。");
    auto text = text::trimmed(responseText);
    if (text.empty() || text::graphemeCount(text, maximumAnswerLength) > maximumAnswerLength)
        throw StudyError::service("请输入答案（最多 20000 字符）。");

    auto attempt = answering(sessionID, question, date);
    const auto& response = *question.response;
    if (response.kind == ResponseKind::numeric) {
        const auto number = typedNumber(text);
        if (!number || !std::isfinite(*number) || !response.answer)
            throw StudyError::service("请输入有限的数字，单位已在题目中指定。");
        const bool right
            = response.tolerance ? std::fabs(*number - *response.answer) <= *response.tolerance : *number == *response.answer;
        attempt.earnedPoints = right ? question.points : 0.0;
        attempt.gradedAt = date;
        attempt.correct = right;
    }
    attempt.responseText = std::move(text);
    return attempt;
}

bool Attempt::isUnanswered() const
{
    if (gradingStatus == GradingStatus::unanswered) return true;
    return !responseText && selectedIndex < 0 && !drawingPNG;
}

double Attempt::earned() const
{
    if (earnedPoints) return *earnedPoints;
    return correct ? points : 0;
}

void shareEqualParts(Attempt& attempt)
{
    if (!attempt.criterionMarks || !attempt.aiGrade) return;
    const auto& awards = attempt.aiGrade->awards;
    if (&*attempt.criterionMarks != &awards && *attempt.criterionMarks == awards)
        attempt.criterionMarks = attempt.aiGrade.part(&AIGrade::awards);
}

std::vector<const Attempt*> pointersTo(const std::vector<Attempt>& attempts)
{
    std::vector<const Attempt*> result;
    result.reserve(attempts.size());
    for (const auto& attempt : attempts) result.push_back(&attempt);
    return result;
}

std::vector<const Attempt*> earliestPerQuestion(std::vector<const Attempt*> attempts)
{
    std::stable_sort(attempts.begin(), attempts.end(), [](const Attempt* a, const Attempt* b) { return a->date < b->date; });
    std::unordered_set<std::string_view> seen;
    seen.reserve(attempts.size());
    std::vector<const Attempt*> earliest;
    for (const auto* attempt : attempts)
        if (seen.insert(attempt->questionID).second) earliest.push_back(attempt);
    return earliest;
}

} // namespace learnkit
