/*
 * Drives the paper preparation and mock exam controllers by hand, with one object acting as the
 * host of both. What the controllers ask is answered from public fields the test sets, and what
 * they report lands in fields the test reads, such as `locked`, `phases` and `enqueued`. Records
 * go through `LearningTestBed`. A test that generates a paper puts a `ScriptedPaperEngine` in
 * `engine`, starts the request, then calls `answer` or `fail` to finish it.
 */
#pragma once

#include "learnapp/controller/mock/mock_exam_controller.hpp"
#include "learnapp/controller/mock/paper_preparation_controller.hpp"
#include "learnkit/ai/study_ai_engine.hpp"
#include "learnkit/curriculum/exam_blueprints.hpp"
#include "learnkit/support/cancellation.hpp"
#include "learnkit/support/study_error.hpp"
#include "support/exam_paper_fixtures.hpp"
#include "support/learning_test_bed.hpp"
#include "support/manual_clock.hpp"
#include "support/student_fixtures.hpp"

#include <atomic>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The paper preparation and mock exam components over a real records file, with the practice
// session around them played by plain fields the test sets.
namespace testsupport {

// A whole-paper engine whose events and paper the test gives, possibly after the request arrived.
struct ScriptedPaperEngine final : learnkit::StudyAIEngine {
    std::vector<learnkit::PaperGenerationEvent> events; // sent before waiting for the reply
    std::promise<learnkit::ExamPaper> reply;
    // Shared because `get()` on a plain future works once; here each request, including a repeated
    // one, receives the same paper or error.
    std::shared_future<learnkit::ExamPaper> future = reply.get_future().share();
    // Atomic, like `sawStop`, so a test can read it while `paper` runs on another thread.
    std::atomic<int> requests = 0;
    std::atomic<bool> sawStop = false;

    using StudyAIEngine::paper;
    learnkit::ExamPaper paper(const learnkit::PaperBlueprint&, learnkit::CourseTier, const Updates& updates,
                              std::stop_token stop) override
    {
        ++requests;
        for (const auto& event : events) updates(event);
        // Waits in slices of 5 ms so a stop is noticed even if no reply ever comes. A reply that
        // is already there wins: the loop is not entered, and `sawStop` stays false even when a
        // stop was requested.
        while (future.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
            if (stop.stop_requested()) {
                sawStop = true;
                throw learnkit::Cancelled{};
            }
        // Also rethrows the error given to `fail`.
        return future.get();
    }
    learnkit::ExamPaper paper(const learnkit::PaperBlueprint& b, learnkit::CourseTier t, const Progress&,
                              std::stop_token s) override
    {
        // Goes through the same wait and counts as one request, but the scripted events are
        // dropped and the progress callback is not called.
        return paper(b, t, Updates([](const learnkit::PaperGenerationEvent&) {}), s);
    }
    learnkit::Question generate(const learnkit::KnowledgePoint&, learnkit::CourseTier, const std::optional<learnkit::ExamSlot>&,
                                const std::optional<learnkit::PaperBlueprint>&, const std::vector<learnkit::Stimulus>&,
                                const std::set<std::string>&, std::stop_token) override
    {
        // Only whole papers are scripted, so a request for a single question fails with an error
        // instead of returning an invented one.
        throw learnkit::StudyError::service("not scripted");
    }
    learnkit::AIGrade grade(const learnkit::Question&, const std::string&, const std::optional<learnkit::ModelImage>&,
                            const std::vector<learnkit::Stimulus>&, std::stop_token) override
    {
        throw learnkit::StudyError::service("not scripted");
    }
    void testConnection(std::stop_token) override {}

    // The promise takes one outcome: a second `answer` or `fail`, in either order, throws
    // `std::future_error`.
    void answer(learnkit::ExamPaper paper) { reply.set_value(std::move(paper)); }
    void fail(const learnkit::StudyError& error) { reply.set_exception(std::make_exception_ptr(error)); }
};

// A paper of the blueprint whose every question fits its slot.
inline learnkit::ExamPaper paperOf(const std::string& course, learnkit::CourseTier tier, std::size_t index)
{
    return filledPaper(learnkit::ExamBlueprints::papers(course, tier).at(index));
}
// 0455 Paper 2: Q1 compulsory, three of Q2–Q5.
inline learnkit::ExamPaper optionalPaper() { return paperOf("0455", learnkit::CourseTier::core, 1); }
// 0455 Paper 1: forty multiple-choice questions.
inline learnkit::ExamPaper choicePaper() { return paperOf("0455", learnkit::CourseTier::core, 0); }

// Both controllers see the same state: a `setBusy` from one changes `flags`, which `session()` and
// `activity()` then report.
struct MockExamTestBed final : learnapp::PaperPreparationController::Host, learnapp::MockExamController::Host {
    LearningTestBed learning;

