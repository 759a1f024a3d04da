#include "learnkit/records/question.hpp"

#include "learnkit/support/study_error.hpp"
#include "learnkit/support/text.hpp"

#include <cmath>
#include <set>

namespace learnkit {

namespace {

constexpr auto versionOrEmpty = "题库版本应为 1、2 或 3，且必须包含章节与题目。";
constexpr auto duplicateIDs = "章节 ID 和题目 ID 必须唯一。";
constexpr auto invalidContent = "题目章节、选项、正确答案或分值不合法。";
constexpr auto unusedChapter = "每个章节至少需要一道题。";

// Ids match under canonical equivalence: compare their NFC forms.
template <class Range, class Key>
std::set<std::string> distinctIDs(const Range& range, Key key)
{
    std::set<std::string> ids;
    for (const auto& element : range)
        if (!ids.insert(text::nfc(key(element))).second) throw StudyError::invalidBank(duplicateIDs);
    return ids;
}

bool validIn(const Question& q, std::int64_t schemaVersion, const std::set<std::string>& chapterIDs)
{
    return !q.id.empty() && chapterIDs.contains(text::nfc(q.chapterID)) && !q.prompt.empty() && q.validResponse() && q.points > 0
           && std::isfinite(q.points) && q.validGenerated() && (schemaVersion == 3 || !q.generated)
           && (schemaVersion != 1 || (!q.response && !q.context));
}

} // namespace

const QuestionBank& QuestionBank::validated() const
{
    if (schemaVersion < 1 || schemaVersion > 3 || chapters.empty() || questions.empty())
        throw StudyError::invalidBank(versionOrEmpty);
    const auto chapterIDs = distinctIDs(chapters, [](const Chapter& c) { return c.id; });
    distinctIDs(questions, [](const Question& q) { return q.id; });
    for (const auto& c : chapters)
        if (c.id.empty() || c.subject.empty() || c.title.empty()) throw StudyError::invalidBank(invalidContent);
    std::set<std::string> used;
    for (const auto& q : questions) {
        if (!validIn(q, schemaVersion, chapterIDs)) throw StudyError::invalidBank(invalidContent);
        used.insert(text::nfc(q.chapterID));
    }
    if (used.size() != chapterIDs.size()) throw StudyError::invalidBank(unusedChapter);
    return *this;
}

} // namespace learnkit
