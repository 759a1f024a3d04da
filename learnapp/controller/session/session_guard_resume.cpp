// Resuming an interrupted session without the administrator, also one an earlier run left open:
// the question and answer come back, the checkpoint is saved, the window is locked again in the
// session's mode, and the completion records the resumption. A mock exam's deadline never moves: time lost while interrupted counts.
#include "learnapp/controller/session/session_guard.hpp"

#include "learnapp/controller/ai/ai_controller.hpp"
#include "learnapp/controller/gate/gate_controller.hpp"
#include "learnapp/controller/mock/mock_exam_controller.hpp"
#include "learnapp/controller/practice/practice_session_controller.hpp"
#include "learnapp/controller/records/records_controller.hpp"
#include "learnapp/controller/selection/course_selection_controller.hpp"
#include "learnapp/controller/session/session_flow_controller.hpp"
#include "learnapp/controller/session/session_lifecycle.hpp"
#include "learnapp/platform/clock.hpp"
#include "learnkit/curriculum/exam_paper_check.hpp"
#include "learnkit/records/course_catalog.hpp"

#include <algorithm>

namespace learnapp {

using namespace learnkit;

namespace {

const std::string resumeFailure = "恢复失败，答案保留，可点击重试：";

bool handedIn(const std::optional<MockSession>& mock) { return mock && mock->completedAt; }

} // namespace

void SessionGuard::requestResume()
{
    if (!session_.running() || !session_.interrupted() || session_.resuming() || gate_.gate()) return;

    const auto now = clock_.now();
    if (const auto mock = host_.mockSession(); mock && !mock->completedAt && now >= mock->deadline)
        host_.mockExam().checkExamDeadline(now);
    if (handedIn(host_.mockSession())) {
        // Nothing is left to answer, so nothing needs locking.
        session_.beginResume();
        completeRecovery();
        Q_EMIT changed();
        return;
    }

    if (host_.lock() && !host_.lock()->isPracticeForeground()) {
        host_.showMessage("请返回刷题窗口后点击继续。");
        Q_EMIT changed();
        return;
    }
    if (host_.strictMode()) {
        if (!host_.lock() || !host_.lock()->assessmentAvailable()) {
            host_.showMessage("正式评估授权不可用，恢复前需要修复签名或授权。可重试，提前结束仍需密码。");
            Q_EMIT changed();
            return;
        }
        if (host_.lock()->assessmentHeld()) return;
    }

    session_.beginResume();
    host_.showMessage(std::nullopt);
    // The interruption already drew a new token; the resume keeps the current one.
    runOnMainThread(this, [this, token = practice_.generation()] { resume(token); });
    Q_EMIT changed();
}

void SessionGuard::resume(const Uuid& token)
{
    try {
        const auto index = host_.currentSessionIndex();
        const SessionRecord* record = index ? &records_.store().sessions[*index] : nullptr;
        if (record && record->mock) {
            const auto& mock = *record->mock;
            validatedPaper(mock.paper);
            if (!mock.completedAt) {
                const auto slotQuestion = mock.paper.questions.find(mock.currentSlot);
                const auto answer = mock.answers.find(mock.currentSlot);
                practice_.showAnswer(slotQuestion == mock.paper.questions.end() ? std::nullopt
                                                                                : std::optional(slotQuestion->second),
                                     answer == mock.answers.end() ? ExamAnswer{} : answer->second);
            }
        } else if (practice_.question()) {
            // The question and the answer being typed stay as they are.
        } else if (record && record->practiceCheckpoint) {
            practice_.restore(*record->practiceCheckpoint);
        } else {
            flow_.configureAIProviderIfNeeded();
            flow_.fetchQuestion(std::nullopt, host_.voidedQuestionIDs(), [this, token](TaskResult<Question> fetched) {
                try {
                    auto fresh = fetched.get();
                    if (!session_.running() || !session_.interrupted() || practice_.generation() != token) return;
                    practice_.showQuestion(std::move(fresh));
                } catch (const std::exception& e) {
                    resumeFailed(token, e.what());
                    return;
                }
                relock(token);
            });
            return;
        }
    } catch (const std::exception& e) {
        resumeFailed(token, e.what());
        return;
    }
    relock(token);
}

void SessionGuard::relock(const Uuid& token)
{
    if (!session_.running() || !session_.interrupted() || practice_.generation() != token) {
        Q_EMIT changed();
        return;
    }
    try {
        records_.change([this](RecordsEdit&) { flow_.saveCheckpoint(); });
    } catch (const std::exception& e) {
        resumeFailed(token, e.what());
        return;
    }
    if (host_.strictMode()) {
        // The assessment session's began-callback reaches didLock, which completes the recovery.
        if (host_.lock()) host_.lock()->beginAssessment();
        Q_EMIT changed();
        return;
    }
    if (host_.lock()) host_.lock()->enterFocus();
    completeRecovery();
}

void SessionGuard::resumeFailed(const Uuid& token, const std::string& reason)
{
    // A failure of a superseded resume is not this session's news.
    if (session_.running() && practice_.generation() == token) {
        session_.resumeFailed();
        host_.showMessage(resumeFailure + reason);
    }
    Q_EMIT changed();
}

void SessionGuard::completeRecovery()
{
    if (!session_.resumed()) return;
    const auto now = clock_.now();
    practice_.markShown(now);
    if (!host_.lock() || host_.lock()->isPracticeForeground()) handleFocusReturn(now);
    host_.appendAudit(AuditKind::sessionResumed, "已自行恢复原会话，无管理员密码；历史异常保留，试卷截止时间不延长。");

    const auto mock = host_.mockSession();
    const bool finished = handedIn(mock);
    std::optional<StudyPhase> next;
    if (!finished) next = practice_.submitted() ? StudyPhase::reviewing : StudyPhase::answering;
    practice_.setStudyPhase(next, now, clock_.uptime());
    if (finished) practice_.hideQuestion();
    if (mock && !finished) startExamClock();

    // Written answers whose AI marking was cut off by the interruption are queued again.
    for (const auto* attempt : host_.sessionAttempts())
        if (attempt->responseText && !attempt->earnedPoints && !attempt->isVoided()) ai_.enqueueAI(attempt->id);
    Q_EMIT changed();
}

void SessionGuard::startExamClock()
{
    host_.mockExam().startExamClock();
    host_.mockExam().checkExamDeadline(clock_.now());
}

// A session an earlier run left open is locked down again at once and resumed without a password.
void SessionGuard::recoverIfNeeded()
{
    if (!records_.healthy() || session_.running()) return;
    const auto& sessions = records_.store().sessions;
    const auto open = std::find_if(sessions.rbegin(), sessions.rend(), [](const SessionRecord& s) { return !s.endedAt; });
    if (open == sessions.rend()) return;
    const SessionRecord& session = *open;

    // Saved with the next write of the resumed session.
    records_.note([&](RecordsEdit& records) {
        records.activeStudentID = session.studentID          ? session.studentID
                                  : records.students.empty() ? std::nullopt
                                                             : std::optional(records.students.front().id);
    });
    host_.setStrictMode(session.mode == "assessment");
    restoreSessionCourse(session);

    practice_.open(session.id, std::nullopt);
    selection_.chooseChapters(std::set<std::string>(session.chapterIDs.begin(), session.chapterIDs.end()));
    session_.reopen();
    flow_.enterPhase(StudyPhase::paused);
    // Whatever the session's mode, the desktop is hidden before the student can do anything else.
    if (host_.lock()) host_.lock()->enterFocus();
    flow_.startHeartbeat();
    // At launch the window reaches the front only once the event loop runs: the lock-down's first
    // report of it in front (handleFocusReturn) starts the resume then.
    if (!host_.lock() || host_.lock()->isPracticeForeground()) requestResume();
    Q_EMIT changed();
}

// The session's course becomes current again when it can be told; otherwise the current source stays.
void SessionGuard::restoreSessionCourse(const SessionRecord& session)
{
    if (session.mock) {
        const auto& blueprint = session.mock->paper.blueprint;
        selection_.useCourse(blueprint.courseCode, blueprint.tier.value_or(CourseTier::core));
        return;
    }
    const auto& goals = records_.store().studyGoals;
    const auto goal = std::find_if(goals.begin(), goals.end(), [&](const StudyGoal& g) { return g.id == session.goalID; });
    if (goal == goals.end()) return;
    std::set<std::string> courseChapters;
    if (const auto* goalCourse = CambridgeCurriculum::courseWithID(goal->courseCode))
        for (const auto& chapter : goalCourse->chapters()) courseChapters.insert(chapter.id);
    const bool ofCourse = std::all_of(session.chapterIDs.begin(), session.chapterIDs.end(),
                                      [&](const std::string& id) { return courseChapters.contains(id); });
    if (!ofCourse) return;
    selection_.useCourse(goal->courseCode, goal->tier.value_or(CourseTier::core));
}

} // namespace learnapp
