/*
 * Builds a made-up study history of one student, day by day, from a seeded random source. The run
 * sets up the student, the goals and the grading calibration, then turns each scheduled task it
 * keeps into a practice or a mock session; a session creates questions, attempts, time spans and
 * audit events, and every seventh day adds a report over what is stored so far. The steps share
 * one random stream and one store, so adding, removing or reordering a draw changes the data that
 * follows it.
 */
#include "bench/records_fixture.hpp"

#include "bench/fixture_random.hpp"
#include "bench/weekly_reports.hpp"

#include "learnkit/ai/paper_points.hpp"
#include "learnkit/curriculum/daily_papers.hpp"
#include "learnkit/curriculum/exam_blueprints.hpp"
#include "learnkit/curriculum/study_schedule.hpp"
#include "learnkit/insights/learning_reports.hpp"
#include "learnkit/records/generated_conversion.hpp"
#include "learnkit/support/calendar.hpp"
#include "learnkit/support/study_error.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace benchfixture {

using namespace learnkit;

namespace {

// Texts are drawn from these arrays independently of each other and of the course, so a question's
// prompt, explanation, rubric and answer need not belong together.
constexpr std::array prompts{
    "A particle moves along a straight line so that its displacement s metres from O after t seconds is s = 2t^3 - 9t^2 + 12t. "
    "(a) Find the velocity when t = 3. (b) Find the times when the particle is instantaneously at rest.",
    "The table shows the monthly sales of a small bakery over one year. Calculate the mean monthly sales and explain, with "
    "reference to the data, why the median may be a better measure of the typical month.",
    "Read Text A again. Explain how the writer uses language to convey the narrator's growing unease as the storm approaches. "
    "Support your answer with short quotations.",
    "A company is considering replacing its delivery vans with electric vehicles. Analyse two advantages and one disadvantage "
    "of this decision for the company's stakeholders, and recommend whether it should go ahead.",
    "Describe how the structure of the alveoli is adapted for efficient gas exchange, and explain why the rate of diffusion "
    "falls when the surface area is reduced by disease.",
    "Prepare the trial balance of Lin Trading at 31 March from the balances given, and explain why a trial balance that "
    "agrees may still contain errors.",
};

constexpr std::array explanations{
    "对位移求导得到速度 v = 6t^2 - 18t + 12，代入 t = 3 得 v = 12 m/s。令 v = 0 解得 t = 1 或 t = 2。",
    "先求全年总和再除以 12；数据中有一个异常高的月份，会拉高平均数，因此中位数更能代表一般月份。",
    "关注作者的比喻和短句节奏：天空“压低”、风声“撕扯”，句子越来越短，营造出紧张不安的气氛。",
    "电动车降低燃料成本、改善企业形象；但初始投资大、充电设施不足。结合利益相关者分别分析后给出结论。",
    "肺泡壁只有一层细胞、表面积大、毛细血管丰富；表面积减小时单位时间扩散的气体量随之下降。",
    "按借方与贷方分别列出各账户余额并求和；试算平衡只能发现部分错误，如遗漏记账或记错账户则无法发现。",
};

constexpr std::array feedbacks{
    "思路正确，第 (b) 问漏掉了一个解，注意二次方程两根都要检验。",
    "计算准确，但解释没有引用具体数据，结论略显笼统。",
    "能找到关键词句，分析还可以更深入一些，说明效果而不只是复述内容。",
    "论证完整，建议部分如能结合成本数据会更有说服力。",
    "结构描述准确；扩散速率部分需要提到浓度梯度。",
    "格式规范，余额全部正确，错误类型举例恰当。",
};

constexpr std::array answers{
    "v = 6t^2 - 18t + 12, so at t = 3, v = 12 m/s. v = 0 gives t^2 - 3t + 2 = 0, so t = 1 or t = 2 秒。",
    "Mean = 48 600 / 12 = 4050. The December figure is far above the others, so the median (3 800) is more typical.",
    "The writer personifies the storm (\"the sky pressed down\") and uses short sentences to build tension, 让人感到不安。",
    "Lower running costs and a greener image help customers and owners; the high initial cost worries shareholders. "
    "I recommend a gradual change.",
    "Alveoli have thin walls, a large surface area and a rich blood supply; less surface area means less diffusion per second.",
    "Debit total 86 450 = credit total 86 450. Errors of omission or of commission do not show in the trial balance.",
};

constexpr std::array criteria{
    "Differentiates correctly to obtain an expression for the velocity",
    "Substitutes the value and states the result with units",
    "Forms and solves the equation, giving both solutions",
    "Uses evidence from the data or text to support the point",
    "Explains the effect or consequence rather than restating it",
    "Reaches a justified conclusion or recommendation",
};

// Used by position: models[0] is named as the grader of each marked answer and goes with models[1]
// into generated questions and calibration reports. Reordering the array changes those records.
constexpr std::array<const char*, 4> models{"gpt-5.2", "gpt-5.2-mini", "qwen3:32b", "llama4:70b"};

// Later steps read back what earlier ones stored: a session looks up its goal, a report reads the
// sessions and attempts before it, and the next session starts from the last attempt. The order of
// calls in run therefore matters, and one object serves one run, because run moves the store out.
class Generator : FixtureRandom {
public:
    explicit Generator(std::uint64_t seed) : FixtureRandom(seed) {}