    // The controller around the components.
    bool cambridge = true;
    std::string course = "0580";
    learnkit::CourseTier tier = learnkit::CourseTier::extended;
    std::set<std::string> chapters = courseChapterIDs("0580");
    learnapp::MockExamController::Session flags;
    bool assessment = false;
    int strictRefusals = 0;
    std::optional<learnkit::StudyGoal> goal;
    // Uptime is this field and the date is `learning.clock`; they move separately, and changing
    // either fires no ticker.
    double awake = 1000;
    ManualClock ticks; // only its tickers: the exam clock ticks when the test fires it
    std::optional<std::string> aiStatus;
    std::vector<learnkit::SessionRecord> locked; // sessions handed to the lock-down
    std::optional<learnkit::StudyPhase> phase;
    // Each phase set, in order, with nullopt for a cleared one; `phase` holds just the latest.
    std::vector<std::optional<learnkit::StudyPhase>> phases;
    int auditSaves = 0;
    std::vector<learnkit::Uuid> enqueued;
    bool aiMarking = false; // enqueued answers enter the AI queue
    learnapp::MockExamController::Draft screen;
    std::optional<learnkit::Date> shownAt;

    std::shared_ptr<learnkit::StudyAIEngine> engine;
    // The lambda reads `engine` when it is called, so a test may set or replace it after
    // construction; while it is null the call throws a service error. Both controllers are
    // declared after the fields above, so they are built after them and destroyed before them.
    learnapp::PaperPreparationController papers{learning, *this, [this] {
                                                    if (!engine) throw learnkit::StudyError::service("没有模型服务。");
                                                    return engine;
                                                }};
    learnapp::MockExamController mock{learning, *this};

    MockExamTestBed()
    {
        auto records = learnkit::LearningStore{};
        records.students = {studentProfile()};
        // The active id must be that of a stored student, so it is taken from the profile just
        // added.
        records.activeStudentID = records.students.front().id;
        learning.load(records);
    }

    std::vector<std::string>& messages() { return learning.messages; }

    // PaperPreparationController::Host
    learnapp::Activity activity() const override
    {
        // Works on a copy and combines by OR: with `learning.running.busy` false and `flags.busy`
        // true the result is busy, while `learning.running` itself stays unchanged.
        auto a = learning.running;
        a.active = a.active || flags.active;
        a.starting = a.starting || flags.starting;
        a.busy = a.busy || flags.busy;
        return a;
    }
    void setBusy(bool busy) override { flags.busy = busy; }
    bool usingCambridge() const override { return cambridge; }
    std::string courseCode() const override { return course; }
    learnkit::CourseTier courseTier() const override { return tier; }
    std::set<std::string> selectedChapters() const override { return chapters; }
    learnkit::AIConfiguration aiConfiguration() const override { return learning.ai; }
    learnkit::StudentProfile student() const override { return learning.students.student(); }
    bool settingsOpen() const override { return learning.settings; }
    learnapp::FileChooser& files() override { return learning.chooser; }
    void showMessage(const std::string& text) override { learning.messages.push_back(text); }
    void showAIStatus(const std::string& text) override { aiStatus = text; }
    void practiseGoalCourse(const std::string& code) override
    {
        cambridge = true;
        course = code;
        // Without a goal for this course, the tier and chapters of the previous course stay in
        // place. A goal that names no tier gives core.
        if (const auto* g = learning.records.goal(student().id, code, learnkit::Date(1e12))) {
            tier = g->tier.value_or(learnkit::CourseTier::core);
            chapters = g->chapterIDs;
        }
    }

