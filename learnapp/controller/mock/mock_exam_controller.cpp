// The mock run keeps its state in the running session record: every change reads the mock, changes
// a copy and writes it back all or nothing, so a failed save leaves the records as they were.
#include "learnapp/controller/mock/mock_exam_controller.hpp"

#include "learnkit/curriculum/exam_paper_check.hpp"
#include "learnkit/records/record_queries.hpp"
#include "learnkit/support/study_error.hpp"
#include "learnkit/support/text.hpp"

#include <algorithm>
#include <set>

namespace learnapp {

using namespace learnkit;

namespace {

// Also roughly how late a passed deadline may be noticed.
constexpr int examClockMilliseconds = 1000;
// Counted in graphemes, not bytes; the message in saveMockDraft repeats the number.
constexpr std::size_t maxAnswerCharacters = 20000;
const std::string unansweredNote = "模拟卷未作答，按该组件总分计入零分。";

// Text made of blanks alone does not count. A choice does, even option 0, because its presence is
// tested and not its value.
bool hasAnswer(const std::optional<ExamAnswer>& answer)
{
    return answer && (!text::isBlank(answer->text) || answer->choice || answer->drawingPNG);
}

// Nothing means that the slot was never saved; navigateMock and handInSlot turn that into an empty
// answer.
std::optional<ExamAnswer> savedAnswer(const MockSession& mock, const std::string& slotID)
{
    const auto found = mock.answers.find(slotID);
    if (found == mock.answers.end()) return std::nullopt;
    return found->second;
}

std::optional<Question> slotQuestion(const MockSession& mock, const std::string& slotID)
{
    const auto found = mock.paper.questions.find(slotID);
    if (found == mock.paper.questions.end()) return std::nullopt;
    return found->second;
}

// Completes every group's choice, answered slots first, then in paper order; nothing chosen is dropped.
void completeChoices(MockSession& mock)
{
    const auto& blueprint = mock.paper.blueprint;
    // Not a structured binding: clang 14 cannot capture one in the lambda below.
    for (const auto& choice : blueprint.choicesRequired) {
        const auto& group = choice.first;
        const auto required = choice.second;
        // Answered slots appear twice in the order, which does no harm because inserting a
        // selected slot again changes nothing. With two required of A, B, C and D, A selected and
        // only C answered, the order is C, A, B, C, D: C joins A and the group is full.
        std::vector<std::string> order;
        for (const auto& slot : blueprint.slots)
            if (slot.choiceGroup == group && hasAnswer(savedAnswer(mock, slot.id))) order.push_back(slot.id);
        for (const auto& slot : blueprint.slots)
            if (slot.choiceGroup == group) order.push_back(slot.id);
        for (const auto& id : order) {
            // Counted afresh for each candidate, so a slot that was already selected does not use
            // up a place.
            const auto chosen = std::count_if(blueprint.slots.begin(), blueprint.slots.end(), [&](const ExamSlot& s) {
                return s.choiceGroup == group && mock.selectedOptions.contains(s.id);
            });
            if (chosen < required) mock.selectedOptions.insert(id);
        }
    }
}

std::string chapterSource(const PaperBlueprint& blueprint)
{
    return std::string(blueprint.isDailyPractice() ? "每日小卷" : "模拟考试") + " · " + blueprint.id;
}

} // namespace

MockExamController::MockExamController(RecordsAccess& records, Host& host, QObject* parent)
    : QObject(parent), records_(records), host_(host)
{
}

MockExamController::~MockExamController() = default;

std::optional<std::size_t> MockExamController::sessionIndex() const
{
    const auto id = host_.session().sessionID;
    if (!id) return std::nullopt;
    return recordQueries::lastSessionIndex(records_.store(), *id, false);
}

// Returns a copy: callers may change it freely, and nothing reaches the records before it is
// stored.
std::optional<MockSession> MockExamController::mockSession() const
{
    const auto index = sessionIndex();
    if (!index) return std::nullopt;
    return records_.store().sessions[*index].mock;
}

// Nothing once the mock is completed, which is what stops further drafts, moves, choices and a
// second hand-in.
std::optional<MockSession> MockExamController::openMock() const
{
    auto mock = mockSession();
    if (!mock || mock->completedAt) return std::nullopt;
    return mock;
}

std::optional<double> MockExamController::mockScore() const
{
    const auto id = host_.session().sessionID;
    const auto mock = mockSession();
    if (!id || !mock) return std::nullopt;
    // Built on mockSession rather than openMock, so the score can still be read after the hand-in.
    return mock->score(records_.studentIndex().sessionAttempts(records_.store(), *id));
}

// Throws when the session is not found or the change fails; the callers catch this and show a
// message. The index is looked up for each write, since it holds only while the list of sessions
// stays the same.
void MockExamController::storeMock(const MockSession& mock)
{
    const auto index = sessionIndex();
    if (!index) throw StudyError::service("模拟卷题目缺失。");
    records_.change([&](RecordsEdit& records) { records.sessions[*index].mock = mock; });
}

void MockExamController::startMock(const std::optional<ExamPaper>& prepared)
{
    const auto s = host_.session();
    // These refusals, like the two on the next check, are silent; only strict mode without an
    // available assessment is passed to the host to refuse.
    if (s.cloudBusy || s.cloudRestoring || s.active || s.starting || s.busy || s.profileSheetOpen) return;
    if (!records_.storageHealthy() || !prepared) return;
    if (s.strictMode && !host_.assessmentAvailable()) {
        host_.refuseStrictStart();
        return;
    }
    SessionRecord record;
    try {
        const auto& paper = validatedPaper(*prepared);
        // A set, so a chapter shared by several questions is listed once.
        std::set<std::string> chapters;
        for (const auto& [slot, question] : paper.questions) chapters.insert(question.chapterID);
        record = SessionRecord({chapters.begin(), chapters.end()}, chapterSource(paper.blueprint),
                               s.strictMode ? "assessment" : "focus", host_.bootIdentifier());
        // One reading of the clock serves the session's start, its last sighting and the mock, so
        // the three agree.
        const auto now = records_.now();
        record.startedAt = now;
        record.lastSeenAt = now;
        record.mock = MockSession(paper, now);
        record.studentID = host_.student().id;
        if (const auto goal = host_.currentGoal()) record.goalID = goal->id;
        // Saved before the locked session begins: if this fails, the user sees the message and no
        // session has started.
        records_.change([&](RecordsEdit& records) { records.sessions.push_back(record); });
    } catch (const std::exception& e) {
        host_.showMessage(std::string("模拟考试启动失败：") + e.what());
        return;
    }
    // The session opens on the paper's first slot, so the paper needs at least one.
    host_.beginLockedSession(record, slotQuestion(*record.mock, prepared->blueprint.slots.front().id));
    startExamClock();
    Q_EMIT changed();
}

// The result tells the caller whether to go on: navigateMock and finishMock stop on false, so the
// answer on screen is not left behind unsaved.
bool MockExamController::saveMockDraft()
{
    const auto s = host_.session();
    if (!s.active || s.interrupted) return false;
    auto mock = openMock();
    if (!mock) return false;
    const auto question = slotQuestion(*mock, mock->currentSlot);
    if (!question) return false;
    const auto draft = host_.draft();
    if (!text::hasAtMostGraphemes(draft.answer.text, maxAnswerCharacters)) {
        host_.showMessage("答案最多 20000 字符。");
        return false;
    }
    const auto choice = draft.answer.choice;
    // Checked only for questions without a response. With four options 0 to 3 pass and 4 is
    // refused; making no choice passes too.
    if (!question->response && choice && (*choice < 0 || *choice >= static_cast<std::int64_t>(question->options.size())))
        return false;
    // The draft replaces the slot's whole earlier answer, so clearing a field clears it in the
    // records as well.
    mock->answers[mock->currentSlot] = draft.answer;
    try {
        storeMock(*mock);
    } catch (const std::exception& e) {
        host_.showMessage(std::string("答案保存失败：") + e.what());
        return false;
    }
    Q_EMIT changed();
    return true;
}

void MockExamController::navigateMock(const std::string& slotID)
{
    const auto s = host_.session();
    if (!s.active || s.interrupted || s.busy) return;
    const auto mock = openMock();
    if (!mock) return;
    const auto& slots = mock->paper.blueprint.slots;
    // An id that is not on the paper must not become the current slot: slotQuestion would find
    // nothing for it and saveMockDraft would refuse from then on.
    if (std::none_of(slots.begin(), slots.end(), [&](const ExamSlot& slot) { return slot.id == slotID; })) return;
    // The deadline itself counts as over, matching checkExamDeadline: with a deadline of 100, a
    // move at 99 is accepted and one at 100 is not.
    if (!(records_.now() < mock->deadline)) return;

    if (!saveMockDraft()) return;
    // Read again because the copy above predates the draft; storing that one would put the old
    // answer back.
    auto moved = *openMock(); // now with the draft
    moved.currentSlot = slotID;
    try {
        storeMock(moved);
    } catch (const std::exception& e) {
        host_.showMessage(e.what());
        return;
    }
    const auto now = records_.now();
    // The running phase ends before the question is exchanged, and answering begins afterwards
    // with the same now, so the two phases meet without a gap on that clock.
    host_.setStudyPhase(std::nullopt, now, host_.uptime());
    host_.showDraft({slotQuestion(moved, slotID), savedAnswer(moved, slotID).value_or(ExamAnswer{})}, now);
    host_.setStudyPhase(StudyPhase::answering, now, host_.uptime());
    host_.persistAudit();
    Q_EMIT changed();
}

void MockExamController::toggleMockOption(const std::string& slotID)
{
    const auto s = host_.session();
    if (!s.active || s.interrupted) return;
    auto mock = openMock();
    if (!mock) return;
    const auto& blueprint = mock->paper.blueprint;
    const auto slot
        = std::find_if(blueprint.slots.begin(), blueprint.slots.end(), [&](const ExamSlot& x) { return x.id == slotID; });
    if (slot == blueprint.slots.end() || !slot->choiceGroup) return;
    if (!(records_.now() < mock->deadline)) return;

    // erase reports how many it removed: 1 means the slot was selected and is now off, 0 means it
    // is to be added if its group has room. With two required and two chosen, a third is refused
    // until one is taken off.
    if (!mock->selectedOptions.erase(slotID)) {
        const auto& group = *slot->choiceGroup;
        const auto chosen = std::count_if(blueprint.slots.begin(), blueprint.slots.end(), [&](const ExamSlot& x) {
            return x.choiceGroup == group && mock->selectedOptions.contains(x.id);
        });
        const auto required = blueprint.choicesRequired.find(group);
        // A group without a required number accepts no choice at all.
        if (required == blueprint.choicesRequired.end() || chosen >= required->second) {
            host_.showMessage("请先取消本组其他选答题，再选择这道题。");
            return;
        }
        mock->selectedOptions.insert(slotID);
    }
    try {
        storeMock(*mock);
    } catch (const std::exception& e) {
        host_.showMessage(e.what());
        return;
    }
    Q_EMIT changed();
}

// Builds the attempt for one slot without storing it. A missing question throws, and inside
// finishMock's change that gives up the whole hand-in, not just this slot.
Attempt MockExamController::handInSlot(const MockSession& mock, const ExamSlot& slot, Date now) const
{
    const auto question = slotQuestion(mock, slot.id);
    if (!question) throw StudyError::service("模拟卷题目缺失。");
    const auto answer = savedAnswer(mock, slot.id).value_or(ExamAnswer{});
    const auto sessionID = *host_.session().sessionID;
    const bool blank = text::isBlank(answer.text);

    Attempt attempt;
    if (question->response) {
        // Typed text takes precedence as the response. A drawing alone leaves a placeholder here,
        // as the picture itself goes into drawingPNG below.
        const std::string response = !blank ? answer.text : answer.drawingPNG ? "[附作图答案]" : "[未作答]";
        attempt = Attempt::typed(sessionID, *question, response, now);
    } else {
        // -1 is no valid option index and stands for a question left without a choice.
        attempt = Attempt::choice(sessionID, *question, answer.choice.value_or(-1), now);
    }
    host_.decorateAttempt(attempt);
    attempt.drawingPNG = answer.drawingPNG;
    // A slot with no text, choice or drawing gets its zero at once, with nothing left to mark.
    // This comes after decorateAttempt, so the zero stands whatever that call filled in.
    if (blank && !answer.choice && !answer.drawingPNG) {
        attempt.earnedPoints = 0;
        attempt.gradedAt = now;
        attempt.gradingNote = unansweredNote;
        attempt.gradingStatus = std::string(GradingStatus::unanswered);
    }
    return attempt;
}

// Ends the mock: the draft is saved, missing choices are filled in if time ran out, attempts and
// completion are written together, and only then is marking queued. An automatic call comes from
// the deadline check.
void MockExamController::finishMock(bool automatic, Date now)
{
    const auto s = host_.session();
    if (!s.active || !openMock()) return;
    // A manual hand-in must meet the choice rules. An automatic one cannot wait for the student,
    // so completeChoices fills the groups below.
    if (!automatic && (s.interrupted || !openMock()->paper.blueprint.validChoices(openMock()->selectedOptions))) {
        host_.showMessage("请按要求选择选答题后交卷。");
        return;
    }
    // An interrupted session hands in what was stored; its screen may not show the paper any more.
    if (!s.interrupted && !saveMockDraft()) return;
    auto mock = *openMock();
    if (automatic) completeChoices(mock);
    host_.setStudyPhase(std::nullopt, now, host_.uptime());

    mock.completedAt = now;
    mock.abandoned = false;
    std::vector<Uuid> made;
    try {
        const auto index = sessionIndex();
        // Attempts and completion go into one change: written apart, a failure in between could
        // leave attempts beside a mock that is still open, and the next hand-in would add them
        // again.
        records_.change([&](RecordsEdit& records) {
            for (const auto& slot : mock.answerSlots()) {
                // A voided slot produces no attempt, so it is neither marked nor counted as
                // unanswered.
                if (mock.voidedSlots.contains(slot.id)) continue;
                const auto attempt = handInSlot(mock, slot, now);
                records.attempts.push_back(attempt);
                made.push_back(attempt.id);
            }
            records.sessions[*index].mock = mock;
        });
    } catch (const std::exception& e) {
        // The stored mock is still open and the exam clock still runs, so past the deadline a
        // later tick tries again.
        host_.showMessage(std::string("交卷保存失败：") + e.what());
        Q_EMIT changed();
        return;
    }
    host_.showDraft({}, std::nullopt);
    stopExamClock();

    // Queued only after the save has succeeded, so the ids belong to attempts that are in the
    // records.
    for (const auto& id : made) host_.enqueueAI(id);
    bool pending = false;
    bool marking = false;
    for (const auto& attempt : records_.store().attempts) {
        if (std::find(made.begin(), made.end(), attempt.id) == made.end()) continue;
        // An attempt without a written response, or with points already, has nothing left to wait
        // for.
        if (!attempt.responseText || attempt.earnedPoints) continue;
        pending = true;
        marking = marking || host_.queuedForAI(attempt.id);
    }
    const std::string prefix = automatic ? "考试时间结束，已自动交卷。" : "已交卷。";
    // One waiting attempt in the AI queue is enough to say that marking is under way; if some wait
    // but none is queued, the text says they await marking or review.
    host_.showAIStatus(prefix + (!pending ? "所有作答已评分。" : marking ? "书面题正在自动批改。" : "书面题等待评分/复核。"));
    Q_EMIT changed();
}

void MockExamController::checkExamDeadline(Date now)
{
    if (!host_.session().active) return;
    const auto mock = openMock();
    // The time that was compared with the deadline is also the one recorded for the hand-in.
    if (mock && now >= mock->deadline) finishMock(true, now);
}

void MockExamController::startExamClock()
{
    // examClock_ holds one ticker at a time, so starting again releases the previous one.
    examClock_ = host_.repeat("examClock", examClockMilliseconds, [this] { tick(); });
}

void MockExamController::stopExamClock() { examClock_.reset(); }

void MockExamController::tick() { checkExamDeadline(records_.now()); }

} // namespace learnapp