    LearningStore run(Date first, int days);
    // The Monday `days` days or up to six more before the day before `now`.
    Date mondayBefore(Date now, int days) const
    {
        // For days = 14 and a `now` on Wednesday 15 January 2025, this goes back 15 days to
        // Tuesday 31 December 2024.
        const Date start = calendar_.addingDays(calendar_.startOfDay(now), -days - 1);
        // Steps back to Monday, with weekday counting Sunday as 1 and Monday as 2: a Monday gives
        // (2 + 5) % 7 = 0 days, the Tuesday above (3 + 5) % 7 = 1 day, so 30 December, and a
        // Sunday 6 days.
        return calendar_.addingDays(start, -((calendar_.weekday(start) + 5) % 7));
    }

private:
    std::string chapterOf(const std::string& course)
    {
        // The course must be one the curriculum knows, as the pointer is used at once, and must
        // have a chapter. The upper bound is size - 1 because between can return both of its ends.
        const auto chapters = CambridgeCurriculum::courseWithID(course)->chapters();
        return chapters[static_cast<std::size_t>(between(0, static_cast<int>(chapters.size()) - 1))].id;
    }
    CurriculumContext context(const std::string& course, const std::string& chapter)
    {
        const auto* c = CambridgeCurriculum::courseWithID(course);
        // Keeps what follows the last dash, so "a-b-3" gives "3". Without a dash rfind returns
        // npos, npos + 1 wraps to 0 and the whole id is kept.
        const auto unit = chapter.substr(chapter.rfind('-') + 1);
        return {course, c->syllabus, c->tiered ? std::optional(CourseTier::extended) : std::nullopt, unit,
                "原创练习 · 考试难度待审核校准"};
    }
    std::vector<MarkCriterion> rubric(int count)
    {
        std::vector<MarkCriterion> lines;
        // A negative count would turn into a huge size_t, so it is raised to 0; the loop below
        // then adds nothing.
        lines.reserve(static_cast<std::size_t>(std::max(count, 0)));
        // Lines are numbered from C1 and alternate AO1, AO2. The braces evaluate their elements
        // left to right, so marks, criterion and answer are drawn in that order; a call with
        // parentheses would leave the order of the draws to the compiler.
        for (int i = 0; i < count; ++i)
            lines.push_back({"C" + std::to_string(i + 1), i % 2 ? "AO2" : "AO1", static_cast<double>(between(1, 3)),
                             pick(criteria), pick(answers), std::nullopt});
        return lines;
    }
    // The rubric a paper's slot asks for: its marks per assessment objective.
    static std::vector<MarkCriterion> slotRubric(const ExamSlot& slot)
    {
        // Draws nothing at random: texts are taken by line number and start again after the last
        // one. An objective named by a single character gets a 1 appended, so "A" becomes "A1"
        // while "AO2" stays as it is. The size is read before the line is added, so the first line
        // is C1 with the first criterion.
        std::vector<MarkCriterion> lines;
        for (const auto& [objective, marks] : slot.objectiveMarks)
            lines.push_back({"C" + std::to_string(lines.size() + 1), objective.size() == 1 ? objective + "1" : objective, marks,
                             criteria[lines.size() % criteria.size()], answers[lines.size() % answers.size()], std::nullopt});
        return lines;
    }
    static double total(const std::vector<MarkCriterion>& lines)
    {
        double sum = 0;
        for (const auto& line : lines) sum += line.marks;
        return sum;
    }
    static CourseTier tierOf(const std::string& course)
    {
        // An untiered course counts as core here, whereas context leaves its tier empty: the
        // catalogue lookup and the conversion are given a definite tier.
        return CambridgeCurriculum::courseWithID(course)->tiered ? CourseTier::extended : CourseTier::core;
    }

