#include "learnkit/records/question.hpp"
#include "learnkit/support/json.hpp"
#include "learnkit/support/study_error.hpp"
#include "support/question_fixtures.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace learnkit {
namespace {

constexpr auto versionOrEmpty = "题库版本应为 1、2 或 3，且必须包含章节与题目。";
constexpr auto duplicateIDs = "章节 ID 和题目 ID 必须唯一。";
constexpr auto invalidContent = "题目章节、选项、正确答案或分值不合法。";
constexpr auto unusedChapter = "每个章节至少需要一道题。";

QuestionBank bank(std::int64_t version = 1)
{
    return {version,
            {{"c1", "数学", "代数"}, {"c2", "数学", "几何"}},
            {testsupport::choiceQuestion("q1", "c1"), testsupport::choiceQuestion("q2", "c2")}};
}

QuestionBank curriculumBank(std::int64_t version)
{
    auto q = testsupport::choiceQuestion("q1", "cambridge-2027-0580-1");
    q.context = testsupport::mathsContext("1");
    return {version, {{"cambridge-2027-0580-1", "数学 · 0580", "1 数与运算"}}, {q}};
}

QuestionBank generatedBank(std::int64_t version)
{
    return {version, {{"cambridge-2027-0580-1", "数学 · 0580", "1 数与运算"}}, {testsupport::generatedQuestion()}};
}

TEST(QuestionBank, ValidationMessagesInCheckOrder)
{
    struct Case {
        const char* what;
        std::function<QuestionBank()> make;
        const char* message; // nullptr: valid
    };
    const Case cases[] = {
        {"valid version 1", [] { return bank(); }, nullptr},
        {"version 0",
         [] {
             auto b = bank();
             b.schemaVersion = 0;
             return b;
         },
         versionOrEmpty},
        {"version 4, everything else wrong too",
         [] {
             auto b = bank();
             b.schemaVersion = 4;
             b.chapters.push_back(b.chapters[0]);
             return b;
         },
         versionOrEmpty},
        {"no chapters",
         [] {
             auto b = bank();
             b.chapters.clear();
             return b;
         },
         versionOrEmpty},
        {"no questions",
         [] {
             auto b = bank();
             b.questions.clear();
             return b;
         },
         versionOrEmpty},
        {"duplicate chapter before empty title",
         [] {
             auto b = bank();
             b.chapters[1] = b.chapters[0];
             b.chapters[0].title.clear();
             return b;
         },
         duplicateIDs},
        {"duplicate question ids",
         [] {
             auto b = bank();
             b.questions[1].id = "q1";
             return b;
         },
         duplicateIDs},
        {"canonically equal chapter ids",
         [] {
             auto b = bank();
             b.chapters[0].id = "caf\xC3\xA9";
             b.chapters[1].id = "cafe\xCC\x81";
             return b;
         },
         duplicateIDs},
        {"empty chapter title",
         [] {
             auto b = bank();
             b.chapters[0].title.clear();
             return b;
         },
         invalidContent},
        {"chapter named by no question, after questions pass",
         [] {
             auto b = bank();
             b.chapters.push_back({"c3", "s", "t"});
             return b;
         },
         unusedChapter},
        {"question in unknown chapter",
         [] {
             auto b = bank();
             b.questions[1].chapterID = "c9";
             return b;
         },
         invalidContent},
        {"question chapter in decomposed form",
         [] {
             auto b = bank();
             b.chapters[0].id = "caf\xC3\xA9";
             b.questions[0].chapterID = "cafe\xCC\x81";
             return b;
         },
         nullptr},
        {"empty question id",
         [] {
             auto b = bank();
             b.questions[0].id.clear();
             return b;
         },
         invalidContent},
        {"question id of a space",
         [] {
             auto b = bank();
             b.questions[0].id = " ";
             return b;
         },
         nullptr},
        {"empty prompt",
         [] {
             auto b = bank();
             b.questions[0].prompt.clear();
             return b;
         },
         invalidContent},
        {"invalid answer form",
         [] {
             auto b = bank();
             b.questions[0].correctIndex = 5;
             return b;
         },
         invalidContent},
        {"half a point",
         [] {
             auto b = bank();
             b.questions[0].points = 0.5;
             return b;
         },
         nullptr},
        {"zero points",
         [] {
             auto b = bank();
             b.questions[0].points = 0;
             return b;
         },
         invalidContent},
        {"negative points",
         [] {
             auto b = bank();
             b.questions[0].points = -1;
             return b;
         },
         invalidContent},
        {"infinite points",
         [] {
             auto b = bank();
             b.questions[0].points = INFINITY;
             return b;
         },
         invalidContent},
        {"NaN points",
         [] {
             auto b = bank();
             b.questions[0].points = NAN;
             return b;
         },
         invalidContent},
        {"context in version 1", [] { return curriculumBank(1); }, invalidContent},
        {"context in version 2", [] { return curriculumBank(2); }, nullptr},
        {"response in version 1",
         [] {
             auto b = bank();
             auto& q = b.questions[0];
             q.options.clear();
             q.correctIndex = -1;
             q.response = testsupport::numericResponse();
             return b;
         },
         invalidContent},
        {"generated in version 2", [] { return generatedBank(2); }, invalidContent},
        {"generated in version 3", [] { return generatedBank(3); }, nullptr},
        {"invalid generated record in version 3",
         [] {
             auto b = generatedBank(3);
             b.questions[0].generated.edit().model.clear();
             return b;
         },
         invalidContent},
    };
    for (const auto& c : cases) {
        const auto b = c.make();
        if (!c.message) {
            EXPECT_NO_THROW(b.validated()) << c.what;
            continue;
        }
        try {
            b.validated();
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const StudyError& e) {
            EXPECT_EQ(e.kind(), StudyError::Kind::invalidBank) << c.what;
            EXPECT_STREQ(e.what(), c.message) << c.what;
        }
    }
}

TEST(QuestionBank, ValidBankComesBackUnchangedAndRoundTrips)
{
    for (const auto& b : {bank(1), curriculumBank(2), generatedBank(3)}) {
        const auto& same = b.validated();
        EXPECT_EQ(&same, &b);
        const auto back = json::decode<QuestionBank>(json::encode(b));
        EXPECT_EQ(back.questions, b.questions);
        EXPECT_EQ(back.chapters, b.chapters);
        EXPECT_NO_THROW(back.validated());
    }
}

TEST(QuestionBank, FileFormatRequiresTheFirstSevenQuestionKeys)
{
    const std::string ok
        = R"({"schemaVersion":1,"extra":true,"chapters":[{"id":"c","subject":"s","title":"t"}],)"
          R"("questions":[{"id":"q","chapterID":"c","prompt":"p","options":["a","b"],"correctIndex":0,"explanation":"","points":1,"response":null}]})";
    EXPECT_NO_THROW(json::decode<QuestionBank>(ok).validated());
    for (const auto& [from, to] :
         std::vector<std::pair<std::string, std::string>>{{R"("explanation":"",)", ""},
                                                          {R"("points":1)", R"("points":"1")"},
                                                          {R"("correctIndex":0)", R"("correctIndex":0.5)"},
                                                          {R"("schemaVersion":1)", R"("schemaVersion":"1")"},
                                                          {R"("title":"t")", R"("title":null)"}}) {
        auto text = ok;
        text.replace(text.find(from), from.size(), to);
        EXPECT_THROW(json::decode<QuestionBank>(text), json::Error) << to;
    }
}

} // namespace
} // namespace learnkit