    // MockExamController::Host
    learnapp::MockExamController::Session session() const override { return flags; }
    bool assessmentAvailable() const override { return assessment; }
    void refuseStrictStart() override { ++strictRefusals; }
    std::optional<learnkit::StudyGoal> currentGoal() const override { return goal; }
    std::optional<std::string> bootIdentifier() const override { return "11111111-2222-4333-8444-555555555555"; }
    double uptime() const override { return awake; }
    std::unique_ptr<learnapp::Ticker> repeat(const std::string& name, int milliseconds, std::function<void()> tick) override
    {
        return ticks.repeat(name, milliseconds, std::move(tick));
    }
    void beginLockedSession(const learnkit::SessionRecord& record, std::optional<learnkit::Question> first) override
    {
        // Keeps the record for the test and makes it the current session, showing the first
        // question with an empty answer.
        locked.push_back(record);
        flags.sessionID = record.id;
        screen = {std::move(first), {}};
        // Focus mode locks at once.
        flags.active = true;
        shownAt = learning.clock;
    }
    learnapp::MockExamController::Draft draft() const override { return screen; }
    void showDraft(learnapp::MockExamController::Draft draft, std::optional<learnkit::Date> at) override
    {
        screen = std::move(draft);
        // Without a time the draft changes but `shownAt` keeps its earlier value.
        if (at) shownAt = at;
    }
    void setStudyPhase(std::optional<learnkit::StudyPhase> next, learnkit::Date, double) override
    {
        // The date and uptime passed along are not kept.
        phase = next;
        phases.push_back(next);
    }
    void persistAudit() override { ++auditSaves; }
    // A fixed mark by which a test can tell that an attempt passed through the host.
    void decorateAttempt(learnkit::Attempt& attempt) const override { attempt.purpose = "independent"; }
    void enqueueAI(const learnkit::Uuid& attemptID) override
    {
        // With `aiMarking` off the request is dropped, so `queuedForAI` stays false for that
        // attempt.
        if (aiMarking) enqueued.push_back(attemptID);
    }
    bool queuedForAI(const learnkit::Uuid& attemptID) const override
    {
        return std::find(enqueued.begin(), enqueued.end(), attemptID) != enqueued.end();
    }

    // Typing on the mock screen.
    void type(std::string text, std::optional<std::int64_t> choice = std::nullopt,
              std::optional<learnkit::json::Bytes> drawing = std::nullopt)
    {
        // Replaces the whole answer but leaves the question: `type("", 2)` followed by `type("x")`
        // passes no choice the second time, so the 2 does not carry over.
        screen.answer = learnkit::ExamAnswer(std::move(text), choice, std::move(drawing));
    }
    // A paper saved in the records, as a finished preparation or an import leaves it.
    void save(const learnkit::ExamPaper& paper)
    {
        learning.change([&](learnapp::RecordsEdit& s) { s.examPapers.push_back(paper); });
    }
    // Needs at least one session, the last of them with a mock. The reference points into the
    // records, so fetch it again after a change to them.
    const learnkit::MockSession& storedMock() const { return *learning.records.sessions.back().mock; }
    // The whole store as text, so a test can compare it before and after a step that should change
    // nothing.
    std::string recordsText() const { return learnkit::writeLearningStore(learning.records); }
};

} // namespace testsupport