    // A draft the model could send back: a prompt no other question has, so ids stay distinct as the
    // application's content-derived ids are.
    GeneratedDraft draft(const KnowledgePoint& point, std::string kind, std::vector<MarkCriterion> lines);
    // The draft made a question by the application's own conversion, dated when it was generated.
    Question generated(const GeneratedDraft& draft, const KnowledgePoint& point, CourseTier tier,
                       const std::optional<std::string>& component, const std::vector<Stimulus>& shared, Date at);
    std::optional<Question> aiQuestion(const std::string& course, const std::string& chapter, Date at);
    std::vector<Stimulus> material(const PaperBlueprint& blueprint);
    std::optional<ExamPaper> preparedPaper(const PaperBlueprint& blueprint, Date at);

    Question writtenTask(const std::string& course, const std::string& chapter);
    Question numericQuestion(const std::string& course, const std::string& chapter);
    Question choiceQuestion(const std::string& course, const std::string& chapter);
    Question practiceQuestion(const std::string& course, Date at);

    Attempt answer(const Uuid& session, const Question& question, Date at);
    Date spans(const Uuid& session, const Question& question, Date shown, Attempt& attempt);
    void audit(const Uuid& session, Date start, Date end, AuditKind closing);

    void practiceSession(const std::string& course, Date start);
    void mockSession(const PaperBlueprint& blueprint, Date start);
    void weeklyReport(Date monday);
    void calibration(Date at);

