#include "learnkit/curriculum/demo_source.hpp"

#include "learnkit/curriculum/random_draws.hpp"
#include "learnkit/support/cancellation.hpp"
#include "learnkit/support/numbers.hpp"
#include "learnkit/support/study_error.hpp"

#include <algorithm>
#include <array>

namespace learnkit {

namespace {

struct DemoTask {
    std::string prompt;
    std::int64_t answer;
    std::string explanation;
    std::string seed;
};

DemoTask compose(std::string_view chapter, std::int64_t a, std::int64_t b, RandomSource& random)
{
    const auto n = [](std::int64_t value) { return numbers::integer(value); };
    const std::string seed = n(a) + "-" + n(b);
    if (chapter == "math-algebra")
        return {"解方程：" + n(a) + "x + " + n(b) + " = " + n(a * b + b) + "。x 的值是多少？", b,
                "两边先减去 " + n(b) + "，再除以 " + n(a) + "，得到 x = " + n(b) + "。", seed};
    if (chapter == "math-geometry")
        return {"一个长方形的长为 " + n(a) + " cm，宽为 " + n(b) + " cm。它的面积是多少 cm²？", a * b,
                "长方形面积 = 长 × 宽 = " + n(a) + " × " + n(b) + " = " + n(a * b) + " cm²。", seed};
    if (chapter == "physics-motion")
        return {"物体在 " + n(b) + " 秒内匀速移动 " + n(a * b) + " 米。速度是多少 m/s？", a,
                "速度 v = 路程 / 时间 = " + n(a * b) + " / " + n(b) + " = " + n(a) + " m/s。", seed};
    if (chapter == "physics-electricity")
        return {"电阻为 " + n(b) + " Ω，电压为 " + n(a * b) + " V。通过电阻的电流是多少 A？", a,
                "欧姆定律 I = V / R = " + n(a * b) + " / " + n(b) + " = " + n(a) + " A。", seed};
    // chemistry-atoms draws its own two numbers after a and b.
    const auto protons = drawInteger(random, 1, 30);
    const auto neutrons = drawInteger(random, 1, 35);
    return {"某原子有 " + n(protons) + " 个质子和 " + n(neutrons) + " 个中子。质量数是多少？", protons + neutrons,
            "质量数 = 质子数 + 中子数 = " + n(protons) + " + " + n(neutrons) + " = " + n(protons + neutrons) + "。",
            n(protons) + "-" + n(neutrons)};
}

} // namespace

Question DemoQuestionProvider::next(const std::set<std::string>& chapterIDs, const std::optional<std::string>&,
                                    std::stop_token stop) const
{
    throwIfCancelled(stop);
    std::vector<Chapter> candidates;
    for (const auto& chapter : Chapter::demo())
        if (chapterIDs.contains(chapter.id)) candidates.push_back(chapter);
    if (candidates.empty()) throw StudyError::service("请先选择章节。");

    const Chapter& chapter = drawElement(*random_, candidates);
    const auto a = drawInteger(*random_, 2, 30);
    const auto b = drawInteger(*random_, 2, 15);
    auto task = compose(chapter.id, a, b, *random_);

    // Every answer is at least 2, so the four values always differ.
    std::array<std::int64_t, 4> values{task.answer, task.answer + 1, task.answer + b + 2,
                                       std::max<std::int64_t>(task.answer - 1, 0)};
    shuffle(values.begin(), values.end(), *random_);
    Question question;
    question.id = "demo-v1-" + chapter.id + "-" + task.seed;
    question.chapterID = chapter.id;
    question.prompt = std::move(task.prompt);
    for (const auto value : values) question.options.push_back(numbers::integer(value));
    question.correctIndex = std::ranges::find(values, task.answer) - values.begin();
    question.explanation = std::move(task.explanation);
    question.points = 1;
    return question;
}

} // namespace learnkit
