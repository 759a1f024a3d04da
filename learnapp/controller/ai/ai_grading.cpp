// The AI grading queue: one worker marks queued written answers one at a time, first in first out.
// The model requests run off the main thread; what comes back is applied to the attempt as the
// records stand then, so a grade or void made meanwhile is never overwritten.
#include "learnapp/controller/ai/ai_controller.hpp"

#include "learnkit/ai/study_ai_engine.hpp"
#include "learnkit/records/learning_store.hpp"

#include <algorithm>

namespace learnapp {

using namespace learnkit;

namespace {

// The pointer leads into the store's vector, so look the attempt up again after any change to the
// records or a return to the event loop.
const Attempt* findAttempt(const LearningStore& store, const Uuid& id)
{
    const auto found = std::find_if(store.attempts.begin(), store.attempts.end(), [&](const Attempt& a) { return a.id == id; });
    return found == store.attempts.end() ? nullptr : &*found;
}

// Turns a pointer into a position, so that an edit can find the same attempt in its own attempts:
// the third one gives 2. The pointer must come from this very store.
std::size_t indexOf(const LearningStore& store, const Attempt* attempt)
{
    return static_cast<std::size_t>(attempt - store.attempts.data());
}

// Still waiting for marks: not voided, answered, not graded.
bool ungraded(const Attempt& attempt) { return !attempt.isVoided() && attempt.responseText && !attempt.earnedPoints; }

// The shared materials of the mock the answer belongs to; none for practice.
std::vector<Stimulus> sharedMaterials(const LearningStore& store, const Uuid& sessionID)
{
    const auto session
        = std::find_if(store.sessions.begin(), store.sessions.end(), [&](const SessionRecord& s) { return s.id == sessionID; });
    if (session == store.sessions.end() || !session->mock) return {};
    return session->mock->paper.sharedStimuli;
}

} // namespace

void AIController::enqueueAI(const Uuid& attemptID)
{
    if (!configuration_.enabled || !configuration_.autoGrade) return;
    const auto* attempt = findAttempt(records_.store(), attemptID);
    // Only answers to generated questions are queued automatically, and only while they still wait
    // for marks.
    if (!attempt || !ungraded(*attempt) || !attempt->questionSnapshot || !attempt->questionSnapshot->generated) return;
    // An ID stays in this set from queueing until gradingFinished, longer than in the queue
    // itself, so an answer whose request is under way cannot be queued twice.
    if (gradingIDs_.contains(attemptID)) return;
    gradingIDs_.insert(attemptID);
    gradingQueue_.push_back(attemptID);
    if (!gradingTask_) startGradingWorker();
    Q_EMIT changed();
}

void AIController::retryAIPending()
{
    if (host_.activity().starting) return;
    // An answer under review has no earned points and so still counts as ungraded. Without this
    // test each retry would send it to the model again.
    for (const auto* attempt : host_.pendingAnswers())
        if (attempt->gradingStatus != GradingStatus::needsReview) enqueueAI(attempt->id);
}

// Sets the handle at once, so further answers queued in the same turn see a worker and do not
// start a second one.
void AIController::startGradingWorker()
{
    // The worker starts on a later turn of the event loop, like a task would.
    gradingTask_ = runOnMainThread(this, [this] { gradeNext(); });
}

void AIController::gradeNext()
{
    // The only place where the worker ends. Clearing the handle lets the next enqueueAI start a
    // new one.
    if (gradingQueue_.empty()) {
        gradingTask_ = std::nullopt;
        Q_EMIT changed();
        return;
    }
    // Copied, because pop_front destroys the element.
    const auto id = gradingQueue_.front();
    gradingQueue_.pop_front();

    const auto& store = records_.store();
    const auto* attempt = findAttempt(store, id);
    // Checked again, since the answer may have been graded, voided or removed while it waited. It
    // then leaves the queue without a request.
    if (!attempt || !ungraded(*attempt) || !attempt->questionSnapshot) {
        gradingFinished(id);
        return;
    }
    const auto& context = attempt->questionSnapshot->context;
    // The count includes the answer being marked: one in progress and two waiting show as 3.
    status_
        = "自动批改中 · " + (context ? context->courseCode : std::string()) + " · " + std::to_string(gradingIDs_.size()) + " 题";
    Q_EMIT changed();

    std::shared_ptr<StudyAIEngine> marker;
    try {
        // Built anew for each answer, so changed settings apply from the next answer on.
        marker = engine();
    } catch (const std::exception& e) {
        gradingFailed(id, e.what());
        gradingFinished(id);
        return;
    }
    std::optional<ModelImage> drawing;
    if (attempt->drawingPNG) drawing = attempt->drawingPNG->data;
    // Question, answer, drawing and shared materials are copied into the task, because the attempt
    // pointer may not outlive a change to the records. The new handle lets the destructor cancel
    // the request in progress.
    gradingTask_ = runInBackground<AIGrade>(
        this,
        [marker, question = *attempt->questionSnapshot, answer = *attempt->responseText, drawing = std::move(drawing),
         shared = sharedMaterials(store, attempt->sessionID)](std::stop_token stop) {
            return marker->grade(question, answer, drawing, shared, stop);
        },
        [this, id](TaskResult<AIGrade> result) { gradingArrived(id, std::move(result)); });
}

void AIController::gradingArrived(const Uuid& id, TaskResult<AIGrade> result)
{
    // get() rethrows what the request threw. An invalid grade or a failed save inside applyAIGrade
    // ends in the same handler, and the queue moves on either way.
    try {
        const auto& grade = result.get();
        applyAIGrade(grade, id);
        status_ = grade.needsReview ? "AI 评分需管理员复核，已保留分项依据。" : "AI 评分完成，已计入练习分数。";
    } catch (const std::exception& e) {
        gradingFailed(id, e.what());
    }
    gradingFinished(id);
}

void AIController::applyAIGrade(const AIGrade& grade, const Uuid& id)
{
    const auto* attempt = findAttempt(records_.store(), id);
    // The request took time: an answer graded or voided meanwhile keeps its state and this grade
    // is dropped.
    if (!attempt || !ungraded(*attempt) || !attempt->questionSnapshot) return;
    // Checked against the question as it was answered, and before the edit begins, so a grade that
    // fails the check changes nothing.
    grade.validated(*attempt->questionSnapshot);
    const auto index = indexOf(records_.store(), attempt);
    const auto points = attempt->questionSnapshot->points;
    records_.change([&](RecordsEdit& s) {
        auto& target = s.attempts[index];
        target.aiGrade = grade;
        // Read back from the grade assigned just above, so that assignment has to come first.
        target.criterionMarks = target.aiGrade.part(&AIGrade::awards);
        target.gradingNote = grade.feedback;
        // Either sign of doubt is enough: confidence 0.84 goes to review, 0.85 does not. Earned
        // points stay unset then, so the answer remains open for a person to mark.
        if (grade.needsReview || grade.confidence < 0.85) {
            target.gradingStatus = std::string(GradingStatus::needsReview);
        } else {
            target.earnedPoints = grade.earned();
            target.gradedAt = grade.date;
            // Correct means full marks: 3 of 4 points are stored as earned but not as correct.
            target.correct = grade.earned() == points;
            target.gradingStatus = std::string(GradingStatus::aiProvisional);
        }
    });
}

void AIController::gradingFailed(const Uuid& id, const std::string& reason)
{
    const auto* attempt = findAttempt(records_.store(), id);
    if (attempt && ungraded(*attempt)) {
        const auto index = indexOf(records_.store(), attempt);
        try {
            records_.change([&](RecordsEdit& s) {
                auto& target = s.attempts[index];
                // Unlike needsReview, this status does not keep retryAIPending from queueing the
                // answer again.
                target.gradingStatus = std::string(GradingStatus::serviceFailed);
                target.gradingNote = "自动批改未完成：" + reason;
            });
        } catch (const std::exception&) {
            // The failure stays in memory as the queue's status; the answer stays pending.
        }
    }
    status_ = "自动批改未完成，答案保持待批改：" + reason;
}

void AIController::gradingFinished(const Uuid& id)
{
    // From here on the same answer may be queued again, for example by a retry after a failure.
    gradingIDs_.erase(id);
    Q_EMIT changed();
    // Started without looking at the queue: with nothing left, gradeNext clears the handle and
    // ends the worker.
    startGradingWorker();
}

} // namespace learnapp