    // The zone must match the one recordsOfDays and recordsUntilYesterday use, since run treats
    // the date they pass as a local midnight and adds hours to it.
    Calendar calendar_{"Asia/Shanghai"};
    LearningStore store_;
    StudentProfile student_;
    // One counter for generated prompts and for the task, num and mc ids, so a number is not used
    // twice in a run.
    std::size_t questions_ = 0;
    // Takes the generator itself, so it stays the last member: the random base and the other
    // members are constructed by then.
    WeeklyReports reports_{*this};
};

GeneratedDraft Generator::draft(const KnowledgePoint& point, std::string kind, std::vector<MarkCriterion> lines)
{
    GeneratedDraft d;
    d.prompt = std::string(pick(prompts)) + " (" + std::to_string(++questions_) + ")";
    d.kind = std::move(kind);
    d.explanation = pick(explanations);
    // Summed before the rubric is moved into the draft below; after the move there would be no
    // lines left to add up. The question's points thus equal the marks of its rubric.
    d.points = total(lines);
    d.knowledgeIDs = {point.id};
    d.rubric = std::move(lines);
    // A choice draft gets its options and a correct index from 0 to 3. Only the other kinds reach
    // the second draw, which gives about three in ten of them a small table of their own.
    if (d.kind == "multipleChoice") {
        d.options = {"It increases", "It decreases", "It stays the same", "It cannot be determined"};
        d.correctIndex = between(0, 3);
    } else if (chance(0.3)) {
        d.stimuli = {{"S1", "Source data", pick(prompts), {{"Month", "Sales"}, {"Jan", "3800"}, {"Feb", "4100"}}, {}, "", ""}};
    }
    return d;
}

Question Generator::generated(const GeneratedDraft& draft, const KnowledgePoint& point, CourseTier tier,
                              const std::optional<std::string>& component, const std::vector<Stimulus>& shared, Date at)
{
    const ContentReview review{
        true, true, true, true, true, {}, "Independent solution agrees with the mark scheme; demand matches the component."};
    auto q = learnkit::question(draft, point, tier, component, models[0], models[1], review, point.title, shared);
    // Set after the conversion so that the date follows the simulated time: 5 to 60 seconds before
    // `at`, never after the question is shown.
    q.generated.edit().createdAt = at - uniform(5, 60);
    return q;
}

// A written question generated for a point of the chapter, as AI practice archives it; none when the
// catalogue has no point there.
std::optional<Question> Generator::aiQuestion(const std::string& course, const std::string& chapter, Date at)
{
    const auto tier = tierOf(course);
    const auto points = KnowledgeCatalog::eligible(course, tier, {chapter});
    if (points.empty()) return std::nullopt;
    const auto& point = points[static_cast<std::size_t>(between(0, static_cast<int>(points.size()) - 1))];
    // Two to five lines of 1 to 3 marks each make a question of 2 to 15 points.
    return generated(draft(point, "written", rubric(between(2, 5))), point, tier, std::nullopt, {}, at);
}

// Shared material of the length the component asks for: Text A/B/C for English reading, two data
// tables for a business case.
std::vector<Stimulus> Generator::material(const PaperBlueprint& blueprint)
{
    if (!blueprint.materialInstructions) return {};
    const bool reading = blueprint.courseCode == "0500" && blueprint.id.ends_with("P1");
    const bool businessCase = blueprint.courseCode == "0264" && blueprint.id.ends_with("P2");
    const std::vector<std::string> ids = reading        ? std::vector<std::string>{"A", "B", "C"}
                                         : businessCase ? std::vector<std::string>{"S1", "S2"}
                                                        : std::vector<std::string>{"A"};
    const auto& range = blueprint.materialWordRange;
    // The middle of the component's word range, or 400 when there is no range of exactly two
    // numbers. A range of 600 to 701 gives 1301 / 2 = 650 words.
    const auto words = range && range->size() == 2 ? ((*range)[0] + (*range)[1]) / 2 : 400;
    std::vector<Stimulus> shared;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        // The first text takes the remainder so that the parts add up to the total: 650 words over
        // three texts are 218, 216 and 216.
        const auto count
            = words / static_cast<std::int64_t>(ids.size()) + (i == 0 ? words % static_cast<std::int64_t>(ids.size()) : 0);
        std::string text;
        // The space goes before each word but the first, so the text has exactly count words and
        // no blank at its end.
        for (std::int64_t w = 0; w < count; ++w) text += w == 0 ? "storm" : " storm";
        std::vector<std::vector<std::string>> table;
        if (businessCase) table = {{"Year", "Sales"}, {"2025", "3800"}, {"2026", "4100"}};
        shared.push_back({ids[i], "Text " + ids[i], std::move(text), std::move(table), {}, "", ""});
    }
    return shared;
}

// The paper the application would prepare for the component: a point of its catalogue for each slot;
// none when the catalogue has nothing for it.
std::optional<ExamPaper> Generator::preparedPaper(const PaperBlueprint& blueprint, Date at)
{
    // The blueprint's own tier wins over the course's; the same tier then serves the choice of
    // points and every question of the paper.
    const auto tier = blueprint.tier.value_or(tierOf(blueprint.courseCode));
    std::vector<KnowledgePoint> points;
    try {
        points = paperPoints(blueprint, tier);
    } catch (const StudyError&) {
        return std::nullopt;
    }
    ExamPaper paper;
    paper.id = uuid();
    paper.blueprint = blueprint;
    paper.sharedStimuli = material(blueprint);
    for (const auto& slot : blueprint.slots) {
        const auto& point = points[static_cast<std::size_t>(between(0, static_cast<int>(points.size()) - 1))];
        // Every slot kind other than multipleChoice becomes a written question, so its answer is
        // graded line by line against the slot's rubric.
        const auto kind = slot.kind == "multipleChoice" ? std::string("multipleChoice") : std::string("written");
        // Filed under the slot's id, the key under which mockSession later stores the answer. All
        // questions of the paper get the same shared material.
        paper.questions.emplace(
            slot.id, generated(draft(point, kind, slotRubric(slot)), point, tier, blueprint.id, paper.sharedStimuli, at));
    }
    paper.createdAt = at;
    return paper;
}

