// Resuming an interrupted session without the administrator: the question and answer come back,
// the checkpoint is saved, the window is locked again in the session's mode, and the completion
// records the resumption. A mock exam's deadline never moves: time lost while interrupted counts.
#include "learnapp/controller/app_model.hpp"
#include "learnapp/controller/mock/mock_exam_controller.hpp"
#include "learnapp/platform/clock.hpp"

namespace learnapp {

using namespace learnkit;

namespace {

const std::string resumeFailure = "恢复失败，答案保留，可点击重试：";

bool handedIn(const std::optional<MockSession>& mock) { return mock && mock->completedAt; }

} // namespace

void AppModel::requestResume()
{
    if (!active() || !interrupted() || resuming() || gate()) return;

    const auto now = clock->now();
    if (const auto mock = mockSession(); mock && !mock->completedAt && now >= mock->deadline) checkExamDeadline(now);
    if (handedIn(mockSession())) {
        // Nothing is left to answer, so nothing needs locking.
        session_.beginResume();
        completeRecovery();
        publish();
        return;
    }

    if (lock && !lock->isPracticeForeground()) {
        message = "请返回刷题窗口后点击继续。";
        publish();
        return;
    }
    if (strictMode()) {
        if (!lock || !lock->assessmentAvailable()) {
            message = "正式评估授权不可用，恢复前需要修复签名或授权。可重试，提前结束仍需密码。";
            publish();
            return;
        }
        if (lock->assessmentHeld()) return;
    }

    session_.beginResume();
    message = std::nullopt;
    // The interruption already drew a new token; the resume keeps the current one.
    runOnMainThread(this, [this, token = practice_->generation()] { resume(token); });
    publish();
}

void AppModel::resume(const Uuid& token)
{
    try {
        const auto index = currentSessionIndex();
        const SessionRecord* record = index ? &store().sessions[*index] : nullptr;
        if (record && record->mock) {
            const auto& mock = *record->mock;
            mock.paper.validated();
            if (!mock.completedAt) {
                const auto slotQuestion = mock.paper.questions.find(mock.currentSlot);
                const auto answer = mock.answers.find(mock.currentSlot);
                practice_->showAnswer(slotQuestion == mock.paper.questions.end() ? std::nullopt
                                                                                 : std::optional(slotQuestion->second),
                                      answer == mock.answers.end() ? ExamAnswer{} : answer->second);
            }
        } else if (practice_->question()) {
            // The question and the answer being typed stay as they are.
        } else if (record && record->practiceCheckpoint) {
            practice_->restore(*record->practiceCheckpoint);
        } else {
            configureAIProviderIfNeeded();
            fetchQuestion(std::nullopt, voidedQuestionIDs(), [this, token](TaskResult<Question> fetched) {
                try {
                    auto fresh = fetched.get();
                    if (!active() || !interrupted() || practice_->generation() != token) return;
                    practice_->showQuestion(std::move(fresh));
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

void AppModel::relock(const Uuid& token)
{
    if (!active() || !interrupted() || practice_->generation() != token) {
        publish();
        return;
    }
    try {
        records_->change([this](RecordsEdit&) { saveCheckpoint(); });
    } catch (const std::exception& e) {
        resumeFailed(token, e.what());
        return;
    }
    if (strictMode()) {
        // The assessment session's began-callback reaches didLock, which completes the recovery.
        if (lock) lock->beginAssessment();
        publish();
        return;
    }
    if (lock) lock->enterFocus();
    completeRecovery();
}

void AppModel::resumeFailed(const Uuid& token, const std::string& reason)
{
    // A failure of a superseded resume is not this session's news.
    if (active() && practice_->generation() == token) {
        session_.resumeFailed();
        message = resumeFailure + reason;
    }
    publish();
}

void AppModel::completeRecovery()
{
    if (!session_.resumed()) return;
    const auto now = clock->now();
    practice_->markShown(now);
    if (!lock || lock->isPracticeForeground()) handleFocusReturn(now);
    appendAudit(AuditKind::sessionResumed, "已自行恢复原会话，无管理员密码；历史异常保留，试卷截止时间不延长。");

    const auto mock = mockSession();
    const bool finished = handedIn(mock);
    std::optional<StudyPhase> next;
    if (!finished) next = practice_->submitted() ? StudyPhase::reviewing : StudyPhase::answering;
    practice_->setStudyPhase(next, now, clock->uptime());
    if (finished) practice_->hideQuestion();
    if (mock && !finished) startExamClock();

    // Written answers whose AI marking was cut off by the interruption are queued again.
    for (const auto& attempt : sessionAttempts())
        if (attempt.responseText && !attempt.earnedPoints && !attempt.isVoided()) enqueueAI(attempt.id);
    publish();
}

void AppModel::startExamClock()
{
    mockExam().startExamClock();
    checkExamDeadline(clock->now());
}

} // namespace learnapp
