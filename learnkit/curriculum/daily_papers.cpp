#include "learnkit/curriculum/daily_papers.hpp"

#include "learnkit/curriculum/exam_blueprints.hpp"
#include "learnkit/support/numbers.hpp"
#include "learnkit/support/study_error.hpp"

#include <algorithm>
#include <cmath>

namespace learnkit::DailyPaperBlueprints {

namespace {

using ObjectiveMarks = std::map<std::string, double>;

bool validMinutes(std::int64_t minutes)
{
    return std::ranges::find(durations, minutes) != durations.end() || minutes == 15 || minutes == 20;
}

bool belongsTo(const std::string& chapterID, std::string_view course)
{
    const auto* owner = CambridgeCurriculum::course(chapterID);
    return owner && owner->id == course;
}

bool allEndWith(const std::set<std::string>& chapters, std::string_view suffix)
{
    return std::ranges::all_of(chapters, [&](const std::string& id) { return id.ends_with(suffix); });
}

ObjectiveMarks positive(ObjectiveMarks marks)
{
    std::erase_if(marks, [](const auto& entry) { return entry.second <= 0; });
    return marks;
}

struct Layout {
    std::int64_t total = 0;          // Q
    std::vector<std::int64_t> marks; // per slot
};

Layout pacedLayout(CourseTier tier, std::int64_t minutes)
{
    // Mathematics pacing follows the mark rate of the non-calculator component, whatever the course.
    const auto reference = ExamBlueprints::papers("0580", tier).front();
    const auto total = static_cast<std::int64_t>(
        std::round(reference.marks * static_cast<double>(minutes) / static_cast<double>(reference.minutes)));
    const auto count = (total + 4) / 5;
    Layout layout{total, {}};
    for (std::int64_t j = 0; j < count; ++j) layout.marks.push_back(total / count + (j < total % count ? 1 : 0));
    return layout;
}

Layout evenLayout(std::string_view course, std::int64_t minutes)
{
    const auto total = minutes / 2;
    const std::int64_t count = course == "0500" ? 2 : (minutes > 20 ? 3 : 2);
    const auto each = total / count;
    Layout layout{total, std::vector<std::int64_t>(static_cast<std::size_t>(count), each)};
    layout.marks.back() = total - each * (count - 1);
    return layout;
}

// AO1 share of the whole paper spread over the slots by rounding the running share, so the slots add up exactly.
std::vector<ObjectiveMarks> pacedMathematicsObjectives(CourseTier tier, const Layout& layout)
{
    const double total = static_cast<double>(layout.total);
    const double share = std::round((tier == CourseTier::extended ? 0.45 : 0.65) * total);
    std::vector<ObjectiveMarks> result;
    double running = 0;
    double previous = 0;
    for (const auto marks : layout.marks) {
        running += static_cast<double>(marks);
        const double upTo = std::round(share * running / total);
        const double ao1 = upTo - previous;
        previous = upTo;
        result.push_back(positive({{"AO1", ao1}, {"AO2", static_cast<double>(marks) - ao1}}));
    }
    return result;
}

ObjectiveMarks slotObjectives(std::string_view course, const std::set<std::string>& chapters, std::size_t index, double r)
{
    if (course == "0500") {
        if (allEndWith(chapters, "-W")) return {{"W", r}};
        if (allEndWith(chapters, "-R")) return {{"R", r}};
        return {{index == 0 ? "R" : "W", r}};
    }
    if (course == "0264") return positive({{"AO1", 1}, {"AO2", 1}, {"AO3", std::max(r - 3, 0.0)}, {"AO4", 1}});
    if (course == "0455" || course == "0452") return positive({{"AO1", 1}, {"AO2", std::max(r - 2, 0.0)}, {"AO3", 1}});
    if (course == "0653" && allEndWith(chapters, "-EXP")) return {{"AO3", r}};
    return positive({{"AO1", std::ceil(r / 2)}, {"AO2", std::floor(r / 2)}});
}

std::string instructions(std::int64_t minutes, const std::string& minutesText, std::optional<std::string> pacingNote)
{
    auto text = "Daily timed mini-paper, not a full official component. This task should take about " + minutesText
                + " minutes including reading and checking. Assess the selected syllabus skill with exam-style reasoning and "
                  "meaningful partial credit, but keep the number of subparts and response length within this time. Supply all "
                  "needed data. For English, use a self-contained ORIGINAL short passage of at most "
                + numbers::integer(minutes * 10)
                + " words when reading is assessed; for writing require a focused response of about "
                + numbers::integer(minutes * 4)
                + " words at most. Do not impose full Paper 1/2 word counts or assess unselected reading/writing chapters.";
    if (pacingNote) text += *pacingNote;
    return text;
}

std::string pacingNote(double marks, const std::string& minutesText, CourseTier tier)
{
    return " Mathematics pacing budget: " + numbers::fixed(marks, 1) + " marks, approximately " + minutesText + " minutes at the "
           + std::string(rawValue(tier))
           + " component mark rate. Include meaningful labelled subparts with their individual marks, typically 2\u20134 "
             "subparts; supply specific expressions, values, data and all required diagrams. A short problem is acceptable "
             "when its mark allocation is proportionate; do not pad a trivial calculation with prose to consume time. AO2 "
             "criteria must genuinely assess analysis/connections/reasoning rather than relabel routine substitution. The "
             "whole paper follows the component mark/time budget, but this is an uncalibrated original mini-paper, not an "
             "official paper. Scientific calculator allowed.";
}

} // namespace

PaperBlueprint make(std::string_view course, CourseTier tier, std::int64_t minutes, const std::set<std::string>& chapters)
{
    if (std::ranges::find(durations, minutes) == durations.end())
        throw StudyError::service("每日小卷请选择 30/40/50/60 分钟时长。");
    return build(course, tier, minutes, chapters, course == "0580");
}

PaperBlueprint build(std::string_view course, CourseTier tier, std::int64_t minutes, const std::set<std::string>& chapters,
                     bool paced)
{
    const auto* owner = CambridgeCurriculum::courseWithID(course);
    if (!owner || !validMinutes(minutes) || chapters.empty()
        || !std::ranges::all_of(chapters, [&](const std::string& id) { return belongsTo(id, course); }))
        throw StudyError::service("每日小卷的科目、章节或时长不合法。");

    const auto layout = paced ? pacedLayout(tier, minutes) : evenLayout(course, minutes);
    const auto count = static_cast<std::int64_t>(layout.marks.size());
    const auto mathematicsObjectives
        = paced && course == "0580" ? pacedMathematicsObjectives(tier, layout) : std::vector<ObjectiveMarks>{};

    PaperBlueprint b;
    b.id = std::string(course) + "-D" + numbers::integer(minutes) + (paced ? "-v2" : "");
    b.courseCode = std::string(course);
    if (owner->tiered) b.tier = tier;
    b.title = "每日小卷 \u00B7 " + owner->title;
    b.minutes = minutes;
    b.marks = static_cast<double>(layout.total);
    b.weight = 0;
    b.calculator = course != "0500";
    for (std::size_t j = 0; j < layout.marks.size(); ++j) {
        const double r = static_cast<double>(layout.marks[j]);
        const auto minutesText
            = paced ? numbers::fixed(r * static_cast<double>(minutes) / b.marks, 1) : numbers::integer(minutes / count);
        ExamSlot slot;
        slot.id = "Q" + numbers::integer(static_cast<std::int64_t>(j) + 1);
        slot.marks = r;
        slot.kind = "written";
        slot.instructions
            = instructions(minutes, minutesText, paced ? std::optional(pacingNote(r, minutesText, tier)) : std::nullopt);
        slot.objectiveMarks = mathematicsObjectives.empty() ? slotObjectives(course, chapters, j, r) : mathematicsObjectives[j];
        b.slots.push_back(std::move(slot));
    }
    b.dailyChapterIDs = std::vector<std::string>(chapters.begin(), chapters.end());
    return b;
}

} // namespace learnkit::DailyPaperBlueprints