Question Generator::writtenTask(const std::string& course, const std::string& chapter)
{
    std::vector<std::string> points;
    // between runs once, as the loop's starting value, so the task gets two to four points. The
    // same criterion can be drawn twice.
    for (int i = between(2, 4); i > 0; --i) points.push_back(pick(criteria));
    // The correct index is -1 because there are no options. The 6 points must agree with the
    // single 6-mark line that answer uses for questions without a generated rubric.
    return {"task-" + std::to_string(++questions_),
            chapter,
            pick(prompts),
            {},
            -1,
            pick(explanations),
            6,
            ResponseSpecification{ResponseKind::written, std::nullopt, std::nullopt, std::nullopt, points},
            context(course, chapter),
            std::nullopt};
}

Question Generator::numericQuestion(const std::string& course, const std::string& chapter)
{
    // The answer typed for numeric questions is 12.02, which is 0.02 from the 12.0 here and so
    // within the 0.05 beside it; change these values together with answer.
    return {"num-" + std::to_string(++questions_),
            chapter,
            pick(prompts),
            {},
            -1,
            pick(explanations),
            2,
            ResponseSpecification{ResponseKind::numeric, 12.0, 0.05, "m/s", {}},
            context(course, chapter),
            std::nullopt};
}

Question Generator::choiceQuestion(const std::string& course, const std::string& chapter)
{
    // No response specification is given, which is what sends answer down the choice path. It
    // draws its option separately from the correct index here, so about one answer in four is
    // right.
    return {"mc-" + std::to_string(++questions_),
            chapter,
            pick(prompts),
            {"It increases", "It decreases", "It stays the same", "It cannot be determined"},
            between(0, 3),
            pick(explanations),
            1,
            std::nullopt,
            context(course, chapter),
            std::nullopt};
}

Question Generator::practiceQuestion(const std::string& course, Date at)
{
    const auto chapter = chapterOf(course);
    // One draw splits the kinds: 25 in 100 are AI questions, 35 written tasks, 15 numeric and 25
    // multiple choice. When the catalogue has no point for the chapter, a draw below 25 falls
    // through to the written task, which then takes 60 in 100.
    const int kind = between(0, 99);
    if (kind < 25) {
        if (auto q = aiQuestion(course, chapter, at)) {
            // Only generated questions are archived; the hand-built ones live on in the attempts
            // and checkpoints made from them.
            store_.questionArchive.push_back(*q);
            return *q;
        }
    }
    if (kind < 60) return writtenTask(course, chapter);
    if (kind < 75) return numericQuestion(course, chapter);
    return choiceQuestion(course, chapter);
}

Attempt Generator::answer(const Uuid& session, const Question& question, Date at)
{
    Attempt a = question.response ? Attempt::typed(session, question,
                                                   question.response->kind == ResponseKind::numeric ? "12.02" : pick(answers), at)
                                  : Attempt::choice(session, question, between(0, 3), at);
    // Replaces whatever id the factory set with one from the generator, as is done for spans,
    // events and sessions too, so that the ids follow the seed.
    a.id = uuid();
    if (question.response && question.response->kind == ResponseKind::written) {
        AIGrade grade;
        // A question without a generated part is marked on one line worth 6, matching writtenTask.
        // Each line loses 0 or 1 mark, so that task earns 6 or 5; the max keeps a line worth less
        // than 1 mark from going below zero.
        for (const auto& line :
             question.generated ? question.generated->rubric : std::vector<MarkCriterion>{{"C1", "AO1", 6, "", "", {}}})
            grade.awards.push_back(
                {line.id, std::max(0.0, line.marks - between(0, 1)), "学生写出了关键步骤并给出结论。", pick(feedbacks)});
        grade.feedback = pick(feedbacks);
        grade.confidence = uniform(0.55, 0.98);
        // Confidence lies between 0.55 and 0.98, so the share below 0.65 is 0.10 / 0.43, about 23
        // in 100 grades.
        grade.needsReview = grade.confidence < 0.65;
        grade.model = models[0];
        grade.date = at + uniform(20, 90);
        // The attempt's points, date, status and marks are copied out of the grade first, because
        // the grade is moved into the attempt at the end.
        a.earnedPoints = grade.earned();
        a.gradedAt = grade.date;
        a.gradingStatus = grade.needsReview ? "needsReview" : "aiProvisional";
        a.criterionMarks = grade.awards;
        a.aiGrade = std::move(grade);
        if (chance(0.05)) {
            // The revision records the status the attempt had until now, aiProvisional or
            // needsReview, so it has to be built before the status is overwritten below.
            a.gradeRevisions = std::vector<GradeRevision>{{a.earnedPoints, *a.earnedPoints + 1, "复核后加一分", at + 86400,
                                                           a.criterionMarks, a.criterionMarks, a.gradedAt, a.gradingStatus}};
            a.gradingStatus = "humanReviewed";
            a.gradingNote = "步骤完整，结论正确。";
        }
    }
    if (chance(0.02)) {
        a.voidedAt = at + 1;
        a.voidReason = "切换窗口导致当前题作废";
    }
    // The second draw happens only when the first fails, which gives 80 in 100 independent, 10
    // correction and 10 retest.
    a.purpose = chance(0.8) ? "independent" : chance(0.5) ? "correction" : "retest";
    return a;
}

// The phases of one question: answering, reviewing and waiting for the next, sometimes a pause.
Date Generator::spans(const Uuid& session, const Question& question, Date shown, Attempt& attempt)
{
    Date t = shown;
    // Appends one span and moves the clock t on. The stored end lies up to 0.2 seconds past the
    // counted length, but t advances by the length alone, so neighbouring spans need not meet
    // exactly.
    const auto add = [&](StudyPhase phase, std::optional<std::string> questionID, double length) {
        StudyTimeSpan span(session, std::move(questionID), phase, t, t + length + uniform(0, 0.2), length);
        span.id = uuid();
        store_.timeSpans.push_back(std::move(span));
        t = t + length;
    };
    const double answering = uniform(25, 240);
    add(StudyPhase::answering, question.id, answering);
    attempt.shownAt = shown;
    attempt.answerSeconds = answering;
    // Here t is shown plus the answering time, so the attempt is dated at the moment of the
    // answer, replacing the date given to answer. This must come before the pause and review spans
    // move t on.
    attempt.date = t;
    if (chance(0.08)) add(StudyPhase::paused, question.id, uniform(5, 120));
    add(StudyPhase::reviewing, question.id, uniform(8, 60));
    // Waiting belongs to no question, hence the empty id. The returned time includes it and is
    // when the next question is shown.
    if (chance(0.85)) add(StudyPhase::waiting, std::nullopt, uniform(0.5, 6));
    return t;
}

void Generator::audit(const Uuid& session, Date start, Date end, AuditKind closing)
{
    // Events are appended in the order they are drawn, not by time: a sleep can lie before a focus
    // loss stored ahead of it, and a return or wake can fall after the closing event. Readers that
    // need time order must sort.
    const auto event = [&](AuditKind kind, const char* detail, Date at) {
        AuditEvent e(session, kind, detail, at, chance(0.3) ? std::optional(at - 15) : std::nullopt);
        e.id = uuid();
        store_.auditEvents.push_back(std::move(e));
    };
    event(AuditKind::sessionStarted, "课程练习开始，窗口已锁定。", start);
    const double length = end - start;
    if (chance(0.8)) {
        const Date at = start + uniform(0, length);
        event(AuditKind::focusLost, "刷题窗口失去前台（切换到其他应用）。", at);
        event(AuditKind::focusReturned, "刷题窗口重新位于前台。原题与答案保留，已记录的异常不会撤销。", at + uniform(2, 30));
    }
    if (chance(0.5)) {
        const Date at = start + uniform(0, length);
        event(AuditKind::systemSleep, "系统进入睡眠。", at);
        event(AuditKind::systemWake, "系统从睡眠唤醒。", at + uniform(60, 600));
    }
    if (chance(0.1)) event(AuditKind::displaysChanged, "显示器配置变更。", start + uniform(0, length));
    event(closing, closing == AuditKind::sessionCompleted ? "交卷后完成学习。" : "管理员输入密码结束练习。", end);
}

void Generator::practiceSession(const std::string& course, Date start)
{
    SessionRecord session({}, "剑桥 2027 课程练习", "focus", "7C1D2E3F-4A5B-4C6D-8E9F-0A1B2C3D4E5F");
    session.id = uuid();
    session.startedAt = start;
    session.studentID = student_.id;
    // The lookup is used without a check, so the student's goals must exist first; run creates
    // them before any session.
    session.goalID = store_.goal(student_.id, course, start)->id;
    for (const auto& chapter : CambridgeCurriculum::courseWithID(course)->chapters()) session.chapterIDs.push_back(chapter.id);
    Date t = start;
    Question last;
    // At least 20 questions are asked, so the checkpoint below has a real last question, and the
    // store's last attempt is one of this session.
    for (int i = between(20, 36); i > 0; --i) {
        last = practiceQuestion(course, t);
        auto attempt = answer(session.id, last, t);
        t = spans(session.id, last, t, attempt);
        // Stored only after spans has filled in its times, since the attempt is moved away here.
        store_.attempts.push_back(std::move(attempt));
    }
    session.practiceCheckpoint = PracticeCheckpoint{last, std::nullopt, "", std::nullopt, true, store_.attempts.back().id};
    session.lastSeenAt = t;
    session.endedAt = t + 5;
    audit(session.id, start, *session.endedAt, AuditKind::administratorEnded);
    store_.sessions.push_back(std::move(session));
}

void Generator::mockSession(const PaperBlueprint& blueprint, Date start)
{
    auto prepared = preparedPaper(blueprint, start - 3600);
    // A component the catalogue cannot fill becomes a practice session of the same course, so the
    // scheduled task still leaves records.
    if (!prepared) return practiceSession(blueprint.courseCode, start);
    // A reference into the store's list, valid to the end of the function because no other paper
    // is added meanwhile; adding one could move the elements.
    const auto& paper = store_.examPapers.emplace_back(std::move(*prepared));

    SessionRecord session({}, (blueprint.isDailyPractice() ? "每日小卷 · " : "模拟考试 · ") + blueprint.id, "focus",
                          std::nullopt);
    session.id = uuid();
    session.startedAt = start;
    session.studentID = student_.id;
    session.goalID = store_.goal(student_.id, blueprint.courseCode, start)->id;
    MockSession mock(paper, start);
    Date t = start;
    for (const auto& [slot, question] : paper.questions) {
        mock.answers[slot] = ExamAnswer(pick(answers));
        auto attempt = answer(session.id, question, t);
        t = spans(session.id, question, t, attempt);
        store_.attempts.push_back(std::move(attempt));
    }
    mock.completedAt = t;
    // The blueprint's last slot, whichever question the loop handled last. It needs a blueprint
    // with at least one slot, as does run, which reads the last attempt afterwards.
    mock.currentSlot = blueprint.slots.back().id;
    session.mock = std::move(mock);
    session.lastSeenAt = t;
    session.endedAt = t + 30;
    audit(session.id, start, *session.endedAt, AuditKind::sessionCompleted);
    store_.sessions.push_back(std::move(session));
}

// The report of the week that ended, saved on Monday morning.
void Generator::weeklyReport(Date monday)
{
    // One day before Monday is Sunday, inside the week that ended: Monday 13 January 2025 gives
    // the week of 6 to 12 January.
    const auto week = LearningReports::interval(ReportPeriod::week, calendar_.addingDays(monday, -1), std::nullopt, calendar_);
    // Between 8 and 9 in the morning, given that monday is a local midnight.
    const Date generatedAt = monday + 8 * 3600 + uniform(0, 3600);
    store_.reportSnapshots.push_back(reports_.report(store_, store_.students.front(), week, generatedAt));
}

void Generator::calibration(Date at)
{
    // Repeats with a newly drawn chapter until there are 40 cases, so it ends only if some chapter
    // of 0580 has points in the catalogue.
    while (store_.calibrationCases.size() < 40) {
        const auto q = aiQuestion("0580", chapterOf("0580"), at);
        if (!q) continue;
        store_.calibrationCases.push_back({"case-" + std::to_string(store_.calibrationCases.size() + 1), *q, pick(answers),
                                           q->points - 1, 1, "教师批改样本 · 2025 年春季"});
    }
    // Twelve reports 30 days apart, the last one 330 days after `at`, however many days the run
    // covers.
    for (int r = 0; r < 12; ++r) {
        CalibrationReport report{uuid(), models[0], models[1], at + r * 86400.0 * 30, {}};
        for (const auto& c : store_.calibrationCases) {
            // The award equals the expected marks, so each outcome agrees with its case exactly
            // and the tolerance is not needed.
            AIGrade grade{
                {{"C1", c.expectedMarks, "关键步骤齐全", pick(feedbacks)}}, pick(feedbacks), 0.8, false, models[0], report.date};
            report.outcomes.push_back({c.id, c.expectedMarks, c.tolerance, grade, std::nullopt});
        }
        store_.calibrationReports.push_back(std::move(report));
    }
}

LearningStore Generator::run(Date first, int days)
{
    student_.id = uuid();
    student_.name = "林晓";
    student_.timeZoneID = calendar_.timeZoneID();
    student_.createdAt = first - 86400;
    student_.dailyCourseTargets = StudentProfile::defaultDailyCourseTargets();
    student_.dailyPaperMinutes = CourseIntegers{{"0580", 40}, {"0500", 30}};
    student_.replaceWeekendMiniPapers = true; // weekend courses sit their full paper instead
    // Stores a copy, so the student's fields must all be set before this; later changes to
    // student_ would not reach the store.
    store_.students = {student_};
    store_.activeStudentID = student_.id;
    store_.bootstrapInsights(first, student_.timeZoneID);  // a goal per course
    for (auto& goal : store_.studyGoals) goal.id = uuid(); // bootstrap draws ids from the system

    calibration(first + 86400 * 30);
    for (int day = 0; day < days; ++day) {
        const Date today = calendar_.addingDays(first, day);
        // Counts weeks from the first day, so `first` must be a Monday. Day 0 has no week behind
        // it. The report comes before the day's own sessions are added.
        if (day > 0 && day % 7 == 0) weeklyReport(today);
        Date start = today + 16 * 3600; // after school
        for (const auto& task : StudySchedule::tasks(today, student_, store_.studyGoals)) {
            if (chance(0.09)) continue; // a day off for this course
            // A full paper is sat as a mock whenever it is not skipped, without a draw; other
            // tasks become one about one time in five.
            if (task.kind == ScheduledPaperKind::full || chance(0.2))
                mockSession(task.blueprint, start);
            else
                practiceSession(task.blueprint.courseCode, start);
            // Counted from the last answer, not from the end of the session. After that answer
            // come at most 120 seconds of pause, 60 of review, 6 of waiting and 30 to the end, 216
            // together, so 600 keeps sessions from overlapping.
            start = store_.attempts.back().date + 600;
        }
    }
    // A member is not moved by a plain return, which would copy the whole history.
    return std::move(store_);
}

} // namespace

LearningStore twoYearRecords(std::uint64_t seed) { return recordsOfDays(730, seed); }

LearningStore recordsOfDays(int days, std::uint64_t seed)
{
    // 6 January 2025 is a Monday, as the weekly reports in run require.
    return Generator(seed).run(Calendar("Asia/Shanghai").date(2025, 1, 6), days);
}

LearningStore recordsUntilYesterday(int days, Date now, std::uint64_t seed)
{
    Generator generator(seed);
    const Date first = generator.mondayBefore(now, days);
    // An evening's sessions can run past midnight: the last day is the one before yesterday.
    return generator.run(first, Calendar("Asia/Shanghai").daysBetween(first, now) - 1);
}

} // namespace benchfixture
